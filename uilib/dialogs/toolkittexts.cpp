/*
 * Holds the two picker prompts and translates the message-box caption at each call.
 */
#include "uilib/dialogs/toolkittexts.h"

#include <wx/msgdlg.h>
#include <wx/translation.h>

const wchar_t* const FILE_PROMPT = L"Выберите файл";
const wchar_t* const FOLDER_PROMPT = L"Выберите папку";

wxString DefaultMessageCaption() { return wxGetTranslation(wxMessageBoxCaptionStr); }
