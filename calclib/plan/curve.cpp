// One curve: its marks, the values between them and their keyed form.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "baselib/rounding.h"
#include "baselib/trackunits.h"
#include "calclib/aprinfo/aprinfolist.h"
#include "calclib/plan/curvelist.h"
#include "z7flib/instruction.h"
#include "z7flib/tagstore.h"

namespace {

// The largest cant of an inner level mark, mm.
constexpr double kMaxInnerLevel = 150.0;

// A running total of mark comparisons and shifted marks, kept per thread so that lists handled on
// different threads don't mix their counts. Nothing sets it back to zero, so the cost of one
// operation is the difference between two readings.
thread_local std::uint64_t curveMarkOrderingWork = 0;

// Finds the place by binary search, so the list must already be sorted by index, and it stays
// sorted and free of duplicates. An index already present keeps its old value: with marks at 10
// and 20, adding 15 goes between them, while adding 20 changes nothing.
void AddMark(std::vector<VCurveMark>& marks, std::uint64_t index, double value) {
    std::uint64_t work = 0;
    const auto at = std::lower_bound(marks.begin(), marks.end(), index, [&work](const VCurveMark& m, std::uint64_t i) {
        ++work;
        return m.index < i;
    });
    if (at == marks.end() || at->index != index) {
        // The marks from the insertion point to the end have to move up by one. They are counted
        // before the insert, which invalidates the iterator.
        work += static_cast<std::uint64_t>(marks.end() - at);
        marks.insert(at, VCurveMark{index, value});
    }
    curveMarkOrderingWork += work;
}

const VCurveMark& MarkAt(const std::vector<VCurveMark>& marks, std::size_t number) {
    // A number past the end throws instead of reading outside the vector.
    if (number >= marks.size()) throw std::out_of_range("invalid vector subscript");
    return marks[number];
}

// The coordinate of a sample; a mark past the ride (a keyed list is not
// checked) takes the last sample's.
double CoordOf(const VAbsCoordData& absCoord, std::uint64_t index) {
    // The count must not be 0 here, or the subtraction would wrap. Callers get past CanRead first,
    // which demands an index below the count.
    return absCoord.At(static_cast<std::size_t>(std::min<std::uint64_t>(index, absCoord.GetCount() - 1)));
}

// Whether the marks give values at the sample.
bool CanRead(const std::vector<VCurveMark>& marks, std::uint64_t index, const VAbsCoordData& absCoord) {
    // Fewer than four marks count as no marking at all, so the readers below give 0 for them. The
    // size test also lets those readers use front() and back() freely.
    return absCoord.IsLoaded() && index < absCoord.GetCount() && marks.size() >= 4;
}

// The first mark at or after the sample, for a sample after the first mark
// and before the last: the end of the bracketing pair.
std::vector<VCurveMark>::const_iterator BracketEnd(const std::vector<VCurveMark>& marks, std::uint64_t index) {
    // With the sample strictly between the outer marks the result is neither begin() nor end(), so
    // callers may step back by one to get the start of the pair.
    return std::lower_bound(marks.begin(), marks.end(), index,
                            [](const VCurveMark& m, std::uint64_t i) { return m.index < i; });
}

// Interpolates by coordinate, not by sample number, and holds the end values outside the marks.
// With values 0 and 50 at coordinates 10 and 30, a sample at 15 gives 0 + 5 / 20 * 50 = 12.5.
double ValueAt(const std::vector<VCurveMark>& marks, std::uint64_t index, const VAbsCoordData& absCoord) {
    if (!CanRead(marks, index, absCoord)) return 0;
    if (index <= marks.front().index) return marks.front().value;
    if (index >= marks.back().index) return marks.back().value;
    const auto end = BracketEnd(marks, index);
    const VCurveMark &a = *(end - 1), &b = *end;
    const double start = CoordOf(absCoord, a.index), d = CoordOf(absCoord, b.index) - start;
    // Marks at different samples can still share one coordinate; the mean avoids a division by
    // zero.
    if (d == 0) return (a.value + b.value) / 2;
    return a.value + (CoordOf(absCoord, index) - start) / d * (b.value - a.value);
}

// Both end marks belong to the range. An empty list also answers 0, so a curve without marks
// matches every sample in the list's searches; VCurveRanges reproduces this.
int CompareRange(const std::vector<VCurveMark>& marks, std::uint64_t index) {
    if (marks.empty()) return 0;
    if (index < marks.front().index) return -1;
    if (index > marks.back().index) return 1;
    return 0;
}

// An empty list passes; any other needs an even number of marks, at least four, with strictly
// increasing indices.
bool CheckList(const std::vector<VCurveMark>& marks, bool strict) {
    const std::size_t n = marks.size();
    if (n != 0 && (n < 4 || n % 2 != 0)) return false;
    for (std::size_t i = 1; i < n; ++i) {
        const VCurveMark &a = marks[i - 1], &b = marks[i];
        if (a.index >= b.index) return false;
        // Only a direct jump between signs is refused: 5, -5 fails, but 5, 0, -5 passes because
        // neither neighbouring pair has opposite signs.
        if (strict && ((a.value > 0 && b.value < 0) || (a.value < 0 && b.value > 0))) return false;
    }
    return true;
}

void SaveMarks(VTagStore& store, const std::wstring& countKey, const std::wstring& listKey,
               const std::vector<VCurveMark>& marks) {
    store.SetInt64(countKey, static_cast<std::int64_t>(marks.size()));
    for (std::size_t j = 0; j < marks.size(); ++j) {
        store.SetInt64(MakeRecordKey(listKey, j, L"index"), static_cast<std::int64_t>(marks[j].index));
        store.SetDouble(MakeRecordKey(listKey, j, L"value"), marks[j].value);
    }
}

// Mirrors SaveMarks key for key. A missing entry reads as index 0 with value 0, so several missing
// ones collapse into a single mark at sample 0.
void LoadMarks(const VTagStore& store, const std::wstring& countKey, const std::wstring& listKey,
               std::vector<VCurveMark>& marks) {
    const std::uint64_t count = GetStoredCount(store, countKey);
    std::vector<VCurveMark> read;
    read.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t j = 0; j < count; ++j)
        read.push_back({static_cast<std::uint64_t>(store.GetInt64(MakeRecordKey(listKey, j, L"index"), 0)),
                        store.GetDouble(MakeRecordKey(listKey, j, L"value"), 0.0)});
    // The stored order is not relied on: the binary searches above need sorted, distinct indices,
    // so the marks are put in order before they replace the old ones.
    marks = SortedMarks(std::move(read));
}

}  // namespace

// Gives the same result as adding the marks one by one with AddMark: the first mark read for an
// index wins. Indices 20, 10, 20 with values 1, 2, 3 become 10 with 2 and 20 with 1.
std::vector<VCurveMark> SortedMarks(std::vector<VCurveMark> read) {
    std::uint64_t work = 0;
    const auto byIndex = [&work](const VCurveMark& a, const VCurveMark& b) {
        ++work;
        return a.index < b.index;
    };
    // The sort must be stable, since unique keeps the first of equal neighbours and that has to be
    // the one read first.
    std::stable_sort(read.begin(), read.end(), byIndex);
    const auto sameIndex = [&work](const VCurveMark& a, const VCurveMark& b) {
        ++work;
        return a.index == b.index;
    };
    read.erase(std::unique(read.begin(), read.end(), sameIndex), read.end());
    curveMarkOrderingWork += work;
    return read;
}

std::uint64_t CurveMarkOrderingWork() { return curveMarkOrderingWork; }

// These starting values last only until LoadTags, which replaces the speeds and the instruction
// whole, the latter with 0 when its key is absent.
VCurve::VCurve() : instruction(GetInstructionCode(L"INSTRUCTION")) {
    spd.Set(0, 100);
    spd.Set(1, 80);
    spd.Set(3, 60);
}

void VCurve::AddPlanMark(std::uint64_t index, double value) { AddMark(planMark, index, value); }
void VCurve::AddLevelMark(std::uint64_t index, double value) { AddMark(levelMark, index, value); }
const VCurveMark& VCurve::GetPlanMark(std::size_t number) const { return MarkAt(planMark, number); }
const VCurveMark& VCurve::GetLevelMark(std::size_t number) const { return MarkAt(levelMark, number); }

double VCurve::GetPlanValue(std::uint64_t index, const VAbsCoordData& absCoord) const {
    return ValueAt(planMark, index, absCoord);
}

double VCurve::GetLevelValue(std::uint64_t index, const VAbsCoordData& absCoord) const {
    return ValueAt(levelMark, index, absCoord);
}

// Takes the larger curvature of the bracketing pair instead of interpolating, so a transition is
// judged by its sharper end: between marks of 0 and -100, q is 100 over the whole stretch.
// Unreadable marks leave q at 0.
double VCurve::GetRadius(std::uint64_t index, const VAbsCoordData& absCoord) const {
    double q = 0;
    if (CanRead(planMark, index, absCoord)) {
        if (index <= planMark.front().index) {
            q = std::fabs(planMark.front().value);
        } else if (index >= planMark.back().index) {
            q = std::fabs(planMark.back().value);
        } else {
            const auto end = BracketEnd(planMark, index);
            q = std::max(std::fabs((end - 1)->value), std::fabs(end->value));
        }
    }
    return CurvatureToRadius(q);
}

// The sign of the plain sum of the mark values, not weighted by the distance between marks: 0, 40,
// 40, 0 gives 1. Values that cancel out give 0, as an empty list does.
int VCurve::GetOrientation() const {
    if (planMark.empty()) return 0;
    double sum = 0;
    for (const VCurveMark& m : planMark) sum += m.value;
    return sum > 0 ? 1 : sum < 0 ? -1 : 0;
}

int VCurve::ComparePlanRange(std::uint64_t index) const { return CompareRange(planMark, index); }
int VCurve::CompareLevelRange(std::uint64_t index) const { return CompareRange(levelMark, index); }
bool VCurve::CheckPlanMarks(bool strict) const { return CheckList(planMark, strict); }
bool VCurve::CheckLevelMarks(bool strict) const { return CheckList(levelMark, strict); }

// Beyond the checks of each list, plan and level marks are paired by number, so both lists must be
// equally long and not empty.
bool VCurve::CheckMarks(bool strict) const {
    if (!CheckPlanMarks(strict) || !CheckLevelMarks(strict)) return false;
    const std::size_t n = planMark.size();
    if (n == 0 || levelMark.size() != n) return false;
    // The first and last pairs are exempt. Inside, a level of 0 suits any plan value; otherwise
    // the signs must agree and the limit itself is allowed: with plan 40, level 150 passes while
    // 151 and -20 fail.
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const double level = levelMark[i].value, plan = planMark[i].value;
        if ((level != 0 && SignOf(level) != SignOf(plan)) || std::fabs(level) > kMaxInnerLevel) return false;
    }
    return true;
}

// Part a lies between marks 2a+1 and 2a+2; kinds 0 and 3 are its outer ends, 1 and 2 its inner
// ones. With six marks there are two parts: part 0 has inner marks 1 and 2, part 1 has 3 and 4.
// They meet at the flatter of marks 2 and 3, which is both kind 3 of part 0 and kind 0 of part 1.
std::uint32_t VCurve::GetMarkIndex(std::uint32_t part, int kind) const {
    const std::uint64_t n = planMark.size();
    // Signed, so that an empty list gives -1 instead of a huge count.
    const std::int64_t parts = static_cast<std::int64_t>(n / 2) - 1;
    const auto checked = [n](std::uint64_t number) {
        // This also catches n - 2 and n - 1 on a list that is too short: they wrap to a huge
        // number, which is rejected here.
        if (number >= n) throw std::out_of_range("invalid vector subscript");
        return static_cast<std::uint32_t>(number);
    };
    // Of two marks the one nearer to straight track, the first on a tie.
    const auto flatter = [this, &checked](std::uint64_t a, std::uint64_t b) {
        checked(a);
        checked(b);
        return std::fabs(planMark[b].value) < std::fabs(planMark[a].value) ? checked(b) : checked(a);
    };
    // With a single part the part number is not looked at, so any number gives the marks of the
    // whole curve.
    if (part == kWholeCurve || parts == 1) {
        switch (kind) {
            case 0: return checked(0);
            case 1: return checked(1);
            case 2: return checked(n - 2);
            case 3: return checked(n - 1);
            default: return 0;
        }
    }
    // Widened to 64 bits so that 2 * a + 3 cannot wrap round to a valid mark number.
    const std::uint64_t a = part;
    switch (kind) {
        case 0: return a == 0 ? checked(0) : flatter(2 * a, 2 * a + 1);
        case 1: return checked(2 * a + 1);
        case 2: return checked(2 * a + 2);
        case 3: return static_cast<std::int64_t>(a) == parts - 1 ? checked(2 * a + 3) : flatter(2 * a + 2, 2 * a + 3);
        default: return 0;
    }
}

// Each mark yields one entry, with the other quantity interpolated at its sample, so a sample with
// both a plan and a level mark appears twice. A category without a speed leaves the result empty.
void VCurve::GetAnpAtMarks(std::vector<std::pair<std::uint64_t, double>>& result, const VAbsCoordData& absCoord,
                           std::uint16_t category) const {
    result.clear();
    if (!spd.Has(category)) return;
    const double v = spd.Get(category);
    for (const VCurveMark& m : planMark)
        result.emplace_back(m.index, CalcAnp(v, std::fabs(m.value), std::fabs(GetLevelValue(m.index, absCoord))));
    for (const VCurveMark& m : levelMark)
        result.emplace_back(m.index, CalcAnp(v, std::fabs(GetPlanValue(m.index, absCoord)), std::fabs(m.value)));
    // Stability keeps the plan entry ahead of the level entry at the same sample.
    std::stable_sort(result.begin(), result.end(),
                     [](const auto& l, const auto& r) { return l.first < r.first; });
}

// Status, comment and speeds go under the record's "model" key, the other fields directly under
// the record. LoadTags builds the same keys, so the two must change together.
void VCurve::SaveTags(VTagStore& store, std::uint64_t number, const std::wstring& prefix) const {
    const std::wstring model = MakeRecordKey(prefix, number, L"model");
    store.SetInt64(model + L".status", status);
    store.SetString(model + L".comment", comment);
    store.SetSpeeds(model + L".spd", spd);
    store.SetBool(MakeRecordKey(prefix, number, L"isModel"), isModel);
    store.SetInt64(MakeRecordKey(prefix, number, L"instruction"), instruction);
    SaveMarks(store, MakeRecordKey(prefix, number, L"planMark.recCount"), MakeRecordKey(prefix, number, L"planMark"),
              planMark);
    SaveMarks(store, MakeRecordKey(prefix, number, L"levelMark.recCount"),
              MakeRecordKey(prefix, number, L"levelMark"), levelMark);
}

// Overwrites every field that SaveTags writes, so nothing of the curve's earlier state shows
// through absent keys. The marks are sorted but not checked; CheckMarks is left to the caller.
void VCurve::LoadTags(const VTagStore& store, std::uint64_t number, const std::wstring& prefix) {
    const std::wstring model = MakeRecordKey(prefix, number, L"model");
    status = static_cast<std::int32_t>(store.GetInt64(model + L".status", 0));
    comment = store.GetString(model + L".comment", L"");
    spd = store.GetSpeeds(model + L".spd");
    isModel = store.GetBool(MakeRecordKey(prefix, number, L"isModel"), false);
    instruction = static_cast<std::int32_t>(store.GetInt64(MakeRecordKey(prefix, number, L"instruction"), 0));
    LoadMarks(store, MakeRecordKey(prefix, number, L"planMark.recCount"), MakeRecordKey(prefix, number, L"planMark"),
              planMark);
    LoadMarks(store, MakeRecordKey(prefix, number, L"levelMark.recCount"),
              MakeRecordKey(prefix, number, L"levelMark"), levelMark);
}
