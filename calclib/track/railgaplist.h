#pragma once
// The rail-gap records that the Радиоавионика measuring system delivers for
// a ride (code 264, block 300): each record a set of keys of its own and the
// sample index it belongs to. Block 300 is one keyed store with record N's
// key K under "N.K" and the number of records under "recCount". Only
// "index" is interpreted; every other key is kept as it is.
#include <cstdint>
#include <string>

#include "z7flib/indexlist.h"
#include "z7flib/tagstore.h"

class VBaseDataFile;

struct VRaRailgap {
    VTagStore fields;
    // The value of "index", 0 when the record has none.
    std::int64_t index = 0;
};

class VRaRailgapList : public VIndexList<VRaRailgap> {
public:
    static constexpr std::uint32_t kBlockType = 300;

    // No records, not loaded, sample count 0, "Загрузка не производилась".
    void Clear();
    // Replaces the records by the store's "recCount" records, the keys
    // grouped by record in one pass over the store. A count below 0 or above
    // the store's other keys gives false with "Некорректная версия или
    // размер записи" and leaves the list empty. A count of 0 leaves it empty
    // and not loaded.
    bool Parse(const VTagStore& store);
    // Reads block 300 and parses it. A block that does not read gives false
    // with "Отсутствует блок данных в файле" and leaves the list as it was.
    bool Load(VBaseDataFile& file);
    // Writes the records, each with its "index", as block 300; "Не удалось
    // записать блок в файл" when the file refuses it.
    bool Save(VBaseDataFile& file);
    std::wstring GetErrorText() const { return errorText_; }

private:
    std::wstring errorText_;
};
