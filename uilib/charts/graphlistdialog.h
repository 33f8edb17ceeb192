#pragma once
// The list of chart files ("Графики"): the chart tree with buttons that
// create, import, export, edit and delete charts. Nothing in the program
// opens it.
#include <string>

#include "uilib/dialogs/basedialog.h"

class VGraphTreeCtrl;
class wxCommandEvent;
class wxUpdateUIEvent;

class VGraphListDialog : public VBaseDialog {
public:
    // The tree over the charts whose filter words hold the filter, filled
    // at once; a failing fill is shown and leaves the tree as far as it got.
    VGraphListDialog(wxWindow* parent, const std::wstring& filter);
    ~VGraphListDialog() override;

    VGraphTreeCtrl* GetTree() const { return tree_; }

private:
    void OnNew(wxCommandEvent& event);
    void OnImport(wxCommandEvent& event);
    void OnExport(wxCommandEvent& event);
    void OnEdit(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    // Export, edit, delete and OK need a chart selected.
    void OnUpdateNeedsGraph(wxUpdateUIEvent& event);

    VGraphTreeCtrl* tree_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};
