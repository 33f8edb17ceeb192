// SQL scripts: splitting at terminators and running statement by statement.
#include "dblib/scripts/script.h"

#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "dblib/client/ibapi.h"
#include "dblib/connection/database.h"
#include "dblib/text/dbtext.h"

namespace {

const wchar_t* const ScriptError = L"Ошибка в сценарии SQL.";

// A fixed set of blanks, independent of the locale; other Unicode spaces count as text.
bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\f' || c == L'\v'; }

bool IsWordChar(wchar_t c) {
    return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_' ||
           c == L'$';
}

std::wstring Trim(const std::wstring& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsSpace(text[begin])) ++begin;
    while (end > begin && IsSpace(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// At most the first 200 characters, for error descriptions.
std::wstring Excerpt(const std::wstring& text) {
    // Trimmed before cutting, so leading blanks do not use up the 200 characters.
    const std::wstring trimmed = Trim(text);
    return trimmed.size() <= 200 ? trimmed : trimmed.substr(0, 200) + L"...";
}

[[noreturn]] void Refuse(const std::wstring& what, const std::wstring& where) {
    throw V_SIMPLE_EXCEPTION(ScriptError, what + L": " + Excerpt(where));
}

wchar_t ClosingDelimiter(wchar_t open) {
    switch (open) {
        case L'(': return L')';
        case L'{': return L'}';
        case L'[': return L']';
        case L'<': return L'>';
        // Any other character closes itself, as in q'!text!'.
        default: return open;
    }
}

// End (one past the closing quote) of the literal that starts at i, or npos.
size_t LiteralEnd(const std::wstring& s, size_t i) {
    const size_t n = s.size();
    // In the q form a quote alone does not end the literal, only the closing delimiter followed by
    // a quote. For q'{a;b}' starting at 0 the pair is found at 6 and 7 and the result is 8.
    if ((s[i] == L'q' || s[i] == L'Q') && i + 2 < n && s[i + 1] == L'\'' && (i == 0 || !IsWordChar(s[i - 1]))) {
        const wchar_t close = ClosingDelimiter(s[i + 2]);
        for (size_t k = i + 3; k + 1 < n; ++k)
            if (s[k] == close && s[k + 1] == L'\'') return k + 2;
        return std::wstring::npos;
    }
    const wchar_t quote = s[i];
    // In the plain form a doubled quote is stepped over: for 'it''s' starting at 0 the quotes at 3
    // and 4 are skipped, the one at 6 closes and the result is 7.
    size_t k = i + 1;
    while (true) {
        k = s.find(quote, k);
        if (k == std::wstring::npos) return k;
        if (k + 1 < n && s[k + 1] == quote) {
            k += 2;  // a doubled quote belongs to the literal
            continue;
        }
        return k + 1;
    }
}

bool StartsLiteral(const std::wstring& s, size_t i) {
    if (s[i] == L'\'' || s[i] == L'"') return true;
    // A q that follows a word character is the end of a name, not a literal. LiteralEnd tests the
    // same condition and the two must agree, or it would search for the next q as the closing
    // quote.
    return (s[i] == L'q' || s[i] == L'Q') && i + 2 < s.size() && s[i + 1] == L'\'' &&
           (i == 0 || !IsWordChar(s[i - 1]));
}

const std::wregex& SetTermPattern() {
    // TERM must be followed by a blank or the end of the text, so a longer word such as TERMINAL
    // does not match. The pattern is compiled once and shared.
    static const std::wregex pattern(L"^\\s*set\\s+term(\\s+|$)", std::regex::ECMAScript | std::regex::icase);
    return pattern;
}

}  // namespace

bool IsStructureStatement(const std::wstring& statement) {
    // Only the first two blank-separated words decide. Comments must already be removed, as
    // SplitScript does, or a leading one would be taken for the first word.
    std::wistringstream words(statement);
    std::wstring first, second;
    words >> first >> second;
    auto upper = [](std::wstring w) {
        for (wchar_t& c : w)
            if (c >= L'a' && c <= L'z') c = wchar_t(c - L'a' + L'A');
        return w;
    };
    first = upper(first);
    second = upper(second);
    static const wchar_t* const starts[] = {L"CREATE", L"ALTER", L"RECREATE", L"DROP",
                                            L"DECLARE", L"COMMENT", L"GRANT", L"REVOKE"};
    for (const wchar_t* start : starts)
        if (first == start) return true;
    // Of the SET statements just these two count; SET TRANSACTION, for example, does not.
    return first == L"SET" && (second == L"GENERATOR" || second == L"STATISTICS");
}

// Makes one pass over the text, collecting the statement in current. Literals are tested first,
// then comments, then the terminator, so "--" or ";" inside quotes stays part of the statement.
std::vector<VScriptStatement> SplitScript(const std::wstring& s) {
    std::vector<VScriptStatement> statements;
    std::wstring terminator = L";";
    std::wstring current;
    const size_t n = s.size();
    size_t i = 0;
    while (i < n) {
        if (StartsLiteral(s, i)) {
            const size_t end = LiteralEnd(s, i);
            if (end == std::wstring::npos) Refuse(L"строка не закрыта", s.substr(i));
            current.append(s, i, end - i);
            i = end;
            continue;
        }
        if (s.compare(i, 2, L"--") == 0) {
            // The line end stays, so the words on both sides never join.
            i = s.find_first_of(L"\r\n", i);
            // A comment on the last line may have no line end; the scan then stops at the end of
            // the text.
            if (i == std::wstring::npos) i = n;
            continue;
        }
        if (s.compare(i, 2, L"/*") == 0) {
            const size_t end = s.find(L"*/", i + 2);
            if (end == std::wstring::npos) Refuse(L"комментарий не закрыт", s.substr(i));
            i = end + 2;
            if (!current.empty() && !IsSpace(current.back()) && i < n && !IsSpace(s[i])) current += L' ';
            continue;
        }
        // The terminator may have several characters and is compared exactly, letter case
        // included.
        if (s.compare(i, terminator.size(), terminator) == 0) {
            i += terminator.size();
            std::wsmatch match;
            // With ";" in force, "SET TERM ^ ;" arrives here as "SET TERM ^ ". The match covers 9
            // characters and the trimmed rest, "^", becomes the terminator; "SET TERM ; ^" later
            // restores ";".
            if (std::regex_search(current, match, SetTermPattern(), std::regex_constants::match_continuous)) {
                const std::wstring next = Trim(current.substr(size_t(match.length(0))));
                if (next.empty()) Refuse(L"пустой терминатор", current);
                terminator = next;
            } else if (!Trim(current).empty()) {
                // An empty statement (";;") is skipped, as isql skips it.
                statements.push_back({current, IsStructureStatement(current)});
            }
            current.clear();
            continue;
        }
        current += s[i++];
    }
    // Text left over here has no terminator in force after it, often a sign that a SET TERM was
    // not set back.
    if (!Trim(current).empty()) Refuse(L"нет терминатора \"" + terminator + L"\" после текста", current);
    return statements;
}

std::wstring ReadScriptFile(const char* path) {
    if (!path) throw DB_NULL_POINTER();
    const std::wstring name = StringToWString(path);
    std::ifstream file(path, std::ios::binary);
    std::string bytes;
    bool read = file.is_open();
    try {
        if (read) bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    } catch (const std::exception&) {
        read = false;  // a folder opens but cannot be read
    }
    if (!read || file.bad()) throw V_RUNTIME_ERROR(L"Не удалось открыть файл (" + name + L")");
    // Text mode: CR LF is one line feed.
    std::string text;
    text.reserve(bytes.size());
    // A CR goes only when an LF follows; a lone CR is kept.
    for (size_t i = 0; i < bytes.size(); ++i)
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) text += bytes[i];
    // The byte-order mark is itself valid UTF-8, so the check can precede its removal.
    if (!IsUTF8(text)) throw V_RUNTIME_ERROR(L"Требуется файл SQL в UTF-8 (" + name + L")");
    RemoveUTF8BOM(text);
    return StringToWStringAuto(text);
}

void VIBDatabase::ExecuteScriptFile(VIBTransaction& transaction, const char* path, bool stopOnError,
                                    VScriptCommits commits) {
    ExecuteScript(transaction, ReadScriptFile(path), stopOnError, commits);
}

void VIBDatabase::ExecuteScript(VIBTransaction& transaction, const std::wstring& script, bool stopOnError,
                                VScriptCommits commits) {
    for (const VScriptStatement& statement : SplitScript(script)) {
        const std::string sql = WStringToDbText(statement.text);
        // Noted beforehand, so that a transaction ended by this statement can be told from one
        // that was not active at all.
        const bool active = transaction.IsActive();
        try {
            ExecuteImmediate(transaction, sql.c_str());
        } catch (const VException&) {
            if (stopOnError) throw;
            // The failed statement is logged and the next one runs; continue also skips the commit
            // below. Exceptions not derived from VException leave the loop even when stopOnError
            // is false.
            VLogStream(1) << GetErrorWText();
            continue;
        }
        // A fresh transaction has nothing to commit, so the retaining commit is only the other
        // branch.
        if (active && !transaction.IsActive()) {
            // The script's own COMMIT or ROLLBACK ended the transaction: the
            // rest runs in a fresh one, which the caller ends as usual.
            transaction = StartTransaction();
        } else if (statement.ddl && commits == VScriptCommits::AfterStructureStatements) {
            // Later statements may use what this one made: the server sees new
            // objects only after a commit.
            CommitRetaining(transaction);
        }
    }
}
