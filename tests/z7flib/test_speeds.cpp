/*
 * Checks sets of train speeds keyed by category code: their texts, their packed words, their
 * records in a data block, and the rules for comparing and restricting them, with the track side
 * helpers at the end. A speed of -1 means none, and codes 0 to 13 are the ones with a name and a
 * bit. Higher codes live in a set in memory but reach neither its texts nor its packed words. A
 * record is a marker, a count and the packed words, so the record tests rest on the behaviour
 * pinned for Pack and Unpack.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "baselib/text.h"
#include "z7flib/blockrecords.h"
#include "z7flib/datablock.h"
#include "z7flib/speeds.h"
#include "z7flib/trackside.h"

namespace {

// Entries go in through operator[], not Set, so a speed of -1 stays as a category present without
// a speed. The packed case {4, -1} needs that: Set would leave no entry at all.
VSpeeds Speeds(const std::map<std::uint16_t, std::int32_t>& entries) {
    VSpeeds speeds;
    for (const auto& [code, speed] : entries) speeds[code] = speed;
    return speeds;
}

TEST(SpeedSets, TextsOfTheSpecifiedSets) {
    struct Case {
        std::map<std::uint16_t, std::int32_t> speeds;
        std::wstring shortText, shortFull, longText;
    } cases[] = {
        {{}, L"-/-", L"-/-", L"-/-"},
        {{{0, 120}, {1, 80}}, L"120/80", L"120/80", L"120/80"},
        {{{0, 200}, {1, 90}, {4, 250}, {12, 100}}, L"сапс250/200/100/-/90", L"сапс250//гр140(100)200/90",
         L"200/90/Сапсан(250)/Груз. до 140(100)"},
        {{{0, 100}, {2, 60}}, L"100/-", L"100/-/60", L"100/-/60"},
        // "cр." with a Latin c; "Cтриж" with a Latin C; "эскпресс" as spelt.
        {{{0, 100}, {2, 60}, {3, 70}}, L"100/-", L"100/-/c\u0440.70", L"100/-/Средн.(70)"},
        {{{1, 50}, {5, 200}, {9, 180}, {11, 90}},
         L"стр200/н.э.180/-/-/90/50", L"стр200/н.э.180//гр120(90)-/50",
         L"-/50/C\u0442риж(200)/Невский эскпресс(180)/Груз. до 120(90)"},
        {{{6, 1}, {7, 2}, {8, 3}, {10, 4}, {13, 5}}, L"лст1/алгр2/алгр(нк)3/тлг4/эксп.5/-/-", L"лст1/алгр2/алгр(нк)3/тлг4/эксп.5/-/-",
         L"-/-/Ласточка(1)/Аллегро(2)/Аллегро с наклоном кузова(3)/Тальго(4)/Эксперимент(5)"},
        // A code outside the table stays in memory only.
        {{{0, 60}, {20, 300}}, L"60/-", L"60/-", L"60/-"},
    };
    for (const Case& c : cases) {
        const VSpeeds speeds = Speeds(c.speeds);
        SCOPED_TRACE(WStringToUTF8(c.longText));
        // The short form drops codes 2 and 3, so {0: 100, 2: 60} reads 100/- here and 100/-/60 in
        // the other two forms. A speed for code 11 or 12 widens it to four places, in the order 0,
        // 12, 11, 1: passenger 200, code 12 at 100 and freight 90 give 200/100/-/90 after the
        // prefix.
        EXPECT_EQ(speeds.FormatShort(), c.shortText);
        EXPECT_EQ(speeds.FormatShortFull(), c.shortFull);
        EXPECT_EQ(speeds.FormatLong(), c.longText);
    }
}

TEST(SpeedSets, CategoriesAndTheirBits) {
    const wchar_t* names[] = {L"пасс",   L"груз",         L"прж",          L"ср взв",     L"сапсан",
                              L"стриж",  L"ласточка",     L"аллегро",      L"аллегро с нк", L"н.эксп.",
                              L"тальго", L"груз. до 120", L"груз. до 140", L"эксперимент"};
    // The bit is not simply 1 << code: code 10 has 0x2000, and codes 11 to 13 take 0x400 to 0x1000
    // below it. Packed data depends on this table, so the bits cannot be derived from the codes.
    const std::uint16_t bits[] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x2000, 0x400, 0x800, 0x1000};
    for (std::uint16_t code = 0; code < 14; ++code) {
        EXPECT_EQ(SpeedCategoryName(code), names[code]);
        EXPECT_EQ(SpeedCategoryBit(code), bits[code]);
    }
    // 14 is the first code past the table; its bit of 0 means that it can mark nothing in a packed
    // mask.
    EXPECT_EQ(SpeedCategoryName(14), L"");
    EXPECT_EQ(SpeedCategoryBit(14), 0);
    const std::set<std::uint16_t> all = GetAllSpeedCategories();
    EXPECT_EQ(std::vector<std::uint16_t>(all.begin(), all.end()),
              (std::vector<std::uint16_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    // With true the set starts at code 4: passenger, freight and codes 2 and 3 are left out.
    const std::set<std::uint16_t> trains = MakeSpeedCategories(true);
    EXPECT_EQ(std::vector<std::uint16_t>(trains.begin(), trains.end()),
              (std::vector<std::uint16_t>{4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    // The process-wide lists are those sets, each built once.
    EXPECT_EQ(GetTrainSpeedCategories(), trains);
    // Comparing addresses, not contents, shows that both calls return the same object.
    EXPECT_EQ(&GetTrainSpeedCategories(), &GetTrainSpeedCategories());
    EXPECT_EQ(&GetAllSpeedCategories(), &GetAllSpeedCategories());
}

// The first word is the mask of category bits, the second is 0 in all these cases, and one word
// for each speed follows. For codes 0, 12, 13 and 20 the mask is 0x1 + 0x800 + 0x1000 = 0x1801 and
// the speeds are 1, 3, 5; code 20 has no bit and is dropped.
TEST(SpeedSets, PackedForm) {
    struct Case {
        std::map<std::uint16_t, std::int32_t> speeds;
        std::vector<std::uint16_t> words;  // the words used
    } cases[] = {
        {{}, {0, 0}},
        {{{0, 120}, {1, 80}}, {0x0003, 0, 120, 80}},
        {{{10, 160}}, {0x2000, 0, 160}},
        {{{11, 90}}, {0x0400, 0, 90}},
        {{{13, 5}, {0, 1}, {12, 3}, {20, 7}}, {0x1801, 0, 1, 3, 5}},
        {{{4, -1}, {2, 60}}, {0x0004, 0, 60}},  // a code without speed is left out
    };
    for (const Case& c : cases) {
        std::uint16_t words[kPackedSpeedsWords] = {};
        EXPECT_EQ(Speeds(c.speeds).Pack(words), c.words.size());
        EXPECT_EQ(std::vector<std::uint16_t>(words, words + c.words.size()), c.words);
        // Pack reports how many words it used; the rest of the array must still be zero, because a
        // record carries the words at their full count.
        for (std::size_t i = c.words.size(); i < kPackedSpeedsWords; ++i) EXPECT_EQ(words[i], 0) << i;
    }
    // A negative word removes its code; whatever was there before goes.
    VSpeeds speeds = Speeds({{5, 1}, {7, 2}});
    // Mask 0x0003 names codes 0 and 1. 0xFFFF reads as -1, so code 0 gets no entry, yet its word
    // is still consumed: mask, second word and two speeds make the 4 returned.
    const std::uint16_t words[kPackedSpeedsWords] = {0x0003, 0, 0xFFFF, 90};
    EXPECT_EQ(speeds.Unpack(words), 4u);
    EXPECT_EQ(speeds.GetSpeeds(), (std::map<std::uint16_t, std::int32_t>{{1, 90}}));
}

TEST(SpeedSets, RecordsRoundTripAndRefuseAWrongCount) {
    VDataBlock block;
    ASSERT_TRUE(block.Create(100, kStructuredElements, 2 * SpeedsRecordSize(), 1, 0, 0, false, false));
    const VSpeeds speeds = Speeds({{0, 140}, {1, 90}, {10, 200}});
    std::uint64_t position = 0;
    ASSERT_TRUE(speeds.Write(block, position));
    ASSERT_TRUE(WriteU32(kMarkerSpeeds, block, position));
    // The count must match exactly: a record that announces 17 words is refused even though its
    // marker is right.
    ASSERT_TRUE(WriteU32(17, block, position));
    position = 0;
    VSpeeds read = Speeds({{3, 3}});
    ASSERT_TRUE(read.Read(block, position));
    // 44 bytes are the marker and the count, 4 bytes each, and 36 bytes of words, unused ones
    // included. The failed read that follows stops 8 bytes further on, at 52.
    EXPECT_EQ(position, 44u);
    EXPECT_EQ(read, speeds);
    EXPECT_FALSE(read.Read(block, position));
    EXPECT_EQ(position, 52u);  // after the count
}

// A record read from a block gives what Unpack gives for its words, also a
// negative word and a code beyond the table held before; a record that is not
// whole or not a speed record fails where its fields fail.
TEST(SpeedSets, RecordsReadLikeTheirWordsAndFailWhereTheyEnd) {
    // Speeds follow the mask in the order of codes, not of bits. 0x2403 holds the bits of codes 0,
    // 1, 11 and 10, so the four words go to 0, 1, 10 and 11: code 10 gets 120 and code 11 gets
    // 160, although the bit of code 10 is the higher one.
    const std::uint16_t words[kPackedSpeedsWords] = {0x2403, 0, 0xFFFF, 90, 120, 160};
    VSpeeds unpacked = Speeds({{20, 7}});
    unpacked.Unpack(words);
    VDataBlock block;
    ASSERT_TRUE(block.Create(100, kStructuredElements, SpeedsRecordSize(), 1, 0, 0, false, false));
    std::uint64_t position = 0;
    ASSERT_TRUE(WriteU32(kMarkerSpeeds, block, position));
    ASSERT_TRUE(WriteU32(kPackedSpeedsWords, block, position));
    for (std::uint16_t word : words) {
        // Words lie in the block with the low byte first, whatever the byte order of the machine.
        const std::uint8_t bytes[2] = {std::uint8_t(word), std::uint8_t(word >> 8)};
        ASSERT_TRUE(block.PutBytes(bytes, 2, position));
    }
    position = 0;
    VSpeeds read = Speeds({{20, 7}, {3, 3}});
    ASSERT_TRUE(read.Read(block, position));
    EXPECT_EQ(position, SpeedsRecordSize());
    EXPECT_EQ(read, unpacked);
    EXPECT_EQ(read.GetSpeeds(), (std::map<std::uint16_t, std::int32_t>{{1, 90}, {10, 120}, {11, 160}}));

    struct Case {
        std::uint64_t size;      // bytes of the record in the block
        std::uint32_t marker;
        std::uint64_t failedAt;  // the position after the failed read
    } cases[] = {
        {SpeedsRecordSize(), kMarkerSpeeds + 1, 4},
        {SpeedsRecordSize() - 1, kMarkerSpeeds, 8},
        {6, kMarkerSpeeds, 4},
        {3, kMarkerSpeeds, 0},
    };
    for (const Case& c : cases) {
        VDataBlock cut;
        ASSERT_TRUE(cut.Create(100, kStructuredElements, c.size, 1, 0, 0, false, false));
        std::uint64_t at = 0;
        std::vector<std::uint8_t> bytes(block.GetData(), block.GetData() + c.size);
        // Only the marker is replaced, low byte first; the bound on c.size keeps the 3-byte case
        // inside its buffer.
        for (int i = 0; i < 4 && i < int(c.size); ++i) bytes[i] = std::uint8_t(c.marker >> (8 * i));
        ASSERT_TRUE(cut.PutBytes(bytes.data(), bytes.size(), at));
        at = 0;
        EXPECT_FALSE(read.Read(cut, at)) << c.size;
        // The position shows how far the read got: 0 when the marker is not whole, 4 when it is
        // wrong or the count is cut, and 8 when the words are one byte short.
        EXPECT_EQ(at, c.failedAt) << c.size;
    }
}

TEST(SpeedSets, SettingAndComparing) {
    VSpeeds speeds;
    speeds.Set(5, -1);
    EXPECT_TRUE(speeds.GetSpeeds().empty());
    speeds.Set(5, 160);
    EXPECT_TRUE(speeds.Has(5));
    speeds.Set(5, -1);
    EXPECT_TRUE(speeds.GetSpeeds().empty());
    EXPECT_EQ(speeds.Get(3), -1);
    speeds[4];  // present without a speed
    // HasAny and HasSpecial look for a speed, not for an entry, so the bare entry for code 4 does
    // not count.
    EXPECT_FALSE(speeds.HasAny());
    EXPECT_FALSE(speeds.HasSpecial());
    EXPECT_TRUE(Speeds({{11, 90}}).HasSpecial());
    EXPECT_FALSE(Speeds({{0, 1}, {1, 1}, {2, 1}, {3, 1}}).HasSpecial());
    EXPECT_TRUE(Speeds({{12, 90}}).HasFreight120or140());

    EXPECT_EQ(Speeds({{1, 90}}).GetMaxPassFreight(false), 90);
    EXPECT_EQ(Speeds({{0, 80}, {1, 80}}).GetMaxPassFreight(false), 80);
    // A set with only a special speed has no passenger or freight maximum; passing true lets the
    // special categories take part, which gives 250.
    EXPECT_EQ(Speeds({{4, 250}}).GetMaxPassFreight(false), -1);
    EXPECT_EQ(Speeds({{4, 250}}).GetMaxPassFreight(true), 250);
    EXPECT_EQ(VSpeeds().GetMax(), -1);
    EXPECT_EQ(Speeds({{0, 120}, {7, 200}, {1, 90}}).GetMax(), 200);

    EXPECT_TRUE(Speeds({{0, 80}}).IsLowerThan(Speeds({{0, 100}})));
    // A category without a speed on the right sets no limit to fall below, while one missing on
    // the left is lower than any speed on the right. Code 20 is outside the table and is not
    // compared.
    EXPECT_FALSE(Speeds({{0, 100}}).IsLowerThan(VSpeeds()));
    EXPECT_TRUE(VSpeeds().IsLowerThan(Speeds({{1, 50}})));
    EXPECT_FALSE(VSpeeds().IsLowerThan(Speeds({{20, 50}})));
    // The result keeps only the categories in which the second set is lower: 100 is below 120 and
    // stays, 90 equals 90 and goes. A category the second set lacks restricts nothing, so an empty
    // set gives an empty result.
    EXPECT_EQ(MakeRestriction(Speeds({{0, 120}, {1, 90}}), Speeds({{0, 100}, {1, 90}})), Speeds({{0, 100}}));
    EXPECT_EQ(MakeRestriction(Speeds({{0, 120}}), VSpeeds()), VSpeeds());
    EXPECT_EQ(MakeSpeeds(120, -1, 60), Speeds({{0, 120}, {2, 60}}));
    EXPECT_EQ(MakeSpeeds(-1, 80), Speeds({{1, 80}}));
    EXPECT_EQ(SpeedText(-1), L"-");
    EXPECT_EQ(SpeedText(1200), L"1200");
    EXPECT_TRUE(SpeedLess(-1, 0));
    EXPECT_TRUE(SpeedGreater(5, -1));
}

// A set is its entries, whatever was done to reach them: a removed category
// leaves nothing behind, a category present without a speed counts, codes
// outside the table keep their order after the categories.
TEST(SpeedSets, EntriesMakeTheSet) {
    VSpeeds removed;
    removed.Set(5, 160);
    removed.Set(5, -1);
    removed.Set(30, 70);
    removed.Set(30, -1);
    EXPECT_EQ(removed, VSpeeds());
    EXPECT_TRUE(removed.GetSpeeds().empty());

    VSpeeds present;
    present[4];
    EXPECT_FALSE(present == VSpeeds());
    EXPECT_EQ(present.GetSpeeds(), (std::map<std::uint16_t, std::int32_t>{{4, -1}}));
    EXPECT_EQ(present.GetMax(), -1);
    // Set with -1 erases an entry that holds a speed, as for code 5 above, but leaves one that was
    // already without a speed.
    present.Set(4, -1);  // no speed to remove: the entry stays
    EXPECT_EQ(present.GetSpeeds(), (std::map<std::uint16_t, std::int32_t>{{4, -1}}));

    VSpeeds mixed;
    mixed[300] = 40;
    mixed.Set(15, 20);
    mixed.Set(0, 10);
    mixed[16] = 30;
    EXPECT_EQ(mixed.GetSpeeds(), (std::map<std::uint16_t, std::int32_t>{{0, 10}, {15, 20}, {16, 30}, {300, 40}}));
    EXPECT_EQ(mixed.GetMax(), 40);
    EXPECT_TRUE(mixed.HasAny());
    EXPECT_FALSE(mixed == Speeds({{0, 10}, {15, 20}, {16, 30}}));
    VSpeeds copy = mixed;
    EXPECT_EQ(copy, mixed);
    VSpeeds assigned;
    assigned = mixed;
    mixed[300] = 41;  // the copies keep their own entries
    EXPECT_EQ(copy.Get(300), 40);
    EXPECT_EQ(assigned.Get(300), 40);
    EXPECT_FALSE(copy == mixed);
    mixed[300] = 40;
    EXPECT_TRUE(Speeds({{17, 5}}).HasAny());

    // Unpacking replaces every entry, those outside the table too.
    const std::uint16_t words[kPackedSpeedsWords] = {0x0002, 0, 80};
    // Mask 0x0002 is code 1 alone, so codes 0, 15, 16 and 300 must all disappear.
    mixed.Unpack(words);
    EXPECT_EQ(mixed, Speeds({{1, 80}}));
}

TEST(TrackSide, TextsAndOpposites) {
    EXPECT_EQ(SideText(-1), L"левая");
    EXPECT_EQ(SideText(1), L"правая");
    EXPECT_EQ(SideText(0), L"не определено");
    EXPECT_EQ(OppositeSide(-1), 1);
    EXPECT_TRUE(IsOppositeSide(-1, 1));
    EXPECT_TRUE(IsOppositeSide(1, -1));
    // Side 0 is undefined and is opposite to nothing, in either argument place.
    EXPECT_FALSE(IsOppositeSide(0, 1));
    EXPECT_FALSE(IsOppositeSide(-1, 0));
    EXPECT_FALSE(IsOppositeSide(1, 1));
}

}  // namespace
