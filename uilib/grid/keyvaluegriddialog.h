#pragma once
// Values by key in a one-column grid (rows labelled with the keys): "ОК"
// writes the cells back into the map. Nothing in the program opens it.
#include <map>
#include <string>

#include "uilib/dialogs/basedialog.h"

class wxCommandEvent;
class wxGrid;

class VKeyValueGridDialog : public VBaseDialog {
public:
    // One row per entry of the map, which must outlive the dialog.
    VKeyValueGridDialog(wxWindow* parent, std::map<std::wstring, std::wstring>& values);
    ~VKeyValueGridDialog() override;

    wxGrid* GetGrid() const { return grid_; }

private:
    // Stores every row's cell under the row's label, replacing what the map
    // held, and ends with wxID_OK.
    void OnOK(wxCommandEvent& event);

    wxGrid* grid_ = nullptr;
    std::map<std::wstring, std::wstring>& values_;

    wxDECLARE_EVENT_TABLE();
};
