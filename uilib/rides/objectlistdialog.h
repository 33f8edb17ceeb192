#pragma once
// The list of the point objects of a station way ("Объекты") from which the
// binding dialog takes the object for one operator mark. Objects already
// bound on the way (the exclusion) are not offered again.
#include <memory>
#include <string>
#include <vector>

#include "uilib/dialogs/basedialog.h"
#include "uilib/rides/opmarkbinding.h"

class VIBDatabase;
class wxButton;
class wxCommandEvent;
class wxListCtrl;
class wxListEvent;
class wxListView;

// Adds a row of texts, one a column, at the end of a report list.
void AppendListRow(wxListCtrl* list, const std::vector<std::wstring>& texts);

class VObjectListDialog : public VBaseDialog {
public:
    // Fills the list from the database; a failure is shown and leaves the
    // list empty, the dialog still opens.
    VObjectListDialog(wxWindow* parent, const std::wstring& trailFileName, std::shared_ptr<VIBDatabase> database,
                      const std::vector<std::wstring>& exclusion, const std::wstring& wayCode, const std::wstring& parkId);
    ~VObjectListDialog() override;

    // What the accepted row gave.
    const VChosenObject& GetChosen() const { return chosen_; }
    const std::wstring& GetWayCode() const { return wayCode_; }
    wxListView* GetList() const { return list_; }

private:
    void OnSelected(wxListEvent& event);
    void OnDeselected(wxListEvent& event);
    void OnActivated(wxListEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    // Takes the first selected row and ends with wxID_OK; a height that
    // does not read as a number is shown and the dialog stays open.
    void Accept();

    wxButton* ok_ = nullptr;
    std::wstring trailFileName_;
    std::shared_ptr<VIBDatabase> database_;
    wxListView* list_ = nullptr;
    std::wstring parkId_;
    VChosenObject chosen_;
    std::wstring wayCode_;
    std::vector<std::wstring> exclusion_;

    wxDECLARE_EVENT_TABLE();
};
