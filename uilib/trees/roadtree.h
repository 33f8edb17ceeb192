#pragma once
// Roads, their distances and the distance sections of the latest period of
// each way. The roads (level 1) come from the host; the rest loads on first
// use.
#include "uilib/trees/railwaytree.h"

class VRoadTree : public VRailwayTree {
public:
    // A road (level 1): its code and name (the name goes into captions).
    struct VRoadItemData : wxTreeItemData {
        VRoadItemData(std::wstring c, std::wstring n) : code(std::move(c)), name(std::move(n)) {}
        std::wstring code;
        std::wstring name;
    };
    // A distance (level 2).
    struct VDistantionItemData : wxTreeItemData {
        std::wstring kind_name;
        std::wstring code;
        std::wstring name;
    };
    // A distance section of one way (level 3).
    struct VDistantionSectionItemData : wxTreeItemData {
        VDataSourceEntry section;
    };

    VRoadTree(wxWindow* parent, wxWindowID id, std::shared_ptr<VIBDatabase> database);

    void FillDistantions(const wxTreeItemId& road);
    void FillDistantionSections(const wxTreeItemId& distantion);

private:
    void OnItemExpanding(wxTreeEvent& event);
    void OnSelChanged(wxTreeEvent& event);
    void TakeSelection(const wxTreeItemId& item);

    wxDECLARE_EVENT_TABLE();
};
