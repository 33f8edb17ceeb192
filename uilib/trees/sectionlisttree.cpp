/*
 * Turns the selected item into the data sources and query texts the tree holds. Items carry only
 * positions: a level 2 item gives a place in the list its parent points to, so the items must stay
 * in step with lists_.
 */
#include "uilib/trees/sectionlisttree.h"

#include <stdexcept>

wxBEGIN_EVENT_TABLE(VSectionListTree, VRailwayTree)
    EVT_TREE_SEL_CHANGED(wxID_ANY, VSectionListTree::OnSelChanged)
    EVT_KEY_DOWN(VSectionListTree::OnKeyDown)
    EVT_RIGHT_DOWN(VSectionListTree::OnRightDown)
wxEND_EVENT_TABLE()

VSectionListTree::VSectionListTree(wxWindow* parent, wxWindowID id, std::shared_ptr<VIBDatabase> database)
    : VRailwayTree(parent, id, std::move(database)) {}

size_t VSectionListTree::PositionOf(const wxTreeItemId& item) const {
    const auto* data = DataOf<VPositionItemData>(item);
    if (!data) throw std::out_of_range("invalid vector subscript");
    return data->position;
}

const VDataSourceList& VSectionListTree::ListAt(const wxTreeItemId& item) const {
    const size_t position = PositionOf(item);
    // With two lists, positions 0 and 1 pass and 2 throws, before the vector is indexed.
    if (position >= lists_.size()) throw std::out_of_range("invalid vector subscript");
    return lists_[position];
}

void VSectionListTree::BuildQueries(const wxTreeItemId& item) {
    const int level = GetTreeItemLevel(*this, item);
    if (level == 1) {
        sources_ = ListAt(item);
        queries_ = SectionListQueries(sources_);
    } else if (level == 2) {
        const VDataSourceList& list = ListAt(GetItemParent(item));
        const VDataSourceEntry& entry = list.GetEntry(PositionOf(item));
        // Add appends, where level 1 assigns the whole list, so sources_ must be cleared before a
        // level 2 build, as OnSelChanged does.
        sources_.Add(entry);
        queries_ = SectionListEntryQueries(list.GetName(), entry);
    } else {
        // Any other level, the root included, gets the whole database with an empty caption and
        // leaves sources_ as it was.
        queries_ = WholeDatabaseQueries();
        queries_.caption.clear();
    }
}

void VSectionListTree::OnSelChanged(wxTreeEvent& event) {
    sources_.Clear();
    BuildQueries(event.GetItem());
    event.Skip();
}

void VSectionListTree::OnKeyDown(wxKeyEvent& event) {
    wxWindow* parent = GetParent();
    if (parent && parent->GetParent()) parent->GetParent()->GetEventHandler()->ProcessEvent(event);
}

void VSectionListTree::OnRightDown(wxMouseEvent& event) {
    SetFocus();
    wxWindow* parent = GetParent();
    if (parent && parent->GetParent()) parent->GetParent()->GetEventHandler()->ProcessEvent(event);
}
