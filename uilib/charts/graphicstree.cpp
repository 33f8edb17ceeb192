/*
 * Keeps a tree of chart areas and their graphs in step with a configuration that it edits
 * directly. The context menu and the Delete and Insert keys lead to the same add and delete
 * methods, which work on the selected item, find its position with GetItemIndex and change both
 * the settings and the tree. Because an item's place among its siblings doubles as the index into
 * the settings' lists, the two must keep the same order. After an insertion in the middle or a
 * single deletion, RenumberChildren brings the indexes stored in the item data back in line.
 */
#include "uilib/charts/graphicstree.h"

#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>

#include "grlib/graphsettings.h"
#include "uilib/charts/chartareas.h"
#include "uilib/dialogs/ids.h"
#include "uilib/dialogs/messages.h"

namespace {
const wchar_t kDeleteCaption[] = L"Удаление";
}  // namespace

// All six menu commands share OnMenu, which tells them apart by id. They arrive here because
// OnRightDown pops the menu up on this window.
wxBEGIN_EVENT_TABLE(VGraphicsTree, wxTreeCtrl)
    EVT_MENU(ID_GRAPHICS_ADD_AREA, VGraphicsTree::OnMenu)
    EVT_MENU(ID_GRAPHICS_ADD_EMPTY_AREAS, VGraphicsTree::OnMenu)
    EVT_MENU(ID_GRAPHICS_DELETE_AREA, VGraphicsTree::OnMenu)
    EVT_MENU(ID_GRAPHICS_DELETE_ALL_AREAS, VGraphicsTree::OnMenu)
    EVT_MENU(ID_GRAPHICS_ADD_GRAPH, VGraphicsTree::OnMenu)
    EVT_MENU(ID_GRAPHICS_DELETE_GRAPH, VGraphicsTree::OnMenu)
    EVT_RIGHT_DOWN(VGraphicsTree::OnRightDown)
    EVT_KEY_DOWN(VGraphicsTree::OnKeyDown)
wxEND_EVENT_TABLE()

VGraphicsTree::VGraphicsTree(wxWindow* parent, VGraphSettings* settings, wxWindowID id)
    : wxTreeCtrl(parent, id, wxDefaultPosition, wxDefaultSize, wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT),
      menu_(std::make_unique<wxMenu>()),
      settings_(settings) {
    // Only the root exists after construction; its text is the chart's name at this moment, and
    // Rebuild adds the rest without touching that text.
    root_ = AddRoot(wxString(settings_->name));
    menu_->Append(ID_GRAPHICS_ADD_AREA, wxS("Добавить область"));
    menu_->Append(ID_GRAPHICS_ADD_EMPTY_AREAS, wxS("Добавить пустые области"));
    menu_->Append(ID_GRAPHICS_DELETE_AREA, wxS("Удалить область"));
    menu_->Append(ID_GRAPHICS_DELETE_ALL_AREAS, wxS("Удалить все области"));
    menu_->AppendSeparator();
    menu_->Append(ID_GRAPHICS_ADD_GRAPH, wxS("Добавить график"));
    menu_->Append(ID_GRAPHICS_DELETE_GRAPH, wxS("Удалить график"));
}

// Defined here and not in the header because the unique_ptr needs the complete wxMenu to delete
// it, and the header only declares that class.
VGraphicsTree::~VGraphicsTree() = default;

// Appends without clearing first, so it expects a root with no children; a second call would list
// the areas twice.
void VGraphicsTree::Rebuild() {
    Freeze();
    for (size_t i = 0; i < settings_->areas.size(); ++i) {
        const VAreaSettings& area = settings_->areas[i];
        // The tree owns the item data and deletes it together with the item.
        const wxTreeItemId areaItem = AppendItem(root_, wxString(area.name), -1, -1, new VAreaItemData(int(i)));
        for (size_t j = 0; j < area.axes.graphs.size(); ++j)
            AppendItem(areaItem, wxString(area.axes.graphs[j].name), -1, -1, new VGraphicsItemData(int(j), 1));
    }
    Expand(root_);
    Thaw();
}

// Counts the steps up to the root: a graph passes itself and its area, which gives 2. An invalid
// item ends the loop at once and gives 0, the same as the root.
int VGraphicsTree::GetItemLevel(const wxTreeItemId& item) const {
    int level = 0;
    for (wxTreeItemId up = item; up.IsOk() && up != root_; up = GetItemParent(up)) ++level;
    return level;
}

// Finds the position by walking the siblings, not by reading the index stored in the item data, so
// it also holds while those numbers are out of date. The third area is reached after two others
// and gives 2.
int VGraphicsTree::GetItemIndex(const wxTreeItemId& item) const {
    if (!item.IsOk()) return -1;
    const int level = GetItemLevel(item);
    if (level != 1 && level != 2) return -1;
    const wxTreeItemId parent = GetItemParent(item);
    int index = 0;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(parent, cookie); child.IsOk(); child = GetNextChild(parent, cookie)) {
        if (child == item) return index;
        if (level == 1) {
            ++index;
        } else {
            // Below an area only siblings of the item's own kind are counted, so the result is an
            // index into the list of that kind.
            const auto* data = dynamic_cast<const VGraphicsItemData*>(GetItemData(child));
            const auto* mine = dynamic_cast<const VGraphicsItemData*>(GetItemData(item));
            if (data && mine && data->kind == mine->kind) ++index;
        }
    }
    return -1;
}

// An area's data is of another class, so the cast gives null and the result is 0, as for the root.
int VGraphicsTree::GetSelectionKind() const {
    const wxTreeItemId selected = GetSelection();
    if (!selected.IsOk()) return 0;
    const auto* data = dynamic_cast<const VGraphicsItemData*>(GetItemData(selected));
    return data ? data->kind : 0;
}

void VGraphicsTree::AddArea() {
    if (!IsExpanded(root_)) Expand(root_);
    const wxTreeItemId selected = GetSelection();
    // This temporary area only supplies the caption; the area that is stored is made by the insert
    // or append call below.
    const wxString text(MakeNewArea().name);
    if (selected.IsOk() && GetItemLevel(selected) == 1) {
        const int k = GetItemIndex(selected);
        // The new item goes right behind the selected one, and the settings follow at the same
        // place. With area 1 of 0 to 3 selected, the new one gets 2, and renumbering turns the old
        // 2 and 3 into 3 and 4.
        InsertItem(root_, selected, text, -1, -1, new VAreaItemData(k + 1));
        InsertNewAreaAfter(*settings_, k);
        RenumberChildren(root_);
        return;
    }
    // The root, a graph or nothing selected: after the last area.
    const int index = AppendNewArea(*settings_);
    AppendItem(root_, text, -1, -1, new VAreaItemData(index));
}

void VGraphicsTree::AddEmptyAreas() {
    const int used = UsedAreaSpace(*settings_);
    // With the space used up the request is refused before any number is asked for.
    if (used >= 100) {
        ShowErrorBox(kNoRoomForAreas, this);
        return;
    }
    wxTextEntryDialog question(this, wxS("Введите количество пустых областей"), wxS("Стандартные области"),
                               wxS("0"), wxOK | wxCANCEL | wxCENTRE);
    if (question.ShowModal() != wxID_OK) return;
    const std::optional<int> count = ParseAreaCount(question.GetValue().ToStdWstring());
    if (!count) {
        ShowErrorBox(kBadAreaCount, this);
        return;
    }
    // The settings grow first, then the tree catches up from the first new index. If that is 3 and
    // the list now holds 5 areas, items 3 and 4 are appended.
    const int first = AppendEmptyAreas(*settings_, *count);
    for (size_t i = size_t(first); i < settings_->areas.size(); ++i)
        AppendItem(root_, wxString(settings_->areas[i].name), -1, -1, new VAreaItemData(int(i)));
}

// Any answer other than Yes counts as a refusal.
bool VGraphicsTree::ConfirmDelete(const wxString& question) {
    return wxMessageBox(question, kDeleteCaption, wxYES_NO, this) == wxYES;
}

void VGraphicsTree::DeleteAllAreas() {
    if (!ConfirmDelete(wxS("Удалить все области?"))) return;
    DeleteChildren(root_);
    settings_->areas.clear();
}

void VGraphicsTree::DeleteArea() {
    const wxTreeItemId selected = GetSelection();
    if (!selected.IsOk() || GetItemLevel(selected) != 1) return;
    if (!ConfirmDelete(wxS("Удалить область?"))) return;
    // The position is taken while the item is still in the tree, since it comes from walking the
    // siblings.
    const int k = GetItemIndex(selected);
    if (k < 0 || size_t(k) >= settings_->areas.size()) return;
    settings_->areas.erase(settings_->areas.begin() + k);
    // The sibling has to be fetched before Delete, after which the selected id no longer refers to
    // an item.
    const wxTreeItemId previous = GetPrevSibling(selected);
    Delete(selected);
    RenumberChildren(root_);
    SelectAfterDelete(previous, root_);
}

void VGraphicsTree::AddGraph() {
    const wxTreeItemId selected = GetSelection();
    if (!selected.IsOk()) return;
    const int level = GetItemLevel(selected);
    if (level != 1 && level != 2) return;
    // A selected graph stands for its area, so the new graph joins the end of the same list.
    const wxTreeItemId areaItem = level == 1 ? selected : GetItemParent(selected);
    const int k = GetItemIndex(areaItem);
    if (k < 0 || size_t(k) >= settings_->areas.size()) return;
    const VAreaGraphSettings graph = MakeNewGraph();
    // The item starts without data, which is set once the list has grown and its last index is
    // known.
    const wxTreeItemId item = AppendItem(areaItem, wxString(graph.name));
    // Expanding comes after the append because an area without children has nothing to open.
    if (level == 1 && !IsExpanded(areaItem)) Expand(areaItem);
    VAxesSettings& axes = settings_->areas[size_t(k)].axes;
    std::vector<VAreaGraphSettings> graphs = axes.graphs;
    graphs.push_back(graph);
    axes.graphs = graphs;
    SetItemData(item, new VGraphicsItemData(int(graphs.size()) - 1, 1));
}

void VGraphicsTree::DeleteGraph() {
    const wxTreeItemId selected = GetSelection();
    if (!selected.IsOk() || GetItemLevel(selected) != 2) return;
    if (!ConfirmDelete(wxS("Удалить график?"))) return;
    const wxTreeItemId areaItem = GetItemParent(selected);
    const int k = GetItemIndex(areaItem), j = GetItemIndex(selected);
    if (k < 0 || size_t(k) >= settings_->areas.size()) return;
    // The graph is erased from a copy of the axes that is then written back; a bad index returns
    // before anything has changed.
    VAxesSettings axes = settings_->areas[size_t(k)].axes;
    if (j < 0 || size_t(j) >= axes.graphs.size()) return;
    axes.graphs.erase(axes.graphs.begin() + j);
    settings_->areas[size_t(k)].axes = axes;
    const wxTreeItemId previous = GetPrevSibling(selected);
    Delete(selected);
    RenumberChildren(areaItem);
    SelectAfterDelete(previous, areaItem);
}

// Numbers the direct children from 0 in tree order, whichever of the two data classes they carry.
// After the middle one of 0, 1, 2 is deleted, the remaining 0 and 2 become 0 and 1.
void VGraphicsTree::RenumberChildren(const wxTreeItemId& parent) {
    int index = 0;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(parent, cookie); child.IsOk(); child = GetNextChild(parent, cookie)) {
        if (auto* area = dynamic_cast<VAreaItemData*>(GetItemData(child))) {
            if (area->index != index) area->index = index;
        } else if (auto* graph = dynamic_cast<VGraphicsItemData*>(GetItemData(child))) {
            if (graph->index != index) graph->index = index;
        }
        ++index;
    }
}

// Deleting the first child selects the parent, even when later siblings remain.
void VGraphicsTree::SelectAfterDelete(const wxTreeItemId& previous, const wxTreeItemId& parent) {
    SelectItem(previous.IsOk() ? previous : parent);
}

void VGraphicsTree::EnableMenuFor(const wxTreeItemId& item) {
    // No item, meaning a click on empty space, is treated like the root.
    const int level = item.IsOk() ? GetItemLevel(item) : 0;
    const bool area = level == 1, graph = level == 2, root = !area && !graph;
    menu_->Enable(ID_GRAPHICS_ADD_AREA, !graph);
    menu_->Enable(ID_GRAPHICS_ADD_EMPTY_AREAS, !graph);
    menu_->Enable(ID_GRAPHICS_DELETE_AREA, area);
    // A click on an area proves that there is one to delete; for the root the tree has to be
    // asked.
    menu_->Enable(ID_GRAPHICS_DELETE_ALL_AREAS, area || (root && ItemHasChildren(root_)));
    menu_->Enable(ID_GRAPHICS_ADD_GRAPH, area || graph);
    menu_->Enable(ID_GRAPHICS_DELETE_GRAPH, graph);
}

void VGraphicsTree::OnMenu(wxCommandEvent& event) {
    switch (event.GetId()) {
        case ID_GRAPHICS_ADD_AREA: AddArea(); break;
        case ID_GRAPHICS_ADD_EMPTY_AREAS: AddEmptyAreas(); break;
        case ID_GRAPHICS_DELETE_AREA: DeleteArea(); break;
        case ID_GRAPHICS_DELETE_ALL_AREAS: DeleteAllAreas(); break;
        case ID_GRAPHICS_ADD_GRAPH: AddGraph(); break;
        case ID_GRAPHICS_DELETE_GRAPH: DeleteGraph(); break;
        default: break;
    }
}

void VGraphicsTree::OnRightDown(wxMouseEvent& event) {
    event.Skip();
    int flags = 0;
    const wxTreeItemId hit = HitTest(event.GetPosition(), flags);
    // The commands act on the selection, not on the clicked point, so the hit item must be
    // selected before the menu opens.
    if (hit.IsOk()) SelectItem(hit);
    EnableMenuFor(hit);
    PopupMenu(menu_.get(), event.GetPosition());
}

void VGraphicsTree::OnKeyDown(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    // Other keys are passed on so that the tree keeps its own keyboard navigation.
    if (key != WXK_DELETE && key != WXK_INSERT) {
        event.Skip();
        return;
    }
    const wxTreeItemId selected = GetSelection();
    if (!selected.IsOk()) return;
    const int level = GetItemLevel(selected);
    if (key == WXK_DELETE) {
        if (level == 0) DeleteAllAreas();
        else if (level == 1) DeleteArea();
        else DeleteGraph();
    } else {
        // Insert adds a sibling of the selected area or graph, and an area on the root; the first
        // graph of an area therefore comes from the menu.
        if (level == 2) AddGraph();
        else AddArea();
    }
}
