/*
 * Turns Firebird status vectors into readable text and recognises row conflicts in them. A
 * conflict is tested first and gives a fixed sentence; for other errors the client's message lines
 * are decoded, joined, and searched for constraint names to replace. The number of the competing
 * transaction is read from the same vector, but only once it is known to be a conflict.
 */
#include "dblib/client/errortexts.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

#include "baselib/text.h"
#include "dblib/client/ibapi.h"

const wchar_t* const LOCK_CONFLICT_TEXT =
    L"Эту запись сейчас изменяет другой пользователь. Попробуйте ещё раз немного позже.";
const wchar_t* const ROW_CHANGED_TEXT =
    L"Эту запись изменил и сохранил другой пользователь после того, как она была прочитана.";

namespace {

// Letters outside a-z pass unchanged, so matching does not depend on the process's locale.
wchar_t UpperAscii(wchar_t c) { return (c >= L'a' && c <= L'z') ? wchar_t(c - L'a' + L'A') : c; }

// Position of the name in the text from `from` on, ignoring letter case.
size_t FindNoCase(const std::wstring& text, const std::wstring& name, size_t from) {
    // An empty name would match at every position, and the replacing loop would then never end.
    if (name.empty() || text.size() < name.size()) return std::wstring::npos;
    for (size_t i = from; i + name.size() <= text.size(); ++i) {
        size_t k = 0;
        while (k < name.size() && UpperAscii(text[i + k]) == UpperAscii(name[k])) ++k;
        if (k == name.size()) return i;
    }
    return std::wstring::npos;
}

// UTF-8 when the bytes are well-formed UTF-8, otherwise Windows-1251; a byte
// that neither decodes becomes "?".
std::wstring DecodeServerLine(const std::string& line) {
    // The line is decoded whole first. Only when that throws is it taken byte by byte, so that one
    // bad byte costs a single "?" and not the line.
    try {
        return StringToWStringAuto(line);
    } catch (...) {
    }
    std::wstring result;
    for (char c : line) {
        try {
            result += CP1251ToWString(std::string(1, c));
        } catch (...) {
            result += L'?';
        }
    }
    return result;
}

// Holds pointers to the entries of the shared table, which must therefore stay in place once
// built. Longest first matters when one name begins another: with AB before AB_C, the text AB_C
// would become the message of AB followed by "_C".
const std::vector<const ConstraintMap::value_type*>& LongestFirst() {
    static const std::vector<const ConstraintMap::value_type*> order = [] {
        std::vector<const ConstraintMap::value_type*> v;
        for (const auto& entry : ConstraintMessages()) v.push_back(&entry);
        std::stable_sort(v.begin(), v.end(),
                         [](auto a, auto b) { return a->first.size() > b->first.size(); });
        return v;
    }();
    return order;
}

}  // namespace

std::wstring ReplaceConstraintNames(const std::wstring& text) {
    std::wstring result = text;
    for (const auto* entry : LongestFirst()) {
        size_t pos = FindNoCase(result, entry->first, 0);
        while (pos != std::wstring::npos) {
            result.replace(pos, entry->first.size(), entry->second);
            // The search goes on behind the inserted message, so a message that contains its own
            // name is not replaced again and again.
            pos = FindNoCase(result, entry->first, pos + entry->second.size());
        }
    }
    return result;
}

bool IsLockConflictCode(std::intptr_t code) {
    return code == isc_lock_conflict || code == isc_lock_timeout || code == isc_update_conflict ||
           code == isc_deadlock;
}

bool IsLockConflict(const std::intptr_t* status) {
    if (!status || !ibapi::Failed(status)) return false;
    // The whole vector is searched, as the conflict code may follow a more general one. The kind
    // is checked too, because a plain number argument could equal a code.
    return ibapi::AnyStatusItem(
        status, [](ISC_STATUS kind, ISC_STATUS code) { return kind == isc_arg_gds && IsLockConflictCode(code); });
}

std::optional<std::int64_t> ConcurrentTransaction(const std::intptr_t* status) {
    if (!IsLockConflict(status)) return std::nullopt;
    // The item after the code is its number, as a number or as decimal text.
    bool named = false;
    std::optional<std::int64_t> number;
    ibapi::AnyStatusItem(status, [&](ISC_STATUS kind, ISC_STATUS value) {
        // Until the code is found the walk continues; the very next item is then examined and ends
        // it, whether or not it held a number.
        if (!named) {
            named = kind == isc_arg_gds && value == isc_concurrent_transaction;
            return false;
        }
        if (kind == isc_arg_number) number = std::int64_t(value);
        const char* text = kind == isc_arg_string ? reinterpret_cast<const char*>(value) : nullptr;
        if (text) {
            std::int64_t parsed = 0;
            const char* end = text + std::strlen(text);
            const auto [stop, error] = std::from_chars(text, end, parsed);
            // The text must be a positive number to its last character: "1234" gives 1234, while
            // "12a" and "0" give none.
            if (error == std::errc() && stop == end && parsed > 0) number = parsed;
        }
        return true;
    });
    return number;
}

std::wstring StatusToWString(const std::intptr_t* status) {
    if (IsLockConflict(status)) return LOCK_CONFLICT_TEXT;
    std::wstring result;
    if (status && ibapi::Failed(status)) {
        const ISC_STATUS* cursor = status;
        std::vector<char> buffer(4096, 0);
        // fb_interpret writes one line per call and advances cursor, a copy of the pointer, until
        // it returns 0.
        while (fb_interpret(buffer.data(), static_cast<unsigned>(buffer.size()), &cursor) != 0) {
            // Guarantees a terminator for the string built next, even if a line fills the buffer.
            buffer.back() = 0;
            result += DecodeServerLine(std::string(buffer.data()));
            result += L' ';
        }
    } else {
        // Reached for a null vector as well as for one without an error.
        result = L"Success!";
    }
    return ReplaceConstraintNames(result);
}

std::string StatusToText(const std::intptr_t* status) { return WStringToCP1251(StatusToWString(status)); }
