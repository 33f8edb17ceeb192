#include "uilib/grid/gridstatements.h"

#include <wx/string.h>

#include <optional>

#include "baselib/exceptions.h"
#include "baselib/text.h"

namespace {

const std::wstring NewMark = L"'$NEW_";
const std::wstring OldMark = L"'$OLD_";

// A placeholder found at a position: its length and the column it names.
struct Found {
    size_t length = 0;
    size_t column = 0;
};

// "#n'" at the position: the digit run without leading zeros and the
// closing apostrophe.
std::optional<Found> NumberedAt(const std::wstring& s, size_t at) {
    if (at >= s.size() || s[at] != L'#') return std::nullopt;
    size_t end = at + 1;
    while (end < s.size() && IsDigit(s[end])) ++end;
    const size_t digits = end - at - 1;
    if (digits == 0 || digits > 9 || (digits > 1 && s[at + 1] == L'0')) return std::nullopt;
    if (end >= s.size() || s[end] != L'\'') return std::nullopt;
    return Found{end + 1 - at, size_t(std::stoul(s.substr(at + 1, digits)))};
}

// The longest column name at the position, followed by an apostrophe when
// the form is quoted.
std::optional<Found> NamedAt(const std::wstring& s, size_t at, const std::vector<std::wstring>& names, bool quoted) {
    std::optional<Found> best;
    for (size_t column = 0; column < names.size(); ++column) {
        const std::wstring& name = names[column];
        if (name.empty() || (best && name.size() + (quoted ? 1 : 0) <= best->length)) continue;
        if (s.compare(at, name.size(), name) != 0) continue;
        if (quoted && (at + name.size() >= s.size() || s[at + name.size()] != L'\'')) continue;
        best = Found{name.size() + (quoted ? 1 : 0), column};
    }
    return best;
}

std::wstring NewValue(const std::wstring& text) { return text.empty() ? L"NULL" : SqlTextLiteral(text); }

}  // namespace

std::wstring FillRowStatement(const std::wstring& s, const VRowStatementTexts& texts) {
    std::vector<std::wstring> names;
    if (texts.names)
        for (const auto& name : *texts.names) names.push_back(wxString(name).Upper().ToStdWstring());
    auto text = [](const std::vector<std::wstring>* list, size_t column) -> const std::wstring* {
        return list && column < list->size() ? &(*list)[column] : nullptr;
    };

    std::wstring out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const bool isNew = s.compare(i, NewMark.size(), NewMark) == 0;
        const bool isOld = !isNew && s.compare(i, OldMark.size(), OldMark) == 0;
        const std::vector<std::wstring>* list = isNew ? texts.newTexts : isOld ? texts.oldTexts : nullptr;
        if (list) {
            const size_t at = i + NewMark.size();
            std::optional<Found> found = NumberedAt(s, at);
            if (!found) found = NamedAt(s, at, names, true);
            if (found) {
                if (const std::wstring* value = text(list, found->column)) {
                    out += isNew ? NewValue(*value) : SqlTextLiteral(*value);
                    if (isNew && texts.filledNew) texts.filledNew->push_back(found->column);
                    i = at + found->length;
                    continue;
                }
            }
        }
        // The unquoted form: the apostrophe in front is not part of it.
        if (texts.bareOld && texts.oldTexts && s.compare(i, OldMark.size() - 1, OldMark.c_str() + 1) == 0) {
            const size_t at = i + OldMark.size() - 1;
            if (std::optional<Found> found = NamedAt(s, at, names, false)) {
                if (const std::wstring* value = text(texts.oldTexts, found->column)) {
                    if (!IsSqlNumber(*value))
                        throw V_SIMPLE_EXCEPTION(L"Значение без кавычек должно быть числом.",
                                                 names[found->column] + L": " + *value);
                    out += *value;
                    i = at + found->length;
                    continue;
                }
            }
        }
        out += s[i++];
    }
    return out;
}

std::wstring FillLookupQuery(const std::wstring& query, const std::vector<std::wstring>& fields) {
    std::wstring out;
    out.reserve(query.size());
    size_t i = 0;
    while (i < query.size()) {
        if (query[i] == L'%' && i + 1 < query.size() && IsDigit(query[i + 1])) {
            size_t end = i + 1;
            while (end < query.size() && IsDigit(query[end])) ++end;
            const std::wstring digits = query.substr(i + 1, end - i - 1);
            const size_t field = digits.size() > 9 ? fields.size() : size_t(std::stoul(digits));
            if (field < fields.size()) {
                out += DoubleApostrophes(fields[field]);
            } else {
                out.append(query, i, end - i);
            }
            i = end;
            continue;
        }
        out += query[i++];
    }
    return out;
}
