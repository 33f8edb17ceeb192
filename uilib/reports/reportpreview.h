#pragma once
// A page of HTML shown before the user goes on: "Продолжить" ends the modal
// run with OK, "Отмена" and the close box with cancel.
#include <istream>
#include <string>

#include "uilib/dialogs/basedialog.h"

class wxWebView;

class VReportPreview : public VBaseDialog {
public:
    // The stream holds the page as UTF-8.
    VReportPreview(wxWindow* parent, std::istream& html, const std::wstring& title);
    ~VReportPreview() override;

    wxWebView* GetWebView() const { return view_; }

private:
    void OnContinue(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    wxWebView* view_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};
