#pragma once
// A statement prepared once and executed many times with new values for its
// parameter markers: the deletes of an import by a row key (32-bit integer
// markers only), and the look-ups, inserts and deletes by a text key, whose
// markers are declared one by one and which may give back one row of 32-bit
// integers.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dblib/database.h"

// The value a marker takes; every declared marker may be NULL.
struct VIBMarker {
    enum Kind : std::uint8_t { Long, Int64, Text };
    Kind kind = Long;
    // Text: the most bytes the value may have (a VARCHAR value area of a
    // 16-bit length and this many bytes).
    std::int16_t length = 0;

    static VIBMarker LongMarker() { return {Long, 0}; }
    static VIBMarker Int64Marker() { return {Int64, 0}; }
    static VIBMarker TextMarker(std::int16_t length) { return {Text, length}; }
};

class VIBParamStatement {
public:
    // Allocates and prepares the text (database text) in the transaction,
    // which must outlive the statement, and binds one 32-bit integer to
    // every marker, each 0 until set. Server errors throw VSimpleException; a
    // statement that returns rows is refused the same way.
    VIBParamStatement(std::shared_ptr<VIBDatabase> database, VIBTransaction* transaction, const std::string& sql);
    // The same with the markers declared in order, each 0 (or the empty
    // text) until set; their number must be the statement's. A statement
    // that returns rows is a singleton select: its columns are read as
    // nullable 32-bit integers. A declared length outside 1 to 32765 bytes
    // throws VSimpleException.
    VIBParamStatement(std::shared_ptr<VIBDatabase> database, VIBTransaction* transaction, const std::string& sql,
                      const std::vector<VIBMarker>& markers);
    // Frees the statement; never throws.
    ~VIBParamStatement();
    VIBParamStatement(const VIBParamStatement&) = delete;
    VIBParamStatement& operator=(const VIBParamStatement&) = delete;

    size_t GetParamCount() const { return markers_.size(); }
    // The value of the marker at this position (from 0); std::out_of_range
    // for a position without a marker, VSimpleException for a marker of
    // another kind. A text longer than its marker's length throws
    // VSimpleException and leaves the value as it was.
    void SetLong(size_t marker, std::int32_t value);
    void SetInt64(size_t marker, std::int64_t value);
    void SetText(size_t marker, const std::string& value);
    // NULL until the marker is set again.
    void SetNull(size_t marker);

    // Runs the statement in its transaction with the current values; a server
    // error throws VSimpleException with the server's text as description.
    // True, except for a singleton select that found no row (the server's
    // "attempt to fetch past the last record"): the columns are then NULL.
    bool Exec();

    // The columns of the row the last Exec gave (none without a row).
    size_t GetColumnCount() const { return columns_.size(); }
    bool IsNull(size_t column) const;
    // 0 for NULL; std::out_of_range for a position without a column.
    std::int32_t GetLong(size_t column) const;

    const std::string& GetQuery() const { return sql_; }

private:
    // A value area with its NULL indicator.
    struct Slot {
        VIBMarker marker;
        std::vector<char> data;
        std::int16_t indicator = 0;
    };

    void Prepare(const std::vector<VIBMarker>* markers);
    Slot& At(size_t marker, VIBMarker::Kind kind);

    std::shared_ptr<VIBDatabase> database_;
    VIBTransaction* transaction_;
    std::string sql_;
    std::uint32_t statement_ = 0;
    std::vector<char> area_;
    std::vector<char> output_;
    std::vector<Slot> markers_;
    std::vector<Slot> columns_;
};
