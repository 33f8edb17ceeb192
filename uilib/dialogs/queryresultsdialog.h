#pragma once
// The rows of a query result as a list in which the user picks rows: every
// row starts picked; only the columns named in the caption list are shown.
#include <wx/listctrl.h>

#include <string>
#include <vector>

#include "uilib/dialogs/basedialog.h"

class VIBDataHandlerParameter;
class wxBoxSizer;
class wxButton;
class wxStaticText;

class VQueryResultsDialog : public VBaseDialog {
public:
    // The caption list holds "name=caption" pairs separated by ";"; names
    // match the result's column aliases in any letter case. A malformed list
    // throws the pair parser's runtime error.
    VQueryResultsDialog(wxWindow* parent, const wxString& title, VIBDataHandlerParameter& rows,
                        const std::wstring& captions);
    ~VQueryResultsDialog() override;

    // One flag per list row, true for a selected row.
    std::vector<bool> GetSelection() const;
    wxListCtrl* GetList() const { return list_; }
    wxStaticText* GetCounter() const { return counter_; }

protected:
    wxBoxSizer* mainSizer_ = nullptr;
    wxBoxSizer* buttonRow_ = nullptr;
    wxButton* okButton_ = nullptr;
    wxButton* cancelButton_ = nullptr;
    wxListCtrl* list_ = nullptr;
    wxStaticText* counter_ = nullptr;

private:
    void OnSelectionChanged(wxListEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    wxDECLARE_EVENT_TABLE();
};
