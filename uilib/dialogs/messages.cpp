/*
 * Funnels failures into one path: the exception and text helpers work out what to log and what to
 * show, LogAndShow writes the record and ShowErrorBox displays the text. The rest gives dialogs
 * their starting size and passes progress steps on to an optional window.
 */
#include "uilib/dialogs/messages.h"

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <cstdio>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"

const wchar_t* const ERROR_CAPTION = L"Ошибка";

void LogAndShow(const std::wstring& logged, const std::wstring& shown, wxWindow* parent) {
    // Logged first, because the box below blocks until the user closes it.
    GetLog().Write(VLogRecord(logged, 1));
    ShowErrorBox(shown, parent);
}

void ShowErrorBox(const std::wstring& text, wxWindow* parent) {
    if (!wxTheApp) {
        const std::string line = WStringToString(text) + "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
        return;
    }
    wxMessageBox(wxString(text), wxString(ERROR_CAPTION), wxOK | wxICON_ERROR, parent);
}

void ShowException(const VException& e, wxWindow* parent) {
    LogAndShow(e.GetFullText(), e.GetText(), parent);
}

void ShowErrorText(const std::wstring& text, wxWindow* parent) {
    LogAndShow(text, text, parent);
}

void ShowStdException(const std::exception& e, wxWindow* parent) {
    const std::wstring text = StringToWString(e.what());
    LogAndShow(text, text, parent);
}

wxSize ScaleDialogSize(const wxSize& display, int kind) {
    // Kind 0 and unknown kinds keep this factor: a display of 1920 by 1080 gives 960 by 540.
    double factor = 0.5;
    if (kind == 1) factor = 0.7;
    if (kind == 2) factor = 0.9;
    wxSize size = display;
    return size.Scale(factor, factor);
}

wxSize GetDialogSize(int kind) {
    return ScaleDialogSize(wxGetDisplaySize(), kind);
}

void ProgressStep(VProgressInterface* progress, uint64_t line) {
    // A null pointer makes the step do nothing, so operations can run without a progress window.
    if (progress) progress->Step(line);
}

void ProgressStep(VProgressPtr& progress, uint64_t line) {
    ProgressStep(progress.get(), line);
}
