// The level that the curve marks plan: the zero line of the level and the
// measured level's deviation from the marks.
#include <gtest/gtest.h>

#include <cmath>

#include "calclib/aprinfofixture.h"
#include "calclib/plan/curvelevel.h"
#include "calclib/plan/curvelist.h"
#include "calclib/overstepsupport.h"
#include "calclib/ridewriter.h"

namespace {

// A ride of 400 samples 1 m apart from 1000 m.
class CurveLevel : public testing::Test {
protected:
    CurveLevel() : way(1) {
        absCoord.SetValues(calctest::CoordinatesFrom(1000, 400));
        way.loadState = 2;
        way.nlevelStraightList.Add(IndexRecordOver<VAprinfoIndexRecord>(0, 1350, 10));
        VCurve curve;
        const double levels[] = {0, 60, 60, 0};
        const std::uint64_t at[] = {100, 150, 250, 300};
        for (int i = 0; i < 4; ++i) curve.AddLevelMark(at[i], levels[i]);
        curves.Add(curve);
        VCurve single;
        single.AddLevelMark(350, 90);
        curves.Add(single);
    }

    calctest::DetectOption instruction{L"INSTRUCTION", L"ЦДИ-436/р"};
    VAbsCoordData absCoord;
    VAprinfo way;
    VCurveList curves;
};

}  // namespace

TEST_F(CurveLevel, ZeroLineThroughTheMarks) {
    VZLine plain;
    ASSERT_TRUE(plain.Load(absCoord, curves, nullptr));
    EXPECT_EQ(plain.GetStatus(), L"");
    VZLine normed;
    ASSERT_TRUE(normed.Load(absCoord, curves, &way));
    struct Case {
        std::size_t sample;
        float plain, normed;
    };
    // The norm of 10 mm covers the straights up to 1350 m (sample 350).
    const Case cases[] = {{0, 0, 10},     {99, 0, 10},   {100, 0, 10},  {125, 30, 35}, {150, 60, 60},
                          {200, 60, 60},  {250, 60, 60}, {275, 30, 35}, {300, 0, 10},  {349, 0, 10},
                          {350, 0, 0},    {398, 0, 0},   {399, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(plain.At(c.sample), c.plain) << c.sample;
        EXPECT_FLOAT_EQ(normed.At(c.sample), c.normed) << c.sample;
    }
    EXPECT_TRUE(plain.Load(absCoord, VCurveList(), nullptr));  // loaded already

    VZLine flat;
    ASSERT_TRUE(flat.Load(absCoord, VCurveList(), nullptr));
    for (std::size_t i = 0; i < 400; ++i) ASSERT_EQ(flat.At(i), 0) << i;
    VZLine none;
    EXPECT_FALSE(none.Load(VAbsCoordData(), curves, nullptr));
    EXPECT_EQ(none.GetStatus(), L"Необходимый параметр не загружен");
}

// Marks on samples of one coordinate (the car standing) take the start value.
TEST_F(CurveLevel, ZeroLineWhereTheCarStands) {
    VAbsCoordData standing;
    standing.SetValues({0, 1, 2, 3, 3, 3, 4, 5, 6, 7});
    VCurveList marks;
    VCurve curve;
    for (const auto& [index, value] : {std::pair{0, 0.0}, {3, 20.0}, {5, 40.0}, {8, 0.0}})
        curve.AddLevelMark(index, value);
    marks.Add(curve);
    VZLine line;
    ASSERT_TRUE(line.Load(standing, marks, nullptr));
    EXPECT_FLOAT_EQ(line.At(3), 20);
    EXPECT_FLOAT_EQ(line.At(4), 20);
    EXPECT_FLOAT_EQ(line.At(5), 40);
    for (std::size_t i = 0; i < 10; ++i) EXPECT_TRUE(std::isfinite(line.At(i))) << i;
}

TEST_F(CurveLevel, DeviationFromTheMarks) {
    VParameter level;
    level.SetValues(std::vector<float>(400, 70));
    VDiffLevel diff;
    ASSERT_TRUE(diff.Load(curves, level, absCoord));
    EXPECT_FLOAT_EQ(diff.At(50), 70);  // outside every curve: the level itself
    EXPECT_FLOAT_EQ(diff.At(125), 40);
    EXPECT_FLOAT_EQ(diff.At(200), 10);
    EXPECT_FALSE(diff.IsCorrupt(200));

    // A level shorter than the ride leaves its missing samples 0 and corrupt.
    VParameter shorter;
    shorter.SetValues(std::vector<float>(300, 70));
    VDiffLevel cut;
    ASSERT_TRUE(cut.Load(curves, shorter, absCoord));
    EXPECT_FLOAT_EQ(cut.At(50), 70);
    EXPECT_FALSE(cut.IsCorrupt(299));
    EXPECT_FLOAT_EQ(cut.At(350), 0);
    EXPECT_TRUE(cut.IsCorrupt(350));

    VDiffLevel missing;
    EXPECT_FALSE(missing.Load(VCurveList(), level, absCoord));
    EXPECT_EQ(missing.GetStatus(), L"Необходимый параметр не загружен");
    EXPECT_FALSE(missing.Load(curves, VParameter(), absCoord));
}
