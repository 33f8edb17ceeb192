// Kilometres and way coordinates of the a-priori container. Kilometres beyond
// the list are 1000 m long and found by counting, never by walking, so every
// query ends whatever the coordinate or kilometre number.
#include <algorithm>
#include <cmath>
#include <limits>

#include "calclib/aprinfo/aprinfo.h"

namespace {

constexpr double kLaidKmLength = 1000.0;

// Must pass before a kilometre number held as double is cast to int32, as an out-of-range cast is
// undefined. NaN fails both comparisons and is refused.
bool FitsKmNumber(double km) {
    return km >= std::numeric_limits<std::int32_t>::min() && km <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

// Bisects to the first record whose number is not below km, which relies on ascending numbers,
// then scans forward for an equal one. Of equal numbers in an ascending list the first is
// returned.
std::int64_t VAprinfo::FindKmIndex(std::int32_t km) const {
    const auto& records = kmList.records;
    std::size_t low = 0, high = records.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (records[middle].km < km)
            low = middle + 1;
        else
            high = middle;
    }
    for (std::size_t i = low; i < records.size(); ++i)
        if (records[i].km == km) return static_cast<std::int64_t>(i);
    return -1;
}

// Gives 1 when kilometre numbers grow along the list, -1 when they fall and 0 for an empty list.
// When both ends carry the same number, the signs of km and len decide: kilometre -3 with len
// -1000 gives 1, as does kilometre 5 with len 1000.
int VAprinfo::GetKmDirection() const {
    if (kmList.IsEmpty()) return 0;
    const VAprinfoKmRecord& first = kmList.records.front();
    const VAprinfoKmRecord& last = kmList.records.back();
    if (first.km < last.km) return 1;
    if (first.km > last.km) return -1;
    if (first.km < 0) return first.len < 0 ? 1 : -1;
    return first.len > 0 ? 1 : -1;
}

// Multiplying by the direction lets one test serve both orders: for a list from 9 down to 5,
// kilometre 7 passes as -7 >= -9 and -5 >= -7. The products are 64-bit because negating the
// smallest int32 would overflow. Only the end numbers are compared, so a number in a gap also
// counts as in range.
bool VAprinfo::IsKmInRange(std::int32_t km) const {
    const std::int64_t dir = GetKmDirection();
    if (dir == 0) return false;
    const std::int64_t first = kmList.records.front().km, last = kmList.records.back().km;
    return dir * km >= dir * first && dir * last >= dir * km;
}

float VAprinfo::GetKmLength(std::int32_t km) const {
    if (IsKmInRange(km)) return kmList.At(FindKmIndex(km)).len;
    // Direction 0 makes the length 0 for an empty list.
    return static_cast<float>(GetKmDirection()) * static_cast<float>(kLaidKmLength);
}

// Callers pass a km that fits int32. The base is the lower coordinate whatever the sign of len,
// and start_m stays 0.
VAprinfoKmRecord VAprinfo::LaidKm(std::int64_t km, double base) const {
    VAprinfoKmRecord laid;
    laid.km = static_cast<std::int32_t>(km);
    laid.base = base;
    laid.end = base + kLaidKmLength;
    // Metres fall where the number runs against the direction: kilometre -2 in a growing list gets
    // -1000, kilometre 0 gets 1000.
    laid.len = GetKmDirection() * km < 0 ? -1000.0f : 1000.0f;
    return laid;
}

// A listed record wins; otherwise a kilometre is laid by its distance in numbers from an end of
// the list. In an empty list kilometre 7 starts at 7000.
VAprinfoKmRecord VAprinfo::GetKmRecord(std::int32_t km) const {
    const std::int64_t found = FindKmIndex(km);
    if (found >= 0) return kmList.records[static_cast<std::size_t>(found)];
    if (kmList.IsEmpty()) {
        VAprinfoKmRecord laid;
        laid.km = km;
        laid.base = static_cast<float>(km) * 1000.0f;
        laid.end = laid.base + kLaidKmLength;
        laid.len = 1000.0f;
        return laid;
    }
    const std::int64_t dir = GetKmDirection();
    const VAprinfoKmRecord& first = kmList.records.front();
    const VAprinfoKmRecord& last = kmList.records.back();
    // Both distances count along the list's direction, in 64 bits so that the difference of two
    // int32 numbers cannot overflow. For a list from 10 to 20, kilometre 23 has afterLast 3 and
    // starts 2000 m past last.end; kilometre 8 has afterFirst -2 and starts 2000 m before
    // first.base.
    const std::int64_t afterLast = dir * (km - std::int64_t(last.km));
    const std::int64_t afterFirst = dir * (km - std::int64_t(first.km));
    if (afterLast > 0) return LaidKm(km, last.end + double(afterLast - 1) * kLaidKmLength);
    if (afterFirst < 0) return LaidKm(km, first.base + double(afterFirst) * kLaidKmLength);
    // A number inside the list without a record: laid from the nearer end.
    if (afterFirst <= -afterLast) return LaidKm(km, first.end + double(afterFirst - 1) * kLaidKmLength);
    return LaidKm(km, last.base + double(afterLast) * kLaidKmLength);
}

// A non-negative index names a list record; otherwise km and base describe a kilometre to lay. The
// list must not be empty and x must not be NaN, which callers check first. The number stays a
// double because a distant x can exceed int32, so it needs FitsKmNumber before a cast.
VAprinfo::KmPlace VAprinfo::PlaceOf(double x) const {
    KmPlace place;
    place.index = kmList.FindIndex(x);
    if (place.index >= 0) return place;
    const double dir = GetKmDirection();
    if (x < absCoordEnd && x < absCoordBase) {
        // Backwards from the section's start: kilometre k is
        // [absCoordBase - 1000 k, absCoordBase - 1000 (k - 1)).
        double k = std::ceil((absCoordBase - x) / kLaidKmLength);
        // The division can round across a boundary, so k is checked against the same products that
        // give place.base. With absCoordBase 5000 and x 3500, k is 2 and the base 3000.
        if (x >= absCoordBase - (k - 1) * kLaidKmLength) k -= 1;
        if (x < absCoordBase - k * kLaidKmLength) k += 1;
        place.km = kmList.records.front().km - k * dir;
        place.base = absCoordBase - k * kLaidKmLength;
    } else if (x >= absCoordEnd) {
        // Forwards from the section's end: kilometre k is
        // [absCoordEnd + 1000 (k - 1), absCoordEnd + 1000 k).
        double k = std::floor((x - absCoordEnd) / kLaidKmLength) + 1;
        // The same correction forwards: with absCoordEnd 20000 and x 22300, k is 3 and the base
        // 22000.
        if (x < absCoordEnd + (k - 1) * kLaidKmLength) k -= 1;
        if (x >= absCoordEnd + k * kLaidKmLength) k += 1;
        place.km = kmList.records.back().km + k * dir;
        place.base = absCoordEnd + (k - 1) * kLaidKmLength;
    } else {
        // Inside the data section where no kilometre lies: the nearest one.
        const auto& records = kmList.records;
        // Finds the first record that starts beyond x, so the candidates are it and the one
        // before; this needs records in order of base.
        const auto next = std::upper_bound(records.begin(), records.end(), x,
                                           [](double v, const VAprinfoKmRecord& r) { return v < r.base; });
        std::size_t i = static_cast<std::size_t>(next - records.begin());
        // A tie goes to the earlier record. Between an end at 3000 and a base at 3400, x 3100 is
        // 100 m from the first and 300 m from the second, so the earlier is taken.
        if (i == records.size() || (i > 0 && x - records[i - 1].end <= records[i].base - x)) i -= 1;
        place.index = static_cast<std::int64_t>(i);
    }
    return place;
}

VWayCoord VAprinfo::GetWayCoord(double x, VAprinfoKmRecord* record) const {
    // Clears the caller's record too, so a failed query leaves no stale kilometre in it.
    const auto none = [record]() {
        if (record) *record = VAprinfoKmRecord();
        return VWayCoord();
    };
    if (std::isnan(x)) return none();
    if (kmList.IsEmpty()) {
        // Truncation goes towards zero, so number and metres share the sign of x: -1500 becomes
        // kilometre -1, metre -500.
        const double km = std::trunc(x / kLaidKmLength);
        if (!FitsKmNumber(km)) return none();
        if (record) *record = VAprinfoKmRecord();
        return VWayCoord(static_cast<std::int32_t>(km), static_cast<float>(x - kLaidKmLength * km));
    }
    const KmPlace place = PlaceOf(x);
    if (place.index >= 0) {
        const VAprinfoKmRecord& found = kmList.records[static_cast<std::size_t>(place.index)];
        if (record) *record = found;
        // For a point in a gap PlaceOf gave the nearest record, and this call holds the result to
        // that record's end metre.
        return found.GetWayCoord(x);
    }
    if (!FitsKmNumber(place.km)) return none();
    const VAprinfoKmRecord laid = LaidKm(static_cast<std::int64_t>(place.km), place.base);
    if (record) *record = laid;
    return laid.GetWayCoord(x);
}

// Works for laid kilometres too: with an empty list, kilometre 7 metre 1200 gives 8200 with
// extrapolate and 8000 without.
double VAprinfo::GetAbsCoord(const VWayCoord& w, bool extrapolate) const {
    return GetKmRecord(w.km).GetAbsCoord(w.m, extrapolate);
}

VKmRange VAprinfo::GetKmRange(const VAbsRange& range) const {
    VKmRange kmRange;
    kmRange.start = GetWayCoord(range.start);
    kmRange.end = GetWayCoord(range.end);
    return kmRange;
}

std::vector<VAprinfoKmRecord> VAprinfo::GetKmList(double a, double b, bool clip) const {
    return kmList.GetInRange(a, b, [](const VAprinfoKmRecord& r) { return r.len > 0; }, clip);
}

std::vector<VAprinfoKmRecord> VAprinfo::GetKmList() const { return GetKmList(absCoordBase, absCoordEnd, false); }

std::vector<VAprinfoPkRange> VAprinfo::SplitByKm(double a, double b, bool clip) const {
    std::vector<VAprinfoPkRange> pieces;
    // Only kilometres of the list have pickets: laid ones add nothing.
    if (std::isnan(a) || std::isnan(b) || kmList.IsEmpty()) return pieces;
    const auto kmNumberAt = [this](double x) {
        const KmPlace place = PlaceOf(x);
        return place.index >= 0 ? double(kmList.records[static_cast<std::size_t>(place.index)].km) : place.km;
    };
    const double dir = GetKmDirection();
    const double ka = kmNumberAt(a), kb = kmNumberAt(b);
    std::vector<std::int32_t> numbers;
    // Selects by number along the list's direction, so a and b must follow coordinate order. The
    // differences are doubles and cannot overflow.
    for (const VAprinfoKmRecord& r : kmList.records)
        if (dir * (r.km - ka) >= 0 && dir * (kb - r.km) >= 0) numbers.push_back(r.km);
    std::sort(numbers.begin(), numbers.end(), [dir](std::int32_t l, std::int32_t r) { return dir * l < dir * r; });
    // Unique drops only adjacent equals, hence the sort before it; a repeated number would
    // otherwise add its pieces twice.
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    for (std::int32_t km : numbers) {
        // The record GetKmRecord answers with; a number the search misses in
        // a disordered list is laid, without pickets.
        const std::int64_t i = FindKmIndex(km);
        if (i < 0) continue;
        // Strict comparisons leave out a piece that merely touches a or b.
        for (const VAprinfoPkRange& piece : kmList.records[static_cast<std::size_t>(i)].GetPkRanges())
            if (a < piece.end && b > piece.base) pieces.push_back(piece);
    }
    // Clipping only narrows the outer pieces, and only their coordinates: len stays that of the
    // whole picket. If one piece is both first and last, both cuts apply to it.
    if (!clip || pieces.empty()) return pieces;
    VAprinfoPkRange& first = pieces.front();
    if (a > GetAbsCoord(first.range.start, false)) {
        first.base = a;
        first.range.start = GetWayCoord(a);
    }
    VAprinfoPkRange& last = pieces.back();
    if (b < GetAbsCoord(last.range.end, false)) {
        last.end = b;
        last.range.end = GetWayCoord(b);
    }
    return pieces;
}
