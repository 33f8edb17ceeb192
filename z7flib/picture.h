#pragma once
// One picture of a ride (a camera image, a rail cross-section diagram, a tape
// image) and its record in a data block.
#include <cstdint>
#include <string>
#include <vector>

#include "baselib/vtime.h"

class VDataBlock;

class VPicture {
public:
    // The frame at which the picture was taken.
    std::uint32_t sampleIndex = 0;
    // 1 the left rail, 2 the right rail in the rail-joint code.
    std::int32_t camera = 0;
    VTime time;
    // Kept and written back unchanged.
    std::uint32_t value = 0;
    std::vector<std::uint8_t> image;
    std::wstring name;

    // The picture record at the running position; a refused record (wrong
    // marker, a sub-record that does not read) leaves the picture unchanged.
    bool Read(const VDataBlock& block, std::uint64_t& position);
    bool Write(VDataBlock& block, std::uint64_t& position) const;
    // 16 + the name's string record + 20 + the image's byte-array record.
    std::uint64_t GetRecordSize() const;
    const std::wstring& GetName() const { return name; }
};
