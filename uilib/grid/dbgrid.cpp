// The grid itself: construction, loading, the current row, selection, keys,
// the context menu and showing.
#include "uilib/grid/dbgrid.h"

#include <wx/menu.h>

#include <algorithm>
#include <stdexcept>

#include "baselib/exceptions.h"
#include "dblib/dblib.h"
#include "uilib/grid/celltext.h"
#include "uilib/grid/dberror.h"
#include "uilib/grid/dbgridtable.h"
#include "uilib/dialogs/ids.h"
#include "uilib/dialogs/messages.h"

namespace {

// Text blobs show at most this many bytes.
const size_t MaxBlobBytes = 6000;
// Column captions are at most this long.
const size_t MaxCaption = 31;

}  // namespace

// Fills the grid with the rows of one query, or, given `rows`, gives their
// texts there as the grid would show them, leaving the grid alone.
class VDBGrid::VIBDataHandlerGRID : public VIBDataHandler {
public:
    // The grid is needed even when `rows` is given, because CellText formats with its cell locale.
    explicit VIBDataHandlerGRID(VDBGrid* grid, std::vector<std::vector<std::wstring>>* rows = nullptr)
        : grid_(grid), rows_(rows) {}

    void SetColumns(VIBSqlda* out) override {
        if (!grid_) throw V_RUNTIME_ERROR(std::string("Null pointer"));
        const size_t count = GetColumnCount(out);
        textBlob_.assign(count, false);
        for (size_t i = 0; i < count; ++i) textBlob_[i] = GetColumnInfo(out, i).IsTextBlob();
        // The blob flags above are set in both uses, since AddRow takes its column count from
        // them; from here on the grid itself would change.
        if (rows_) return;
        // Clearing has to come before AppendCols, or it would delete the new columns. A result
        // without columns leaves the grid empty.
        grid_->Clear();
        if (count == 0) return;
        grid_->AppendCols(int(count));
        for (size_t i = 0; i < count; ++i) {
            const VIBColumnInfo info = GetColumnInfo(out, i);
            grid_->SetColLabelValue(int(i), DbTextToWString(info.aliasname).substr(0, MaxCaption));
            // Names and types are added in step with the columns, so a column number indexes both
            // lists.
            grid_->columnNames_.push_back(DbTextToWString(info.relname) + L"." + DbTextToWString(info.sqlname));
            grid_->columnTypes_.push_back({info.sqltype, info.sqlscale, info.sqlsubtype, info.sqllen});
        }
    }

    void AddRow(VIBSqlda* out, std::uint32_t* database, VIBTransaction* transaction) override {
        if (!grid_) throw V_RUNTIME_ERROR(std::string("Null pointer"));
        std::vector<std::wstring> texts(textBlob_.size());
        for (size_t i = 0; i < texts.size(); ++i) texts[i] = CellText(out, i, database, transaction);
        if (rows_)
            rows_->push_back(std::move(texts));
        else
            grid_->Table().AddPendingRow(std::move(texts));
    }

private:
    std::wstring CellText(VIBSqlda* out, size_t column, std::uint32_t* database, VIBTransaction* transaction) {
        // A failed read of an ordinary column is not caught here and ends the fetch, unlike that
        // of a text blob below.
        if (!textBlob_[column]) return VIBValueToString(GetColumnValue(out, column, database, transaction), grid_->cellLocale_);
        try {
            const VIBValue value = GetColumnValue(out, column, database, transaction);
            if (value.IsNull()) return std::wstring();
            std::string bytes = value.TextBytes();
            // The cut counts bytes before decoding, so a text with multi-byte characters can show
            // fewer than 6000 of them.
            if (bytes.size() > MaxBlobBytes) bytes.resize(MaxBlobBytes);
            return DbTextToWString(bytes);
        } catch (const VException&) {
            // A text blob that cannot be read shows as an empty cell.
            return std::wstring();
        }
    }

    VDBGrid* grid_;
    std::vector<std::vector<std::wstring>>* rows_;
    std::vector<bool> textBlob_;
};

wxBEGIN_EVENT_TABLE(VDBGrid, wxGrid)
    EVT_GRID_SELECT_CELL(VDBGrid::OnSelectCell)
    EVT_GRID_CELL_LEFT_DCLICK(VDBGrid::OnCellDoubleClick)
    EVT_KEY_DOWN(VDBGrid::OnKeyDown)
    EVT_SHOW(VDBGrid::OnShow)
    EVT_GRID_CELL_RIGHT_CLICK(VDBGrid::OnCellRightClick)
    EVT_GRID_LABEL_RIGHT_CLICK(VDBGrid::OnLabelRightClick)
    EVT_FIND(wxID_ANY, VDBGrid::OnFind)
    EVT_FIND_NEXT(wxID_ANY, VDBGrid::OnFind)
wxEND_EVENT_TABLE()

VDBGrid::VDBGrid(std::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> transaction,
                 wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style)
    : wxGrid(parent, id, position, size, style),
      cellLocale_(MakeCellLocale()),
      database_(std::move(database)),
      transaction_(std::move(transaction)),
      table_(new VDBGridTable) {
    // The grid owns the table from here on and deletes it; table_ is a plain pointer to it.
    // Selection goes by whole rows, on which GetSelectedRows relies.
    SetTable(table_, true, wxGridSelectRows);
    SetRowLabelSize(0);
    EnableEditing(false);

    contextMenu_ = std::make_unique<wxMenu>();
    contextMenu_->Append(ID_GRID_ADD_RECORD, L"Добавить запись (Ins)");
    contextMenu_->Append(ID_GRID_EDIT_RECORD, L"Изменить запись (F2)");
    contextMenu_->Append(ID_GRID_DELETE_RECORDS, L"Удалить запись (Del)");
    contextMenu_->AppendSeparator();
    contextMenu_->Append(ID_GRID_SAVE_AS, L"Сохранить как...");
    contextMenu_->Append(ID_GRID_LOAD, L"Загрузить...");
    contextMenu_->AppendSeparator();
    contextMenu_->Append(ID_GRID_FIND, L"Поиск (Ctrl+F)");
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { AddRecord(); }, ID_GRID_ADD_RECORD);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { EditRecord(); }, ID_GRID_EDIT_RECORD);
    Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
        DeleteRecords();
        // Skip passes the command on to further handlers after the deletion; the add, edit and
        // find commands stop here.
        event.Skip();
    }, ID_GRID_DELETE_RECORDS);
    Bind(wxEVT_MENU, &VDBGrid::OnSaveAs, this, ID_GRID_SAVE_AS);
    Bind(wxEVT_MENU, &VDBGrid::OnLoad, this, ID_GRID_LOAD);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnFindCommand(); }, ID_GRID_FIND);

    // Both objects are required for the grid's whole life: later methods use them without a check
    // of their own.
    if (!database_ || !transaction_) throw V_RUNTIME_ERROR(std::string("Null pointer"));
}

VDBGrid::~VDBGrid() { HideCellEditControl(); }

void VDBGrid::SetQueries(const VBoundSql& select, const VBoundSql& insert, const VBoundSql& update,
                         const VBoundSql& remove) {
    select_ = select;
    // select_ must be stored before this call, which reads it. A hidden grid only keeps the texts
    // here.
    if (IsShown()) Reload();
    insert_ = insert;
    update_ = update;
    delete_ = remove;
}

void VDBGrid::SetColumnCaption(unsigned column, const VBoundSql& query) { lookupQueries_[column] = query; }

void VDBGrid::Clear() {
    // The cursor is remembered only while there are cells. One Reload clears twice, here and again
    // from SetColumns, and the second pass over the empty grid must not overwrite the saved place.
    if (GetNumberRows() > 0 && GetNumberCols() > 0) {
        if (GetGridCursorRow() >= 0) savedRow_ = GetGridCursorRow();
        if (GetGridCursorCol() >= 0) savedCol_ = GetGridCursorCol();
    }
    ChangeRows([this] {
        ClearSelection();
        if (GetNumberRows() > 0) DeleteRows(0, GetNumberRows());
        if (GetNumberCols() > 0) DeleteCols(0, GetNumberCols());
    });
    columnNames_.clear();
    columnTypes_.clear();
    // 0 means that no reading transaction is known; IsReadBeforeTransaction then answers false.
    readIn_ = 0;
}

void VDBGrid::Reload() {
    // The locker ends the batch on every way out, also when a link behind
    // the cursor placement throws.
    wxGridUpdateLocker batch(this);
    Clear();
    // The transaction the rows are read in, kept aside: the query empties
    // the grid again when its columns arrive.
    std::uint64_t readIn = 0;
    // The fetched rows go in at once, while selection events are vetoed.
    auto append = [this] {
        appending_ = true;
        Table().AppendPendingRows();
        appending_ = false;
    };
    try {
        // Without a connection or a query text the grid just stays empty.
        if (database_->IsConnected() && !select_.empty()) {
            EnsureTransaction();
            // The number is taken before the query runs, because the query text may itself end the
            // transaction.
            readIn = transaction_->GetStartNumber();
            VIBDataHandlerGRID handler(this);
            if (select_.values.empty()) {
                // A text without values goes as it is: the query window's may
                // also end the work.
                database_->Query(*transaction_, select_.text, handler);
            } else {
                VIBSqlStatement statement(database_, *transaction_, select_.text);
                BindSqlValues(statement, select_.values);
                statement.ExecuteInto(handler);
            }
        }
        append();
    } catch (const VException& e) {
        // Rows fetched before the failure are kept: they go into the grid first, then the error is
        // shown.
        append();
        ReportError(e);
    } catch (const std::exception& e) {
        append();
        ReportError(e);
    }
    // This is set after a failed query too, since the rows fetched up to then were read in that
    // transaction.
    readIn_ = readIn;
    FitToContents();

    int row = 0, col = 0;
    const int rows = GetNumberRows(), cols = GetNumberCols();
    if (rows > 0 && cols > 0) {
        // The saved place is used if its row still exists, with the column cut to the last one.
        // Saved row 7, column 4 in a result of 10 rows and 3 columns gives row 7, column 2; with 5
        // rows the cursor goes to 0, 0.
        if (savedRow_ < rows) {
            row = savedRow_;
            col = std::min(savedCol_, cols - 1);
        }
        // The cache is filled here because OnSelectCell refills it only when the row number
        // changes. A cursor on row 3 before and after the reload would otherwise keep the old
        // row's texts.
        currentRow_ = row;
        CacheCurrentRow();
    }
    SetGridCursor(row, col);
}

// Runs the select again and looks for a row whose texts are equal in every column. The same
// handler formats them as for the grid, so equal values give equal texts. Identical rows are not
// told apart. It neither starts a transaction nor catches errors, so both are up to the caller.
bool VDBGrid::ShowsRowNow(const std::vector<std::wstring>& texts) {
    std::vector<std::vector<std::wstring>> rows;
    VIBDataHandlerGRID handler(this, &rows);
    VIBSqlStatement statement(database_, *transaction_, select_.text);
    BindSqlValues(statement, select_.values);
    statement.ExecuteInto(handler);
    return std::find(rows.begin(), rows.end(), texts) != rows.end();
}

void VDBGrid::EnsureTransaction() {
    // The new transaction is assigned into the shared object, not to the pointer, so other holders
    // of the pointer work in it too.
    if (!transaction_->IsActive()) *transaction_ = database_->StartTransaction();
}

bool VDBGrid::IsReadBeforeTransaction() const {
    // Rows read in transaction 41 while 42 is the current one give true.
    return readIn_ != 0 && readIn_ != transaction_->GetStartNumber();
}

std::wstring VDBGrid::GetSelectedRowValue(unsigned column) const {
    // The value comes from the cached cursor row, even when several rows are selected. A column
    // past the end gives an empty text, just like an empty cell.
    return column < cachedRow_.size() ? cachedRow_[column] : std::wstring();
}

bool VDBGrid::IsColumnEditable(int column) const {
    if (update_.empty() || GetNumberRows() < 1) return false;
    // The closing quote belongs to the search text: without it column 1 would also match
    // '$NEW_#12'. Both sides are put in upper case, so the placeholder may be written in any
    // letter case.
    const wxString placeholder = wxString::Format(L"'$NEW_#%d'", column);
    return wxString(update_.text).Upper().find(placeholder.Upper()) != wxString::npos;
}

void VDBGrid::CacheCurrentRow() {
    cachedRow_.clear();
    // A negative row means no current row and leaves the cache empty.
    if (currentRow_ < 0) return;
    for (int col = 0; col < GetNumberCols(); ++col) cachedRow_.push_back(GetCellText(currentRow_, col));
}

std::vector<int> VDBGrid::GetSelectedRows() const {
    std::vector<int> rows;
    // Testing column 0 is enough because whole rows are selected. The row numbers come out in
    // ascending order.
    for (int row = 0; row < GetNumberRows(); ++row)
        if (IsInSelection(row, 0)) rows.push_back(row);
    return rows;
}

const std::wstring& VDBGrid::GetCellText(int row, int col) const { return Table().GetText(row, col); }

std::int16_t VDBGrid::GetColumnType(int column) const {
    return column >= 0 && size_t(column) < columnTypes_.size() ? columnTypes_[size_t(column)].sqltype : 0;
}

void VDBGrid::ReportError(const VException& error) {
    // The general error box appears only when the database has no text of its own for the error.
    if (!ShowDatabaseError(database_, transaction_.get(), error, nullptr)) ShowException(error, nullptr);
}

void VDBGrid::ReportError(const std::exception& error) {
    if (!ShowDatabaseError(database_, transaction_.get(), error, nullptr)) ShowStdException(error, nullptr);
}

void VDBGrid::OnSelectCell(wxGridEvent& event) {
    // Leaving here also keeps currentRow_ and the cached row as they are; Reload sets both once
    // the rows are in.
    if (appending_) {
        event.Veto();
        return;
    }
    const int row = event.GetRow(), col = event.GetCol();
    const int rows = GetNumberRows(), cols = GetNumberCols();
    // The read-only state is set anew at each visit of a cell, so it follows the update text in
    // force at that moment.
    if (row >= 0 && row < rows && col >= 0 && col < cols) SetReadOnly(row, col, !IsColumnEditable(col));
    if (row != currentRow_ && rows > 0 && cols > 0) {
        // A row number past the end is cut to the last row: row 5 of 5 becomes 4.
        currentRow_ = std::min(row, rows - 1);
        CacheCurrentRow();
    }
    // While rows go in or out the toolkit moves the cursor before it moves
    // the selection; the command that changes the rows selects afterwards.
    if (!changingRows_ && currentRow_ >= 0 && currentRow_ < rows) SelectRow(currentRow_, false);
    event.Skip();
}

void VDBGrid::OnCellDoubleClick(wxGridEvent&) { EditRecord(); }

void VDBGrid::OnKeyDown(wxKeyEvent& event) {
    // Returning without Skip keeps the key from the toolkit as well, so cursor keys also do
    // nothing without a connection.
    if (!database_->IsConnected()) return;
    const int key = event.GetKeyCode();
    // The comparison asks for Ctrl alone; Ctrl+Shift+F goes to the last branch.
    const bool ctrl = event.GetModifiers() == wxMOD_CONTROL;
    if (key == WXK_ESCAPE) {
        if (readsByItself_) Reload();
        mode_ = MODE_BROWSE;
    } else if (ctrl && key == 'A') {
        SelectAll();
    } else if (ctrl && key == 'F') {
        OnFindCommand();
    } else if (key == WXK_DELETE || key == WXK_NUMPAD_DELETE) {
        DeleteRecords();
    } else if (key == WXK_INSERT || key == WXK_NUMPAD_INSERT) {
        AddRecord();
    } else if (key == WXK_F2) {
        EditRecord();
    } else {
        // Every ancestor up to the top-level window sees the key once (the
        // main window's shortcuts among them): the toolkit grid hands it to
        // the parent itself and moves its cursor when the parent leaves the
        // key alone; the ancestors above the parent get it here.
        wxWindow* parent = GetParent();
        // With a panel in a notebook in a frame, the panel is left to the toolkit, and the
        // notebook and the frame get copies here. A parent that is itself top-level leaves nothing
        // to do. Stopping at the top-level window keeps a dialog's keys from the window that owns
        // the dialog.
        for (wxWindow* window = parent && !parent->IsTopLevel() ? parent->GetParent() : nullptr; window;
             window = window->GetParent()) {
            // Each ancestor gets its own copy and the result is not looked at, so one that handles
            // the key neither stops the others nor changes the original event.
            wxKeyEvent copy(event);
            copy.SetEventObject(window);
            window->GetEventHandler()->ProcessEvent(copy);
            if (window->IsTopLevel()) break;
        }
        event.Skip();
    }
}

void VDBGrid::OnShow(wxShowEvent& event) {
    if (readsByItself_) Reload();
    event.Skip();
}

wxMenu& VDBGrid::PrepareContextMenu(int row, int col) {
    SetFocus();
    // A click outside the selection moves the cursor, and OnSelectCell then selects that row
    // alone. A click inside it keeps all selected rows, so that the delete command can take them
    // together.
    if (row >= 0 && col >= 0 && !IsInSelection(row, col)) SetGridCursor(row, col);
    const bool hasRows = GetNumberRows() > 0;
    const size_t selected = hasRows ? GetSelectedRows().size() : 0;
    // Editing needs exactly one row, deleting at least one, and each needs its statement. Loading
    // depends on the insert statement, as adding does.
    contextMenu_->Enable(ID_GRID_EDIT_RECORD, selected == 1 && !update_.empty());
    contextMenu_->Enable(ID_GRID_DELETE_RECORDS, selected >= 1 && !delete_.empty());
    contextMenu_->Enable(ID_GRID_ADD_RECORD, !insert_.empty());
    contextMenu_->Enable(ID_GRID_LOAD, !insert_.empty());
    return *contextMenu_;
}

void VDBGrid::OnCellRightClick(wxGridEvent& event) {
    wxMenu& menu = PrepareContextMenu(event.GetRow(), event.GetCol());
    // The menu stays the grid's own and is used again; only its enabled items are renewed before
    // each showing.
    PopupMenu(&menu);
    event.Skip();
}

void VDBGrid::OnLabelRightClick(wxGridEvent& event) {
    // The negative row and column leave cursor and selection untouched, as a label belongs to no
    // cell.
    wxMenu& menu = PrepareContextMenu(-1, -1);
    PopupMenu(&menu);
    event.Skip();
}
