/*
 * Collects the columns of one row and builds its insert statement in two forms: with the values
 * written into the SQL, or with the literals as parameters. Each setter goes through Store, where
 * the first value of a column wins and a repeat returns false. Placeholder columns are the
 * caller's own markers and come first in the text.
 */
#include "implib/insertrow.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "dblib/dbtext.h"
#include "dblib/sqltext.h"

void VInsertRow::Reset(const std::string& table) {
    placeholders_.clear();
    parameters_.clear();
    values_.clear();
    table_ = table;
}

// Looks at both kinds of columns, so a setter cannot add a value for a column that already stands
// as a placeholder.
bool VInsertRow::HasColumn(const std::string& column) const {
    return values_.count(column) != 0 ||
           std::find(placeholders_.begin(), placeholders_.end(), column) != placeholders_.end();
}

// The parentheses keep an expression together as one value. A literal is kept twice: 12 gives the
// SQL "(12)" and the bare text "12" for binding.
bool VInsertRow::Store(const std::string& column, std::string sql, bool literal, std::string text) {
    if (HasColumn(column)) return false;
    Value& value = values_[column];
    value.sql.reserve(sql.size() + 2);
    value.sql += '(';
    value.sql += sql;
    value.sql += ')';
    value.literal = literal;
    value.text = std::move(text);
    return true;
}

bool VInsertRow::SetExpression(const std::string& column, const std::string& sql) {
    return Store(column, sql, false, std::string());
}

bool VInsertRow::SetValueText(const std::string& column, const std::string& sql) {
    return Store(column, sql, false, std::string());
}

bool VInsertRow::SetString(const std::string& column, const std::string& text) {
    if (HasColumn(column)) return false;
    return Store(column, SqlTextLiteral(text), true, text);
}

bool VInsertRow::SetWString(const std::string& column, const std::wstring& text) {
    if (HasColumn(column)) return false;
    return SetString(column, WStringToDbText(text));
}

bool VInsertRow::SetInt64(const std::string& column, std::int64_t value) {
    if (HasColumn(column)) return false;
    std::string text = std::to_string(value);
    return Store(column, text, true, text);
}

// A column already set returns false before the range check, so its second value does not throw,
// however large.
bool VInsertRow::SetDouble(const std::string& column, double value, int decimals) {
    if (HasColumn(column)) return false;
    // Written as a negation so that NaN, which fails every comparison, is refused too.
    if (!(std::fabs(value) <= 1e30))
        throw VSimpleException(L"Слишком большое значение", L"Значение поля " + StringToWString(column) +
                                                                L" таблицы " + StringToWString(table_) +
                                                                L" превышает по модулю 1E30");
    // The longest text has a sign, 31 digits, a point and 20 decimals, 53 characters in all, so
    // the conversion cannot run out of room.
    char buffer[80];
    // The decimal sign is a point in any locale: 1.5 with two decimals gives "1.50".
    const auto result =
        std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, std::clamp(decimals, 0, 20));
    std::string text(buffer, result.ptr);
    return Store(column, text, true, text);
}

bool VInsertRow::SetDate(const std::string& column, const VTime& date, bool dateOnly) {
    if (HasColumn(column)) return false;
    return SetWString(column, dateOnly ? date.DateWString() : date.DateTimeWString());
}

std::string VInsertRow::Build(bool bound) const {
    std::string columns, values;
    for (const std::string& column : placeholders_) {
        if (!columns.empty()) {
            columns += ", ";
            values += ", ";
        }
        columns += column;
        values += '?';
    }
    for (const auto& [column, value] : values_) {
        if (!columns.empty()) {
            columns += ", ";
            values += ", ";
        }
        columns += column;
        if (bound && value.literal)
            values += '?';
        else
            values += value.sql;
    }
    return "insert into " + table_ + " (" + columns + ") values (" + values + ");";
}

std::string VInsertRow::BuildInsertSql() const { return Build(false); }

// Empty when the row has placeholders: their markers would mix with those of the literals, for
// which alone GetBoundValues has texts.
std::string VInsertRow::BuildBoundInsertSql() const { return placeholders_.empty() ? Build(true) : std::string(); }

// Walks values_ as Build does, so the texts match the markers in order as long as no column is
// added in between.
std::vector<std::string> VInsertRow::GetBoundValues() const {
    std::vector<std::string> texts;
    for (const auto& entry : values_)
        if (entry.second.literal) texts.push_back(entry.second.text);
    return texts;
}
