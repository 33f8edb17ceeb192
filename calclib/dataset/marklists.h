#pragma once
// The per-sample mark lists of a ride: operator marks (block 21), magnetic
// gap marks (130), sleeper tag marks (159) and value marks: rail creep (19,
// 20), beacon shifts (275, 276) and sleepers (277). Each is stored as 8-byte
// records, a u32 sample index and a u32 field; the value marks are written as
// a keyed store and read in either form. Failures give false and the list's
// status text; nothing is thrown.
#include <array>
#include <cstdint>

#include "calclib/dataset/recordlist.h"

class VBaseDataFile;
class VDataBlock;
class VTagStore;

// An operator's mark: flags 0 to 14 packed into bits 0, 2 to 5, 7, 6 and 8
// to 15 (flags 5 and 6 on bits 7 and 6; bit 1 unused). Flags 13 and 14 mark
// the rail of side -1 and +1 for the joint assessment.
struct VOpMark {
    static constexpr std::size_t kFlagCount = 15;

    std::uint64_t index = 0;
    std::array<bool, kFlagCount> flags{};

    void Clear() { flags.fill(false); }
    std::uint32_t Pack() const;
    void Unpack(std::uint32_t word);

    static VOpMark FromRecord(std::uint64_t index, std::uint32_t field);
    std::uint32_t ToRecordField() const { return Pack(); }
};

// A magnetic gap mark: bit 0 flag A, bit 1 flag B.
struct VMagZazor {
    std::uint64_t index = 0;
    bool flagA = false;
    bool flagB = false;

    static VMagZazor FromRecord(std::uint64_t index, std::uint32_t field);
    std::uint32_t ToRecordField() const;
};

struct VSpalaMarker {
    std::uint64_t index = 0;
    std::int32_t value = 0;

    static VSpalaMarker FromRecord(std::uint64_t index, std::uint32_t field);
    std::uint32_t ToRecordField() const { return static_cast<std::uint32_t>(value); }
};

// A value mark; the field of its record is the value as an IEEE single.
struct VUgon {
    std::int64_t index = 0;
    float value = 0;
    bool corrupt = false;

    static VUgon FromRecord(std::uint64_t index, std::uint32_t field);
    std::uint32_t ToRecordField() const;
};

// The record form shared by the four lists.
template <class T>
class VMarkList : public VRecordList<T> {
public:
    static constexpr std::uint64_t kRecordSize = 8;

    // True at once when loaded. Otherwise empties the list and reads the
    // first block of the type: its status text when it does not load,
    // "Некорректная версия или размер записи" unless it holds 8-byte records
    // that fill its data. Keeps the marks whose index is below the sample
    // count, in file order.
    bool Load(VBaseDataFile& file, std::uint32_t blockType, std::uint64_t sampleCount);
    // Writes the marks as records (element code 10, user value 1, not
    // compressed) in place of the first block of the type; an empty list
    // deletes that block. "Загрузка не производилась" when not loaded, "Не
    // удалось записать блок в файл" when an index needs more than 32 bits
    // (nothing is written) or the file refuses the block.
    bool Save(VBaseDataFile& file, std::uint32_t blockType);

protected:
    // The marks of a block of records below the sample count.
    bool ReadMarks(const VDataBlock& block, std::uint64_t sampleCount);
};

class VOpMarkList : public VMarkList<VOpMark> {
public:
    // The position of the mark of the sample (the list in index order);
    // -1 when none.
    std::int64_t Find(std::uint64_t sampleIndex) const;
};

class VMagZazorList : public VMarkList<VMagZazor> {};

class VSpalaMarkerList : public VMarkList<VSpalaMarker> {};

class VUgonList : public VMarkList<VUgon> {
public:
    // As the record lists; a block with the extra-value flag is a keyed
    // store: "recCount" marks from the keys N.index, N.value and N.corrupt,
    // those whose index is not below the sample count dropped. A count
    // beyond the store's other keys, or a store that does not parse, gives
    // "Некорректная версия или размер записи".
    bool Load(VBaseDataFile& file, std::uint32_t blockType, std::uint64_t sampleCount);
    // As the record lists, but written as a keyed store.
    bool Save(VBaseDataFile& file, std::uint32_t blockType);
    // Ascending by sample index, compared unsigned; equal ones keep their order.
    void SortByIndex();

private:
    // The keyed block read as a store reads it, in one walk without keeping
    // its keys; false, with the status, for a count beyond the keys.
    bool ReadKeyed(const VDataBlock& block, std::uint64_t sampleCount);
};
