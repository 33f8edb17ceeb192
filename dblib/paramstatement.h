#pragma once
// A statement that returns no rows and takes 32-bit integers or texts for its
// parameter markers: prepared once, executed many times with new values
// (the deletes of an import by a row key, the inserts of an import by their
// statement text with the values as markers).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dblib/database.h"

class VIBParamStatement {
public:
    // Allocates and prepares the text (database text) in the transaction,
    // which must outlive the statement, and binds one 32-bit integer to
    // every marker, each 0 until set. Server errors throw VSimpleException; a
    // statement that returns rows is refused the same way.
    VIBParamStatement(std::shared_ptr<VIBDatabase> database, VIBTransaction* transaction, const std::string& sql);
    // Frees the statement; never throws.
    ~VIBParamStatement();
    VIBParamStatement(const VIBParamStatement&) = delete;
    VIBParamStatement& operator=(const VIBParamStatement&) = delete;

    size_t GetParamCount() const { return values_.size(); }
    // The value of the marker at this position (from 0); std::out_of_range
    // for a position without a marker.
    void SetLong(size_t marker, std::int32_t value);
    // The marker takes this text (database text) from now on, as a VARCHAR
    // that the server converts to the marker's own type as it would convert
    // the same text written as a literal. std::out_of_range for a position
    // without a marker, std::length_error for a text over kMaxText bytes.
    void SetText(size_t marker, const std::string& text);
    static constexpr size_t kMaxText = 32765;
    // Runs the statement in its transaction with the current values; a server
    // error throws VSimpleException with the server's text as description.
    void Exec();

    const std::string& GetQuery() const { return sql_; }

private:
    std::shared_ptr<VIBDatabase> database_;
    VIBTransaction* transaction_;
    std::string sql_;
    std::uint32_t statement_ = 0;
    std::vector<char> area_;
    std::vector<std::int32_t> values_;
    // Per marker: its 2-byte length and its bytes once it holds a text.
    std::vector<std::string> texts_;
};
