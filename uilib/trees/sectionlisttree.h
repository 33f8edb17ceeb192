#pragma once
// Named lists of way sections kept in memory: a selected list, or one section
// of it, gives the section query, the ride query and the caption. The tree
// runs no query of its own; its host fills the lists and the items.
#include <vector>

#include "uilib/trees/railwaytree.h"

class VSectionListTree : public VRailwayTree {
public:
    // A list (level 1): its position among the lists; a section (level 2):
    // its position in its parent's list.
    struct VPositionItemData : wxTreeItemData {
        explicit VPositionItemData(size_t p) : position(p) {}
        size_t position;
    };

    VSectionListTree(wxWindow* parent, wxWindowID id, std::shared_ptr<VIBDatabase> database);

    std::vector<VDataSourceList>& GetLists() { return lists_; }
    // The results for the item. A position outside the lists throws
    // std::out_of_range ("invalid vector subscript").
    void BuildQueries(const wxTreeItemId& item);

private:
    void OnSelChanged(wxTreeEvent& event);
    // Keys and right clicks go to the host: the parent's parent.
    void OnKeyDown(wxKeyEvent& event);
    void OnRightDown(wxMouseEvent& event);
    // The position an item holds; an item without one is out of range.
    size_t PositionOf(const wxTreeItemId& item) const;
    const VDataSourceList& ListAt(const wxTreeItemId& item) const;

    std::vector<VDataSourceList> lists_;

    wxDECLARE_EVENT_TABLE();
};
