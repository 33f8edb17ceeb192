#pragma once
// Any SQL statement, prepared once and executed many times: its "?" markers
// take values by position, and the rows it gives are read with typed,
// NULL-aware getters. Values from outside always go in through the markers,
// never into the text.
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dblib/connection/database.h"
#include "dblib/statements/blob.h"
#include "dblib/statements/recordcounts.h"

class VException;

class VIBSqlStatement {
public:
    // Allocates and prepares the text in the transaction, which must outlive
    // the statement; narrow texts are database text (Windows-1251). A text the
    // server refuses throws VSimpleException with the server's words and the
    // text. Every marker starts NULL.
    VIBSqlStatement(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction, const std::string& sql);
    VIBSqlStatement(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction, const std::wstring& sql);
    // Frees the statement; never throws.
    ~VIBSqlStatement();
    VIBSqlStatement(const VIBSqlStatement&) = delete;
    VIBSqlStatement& operator=(const VIBSqlStatement&) = delete;

    // Markers, by position from 0; a position without a marker throws
    // std::out_of_range. A value keeps its own type on the way to the server,
    // which converts it to the marker's type as it converts a literal of that
    // type: a text bound to a number column must read as a number there.
    size_t GetParamCount() const { return params_.size(); }
    // The byte length the server describes for the marker.
    std::int16_t GetParamLength(size_t marker) const;
    void SetNull(size_t marker);
    void SetInt32(size_t marker, std::int32_t value);
    void SetInt64(size_t marker, std::int64_t value);
    // Into an exact numeric marker (NUMERIC, DECIMAL) the number goes at the
    // marker's scale, rounded half away from zero; otherwise as a double.
    void SetDouble(size_t marker, double value);
    // Database text (Windows-1251); the undefined byte 0x98 goes as "?".
    void SetText(size_t marker, const std::string& value);
    void SetText(size_t marker, const std::wstring& value);
    // Database text of the given number of bytes.
    void SetText(size_t marker, const char* bytes, size_t size);
    // The client's day number (ISC_DATE), or a calendar day.
    void SetDate(size_t marker, std::int32_t clientDay);
    void SetDate(size_t marker, const std::tm& day);
    void SetTimestamp(size_t marker, const std::tm& moment);
    // Written as a new BLOB in the statement's transaction when bound.
    void SetBlob(size_t marker, const VIBBlob& blob);

    // Overloads for short call sites; an empty optional is NULL.
    void Set(size_t marker, std::int32_t value) { SetInt32(marker, value); }
    void Set(size_t marker, std::int64_t value) { SetInt64(marker, value); }
    void Set(size_t marker, double value) { SetDouble(marker, value); }
    void Set(size_t marker, const std::string& value) { SetText(marker, value); }
    void Set(size_t marker, const std::wstring& value) { SetText(marker, value); }
    void Set(size_t marker, const char* value) { SetText(marker, std::string(value)); }
    void Set(size_t marker, const wchar_t* value) { SetText(marker, std::wstring(value)); }
    void Set(size_t marker, const VIBBlob& value) { SetBlob(marker, value); }
    template <class T>
    void Set(size_t marker, const std::optional<T>& value) {
        if (value)
            Set(marker, *value);
        else
            SetNull(marker);
    }
    // Every marker in order; their number must be the statement's.
    template <class... Values>
    void SetAll(const Values&... values) {
        CheckValueCount(sizeof...(Values));
        size_t marker = 0;
        (Set(marker++, values), ...);
    }

    // Runs the statement with the current values in its transaction. A
    // statement that gives rows opens them for Fetch (closing the rows of the
    // last run); a server error throws VSimpleException with the server's words.
    // The transaction follows the statement's kind: a SELECT leaves its
    // changed flag as it was; COMMIT and ROLLBACK end it as Commit and
    // Rollback do (their RETAIN forms keep it open, unchanged); anything else
    // marks it changed. A run after the transaction ended throws "Нет
    // активной транзакции." with the text.
    void Execute();
    // Whether Execute counts its time in the query statistics, as the direct
    // queries do, and logs the text at its first run (a statement of a loop
    // does not fill the log with a line a row); on unless turned off.
    void SetTimed(bool timed) { timed_ = timed; }
    // The next row of the last Execute: false when there is none left. A
    // statement that gives one row without a cursor (EXECUTE PROCEDURE,
    // INSERT ... RETURNING) gives it once.
    bool Fetch();
    // Execute, then every row to the handler, as a direct query gives them.
    void ExecuteInto(VIBDataHandler& handler);
    // How many records the last execution read, inserted, updated and deleted.
    VIBRecordCounts GetRecordCounts() const;
    // A SELECT: its rows come through a cursor.
    bool IsSelect() const;

    // Columns of the current row, by position from 0; a position without a
    // column throws std::out_of_range. NULL reads as 0, 0.0 or an empty text.
    size_t GetColumnCount() const;
    // The alias the server gives the column.
    std::string GetColumnName(size_t column) const;
    bool IsNull(size_t column) const;
    // Exact numbers have their scale applied, rounded half away from zero;
    // a value out of the 32-bit range throws VSimpleException.
    std::int32_t GetInt32(size_t column) const;
    std::int64_t GetInt64(size_t column) const;
    double GetDouble(size_t column) const;
    // CHAR values lose their blank padding; text blobs are read whole.
    std::string GetText(size_t column) const;
    std::wstring GetWText(size_t column) const;
    std::tm GetTm(size_t column) const;
    // The column's value as the row handlers see it.
    VIBValue GetValue(size_t column) const;
    // A BLOB column's content, read in the statement's transaction.
    VIBBlob GetBlob(size_t column) const;

    const std::string& GetQuery() const { return sql_; }
    std::uint32_t GetHandle() const { return statement_; }
    // The statement and its current values, for error texts and the log.
    std::wstring Describe() const;

private:
    struct Param {
        std::vector<char> data;
        std::int16_t indicator = -1;
        // As the server described the marker.
        std::int16_t describedType = 0;
        std::int16_t describedScale = 0;
        std::int16_t describedSubtype = 0;
        std::int16_t describedLength = 0;
    };

    void Prepare();
    void CheckValueCount(size_t count) const;
    // The marker's variable, coerced to this type and length, with room for the value.
    char* Coerce(size_t marker, std::int16_t type, std::int16_t scale, size_t bytes, std::int16_t length);
    // The described column, checked to exist.
    size_t CheckColumn(size_t column) const;
    void CloseCursor();
    // A server's truncation error caused by a text longer than its marker's
    // column, at the run or the first fetch, thrown again in words a user
    // reads; nothing for other errors.
    void ThrowTooLongText(const VException& e) const;

    std::shared_ptr<VIBDatabase> database_;
    VIBTransaction* transaction_;
    std::string sql_;
    std::uint32_t statement_ = 0;
    int type_ = 0;
    std::vector<char> in_;
    std::vector<char> out_;
    std::vector<Param> params_;
    std::vector<std::vector<char>> columns_;
    std::vector<std::int16_t> indicators_;
    bool timed_ = true;
    bool traced_ = false;
    // The text as the statistics and the log take it.
    std::wstring wideSql_;
    bool cursorOpen_ = false;
    // A row that came with the execution itself, not yet handed out.
    bool rowPending_ = false;
    bool hasRow_ = false;
};
