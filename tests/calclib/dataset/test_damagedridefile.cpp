// A damaged ride file as the user opens it, through the data set: channels
// behind a damaged stored size load, and a comment with the byte that
// Windows-1251 leaves undefined reads with "?" in its place.
#include <gtest/gtest.h>

#include <vector>

#include "baselib/text.h"
#include "calclib/dataset/dataset.h"
#include "common/test_support.h"
#include "calclib/ridewriter.h"
#include "z7flib/parameterregistry.h"
#include "z7flib/z7support.h"

using namespace z7test;

namespace {

constexpr std::int32_t kTempLeft = 40, kTempRight = 41, kCourseBackup = 27, kComment = 8;
constexpr std::uint32_t kCommentBlock = 133;

std::uint32_t BlockOf(std::int32_t code) { return static_cast<std::uint32_t>(GetParameterBlockType(code)); }

TEST(DamagedRideFile, ChannelsBehindADamagedSizeAndAnUndefinedByteLoad) {
    testing_support::TempFolder folder;
    const std::string path = folder.File("ride.z7f");
    const std::vector<float> left = {1, 2, 3, 4}, right = {5, 6, 7, 8}, course = {9, 9, 9, 9};
    {
        calctest::RideWriter ride(path);
        ride.Coordinates(calctest::CoordinatesFrom(100, 4));
        ride.Values<float>(BlockOf(kTempLeft), left);
        ride.Values<float>(BlockOf(kTempRight), right);
        const std::string comment = WStringToCP1251(L"Путь") + "\x98" + WStringToCP1251(L"2") + '\0';
        ASSERT_TRUE(SaveRecords(ride.File(), kCommentBlock, 6, comment, comment.size(), 1, 1));
        ride.Values<float>(BlockOf(kCourseBackup), course);
    }
    // The left channel's stored size reaches the comment's header, over the
    // right channel.
    std::string bytes = testing_support::ReadBytes(path);
    std::uint64_t leftAt = 0, commentAt = 0;
    {
        VBaseDataFile file;
        ASSERT_TRUE(OpenForReading(file, path));
        leftAt = file.GetBlock(static_cast<std::size_t>(file.FindBlock(BlockOf(kTempLeft), 0))).offset;
        commentAt = file.GetBlock(static_cast<std::size_t>(file.FindBlock(kCommentBlock, 0))).offset;
    }
    PutU32(bytes, leftAt + kStoredSizeField, static_cast<std::uint32_t>(commentAt - leftAt - kBlockHeaderSize));
    WriteNew(path, bytes);

    // The ride holds no a-priori data: the data set opens the file all the
    // same and says so.
    VDataSet data;
    data.Open(VFilePath(W(path)), 1);
    ASSERT_TRUE(data.GetFile().IsOpen());
    ASSERT_TRUE(data.Load(kTempRight)) << WStringToUTF8(data.GetErrorText());
    EXPECT_EQ(data.GetParameter(kTempRight).GetValues(), right);
    ASSERT_TRUE(data.Load(kCourseBackup)) << WStringToUTF8(data.GetErrorText());
    EXPECT_EQ(data.GetParameter(kCourseBackup).GetValues(), course);
    ASSERT_TRUE(data.Load(kComment)) << WStringToUTF8(data.GetErrorText());
    EXPECT_EQ(data.GetComment().GetText(), L"Путь?2");
    // The damaged block itself fails its checksum, with a text.
    EXPECT_FALSE(data.Load(kTempLeft));
    EXPECT_NE(data.GetErrorText(), L"");
}

}  // namespace
