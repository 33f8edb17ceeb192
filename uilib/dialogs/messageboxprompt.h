#pragma once
// The import driver's boxes and questions as message boxes of the program.
#include <string>

#include "implib/common/importprompt.h"

class wxWindow;

class VMessageBoxPrompt : public VImportPrompt {
public:
    // Questions and the information box belong to the parent (the import
    // dialog); error boxes have no parent.
    explicit VMessageBoxPrompt(wxWindow* parent) : parent_(parent) {}

    void ShowError(const std::wstring& text) override;
    void ShowInformation(const std::wstring& text, const std::wstring& caption) override;
    bool Ask(const std::wstring& text, const std::wstring& caption, bool yesIsDefault) override;

private:
    wxWindow* parent_;
};
