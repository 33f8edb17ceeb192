#pragma once
// Typed records inside a block's data, each led by a 32-bit marker, read and
// written at a running position that every routine advances. A reader first
// takes the marker (a wrong one gives false with the position after it);
// a record that would run past the end of the data gives false and reads
// nothing beyond it.
#include <cstdint>
#include <string>
#include <vector>

#include "baselib/text.h"
#include "baselib/vtime.h"
#include "baselib/waycoord.h"
#include "z7flib/bytes.h"
#include "z7flib/datablock.h"

constexpr std::uint32_t kMarkerStringUTF16 = 0xABECAE01;
constexpr std::uint32_t kMarkerSpeeds = 0xABECAE02;
constexpr std::uint32_t kMarkerTime = 0xABECAE04;
constexpr std::uint32_t kMarkerBytes = 0xABECAE05;
constexpr std::uint32_t kMarkerPicture = 0xABECAE06;
constexpr std::uint32_t kMarkerInt64 = 0xABECAE10;
constexpr std::uint32_t kMarkerDouble = 0xABECAE11;
constexpr std::uint32_t kMarkerWayCoord = 0xABECAE12;
constexpr std::uint32_t kMarkerStringUTF8 = 0xABECAE13;

// Marker and 8 value bytes.
constexpr std::uint64_t kValueRecordSize = 12;
constexpr std::uint64_t kTimeRecordSize = 20;

// A little-endian 32-bit number.
bool ReadU32(std::uint32_t& value, const VDataBlock& block, std::uint64_t& position);
bool WriteU32(std::uint32_t value, VDataBlock& block, std::uint64_t& position);

// A string record's text as the block holds it: count UTF-8 bytes, or count
// UTF-16 code units of two bytes each, low byte first.
struct VStoredString {
    const std::uint8_t* bytes = nullptr;
    std::uint32_t count = 0;
    bool utf16 = false;
};
// ReadStringRecord without the decoding: the same records read, the
// position moves the same way.
bool TakeStringRecord(VStoredString& text, const VDataBlock& block, std::uint64_t& position);
// The text as ReadStringRecord gives it.
void DecodeStoredString(std::wstring& text, const VStoredString& stored);

// Strings: read in either form (UTF-16 code units or UTF-8 bytes, an invalid
// sequence becoming U+FFFD), always written as UTF-8. A short UTF-8 text of
// ASCII and Cyrillic, as most are, is read in line.
inline bool ReadStringRecord(std::wstring& text, const VDataBlock& block, std::uint64_t& position) {
    std::uint64_t at = position;
    const std::uint8_t* head = block.TakeBytes(8, at);
    if (head && LoadU32(head) == kMarkerStringUTF8) {
        const std::uint32_t count = LoadU32(head + 4);
        const std::uint8_t* bytes = count <= kShortUTF8Bytes ? block.TakeBytes(count, at) : nullptr;
        if (bytes && AssignShortUTF8ToWString(text, bytes, count)) {
            position = at;
            return true;
        }
    }
    VStoredString stored;
    if (!TakeStringRecord(stored, block, position)) return false;
    DecodeStoredString(text, stored);
    return true;
}

bool WriteStringRecord(const std::wstring& text, VDataBlock& block, std::uint64_t& position);
// UTF-8 length of the text + 8.
std::uint64_t StringRecordSize(const std::wstring& text);

bool ReadTimeRecord(VTime& time, const VDataBlock& block, std::uint64_t& position);
bool WriteTimeRecord(const VTime& time, VDataBlock& block, std::uint64_t& position);
std::uint64_t TimeRecordSize();

// Byte arrays: the old content is replaced by the record's bytes.
bool ReadBytesRecord(std::vector<std::uint8_t>& bytes, const VDataBlock& block, std::uint64_t& position);
bool WriteBytesRecord(const std::vector<std::uint8_t>& bytes, VDataBlock& block, std::uint64_t& position);
std::uint64_t BytesRecordSize(const std::vector<std::uint8_t>& bytes);

// The 8-byte value records: the writers put marker and value; the readers
// take the value after the owner has read and recognised the marker.
bool WriteInt64Record(std::int64_t value, VDataBlock& block, std::uint64_t& position);
bool WriteDoubleRecord(double value, VDataBlock& block, std::uint64_t& position);
bool WriteWayCoordRecord(const VWayCoord& value, VDataBlock& block, std::uint64_t& position);
bool ReadInt64Value(std::int64_t& value, const VDataBlock& block, std::uint64_t& position);
bool ReadDoubleValue(double& value, const VDataBlock& block, std::uint64_t& position);
bool ReadWayCoordValue(VWayCoord& value, const VDataBlock& block, std::uint64_t& position);
