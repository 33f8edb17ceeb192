#include "dblib/statements/boundsql.h"

#include <charconv>
#include <cstdlib>

#include "baselib/exceptions.h"
#include "dblib/statements/sqlstatement.h"

void BindSqlValues(VIBSqlStatement& statement, const std::vector<VSqlValue>& values) {
    if (values.size() != statement.GetParamCount())
        throw V_SIMPLE_EXCEPTION(L"Число значений не совпадает с числом параметров запроса.",
                                 std::to_wstring(values.size()) + L" / " +
                                     std::to_wstring(statement.GetParamCount()) + L"\n" + statement.Describe());
    for (size_t marker = 0; marker < values.size(); ++marker) {
        std::visit(
            [&](const auto& value) {
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, std::monostate>)
                    statement.SetNull(marker);
                else
                    statement.Set(marker, value);
            },
            values[marker]);
    }
}

VSqlValue SqlNumberValue(const std::wstring& text) {
    const std::string narrow(text.begin(), text.end());
    const char* begin = narrow.data() + (!narrow.empty() && narrow[0] == '+' ? 1 : 0);
    const char* end = narrow.data() + narrow.size();
    if (narrow.find_first_of(".eE") == std::string::npos) {
        std::int64_t whole = 0;
        const auto [at, error] = std::from_chars(begin, end, whole);
        if (error == std::errc() && at == end) return whole;
    }
    double number = 0;
    std::from_chars(begin, end, number);
    return number;
}

std::vector<VSqlPiece> SplitSqlText(const std::wstring& text) {
    std::vector<VSqlPiece> pieces;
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
