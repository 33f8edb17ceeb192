#pragma once
// The railway by way kind, direction and way: the coordinate sections of a
// direction's ways by period, and the distance sections inside a way section.
// The way kinds (level 1) and directions (level 2) come from the host; the
// rest loads on first use. A road filter restricts ways and distance sections
// to one road.
#include "uilib/trees/railwaytree.h"

class VDirectionTree : public VRailwayTree {
public:
    // A way kind (level 1): 0 main ways, 1 station ways.
    struct VWayKindItemData : wxTreeItemData {
        explicit VWayKindItemData(int k) : kind(k) {}
        int kind;
    };
    // A direction (level 2) and the kind of its ways: 0 main ways, 1 or 2
    // station ways.
    struct VDirectionItemData : wxTreeItemData {
        VDirectionItemData(std::wstring c, int k) : code(std::move(c)), kind(k) {}
        std::wstring code;
        int kind;
    };
    // A coordinate section of a way on one period (level 3), or a distance
    // section inside it (level 4, with the way's period).
    struct VWaySectionItemData : wxTreeItemData {
        std::wstring way;
        VKmRange range;
        std::wstring period_start;
        std::wstring period_end;
    };

    VDirectionTree(wxWindow* parent, wxWindowID id, std::shared_ptr<VIBDatabase> database);

    // A road's name, or kAllRoads for no filter; compared exactly.
    void SetRoadFilter(const std::wstring& filter) { roadFilter_ = filter; }
    const std::wstring& GetRoadFilter() const { return roadFilter_; }

    // Ends its transaction with a tried commit on every path.
    void FillWays(const wxTreeItemId& direction);
    void FillDistantionSections(const wxTreeItemId& way);

private:
    void OnItemExpanding(wxTreeEvent& event);
    void OnSelChanged(wxTreeEvent& event);
    // False when the event is not to be passed on.
    bool TakeSelection(const wxTreeItemId& item);
    VDataSourceEntry WayEntry(const wxTreeItemId& wayItem, const wxTreeItemId& directionItem) const;

    std::wstring roadFilter_ = kAllRoads;

    wxDECLARE_EVENT_TABLE();
};
