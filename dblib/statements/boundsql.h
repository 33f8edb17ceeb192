#pragma once
// An SQL text with "?" markers and the values that go into them, in order:
// the form in which the grids and the report queries hand on every text that
// holds a value, so that no key, cell or report value ever becomes SQL.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

class VIBSqlStatement;

// NULL, a text, or a number.
using VSqlValue = std::variant<std::monostate, std::wstring, std::int64_t, double>;

struct VBoundSql {
    VBoundSql() = default;
    VBoundSql(std::wstring sql, std::vector<VSqlValue> bound = {}) : text(std::move(sql)), values(std::move(bound)) {}
    VBoundSql(const wchar_t* sql) : text(sql) {}

    bool empty() const { return text.empty(); }
    bool operator==(const VBoundSql&) const = default;

    std::wstring text;
    std::vector<VSqlValue> values;
};

// Binds the values to the statement's markers in order. A count that differs
// from the statement's markers throws VSimpleException.
void BindSqlValues(VIBSqlStatement& statement, const std::vector<VSqlValue>& values);

// A text that IsSqlNumber accepts as the number it stands for: an integer
// when it has neither point nor exponent and fits 64 bits, else a double.
VSqlValue SqlNumberValue(const std::wstring& text);

// A piece of an SQL text as the server reads it: plain text (double-quoted
// names included), a literal in apostrophes, or a "?" marker.
struct VSqlPiece {
    enum Kind { Plain, Literal, Marker };
    Kind kind = Plain;
    // The piece as written; a literal with its apostrophes.
    std::wstring raw;
    // A literal's value: between the apostrophes, with '' read as one.
    std::wstring value;
};

// The text cut into pieces, left to right; an apostrophe that is never
// closed makes the rest one literal.
std::vector<VSqlPiece> SplitSqlText(const std::wstring& text);

