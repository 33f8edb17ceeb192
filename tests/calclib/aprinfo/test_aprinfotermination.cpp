// Every query ends on NaN, huge and unreachable input and answers "none" or
// the nearest sensible value; a query that loops ends the process through the
// deadline instead of hanging the suite.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "calclib/aprinfofixture.h"
#include "calclib/aprinfo/aprinfo.h"
#include "common/test_support.h"
#include "calclib/deadline.h"

using namespace calctest;

namespace {

using testing_support::kNaN;
using testing_support::kInf;
// At 2.5e12 the kilometre number would be 2.5e9, above the 32-bit limit of 2147483647, while 1e11
// gives 100000000 and still fits. The values of 1e300 do not fit into a float either.
const double kOddPoints[] = {kNaN, kInf, -kInf, 1e30, -1e30, 1e300, -1e300, 2.5e12, -2.5e12, 1e11};
const float kOddMetres[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -3e38f,
                            3e38f, 10};

// A kilometre list with numbers that do not follow the coordinate and a gap
// inside the data section.
VAprinfo Disordered() {
    // Keeps the other lists of the usual way and replaces its kilometres. With the numbers 8, 20,
    // 3 and 12 a search by number cannot rely on their order, and nothing covers 12000 to 12500.
    VAprinfo aprinfo = MakeWay();
    aprinfo.kmList.Clear();
    aprinfo.kmList.Add(KmOver(8, 10000, 11000, 1000));
    aprinfo.kmList.Add(KmOver(20, 11000, 12000, 1000));
    aprinfo.kmList.Add(KmOver(3, 12500, 13000, 500));
    aprinfo.kmList.Add(KmOver(12, 13000, 14000, 1000));
    return aprinfo;
}

// The answers are dropped on purpose: this test asks only that each call returns. The values are
// checked in the next test.
TEST(AprinfoTermination, EveryQueryEndsOnOddPoints) {
    // An ordinary way, the disordered one and a container without any kilometres, since each can
    // lead a search along a different path.
    const std::vector<VAprinfo> containers = {MakeWay(), Disordered(), VAprinfo(1)};
    Deadline deadline(kQueryLimit, "queries on NaN, huge and unreachable coordinates");
    for (const VAprinfo& aprinfo : containers) {
        for (double x : kOddPoints) {
            SCOPED_TRACE(x);
            VAprinfoKmRecord used;
            aprinfo.GetWayCoord(x, &used);
            // Using x with -x gives reversed ranges as well as ordered ones, because most of the
            // odd points appear with both signs.
            aprinfo.GetKmRange(VAbsRange(x, -x));
            for (bool clip : {false, true}) {
                aprinfo.SplitByKm(x, 12000, clip);
                aprinfo.SplitByKm(10000, x, clip);
                aprinfo.SplitByKm(-x, x, clip);
                aprinfo.GetKmList(x, -x, clip);
                aprinfo.GetRailsType(-x, x, clip);
            }
            for (std::uint16_t category : {0, 1, 20}) {
                aprinfo.GetSpeed(category, x);
                aprinfo.GetPlainSpeed(category, x);
                aprinfo.GetMaxSpeedInRange(category, -x, x);
                aprinfo.GetMinSpeedInRange(category, x, 1e9);
            }
            aprinfo.GetSpeeds(x);
            aprinfo.GetSpeedsInRange(-x, x);
            aprinfo.HasSpeeds(-x, x);
            aprinfo.IsBridge(x);
            aprinfo.GetHoleDiameter(x);
            aprinfo.GetSpalaHeight(x);
            aprinfo.GetRailHeight(x);
            aprinfo.GetRoadName(x);
            aprinfo.GetPassportLevel(x);
            aprinfo.GetThread(x);
            aprinfo.GetPassportCurveRadius(x);
            aprinfo.IsCheckSection(1, x);
            aprinfo.GetCheckSectionMo(11, x);
            aprinfo.IsInsJointNear(x, 5);
            // Here the position is ordinary and the second argument is the odd one, the reverse of
            // the call above.
            aprinfo.FindInsJointNear(10300, x);
            aprinfo.GetProfLabels(-x, x);
        }
        // The usual way has kilometres 10 to 13, so 9 and 15 lie outside it and 11 inside. In the
        // disordered list 9, 11 and 15 are all missing although larger and smaller numbers exist.
        for (std::int32_t km : {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), -1,
                                0, 9, 11, 15}) {
            aprinfo.GetKmRecord(km);
            for (float m : kOddMetres) aprinfo.GetAbsCoord(VWayCoord(km, m), true);
            aprinfo.GetAbsCoord(VWayCoord(km, 10), false);
            aprinfo.IsKmInRange(km);
            aprinfo.FindKmIndex(km);
        }
    }
}

TEST(AprinfoTermination, OddPointsGetNoneOrTheNearestAnswer) {
    const VAprinfo way = MakeWay();
    for (double x : {kNaN, kInf, -kInf, 1e30, -1e30}) {
        SCOPED_TRACE(x);
        // Starts with a real kilometre, so the checks below show that a failed query empties the
        // record and does not leave the old one behind.
        VAprinfoKmRecord used = way.kmList.records[1];
        const VWayCoord w = way.GetWayCoord(x, &used);
        EXPECT_EQ(w.km, 0);
        EXPECT_EQ(w.m, 0.0f);
        EXPECT_EQ(used.km, 0);
        EXPECT_TRUE(used.pk.empty());
        // Without an answer a speed is -1, while the hole diameter and the curve radius fall back
        // to usable values, 36 and 50000. A caller cannot tell these two from real data.
        EXPECT_EQ(way.GetSpeed(0, x), -1);
        EXPECT_EQ(way.IsBridge(x), 0);
        EXPECT_EQ(way.GetHoleDiameter(x), 36);
        EXPECT_EQ(way.GetPassportCurveRadius(x), 50000.0f);
    }
    EXPECT_TRUE(way.SplitByKm(kNaN, 12000, true).empty());
    EXPECT_TRUE(way.SplitByKm(10000, kNaN, false).empty());
    // Without limits on either side every picket lies between them.
    EXPECT_EQ(way.SplitByKm(-kInf, kInf, true).size(), 40u);
    // Infinite limits are valid and cover everything, whereas NaN limits below match nothing.
    EXPECT_EQ(way.GetSpeedsInRange(-kInf, kInf).GetMax(), 120);
    EXPECT_EQ(way.GetMaxSpeedInRange(0, kNaN, kNaN), -1);
    EXPECT_FALSE(way.HasSpeeds(kNaN, 1e9));

    // Far but still numbered kilometres are counted, not walked.
    const VWayCoord far = way.GetWayCoord(1e11);
    // Beyond the list kilometres are taken as 1000 m long: kilometre 14 would begin at 14000, and
    // 1e11 lies 99999986 kilometres further, at number 100000000.
    EXPECT_EQ(far.km, 100000000);
    EXPECT_EQ(far.m, 0.0f);
    const VAprinfoKmRecord last = way.GetKmRecord(std::numeric_limits<std::int32_t>::max());
    // The expected value is worked out in double, because the kilometre count times 1000 does not
    // fit into 32 bits. The same holds for the lower end, where even 10 minus the smallest number
    // would overflow.
    EXPECT_DOUBLE_EQ(last.base, 14000 + (double(std::numeric_limits<std::int32_t>::max()) - 14) * 1000);
    const VAprinfoKmRecord first = way.GetKmRecord(std::numeric_limits<std::int32_t>::min());
    EXPECT_DOUBLE_EQ(first.end, 10000 - (10 - double(std::numeric_limits<std::int32_t>::min()) - 1) * 1000);

    // An inner gap answers from the nearest kilometre.
    const VAprinfo disordered = Disordered();
    // 12100 is 100 m past kilometre 20 and 400 m short of kilometre 3, so it gets the last metre
    // of 20. At 12400 the distances are reversed and metre 0 of kilometre 3 answers.
    const VWayCoord inGap = disordered.GetWayCoord(12100);
    EXPECT_EQ(inGap.km, 20);
    EXPECT_EQ(inGap.m, 1000.0f);
    EXPECT_EQ(disordered.GetWayCoord(12400).km, 3);
    EXPECT_EQ(disordered.GetWayCoord(12400).m, 0.0f);
}

}  // namespace
