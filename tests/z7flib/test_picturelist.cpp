// Picture lists in their block.
#include <gtest/gtest.h>

#include <vector>

#include "common/test_support.h"
#include "z7flib/datablock.h"
#include "z7flib/datafile.h"
#include "z7flib/picturelist.h"
#include "z7support.h"

using namespace z7test;

namespace {

constexpr std::uint32_t kPictures = 228;

// The name is built from the sample alone, so pictures of one sample share it and differ by camera
// and image. An empty image makes a picture that a list holds but does not write.
VPicture Picture(std::uint32_t sample, std::int32_t camera, std::vector<std::uint8_t> image) {
    VPicture picture;
    picture.sampleIndex = sample;
    picture.camera = camera;
    picture.time = VTime(2023, 5, 6, 7, 8, 9, 10);
    picture.name = L"кадр " + std::to_wstring(sample);
    picture.image = std::move(image);
    return picture;
}

TEST(PictureLists, RoundTripAndFind) {
    RideFile ride;
    VPictureList saved;
    saved.Add(Picture(10, 1, {1, 2, 3}));
    // Shares sample 10 with the first picture, so a search by sample alone could not tell them
    // apart.
    saved.Add(Picture(10, 2, {4}));
    saved.Add(Picture(40, 1, {5, 6}));
    ASSERT_TRUE(saved.Save(ride.file, kPictures));
    EXPECT_EQ(saved.GetStatus(), L"");
    VDataBlock block;
    ASSERT_TRUE(block.Load(ride.file, kPictures, true));
    EXPECT_EQ(block.GetElementType(), kStructuredElements);
    EXPECT_EQ(block.GetRecordCount(), 3u);
    // Records differ in length with their name and image, so the block states no common size and
    // its data size is the sum over the records.
    EXPECT_EQ(block.GetRecordSize(), 0u);
    EXPECT_EQ(block.GetUserValue(), 1u);
    EXPECT_EQ(block.GetDataSize(), saved.GetSaveSize());
    EXPECT_FALSE(block.IsCompressed());

    VPictureList loaded;
    ASSERT_TRUE(loaded.Load(ride.file, kPictures));
    ASSERT_EQ(loaded.GetCount(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(loaded.At(i).sampleIndex, saved.At(i).sampleIndex);
        EXPECT_EQ(loaded.At(i).camera, saved.At(i).camera);
        EXPECT_EQ(loaded.At(i).image, saved.At(i).image);
        EXPECT_EQ(loaded.At(i).name, saved.At(i).name);
        EXPECT_EQ(loaded.At(i).time.DateTimeString(3), saved.At(i).time.DateTimeString(3));
    }
    EXPECT_FALSE(IsMapped(ride.file, kPictures));
    // A loaded list does not take the block again.
    EXPECT_TRUE(loaded.Load(ride.file, kPictures));
    // Still three, not six, though the second load also reports success.
    EXPECT_EQ(loaded.GetCount(), 3u);
    EXPECT_EQ(loaded.Find(10, 2), 1);
    EXPECT_EQ(loaded.Find(40, 1), 2);
    // Sample 40 and camera 2 both occur in the list, but in different pictures; one picture has to
    // match both.
    EXPECT_EQ(loaded.Find(40, 2), -1);
    EXPECT_EQ(VPictureList().Find(10, 1), -1);
}

// Pictures without image data are left out of the records, their count and
// their size alike, so that the block reads back whole.
TEST(PictureLists, PicturesWithoutImagesAreNotWritten) {
    RideFile ride;
    VPictureList saved;
    saved.Add(Picture(1, 1, {}));
    saved.Add(Picture(2, 1, {9, 9}));
    saved.Add(Picture(3, 1, {}));
    EXPECT_EQ(saved.GetSaveSize(), saved.At(1).GetRecordSize());
    ASSERT_TRUE(saved.Save(ride.file, kPictures));
    VPictureList loaded;
    ASSERT_TRUE(loaded.Load(ride.file, kPictures));
    // Indexes shift on the way through the file: the picture at 1 in the saved list comes back at
    // 0.
    ASSERT_EQ(loaded.GetCount(), 1u);
    EXPECT_EQ(loaded.At(0).sampleIndex, 2u);
    VDataBlock block;
    // Filling a block directly shows the count in its header: 1, though the list holds 3. A count
    // of 3 would announce records that are not there, and the load would fail.
    ASSERT_TRUE(saved.Fill(block, kPictures));
    EXPECT_EQ(block.GetRecordCount(), 1u);
    EXPECT_EQ(block.GetDataSize(), saved.GetSaveSize());
}

TEST(PictureLists, EmptyListRemovesItsBlock) {
    RideFile ride;
    VPictureList saved;
    saved.Add(Picture(2, 1, {9}));
    ASSERT_TRUE(saved.Save(ride.file, kPictures));
    ASSERT_GE(ride.file.FindBlock(kPictures, 0), 0);
    VPictureList empty;
    // Saving an empty list succeeds and takes away the block saved before it, so old pictures do
    // not stay in the file.
    EXPECT_TRUE(empty.Save(ride.file, kPictures));
    EXPECT_EQ(empty.GetStatus(), L"");
    EXPECT_LT(ride.file.FindBlock(kPictures, 0), 0);
    VPictureList imageless;
    imageless.Add(Picture(3, 1, {}));
    VDataBlock block;
    // A list with nothing to write is an error for Fill but not for Save, which treats it like an
    // empty list. Here the block is already gone, so Save also has to succeed with nothing to
    // remove.
    EXPECT_FALSE(imageless.Fill(block, kPictures));
    EXPECT_EQ(imageless.GetStatus(), L"Пустой набор данных");
    EXPECT_TRUE(imageless.Save(ride.file, kPictures));
}

TEST(PictureLists, Failures) {
    RideFile ride;
    VPictureList missing;
    EXPECT_FALSE(missing.Load(ride.file, kPictures));
    EXPECT_EQ(missing.GetStatus(), L"Отсутствует блок данных в файле");
    // Two records announced, one written: the first is kept.
    VPictureList one;
    one.Add(Picture(5, 1, {1}));
    VDataBlock block;
    ASSERT_TRUE(one.Fill(block, kPictures));
    std::string data = DataOf(block);
    // The 10 extra bytes hold the marker and sample of a second record and break off inside its
    // value, while the header announces 2 records.
    ASSERT_TRUE(SaveRecords(ride.file, kPictures, kStructuredElements, data + data.substr(0, 10), 2, 0, 1));
    VPictureList cut;
    // A failed load does not empty the list: what was read before the bad record stays, so a
    // caller has to check the result and not the count.
    EXPECT_FALSE(cut.Load(ride.file, kPictures));
    EXPECT_EQ(cut.GetStatus(), L"Некорректная запись в файле");
    ASSERT_EQ(cut.GetCount(), 1u);
    EXPECT_EQ(cut.At(0).sampleIndex, 5u);
}

}  // namespace
