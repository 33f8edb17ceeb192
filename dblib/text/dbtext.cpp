#include "dblib/text/dbtext.h"

#include <algorithm>
#include <cwchar>
#include <optional>

#include <unicode/uchar.h>
#include <unicode/unorm2.h>

#include "baselib/text.h"

namespace {

thread_local VDbTextChanges* innermost = nullptr;

bool IsMark(wchar_t c) { return (U_GET_GC_MASK(UChar32(c)) & U_GC_M_MASK) != 0; }

// The text normalised (NFC or NFD); the text as it is should the normaliser fail.
std::wstring Normalized(const UNormalizer2* (*instance)(UErrorCode*), const std::wstring& text) {
    UErrorCode error = U_ZERO_ERROR;
    const UNormalizer2* form = instance(&error);
    if (U_FAILURE(error)) return text;
    const std::u16string units = WStringToUTF16(text);
    // A decomposition takes at most 18 units for one (Unicode's stability
    // guarantee), more than any composition.
    std::u16string result(units.size() * 18 + 1, u'\0');
    const int32_t length =
        unorm2_normalize(form, units.data(), int32_t(units.size()), result.data(), int32_t(result.size()), &error);
    if (U_FAILURE(error)) return text;
    result.resize(size_t(length));
    return UTF16ToWString(result);
}

std::wstring Composed(const std::wstring& text) { return Normalized(unorm2_getNFCInstance, text); }

// The letter of the code page that a composed character it lacks keeps: the
// character decomposed, its marks left out from the last until the rest
// composes into one character the code page has (ѝ keeps и); none for a
// character that is no such letter with marks.
std::optional<char> KeptLetter(wchar_t c) {
    std::wstring decomposed = Normalized(unorm2_getNFDInstance, std::wstring(1, c));
    while (decomposed.size() > 1 && IsMark(decomposed.back())) {
        decomposed.pop_back();
        const std::wstring letter = Composed(decomposed);
        if (letter.size() != 1) continue;
        const std::string byte = WStringToCP1251(letter);
        if (byte[0] != '?') return byte[0];
    }
    return std::nullopt;
}

struct Converted {
    std::string bytes;
    bool altered = false;
    // The characters the code page lacks, each once.
    std::wstring lacked;
};

Converted Convert(const std::wstring& text) {
    Converted out;
    out.bytes = WStringToCP1251(text);
    // A text all of Windows-1251 is composed already.
    bool whole = true;
    for (size_t i = 0; i < text.size() && whole; ++i) whole = out.bytes[i] != '?' || text[i] == L'?';
    if (whole) return out;
    const std::wstring composed = Composed(text);
    const std::string bytes = WStringToCP1251(composed);
    out.bytes.clear();
    for (size_t i = 0; i < composed.size(); ++i) {
        if (bytes[i] != '?' || composed[i] == L'?') {
            out.bytes += bytes[i];
            continue;
        }
        out.altered = true;
        if (out.lacked.find(composed[i]) == std::wstring::npos) out.lacked += composed[i];
        if (IsMark(composed[i])) continue;
        out.bytes += KeptLetter(composed[i]).value_or('?');
    }
    return out;
}

// "U+0301, U+65E5".
std::wstring CodePoints(const std::wstring& characters) {
    std::wstring text;
    for (const wchar_t c : characters) {
        wchar_t code[16];
        std::swprintf(code, 16, L"U+%04X", unsigned(c));
        text += (text.empty() ? L"" : L", ") + std::wstring(code);
    }
    return text;
}

// Why a converted text is altered.
std::wstring Lacking(const Converted& converted) {
    return L"в кодировке базы данных нет знаков " + CodePoints(converted.lacked);
}

}  // namespace

std::wstring DbTextToWString(const std::string& bytes) { return CP1251ToWString(bytes, L'?'); }

void ComposeText(std::wstring& text) {
    // A text of characters below U+0300 and of the basic Cyrillic letters
    // alone is composed already: none of them is a mark or composes with the
    // character before it.
    if (std::all_of(text.begin(), text.end(), [](wchar_t c) { return c < 0x300 || (c >= 0x400 && c < 0x460); }))
        return;
    UErrorCode error = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&error);
    if (U_FAILURE(error)) return;
    const std::u16string units = WStringToUTF16(text);
    if (unorm2_isNormalized(nfc, units.data(), int32_t(units.size()), &error) || U_FAILURE(error)) return;
    text = Composed(text);
}

std::string WStringToDbText(const std::wstring& text) {
    Converted converted = Convert(text);
    if (converted.altered) NoteDbTextChange(text, DbTextToWString(converted.bytes), Lacking(converted));
    return std::move(converted.bytes);
}

std::string WStringToDbTextQuietly(const std::wstring& text) { return Convert(text).bytes; }

std::wstring StoredDbText(const std::wstring& text) { return DbTextToWString(Convert(text).bytes); }

bool DbTextAlters(const std::wstring& text) { return Convert(text).altered; }

std::optional<std::wstring> AlteredKeyText(const std::wstring& field, const std::wstring& key) {
    const Converted converted = Convert(key);
    if (!converted.altered) return std::nullopt;
    return L"Поле «" + field + L"»: значение «" + key + L"» не записано: в базе данных оно стало бы «" +
           DbTextToWString(converted.bytes) + L"», " + Lacking(converted);
}

std::string WStringToDbKey(const std::wstring& key, const std::wstring& field) {
    Converted converted = Convert(key);
    if (converted.altered)
        throw VAlteredKey(*AlteredKeyText(field, key), __FILE__, __LINE__);
    return std::move(converted.bytes);
}

std::string DbTextForServer(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) == 0x98) c = '?';
    return text;
}

VDbTextChanges::VDbTextChanges(Sink sink) : sink_(std::move(sink)), outer_(innermost) { innermost = this; }

VDbTextChanges::~VDbTextChanges() {
    if (innermost == this) {
        innermost = outer_;
        return;
    }
    for (VDbTextChanges* scope = innermost; scope; scope = scope->outer_)
        if (scope->outer_ == this) {
            scope->outer_ = outer_;
            return;
        }
}

void NoteDbTextChange(const std::wstring& given, const std::wstring& stored, const std::wstring& why) {
    VDbTextChanges* scope = innermost;
    if (!scope || scope->telling_ || !scope->told_.insert(given).second) return;
    scope->telling_ = true;
    try {
        scope->sink_(given, stored, why);
    } catch (...) {
        scope->telling_ = false;
        throw;
    }
    scope->telling_ = false;
}

std::wstring DbTextChangeText(const std::wstring& given, const std::wstring& stored, const std::wstring& why) {
    return L"Значение «" + given + L"» записано как «" + stored + L"»: " + why + L".";
}

std::wstring TextStart(const std::wstring& text, size_t shown) {
    return text.size() <= shown ? text : text.substr(0, shown) + L"…";
}

std::wstring TooLongValueText(const std::wstring& field, const std::wstring& value, size_t length, size_t limit) {
    return L"Поле «" + field + L"»: значение «" + TextStart(value) + L"» длиннее допустимого: " +
           std::to_wstring(length) + L" знаков при допустимых " + std::to_wstring(limit);
}

VTooLongValue::VTooLongValue(const std::wstring& message, const std::wstring& field, const std::wstring& value,
                             size_t limit, const char* source, int line, size_t marker)
    : VSimpleException(message, TooLongValueText(field, value, value.size(), limit), source, line),
      value_(value),
      length_(value.size()),
      limit_(limit),
      marker_(marker) {}
