// The keyed-record reader against the store it stands in for: the same
// blocks parsed into a VTagStore and read by VKeyedRecords give the same
// answers, bit for bit, whatever a writer left in them.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "baselib/text.h"
#include "z7flib/blockrecords.h"
#include "z7flib/datablock.h"
#include "z7flib/keyedrecords.h"
#include "z7flib/tagstore.h"

namespace {

// One key of a hand-made block and its value: an integer, a double, a text
// or a record with a marker no reader knows (an undefined value).
// The key is written as UTF-8, or as UTF-16 units, or as the raw bytes given
// (which may be no UTF-8 at all).
struct Entry {
    enum Kind { kInt, kDouble, kText, kUnknown } kind;
    std::wstring key;
    double number = 0;
    enum Form { kUtf8, kUtf16, kBytes } form = kUtf8;
    std::string bytes = {};
};

constexpr std::uint32_t kUnknownMarker = 0x12345678;

std::uint64_t KeySize(const Entry& e) {
    switch (e.form) {
        case Entry::kUtf16: return 8 + 2 * WStringToUTF16(e.key).size();
        case Entry::kBytes: return 8 + e.bytes.size();
        default: return StringRecordSize(e.key);
    }
}

void WriteKey(const Entry& e, VDataBlock& block, std::uint64_t& position) {
    if (e.form == Entry::kUtf8) {
        ASSERT_TRUE(WriteStringRecord(e.key, block, position));
        return;
    }
    std::string bytes = e.bytes;
    if (e.form == Entry::kUtf16) {
        bytes.clear();
        for (char16_t unit : WStringToUTF16(e.key)) bytes += {char(unit & 0xFF), char(unit >> 8)};
    }
    const std::uint32_t count = static_cast<std::uint32_t>(e.form == Entry::kUtf16 ? bytes.size() / 2 : bytes.size());
    ASSERT_TRUE(WriteU32(e.form == Entry::kUtf16 ? kMarkerStringUTF16 : kMarkerStringUTF8, block, position));
    ASSERT_TRUE(WriteU32(count, block, position));
    ASSERT_TRUE(block.PutBytes(bytes.data(), bytes.size(), position));
}

std::uint64_t EntrySize(const Entry& e) {
    const std::uint64_t key = KeySize(e);
    switch (e.kind) {
        case Entry::kInt:
        case Entry::kDouble: return key + kValueRecordSize;
        case Entry::kText: return key + StringRecordSize(L"текст");
        default: return key + 4;
    }
}

// The block as another writer may leave it (a key at least); cut short by
// `cut` bytes, at most all but one.
void MakeKeyedBlock(VDataBlock& block, const std::vector<Entry>& entries, std::uint64_t cut = 0) {
    std::uint64_t size = 0;
    for (const Entry& e : entries) size += EntrySize(e);
    ASSERT_TRUE(block.Create(19, kStructuredElements, size, entries.size(), 0, 0, true, false));
    std::uint64_t position = 0;
    for (const Entry& e : entries) {
        WriteKey(e, block, position);
        switch (e.kind) {
            case Entry::kInt: {
                const std::int64_t whole = std::isfinite(e.number) && std::fabs(e.number) < 9e18
                                               ? static_cast<std::int64_t>(e.number)
                                               : -1;
                ASSERT_TRUE(WriteInt64Record(whole, block, position));
                break;
            }
            case Entry::kDouble: ASSERT_TRUE(WriteDoubleRecord(e.number, block, position)); break;
            case Entry::kText: ASSERT_TRUE(WriteStringRecord(L"текст", block, position)); break;
            case Entry::kUnknown: ASSERT_TRUE(WriteU32(kUnknownMarker, block, position)); break;
        }
    }
    ASSERT_EQ(position, size);
    if (cut == 0) return;
    cut = std::min(cut, size - 1);
    // The same keys in a block whose data ends early, as a damaged file gives it.
    std::vector<std::uint8_t> data(block.GetData(), block.GetData() + size - cut);
    ASSERT_TRUE(block.Create(19, kStructuredElements, data.size(), entries.size(), 0, 0, true, false));
    position = 0;
    ASSERT_TRUE(block.PutBytes(data.data(), data.size(), position));
}

const std::vector<std::wstring> kFields = {L"index", L"value", L"corrupt"};
const std::vector<std::wstring> kSingles = {L"kadrCount", L"note"};

std::uint64_t Bits(double d) { return std::bit_cast<std::uint64_t>(d); }

// Every answer of the reader equals the store's, for the records up to `records`.
void ExpectSameAsStore(const VTagStore& store, const VKeyedRecords& keyed, std::uint64_t records,
                       const std::vector<std::wstring>& fields = kFields) {
    EXPECT_EQ(keyed.GetKeyCount(), store.GetCount());
    EXPECT_EQ(keyed.GetRecCount(), store.GetRecCount());
    EXPECT_EQ(keyed.HasRecCount(), store.Contains(VTagStore::kRecCountKey));
    for (std::size_t s = 0; s < kSingles.size(); ++s)
        EXPECT_EQ(keyed.GetSingleInt64(s, -5), store.GetInt64(kSingles[s], -5)) << WStringToUTF8(kSingles[s]);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (std::uint64_t n = 0; n < records; ++n) {
        for (std::size_t f = 0; f < fields.size(); ++f) {
            SCOPED_TRACE(testing::Message() << n << "." << f);
            const std::wstring key = MakeRecordKey(L"", n, fields[f]);
            EXPECT_EQ(keyed.GetInt64(n, f, -3), store.GetInt64(key, -3));
            EXPECT_EQ(keyed.GetBool(n, f, true), store.GetBool(key, true));
            EXPECT_EQ(keyed.GetBool(n, f, false), store.GetBool(key, false));
            for (double d : {-0.0, nan})
                EXPECT_EQ(Bits(keyed.GetDouble(n, f, d)), Bits(store.GetDouble(key, d)));
        }
    }
}

// The block read both ways: Parse and Read agree on success and on every answer.
void ExpectSameReading(const std::vector<Entry>& entries, std::uint64_t records, std::uint64_t cut = 0,
                       const std::vector<std::wstring>& fields = kFields) {
    VDataBlock block;
    MakeKeyedBlock(block, entries, cut);
    VTagStore store;
    VKeyedRecords keyed(fields, kSingles);
    const bool parsed = store.Parse(block);
    EXPECT_EQ(keyed.Read(block), parsed);
    ExpectSameAsStore(store, keyed, records, fields);
    // A store parsed from the block reads the same again.
    VKeyedRecords fromStore(fields, kSingles);
    fromStore.Read(store);
    ExpectSameAsStore(store, fromStore, records, fields);
}

}  // namespace

TEST(KeyedRecords, ReadsAsAStore) {
    const double tiny = std::numeric_limits<double>::denorm_min();
    const double huge = std::numeric_limits<double>::max();
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        std::uint64_t cut;
    };
    const std::vector<Case> cases = {
        {"keys out of order, the count first",
         {{Entry::kInt, L"recCount", 3},
          {Entry::kDouble, L"2.value", -0.0},
          {Entry::kInt, L"0.index", 7},
          {Entry::kInt, L"1.corrupt", 1},
          {Entry::kDouble, L"0.value", tiny},
          {Entry::kDouble, L"1.value", huge}},
         0},
        {"repeated keys: the first counts, recCount too",
         {{Entry::kInt, L"0.index", 1},
          {Entry::kInt, L"recCount", 1},
          {Entry::kInt, L"0.index", 2},
          {Entry::kDouble, L"0.index", 3},
          {Entry::kInt, L"recCount", 9},
          {Entry::kInt, L"kadrCount", 11},
          {Entry::kInt, L"kadrCount", 12}},
         0},
        {"values of another type",
         {{Entry::kDouble, L"0.index", 5},
          {Entry::kInt, L"0.value", 5},
          {Entry::kText, L"0.corrupt", 0},
          {Entry::kUnknown, L"1.index", 0},
          {Entry::kDouble, L"recCount", 2},
          {Entry::kText, L"kadrCount", 0},
          {Entry::kUnknown, L"note", 0}},
         0},
        {"keys of no record and of unknown fields",
         {{Entry::kInt, L"00.index", 1},
          {Entry::kInt, L"01.index", 1},
          {Entry::kInt, L".index", 1},
          {Entry::kInt, L"1.", 1},
          {Entry::kInt, L"1", 1},
          {Entry::kInt, L"1.indexx", 1},
          {Entry::kInt, L"1.index.x", 1},
          {Entry::kInt, L"+1.index", 1},
          {Entry::kInt, L"1.Index", 1},
          {Entry::kInt, L"1.index", 4},
          {Entry::kInt, L"x.1.index", 1},
          {Entry::kInt, L"1.индекс", 1},
          {Entry::kInt, L"recCount", 100}},
         0},
        {"records far beyond the keys, repeated",
         {{Entry::kInt, L"1000000000000.index", 1},
          {Entry::kInt, L"18446744073709551615.index", 2},
          {Entry::kInt, L"99999999999999999999.index", 3},
          {Entry::kInt, L"1000000000000.index", 4},
          {Entry::kInt, L"5.value", 6},
          {Entry::kInt, L"recCount", -1}},
         0},
        {"a key cut short ends the walk with what was read",
         {{Entry::kInt, L"0.index", 1}, {Entry::kDouble, L"0.value", 2.5}, {Entry::kInt, L"recCount", 1}},
         14},
        {"a value cut short", {{Entry::kInt, L"0.index", 1}, {Entry::kDouble, L"0.value", 2.5}}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectSameReading(c.entries, 8, c.cut);
    }
}

// Far and near records, every type and repetitions in random order.
TEST(KeyedRecords, RandomBlocksReadAsAStore) {
    std::mt19937_64 random(43);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        std::vector<Entry> entries;
        const int keys = 1 + static_cast<int>(random() % 300);
        for (int k = 0; k < keys; ++k) {
            const auto kind = static_cast<Entry::Kind>(random() % 4);
            const std::uint64_t record = random() % 8 == 0 ? random() % 100000 : random() % 60;
            std::wstring key = random() % 20 == 0   ? std::wstring(L"recCount")
                               : random() % 20 == 0 ? kSingles[random() % 2]
                                                    : MakeRecordKey(L"", record, kFields[random() % 3]);
            const double values[] = {0.0, -0.0, std::numeric_limits<double>::quiet_NaN(), 1e-310, 1e300, -7, 3};
            entries.push_back({kind, key, values[random() % 7]});
        }
        ExpectSameReading(entries, 70, random() % 4 == 0 ? random() % 40 + 1 : 0);
    }
}

// Keys in every stored form: UTF-16 records, bytes that are no UTF-8 (each
// ill-formed sequence reads as U+FFFD, so different bytes can be one key),
// and fields of other characters than ASCII, which no ASCII key names.
TEST(KeyedRecords, KeysInEveryFormReadAsAStore) {
    const std::vector<std::wstring> fields = {L"index", L"индекс", L"valu\xFFFD"};
    const std::vector<Entry> entries = {
        {Entry::kInt, L"0.index", 1, Entry::kUtf16},
        {Entry::kInt, L"0.index", 2},
        {Entry::kInt, L"1.индекс", 3},
        {Entry::kInt, L"1.индекс", 4, Entry::kUtf16},
        {Entry::kInt, L"", 5, Entry::kBytes, "2.valu\xFF"},
        {Entry::kInt, L"", 6, Entry::kBytes, "2.valu\xC0"},
        {Entry::kInt, L"", 7, Entry::kBytes, "3.valu\xC0\xAE"},
        {Entry::kInt, L"", 8, Entry::kBytes, "4\xC0\xAEindex"},
        {Entry::kInt, L"", 9, Entry::kBytes, "5.ind\xE2\x80"},
        {Entry::kDouble, L"3.", 0.5},
        {Entry::kDouble, L"3.", 1.5, Entry::kUtf16},
        {Entry::kInt, L"", 10, Entry::kBytes, std::string("6.index\0", 8)},
        {Entry::kInt, L"recCount", 7, Entry::kUtf16},
        {Entry::kInt, L"recCount", 8},
        {Entry::kInt, L"note", 11, Entry::kUtf16},
        {Entry::kInt, L"1\U0001F600.index", 12, Entry::kUtf16},
        {Entry::kInt, L"7.index", 13, Entry::kUtf16},
        {Entry::kDouble, L"7.index", 14},
    };
    ExpectSameReading(entries, 8, 0, fields);
    ExpectSameReading(entries, 8, 0);
    for (std::uint64_t cut : {1, 5, 9, 13}) {
        SCOPED_TRACE(cut);
        ExpectSameReading(entries, 8, cut, fields);
    }
}
