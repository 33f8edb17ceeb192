// The operation history of a ride file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/text.h"
#include "calclib/dataset/history.h"
#include "z7flib/z7support.h"
#include "z7flib/bytes.h"
#include "z7flib/datablock.h"

using namespace z7test;

namespace {

// One record in its stored form.
std::string HistoryRecord(std::int32_t code, const std::string& text, const std::string& data) {
    // A record is the time, the code, the text length, the text, the data length and the data. It
    // takes kTimeBytes + 12 bytes plus both contents, and the time is a fixed one that a test may
    // overwrite.
    std::string bytes(kTimeBytes + 8, '\0');
    StoreTime(reinterpret_cast<std::uint8_t*>(bytes.data()), VTime(2024, 1, 2, 3, 4, 5, 6));
    // The cast keeps the bits of a negative code: -5 is stored as 0xFFFFFFFB.
    PutU32(bytes, kTimeBytes, static_cast<std::uint32_t>(code));
    PutU32(bytes, kTimeBytes + 4, static_cast<std::uint32_t>(text.size()));
    bytes += text;
    // This length follows the text, so its offset moves with the text's size and it cannot be part
    // of the fixed head.
    std::string length(4, '\0');
    PutU32(length, 0, static_cast<std::uint32_t>(data.size()));
    return bytes + length + data;
}

// The record count is passed apart from the data, so a test can claim more records than the bytes
// hold.
bool SaveHistoryBlock(VBaseDataFile& file, const std::string& data, std::uint64_t records) {
    return SaveRecords(file, kHistory, kStructuredElements, data, records, 0, 1);
}

TEST(History, TwoRecordsIn71Bytes) {
    RideFile ride;
    VHistory saved;
    VOperationRecord first, second;
    first.time = VTime(2024, 5, 17, 10, 20, 30, 400);
    first.code = 7;
    first.text = L"Правка";
    second.code = -5;
    const std::uint8_t data[] = {1, 2, 3};
    second.SetData(data, 3);
    saved.Add(first);
    saved.Add(second);
    ASSERT_TRUE(saved.Save(ride.file));

    VDataBlock block;
    ASSERT_TRUE(block.Load(ride.file, kHistory, true));
    // The first record takes 16 + 8 + 12 + 4 = 40 bytes, as the six Cyrillic letters need two
    // bytes each; the second takes 16 + 8 + 0 + 4 + 3 = 31.
    EXPECT_EQ(block.GetDataSize(), 71u);
    EXPECT_EQ(block.GetRecordCount(), 2u);
    EXPECT_EQ(block.GetRecordSize(), 0u);
    EXPECT_EQ(block.GetElementType(), kStructuredElements);
    EXPECT_EQ(block.GetUserValue(), 1u);
    EXPECT_FALSE(block.IsCompressed());
    std::string expected = HistoryRecord(7, WStringToUTF8(L"Правка"), "") + HistoryRecord(-5, "", "\x01\x02\x03");
    // HistoryRecord put its fixed time into both records, so the saved times are written over it:
    // at offset 0 and at 40, where the second record starts.
    StoreTime(reinterpret_cast<std::uint8_t*>(expected.data()), first.time);
    StoreTime(reinterpret_cast<std::uint8_t*>(expected.data()) + 40, second.time);
    EXPECT_EQ(DataOf(block), expected);

    VHistory loaded;
    ASSERT_TRUE(loaded.Load(ride.file));
    EXPECT_TRUE(loaded.IsLoaded());
    EXPECT_EQ(loaded.GetStatus(), L"");
    ASSERT_EQ(loaded.GetCount(), 2u);
    EXPECT_EQ(loaded.At(0).time.DateTimeString(3), first.time.DateTimeString(3));
    EXPECT_EQ(loaded.At(0).time.dayOfWeek, first.time.dayOfWeek);
    EXPECT_EQ(loaded.At(0).code, 7);
    EXPECT_EQ(loaded.At(0).text, L"Правка");
    EXPECT_TRUE(loaded.At(0).GetData().empty());
    EXPECT_EQ(loaded.At(1).code, -5);
    EXPECT_EQ(loaded.At(1).text, L"");
    EXPECT_EQ(loaded.At(1).GetData(), (std::vector<std::uint8_t>{1, 2, 3}));
    // The load copies what it needs and leaves the block unmapped.
    EXPECT_FALSE(IsMapped(ride.file, kHistory));
    // Loaded once: a later block is not read.
    VHistory other;
    // This one-record history replaces the block in the file. The list already loaded still
    // answers true and keeps its two records.
    other.Add(first);
    ASSERT_TRUE(other.Save(ride.file));
    EXPECT_TRUE(loaded.Load(ride.file));
    EXPECT_EQ(loaded.GetCount(), 2u);
}

TEST(History, Windows1251TextAndEmptyHistory) {
    RideFile ride;
    // Byte 0x98, which the code page leaves undefined, reads as "?" and
    // costs no record.
    const std::string undefined = WStringToCP1251(L"Правка") + "\x98" + WStringToCP1251(L"пути");
    // Nothing in a record tells its encoding: these texts are in the code page, those of the test
    // above in UTF-8, and the same Load reads both.
    ASSERT_TRUE(SaveHistoryBlock(ride.file,
                                 HistoryRecord(1, WStringToCP1251(L"Ручная правка"), "") +
                                     HistoryRecord(2, undefined, "z") + HistoryRecord(3, "\x98", ""),
                                 3));
    VHistory loaded;
    ASSERT_TRUE(loaded.Load(ride.file));
    EXPECT_EQ(loaded.GetStatus(), L"");
    ASSERT_EQ(loaded.GetCount(), 3u);
    EXPECT_EQ(loaded.At(0).text, L"Ручная правка");
    EXPECT_EQ(loaded.At(1).text, L"Правка?пути");
    EXPECT_EQ(loaded.At(1).GetData(), (std::vector<std::uint8_t>{'z'}));
    // A text made of nothing but the undefined byte still gives a record, with its code intact.
    EXPECT_EQ(loaded.At(2).text, L"?");
    EXPECT_EQ(loaded.At(2).code, 3);

    const std::size_t blocks = ride.file.GetBlockCount();
    const std::uint64_t size = ride.file.GetFileSize();
    // An empty history refuses to save and leaves the file as it was: the same number of blocks,
    // the same size, and the old history still at position 0.
    EXPECT_FALSE(VHistory().Save(ride.file));
    EXPECT_EQ(ride.file.GetBlockCount(), blocks);
    EXPECT_EQ(ride.file.GetFileSize(), size);
    EXPECT_EQ(ride.file.FindBlock(kHistory, 0), 0);
}

TEST(History, MissingBlockOrClosedFileFailSilently) {
    RideFile ride;
    VHistory history;
    EXPECT_FALSE(history.Load(ride.file));
    // The status stays at its initial text, so a missing block looks the same to the caller as a
    // load never tried; only the return value tells of the failure.
    EXPECT_EQ(history.GetStatus(), L"Загрузка не производилась");
    ride.file.Close();
    EXPECT_FALSE(history.Load(ride.file));
    EXPECT_EQ(history.GetStatus(), L"Загрузка не производилась");
    EXPECT_FALSE(history.IsLoaded());
}

// Every length is checked against the block: a record that runs past it
// fails the load and no record is kept.
TEST(History, OverrunsFailTheLoad) {
    // This record is 16 + 8 + 2 + 4 + 2 = 32 bytes long, and each case below spoils one thing
    // about it.
    const std::string whole = HistoryRecord(1, "ok", "xy");
    std::string longText = whole;
    // The length is close to 2^32 on purpose: added to the text's offset 24 in 32 bits it would
    // wrap round to 8 and seem to lie inside the block.
    PutU32(longText, kTimeBytes + 4, 0xFFFFFFF0u);
    std::string longData = whole;
    // The data length lies after the head and the two text bytes. It now claims 3 bytes where 2
    // remain, an overrun of a single byte.
    PutU32(longData, kTimeBytes + 8 + 2, 3);
    struct Case {
        const char* what;
        std::string data;
        std::uint64_t records;
    };
    const std::vector<Case> cases = {
        {"text past the end", longText, 1},
        {"data past the end", longData, 1},
        {"a record missing", whole, 2},
        {"a billion records", whole, 1000000000},
        {"cut in the time", whole.substr(0, 10), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RideFile ride;
        ASSERT_TRUE(SaveHistoryBlock(ride.file, c.data, c.records));
        VHistory history;
        EXPECT_FALSE(history.Load(ride.file));
        EXPECT_EQ(history.GetStatus(), L"Некорректная запись в файле");
        // Where a record is missing the first one is sound, yet it is not kept: unlike the header
        // strings, a history loads whole or not at all.
        EXPECT_EQ(history.GetCount(), 0u);
        EXPECT_FALSE(history.IsLoaded());
        // A failed load must release the block as well, or it would stay mapped in the file
        // object.
        EXPECT_FALSE(IsMapped(ride.file, kHistory));
    }
}

}  // namespace
