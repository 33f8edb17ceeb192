#include "baselib/text.h"

#include <iconv.h>
#include <locale.h>
#include <wctype.h>

#include <boost/lexical_cast.hpp>
#include <boost/nowide/convert.hpp>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <fstream>
#include <limits>
#include <locale>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/platform.h"

// ---------------------------------------------------------------------------
// Narrow text of the C run-time locale

std::string WStringToString(const std::wstring& text) {
    std::string result;
    result.reserve(text.size());
    char buffer[MB_LEN_MAX > 16 ? MB_LEN_MAX : 16];
    for (wchar_t c : text) {
        std::mbstate_t state{};
        size_t length = std::wcrtomb(buffer, c, &state);
        if (length == static_cast<size_t>(-1))
            result += '?';
        else
            result.append(buffer, length);
    }
    return result;
}

std::string WStringToString(const wchar_t* text) {
    return text ? WStringToString(std::wstring(text)) : std::string();
}

std::wstring StringToWString(const std::string& text) {
    std::wstring result;
    result.reserve(text.size());
    std::mbstate_t state{};
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        wchar_t c = 0;
        size_t length = std::mbrtowc(&c, p, left, &state);
        if (length == 0) break;                       // a zero byte ends the text
        if (length == static_cast<size_t>(-2)) break;  // incomplete sequence at the end
        if (length == static_cast<size_t>(-1)) {
            result += L'?';
            state = std::mbstate_t{};
            ++p;
            --left;
            continue;
        }
        result += c;
        p += length;
        left -= length;
    }
    return result;
}

std::wstring StringToWString(const char* text) {
    return text ? StringToWString(std::string(text)) : std::wstring();
}

// ---------------------------------------------------------------------------
// UTF-8

std::string WStringToUTF8(const std::wstring& text) {
    // Wide text may hold UTF-16 code units (pairs of surrogates, as text made on
    // a 16-bit platform has them): pairs become one character, a lone surrogate
    // becomes U+FFFD; everything else is taken as a code point.
    std::wstring points;
    points.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<std::uint32_t>(text[i]);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
            auto low = static_cast<std::uint32_t>(text[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                points += static_cast<wchar_t>(0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
            points += static_cast<wchar_t>(0xFFFD);
        else
            points += static_cast<wchar_t>(c);
    }
    return boost::nowide::narrow(points);
}

std::wstring UTF8ToWString(const std::string& text) { return boost::nowide::widen(text); }

std::wstring UTF8ToWString(const char* text) {
    return text ? UTF8ToWString(std::string(text)) : std::wstring();
}

// ---------------------------------------------------------------------------
// UTF-16

std::wstring UTF16ToWString(const std::u16string& text) {
    std::wstring result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const std::uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            result += static_cast<wchar_t>(0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else {
            result += static_cast<wchar_t>(c);
        }
    }
    return result;
}

std::u16string WStringToUTF16(const std::wstring& text) {
    std::u16string result;
    result.reserve(text.size());
    for (wchar_t ch : text) {
        auto c = static_cast<std::uint32_t>(ch);
        if (c > 0x10FFFF) c = 0xFFFD;
        if (c >= 0x10000) {
            c -= 0x10000;
            result += static_cast<char16_t>(0xD800 + (c >> 10));
            result += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            result += static_cast<char16_t>(c);
        }
    }
    return result;
}

// ---------------------------------------------------------------------------
// Windows-1251

namespace {

struct IconvHandle {
    iconv_t handle;
    explicit IconvHandle(iconv_t h) : handle(h) {}
    ~IconvHandle() {
        if (handle != reinterpret_cast<iconv_t>(-1)) iconv_close(handle);
    }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;
};

}  // namespace

std::wstring CP1251ToWString(const std::string& bytes) {
    IconvHandle converter(iconv_open("WCHAR_T", "CP1251"));
    if (converter.handle == reinterpret_cast<iconv_t>(-1))
        throw V_RUNTIME_ERROR(std::string("iconv_open error"));

    std::vector<char> input;
    std::vector<wchar_t> output;
    try {
        input.assign(bytes.size() + 1, 0);
        output.assign(bytes.size() + 1, 0);
    } catch (const std::bad_alloc&) {
        throw V_RUNTIME_ERROR(std::string("Bad allocation"));
    }
    std::memcpy(input.data(), bytes.data(), bytes.size());

    char* in = input.data();
    size_t in_left = input.size();
    char* out = reinterpret_cast<char*>(output.data());
    size_t out_left = output.size() * sizeof(wchar_t);
    while (in_left > 0) {
        if (iconv(converter.handle, &in, &in_left, &out, &out_left) == static_cast<size_t>(-1))
            throw V_RUNTIME_ERROR(std::string("iconv error"));
    }
    return std::wstring(output.data());
}

std::string WStringToCP1251(const std::wstring& text) {
    IconvHandle converter(iconv_open("CP1251", "WCHAR_T"));
    if (converter.handle == reinterpret_cast<iconv_t>(-1))
        throw V_RUNTIME_ERROR(std::string("iconv_open error"));
    std::string result;
    result.reserve(text.size());
    for (wchar_t c : text) {
        char* in = reinterpret_cast<char*>(&c);
        size_t in_left = sizeof(wchar_t);
        char buffer[8];
        char* out = buffer;
        size_t out_left = sizeof(buffer);
        if (iconv(converter.handle, &in, &in_left, &out, &out_left) == static_cast<size_t>(-1) ||
            out == buffer) {
            iconv(converter.handle, nullptr, nullptr, nullptr, nullptr);
            result += '?';
        } else {
            result.append(buffer, static_cast<size_t>(out - buffer));
        }
    }
    return result;
}

std::wstring StringToWStringAuto(const std::string& bytes) {
    return IsUTF8(bytes) ? UTF8ToWString(bytes) : CP1251ToWString(bytes);
}

// ---------------------------------------------------------------------------
// Small tests

bool IsUTF8(const std::string& bytes) {
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
        static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF)
        return true;
    size_t i = 0;
    while (i < bytes.size()) {
        auto c = static_cast<unsigned char>(bytes[i]);
        int trail;
        if (c < 0x80)
            trail = 0;
        else if ((c & 0xE0) == 0xC0)
            trail = 1;
        else if ((c & 0xF0) == 0xE0)
            trail = 2;
        else if ((c & 0xF8) == 0xF0)
            trail = 3;
        else
            return false;
        ++i;
        for (int k = 0; k < trail; ++k, ++i) {
            if (i >= bytes.size() || (static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80) return false;
        }
    }
    return true;
}

void RemoveUTF8BOM(std::string& bytes) {
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
        static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF)
        bytes.erase(0, 3);
}

bool IsLatinAlnum(const std::wstring& text) {
    for (wchar_t c : text) {
        bool ok = (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9');
        if (!ok) return false;
    }
    return true;
}

namespace {

// C.UTF-8 is built into the C library: its character classes cover Unicode
// whatever locale the process runs under.
locale_t CaseLocale() {
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    return locale;
}

// Without that locale: Latin, Latin-1 and Cyrillic letters.
wchar_t UpperCaseFallback(wchar_t c) {
    if ((c >= L'a' && c <= L'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x430 && c <= 0x44F))
        return wchar_t(c - 0x20);
    if (c >= 0x450 && c <= 0x45F) return wchar_t(c - 0x50);
    return c;
}

}  // namespace

wchar_t UpperCase(wchar_t c) {
    if (c < 0x80) return (c >= L'a' && c <= L'z') ? wchar_t(c - 0x20) : c;
    const locale_t locale = CaseLocale();
    return locale ? wchar_t(towupper_l(wint_t(c), locale)) : UpperCaseFallback(c);
}

std::wstring UpperCase(const std::wstring& text) {
    std::wstring result = text;
    for (wchar_t& c : result) c = UpperCase(c);
    return result;
}

bool EqualsIgnoringCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (UpperCase(a[i]) != UpperCase(b[i])) return false;
    return true;
}

std::wstring GetDecimalSeparator() { return platform::GetUserDecimalSeparator(); }

std::wstring GetListSeparator() { return GetDecimalSeparator() == L"," ? L";" : L","; }

// ---------------------------------------------------------------------------
// Number readers

double WStringToDouble(const std::wstring& text) {
    std::wstring copy = text;
    auto comma = copy.find(L',');
    if (comma != std::wstring::npos) copy[comma] = L'.';
    return boost::lexical_cast<double>(copy);
}

namespace {
const std::locale& UserLocale() {
    static const std::locale user = [] {
        try {
            return std::locale("");
        } catch (const std::exception&) {
            return std::locale::classic();
        }
    }();
    return user;
}
}  // namespace

int WStringToInt(const std::wstring& text) {
    std::wistringstream stream(text);
    stream.imbue(UserLocale());
    int value = 0;
    stream >> value;  // failure leaves 0; overflow gives the nearest limit
    return value;
}

// ---------------------------------------------------------------------------
// Wide text in narrow streams

std::ostream& operator<<(std::ostream& os, const std::wstring& text) { return os << WStringToString(text); }

std::ostream& operator<<(std::ostream& os, const wchar_t* text) { return os << WStringToString(text); }

// ---------------------------------------------------------------------------
// VUTF8Writer

VUTF8Writer::VUTF8Writer() = default;

void VUTF8Writer::Flush() {
    utf8_ += WStringToUTF8(str());
    str(std::wstring());
}

void VUTF8Writer::EndLines(int count) {
    for (int i = 0; i < count; ++i) *this << L'\n' << std::flush;
    Flush();
}

bool VUTF8Writer::Save(const std::wstring& path) {
    std::ofstream file(WStringToString(path), std::ios::binary | std::ios::trunc);
    if (!file) return false;
    // Written as text: every line feed reaches the disk as CR LF.
    std::string bytes = "\xEF\xBB\xBF";
    bytes.reserve(utf8_.size() + utf8_.size() / 16 + 3);
    for (char c : utf8_) {
        if (c == '\n') bytes += '\r';
        bytes += c;
    }
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    return static_cast<bool>(file);
}
