// Damaged mark lists, control areas, rail-gap records, header strings and
// corrupt-sample words: copies of a ride file cut at every offset or with
// bits flipped load or fail cleanly, and a list that fails holds nothing.
// The checksums are cleared, so that the damage reaches the readers. Run
// under the sanitizers as well.
#include <gtest/gtest.h>

#include "calclib/track/controlarealist.h"
#include "calclib/dataset/corruptdata.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/headeraddon.h"
#include "calclib/dataset/marklists.h"
#include "calclib/track/railgaplist.h"
#include "common/test_support.h"
#include "calclib/ridewriter.h"
#include "z7flib/parametercodes.h"
#include "z7flib/z7support.h"

using testing_support::ReadBytes;
using testing_support::Utf8;
using namespace z7test;

namespace {

constexpr std::size_t kDamageSamples = 8;

// A ride with one block of every reader here, its checksums cleared.
std::string MakeDataSetFixture(const std::string& path) {
    {
        calctest::RideWriter ride(path);
        ride.Coordinates(calctest::CoordinatesFrom(100, kDamageSamples));
        ride.Values<std::uint32_t>(13, {1, 2, 4, 8, 1u << 15, 1u << 22, 0, 0xFFFFFFFF});
        ride.Values<std::uint32_t>(216, std::vector<std::uint32_t>(kDamageSamples, 0x10001));
        EXPECT_TRUE(SaveRecords(ride.File(), 158, 5, ValueBytes(std::vector<std::uint32_t>{1u << 31, 2}), 2, 4, 0));
        ride.Values<std::uint32_t>(217, std::vector<std::uint32_t>(kDamageSamples, 3));
        VOpMarkList marks;
        marks.Add({1});
        marks.Add({6});
        ride.List(marks, 21);
        VMagZazorList mag;
        mag.Add({2, true, false});
        ride.List(mag, 130);
        VSpalaMarkerList spala;
        spala.Add({3, -1});
        ride.List(spala, 159);
        VUgonList keyed;
        keyed.Add({4, 1.5f, true});
        keyed.Add({1, 2.5f, false});
        ride.List(keyed, 19);
        EXPECT_TRUE(SaveRecords(ride.File(), 20, 10, ValueBytes(std::vector<std::uint32_t>{5, 0x3F800000, 7, 0}), 2, 8, 1));
        VControlAreaList areas;
        areas.Add(VControlArea());
        areas.Add(VControlArea());
        ride.List(areas, 157);
        VRaRailgapList gaps;
        VRaRailgap gap;
        gap.fields.SetString(L"kind", L"стык");
        gap.index = 3;
        gaps.Add(gap);
        gaps.Add(gap);
        EXPECT_TRUE(gaps.Save(ride.File()));
        std::string pairs;
        for (const wchar_t* text : {L"VPS", L"ЦНИИ", L"CHIEF", L"Иванов"}) {
            const std::string utf8 = WStringToUTF8(text);
            std::string record(8, '\0');
            PutU32(record, 0, 0xABECAE13);
            PutU32(record, 4, static_cast<std::uint32_t>(utf8.size()));
            pairs += record + utf8;
        }
        EXPECT_TRUE(SaveRecords(ride.File(), 239, 10, pairs, 2, 0, 1));
    }
    VBaseDataFile file;
    EXPECT_TRUE(OpenForReading(file, path));
    std::vector<std::uint64_t> offsets;
    for (std::size_t i = 0; i < file.GetBlockCount(); ++i) offsets.push_back(file.GetBlock(i).offset);
    file.Close();
    std::string bytes = ReadBytes(path);
    for (std::uint64_t offset : offsets) PutU32(bytes, offset + kChecksumField, 0);
    return bytes;
}

template <class L>
int Counted(L& list, bool loaded) {
    EXPECT_TRUE(loaded || (!list.IsLoaded() && list.GetCount() == 0));
    return loaded ? 1 : 0;
}

// Loads every reader of the file; the number that loaded.
int ExerciseDataSetLists(const std::string& path) {
    VBaseDataFile file;
    if (!OpenForReading(file, path)) return 0;
    int loaded = 0;
    VCorruptData masks;
    if (masks.Load(file)) ++loaded;
    VOpMarkList marks;
    loaded += Counted(marks, marks.Load(file, 21, kDamageSamples));
    VMagZazorList mag;
    loaded += Counted(mag, mag.Load(file, 130, kDamageSamples));
    VSpalaMarkerList spala;
    loaded += Counted(spala, spala.Load(file, 159, kDamageSamples));
    VUgonList keyed, records;
    loaded += Counted(keyed, keyed.Load(file, 19, kDamageSamples));
    loaded += Counted(records, records.Load(file, 20, kDamageSamples));
    VControlAreaList areas;
    loaded += Counted(areas, areas.Load(file, 157, kDamageSamples));
    VRaRailgapList gaps;
    if (gaps.Load(file)) ++loaded;
    VHeaderAddon header;
    if (header.Load(file, 239)) ++loaded;
    return loaded;
}

TEST(DamagedRideMembers, CutAtEveryOffset) {
    testing_support::TempFolder folder;
    const std::string path = folder.File("ride.z7f");
    const std::string bytes = MakeDataSetFixture(path);
    for (std::size_t n = kFileHeaderSize; n < bytes.size(); ++n) {
        WriteNew(path, bytes.substr(0, n));
        ExerciseDataSetLists(path);
    }
    WriteNew(path, bytes);
    EXPECT_EQ(ExerciseDataSetLists(path), 9);
}

// Every bit of the header fields the readers go by (stored size, type,
// flags, record count and size, user value, data size and extra value), one
// bit of every other byte in turn.
TEST(DamagedRideMembers, FlippedBits) {
    testing_support::TempFolder folder;
    const std::string path = folder.File("ride.z7f");
    const std::string bytes = MakeDataSetFixture(path);
    std::vector<bool> allBits(bytes.size(), false);
    {
        VBaseDataFile file;
        ASSERT_TRUE(OpenForReading(file, path));
        for (std::size_t i = 0; i < file.GetBlockCount(); ++i)
            for (std::uint64_t at = 0; at < kBlockHeaderSize; ++at) {
                const bool read = (at >= 4 && at < 24) || (at >= 36 && at < 40) || (at >= 84 && at < 92);
                allBits[file.GetBlock(i).offset + at] = read;
            }
    }
    for (std::size_t at = kFileHeaderSize; at < bytes.size(); ++at) {
        for (int bit = 0; bit < 8; ++bit) {
            if (!allBits[at] && bit != static_cast<int>(at % 8)) continue;
            std::string damaged = bytes;
            damaged[at] ^= static_cast<char>(1 << bit);
            WriteNew(path, damaged);
            ExerciseDataSetLists(path);
        }
    }
}

// The data set opens what is left of a cut file, or refuses it through the
// file layer, and every stored code loads or answers false with a text; no
// exception leaves the load, and a block that runs past the cut says so.
TEST(DamagedRideMembers, DataSetOnCutFiles) {
    testing_support::TempFolder folder;
    const std::string path = folder.File("ride.z7f");
    const std::string bytes = MakeDataSetFixture(path);
    const std::int32_t codes[] = {4, 6, 156, 157, 158, 159, 14, 15, 16, 17, 18, 25, 191, 264, 29, 65};
    bool blockRefusedSeen = false;
    for (std::size_t n = kFileHeaderSize; n <= bytes.size(); n += 7) {
        WriteNew(path, bytes.substr(0, n));
        VDataSet data;
        try {
            data.Open(VFilePath(W(path)), 1);
        } catch (const VSimpleException&) {
            continue;
        }
        for (std::int32_t code : codes) {
            bool loaded = false;
            const std::wstring thrown = ThrownMessage([&] { loaded = data.Load(code); });
            EXPECT_TRUE(thrown.empty()) << code << " at " << n << ": " << Utf8(thrown);
            if (!loaded) {
                EXPECT_FALSE(data.GetErrorText().empty()) << code;
                if (data.GetErrorText().find(L"Не удалось загрузить блок данных") != std::wstring::npos)
                    blockRefusedSeen = true;
            }
        }
        // Without its coordinates the ride is not saved over, and says why.
        if (!data.Load(pcode::ABS_COORD)) {
            bool saved = true;
            const std::wstring thrown = ThrownMessage([&] { saved = data.Save(W(path)); });
            EXPECT_TRUE(thrown.empty()) << "save at " << n << ": " << Utf8(thrown);
            EXPECT_FALSE(saved);
            EXPECT_FALSE(data.GetErrorText().empty());
            EXPECT_EQ(ReadBytes(path), bytes.substr(0, n));
        }
    }
    EXPECT_TRUE(blockRefusedSeen) << "some cut runs through a block the file cannot map";
}

}  // namespace
