// The View menu's page toggles of the objects notebook, and the log pane.
#include <wx/aui/auibook.h>

#include "app/mainwindow/mainframe.h"
#include "app/mainwindow/mainlayout.h"
#include "app/mainwindow/pagelist.h"
#include "uilib/dialogs/logviewer.h"

namespace {

const wchar_t* const kObjectsPane = L"Объекты главных путей";
const wchar_t* const kLogPane = L"Журнал";

const VPageSpec* FindPage(int menuId) {
    for (const auto& page : GetPageSpecs()) {
        if (page.menuId == menuId) return &page;
    }
    return nullptr;
}

}  // namespace

void VTrelvikMainFrame::TogglePage(wxCommandEvent& event) {
    const VPageSpec* page = FindPage(event.GetId());
    if (!page) return;
    // The pane may have been hidden by a perspective.
    auiManager_.GetPane(wxString(kObjectsPane)).Show();
    // Only the notebook decides, never the item's check mark: a page that is
    // there goes, one that is not comes at the end of the tabs.
    const bool present = IsNotebookPage(GetPageWindow(page->menuId));
    SyncNotebookPage(present ? wxString() : wxString(MakeNotebookPageList({page->caption})), *page);
    auiManager_.Update();
}

void VTrelvikMainFrame::OnShowAllPages(wxCommandEvent&) {
    auiManager_.GetPane(wxString(kObjectsPane)).Show();
    RestoreNotebookPages(wxString(MakeShowAllPageList()));
    auiManager_.Update();
}

void VTrelvikMainFrame::OnHideAllPages(wxCommandEvent&) {
    auiManager_.GetPane(wxString(kObjectsPane)).Show();
    RestoreNotebookPages(wxString());
    auiManager_.Update();
}

void VTrelvikMainFrame::OnToggleLog(wxCommandEvent&) {
    wxAuiPaneInfo& pane = auiManager_.GetPane(wxString(kLogPane));
    pane.Show(!pane.IsShown());
    auiManager_.Update();
}

void VTrelvikMainFrame::ShowLogTail() {
    wxAuiPaneInfo& pane = auiManager_.GetPane(wxString(kLogPane));
    if (!pane.IsShown()) {
        pane.Show();
        auiManager_.Update();
    }
    logViewer_->ShowNewest();
}
