/*
 * Converts text between wide strings and the bytes of the run-time locale, UTF-8, UTF-16 and
 * Windows-1251, and adds text tests, case folding, number readers and a writer for UTF-8 files.
 * Most conversions put a substitute character in place of bad input, while the strict Windows-1251
 * reader and WStringToDouble throw. The narrow conversions follow the process locale; UTF-8,
 * Windows-1251 and case folding do not. VUTF8Writer collects wide text in its stream, Flush turns
 * it into bytes, and Save writes just those bytes, so Flush or EndLines has to come before Save.
 */
#include "baselib/text.h"

#include <iconv.h>
#include <locale.h>
#include <wctype.h>

#include <boost/lexical_cast.hpp>
#include <boost/nowide/replacement.hpp>
#include <boost/nowide/utf/utf.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdint>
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
#include "baselib/utf16units.h"

// ---------------------------------------------------------------------------
// Narrow text of the C run-time locale

std::string WStringToString(const std::wstring& text) {
    std::string result;
    result.reserve(text.size());
    char buffer[MB_LEN_MAX > 16 ? MB_LEN_MAX : 16];
    for (wchar_t c : text) {
        // A fresh state for each character: after a failed conversion the state is unspecified and
        // must not reach the next one.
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
    // A null pointer counts as empty text, since std::wstring cannot be built from one.
    return text ? WStringToString(std::wstring(text)) : std::string();
}

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be local to this file.
const std::wstring kNoText;

std::wstring StringToWString(const std::string& text) {
    std::wstring result;
    result.reserve(text.size());
    // One state serves the whole text, because in a stateful encoding the meaning of later bytes
    // depends on earlier ones.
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
            // The state is unspecified after an encoding error, so it starts anew. Skipping a
            // single byte lets decoding resume at the earliest possible character.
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

void AppendUTF8(std::string& out, std::wstring_view text) {
    // Wide text may hold UTF-16 code units (pairs of surrogates, as text made on
    // a 16-bit platform has them): pairs become one character, a lone surrogate
    // or a value beyond U+10FFFF becomes U+FFFD; everything else is taken as a
    // code point. The bytes gather in a small buffer, appended when full.
    char buffer[256];
    size_t n = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // A character takes at most four bytes, so room for four is made before each one; with 256
        // bytes the buffer is emptied once n reaches 253.
        if (n > sizeof(buffer) - 4) {
            out.append(buffer, n);
            n = 0;
        }
        auto c = static_cast<std::uint32_t>(text[i]);
        if (c < 0x80) {
            buffer[n++] = char(c);
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
            auto low = static_cast<std::uint32_t>(text[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Each half carries ten bits: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 =
                // U+1F600. The extra step of i skips the low half.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
        // The lead byte holds the length mark and the highest bits, each later byte six more.
        // U+0416 gives 0xC0 | 0x10 = 0xD0, then 0x80 | 0x16 = 0x96. The last byte has the same
        // form for all these lengths and is written once, after the branches.
        if (c < 0x800) {
            buffer[n++] = char(0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            buffer[n++] = char(0xE0 | (c >> 12));
            buffer[n++] = char(0x80 | ((c >> 6) & 0x3F));
        } else {
            buffer[n++] = char(0xF0 | (c >> 18));
            buffer[n++] = char(0x80 | ((c >> 12) & 0x3F));
            buffer[n++] = char(0x80 | ((c >> 6) & 0x3F));
        }
        buffer[n++] = char(0x80 | (c & 0x3F));
    }
    out.append(buffer, n);
}

std::string WStringToUTF8(const std::wstring& text) {
    std::string result;
    result.reserve(text.size());
    AppendUTF8(result, text);
    return result;
}

namespace {

// Decodes the bytes into out, which has room for one character per byte; an
// ill-formed or cut sequence becomes U+FFFD as Boost.Nowide's conversion
// makes it. ASCII and well-formed two-byte sequences (Cyrillic) are decoded
// in line, the rest by Boost.Nowide. The end of the characters written.
wchar_t* DecodeUTF8(std::string_view text, wchar_t* out) {
    using Traits = boost::nowide::utf::utf_traits<char>;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end) {
        // The call stores the character in *out itself; a length of 0 leaves p and out in place
        // for the general decoder below.
        const std::size_t length =
            DecodeShortUTF8Char(reinterpret_cast<const unsigned char*>(p), static_cast<std::size_t>(end - p), *out);
        if (length != 0) {
            ++out;
            p += length;
            continue;
        }
        // decode takes p by reference and moves it past the bytes it read, bad ones included, so
        // the loop advances without a step here.
        boost::nowide::utf::code_point c = Traits::decode(p, end);
        if (c == boost::nowide::utf::illegal || c == boost::nowide::utf::incomplete)
            c = BOOST_NOWIDE_REPLACEMENT_CHARACTER;
        *out++ = static_cast<wchar_t>(c);
    }
    return out;
}

}  // namespace

void AssignUTF8ToWString(std::wstring& out, std::string_view text) {
    wchar_t buffer[kShortUTF8Bytes];
    // Each character uses at least one byte, so a text of up to 64 bytes cannot overrun the 64
    // characters of the buffer.
    if (text.size() <= std::size(buffer)) {
        AssignWideChars(out, buffer, static_cast<std::size_t>(DecodeUTF8(text, buffer) - buffer));
        return;
    }
    // Sized for the worst case of one character a byte, then cut to what was written: 100 Cyrillic
    // letters arrive as 200 bytes, so 200 places shrink to 100.
    out.resize(text.size());
    out.resize(static_cast<std::size_t>(DecodeUTF8(text, out.data()) - out.data()));
}

std::wstring UTF8ToWString(const std::string& text) {
    std::wstring result;
    AssignUTF8ToWString(result, text);
    return result;
}

std::wstring UTF8ToWString(const char* text) {
    std::wstring result;
    if (text) AssignUTF8ToWString(result, text);
    return result;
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

namespace {
// A character's place in the order of UTF-16 code units: characters above
// U+FFFF (surrogate pairs) come after U+D7FF and before U+E000.
std::uint32_t UTF16Rank(wchar_t c) {
    const auto u = static_cast<std::uint32_t>(c);
    // Ranks run without overlap between the two shifted groups: U+10000 gets 0xD800 and U+10FFFF
    // gets 0x10D7FF, while the next line lifts U+E000 to 0x10E000, above them all.
    if (u >= 0x10000) return 0xD800 + (u - 0x10000);
    if (u >= 0xE000) return u + 0x100000;
    return u;
}
}  // namespace

bool VUTF16Less::operator()(const std::wstring& a, const std::wstring& b) const {
    // A strict order, as ordered containers need: equal texts are less in neither direction, and a
    // text comes after its own beginning.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](wchar_t x, wchar_t y) { return UTF16Rank(x) < UTF16Rank(y); });
}

std::u16string WStringToUTF16(const std::wstring& text) {
    std::u16string result;
    result.reserve(text.size());
    ForEachUTF16Unit(text, [&result](char16_t unit) { result += unit; });
    return result;
}

// ---------------------------------------------------------------------------
// Windows-1251: a fixed single-byte code page. Bytes below 0x80 are ASCII,
// 0xC0 to 0xFF the letters U+0410 to U+044F; the rest is this table.

namespace {

// Marks the one byte without a character, 0x98. Zero can serve because no other entry of the table
// is zero.
const wchar_t kUndefined = 0;

// Indexed by the byte less 0x80, so the position of an entry is its meaning: byte 0xB9 is entry
// 0x39, U+2116.
const wchar_t kCP1251High[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    kUndefined, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

wchar_t FromCP1251(unsigned char byte) {
    if (byte < 0x80) return wchar_t(byte);
    // The letters stand in one unbroken run: 0xC6 gives 0x0410 + 6 = U+0416. U+0401 and U+0451 lie
    // outside the run and come from the table.
    if (byte >= 0xC0) return wchar_t(0x0410 + (byte - 0xC0));
    return kCP1251High[byte - 0x80];
}

// 0 for a character outside the code page (and for the zero character).
unsigned char ToCP1251(wchar_t c) {
    // The test against 0 matters where wchar_t is signed: a negative value would otherwise pass
    // for ASCII.
    if (c >= 0 && c < 0x80) return static_cast<unsigned char>(c);
    if (c >= 0x0410 && c <= 0x044F) return static_cast<unsigned char>(0xC0 + (c - 0x0410));
    // The zero character has been answered above, so the undefined entry cannot match here.
    for (int i = 0; i < 64; ++i)
        if (kCP1251High[i] == c) return static_cast<unsigned char>(0x80 + i);
    return 0;
}

// The text up to its first zero byte; the undefined byte becomes `undefined`.
std::wstring ConvertCP1251(const std::string& bytes, wchar_t undefined) {
    // One byte gives one character, so the byte count is the upper limit; the text is cut to n at
    // the end.
    std::wstring result(bytes.size(), L'\0');
    size_t n = 0;
    for (char b : bytes) {
        if (b == 0) break;
        const wchar_t c = FromCP1251(static_cast<unsigned char>(b));
        result[n++] = c == kUndefined ? undefined : c;
    }
    result.resize(n);
    return result;
}

}  // namespace

std::wstring CP1251ToWString(const std::string& bytes) {
    // The undefined byte is an error wherever it stands, behind a zero byte too.
    if (bytes.find('\x98') != std::string::npos) throw V_RUNTIME_ERROR(std::string("iconv error"));
    // No 0x98 is left at this point, so the replacement passed here is never used.
    return ConvertCP1251(bytes, kUndefined);
}

std::wstring CP1251ToWString(const std::string& bytes, wchar_t undefined) { return ConvertCP1251(bytes, undefined); }

std::string WStringToCP1251(const std::wstring& text) {
    std::string result;
    result.reserve(text.size());
    for (wchar_t c : text) {
        const unsigned char byte = ToCP1251(c);
        // ToCP1251 answers 0 both for the zero character and for one it cannot express. Looking at
        // c tells them apart, so a zero inside the text is kept.
        result += (byte == 0 && c != 0) ? '?' : char(byte);
    }
    return result;
}

std::wstring StringToWStringAuto(const std::string& bytes) {
    // Pure ASCII passes as UTF-8 and reads the same either way. Other bytes go to the strict
    // reader, which throws on 0x98. A UTF-8 byte-order mark stays in the result as U+FEFF unless
    // RemoveUTF8BOM is called first.
    return IsUTF8(bytes) ? UTF8ToWString(bytes) : CP1251ToWString(bytes);
}

// ---------------------------------------------------------------------------
// Small tests

bool IsUTF8(const std::string& bytes) {
    // A byte-order mark settles the answer, whatever bytes follow it.
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
        static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF)
        return true;
    size_t i = 0;
    while (i < bytes.size()) {
        auto c = static_cast<unsigned char>(bytes[i]);
        // Only the shape is tested: the lead byte tells how many continuation bytes must follow.
        // Windows-1251 bytes C4 E0 fail, as C4 asks for one continuation byte and E0 is none. An
        // overlong form such as C0 80 passes here and is replaced by the decoder later.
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
            // A sequence cut off by the end of the text fails too.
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
    // Empty text passes, since no character in it fails.
    for (wchar_t c : text) {
        bool ok = (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9');
        if (!ok) return false;
    }
    return true;
}

bool IsWhiteSpace(wchar_t c) {
    // The range from tab to carriage return is codes 9 to 13, so vertical tab and form feed count
    // as well.
    if (c < 0x80) return c == L' ' || (c >= L'\t' && c <= L'\r');
    // Unicode's White_Space beyond ASCII.
    return c == 0x0085 || c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::wstring TrimWhiteSpace(std::wstring_view text) {
    // The two ends never cross: in a text of blanks alone they meet, and the result is empty.
    size_t first = 0, last = text.size();
    while (first < last && IsWhiteSpace(text[first])) ++first;
    while (last > first && IsWhiteSpace(text[last - 1])) --last;
    return std::wstring(text.substr(first, last - first));
}

bool IsBlankText(std::wstring_view text) { return std::all_of(text.begin(), text.end(), IsWhiteSpace); }

namespace {

// C.UTF-8 is built into the C library: its character classes cover Unicode
// whatever locale the process runs under.
locale_t CaseLocale() {
    // Made on the first call and kept for the life of the process. newlocale returns a zero handle
    // on failure, which UpperCase checks before use.
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    return locale;
}

// Without that locale: Latin, Latin-1 and Cyrillic letters.
wchar_t UpperCaseFallback(wchar_t c) {
    // These small letters lie 0x20 above their capitals; 0xF7 is left out because it is the
    // division sign.
    if ((c >= L'a' && c <= L'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x430 && c <= 0x44F))
        return wchar_t(c - 0x20);
    // This row lies 0x50 above its capitals: U+0451 becomes U+0401.
    if (c >= 0x450 && c <= 0x45F) return wchar_t(c - 0x50);
    return c;
}

}  // namespace

wchar_t UpperCase(wchar_t c) {
    // ASCII is folded by arithmetic, which spares the common case a library call.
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
    // Folding turns one character into exactly one, so texts of different length cannot match.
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
    // Only the first comma becomes a point: "1,5" reads as 1.5, while "1,2,3" turns into "1.2,3"
    // and is rejected.
    auto comma = copy.find(L',');
    if (comma != std::wstring::npos) copy[comma] = L'.';
    return boost::lexical_cast<double>(copy);
}

namespace {
const std::locale& UserLocale() {
    // std::locale("") throws when the environment names a locale the system lacks; the classic one
    // then serves. The choice is made once and kept.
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
    // The user's locale decides which digit grouping is accepted. Reading stops at the first
    // character that does not fit, so "12mm" gives 12.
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
    // Each call converts its piece alone, so a surrogate pair must not be split between two calls.
    utf8_ += WStringToUTF8(str());
    // Without emptying the stream the next Flush would append the same text again.
    str(std::wstring());
}

void VUTF8Writer::EndLines(int count) {
    for (int i = 0; i < count; ++i) *this << L'\n' << std::flush;
    // Runs for a count of 0 too, so everything written so far is in the bytes afterwards.
    Flush();
}

std::string WithWindowsLineEnds(const std::string& text) {
    std::string lines;
    // Allows for a line feed in every sixteen bytes; a text with more of them just makes the
    // string grow.
    lines.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        // Expects bare line feeds: a CR already present is not noticed and a second one would be
        // added.
        if (c == '\n') lines += '\r';
        lines += c;
    }
    return lines;
}

bool VUTF8Writer::Save(const std::wstring& path) {
    // Binary mode keeps the stream from changing line ends itself. An existing file is emptied on
    // opening, before anything is written.
    std::ofstream file(WStringToString(path), std::ios::binary | std::ios::trunc);
    if (!file) return false;
    // Written as text: every line feed reaches the disk as CR LF.
    const std::string bytes = "\xEF\xBB\xBF" + WithWindowsLineEnds(utf8_);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing pushes out the buffered bytes, so a write that fails only then still shows in the
    // result.
    file.close();
    return static_cast<bool>(file);
}
