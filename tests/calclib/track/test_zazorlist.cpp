// Rail-gap lists: the plain per-sample arrays of older files, the keyed
// blocks, their damaged items and the search by sample index.
#include <gtest/gtest.h>

#include <vector>

#include "calclib/track/zazorlist.h"
#include "common/test_support.h"
#include "z7flib/z7support.h"
#include "z7flib/datablock.h"
#include "z7flib/tagstore.h"

using testing_support::LogCapture;
using namespace z7test;

namespace {

// Plain and keyed blocks are both stored under this number; the round trip also takes the next
// two, so they must stay free in its file.
constexpr std::uint32_t kGaps = 113;

// Holds the compared fields of a VZazor so that whole lists can be checked with one EXPECT_EQ.
// Floats are compared exactly, without a tolerance.
struct GapItem {
    std::uint64_t index;
    float value;
    bool corrupt;
    bool operator==(const GapItem&) const = default;
};

std::vector<GapItem> Items(const VZazorList& list) {
    std::vector<GapItem> items;
    for (const VZazor& z : list.GetItems()) items.push_back({z.index, z.value, z.corrupt});
    return items;
}

TEST(GapLists, PlainArraysGiveAnItemPerChange) {
    struct Case {
        const char* what;
        std::vector<float> samples;
        std::vector<GapItem> items;
    };
    const std::vector<Case> cases = {
        {"gaps between no-gap marks", {-1, -1, 2.5f, 2.5f, 2.5f, -1, 3, 3}, {{2, 2.5f, false}, {6, 3, false}}},
        {"a zero gap counts", {0, 0, 1}, {{0, 0, false}, {2, 1, false}}},
        {"a mark between equal gaps", {2, -1, 2}, {{0, 2, false}, {2, 2, false}}},
        {"no gaps", {-1, -5}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RideFile ride;
        ASSERT_TRUE(SaveRecords(ride.file, kGaps, 0, ValueBytes(c.samples), c.samples.size(), 4));
        VZazorList list;
        ASSERT_TRUE(list.Load(ride.file, kGaps));
        EXPECT_EQ(Items(list), c.items);
        // The frame count follows the samples, not the items: the first case has 8 frames and 2
        // items, and the case without gaps still counts 2 and is loaded.
        EXPECT_EQ(list.GetFrameCount(), static_cast<std::int64_t>(c.samples.size()));
        EXPECT_TRUE(list.IsLoaded());
        EXPECT_EQ(list.GetStatus(), L"");
    }
}

TEST(GapLists, PlainArraysTakeTheMasksBits) {
    RideFile ride;
    const std::vector<float> samples = {1, 2, 3, 4};
    ASSERT_TRUE(SaveRecords(ride.file, kGaps, 0, ValueBytes(samples), samples.size(), 4));
    boost::shared_ptr<VParameterCorrupt> mask(new VParameterCorrupt);
    // The mask is one bit shorter than the four samples, so sample 3 lies beyond its end and must
    // come out as not corrupt.
    mask->Resize(3);
    mask->Set(1, true);
    VZazorList list;
    ASSERT_TRUE(list.Load(ride.file, kGaps, mask));
    EXPECT_EQ(Items(list), (std::vector<GapItem>{{0, 1, false}, {1, 2, true}, {2, 3, false}, {3, 4, false}}));
    EXPECT_TRUE(list.IsCorrupt(1));
    EXPECT_FALSE(list.IsCorrupt(4));
}

TEST(GapLists, BadPlainArraysAndMissingBlocks) {
    RideFile ride;
    VZazorList missing;
    EXPECT_FALSE(missing.Load(ride.file, kGaps));
    EXPECT_EQ(missing.GetStatus(), L"Загрузка не производилась");
    // Three records of 2 bytes each, where the loads that succeed have 4-byte floats: the block
    // exists but its record size does not fit.
    ASSERT_TRUE(SaveRecords(ride.file, kGaps, 0, std::string(6, '\0'), 3, 2));
    VZazorList bad;
    EXPECT_FALSE(bad.Load(ride.file, kGaps));
    EXPECT_EQ(bad.GetStatus(), L"Некорректная запись в файле");
    EXPECT_FALSE(bad.IsLoaded());
}

TEST(GapLists, KeyedBlockSkipsAnInvalidItem) {
    RideFile ride;
    VTagStore store;
    store.SetInt64(L"kadrCount", 500);
    const double values[] = {4.5, -2, 7};
    for (std::uint64_t n = 0; n < 3; ++n) {
        // The items stand at 10, 20 and 30. The middle one has the value -2 and must be dropped
        // without failing the load, while the item after it keeps its own index and corrupt mark.
        store.SetInt64(MakeRecordKey(L"", n, L"index"), static_cast<std::int64_t>(10 * (n + 1)));
        store.SetDouble(MakeRecordKey(L"", n, L"value"), values[n]);
        store.SetBool(MakeRecordKey(L"", n, L"corrupt"), n == 2);
    }
    store.SetRecCount(3);
    ASSERT_TRUE(store.Save(ride.file, kGaps));
    LogCapture log;
    VZazorList list;
    ASSERT_TRUE(list.Load(ride.file, kGaps));
    EXPECT_EQ(Items(list), (std::vector<GapItem>{{10, 4.5f, false}, {30, 7, true}}));
    // The stored kadrCount is taken as it is, though the last item stands at 30.
    EXPECT_EQ(list.GetFrameCount(), 500);
    EXPECT_EQ(log.Lines(1), std::vector<std::wstring>{L"Некорректная величина зазора. [VZazor:25]"});
    EXPECT_FALSE(IsMapped(ride.file, kGaps));
}

// The count is bounded by the keys before any item is made.
TEST(GapLists, KeyedBlockClaimingABillionItems) {
    RideFile ride;
    VTagStore store;
    store.SetInt64(L"0.index", 1);
    store.SetDouble(L"0.value", 1);
    // Keys exist for one item only, so the claimed count cannot be true and the load must fail
    // with an empty list.
    store.SetRecCount(1000000000);
    ASSERT_TRUE(store.Save(ride.file, kGaps));
    VZazorList list;
    EXPECT_FALSE(list.Load(ride.file, kGaps));
    EXPECT_EQ(list.GetStatus(), L"Некорректная запись в файле");
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_FALSE(list.IsLoaded());
    // A negative count is refused as well, here straight from the tags and by a fresh list that
    // carries nothing over from the failed load.
    store.SetRecCount(-1);
    EXPECT_FALSE(VZazorList().ReadTags(store));
}

TEST(GapLists, KeyedRoundTrip) {
    RideFile ride;
    // These samples give items at 1, 4 and 5. The value 0.1f has no exact binary form, so the
    // exact comparison below would show a value altered on the way through the keyed block.
    const std::vector<float> samples = {-1, 1.25f, 1.25f, -1, 0.1f, 3, 3, -1};
    ASSERT_TRUE(SaveRecords(ride.file, kGaps, 0, ValueBytes(samples), samples.size(), 4));
    VZazorList plain;
    ASSERT_TRUE(plain.Load(ride.file, kGaps));
    ASSERT_TRUE(plain.Save(ride.file, kGaps + 1));
    VDataBlock block;
    ASSERT_TRUE(block.Load(ride.file, kGaps + 1, true));
    EXPECT_TRUE(block.HasExtraValue());
    VZazorList keyed;
    ASSERT_TRUE(keyed.Load(ride.file, kGaps + 1));
    EXPECT_EQ(Items(keyed), Items(plain));
    EXPECT_EQ(keyed.GetFrameCount(), 8);
    // A list that was never loaded or filled refuses to save.
    EXPECT_FALSE(VZazorList().Save(ride.file, kGaps + 2));
}

// The result is a position in the list, not a sample index. Of the two items at 7 the first is
// found, position 1; an index between items (8), past the last (13) or before the first (0) gives
// -1.
TEST(GapLists, FindByIndex) {
    VZazorList list;
    for (std::uint64_t index : {3, 7, 7, 12}) list.Add({index, 1, false});
    const std::pair<std::uint64_t, std::int64_t> cases[] = {{7, 1}, {8, -1}, {3, 0}, {12, 3}, {13, -1}, {0, -1}};
    for (const auto& [index, position] : cases) EXPECT_EQ(list.FindByIndex(index), position) << index;
    EXPECT_EQ(VZazorList().FindByIndex(0), -1);
}

}  // namespace
