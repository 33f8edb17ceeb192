/*
 * Tests a store of typed values under wide-string keys: its getters and setters, its binary form
 * in a data block, its trip through a data file, and its HTML and text dumps. Values set on a
 * VTagStore go through Serialize into a VDataBlock, and Save puts such a block in a file; Load and
 * Parse take the way back. Several tests write the block record by record instead, to feed the
 * reader input that the store itself would not produce. Keys such as "3.type" address records
 * inside a flat store, and the helpers that build, split and count those keys are tested here too.
 * A reference splitter and a hash computed in place serve as independent answers to compare with.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "baselib/htmltable.h"
#include "baselib/text.h"
#include "common/test_support.h"
#include "z7flib/blockrecords.h"
#include "z7flib/datablock.h"
#include "z7flib/datafile.h"
#include "z7flib/tagstore.h"
#include "z7support.h"

using testing_support::ReadBytes;
using testing_support::TempFolder;
using namespace z7test;

namespace {

constexpr std::uint32_t kStoreType = 157;

// The image and the name are both filled: three bytes, and a title with Cyrillic letters and angle
// brackets. The round-trip test calls this a second time to get the expected image, so the result
// must be the same on each call.
VPicture EmptyPicture() {
    VPicture picture;
    picture.sampleIndex = 42;
    picture.camera = 1;
    picture.time = VTime(2021, 6, 7, 8, 9, 10, 11);
    picture.value = 3;
    picture.image = {9, 8, 7};
    picture.name = L"Снимок <1>";
    return picture;
}

// One key of every type, Cyrillic and non-BMP text in keys and values.
VTagStore FullStore() {
    VTagStore store;
    // -12.625 and 999.5 are exact in binary, so they can be compared for equality after the trip.
    // -9000000000 does not fit in 32 bits, so a value cut to that width would show.
    store.SetDouble(L"длина", -12.625);
    store.SetInt64(L"count", -9000000000ll);
    store.SetBool(L"flag", true);
    store.SetString(L"имя 𝄞", L"Путь <№1> 𝄞");
    store.SetSpeeds(L"speeds", MakeSpeeds(120, 80));
    store.SetTime(L"time", VTime(2024, 2, 29, 23, 59, 58, 7));
    store.SetWayCoord(L"way", VWayCoord(-3, 999.5f));
    store.SetPicture(L"picture", EmptyPicture());
    // The record count is itself stored under the key "recCount", so the store ends with nine
    // keys, not eight.
    store.SetRecCount(4);
    return store;
}

TEST(TagStore, EveryTypeRoundTripsThroughAFile) {
    TempFolder folder;
    const std::string path = folder.File("ride.z7f");
    const VTagStore store = FullStore();
    {
        // The inner scope ends this file object before the same path is opened again, so the
        // second half reads what reached the disk and not state left in memory.
        VBaseDataFile file;
        Z7_NO_THROW(file.Open(W(path), 3));
        ASSERT_TRUE(store.Save(file, kStoreType));
        ASSERT_TRUE(store.Save(file, kStoreType));  // replaces
        // Both saves use the same block type, so the second takes the place of the first and does
        // not add a block.
        EXPECT_EQ(file.GetBlockCount(), 1u);
    }
    VBaseDataFile file;
    Z7_NO_THROW(file.Open(W(path), 1));
    VDataBlock block;
    ASSERT_TRUE(block.Load(file, kStoreType, true));
    EXPECT_TRUE(block.IsCompressed());  // ZIPPED_MULTIDATA is on by default
    EXPECT_TRUE(block.HasExtraValue());
    // The extra value comes from SetRecCount(4), while the record count below is the number of
    // keys. The two are independent.
    EXPECT_EQ(block.GetExtraValue(), 4u);
    EXPECT_EQ(block.GetRecordCount(), store.GetCount());
    EXPECT_EQ(block.GetRecordSize(), 0u);
    EXPECT_EQ(block.GetUserValue(), 0u);

    VTagStore read;
    // A key that is not in the file: Load has to drop what the store held before, not merge into
    // it.
    read.SetDouble(L"stale", 1);
    Z7_NO_THROW(ASSERT_TRUE(read.Load(file, kStoreType)));
    EXPECT_EQ(read.GetCount(), store.GetCount());
    EXPECT_FALSE(read.Contains(L"stale"));
    EXPECT_EQ(read.GetDouble(L"длина", 0), -12.625);
    EXPECT_EQ(read.GetInt64(L"count", 0), -9000000000ll);
    EXPECT_TRUE(read.GetBool(L"flag", false));
    // A flag can also be read as an integer, true giving 1. The conversion is not general: a
    // double asked for as an integer gives the default, as the next test shows.
    EXPECT_EQ(read.GetInt64(L"flag", 0), 1);
    EXPECT_EQ(read.GetString(L"имя 𝄞", L""), L"Путь <№1> 𝄞");
    EXPECT_EQ(read.GetSpeeds(L"speeds"), MakeSpeeds(120, 80));
    // The argument 3 asks for three digits of the second's fraction, so 7 ms must come back as
    // .007.
    EXPECT_EQ(read.GetTime(L"time").DateTimeString(3), "2024-02-29 23:59:58.007");
    EXPECT_EQ(read.GetWayCoord(L"way").km, -3);
    EXPECT_EQ(read.GetWayCoord(L"way").m, 999.5f);
    const VPicture& picture = read.GetPicture(L"picture");
    EXPECT_EQ(picture.GetName(), L"Снимок <1>");
    EXPECT_EQ(picture.image, EmptyPicture().image);
    EXPECT_EQ(picture.sampleIndex, 42u);
    EXPECT_EQ(read.GetRecCount(), 4);
    EXPECT_EQ(read.Find(L"speeds").type, TAG_SPEEDS);
    // The loaded block is released again.
    EXPECT_EQ(file.GetBlock(0).data, nullptr);
}

TEST(TagStore, GettersGiveTheDefaultForMissingKeysAndOtherTypes) {
    VTagStore store;
    store.SetDouble(L"d", 2.5);
    // The name is that of the record count but the type is double, so GetRecCount below ignores it
    // and gives 0.
    store.SetDouble(L"recCount", 3);
    store.SetString(L"s", L"text");
    // GetString returns a reference, and for a missing key or another type it is the caller's own
    // default. The addresses are compared below to prove that. The default must therefore outlive
    // the reference, which a temporary made from a literal does not do beyond its full expression.
    const std::wstring fallback = L"fallback";
    EXPECT_EQ(store.GetInt64(L"d", 7), 7);
    EXPECT_FALSE(store.GetBool(L"d", false));
    EXPECT_EQ(store.GetDouble(L"missing", 1.5), 1.5);
    EXPECT_EQ(&store.GetString(L"d", fallback), &fallback);
    EXPECT_TRUE(store.GetSpeeds(L"s").GetSpeeds().empty());
    EXPECT_TRUE(store.GetTime(L"s").IsEmpty());
    EXPECT_EQ(store.GetWayCoord(L"s").km, 0);
    EXPECT_EQ(store.GetRecCount(), 0);
    EXPECT_EQ(store.Find(L"missing").type, TAG_UNDEFINED);
    // A setter replaces the value whole, whatever its type was.
    store.SetInt64(L"d", 5);
    EXPECT_EQ(store.Find(L"d").type, TAG_INT64);
    // The 2.5 stored before must not linger in the double field once the key holds an integer.
    EXPECT_EQ(store.Find(L"d").doubleValue, 0);
    // The keys are "d", "recCount" and "s"; replacing "d" adds none.
    EXPECT_EQ(store.GetCount(), 3u);
    store.Clear();
    EXPECT_EQ(store.GetCount(), 0u);
}

TEST(TagStore, RecordKeysAndRecords) {
    // The parts are joined with points, and an empty prefix or name takes its point with it, so no
    // key starts or ends with a stray one. The last case needs an index wider than 32 bits.
    EXPECT_EQ(MakeRecordKey(L"pk", 3, L"type"), L"pk.3.type");
    EXPECT_EQ(MakeRecordKey(L"", 3, L"type"), L"3.type");
    EXPECT_EQ(MakeRecordKey(L"pk", 3, L""), L"pk.3");
    EXPECT_EQ(MakeRecordKey(L"", 12345678901ull, L""), L"12345678901");
    VTagStore list;
    // Only "1.a" belongs to record 1: "10.b" merely starts with the same digit, "1" has no point
    // and name, and "x" has no index. The extracted key loses its "1." and becomes "a".
    for (const wchar_t* key : {L"1.a", L"10.b", L"1", L"x"}) list.SetInt64(key, 1);
    const VTagStore record = list.ExtractRecord(1);
    EXPECT_EQ(record.GetCount(), 1u);
    EXPECT_TRUE(record.Contains(L"a"));

    VTagStore item;
    item.SetInt64(L"index", 7);
    item.SetInt64(L"", 8);
    VTagStore target;
    target.SetInt64(L"2.index", 1);  // kept
    // PutRecord prefixes each key of the item with the index: "index" becomes "2.index", which
    // exists and keeps its 1, and the empty key becomes plain "2" with the value 8. That leaves
    // two keys.
    target.PutRecord(2, item);
    EXPECT_EQ(target.GetInt64(L"2.index", 0), 1);
    EXPECT_EQ(target.GetInt64(L"2", 0), 8);
    EXPECT_EQ(target.GetCount(), 2u);
}

namespace {

// SplitRecordKey as it was first written, over wide keys: the reference.
bool ReferenceSplit(std::wstring_view key, std::uint64_t& index, std::wstring_view& name) {
    // The first point ends the index, so later points belong to the name: "10.x.y" gives 10 and
    // "x.y", and "7.." gives 7 and ".".
    const std::size_t point = key.find(L'.');
    // The largest number of 19 digits, 9999999999999999999, is below 2^64, so the sum in the loop
    // cannot overflow. A 20-digit index is refused even where its value would fit.
    constexpr std::size_t kMaxDigits = 19;
    // The tests on the point come first, so key[0] is read only when there is a digit position
    // before the point; an empty key stops at npos. A leading zero is refused unless it stands
    // alone, which gives each index one spelling: "0.index" passes, "00.index" and "01.x" do not.
    if (point == 0 || point == std::wstring_view::npos || point > kMaxDigits || (key[0] == L'0' && point > 1))
        return false;
    std::uint64_t n = 0;
    for (std::size_t i = 0; i < point; ++i) {
        if (key[i] < L'0' || key[i] > L'9') return false;
        n = n * 10 + static_cast<std::uint64_t>(key[i] - L'0');
    }
    // The outputs are written only after the whole index has passed, so a refused key leaves the
    // caller's values as they were. The comparison test relies on this.
    index = n;
    name = key.substr(point + 1);
    return true;
}

}  // namespace

// Both forms of SplitRecordKey answer as the reference: the same verdict,
// record and name, for a table of edge cases and random keys.
TEST(TagStore, SplitRecordKeyAnswersAsTheReference) {
    // The table holds indexes of 19 and 20 digits, signs, spaces, and "/" and ":", the characters
    // on either side of the digits in ASCII. The key with a zero byte is built with an explicit
    // length of 4, since a plain literal would end at that byte.
    std::vector<std::string> keys = {"",
                                     ".",
                                     "0.",
                                     "0.index",
                                     "00.index",
                                     "01.x",
                                     "10.x.y",
                                     "1",
                                     "12345",
                                     ".index",
                                     "+1.a",
                                     "-1.a",
                                     "1a.b",
                                     "a1.b",
                                     "1 .a",
                                     "1234567890123456789.a",
                                     "9999999999999999999.a",
                                     "12345678901234567890.a",
                                     "1234567890123456789",
                                     "12345678901234567890",
                                     "123456789012345678901234",
                                     "7..",
                                     "3.\x7f",
                                     std::string("5\0.a", 4),
                                     "/.a",
                                     ":.a"};
    // The seed is fixed and the output of mt19937 is set by the standard, so each run tests the
    // same keys.
    std::mt19937 random(11);
    // The point appears twice among 16 characters, so about one character in eight is a point and
    // many random keys get as far as the digit checks.
    const std::string alphabet = "0123456789..ax/:";
    for (int k = 0; k < 3000; ++k) {
        std::string key(random() % 24, ' ');
        for (char& c : key) c = alphabet[random() % alphabet.size()];
        keys.push_back(key);
    }
    for (const std::string& key : keys) {
        SCOPED_TRACE(key);
        // Copying char by char is a valid widening here because the keys are all ASCII. The
        // iterators also carry the zero byte across.
        const std::wstring wide(key.begin(), key.end());
        // The outputs start from 77 and "-", so a refused key must leave them alone in both forms,
        // as it does in the reference. Writing an index before the verdict is known would fail the
        // test.
        std::uint64_t expectedIndex = 77, index = 77, wideIndex = 77;
        std::wstring_view expectedName = L"-", wideName = L"-";
        std::string_view name = "-";
        const bool expected = ReferenceSplit(wide, expectedIndex, expectedName);
        EXPECT_EQ(SplitRecordKey(std::wstring_view(wide), wideIndex, wideName), expected);
        EXPECT_EQ(SplitRecordKey(std::string_view(key), index, name), expected);
        EXPECT_EQ(wideIndex, expectedIndex);
        EXPECT_EQ(index, expectedIndex);
        EXPECT_EQ(wideName, expectedName);
        // The narrow name is widened so that it can be compared with the wide one.
        EXPECT_EQ(std::wstring(name.begin(), name.end()), std::wstring(expectedName));
    }
}

// The counts of a store claim records against its keys besides "recCount":
// every count key adds its positive integer, wherever it stands; a count of
// another type, or a key that only looks like one, claims nothing.
TEST(TagStore, CountsFitTheKeys) {
    // A store fits when the sum of its positive counts is at most the number of keys other than
    // the top "recCount". In "counts add up" the claims are 2 + 2 + 2 = 6 against 2 keys, so it
    // does not fit; in "nested counts within the keys" they are 1 + 2 = 3 against 3 keys, so it
    // does. Two counts of INT64_MAX must not fit either: added as wrapping signed numbers they
    // would give -2 and pass for a small claim.
    const struct {
        const char* what;
        std::vector<std::pair<std::wstring, std::int64_t>> keys;
        bool fits;
    } cases[] = {
        {"no keys", {}, true},
        {"a count of the other keys", {{L"recCount", 2}, {L"0.a", 1}, {L"1.a", 1}}, true},
        {"one more than the other keys", {{L"recCount", 3}, {L"0.a", 1}, {L"1.a", 1}}, false},
        {"a list count counts as a key", {{L"x.recCount", 2}, {L"x.0.a", 1}}, true},
        {"counts add up", {{L"recCount", 2}, {L"0.m.recCount", 2}, {L"1.m.recCount", 2}}, false},
        {"nested counts within the keys", {{L"recCount", 1}, {L"0.m.recCount", 2}, {L"0.m.0.a", 1}, {L"0.m.1.a", 1}}, true},
        {"a count at or below 0 claims nothing", {{L"recCount", -5}, {L"a.recCount", 0}}, true},
        {"the largest count", {{L"recCount", INT64_MAX}, {L"a.recCount", INT64_MAX}}, false},
        {"no count: xrecCount", {{L"xrecCount", 9}}, true},
        {"no count: recCount.x", {{L"recCount.x", 9}}, true},
        {"no count: recCounts", {{L"a.recCounts", 9}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VTagStore store;
        for (const auto& [key, value] : c.keys) store.SetInt64(key, value);
        EXPECT_EQ(CountsFitKeys(store), c.fits);
    }
    // A count stored as a double is no count.
    VTagStore doubled;
    // Taken as a count, 5 would exceed the single key, so a true result shows that the type was
    // checked and not only the name.
    doubled.SetDouble(L"a.recCount", 5);
    EXPECT_TRUE(CountsFitKeys(doubled));
    // The counts a reader gathers itself, against its own tally of keys.
    EXPECT_TRUE(CountsFitKeys(3, {1, 2}));
    EXPECT_FALSE(CountsFitKeys(3, {2, 2}));
    EXPECT_TRUE(CountsFitKeys(0, {0, -1}));
}

TEST(TagStore, EmptyStoresWriteNothing) {
    TempFolder folder;
    const std::string path = folder.File("ride.z7f");
    VBaseDataFile file;
    Z7_NO_THROW(file.Open(W(path), 3));
    EXPECT_FALSE(VTagStore().Save(file, kStoreType));
    // Opening has already written the file header, and a refused Save must add nothing after it.
    EXPECT_EQ(file.GetFileSize(), kFileHeaderSize);
    VTagStore store;
    EXPECT_FALSE(store.Load(file, kStoreType));
    EXPECT_EQ(MissingBlockText(), std::wstring(L"Отсутствует блок данных в файле"));
}

TEST(TagStore, ExtraValueIsTheRecordCountOrOne) {
    VTagStore store;
    store.SetInt64(L"a", 1);
    store.SetInt64(L"b", 2);
    // The count of 0 is still stored as a key, which makes three records, but the extra value
    // becomes 1.
    store.SetRecCount(0);
    VDataBlock block;
    ASSERT_TRUE(store.Serialize(block, kStoreType, 9));
    EXPECT_EQ(block.GetRecordCount(), 3u);
    EXPECT_EQ(block.GetExtraValue(), 1u);
    EXPECT_EQ(block.GetUserValue(), 9u);
    EXPECT_EQ(block.GetElementType(), kStructuredElements);
    // Each of the three integers takes 12 bytes, a 4-byte marker and 8 of value. Each key takes 8
    // bytes of marker and length plus its text: 1 + 1 for "a" and "b", 8 for "recCount". The sum
    // is 36 + 24 + 10 = 70, with no padding.
    EXPECT_EQ(block.GetDataSize(), 3 * 12 + 3 * 8 + 2 + 8);  // "a", "b", "recCount"
}

// Records built as another writer would: each key, then its value record.
TEST(TagStore, ValuesOfOtherWritersAreReadAsTheirMarkersSay) {
    // "d" stands twice to show which of two values wins. The block thus declares five records,
    // while the store ends with four keys.
    const std::wstring keys[] = {L"t", L"u", L"d", L"d", L"e"};
    std::uint64_t size = 0;
    for (const auto& key : keys) size += StringRecordSize(key);
    size += 8 + 4 + 4 + 12 + 12 + 12;  // UTF-16 "Пт", unknown marker, two int64, a double
    VDataBlock block;
    ASSERT_TRUE(block.Create(kStoreType, kStructuredElements, size, 5, 0, 0, true, false));
    std::uint64_t position = 0;
    ASSERT_TRUE(WriteStringRecord(keys[0], block, position));
    // The length 2 counts UTF-16 units, not bytes. Both letters share the last word, the first in
    // its low half: 0x041F, then 0x0442.
    for (std::uint32_t w : {kMarkerStringUTF16, 2u, 0x0442041Fu}) ASSERT_TRUE(WriteU32(w, block, position));
    ASSERT_TRUE(WriteStringRecord(keys[1], block, position));
    // A marker the reader does not know has no value bytes after it here, so the next key starts
    // right behind it. The key "u" stays in the store as undefined, and the parse goes on.
    ASSERT_TRUE(WriteU32(0x12345678, block, position));
    ASSERT_TRUE(WriteStringRecord(keys[2], block, position));
    ASSERT_TRUE(WriteInt64Record(5, block, position));
    ASSERT_TRUE(WriteStringRecord(keys[3], block, position));
    ASSERT_TRUE(WriteInt64Record(6, block, position));
    ASSERT_TRUE(WriteStringRecord(keys[4], block, position));
    ASSERT_TRUE(WriteDoubleRecord(0.25, block, position));
    // The records must fill the block to the last byte; a wrong size sum would otherwise be
    // mistaken for a fault of the parser.
    ASSERT_EQ(position, size);
    VTagStore store;
    ASSERT_TRUE(store.Parse(block));
    EXPECT_EQ(store.GetString(L"t", L""), L"Пт");
    EXPECT_EQ(store.Find(L"u").type, TAG_UNDEFINED);
    EXPECT_TRUE(store.Contains(L"u"));
    EXPECT_EQ(store.GetInt64(L"d", 0), 5);  // the first value stays
    EXPECT_EQ(store.GetDouble(L"e", 0), 0.25);
    // Undefined values are left out of what is written: size, count and data.
    VDataBlock written;
    ASSERT_TRUE(store.Serialize(written, kStoreType, 0));
    EXPECT_EQ(written.GetRecordCount(), 3u);
    // The keys "t", "d" and "e" take 9 bytes each, the string 8 + 4, and the integer and the
    // double 12 each, 63 in all. Each of the two letters takes two bytes in UTF-8 as in UTF-16, so
    // the size alone does not tell the encoding.
    EXPECT_EQ(written.GetDataSize(), 3 * 9 + 8 + 4 + 12 + 12);
    VTagStore again;
    ASSERT_TRUE(again.Parse(written));
    EXPECT_EQ(again.GetCount(), 3u);
    EXPECT_FALSE(again.Contains(L"u"));
}

TEST(TagStore, ADamagedKeyEndsTheParseWithWhatWasRead) {
    VDataBlock block;
    // Room for one whole pair and then only the 8-byte head of a second key, though three records
    // are declared.
    ASSERT_TRUE(block.Create(kStoreType, kStructuredElements, StringRecordSize(L"a") + 12 + 8, 3, 0, 0, true, false));
    std::uint64_t position = 0;
    ASSERT_TRUE(WriteStringRecord(L"a", block, position));
    ASSERT_TRUE(WriteInt64Record(1, block, position));
    ASSERT_TRUE(WriteU32(kMarkerStringUTF8, block, position));
    ASSERT_TRUE(WriteU32(50, block, position));  // past the end
    VTagStore store;
    // False tells the caller that the block is incomplete, but the pair read before the damage
    // stays in the store and can be used.
    EXPECT_FALSE(store.Parse(block));
    EXPECT_EQ(store.GetCount(), 1u);
    EXPECT_EQ(store.GetInt64(L"a", 0), 1);
}

// The walk that reuses its key and value: a value that does not read holds
// nothing of the one before it, and a value read again at its position is
// the one the walk saw.
TEST(TagStore, ScanReusesNothingOfTheValueBefore) {
    VDataBlock block;
    const std::uint64_t size = StringRecordSize(L"a") + StringRecordSize(L"xy") + StringRecordSize(L"b") + 8;
    ASSERT_TRUE(block.Create(kStoreType, kStructuredElements, size, 2, 0, 0, true, false));
    std::uint64_t position = 0;
    ASSERT_TRUE(WriteStringRecord(L"a", block, position));
    ASSERT_TRUE(WriteStringRecord(L"xy", block, position));
    ASSERT_TRUE(WriteStringRecord(L"b", block, position));
    // The head of the last value is sound but claims 50 bytes where the block ends. Damage in a
    // value, unlike damage in a key, does not make the walk fail: Scan returns true and reports
    // the entry.
    ASSERT_TRUE(WriteU32(kMarkerStringUTF8, block, position));
    ASSERT_TRUE(WriteU32(50, block, position));  // past the end
    std::vector<std::tuple<std::wstring, std::int32_t, std::wstring, std::uint64_t>> seen;
    ASSERT_TRUE(VTagStore::Scan(block, [&](const std::wstring& key, const VTagValue& value, std::uint64_t at) {
        // The key and the value are copied into the tuple, since the walk uses the same objects
        // again for the next pair. The position passed in is that of the value, not of its key.
        seen.emplace_back(key, value.type, value.stringValue, at);
    }));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_tuple(std::wstring(L"a"), TAG_STRING, std::wstring(L"xy"), StringRecordSize(L"a")));
    // The type comes from the marker, which did read, while the text is empty. An "xy" here would
    // be left over from the pair before.
    EXPECT_EQ(std::get<1>(seen[1]), TAG_STRING);
    EXPECT_EQ(std::get<2>(seen[1]), L"");
    VTagValue value;
    // A wrong type is set first, so the check below proves that ReadValueAt overwrites it.
    value.type = TAG_DOUBLE;
    VTagStore::ReadValueAt(block, std::get<3>(seen[0]), value);
    EXPECT_EQ(value.type, TAG_STRING);
    EXPECT_EQ(value.stringValue, L"xy");
}

// Splits a dump into lines and sorts all but the first, which is the column heading. The text must
// have at least one line, because the sort starts one past the beginning. It lets the text dump be
// compared without relying on the order of its rows.
std::vector<std::string> SortedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin() + 1, lines.end());
    return lines;
}

TEST(TagStore, DumpsAsHtmlAndText) {
    VTagStore store;
    store.SetDouble(L"a<b", 1.5);
    store.SetInt64(L"cnt", -3);
    store.SetString(L"name", L"x>y & z");
    store.SetSpeeds(L"speeds", MakeSpeeds(120, 80));
    store.SetTime(L"time", VTime(2024, 1, 2, 3, 4, 5, 6));
    store.SetWayCoord(L"way", VWayCoord(12, 345.6f));
    VPicture picture;
    picture.name = L"p";
    picture.image = {1, 2, 3};
    store.SetPicture(L"pic", picture);
    // By code points U+FF21 would come before U+1F600, but by UTF-16 units the pair starts with
    // D83D, which is less than FF21. The HTML rows must follow the units, whatever the width of
    // wchar_t.
    store.SetInt64(L"\uFF21", 1);      // sorts after the pair below by code units
    store.SetInt64(L"\U0001F600", 2);  // a surrogate pair: D83D DE00
    const std::string html = store.ToHtml(L"Т", 14, VTagStore::kHtmlDump, true);
    // The expected rows also fix the formatting: doubles with six decimals, times without
    // milliseconds, 345.6 m rounded to 346, and a picture as its name and image size. Angle
    // brackets are escaped but the ampersand is not.
    const std::string expected =
        WStringToUTF8(MakeHtmlHeader(L"Т", L"", 1)) +
        "<h3>Метки оператора</h3>\n"
        "<table><thead><tr><th>Тэг</th><th>Тип<br>данных</th><th>Значение</th></tr></thead>\n\n"
        "<tr><th class=left>a&lt;b</th>\n<td class=\"left\">double</td><td>1.500000</td></tr>\n"
        "<tr><th class=left>cnt</th>\n<td class=\"left\">int64_t</td><td>-3</td></tr>\n"
        "<tr><th class=left>name</th>\n<td class=\"left\">std::wstring</td><td>x&gt;y & z</td></tr>\n"
        "<tr><th class=left>pic</th>\n<td class=\"left\">VPicture</td><td class=left>p; 3 байт</td></tr>\n"
        "<tr><th class=left>speeds</th>\n<td class=\"left\">VSpeeds</td><td>120/80</td></tr>\n"
        "<tr><th class=left>time</th>\n<td class=\"left\">VTime</td><td>2024-01-02 03:04:05</td></tr>\n"
        "<tr><th class=left>way</th>\n<td class=\"left\">VWayCoord</td><td>12 км 346 м</td></tr>\n"
        "<tr><th class=left>\U0001F600</th>\n<td class=\"left\">int64_t</td><td>2</td></tr>\n"
        "<tr><th class=left>\uFF21</th>\n<td class=\"left\">int64_t</td><td>1</td></tr>\n"
        "</body>\n</html>\n";
    EXPECT_EQ(html, expected);
    // Without the page and the heading: the table alone.
    EXPECT_EQ(store.ToHtml(L"Т", 0, VTagStore::kHtmlDump, false),
              expected.substr(expected.find("<table>"), expected.find("</body>") - expected.find("<table>")));

    const std::string s = WStringToUTF8(GetListSeparator());
    // Angle brackets stay as they are in the text form. The heading ends with a separator, while
    // the rows do not.
    const std::vector<std::string> text = {
        "Тэг" + s + "Тип данных" + s + "Значение" + s,
        "a<b" + s + "double" + s + "1.500000",
        "cnt" + s + "int64_t" + s + "-3",
        "name" + s + "std::wstring" + s + "x>y & z",
        "pic" + s + "VPicture" + s + "p; 3 байт",
        "speeds" + s + "VSpeeds" + s + "120/80",
        "time" + s + "VTime" + s + "2024-01-02 03:04:05",
        "way" + s + "VWayCoord" + s + "12 км 346 м",
        "\U0001F600" + s + "int64_t" + s + "2",
        "\uFF21" + s + "int64_t" + s + "1",
    };
    std::vector<std::string> expectedText = text;
    std::sort(expectedText.begin() + 1, expectedText.end());
    EXPECT_EQ(SortedLines(store.ToHtml(L"", 0, VTagStore::kTextDump, false)), expectedText);
    // A dump format of 3 gives an empty string, without even the page frame that the last argument
    // asks for.
    EXPECT_EQ(store.ToHtml(L"", 0, 3, true), "");

    TempFolder folder;
    ASSERT_TRUE(store.SaveHtml(W(folder.File("store.html")), L"Т", 14, VTagStore::kHtmlDump));
    // The bytes on disk must equal the string from ToHtml with the page frame, so nothing may be
    // added or converted on writing.
    EXPECT_EQ(ReadBytes(folder.File("store.html")), expected);
    // SaveHtml does not create a missing folder; it reports failure.
    EXPECT_FALSE(store.SaveHtml(W(folder.File("missing/store.html")), L"Т", 14, VTagStore::kHtmlDump));
    EXPECT_EQ(EscapeHtmlAngles(L"<a & b>"), L"&lt;a & b&gt;");
}

TEST(TagStore, UndefinedValuesInTheDumps) {
    VDataBlock block;
    ASSERT_TRUE(block.Create(kStoreType, kStructuredElements, StringRecordSize(L"u") + 4, 1, 0, 0, true, false));
    std::uint64_t position = 0;
    ASSERT_TRUE(WriteStringRecord(L"u", block, position));
    // A marker of 0 with no value after it reads as undefined, and the parse still succeeds.
    ASSERT_TRUE(WriteU32(0, block, position));
    VTagStore store;
    ASSERT_TRUE(store.Parse(block));
    // Undefined values are left out when a store is serialized, but the dumps do show them: a dash
    // for the type in HTML, and an empty column between two separators in text.
    EXPECT_EQ(store.ToHtml(L"", 0, VTagStore::kHtmlDump, false),
              "<table><thead><tr><th>Тэг</th><th>Тип<br>данных</th><th>Значение</th></tr></thead>\n\n"
              "<tr><th class=left>u</th>\n<td class=\"left\">&mdash;</td><td>Значение не определено</td></tr>\n");
    const std::string s = WStringToUTF8(GetListSeparator());
    EXPECT_EQ(store.ToHtml(L"", 0, VTagStore::kTextDump, false),
              "Тэг" + s + "Тип данных" + s + "Значение" + s + "\nu" + s + s + "Значение не определено\n");
}

}  // namespace

// The key hash is FNV-1a over the UTF-16 code units of the key, low byte
// first: the order in which a store writes its keys rests on it.
TEST(TagStore, KeyHashIsOverTheUTF16Units) {
    // The last three keys are not valid Unicode text: a value past the last code point, all bits
    // set, and a lone high surrogate before "x". The hash has to agree with what WStringToUTF16
    // makes of them.
    const std::wstring keys[] = {L"",
                                 L"recCount",
                                 L"12.index",
                                 L"имя 𝄞",
                                 std::wstring(1, static_cast<wchar_t>(0x110000)),
                                 std::wstring(1, static_cast<wchar_t>(-1)),
                                 std::wstring(1, static_cast<wchar_t>(0xD800)) + L"x"};
    for (const std::wstring& key : keys) {
        // This is the 64-bit FNV offset basis, and the multiplier below is the FNV prime. For the
        // empty key the loop does not run, so the basis itself is the expected hash.
        std::uint64_t hash = 0xcbf29ce484222325ULL;
        for (char16_t unit : WStringToUTF16(key)) {
            // Each unit gives two steps even when its high byte is 0: "r" is fed as 0x72 and then
            // 0x00. Skipping the zero byte would change the hash of plain ASCII keys.
            hash = (hash ^ (unit & 0xFF)) * 0x100000001b3ULL;
            hash = (hash ^ (unit >> 8)) * 0x100000001b3ULL;
        }
        // The cast keeps the low bits where size_t is narrower than 64 bits.
        EXPECT_EQ(VTagKeyHash()(key), static_cast<std::size_t>(hash)) << WStringToUTF8(key);
    }
}
