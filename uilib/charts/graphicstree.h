#pragma once
// The tree of the chart settings dialog: the chart as the root, its areas
// below it, the graphs of each area below the area. Its context menu and the
// Delete and Insert keys add and delete areas and graphs in the edited
// configuration at once; each item carries only the position of its area or
// graph.
#include <wx/treectrl.h>

#include <memory>

class VGraphSettings;
class wxMenu;

class VGraphicsTree : public wxTreeCtrl {
public:
    class VAreaItemData : public wxTreeItemData {
    public:
        explicit VAreaItemData(int index) : index(index) {}
        int index;
    };
    class VGraphicsItemData : public wxTreeItemData {
    public:
        VGraphicsItemData(int index, unsigned char kind) : index(index), kind(kind) {}
        int index;
        unsigned char kind;  // 1: a graph
    };

    // The configuration is not owned and must outlive the tree.
    VGraphicsTree(wxWindow* parent, VGraphSettings* settings, wxWindowID id = wxID_ANY);
    ~VGraphicsTree() override;

    // Appends the items of every area and graph below the root.
    void Rebuild();

    // 0 the root, 1 an area, 2 a graph.
    int GetItemLevel(const wxTreeItemId& item) const;
    // The position of an area item among the areas or of a graph item among
    // its area's graphs; -1 for the root and any other item.
    int GetItemIndex(const wxTreeItemId& item) const;
    // The kind of the selected item's data (1 for a graph); 0 without one.
    int GetSelectionKind() const;

    void AddArea();
    void AddEmptyAreas();
    void DeleteArea();
    void DeleteAllAreas();
    void AddGraph();
    void DeleteGraph();

    wxTreeItemId GetRootId() const { return root_; }
    wxMenu* GetContextMenu() const { return menu_.get(); }
    // Enables the menu entries for a right click on the item (none: empty space).
    void EnableMenuFor(const wxTreeItemId& item);

private:
    void OnMenu(wxCommandEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    // Yes or No with the caption "Удаление".
    bool ConfirmDelete(const wxString& question);
    // Sets each child's index to its position.
    void RenumberChildren(const wxTreeItemId& parent);
    // After a deletion: the previous sibling, else the parent.
    void SelectAfterDelete(const wxTreeItemId& previous, const wxTreeItemId& parent);

    wxTreeItemId root_;
    std::unique_ptr<wxMenu> menu_;
    VGraphSettings* settings_;

    wxDECLARE_EVENT_TABLE();
};
