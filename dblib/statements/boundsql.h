#pragma once
// An SQL text with "?" markers and the values that go into them, in order:
// the form in which the grids, the report queries and the imports hand on
// every text that holds a value, so that no key, cell, report value or
// imported value ever becomes SQL.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

class VIBSqlStatement;

// NULL, a text, a number, or a text already in the database's encoding,
// whose bytes go to the server as they are.
using VSqlValue = std::variant<std::monostate, std::wstring, std::int64_t, double, std::string>;

struct VBoundSql {
    VBoundSql() = default;
    VBoundSql(std::wstring sql, std::vector<VSqlValue> bound = {}) : text(std::move(sql)), values(std::move(bound)) {}
    VBoundSql(const wchar_t* sql) : text(sql) {}
    // A text in the database's encoding.
    explicit VBoundSql(const std::string& sql, std::vector<VSqlValue> bound = {});
    explicit VBoundSql(const char* sql) : VBoundSql(std::string(sql)) {}

    bool empty() const { return text.empty(); }
    bool operator==(const VBoundSql&) const = default;

    // Text of the program's own (keywords, names), no marker; a narrow text
    // is in the database's encoding.
    VBoundSql& operator+=(const std::wstring& more);
    VBoundSql& operator+=(const std::string& more);
    VBoundSql& operator+=(const char* more) { return *this += std::string(more); }
    VBoundSql& operator+=(const VBoundSql& other);
    // Text with one marker and its value.
    VBoundSql& Add(const std::string& more, VSqlValue value);

    // Binds the values to the statement's markers from `first` on, whatever
    // markers the statement has beyond them; gives the marker after the last.
    size_t Bind(VIBSqlStatement& statement, size_t first = 0) const;
    // The text with each value in place of its marker, as the log shows a
    // statement: numbers as they are (fractions with up to six significant
    // digits), texts quoted with their apostrophes doubled, NULL as "NULL".
    std::wstring Inline() const;
    // A value as Inline writes it, a text without its quotes.
    static std::wstring ValueText(const VSqlValue& value);

    std::wstring text;
    std::vector<VSqlValue> values;
};

// Binds the values to the statement's markers in order. A count that differs
// from the statement's markers throws VSimpleException.
void BindSqlValues(VIBSqlStatement& statement, const std::vector<VSqlValue>& values);

inline VBoundSql operator+(VBoundSql left, const VBoundSql& right) { return left += right; }
inline VBoundSql operator+(VBoundSql left, const std::string& right) { return left += right; }
inline VBoundSql operator+(VBoundSql left, const char* right) { return left += right; }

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

