#pragma once
// The rows of a table without a unique key, found by every column an insert
// writes, so that an import decides about them as the server's keys let it
// decide about the other tables (VRowFates): a row identical to one the
// table held before the run is already there, one identical to a row the run
// stored is a repeat, and where the table's rows are known by key columns a
// stored row with the same key and other values refuses the row.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dblib/dblib.h"
#include "implib/common/rowfate.h"

class VIBStatement;

class VPresentRows {
public:
    // The rows of `table` in the transaction of `fates`. `group` is the
    // insert's column of the way the rows belong to; `keys` are integer
    // columns (never NULL) that name a row of a way. Without keys every row
    // of a way may be another row beside the one inserted.
    VPresentRows(VRowFates& fates, const std::string& table, const std::string& group,
                 const std::vector<std::string>& keys = {});
    ~VPresentRows();
    VPresentRows(const VPresentRows&) = delete;
    VPresentRows& operator=(const VPresentRows&) = delete;

    // The insert (`run`) with its current values, unless the table holds its
    // row: Stored, Present, Repeated, or OtherValues for a row whose keys a
    // stored row holds with other values. `groupId` and `key` are the row's
    // values of the group and key columns. A refusal of the insert is thrown.
    VRowFate Store(const VRowInsert& insert, const std::function<void()>& run, std::int32_t groupId,
                   const std::vector<std::int32_t>& key = {});
    // The same for a statement of named parameters.
    VRowFate Store(VIBStatement& insert, std::int32_t groupId, const std::vector<std::int32_t>& key = {});

    // The look-ups of an INSERT text into the table.
    static VSqlTexts StatementTexts(const std::string& table, const std::string& insert, const std::string& group,
                                    const std::vector<std::string>& keys = {});

private:
    // The IDs of a way's rows before the run by their keys.
    using VGroupRows = std::multimap<std::vector<std::int32_t>, std::int32_t>;
    const VGroupRows& GroupRows(std::int32_t groupId);
    // The fate of the row before its insert; Stored when nothing holds it.
    VRowFate Find(const VRowInsert& insert, std::int32_t groupId, const std::vector<std::int32_t>& key);

    VRowFates& fates_;
    std::string table_;
    std::string group_;
    std::vector<std::string> keys_;
    // The run's mark of the table.
    const VRunMark& mark_;
    std::map<std::int32_t, VGroupRows> groups_;
    // The ways and keys of the rows the run stored.
    std::set<std::pair<std::int32_t, std::vector<std::int32_t>>> stored_;
    std::unique_ptr<VIBSqlStatement> groupRows_;
    std::unique_ptr<VIBSqlStatement> byId_;
    std::unique_ptr<VIBSqlStatement> stillThere_;
};
