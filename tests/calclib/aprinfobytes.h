#pragma once
// A byte builder for the stored a-priori forms: little-endian numbers, text
// fields, the block's string, time and speed records, record forms, and the
// frames of the two binary block versions. Blocks in memory for the readers.
#include <cstdint>
#include <string>
#include <vector>

#include "calclib/aprinfo/aprinfo.h"
#include "z7flib/datablock.h"

namespace calctest {

class Bytes {
public:
    Bytes() = default;
    explicit Bytes(std::string bytes) : bytes_(std::move(bytes)) {}

    const std::string& Get() const { return bytes_; }
    std::size_t Size() const { return bytes_.size(); }

    Bytes& U8(std::uint8_t v);
    Bytes& U16(std::uint16_t v);
    Bytes& U32(std::uint32_t v);
    Bytes& I32(std::int32_t v) { return U32(static_cast<std::uint32_t>(v)); }
    Bytes& I64(std::int64_t v);
    Bytes& F32(float v);
    Bytes& F64(double v);
    Bytes& Raw(const std::string& bytes);
    Bytes& Zeros(std::size_t n);
    // The bytes in a field of n, padded with zero bytes (cut when longer).
    Bytes& Field(const std::string& bytes, std::size_t n);
    // The string record as UTF-8 (marker 0xABECAE13) or UTF-16 (0xABECAE01).
    Bytes& String(const std::wstring& text);
    Bytes& String16(const std::wstring& text);
    // Marker 0xABECAE04 and the eight fields; RawTime the fields alone.
    Bytes& Time(const VTime& t);
    Bytes& RawTime(const VTime& t);
    // Marker 0xABECAE02, count 18 and the packed words; Packed the words alone.
    Bytes& Speeds(const VSpeeds& s);
    Bytes& Packed(const VSpeeds& s);
    // The record's binary form as the record writes it.
    Bytes& Form(const VAprinfoObjectBasis& record);

    // Version 2: "APRINFO ", the version; list items; header items; the end.
    static Bytes Version(std::uint32_t version);
    template <class T>
    Bytes& Item(std::uint32_t code, const std::vector<T>& records) {
        Bytes forms;
        for (const T& record : records) forms.Form(record);
        return Item(code, static_cast<std::uint32_t>(records.size()), forms);
    }
    // A list item of the count, its byte size the forms' size.
    Bytes& Item(std::uint32_t code, std::uint32_t count, const Bytes& forms);
    Bytes& End();

private:
    std::string bytes_;
};

// Version 1: the 256-byte header of a main way from kilometre 10 to 11 over
// [10000, 12000], direction number 0 with the code text "10301", way code
// and name "1", directory name "Москва - Тверь" in Windows-1251.
Bytes Version1Header();

// A block holding the bytes (extra-value flag and the number of keys for a
// keyed store), as a loaded block of a ride file is read.
void MakeDataBlock(VDataBlock& block, const std::string& bytes, bool keyed = false, std::uint64_t records = 1);

// UTF-8 byte length of the text + 8: the size S of a string field.
std::uint64_t S(const std::wstring& text);

}  // namespace calctest
