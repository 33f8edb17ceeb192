#pragma once
// One row to insert, collected column by column before it is written: the
// target table, each column's value (a text, a number or an SQL expression of
// the program's own) and a description for the log. The first value given
// for a column wins. The values reach the server only through markers.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "baselib/vtime.h"
#include "dblib/dblib.h"

class VIBSqlStatement;

class VInsertRow {
public:
    VInsertRow() = default;

    // Drops every column and value and sets the table; the description stays.
    void Reset(const std::string& table);
    const std::string& GetTable() const { return table_; }
    // Exact, case-sensitive.
    bool HasColumn(const std::string& column) const;

    // Each setter stores the value and returns true, or returns false and
    // changes nothing when the column already has a value.
    // An SQL expression as it is (a subquery, a number checked by the caller).
    bool SetExpression(const std::string& column, const std::string& sql);
    bool SetValueText(const std::string& column, const std::string& sql);
    // An SQL expression of the program's own whose markers take the values:
    // Bind gives them in marker order, BuildInsertSql writes them in place.
    bool SetBoundExpression(const std::string& column, VBoundSql sql);
    // A look-up with one marker for the number: "select id from T where C = ?".
    bool SetLookup(const std::string& column, const std::string& sql, std::int64_t number);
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
    // ascending byte order and every value written out (the values of a
    // bound expression in place of its markers), as the log shows a failed
    // row.
    std::string BuildInsertSql() const;
    // The statement the row runs as: each value (texts, numbers, dates) a
    // "?" marker, the expressions written out with their own markers. Bind
    // gives the markers their values in order: whole numbers as numbers, the
    // rest as texts that the server converts to the columns' types as it
    // converts the literals of BuildInsertSql; a bound expression's values
    // as VBoundSql::Bind gives them.
    std::string BuildBoundInsertSql() const;
    void Bind(VIBSqlStatement& statement) const;
    // The markers' values as texts, in order.
    std::vector<std::string> GetBoundValues() const;
    // The column whose value (or expression) holds the marker, counted from 0
    // as Bind counts; empty beyond the last.
    std::string MarkerColumn(size_t marker) const;

    const std::wstring& GetDescription() const { return description_; }
    void SetDescription(const std::wstring& description) { description_ = description; }

private:
    enum class Kind : char { Expression, Text, Integer, Decimal, Bound };
    // One column of columns_.
    struct Column {
        std::string_view name;
        Kind kind;
        std::string_view value;  // the expression, the unquoted text, the number's text or the bound index
    };
    // Calls f for every column in order.
    template <class F>
    void ForEachColumn(F f) const;
    bool Store(const std::string& column, const std::string& value, Kind kind);
    std::string Build(bool bound) const;
    const VBoundSql& BoundAt(std::string_view index) const;

    std::string table_;
    // The columns in ascending byte order of their names, packed one after
    // the other into one text (a row holds a handful of short values, and a
    // run holds many rows): the name's length (4 bytes), the name, the kind
    // (1 byte), the value's length (4 bytes), the value.
    std::string columns_;
    // The bound expressions, by the index a Bound column holds as its value.
    std::vector<VBoundSql> bound_;
    std::wstring description_;
};
