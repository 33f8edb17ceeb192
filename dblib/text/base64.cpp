/*
 * Encoding packs up to three bytes into a 24-bit group and cuts it into four 6-bit indexes into
 * the alphabet. Decoding shifts the indexes back into such a group, emits three bytes whenever it
 * fills, and settles a partial last group after the loop.
 */
#include "dblib/text/base64.h"

#include <algorithm>
#include <cstdint>

#include "baselib/exceptions.h"

namespace {

const char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Position(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

[[noreturn]] void ThrowBadText(size_t position, const char* source, int line) {
    throw VSimpleException(L"Неверный текст base64.", L"позиция " + std::to_wstring(position), source, line);
}

}  // namespace

std::string Base64Encode(const std::string& bytes) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t count = std::min<size_t>(3, bytes.size() - i);
        // The cast through unsigned char keeps a byte of 0x80 or above from sign-extending over
        // the rest of the group.
        std::uint32_t group = std::uint32_t(static_cast<unsigned char>(bytes[i])) << 16;
        if (count > 1) group |= std::uint32_t(static_cast<unsigned char>(bytes[i + 1])) << 8;
        if (count > 2) group |= std::uint32_t(static_cast<unsigned char>(bytes[i + 2]));
        text += Alphabet[(group >> 18) & 63];
        text += Alphabet[(group >> 12) & 63];
        text += count > 1 ? Alphabet[(group >> 6) & 63] : '=';
        text += count > 2 ? Alphabet[group & 63] : '=';
    }
    return text;
}

std::string Base64Decode(const std::string& text) {
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    std::uint32_t group = 0;
    int filled = 0;   // characters of the current group
    int padding = 0;  // "=" seen; only more "=" and white space may follow
    size_t lastPosition = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (IsWhiteSpace(c)) continue;
        lastPosition = i;
        if (c == '=') {
            // Padding fills the third and fourth places of the last group.
            if (filled + padding < 2 || filled + padding >= 4) ThrowBadText(i, __FILE__, __LINE__);
            ++padding;
            continue;
        }
        const int value = Position(c);
        // Once a "=" has been seen, even a valid letter is refused.
        if (value < 0 || padding > 0) ThrowBadText(i, __FILE__, __LINE__);
        group = (group << 6) | std::uint32_t(value);
        if (++filled == 4) {
            bytes += char((group >> 16) & 0xFF);
            bytes += char((group >> 8) & 0xFF);
            bytes += char(group & 0xFF);
            group = 0;
            filled = 0;
        }
    }
    // Padding may be absent but not incomplete: "TQ" passes, while "TQ=" makes 2 + 1 places and
    // throws.
    if (padding > 0 && filled + padding != 4) ThrowBadText(lastPosition, __FILE__, __LINE__);
    // A single character carries 6 bits, too few for a byte.
    if (filled == 1) ThrowBadText(lastPosition, __FILE__, __LINE__);
    if (filled == 2) {
        bytes += char((group >> 4) & 0xFF);
    } else if (filled == 3) {
        // Three characters hold 18 bits, of which the top 16 are data: "TWE" gives 19, 22, 4, so
        // the group is 79236, and the shifts by 10 and 2 yield 77 and 97, "Ma".
        bytes += char((group >> 10) & 0xFF);
        bytes += char((group >> 2) & 0xFF);
    }
    return bytes;
}
