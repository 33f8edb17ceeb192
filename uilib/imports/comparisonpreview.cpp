/*
 * Shows a generated page in an embedded browser and returns the user's answer as the modal result.
 * The page is handed over as a string, so no temporary file is needed.
 */
#include "uilib/imports/comparisonpreview.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/webview.h>

#include "uilib/dialogs/messages.h"

VComparisonPreviewDialog::VComparisonPreviewDialog(wxWindow* parent, const std::string& page, const wxString& title)
    : VBaseDialog(parent, wxID_ANY, title, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER) {
    SetSize(GetDialogSize(2));
    // New returns null when no web view backend is available. Both later uses are guarded, so the
    // dialog then opens with just its two buttons and can still be answered.
    wxWebView* view = wxWebView::New(this, wxID_ANY, wxWebViewDefaultURLStr, wxDefaultPosition, wxSize(1000, 700));
    if (view) view->SetPage(wxString::FromUTF8(page.data(), page.size()), wxWebViewDefaultURLStr);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, L"Продолжить"), 0, wxALL, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, L"Отмена"), 0, wxALL, 5);
    auto* box = new wxBoxSizer(wxVERTICAL);
    if (view) box->Add(view, 1, wxEXPAND | wxALL, 5);
    box->Add(buttons, 0, wxALIGN_RIGHT);
    FinishLayout(box);
}

int ShowComparisonPreview(wxWindow* parent, const std::string& page, const wxString& title) {
    VComparisonPreviewDialog preview(parent, page, title);
    return preview.ShowModal();
}
