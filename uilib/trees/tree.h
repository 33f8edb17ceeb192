#pragma once
// A tree control that lets the main window's layout keys through to its
// ancestors and keeps the focused item in view when it is resized.
#include <wx/treectrl.h>

class VTree : public wxTreeCtrl {
public:
    VTree() = default;
    // With a root text the tree gets a root item of that text.
    VTree(wxWindow* parent, wxWindowID id, const wxString& rootText, long style);
    // Deletes every item with drawing frozen.
    ~VTree() override;

    wxTreeItemId GetRootId() const { return root_; }

protected:
    wxTreeItemId root_;

private:
    void OnKeyDown(wxKeyEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void OnSize(wxSizeEvent& event);
};

// Alt+A, Alt+S, Alt+D and Ctrl+R: the keys the tree hands to its ancestors.
bool IsAncestorKey(const wxKeyEvent& event);
