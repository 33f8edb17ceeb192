/*
 * Keeps an SQL text and its values in step from composing to binding and logging. Appending
 * extends the text and the values in the same order, so the n-th marker takes the n-th value, and
 * both ways of binding end in SetValue. Inline builds a readable text from the same pair, while
 * SplitSqlText works on a bare text and knows nothing of values.
 */
#include "dblib/statements/boundsql.h"

#include <charconv>
#include <cstdlib>
#include <locale>
#include <sstream>

#include "baselib/exceptions.h"
#include "dblib/statements/sqlstatement.h"
#include "dblib/text/dbtext.h"
#include "dblib/text/sqltext.h"

namespace {

void SetValue(VIBSqlStatement& statement, size_t marker, const VSqlValue& value) {
    std::visit(
        [&](const auto& v) {
            // The NULL alternative has no value to pass, so it is split off at compile time; the
            // others choose the overload of Set by their own type.
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::monostate>)
                statement.SetNull(marker);
            else
                statement.Set(marker, v);
        },
        value);
}

}  // namespace

VBoundSql::VBoundSql(const std::string& sql, std::vector<VSqlValue> bound)
    : text(DbTextToWString(sql)), values(std::move(bound)) {}

VBoundSql& VBoundSql::operator+=(const std::wstring& more) {
    text += more;
    return *this;
}

VBoundSql& VBoundSql::operator+=(const std::string& more) { return *this += DbTextToWString(more); }

VBoundSql& VBoundSql::operator+=(const VBoundSql& other) {
    text += other.text;
    values.insert(values.end(), other.values.begin(), other.values.end());
    return *this;
}

// The added text must hold exactly one "?". Nothing is counted here; a mismatch shows up only in
// BindSqlValues.
VBoundSql& VBoundSql::Add(const std::string& more, VSqlValue value) {
    *this += more;
    values.push_back(std::move(value));
    return *this;
}

// The returned marker lets several bound texts fill one statement in turn: three values from
// marker 2 on go to 2, 3 and 4, and 5 is returned.
size_t VBoundSql::Bind(VIBSqlStatement& statement, size_t first) const {
    for (const VSqlValue& value : values) SetValue(statement, first++, value);
    return first;
}

std::wstring VBoundSql::ValueText(const VSqlValue& value) {
    if (std::holds_alternative<std::monostate>(value)) return L"NULL";
    if (const auto* whole = std::get_if<std::int64_t>(&value)) return std::to_wstring(*whole);
    if (const auto* fraction = std::get_if<double>(&value)) {
        std::wostringstream text;
        // The classic locale keeps the point as decimal sign and leaves out digit grouping,
        // whatever the global locale is. The stream's default precision turns 1234.5678 into
        // 1234.57.
        text.imbue(std::locale::classic());
        text << *fraction;
        return text.str();
    }
    if (const auto* bytes = std::get_if<std::string>(&value)) return DbTextToWString(*bytes);
    return std::get<std::wstring>(value);
}

std::wstring VBoundSql::Inline() const {
    std::wstring written;
    written.reserve(text.size() + 16 * values.size());
    size_t next = 0;
    for (wchar_t c : text) {
        // Once the values run out, a further "?" is written as it stands. With the values 5 and
        // a'b, "X = ? AND Y = ?" becomes "X = 5 AND Y = 'a''b'".
        if (c != L'?' || next >= values.size()) {
            written += c;
            continue;
        }
        const VSqlValue& value = values[next++];
        const bool quoted = std::holds_alternative<std::wstring>(value) || std::holds_alternative<std::string>(value);
        written += quoted ? SqlTextLiteral(ValueText(value)) : ValueText(value);
    }
    return written;
}

void BindSqlValues(VIBSqlStatement& statement, const std::vector<VSqlValue>& values) {
    // The count is compared before the first value is set, so a mismatch leaves the statement's
    // bindings as they were. The description starts with both counts, such as "2 / 3".
    if (values.size() != statement.GetParamCount())
        throw V_SIMPLE_EXCEPTION(L"Число значений не совпадает с числом параметров запроса.",
                                 std::to_wstring(values.size()) + L" / " +
                                     std::to_wstring(statement.GetParamCount()) + L"\n" + statement.Describe());
    for (size_t marker = 0; marker < values.size(); ++marker) SetValue(statement, marker, values[marker]);
}

VSqlValue SqlNumberValue(const std::wstring& text) {
    const std::string narrow(text.begin(), text.end());
    // std::from_chars accepts a leading minus but no plus, so a plus is stepped over.
    const char* begin = narrow.data() + (!narrow.empty() && narrow[0] == '+' ? 1 : 0);
    const char* end = narrow.data() + narrow.size();
    if (narrow.find_first_of(".eE") == std::string::npos) {
        std::int64_t whole = 0;
        const auto [at, error] = std::from_chars(begin, end, whole);
        // The integer counts only if the whole text was read and it fits: "+42" gives the integer
        // 42, while 9223372036854775808, one beyond the 64-bit range, goes on to be read as a
        // double, as "1e3" does.
        if (error == std::errc() && at == end) return whole;
    }
    double number = 0;
    std::from_chars(begin, end, number);
    return number;
}

// The raw texts of the pieces, joined in order, give the input back. "a = 'it''s' AND b = ?"
// becomes plain "a = ", a literal with the value "it's", plain " AND b = " and a marker.
std::vector<VSqlPiece> SplitSqlText(const std::wstring& text) {
    std::vector<VSqlPiece> pieces;
    // Extends the last piece if it is plain and otherwise opens a new one, so two plain pieces
    // never stand side by side.
    auto plain = [&]() -> std::wstring& {
        if (pieces.empty() || pieces.back().kind != VSqlPiece::Plain) pieces.push_back({VSqlPiece::Plain, {}, {}});
        return pieces.back().raw;
    };
    size_t i = 0;
    while (i < text.size()) {
        const wchar_t c = text[i];
        if (c == L'\'') {
            VSqlPiece literal{VSqlPiece::Literal, L"'", {}};
            size_t at = i + 1;
            while (at < text.size()) {
                if (text[at] == L'\'') {
                    if (at + 1 < text.size() && text[at + 1] == L'\'') {
                        literal.value += L'\'';
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                literal.value += text[at++];
            }
            // For a literal that is never closed, the scan stops at the end of the text, and raw
            // then has no closing apostrophe.
            literal.raw = text.substr(i, at - i);
            pieces.push_back(std::move(literal));
            i = at;
        } else if (c == L'"') {
            // A quoted name: an apostrophe or "?" inside it is part of the name.
            const size_t close = text.find(L'"', i + 1);
            const size_t end = close == std::wstring::npos ? text.size() : close + 1;
            plain().append(text, i, end - i);
            i = end;
        } else if (c == L'?') {
            pieces.push_back({VSqlPiece::Marker, L"?", {}});
            ++i;
        } else {
            plain() += c;
            ++i;
        }
    }
    return pieces;
}
