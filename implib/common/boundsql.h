#pragma once
// A piece of SQL whose "?" markers come with their values, in order: the
// text is the program's own, the values go to the server only through the
// markers. Pieces join with their values, and a whole statement is prepared
// once for its text and run with the values of each piece of that text.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

class VIBSqlStatement;

class VNarrowBoundSql {
public:
    // A whole number, a number with a fraction, a text (database text).
    using Value = std::variant<std::int64_t, double, std::string>;

    VNarrowBoundSql() = default;
    explicit VNarrowBoundSql(std::string text, std::vector<Value> values = {})
        : text_(std::move(text)), values_(std::move(values)) {}

    const std::string& GetText() const { return text_; }
    const std::vector<Value>& GetValues() const { return values_; }

    // Text of the program's own (keywords, identifiers), no marker.
    VNarrowBoundSql& operator+=(const std::string& text);
    VNarrowBoundSql& operator+=(const char* text) { return *this += std::string(text); }
    VNarrowBoundSql& operator+=(const VNarrowBoundSql& other);
    // Text with one marker and its value.
    VNarrowBoundSql& Add(const std::string& text, Value value);

    // Binds the values to the statement's markers from `first` on; gives the
    // marker after the last. Whole numbers go as integers, fractions as
    // doubles, texts as texts that the server converts to the markers' types.
    size_t Bind(VIBSqlStatement& statement, size_t first = 0) const;
    // The text with each value in place of its marker, as the log shows a
    // statement: numbers as they are (fractions with up to six significant
    // digits), texts quoted with their apostrophes doubled.
    std::string Inline() const;
    // A value as Inline writes it, a text without its quotes.
    static std::string ValueText(const Value& value);

    bool operator==(const VNarrowBoundSql& other) const = default;

private:
    std::string text_;
    std::vector<Value> values_;
};

inline VNarrowBoundSql operator+(VNarrowBoundSql left, const VNarrowBoundSql& right) { return left += right; }
inline VNarrowBoundSql operator+(VNarrowBoundSql left, const std::string& right) { return left += right; }
inline VNarrowBoundSql operator+(VNarrowBoundSql left, const char* right) { return left += right; }
