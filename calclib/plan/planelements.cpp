/*
 * Divides a ride into straights, curves and side tracks along its samples and answers which kind
 * lies at a coordinate or in an interval. Build turns curves and side-track records into parts,
 * sorts them, fills the gaps between neighbours with straights and sorts the result again. It then
 * notes whether the coordinates rise along the list, and the queries rely on that note to start at
 * FirstCandidate and stop early. The cursor sits on top of FindElementAt and searches again only
 * when its kept gap no longer holds the point.
 */
#include "calclib/plan/planelements.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "calclib/aprinfo/aprinfo.h"
#include "calclib/plan/curvelist.h"
#include "calclib/dataset/dataset.h"
#include "calclib/plan/linemarks.h"
#include "calclib/dataset/loadtexts.h"
#include "calclib/plan/plankinds.h"
#include "calclib/dataset/sidewaylist.h"
#include "z7flib/abscoord.h"
#include "z7flib/parametercodes.h"

namespace {

// What a build reads besides its lists.
struct Ride {
    const VAprinfo& aprinfo;
    const VAbsCoordData& absCoord;

    std::uint64_t Samples() const { return absCoord.GetCount(); }
    // The coordinate of a sample; one past the ride takes the last one's.
    double Coord(std::uint64_t index) const {
        // Needs at least one sample, since Samples() - 1 would wrap at zero; Build turns an empty
        // ride away before it makes a Ride.
        return absCoord.At(static_cast<std::size_t>(std::min(index, Samples() - 1)));
    }
    VWayCoord Way(std::uint64_t index) const { return aprinfo.GetWayCoord(Coord(index)); }
};

// Larger indices stop at the 32-bit maximum instead of wrapping, so a far index cannot turn into a
// small one and sort to the front.
std::uint32_t SampleOf(std::uint64_t index) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(index, std::numeric_limits<std::uint32_t>::max()));
}

// Only the coordinates are held to the ride's end; first and last keep the numbers given. Build
// needs this to notice a part that ends past the last sample.
VPlanElement MakeElement(const Ride& ride, std::int32_t type, std::uint64_t first, std::uint64_t last,
                         std::int64_t curve = -1) {
    VPlanElement e;
    e.type = type;
    e.first = SampleOf(first);
    e.last = SampleOf(last);
    e.absStart = ride.Coord(e.first);
    e.absEnd = ride.Coord(e.last);
    e.range.start = ride.Way(e.first);
    e.range.end = ride.Way(e.last);
    e.curve = curve;
    return e;
}

// The straights from sample a to sample b, appended. Beside an element a gap
// of no length (a == b) holds none: elements that touch share their sample.
void AddStraights(std::vector<VPlanElement>& elements, const Ride& ride, std::uint32_t a, std::uint32_t b,
                  const VLineMarkList& lineMarks, bool splitStraights, bool besideElement = true) {
    // With besideElement false, a ride of a single sample (a and b both 0) still gets its one
    // straight. A gap running backwards yields nothing in either case.
    if (b < a || (besideElement && b == a)) return;
    std::vector<std::uint64_t> marks;
    for (const VLineMark& m : lineMarks.GetMarksBetween(a, b)) marks.push_back(m.index);
    std::sort(marks.begin(), marks.end());
    // Several marks on one sample must cut once, or a straight of no length would appear between
    // them; unique needs the sorted order.
    marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
    // A gap from 0 to 100 with marks at 30 and 70 becomes 0-30, 30-70 and 70-100, each piece
    // sharing its boundary sample with the next.
    if (splitStraights && lineMarks.IsLoaded() && lineMarks.GetCount() != 0) {
        std::uint64_t from = a;
        for (std::uint64_t m : marks) {
            elements.push_back(MakeElement(ride, kPlanStraight, from, m));
            from = m;
        }
        elements.push_back(MakeElement(ride, kPlanStraight, from, b));
    } else {
        elements.push_back(MakeElement(ride, marks.empty() ? kPlanStraight : kPlanComplexStraight, a, b));
    }
}

// With equal first samples the shorter element goes first, so one of no length precedes the longer
// one that starts at the same sample.
bool BySamples(const VPlanElement& l, const VPlanElement& r) {
    return l.first < r.first || (l.first == r.first && l.last < r.last);
}

// Whether way coordinate a lies after b.
bool IsAfter(const VWayCoord& a, const VWayCoord& b) { return a.km > b.km || (a.km == b.km && a.m > b.m); }

bool IsZero(const VWayCoord& w) { return w.km == 0 && w.m == 0; }

}  // namespace

// The names stand in the order of the type numbers; a new type needs its name at the matching
// place and a higher bound in the check.
std::wstring GetPlanElementTypeName(std::int32_t type) {
    static const wchar_t* const kNames[] = {L"прямая",          L"неполная прямая", L"сложная прямая",
                                            L"кривая",          L"неполная кривая", L"боковой путь",
                                            L"круговая кривая", L"переходная кривая"};
    return type >= 0 && type < 8 ? kNames[type] : L"неизвестный тип";
}

bool VPlanElemList::Load(VDataSet& data, bool model, bool splitCurves, bool splitStraights) {
    if (loaded_) return true;
    // Build leaves items_ untouched when its inputs are missing, so emptying the list here keeps
    // elements of an earlier failed attempt from surviving.
    Unload();
    const std::int32_t curvesCode = model ? pcode::MODEL_CURVES : pcode::CURVE_MARKS;
    return Build(data.GetCurveList(curvesCode), data.GetLineMarks(), data.GetSideways(), data.GetStoredAprinfo(),
                 data.GetAbsCoord(), splitCurves, splitStraights);
}

void VPlanElemList::Fail(const std::wstring& status) {
    status_ = status;
    loaded_ = false;
}

bool VPlanElemList::Build(const VCurveList& curves, const VLineMarkList& lineMarks, const VSidewayList& sideways,
                          const VAprinfo& aprinfo, const VAbsCoordData& absCoord, bool splitCurves,
                          bool splitStraights) {
    if (loaded_) return true;
    if (!absCoord.IsLoaded() || absCoord.GetCount() == 0 || !aprinfo.IsLoaded()) {
        Fail(kInputNotLoaded);
        return false;
    }
    const Ride ride{aprinfo, absCoord};
    std::vector<VPlanElement> parts;
    if (curves.IsLoaded()) {
        for (std::size_t k = 0; k < curves.GetCount(); ++k) {
            const VCurve& curve = curves.At(k);
            // A keyed list may hold a curve without plan marks: it has no extent.
            if (curve.planMark.empty()) continue;
            // The number is the position in the curve list, with skipped curves counted, so it can
            // be used to look the curve up again.
            const auto number = static_cast<std::int64_t>(k);
            if (splitCurves) {
                // Four marks give transition 0-1, circular 1-2 and transition 2-3; a curve with a
                // single mark gives no part here.
                for (std::size_t i = 1; i < curve.planMark.size(); ++i)
                    parts.push_back(MakeElement(ride, i % 2 == 1 ? kPlanTransition : kPlanCircular,
                                                curve.planMark[i - 1].index, curve.planMark[i].index, number));
            } else {
                parts.push_back(MakeElement(ride, kPlanCurve, curve.planMark[curve.GetMarkIndex(kWholeCurve, 0)].index,
                                            curve.planMark[curve.GetMarkIndex(kWholeCurve, 3)].index, number));
            }
        }
    }
    if (sideways.IsLoaded())
        for (const VSideway& s : sideways.GetItems())
            if (SIDEWAY_PLAN_TYPES.count(s.kind))
                parts.push_back(MakeElement(ride,
                                            s.kind == VSideway::kSidewayKind ? kPlanSideway : kPlanIncompleteCurve,
                                            s.startIndex, s.endIndex));
    // Curves and side tracks were appended as two groups, while the overlap check below compares
    // neighbours only, so they must be merged into sample order first.
    std::stable_sort(parts.begin(), parts.end(), BySamples);

    const auto last = static_cast<std::uint32_t>(SampleOf(ride.Samples() - 1));
    // The parts stay in their own vector because the loop holds references into it while
    // AddStraights grows items_, which may reallocate.
    items_ = parts;
    bool built = true;
    if (parts.empty()) {
        AddStraights(items_, ride, 0, last, lineMarks, splitStraights, false);
    } else {
        AddStraights(items_, ride, 0, parts.front().first, lineMarks, splitStraights);
        for (std::size_t i = 1; built && i < parts.size(); ++i) {
            const VPlanElement &previous = parts[i - 1], &current = parts[i];
            const VWayCoord e = ride.Way(previous.last), s = ride.Way(current.first);
            // Way coordinates decide the overlap, not sample numbers. Equal coordinates pass, so
            // parts may touch, but two boundaries that both read km 0, m 0 count as an overlap.
            if (!IsAfter(e, s) && !(IsZero(e) && IsZero(s))) {
                AddStraights(items_, ride, previous.last, current.first, lineMarks, splitStraights);
            } else {
                Fail(L"Элементы плана пересекаются: " + GetPlanElementTypeName(previous.type) + L" (конец " +
                     e.Format() + L") и " + GetPlanElementTypeName(current.type) + L" (начало " + s.Format() + L")");
                built = false;
            }
        }
        // With 1000 samples last is 999, so a part ending at sample 1000 fails here although its
        // absEnd was taken from sample 999.
        if (built && parts.back().last > last) {
            Fail(L"Элемент плана пересекается с концом пути");
            built = false;
        } else if (built) {
            AddStraights(items_, ride, parts.back().last, last, lineMarks, splitStraights);
        }
    }
    // Straights were appended behind the parts, so the list needs sorting again. This and the
    // order check also run after an overlap, because the elements made so far stay in the list.
    std::stable_sort(items_.begin(), items_.end(), BySamples);
    orderedCount_ = items_.size();
    // The value set on a decrease can equal no real size, so IsOrdered turns false. A NaN compares
    // false and slips through, which is why the ends are tested for it separately.
    for (std::size_t i = 1; i < items_.size(); ++i)
        if (items_[i].absStart < items_[i - 1].absStart || items_[i].absEnd < items_[i - 1].absEnd)
            orderedCount_ = static_cast<std::size_t>(-1);
    endsComparable_ = std::none_of(items_.begin(), items_.end(), [](const VPlanElement& e) { return std::isnan(e.absEnd); });
    candidateHint_ = 0;
    if (!built) return false;
    frameCount_ = static_cast<std::int64_t>(ride.Samples());
    status_.clear();
    loaded_ = true;
    return true;
}

std::size_t VPlanElemList::FirstCandidate(double from) const {
    // Without coordinate order nothing may be skipped: the callers then scan from the start and do
    // not break early.
    if (!IsOrdered()) return 0;
    // Elements ending before the point cannot hold it. Where the ends do not
    // decrease and none is NaN, the first element that does not end before
    // the point is the one place where they pass it: the place the last
    // query found, or the next one, is checked before the list is searched.
    auto endsBefore = [from](const VPlanElement& e) { return e.absEnd < from; };
    const std::size_t n = items_.size();
    // With ends 100, 250 and 400 and hint 1, a query at 260 rejects 1 because 250 lies before it,
    // and accepts 2. The result n means that all elements end before the point; the bound k <= n
    // keeps hint + 1 from reading beyond that.
    for (std::size_t k = candidateHint_; endsComparable_ && k <= n && k <= candidateHint_ + 1; ++k)
        if ((k == 0 || endsBefore(items_[k - 1])) && (k == n || !endsBefore(items_[k]))) return candidateHint_ = k;
    candidateHint_ = static_cast<std::size_t>(std::partition_point(items_.begin(), items_.end(), endsBefore) - items_.begin());
    return candidateHint_;
}

template <class Types>
bool VPlanElemList::HasTypeIn(const VInterval& interval, const Types& types) const {
    for (std::size_t i = FirstCandidate(interval.from); i < items_.size(); ++i) {
        const VPlanElement& e = items_[i];
        // Starts do not decrease in an ordered list, so no later element can reach back into the
        // interval. An element starting exactly at interval.to is still left for Intersects to
        // judge.
        if (IsOrdered() && e.absStart > interval.to) break;
        if (types.count(e.type) && VInterval(e.absStart, e.absEnd, true, true).Intersects(interval)) return true;
    }
    return false;
}

// A shared boundary belongs to the earlier element: with 0-100 followed by 100-200, x = 100 finds
// the first, as its end is not before x.
std::int64_t VPlanElemList::FindElementAt(double x) const {
    for (std::size_t i = FirstCandidate(x); i < items_.size(); ++i) {
        const VPlanElement& e = items_[i];
        if (e.absStart <= x && x <= e.absEnd) return static_cast<std::int64_t>(i);
        if (IsOrdered() && e.absStart > x) break;
    }
    return -1;
}

namespace {

// Whether the element at a position found (-1 none) is of one of the types.
template <class Types>
bool IsOfType(const VPlanElemList& list, std::int64_t found, const Types& types) {
    // The sign is tested first, because -1 converted to an unsigned position would index far
    // outside the list.
    return found >= 0 && types.count(list.GetItems()[static_cast<std::size_t>(found)].type) != 0;
}

}  // namespace

bool VPlanElemList::HasCurveIn(const VInterval& interval) const { return HasTypeIn(interval, CURVE_ELEMENT_KINDS); }
bool VPlanElemList::HasSidewayIn(const VInterval& interval) const {
    return HasTypeIn(interval, EXCLUDED_ELEMENT_KINDS);
}
// Only the first element holding x counts, so on the boundary between a straight and a following
// curve the answer is false, whereas HasCurveIn considers each element that meets its interval.
bool VPlanElemList::IsCurveAt(double x) const { return IsOfType(*this, FindElementAt(x), CURVE_ELEMENT_KINDS); }
bool VPlanElemList::IsSidewayAt(double x) const {
    return IsOfType(*this, FindElementAt(x), EXCLUDED_ELEMENT_KINDS);
}

VPlanElemCursor::VPlanElemCursor(const VPlanElemList& list) : list_(list) {
    for (const VPlanElement& e : list.GetItems()) {
        // Starts are bounds as well as ends, since FindElementAt compares x with both and its
        // answer may change at either.
        gap_.Add(e.absStart);
        gap_.Add(e.absEnd);
    }
    gap_.Sort();
}

const VPlanElemCursor::VKinds& VPlanElemCursor::KindsAt(double x) {
    if (gap_.Holds(x)) return found_;
    const std::int64_t found = list_.FindElementAt(x);
    // One search settles both kinds, so a pass asking for curve and side track shares the result.
    // The reference returned shows new values after the next search.
    found_ = {IsOfType(list_, found, CURVE_ELEMENT_KINDS), IsOfType(list_, found, EXCLUDED_ELEMENT_KINDS)};
    gap_.Keep(x);
    return found_;
}
