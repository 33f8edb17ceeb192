/*
 * Loads the station hierarchy step by step: expanding or selecting an item comes to
 * FillOnFirstUse, which queries its parks or its station ways by the item's level. The text kept
 * in each item is the parameter for the query one level down.
 */
#include "uilib/trees/stationtree.h"

wxBEGIN_EVENT_TABLE(VStationTree, VRailwayTree)
    EVT_TREE_ITEM_EXPANDING(wxID_ANY, VStationTree::OnItemExpanding)
    EVT_TREE_SEL_CHANGED(wxID_ANY, VStationTree::OnSelChanged)
wxEND_EVENT_TABLE()

VStationTree::VStationTree(wxWindow* parent, wxWindowID id, std::shared_ptr<VIBDatabase> database)
    : VRailwayTree(parent, id, std::move(database)) {}

void VStationTree::FillParks(const wxTreeItemId& station) {
    const auto* data = DataOf<VStationItemData>(station);
    if (!data) return;
    Fill(station, StationParksSql(data->text),
         [&](VIBDataHandlerParameter& rows, size_t row) {
             const std::wstring name = rows.GetValue(row, 0).AsString();
             const wxTreeItemId item = AppendItem(station, name, 1, 1, new VParkItemData(name));
             // The park has no child items yet; this mark gives it an expand button, and expanding
             // it is one way to load its ways.
             SetItemHasChildren(item, true);
         },
         FillEnd::CommitOrRollback);
}

void VStationTree::FillStationWays(const wxTreeItemId& park) {
    const auto* data = DataOf<VParkItemData>(park);
    // Way rows need both texts, and a park holds only its own name, so the station code comes from
    // the parent item.
    const auto* station = DataOf<VStationItemData>(GetItemParent(park));
    if (!data || !station) return;
    Fill(park, StationWaysSql(station->text, data->text),
         [&](VIBDataHandlerParameter& rows, size_t row) {
             const std::wstring code = rows.GetValue(row, 0).AsString();
             AppendItem(park, code, 1, 1, new VStationWayItemData(code));
         },
         FillEnd::CommitOrRollback);
}

void VStationTree::FillOnFirstUse(const wxTreeItemId& item) {
    // Keeps an item that already has children from being given them a second time.
    if (!HasNoChild(item)) return;
    const int level = GetTreeItemLevel(*this, item);
    if (level == 1) FillParks(item);
    if (level == 2) FillStationWays(item);
}

void VStationTree::OnItemExpanding(wxTreeEvent& event) {
    FillOnFirstUse(event.GetItem());
    event.Skip();
}

void VStationTree::OnSelChanged(wxTreeEvent& event) {
    sources_.Clear();
    sources_.Add(VDataSourceEntry{});
    FillOnFirstUse(event.GetItem());
    event.Skip();
}
