// The mark lists and control areas of a ride: their record forms, round
// trips through a file and the blocks they refuse.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "calclib/track/controlarealist.h"
#include "calclib/dataset/marklists.h"
#include "baselib/text.h"
#include "z7flib/blockrecords.h"
#include "z7flib/bytes.h"
#include "z7flib/datablock.h"
#include "z7flib/tagstore.h"
#include "z7flib/z7support.h"

using namespace z7test;

namespace {

// This status also covers a record count that does not fit the block, not just a wrong version or
// record size.
const wchar_t kBadVersion[] = L"Некорректная версия или размер записи";
const wchar_t kNotWritten[] = L"Не удалось записать блок в файл";
const wchar_t kNotLoaded[] = L"Загрузка не производилась";

// Closes the ride's file and opens it for reading into file.
void Reopen(RideFile& ride, VBaseDataFile& file) {
    // The file is closed first, so what the test then reads comes through a second file object and
    // not from the one that wrote it. A failed assertion here ends only this helper, and the
    // calling test runs on.
    ride.file.Close();
    ASSERT_TRUE(OpenForReading(file, ride.path));
}

// 8-byte records: sample index and field.
std::string Records(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& records) {
    // The records keep the order given and nothing is checked, so a test can store indexes out of
    // order or beyond the ride.
    std::string bytes;
    for (const auto& [index, field] : records) {
        std::string record(8, '\0');
        PutU32(record, 0, index);
        PutU32(record, 4, field);
        bytes += record;
    }
    return bytes;
}

// The numbers are positions in the flags array, not bits of the packed value; the two differ, as
// the packing test shows.
VOpMark Flags(std::initializer_list<int> set) {
    VOpMark mark;
    for (int flag : set) mark.flags[static_cast<std::size_t>(flag)] = true;
    return mark;
}

TEST(MarkRecords, Packing) {
    // Flag 5 packs to bit 7 (0x80) and flag 6 to bit 6 (0x40), so a higher flag number does not
    // mean a higher bit.
    EXPECT_EQ(Flags({5, 6}).Pack(), 0xC0u);
    EXPECT_EQ(Flags({5}).Pack(), 0x80u);
    // Fifteen flags fill the low 16 bits except bit 1: 0xFFFF - 0x0002 = 0xFFFD.
    EXPECT_EQ(Flags({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}).Pack(), 0xFFFDu);
    VOpMark mark;
    mark.Unpack(0x40);
    EXPECT_EQ(mark.flags, Flags({6}).flags);
    // Unpack replaces the flags rather than adding to them: flag 6 from the call before is gone
    // afterwards.
    mark.Unpack(0x02);  // bit 1 means nothing
    EXPECT_EQ(mark.flags, VOpMark().flags);
    mark.Unpack(0xFFFFFFFF);
    mark.Clear();
    EXPECT_EQ(mark.flags, VOpMark().flags);
    // flagA has the value 1 and flagB the value 2 in the field, so both together give 3.
    EXPECT_EQ((VMagZazor{0, true, true}).ToRecordField(), 3u);
    EXPECT_EQ((VMagZazor{0, false, true}).ToRecordField(), 2u);
    const VMagZazor a = VMagZazor::FromRecord(7, 1);
    EXPECT_TRUE(a.flagA && !a.flagB);
    // The field holds the bits of a 32-bit float, and 0x3FC00000 is 1.5. Converting the integer by
    // value would give about a billion.
    EXPECT_EQ(VUgon::FromRecord(3, 0x3FC00000).value, 1.5f);
    // Here the same 32 bits are read as a signed integer, so all ones give -1.
    EXPECT_EQ(VSpalaMarker::FromRecord(3, 0xFFFFFFFF).value, -1);
}

// Every list through a file; the record lists keep the marks below the
// sample count in file order, the value marks sorted when asked.
TEST(MarkLists, RoundTripThroughAFile) {
    RideFile ride;
    VOpMarkList marks;
    VOpMark first = Flags({5, 6}), second = Flags({13, 14});
    first.index = 3;
    second.index = 9;
    marks.Add(first);
    marks.Add(second);
    VMagZazorList mag;
    mag.Add({4, true, false});
    mag.Add({8, false, true});
    VSpalaMarkerList spala;
    spala.Add({2, -7});
    VUgonList ugon;
    // The marks go in with falling indexes, 9 before 1, so that the test can tell stored order
    // from sorted order.
    ugon.Add({9, 2.5f, true});
    ugon.Add({1, -3.25f, false});
    ASSERT_TRUE(marks.Save(ride.file, 21));
    ASSERT_TRUE(mag.Save(ride.file, 130));
    ASSERT_TRUE(spala.Save(ride.file, 159));
    ASSERT_TRUE(ugon.Save(ride.file, 19));
    VBaseDataFile file;
    Reopen(ride, file);

    VOpMarkList marksRead;
    // The last argument is the ride's sample count. It sets the limit for the indexes and is what
    // GetFrameCount returns afterwards.
    ASSERT_TRUE(marksRead.Load(file, 21, 100));
    ASSERT_EQ(marksRead.GetCount(), 2u);
    EXPECT_EQ(marksRead.At(0).index, 3u);
    EXPECT_EQ(marksRead.At(0).flags, Flags({5, 6}).flags);
    EXPECT_EQ(marksRead.At(1).flags, Flags({13, 14}).flags);
    EXPECT_EQ(marksRead.GetFrameCount(), 100);
    EXPECT_EQ(marksRead.GetStatus(), L"");
    // Find takes a sample index and returns the position in the list, or -1 when no mark has that
    // index.
    EXPECT_EQ(marksRead.Find(9), 1);
    EXPECT_EQ(marksRead.Find(4), -1);

    VMagZazorList magRead;
    ASSERT_TRUE(magRead.Load(file, 130, 100));
    ASSERT_EQ(magRead.GetCount(), 2u);
    EXPECT_TRUE(magRead.At(0).flagA && !magRead.At(0).flagB);
    EXPECT_TRUE(!magRead.At(1).flagA && magRead.At(1).flagB);

    VSpalaMarkerList spalaRead;
    ASSERT_TRUE(spalaRead.Load(file, 159, 100));
    ASSERT_EQ(spalaRead.GetCount(), 1u);
    EXPECT_EQ(spalaRead.At(0).value, -7);

    VUgonList ugonRead;
    ASSERT_TRUE(ugonRead.Load(file, 19, 100));
    ASSERT_EQ(ugonRead.GetCount(), 2u);
    // Loading keeps the order in which the marks were added; only the call to SortByIndex below
    // puts index 1 first. Code that needs sorted marks has to ask for it.
    EXPECT_EQ(ugonRead.At(0).index, 9);
    EXPECT_TRUE(ugonRead.At(0).corrupt);
    ugonRead.SortByIndex();
    EXPECT_EQ(ugonRead.At(0).index, 1);
    EXPECT_EQ(ugonRead.At(0).value, -3.25f);
    EXPECT_FALSE(ugonRead.At(0).corrupt);
}

// Marks at or beyond the sample count are dropped from records and from the
// keyed store alike; value marks read from records are not corrupt.
TEST(MarkLists, MarksBeyondTheRideAreDropped) {
    RideFile ride;
    // With 5 samples the valid indexes are 0 to 4, so index 5 is the first one dropped, while 1
    // and 4 stay.
    ASSERT_TRUE(SaveRecords(ride.file, 21, 10, Records({{1, 1}, {5, 1}, {4, 1}}), 3, 8, 1));
    // The fields are float bits: 0x40000000 is 2.0 and 0x3F800000 is 1.0. The mark at 9 lies
    // beyond the ride.
    ASSERT_TRUE(SaveRecords(ride.file, 20, 10, Records({{4, 0x40000000}, {3, 0x3F800000}, {9, 0}}), 3, 8, 1));
    VUgonList keyed;
    // The save takes all four marks; it is the load that drops -1 and 5. The others keep their
    // order, 4 before 2.
    for (std::int64_t index : {-1, 4, 5, 2}) keyed.Add({index, 1, false});
    ASSERT_TRUE(keyed.Save(ride.file, 19));
    VBaseDataFile file;
    Reopen(ride, file);
    VOpMarkList marks;
    ASSERT_TRUE(marks.Load(file, 21, 5));
    ASSERT_EQ(marks.GetCount(), 2u);
    EXPECT_EQ(marks.At(1).index, 4u);
    VUgonList fromRecords;
    // The same list class reads both forms: plain records here, the keyed store from block 19
    // below.
    ASSERT_TRUE(fromRecords.Load(file, 20, 5));
    ASSERT_EQ(fromRecords.GetCount(), 2u);
    EXPECT_EQ(fromRecords.At(0).value, 2.0f);
    EXPECT_FALSE(fromRecords.At(0).corrupt);
    VUgonList fromKeys;
    ASSERT_TRUE(fromKeys.Load(file, 19, 5));
    ASSERT_EQ(fromKeys.GetCount(), 2u);
    EXPECT_EQ(fromKeys.At(0).index, 4);
    EXPECT_EQ(fromKeys.At(1).index, 2);
}

// Blocks that are not of 8-byte records filling their data are refused, and
// the list stays empty and not loaded.
TEST(MarkLists, RecordsOfAnotherSizeAreRefused) {
    // The count and the record size stand apart from the data, so that they can contradict it.
    struct Case {
        const char* what;
        std::string data;
        std::uint64_t count, size;
    };
    // In the first case 2 * 12 = 24 bytes agree with the data, so only the record size is wrong.
    // Then 3 * 8 = 24 exceeds 16 bytes, and 2 * 8 = 16 leaves 8 of 24 bytes over; leftover bytes
    // are refused as well.
    const std::vector<Case> cases = {
        {"12-byte records", std::string(24, '\1'), 2, 12},
        {"a count beyond the data", std::string(16, '\1'), 3, 8},
        {"a count short of the data", std::string(24, '\1'), 2, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RideFile ride;
        // Block 20 stands for the value marks here because it holds their record form; block 19
        // holds the keyed one.
        for (std::uint32_t type : {21, 130, 159, 20}) ASSERT_TRUE(SaveRecords(ride.file, type, 10, c.data, c.count, c.size));
        VOpMarkList marks;
        VMagZazorList mag;
        VSpalaMarkerList spala;
        VUgonList ugon;
        EXPECT_FALSE(marks.Load(ride.file, 21, 100));
        EXPECT_FALSE(mag.Load(ride.file, 130, 100));
        EXPECT_FALSE(spala.Load(ride.file, 159, 100));
        EXPECT_FALSE(ugon.Load(ride.file, 20, 100));
        for (const std::wstring& status : {marks.GetStatus(), mag.GetStatus(), spala.GetStatus(), ugon.GetStatus()})
            EXPECT_EQ(status, kBadVersion);
        EXPECT_FALSE(marks.IsLoaded() || ugon.IsLoaded());
        EXPECT_EQ(marks.GetCount() + ugon.GetCount(), 0u);
    }
    // A block that is absent has a status of its own, so a caller can tell it from one that was
    // refused.
    RideFile ride;
    VOpMarkList missing;
    EXPECT_FALSE(missing.Load(ride.file, 21, 100));
    EXPECT_EQ(missing.GetStatus(), L"Отсутствует блок данных в файле");
}

// A keyed store that counts more marks than it has keys is no list.
TEST(MarkLists, KeyedCountBeyondTheKeysIsRefused) {
    RideFile ride;
    VTagStore store;
    store.SetInt64(L"0.index", 1);
    // One key cannot describe two marks, so the count is refused before the list takes any mark
    // from it.
    store.SetRecCount(2);
    ASSERT_TRUE(store.Save(ride.file, 19));
    VUgonList ugon;
    EXPECT_FALSE(ugon.Load(ride.file, 19, 100));
    EXPECT_EQ(ugon.GetStatus(), kBadVersion);
    // A negative count is refused too. The same list object then loads the corrected store, so a
    // refusal does not block later loads.
    store.SetRecCount(-1);
    ASSERT_TRUE(store.Save(ride.file, 19));
    EXPECT_FALSE(ugon.Load(ride.file, 19, 100));
    store.SetRecCount(1);
    ASSERT_TRUE(store.Save(ride.file, 19));
    ASSERT_TRUE(ugon.Load(ride.file, 19, 100));
    EXPECT_EQ(ugon.At(0).index, 1);
}

// A keyed block as another writer may leave it: keys in any order, a key
// written twice, values of another type, and record numbers far beyond the
// count. It reads as a store: the first of equal keys counts, a value of
// another type reads as 0, and every distinct key counts against the count.
struct KeyedEntry {
    std::wstring key;
    // Chooses between an integer record and a floating-point one. The number is held as a double
    // either way, which is exact for the small whole numbers used here.
    bool whole;
    double value;
};

void SaveKeyedBlock(RideFile& ride, const std::vector<KeyedEntry>& entries) {
    std::uint64_t size = 0;
    // The block is created at its final size, so the size is added up first: 8 bytes of record
    // head, the UTF-8 key and the value record for each entry.
    for (const KeyedEntry& entry : entries) size += 8 + WStringToUTF8(entry.key).size() + kValueRecordSize;
    VDataBlock block;
    ASSERT_TRUE(block.Create(19, kStructuredElements, size, entries.size(), 0, 0, true, false));
    std::uint64_t position = 0;
    for (const KeyedEntry& entry : entries) {
        // Writing the records directly keeps their order and repetitions, which the tests depend
        // on.
        ASSERT_TRUE(WriteStringRecord(entry.key, block, position));
        ASSERT_TRUE(entry.whole ? WriteInt64Record(static_cast<std::int64_t>(entry.value), block, position)
                                : WriteDoubleRecord(entry.value, block, position));
    }
    // The writers move the position on as they go; if it ends elsewhere than the size, the sum
    // above disagrees with the real record layout.
    ASSERT_EQ(position, size);
    block.SetExtraValue(1);
    ASSERT_TRUE(block.Save(ride.file));
}

TEST(MarkLists, KeyedBlockReadsAsAStore) {
    // The recCount of 43 comes before a second one of 1 and must win. 1.index is stored as a
    // floating-point number, which is the wrong type for an index.
    std::vector<KeyedEntry> entries = {{L"2.index", true, 7}, {L"recCount", true, 43}, {L"0.value", false, 1.5},
                                       {L"0.index", true, 4}, {L"1.index", false, 9}};
    // Records 3 to 42 between a key and its repetition.
    for (int n = 42; n >= 3; --n) entries.push_back({std::to_wstring(n) + L".index", true, double(n)});
    // Repeated keys with other values: taking the last one would give 6 for 0.index, 2.5 for
    // 0.value and 0 for 42.index. 2.value is new, but stored as an integer.
    entries.insert(entries.end(), {{L"0.index", true, 6},
                                   {L"2.corrupt", true, 1},
                                   {L"recCount", true, 1},
                                   {L"2.value", true, 5},
                                   {L"0.value", false, 2.5},
                                   {L"42.index", true, 0}});
    RideFile ride;
    SaveKeyedBlock(ride, entries);
    VUgonList ugon;
    ASSERT_TRUE(ugon.Load(ride.file, 19, 100));
    // Apart from recCount there are 46 distinct keys: 40 for records 3 to 42 and six for records 0
    // to 2. That is enough for a count of 43.
    ASSERT_EQ(ugon.GetCount(), 43u);
    // Mark 0 takes the first of its repeated keys, 4 and 1.5. Mark 1 has its index in the wrong
    // type, so it reads 0. Mark 2 keeps index 7 and its corrupt flag, but its integer value reads
    // 0.
    const std::vector<std::tuple<std::int64_t, float, bool>> expected = {{4, 1.5f, false}, {0, 0, false}, {7, 0, true}};
    for (std::size_t n = 0; n < expected.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(std::make_tuple(ugon.At(n).index, ugon.At(n).value, ugon.At(n).corrupt), expected[n]);
    }
    for (std::size_t n = 3; n < 43; ++n) EXPECT_EQ(ugon.At(n).index, std::int64_t(n));
}

TEST(MarkLists, KeyedCountAgainstDistinctKeys) {
    // Distinct keys: 0.index, 0.value, a far record's index and "note"; the
    // repeated keys count once.
    const std::vector<KeyedEntry> keys = {{L"0.index", true, 2},
                                          {L"1000000000000.index", true, 1},
                                          {L"0.index", true, 3},
                                          {L"note", true, 0},
                                          {L"0.value", false, 1},
                                          {L"1000000000000.index", true, 1},
                                          {L"note", true, 0}};
    // The seven entries hold four distinct keys, so 4 is the largest count accepted and 5 the
    // first refused. Counting the repetitions would let 5 pass.
    for (const std::int64_t count : {4, 5}) {
        SCOPED_TRACE(count);
        std::vector<KeyedEntry> entries = keys;
        entries.push_back({L"recCount", true, static_cast<double>(count)});
        RideFile ride;
        SaveKeyedBlock(ride, entries);
        VUgonList ugon;
        if (count == 5) {
            EXPECT_FALSE(ugon.Load(ride.file, 19, 100));
            EXPECT_EQ(ugon.GetStatus(), kBadVersion);
            continue;
        }
        ASSERT_TRUE(ugon.Load(ride.file, 19, 100));
        ASSERT_EQ(ugon.GetCount(), 4u);
        EXPECT_EQ(ugon.At(0).index, 2);
        EXPECT_EQ(ugon.At(0).value, 1.0f);
        // No key describes marks 1 to 3, so their indexes read as 0. That lies within the ride, so
        // they stay in the list.
        for (std::size_t n = 1; n < 4; ++n) EXPECT_EQ(ugon.At(n).index, 0);
    }
}

TEST(MarkLists, SavingEmptyAndUnloadedLists) {
    RideFile ride;
    ASSERT_TRUE(SaveRecords(ride.file, 21, 10, Records({{1, 1}}), 1, 8, 1));
    // A list neither loaded nor filled refuses to save and leaves the block alone; otherwise a
    // forgotten load would erase the stored marks.
    VOpMarkList never;
    EXPECT_FALSE(never.Save(ride.file, 21));
    EXPECT_EQ(never.GetStatus(), kNotLoaded);
    EXPECT_GE(ride.file.FindBlock(21, 0), 0);
    VOpMarkList one;
    ASSERT_TRUE(one.Load(ride.file, 21, 2));
    ASSERT_EQ(one.GetCount(), 1u);
    VOpMarkList none;
    ASSERT_TRUE(none.Load(ride.file, 21, 0));  // the mark lies beyond a ride of no samples
    // This list is empty as well, but it was loaded, so its save succeeds and removes the block.
    // Being loaded is what separates the two cases.
    EXPECT_TRUE(none.Save(ride.file, 21));
    EXPECT_EQ(none.GetStatus(), L"");
    EXPECT_LT(ride.file.FindBlock(21, 0), 0);
    VUgonList ugon;
    ugon.Add({1, 1, false});
    ASSERT_TRUE(ugon.Save(ride.file, 19));
    // The keyed form follows the same rule: loaded and then empty, its save removes block 19.
    VUgonList ugonNone;
    ASSERT_TRUE(ugonNone.Load(ride.file, 19, 0));
    EXPECT_TRUE(ugonNone.Save(ride.file, 19));
    EXPECT_LT(ride.file.FindBlock(19, 0), 0);
}

// A sample index beyond 32 bits cannot be written as a record: nothing is
// written rather than a wrong index.
TEST(MarkLists, IndexBeyond32BitsIsNotWritten) {
    RideFile ride;
    VSpalaMarkerList spala;
    spala.Add({1, 1});
    ASSERT_TRUE(spala.Save(ride.file, 159));
    // Cut to 32 bits, this index would become 0, a valid sample of the ride.
    spala.Add({std::uint64_t{1} << 32, 2});
    EXPECT_FALSE(spala.Save(ride.file, 159));
    EXPECT_EQ(spala.GetStatus(), kNotWritten);
    VSpalaMarkerList read;
    ASSERT_TRUE(read.Load(ride.file, 159, 10));
    // The whole save was refused, including the sound mark at index 1, and the block from the
    // first save is still there.
    EXPECT_EQ(read.GetCount(), 1u);
}

// The numbers are exact in binary, such as 12.5 and 999.75, so the tests can compare them for
// equality after the round trip. They include negative values and the largest 32-bit integer.
VControlArea ControlArea(std::int32_t startKm, std::int32_t endKm) {
    VControlArea area;
    area.value1 = -5;
    area.value2 = 1.25;
    area.value3 = 7;
    area.value4 = -2.5e9;
    area.value5 = 0x7FFFFFFF;
    area.section.start = VWayCoord(startKm, 12.5f);
    area.section.end = VWayCoord(endKm, 999.75f);
    return area;
}

TEST(ControlAreas, RoundTripThroughAFile) {
    RideFile ride;
    VControlAreaList areas;
    // In 16 bits -25536 has the same pattern as 40000, so reading the km as unsigned would show
    // here. The next area takes both ends of the signed range.
    areas.Add(ControlArea(120, -25536));
    areas.Add(ControlArea(-32768, 32767));
    ASSERT_TRUE(areas.Save(ride.file, 157));
    // The record: 128 bytes, zero after offset 40.
    const std::string data = LoadData(ride.file, 157);
    ASSERT_EQ(data.size(), 256u);
    EXPECT_EQ(data.substr(40, 88), std::string(88, '\0'));
    // The record starts with value1, and -5 is stored as 0xFFFFFFFB.
    EXPECT_EQ(GetU32(data, 0), 0xFFFFFFFBu);
    VBaseDataFile file;
    Reopen(ride, file);
    VControlAreaList read;
    ASSERT_TRUE(read.Load(file, 157, 50));
    ASSERT_EQ(read.GetCount(), 2u);
    const VControlArea& a = read.At(0);
    EXPECT_EQ(a.value1, -5);
    EXPECT_EQ(a.value2, 1.25);
    EXPECT_EQ(a.value3, 7);
    EXPECT_EQ(a.value4, -2.5e9);
    EXPECT_EQ(a.value5, 0x7FFFFFFF);
    // ControlArea sets only the start and end of the section, so this 20 does not come from the
    // test's own values.
    EXPECT_EQ(a.section.size, 20);
    EXPECT_EQ(a.section.start.km, 120);
    EXPECT_EQ(a.section.start.m, 12.5f);
    EXPECT_EQ(a.section.end.km, -25536);
    EXPECT_EQ(a.section.end.m, 999.75f);
    EXPECT_EQ(read.At(1).section.start.km, -32768);
    EXPECT_EQ(read.At(1).section.end.km, 32767);
    EXPECT_EQ(read.GetFrameCount(), 50);
}

// A km beyond 16 bits would come back as another km: the save is refused
// and the file keeps its block.
TEST(ControlAreas, KmBeyond16BitsIsNotWritten) {
    RideFile ride;
    VControlAreaList areas;
    areas.Add(ControlArea(1, 2));
    ASSERT_TRUE(areas.Save(ride.file, 157));
    // Cut to 16 bits, 40000 would read back as -25536 and -32769 as 32767, both plausible km
    // values that no reader could tell from real ones.
    for (std::int32_t km : {40000, -32769}) {
        VControlAreaList wide;
        // A valid area goes first, to show that the bad one behind it stops the whole save and not
        // just its own record.
        wide.Add(ControlArea(1, 2));
        wide.Add(ControlArea(km, 2));
        EXPECT_FALSE(wide.Save(ride.file, 157)) << km;
        EXPECT_EQ(wide.GetStatus(), kNotWritten);
    }
    VControlAreaList read;
    ASSERT_TRUE(read.Load(ride.file, 157, 1));
    EXPECT_EQ(read.GetCount(), 1u);
}

TEST(ControlAreas, RefusedBlocksEmptyListsAndSecondLoads) {
    RideFile ride;
    // The 200 bytes agree with 2 records of 100 bytes, so the refusal comes from the record size
    // alone, which has to be 128.
    ASSERT_TRUE(SaveRecords(ride.file, 157, 10, std::string(200, '\0'), 2, 100, 1));
    VControlAreaList refused;
    EXPECT_FALSE(refused.Load(ride.file, 157, 1));
    EXPECT_EQ(refused.GetStatus(), kBadVersion);
    EXPECT_FALSE(refused.IsLoaded());
    EXPECT_EQ(refused.GetCount(), 0u);

    VControlAreaList first;
    first.Add(ControlArea(1, 2));
    ASSERT_TRUE(first.Save(ride.file, 157));
    VControlAreaList loaded;
    ASSERT_TRUE(loaded.Load(ride.file, 157, 1));
    VControlAreaList other;
    other.Add(ControlArea(3, 4));
    other.Add(ControlArea(5, 6));
    ASSERT_TRUE(other.Save(ride.file, 157));
    // The block now holds two areas, but a list already loaded answers true without reading again.
    // A fresh object is needed to see the change.
    ASSERT_TRUE(loaded.Load(ride.file, 157, 1));
    EXPECT_EQ(loaded.GetCount(), 1u);  // the first list stays

    VControlAreaList never;
    EXPECT_FALSE(never.Save(ride.file, 157));
    EXPECT_EQ(never.GetStatus(), kNotLoaded);
    // A loaded list whose areas were all removed removes the block.
    struct Editable : VControlAreaList {
        // Clears the items from a derived class while the list still counts as loaded, the state
        // in which saving removes the block.
        void RemoveAll() { items_.clear(); }
    } emptied;
    ASSERT_TRUE(emptied.Load(ride.file, 157, 1));
    emptied.RemoveAll();
    // Removing the block counts as success: the result is true and the status is empty, unlike the
    // list above that was never loaded.
    EXPECT_TRUE(emptied.Save(ride.file, 157));
    EXPECT_EQ(emptied.GetStatus(), L"");
    EXPECT_LT(ride.file.FindBlock(157, 0), 0);
}

}  // namespace
