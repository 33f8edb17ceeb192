/*
 * Turns each box into the same block: caption and buttons on one line, the text, then a blank
 * line, all in UTF-8. No input is read, so a question returns at once.
 */
#include "consoleprompt.h"

#include "baselib/text.h"

void VConsolePrompt::Print(const std::wstring& caption, const std::wstring& text, const std::wstring& buttons) {
    out_ << "[" << WStringToUTF8(caption) << "] " << WStringToUTF8(buttons) << "\n"
         << WStringToUTF8(text) << "\n\n";
    // Flushed per box, so the text is visible before the import's next long step.
    out_.flush();
}

void VConsolePrompt::ShowError(const std::wstring& text) { Print(L"Ошибка", text, L"(OK)"); }

void VConsolePrompt::ShowInformation(const std::wstring& text, const std::wstring& caption) {
    Print(caption, text, L"(OK)");
}

bool VConsolePrompt::Ask(const std::wstring& text, const std::wstring& caption, bool yesIsDefault) {
    const bool yes = alwaysYes_ || yesIsDefault;
    Print(caption, text, yes ? L"(Да / Нет) → Да" : L"(Да / Нет) → Нет");
    return yes;
}
