/*
 * Holds the ride header record as raw bytes and reads or changes single fields at their offsets.
 * CopyFrom fills the copy from an open file, the setters change only the copy, and CopyTo writes
 * the whole record back. Bytes without an accessor therefore survive the round trip, provided
 * CopyFrom succeeded before CopyTo is called.
 */
#include "calclib/dataset/rideheader.h"

#include <algorithm>
#include <cstring>

#include "z7flib/bytes.h"
#include "z7flib/datafile.h"

static_assert(VRideHeader::kSize == kHeaderAreaSize, "the record fills the header area and no more");

VRideHeader::VRideHeader() { StoreU32(&bytes_[kWaySection], static_cast<std::uint32_t>(kKmRangeSize)); }

bool VRideHeader::CopyFrom(VBaseDataFile& file) {
    const std::uint8_t* area = file.GetHeaderArea();
    if (!area) return false;
    std::memcpy(bytes_.data(), area, kSize);
    return true;
}

bool VRideHeader::CopyTo(VBaseDataFile& file) const { return file.WriteHeaderArea(bytes_.data()); }

std::uint32_t VRideHeader::GetSampleCount() const { return LoadU32(&bytes_[kSampleCount]); }

void VRideHeader::SetSampleCount(std::uint32_t count) { StoreU32(&bytes_[kSampleCount], count); }

VTime VRideHeader::GetRideDate() const { return LoadTime(&bytes_[kRideDate]); }

std::int8_t VRideHeader::GetSign() const { return static_cast<std::int8_t>(bytes_[kSign]); }

std::string VRideHeader::GetText() const {
    const char* text = reinterpret_cast<const char*>(&bytes_[kText]);
    // The search covers at most 1020 - 33 = 987 bytes. If no zero byte comes earlier, the text
    // runs on through the later fields, but not past the record.
    const std::size_t room = kSize - kText;
    return std::string(text, std::find(text, text + room, '\0'));
}

VTime VRideHeader::GetSaveTime() const { return LoadTime(&bytes_[kSaveTime]); }

void VRideHeader::SetSaveTime(const VTime& time) { StoreTime(&bytes_[kSaveTime], time); }

VKmRange VRideHeader::GetWaySection() const {
    // Five 4-byte values fill offsets 861 to 880, right up to the next field at 881. The start is
    // odd, so they are loaded one by one instead of through a struct pointer.
    const std::uint8_t* p = &bytes_[kWaySection];
    VKmRange section;
    section.size = static_cast<std::int32_t>(LoadU32(p));
    section.start = VWayCoord(static_cast<std::int32_t>(LoadU32(p + 4)), LoadF32(p + 8));
    section.end = VWayCoord(static_cast<std::int32_t>(LoadU32(p + 12)), LoadF32(p + 16));
    return section;
}

// The size is stored as the caller gives it; the 20 set by the constructor is not put back.
void VRideHeader::SetWaySection(const VKmRange& section) {
    std::uint8_t* p = &bytes_[kWaySection];
    StoreU32(p, static_cast<std::uint32_t>(section.size));
    StoreU32(p + 4, static_cast<std::uint32_t>(section.start.km));
    StoreF32(p + 8, section.start.m);
    StoreU32(p + 12, static_cast<std::uint32_t>(section.end.km));
    StoreF32(p + 16, section.end.m);
}

double VRideHeader::GetCentralMeridian() const {
    const double meridian = LoadF64(&bytes_[kMeridian]);
    // Negative zero compares equal to 0, so it also selects the float.
    return meridian != 0 ? meridian : static_cast<double>(LoadF32(&bytes_[kMeridianFloat]));
}

void VRideHeader::SetDirType(std::uint8_t dirType) {
    bytes_[kDirTypeSet] = 1;
    bytes_[kDirType] = dirType;
}
