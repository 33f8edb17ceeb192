// The ride header strings (block 239): pairs of string records, the keys an
// older writer spelt otherwise, and the block written back in key order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/text.h"
#include "calclib/dataset/headeraddon.h"
#include "z7flib/z7support.h"

using namespace z7test;

namespace {

// One stored string is the marker 0xABECAE13, the length in UTF-8 bytes and the bytes themselves,
// with no terminator. L"VPS" takes 8 + 3 = 11 bytes.
std::string Utf8Record(const std::wstring& text) {
    const std::string utf8 = WStringToUTF8(text);
    std::string record(8, '\0');
    PutU32(record, 0, 0xABECAE13);
    PutU32(record, 4, static_cast<std::uint32_t>(utf8.size()));
    return record + utf8;
}

// The older form has its own marker, and its length counts 16-bit units, not bytes. L"ДС-17"
// stores a length of 5 followed by 10 bytes, low byte of each unit first.
std::string Utf16Record(const std::wstring& text) {
    const std::u16string units = WStringToUTF16(text);
    std::string record(8, '\0');
    PutU32(record, 0, 0xABECAE01);
    PutU32(record, 4, static_cast<std::uint32_t>(units.size()));
    for (char16_t u : units) record += {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
    return record;
}

using TextPairs = std::vector<std::pair<std::wstring, std::wstring>>;

// The pairs are written exactly as given, neither sorted nor merged, so the same helper makes
// disordered or repeated input and the expected image of a saved block.
std::string PairRecords(const TextPairs& pairs) {
    std::string bytes;
    for (const auto& [key, value] : pairs) bytes += Utf8Record(key) + Utf8Record(value);
    return bytes;
}

// The copy keeps the member's own iteration order, so comparing it checks the order of the keys as
// well as their values.
TextPairs AddonValues(const VHeaderAddon& addon) { return TextPairs(addon.GetValues().begin(), addon.GetValues().end()); }

TEST(HeaderAddon, OlderKeysDuplicatesAndUtf16) {
    RideFile ride;
    const std::string data = PairRecords({{L"VPS", L"ЦНИИ-4"}, {L"CHIEF", L"Иванов"}, {L"ACCOMPANIED`", L"Петров"},
                                          {L"", L"3.2"}, {L"VPS", L"другой"}}) +
                             Utf16Record(L"VPS_EKASUI") + Utf16Record(L"ДС-17");
    // The count is 6 because it counts pairs; the data holds twelve string records.
    ASSERT_TRUE(SaveRecords(ride.file, 239, 10, data, 6, 0, 1));
    ASSERT_TRUE(SaveRecords(ride.file, 240, 10, data, 6, 0, 1));
    VHeaderAddon addon;
    // Before any load a lookup gives empty text, the same answer as for a key that is absent after
    // one.
    EXPECT_EQ(addon.GetValue(L"CHIEF"), L"");
    ASSERT_TRUE(addon.Load(ride.file, 239));
    // The key with the trailing backtick arrives as ACCOMPANIED and the empty key as PROG_VERSION.
    // Of the two VPS pairs the first stays, and the UTF-16 pair stands beside the UTF-8 ones.
    EXPECT_EQ(AddonValues(addon), (TextPairs{{L"ACCOMPANIED", L"Петров"},
                                    {L"CHIEF", L"Иванов"},
                                    {L"PROG_VERSION", L"3.2"},
                                    {L"VPS", L"ЦНИИ-4"},
                                    {L"VPS_EKASUI", L"ДС-17"}}));
    EXPECT_EQ(addon.GetValue(L"NOTHING"), L"");
    // Only block 239 knows the older keys.
    VHeaderAddon other;
    // The same bytes under another block number keep their keys as stored, so the renaming depends
    // on the number passed to Load.
    ASSERT_TRUE(other.Load(ride.file, 240));
    EXPECT_EQ(other.GetValue(L"ACCOMPANIED`"), L"Петров");
    EXPECT_EQ(other.GetValue(L""), L"3.2");
}

// A record that runs past the block, or a wrong marker, ends the load with
// false; the pairs before it stay, and a later load adds only new keys.
TEST(HeaderAddon, BrokenRecordsAndRepeatedLoads) {
    RideFile ride;
    std::string data = PairRecords({{L"VPS", L"первый"}, {L"CHIEF", L"Иванов"}});
    // The last value takes 12 bytes in UTF-8. Three are cut off, but its length field still says
    // 12, so this record runs past the block and its key CHIEF is not kept either.
    data.resize(data.size() - 3);
    ASSERT_TRUE(SaveRecords(ride.file, 239, 10, data, 2, 0, 1));
    VHeaderAddon addon;
    EXPECT_FALSE(addon.Load(ride.file, 239));
    EXPECT_EQ(AddonValues(addon), (TextPairs{{L"VPS", L"первый"}}));
    EXPECT_EQ(addon.GetErrorText(), L"Отсутствует блок данных в файле");
    std::string wrongMarker = PairRecords({{L"VPS", L"x"}});
    // Only the marker of the first record is overwritten; its length and text stay valid, so the
    // marker alone makes the load fail.
    PutU32(wrongMarker, 0, 0xABECAE02);
    ASSERT_TRUE(SaveRecords(ride.file, 239, 10, wrongMarker, 1, 0, 1));
    EXPECT_FALSE(addon.Load(ride.file, 239));
    ASSERT_TRUE(SaveRecords(ride.file, 239, 10, PairRecords({{L"VPS", L"второй"}, {L"RIDE_ID", L"7"}}), 2, 0, 1));
    ASSERT_TRUE(addon.Load(ride.file, 239));
    // VPS keeps the text from the very first load although the block now holds another one; only
    // RIDE_ID is new and gets added.
    EXPECT_EQ(AddonValues(addon), (TextPairs{{L"RIDE_ID", L"7"}, {L"VPS", L"первый"}}));
    // A count beyond the records fails at the first missing one.
    ASSERT_TRUE(SaveRecords(ride.file, 239, 10, PairRecords({{L"DFX_PATH", L"p"}}), 1000000, 0, 1));
    // The one real pair is stored before the second is found missing, so a false result does not
    // mean that nothing was read.
    EXPECT_FALSE(addon.Load(ride.file, 239));
    EXPECT_EQ(addon.GetValue(L"DFX_PATH"), L"p");
    VHeaderAddon none;
    EXPECT_FALSE(none.Load(ride.file, 241));
}

TEST(HeaderAddon, SaveWritesUtf8InKeyOrder) {
    RideFile ride;
    ASSERT_TRUE(SaveRecords(ride.file, 239, 10, PairRecords({{L"VPS", L"ЦНИИ-4"}, {L"CHIEF", L"Иванов"},
                                                              {L"ВАГОН", L"7"}, {L"ACCOMPANIED", L""}}),
                            4, 0, 1));
    VHeaderAddon addon;
    ASSERT_TRUE(addon.Load(ride.file, 239));
    ASSERT_TRUE(addon.Save(ride.file, 239));
    const std::string expected =
        PairRecords({{L"ACCOMPANIED", L""}, {L"CHIEF", L"Иванов"}, {L"VPS", L"ЦНИИ-4"}, {L"ВАГОН", L"7"}});
    // Latin keys come before the Cyrillic one, and the pair with an empty value is written too, as
    // a record of length 0.
    EXPECT_EQ(LoadData(ride.file, 239), expected);
    VDataBlock block;
    ASSERT_TRUE(block.Load(ride.file, 239, true));
    // The header counts four pairs, not eight strings, and the record size is 0 because the
    // records differ in length.
    EXPECT_EQ(block.GetRecordCount(), 4u);
    EXPECT_EQ(block.GetRecordSize(), 0u);
    EXPECT_EQ(block.GetUserValue(), 1u);
    EXPECT_FALSE(block.IsCompressed());
    VHeaderAddon read;
    ASSERT_TRUE(read.Load(ride.file, 239));
    EXPECT_EQ(AddonValues(read), AddonValues(addon));
}

// Characters above U+FFFF sort as their surrogate pairs do: after U+D7FF and
// before U+E000.
TEST(HeaderAddon, KeysInUtf16Order) {
    RideFile ride;
    // U+1F600 is stored in UTF-16 as D83D DE00, so its first unit falls between 4E00 and FF21.
    // Comparing whole code points would put it last instead.
    ASSERT_TRUE(SaveRecords(ride.file, 239, 10,
                            PairRecords({{L"\U0001F600", L"a"}, {L"\uFF21", L"b"}, {L"\u4E00", L"c"}}), 3, 0, 1));
    VHeaderAddon addon;
    ASSERT_TRUE(addon.Load(ride.file, 239));
    ASSERT_TRUE(addon.Save(ride.file, 239));
    EXPECT_EQ(LoadData(ride.file, 239),
              PairRecords({{L"\u4E00", L"c"}, {L"\U0001F600", L"a"}, {L"\uFF21", L"b"}}));
}

TEST(HeaderAddon, EmptyMemberIsNotSaved) {
    RideFile ride;
    ASSERT_TRUE(SaveRecords(ride.file, 239, 10, PairRecords({{L"VPS", L"x"}}), 1, 0, 1));
    // The block count is taken before the refused save, to show that it neither adds a block nor
    // removes the existing one.
    const std::size_t blocks = ride.file.GetBlockCount();
    VHeaderAddon empty;
    EXPECT_FALSE(empty.Save(ride.file, 239));
    EXPECT_EQ(ride.file.GetBlockCount(), blocks);
    EXPECT_EQ(LoadData(ride.file, 239), PairRecords({{L"VPS", L"x"}}));
}

}  // namespace
