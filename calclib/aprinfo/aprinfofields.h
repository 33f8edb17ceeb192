#pragma once
// The fields of the stored a-priori forms at a running position of a block's
// data: little-endian numbers of fixed width, a bool as one byte, texts,
// dates and speed sets as the block's own records. A field that would run
// past the end of the data reads or writes nothing and gives false.
//
// Every float and double of the binary forms is read here, and one that is
// not a stored number (IsStoredNumber) is refused: the read gives false and
// moves the position to kRefusedNumberPosition, past any data, so that nothing
// after it reads and the block's reader tells the refused number from data
// that ends early (RefusedNumber).
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "baselib/vtime.h"
#include "z7flib/blockrecords.h"
#include "z7flib/bytes.h"
#include "z7flib/datablock.h"
#include "z7flib/speeds.h"

constexpr std::uint64_t kRefusedNumberPosition = std::numeric_limits<std::uint64_t>::max();

// Whether a read stopped at a number it refused.
inline bool RefusedNumber(std::uint64_t position) { return position == kRefusedNumberPosition; }

// Whether a number of a stored a-priori form, binary or keyed, may be kept:
// a finite number no larger than a float's largest. The keyed form stores
// its float fields as doubles, and doubles such as radii go on as floats; no
// a-priori quantity comes near that bound.
inline bool IsStoredNumber(double value) { return std::fabs(value) <= std::numeric_limits<float>::max(); }

// A number read as value: true when it may be kept, else the position
// refuses it.
inline bool KeepStoredNumber(double value, std::uint64_t& position) {
    if (IsStoredNumber(value)) return true;
    position = kRefusedNumberPosition;
    return false;
}

// Bytes left after the position, 0 when it lies beyond the data.
inline std::uint64_t BytesLeft(const VDataBlock& block, std::uint64_t position) {
    return position < block.GetDataSize() ? block.GetDataSize() - position : 0;
}

inline std::uint64_t FieldSize(bool) { return 1; }
inline std::uint64_t FieldSize(std::uint8_t) { return 1; }
inline std::uint64_t FieldSize(std::int32_t) { return 4; }
inline std::uint64_t FieldSize(std::uint32_t) { return 4; }
inline std::uint64_t FieldSize(std::int64_t) { return 8; }
inline std::uint64_t FieldSize(float) { return 4; }
inline std::uint64_t FieldSize(double) { return 8; }
inline std::uint64_t FieldSize(const std::wstring& text) { return StringRecordSize(text); }
inline std::uint64_t FieldSize(const VTime&) { return TimeRecordSize(); }
inline std::uint64_t FieldSize(const VSpeeds&) { return SpeedsRecordSize(); }

inline bool GetField(const VDataBlock& block, std::uint64_t& position, std::uint8_t& value) {
    const std::uint8_t* bytes = block.TakeBytes(1, position);
    if (!bytes) return false;
    value = *bytes;
    return true;
}
// True when the byte is not zero.
inline bool GetField(const VDataBlock& block, std::uint64_t& position, bool& value) {
    std::uint8_t byte = 0;
    if (!GetField(block, position, byte)) return false;
    value = byte != 0;
    return true;
}
inline bool GetField(const VDataBlock& block, std::uint64_t& position, std::uint32_t& value) {
    const std::uint8_t* bytes = block.TakeBytes(4, position);
    if (!bytes) return false;
    value = LoadU32(bytes);
    return true;
}
inline bool GetField(const VDataBlock& block, std::uint64_t& position, std::int32_t& value) {
    const std::uint8_t* bytes = block.TakeBytes(4, position);
    if (!bytes) return false;
    value = static_cast<std::int32_t>(LoadU32(bytes));
    return true;
}
inline bool GetField(const VDataBlock& block, std::uint64_t& position, std::int64_t& value) {
    const std::uint8_t* bytes = block.TakeBytes(8, position);
    if (!bytes) return false;
    value = static_cast<std::int64_t>(LoadU64(bytes));
    return true;
}
inline bool GetField(const VDataBlock& block, std::uint64_t& position, float& value) {
    const std::uint8_t* bytes = block.TakeBytes(4, position);
    if (!bytes) return false;
    value = LoadF32(bytes);
    return KeepStoredNumber(value, position);
}
inline bool GetField(const VDataBlock& block, std::uint64_t& position, double& value) {
    const std::uint8_t* bytes = block.TakeBytes(8, position);
    if (!bytes) return false;
    value = LoadF64(bytes);
    return KeepStoredNumber(value, position);
}
inline bool GetField(const VDataBlock& block, std::uint64_t& position, std::wstring& text) {
    return ReadStringRecord(text, block, position);
}
inline bool GetField(const VDataBlock& block, std::uint64_t& position, VTime& time) {
    return ReadTimeRecord(time, block, position);
}
inline bool GetField(const VDataBlock& block, std::uint64_t& position, VSpeeds& speeds) {
    return speeds.Read(block, position);
}

inline bool PutField(VDataBlock& block, std::uint64_t& position, bool value) {
    const std::uint8_t byte = value ? 1 : 0;
    return block.PutBytes(&byte, 1, position);
}
inline bool PutField(VDataBlock& block, std::uint64_t& position, std::uint32_t value) {
    std::uint8_t bytes[4];
    StoreU32(bytes, value);
    return block.PutBytes(bytes, 4, position);
}
inline bool PutField(VDataBlock& block, std::uint64_t& position, std::int32_t value) {
    return PutField(block, position, static_cast<std::uint32_t>(value));
}
inline bool PutField(VDataBlock& block, std::uint64_t& position, std::int64_t value) {
    std::uint8_t bytes[8];
    StoreU64(bytes, static_cast<std::uint64_t>(value));
    return block.PutBytes(bytes, 8, position);
}
inline bool PutField(VDataBlock& block, std::uint64_t& position, float value) {
    std::uint8_t bytes[4];
    StoreF32(bytes, value);
    return block.PutBytes(bytes, 4, position);
}
inline bool PutField(VDataBlock& block, std::uint64_t& position, double value) {
    std::uint8_t bytes[8];
    StoreF64(bytes, value);
    return block.PutBytes(bytes, 8, position);
}
inline bool PutField(VDataBlock& block, std::uint64_t& position, const std::wstring& text) {
    return WriteStringRecord(text, block, position);
}
inline bool PutField(VDataBlock& block, std::uint64_t& position, const VTime& time) {
    return WriteTimeRecord(time, block, position);
}
inline bool PutField(VDataBlock& block, std::uint64_t& position, const VSpeeds& speeds) {
    return speeds.Write(block, position);
}
