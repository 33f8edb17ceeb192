// Damaged history, gap and picture blocks: copies of a ride file cut at
// every offset or with any one bit flipped load or fail cleanly. The
// checksums are cleared, so that the damage reaches the record readers.
// Run under the sanitizers as well.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "calclib/history.h"
#include "calclib/zazorlist.h"
#include "common/test_support.h"
#include "z7flib/z7support.h"
#include "z7flib/datablock.h"
#include "z7flib/picturelist.h"
#include "z7flib/tagstore.h"

using testing_support::ReadBytes;
using namespace z7test;

namespace {

constexpr std::uint32_t kHistory = 132, kKeyedGaps = 113, kPlainGaps = 117, kPictures = 228;
constexpr std::size_t kChecksumField = 76;

// The file's bytes with every block's checksum cleared.
std::string MakeFixture(RideFile& ride) {
    VHistory history;
    VOperationRecord record;
    record.text = L"Правка";
    const std::uint8_t data[] = {9, 8, 7};
    record.SetData(data, 3);
    history.Add(record);
    history.Add(VOperationRecord());
    EXPECT_TRUE(history.Save(ride.file));
    VZazorList gaps;
    for (std::uint64_t i : {4, 9, 30}) gaps.Add({i, 2.5f, i == 9});
    EXPECT_TRUE(gaps.Save(ride.file, kKeyedGaps));
    const std::vector<float> samples = {-1, 2, 2, -1, 3, 3, 3, -1};
    EXPECT_TRUE(SaveRecords(ride.file, kPlainGaps, 0, Bytes(samples), samples.size(), 4));
    VPictureList pictures;
    for (std::uint32_t i : {1, 2}) {
        VPicture picture;
        picture.sampleIndex = i;
        picture.name = L"снимок";
        picture.image = {1, 2, 3};
        pictures.Add(picture);
    }
    EXPECT_TRUE(pictures.Save(ride.file, kPictures));
    std::vector<std::uint64_t> offsets;
    for (std::size_t i = 0; i < ride.file.GetBlockCount(); ++i) offsets.push_back(ride.file.GetBlock(i).offset);
    ride.file.Close();
    std::string bytes = ReadBytes(ride.path);
    for (std::uint64_t offset : offsets) PutU32(bytes, offset + kChecksumField, 0);
    return bytes;
}

// Loads every list the file holds; the number that loaded.
int Exercise(const std::string& path) {
    VBaseDataFile file;
    if (!OpenForReading(file, path)) return 0;
    int loaded = 0;
    VHistory history;
    if (history.Load(file)) ++loaded;
    EXPECT_TRUE(history.IsLoaded() || history.GetCount() == 0);
    boost::shared_ptr<VParameterCorrupt> mask(new VParameterCorrupt);
    mask->Resize(8);
    VZazorList keyed, plain;
    if (keyed.Load(file, kKeyedGaps, mask)) ++loaded;
    if (plain.Load(file, kPlainGaps, mask)) ++loaded;
    VPictureList pictures;
    if (pictures.Load(file, kPictures)) ++loaded;
    return loaded;
}

TEST(DamagedLists, CutAtEveryOffset) {
    RideFile ride;
    const std::string bytes = MakeFixture(ride);
    for (std::size_t n = kFileHeaderSize; n < bytes.size(); ++n) {
        WriteNew(ride.path, bytes.substr(0, n));
        Exercise(ride.path);
    }
    WriteNew(ride.path, bytes);
    EXPECT_EQ(Exercise(ride.path), 4);
}

TEST(DamagedLists, FlippedBits) {
    RideFile ride;
    const std::string bytes = MakeFixture(ride);
    for (std::size_t at = kFileHeaderSize; at < bytes.size(); ++at) {
        for (int bit = 0; bit < 8; ++bit) {
            std::string damaged = bytes;
            damaged[at] ^= static_cast<char>(1 << bit);
            WriteNew(ride.path, damaged);
            Exercise(ride.path);
        }
    }
}

}  // namespace
