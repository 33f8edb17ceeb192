// Computed codes filled sample by sample: axle-box sums and time stamps.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "baselib/text.h"
#include "calclib/dataset/dataset.h"
#include "common/ridegenerator.h"
#include "common/ridewriter.h"
#include "common/test_support.h"
#include "z7flib/parameterregistry.h"

namespace {

struct SmallRide {
    // Three samples; the axes of the left box, and those of the right one
    // but its Z axis.
    SmallRide() {
        calctest::RideWriter ride(path);
        ride.Coordinates({0, 1, 2});
        ride.Values<std::uint32_t>(13, {0, 0, 0});
        const float big = 2e19f;  // its square overflows a float
        const std::vector<std::vector<float>> axes = {{3, big, -1}, {4, big, 2}, {12, big, 2}};
        for (int axis = 0; axis < 3; ++axis) {
            ride.Values<float>(static_cast<std::uint32_t>(GetParameterBlockType(192 + axis)), axes[axis]);
            if (axis < 2) ride.Values<float>(static_cast<std::uint32_t>(GetParameterBlockType(195 + axis)), axes[axis]);
        }
        ride.Close();
        EXPECT_TRUE(data.Open(VFilePath(StringToWString(path)), 1) || data.GetFile().IsOpen());
    }
    testing_support::TempFolder folder;
    std::string path = folder.File("ride.z7f");
    VDataSet data;
};

TEST(AxleBoxSums, LengthOfTheThreeAxesInDouble) {
    SmallRide ride;
    VDataSet& data = ride.data;
    ASSERT_TRUE(data.Load(198)) << WStringToUTF8(data.GetErrorText());
    const VParameter& sum = data.GetParameter(198);
    ASSERT_EQ(sum.GetCount(), 3u);
    EXPECT_EQ(sum.GetTag(), 1);
    EXPECT_FLOAT_EQ(sum.At(0), 13);
    // Squared in float this would be infinite.
    EXPECT_FLOAT_EQ(sum.At(1), static_cast<float>(std::sqrt(3.0) * 2e19));
    EXPECT_FLOAT_EQ(sum.At(2), 3);
    EXPECT_TRUE(data.IsLoaded(198));

    // Once in the loaded set, a load computes nothing.
    data.GetParameter(198).At(0) = -5;
    EXPECT_TRUE(data.Load(198));
    EXPECT_EQ(data.GetParameter(198).At(0), -5);

    // The right box lacks an axis: its load text stays.
    EXPECT_FALSE(data.Load(199));
    EXPECT_EQ(data.GetErrorText(), VDataSet::FormatLoadError(197, L"Отсутствует блок данных в файле"));
    EXPECT_FALSE(data.IsLoaded(199));
}

// A damaged ride whose X axis holds fewer samples than the coordinates.
TEST(AxleBoxSums, AShortAxisChannelLeavesTheRestZero) {
    testing_support::TempFolder folder;
    const std::string path = folder.File("ride.z7f");
    {
        calctest::RideWriter ride(path);
        ride.Coordinates({0, 1, 2});
        ride.Values<std::uint32_t>(13, {0, 0, 0});
        ride.Values<float>(static_cast<std::uint32_t>(GetParameterBlockType(192)), {1, 1});
        for (std::int32_t code : {193, 194}) ride.Values<float>(static_cast<std::uint32_t>(GetParameterBlockType(code)), {2, 2, 2});
    }
    VDataSet data;
    data.Open(VFilePath(StringToWString(path)), 1);
    ASSERT_TRUE(data.Load(198));
    const VParameter& sum = data.GetParameter(198);
    ASSERT_EQ(sum.GetCount(), 3u);
    EXPECT_FLOAT_EQ(sum.At(1), 3);
    EXPECT_EQ(sum.At(2), 0);
}

TEST(Timestamps, FromTheSpeedOfTheRide) {
    testing_support::TempFolder folder;
    const std::string path = folder.File("ride.z7f");
    testing_support::WriteGeneratedRide(path, 2000);
    VDataSet data;
    ASSERT_TRUE(data.Open(VFilePath(StringToWString(path)), 1));
    ASSERT_TRUE(data.Load(179)) << WStringToUTF8(data.GetErrorText());
    const VParameter& time = data.GetParameter(179);
    // 1000 m at 60 km/h, then 1000 m at 80 km/h (one step at their mean).
    EXPECT_NEAR(time.At(4000), 60, 0.01);
    EXPECT_NEAR(time.At(8000), 105, 0.01);

    // Without a speed channel the member says what is missing.
    const std::string bare = folder.File("bare.z7f");
    {
        calctest::RideWriter ride(bare);
        ride.Coordinates({0, 1, 2});
    }
    VDataSet without;
    without.Open(VFilePath(StringToWString(bare)), 1);
    EXPECT_FALSE(without.Load(179));
    EXPECT_EQ(without.GetErrorText(), VDataSet::FormatLoadError(179, L"Необходимый параметр не загружен"));
}

}  // namespace
