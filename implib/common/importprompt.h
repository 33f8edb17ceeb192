#pragma once
// The boxes and questions of an import, for the one who runs it: message
// boxes in the program (uilib), printed lines in a command-line tool. Only
// the import driver talks to the user; its workers never do.
#include <string>

class VImportPrompt {
public:
    virtual ~VImportPrompt() = default;
    // An error box: caption "Ошибка", an OK button, the error icon, no parent
    // window.
    virtual void ShowError(const std::wstring& text) = 0;
    // An information box with an OK button over the import's window.
    virtual void ShowInformation(const std::wstring& text, const std::wstring& caption) = 0;
    // A question with Yes and No buttons and the question icon over the
    // import's window; Yes or No is the default button. True for Yes.
    virtual bool Ask(const std::wstring& text, const std::wstring& caption, bool yesIsDefault) = 0;
};
