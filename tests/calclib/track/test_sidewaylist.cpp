// Side-way ranges of a ride file (block 131): ranges outside the ride
// skipped, records that do not fit refused, the written form, and the
// question whether a sample lies on a side way, asked of the list and of the
// per-sample mask.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "calclib/track/samplelookups.h"
#include "calclib/dataset/sidewaylist.h"
#include "z7flib/z7support.h"

using namespace z7test;

namespace {

// A range as the tests write it; the defaulted equality lets whole vectors be compared, order
// included. The sample numbers are 64 bits wide although a stored record holds 32.
struct Range {
    std::uint64_t start, end;
    std::int32_t kind;
    bool operator==(const Range&) const = default;
};

// Packs each range as three 32-bit words, start, end and kind, so 12 bytes a record with nothing
// between them. The casts cut larger numbers, so expected data can only be built from ranges that
// fit; a kind of -2 is kept as its bit pattern.
std::string SidewayRecords(const std::vector<Range>& ranges) {
    std::string data;
    for (const Range& r : ranges)
        data += ValueBytes(std::vector<std::uint32_t>{static_cast<std::uint32_t>(r.start), static_cast<std::uint32_t>(r.end),
                                                 static_cast<std::uint32_t>(r.kind)});
    return data;
}

std::vector<Range> Ranges(const VSidewayList& list) {
    std::vector<Range> ranges;
    for (const VSideway& s : list.GetItems()) ranges.push_back({s.startIndex, s.endIndex, s.kind});
    return ranges;
}

TEST(SidewayLists, KeepRangesInsideTheRide) {
    RideFile ride;
    // Loaded for 1000 samples, the last being 999: {20, 20} has no length, {30, 25} runs backwards
    // and {990, 1000} ends one sample too far, so these three go. {5, 999} stays although its kind
    // is 2: loading does not filter by kind.
    const std::vector<Range> stored = {{10, 20, 1}, {20, 20, 1}, {30, 25, 1}, {990, 1000, 1}, {5, 999, 2}};
    ASSERT_TRUE(SaveRecords(ride.file, kSideways, 10, SidewayRecords(stored), stored.size(), 12, 1));
    VSidewayList list;
    EXPECT_EQ(list.GetStatus(), L"Загрузка не производилась");
    ASSERT_TRUE(list.Load(ride.file, kSideways, 1000));
    EXPECT_EQ(Ranges(list), (std::vector<Range>{{10, 20, 1}, {5, 999, 2}}));
    // Skipped ranges are no failure, so the status is cleared.
    EXPECT_EQ(list.GetStatus(), L"");
    EXPECT_EQ(list.GetFrameCount(), 1000);
    EXPECT_TRUE(list.Load(ride.file, kSideways, 5));  // loaded: nothing changes
    // For 5 samples neither range would fit, so a count of 2 shows that the second call did not
    // read the block again.
    EXPECT_EQ(list.GetCount(), 2u);

    // Only kind 1 is a side way; both ends count.
    EXPECT_FALSE(list.IsOnSideway(9));
    EXPECT_TRUE(list.IsOnSideway(10));
    EXPECT_TRUE(list.IsOnSideway(20));
    EXPECT_FALSE(list.IsOnSideway(21));
    // Sample 500 lies in {5, 999}, but that range is of kind 2.
    EXPECT_FALSE(list.IsOnSideway(500));
    list.SortByStart();
    EXPECT_EQ(Ranges(list), (std::vector<Range>{{5, 999, 2}, {10, 20, 1}}));

    VSidewayList none;
    // A ride of no samples loads successfully and leaves every range out.
    ASSERT_TRUE(none.Load(ride.file, kSideways, 0));
    EXPECT_EQ(none.GetCount(), 0u);
    EXPECT_FALSE(none.IsOnSideway(0));
}

// Each case breaks one condition. 32 bytes do make two records of 16, so only the size is wrong;
// 12 bytes are half of what two records need; 13 bytes leave one over after a single record.
TEST(SidewayLists, RefuseRecordsThatDoNotFit) {
    const struct {
        const char* what;
        std::string data;
        std::uint64_t count, size;
    } cases[] = {
        {"record size 16", std::string(32, '\1'), 2, 16},
        {"a count beyond the data", SidewayRecords({{1, 2, 1}}), 2, 12},
        {"data between records", SidewayRecords({{1, 2, 1}}) + "x", 1, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RideFile ride;
        ASSERT_TRUE(SaveRecords(ride.file, kSideways, 10, c.data, c.count, c.size, 1));
        VSidewayList list;
        EXPECT_FALSE(list.Load(ride.file, kSideways, 1000));
        EXPECT_EQ(list.GetStatus(), L"Некорректная версия или размер записи");
        EXPECT_FALSE(list.IsLoaded());
        // The failed load leaves the list not loaded, so saving is refused and the block in the
        // file keeps its bytes.
        EXPECT_FALSE(list.Save(ride.file, kSideways));
        EXPECT_EQ(LoadData(ride.file, kSideways), c.data);
    }
    RideFile empty;
    VSidewayList list;
    EXPECT_FALSE(list.Load(empty.file, kSideways, 1000));
    EXPECT_EQ(list.GetStatus(), L"Отсутствует блок данных в файле");
}

TEST(SidewayLists, WrittenAsTwelveByteRecords) {
    RideFile ride;
    VSidewayList list;
    EXPECT_FALSE(list.Save(ride.file, kSideways));
    EXPECT_EQ(list.GetStatus(), L"Загрузка не производилась");
    list.Add({7, 9, 1});
    // The largest start that fits in 32 bits, an end before it and a negative kind: Save writes
    // them as they are, since the range checks belong to loading.
    list.Add({0xFFFFFFFF, 3, -2});
    ASSERT_TRUE(list.Save(ride.file, kSideways));
    EXPECT_EQ(list.GetStatus(), L"");
    VDataBlock block;
    ASSERT_TRUE(block.Load(ride.file, kSideways, true));
    EXPECT_EQ(std::make_tuple(block.GetRecordCount(), block.GetRecordSize(), block.GetUserValue(),
                              block.GetElementType(), block.HasExtraValue(), block.IsCompressed()),
              std::make_tuple(std::uint64_t{2}, std::uint64_t{12}, 1u, 10, false, false));
    EXPECT_EQ(DataOf(block), SidewayRecords({{7, 9, 1}, {0xFFFFFFFF, 3, -2}}));

    // A sample number beyond 32 bits is not cut: nothing is written.
    VSidewayList far;
    far.Add({1, std::uint64_t{1} << 32, 1});
    EXPECT_FALSE(far.Save(ride.file, kSideways));
    EXPECT_EQ(far.GetStatus(), L"Не удалось записать блок в файл");
    EXPECT_EQ(LoadData(ride.file, kSideways), SidewayRecords({{7, 9, 1}, {0xFFFFFFFF, 3, -2}}));

    // An empty loaded list deletes the block.
    VSidewayList emptied;
    // With one sample both stored ranges fall outside the ride. The list is then loaded but empty,
    // unlike a fresh one, whose Save fails.
    ASSERT_TRUE(emptied.Load(ride.file, kSideways, 1));
    ASSERT_EQ(emptied.GetCount(), 0u);
    ASSERT_TRUE(emptied.Save(ride.file, kSideways));
    EXPECT_EQ(ride.file.FindBlock(kSideways, 0), -1);
}

// The mask as a difference array over every sample, as first made.
std::vector<bool> ReferenceMask(const VSidewayList& sideways, std::size_t n) {
    // The empty mask stands for "no sample on a side way"; the caller checks its size before
    // indexing.
    if (!sideways.IsLoaded()) return {};
    // One slot more than samples, so that a range reaching the last sample can still put its
    // closing edge at n.
    std::vector<std::int64_t> edges(n + 1, 0);
    for (const VSideway& range : sideways.GetItems()) {
        // With n = 0 every range is skipped here, so n - 1 below cannot wrap round.
        if (range.kind != 1 || range.startIndex > range.endIndex || range.startIndex >= n) continue;
        ++edges[range.startIndex];
        // {10, 20} adds 1 at 10 and takes it off at 21, as the end counts. For n = 1000 {990,
        // 5000} is cut to 999 and closes at 1000.
        --edges[std::min<std::uint64_t>(range.endIndex, n - 1) + 1];
    }
    std::vector<bool> mask(n);
    std::int64_t depth = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // The depth is the number of ranges open at the sample: {30, 60} and {50, 70} give 2 from
        // 50 to 60, and 1 until 70, so overlaps do not end early.
        depth += edges[i];
        mask[i] = depth > 0;
    }
    return mask;
}

TEST(SidewayMask, AnswersAsTheWholeRideMaskInAnyOrderOfQuestions) {
    // The fixed seed repeats the same ranges and shuffles on every run.
    std::mt19937 random(3);
    std::vector<Range> many;
    // Starts go up to 1200, so some ranges lie wholly past the 1000 samples asked about.
    std::uniform_int_distribution<std::uint64_t> place(0, 1200), span(0, 40);
    for (int k = 0; k < 60; ++k) {
        const std::uint64_t start = place(random);
        many.push_back({start, start + span(random), k % 5 == 0 ? 2 : 1});
    }
    const struct {
        const char* what;
        std::vector<Range> ranges;
    } cases[] = {
        {"not loaded", {}},
        {"loaded, nothing on a side way", {{1, 0, 1}, {3, 3, 2}}},
        {"one range and its ends", {{10, 20, 1}}},
        {"single samples, touching, nested, overlapping", {{5, 5, 1}, {6, 9, 1}, {30, 60, 1}, {35, 40, 1}, {50, 70, 1}}},
        {"out of order, other kinds, reversed", {{900, 950, 1}, {100, 200, 2}, {300, 250, 1}, {120, 130, 1}}},
        {"from the first sample past the last", {{0, 3, 1}, {990, 5000, 1}, {1000, 1010, 1}, {2000, 2001, 1}}},
        {"random", many},
    };
    const std::size_t n = 1000;
    for (const auto& c : cases) {
        VSidewayList list;
        // Add keeps what Load would drop, so reversed, single-sample and overlong ranges reach the
        // mask. A case without ranges never calls it and the list stays not loaded.
        for (const Range& r : c.ranges) list.Add(VSideway{r.start, r.end, r.kind});
        const std::vector<bool> expected = ReferenceMask(list, n);
        // The 20 numbers past the ride must answer false, even 1000 to 1010, which a kind 1 range
        // covers in one case.
        std::vector<std::size_t> order(n + 20);
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::vector<std::size_t> shuffled = order;
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        std::vector<std::size_t> backward(order.rbegin(), order.rend());
        for (const auto* questions : {&order, &backward, &shuffled}) {
            // A new mask for each order, so that no answer can rest on questions asked in another
            // order.
            const VSidewayMask mask(list, n);
            for (std::size_t i : *questions)
                ASSERT_EQ(mask.IsOnSideway(i), i < expected.size() && expected[i]) << c.what << ", sample " << i;
        }
    }
}

}  // namespace
