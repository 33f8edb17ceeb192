#pragma once
// Kilometres and their pickets: the conversion between absolute coordinates
// and the metres of a kilometre, and the picket pieces of a kilometre.
// Metre arithmetic is single precision, as the metres are stored.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "baselib/waycoord.h"
#include "calclib/aprinfo/aprinfobasis.h"

class VAprinfoPkRecord : public VAprinfoBasicRecord {
public:
    std::int32_t km = 0;
    // Picket number from 1.
    std::int32_t pk = 0;
    // Metres, with the sign of its kilometre's len.
    float len = 0;
    // The metre of the kilometre at which the picket starts.
    float start_m = 0;

    std::int32_t GetClassTag() const override { return ClassTag(kTagPkRecord); }
    V_APRINFO_BINARY_FORM;
    V_APRINFO_KEYED_FORM;
};

// The size field of a picket piece as the stored forms carry it.
constexpr std::int32_t kPkRangeSize = 52;

// One picket piece of a kilometre.
struct VAprinfoPkRange {
    std::int32_t size = kPkRangeSize;
    std::int32_t km = 0;
    std::int32_t pk = 0;
    float len = 0;
    VKmRange range;
    double base = 0;
    double end = 0;
};

class VAprinfoKmRecord : public VAprinfoBasicRecord {
public:
    std::int32_t km = 0;
    // Metres; positive when the metres grow with the absolute coordinate,
    // negative when they fall.
    float len = 0;
    // The metre at which the kilometre begins.
    float start_m = 0;
    std::vector<VAprinfoPkRecord> pk;

    std::int32_t GetClassTag() const override { return ClassTag(kTagKmRecord); }
    V_APRINFO_BINARY_FORM;
    V_APRINFO_KEYED_FORM;
    // The class tag or the tag of the older form.
    bool IsValidTag() const override;

    // Rebuilds pk from base, km, len and start_m: pickets of 100 m from metre
    // 1, an end piece of 50 m or less joined to its neighbour. A kilometre
    // whose len or start_m is not finite, longer than kMaxKmMetres or
    // starting beyond kMaxPicketMetres gets none.
    void BuildPkList();
    // The way coordinate of x; a point beyond the kilometre gets its nearer
    // end metre.
    VWayCoord GetWayCoord(double x) const;
    // The absolute coordinate of metre m; without extrapolate a metre outside
    // the kilometre gives its nearer end.
    double GetAbsCoord(float m, bool extrapolate) const;
    // One piece per picket whose len is not 0, in list order.
    std::vector<VAprinfoPkRange> GetPkRanges() const;
};

// The longest kilometre a way can have, in metres: a block that holds a
// longer one is damaged.
constexpr float kMaxKmMetres = 5000.0f;
// The pickets of the longest kilometre: one per 100 m and a piece at either
// end.
constexpr std::size_t kMaxKmPickets = static_cast<std::size_t>(kMaxKmMetres / 100.0f) + 2;
// The largest |start_m| for which pickets are built.
constexpr float kMaxPicketMetres = 1.0e6f;
