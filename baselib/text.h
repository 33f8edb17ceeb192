#pragma once
// Text in its three forms (wide, narrow of the C run-time locale, UTF-8) and
// the conversions between them; number readers; the UTF-8 file writer.
#include <algorithm>
#include <cstddef>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>

// The empty text, for a function that hands out a reference to a text it
// does not have.
extern const std::wstring kNoText;

std::string WStringToString(const std::wstring& text);
std::string WStringToString(const wchar_t* text);
std::wstring StringToWString(const std::string& text);
std::wstring StringToWString(const char* text);

// UTF-8 <-> wide text, with the results of the UTF-16 conversions
// (surrogates handled as on a 16-bit wchar_t platform).
std::string WStringToUTF8(const std::wstring& text);
// The same conversion, appended to the bytes at hand.
void AppendUTF8(std::string& out, std::wstring_view text);
std::wstring UTF8ToWString(const std::string& text);
std::wstring UTF8ToWString(const char* text);
// The same conversion, replacing the text of `out`: a short text is decoded
// on the stack and stored at its size, so that one short enough stays in the
// string itself.
void AssignUTF8ToWString(std::wstring& out, std::string_view text);

// The two forms the common texts take, ASCII and a well-formed two-byte
// sequence (Cyrillic), decoded in line: the bytes of the character at p, of
// `left` > 0 bytes, with the character in c; 0 for any other sequence.
inline std::size_t DecodeShortUTF8Char(const unsigned char* p, std::size_t left, wchar_t& c) {
    const unsigned char byte = p[0];
    if (byte < 0x80) {
        c = wchar_t(byte);
        return 1;
    }
    if (byte >= 0xC2 && byte <= 0xDF && left >= 2 && (p[1] & 0xC0) == 0x80) {
        c = wchar_t(((byte & 0x1F) << 6) | (p[1] & 0x3F));
        return 2;
    }
    return 0;
}

// Replaces the text of out by n characters (wide, or bytes taken as
// characters), so that a text short enough stays in the string itself and a
// longer one takes no more room than it needs.
template <class Char>
void AssignWideChars(std::wstring& out, const Char* chars, std::size_t n) {
    if (n <= out.capacity()) {
        // A few characters one by one: the string's own copying calls the C
        // library for each text.
        out.clear();
        for (std::size_t i = 0; i < n; ++i) out.push_back(wchar_t(chars[i]));
    } else {
        out = std::wstring(chars, chars + n);
    }
}

// AssignUTF8ToWString of a text of at most kShortUTF8Bytes bytes made of
// those two forms alone, in line, with the same result; false, with out
// unchanged, for any other text.
constexpr std::size_t kShortUTF8Bytes = 64;
inline bool AssignShortUTF8ToWString(std::wstring& out, const unsigned char* text, std::size_t size) {
    if (size > kShortUTF8Bytes) return false;
    // ASCII, the commonest, is widened byte for byte.
    if (std::all_of(text, text + size, [](unsigned char c) { return c < 0x80; })) {
        AssignWideChars(out, text, size);
        return true;
    }
    wchar_t buffer[kShortUTF8Bytes];
    std::size_t n = 0;
    for (std::size_t i = 0; i < size; ++n) {
        const std::size_t length = DecodeShortUTF8Char(text + i, size - i, buffer[n]);
        if (length == 0) return false;
        i += length;
    }
    AssignWideChars(out, buffer, n);
    return true;
}

// UTF-16 code units <-> wide text: a surrogate pair is one character, a lone
// surrogate stays as it is; characters above U+FFFF become pairs.
std::wstring UTF16ToWString(const std::u16string& text);
std::u16string WStringToUTF16(const std::wstring& text);
// Orders wide texts as their UTF-16 code units order, as the Windows
// program's texts are ordered.
struct VUTF16Less {
    bool operator()(const std::wstring& a, const std::wstring& b) const;
};

// Windows-1251 bytes to wide text, up to the first zero byte. Byte 0x98 is
// undefined in the code page: it raises the runtime error "iconv error".
std::wstring CP1251ToWString(const std::string& bytes);
// The same, with the undefined byte read as `undefined` instead.
std::wstring CP1251ToWString(const std::string& bytes, wchar_t undefined);
// Wide text to Windows-1251 bytes; a character outside the code page becomes "?".
std::string WStringToCP1251(const std::wstring& text);
// UTF-8 when IsUTF8 holds, otherwise Windows-1251.
std::wstring StringToWStringAuto(const std::string& bytes);

bool IsUTF8(const std::string& bytes);
void RemoveUTF8BOM(std::string& bytes);
bool IsLatinAlnum(const std::wstring& text);
// One of the ten characters "0123456789"; no sign, blank or other script's digit.
inline bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// White space of every kind, alike under every locale: the C blanks and
// controls (tab, line ends) and the Unicode spaces, no-break ones included
// (Unicode's White_Space). A byte-order mark or a zero-width space is none.
bool IsWhiteSpace(wchar_t c);
// The text without white space at either end.
std::wstring TrimWhiteSpace(std::wstring_view text);
// Empty, or nothing but white space: a blank value, told as the empty one.
bool IsBlankText(std::wstring_view text);

// Letter case folded alike under every process locale: the Unicode upper case
// of a UTF-8 locale, so that Cyrillic letters fold under "C" too.
wchar_t UpperCase(wchar_t c);
std::wstring UpperCase(const std::wstring& text);
// Equal when every character is equal after UpperCase.
bool EqualsIgnoringCase(const std::wstring& a, const std::wstring& b);

// The user's decimal separator, one character.
std::wstring GetDecimalSeparator();
// ";" when the decimal separator is ",", else ",".
std::wstring GetListSeparator();

// Throws boost::bad_lexical_cast on anything it cannot read.
double WStringToDouble(const std::wstring& text);
// Never throws: unreadable text gives 0, out-of-range the nearest limit.
int WStringToInt(const std::wstring& text);

// Wide text in a narrow stream, converted by WStringToString.
std::ostream& operator<<(std::ostream& os, const std::wstring& text);
std::ostream& operator<<(std::ostream& os, const wchar_t* text);

// The bytes as a Windows text file holds them: every line feed preceded by CR.
std::string WithWindowsLineEnds(const std::string& text);

// A wide text stream saved as a UTF-8 file with a byte-order mark.
class VUTF8Writer : public std::wostringstream {
public:
    VUTF8Writer();
    void Flush();
    void EndLines(int count);
    const std::string& GetUTF8() const { return utf8_; }
    bool Save(const std::wstring& path);

private:
    std::string utf8_;
};
