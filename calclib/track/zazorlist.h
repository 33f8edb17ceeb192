#pragma once
// The rail-gap lists of the joint detectors (and the rail-length lists of the
// same form): one item per gap with its sample index, the gap in mm (or the
// rail length in m) and its corrupt flag. Stored as a keyed store; older
// files hold a float parameter of one value per sample instead.
#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "z7flib/indexlist.h"
#include "z7flib/parametercorrupt.h"

class VBaseDataFile;
class VKeyedRecords;
class VTagStore;

struct VZazor {
    std::uint64_t index = 0;
    // Below -1 the value is invalid.
    float value = 0;
    bool corrupt = false;
};

class VZazorList : public VIndexList<VZazor> {
public:
    // True at once when loaded; false, the status unchanged, when the block
    // is missing. A keyed block gives its items (ReadTags); a plain float
    // array an item wherever a value of 0 or more differs from the sample
    // before it, with the corrupt flag of the given mask's bit (false beyond
    // the mask).
    bool Load(VBaseDataFile& file, std::uint32_t blockType);
    bool Load(VBaseDataFile& file, std::uint32_t blockType, const boost::shared_ptr<VParameterCorrupt>& mask);
    // The list as a keyed block; false when not loaded.
    bool Save(VBaseDataFile& file, std::uint32_t blockType) const;

    // Replaces the items by the store's: "recCount" items, each from its keys
    // N.index, N.value, N.corrupt, and "kadrCount". A count beyond the
    // store's other keys fails with "Некорректная запись в файле" before any item
    // is made; an item with an invalid value is logged and skipped.
    bool ReadTags(const VTagStore& store);
    void WriteTags(VTagStore& store) const;
    void WriteItem(VTagStore& store, std::uint64_t n) const;

    // The corrupt flag of the item; false beyond the list.
    bool IsCorrupt(std::size_t position) const;
    // The position of the first item of the sample index; -1 when none.
    std::int64_t FindByIndex(std::uint64_t sampleIndex) const;

private:
    // The keys of a list's block: the item fields and "kadrCount".
    static VKeyedRecords Keys();
    // ReadTags over the keys of a store or of a block.
    bool ReadKeyed(const VKeyedRecords& keyed);
    // Throws std::runtime_error "Некорректная величина зазора. [VZazor:25]"
    // for a value below -1.
    static VZazor ReadItem(const VKeyedRecords& keyed, std::uint64_t n);
    bool LoadBlock(VBaseDataFile& file, std::uint32_t blockType, const VParameterCorrupt* mask);
};
