#pragma once
// One row to insert, collected column by column before it is written: the
// target table, the SQL text of each column's value and a description for
// the log. The first value given for a column wins.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "baselib/vtime.h"
#include "dblib/value.h"

class VInsertRow {
public:
    VInsertRow() = default;

    // Drops every column and value and sets the table; the description stays.
    void Reset(const std::string& table);
    const std::string& GetTable() const { return table_; }
    // Exact, case-sensitive.
    bool HasColumn(const std::string& column) const;

    // Each setter stores "(" + the value's SQL text + ")" and returns true, or
    // returns false and changes nothing when the column already has a value.
    // An SQL expression as it is (a subquery, a number checked by the caller).
    bool SetExpression(const std::string& column, const std::string& sql);
    bool SetValueText(const std::string& column, const std::string& sql);
    // A text literal (database text) with its apostrophes doubled.
    bool SetString(const std::string& column, const std::string& text);
    // The same, converted to database text first ("?" for what Windows-1251 lacks).
    bool SetWString(const std::string& column, const std::wstring& text);
    bool SetInt64(const std::string& column, std::int64_t value);
    // Fixed-point with the given number of decimals ("." as separator).
    // Throws VSimpleException "Слишком большое значение" for a value beyond
    // 1E30 in magnitude or not a number at all.
    bool SetDouble(const std::string& column, double value, int decimals);
    // The text literal of "%04i-%02i-%02i", with " %02i:%02i:%02i" unless date only.
    bool SetDate(const std::string& column, const VTime& date, bool dateOnly);

    // "insert into T (columns) values (values);" with the columns in
    // ascending byte order and every value written out.
    std::string BuildInsertSql() const;
    // The same statement with each literal value (texts, numbers, dates) as a
    // "?" marker, the expressions written out; empty for a row with
    // placeholder columns. GetBoundValues gives the markers' values in order,
    // as texts the server converts to the columns' types as it converts the
    // literals of BuildInsertSql.
    std::string BuildBoundInsertSql() const;
    std::vector<std::string> GetBoundValues() const;

    const std::wstring& GetDescription() const { return description_; }
    void SetDescription(const std::wstring& description) { description_ = description; }
    // The values of the placeholder columns, bound in order; the passport
    // import sets none.
    std::vector<VIBValue>& GetParameters() { return parameters_; }

private:
    enum class Kind : char { Expression, Text, Number };
    // One column of columns_.
    struct Column {
        std::string_view name;
        Kind kind;
        std::string_view value;  // the expression, the unquoted text or the number
    };
    // Calls f for every column in order.
    template <class F>
    void ForEachColumn(F f) const;
    bool Store(const std::string& column, const std::string& value, Kind kind);
    std::string Build(bool bound) const;

    std::string table_;
    std::vector<std::string> placeholders_;
    std::vector<VIBValue> parameters_;
    // The columns in ascending byte order of their names, packed one after
    // the other into one text (a row holds a handful of short values, and a
    // run holds many rows): the name's length (4 bytes), the name, the kind
    // (1 byte), the value's length (4 bytes), the value.
    std::string columns_;
    std::wstring description_;
};
