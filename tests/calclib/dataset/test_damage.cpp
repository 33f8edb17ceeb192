// Damaged history, gap, picture, stored overstep and side-way blocks: copies
// of a ride file cut at every offset or with bits flipped load or fail
// cleanly, and a list that fails is not loaded. The checksums are cleared,
// so that the damage reaches the record readers. Run under the sanitizers
// as well.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "calclib/dataset/history.h"
#include "calclib/oversteps/oversteplist.h"
#include "calclib/dataset/sidewaylist.h"
#include "calclib/track/zazorlist.h"
#include "common/test_support.h"
#include "calclib/overstepsupport.h"
#include "z7flib/z7support.h"
#include "z7flib/datablock.h"
#include "z7flib/picturelist.h"
#include "z7flib/tagstore.h"

using testing_support::ReadBytes;
using namespace z7test;

namespace {

constexpr std::uint32_t kKeyedGaps = 113, kPlainGaps = 117, kPictures = 228;

// The file closed and read back with every block's checksum cleared.
std::string WithoutChecksums(RideFile& ride) {
    std::vector<std::uint64_t> offsets;
    for (std::size_t i = 0; i < ride.file.GetBlockCount(); ++i) offsets.push_back(ride.file.GetBlock(i).offset);
    ride.file.Close();
    std::string bytes = ReadBytes(ride.path);
    for (std::uint64_t offset : offsets) PutU32(bytes, offset + kChecksumField, 0);
    return bytes;
}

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
    EXPECT_TRUE(SaveRecords(ride.file, kPlainGaps, 0, ValueBytes(samples), samples.size(), 4));
    VPictureList pictures;
    for (std::uint32_t i : {1, 2}) {
        VPicture picture;
        picture.sampleIndex = i;
        picture.name = L"снимок";
        picture.image = {1, 2, 3};
        pictures.Add(picture);
    }
    EXPECT_TRUE(pictures.Save(ride.file, kPictures));
    return WithoutChecksums(ride);
}

// Loads every list the file holds; the number that loaded.
int ExerciseRideLists(const std::string& path) {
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
        ExerciseRideLists(ride.path);
    }
    WriteNew(ride.path, bytes);
    EXPECT_EQ(ExerciseRideLists(ride.path), 4);
}

TEST(DamagedLists, FlippedBits) {
    RideFile ride;
    const std::string bytes = MakeFixture(ride);
    for (std::size_t at = kFileHeaderSize; at < bytes.size(); ++at) {
        for (int bit = 0; bit < 8; ++bit) {
            std::string damaged = bytes;
            damaged[at] ^= static_cast<char>(1 << bit);
            WriteNew(ride.path, damaged);
            ExerciseRideLists(ride.path);
        }
    }
}

constexpr std::uint32_t kKeyedOversteps = 210, kFixedOversteps = 211;

// One stored overstep in the keyed form without compression and in the fixed
// form, and three side-way ranges.
std::string MakeOverstepFixture(RideFile& ride) {
    calctest::DetectOption instruction(L"INSTRUCTION", L"ЦДИ-436/р");
    VOverstepAnalysis record;
    record.absCoord = 812.4;
    record.type = 0x1000005;
    record.spdPrk = MakeSpeeds(120, 80);
    record.AddComment(L"дз");
    record.Exclude(L"Близкое к предельному");
    EXPECT_TRUE(calctest::SavePlain(ride.file, kKeyedOversteps, calctest::KeyedStore({record})));
    calctest::FixedRecord fixed;
    fixed.Real(0, 812.4).Int(1760, 3, 8).Packed(1152, MakeSpeeds(120, 80)).Text(576, L"дз\t?").Text(1088, L"Суж");
    EXPECT_TRUE(SaveRecords(ride.file, kFixedOversteps, 10, fixed.bytes, 1, kOverstepRecordSize));
    const std::vector<std::uint32_t> ranges = {10, 20, 1, 30, 40, 2, 50, 60, 1};
    EXPECT_TRUE(SaveRecords(ride.file, kSideways, 10, ValueBytes(ranges), 3, 12, 1));
    return WithoutChecksums(ride);
}

// Loads both overstep lists and the side ways; the number that loaded. A
// list that fails holds nothing and refuses to be saved.
int ExerciseOversteps(const std::string& path) {
    VBaseDataFile file;
    if (!OpenForReading(file, path)) return 0;
    int loaded = 0;
    for (std::uint32_t type : {kKeyedOversteps, kFixedOversteps}) {
        VOverstepList list;
        if (list.Load(file, type, 100)) {
            ++loaded;
            continue;
        }
        EXPECT_TRUE(!list.IsLoaded() && list.GetRecords().empty());
        EXPECT_FALSE(list.Save(file, type));
        EXPECT_EQ(list.GetStatus(), L"Загрузка не производилась");
    }
    VSidewayList sideways;
    if (sideways.Load(file, kSideways, 100)) ++loaded;
    EXPECT_TRUE(sideways.IsLoaded() || sideways.GetCount() == 0);
    return loaded;
}

TEST(DamagedOverstepLists, CutAtEveryOffset) {
    RideFile ride;
    const std::string bytes = MakeOverstepFixture(ride);
    for (std::size_t n = kFileHeaderSize; n < bytes.size(); ++n) {
        WriteNew(ride.path, bytes.substr(0, n));
        ExerciseOversteps(ride.path);
    }
    WriteNew(ride.path, bytes);
    EXPECT_EQ(ExerciseOversteps(ride.path), 3);
}

// Every bit of the block headers, one bit of every other byte in turn.
TEST(DamagedOverstepLists, FlippedBits) {
    RideFile ride;
    const std::string bytes = MakeOverstepFixture(ride);
    std::vector<bool> header(bytes.size(), false);
    {
        VBaseDataFile file;
        ASSERT_TRUE(OpenForReading(file, ride.path));
        for (std::size_t i = 0; i < file.GetBlockCount(); ++i)
            for (std::uint64_t at = 0; at < kBlockHeaderSize; ++at) header[file.GetBlock(i).offset + at] = true;
    }
    for (std::size_t at = kFileHeaderSize; at < bytes.size(); ++at) {
        for (int bit = 0; bit < 8; ++bit) {
            if (!header[at] && bit != static_cast<int>(at % 8)) continue;
            std::string damaged = bytes;
            damaged[at] ^= static_cast<char>(1 << bit);
            WriteNew(ride.path, damaged);
            ExerciseOversteps(ride.path);
        }
    }
}

}  // namespace
