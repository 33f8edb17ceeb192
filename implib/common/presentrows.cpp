/*
 * Decides for each insert whether its row is already in a table that has no unique key to refuse
 * it. Store asks Find first, runs the insert only when Find meets no row, and then remembers the
 * way and key in stored_ for later calls. Find draws on two sources: the rows from before the run,
 * read once per way into groups_, and the rows of this run, known through stored_. The statements
 * are prepared at first use and reused, all in the transaction of fates_, which must outlive this
 * object.
 */
#include "implib/common/presentrows.h"

#include "baselib/text.h"
#include "dblib/dblib.h"

namespace {

// The ID, then the keys, of a way's rows (those before the run are told by
// the run's mark).
std::string GroupRowsText(const std::string& table, const std::string& group, const std::vector<std::string>& keys) {
    std::string text = "select ID";
    for (const std::string& key : keys) text += ", " + key;
    return text + " from " + table + " where " + group + " = ?";
}

// One of those rows with every written column equal, found by its ID.
const char* const kById = "ID = ?";
// Whether one of those rows is still there: a run may delete rows as it goes.
std::string StillThereText(const std::string& table) { return "select first 1 1 from " + table + " where ID = ?"; }

}  // namespace

// The mark is obtained from fates_ and table_, so mark_ must stay declared after them.
VPresentRows::VPresentRows(VRowFates& fates, const std::string& table, const std::string& group,
                           const std::vector<std::string>& keys)
    : fates_(fates), table_(table), group_(group), keys_(keys), mark_(fates_.Mark(table_)) {}

VPresentRows::~VPresentRows() = default;

// The returned reference stays valid while other ways are added, because std::map does not move
// its elements.
const VPresentRows::VGroupRows& VPresentRows::GroupRows(std::int32_t groupId) {
    auto group = groups_.find(groupId);
    if (group != groups_.end()) return group->second;
    if (!groupRows_)
        groupRows_ = std::make_unique<VIBSqlStatement>(fates_.Database(), fates_.Transaction(),
                                                       GroupRowsText(table_, group_, keys_));
    groupRows_->SetAll(groupId);
    groupRows_->Execute();
    VGroupRows rows;
    while (groupRows_->Fetch()) {
        // Rows the run itself stored are left out here; Find judges those by stored_.
        if (!mark_.Before(groupRows_->GetInt32(0))) continue;
        std::vector<std::int32_t> key;
        for (size_t column = 1; column <= keys_.size(); ++column) key.push_back(groupRows_->GetInt32(column));
        // Several rows may share a key, hence the multimap. Without key columns each row gets the
        // empty key, so one look-up yields the whole way.
        rows.emplace(std::move(key), groupRows_->GetInt32(0));
    }
    return groups_.emplace(groupId, std::move(rows)).first->second;
}

VRowFate VPresentRows::Find(const VRowInsert& insert, std::int32_t groupId, const std::vector<std::int32_t>& key) {
    const bool keyed = !keys_.empty();
    // A table that was empty holds nothing from before the run: a first import looks nothing up there.
    if (!mark_.WasEmpty()) {
        const auto [first, end] = GroupRows(groupId).equal_range(key);
        if (first != end) {
            if (!keyed) {
                // Without keys a miss is no conflict, since other rows of the way may stand beside
                // this one; the search goes on among the run's rows.
                if (fates_.Holds(insert, VStoredWhen::BeforeRun)) return VRowFate::Present;
            } else {
                for (auto row = first; row != end; ++row) {
                    // The text is built from the first insert seen, so one object must be given
                    // inserts that write the same columns in the same order.
                    if (!byId_)
                        byId_ = std::make_unique<VIBSqlStatement>(fates_.Database(), fates_.Transaction(),
                                                                  RowMatchText(insert.text(), kById));
                    insert.bind(*byId_);
                    // The ID is the last parameter, after those of the written columns.
                    byId_->SetInt32(byId_->GetParamCount() - 1, row->second);
                    byId_->Execute();
                    if (byId_->Fetch()) return VRowFate::Present;
                }
                if (!stillThere_)
                    stillThere_ = std::make_unique<VIBSqlStatement>(fates_.Database(), fates_.Transaction(),
                                                                    StillThereText(table_));
                // No row has equal values, but the IDs were cached and their rows may be gone. If
                // key {5, 120} was read with ID 40 and the run has since deleted row 40, the key
                // is free again and the search goes on.
                for (auto row = first; row != end; ++row) {
                    stillThere_->SetInt32(0, row->second);
                    stillThere_->Execute();
                    if (stillThere_->Fetch()) return VRowFate::OtherValues;
                }
            }
        }
    }
    if (stored_.count({groupId, key})) {
        if (fates_.Holds(insert, VStoredWhen::InRun)) return VRowFate::Repeated;
        // A keyed row of the run with the same key but other values refuses this one; without
        // keys, sharing a way refuses nothing.
        if (keyed) return VRowFate::OtherValues;
    }
    return VRowFate::Stored;
}

VRowFate VPresentRows::Store(const VRowInsert& insert, const std::function<void()>& run, std::int32_t groupId,
                             const std::vector<std::int32_t>& key) {
    const VRowFate found = Find(insert, groupId, key);
    if (found != VRowFate::Stored) return found;
    const VRowFate fate = fates_.Store(insert, run);
    // Recorded only after a successful insert, so a refused or throwing one does not occupy its
    // key.
    if (fate == VRowFate::Stored) stored_.insert({groupId, key});
    return fate;
}

VRowFate VPresentRows::Store(VIBStatement& insert, std::int32_t groupId, const std::vector<std::int32_t>& key) {
    return Store(RowInsertOf(insert), [&insert] { insert.Exec(); }, groupId, key);
}

VSqlTexts VPresentRows::StatementTexts(const std::string& table, const std::string& insert, const std::string& group,
                                       const std::vector<std::string>& keys) {
    // These come from the same builders as the statements that are run, so the two cannot drift
    // apart.
    return {{table + " way rows", DbTextToWString(GroupRowsText(table, group, keys))},
            {table + " present row", DbTextToWString(RowMatchText(insert, kById))},
            {table + " row still there", DbTextToWString(StillThereText(table))}};
}
