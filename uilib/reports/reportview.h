#pragma once
// A written report shown in the program's own viewer, with tools to save the
// shown page under another name and to print it. The frame belongs to the
// toolkit and goes when the user closes it.
#include <wx/frame.h>

#include <string>

class wxWebView;

class VReportView : public wxFrame {
public:
    VReportView(wxWindow* parent, const std::wstring& path, const std::wstring& title);
    ~VReportView() override;

    wxWebView* GetWebView() const { return view_; }
    const std::wstring& GetPath() const { return path_; }
    // Writes the page the viewer holds now as UTF-8; a file that cannot be
    // written is shown in an error box. False when nothing was written.
    bool SavePage(const std::wstring& target);

private:
    void OnSave(wxCommandEvent& event);
    void OnPrint(wxCommandEvent& event);

    wxToolBar* tools_ = nullptr;
    wxStatusBar* status_ = nullptr;
    wxWebView* view_ = nullptr;
    std::wstring path_;

    wxDECLARE_EVENT_TABLE();
};

// The address of a local file: "file://" and the path's UTF-8 bytes, every
// byte but letters, digits, "-", ".", "_", "~" and "/" written as "%XX".
std::wstring FileUrl(const std::wstring& path);
