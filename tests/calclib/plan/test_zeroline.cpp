// Zero lines: the value and the larger absolute value at a coordinate, the
// lines built from curves and width records, and their blocks in a ride file.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "calclib/aprinfofixture.h"
#include "baselib/trackunits.h"
#include "calclib/aprinfo/zeroline.h"
#include "z7flib/bytes.h"
#include "z7flib/z7support.h"

using calctest::Mark;

namespace {

template <class Curve>
Curve CurveOf(std::initializer_list<std::pair<double, float>> labels, bool present = true) {
    Curve curve;
    curve.isThere = present;
    for (const auto& [coord, value] : labels) curve.label.push_back(Mark(coord, value));
    return curve;
}

// A level curve rising to 60 mm over 100..150 and back to 0 over 250..300.
const std::vector<VAprinfoLevelCurve> kOneCurve = {
    CurveOf<VAprinfoLevelCurve>({{100, 0}, {150, 60}, {250, 60}, {300, 0}})};

std::string PointBytes(std::initializer_list<std::pair<double, double>> points) {
    std::string bytes;
    for (const auto& [x, y] : points) {
        std::uint8_t record[16];
        StoreF64(record, x);
        StoreF64(record + 8, y);
        bytes.append(reinterpret_cast<const char*>(record), 16);
    }
    return bytes;
}

}  // namespace

TEST(ZeroLine, ValueAlongADirectLine) {
    const VZeroLine line(kOneCurve, true);
    ASSERT_EQ(line.GetPoints().size(), 6u);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double x, value, maxAbs;
    };
    const Case cases[] = {
        {50, 0, 0},      // from the front boundary to a label of 0
        {125, 30, 60},   // inside a transition
        {150, 60, 60},   // a point's x: the segment that ends there
        {200, 60, 60},   {275, 30, 60}, {300, 0, 60}, {1e9, 0, 0},
        {-DBL_MAX, 0, 0},  // the front point itself: the default
        {DBL_MAX, 0, 0},   {nan, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(line.GetValue(c.x), c.value) << c.x;
        EXPECT_DOUBLE_EQ(line.GetMaxAbsValue(c.x), c.maxAbs) << c.x;
    }
    const auto [s, e] = line.FindSegment(nan);
    EXPECT_EQ(s, line.GetPoints().size());
    EXPECT_EQ(e, line.GetPoints().size());
}

// A segment from a boundary point to a point of a large value would overflow
// when read as a line: it gives the value of its finite point.
TEST(ZeroLine, SegmentsToTheBoundaryPointsStayFinite) {
    const VZeroLine line(std::vector<VAprinfoLevelCurve>{CurveOf<VAprinfoLevelCurve>({{100, 50}, {200, -70}})}, true);
    EXPECT_DOUBLE_EQ(line.GetValue(-5e8), 50);
    EXPECT_DOUBLE_EQ(line.GetValue(99), 50);
    EXPECT_DOUBLE_EQ(line.GetValue(150), -10);
    EXPECT_DOUBLE_EQ(line.GetValue(201), -70);
    EXPECT_DOUBLE_EQ(line.GetValue(1e300), -70);
    EXPECT_DOUBLE_EQ(line.GetMaxAbsValue(1e300), 70);
}

TEST(ZeroLine, DirectLinesFromCurves) {
    // Absent curves give nothing; the labels of all curves are sorted into one line.
    const VZeroLine empty(std::vector<VAprinfoLevelCurve>{CurveOf<VAprinfoLevelCurve>({{10, 5}}, false)}, true);
    EXPECT_FALSE(empty.HasData());
    EXPECT_EQ(empty.GetKind(), 2);
    EXPECT_DOUBLE_EQ(empty.GetValue(10), 0);

    const VZeroLine plan(std::vector<VAprinfoPlanCurve>{CurveOf<VAprinfoPlanCurve>({{300, 0}, {350, 50}}),
                                                        CurveOf<VAprinfoPlanCurve>({{100, 0}, {150, -25}})},
                         true);
    ASSERT_EQ(plan.GetPoints().size(), 6u);
    EXPECT_DOUBLE_EQ(plan.GetPoints()[1].x, 100);
    EXPECT_DOUBLE_EQ(plan.GetValue(350), CurvatureToVersine(50));
    EXPECT_DOUBLE_EQ(plan.GetValue(150), CurvatureToVersine(-25));

    // Two points equal within one unit in the last place make no segment.
    const double twin = std::nextafter(200.0, 1e9);
    const VZeroLine twins(std::vector<VAprinfoLevelCurve>{CurveOf<VAprinfoLevelCurve>({{100, 0}, {200, 40}}),
                                                          CurveOf<VAprinfoLevelCurve>({{twin, 40}, {300, 0}})},
                          true);
    EXPECT_DOUBLE_EQ(twins.GetValue(200), 40);
    EXPECT_DOUBLE_EQ(twins.GetValue(twin), 0);
    EXPECT_DOUBLE_EQ(twins.GetValue(250), 20);
}

// Element mode keeps one list per present curve, without repeated points,
// and the line itself empty: this program has no fitting step.
TEST(ZeroLine, ElementLinesStayEmpty) {
    const std::vector<VAprinfoLevelCurve> level = {
        CurveOf<VAprinfoLevelCurve>({{100, 0}, {100, 0}, {150, 60}, {250, 60}}),
        CurveOf<VAprinfoLevelCurve>({{500, 0}}, false), CurveOf<VAprinfoLevelCurve>({})};
    const std::vector<VAprinfoPlanCurve> plan = {CurveOf<VAprinfoPlanCurve>({{100, 0}, {150, 40}})};

    const VZeroLine elements(level, false);
    ASSERT_EQ(elements.GetElements().size(), 2u);
    EXPECT_EQ(elements.GetElements()[0].size(), 3u);
    EXPECT_TRUE(elements.GetElements()[1].empty());
    EXPECT_FALSE(elements.HasData());
    EXPECT_DOUBLE_EQ(elements.GetValue(200), 0);

    const auto traits = std::make_shared<VZeroLineTraitsLevel>();
    const VZeroLine both(level, plan, traits);
    EXPECT_EQ(both.GetElements().size(), 2u);
    ASSERT_EQ(both.GetPlanElements().size(), 1u);
    EXPECT_DOUBLE_EQ(both.GetPlanElements()[0][1].y, CurvatureToVersine(40));
    EXPECT_EQ(both.GetTraits(), traits);
    const VZeroLine planOnly(plan, std::make_shared<VZeroLineTraitsPlan>(true));
    EXPECT_EQ(planOnly.GetElements().size(), 1u);
    EXPECT_TRUE(planOnly.GetPlanElements().empty());
}

TEST(ZeroLine, WidthRecordLine) {
    std::vector<VAprinfoWidthRecord> records(2);
    records[0].base = 1000, records[0].end = 1100, records[0].width_begin = 1520, records[0].width_end = 1599;
    records[1].base = 1100, records[1].end = 1200, records[1].width_begin = 1530, records[1].width_end = 1540;
    const VZeroLine gauge(records, 1515, &VAprinfoWidthRecord::width_begin, &VAprinfoWidthRecord::width_end);
    ASSERT_EQ(gauge.GetPoints().size(), 3u);
    for (const auto& [x, value] : std::vector<std::pair<double, double>>{
             {999, 1515}, {1000, 1515}, {1050, 1525}, {1100, 1530}, {1200, 1540}, {1201, 1515}})
        EXPECT_DOUBLE_EQ(gauge.GetValue(x), value) << x;

    const VZeroLine negative({}, -5, &VAprinfoWidthRecord::wear_begin, &VAprinfoWidthRecord::wear_end);
    EXPECT_TRUE(negative.GetPoints().empty());
    EXPECT_DOUBLE_EQ(negative.GetMaxAbsValue(0), -5);
    EXPECT_DOUBLE_EQ(negative.GetValue(0), -5);
}

TEST(ZeroLine, SavedAndLoadedBack) {
    z7test::RideFile ride;
    const VZeroLine saved(kOneCurve, true);
    ASSERT_TRUE(saved.Save(ride.file, 225));

    VZeroLine loaded;
    ASSERT_TRUE(loaded.Load(ride.file, 225));
    EXPECT_EQ(loaded.GetKind(), 2);
    ASSERT_EQ(loaded.GetPoints().size(), saved.GetPoints().size());
    for (std::size_t i = 0; i < saved.GetPoints().size(); ++i) {
        EXPECT_EQ(loaded.GetPoints()[i].x, saved.GetPoints()[i].x);
        EXPECT_EQ(loaded.GetPoints()[i].y, saved.GetPoints()[i].y);
    }
    EXPECT_EQ(loaded.GetPoints().front().x, -DBL_MAX);
    // A line that holds data reads nothing again.
    EXPECT_TRUE(ride.file.FindBlock(263, 0) >= 0);
    ride.file.DeleteFirstBlock(263);
    EXPECT_TRUE(loaded.Load(ride.file, 225));
    EXPECT_EQ(loaded.GetPoints().size(), 6u);

    VZeroLine missing;
    EXPECT_FALSE(missing.Load(ride.file, 225));
    ride.file.Close();
    EXPECT_FALSE(missing.Load(ride.file, 225));
}

// Blocks of other records, or whose records do not fit their data, are
// refused with the points left as they were (the kind taken from the block).
TEST(ZeroLine, MalformedBlocksRefused) {
    z7test::RideFile ride;
    const std::string two = PointBytes({{1, 2}, {3, 4}});
    struct Case {
        const char* what;
        std::uint64_t count, size;
        std::string data;
    };
    const Case cases[] = {
        {"records of 8 bytes", 4, 8, two},
        {"more records than data", 3, 16, two},
        {"a huge count", 0xFFFFFFFFull, 16, two},
        {"no records", 0, 16, two},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(z7test::SaveRecords(ride.file, 262, 10, c.data, c.count, c.size, 7)) << c.what;
        VZeroLine line;
        EXPECT_FALSE(line.Load(ride.file, 224)) << c.what;
        EXPECT_EQ(line.GetPoints().size(), 2u) << c.what;
        EXPECT_EQ(line.GetKind(), 7) << c.what;
    }
    ASSERT_TRUE(z7test::SaveRecords(ride.file, 262, 10, two, 2, 16, 2));
    VZeroLine line;
    EXPECT_TRUE(line.Load(ride.file, 224));
    ASSERT_EQ(line.GetPoints().size(), 2u);
    EXPECT_DOUBLE_EQ(line.GetValue(2), 3);
}
