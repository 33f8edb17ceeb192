#pragma once
// Stand-ins for the main window's grids, for the grid-link tests: a grid that
// keeps its rows, mode, current row, cached selected row, texts, lookups and
// widths, that reloads inside SetQueries when it is shown and then raises
// its selection, and a host that runs the link of the selected grid as the
// main window does. Every call on a grid is written down in one list of
// operations, in order. The rows a reload gives come from a table, or from a
// database (DatabaseHost).
#include <locale>
#include <map>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "app/gridlinks/gridlinks.h"
#include "dblib/dblib.h"

class VIBDatabase;
class VIBTransaction;

namespace linktest {

using Texts = std::vector<std::wstring>;
using Rows = std::vector<Texts>;

// One call on a grid: "width <col> <width>", "select" (text: the SELECT),
// "reload" (text: the INSERT the grid held then), "texts" (text: the
// INSERT), "lookup <col>" (text: the query), "clear", "selected <row>" (the
// grid raised its selection), "way info".
struct Op {
    VGridRef grid;
    std::string what;
    std::wstring text;
};

class Host;

class Grid : public VLinkedGrid {
public:
    Grid(Host& host, VGridRef ref) : host_(host), ref_(ref) {}

    int GetMode() const override { return mode; }
    int GetCurrentRow() const override { return currentRow; }
    int GetNumberRows() const override { return int(rows.size()); }
    bool IsEditable() const override { return editable; }
    std::wstring GetCellValue(int row, int col) const override;
    std::wstring GetSelectedRowValue(unsigned col) const override;
    void SetColMinimalWidth(int col, int width) override;
    void SetQueries(const VGridQueries& texts) override;
    void SetColumnCaption(unsigned col, const VBoundSql& query) override;
    void Clear() override;

    // Clears, takes the rows of the SELECT, makes the remembered row (or row
    // 0) current and caches it, and raises the selection of that row.
    void Reload() override;
    // A selection event: the grid's own handling (the row, limited to the
    // last, becomes current and is cached), then its link.
    void Select(int row);
    // Shows the grid, which reloads it.
    void Show();
    // The row and the cache at once, as a selection in browse mode leaves them.
    void SetCurrent(int row);

    int mode = 1;
    int currentRow = 0;
    bool editable = false;
    bool shown = true;
    Rows rows;
    Texts cached;
    VGridQueries queries;
    std::map<unsigned, VBoundSql> lookups;
    std::map<int, int> widths;
    int reloads = 0;

private:
    Host& host_;
    VGridRef ref_;
    int savedRow_ = 0;
};

class Host : public VGridLinkHost {
public:
    virtual ~Host() = default;

    // The grid, made on first use.
    Grid& At(VGridRef ref);
    Grid& At(int id) { return At(VGridRef{id}); }
    VLinkedGrid* FindGrid(VGridRef ref) override { return &At(ref); }
    void UpdateWayInfo() override;

    // The rows a reload of the grid with that SELECT gives: by default the
    // rows of `data` for the grid, none for an empty SELECT.
    virtual Rows Load(VGridRef ref, const VBoundSql& select);

    // A selection event of the grid, as the main window gets it.
    void Select(VGridRef ref, int row);
    void Log(VGridRef ref, std::string what, std::wstring text = {});

    // The grids that carry out an operation, in order (for "select", "clear"...).
    std::vector<VGridRef> GridsThat(const std::string& what) const;
    // The operations on one grid, in order.
    std::vector<std::string> OpsOf(VGridRef ref) const;

    std::map<VGridRef, Rows> data;
    std::vector<Op> ops;
    int wayInfoUpdates = 0;

private:
    std::map<VGridRef, std::unique_ptr<Grid>> grids_;
};

// A host whose reloads run the SELECTs on a database in one transaction and
// show the values as the table editor grid shows them.
class DatabaseHost : public Host {
public:
    DatabaseHost(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction);
    Rows Load(VGridRef ref, const VBoundSql& select) override;
    // Gives the two root grids their fixed texts, which reloads them.
    void FillRoots();

    // The texts of the SELECTs that failed, which the grid would have shown.
    std::vector<std::wstring> errors;

private:
    std::shared_ptr<VIBDatabase> database_;
    VIBTransaction& transaction_;
    std::locale cellLocale_;
};

// Runs a filled text with its values in the transaction: the records it
// changed.
VIBRecordCounts Run(const std::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction, const VBoundSql& sql);

// The text as the server reads it with its values: each marker replaced by
// its value as a literal (a text in apostrophes, doubled inside).
std::wstring AsRead(const VBoundSql& sql);

// The texts of a row as "a|b|c", for readable comparisons.
std::wstring Joined(const Texts& texts);

}  // namespace linktest

// A text and its values in the messages of the tests.
std::ostream& operator<<(std::ostream& out, const VBoundSql& sql);
