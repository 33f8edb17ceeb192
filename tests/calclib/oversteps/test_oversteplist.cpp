// The stored overstep list of a ride file: repeats of one description, the
// order of the records and their leads, saving and deleting the block, and
// keyed blocks that do not read.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "calclib/oversteps/oversteplist.h"
#include "calclib/overstepsupport.h"
#include "z7flib/tagstore.h"
#include "z7flib/z7support.h"

using calctest::DetectOption;
using calctest::KeyedStore;
using calctest::SavePlain;
using namespace z7test;

namespace {

// The hash is set by hand, so a test can declare records to be repeats of each other without
// giving them equal descriptions. Loading keeps this stored hash.
VOverstepAnalysis Record(double at, std::int32_t row, std::uint64_t hash, double value = 0) {
    VOverstepAnalysis r;
    r.absCoord = at;
    r.number_in_row = row;
    r.hash = hash;
    r.value = value;
    return r;
}

using OverstepKey = std::tuple<double, std::int32_t, std::uint64_t, double>;

// Comparing these tuples compares the coordinates with ==, so a record at NaN never equals an
// expected one and has to be checked separately.
std::vector<OverstepKey> Keys(const std::vector<VOverstepList::Record>& records) {
    std::vector<OverstepKey> keys;
    for (const auto& r : records) keys.emplace_back(r->absCoord, r->number_in_row, r->hash, r->value);
    return keys;
}

// The records as a keyed block of a new ride file, loaded as a list.
struct Loaded {
    RideFile ride;
    VOverstepList list;
    // The block is written before the list reads it, and a failure of either step is reported
    // without stopping the test.
    explicit Loaded(const std::vector<VOverstepAnalysis>& records) {
        EXPECT_TRUE(SavePlain(ride.file, kOversteps, KeyedStore(records)));
        EXPECT_TRUE(list.Load(ride.file, kOversteps, 100)) << WStringToUTF8(list.GetStatus());
    }
};

TEST(OverstepLists, RepeatsOfOneDescription) {
    DetectOption instruction(L"INSTRUCTION", L"ЦДИ-436/р");
    // Row 0 marks a lead and -1 the last repeat. Records are grouped by hash: in a group of two
    // both stay, and a repeat next to a lead is renumbered, here from -3 to -1. In a group of
    // three the middle repeat -2 is dropped; where no -1 exists, the repeat with row 5 goes and
    // the leads stay.
    const struct {
        const char* what;
        std::vector<VOverstepAnalysis> records;
        std::vector<OverstepKey> kept;
    } cases[] = {
        {"a pair keeps both", {Record(1, 0, 5), Record(2, -3, 5)}, {{1, 0, 5, 0}, {2, -1, 5, 0}}},
        {"a pair of repeats become leads", {Record(1, 3, 5), Record(2, 4, 5)}, {{1, 0, 5, 0}, {2, 0, 5, 0}}},
        {"a single repeat becomes a lead", {Record(1, 7, 5)}, {{1, 0, 5, 0}}},
        {"three keep the lead and the last repeat",
         {Record(1, 0, 5), Record(2, -2, 5), Record(3, -1, 5)},
         {{1, 0, 5, 0}, {2, -1, 5, 0}}},
        {"three without a last repeat keep their leads",
         {Record(1, 5, 5), Record(2, 0, 5), Record(3, 0, 5)},
         {{2, 0, 5, 0}, {3, 0, 5, 0}}},
        {"counts of other hashes apart",
         {Record(1, 0, 5), Record(2, -2, 5), Record(3, -1, 5), Record(4, -1, 6)},
         {{1, 0, 5, 0}, {2, -1, 5, 0}, {4, 0, 6, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new file and list for each case, because a list that is loaded ignores further loads.
        Loaded loaded(c.records);
        EXPECT_EQ(Keys(loaded.list.GetRecords()), c.kept);
        for (const auto& lead : loaded.list.GetLeads()) EXPECT_EQ(lead->number_in_row, 0);
    }
}

TEST(OverstepLists, SortedByRoundedCoordinateRowAndHash) {
    DetectOption instruction(L"INSTRUCTION", L"ЦДИ-436/р");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 100.4 and 99.6 are both stored as 100, where row -1 sorts before row 0. Among the rows 0 the
    // hashes run 3, 3, 7, 0x8000000000000000; the last would come first if hashes were compared as
    // signed numbers. The coordinate NaN goes to the end.
    Loaded loaded({Record(120, 0, 1), Record(nan, 0, 2), Record(100.4, 0, 7), Record(99.6, -1, 7),
                   Record(100, 0, 0x8000000000000000ULL), Record(100, 0, 3, 1), Record(100, 0, 3, 2)});
    const std::vector<VOverstepList::Record>& records = loaded.list.GetRecords();
    ASSERT_EQ(records.size(), 7u);
    // The keyed form holds the coordinates rounded.
    const std::vector<OverstepKey> front = {{100, -1, 7, 0}, {100, 0, 3, 1}, {100, 0, 3, 2}, {100, 0, 7, 0},
                                    {100, 0, 0x8000000000000000ULL, 0}, {120, 0, 1, 0}};
    const std::vector<OverstepKey> keys = Keys(records);
    // Only the first six are compared, since NaN is not equal to itself; the seventh is checked
    // with isnan.
    EXPECT_EQ(std::vector<OverstepKey>(keys.begin(), keys.begin() + 6), front);
    EXPECT_TRUE(std::isnan(records[6]->absCoord));
    // Seven records less the one with row -1; the lead at NaN counts too.
    EXPECT_EQ(Keys(loaded.list.GetLeads()).size(), 6u);
    // This compares pointers: the leads share their objects with the list of records, and
    // records[0] is the repeat.
    EXPECT_EQ(loaded.list.GetLeads().front(), records[1]);
    EXPECT_EQ(loaded.list.CountHash(3), 2u);
    EXPECT_EQ(loaded.list.CountHash(4), 0u);

    // Records equal in all three keys keep the order they were read in.
    Loaded reversed({Record(100, 0, 3, 2), Record(100, 0, 3, 1)});
    EXPECT_EQ(Keys(reversed.list.GetRecords()), (std::vector<OverstepKey>{{100, 0, 3, 2}, {100, 0, 3, 1}}));
}

TEST(OverstepLists, LoadSaveAndDelete) {
    DetectOption instruction(L"INSTRUCTION", L"ЦДИ-436/р");
    RideFile ride;
    // The same list goes through the failed calls, the empty load and the deletions below, so the
    // order of these steps matters.
    VOverstepList list;
    EXPECT_EQ(list.GetStatus(), L"");
    // Saving is refused until something has been loaded, so an unread list cannot delete a block.
    EXPECT_FALSE(list.Save(ride.file, kOversteps));
    EXPECT_EQ(list.GetStatus(), L"Загрузка не производилась");
    EXPECT_FALSE(list.Load(ride.file, kOversteps, 10));
    EXPECT_EQ(list.GetStatus(), L"Отсутствует блок данных в файле");
    EXPECT_FALSE(list.IsLoaded());

    // A store without "recCount" is an empty list.
    VTagStore other;
    other.SetDouble(L"something", 1);
    ASSERT_TRUE(other.Save(ride.file, kOversteps));
    ASSERT_TRUE(list.Load(ride.file, kOversteps, 10));
    EXPECT_TRUE(list.GetRecords().empty());
    // Loaded once, the list does not read again.
    ASSERT_TRUE(SavePlain(ride.file, kOversteps, KeyedStore({Record(1, 0, 1)})));
    // The block now holds one record, yet the call succeeds without reading it; the sample count
    // likewise stays 10 and does not become 20.
    EXPECT_TRUE(list.Load(ride.file, kOversteps, 20));
    EXPECT_TRUE(list.GetRecords().empty());
    EXPECT_EQ(list.GetSampleCount(), 10u);

    // Saving the empty list deletes the block, and only the first of its type.
    AddStraight(ride.file, {kOversteps, "second"});
    ASSERT_TRUE(list.Save(ride.file, kOversteps));
    EXPECT_EQ(list.GetStatus(), L"");
    EXPECT_EQ(LoadData(ride.file, kOversteps), "second");
    ASSERT_TRUE(list.Save(ride.file, kOversteps));
    EXPECT_EQ(ride.file.FindBlock(kOversteps, 0), -1);
    // The loaded list would report success here, so a new one has to show that the block is gone.
    VOverstepList again;
    EXPECT_FALSE(again.Load(ride.file, kOversteps, 10));
    EXPECT_EQ(again.GetStatus(), L"Отсутствует блок данных в файле");
    EXPECT_TRUE(list.Save(ride.file, kOversteps));  // nothing left to delete

    // Records read by hand are appended and written as a keyed block.
    VOverstepList filled;
    // LoadTags counts as a load, so the later Save is allowed although Load was never called.
    ASSERT_TRUE(filled.LoadTags(KeyedStore({Record(5, 0, 9)})));
    ASSERT_TRUE(filled.LoadTags(KeyedStore({Record(6, 0, 8)})));
    ASSERT_TRUE(filled.Save(ride.file, kOversteps));
    VTagStore written;
    ASSERT_TRUE(written.Load(ride.file, kOversteps));
    EXPECT_EQ(written.GetRecCount(), 2);
    // Keys are numbered from 0 over the whole list, so the record of the second LoadTags call is
    // written as number 1.
    EXPECT_EQ(written.GetDouble(L"1.absCoord", 0), 6);
    VTagStore expected;
    filled.SaveTags(expected);
    EXPECT_EQ(written.GetCount(), expected.GetCount());
}

// Records beyond the first 2048 and a key of a record beyond the count: every
// record gets its own values, numbers and texts alike, and the stray key none.
TEST(OverstepLists, EveryRecordGetsItsOwnKeys) {
    DetectOption instruction(L"INSTRUCTION", L"ЦДИ-436/р");
    // 5000 passes the boundary at 2048 twice, at 2048 and at 4096.
    constexpr std::int64_t kCount = 5000;
    VTagStore store;
    store.SetRecCount(kCount);
    for (std::int64_t i = 0; i < kCount; ++i) {
        store.SetDouble(MakeRecordKey(L"", i, L"absCoord"), static_cast<double>(i));
        // A different hash for each record makes each a group of its own. With a shared hash they
        // would count as repeats, and some could be dropped or renumbered.
        store.SetInt64(MakeRecordKey(L"", i, L"hash"), i + 1);
        store.SetString(MakeRecordKey(L"", i, L"comment"), std::to_wstring(i));
    }
    // Numbers run to 4999, so this key belongs to no record. Taken as one, its coordinate -1 would
    // sort first and shift the rest by one place.
    store.SetDouble(MakeRecordKey(L"", kCount, L"absCoord"), -1);
    RideFile ride;
    ASSERT_TRUE(SavePlain(ride.file, kOversteps, store));
    VOverstepList list;
    ASSERT_TRUE(list.Load(ride.file, kOversteps, 100)) << WStringToUTF8(list.GetStatus());
    const std::vector<VOverstepList::Record>& records = list.GetRecords();
    ASSERT_EQ(records.size(), static_cast<std::size_t>(kCount));
    for (std::int64_t i = 0; i < kCount; ++i) {
        const VOverstepAnalysis& r = *records[static_cast<std::size_t>(i)];
        // The coordinates ascend with the record number, so the sorted position i must hold record
        // i. ASSERT stops at the first mismatch instead of reporting thousands.
        ASSERT_EQ(r.absCoord, static_cast<double>(i));
        ASSERT_EQ(r.hash, static_cast<std::uint64_t>(i + 1));
        ASSERT_EQ(r.GetComment(), std::to_wstring(i));
    }
}

// Keyed blocks that do not read are no list: nothing is loaded, and saving
// leaves the block as it was.
TEST(OverstepLists, KeyedBlocksThatDoNotRead) {
    DetectOption instruction(L"INSTRUCTION", L"ЦДИ-436/р");
    VTagStore huge = KeyedStore({Record(1, 0, 1)});
    // The shift needs the 64-bit operand; shifting a plain int by 40 is undefined.
    huge.SetRecCount(std::int64_t{1} << 40);
    VTagStore beyond = KeyedStore({Record(1, 0, 1)});
    // GetCount includes the entry of the record count itself, so this is one more than the keys
    // left for records.
    beyond.SetRecCount(beyond.GetCount());
    VTagStore negative = KeyedStore({Record(1, 0, 1)});
    negative.SetRecCount(-1);
    const struct {
        const char* what;
        // A null pointer selects the branch that writes the garbage bytes; the stores are locals
        // that outlive the table.
        const VTagStore* store;
        std::string garbage;
    } cases[] = {
        {"a count of 2^40 records", &huge, ""},
        {"a count beyond the keys", &beyond, ""},
        {"a negative count", &negative, ""},
        {"bytes that are no store", nullptr, std::string(64, '\x5a')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RideFile ride;
        if (c.store) {
            ASSERT_TRUE(SavePlain(ride.file, kOversteps, *c.store));
        } else {
            VDataBlock block;
            ASSERT_TRUE(block.Create(kOversteps, 10, c.garbage.size(), 3, 0, 0, true, false));
            std::uint64_t position = 0;
            ASSERT_TRUE(block.PutBytes(c.garbage.data(), c.garbage.size(), position));
            ASSERT_TRUE(block.Save(ride.file));
        }
        // Read back before the load, as the reference for the refused save.
        const std::string before = LoadData(ride.file, kOversteps);
        VOverstepList list;
        EXPECT_FALSE(list.Load(ride.file, kOversteps, 10));
        EXPECT_EQ(list.GetStatus(), L"Некорректная версия или размер записи");
        EXPECT_FALSE(list.IsLoaded());
        EXPECT_TRUE(list.GetRecords().empty());
        EXPECT_FALSE(list.Save(ride.file, kOversteps));
        EXPECT_EQ(LoadData(ride.file, kOversteps), before);
    }
    // The count may reach the keys exactly.
    VTagStore exact;
    // Two records with one key each: a count equal to the number of record keys is the largest
    // accepted.
    exact.SetRecCount(2);
    exact.SetDouble(L"0.absCoord", 1);
    exact.SetDouble(L"1.absCoord", 2);
    VOverstepList list;
    EXPECT_TRUE(list.LoadTags(exact));
    EXPECT_EQ(list.GetRecords().size(), 2u);
}

}  // namespace
