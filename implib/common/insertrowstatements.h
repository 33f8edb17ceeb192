#pragma once
// Runs the inserts of VInsertRows in one transaction. Rows of the same
// statement text (their values apart) share one prepared statement whose
// markers take the values; the most recently used texts keep theirs. Every
// row runs on its own: it succeeds or fails alone, and the transaction goes
// on either way.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "dblib/dblib.h"
#include "implib/common/insertrow.h"

class VInsertRowStatements {
public:
    static constexpr size_t kMaxStatements = 32;

    VInsertRowStatements(std::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> transaction);
    VInsertRowStatements(const VInsertRowStatements&) = delete;
    VInsertRowStatements& operator=(const VInsertRowStatements&) = delete;

    // Inserts the row. A statement text the server cannot prepare and a
    // value it refuses throw the database layer's VException; such a text is
    // tried again with the next row of it.
    void Exec(const VInsertRow& row);
    size_t GetPreparedCount() const { return statements_.size(); }

private:
    struct Entry {
        std::unique_ptr<VIBSqlStatement> statement;
        std::uint64_t lastUse = 0;
    };
    VIBSqlStatement& Find(const std::string& sql);

    std::shared_ptr<VIBDatabase> database_;
    std::shared_ptr<VIBTransaction> transaction_;
    std::unordered_map<std::string, Entry> statements_;
    std::uint64_t uses_ = 0;
};
