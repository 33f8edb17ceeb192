/*
 * Loads the levels below the directions on demand and turns the selected item into queries_ and
 * sources_. Expanding a childless direction runs FillWays and expanding a childless way section
 * runs FillDistantionSections; selecting such an item does the same. TakeSelection then picks the
 * queries by the item's level, and the selection event is passed on after both members are set, so
 * later handlers can read them.
 */
#include "uilib/trees/directiontree.h"

#include <memory>
#include <optional>

wxBEGIN_EVENT_TABLE(VDirectionTree, VRailwayTree)
    EVT_TREE_ITEM_EXPANDING(wxID_ANY, VDirectionTree::OnItemExpanding)
    EVT_TREE_SEL_CHANGED(wxID_ANY, VDirectionTree::OnSelChanged)
wxEND_EVENT_TABLE()

VDirectionTree::VDirectionTree(wxWindow* parent, wxWindowID id, std::shared_ptr<VIBDatabase> database)
    : VRailwayTree(parent, id, std::move(database)) {}

void VDirectionTree::FillWays(const wxTreeItemId& direction) {
    const auto* data = DataOf<VDirectionItemData>(direction);
    if (!data) return;
    // The period dates in the user's locale, made with the first row, so that
    // a locale the run-time library cannot make ends the fill with its error.
    std::optional<std::locale> user;
    Fill(direction, DirectionWaysSql(data->code, roadFilter_),
         [&](VIBDataHandlerParameter& rows, size_t row) {
             if (!user) user.emplace("");
             auto child = std::make_unique<VWaySectionItemData>();
             child->way = rows.GetValue(row, 0).AsString();
             child->range = RangeOf(rows, row, 1);
             child->period_start = PeriodText(rows.GetValue(row, 5), *user);
             child->period_end = PeriodText(rows.GetValue(row, 6), *user);
             const std::wstring label = DirectionWayLabel(child->way, child->range);
             // The tree takes over the released item data and deletes it with the item. Marking
             // the item as having children gives it an expand button while it is still empty,
             // which is how OnItemExpanding gets the chance to load the next level.
             SetItemHasChildren(AppendItem(direction, label, 1, 1, child.release()), true);
         },
         FillEnd::TryCommit);
}

void VDirectionTree::FillDistantionSections(const wxTreeItemId& way) {
    const auto* data = DataOf<VWaySectionItemData>(way);
    // The way item does not store its direction, so the code comes from the parent; without data
    // on either item nothing is loaded.
    const auto* direction = DataOf<VDirectionItemData>(GetItemParent(way));
    if (!data || !direction) return;
    Fill(way,
         DirectionDistantionSectionsSql(direction->code, data->way, data->range, data->period_start, data->period_end,
                                        roadFilter_),
         [&](VIBDataHandlerParameter& rows, size_t row) {
             const std::wstring code = rows.GetValue(row, 0).AsString();
             const std::wstring name = rows.GetValue(row, 1).AsString();
             auto child = std::make_unique<VWaySectionItemData>();
             child->way = data->way;
             // Columns 2 to 5 hold the range and column 6 the kind name, so the order of the
             // select list in DirectionDistantionSectionsSql must not change alone.
             child->range = RangeOf(rows, row, 2);
             // The period is the way's, not one read from the row.
             child->period_start = data->period_start;
             child->period_end = data->period_end;
             const std::wstring label =
                 DirectionDistantionSectionLabel(rows.GetValue(row, 6).AsString(), code, name, child->range);
             AppendItem(way, label, 1, 1, child.release());
         },
         FillEnd::CommitOrRollback);
}

void VDirectionTree::OnItemExpanding(wxTreeEvent& event) {
    const wxTreeItemId item = event.GetItem();
    // Children already loaded are kept. An item whose query gave no rows is still childless and is
    // queried again at the next expansion.
    if (HasNoChild(item)) {
        const int level = GetTreeItemLevel(*this, item);
        if (level == 2) FillWays(item);
        if (level == 3) FillDistantionSections(item);
    }
    event.Skip();
}

void VDirectionTree::OnSelChanged(wxTreeEvent& event) {
    if (TakeSelection(event.GetItem())) event.Skip();
}

// Joins the direction's code with the way and range of the other item; a part whose item carries
// no data keeps its default.
VDataSourceEntry VDirectionTree::WayEntry(const wxTreeItemId& wayItem, const wxTreeItemId& directionItem) const {
    VDataSourceEntry entry;
    if (const auto* direction = DataOf<VDirectionItemData>(directionItem)) entry.direction_code = direction->code;
    if (const auto* way = DataOf<VWaySectionItemData>(wayItem)) {
        entry.way_code = way->way;
        entry.range = way->range;
    }
    return entry;
}

bool VDirectionTree::TakeSelection(const wxTreeItemId& item) {
    // Cleared first, so that no path below leaves entries of the previous selection.
    sources_.Clear();
    const int level = GetTreeItemLevel(*this, item);
    if (level == 0 || level > 4) {
        queries_ = WholeDatabaseQueries();
        return true;
    }
    if (level == 1) {
        const auto* kind = DataOf<VWayKindItemData>(item);
        if (!kind) return false;
        sources_.SetSelection(kind->kind);
        queries_ = WayKindQueries(kind->kind);
        return true;
    }
    // The direction item: the item itself, its parent or its grandparent.
    wxTreeItemId directionItem = item;
    // Climbs to level 2: from level 4 it takes two steps, from level 3 one, and from level 2 none.
    for (int up = level; up > 2; --up) directionItem = GetItemParent(directionItem);
    const auto* direction = DataOf<VDirectionItemData>(directionItem);
    if (!direction) return true;
    if (level == 2) {
        // The loop below builds the sources from the child items, so the ways must be loaded
        // before it runs, even if the direction was never expanded.
        if (HasNoChild(item)) FillWays(item);
        sources_.SetSelection(direction->kind);
        queries_ = DirectionQueries(direction->code, direction->kind);
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk(); child = GetNextChild(item, cookie))
            sources_.Add(WayEntry(child, item));
        return true;
    }
    if (level == 3 && HasNoChild(item)) FillDistantionSections(item);
    sources_.SetSelection(direction->kind);
    const VDataSourceEntry entry = WayEntry(item, directionItem);
    // Level 4 is the one other level that reaches this point, as 0 to 2 and anything above 4 have
    // returned.
    queries_ = level == 3 ? DirectionWayQueries(direction->kind, entry)
                          : DirectionDistantionSectionQueries(direction->kind, entry);
    sources_.Add(entry);
    return true;
}
