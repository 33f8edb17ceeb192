// The fixed 2048-byte overstep record of older ride files: little-endian
// numbers at fixed offsets, some of them unaligned, and UTF-16 texts that end
// with a NUL unit or with their area. The speed sets changed form over the
// versions of the record; the version number says which fields hold them.
#include <cstdint>
#include <limits>

#include "baselib/text.h"
#include "calclib/oversteps/overstepanalysis.h"
#include "calclib/oversteps/overstepnames.h"
#include "z7flib/bytes.h"
#include "z7flib/instruction.h"

namespace {

// Offsets and text areas (in UTF-16 units) of the record.
constexpr std::size_t kAbsCoord = 0, kStart = 8, kEnd = 16, kKm = 24, kMetre = 32, kValue = 40, kLength = 48,
                      kDegree = 56;
// The areas follow one another without gaps: 256 units from 576 end at 1088, where the short name
// starts, and its 32 units end at 1152, where the speeds start.
constexpr std::size_t kComments = 576, kCommentUnits = 256;
constexpr std::size_t kShortName = 1088, kShortNameUnits = 32;
// Offset 1152 serves two layouts: three 8-byte passport speeds, followed by three restriction
// speeds at 1176, or one packed set. The version picks the reading, and offset 1768 is shared in
// the same way.
constexpr std::size_t kPlainPassport = 1152, kPlainRestriction = 1176, kPackedPassport = 1152;
constexpr std::size_t kAmount = 1208, kPenalty = 1216, kCloseToUpper = 1224, kExcluded = 1232, kInstruction = 1233,
                      kEdited = 1235, kGroup = 1236;
constexpr std::size_t kExclReason = 1248, kExclReasonUnits = 256;
constexpr std::size_t kSpeedVersion = 1760;
constexpr std::size_t kPlainExtra = 1768, kPackedRestriction = 1768, kPackedTemporary = 1816;
constexpr std::size_t kType = 1864, kStartDpp = 1868, kDpp = 1872, kEndDpp = 1876, kNorma = 1880,
                      kCloseToUnsafe = 1888, kOnSwitch = 1889, kBpdRadius = 1896, kBpdLevel = 1900;
constexpr std::size_t kPrefixes = 1904, kPrefixUnits = 32;
constexpr std::size_t kSide = 1968, kTime = 1972;
static_assert(kTime + 8 <= kOverstepRecordSize);

// The text of an area: up to its first NUL unit, or the whole area.
std::wstring AreaText(const std::uint8_t* area, std::size_t units) {
    // Units are gathered first and converted together, so a surrogate pair reaches the conversion
    // whole.
    std::u16string text;
    for (std::size_t i = 0; i < units; ++i) {
        const char16_t unit = LoadU16(area + 2 * i);
        if (unit == 0) break;
        text.push_back(unit);
    }
    return UTF16ToWString(text);
}

// A 64-bit speed of the first two versions: negative or beyond 32 bits
// leaves the category without a speed.
void SetPlainSpeed(VSpeeds& speeds, std::uint16_t category, const std::uint8_t* field) {
    // Read as signed, a field of all one bits is -1 and gives kNoSpeed, as does 2147483648;
    // 2147483647 is the largest speed kept.
    const auto speed = static_cast<std::int64_t>(LoadU64(field));
    const bool valid = speed >= 0 && speed <= std::numeric_limits<std::int32_t>::max();
    speeds.Set(category, valid ? static_cast<std::int32_t>(speed) : kNoSpeed);
}

VSpeeds UnpackSpeeds(const std::uint8_t* field) {
    std::uint16_t words[kPackedSpeedsWords];
    for (std::size_t i = 0; i < kPackedSpeedsWords; ++i) words[i] = LoadU16(field + 2 * i);
    VSpeeds speeds;
    speeds.Unpack(words);
    return speeds;
}

}  // namespace

// The span's fixed size keeps the offsets inside the record, so no read is tested for length. A
// default record is expected: a zero exclusion byte leaves the flag as it was, and members with no
// field here, such as latitude, are not touched.
bool VOverstepAnalysis::ReadBinary(std::span<const std::uint8_t, kOverstepRecordSize> record) {
    const std::uint8_t* p = record.data();
    absCoord = LoadF64(p + kAbsCoord);
    start = LoadF64(p + kStart);
    end = LoadF64(p + kEnd);
    wayCoord.km = static_cast<std::int32_t>(LoadU32(p + kKm));
    wayCoord.m = static_cast<float>(LoadF64(p + kMetre));
    value = LoadF64(p + kValue);
    length = LoadF64(p + kLength);
    degree = static_cast<std::size_t>(LoadU64(p + kDegree));
    SetComments(AreaText(p + kComments, kCommentUnits));
    // Needed only further down, to find the type of a record that stores none.
    const std::wstring shortName = AreaText(p + kShortName, kShortNameUnits);
    amount = static_cast<std::int32_t>(LoadU32(p + kAmount));
    penalty = static_cast<std::int32_t>(LoadU32(p + kPenalty));
    closeToUpper = LoadU64(p + kCloseToUpper) != 0;
    if (p[kExcluded] != 0) Exclude(AreaText(p + kExclReason, kExclReasonUnits));
    instruction = CheckInstructionCode(static_cast<std::int16_t>(LoadU16(p + kInstruction)));
    isEdited = p[kEdited] != 0;
    // One signed byte: 255 gives group -1.
    group = static_cast<std::int8_t>(p[kGroup]);

    // Emptied first, because a version may fill only some categories or sets, and a negative
    // version fills none.
    spdPrk = VSpeeds();
    spdRestriction = VSpeeds();
    spdTemp = VSpeeds();
    const auto version = static_cast<std::int64_t>(LoadU64(p + kSpeedVersion));
    if (version == 0 || version == 1) {
        for (std::uint16_t category = 0; category < 3; ++category) {
            SetPlainSpeed(spdPrk, category, p + kPlainPassport + 8 * category);
            SetPlainSpeed(spdRestriction, category, p + kPlainRestriction + 8 * category);
        }
        // Version 1 adds categories 4 and 7, the passport pair first: for category 7 the passport
        // speed lies at 1768 + 8 = 1776 and the restriction speed at 1768 + 24 = 1792.
        if (version == 1) {
            SetPlainSpeed(spdPrk, 4, p + kPlainExtra);
            SetPlainSpeed(spdPrk, 7, p + kPlainExtra + 8);
            SetPlainSpeed(spdRestriction, 4, p + kPlainExtra + 16);
            SetPlainSpeed(spdRestriction, 7, p + kPlainExtra + 24);
        }
    } else if (version >= 2) {
        spdPrk = UnpackSpeeds(p + kPackedPassport);
        spdRestriction = UnpackSpeeds(p + kPackedRestriction);
        // Under version 2 the temporary set stays empty.
        if (version == 3) spdTemp = UnpackSpeeds(p + kPackedTemporary);
    }

    type = LoadU32(p + kType);
    // A record with type 0 is identified by its short name instead.
    if (type == 0) type = static_cast<std::uint32_t>(GetOverstepCodeByName(shortName));
    start_dpp = static_cast<std::int32_t>(LoadU32(p + kStartDpp));
    dpp = static_cast<std::int32_t>(LoadU32(p + kDpp));
    end_dpp = static_cast<std::int32_t>(LoadU32(p + kEndDpp));
    norma = LoadF64(p + kNorma);
    close_to_unsafe = p[kCloseToUnsafe] != 0;
    on_switch = p[kOnSwitch] != 0;
    // Single precision, unlike the 8-byte norma: the two values fill the 8 bytes before the
    // prefixes at 1904.
    bpd_radius = LoadF32(p + kBpdRadius);
    bpd_level = LoadF32(p + kBpdLevel);
    SetPrefixes(AreaText(p + kPrefixes, kPrefixUnits));
    side = static_cast<std::int32_t>(LoadU32(p + kSide));
    time = LoadF64(p + kTime);
    number_in_row = 0;
    // No hash is read from the record; it is computed last, when the fields that the description
    // can draw on are set.
    hash = GetDescriptionHash();
    return true;
}
