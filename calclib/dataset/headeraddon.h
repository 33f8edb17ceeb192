#pragma once
// The named texts that describe a ride beside its header record (code 191,
// block 239): the measuring system and its crew, the writing program and
// the run's identifiers. The block holds, for every pair in ascending key
// order (of UTF-16 code units), a string record of the key and one of the
// value; UTF-8 is written, UTF-16 records are read as well.
#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "baselib/text.h"

class VBaseDataFile;

class VHeaderAddon {
public:
    static constexpr std::uint32_t kBlockType = 239;
    // The known keys, in their order.
    static const std::array<const wchar_t*, 12> kKeys;

    // Reads the pairs of the first block of the type; every call reads the
    // block again. In block 239 the key "ACCOMPANIED`" is read as
    // "ACCOMPANIED" and the empty key as "PROG_VERSION". The first
    // occurrence of a key wins, over the pairs already held too. False when
    // the block does not load or a record does not read (the pairs before it
    // stay).
    bool Load(VBaseDataFile& file, std::uint32_t blockType);
    // Writes every pair as a new block of the type (element code 10, record
    // size 0, user value 1, not compressed); false for no pairs (nothing
    // written) and when the block cannot be written.
    bool Save(VBaseDataFile& file, std::uint32_t blockType) const;

    // The value of the key; the empty text when it is absent.
    const std::wstring& GetValue(const std::wstring& key) const;
    const std::wstring& GetVpsVendor() const { return GetValue(L"VPS_VENDOR"); }
    // "Отсутствует блок данных в файле", whatever made Load fail.
    std::wstring GetErrorText() const;
    const std::map<std::wstring, std::wstring, VUTF16Less>& GetValues() const { return values_; }

private:
    std::map<std::wstring, std::wstring, VUTF16Less> values_;
    std::wstring default_;
};
