/*
 * Refuses blank codes and names before the server does, using a fixed list of table columns and
 * their CHECK constraints. Both public functions combine the same two tests, a blank text and a
 * listed column, so they agree on what is missing. MissingValueRefusal also builds the clerk's
 * text: the field, the line, what was found there, and the sentence belonging to the constraint.
 */
#include "implib/common/requiredvalues.h"

#include <cwchar>
#include <iterator>

#include "baselib/text.h"
#include "dblib/dblib.h"
#include "implib/common/rowfate.h"

namespace {

struct RequiredColumn {
    const char* table;
    const char* column;
    // The CHECK that refuses the empty text; its sentence tells the clerk why.
    const wchar_t* constraint;
};

// Table and column must be spelled as CatalogueName returns them, or FindRequired will not match
// the entry.
const RequiredColumn kRequiredColumns[] = {
    {"ADM_ROAD", "CODE", L"RCODE_NOT_SPACE"},
    {"ADM_ROAD", "NAME", L"RNAME_NOT_SPACE"},
    {"ADM_DIRECTION", "CODE", L"DCODE_NOT_SPACE"},
    {"ADM_DIRECTION", "NAME", L"DNAME_NOT_SPACE"},
    {"ADM_WAY", "CODE", L"WCODE_NOT_SPACE"},
    {"ADM_NOD", "CODE", L"NCODE_NOT_SPACE"},
    {"ADM_NOD", "NAME", L"NNAME_NOT_SPACE"},
    {"ADM_DISTANTION", "CODE", L"DISTCODE_NOT_SPACE"},
    {"ADM_DISTANTION", "NAME", L"DISTNAME_NOT_SPACE"},
    {"ADM_PCHU", "CODE", L"PCHUCODE_NOT_SPACE"},
    {"ADM_PD", "CODE", L"PDCODE_NOT_SPACE"},
    {"ADM_PDB", "CODE", L"PDBCODE_NOT_SPACE"},
    {"ADM_STATION", "CODE", L"SCODE_NOT_SPACE"},
    {"ADM_STATION", "NAME", L"SNAME_NOT_SPACE"},
    {"KVLP_STATION", "NAME", L"KVLP_SNAME_NOT_SPACE"},
};

// The pointer leads into the static list, so it stays valid and nobody frees it; null means the
// column may be blank.
const RequiredColumn* FindRequired(const std::string& table, const std::string& column) {
    const std::string tableName = CatalogueName(table), columnName = CatalogueName(column);
    for (const RequiredColumn& required : kRequiredColumns)
        if (tableName == required.table && columnName == required.column) return &required;
    return nullptr;
}

// A blank text as the clerk reads it: plain spaces as they are, any other
// white space by its code point, since it shows as nothing.
std::wstring BlankValueText(const std::wstring& text) {
    if (text.find_first_not_of(L' ') == std::wstring::npos) return L"значение «" + text + L"» пусто.";
    std::wstring codes;
    for (const wchar_t c : text) {
        // Room for "U+", up to eight hexadecimal digits and the terminating zero.
        wchar_t code[16];
        // Once another kind of white space occurs, plain spaces are listed too: a space and a tab
        // give "U+0020 U+0009".
        std::swprintf(code, std::size(code), L"U+%04X", unsigned(c));
        codes += (codes.empty() ? L"" : L" ") + std::wstring(code);
    }
    return L"значение из одних пробельных знаков (" + codes + L") пусто.";
}

}  // namespace

bool IsMissingValue(const std::string& table, const std::string& column, const std::wstring& text) {
    return IsBlankText(text) && FindRequired(table, column);
}

std::optional<std::wstring> MissingValueRefusal(const std::string& table, const std::string& column,
                                                const std::wstring& text, const std::wstring& field,
                                                std::uint32_t line) {
    if (!IsBlankText(text)) return std::nullopt;
    const RequiredColumn* required = FindRequired(table, column);
    if (!required) return std::nullopt;
    std::wstring refusal = L"Поле «" + field + L"»";
    if (line > 0) refusal += L", строка " + std::to_wstring(line);
    refusal += text.empty() ? L": нет значения. " : L": " + BlankValueText(text) + L" ";
    return refusal + ConstraintSentence(required->constraint);
}
