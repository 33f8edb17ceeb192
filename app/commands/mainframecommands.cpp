// The main window's menus, toolbar and the routing of its commands and
// window events.
#include <wx/aui/auibook.h>
#include <wx/fswatcher.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/toolbar.h>

#include "app/mainwindow/mainframe.h"
#include "app/mainwindow/mainmenu.h"
#include "app/mainwindow/toolicons.h"
#include "app/update/updatecheck.h"
#include "baselib/log.h"
#include "dblib/dblib.h"
#include "uilib/dialogs/ids.h"

namespace {

// The text of a command whose work is not part of this program yet.
std::wstring NotAvailableText(const wxString& caption) {
    return L"Команда \"" + caption.ToStdWstring() + L"\" в этой версии программы недоступна.";
}

}  // namespace

// Only window events are routed by this static table. The menu commands and their update events
// are bound at run time in CreateMenuBar, so a new menu item needs no entry here.
wxBEGIN_EVENT_TABLE(VTrelvikMainFrame, wxFrame)
    EVT_CLOSE(VTrelvikMainFrame::OnClose)
    EVT_KEY_DOWN(VTrelvikMainFrame::OnKeyDown)
    EVT_AUINOTEBOOK_PAGE_CLOSE(wxID_ANY, VTrelvikMainFrame::OnNotebookPageClose)
    EVT_AUINOTEBOOK_BUTTON(wxID_ANY, VTrelvikMainFrame::OnNotebookButton)
    EVT_AUI_PANE_CLOSE(VTrelvikMainFrame::OnPaneClose)
    EVT_FSWATCHER(wxID_ANY, VTrelvikMainFrame::OnConfigFileChanged)
    EVT_SHOW(VTrelvikMainFrame::OnShow)
wxEND_EVENT_TABLE()

void VTrelvikMainFrame::CreateMenuBar() {
    using Handler = void (VTrelvikMainFrame::*)(wxCommandEvent&);
    // Maps a menu id to the member function that serves it. The result is never null, so the Bind
    // call in fill can use it unchecked.
    auto handlerOf = [](int id) -> Handler {
        switch (id) {
            case ID_CONNECT_DATABASE:
                return &VTrelvikMainFrame::OnConnectDatabase;
            case ID_DISCONNECT_DATABASE:
                return &VTrelvikMainFrame::OnDisconnectDatabase;
            case ID_COMMIT:
                return &VTrelvikMainFrame::OnCommit;
            case ID_ROLLBACK:
                return &VTrelvikMainFrame::OnRollback;
            case ID_QUIT:
                return &VTrelvikMainFrame::OnQuit;
            case ID_MAIN_WAYS_VIEW:
                return &VTrelvikMainFrame::OnMainWaysView;
            case ID_STATION_WAYS_VIEW:
                return &VTrelvikMainFrame::OnStationWaysView;
            case ID_CREATE_DATABASE:
                return &VTrelvikMainFrame::OnCreateDatabase;
            case ID_CREATE_DATABASE_FROM_BACKUP:
                return &VTrelvikMainFrame::OnCreateDatabaseFromBackup;
            case ID_BACKUP_DATABASE:
                return &VTrelvikMainFrame::OnBackupDatabase;
            case ID_RESTORE_DATABASE:
                return &VTrelvikMainFrame::OnRestoreDatabase;
            case ID_CHECK_DATABASE:
                return &VTrelvikMainFrame::OnCheckDatabase;
            case ID_REPAIR_DATABASE:
                return &VTrelvikMainFrame::OnRepairDatabase;
            case ID_FIREBIRD_FILE_INFO:
                return &VTrelvikMainFrame::OnFirebirdFileInfo;
            case ID_UPDATE_INDEX_STATISTICS:
                return &VTrelvikMainFrame::OnUpdateIndexStatistics;
            case ID_UPDATE_NST_KM_CACHE:
                return &VTrelvikMainFrame::OnUpdateNstKmCache;
            case ID_CLEAR_NST_KM_CACHE:
                return &VTrelvikMainFrame::OnClearNstKmCache;
            case ID_DATABASE_INFO:
                return &VTrelvikMainFrame::OnDatabaseInfo;
            case ID_DATABASE_SETTINGS:
                return &VTrelvikMainFrame::OnDatabaseSettings;
            case ID_SHOW_ALL_PAGES:
                return &VTrelvikMainFrame::OnShowAllPages;
            case ID_HIDE_ALL_PAGES:
                return &VTrelvikMainFrame::OnHideAllPages;
            case ID_TOGGLE_LOG:
                return &VTrelvikMainFrame::OnToggleLog;
            case ID_SHOW_QUERY_WINDOW:
                return &VTrelvikMainFrame::OnShowQueryWindow;
            case ID_RUN_SQL_FILE:
                return &VTrelvikMainFrame::OnRunSqlFile;
            case ID_OPTIONS:
                return &VTrelvikMainFrame::OnOptions;
            case ID_ABOUT:
                return &VTrelvikMainFrame::OnAbout;
            case ID_IMPORT_EKASUI:
                return &VTrelvikMainFrame::OnImportEKASUI;
            case ID_IMPORT_EKASUI_ZIP:
                return &VTrelvikMainFrame::OnImportEKASUIZip;
            case ID_COMPARE_WITH_EKASUI:
                return &VTrelvikMainFrame::OnCompareWithEKASUI;
            case ID_CONVERT_KVLP_TABLES:
                return &VTrelvikMainFrame::OnConvertKVLPTables;
            case ID_CONVERT_KVLP_ADMIN_SECTIONS:
                return &VTrelvikMainFrame::OnConvertKVLPAdminSections;
            case ID_IMPORT_KVLP_PACKAGE:
                return &VTrelvikMainFrame::OnImportKVLPPackage;
            case ID_IMPORT_KVLP_CSV:
                return &VTrelvikMainFrame::OnImportKVLPCsv;
            case ID_IMPORT_EKASUI_CODES_CSV:
                return &VTrelvikMainFrame::OnImportEKASUICodesCsv;
            case ID_REPORTS:
                return &VTrelvikMainFrame::OnReports;
            case ID_EXPORT_XML:
                return &VTrelvikMainFrame::OnExportXml;
            case ID_IMPORT_XML:
                return &VTrelvikMainFrame::OnImportXml;
            case ID_FILL_APR_CURVES:
                return &VTrelvikMainFrame::OnFillAprCurves;
            case ID_UPDATE_APR_CURVE_WEAR:
                return &VTrelvikMainFrame::OnUpdateAprCurveWear;
            case ID_CONVERT_APR_CURVES_TO_POINTS:
                return &VTrelvikMainFrame::OnConvertAprCurvesToPoints;
            default:
                // Page ids share one handler, which has to tell the pages apart by the event's id.
                // Any other id without a case above ends in OnCommandNotAvailable, so an item
                // added to the menu specification alone still answers with a message.
                if (id >= ID_FIRST_PAGE && id <= ID_LAST_PAGE) return &VTrelvikMainFrame::TogglePage;
                return &VTrelvikMainFrame::OnCommandNotAvailable;
        }
    };
    // Appends the items to a menu and binds a handler to each one that can be chosen. In the
    // switch, continue goes on to the next item and so skips Bind for separators and submenus,
    // while break leads to it.
    auto fill = [&](wxMenu* menu, const std::vector<VMenuItemSpec>& items) {
        for (const auto& item : items) {
            switch (item.kind) {
                case VMenuItemSpec::Separator:
                    menu->AppendSeparator();
                    continue;
                case VMenuItemSpec::Submenu:
                    // The submenu is attached empty and remembered in objectsMenu_; the loop over
                    // the menu bar fills it afterwards. There is one member for it, so a second
                    // Submenu item would replace the pointer.
                    objectsMenu_ = new wxMenu;
                    menu->Append(item.id, item.caption, objectsMenu_);
                    continue;
                case VMenuItemSpec::Check:
                    menu->AppendCheckItem(item.id, item.caption);
                    break;
                case VMenuItemSpec::Normal:
                    menu->Append(item.id, item.caption);
                    break;
            }
            // Bound to the frame by id, so a toolbar tool with the same id reaches the same
            // handler: wxWidgets uses one event type for menu items and tools.
            Bind(wxEVT_MENU, handlerOf(item.id), this, item.id);
        }
    };
    menuBar_ = new wxMenuBar;
    for (const auto& entry : GetMenuBarSpec()) {
        auto* menu = new wxMenu;
        fill(menu, entry.items);
        // True once, for the menu whose items have just created objectsMenu_; this relies on both
        // members being null at the start. If the third menu holds the submenu, the first two pass
        // with objectsMenu_ null, the third becomes viewMenu_, and later ones fail the second
        // test.
        if (objectsMenu_ && !viewMenu_) {
            viewMenu_ = menu;
            fill(objectsMenu_, GetObjectsSubmenuSpec());
        }
        // The menu bar takes ownership of the menu, and the frame takes the bar in SetMenuBar, so
        // nothing is deleted here.
        menuBar_->Append(menu, entry.title);
    }
    // OnUpdateUI is called only for the ids in this list. A new case there has no effect until its
    // id is listed too.
    for (const int id : GetUpdateUIIds()) Bind(wxEVT_UPDATE_UI, &VTrelvikMainFrame::OnUpdateUI, this, id);
    SetMenuBar(menuBar_);
}

void VTrelvikMainFrame::CreateToolBar() {
    // The qualified name is needed: this class's own CreateToolBar without parameters hides the
    // base one, so an unqualified call with a style would not compile.
    toolBar_ = wxFrame::CreateToolBar(wxTB_HORIZONTAL | wxTB_TEXT);
    const wxBitmap save = GetSaveToolIcon(), undo = GetUndoToolIcon();
    // The tools reuse the menu ids ID_COMMIT and ID_ROLLBACK, so they share the handlers bound in
    // CreateMenuBar and the enabling rule in OnUpdateUI.
    toolBar_->AddTool(ID_COMMIT, wxS("Сохранить"), save, GetDisabledToolIcon(save), wxITEM_NORMAL,
                      wxS("Сохранить изменения"), wxEmptyString);
    toolBar_->AddTool(ID_ROLLBACK, wxS("Отменить"), undo, GetDisabledToolIcon(undo), wxITEM_NORMAL,
                      wxS("Отменить изменения"), wxEmptyString);
    // Has to follow the last AddTool; wxWidgets shows added tools only after Realize.
    toolBar_->Realize();
}

void VTrelvikMainFrame::OnUpdateUI(wxUpdateUIEvent& event) {
    const int id = event.GetId();
    switch (id) {
        case ID_COMMIT:
        case ID_ROLLBACK:
            // An open transaction is not enough, since reading opens one as well; saving and
            // undoing are offered only once the changed flag is set.
            event.Enable(transaction_->IsActive() && transaction_->changed);
            return;
        case ID_MAIN_WAYS_VIEW:
            // The check mark is read from the pane itself, so it stays right however the pane was
            // shown or hidden. The pane is found by this name, which has to match the one it was
            // added under.
            event.Check(auiManager_.GetPane(wxS("Главные пути")).IsShown());
            return;
        case ID_STATION_WAYS_VIEW:
            event.Check(auiManager_.GetPane(wxS("Станционные пути")).IsShown());
            return;
        case ID_TOGGLE_LOG:
            event.Check(auiManager_.GetPane(wxS("Журнал")).IsShown());
            return;
        case ID_FILL_APR_CURVES:
        case ID_UPDATE_APR_CURVE_WEAR:
            // These two commands can be chosen only in perspective 0, the one OnMainWaysView
            // switches to.
            event.Enable(currentPerspective_ == 0);
            return;
        default:
            // A page item is checked while its window is in the notebook. Other ids fall through
            // with their state unchanged.
            if (id >= ID_FIRST_PAGE && id <= ID_LAST_PAGE) event.Check(IsNotebookPage(GetPageWindow(id)));
            return;
    }
}

void VTrelvikMainFrame::OnCommandNotAvailable(wxCommandEvent& event) {
    const wxString caption = menuBar_->GetLabel(event.GetId());
    GetLog().Write(VLogRecord(NotAvailableText(caption), 3));
    wxMessageBox(wxString(NotAvailableText(caption)), wxS("Внимание"), wxOK | wxICON_EXCLAMATION, this);
}

void VTrelvikMainFrame::OnShow(wxShowEvent& event) {
    StartUpdateCheck();
    // Passes the event on, so that other handlers and the toolkit's own handling still get it.
    event.Skip();
}

void VTrelvikMainFrame::OnMainWaysView(wxCommandEvent&) { SwitchPerspective(0); }

void VTrelvikMainFrame::OnStationWaysView(wxCommandEvent&) { SwitchPerspective(1); }

// Alt with A, S or D switches the perspective and uses up the key. Key-down events report letters
// as capitals, so the capital constants match without Shift. Every other key is skipped on to
// normal handling.
void VTrelvikMainFrame::OnKeyDown(wxKeyEvent& event) {
    if (event.AltDown()) {
        switch (event.GetKeyCode()) {
            case 'A':
                SwitchPerspective(0);
                return;
            case 'S':
                SwitchPerspective(1);
                return;
            case 'D':
                // No such perspective: only the present layout is stored.
                SwitchPerspective(2);
                return;
        }
    }
    event.Skip();
}

// Takes the button event without calling Skip, so it goes no further than this frame.
void VTrelvikMainFrame::OnNotebookButton(wxAuiNotebookEvent&) {}

// The pane is hidden, not destroyed, so it can be shown again, and its IsShown state clears the
// check mark set in OnUpdateUI.
void VTrelvikMainFrame::OnPaneClose(wxAuiManagerEvent& event) {
    if (wxAuiPaneInfo* pane = event.GetPane()) pane->Hide();
}
