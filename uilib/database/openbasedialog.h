#pragma once
// The open-database dialog "Открыть БД": the saved database list of
// ".databases" with its entries added, changed and deleted in place, and
// "Открыть", which makes the chosen entry the current database.
#include <wx/event.h>

#include <set>
#include <string>

#include "uilib/dialogs/basedialog.h"

class wxConfigBase;
class wxListCtrl;
class wxListEvent;
class wxUpdateUIEvent;

class VOpenBaseDialog : public VBaseDialog {
public:
    // settings: the main window's ".databases", not owned. Without editable
    // the list can only be opened from.
    VOpenBaseDialog(wxWindow* parent, bool editable, wxConfigBase* settings);
    ~VOpenBaseDialog() override;

    wxListCtrl* GetList() const { return list_; }
    // The list entry number of a row (from 0); 0 outside the list.
    int GetRowNumber(long row) const;

private:
    // Reads the list again; a record that does not parse is left out and
    // named in an error box once for the dialog's life.
    void FillList();
    long GetSelectedRow() const;
    // Shows the entry dialog for the selected row and writes its result back.
    void EditSelected();

    void OnNew(wxCommandEvent& event);
    void OnEdit(wxCommandEvent& event);
    void OnOpen(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnUpdateUI(wxUpdateUIEvent& event);
    void OnItemActivated(wxListEvent& event);

    wxListCtrl* list_ = nullptr;
    wxConfigBase* settings_ = nullptr;
    bool editable_ = false;
    std::set<std::wstring> reportedFaults_;

    wxDECLARE_EVENT_TABLE();
};
