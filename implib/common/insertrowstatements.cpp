/*
 * Keeps prepared inserts by their SQL text, runs each row through the matching one and drops the
 * least recently used when the store is full.
 */
#include "implib/common/insertrowstatements.h"

// The shared pointers keep the connection and the transaction alive for as long as the prepared
// statements need them.
VInsertRowStatements::VInsertRowStatements(std::shared_ptr<VIBDatabase> database,
                                           std::shared_ptr<VIBTransaction> transaction)
    : database_(std::move(database)), transaction_(std::move(transaction)) {}

// The reference holds only until a later call, which may erase that statement to make room.
VIBSqlStatement& VInsertRowStatements::Find(const std::string& sql) {
    auto found = statements_.find(sql);
    if (found == statements_.end()) {
        // Prepared before it takes a place: a text that fails keeps none.
        auto statement = std::make_unique<VIBSqlStatement>(database_, *transaction_, sql);
        if (statements_.size() >= kMaxStatements) {
            auto oldest = statements_.begin();
            // A plain scan is enough for at most kMaxStatements entries, and it runs only when a
            // new text arrives.
            for (auto it = statements_.begin(); it != statements_.end(); ++it)
                if (it->second.lastUse < oldest->second.lastUse) oldest = it;
            statements_.erase(oldest);
        }
        found = statements_.emplace(sql, Entry{std::move(statement)}).first;
    }
    // A growing counter serves as the clock, so no two entries share a lastUse.
    found->second.lastUse = ++uses_;
    return *found->second.statement;
}

void VInsertRowStatements::Exec(const VInsertRow& row) {
    VIBSqlStatement& statement = Find(row.BuildBoundInsertSql());
    row.Bind(statement);
    statement.Execute();
}
