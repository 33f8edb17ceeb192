/*
 * Collects a row's columns in one packed, name-ordered buffer and turns them into SQL text and
 * marker values. The setters end in Store, which keeps the order and refuses a second value for a
 * name. Build, Bind, GetBoundValues and MarkerColumn all walk the buffer through ForEachColumn,
 * and that common order is what makes the n-th marker of the statement match the n-th value.
 * Expressions with values of their own live in bound_, and the buffer holds only their index.
 */
#include "implib/common/insertrow.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "dblib/dblib.h"

namespace {

// Lengths sit at arbitrary offsets after names and values, so they are copied with memcpy rather
// than read through a possibly misaligned pointer.
std::uint32_t ReadLength(const char* at) {
    std::uint32_t length;
    std::memcpy(&length, at, 4);
    return length;
}

void WriteLength(char* at, size_t length) {
    const auto value = std::uint32_t(length);
    std::memcpy(at, &value, 4);
}

}  // namespace

// Gives f each column and the offset where the next one starts, until f returns false. The views
// in Column point into columns_, so f must not change the buffer or keep them past a change to it.
template <class F>
void VInsertRow::ForEachColumn(F f) const {
    const char* at = columns_.data();
    const char* end = at + columns_.size();
    while (at < end) {
        const std::uint32_t nameLength = ReadLength(at);
        const std::string_view name(at + 4, nameLength);
        at += 4 + nameLength;
        const auto kind = Kind(*at++);
        const std::uint32_t valueLength = ReadLength(at);
        const std::string_view value(at + 4, valueLength);
        at += 4 + valueLength;
        if (!f(Column{name, kind, value}, size_t(at - columns_.data()))) return;
    }
}

void VInsertRow::Reset(const std::string& table) {
    // The buffer and bound_ must be emptied together, because Bound columns refer to bound_ by
    // index.
    columns_.clear();
    bound_.clear();
    table_ = table;
}

bool VInsertRow::HasColumn(const std::string& column) const {
    bool found = false;
    ForEachColumn([&](const Column& stored, size_t) {
        found = stored.name == column;
        return !found;
    });
    return found;
}

bool VInsertRow::Store(const std::string& column, const std::string& value, Kind kind) {
    // Going first to this check is what makes the first value win.
    if (HasColumn(column)) return false;
    // Before the first column with a greater name.
    size_t position = columns_.size(), start = 0;
    // The start of the current column is the end of the previous one, so start trails the walk by
    // one column. With A and C stored, B stops at C and takes C's offset; with no greater name the
    // position stays at the end.
    ForEachColumn([&](const Column& stored, size_t next) {
        if (stored.name > column) {
            position = start;
            return false;
        }
        start = next;
        return true;
    });
    if (columns_.capacity() < 192) columns_.reserve(192);
    // The 9 bytes are two lengths of 4 and the kind: "ID" with the value "7" takes 4 + 2 + 1 + 4 +
    // 1 = 12.
    columns_.insert(position, 9 + column.size() + value.size(), '\0');
    char* at = columns_.data() + position;
    WriteLength(at, column.size());
    std::memcpy(at + 4, column.data(), column.size());
    at += 4 + column.size();
    *at++ = char(kind);
    WriteLength(at, value.size());
    std::memcpy(at + 4, value.data(), value.size());
    return true;
}

bool VInsertRow::SetExpression(const std::string& column, const std::string& sql) {
    return Store(column, sql, Kind::Expression);
}

bool VInsertRow::SetValueText(const std::string& column, const std::string& sql) {
    return Store(column, sql, Kind::Expression);
}

bool VInsertRow::SetBoundExpression(const std::string& column, VBoundSql sql) {
    // Checked before the push, so that a refused column leaves no unused entry in bound_.
    if (HasColumn(column)) return false;
    bound_.push_back(std::move(sql));
    // The index follows the order of the calls, not the order of the columns; it stays valid
    // because bound_ only grows until Reset.
    return Store(column, std::to_string(bound_.size() - 1), Kind::Bound);
}

bool VInsertRow::SetLookup(const std::string& column, const std::string& sql, std::int64_t number) {
    return SetBoundExpression(column, VBoundSql(sql, {number}));
}

bool VInsertRow::SetString(const std::string& column, const std::string& text) {
    return Store(column, text, Kind::Text);
}

bool VInsertRow::SetWString(const std::string& column, const std::wstring& text) {
    if (HasColumn(column)) return false;
    return Store(column, WStringToDbText(text), Kind::Text);
}

bool VInsertRow::SetInt64(const std::string& column, std::int64_t value) {
    if (HasColumn(column)) return false;
    return Store(column, std::to_string(value), Kind::Integer);
}

bool VInsertRow::SetDouble(const std::string& column, double value, int decimals) {
    // A column that already has a value returns false here even when the new number is out of
    // range, so nothing is thrown for it.
    if (HasColumn(column)) return false;
    // Written as a negated "<=" so that a NaN, which fails every comparison, is refused too.
    if (!(std::fabs(value) <= 1e30))
        throw VSimpleException(L"Слишком большое значение", L"Значение поля " + StringToWString(column) + L" таблицы " +
                                                                StringToWString(table_) + L" превышает по модулю 1E30");
    // Large enough for the longest result: a sign, 31 digits for 1E30, the point and 20 decimals
    // make 53 characters. to_chars ignores the locale, and 2.5 with 3 decimals gives "2.500".
    char buffer[80];
    const auto result =
        std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, std::clamp(decimals, 0, 20));
    return Store(column, std::string(buffer, result.ptr), Kind::Decimal);
}

bool VInsertRow::SetDate(const std::string& column, const VTime& date, bool dateOnly) {
    if (HasColumn(column)) return false;
    return SetWString(column, dateOnly ? date.DateWString() : date.DateTimeWString());
}

const VBoundSql& VInsertRow::BoundAt(std::string_view index) const {
    size_t at = 0;
    std::from_chars(index.data(), index.data() + index.size(), at);
    return bound_.at(at);
}

// With bound set, an integer A and an expression B give "insert into T (A, B) values (?, (select
// ...));". Without it every value is written out. This text depends on the values only through
// their expressions when bound, so rows of the same shape get the same text.
std::string VInsertRow::Build(bool bound) const {
    std::string columns, values;
    columns.reserve(256);
    values.reserve(256);
    ForEachColumn([&](const Column& column, size_t) {
        if (!columns.empty()) {
            columns += ", ";
            values += ", ";
        }
        columns += column.name;
        if (bound && column.kind != Kind::Expression && column.kind != Kind::Bound) {
            values += '?';
            return true;
        }
        // A subquery used as a value needs parentheses; plain values get them as well, harmlessly.
        values += '(';
        if (column.kind == Kind::Bound)
            values += WStringToDbTextQuietly(bound ? BoundAt(column.value).text : BoundAt(column.value).Inline());
        else if (column.kind == Kind::Text)
            values += SqlTextLiteral(std::string(column.value));
        else
            values += column.value;
        values += ')';
        return true;
    });
    return "insert into " + table_ + " (" + columns + ") values (" + values + ");";
}

std::string VInsertRow::BuildInsertSql() const { return Build(false); }

std::string VInsertRow::BuildBoundInsertSql() const { return Build(true); }

// Must consume markers exactly as Build(true) writes them: one for a plain value, as many as a
// bound expression takes, none for a plain expression. An SQL text given to SetExpression must
// therefore hold no "?" of its own.
void VInsertRow::Bind(VIBSqlStatement& statement) const {
    size_t marker = 0;
    ForEachColumn([&](const Column& column, size_t) {
        if (column.kind == Kind::Integer) {
            std::int64_t value = 0;
            std::from_chars(column.value.data(), column.value.data() + column.value.size(), value);
            statement.SetInt64(marker++, value);
        } else if (column.kind == Kind::Bound) {
            // The expression's Bind returns the number of the next free marker.
            marker = BoundAt(column.value).Bind(statement, marker);
        } else if (column.kind != Kind::Expression) {
            statement.SetText(marker++, std::string(column.value));
        }
        return true;
    });
}

std::string VInsertRow::MarkerColumn(size_t marker) const {
    std::string found;
    size_t first = 0;
    ForEachColumn([&](const Column& column, size_t) {
        const size_t count = column.kind == Kind::Bound        ? BoundAt(column.value).values.size()
                             : column.kind == Kind::Expression ? 0
                                                               : 1;
        // first is the number of markers before this column. With an integer A, a bound B of two
        // values and a text C, marker 2 is passed by A (2 < 1 fails) and found in B (2 < 1 + 2).
        if (marker < first + count) {
            found = std::string(column.name);
            return false;
        }
        first += count;
        return true;
    });
    return found;
}

std::vector<std::string> VInsertRow::GetBoundValues() const {
    std::vector<std::string> texts;
    ForEachColumn([&](const Column& column, size_t) {
        if (column.kind == Kind::Bound) {
            // One text for each marker of the expression, so the list's positions stay equal to
            // the marker numbers.
            for (const VSqlValue& value : BoundAt(column.value).values)
                texts.push_back(WStringToDbTextQuietly(VBoundSql::ValueText(value)));
        } else if (column.kind != Kind::Expression) {
            texts.emplace_back(column.value);
        }
        return true;
    });
    return texts;
}
