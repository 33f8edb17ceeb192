#pragma once
// Runs the inserts of VInsertRows in one transaction. Rows of the same
// statement text (their literal values apart) share one prepared statement
// that takes those values as text markers, which the server converts to
// the columns' types as it converts the same literals; the most recently
// used texts keep theirs. Every row runs on its own: it succeeds or fails
// alone, and the transaction goes on either way.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "dblib/database.h"
#include "dblib/paramstatement.h"
#include "implib/common/insertrow.h"

class VInsertRowStatements {
public:
    static constexpr size_t kMaxStatements = 32;
    // The longest value a text marker takes (a VARCHAR's most bytes).
    static constexpr size_t kMaxText = 32765;

    VInsertRowStatements(std::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> transaction);
    VInsertRowStatements(const VInsertRowStatements&) = delete;
    VInsertRowStatements& operator=(const VInsertRowStatements&) = delete;

    // Inserts the row. A statement text that cannot be prepared, a row with
    // placeholder columns and a value too long for a marker run as
    // BuildInsertSql with ExecuteImmediateRow instead. Failures throw the
    // database layer's VException.
    void Exec(VInsertRow& row);
    size_t GetPreparedCount() const;

private:
    struct Entry {
        std::unique_ptr<VIBParamStatement> statement;
        bool preparable = true;
        // The declared byte lengths of the text markers.
        std::vector<std::int16_t> lengths;
        std::uint64_t lastUse = 0;
    };
    Entry& Find(const std::string& sql);
    // Prepares the entry's statement anew when it has none yet or a value
    // is longer than its marker; false when the text cannot be prepared.
    bool Fit(Entry& entry, const std::string& sql, const std::vector<std::string>& values);

    std::shared_ptr<VIBDatabase> database_;
    std::shared_ptr<VIBTransaction> transaction_;
    std::unordered_map<std::string, Entry> statements_;
    std::uint64_t uses_ = 0;
};
