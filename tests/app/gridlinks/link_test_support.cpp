/*
 * Keeps grids in memory that stand in for the real ones, so that the grid links can be run and
 * observed. A reload asks the host for rows, restores the current row and selects it; the
 * selection runs the grid's link, which acts on the host again. Steps are logged in the order they
 * happen, with bound values written into the SQL. The plain host serves prepared rows, while the
 * database host executes the select.
 */
#include "app/gridlinks/link_test_support.h"

#include <wx/string.h>

#include <algorithm>

#include "baselib/exceptions.h"
#include "dblib/dblib.h"
#include "uilib/grid/celltext.h"

namespace linktest {

// The column is checked against its own row, since rows may differ in length; outside the data the
// result is an empty text.
std::wstring Grid::GetCellValue(int row, int col) const {
    if (row < 0 || row >= GetNumberRows() || col < 0 || size_t(col) >= rows[size_t(row)].size()) return {};
    return rows[size_t(row)][size_t(col)];
}

// Reads the copy taken by SetCurrent, so the last row's values remain available after Clear or
// after a reload that brings no rows.
std::wstring Grid::GetSelectedRowValue(unsigned col) const { return col < cached.size() ? cached[col] : std::wstring(); }

void Grid::SetColMinimalWidth(int col, int width) {
    widths[col] = width;
    host_.Log(ref_, "width " + std::to_string(col) + " " + std::to_string(width));
}

// The order matters: a shown grid reloads with the new select while the other three texts are
// still the previous ones, and the reload entry in the log shows that old insert text.
void Grid::SetQueries(const VGridQueries& texts) {
    host_.Log(ref_, "select", AsRead(texts.select));
    queries.select = texts.select;
    if (shown) Reload();
    queries.insert = texts.insert;
    queries.update = texts.update;
    queries.remove = texts.remove;
    host_.Log(ref_, "texts", AsRead(texts.insert));
}

void Grid::SetColumnCaption(unsigned col, const VBoundSql& query) {
    lookups[col] = query;
    host_.Log(ref_, "lookup " + std::to_string(col), AsRead(query));
}

void Grid::Clear() {
    host_.Log(ref_, "clear");
    if (!rows.empty() && currentRow >= 0) savedRow_ = currentRow;
    rows.clear();
}

void Grid::Reload() {
    // Saves the position just while there are rows. After Clear has saved row 3, this leaves it
    // alone, and row 3 is restored if the new result has at least four rows; otherwise row 0 is
    // taken.
    if (!rows.empty() && currentRow >= 0) savedRow_ = currentRow;
    rows.clear();
    ++reloads;
    host_.Log(ref_, "reload", AsRead(queries.insert));
    rows = host_.Load(ref_, queries.select);
    int row = 0;
    if (!rows.empty()) {
        row = savedRow_ < GetNumberRows() ? savedRow_ : 0;
        SetCurrent(row);
    }
    // Runs for an empty result too, with row 0, so the link still gets its turn.
    Select(row);
}

void Grid::Select(int row) {
    host_.Log(ref_, "selected " + std::to_string(row));
    // The current row is clamped to the last one, so 7 among five rows becomes 4, but the link
    // below still receives 7.
    if (!rows.empty() && row != currentRow) SetCurrent(std::min(row, GetNumberRows() - 1));
    if (ref_.twin != 0) return;
    if (const VGridLink* link = FindGridLink(ref_.id)) RunGridLink(*link, host_, row);
}

void Grid::Show() {
    shown = true;
    Reload();
}

void Grid::SetCurrent(int row) {
    currentRow = row;
    cached = row >= 0 && row < GetNumberRows() ? rows[size_t(row)] : Texts{};
}

Grid& Host::At(VGridRef ref) {
    auto& grid = grids_[ref];
    // The map holds pointers, so a returned grid stays at its address while more are added.
    if (!grid) grid = std::make_unique<Grid>(*this, ref);
    return *grid;
}

void Host::UpdateWayInfo() {
    ++wayInfoUpdates;
    Log({}, "way info");
}

Rows Host::Load(VGridRef ref, const VBoundSql& select) {
    if (select.empty()) return {};
    const auto found = data.find(ref);
    return found == data.end() ? Rows{} : found->second;
}

void Host::Select(VGridRef ref, int row) { At(ref).Select(row); }

void Host::Log(VGridRef ref, std::string what, std::wstring text) {
    ops.push_back({ref, std::move(what), std::move(text)});
}

std::vector<VGridRef> Host::GridsThat(const std::string& what) const {
    std::vector<VGridRef> grids;
    for (const auto& op : ops)
        if (op.what == what) grids.push_back(op.grid);
    return grids;
}

std::vector<std::string> Host::OpsOf(VGridRef ref) const {
    std::vector<std::string> list;
    for (const auto& op : ops)
        if (op.grid == ref) list.push_back(op.what);
    return list;
}

DatabaseHost::DatabaseHost(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction)
    : database_(std::move(database)), transaction_(transaction), cellLocale_(MakeCellLocale()) {}

Rows DatabaseHost::Load(VGridRef, const VBoundSql& select) {
    if (select.empty() || !database_->IsConnected()) return {};
    VIBDataHandlerParameter result;
    try {
        VIBSqlStatement statement(database_, transaction_, select.text);
        BindSqlValues(statement, select.values);
        statement.ExecuteInto(result);
    } catch (const VException& e) {
        // A failed select is recorded and treated as an empty result, so the chain of reloads goes
        // on.
        errors.push_back(e.GetFullText());
        return {};
    }
    Rows rows;
    for (size_t row = 0; row < result.GetRowCount(); ++row) {
        Texts texts;
        for (size_t col = 0; col < result.GetColumnCount(); ++col)
            texts.push_back(VIBValueToString(result.GetValue(row, col), cellLocale_));
        rows.push_back(std::move(texts));
    }
    return rows;
}

void DatabaseHost::FillRoots() {
    At(94).SetQueries(GetRoadsQueries());
    At(98).SetQueries(GetDirectionsQueries());
}

VIBRecordCounts Run(const std::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction, const VBoundSql& sql) {
    VIBSqlStatement statement(database, transaction, sql.text);
    BindSqlValues(statement, sql.values);
    statement.Execute();
    return statement.GetRecordCounts();
}

std::wstring AsRead(const VBoundSql& sql) {
    std::wstring text;
    size_t next = 0;
    for (const VSqlPiece& piece : SplitSqlText(sql.text)) {
        // Values are used up in marker order. With two markers and one value, the second marker
        // stays as written.
        if (piece.kind != VSqlPiece::Marker || next >= sql.values.size()) {
            text += piece.raw;
            continue;
        }
        const VSqlValue& value = sql.values[next++];
        if (const auto* literal = std::get_if<std::wstring>(&value))
            text += SqlTextLiteral(*literal);
        else if (const auto* whole = std::get_if<std::int64_t>(&value))
            text += std::to_wstring(*whole);
        else if (const auto* number = std::get_if<double>(&value))
            text += std::to_wstring(*number);
        else
            text += L"NULL";
    }
    return text;
}

std::wstring Joined(const Texts& texts) {
    std::wstring line;
    // The separator depends on the index, not on the line being empty, so an empty first text
    // still shows: "" and "a" give "|a".
    for (size_t i = 0; i < texts.size(); ++i) (i ? line += L"|" : line) += texts[i];
    return line;
}

}  // namespace linktest

std::ostream& operator<<(std::ostream& out, const VBoundSql& sql) {
    return out << wxString(linktest::AsRead(sql)).utf8_string();
}
