#include "implib/common/insertrowstatements.h"

#include <algorithm>
#include <vector>

#include "baselib/exceptions.h"

VInsertRowStatements::VInsertRowStatements(std::shared_ptr<VIBDatabase> database,
                                           std::shared_ptr<VIBTransaction> transaction)
    : database_(std::move(database)), transaction_(std::move(transaction)) {}

size_t VInsertRowStatements::GetPreparedCount() const {
    size_t count = 0;
    for (const auto& entry : statements_) count += entry.second.statement ? 1 : 0;
    return count;
}

VInsertRowStatements::Entry& VInsertRowStatements::Find(const std::string& sql) {
    auto found = statements_.find(sql);
    if (found == statements_.end()) {
        if (statements_.size() >= kMaxStatements) {
            auto oldest = statements_.begin();
            for (auto it = statements_.begin(); it != statements_.end(); ++it)
                if (it->second.lastUse < oldest->second.lastUse) oldest = it;
            statements_.erase(oldest);
        }
        found = statements_.emplace(sql, Entry()).first;
    }
    found->second.lastUse = ++uses_;
    return found->second;
}

bool VInsertRowStatements::Fit(Entry& entry, const std::string& sql, const std::vector<std::string>& values) {
    if (!entry.preparable) return false;
    bool fits = entry.statement && entry.lengths.size() == values.size();
    for (size_t i = 0; fits && i < values.size(); ++i) fits = values[i].size() <= size_t(entry.lengths[i]);
    if (fits) return true;

    // Room for this row and for longer values to come: at least 32 bytes, a
    // power of two, no less than before.
    entry.lengths.resize(values.size(), 0);
    std::vector<VIBMarker> markers;
    for (size_t i = 0; i < values.size(); ++i) {
        size_t length = 32;
        while (length < values[i].size()) length *= 2;
        length = std::min(std::max(length, size_t(entry.lengths[i])), kMaxText);
        entry.lengths[i] = std::int16_t(length);
        markers.push_back(VIBMarker::TextMarker(entry.lengths[i]));
    }
    entry.statement.reset();
    try {
        entry.statement = std::make_unique<VIBParamStatement>(database_, transaction_.get(), sql, markers);
    } catch (const VException&) {
        // Its rows go the immediate way and fail, or not, each on its own.
        entry.preparable = false;
    }
    return entry.preparable;
}

void VInsertRowStatements::Exec(VInsertRow& row) {
    const std::string bound = row.BuildBoundInsertSql();
    if (!bound.empty()) {
        const std::vector<std::string> values = row.GetBoundValues();
        bool fits = true;
        for (const std::string& value : values) fits = fits && value.size() <= kMaxText;
        if (fits) {
            Entry& entry = Find(bound);
            if (Fit(entry, bound, values)) {
                for (size_t i = 0; i < values.size(); ++i) entry.statement->SetText(i, values[i]);
                entry.statement->Exec();
                return;
            }
        }
    }
    database_->ExecuteImmediateRow(*transaction_, row.BuildInsertSql().c_str(), row.GetParameters());
}
