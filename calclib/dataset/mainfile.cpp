/*
 * Keeps a ride data file to one block per type and decides whether an open file belongs to the
 * data set. Adding and inserting look for the type first and reach the base class only when it is
 * absent. AcceptsBlock asks the same question but leaves out the block about to be replaced.
 */
#include "calclib/dataset/mainfile.h"

#include "calclib/dataset/rideheader.h"
#include "z7flib/bytes.h"
#include "z7flib/datablock.h"

namespace {
constexpr std::uint32_t kAprinfoBlockType = 10;
}  // namespace

bool VMainFile::IsValidType() {
    if (FindBlock(kAbsCoordBlockType, 0) < 0) return false;
    const std::uint8_t* area = GetHeaderArea();
    if (!area) return false;
    const bool c = LoadU32(area + VRideHeader::kValidityC) != 0, d = area[VRideHeader::kValidityD] != 0;
    if (LoadU32(area + VRideHeader::kValidityA) == 0 && area[VRideHeader::kValidityB] == 0) return c || d;
    return !c && !d && FindBlock(kAprinfoBlockType, 0) >= 0;
}

bool VMainFile::HoldsTypeOf(const std::uint8_t* header, std::int64_t replacedIndex) const {
    const std::uint32_t type = LoadU32(header + kBlockTypeField);
    const std::int64_t first = FindBlock(type, 0);
    // With replacedIndex 3 and the type's first block also at 3, a second block of the type
    // decides. An index of -1 excludes nothing, because first is at least 0 here.
    return first >= 0 && (first != replacedIndex || FindBlock(type, 1) >= 0);
}

bool VMainFile::AddBlock(const std::uint8_t* header, const std::uint8_t* bytes) {
    // A null header skips the test, which would read through it, and is left to the base class.
    if (header && HoldsTypeOf(header, -1)) return false;
    return VBaseDataFile::AddBlock(header, bytes);
}

bool VMainFile::InsertBlock(const std::uint8_t* header, const std::uint8_t* bytes, std::size_t position) {
    if (header && HoldsTypeOf(header, -1)) return false;
    return VBaseDataFile::InsertBlock(header, bytes, position);
}

bool VMainFile::AcceptsBlock(const std::uint8_t* header, std::int64_t replacedIndex) const {
    return !HoldsTypeOf(header, replacedIndex);
}
