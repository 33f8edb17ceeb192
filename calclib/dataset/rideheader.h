#pragma once
// The ride header record of a ride data file: the 1020 bytes of the file
// header's area for it (file offset 68), kept as a copy by the ride's data
// set. The fields read and written here lie at fixed offsets of the record;
// everything else is kept byte for byte. Only the header area is read or
// written, never beyond it.
#include <array>
#include <cstdint>
#include <string>

#include "baselib/vtime.h"
#include "baselib/waycoord.h"

class VBaseDataFile;

class VRideHeader {
public:
    static constexpr std::size_t kSize = 1020;
    // Offsets of the fields within the record.
    static constexpr std::size_t kSampleCount = 0;      // u32
    static constexpr std::size_t kRideDate = 4;         // VTime; the a-priori reader's part begins here
    static constexpr std::size_t kValidityA = 24;       // u32
    static constexpr std::size_t kSign = 32;            // i8
    static constexpr std::size_t kText = 33;            // narrow text, zero-terminated
    static constexpr std::size_t kSaveTime = 845;       // VTime
    static constexpr std::size_t kWaySection = 861;     // 20 bytes
    static constexpr std::size_t kValidityC = 881;      // u32
    static constexpr std::size_t kMeridianFloat = 921;  // float
    static constexpr std::size_t kMeridian = 933;       // double
    static constexpr std::size_t kValidityB = 941;      // u8
    static constexpr std::size_t kValidityD = 957;      // u8
    static constexpr std::size_t kDirTypeSet = 989;     // u8
    static constexpr std::size_t kDirType = 990;        // u8

    // All zero but the way section's size field, 20.
    VRideHeader();

    // The record from the open file's header area; false, the record
    // unchanged, when the file is not open.
    bool CopyFrom(VBaseDataFile& file);
    // The record written into the open file's header area
    // (VBaseDataFile::WriteHeaderArea, whose changed-file error passes);
    // false when the file is not open for writing or the write fails.
    bool CopyTo(VBaseDataFile& file) const;

    const std::uint8_t* GetBytes() const { return bytes_.data(); }
    std::uint8_t* GetBytes() { return bytes_.data(); }

    std::uint32_t GetSampleCount() const;
    void SetSampleCount(std::uint32_t count);
    // The date of the ride, handed to the a-priori reader.
    VTime GetRideDate() const;
    std::int8_t GetSign() const;
    // The narrow text at 33, up to its zero byte or the end of the record.
    std::string GetText() const;
    VTime GetSaveTime() const;
    void SetSaveTime(const VTime& time);
    VKmRange GetWaySection() const;
    void SetWaySection(const VKmRange& section);
    // The double at 933 unless it is 0 (a NaN is not 0), else the float at 921.
    double GetCentralMeridian() const;
    // Sets the bytes at 989 (1) and 990 (the direction type).
    void SetDirType(std::uint8_t dirType);

private:
    std::array<std::uint8_t, kSize> bytes_{};
};
