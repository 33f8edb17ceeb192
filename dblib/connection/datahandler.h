#pragma once
// Row handlers: the receivers of the rows that a direct query fetches.
#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "dblib/connection/transaction.h"
#include "dblib/connection/value.h"

class VIBDatabase;

// The client's descriptor area, opaque outside the database layer. Handlers
// read it through the functions below.
struct VIBSqlda;

// Number of columns (sqld) described in the area.
size_t GetColumnCount(const VIBSqlda* area);
// Alias name of a column, as the server delivered it.
std::string GetColumnAlias(const VIBSqlda* area, size_t column);
// A copy of the column's current value. VARCHAR values become SQL_TEXT values
// of exactly their stored bytes, CHAR values stay blank-padded (and marked
// so), text blobs are read whole into an SQL_TEXT value; NULL stays NULL. A
// failing blob read throws VSimpleException.
VIBValue GetColumnValue(const VIBSqlda* area, size_t column, std::uint32_t* database,
                        VIBTransaction* transaction);

class VIBDataHandler {
public:
    VIBDataHandler() = default;
    virtual ~VIBDataHandler() = default;
    // Called once after the statement ran, before the first row.
    virtual void SetColumns(VIBSqlda* out) = 0;
    // Called for every fetched row, in fetch order.
    virtual void AddRow(VIBSqlda* out, std::uint32_t* database, VIBTransaction* transaction) = 0;

    VIBDatabase* database = nullptr;
    VIBTransaction* transaction = nullptr;
};

// Keeps the whole result in memory.
class VIBDataHandlerParameter : public VIBDataHandler {
public:
    void SetColumns(VIBSqlda* out) override;
    void AddRow(VIBSqlda* out, std::uint32_t* database, VIBTransaction* transaction) override;

    size_t GetRowCount() const { return rows_.size(); }
    size_t GetColumnCount() const { return columnCount_; }
    // Throws std::out_of_range for a row or column outside the result.
    VIBValue& GetValue(size_t row, size_t column);
    const VIBValue& GetValue(size_t row, size_t column) const;
    // The first value of the row whose alias equals the name in any letter case.
    VIBValue& GetValueByName(size_t row, const std::wstring& name);
    bool HasColumn(const std::wstring& name) const;

private:
    size_t columnCount_ = 0;
    std::deque<std::vector<VIBValue>> rows_;
    std::set<std::wstring> names_;
};
