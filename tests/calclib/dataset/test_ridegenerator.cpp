// The generated rides of the test support: what a data set reads from them.
#include <gtest/gtest.h>

#include "baselib/text.h"
#include "calclib/dataset/dataset.h"
#include "common/ridegenerator.h"
#include "common/test_support.h"
#include "calclib/track/zazorlist.h"

using testing_support::GeneratedRide;

namespace {

TEST(GeneratedRide, ADataSetReadsWhatItHolds) {
    testing_support::TempFolder folder;
    const std::string path = folder.File("ride.z7f");
    testing_support::WriteGeneratedRide(path, 5000);
    VDataSet data;
    ASSERT_TRUE(data.Open(VFilePath(StringToWString(path)), 1)) << WStringToUTF8(data.GetErrorText());
    ASSERT_EQ(data.GetKadrCount(), 20001u);
    EXPECT_EQ(data.GetAbsCoord().At(0), 100000);
    EXPECT_EQ(data.GetAbsCoord().At(20000), 105000);
    EXPECT_EQ(data.GetDirection(), 1);

    // Samples by channel at coordinates of the 2 km pattern: a straight, a
    // transition, the circular part turning left, then one turning right.
    struct Case {
        std::int32_t code;
        double x;
        float value;
    };
    const Case cases[] = {
        {30, 100400, 0}, {30, 100850, 31.25f}, {30, 101000, 62.5f}, {30, 103000, -62.5f},
        {29, 101000, 100}, {29, 103100, -100}, {31, 100000, 1520}, {28, 101000, 5}, {28, 104000, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_TRUE(data.Load(c.code)) << WStringToUTF8(data.GetErrorText());
        EXPECT_NEAR(data.GetParameter(c.code).At(static_cast<std::size_t>((c.x - 100000) * 4)), c.value, 1e-3) << c.x;
    }
    // Rail gaps every 25 m on both threads, marks, tags and beacons.
    for (std::int32_t code : {42, 43}) {
        ASSERT_TRUE(data.Load(code));
        EXPECT_EQ(data.GetZazorList(code).GetCount(), 200u);
        EXPECT_EQ(data.GetZazorList(code).At(0).index, 50u);
    }
    ASSERT_TRUE(data.Load(14));
    EXPECT_EQ(data.GetOpMarks().GetCount(), 6u);
    ASSERT_TRUE(data.Load(18));
    EXPECT_EQ(data.GetSpalaMarkers().GetCount(), 50u);
    ASSERT_TRUE(data.Load(237));
    EXPECT_EQ(data.GetUgonList(237).GetCount(), 10u);
    // The latitude crosses 56° once, at 101110 m.
    ASSERT_TRUE(data.Load(58));
    const auto& latitude = data.GetDoubleParameter(58);
    std::size_t crossings = 0;
    for (std::size_t i = 1; i < latitude.GetCount(); ++i)
        if ((latitude.At(i - 1) < 56) != (latitude.At(i) < 56)) {
            ++crossings;
            EXPECT_NEAR(data.GetAbsCoord().At(i), GeneratedRide::kDegreeCrossing, 0.25);
        }
    EXPECT_EQ(crossings, 1u);

    // The a-priori data match the ride.
    ASSERT_TRUE(data.Load(1));
    const VAprinfo& way = data.GetAprinfo();
    EXPECT_EQ(way.GetWayCoord(102350).km, 102);
    EXPECT_NEAR(way.GetWayCoord(102350).m, 350, 1e-3);
    EXPECT_EQ(way.kmList.records.front().pk.size(), 10u);
    EXPECT_EQ(way.GetMaxSpeedInRange(0, 100000, 105000), 160);
    EXPECT_TRUE(way.IsSwitch(GeneratedRide::kSwitchStart + 10));
    EXPECT_NE(way.IsBridge(GeneratedRide::kBridgeStart + 10), 0);
    EXPECT_FLOAT_EQ(way.GetCheckSectionMo(0, GeneratedRide::kCheckStart + 10), 1520);
}

}  // namespace
