#include "implib/common/presentrows.h"

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "dblib/dblib.h"

namespace {

std::string LastIdText(const std::string& table) { return "select max(ID) from " + table; }

// The ID, then the keys, of a way's rows before the run. The ID bound is
// checked row by row, not through its index, which would walk every older
// row of the table.
std::string GroupRowsText(const std::string& table, const std::string& group, const std::vector<std::string>& keys) {
    std::string text = "select ID";
    for (const std::string& key : keys) text += ", " + key;
    return text + " from " + table + " where " + group + " = ? and ID + 0 <= ?";
}

// One of those rows with every written column equal, found by its ID.
const char* const kById = "ID = ?";

}  // namespace

bool IsPresentRow(const VException& error, const std::string& table) {
    const auto* server = dynamic_cast<const VServerError*>(&error);
    if (!server || server->GetEngineCode() != kUniqueKeyViolation) return false;
    // The constraint, then its table.
    const std::vector<std::string>& names = server->GetArguments();
    return names.size() < 2 || EqualsIgnoringCase(StringToWString(names[1]), StringToWString(table));
}

std::wstring WithPresentRows(const std::wstring& counts, std::int64_t present) {
    return present > 0 ? counts + L", уже были в базе: " + std::to_wstring(present) : counts;
}

VPresentRows::VPresentRows(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction, const std::string& table,
                           const std::string& group, const std::vector<std::string>& keys)
    : database_(std::move(database)), transaction_(transaction), table_(table), group_(group), keys_(keys) {
    last_ = QueryId(database_, transaction_, DbTextToWString(LastIdText(table_)));
}

VPresentRows::~VPresentRows() = default;

const VPresentRows::VGroupRows& VPresentRows::GroupRows(std::int32_t groupId) {
    auto group = groups_.find(groupId);
    if (group != groups_.end()) return group->second;
    if (!groupRows_)
        groupRows_ = std::make_unique<VIBSqlStatement>(database_, transaction_, GroupRowsText(table_, group_, keys_));
    groupRows_->SetAll(groupId, *last_);
    groupRows_->Execute();
    VGroupRows rows;
    while (groupRows_->Fetch()) {
        std::vector<std::int32_t> key;
        for (size_t column = 1; column <= keys_.size(); ++column) key.push_back(groupRows_->GetInt32(column));
        rows.emplace(std::move(key), groupRows_->GetInt32(0));
    }
    return groups_.emplace(groupId, std::move(rows)).first->second;
}

bool VPresentRows::Holds(VIBStatement& insert, std::int32_t groupId, const std::vector<std::int32_t>& key) {
    // A table that was empty has nothing to find: a first import looks nothing up.
    if (!last_) return false;
    try {
        const auto [first, end] = GroupRows(groupId).equal_range(key);
        for (auto row = first; row != end; ++row) {
            if (!match_) match_ = std::make_unique<VIBSqlStatement>(database_, transaction_, insert.MatchText(kById));
            insert.BindInputs(*match_);
            match_->SetInt32(match_->GetParamCount() - 1, row->second);
            match_->Execute();
            if (match_->Fetch()) return true;
        }
        return false;
    } catch (const VException& e) {
        // The row goes on to its insert, as it did before there was a look-up.
        GetLog().Write(VLogRecord(e.GetFullText(), 1));
        return false;
    }
}

VSqlTexts VPresentRows::StatementTexts(const std::string& table, const VIBStatement& insert, const std::string& group,
                                       const std::vector<std::string>& keys) {
    return {{table + " last id", DbTextToWString(LastIdText(table))},
            {table + " way rows", DbTextToWString(GroupRowsText(table, group, keys))},
            {table + " present row", DbTextToWString(insert.MatchText(kById))}};
}
