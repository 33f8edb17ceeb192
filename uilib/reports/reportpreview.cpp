/*
 * Reads a whole HTML stream into a web view inside a modal dialog and reports which button ended
 * it. The constructor does all the work, so the stream is needed only until it returns.
 */
#include "uilib/reports/reportpreview.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/webview.h>

#include <iterator>

#include "uilib/dialogs/messages.h"

wxBEGIN_EVENT_TABLE(VReportPreview, VBaseDialog)
    EVT_BUTTON(wxID_OK, VReportPreview::OnContinue)
    EVT_BUTTON(wxID_CANCEL, VReportPreview::OnCancel)
wxEND_EVENT_TABLE()

VReportPreview::VReportPreview(wxWindow* parent, std::istream& html, const std::wstring& title)
    : VBaseDialog(parent, wxID_ANY, wxString(title)) {
    SetSize(GetDialogSize(2));
    // The dialog, as the parent window, owns the view and destroys it; view_ only points to it.
    view_ = wxWebView::New(this, wxID_ANY, wxWebViewDefaultURLStr, wxDefaultPosition, wxSize(1000, 700));
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string page((std::istreambuf_iterator<char>(html)), std::istreambuf_iterator<char>());
    // Bytes that are not valid UTF-8 make FromUTF8 return an empty string, which gives a blank
    // page.
    view_->SetPage(wxString::FromUTF8(page), wxWebViewDefaultURLStr);

    const int border = wxSizerFlags::GetDefaultBorder();
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, wxS("Продолжить")), 0, wxALL, border);
    buttons->Add(new wxButton(this, wxID_CANCEL, wxS("Отмена")), 0, wxALL, border);
    auto* main = new wxBoxSizer(wxVERTICAL);
    main->Add(view_, 1, wxEXPAND | wxALL, border);
    main->Add(buttons, 0, wxALIGN_RIGHT);
    FinishLayout(main);
}

VReportPreview::~VReportPreview() = default;

void VReportPreview::OnContinue(wxCommandEvent&) { Finish(wxID_OK); }

void VReportPreview::OnCancel(wxCommandEvent&) { Finish(wxID_CANCEL); }
