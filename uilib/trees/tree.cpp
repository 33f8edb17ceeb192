/*
 * Gives a tree control its key, resize and teardown behaviour. Layout keys climb the parent chain
 * until a window handles them; other keys stay with the control.
 */
#include "uilib/trees/tree.h"

VTree::VTree(wxWindow* parent, wxWindowID id, const wxString& rootText, long style)
    : wxTreeCtrl(parent, id, wxDefaultPosition, wxDefaultSize, style) {
    if (!rootText.empty()) root_ = AddRoot(rootText);
    Bind(wxEVT_KEY_DOWN, &VTree::OnKeyDown, this);
    Bind(wxEVT_KILL_FOCUS, &VTree::OnKillFocus, this);
    Bind(wxEVT_SIZE, &VTree::OnSize, this);
}

VTree::~VTree() {
    // A tree that was default-constructed and never created has no native window, so there is
    // nothing to freeze or empty.
    if (!GetHandle()) return;
    Freeze();
    DeleteAllItems();
    Thaw();
}

bool IsAncestorKey(const wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    // The modifiers are compared whole, so Ctrl+Alt+A does not count as Alt+A.
    if (event.GetModifiers() == wxMOD_ALT) return key == 'A' || key == 'S' || key == 'D';
    return event.GetModifiers() == wxMOD_CONTROL && key == 'R';
}

void VTree::OnKeyDown(wxKeyEvent& event) {
    if (!IsAncestorKey(event)) {
        event.Skip();
        return;
    }
    for (wxWindow* ancestor = GetParent(); ancestor; ancestor = ancestor->GetParent()) {
        if (ancestor->GetEventHandler()->ProcessEvent(event)) return;
    }
}

void VTree::OnKillFocus(wxFocusEvent&) {}

void VTree::OnSize(wxSizeEvent& event) {
    Freeze();
    const wxTreeItemId focused = GetFocusedItem();
    if (focused.IsOk()) EnsureVisible(focused);
    Thaw();
    event.Skip();
}
