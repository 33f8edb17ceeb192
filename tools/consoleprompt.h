#pragma once
// The import driver's boxes and questions on the console: every box is
// printed, every question answered with its default button, or with Yes
// when the tool was told so.
#include <ostream>
#include <string>

#include "implib/common/importprompt.h"

class VConsolePrompt : public VImportPrompt {
public:
    VConsolePrompt(std::ostream& out, bool alwaysYes) : out_(out), alwaysYes_(alwaysYes) {}

    void ShowError(const std::wstring& text) override;
    void ShowInformation(const std::wstring& text, const std::wstring& caption) override;
    bool Ask(const std::wstring& text, const std::wstring& caption, bool yesIsDefault) override;

private:
    void Print(const std::wstring& caption, const std::wstring& text, const std::wstring& buttons);

    std::ostream& out_;
    bool alwaysYes_;
};
