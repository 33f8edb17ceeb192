/*
 * Keeps SQL text and its values side by side, so that the n-th "?" belongs to the n-th value.
 * Joining pieces appends both parts together, which is what keeps that pairing; Bind then hands
 * the values to a statement, and Inline walks the same text and list to write a readable copy.
 */
#include "implib/common/boundsql.h"

#include <locale>
#include <sstream>

#include "dblib/dblib.h"

VNarrowBoundSql& VNarrowBoundSql::operator+=(const std::string& text) {
    text_ += text;
    return *this;
}

VNarrowBoundSql& VNarrowBoundSql::operator+=(const VNarrowBoundSql& other) {
    text_ += other.text_;
    values_.insert(values_.end(), other.values_.begin(), other.values_.end());
    return *this;
}

VNarrowBoundSql& VNarrowBoundSql::Add(const std::string& text, Value value) {
    text_ += text;
    values_.push_back(std::move(value));
    return *this;
}

// Results can be chained: three values bound from `first` = 0 fill markers 0, 1 and 2 and give 3,
// the `first` of the next piece.
size_t VNarrowBoundSql::Bind(VIBSqlStatement& statement, size_t first) const {
    for (const Value& value : values_) {
        if (const auto* whole = std::get_if<std::int64_t>(&value))
            statement.SetInt64(first, *whole);
        else if (const auto* fraction = std::get_if<double>(&value))
            statement.SetDouble(first, *fraction);
        else
            statement.SetText(first, std::get<std::string>(value));
        ++first;
    }
    return first;
}

std::string VNarrowBoundSql::ValueText(const Value& value) {
    if (const auto* whole = std::get_if<std::int64_t>(&value)) return std::to_string(*whole);
    if (const auto* fraction = std::get_if<double>(&value)) {
        std::ostringstream text;
        // The classic locale keeps the decimal point whatever the global locale is. The stream's
        // default precision writes 1234567.5 as 1.23457e+06.
        text.imbue(std::locale::classic());
        text << *fraction;
        return text.str();
    }
    return std::get<std::string>(value);
}

std::string VNarrowBoundSql::Inline() const {
    std::string text;
    text.reserve(text_.size() + 16 * values_.size());
    size_t next = 0;
    for (char c : text_) {
        // Once the values run out, a further "?" is copied as it is. Only text_ is scanned, so a
        // "?" inside an inserted value uses up no other value.
        if (c != '?' || next >= values_.size()) {
            text += c;
            continue;
        }
        const Value& value = values_[next++];
        text += std::holds_alternative<std::string>(value) ? SqlTextLiteral(std::get<std::string>(value))
                                                           : ValueText(value);
    }
    return text;
}
