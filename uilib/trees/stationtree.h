#pragma once
// Stations, their parks and the station ways of each park. The stations
// (level 1) come from the host; parks and ways load on first use. A
// selection sets no query texts; its data-source list holds one empty entry.
#include "uilib/trees/railwaytree.h"

class VStationTree : public VRailwayTree {
public:
    struct VTextItemData : wxTreeItemData {
        explicit VTextItemData(std::wstring t) : text(std::move(t)) {}
        std::wstring text;
    };
    // A station (level 1): its code.
    struct VStationItemData : VTextItemData {
        using VTextItemData::VTextItemData;
    };
    // A park (level 2): its name.
    struct VParkItemData : VTextItemData {
        using VTextItemData::VTextItemData;
    };
    // A station way (level 3): its code.
    struct VStationWayItemData : VTextItemData {
        using VTextItemData::VTextItemData;
    };

    VStationTree(wxWindow* parent, wxWindowID id, std::shared_ptr<VIBDatabase> database);

    void FillParks(const wxTreeItemId& station);
    void FillStationWays(const wxTreeItemId& park);

private:
    void OnItemExpanding(wxTreeEvent& event);
    void OnSelChanged(wxTreeEvent& event);
    void FillOnFirstUse(const wxTreeItemId& item);

    wxDECLARE_EVENT_TABLE();
};
