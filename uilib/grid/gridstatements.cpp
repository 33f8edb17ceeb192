/*
 * Fills SQL templates by cutting them into pieces with SplitSqlText and building a new text and
 * value list side by side. Markers are matched to values by position, so wherever a "?" is added
 * its value is pushed in the same step, the template's own values included. FillRowStatement
 * resolves placeholders by column number or name, FillLookupQuery resolves numbered fields. What
 * cannot be resolved is copied unchanged, and the scan goes on behind a replaced placeholder in
 * the source, never through the inserted text.
 */
#include "uilib/grid/gridstatements.h"

#include <wx/string.h>

#include <cstring>
#include <optional>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "dblib/dblib.h"

// The three statements must agree on the savepoint name. The extern declarations in the header
// make these constants visible to other sources; a const at namespace level would otherwise stay
// local.
const char* const GRID_SAVEPOINT = "SAVEPOINT VDBGRID_ROW";
const char* const GRID_RELEASE_SAVEPOINT = "RELEASE SAVEPOINT VDBGRID_ROW ONLY";
const char* const GRID_ROLLBACK_TO_SAVEPOINT = "ROLLBACK TO SAVEPOINT VDBGRID_ROW";

namespace {

// Both marks have the same length, which FillRowStatement relies on when it cuts either one off
// with the size of NewMark.
const std::wstring NewMark = L"$NEW_";
const std::wstring OldMark = L"$OLD_";

// "#n" as the whole rest of a placeholder: the digit run without leading
// zeros.
std::optional<size_t> NumberedColumn(const std::wstring& rest) {
    // Ten characters are the "#" and at most nine digits, so the number always fits what stoul
    // returns.
    if (rest.size() < 2 || rest.size() > 10 || rest[0] != L'#') return std::nullopt;
    // "#0" passes as column 0, while "#07" is refused.
    if (rest.size() > 2 && rest[1] == L'0') return std::nullopt;
    for (size_t i = 1; i < rest.size(); ++i)
        if (!IsDigit(rest[i])) return std::nullopt;
    return size_t(std::stoul(rest.substr(1)));
}

std::optional<size_t> NamedColumn(const std::wstring& rest, const std::vector<std::wstring>& names) {
    // The position in names is the result column; of two equal names the first wins.
    for (size_t column = 0; column < names.size(); ++column)
        if (!names[column].empty() && names[column] == rest) return column;
    return std::nullopt;
}

// The longest column name at the position of a plain text.
std::optional<std::pair<size_t, size_t>> NameAt(const std::wstring& s, size_t at,
                                                const std::vector<std::wstring>& names) {
    std::optional<std::pair<size_t, size_t>> best;
    for (size_t column = 0; column < names.size(); ++column) {
        const std::wstring& name = names[column];
        // A shorter match must not win: with columns T.NO and T.NOTE, the text T.NOTE has to give
        // the second. Empty names would match anywhere and are passed over.
        if (name.empty() || (best && name.size() <= best->second)) continue;
        if (s.compare(at, name.size(), name) == 0) best = std::make_pair(column, name.size());
    }
    return best;
}

// Whether the literal at the position is compared with another literal
// ('$OLD_#2'=''): its marker would take that literal's type (CHAR(0)) and
// refuse every longer text, so it goes as a text of its own.
bool ComparedWithLiteral(const std::vector<VSqlPiece>& pieces, size_t at) {
    auto isOperator = [](const VSqlPiece& piece) {
        const wxString op = wxString(piece.raw).Trim(true).Trim(false);
        return piece.kind == VSqlPiece::Plain && (op == L"=" || op == L"<>" || op == L"!=");
    };
    // The operator must be all that stands between the two literals, apart from white space; the
    // literal may be on either side of it.
    if (at + 2 < pieces.size() && isOperator(pieces[at + 1]) && pieces[at + 2].kind == VSqlPiece::Literal) return true;
    return at >= 2 && isOperator(pieces[at - 1]) && pieces[at - 2].kind == VSqlPiece::Literal;
}

const std::wstring* TextOf(const std::vector<std::wstring>* list, size_t column) {
    // Null covers both a list that was not given and a column beyond its end; the caller then
    // leaves the placeholder as it is. The pointer goes into the caller's list, so nothing is
    // copied.
    return list && column < list->size() ? &(*list)[column] : nullptr;
}

// Takes the next of the template's own values for one of its markers.
class VMarkerValues {
public:
    explicit VMarkerValues(const std::vector<VSqlValue>& values) : values_(values) {}
    void Take(VBoundSql& out) {
        out.text += L'?';
        // When the values run out a default one is added, so that the markers and values stay
        // equal in number.
        out.values.push_back(next_ < values_.size() ? values_[next_] : VSqlValue());
        ++next_;
    }

private:
    const std::vector<VSqlValue>& values_;
    size_t next_ = 0;
};

// The text with each "%" and digit run that names a field replaced by that
// field's text; whether any did.
bool PutFields(const std::wstring& text, const std::vector<std::wstring>& fields, std::wstring& out) {
    bool any = false;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == L'%' && i + 1 < text.size() && IsDigit(text[i + 1])) {
            size_t end = i + 1;
            while (end < text.size() && IsDigit(text[end])) ++end;
            const std::wstring digits = text.substr(i + 1, end - i - 1);
            // More than nine digits could overflow stoul, so such a number is set just past the
            // fields and its text is kept. The whole digit run counts: "%12" is field 12, never
            // field 1 followed by a 2.
            const size_t field = digits.size() > 9 ? fields.size() : size_t(std::stoul(digits));
            if (field < fields.size()) {
                out += fields[field];
                any = true;
            } else {
                out.append(text, i, end - i);
            }
            i = end;
            continue;
        }
        out += text[i++];
    }
    return any;
}

}  // namespace

VBoundSql FillRowStatement(const VBoundSql& statement, const VRowStatementTexts& texts) {
    // The names are compared exactly, so they are upper-cased once here for both the quoted and
    // the bare form.
    std::vector<std::wstring> names;
    if (texts.names)
        for (const auto& name : *texts.names) names.push_back(wxString(name).Upper().ToStdWstring());

    VBoundSql out;
    out.text.reserve(statement.text.size());
    VMarkerValues own(statement.values);
    const std::vector<VSqlPiece> pieces = SplitSqlText(statement.text);
    for (size_t at = 0; at < pieces.size(); ++at) {
        const VSqlPiece& piece = pieces[at];
        if (piece.kind == VSqlPiece::Marker) {
            own.Take(out);
            continue;
        }
        if (piece.kind == VSqlPiece::Literal) {
            const std::wstring& raw = piece.raw;
            // Position 1 skips the opening quote of the literal.
            const bool isNew = raw.compare(1, NewMark.size(), NewMark) == 0;
            const bool isOld = !isNew && raw.compare(1, OldMark.size(), OldMark) == 0;
            const std::vector<std::wstring>* list = isNew ? texts.newTexts : isOld ? texts.oldTexts : nullptr;
            // The size asks for two quotes, the mark and at least one character more. For
            // '$NEW_#3' it is 9, above 7, and the rest is the 2 characters from position 6, "#3".
            if (list && raw.size() > NewMark.size() + 2 && raw.back() == L'\'') {
                const std::wstring rest = raw.substr(1 + NewMark.size(), raw.size() - 2 - NewMark.size());
                std::optional<size_t> column = NumberedColumn(rest);
                if (!column) column = NamedColumn(rest, names);
                if (const std::wstring* value = column ? TextOf(list, *column) : nullptr) {
                    out.text += ComparedWithLiteral(pieces, at) ? L"cast(? as varchar(32765))" : L"?";
                    if (isNew && value->empty())
                        out.values.emplace_back();
                    else
                        out.values.emplace_back(*value);
                    // A column that the statement names twice is recorded twice.
                    if (isNew && texts.filledNew) texts.filledNew->push_back(*column);
                    continue;
                }
            }
            out.text += raw;
            continue;
        }
        const std::wstring& s = piece.raw;
        size_t i = 0;
        while (i < s.size()) {
            // The unquoted form, filled only where asked for.
            if (texts.bareOld && texts.oldTexts && s.compare(i, OldMark.size(), OldMark) == 0) {
                // This at is a position in the text and hides the piece index of the outer loop.
                const size_t at = i + OldMark.size();
                if (const auto found = NameAt(s, at, names)) {
                    if (const std::wstring* value = TextOf(texts.oldTexts, found->first)) {
                        // The throw abandons the whole statement, so the caller gets no
                        // half-filled text.
                        if (!IsSqlNumber(*value))
                            throw V_SIMPLE_EXCEPTION(L"Значение без кавычек должно быть числом.",
                                                     names[found->first] + L": " + *value);
                        out.text += L'?';
                        out.values.push_back(SqlNumberValue(*value));
                        // Goes on behind the mark and the name: for $OLD_T.ID at 0 the name starts
                        // at 5 and is 4 long, so the scan resumes at 9.
                        i = at + found->second;
                        continue;
                    }
                }
            }
            out.text += s[i++];
        }
    }
    return out;
}

VBoundSql FillLookupQuery(const VBoundSql& query, const std::vector<std::wstring>& fields) {
    VBoundSql out;
    out.text.reserve(query.text.size());
    VMarkerValues own(query.values);
    for (const VSqlPiece& piece : SplitSqlText(query.text)) {
        if (piece.kind == VSqlPiece::Marker) {
            own.Take(out);
        } else if (piece.kind == VSqlPiece::Literal) {
            std::wstring value;
            // The names are looked up in the literal's value, not its raw text. With "abc" as
            // field 1, '%1%' becomes a marker with the value "abc%". If no name resolves, the raw
            // literal is copied and the value dropped.
            if (PutFields(piece.value, fields, value)) {
                out.text += L'?';
                out.values.emplace_back(std::move(value));
            } else {
                out.text += piece.raw;
            }
        } else {
            // A field outside literals: a marker of its own.
            const std::wstring& s = piece.raw;
            size_t i = 0;
            while (i < s.size()) {
                size_t end = i + 1;
                if (s[i] == L'%' && end < s.size() && IsDigit(s[end])) {
                    while (end < s.size() && IsDigit(s[end])) ++end;
                    std::wstring value;
                    // Only the one "%" and its digits are passed, so the result is true exactly
                    // when that field exists.
                    if (PutFields(s.substr(i, end - i), fields, value)) {
                        out.text += L'?';
                        out.values.emplace_back(std::move(value));
                    } else {
                        out.text.append(s, i, end - i);
                    }
                    i = end;
                    continue;
                }
                out.text += s[i++];
            }
        }
    }
    return out;
}

VSqlTexts GridStatementTexts() {
    VSqlTexts texts;
    for (const char* text : {GRID_SAVEPOINT, GRID_RELEASE_SAVEPOINT, GRID_ROLLBACK_TO_SAVEPOINT})
        texts.push_back({"grid row savepoint", std::wstring(text, text + std::strlen(text))});
    return texts;
}
