/*
 * Shows the program's log as a virtual list that stores no texts: rows are numbered as the log's
 * records, and the list asks for text and colour when it draws them. UI update events call Update,
 * which compares the log's counters with what was last shown and redraws only on a difference. The
 * context menu switches debug messages on and off or saves an archive of the last days, which the
 * viewer writes through WriteLogArchive.
 */
#include "uilib/dialogs/logviewer.h"

#include <wx/busyinfo.h>
#include <wx/dcclient.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <stdexcept>

#include "baselib/filepath.h"
#include "baselib/folders.h"
#include "baselib/log.h"
#include "uilib/dialogs/ids.h"
#include "uilib/dialogs/logarchive.h"
#include "uilib/dialogs/messages.h"
#include "uilib/dialogs/theme.h"
#include "uilib/dialogs/toolkittexts.h"

wxBEGIN_EVENT_TABLE(VLogViewer, wxListCtrl)
    EVT_LIST_ITEM_RIGHT_CLICK(wxID_ANY, VLogViewer::OnItemRightClick)
    EVT_LIST_COL_RIGHT_CLICK(wxID_ANY, VLogViewer::OnColumnRightClick)
    EVT_UPDATE_UI(wxID_ANY, VLogViewer::OnUpdateUI)
    EVT_LIST_ITEM_SELECTED(wxID_ANY, VLogViewer::OnConsumed)
    EVT_LIST_ITEM_ACTIVATED(wxID_ANY, VLogViewer::OnConsumed)
wxEND_EVENT_TABLE()

namespace {

const int kMessageColumn = 2;

// The width of the character "0" in the list's font times the count.
int DigitWidths(wxWindow* window, int count) {
    // Measured in the list's own font, so the columns follow its size: with a "0" 8 pixels wide, a
    // count of 25 gives 200.
    wxScreenDC dc;
    dc.SetFont(window->GetFont());
    return dc.GetTextExtent(wxS("0")).GetWidth() * count;
}

}  // namespace

VLogViewer::VLogViewer(wxWindow* parent, wxWindowID id)
    : wxListCtrl(parent, id, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL), parent_(parent) {
    const VThemeColours colours = GetThemeColours(this);
    // Indexed by level minus one: level 1 is red, level 4 grey. OnGetItemAttr relies on this
    // order.
    levelAttributes_[0].SetTextColour(colours.red);
    levelAttributes_[1].SetTextColour(colours.blue);
    levelAttributes_[2].SetTextColour(colours.text);
    levelAttributes_[3].SetTextColour(colours.grey);

    AppendColumn(wxS("Время"), wxLIST_FORMAT_LEFT, DigitWidths(this, 25));
    AppendColumn(wxS("Уровень"), wxLIST_FORMAT_LEFT, DigitWidths(this, 12));
    AppendColumn(wxS("Сообщение"), wxLIST_FORMAT_LEFT, minimumMessageWidth_);

    menu_.AppendCheckItem(ID_LOG_DEBUG_MESSAGES, wxS("Выводить в журнал отладочные сообщения"));
    menu_.AppendSeparator();
    menu_.Append(ID_LOG_ARCHIVE_DAY, wxS("Архивировать журналы (за сутки)"));
    menu_.Append(ID_LOG_ARCHIVE_WEEK, wxS("Архивировать журналы (за неделю)"));
    menu_.Append(ID_LOG_ARCHIVE_ALL, wxS("Архивировать журналы (все)"));
    // These ids start at 0 and repeat those of main window commands. The popup menu sends its
    // events to this window first, and the handlers do not skip them, so they go no further.
    Bind(wxEVT_MENU, &VLogViewer::OnDebugMessages, this, ID_LOG_DEBUG_MESSAGES);
    Bind(wxEVT_MENU, &VLogViewer::OnArchiveDay, this, ID_LOG_ARCHIVE_DAY);
    Bind(wxEVT_MENU, &VLogViewer::OnArchiveWeek, this, ID_LOG_ARCHIVE_WEEK);
    Bind(wxEVT_MENU, &VLogViewer::OnArchiveAll, this, ID_LOG_ARCHIVE_ALL);
}

VLogViewer::~VLogViewer() = default;

// Runs on each UI update event, so it must stay cheap when nothing changed: the width is set and
// the rows are touched only on a difference.
void VLogViewer::Update() {
    if (parent_) {
        const int width = parent_->GetSize().GetWidth();
        // A parent 1400 pixels wide, if above the minimum, gives 1000 and leaves 400 for the rest.
        const int message = width > minimumMessageWidth_ ? width - 400 : 400;
        if (GetColumnWidth(kMessageColumn) != message) SetColumnWidth(kMessageColumn, message);
    }
    const VLog& log = GetLog();
    const std::uint64_t appended = log.GetAppendedCount();
    const long count = long(log.GetRecordCount());
    const long rows = GetItemCount();
    // Both numbers are needed: a full list takes new records at an unchanged count, and a rebuilt
    // one can change its count without new records.
    if (appended != shownAppended_ || count != rows) {
        Freeze();
        // Must be read before SetItemCount, while rows still describes the list. The view follows
        // new records only if the list was empty or the focus is on its last row, so a user
        // reading older rows is not pulled away.
        const bool follow = rows == 0 || GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED) == rows - 1;
        // Rows that stay may now show other records: records leave the
        // front of a full list, and a new level rebuilds it.
        const bool moved = appended - shownAppended_ != std::uint64_t(count - rows);
        shownAppended_ = appended;
        SetItemCount(count);
        // Ten records appended but only five rows gained means five left the front, so the old
        // rows are redrawn. Ten and ten leaves them valid.
        if (moved && count > 0) RefreshItems(0, count - 1);
        if (count > 0 && follow) {
            EnsureVisible(count - 1);
            // Focusing the new last row keeps the next update following.
            SetItemState(count - 1, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
        }
        Thaw();
    }
    // The qualified call does the toolkit's pending repaint; unqualified, it would recurse.
    wxListCtrl::Update();
}

// Scrolls down wherever the focus was, and by moving it to the last row makes later updates follow
// again. The update comes first so that the count is current.
void VLogViewer::ShowNewest() {
    Update();
    const long count = GetItemCount();
    if (count == 0) return;
    EnsureVisible(count - 1);
    SetItemState(count - 1, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
}

wxString VLogViewer::OnGetItemText(long item, long column) const {
    try {
        const VLogRecord record = GetLog().GetRecord(size_t(item));
        switch (column) {
            case 0:
                return wxString(record.GetTime().LocalDateTimeWString(3));
            case 1:
                return wxString(GetLogLevelName(record.GetLevel()));
            case 2:
                return wxString(record.GetText());
            default:
                return wxString();
        }
    } catch (const std::out_of_range&) {
        // A record that left the log's bounded list since the last update
        // (another thread wrote a long one); the next update redraws the row.
        return wxString();
    }
}

wxItemAttr* VLogViewer::OnGetItemAttr(long item) const {
    try {
        const int level = GetLog().GetRecord(size_t(item)).GetLevel();
        // Any other level gets the list's default look. The pointer refers to a member, so it
        // stays valid after the return.
        return level >= 1 && level <= 4 ? &levelAttributes_[level - 1] : nullptr;
    } catch (const std::out_of_range&) {
        // The record may have left the log since the last update, as in OnGetItemText.
        return nullptr;
    }
}

void VLogViewer::OnItemRightClick(wxListEvent& event) {
    ShowContextMenu(event.GetPoint());
    event.Skip();
}

void VLogViewer::OnColumnRightClick(wxListEvent& event) {
    ShowContextMenu(event.GetPoint());
    event.Skip();
}

void VLogViewer::ShowContextMenu(const wxPoint& position) {
    // Set at each opening, so the mark shows the log's present level; 4 is the one that includes
    // debug messages.
    menu_.Check(ID_LOG_DEBUG_MESSAGES, GetLog().GetLevel() == 4);
    PopupMenu(&menu_, position);
}

void VLogViewer::OnUpdateUI(wxUpdateUIEvent&) { Update(); }

// Handling these events without Skip ends them here, so selecting or activating a log row does not
// reach the parent windows' handlers.
void VLogViewer::OnConsumed(wxListEvent&) {}

void VLogViewer::ToggleDebugMessages() {
    VLog& log = GetLog();
    // Level 4 goes to 3 and any other level to 4, so switching on from 2 and off again ends at 3.
    log.SetLevel(log.GetLevel() == 4 ? 3 : 4);
    Update();
}

void VLogViewer::OnDebugMessages(wxCommandEvent&) { ToggleDebugMessages(); }

void VLogViewer::OnArchiveDay(wxCommandEvent&) { Archive(1); }

void VLogViewer::OnArchiveWeek(wxCommandEvent&) { Archive(7); }

// A year, not an unlimited age.
void VLogViewer::OnArchiveAll(wxCommandEvent&) { Archive(365); }

void VLogViewer::Archive(int days) {
    wxFileDialog dialog(this, wxS("Сохранить как..."), wxString(VFolders::Instance().GetRootFolder().GetFullPath()),
                        wxString(MakeStampedFileName(L"velorn", L"zip")), wxS("Файлы zip(*.zip)|*.zip"),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    // Cancelling leaves before anything is listed or written.
    if (dialog.ShowModal() != wxID_OK) return;
    const std::wstring path = dialog.GetPath().ToStdWstring();
    // Stays on screen until the end of the scope, so it covers both listing and writing.
    wxBusyInfo busy(wxS("Архивирование журналов"));
    ArchiveLogs(this, path, days);
}

// Success is silent. The message boxes have no parent, and the window argument is not used.
void VLogViewer::ArchiveLogs(wxWindow*, const std::wstring& path, int days) {
    const VLogArchiveOutcome outcome = WriteLogArchive(path, ListLogArchiveFiles(days));
    switch (outcome.status) {
        case VLogArchiveOutcome::Written:
            return;
        case VLogArchiveOutcome::NotCreated:
            wxMessageBox(wxS("Не удалось создать ZIP-файл!"), DefaultMessageCaption(), wxOK | wxCENTRE, nullptr);
            return;
        case VLogArchiveOutcome::NotWritten:
            ShowErrorText(L"Не удалось записать ZIP-файл " + path + L": " + outcome.error, nullptr);
            return;
    }
}
