// Curve sets: fillers between curves, the level and plan zero lines with
// their overlap messages and repair, gauge lines between norm sections, and
// the coordinate-interval overlap test.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "calclib/aprinfofixture.h"
#include "baselib/trackunits.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/kernels/interval.h"

using namespace calctest;

namespace {

using Span = std::pair<double, double>;

// Reduces a curve list to its coordinates in list order, so a comparison also fixes the order of
// curves and fillers. The other fields of a record are not seen here and need checks of their own.
template <class T>
std::vector<Span> SpansOf(const VAprinfoList<T>& list) {
    std::vector<Span> spans;
    for (const T& r : list.records) spans.emplace_back(r.base, r.end);
    return spans;
}

// base, end, zlType, value_base, value_end
using Piece = std::tuple<double, double, int, double, double>;
// Keeps the fields that define a zero line: where a piece runs, its type, and the value at each
// end. The doubles are compared exactly, so the inputs in these tests are chosen to give exact
// results.
std::vector<Piece> Pieces(const VAprinfoList<VAprinfoZLRecord>& list) {
    std::vector<Piece> pieces;
    for (const VAprinfoZLRecord& r : list.records) pieces.emplace_back(r.base, r.end, r.zlType, r.value_base, r.value_end);
    return pieces;
}

// base, end, value
using Coded = std::tuple<double, double, int>;
// Takes the bare record vector, not a list, so that it serves both the reference rail lists and
// the plain vector returned by MergeEqualValues.
std::vector<Coded> Codes(const std::vector<VAprinfoIndexRecord>& records) {
    std::vector<Coded> codes;
    for (const VAprinfoIndexRecord& r : records) codes.emplace_back(r.base, r.end, r.value);
    return codes;
}

// Builds a curve whose extent follows from its marks: base is the first coordinate and end the
// last. The marks must therefore be given in ascending order, and at least one is needed because
// front() and back() are undefined on an empty vector. isThere tells a real curve from the fillers
// added later.
VAprinfoLevelCurve MarkedLevelCurve(std::initializer_list<std::pair<double, float>> marks) {
    VAprinfoLevelCurve curve;
    curve.isThere = true;
    for (const auto& [coord, value] : marks) curve.label.push_back(Mark(coord, value));
    curve.base = curve.label.front().coord;
    curve.end = curve.label.back().coord;
    return curve;
}

// As for the level curve, the marks set base and end and must be ordered and not empty. The number
// of radii is left to the caller, so that curves with too few radii or none can be built as well.
// The sign of the orientation comes back in the results: -1 gives negative radii and the rail code
// 1, while 1 gives the rail code -1.
VAprinfoPlanCurve PlanCurve(std::initializer_list<std::pair<double, float>> marks,
                            std::vector<VAprinfoPlanRadius> radii, std::int32_t orientation) {
    VAprinfoPlanCurve curve;
    curve.isThere = true;
    curve.orientation = orientation;
    for (const auto& [coord, value] : marks) curve.label.push_back(Mark(coord, value));
    curve.base = curve.label.front().coord;
    curve.end = curve.label.back().coord;
    curve.radius = std::move(radii);
    return curve;
}

// Checks what is inserted around and between curves and which overlaps are reported.
TEST(CurveSets, FillersBetweenCurves) {
    struct Case {
        const char* name;
        std::vector<Span> curves;
        double a, b;
        std::vector<Span> after;
        std::vector<std::wstring> messages;
    };
    // An overlap is reported from the base of the later curve to the end of the earlier one, here
    // 250 - 300, and gets no filler. Curves that touch do get one, of zero length. A filler at
    // either end of the range appears only when the range reaches past the outermost curve, and
    // curves are not cut to the range. Coordinates in the message are printed to six significant
    // digits, so 1250000.5 reads 1.25e+06.
    const Case cases[] = {
        {"no curves", {}, 0, 5000, {{0, 5000}}, {}},
        {"one curve", {{100, 300}}, 0, 1000, {{0, 100}, {100, 300}, {300, 1000}}, {}},
        {"overlapping curves",
         {{100, 300}, {250, 400}},
         0,
         1000,
         {{0, 100}, {100, 300}, {250, 400}, {400, 1000}},
         {L"Перекрывающиеся кривые на уровне на участке 250 - 300"}},
        {"touching curves", {{100, 300}, {300, 400}}, 0, 1000, {{0, 100}, {100, 300}, {300, 300}, {300, 400}, {400, 1000}}, {}},
        {"curves beyond the range", {{100, 300}}, 150, 250, {{100, 300}}, {}},
        {"large coordinates",
         {{1234567, 1300000}, {1250000.5, 1400000}},
         1234567,
         1400000,
         {{1234567, 1300000}, {1250000.5, 1400000}},
         {L"Перекрывающиеся кривые на уровне на участке 1.25e+06 - 1.3e+06"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VAprinfoCurveSet set;
        for (const auto& [base, end] : c.curves) {
            VAprinfoLevelCurve curve = RecordOver<VAprinfoLevelCurve>(base, end);
            curve.isThere = true;
            // Any id other than -1 will do: it keeps real curves distinct from fillers, which must
            // carry -1.
            curve.id = 3;
            set.curveLevelList.Add(curve);
        }
        // The call changes the list in place, so the messages have to be taken before the spans
        // are compared.
        EXPECT_EQ(set.FillLevelCurveGaps(c.a, c.b), c.messages);
        EXPECT_EQ(SpansOf(set.curveLevelList), c.after);
        // Only fillers are examined: they must be blank and take nothing over from the curves
        // beside them.
        for (const VAprinfoLevelCurve& curve : set.curveLevelList.records) {
            if (curve.isThere) continue;
            EXPECT_EQ(curve.id, -1);
            EXPECT_EQ(curve.tag, 0);
            EXPECT_TRUE(curve.label.empty() && curve.radius.empty());
        }
    }
    // The plan list follows the same rule, but its message names the plan instead of the level.
    // The four records are the two curves and the fillers 0 - 100 and 400 - 1000.
    VAprinfoCurveSet plan;
    plan.curvePlanList.Add(RecordOver<VAprinfoPlanCurve>(100, 300));
    plan.curvePlanList.Add(RecordOver<VAprinfoPlanCurve>(250, 400));
    EXPECT_EQ(plan.FillPlanCurveGaps(0, 1000),
              std::vector<std::wstring>{L"Перекрывающиеся кривые на плане на участке 250 - 300"});
    EXPECT_EQ(plan.curvePlanList.Size(), 4u);
}

// BuildLevel does not remove the fillers of an earlier call. The second call finds five records
// that all touch and puts a zero-length filler into each of the four joints, which makes nine. The
// covered range stays the same, but the list grows with every rebuild.
TEST(CurveSets, BuildingTwiceAddsZeroLengthFillersOnly) {
    const VAprinfo aprinfo(1);
    VAprinfoCurveSet set;
    set.curveLevelList.Add(MarkedLevelCurve({{100, 0}, {300, 0}}));
    set.curveLevelList.Add(MarkedLevelCurve({{300, 0}, {400, 0}}));
    set.BuildLevel(0, 1000, aprinfo);
    EXPECT_EQ(SpansOf(set.curveLevelList), (std::vector<Span>{{0, 100}, {100, 300}, {300, 300}, {300, 400}, {400, 1000}}));
    set.BuildLevel(0, 1000, aprinfo);
    EXPECT_EQ(SpansOf(set.curveLevelList), (std::vector<Span>{{0, 100}, {100, 100}, {100, 300}, {300, 300}, {300, 300},
                                                            {300, 300}, {300, 400}, {400, 400}, {400, 1000}}));
}

// Follows the level line from an empty set, through a curve with straight norms, to a cut range
// and norms with a gap. In the expected pieces type 0 is the default without norms or curves, 1 a
// straight, 2 a ramp and 3 a constant part of a curve.
TEST(CurveSets, LevelZeroLine) {
    VAprinfo aprinfo(1);
    VAprinfoCurveSet empty;
    EXPECT_TRUE(empty.BuildLevel(0, 5000, aprinfo).empty());
    EXPECT_EQ(SpansOf(empty.curveLevelList), (std::vector<Span>{{0, 5000}}));
    EXPECT_EQ(Pieces(empty.zlLevelList), (std::vector<Piece>{{0, 5000, 0, 0, 0}}));

    // The norm also covers the curve's own 100 - 300, yet straight pieces may appear only outside
    // the curve.
    aprinfo.nlevelStraightList.Add(IndexRecordOver<VAprinfoIndexRecord>(0, 1000, 0));
    VAprinfoCurveSet set;
    set.curveLevelList.Add(MarkedLevelCurve({{100, 0}, {150, 120}, {250, 120}, {300, 0}}));
    set.BuildLevel(0, 1000, aprinfo);
    EXPECT_EQ(Pieces(set.zlLevelList), (std::vector<Piece>{{0, 100, 1, 0, 0},
                                                           {100, 150, 2, 0, 120},
                                                           {150, 250, 3, 120, 120},
                                                           {250, 300, 2, 120, 0},
                                                           {300, 1000, 1, 0, 0}}));
    EXPECT_FALSE(set.zlLevelList.isDefault);

    // Cut at 125, the first piece starts half-way up its ramp.
    set.BuildLevelZeroLine(125, 280, aprinfo);
    // Cut pieces get interpolated end values: at 125 the ramp has covered 25 of its 50 m, so 120 *
    // 25 / 50 = 60, and at 280 there are 20 m left, so 120 * 20 / 50 = 48. The pieces of the
    // previous build are gone, so this call replaces the line rather than adding to it.
    EXPECT_EQ(Pieces(set.zlLevelList), (std::vector<Piece>{{125, 150, 2, 60, 120},
                                                           {150, 250, 3, 120, 120},
                                                           {250, 280, 2, 120, 48}}));

    // Straight norms that leave a gap get a connector; the curve meets the
    // norms at its ends (none at 100 and 300).
    VAprinfo gapped(1);
    // The two norms leave 50 - 80 open, and the connector there runs from 10 to 20 as a straight
    // piece. Past the curve no norm is left, so the line stays at 0 up to the end of the range.
    gapped.nlevelStraightList.Add(IndexRecordOver<VAprinfoIndexRecord>(0, 50, 10));
    gapped.nlevelStraightList.Add(IndexRecordOver<VAprinfoIndexRecord>(80, 100, 20));
    set.BuildLevelZeroLine(0, 400, gapped);
    EXPECT_EQ(Pieces(set.zlLevelList), (std::vector<Piece>{{0, 50, 1, 10, 10},
                                                           {50, 80, 1, 10, 20},
                                                           {80, 100, 1, 20, 20},
                                                           {100, 150, 2, 0, 120},
                                                           {150, 250, 3, 120, 120},
                                                           {250, 300, 2, 120, 0},
                                                           {300, 400, 1, 0, 0}}));
}

// Where two curves overlap, the neighbouring pieces are cut at the middle of the overlap: (100 +
// 110) / 2 = 105.
TEST(CurveSets, OverlappingPiecesMeetHalfWay) {
    VAprinfo aprinfo(1);
    aprinfo.absCoordEnd = 1000;
    // The message gives places as kilometre and metre, so the way needs a kilometre record over
    // the overlap; coordinate 100 then reads 5 км 100 м.
    aprinfo.kmList.Add(KmOver(5, 0, 1000, 1000));
    VAprinfoCurveSet set;
    set.curveLevelList.Add(MarkedLevelCurve({{0, 0}, {110, 0}}));
    set.curveLevelList.Add(MarkedLevelCurve({{100, 0}, {200, 0}}));
    // Called directly, the zero line step reports only its own overlap. The message about
    // overlapping curves comes from the gap filling, which BuildPlan below runs first, and so two
    // messages are expected there.
    EXPECT_EQ(set.BuildLevelZeroLine(0, 200, aprinfo),
              std::vector<std::wstring>{L"Перекрывающиеся элементы паспортной линии на уровне в районе 5 км 100 м - 5 км 110 м\n"});
    std::vector<Span> curvePieces;
    // A curve with two marks yields a single transition piece, so this filter leaves one piece per
    // curve.
    for (const VAprinfoZLRecord& piece : set.zlLevelList.records)
        if (piece.zlType == kZLTransition) curvePieces.emplace_back(piece.base, piece.end);
    EXPECT_EQ(curvePieces, (std::vector<Span>{{0, 105}, {105, 200}}));

    VAprinfoCurveSet plan;
    plan.curvePlanList.Add(PlanCurve({{0, 0}, {110, 0}}, {Radius(600)}, 1));
    plan.curvePlanList.Add(PlanCurve({{100, 0}, {200, 0}}, {Radius(600)}, 1));
    const std::vector<std::wstring> messages = plan.BuildPlan(0, 200, aprinfo);
    EXPECT_EQ(messages, (std::vector<std::wstring>{
                            L"Перекрывающиеся кривые на плане на участке 100 - 110",
                            L"Перекрывающиеся элементы паспортной линии на плане в районе 5 км 100 м - 5 км 110 м\n"}));
    EXPECT_EQ(plan.zlPlanList.records.front().end, 105);
    // Only the plan line is repaired.
    EXPECT_EQ(plan.zlRichList.records.front().end, 110);
}

// Two circular parts joined without a straight between them. Six marks make five pieces: a ramp
// in, the 800 m part, a joining ramp with its own type 4, the 600 m part and a ramp out. The
// straights on both sides bring the line to seven.
TEST(CurveSets, CompoundPlanCurve) {
    VAprinfo aprinfo(1);
    // The norms run on beneath the curve. Within 0 - 350 the gauge must come from the radius
    // records instead, and outside it from these norms.
    aprinfo.nwidthStraightList.Add(IndexRecordOver<VAprinfoIndexRecord>(-1000, 1000, 1520));
    aprinfo.nwidthStraightList.Add(IndexRecordOver<VAprinfoIndexRecord>(1000, 2000, 1530));
    aprinfo.threadStraightList.Add(IndexRecordOver<VAprinfoIndexRecord>(-1000, 2000, -1));
    VAprinfoCurveSet set;
    set.curvePlanList.Add(PlanCurve({{0, 0}, {50, 62.5f}, {150, 62.5f}, {200, 83.25f}, {300, 83.25f}, {350, 0}},
                                    {Radius(800, 1530, 2), Radius(600, 1535, 4)}, -1));
    EXPECT_TRUE(set.BuildPlan(-1000, 2000, aprinfo).empty());
    EXPECT_EQ(Pieces(set.zlPlanList), (std::vector<Piece>{{-1000, 0, 1, 0, 0},
                                                          {0, 50, 2, 0, 62.5},
                                                          {50, 150, 3, 62.5, 62.5},
                                                          {150, 200, 4, 62.5, 83.25},
                                                          {200, 300, 3, 83.25, 83.25},
                                                          {300, 350, 2, 83.25, 0},
                                                          {350, 2000, 1, 0, 0}}));
    ASSERT_EQ(set.zlRichList.Size(), 7u);
    // The rich line has the same pieces as the plan line but holds versines, so the curvature 62.5
    // is expected after conversion.
    EXPECT_DOUBLE_EQ(set.zlRichList.records[2].value_base, CurvatureToVersine(62.5));
    EXPECT_EQ(set.zlRichList.records[4].zlType, kZLCircular);

    struct Width {
        double base, end;
        int zlType;
        float radius, widthBegin, widthEnd, wear;
    };
    // Only circular parts carry a radius, signed by the orientation -1; ramps and straights have
    // 0. The gauge on a ramp leads from one neighbour's value to the other's: 1520 to 1530, 1530
    // to 1535, then 1535 back to 1520. Wear does not change within a piece, and the ramp out keeps
    // the 4 of the last radius.
    const Width widths[] = {
        {-1000, 0, 1, 0, 1520, 1520, 0},
        {0, 50, 2, 0, 1520, 1530, 2},
        {50, 150, 3, -800, 1530, 1530, 2},
        {150, 200, 4, 0, 1530, 1535, 4},  // the wear of the 600 m radius
        {200, 300, 3, -600, 1535, 1535, 4},
        {300, 350, 2, 0, 1535, 1520, 4},
        // The gauge rises over 5 m per mm on each side of the norm boundary.
        {350, 950, 1, 0, 1520, 1520, 0},
        {950, 1050, 1, 0, 1520, 1530, 0},
        {1050, 2000, 1, 0, 1530, 1530, 0},
    };
    // The loop reads the records by the index of the table, so a differing count has to stop the
    // test here.
    ASSERT_EQ(set.widthList.Size(), std::size(widths));
    for (std::size_t i = 0; i < std::size(widths); ++i) {
        SCOPED_TRACE(i);
        const VAprinfoWidthRecord& r = set.widthList.records[i];
        const Width& w = widths[i];
        EXPECT_EQ(std::make_tuple(r.base, r.end, r.zlType, r.Radius, r.width_begin, r.width_end, r.wear_begin, r.wear_end),
                  std::make_tuple(w.base, w.end, w.zlType, w.radius, w.widthBegin, w.widthEnd, w.wear, w.wear));
    }
    // The curve takes one rail record over its whole length, ramps included, and the straight norm
    // of -1 is split around it.
    EXPECT_EQ(Codes(set.threadList.records), (std::vector<Coded>{{-1000, 0, -1}, {0, 350, 1}, {350, 2000, -1}}));
    EXPECT_FALSE(set.widthList.isDefault);
    EXPECT_FALSE(set.threadList.isDefault);
}

// Covers curves whose marks and radii do not fit together. None of them raises a message; what is
// missing shows only in the lists.
TEST(CurveSets, PlanCurvesThatCannotBeBuilt) {
    const VAprinfo aprinfo(1);
    // Six marks need two radius records; the curve is left out whole.
    VAprinfoCurveSet shortList;
    shortList.curvePlanList.Add(
        PlanCurve({{0, 0}, {50, 60}, {150, 60}, {200, 80}, {300, 80}, {350, 0}}, {Radius(800)}, 1));
    EXPECT_TRUE(shortList.BuildPlanZeroLines(0, 350, aprinfo).empty());
    EXPECT_EQ(Pieces(shortList.zlPlanList), (std::vector<Piece>{{0, 350, 0, 0, 0}}));
    ASSERT_EQ(shortList.threadList.Size(), 1u);
    // This is the default rail. A curve of orientation 1 would have given -1, so the curve left no
    // rail record either.
    EXPECT_EQ(shortList.threadList.records[0].value, 1);
    EXPECT_TRUE(shortList.widthList.isDefault);
    EXPECT_TRUE(shortList.threadList.isDefault);
    // Pairs inside the range that the radius list serves are built.
    shortList.BuildPlanZeroLines(0, 60, aprinfo);
    // Up to 60 only the first two pairs of marks are in range, and one radius is enough for them.
    // The second pair is cut at 60 with its value unchanged. Whether a curve is built thus depends
    // on the requested range as well as on the curve.
    EXPECT_EQ(Pieces(shortList.zlPlanList), (std::vector<Piece>{{0, 50, 2, 0, 60}, {50, 60, 3, 60, 60}}));

    // One mark: no pieces, but its reference rail.
    VAprinfoCurveSet oneMark;
    oneMark.curvePlanList.Add(PlanCurve({{100, 0}}, {Radius(800)}, 1));
    // With a single mark the helper sets base and end both to 100, so the end is moved by hand to
    // give the curve a length.
    oneMark.curvePlanList.records[0].end = 200;
    oneMark.BuildPlanZeroLines(0, 300, aprinfo);
    // The curve's record is added after the default one, which still spans the whole range, so the
    // two overlap.
    EXPECT_EQ(Codes(oneMark.threadList.records), (std::vector<Coded>{{0, 300, 1}, {100, 200, -1}}));
    // Without radius records a curve adds nothing.
    VAprinfoCurveSet noRadius;
    noRadius.curvePlanList.Add(PlanCurve({{100, 0}, {200, 0}}, {}, 1));
    noRadius.BuildPlanZeroLines(0, 300, aprinfo);
    EXPECT_EQ(Pieces(noRadius.zlPlanList), (std::vector<Piece>{{0, 300, 0, 0, 0}}));
}

// BuildDefaultPlan also fills the gauge and rail lists, which is why their flags are checked along
// with those of the lines.
TEST(CurveSets, DefaultsAndClear) {
    const VAprinfo aprinfo(1);
    VAprinfoCurveSet set;
    set.dataSource = L"паспорт";
    set.BuildDefaultPlan(0, 100, aprinfo);
    set.BuildDefaultLevel(0, 100, aprinfo);
    EXPECT_TRUE(set.curvePlanList.isDefault && set.zlPlanList.isDefault && set.zlRichList.isDefault);
    EXPECT_TRUE(set.curveLevelList.isDefault && set.zlLevelList.isDefault);
    EXPECT_TRUE(set.widthList.isDefault && set.threadList.isDefault);
    // The list is emptied and its flag lowered first, since both were already set by
    // BuildDefaultPlan. Only then do the single record and the raised flag show the work of
    // AddDefaultWidth.
    set.widthList.Clear();
    set.widthList.isDefault = false;
    set.AddDefaultWidth(0, 100);
    ASSERT_EQ(set.widthList.Size(), 1u);
    const VAprinfoWidthRecord& width = set.widthList.records[0];
    EXPECT_EQ(std::make_tuple(width.zlType, width.Radius, width.width_begin, width.width_end, width.wear_begin),
              std::make_tuple(0, 50000.0f, 1520.0f, 1520.0f, 0.0f));
    EXPECT_TRUE(set.widthList.isDefault);
    set.Clear();
    EXPECT_TRUE(set.curvePlanList.IsEmpty() && set.curveLevelList.IsEmpty() && set.zlLevelList.IsEmpty() &&
                set.zlPlanList.IsEmpty() && set.zlRichList.IsEmpty() && set.widthList.IsEmpty() &&
                set.threadList.IsEmpty());
    // Clear empties the seven lists but leaves the data source as it was.
    EXPECT_EQ(set.dataSource, L"паспорт");
}

// Turns norm sections into the corner points of the gauge line. The gauge is cut to a whole
// number, which loses nothing for the whole values expected here.
std::vector<std::pair<double, int>> PointsOf(std::initializer_list<Coded> norms) {
    std::vector<VAprinfoIndexRecord> records;
    for (const auto& [base, end, value] : norms) records.push_back(IndexRecordOver<VAprinfoIndexRecord>(base, end, value));
    std::vector<std::pair<double, int>> points;
    for (const auto& [x, gauge] : BuildWidthPoints(records)) points.emplace_back(x, int(gauge));
    return points;
}

TEST(CurveSets, GaugeLines) {
    using Points = std::vector<std::pair<double, int>>;
    // A change of 10 mm at 5 m per mm takes 50 m on each side of the boundary, hence the corners
    // at 950 and 1050.
    EXPECT_EQ(PointsOf({{0, 1000, 1520}, {1000, 2000, 1530}}), (Points{{0, 1520}, {950, 1520}, {1050, 1530}, {2000, 1530}}));
    // A section too short for its two changes is dropped, its neighbours meet.
    EXPECT_EQ(PointsOf({{0, 1000, 1520}, {1000, 1080, 1530}, {1080, 2000, 1520}}), (Points{{0, 1520}, {2000, 1520}}));
    // At 200 m the middle section has room for 50 m at each end and keeps its gauge from 1050 to
    // 1150. The 80 m section above lacks the 100 m needed.
    EXPECT_EQ(PointsOf({{0, 1000, 1520}, {1000, 1200, 1530}, {1200, 2000, 1520}}),
              (Points{{0, 1520}, {950, 1520}, {1050, 1530}, {1150, 1530}, {1250, 1520}, {2000, 1520}}));
    // The last section has only one change, so it is kept although 30 m is less than 50; the
    // change simply ends with the section at 1030.
    EXPECT_EQ(PointsOf({{0, 1000, 1520}, {1000, 1030, 1530}}), (Points{{0, 1520}, {950, 1520}, {1030, 1530}}));
    // A gap between equal norms adds no corner, so the line runs straight across 500 - 600.
    EXPECT_EQ(PointsOf({{0, 500, 1520}, {600, 1000, 1520}}), (Points{{0, 1520}, {1000, 1520}}));
    EXPECT_TRUE(PointsOf({}).empty());

    std::vector<VAprinfoIndexRecord> norms = {IndexRecordOver<VAprinfoIndexRecord>(0, 10, 1), IndexRecordOver<VAprinfoIndexRecord>(10, 20, 1),
                                              IndexRecordOver<VAprinfoIndexRecord>(30, 40, 1), IndexRecordOver<VAprinfoIndexRecord>(40, 50, 2),
                                              IndexRecordOver<VAprinfoIndexRecord>(50, 60, 1)};
    // Equal neighbours merge even across the gap 20 - 30. The last record also has the value 1 but
    // stays apart, because the 2 lies between them.
    EXPECT_EQ(Codes(MergeEqualValues(norms)), (std::vector<Coded>{{0, 40, 1}, {40, 50, 2}, {50, 60, 1}}));

    // Each pair of neighbouring points gives one record, so three points give two; the last
    // argument becomes their zlType.
    const std::vector<VAprinfoWidthRecord> widths = WidthRecordsFromPoints({{0, 1520}, {950, 1520}, {1050, 1530}}, 1);
    ASSERT_EQ(widths.size(), 2u);
    EXPECT_EQ(std::make_tuple(widths[1].base, widths[1].end, widths[1].width_begin, widths[1].width_end, widths[1].zlType),
              std::make_tuple(950.0, 1050.0, 1520.0f, 1530.0f, 1));
    const std::vector<VAprinfoZLRecord> flat = ZLRecordsFromIndexRecords(norms, 1);
    // Every norm becomes its own flat piece with the same value at both ends, without merging or a
    // connector over 20 - 30. Five pieces also show that the merge above left its input unchanged.
    ASSERT_EQ(flat.size(), 5u);
    EXPECT_EQ(std::make_tuple(flat[3].base, flat[3].value_base, flat[3].value_end, flat[3].zlType),
              std::make_tuple(40.0, 2.0, 2.0, 1));
}

// Tests the overlap of intervals whose ends may each be open or closed. A single point such as 7 -
// 7 counts only when its ends are closed; with open ends it is empty and does not even meet
// itself.
TEST(CurveSets, IntervalsIntersect) {
    // The largest double serves as the end of an interval without an upper limit.
    const double max = std::numeric_limits<double>::max();
    const struct {
        VInterval a, b;
        bool intersect;
    } cases[] = {
        {{0, 10, false, false}, {10, 20, false, false}, false},
        {{0, 10, true, false}, {10, 20, true, true}, true},
        {{0, 10, false, false}, {5, 20, false, false}, true},
        {{0, 10, false, false}, {0, 10, false, false}, true},  // the same open interval
        {{0, 10, false, false}, {0, 10, true, false}, true},
        {{0, 10, false, false}, {2, 8, false, false}, true},   // one inside the other
        {{7, 7, false, false}, {7, 7, false, false}, false},   // empty
        {{7, 7, true, true}, {7, 7, true, true}, true},
        {{18, max, false, true}, {4, 12, true, true}, false},
        {{18, max, false, true}, {100, 200, true, true}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.a.from) + " " + std::to_string(c.a.to) + " / " + std::to_string(c.b.from));
        EXPECT_EQ(c.a.Intersects(c.b), c.intersect);
        // The relation is symmetric, so each row is checked in both directions; this matters most
        // where one interval lies inside the other.
        EXPECT_EQ(c.b.Intersects(c.a), c.intersect);
    }
}

}  // namespace
