/*
 * Reads and writes one picture as a record in a data block: four 32-bit values led by a marker,
 * then the name, the time and the image. Reading, writing and the size calculation each spell out
 * this layout, so a change to one must be made in all three. The caller's position runs on from
 * record to record.
 */
#include "z7flib/picture.h"

#include "z7flib/blockrecords.h"
#include "z7flib/datablock.h"

bool VPicture::Read(const VDataBlock& block, std::uint64_t& position) {
    std::uint32_t marker = 0;
    if (!ReadU32(marker, block, position) || marker != kMarkerPicture) return false;
    VPicture read;
    std::uint32_t cameraBits = 0;
    if (!ReadU32(read.sampleIndex, block, position) || !ReadU32(read.value, block, position) ||
        !ReadU32(cameraBits, block, position) || !ReadStringRecord(read.name, block, position) ||
        !ReadTimeRecord(read.time, block, position) || !ReadBytesRecord(read.image, block, position))
        return false;
    read.camera = static_cast<std::int32_t>(cameraBits);
    *this = std::move(read);
    return true;
}

bool VPicture::Write(VDataBlock& block, std::uint64_t& position) const {
    return WriteU32(kMarkerPicture, block, position) && WriteU32(sampleIndex, block, position) &&
           WriteU32(value, block, position) && WriteU32(static_cast<std::uint32_t>(camera), block, position) &&
           WriteStringRecord(name, block, position) && WriteTimeRecord(time, block, position) &&
           WriteBytesRecord(image, block, position);
}

std::uint64_t VPicture::GetRecordSize() const {
    // The 16 bytes are the marker, the sample index, the value and the camera, 4 each.
    return 16 + StringRecordSize(name) + TimeRecordSize() + BytesRecordSize(image);
}
