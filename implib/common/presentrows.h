#pragma once
// The rows a table held before an import's run, found by every column an
// insert writes: a repeated import passes over a row identical to one that
// was already there instead of storing it again. The run's own rows do not
// count, so a package that holds a row twice stores it twice, as before.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dblib/dblib.h"

// A summary's counts with the rows that were already there, when there were any.
std::wstring WithPresentRows(const std::wstring& counts, std::int64_t present);

class VException;

// Whether the server refused an insert into `table` because its row is
// already there: the row repeats the value of a primary or unique key of
// that table. Every import counts such a row as already there and tells no
// refusal of it; a key of another table (one a trigger writes) is a refusal.
bool IsPresentRow(const VException& error, const std::string& table);

class VIBDatabase;
class VIBSqlStatement;
class VIBStatement;
class VIBTransaction;

class VPresentRows {
public:
    // The table's rows as they stand now in the transaction. `group` is the
    // insert's column of the way the rows belong to; `keys` are integer
    // columns (never NULL) that narrow a way's rows down to the few a row
    // may equal, so that a large way is read once, not once a row.
    VPresentRows(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction, const std::string& table,
                 const std::string& group, const std::vector<std::string>& keys = {});
    ~VPresentRows();
    VPresentRows(const VPresentRows&) = delete;
    VPresentRows& operator=(const VPresentRows&) = delete;

    // Whether one of those rows holds the insert's current values in every
    // column the insert writes; `groupId` and `key` are its values of the
    // group and key columns.
    bool Holds(VIBStatement& insert, std::int32_t groupId, const std::vector<std::int32_t>& key = {});

    // The look-ups of an insert into the table (declared, not initialised).
    static VSqlTexts StatementTexts(const std::string& table, const VIBStatement& insert, const std::string& group,
                                    const std::vector<std::string>& keys = {});

private:
    // The IDs of a way's rows by their keys.
    using VGroupRows = std::multimap<std::vector<std::int32_t>, std::int32_t>;
    const VGroupRows& GroupRows(std::int32_t groupId);

    std::shared_ptr<VIBDatabase> database_;
    VIBTransaction& transaction_;
    std::string table_;
    std::string group_;
    std::vector<std::string> keys_;
    // The largest ID before the run; none for a table that was empty.
    std::optional<std::int32_t> last_;
    std::map<std::int32_t, VGroupRows> groups_;
    std::unique_ptr<VIBSqlStatement> groupRows_;
    std::unique_ptr<VIBSqlStatement> match_;
};
