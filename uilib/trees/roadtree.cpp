/*
 * Loads the road tree level by level and turns a selection into queries, a caption and data
 * sources. An item's depth decides both what is loaded and which class its data must have: 1 road,
 * 2 distance, 3 section. Expanding a road or a distance fills it once it is found empty; selecting
 * a distance may fill it too, because its data sources are gathered from its child items. Codes
 * and names of upper levels are read from the ancestors' data, so the nesting must stay as it is.
 */
#include "uilib/trees/roadtree.h"

#include <memory>

wxBEGIN_EVENT_TABLE(VRoadTree, VRailwayTree)
    EVT_TREE_ITEM_EXPANDING(wxID_ANY, VRoadTree::OnItemExpanding)
    EVT_TREE_SEL_CHANGED(wxID_ANY, VRoadTree::OnSelChanged)
wxEND_EVENT_TABLE()

VRoadTree::VRoadTree(wxWindow* parent, wxWindowID id, std::shared_ptr<VIBDatabase> database)
    : VRailwayTree(parent, id, std::move(database)) {}

void VRoadTree::FillDistantions(const wxTreeItemId& road) {
    const auto* data = DataOf<VRoadItemData>(road);
    if (!data) return;
    Fill(road, RoadDistantionsSql(data->code),
         [&](VIBDataHandlerParameter& rows, size_t row) {
             auto child = std::make_unique<VDistantionItemData>();
             child->code = rows.GetValue(row, 0).AsString();
             child->name = rows.GetValue(row, 1).AsString();
             child->kind_name = rows.GetValue(row, 2).AsString();
             // Built before the AppendItem call, where release() empties child. The tree then owns
             // the data and deletes it with the item.
             const std::wstring label = RoadDistantionLabel(child->code, child->name);
             // The forced button lets the user expand a distance that has no children yet, which
             // is what triggers its loading.
             SetItemHasChildren(AppendItem(road, label, -1, -1, child.release()), true);
         },
         FillEnd::CommitOrRollback);
}

void VRoadTree::FillDistantionSections(const wxTreeItemId& distantion) {
    const auto* data = DataOf<VDistantionItemData>(distantion);
    const auto* road = DataOf<VRoadItemData>(GetItemParent(distantion));
    // The query needs both codes, so nothing is loaded unless the item and its parent hold the
    // expected data.
    if (!data || !road) return;
    Fill(distantion, RoadDistantionSectionsSql(road->code, data->code),
         [&](VIBDataHandlerParameter& rows, size_t row) {
             auto child = std::make_unique<VDistantionSectionItemData>();
             VDataSourceEntry& s = child->section;
             s.direction_code = rows.GetValue(row, 0).AsString();
             s.way_code = rows.GetValue(row, 1).AsString();
             s.range = RangeOf(rows, row, 2);
             const std::wstring label = RoadDistantionSectionLabel(s);
             AppendItem(distantion, label, -1, -1, child.release());
         },
         FillEnd::CommitOrRollback);
}

void VRoadTree::OnItemExpanding(wxTreeEvent& event) {
    const wxTreeItemId item = event.GetItem();
    // Children already present are kept, so expanding again runs no query.
    if (HasNoChild(item)) {
        const int level = GetTreeItemLevel(*this, item);
        if (level == 1) FillDistantions(item);
        if (level == 2) FillDistantionSections(item);
    }
    event.Skip();
}

void VRoadTree::OnSelChanged(wxTreeEvent& event) {
    TakeSelection(event.GetItem());
    // Skipping after TakeSelection lets the event travel on to parent windows, whose handlers then
    // find the new results in place.
    event.Skip();
}

void VRoadTree::TakeSelection(const wxTreeItemId& item) {
    sources_.Clear();
    const int level = GetTreeItemLevel(*this, item);
    // An invalid item also counts as level 0 and so selects the whole database.
    if (level == 0 || level > 3) {
        queries_ = WholeDatabaseQueries();
        return;
    }
    if (level == 1) {
        if (const auto* road = DataOf<VRoadItemData>(item)) queries_ = RoadQueries(road->code, road->name);
        return;
    }
    if (level == 2) {
        const auto* distantion = DataOf<VDistantionItemData>(item);
        const auto* road = DataOf<VRoadItemData>(GetItemParent(item));
        if (!distantion || !road) return;
        queries_ = RoadDistantionQueries(road->code, road->name, distantion->kind_name, distantion->code);
        // A distance can be selected before it was ever expanded; without this fill the loop below
        // would find no sections to add.
        if (HasNoChild(item)) FillDistantionSections(item);
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk(); child = GetNextChild(item, cookie))
            if (const auto* section = DataOf<VDistantionSectionItemData>(child)) sources_.Add(section->section);
        return;
    }
    // Only level 3 gets here: the section is its own single data source, while the caption parts
    // come from the two ancestors.
    const auto* section = DataOf<VDistantionSectionItemData>(item);
    const wxTreeItemId parent = GetItemParent(item);
    const auto* distantion = DataOf<VDistantionItemData>(parent);
    const auto* road = DataOf<VRoadItemData>(GetItemParent(parent));
    if (!section || !distantion || !road) return;
    queries_ = RoadDistantionSectionQueries(road->name, distantion->kind_name, distantion->code, section->section);
    sources_.Add(section->section);
}
