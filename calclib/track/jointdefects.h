#pragma once
// Joint defects of a ride (block 238): per rail of a joint, eleven values
// keyed by the sample index of the joint's gap and the rail side. The
// complex joint assessment copies them into its joints.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class VBaseDataFile;

struct VJointDefect {
    // Sample index of the gap the defect belongs to; -1 for none.
    std::int64_t index = -1;
    // -1 the left rail, 1 the right one; 0 none.
    std::int32_t side = 0;
    std::array<std::int32_t, 11> values{0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0};
};

class VJointDefectList {
public:
    static constexpr std::uint32_t kBlockType = 238;
    static constexpr std::uint32_t kMarker = 0xABECAE09;
    static constexpr std::uint64_t kRecordSize = 76;

    // Replaces the records by those of the first block 238. False when the
    // block is missing, does not read, or its record size or count does not
    // fit its data (no records then); a record without the marker ends the
    // reading with false, the records before it kept.
    bool Load(VBaseDataFile& file);
    // The records as block 238 in place of the first one; false for an
    // empty list (nothing written) and, with the error text "Не удалось
    // записать блок в файл", when the file refuses the block.
    bool Save(VBaseDataFile& file);

    std::vector<VJointDefect>& GetItems() { return items_; }
    const std::vector<VJointDefect>& GetItems() const { return items_; }
    bool IsLoaded() const { return loaded_; }
    const std::wstring& GetErrorText() const { return errorText_; }

private:
    std::vector<VJointDefect> items_;
    bool loaded_ = false;
    std::wstring errorText_;
};
