/*
 * Checks how one picture is stored as a record in a data block, first by writing and reading it
 * back, then from bytes laid down by hand. Writing and reading move a position forward, so it is
 * set back to 0 before each block is read from its start. The hand-made block also covers reads
 * that must fail.
 */
#include <gtest/gtest.h>

#include <string>

#include "z7flib/blockrecords.h"
#include "z7flib/datablock.h"
#include "z7flib/picture.h"

namespace {

TEST(Pictures, RecordsRoundTrip) {
    VPicture picture;
    picture.sampleIndex = 123456;
    picture.camera = -2;
    picture.time = VTime(2022, 2, 3, 4, 5, 6, 7);
    picture.value = 0xDEADBEEF;
    picture.image = {1, 2, 3, 0, 255};
    picture.name = L"Камера 𝄞";
    // 16 bytes for marker, sample, value and camera, 8 for the empty name, 20 for the time, 8 for
    // the empty image.
    EXPECT_EQ(VPicture().GetRecordSize(), 52u);
    VDataBlock block;
    ASSERT_TRUE(block.Create(228, kStructuredElements, picture.GetRecordSize(), 1, 0, 1, false, false));
    std::uint64_t position = 0;
    ASSERT_TRUE(picture.Write(block, position));
    EXPECT_EQ(position, picture.GetRecordSize());
    position = 0;
    VPicture read;
    ASSERT_TRUE(read.Read(block, position));
    EXPECT_EQ(read.sampleIndex, picture.sampleIndex);
    EXPECT_EQ(read.camera, picture.camera);
    EXPECT_EQ(read.time.DateTimeString(3), picture.time.DateTimeString(3));
    EXPECT_EQ(read.value, picture.value);
    EXPECT_EQ(read.image, picture.image);
    EXPECT_EQ(read.GetName(), picture.name);
}

TEST(Pictures, RefusedRecordsLeaveThePictureAlone) {
    // A picture whose name is a UTF-16 record, then one cut short.
    VDataBlock block;
    // One whole record of 56 bytes (16 header, 12 name, 20 time, 8 empty image), then 8 bytes with
    // room for just a marker and a sample.
    ASSERT_TRUE(block.Create(228, kStructuredElements, 16 + 12 + 20 + 8 + 8, 1, 0, 1, false, false));
    std::uint64_t position = 0;
    // The value comes before the camera, and the last 2 counts UTF-16 units, not bytes.
    for (std::uint32_t v : {kMarkerPicture, 7u, 8u, 2u, kMarkerStringUTF16, 2u}) ASSERT_TRUE(WriteU32(v, block, position));
    ASSERT_TRUE(block.PutBytes("\x41\x04\x3E\x04", 4, position));
    ASSERT_TRUE(WriteTimeRecord(VTime(2020, 1, 1), block, position));
    ASSERT_TRUE(WriteBytesRecord({}, block, position));
    ASSERT_TRUE(WriteU32(kMarkerPicture, block, position));
    ASSERT_TRUE(WriteU32(9, block, position));
    position = 0;
    VPicture picture;
    ASSERT_TRUE(picture.Read(block, position));
    EXPECT_EQ(picture.GetName(), L"\u0441\u043E");
    EXPECT_EQ(picture.sampleIndex, 7u);
    EXPECT_EQ(picture.value, 8u);
    EXPECT_EQ(picture.camera, 2);
    const VPicture before = picture;
    EXPECT_FALSE(picture.Read(block, position));  // runs past the end
    EXPECT_EQ(picture.sampleIndex, before.sampleIndex);
    EXPECT_EQ(picture.GetName(), before.GetName());
    // A wrong marker is refused after it.
    position = 4;
    EXPECT_FALSE(picture.Read(block, position));
    // The position moves from 4 to 8 although the read fails: the four bytes of the marker are
    // consumed even when refused.
    EXPECT_EQ(position, 8u);
}

}  // namespace
