#pragma once
// A way coordinate entered as kilometre and metre ("Координата"), the
// metre's range following the ride's a-priori kilometre. Nothing in the
// program opens it.
#include <memory>
#include <utility>

#include "baselib/waycoord.h"
#include "uilib/dialogs/basedialog.h"

class VAprinfoKmRecord;
class VDataSet;
class wxCommandEvent;
class wxSpinCtrl;
class wxSpinEvent;

// The metres a kilometre holds: from its start metre over its length
// (either direction), widened to whole metres.
std::pair<int, int> MetreRange(const VAprinfoKmRecord& km);

class VCoordInputDialog : public VBaseDialog {
public:
    // Starts at the coordinate, the metre's range that of its kilometre.
    VCoordInputDialog(wxWindow* parent, std::shared_ptr<VDataSet> dataSet, const VWayCoord& start);
    ~VCoordInputDialog() override;

    // What "ОК" stored.
    const VWayCoord& GetCoord() const { return coord_; }
    wxSpinCtrl* GetKm() const { return km_; }
    wxSpinCtrl* GetM() const { return m_; }

private:
    void OnSpin(wxSpinEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    // The metre's range from the a-priori record of the chosen kilometre.
    void SetMetreRange();

    std::shared_ptr<VDataSet> dataSet_;
    wxSpinCtrl* km_ = nullptr;
    wxSpinCtrl* m_ = nullptr;
    VWayCoord coord_;

    wxDECLARE_EVENT_TABLE();
};
