// Side-way ranges of a ride file (block 131): ranges outside the ride
// skipped, records that do not fit refused, the written form, and the
// question whether a sample lies on a side way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calclib/sidewaylist.h"
#include "z7flib/z7support.h"

using namespace z7test;

namespace {

constexpr std::uint32_t kSideways = 131;

struct Range {
    std::uint64_t start, end;
    std::int32_t kind;
    bool operator==(const Range&) const = default;
};

// Packs each range as three 32-bit words in the order start, end, kind, 12 bytes in all. The casts
// keep the low 32 bits, so a kind of -2 is stored as 0xFFFFFFFE.
std::string Records(const std::vector<Range>& ranges) {
    std::string data;
    for (const Range& r : ranges)
        data += Bytes(std::vector<std::uint32_t>{static_cast<std::uint32_t>(r.start), static_cast<std::uint32_t>(r.end),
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
    // With 1000 frames the last valid sample is 999, so {5, 999} stays and {990, 1000} goes. {20,
    // 20} and {30, 25} go because the end must lie after the start.
    const std::vector<Range> stored = {{10, 20, 1}, {20, 20, 1}, {30, 25, 1}, {990, 1000, 1}, {5, 999, 2}};
    ASSERT_TRUE(SaveRecords(ride.file, kSideways, 10, Records(stored), stored.size(), 12, 1));
    VSidewayList list;
    EXPECT_EQ(list.GetStatus(), L"Загрузка не производилась");
    ASSERT_TRUE(list.Load(ride.file, kSideways, 1000));
    EXPECT_EQ(Ranges(list), (std::vector<Range>{{10, 20, 1}, {5, 999, 2}}));
    EXPECT_EQ(list.GetStatus(), L"");
    EXPECT_EQ(list.GetFrameCount(), 1000);
    // A real reload with 5 frames would drop both ranges, as they end at 20 and 999; the count of
    // 2 shows that it did not happen.
    EXPECT_TRUE(list.Load(ride.file, kSideways, 5));  // loaded: nothing changes
    EXPECT_EQ(list.GetCount(), 2u);

    // Only kind 1 is a side way; both ends count.
    EXPECT_FALSE(list.IsOnSideway(9));
    EXPECT_TRUE(list.IsOnSideway(10));
    EXPECT_TRUE(list.IsOnSideway(20));
    EXPECT_FALSE(list.IsOnSideway(21));
    // Sample 500 lies inside {5, 999}, but that range is of kind 2.
    EXPECT_FALSE(list.IsOnSideway(500));
    list.SortByStart();
    EXPECT_EQ(Ranges(list), (std::vector<Range>{{5, 999, 2}, {10, 20, 1}}));

    VSidewayList none;
    // With no frames no range can fit, yet the load itself succeeds and leaves an empty list.
    ASSERT_TRUE(none.Load(ride.file, kSideways, 0));
    EXPECT_EQ(none.GetCount(), 0u);
    EXPECT_FALSE(none.IsOnSideway(0));
}

TEST(SidewayLists, RefuseRecordsThatDoNotFit) {
    // Each case breaks one rule: 32 bytes do hold two records of 16, but records must have 12; one
    // record is announced as two; a 13th byte follows a single record.
    const struct {
        const char* what;
        std::string data;
        std::uint64_t count, size;
    } cases[] = {
        {"record size 16", std::string(32, '\1'), 2, 16},
        {"a count beyond the data", Records({{1, 2, 1}}), 2, 12},
        {"data between records", Records({{1, 2, 1}}) + "x", 1, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RideFile ride;
        ASSERT_TRUE(SaveRecords(ride.file, kSideways, 10, c.data, c.count, c.size, 1));
        VSidewayList list;
        EXPECT_FALSE(list.Load(ride.file, kSideways, 1000));
        EXPECT_EQ(list.GetStatus(), L"Некорректная версия или размер записи");
        EXPECT_FALSE(list.IsLoaded());
        // A refused load leaves the list unloaded, so Save refuses too and the block that could
        // not be read keeps its bytes.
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
    // A list neither loaded nor added to must not be saved: it is empty, and saving an empty
    // loaded list deletes the block. After Add the same list can be written without a load.
    EXPECT_FALSE(list.Save(ride.file, kSideways));
    EXPECT_EQ(list.GetStatus(), L"Загрузка не производилась");
    list.Add({7, 9, 1});
    // The start is the largest that 32 bits hold, and the end lies before it: Save does not apply
    // the range checks that Load makes.
    list.Add({0xFFFFFFFF, 3, -2});
    ASSERT_TRUE(list.Save(ride.file, kSideways));
    EXPECT_EQ(list.GetStatus(), L"");
    VDataBlock block;
    ASSERT_TRUE(block.Load(ride.file, kSideways, true));
    EXPECT_EQ(std::make_tuple(block.GetRecordCount(), block.GetRecordSize(), block.GetUserValue(),
                              block.GetElementType(), block.HasExtraValue(), block.IsCompressed()),
              std::make_tuple(std::uint64_t{2}, std::uint64_t{12}, 1u, 10, false, false));
    EXPECT_EQ(DataOf(block), Records({{7, 9, 1}, {0xFFFFFFFF, 3, -2}}));

    // A sample number beyond 32 bits is not cut: nothing is written.
    VSidewayList far;
    // The end is 4294967296, one more than 32 bits hold; cut to its low word it would read back as
    // 0.
    far.Add({1, std::uint64_t{1} << 32, 1});
    EXPECT_FALSE(far.Save(ride.file, kSideways));
    EXPECT_EQ(far.GetStatus(), L"Не удалось записать блок в файл");
    EXPECT_EQ(LoadData(ride.file, kSideways), Records({{7, 9, 1}, {0xFFFFFFFF, 3, -2}}));

    // An empty loaded list deletes the block.
    VSidewayList emptied;
    // A single frame rules out both stored ranges, which gives a list that is loaded and yet
    // empty.
    ASSERT_TRUE(emptied.Load(ride.file, kSideways, 1));
    ASSERT_EQ(emptied.GetCount(), 0u);
    ASSERT_TRUE(emptied.Save(ride.file, kSideways));
    EXPECT_EQ(ride.file.FindBlock(kSideways, 0), -1);
}

}  // namespace
