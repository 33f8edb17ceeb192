#pragma once
// The dialog of the comparison of the database with an EKASUI package: the
// comparison steps to run and a direction-way choice. It owns the comparison
// engine, which CompareWithEKASUI (uilib/imports/comparisonresult.h) starts once the
// dialog ended with wxID_OK.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "implib/ekasui/ekasuiknownways.h"
#include "uilib/dialogs/basedialog.h"

class VEKASUI_Comparator;
class VIBDatabase;
class VIBTransaction;
class wxCheckListBox;
class wxComboBox;
class wxCommandEvent;

class VCompareEKASUIDialog : public VBaseDialog {
public:
    // Creates the comparator over the connection and the folder and lists the
    // direction-way pairs of the folder's Way.xml and of the database; a
    // database error is shown (ShowException, no parent) and the dialog opens
    // with what was read.
    VCompareEKASUIDialog(wxWindow* parent, std::shared_ptr<VIBDatabase> database,
                         std::shared_ptr<VIBTransaction> uiTransaction, const std::wstring& folder);
    ~VCompareEKASUIDialog() override;

    VEKASUI_Comparator& GetComparator() { return *m_comparator; }
    wxCheckListBox* GetStepList() const { return m_stepList; }
    const std::wstring& GetFolder() const { return m_folder; }
    // The known direction-way pairs and the direction types.
    const VKnownWays& GetKnownWays() const { return m_knownWays; }
    // What the direction-way box chose on confirming. The comparison itself
    // always compares every direction and way.
    const VWayChoice& GetWayChoice() const { return m_wayChoice; }

    // Filled by CompareWithEKASUI.
    std::set<std::int32_t> m_chosenSteps;
    std::uint64_t m_slotCount = 0;

private:
    void OnOK(wxCommandEvent& event);

    std::unique_ptr<VEKASUI_Comparator> m_comparator;
    std::shared_ptr<VIBDatabase> m_database;
    std::shared_ptr<VIBTransaction> m_uiTransaction;
    std::wstring m_folder;
    VKnownWays m_knownWays;
    VWayChoice m_wayChoice;
    wxCheckListBox* m_stepList = nullptr;
    wxComboBox* m_directionWayChoice = nullptr;

    wxDECLARE_EVENT_TABLE();
};
