/*
 * Turns integers, IEEE floats and VTime values into little-endian bytes and back, one byte at a
 * time, so neither the host's byte order nor the alignment of the pointer matters. The wider forms
 * rest on the narrower ones: a 64-bit number is two 32-bit halves, a float is its integer bits. No
 * function checks a length: the caller makes sure the full width is there.
 */
#pragma once
// Little-endian numbers in byte buffers, whatever the byte order of the host.
#include <cstdint>
#include <cstring>

#include "baselib/vtime.h"

inline std::uint16_t LoadU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t LoadU32(const std::uint8_t* p) {
    // Each byte is widened to unsigned before its shift: as an int, a byte of 0x80 or more shifted
    // by 24 would reach the sign bit.
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

inline std::uint64_t LoadU64(const std::uint8_t* p) {
    return std::uint64_t(LoadU32(p)) | (std::uint64_t(LoadU32(p + 4)) << 32);
}

inline void StoreU16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

inline void StoreU32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline void StoreU64(std::uint8_t* p, std::uint64_t v) {
    StoreU32(p, static_cast<std::uint32_t>(v));
    StoreU32(p + 4, static_cast<std::uint32_t>(v >> 32));
}

// IEEE values travel as the little-endian form of their bits.
inline double LoadF64(const std::uint8_t* p) {
    const std::uint64_t bits = LoadU64(p);
    double v;
    // memcpy carries the bits over without the aliasing violation that a pointer cast would be.
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

inline float LoadF32(const std::uint8_t* p) {
    const std::uint32_t bits = LoadU32(p);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

inline void StoreF64(std::uint8_t* p, double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    StoreU64(p, bits);
}

inline void StoreF32(std::uint8_t* p, float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    StoreU32(p, bits);
}

// A VTime as its eight 16-bit fields: year, month, day of week, day, hour,
// minute, second, milliseconds; 16 bytes.
constexpr std::size_t kTimeBytes = 16;

inline VTime LoadTime(const std::uint8_t* p) {
    VTime t;
    // The position in this array gives the offset, so the order must match StoreTime: the day, at
    // index 3, lies at bytes 6 and 7.
    std::uint16_t* fields[] = {&t.year, &t.month, &t.dayOfWeek, &t.day, &t.hour, &t.minute, &t.second, &t.millisecond};
    for (int i = 0; i < 8; ++i) *fields[i] = LoadU16(p + 2 * i);
    return t;
}

inline void StoreTime(std::uint8_t* p, const VTime& t) {
    const std::uint16_t fields[] = {t.year, t.month, t.dayOfWeek, t.day, t.hour, t.minute, t.second, t.millisecond};
    for (int i = 0; i < 8; ++i) StoreU16(p + 2 * i, fields[i]);
}
