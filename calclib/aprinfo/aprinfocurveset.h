#pragma once
// A set of curves in plan and in level with the lists derived from them: the
// zero lines of level, plan and alignment, the gauge norms and the reference
// rail. Building fills the gaps between curves with fillers, assembles the
// zero lines from the curve marks and the straight-track norms of the
// container, and reports overlapping curves and zero-line pieces (the pieces
// are also repaired).
#include <string>
#include <utility>
#include <vector>

#include "calclib/aprinfo/aprinfocurves.h"
#include "calclib/aprinfo/aprinfolist.h"
#include "calclib/aprinfo/aprinforecords.h"

class VAprinfo;

// Zero-line piece kinds (zlType).
constexpr std::int32_t kZLNoCurves = 0;
constexpr std::int32_t kZLStraight = 1;
constexpr std::int32_t kZLTransition = 2;
constexpr std::int32_t kZLCircular = 3;
constexpr std::int32_t kZLInnerTransition = 4;

// Gauge in mm and wear taken where no norm says otherwise.
constexpr float kDefaultGauge = 1520.0f;

class VAprinfoCurveSet {
public:
    VAprinfoList<VAprinfoPlanCurve> curvePlanList;
    VAprinfoList<VAprinfoLevelCurve> curveLevelList;
    VAprinfoList<VAprinfoZLRecord> zlLevelList;
    VAprinfoList<VAprinfoZLRecord> zlPlanList;
    VAprinfoList<VAprinfoZLRecord> zlRichList;
    VAprinfoList<VAprinfoWidthRecord> widthList;
    VAprinfoList<VAprinfoIndexRecord> threadList;
    std::wstring dataSource;

    // Fills the gaps of the level curves over [a, b] and builds the level
    // zero line; the overlap messages of both steps.
    std::vector<std::wstring> BuildLevel(double a, double b, const VAprinfo& aprinfo);
    // The same for the plan curves and the plan, alignment, gauge and
    // reference-rail lines.
    std::vector<std::wstring> BuildPlan(double a, double b, const VAprinfo& aprinfo);
    // BuildLevel or BuildPlan, the messages dropped and the built lists
    // marked as defaults.
    void BuildDefaultLevel(double a, double b, const VAprinfo& aprinfo);
    void BuildDefaultPlan(double a, double b, const VAprinfo& aprinfo);

    // A filler curve in every gap of [a, b]; a message for each pair of
    // overlapping curves, which stay as they are.
    std::vector<std::wstring> FillLevelCurveGaps(double a, double b);
    std::vector<std::wstring> FillPlanCurveGaps(double a, double b);
    std::vector<std::wstring> BuildLevelZeroLine(double a, double b, const VAprinfo& aprinfo);
    std::vector<std::wstring> BuildPlanZeroLines(double a, double b, const VAprinfo& aprinfo);

    // One width record [a, b] of a straight of radius 50000 and gauge 1520,
    // marked as a default.
    void AddDefaultWidth(double a, double b);
    // Empties the seven record lists; dataSource stays.
    void Clear();

    // The keyed form under a prefix C: the seven lists under C.curvePlanList,
    // C.curveLevelList, C.zlLevelList, C.zlPlanList, C.zlRichList,
    // C.widthList, C.threadList, then C.dataSource. Both always give true.
    bool SaveTags(VTagStore& store, const std::wstring& prefix) const;
    bool LoadTags(const VTagStore& store, const std::wstring& prefix);
};

// The records in order, a record whose value equals that of the record before
// it in the input extending the last copy to its own end instead.
std::vector<VAprinfoIndexRecord> MergeEqualValues(const std::vector<VAprinfoIndexRecord>& records);
// The gauge line over gauge-norm sections as (coordinate, gauge) points: the
// gauge of each section, changing over 5 m per mm of difference on each side
// of a section boundary; sections too short for their changes are dropped.
std::vector<std::pair<double, double>> BuildWidthPoints(const std::vector<VAprinfoIndexRecord>& norms);
// One width record per pair of consecutive points.
std::vector<VAprinfoWidthRecord> WidthRecordsFromPoints(const std::vector<std::pair<double, double>>& points,
                                                        std::int32_t zlType);
// One zero-line piece per record, both values the record's value.
std::vector<VAprinfoZLRecord> ZLRecordsFromIndexRecords(const std::vector<VAprinfoIndexRecord>& records,
                                                        std::int32_t zlType);
