/*
 * Executes insert rows, keeping one prepared statement for each distinct bound insert text. Exec
 * falls back to the complete SQL text when the row has placeholders, a value is too long to bind,
 * or no matching statement could be prepared.
 */
#include "implib/insertrowstatements.h"

#include <vector>

#include "baselib/exceptions.h"

VInsertRowStatements::VInsertRowStatements(std::shared_ptr<VIBDatabase> database,
                                           std::shared_ptr<VIBTransaction> transaction)
    : database_(std::move(database)), transaction_(std::move(transaction)) {}

// Entries without a statement, whose preparation failed, are not counted.
size_t VInsertRowStatements::GetPreparedCount() const {
    size_t count = 0;
    for (const auto& entry : statements_) count += entry.second.statement ? 1 : 0;
    return count;
}

VInsertRowStatements::Entry& VInsertRowStatements::Find(const std::string& sql) {
    auto found = statements_.find(sql);
    if (found == statements_.end()) {
        // At the limit the entry with the smallest lastUse, the one unused for longest, makes
        // room.
        if (statements_.size() >= kMaxStatements) {
            auto oldest = statements_.begin();
            for (auto it = statements_.begin(); it != statements_.end(); ++it)
                if (it->second.lastUse < oldest->second.lastUse) oldest = it;
            statements_.erase(oldest);
        }
        // Stored before the preparation, so a text that fails is not prepared again while its
        // entry stays.
        found = statements_.emplace(sql, Entry()).first;
        try {
            found->second.statement = std::make_unique<VIBParamStatement>(database_, transaction_.get(), sql);
        } catch (const VException&) {
            // Its rows go the immediate way and fail, or not, each on its own.
        }
    }
    found->second.lastUse = ++uses_;
    return found->second;
}

void VInsertRowStatements::Exec(VInsertRow& row) {
    const std::string bound = row.BuildBoundInsertSql();
    if (!bound.empty()) {
        const std::vector<std::string> values = row.GetBoundValues();
        bool fits = true;
        for (const std::string& value : values) fits = fits && value.size() <= VIBParamStatement::kMaxText;
        if (fits) {
            Entry& entry = Find(bound);
            if (entry.statement && entry.statement->GetParamCount() == values.size()) {
                for (size_t i = 0; i < values.size(); ++i) entry.statement->SetText(i, values[i]);
                // An error here goes to the caller; the row is not tried a second time the
                // immediate way.
                entry.statement->Exec();
                return;
            }
        }
    }
    database_->ExecuteImmediateRow(*transaction_, row.BuildInsertSql().c_str(), row.GetParameters());
}
