/*
 * Builds byte strings for tests field by field: the append methods add to one growing buffer and
 * return the object, so a chain of calls reads in storage order. Wider numbers are split into
 * narrower ones down to single bytes, which makes the result little-endian on any host. Records
 * with a marker write it, and any length or count, before their payload. A finished string can
 * then be put into a data block with MakeDataBlock.
 */
#include "aprinfobytes.h"

#include <gtest/gtest.h>

#include <cstring>

#include "baselib/text.h"

namespace calctest {

Bytes& Bytes::U8(std::uint8_t v) {
    bytes_ += static_cast<char>(v);
    return *this;
}

// The narrowing cast keeps the low byte, which goes first: 0x1234 is stored as 34 12.
Bytes& Bytes::U16(std::uint16_t v) { return U8(static_cast<std::uint8_t>(v)).U8(static_cast<std::uint8_t>(v >> 8)); }

Bytes& Bytes::U32(std::uint32_t v) { return U16(static_cast<std::uint16_t>(v)).U16(static_cast<std::uint16_t>(v >> 16)); }

Bytes& Bytes::I64(std::int64_t v) {
    const auto u = static_cast<std::uint64_t>(v);
    return U32(static_cast<std::uint32_t>(u)).U32(static_cast<std::uint32_t>(u >> 32));
}

Bytes& Bytes::F32(float v) {
    std::uint32_t bits;
    // Takes the bit pattern, not the value: 1.0f becomes 0x3F800000 and is stored as 00 00 80 3F.
    std::memcpy(&bits, &v, 4);
    return U32(bits);
}

Bytes& Bytes::F64(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    return I64(static_cast<std::int64_t>(bits));
}

Bytes& Bytes::Raw(const std::string& bytes) {
    bytes_ += bytes;
    return *this;
}

Bytes& Bytes::Zeros(std::size_t n) {
    bytes_.append(n, '\0');
    return *this;
}

Bytes& Bytes::Field(const std::string& bytes, std::size_t n) {
    std::string field = bytes.substr(0, n);
    field.resize(n, '\0');
    return Raw(field);
}

// The length counts UTF-8 bytes, not characters: one Cyrillic letter gives length 2 and a record
// of 4 + 4 + 2 = 10 bytes.
Bytes& Bytes::String(const std::wstring& text) {
    const std::string utf8 = WStringToUTF8(text);
    return U32(0xABECAE13).U32(static_cast<std::uint32_t>(utf8.size())).Raw(utf8);
}

Bytes& Bytes::String16(const std::wstring& text) {
    const std::u16string units = WStringToUTF16(text);
    // Here the length counts 16-bit units, so the payload has twice as many bytes.
    U32(0xABECAE01).U32(static_cast<std::uint32_t>(units.size()));
    for (char16_t unit : units) U16(unit);
    return *this;
}

Bytes& Bytes::RawTime(const VTime& t) {
    for (std::uint16_t field : {t.year, t.month, t.dayOfWeek, t.day, t.hour, t.minute, t.second, t.millisecond})
        U16(field);
    return *this;
}

Bytes& Bytes::Time(const VTime& t) { return U32(0xABECAE04).RawTime(t); }

Bytes& Bytes::Packed(const VSpeeds& s) {
    std::uint16_t words[kPackedSpeedsWords] = {};
    s.Pack(words);
    for (std::uint16_t word : words) U16(word);
    return *this;
}

Bytes& Bytes::Speeds(const VSpeeds& s) { return U32(0xABECAE02).U32(18).Packed(s); }

Bytes& Bytes::Form(const VAprinfoObjectBasis& record) {
    VDataBlock block;
    const std::uint64_t size = record.GetBinarySize();
    EXPECT_TRUE(block.Create(10, kStructuredElements, size, 1, 0, 0, false, false));
    std::uint64_t position = 0;
    EXPECT_TRUE(record.WriteBinary(block, position));
    // The record must advance the position by exactly the size it announced, because that many
    // bytes are copied out of the block.
    EXPECT_EQ(position, size);
    return Raw(std::string(reinterpret_cast<const char*>(block.GetData()), size));
}

Bytes Bytes::Version(std::uint32_t version) {
    Bytes bytes;
    return bytes.Raw("APRINFO ").U32(version);
}

Bytes& Bytes::Item(std::uint32_t code, std::uint32_t count, const Bytes& forms) {
    return U32(code).U32(count).U32(static_cast<std::uint32_t>(forms.Size())).Raw(forms.Get());
}

Bytes& Bytes::End() { return U32(0xAB04CEFA); }

Bytes Version1Header() {
    Bytes header = Bytes::Version(1);
    header.F64(10000).F64(12000).Zeros(4).I32(0);
    // The name field ends at offset 117, and the 7 zero bytes bring the next number to 124.
    header.Field(WStringToCP1251(L"Москва - Тверь"), 81).Zeros(7);
    header.I32(20).I32(10).F32(0).I32(11).F32(999.5f);
    header.Field("1", 4).Zeros(4).Field("1", 32);
    header.RawTime(VTime(2009, 3, 14, 10, 20, 30));
    header.Field("10301", 8).Zeros(48);
    EXPECT_EQ(header.Size(), 256u);
    return header;
}

void MakeDataBlock(VDataBlock& block, const std::string& bytes, bool keyed, std::uint64_t records) {
    // ASSERT_TRUE needs a void function and leaves only this one, so a caller carries on after a
    // failure.
    ASSERT_TRUE(block.Create(10, kStructuredElements, bytes.size(), records, 0, 0, keyed, false));
    std::uint64_t position = 0;
    ASSERT_TRUE(block.PutBytes(bytes.data(), bytes.size(), position));
}

std::uint64_t S(const std::wstring& text) { return 8 + WStringToUTF8(text).size(); }

}  // namespace calctest
