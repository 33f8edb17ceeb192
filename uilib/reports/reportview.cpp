/*
 * Shows a written report in a web view inside its own frame and offers two tools on it, save and
 * print. The constructor turns the path into an address with FileUrl and gives it to the view.
 * From then on both tools work on the page the view holds, not on the file at the path. When
 * saving, the path supplies only the proposed file name.
 */
#include "uilib/reports/reportview.h"

#include <wx/artprov.h>
#include <wx/filedlg.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/webview.h>

#include <fstream>

#include "baselib/exceptions.h"
#include "baselib/filepath.h"
#include "baselib/folders.h"
#include "baselib/text.h"
#include "uilib/dialogs/ids.h"
#include "uilib/dialogs/messages.h"

wxBEGIN_EVENT_TABLE(VReportView, wxFrame)
    EVT_TOOL(ID_REPORT_VIEW_SAVE, VReportView::OnSave)
    EVT_TOOL(ID_REPORT_VIEW_PRINT, VReportView::OnPrint)
wxEND_EVENT_TABLE()

std::wstring FileUrl(const std::wstring& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::wstring url = L"file://";
    // The unsigned type matters: a byte from 0x80 up held in a signed char would be negative and
    // index outside the hex digits below.
    for (const unsigned char c : WStringToUTF8(path)) {
        // The slash stays plain so that the path keeps its segments.
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            url += wchar_t(c);
        } else {
            // High half first: a space, 0x20, gives "%20", and the two bytes D0 AF of "Я" give
            // "%D0%AF".
            url += L'%';
            url += wchar_t(hex[c >> 4]);
            url += wchar_t(hex[c & 15]);
        }
    }
    return url;
}

VReportView::VReportView(wxWindow* parent, const std::wstring& path, const std::wstring& title)
    : wxFrame(parent, wxID_ANY, wxString(title), wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE | wxMAXIMIZE),
      path_(path) {
    tools_ = CreateToolBar();
    const wxSize size(22, 22);
    tools_->AddTool(ID_REPORT_VIEW_SAVE, wxS("Сохранить"), wxArtProvider::GetBitmap(wxART_FILE_SAVE, wxART_TOOLBAR, size),
                    wxS("Сохранить"));
    tools_->AddTool(ID_REPORT_VIEW_PRINT, wxS("Печать"), wxArtProvider::GetBitmap(wxART_PRINT, wxART_TOOLBAR, size),
                    wxS("Печать"));
    // The toolbar lays out its tools here, so this has to follow the last AddTool.
    tools_->Realize();
    status_ = CreateStatusBar();
    view_ = wxWebView::New(this, wxID_ANY, wxString(FileUrl(path_)));
}

VReportView::~VReportView() = default;

bool VReportView::SavePage(const std::wstring& target) {
    const std::string page = view_->GetPageSource().utf8_string();
    // Binary mode keeps the line ends of the page as they are.
    std::ofstream file(WStringToUTF8(target), std::ios::binary | std::ios::trunc);
    if (file) {
        file.write(page.data(), std::streamsize(page.size()));
        // Closing before the test below flushes the buffered bytes, so a late write error, such as
        // a full disk, is noticed too. The one test then covers opening, writing and closing.
        file.close();
    }
    if (!file) {
        ShowErrorText(L"Не удалось сохранить ведомость: " + target, this);
        return false;
    }
    return true;
}

void VReportView::OnSave(wxCommandEvent&) {
    wxFileDialog dialog(this, wxS("Сохранить ведомость"),
                        wxString(VFolders::Instance().GetReportFolder().GetFullPath()),
                        wxString(GetFileName(path_)), wxS("Файлы html(*.html)|*.html"),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK) return;
    // The result can be dropped because SavePage has already shown a failure.
    SavePage(dialog.GetPath().ToStdWstring());
}

void VReportView::OnPrint(wxCommandEvent&) { view_->Print(); }
