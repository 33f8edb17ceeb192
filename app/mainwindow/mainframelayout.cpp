// The main window's grids, splitters and notebooks, its docked panes, the two
// perspectives and the pages of the objects notebook.
#include <wx/aui/auibook.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/splitter.h>

#include <algorithm>

#include "app/gridlinks/gridlinks.h"
#include "app/mainwindow/mainframe.h"
#include "app/mainwindow/mainlayout.h"
#include "app/mainwindow/pagelist.h"
#include "app/mainwindow/querywindow.h"
#include "uilib/grid/dbgrid.h"
#include "uilib/dialogs/ids.h"
#include "uilib/dialogs/logviewer.h"

namespace {

// Builds the main window's grids, splitters and notebooks from the page and pane tables, docks
// them through the AUI manager and swaps between two perspectives. CreateLayout has to run before
// CreatePanes, because the panes take the grids and the objects notebook that it stored. A page's
// window stays in pageWindows_ whether or not it is a tab at the moment; SyncNotebookPage and the
// close handler move it in and out of objectsNotebook_ without destroying it. Grids are reached by
// window id through grids_, which the perspective switch and the grid links also use.
const long kInnerNotebookStyle = wxAUI_NB_TOP | wxAUI_NB_TAB_SPLIT | wxAUI_NB_TAB_MOVE | wxAUI_NB_SCROLL_BUTTONS |
                                 wxAUI_NB_WINDOWLIST_BUTTON;

wxAuiPaneInfo& Dock(wxAuiPaneInfo& pane, VPaneDock dock) {
    switch (dock) {
        case VPaneDock::Top:
            return pane.Top();
        case VPaneDock::Left:
            return pane.Left();
        case VPaneDock::Centre:
            return pane.Centre();
        case VPaneDock::Bottom:
            return pane.Bottom();
    }
    return pane;
}

// Only the second child is examined. Of the page table, ids 33 and 34 qualify; 47 and 48 do not,
// as their second child is another splitter. The kind test comes first because a single-grid page
// has no children to index.
bool IsCompoundPage(const VPageSpec& page) {
    const auto& window = page.window;
    return window.kind == VPageWindowSpec::Splitter && window.children[1].kind == VPageWindowSpec::Notebook;
}

}  // namespace

// Sets the flag on the window and then on its descendants, so a page brought back after being
// hidden does not come up with hidden children inside it.
void ShowWindowTree(wxWindow* window, bool show) {
    window->Show(show);
    // A notebook's tab bars are its own business, and of its pages only the
    // selected one is shown; the others keep what is inside them shown, as
    // the notebook shows just the page window when its tab is chosen.
    if (auto* notebook = dynamic_cast<wxAuiNotebook*>(window)) {
        // GetSelection gives -1 when nothing is selected; the first page then counts as the
        // selected one.
        const int selected = std::max(notebook->GetSelection(), 0);
        for (size_t i = 0; i < notebook->GetPageCount(); ++i) {
            ShowWindowTree(notebook->GetPage(i), show);
            // Runs after the recursion and touches the page window alone, so the contents of an
            // unselected tab keep their shown flag. A hiding pass needs no such correction.
            if (show && int(i) != selected) notebook->GetPage(i)->Hide();
        }
        return;
    }
    for (wxWindow* child : window->GetChildren()) ShowWindowTree(child, show);
}

// The grid is owned by its parent window, as wx children are; allGrids_ and grids_ hold plain
// pointers to it.
VDBGrid* VTrelvikMainFrame::CreateGrid(wxWindow* parent, wxWindowID id) {
    auto* grid = new VDBGrid(database_, transaction_, parent, id, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS);
    allGrids_.push_back(grid);
    // A grid that began the UI transaction anew after a conflict leaves the
    // others' rows read in the old one.
    grid->SetRenewalHandler([this] { ReloadTopGrids(); });
    // Both tabs of the long-rails page use the same window id. The first one created finds no
    // entry and goes into grids_; the second finds it and becomes rightRailGrid_. The left tab
    // must therefore stay ahead of the right one in the page table.
    if (id == ID_LONG_RAILS_GRID && grids_.count(id)) {
        rightRailGrid_ = grid;
    } else {
        grids_[id] = grid;
    }
    // Grid events travel up to the parent windows, so the frame can catch them by id however deep
    // the grid sits in splitters and notebooks.
    if (IsLinkParent(id)) Bind(wxEVT_GRID_SELECT_CELL, &VTrelvikMainFrame::OnGridSelect, this, id);
    return grid;
}

VDBGrid* VTrelvikMainFrame::GetGrid(int id) const {
    const auto found = grids_.find(id);
    return found == grids_.end() ? nullptr : found->second;
}

wxWindow* VTrelvikMainFrame::GetPageWindow(int menuId) const {
    const auto found = pageWindows_.find(menuId);
    return found == pageWindows_.end() ? nullptr : found->second;
}

// Works down the specification recursively, making each container before its children because they
// need it as their parent. Page 47, for example, gives splitter 188 holding grid 185 and splitter
// 189, which in turn holds grids 186 and 187.
wxWindow* VTrelvikMainFrame::CreatePageWindow(const VPageWindowSpec& page, wxWindow* parent) {
    switch (page.kind) {
        case VPageWindowSpec::Grid:
            return CreateGrid(parent, page.id);
        case VPageWindowSpec::Splitter: {
            auto* splitter = new wxSplitterWindow(parent, page.id, wxDefaultPosition, wxDefaultSize,
                                                  HasSplitter3DStyle(page.id) ? wxSP_3D : wxSP_NOBORDER,
                                                  wxS("splitter"));
            containers_[page.id] = splitter;
            wxWindow* first = CreatePageWindow(page.children[0], splitter);
            wxWindow* second = CreatePageWindow(page.children[1], splitter);
            splitter->SetMinimumPaneSize(SPLITTER_MINIMUM_PANE_SIZE);
            // Vertical here means a vertical sash, with the first window on the left. In the page
            // table only splitter 234 asks for it.
            if (page.vertical) {
                splitter->SplitVertically(first, second);
            } else {
                splitter->SplitHorizontally(first, second);
            }
            return splitter;
        }
        case VPageWindowSpec::Notebook: {
            auto* notebook = new wxAuiNotebook(parent, page.id, wxDefaultPosition, wxDefaultSize, kInnerNotebookStyle);
            containers_[page.id] = notebook;
            for (size_t i = 0; i < page.children.size(); ++i) {
                // Captions and children are matched by index, so the two vectors must have the
                // same length.
                notebook->AddPage(CreatePageWindow(page.children[i], notebook), page.captions[i]);
            }
            return notebook;
        }
    }
    return nullptr;
}

// Pages are created with the frame as parent and are not yet tabs; SyncNotebookPage decides later
// which of them enter the notebook.
void VTrelvikMainFrame::CreateLayout() {
    for (const int id : {94, 95, 96, 203, 204, 205, 97, 190, 191, 192, 98, 99}) CreateGrid(this, id);
    // Depends on the loop above: GetGrid returns null for an id that has no grid yet, and the
    // result is used unchecked.
    GetGrid(ID_DIRECTIONS_GRID)->SetColumnCaption(DIRECTION_TYPE_COLUMN, DIRECTION_TYPE_LOOKUP);
    for (const auto& page : GetPageSpecs()) pageWindows_[page.menuId] = CreatePageWindow(page.window, this);
    for (const int id : {193, 194, 209}) CreateGrid(this, id);
    queryWindow_ = new VQueryWindow(database_, transaction_, this);
    objectsNotebook_ = new wxAuiNotebook(this, ID_OBJECTS_NOTEBOOK, wxDefaultPosition, wxDefaultSize,
                                         kInnerNotebookStyle | wxAUI_NB_CLOSE_ON_ACTIVE_TAB);
}

void VTrelvikMainFrame::CreatePanes() {
    for (const auto& entry : GetPaneSpecs()) {
        // Window id 0 stands for the log viewer. Any other id except the notebook's must already
        // have its grid in grids_.
        wxWindow* window = entry.window == ID_OBJECTS_NOTEBOOK ? objectsNotebook_
                           : entry.window == 0                 ? static_cast<wxWindow*>(logViewer_)
                                                              : static_cast<wxWindow*>(GetGrid(entry.window));
        wxAuiPaneInfo pane;
        // The caption doubles as the pane's name, by which wxAUI matches panes in a saved
        // perspective string. Renaming a pane cuts it off from layouts saved earlier.
        pane.Name(entry.name).Caption(entry.name).Floatable(false).Dockable(true).Movable(true).CloseButton(false);
        Dock(pane, entry.dock).Position(entry.position);
        // A saved layout replaces these sizes; a new user's shows rows.
        if (entry.dock != VPaneDock::Centre) pane.BestSize(NewPaneSize(window, entry.dock));
        // AddPane only registers the pane; the arrangement takes effect at the manager's next
        // Update, which is not called here.
        auiManager_.AddPane(window, pane);
    }
    for (const wchar_t* name : GetDefaultPaneNames(0)) mainWaysDefaultPanes_.push_back(name);
    for (const wchar_t* name : GetDefaultPaneNames(1)) stWaysDefaultPanes_.push_back(name);
}

// A grid reports its own row and header heights, while other windows, such as the log viewer, get
// an estimate from the character height. A character height of 16 gives rows of 26 and a header of
// 30.
wxSize VTrelvikMainFrame::NewPaneSize(wxWindow* window, VPaneDock dock) const {
    // GetMetric returns -1 where the platform has no such value, which would otherwise shorten the
    // pane.
    const int scrollBar = std::max(wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, window), 0);
    int height = 0;
    if (auto* grid = dynamic_cast<wxGrid*>(window)) {
        height = PaneHeightForRows(kNewPaneRows, grid->GetDefaultRowSize(), grid->GetColLabelSize(), scrollBar);
    } else {
        // A list row: the text with the padding the toolkit's lists give it.
        const int row = window->GetCharHeight() + 10;
        height = PaneHeightForRows(kNewPaneRows, row, row + 4, scrollBar);
    }
    const int width = dock == VPaneDock::Left ? kNewLeftDockWidth : window->GetBestSize().GetWidth();
    return wxSize(width, height);
}

// The layout being left is saved before the other one is loaded, so pane moves survive a round
// trip within the session. Asking for the current perspective does nothing, not even a save.
void VTrelvikMainFrame::SwitchPerspective(int target) {
    if (target == currentPerspective_) return;
    if (currentPerspective_ == 0) mainWaysLayout_ = auiManager_.SavePerspective();
    if (currentPerspective_ == 1) stWaysLayout_ = auiManager_.SavePerspective();
    if (target == 0) {
        // When the manager refuses the stored string, the default panes are shown instead.
        // ShowDefaultPanes only sets flags, so the Update further down is needed to make them
        // visible.
        if (!auiManager_.LoadPerspective(mainWaysLayout_, true)) ShowDefaultPanes(mainWaysDefaultPanes_);
        currentPerspective_ = 0;
        if (menuBar_) menuBar_->Enable(ID_OBJECTS_SUBMENU, true);
        auiManager_.Update();
        if (VDBGrid* roads = GetGrid(ID_ROADS_GRID)) {
            roads->SetFocus();
            roads->Reload();
        }
    } else if (target == 1) {
        if (!auiManager_.LoadPerspective(stWaysLayout_, true)) ShowDefaultPanes(stWaysDefaultPanes_);
        currentPerspective_ = 1;
        if (menuBar_) menuBar_->Enable(ID_OBJECTS_SUBMENU, false);
        auiManager_.Update();
    }
    // Must follow the change of currentPerspective_, which UpdateWayInfo reads to choose between
    // showing and blanking the way text.
    UpdateWayInfo();
}

// Changes flags only; the caller must call Update. A name the manager does not know yields a pane
// whose IsOk is false, and it is passed over.
void VTrelvikMainFrame::ShowDefaultPanes(const std::vector<wxString>& panes) {
    wxAuiPaneInfoArray& all = auiManager_.GetAllPanes();
    for (size_t i = 0; i < all.GetCount(); ++i) all.Item(i).Hide();
    for (const auto& name : panes) {
        wxAuiPaneInfo& pane = auiManager_.GetPane(name);
        if (pane.IsOk()) pane.Show();
    }
}

bool VTrelvikMainFrame::IsNotebookPage(wxWindow* window) const {
    return objectsNotebook_->GetPageIndex(window) != wxNOT_FOUND;
}

// Brings one page into line with the list and can be repeated without effect. Listed but absent:
// shown and appended as the last tab. Not listed: hidden, and taken out if it was a tab.
void VTrelvikMainFrame::SyncNotebookPage(const wxString& list, const VPageSpec& page) {
    wxWindow* window = GetPageWindow(page.menuId);
    const bool present = IsNotebookPage(window);
    const bool compound = IsCompoundPage(page);
    const bool listed = IsPageListed(list.ToStdWstring(), page.caption, compound);
    if (listed && present) return;
    if (listed) {
        // For a compound page: the period grid, the splitter, the inner
        // notebook and the window of its selected tab.
        ShowWindowTree(window, true);
        objectsNotebook_->AddPage(window, wxString(page.caption), false);
        return;
    }
    // Hiding is done even when the page is no tab: a page never added is still a child of the
    // frame and would show there.
    ShowWindowTree(window, false);
    // RemovePage detaches the window where DeletePage would destroy it and leave a dangling
    // pointer in pageWindows_.
    if (present) objectsNotebook_->RemovePage(objectsNotebook_->GetPageIndex(window));
}

// Goes through the page table, so added tabs follow its order and not the list's; tabs already
// present keep their place.
void VTrelvikMainFrame::RestoreNotebookPages(const wxString& list) {
    for (const auto& page : GetPageSpecs()) SyncNotebookPage(list, page);
}

wxString VTrelvikMainFrame::GetNotebookPageList() const {
    std::vector<std::wstring> captions;
    for (size_t i = 0; i < objectsNotebook_->GetPageCount(); ++i) {
        captions.push_back(objectsNotebook_->GetPageText(i).ToStdWstring());
    }
    return wxString(MakeNotebookPageList(captions));
}

// Returns the stored string without asking the manager for the present arrangement. Any value
// other than 1 gives the main-ways layout.
const wxString& VTrelvikMainFrame::GetPerspectiveLayout(int perspective) const {
    return perspective == 1 ? stWaysLayout_ : mainWaysLayout_;
}

void VTrelvikMainFrame::OnNotebookPageClose(wxAuiNotebookEvent& event) {
    // The page goes out of the notebook without being destroyed; the
    // toolkit's own close, which would delete it, is vetoed.
    event.Veto();
    const int selected = objectsNotebook_->GetSelection();
    if (selected == wxNOT_FOUND) return;
    // Hidden while the index still refers to this page; after RemovePage it would mean another tab
    // or none. The window remains in pageWindows_, so the View menu can bring it back.
    ShowWindowTree(objectsNotebook_->GetPage(size_t(selected)), false);
    objectsNotebook_->RemovePage(size_t(selected));
}
