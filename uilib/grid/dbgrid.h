#pragma once
// The table editor: a grid that shows the rows of one SELECT and changes its
// table through INSERT, UPDATE and DELETE templates whose placeholders it
// fills from the grid rows (see gridstatements.h). Every grid works on the
// program's one connection and one user-interface transaction.
#include <wx/fdrepdlg.h>
#include <wx/grid.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <locale>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dblib/dblib.h"
#include "uilib/grid/cellcheck.h"

class VException;
class VIBDatabase;
class VDBGridTable;
class VGridFindDialog;
class VIBTransaction;
class wxMenu;

class VDBGrid : public wxGrid {
public:
    class VDBGridEditRow;

    enum Mode { MODE_BROWSE = 1, MODE_EDIT = 2, MODE_INSERT = 3 };

    // Throws std::runtime_error "Null pointer [<file>:<line>]" when the
    // connection or the transaction is missing.
    VDBGrid(std::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> transaction, wxWindow* parent,
            wxWindowID id, const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
            long style = wxWANTS_CHARS);
    ~VDBGrid() override;

    // The texts, each with the values of its markers. SetQueries stores the
    // SELECT, reloads at once when the grid is shown, and only then stores
    // the other three, so that the reload still has the previous ones.
    void SetQueries(const VBoundSql& select, const VBoundSql& insert, const VBoundSql& update,
                    const VBoundSql& remove);
    // The lookup query of a result column, for the row editor's choice lists.
    void SetColumnCaption(unsigned column, const VBoundSql& query);
    // Whether one grid row stands for a group of stored rows, so that an
    // UPDATE or DELETE of it may change several records; one that changes
    // none is an error all the same.
    void SetGroupedRows(bool grouped) { groupedRows_ = grouped; }

    // Empties the grid, keeping the cursor position for the next Reload; the
    // grid then holds no rows read.
    void Clear();
    // Whether the rows were read in a transaction that is no longer the
    // shared one (none open counts as another): rows changed and saved
    // meanwhile by another user are as that user left them, not as the grid
    // shows them. False for a grid that holds no rows read.
    bool IsReadBeforeTransaction() const;
    // Called at the end of a record command (its row editor and boxes
    // closed) that leaves the rows read before the shared transaction: the
    // command began it anew after a conflict, or found it begun anew. The
    // owner reads its grids again; the grid then reads its own where the
    // owner did not.
    void SetRenewalHandler(std::function<void()> handler) { renewalHandler_ = std::move(handler); }
    // Whether the grid runs its SELECT by itself, when it is shown and on
    // Esc (on by default). Off for a grid whose text may be any statement:
    // it runs only through SetQueries and Reload.
    void SetReadsByItself(bool reads) { readsByItself_ = reads; }
    // Runs the SELECT, fits columns and rows to their texts and puts the
    // cursor back (the remembered row while it exists, else row 0), which
    // raises one cell-selection event.
    void Reload();
    // The column widths and row heights fitted to the texts as the toolkit's
    // own automatic sizing fits them (not as minimum sizes), as Reload does.
    void FitToContents();

    // The cached texts of the current row; empty past the last column.
    std::wstring GetSelectedRowValue(unsigned column) const;
    int GetCurrentRow() const { return currentRow_; }
    int GetMode() const { return mode_; }
    bool IsColumnEditable(int column) const;
    void CacheCurrentRow();
    // The rows whose first cell is selected, ascending.
    std::vector<int> GetSelectedRows() const;
    // The text of a cell as loaded or edited; empty outside the grid.
    const std::wstring& GetCellText(int row, int col) const;

    // The commands of the context menu and the keys.
    void AddRecord();
    void EditRecord();
    void DeleteRecords();
    // Store the current row through the INSERT template (insert mode) or the
    // working UPDATE statement (edit mode); true when there was nothing to
    // store or it was stored, false after an error, which is shown. An
    // UPDATE of a row read before the shared transaction is not sent: the
    // box says so, the typed texts stay in the row editor, and its «Отмена»
    // reads the rows again. A deletion likewise stops at the first such row.
    bool SaveInsert();
    bool SaveUpdate();
    // What SaveInsert does in insert mode, its error thrown, not shown.
    void InsertCurrentRow();
    void ReportError(const VException& error);
    void ReportError(const std::exception& error);
    void ReportError(const std::exception_ptr& error);

    // The delimited-text file of the grid's rows and the import of one. Both
    // show their errors. The import stops at the first row it cannot store,
    // naming its line of the file and the reason, and the grid then shows
    // what the database holds.
    void SaveToFile(const std::wstring& path);
    void LoadFromFile(const std::wstring& path);

    // The find window (Ctrl+F and the context menu), and one find or
    // find-next request from it (flags of wxFindReplaceData): the cursor goes
    // to the match, or a message says "Поиск завершён"; true when it found a
    // cell.
    void OnFindCommand();
    bool Find(int flags, const wxString& text);
    VGridFindDialog* GetFindWindow() const { return findWindow_; }
    wxFindReplaceData& GetFindSettings() { return findSettings_; }

    // The context menu, its items enabled for a right click at the cell (a
    // row of -1 for a label), as the menu shows them.
    wxMenu& PrepareContextMenu(int row, int col);

    const std::map<unsigned, VBoundSql>& GetLookupQueries() const { return lookupQueries_; }
    // The SQL type code of a result column with its nullable bit; 0 past the last.
    std::int16_t GetColumnType(int column) const;
    // The working UPDATE statement: the UPDATE template with the current
    // row's present texts for its OLD placeholders; its NEW ones are filled
    // when the row is stored. The texts count as read in the transaction the
    // rows were read in.
    void MakeWorkingUpdate();

    // Runs a lookup query in the shared transaction (without starting one)
    // and gives the first column of its rows; an error is shown and the rows
    // read before it are kept.
    std::vector<std::wstring> LoadChoices(const VBoundSql& query);

private:
    class VIBDataHandlerGRID;
    friend class VIBDataHandlerGRID;

    VDBGridTable& Table() const { return *table_; }
    // Inserts or deletes rows; the selection handler leaves the selection
    // alone meanwhile.
    template <class Change>
    void ChangeRows(Change change) {
        changingRows_ = true;
        try {
            change();
        } catch (...) {
            changingRows_ = false;
            throw;
        }
        changingRows_ = false;
    }
    // Starts the shared transaction when it has no handle.
    void EnsureTransaction();
    // Reports the failure of a change (or a deletion) of a stored row as
    // ReportError does, except for a row another user changed and saved
    // after the shared transaction began (VRowConflict::Changed), which that
    // transaction can never change: when it holds no unsaved change it ends
    // and a new one starts, so that the next try and the next reload see the
    // row as it now is, and the working row counts as read in it; unsaved
    // changes stay. The box says which, and how to go on. With
    // `renewQuietly`, a changed row and no unsaved change start the
    // transaction anew without a box, and the change may run again (Renewed).
    // Where the new transaction's `statement` finds no row by its old values
    // (the key changed, or the row was deleted), the box says that instead
    // (ShowRowGone), and so it is at the next try of the change. Otherwise a
    // statement that finds no row, or too many, is told by its sentence, the
    // statement going to the log only. HeldTold for a row another
    // transaction holds.
    enum class VRowErrorOutcome { Told, HeldTold, Renewed };
    VRowErrorOutcome ReportRowError(const std::exception_ptr& error, bool deleting, const VBoundSql* statement,
                                    bool renewQuietly = false);
    // Whether the SELECT, run now in the shared transaction, gives a row with
    // these texts as the grid would show them. Throws what the query throws.
    bool ShowsRowNow(const std::vector<std::wstring>& texts);
    // Whether the UPDATE (or DELETE) of one row finds its row now: it runs
    // under a savepoint and is undone. A refusal counts as found.
    bool FindsRow(const VBoundSql& sql, bool update);
    // The box for a row another user changed and saved: the command's
    // refusal and how to go on, with or without unsaved changes.
    void ShowRowChanged(bool deleting, bool unsaved);
    // The box for a row another user changed so that it is no longer found
    // by the values this window read.
    void ShowRowGone(bool deleting);
    // The box for a change or deletion refused because the rows were read
    // before the shared transaction began.
    void ShowReadBeforeTransaction(bool deleting);
    // The end of a record command whose rows were read before the shared
    // transaction when it ended (see SetRenewalHandler).
    void TellRenewal();
    // Runs an UPDATE or DELETE of one grid row under a savepoint: none
    // changed, or more than one where rows are not grouped, is undone and
    // thrown as an error.
    void ExecuteRowStatement(const VBoundSql& sql, bool update);
    VBoundSql MakeStatement(const VBoundSql& statement, const std::vector<std::wstring>* newTexts,
                            const std::vector<std::wstring>* oldTexts, bool bareOld) const;
    // The statement filled from the row's texts, after every text that goes
    // into a NEW placeholder was checked against its column (CheckCellText);
    // the first that does not fit throws VSimpleException "Запись не
    // сохранена." with the reason, and nothing is sent.
    // The texts the database will store other than typed (a mark left out,
    // a "?") are kept for TellAlteredTexts.
    VBoundSql MakeCheckedStatement(const VBoundSql& statement, const std::vector<std::wstring>& newTexts,
                                   const std::vector<std::wstring>* oldTexts) const;
    // After a row was stored: one information box naming every text of it
    // that was stored altered, by its column's caption; none when all went
    // as typed.
    void TellAlteredTexts();
    // Runs an INSERT, or an UPDATE through ExecuteRowStatement, starting the
    // transaction when needed; false after an error, which is shown.
    bool Store(const VBoundSql& sql, bool update);
    // Prepares the text in the shared transaction, with its values bound,
    // and runs it. Within a command that keeps it (VKeepRowStatement) the
    // statement of the last text is prepared again only for another text,
    // so that a command over many rows prepares its statement once.
    VIBSqlStatement& RunRowStatement(const VBoundSql& sql);
    // Keeps the statement of RunRowStatement while it lives, and drops it
    // when the outermost keeper ends.
    class VKeepRowStatement {
    public:
        explicit VKeepRowStatement(VDBGrid& grid) : grid_(grid) { ++grid_.keepingRowStatement_; }
        ~VKeepRowStatement() {
            if (--grid_.keepingRowStatement_ == 0) grid_.rowStatement_.reset();
        }
        VKeepRowStatement(const VKeepRowStatement&) = delete;
        VKeepRowStatement& operator=(const VKeepRowStatement&) = delete;

    private:
        VDBGrid& grid_;
    };
    // The texts of the current row; none when it lies outside the grid.
    std::vector<std::wstring> CurrentRowTexts() const;

    void OnSelectCell(wxGridEvent& event);
    void OnCellDoubleClick(wxGridEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnShow(wxShowEvent& event);
    void OnCellRightClick(wxGridEvent& event);
    void OnLabelRightClick(wxGridEvent& event);
    void OnFind(wxFindDialogEvent& event);
    void OnSaveAs(wxCommandEvent& event);
    void OnLoad(wxCommandEvent& event);

    std::locale cellLocale_;
    std::shared_ptr<VIBDatabase> database_;
    std::shared_ptr<VIBTransaction> transaction_;
    VDBGridTable* table_ = nullptr;
    std::vector<std::wstring> columnNames_;
    std::vector<std::wstring> cachedRow_;
    std::vector<VCellType> columnTypes_;
    int insertRow_ = 0;
    int currentRow_ = 0;
    VBoundSql select_;
    // The transaction the rows were read in (VIBTransaction::GetStartNumber).
    std::uint64_t readIn_ = 0;
    VBoundSql update_;
    // The UPDATE template and the texts of the row when the change began,
    // and the transaction those texts are known in: the one the rows were
    // read in, or the one a conflict box began for the row.
    VBoundSql workingUpdate_;
    std::vector<std::wstring> workingOld_;
    std::uint64_t workingIn_ = 0;
    // A record command began the shared transaction anew after a conflict:
    // the owner is told when the command ends (TellRenewal).
    bool renewed_ = false;
    // The store last refused because another user held its row: when the
    // clerk tries it again after that user saved, it is stored (Store).
    std::optional<VBoundSql> heldStore_;
    VBoundSql delete_;
    VBoundSql insert_;
    // The statement RunRowStatement ran last and its text, while a command
    // keeps it; the depth of the commands that keep it.
    std::unique_ptr<VIBSqlStatement> rowStatement_;
    std::wstring rowStatementText_;
    // Lines of the texts of the row being stored that the database alters.
    mutable std::wstring alteredTexts_;
    int keepingRowStatement_ = 0;
    int mode_ = MODE_BROWSE;
    bool appending_ = false;
    bool changingRows_ = false;
    bool groupedRows_ = false;
    bool readsByItself_ = true;
    int savedRow_ = 0;
    int savedCol_ = 0;
    std::unique_ptr<wxMenu> contextMenu_;
    std::map<unsigned, VBoundSql> lookupQueries_;
    VGridFindDialog* findWindow_ = nullptr;
    wxFindReplaceData findSettings_;
    std::function<void()> renewalHandler_;

    wxDECLARE_EVENT_TABLE();
};
