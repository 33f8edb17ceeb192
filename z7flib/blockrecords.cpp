/*
 * Reads and writes marked records at a position the caller carries from one record to the next.
 * Writers check the room for the whole record before the first byte, so a record that does not fit
 * leaves no lone marker behind. Readers with a length field work on a copy of the position and
 * move the caller's past the record only when all of it is there. The 8-byte values share one
 * writer, while their readers start after a marker the caller has already consumed.
 */
#include "z7flib/blockrecords.h"

#include "baselib/text.h"
#include "z7flib/bytes.h"
#include "z7flib/datablock.h"

namespace {

// Reads the marker; false when it is not the expected one (the position is
// then after it) or when fewer than four bytes are left.
bool ReadMarker(std::uint32_t expected, const VDataBlock& block, std::uint64_t& position) {
    std::uint32_t marker = 0;
    return ReadU32(marker, block, position) && marker == expected;
}

// Whether n more bytes lie within the data.
bool Fits(const VDataBlock& block, std::uint64_t position, std::uint64_t n) {
    // The first test keeps the subtraction from wrapping below zero, and subtracting avoids a sum
    // that could overflow. With 100 bytes of data and position 96, n = 4 fits and n = 8 does not,
    // since only 4 are left.
    return position <= block.GetDataSize() && n <= block.GetDataSize() - position;
}

bool WriteValue8(std::uint32_t marker, const std::uint8_t (&bytes)[8], VDataBlock& block, std::uint64_t& position) {
    // Covers marker and value together, 12 bytes, so that the two writes below are not started
    // when only the marker would fit.
    if (!Fits(block, position, kValueRecordSize)) return false;
    return WriteU32(marker, block, position) && block.PutBytes(bytes, 8, position);
}

}  // namespace

bool ReadU32(std::uint32_t& value, const VDataBlock& block, std::uint64_t& position) {
    const std::uint8_t* bytes = block.TakeBytes(4, position);
    if (!bytes) return false;
    value = LoadU32(bytes);
    return true;
}

bool WriteU32(std::uint32_t value, VDataBlock& block, std::uint64_t& position) {
    std::uint8_t bytes[4];
    StoreU32(bytes, value);
    return block.PutBytes(bytes, 4, position);
}

bool TakeStringRecord(VStoredString& text, const VDataBlock& block, std::uint64_t& position) {
    const std::uint8_t* head = block.TakeBytes(4, position);
    if (!head) return false;
    const std::uint32_t marker = LoadU32(head);
    if (marker != kMarkerStringUTF16 && marker != kMarkerStringUTF8) return false;
    // The count and the text are taken through this copy. If either is cut short, the caller's
    // position stays just after the marker and the output is unchanged.
    std::uint64_t at = position;
    const std::uint8_t* count = block.TakeBytes(4, at);
    if (!count) return false;
    const std::uint32_t n = LoadU32(count);
    const bool utf16 = marker == kMarkerStringUTF16;
    // The count is in code units, so 5 UTF-16 units take 10 bytes. It is widened before doubling
    // because 0x80000000 units would double to 0 in 32 bits and pass as an empty text.
    const std::uint8_t* p = block.TakeBytes(utf16 ? 2 * std::uint64_t(n) : n, at);
    if (!p) return false;
    // Only the pointer is kept, not a copy of the text, so it has to be decoded while the block's
    // data is still in place.
    text = {p, n, utf16};
    position = at;
    return true;
}

void DecodeStoredString(std::wstring& text, const VStoredString& stored) {
    if (stored.utf16) {
        std::u16string units(stored.count, u'\0');
        for (std::uint32_t i = 0; i < stored.count; ++i)
            units[i] = static_cast<char16_t>(LoadU16(stored.bytes + 2 * i));
        text = UTF16ToWString(units);
    } else {
        AssignUTF8ToWString(text, std::string_view(reinterpret_cast<const char*>(stored.bytes), stored.count));
    }
}

// The 8 bytes are the marker and the length field. The length counts UTF-8 bytes, not characters:
// four Cyrillic letters take 8 bytes, which makes a record of 16.
std::uint64_t StringRecordSize(const std::wstring& text) { return 8 + WStringToUTF8(text).size(); }

bool WriteStringRecord(const std::wstring& text, VDataBlock& block, std::uint64_t& position) {
    const std::string utf8 = WStringToUTF8(text);
    // The length field has 32 bits, so a longer text is refused rather than stored with a
    // truncated length. Both tests come before any write.
    if (utf8.size() > 0xFFFFFFFFu || !Fits(block, position, 8 + utf8.size())) return false;
    return WriteU32(kMarkerStringUTF8, block, position) &&
           WriteU32(static_cast<std::uint32_t>(utf8.size()), block, position) &&
           block.PutBytes(utf8.data(), utf8.size(), position);
}

std::uint64_t TimeRecordSize() { return kTimeRecordSize; }

bool ReadTimeRecord(VTime& time, const VDataBlock& block, std::uint64_t& position) {
    if (!ReadMarker(kMarkerTime, block, position)) return false;
    std::uint8_t bytes[kTimeBytes];
    // The bytes go to a local buffer first, so time keeps its old value when the record is cut
    // short.
    if (!block.GetBytes(bytes, kTimeBytes, position)) return false;
    time = LoadTime(bytes);
    return true;
}

bool WriteTimeRecord(const VTime& time, VDataBlock& block, std::uint64_t& position) {
    if (!Fits(block, position, kTimeRecordSize)) return false;
    std::uint8_t bytes[kTimeBytes];
    StoreTime(bytes, time);
    return WriteU32(kMarkerTime, block, position) && block.PutBytes(bytes, kTimeBytes, position);
}

bool ReadBytesRecord(std::vector<std::uint8_t>& bytes, const VDataBlock& block, std::uint64_t& position) {
    if (!ReadMarker(kMarkerBytes, block, position)) return false;
    std::uint32_t n = 0;
    std::uint64_t at = position;
    // The length is checked against the data before the vector is sized from it. With 100 bytes of
    // data and the length field ending at 94, a length of 6 is accepted and 7 is refused, leaving
    // the old content of bytes.
    if (!ReadU32(n, block, at) || !Fits(block, at, n)) return false;
    const std::uint8_t* p = block.GetData() + at;
    bytes.assign(p, p + n);
    position = at + n;
    return true;
}

bool WriteBytesRecord(const std::vector<std::uint8_t>& bytes, VDataBlock& block, std::uint64_t& position) {
    if (bytes.size() > 0xFFFFFFFFu || !Fits(block, position, 8 + bytes.size())) return false;
    return WriteU32(kMarkerBytes, block, position) &&
           WriteU32(static_cast<std::uint32_t>(bytes.size()), block, position) &&
           block.PutBytes(bytes.data(), bytes.size(), position);
}

std::uint64_t BytesRecordSize(const std::vector<std::uint8_t>& bytes) { return 8 + bytes.size(); }

bool WriteInt64Record(std::int64_t value, VDataBlock& block, std::uint64_t& position) {
    std::uint8_t bytes[8];
    // The cast keeps the bit pattern, so -1 is stored as eight 0xFF bytes and ReadInt64Value casts
    // it back to -1.
    StoreU64(bytes, static_cast<std::uint64_t>(value));
    return WriteValue8(kMarkerInt64, bytes, block, position);
}

bool WriteDoubleRecord(double value, VDataBlock& block, std::uint64_t& position) {
    std::uint8_t bytes[8];
    StoreF64(bytes, value);
    return WriteValue8(kMarkerDouble, bytes, block, position);
}

bool WriteWayCoordRecord(const VWayCoord& value, VDataBlock& block, std::uint64_t& position) {
    std::uint8_t bytes[8];
    // Kilometres fill bytes 0 to 3 and metres bytes 4 to 7, the layout ReadWayCoordValue expects.
    // The unsigned cast carries a negative km through unchanged.
    StoreU32(bytes, static_cast<std::uint32_t>(value.km));
    StoreF32(bytes + 4, value.m);
    return WriteValue8(kMarkerWayCoord, bytes, block, position);
}

bool ReadInt64Value(std::int64_t& value, const VDataBlock& block, std::uint64_t& position) {
    std::uint8_t bytes[8];
    if (!block.GetValue8(bytes, position)) return false;
    value = static_cast<std::int64_t>(LoadU64(bytes));
    return true;
}

bool ReadDoubleValue(double& value, const VDataBlock& block, std::uint64_t& position) {
    std::uint8_t bytes[8];
    if (!block.GetValue8(bytes, position)) return false;
    value = LoadF64(bytes);
    return true;
}

bool ReadWayCoordValue(VWayCoord& value, const VDataBlock& block, std::uint64_t& position) {
    std::uint8_t bytes[8];
    if (!block.GetValue8(bytes, position)) return false;
    value.km = static_cast<std::int32_t>(LoadU32(bytes));
    value.m = LoadF32(bytes + 4);
    return true;
}
