/*
 * Turns a kilometre's base, end, len and start_m into pickets and converts between absolute
 * coordinates and metres. BuildPkList lays the pickets out by metre, then gives them coordinates
 * in rising order, and GetPkRanges reads that stored list, so it must be rebuilt after the
 * kilometre changes. GetWayCoord and GetAbsCoord undo each other inside the kilometre. The sign of
 * len decides in all of them which end holds start_m.
 */
#include "calclib/aprinfo/aprinfokm.h"

#include <algorithm>
#include <cmath>

bool VAprinfoKmRecord::IsValidTag() const {
    return tag == ClassTag(kTagKmRecord) || tag == ClassTag(kTagKmRecordOld);
}

void VAprinfoKmRecord::BuildPkList() {
    std::vector<VAprinfoPkRecord> pickets;
    // Infinite or NaN values must not reach the loop below, whose only exit is a comparison with
    // kmEnd.
    const bool buildable = std::isfinite(len) && std::isfinite(start_m) && std::fabs(len) <= kMaxKmMetres &&
                           std::fabs(start_m) <= kMaxPicketMetres;
    if (buildable) {
        // One picket per 100 metres begun, and one more for a start inside a picket.
        pickets.reserve(static_cast<std::size_t>(std::fabs(len) / 100.0f) + 2);
        const float sign = len > 0 ? 1.0f : -1.0f;
        const float kmEnd = start_m + std::fabs(len);
        for (std::int32_t n = 1;; ++n) {
            const float s = static_cast<float>(n - 1) * 100.0f + 1.0f;
            const float e = s + 100.0f;
            if (start_m >= e) continue;
            if (kmEnd <= s) break;
            VAprinfoPkRecord& picket = pickets.emplace_back();
            picket.km = km;
            picket.pk = n;
            picket.start_m = std::max(start_m, s);
            picket.len = sign * (std::min(kmEnd, e) - std::max(start_m, s));
        }
    }
    // The joins need a neighbour, so a lone short picket stays. With start_m 1 and len 1030,
    // picket 11 is 30 m long and picket 10 grows to 130 m.
    if (pickets.size() > 1 && std::fabs(pickets.front().len) <= 50.0f) {
        pickets[1].len += pickets.front().len;
        pickets.erase(pickets.begin());
    }
    if (pickets.size() > 1 && std::fabs(pickets.back().len) <= 50.0f) {
        pickets[pickets.size() - 2].len += pickets.back().len;
        pickets.pop_back();
    }
    // Falling metres put the highest picket at the lowest coordinate, and the running sum below
    // needs coordinate order.
    if (len <= 0) std::reverse(pickets.begin(), pickets.end());
    double p = base;
    for (VAprinfoPkRecord& picket : pickets) {
        picket.base = p;
        picket.end = p + std::fabs(picket.len);
        p = picket.end;
    }
    pk = std::move(pickets);
}

VWayCoord VAprinfoKmRecord::GetWayCoord(double x) const {
    float m;
    if (x < base)
        m = len > 0 ? start_m : start_m + std::fabs(len);
    else if (x > end)
        m = len > 0 ? start_m + len : start_m;
    else
        m = static_cast<float>(len < 0 ? start_m + (end - x) : start_m + (x - base));
    return VWayCoord(km, m);
}

double VAprinfoKmRecord::GetAbsCoord(float m, bool extrapolate) const {
    // With falling metres start_m lies at end, so the two ends swap.
    if (!extrapolate && m < start_m) return len >= 0 ? base : end;
    if (!extrapolate && m > start_m + std::fabs(len)) return len >= 0 ? end : base;
    const float d = m - start_m;
    return len < 0 ? end - d : base + d;
}

std::vector<VAprinfoPkRange> VAprinfoKmRecord::GetPkRanges() const {
    std::vector<VAprinfoPkRange> ranges;
    for (const VAprinfoPkRecord& picket : pk) {
        if (picket.len == 0) continue;
        VAprinfoPkRange range;
        range.km = picket.km;
        range.pk = picket.pk;
        range.len = picket.len;
        range.range.start = GetWayCoord(picket.base);
        range.range.end = GetWayCoord(picket.end);
        range.base = picket.base;
        range.end = picket.end;
        ranges.push_back(range);
    }
    return ranges;
}
