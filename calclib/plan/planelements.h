#pragma once
// The plan of a ride divided into elements along its samples: straights,
// curves (whole, or transition and circular parts) and side tracks, covering
// the ride from its first to its last sample without gaps; neighbouring
// elements share their boundary sample. PLAN_ELEM_LIST (code 94) is built
// from the marked curves, MODEL_PLAN_ELEM_LIST (98) from the model curves.
// The queries by coordinate run once per sample on long rides: they search
// by halving where the elements lie in coordinate order (a built list) and
// answer for the first element in list order that holds the point.
#include <cstdint>
#include <string>

#include "baselib/waycoord.h"
#include "calclib/kernels/betweenbounds.h"
#include "calclib/kernels/interval.h"
#include "z7flib/indexlist.h"

class VAbsCoordData;
class VAprinfo;
class VCurveList;
class VDataSet;
class VLineMarkList;
class VSidewayList;

// Element types.
enum : std::int32_t {
    kPlanStraight = 0,
    kPlanIncompleteStraight = 1,
    kPlanComplexStraight = 2,  // a straight with line marks inside, not divided
    kPlanCurve = 3,
    kPlanIncompleteCurve = 4,  // side-track record of kind 2
    kPlanSideway = 5,          // side-track record of kind 1
    kPlanCircular = 6,
    kPlanTransition = 7,
};

// "прямая", "неполная прямая", "сложная прямая", "кривая", "неполная
// кривая", "боковой путь", "круговая кривая", "переходная кривая"; any other
// type "неизвестный тип".
std::wstring GetPlanElementTypeName(std::int32_t type);

struct VPlanElement {
    std::int32_t type = kPlanStraight;
    // The way coordinates of the first and last sample.
    VKmRange range;
    double absStart = 0;
    double absEnd = 0;
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    // The curve's number in its list, -1 for other elements.
    std::int64_t curve = -1;
};

class VPlanElemList : public VIndexList<VPlanElement> {
public:
    // True at once when loaded. Otherwise empties the list, asks the data
    // set for ABS_COORD, SIDEWAYS, the curves (MODEL_CURVES when model,
    // else CURVE_MARKS) and LINE_MARKS, whatever they answer, and builds
    // from them and the a-priori data as the ride file holds them.
    bool Load(VDataSet& data, bool model, bool splitCurves, bool splitStraights);
    // True at once when loaded. Curves (loaded lists only) become one
    // element from the first to the last plan mark, or with splitCurves one
    // per pair of neighbouring marks (transition, circular, transition ...);
    // side-track records of kinds 1 and 2 elements of their own; the gaps
    // straights, divided at the line marks with splitStraights, else of type
    // 2 where marks lie inside. Elements that touch get no straight between
    // them. Fails with "Необходимый параметр не
    // загружен" without coordinates or a-priori data, "Элементы плана
    // пересекаются: " and the two elements when two overlap in way
    // coordinates, "Элемент плана пересекается с концом пути" when one ends
    // past the last sample; a failed list keeps the elements made so far.
    bool Build(const VCurveList& curves, const VLineMarkList& lineMarks, const VSidewayList& sideways,
               const VAprinfo& aprinfo, const VAbsCoordData& absCoord, bool splitCurves, bool splitStraights);

    // Whether an element of a curve type (3, 6, 7) or a side-track type (4,
    // 5) whose [absStart, absEnd] meets the interval exists.
    bool HasCurveIn(const VInterval& interval) const;
    bool HasSidewayIn(const VInterval& interval) const;
    // Whether the first element with absStart <= x <= absEnd is of a curve
    // (side-track) type; false when none holds x.
    bool IsCurveAt(double x) const;
    bool IsSidewayAt(double x) const;
    // The position of that first element, -1 when none holds x.
    std::int64_t FindElementAt(double x) const;

private:
    void Fail(const std::wstring& status);
    // The position of the first element that may hold a point at or after
    // from: found by halving when the list is in coordinate order, else 0.
    std::size_t FirstCandidate(double from) const;
    bool IsOrdered() const { return orderedCount_ == items_.size(); }
    template <class Types>
    bool HasTypeIn(const VInterval& interval, const Types& types) const;

    // The number of elements that Build left with absStart and absEnd not
    // decreasing along the list; another count means no such order.
    std::size_t orderedCount_ = static_cast<std::size_t>(-1);
    // Whether Build found no NaN among the ends.
    bool endsComparable_ = false;
    // Where FirstCandidate found its answer last (a hint only).
    mutable std::size_t candidateHint_ = 0;
};

// IsCurveAt and IsSidewayAt for a pass that asks sample by sample, the same
// answers. The search compares x with the elements' ends only, so x between
// the same two neighbouring ends as the last search answers as it did. The
// list must not change while the cursor is used.
class VPlanElemCursor {
public:
    explicit VPlanElemCursor(const VPlanElemList& list);

    bool IsCurveAt(double x) { return KindsAt(x).curve; }
    bool IsSidewayAt(double x) { return KindsAt(x).sideway; }

private:
    struct VKinds {
        bool curve = false;
        bool sideway = false;
    };
    const VKinds& KindsAt(double x);

    const VPlanElemList& list_;
    VBetweenBounds gap_;
    VKinds found_;
};
