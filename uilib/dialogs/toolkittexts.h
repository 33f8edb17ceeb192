#pragma once
// The toolkit's own default texts as the program shows them. Its Russian
// catalogue, loaded at start, translates its stock labels and its default
// message caption; the default prompts of its file and folder pickers it leaves in
// English, so the program has its own.
#include <wx/string.h>

extern const wchar_t* const FILE_PROMPT;    // "Выберите файл"
extern const wchar_t* const FOLDER_PROMPT;  // "Выберите папку"
// The toolkit's default message-box caption in the language of its loaded
// catalogue ("Сообщение" in Russian).
wxString DefaultMessageCaption();
