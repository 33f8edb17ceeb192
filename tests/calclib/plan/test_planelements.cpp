// Plan elements of a ride, the straight marks with their block in both
// layouts, and the straights numbered within their undivided straight.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "calclib/aprinfobytes.h"
#include "calclib/aprinfofixture.h"
#include "calclib/plan/curvelist.h"
#include "calclib/plan/linemarks.h"
#include "calclib/plan/planelements.h"
#include "calclib/plan/plankinds.h"
#include "calclib/dataset/sidewaylist.h"
#include "calclib/overstepsupport.h"
#include "calclib/ridewriter.h"
#include "z7flib/z7support.h"

using calctest::Bytes;

namespace {

// (type, first, last) of each element.
using Shape = std::vector<std::tuple<std::int32_t, std::uint32_t, std::uint32_t>>;

// Reduces a list to type and sample bounds so that one comparison checks order, kinds and limits
// together. Coordinates and curve numbers are left out and need their own checks.
Shape ShapeOf(const VPlanElemList& list) {
    Shape shape;
    for (const VPlanElement& e : list.GetItems()) shape.emplace_back(e.type, e.first, e.last);
    return shape;
}

// The value given with each mark alternates 40, 0, 40, 0, because v starts at 0 and becomes 40 - v
// each time. Marks 100, 150, 250, 300 thus carry 40, 0, 40, 0.
VCurve MarkedPlanCurve(std::initializer_list<std::uint64_t> marks) {
    VCurve curve;
    double v = 0;
    for (std::uint64_t index : marks) curve.AddPlanMark(index, v = 40 - v);
    return curve;
}

// A ride of n samples 1 m apart from 0 on kilometre km of the way.
class PlanElements : public testing::Test {
protected:
    // The way is filled by hand: a bare VAprinfo(1) is refused by the build as not loaded. With
    // one kilometre starting at coordinate 0 and samples 1 m apart, sample index, coordinate and
    // metre within the kilometre are the same number, which the expected values below rely on.
    explicit PlanElements(std::size_t n = 600, std::int32_t km = 5) : way(1) {
        way.loadState = 2;
        way.absCoordEnd = 1000;
        way.kmList.Add(calctest::KmOver(km, 0, 1000, 1000));
        absCoord.SetValues(calctest::CoordinatesFrom(0, n));
    }

    // Builds a fresh list from whatever the fixture holds at the moment of the call, so a test can
    // add curves or marks between calls. The result of the build is not returned; failure shows
    // through IsLoaded and GetStatus of the list.
    VPlanElemList Build(bool splitCurves, bool splitStraights) {
        VPlanElemList list;
        list.Build(curves, marks, sideways, way, absCoord, splitCurves, splitStraights);
        return list;
    }

    // Declared first, so the option is constructed before the way, the coordinates and the lists,
    // and destroyed after them.
    calctest::DetectOption instruction{L"INSTRUCTION", L"ЦДИ-436/р"};
    VAprinfo way;
    VAbsCoordData absCoord;
    VCurveList curves;
    VLineMarkList marks;
    VSidewayList sideways;
};

}  // namespace

TEST_F(PlanElements, CurvesStraightsAndMarks) {
    // With no curves, marks or sideways the whole ride is a single straight from the first sample
    // to the last, 599.
    EXPECT_EQ(ShapeOf(Build(false, true)), (Shape{{0, 0, 599}}));

    // Only the outer marks, 100 and 300, bound the curve when curves are left whole; the inner
    // pair, 150 and 250, matters once they are split.
    curves.Add(MarkedPlanCurve({100, 150, 250, 300}));
    VPlanElemList whole = Build(false, true);
    EXPECT_TRUE(whole.IsLoaded());
    EXPECT_EQ(whole.GetStatus(), L"");
    EXPECT_EQ(ShapeOf(whole), (Shape{{0, 0, 100}, {3, 100, 300}, {0, 300, 599}}));
    const VPlanElement& curve = whole.At(1);
    // The number is the position in the curve list; an element that is not a curve has -1.
    EXPECT_EQ(curve.curve, 0);
    EXPECT_EQ(whole.At(0).curve, -1);
    EXPECT_DOUBLE_EQ(curve.absStart, 100);
    EXPECT_DOUBLE_EQ(curve.absEnd, 300);
    EXPECT_EQ(curve.range.size, 20);
    EXPECT_EQ(curve.range.start.km, 5);
    EXPECT_FLOAT_EQ(curve.range.end.m, 300);
    // Splitting cuts the curve at its inner marks: type 7 from an outer mark to the inner one
    // beside it, and type 6 between the two inner ones.
    EXPECT_EQ(ShapeOf(Build(true, true)),
              (Shape{{0, 0, 100}, {7, 100, 150}, {6, 150, 250}, {7, 250, 300}, {0, 300, 599}}));

    // The marks are added out of order on purpose: the pieces must still come out by coordinate,
    // cut at 40 and then at 70.
    marks.Add({70});
    marks.Add({40});
    marks.Add({100});  // at a boundary: inside no straight
    EXPECT_EQ(ShapeOf(Build(false, true)), (Shape{{0, 0, 40}, {0, 40, 70}, {0, 70, 100}, {3, 100, 300}, {0, 300, 599}}));
    // Without splitting, marks do not cut the straight but change its type: 0 to 100 contains
    // marks and becomes 2, while 300 to 599 has none and stays 0.
    EXPECT_EQ(ShapeOf(Build(false, false)), (Shape{{2, 0, 100}, {3, 100, 300}, {0, 300, 599}}));

    // The third value chooses the outcome: 1 gives an element of type 5, 2 gives type 4, and 3
    // gives no element, so the straight runs on from 540 to 599 across 560 to 570.
    sideways.Add({450, 500, 1});
    sideways.Add({520, 540, 2});
    sideways.Add({560, 570, 3});
    EXPECT_EQ(ShapeOf(Build(false, false)), (Shape{{2, 0, 100}, {3, 100, 300}, {0, 300, 450}, {5, 450, 500},
                                                  {0, 500, 520}, {4, 520, 540}, {0, 540, 599}}));
}

// Elements that touch share their sample and get no straight of no length
// between them; neither does a curve that starts at the first sample.
TEST_F(PlanElements, TouchingElementsHaveNoStraightBetween) {
    curves.Add(MarkedPlanCurve({0, 50, 250, 300}));
    sideways.Add({300, 350, 1});
    EXPECT_EQ(ShapeOf(Build(false, true)), (Shape{{3, 0, 300}, {5, 300, 350}, {0, 350, 599}}));
}

// The queries answer for the first element in list order that holds the
// point: at a shared sample, the earlier one.
TEST_F(PlanElements, Queries) {
    curves.Add(MarkedPlanCurve({100, 150, 250, 300}));
    sideways.Add({450, 500, 1});
    const VPlanElemList list = Build(false, true);
    struct Case {
        double x;
        bool curve, sideway;
    };
    // At 100 the straight 0 to 100 comes before the curve in the list and answers, so the result
    // is false; at 300 the curve comes before the next straight, so it is true. The same rule
    // makes 450 false. 600 and -1 lie in no element.
    const Case cases[] = {{99, false, false}, {100, false, false}, {101, true, false}, {300, true, false},
                          {301, false, false}, {450, false, false}, {451, false, true}, {599, false, false},
                          {600, false, false}, {-1, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(list.IsCurveAt(c.x), c.curve) << c.x;
        EXPECT_EQ(list.IsSidewayAt(c.x), c.sideway) << c.x;
    }
    // Interval queries look for an element of the kind that meets the interval, not for the first
    // element there. The interval 0 to 100 touches the curve at 100 and answers true, although the
    // point query at 100 answers false.
    EXPECT_TRUE(list.HasCurveIn(VInterval(0, 100, true, true)));
    EXPECT_TRUE(list.HasCurveIn(VInterval(300, 310, true, true)));
    EXPECT_FALSE(list.HasCurveIn(VInterval(310, 440, true, true)));
    EXPECT_TRUE(list.HasSidewayIn(VInterval(460, 470, true, true)));
    EXPECT_FALSE(list.HasSidewayIn(VInterval(0, 440, true, true)));
    EXPECT_EQ(GetPlanElementTypeName(7), L"переходная кривая");
    // Codes above the last named one and negative codes both get the fallback name.
    EXPECT_EQ(GetPlanElementTypeName(8), L"неизвестный тип");
    EXPECT_EQ(GetPlanElementTypeName(-1), L"неизвестный тип");
}

TEST_F(PlanElements, Failures) {
    curves.Add(MarkedPlanCurve({100, 150, 250, 300}));
    curves.Add(MarkedPlanCurve({250, 280, 380, 400}));
    // The second curve starts at 250, before the first ends at 300. The message names the end of
    // the earlier element and the start of the later one.
    VPlanElemList crossing = Build(false, true);
    EXPECT_FALSE(crossing.IsLoaded());
    EXPECT_EQ(crossing.GetStatus(), L"Элементы плана пересекаются: кривая (конец 5 км 300 м) и кривая (начало 5 км 250 м)");
    // A failed build keeps what it had gathered: both curves are in the list, but no straight
    // follows 400. Callers must therefore check IsLoaded before using the elements.
    EXPECT_EQ(ShapeOf(crossing), (Shape{{0, 0, 100}, {3, 100, 300}, {3, 250, 400}}));

    // The last mark, 700, lies past the last sample, 599.
    VCurveList beyond;
    beyond.Add(MarkedPlanCurve({500, 550, 650, 700}));
    VPlanElemList past;
    EXPECT_FALSE(past.Build(beyond, marks, sideways, way, absCoord, false, true));
    EXPECT_EQ(past.GetStatus(), L"Элемент плана пересекается с концом пути");

    // The same list object is built again after a failure, so each status must replace the one
    // before. An unloaded way and empty coordinates give the same message.
    VAprinfo none(1);
    EXPECT_FALSE(past.Build(curves, marks, sideways, none, absCoord, false, true));
    EXPECT_EQ(past.GetStatus(), L"Необходимый параметр не загружен");
    VAbsCoordData noCoords;
    EXPECT_FALSE(past.Build(curves, marks, sideways, way, noCoords, false, true));
    EXPECT_EQ(past.GetStatus(), L"Необходимый параметр не загружен");
}

// Two elements that meet at 0 km 0 m count as overlapping; elsewhere
// elements that meet are in order.
class PlanElementsAtZero : public PlanElements {
protected:
    // Kilometre 0 puts coordinate 0 at 0 km 0 m, the one place where meeting counts as
    // overlapping.
    PlanElementsAtZero() : PlanElements(600, 0) {}
};

TEST_F(PlanElementsAtZero, MeetingAtZeroKmZeroM) {
    // A sideway of no length that ends exactly where the curve starts.
    sideways.Add({0, 0, 1});
    curves.Add(MarkedPlanCurve({0, 50, 150, 200}));
    const VPlanElemList list = Build(false, true);
    EXPECT_EQ(list.GetStatus(),
              L"Элементы плана пересекаются: боковой путь (конец 0 км 0 м) и кривая (начало 0 км 0 м)");
    // The same empty sideway is moved to 200, where the curve ends. The two still meet, but away
    // from zero, so the build succeeds. Unload has to drop the first sideway, or the overlap at
    // zero would remain.
    sideways.Unload();
    sideways.Add({200, 200, 1});
    EXPECT_TRUE(Build(false, true).IsLoaded());
}

TEST_F(PlanElements, LineMarkBlocks) {
    z7test::RideFile ride;
    VLineMarkList saved;
    // A list that was neither loaded nor given marks refuses to save.
    EXPECT_FALSE(saved.Save(ride.file, 22));
    EXPECT_EQ(saved.GetStatus(), L"Загрузка не производилась");
    // The order is deliberately not ascending: saving and loading must keep the marks as added, so
    // 300 stays first and 200 last.
    for (std::uint64_t index : {300, 40, 200}) saved.Add({index});
    ASSERT_TRUE(saved.Save(ride.file, 22));
    VLineMarkList loaded;
    ASSERT_TRUE(loaded.Load(ride.file, 22, absCoord, way));
    ASSERT_EQ(loaded.GetCount(), 3u);
    EXPECT_EQ(loaded.At(0).index, 300u);
    EXPECT_EQ(loaded.At(2).index, 200u);
    // Both bounds are excluded: of 300, 40 and 200 only 200 lies strictly between 40 and 300.
    EXPECT_EQ(loaded.GetMarksBetween(40, 300).size(), 1u);

    // The older layout: way coordinates in groups.
    const Bytes old = Bytes()
                          .Zeros(32).U32(2).Zeros(8)
                          .Zeros(4).I32(5).F32(120)
                          .Zeros(4).I32(5).F32(330)
                          .Zeros(32).U32(1).Zeros(8)
                          .Zeros(4).I32(5).F32(5000);  // past the ride: the last sample
    // The record count, 2, is the number of groups, while the size, 12, is that of one item. Each
    // group has a 44-byte header (32 + 4 + 8) holding its item count, followed by that many items.
    // 5 km 120 m becomes sample 120, as kilometre 5 starts at coordinate 0.
    ASSERT_TRUE(z7test::SaveRecords(ride.file, 22, 10, old.Get(), 2, 12, 1));
    VLineMarkList older;
    ASSERT_TRUE(older.Load(ride.file, 22, absCoord, way));
    ASSERT_EQ(older.GetCount(), 3u);
    EXPECT_EQ(older.At(0).index, 120u);
    EXPECT_EQ(older.At(1).index, 330u);
    EXPECT_EQ(older.At(2).index, 599u);

    // Marks whose sample is not on the ride are dropped.
    const Bytes current = Bytes().I32(5).I32(3).Zeros(56).I32(600).I32(3).Zeros(56).I32(-1).I32(3).Zeros(56);
    // A current record takes 64 bytes: sample index, kind 3 and 56 further bytes. The ride has
    // samples 0 to 599, so 600 is the first index too large and -1 is below the range. Neither
    // fails the load.
    ASSERT_TRUE(z7test::SaveRecords(ride.file, 22, 10, current.Get(), 3, 64, 2));
    VLineMarkList onRide;
    ASSERT_TRUE(onRide.Load(ride.file, 22, absCoord, way));
    ASSERT_EQ(onRide.GetCount(), 1u);
    EXPECT_EQ(onRide.At(0).index, 5u);

    // An empty loaded list deletes the block.
    VLineMarkList none;
    none.Add({1});
    none.Unload();
    // Unload puts the list back to not loaded, so saving is refused instead of being taken as a
    // wish to delete the block.
    EXPECT_FALSE(none.Save(ride.file, 22));
    // Parsing an empty block counts as a successful load of no marks; this is what separates it
    // from the unloaded list above, and lets the save remove the block.
    ASSERT_TRUE(none.Parse(VDataBlock(), absCoord, way));
    EXPECT_TRUE(none.Save(ride.file, 22));
    EXPECT_LT(ride.file.FindBlock(22, 0), 0);
    VLineMarkList missing;
    EXPECT_FALSE(missing.Load(ride.file, 22, absCoord, way));
    EXPECT_EQ(missing.GetStatus(), L"Отсутствует блок данных в файле");
    // The block is still absent here, yet the status speaks of the way: an unloaded way is
    // reported ahead of a missing block.
    EXPECT_FALSE(missing.Load(ride.file, 22, absCoord, VAprinfo(1)));
    EXPECT_EQ(missing.GetStatus(), L"Необходимый параметр не загружен");
}

// A record of another kind stops the parse; records or items that do not fit
// the data stop it too.
TEST_F(PlanElements, DamagedLineMarkBlocks) {
    struct Case {
        const char* what;
        std::string data;
        std::uint64_t records, size;
        std::uint32_t layout;
        const wchar_t* status;
        // Number of marks still in the list after the failed load.
        std::size_t kept;
    };
    // In the first case the record of kind 3 is kept before kind 2 stops the parse. Three records
    // of 64 bytes need 192, but only 64 are there, and not even the whole first one is kept. The
    // huge count tests the size arithmetic: 0x7FFFFFFF items of 12 bytes would wrap to -12 in
    // signed 32 bits and seem to fit. In the last case the first group is complete with no items,
    // and the second has 20 of its 44 header bytes.
    const Case cases[] = {
        {"kind 2", Bytes().I32(5).I32(3).Zeros(56).I32(6).I32(2).Zeros(56).Get(), 2, 64, 2,
         L"Некорректная запись в файле", 1},
        {"more records than data", Bytes().I32(5).I32(3).Zeros(56).Get(), 3, 64, 2, L"Неожиданный конец блока", 0},
        {"a huge item count", Bytes().Zeros(32).U32(0x7FFFFFFF).Zeros(8).Zeros(12).Get(), 1, 12, 0,
         L"Неожиданный конец блока", 0},
        {"a group cut in its header", Bytes().Zeros(32).U32(0).Zeros(8).Zeros(20).Get(), 2, 12, 1,
         L"Неожиданный конец блока", 0},
    };
    for (const Case& c : cases) {
        z7test::RideFile ride;
        ASSERT_TRUE(z7test::SaveRecords(ride.file, 22, 10, c.data, c.records, c.size, c.layout)) << c.what;
        VLineMarkList list;
        EXPECT_FALSE(list.Load(ride.file, 22, absCoord, way)) << c.what;
        EXPECT_FALSE(list.IsLoaded()) << c.what;
        EXPECT_EQ(list.GetStatus(), c.status) << c.what;
        EXPECT_EQ(list.GetCount(), c.kept) << c.what;
    }
}

// Each straight numbered within the straight that the marks divide; the
// first element after it starts the count again.
class Lines : public PlanElements {
protected:
    // With 700 samples the last straight ends at 699, leaving room for a straight after the second
    // curve.
    Lines() : PlanElements(700) {}
};

TEST_F(Lines, NumberedWithinTheUndividedStraight) {
    curves.Add(MarkedPlanCurve({50, 60, 90, 100}));
    curves.Add(MarkedPlanCurve({500, 520, 580, 600}));
    marks.Add({200});
    marks.Add({350});
    VLineList lines;
    ASSERT_TRUE(lines.Load(curves, marks, sideways, way, absCoord));
    std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t>> got;
    for (const VLine& l : lines.GetItems()) got.emplace_back(l.start, l.end, l.piece);
    // The straight from 100 to 500 is cut at 200 and 350 into pieces 0, 1 and 2. The curve from
    // 500 to 600 gives no line, and the straight after it starts again at 0.
    EXPECT_EQ(got, (std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t>>{
                       {0, 50, 0}, {100, 200, 0}, {200, 350, 1}, {350, 500, 2}, {600, 699, 0}}));

    VCurveList crossing;
    crossing.Add(MarkedPlanCurve({100, 150, 250, 300}));
    crossing.Add(MarkedPlanCurve({250, 280, 380, 400}));
    VLineList failed;
    EXPECT_FALSE(failed.Load(crossing, marks, sideways, way, absCoord));
    // Finding the prefix at position 0 means the status begins with it: the overlap message of the
    // plan elements reaches the caller of the line list.
    EXPECT_EQ(failed.GetStatus().rfind(L"Элементы плана пересекаются: ", 0), 0u);
    EXPECT_FALSE(failed.Load(curves, marks, sideways, VAprinfo(1), absCoord));
    EXPECT_EQ(failed.GetStatus(), L"Необходимый параметр не загружен");
}

namespace {

// The queries as they were answered by a search of the whole list each time:
// the first element that does not end before the point found by halving
// (list in coordinate order), then a walk.
struct LiteralQueries {
    // A reference, so the list must outlive this object and must not change while it is in use.
    const std::vector<VPlanElement>& items;
    bool ordered = true;

    explicit LiteralQueries(const VPlanElemList& list) : items(list.GetItems()) {
        // Both starts and ends must not decrease for halving to be valid. Comparisons with NaN are
        // false, so a NaN end does not clear the flag.
        for (std::size_t i = 1; i < items.size(); ++i)
            if (items[i].absStart < items[i - 1].absStart || items[i].absEnd < items[i - 1].absEnd) ordered = false;
    }
    std::size_t First(double from) const {
        // An unordered list is walked from its beginning. In an ordered one with ends 100, 300,
        // 599, a search from 300 gives index 1, since an element ending exactly at the point still
        // holds it.
        if (!ordered) return 0;
        return static_cast<std::size_t>(
            std::partition_point(items.begin(), items.end(), [from](const VPlanElement& e) { return e.absEnd < from; }) -
            items.begin());
    }
    bool At(double x, const VPlanKindSet& types) const {
        for (std::size_t i = First(x); i < items.size(); ++i) {
            const VPlanElement& e = items[i];
            // The first element that holds the point decides, whatever its kind; going on to a
            // later one would change the answer at shared samples.
            if (e.absStart <= x && x <= e.absEnd) return types.count(e.type) != 0;
            // Only order guarantees that no later element can hold x, so an unordered list is
            // walked to its end.
            if (ordered && e.absStart > x) break;
        }
        return false;
    }
    bool In(const VInterval& interval, const VPlanKindSet& types) const {
        for (std::size_t i = First(interval.from); i < items.size(); ++i) {
            const VPlanElement& e = items[i];
            if (ordered && e.absStart > interval.to) break;
            // Unlike the point query, elements of other kinds are passed over and the walk goes
            // on. The element's ends count as part of it, so touching is enough.
            if (types.count(e.type) && VInterval(e.absStart, e.absEnd, true, true).Intersects(interval)) return true;
        }
        return false;
    }
};

}  // namespace

// Queries that sweep forward, step back, jump and leave the ride answer as
// a search of the whole list does, whatever the last query was.
TEST_F(PlanElements, QueriesInAnyOrderAnswerAsAWholeSearch) {
    curves.Add(MarkedPlanCurve({40, 60, 90, 100}));
    curves.Add(MarkedPlanCurve({100, 130, 170, 200}));  // touches the first
    curves.Add(MarkedPlanCurve({320, 330, 360, 380}));
    sideways.Add({450, 500, 1});
    sideways.Add({520, 540, 2});
    marks.Add({250});
    std::vector<double> points;
    // Steps of 0.25 are exact in binary, so the sweep lands on every whole-metre boundary without
    // rounding. It starts before the ride and ends after it.
    for (double x = -3; x <= 603; x += 0.25) points.push_back(x);  // forward, boundaries exactly
    for (double x = 603; x >= -3; x -= 0.5) points.push_back(x);   // backward
    // A fixed seed keeps the points the same from run to run.
    std::mt19937 random(94);
    std::uniform_real_distribution<double> anywhere(-50, 650);
    // Every third point is rounded to a whole metre, so random jumps also land exactly on element
    // boundaries.
    for (int k = 0; k < 400; ++k) points.push_back(k % 3 ? anywhere(random) : std::round(anywhere(random)));
    // Values for which comparisons behave specially, both signs of zero, and 100 asked twice in a
    // row at the boundary of two touching curves.
    for (double x : {std::nan(""), 1e300, -1e300, HUGE_VAL, -HUGE_VAL, 0.0, -0.0, 599.0, 100.0, 100.0})
        points.push_back(x);

    // The pass without NaN must come first, because the changed coordinates stay in the fixture.
    for (const bool withNaN : {false, true}) {
        // A NaN among the coordinates gives an element a NaN end.
        if (withNaN) {
            std::vector<double> x = absCoord.GetValues();
            // Sample 380 ends the third curve and starts the straight after it, so one NaN reaches
            // both elements.
            x[380] = std::nan("");
            absCoord.SetValues(x);
        }
        for (const bool split : {false, true}) {
            SCOPED_TRACE(std::string(withNaN ? "NaN " : "") + (split ? "split" : "whole"));
            const VPlanElemList list = Build(split, split);
            const LiteralQueries literal(list);
            // Guards against comparing two searches over a nearly empty list, which would agree
            // without proving anything.
            ASSERT_GT(list.GetCount(), 5u);
            for (double x : points) {
                ASSERT_EQ(list.IsCurveAt(x), literal.At(x, CURVE_ELEMENT_KINDS)) << x;
                ASSERT_EQ(list.IsSidewayAt(x), literal.At(x, EXCLUDED_ELEMENT_KINDS)) << x;
                // A half-width of 0 still differs from the point query: at 40 the straight answers
                // the point, but the window from 40 to 40 touches the curve. At 30 the window is
                // wide enough to contain the whole sideway from 520 to 540.
                for (double half : {0.0, 2.5, 30.0}) {
                    const VInterval window(x - half, x + half, true, true);
                    ASSERT_EQ(list.HasCurveIn(window), literal.In(window, CURVE_ELEMENT_KINDS)) << x << " " << half;
                    ASSERT_EQ(list.HasSidewayIn(window), literal.In(window, EXCLUDED_ELEMENT_KINDS)) << x << " " << half;
                }
            }
        }
    }
}

// A pass's cursor answers as a search of the whole list, for lists built in
// coordinate order (with a NaN coordinate too) and for lists of any order with
// touching, overlapping, empty, NaN and infinite elements, whatever the pass
// asks: forward in small steps, exactly at the ends, back, jumps, NaN.
TEST_F(PlanElements, CursorAnswersAsAWholeSearch) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    curves.Add(MarkedPlanCurve({40, 60, 90, 100}));
    curves.Add(MarkedPlanCurve({100, 130, 170, 200}));
    curves.Add(MarkedPlanCurve({320, 330, 360, 380}));
    sideways.Add({450, 500, 1});
    sideways.Add({520, 540, 2});
    marks.Add({250});
    std::vector<std::pair<std::string, VPlanElemList>> lists;
    // These lists are built before the NaN is put into the coordinates, so they stay in plain
    // order.
    for (const bool split : {false, true}) lists.emplace_back(split ? "split" : "whole", Build(split, split));
    std::vector<double> x = absCoord.GetValues();
    x[380] = nan;
    absCoord.SetValues(x);
    lists.emplace_back("NaN coordinate", Build(true, true));

    // Only type and coordinates are set, which is what the literal search reads; sample indices
    // keep their defaults.
    auto element = [](std::int32_t type, double start, double end) {
        VPlanElement e;
        e.type = type;
        e.absStart = start;
        e.absEnd = end;
        return e;
    };
    // Overlapping and unsorted lists clear the ordered flag and force the full walk; the others
    // keep it. In the overlapping one the starts ascend, but the end falls from 500 to 200. The
    // element from 200 to 150 ends before it starts and can hold no point.
    const std::vector<std::pair<std::string, std::vector<VPlanElement>>> made = {
        {"empty", {}},
        {"touching", {element(0, 0, 100), element(3, 100, 200), element(5, 200, 300), element(4, 300, 400)}},
        {"overlapping", {element(3, 0, 500), element(5, 100, 200), element(7, 150, 700)}},
        {"unsorted", {element(5, 600, 700), element(3, 0, 100), element(0, 300, 400), element(6, 50, 60)}},
        {"empty elements", {element(5, 100, 100), element(3, 200, 150), element(4, 300, 310)}},
        {"NaN ends", {element(3, nan, 100), element(5, 100, nan), element(6, 200, 300)}},
        {"infinite", {element(5, -inf, 100), element(0, 100, 500), element(7, 500, inf)}},
    };
    std::mt19937 random(98);
    std::uniform_real_distribution<double> place(0, 700);
    std::uniform_int_distribution<int> coin(0, 9);
    // Adds elements directly instead of building, since a build would reject overlaps.
    auto fill = [&](const std::string& name, const std::vector<VPlanElement>& elements) {
        VPlanElemList list;
        for (const VPlanElement& e : elements) list.Add(e);
        lists.emplace_back(name, std::move(list));
    };
    for (const auto& [name, elements] : made) fill(name, elements);
    for (int k = 0; k < 20; ++k) {
        std::vector<VPlanElement> elements;
        double at = 0;
        for (int i = coin(random) + 1; i > 0; --i) {
            // Two starts in ten are placed anywhere, which breaks the order; the rest begin 0 to
            // 63 m after the previous end, with 0 giving touching elements.
            const double start = coin(random) < 2 ? place(random) : at + coin(random) * 7;
            // About one element in ten is given no length outright; the others are up to 121.5 m
            // long.
            at = start + (coin(random) == 0 ? 0 : coin(random) * 13.5);
            elements.push_back(element(coin(random) % 8, start, at));
        }
        fill("random", elements);
    }

    for (const auto& [name, list] : lists) {
        const LiteralQueries literal(list);
        std::vector<double> xs = {nan, -inf, inf, -1, 0, -0.0, 1e300, -1e300};
        // About one step in ten is replaced by a jump to a random place, after which the sweep
        // resumes.
        for (double x = -10; x < 720; x += 0.25) xs.push_back(coin(random) == 0 ? place(random) : x);
        for (double x = 720; x > -10; x -= 0.75) xs.push_back(x);
        // Each element's exact ends are inserted at random positions, so they are asked in the
        // middle of the sweeps. The list of points already has entries, so the modulus is not
        // zero.
        for (const VPlanElement& e : list.GetItems())
            for (double x : {e.absStart, e.absEnd}) xs.insert(xs.begin() + random() % xs.size(), x);
        // One cursor serves all the points of a list, so anything it carries over from one query
        // to the next is put to the test, with the two kinds of query alternating at each point.
        VPlanElemCursor cursor(list);
        // Differences are counted and reported once for each list, instead of one failure for each
        // of thousands of points.
        std::size_t mismatches = 0;
        for (double x : xs) {
            const bool curve = literal.At(x, CURVE_ELEMENT_KINDS), sideway = literal.At(x, EXCLUDED_ELEMENT_KINDS);
            mismatches += cursor.IsCurveAt(x) != curve;
            mismatches += cursor.IsSidewayAt(x) != sideway;
            mismatches += list.IsCurveAt(x) != curve;
            mismatches += list.IsSidewayAt(x) != sideway;
        }
        EXPECT_EQ(mismatches, 0u) << name << " over " << xs.size() << " coordinates";
    }
}
