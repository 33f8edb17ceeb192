// The corrupt-sample masks of a ride: the words of the four blocks unpacked
// into one mask per channel, and the manual blocks written from the masks.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "calclib/dataset/corruptdata.h"
#include "z7flib/z7support.h"

using namespace z7test;

namespace {

// Every code of the main and the additional word.
const std::vector<std::int32_t> kMainCodes = {4,  31, 29, 36, 37, 28, 34,  35, 33,  38,  39,  30,  26,
                                              32, 48, 46, 47, 242, 42, 43, 243, 257, 258, 44, 45};
const std::vector<std::int32_t> kExtCodes = {65,  66,  67,  68,  69,  70,  71,  74,  75,  72,
                                             73,  76,  77,  210, 211, 212, 213, 214, 215, 216,
                                             217, 218, 219, 229, 230, 231, 232, 244, 172, 173};

void SaveWords(VBaseDataFile& file, std::uint32_t type, const std::vector<std::uint32_t>& words,
               std::uint32_t userValue = 1) {
    ASSERT_TRUE(SaveRecords(file, type, 5, ValueBytes(words), words.size(), 4, userValue)) << type;
}

// The codes whose mask is set at the sample.
std::vector<std::int32_t> SetAt(const VCorruptData& data, std::size_t sample) {
    std::vector<std::int32_t> set;
    for (const auto& codes : {kMainCodes, kExtCodes})
        for (std::int32_t code : codes)
            if (data.GetCorrupt(code)->Get(sample)) set.push_back(code);
    return set;
}

TEST(CorruptMasks, MainBlockOnly) {
    RideFile ride;
    SaveWords(ride.file, 13, {1u << 1, 1u << 15, 1u << 22, 1u << 9 | 1u << 26, 1u << 31 | 1u << 16 | 1u << 0});
    VCorruptData data;
    ASSERT_TRUE(data.Load(ride.file));
    EXPECT_EQ(data.GetStatus(), L"");
    EXPECT_EQ(data.GetSampleCount(), 5u);
    EXPECT_EQ(data.GetCorrupt(173)->GetSize(), 5u);
    EXPECT_EQ(SetAt(data, 0), std::vector<std::int32_t>{31});
    // Bit 15 stands in for 65 to 71, bit 22 for 72 to 75.
    EXPECT_EQ(SetAt(data, 1), (std::vector<std::int32_t>{65, 66, 67, 68, 69, 70, 71}));
    EXPECT_EQ(SetAt(data, 2), (std::vector<std::int32_t>{74, 75, 72, 73}));
    EXPECT_EQ(SetAt(data, 3), std::vector<std::int32_t>{});
    EXPECT_EQ(SetAt(data, 4), (std::vector<std::int32_t>{4, 48, 45}));
}

// With an additional block, bits 15 and 22 mean nothing for the PPR codes.
TEST(CorruptMasks, AdditionalBlock) {
    RideFile ride;
    SaveWords(ride.file, 13, {1u << 15 | 1u << 22, 0});
    SaveWords(ride.file, 216, {1u << 0 | 1u << 31, 1u << 29});
    VCorruptData data;
    ASSERT_TRUE(data.Load(ride.file));
    EXPECT_EQ(SetAt(data, 0), (std::vector<std::int32_t>{65, 173}));
    EXPECT_EQ(SetAt(data, 1), std::vector<std::int32_t>{244});
}

// 16-bit words carry bits 0 to 14 only, even with an additional block.
TEST(CorruptMasks, SixteenBitWords) {
    RideFile ride;
    const std::vector<std::uint16_t> words = {0xFFFF};
    ASSERT_TRUE(SaveRecords(ride.file, 13, 9, ValueBytes(words), 1, 2, 1));
    SaveWords(ride.file, 216, {0xFFFFFFFF});
    VCorruptData data;
    ASSERT_TRUE(data.Load(ride.file));
    EXPECT_EQ(SetAt(data, 0), (std::vector<std::int32_t>{4, 31, 29, 36, 37, 28, 34, 35, 33, 38, 39, 30, 26, 32}));
}

// A manual main block of user value 0 gives the upper bits only; of user
// value 1 it gives the words and the count.
TEST(CorruptMasks, ManualMainBlock) {
    RideFile ride;
    SaveWords(ride.file, 13, {1u << 1 | 1u << 20, 1u << 2});
    SaveWords(ride.file, 158, {1u << 31 | 1u << 2, 1u << 21, 1u << 30}, 0);
    {
        VCorruptData data;
        ASSERT_TRUE(data.Load(ride.file));
        EXPECT_EQ(data.GetSampleCount(), 2u);
        EXPECT_EQ(SetAt(data, 0), (std::vector<std::int32_t>{31, 45}));
        EXPECT_EQ(SetAt(data, 1), (std::vector<std::int32_t>{29, 43}));
    }
    SaveWords(ride.file, 158, {1u << 31 | 1u << 2, 1u << 21, 1u << 30}, 1);
    VCorruptData data;
    ASSERT_TRUE(data.Load(ride.file));
    EXPECT_EQ(data.GetSampleCount(), 3u);
    EXPECT_EQ(SetAt(data, 0), (std::vector<std::int32_t>{29, 45}));
    EXPECT_EQ(SetAt(data, 2), std::vector<std::int32_t>{44});
}

// Manual and additional blocks shorter than the count read as zero words
// beyond their data.
TEST(CorruptMasks, ShortBlocksReadAsZeroWords) {
    RideFile ride;
    SaveWords(ride.file, 13, {1u << 21, 1u << 21, 1u << 21});
    SaveWords(ride.file, 158, {1u << 20}, 0);
    SaveWords(ride.file, 217, {1u << 0});
    VCorruptData data;
    ASSERT_TRUE(data.Load(ride.file));
    EXPECT_EQ(SetAt(data, 0), (std::vector<std::int32_t>{42, 65}));
    EXPECT_EQ(SetAt(data, 1), std::vector<std::int32_t>{});
    EXPECT_EQ(SetAt(data, 2), std::vector<std::int32_t>{});
}

TEST(CorruptMasks, RefusedBlocks) {
    struct Case {
        const char* what;
        std::string data;
        std::uint64_t count, size;
        const wchar_t* status;
    };
    const std::vector<Case> cases = {
        {"3-byte words", std::string(6, '\1'), 2, 3, L"Некорректный блок данных"},
        {"a count beyond the words", std::string(8, '\1'), 3, 4, L"Некорректный блок данных"},
        {"no words", std::string(8, '\1'), 2, 0, L"Некорректный блок данных"},
    };
    for (const Case& c : cases) {
        RideFile ride;
        ASSERT_TRUE(SaveRecords(ride.file, 13, 5, c.data, c.count, c.size, 1));
        VCorruptData data;
        EXPECT_FALSE(data.Load(ride.file)) << c.what;
        EXPECT_EQ(data.GetStatus(), c.status) << c.what;
        EXPECT_FALSE(data.IsLoaded());
    }
    RideFile ride;
    VCorruptData data;
    EXPECT_FALSE(data.Load(ride.file));
    EXPECT_EQ(data.GetStatus(), L"Отсутствует блок данных в файле");
}

// Masks changed through the shared objects are written into the manual
// blocks and read back equal, for every code of both words.
TEST(CorruptMasks, SaveAndLoadGiveEqualMasks) {
    RideFile ride;
    SaveWords(ride.file, 13, std::vector<std::uint32_t>(40, 0));
    SaveWords(ride.file, 216, std::vector<std::uint32_t>(40, 0));
    VCorruptData data;
    ASSERT_TRUE(data.Load(ride.file));
    std::size_t k = 0;
    for (const auto& codes : {kMainCodes, kExtCodes})
        for (std::int32_t code : codes) data.GetCorrupt(code)->Set(k++ % 40, true);
    data.GetCorrupt(29)->Set(39, true);
    ASSERT_TRUE(data.Save(ride.file));
    ride.file.Close();
    VBaseDataFile file;
    ASSERT_TRUE(OpenForReading(file, ride.path));
    VCorruptData read;
    ASSERT_TRUE(read.Load(file));
    for (const auto& codes : {kMainCodes, kExtCodes})
        for (std::int32_t code : codes)
            for (std::size_t i = 0; i < 40; ++i)
                EXPECT_EQ(read.GetCorrupt(code)->Get(i), data.GetCorrupt(code)->Get(i)) << code << " at " << i;
    // The manual blocks: element code 5, one word a sample.
    VDataBlock manual;
    ASSERT_TRUE(manual.Load(file, 158, true));
    EXPECT_EQ(manual.GetElementType(), 5);
    EXPECT_EQ(manual.GetRecordCount(), 40u);
    EXPECT_EQ(manual.GetRecordSize(), 4u);
    EXPECT_EQ(manual.GetUserValue(), 1u);
}

TEST(CorruptMasks, SharedMaskObjects) {
    RideFile ride;
    SaveWords(ride.file, 13, {1u << 2});
    VCorruptData data;
    const auto level = data.GetCorrupt(29);
    EXPECT_EQ(data.GetCorrupt(29), level);
    EXPECT_NE(data.GetCorrupt(100), data.GetCorrupt(100));
    EXPECT_TRUE(data.GetCorrupt(100)->IsEmpty());
    ASSERT_TRUE(data.Load(ride.file));
    EXPECT_TRUE(level->Get(0));
    // A second load is a no-op; unloading keeps the objects and empties them.
    SaveWords(ride.file, 13, {0, 0});
    EXPECT_TRUE(data.Load(ride.file));
    EXPECT_EQ(level->GetSize(), 1u);
    data.Unload();
    EXPECT_EQ(data.GetCorrupt(29), level);
    EXPECT_TRUE(level->IsEmpty());
    EXPECT_EQ(data.GetStatus(), L"Загрузка не производилась");
    EXPECT_EQ(data.GetWords(155), nullptr);
    EXPECT_NE(data.GetWords(159), nullptr);
}

}  // namespace
