// The fixed 2048-byte overstep records of older ride files: every field at
// its offset, the speed versions, names in place of type words, texts that
// fill their area, and the fixed form of the stored list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calclib/oversteps/oversteplist.h"
#include "calclib/overstepsupport.h"
#include "z7flib/z7support.h"

using calctest::DetectOption;
using calctest::FixedRecord;
using namespace z7test;

namespace {

// This is 2^32, whose low 32 bits are all zero. It fills speed fields that are 8 bytes wide, and
// SpeedVersions expects such a field to give no speed at all, neither a truncated one nor a zero.
constexpr std::int64_t kBeyond32Bits = 4294967296;

// The calls chain, each taking a byte offset first; the last argument of Int is the width in
// bytes, so the flag at 1232, the 2-byte number at 1233 and the flag at 1235 lie next to each
// other. Several tests share this record, and a changed value must also be changed in the
// expectations of EveryFieldAtItsOffset.
FixedRecord Example() {
    FixedRecord r;
    r.Real(0, 812.4).Real(8, 815.2).Real(16, 809.9).Int(24, 123, 4).Real(32, 456.6).Real(40, 15).Real(48, 7.5);
    // The text at 64 turns up in none of the expected values. The tab in the text at 576 separates
    // two comments.
    r.Int(56, 2, 8).Text(64, L"не читается").Text(576, L"дз\t?").Text(1088, L"Суж");
    r.Int(1208, 2, 4).Int(1216, 50, 4).Int(1224, 2, 8).Int(1232, 1, 1).Int(1233, 3, 2).Int(1235, 1, 1);
    // Version -1 at 1760 means that no speed field of the record is read, see SpeedVersions.
    r.Int(1236, -1, 1).Text(1248, L"Близкое к предельному").Int(1760, -1, 8);
    // The type word is not 0, so it wins over the name "Суж" written at 1088.
    r.Int(1864, 0x1000005, 4).Int(1868, 1000, 4).Int(1872, 1005, 4).Int(1876, 1010, 4).Real(1880, 1520);
    r.Int(1888, 1, 1).Int(1889, 1, 1).Single(1896, 650.5f).Single(1900, -45).Text(1904, L"[мост]");
    r.Int(1968, -1, 4).Real(1972, 1700000000.25);
    return r;
}

TEST(FixedOverstepRecords, EveryFieldAtItsOffset) {
    DetectOption instruction(L"INSTRUCTION", L"ЦДИ-436/р");
    const VOverstepAnalysis r = Example().Read();
    // The metres are written as a double but expected as 456.6f, because the field read is single
    // precision; comparing with 456.6 would fail.
    EXPECT_EQ(std::make_tuple(r.absCoord, r.start, r.end, r.wayCoord.km, r.wayCoord.m, r.value, r.length, r.degree),
              std::make_tuple(812.4, 815.2, 809.9, 123, 456.6f, 15.0, 7.5, std::size_t{2}));
    EXPECT_EQ(r.comments, (std::deque<std::wstring>{L"дз", L"?"}));
    EXPECT_EQ(std::make_tuple(r.amount, r.penalty, r.closeToUpper, r.IsExcluded(), r.GetExclReason(), r.instruction,
                              r.isEdited, r.group),
              std::make_tuple(2, 50, true, true, std::wstring(L"Близкое к предельному"), 3, true, -1));
    EXPECT_EQ(std::make_tuple(r.type, r.start_dpp, r.dpp, r.end_dpp, r.norma, r.close_to_unsafe, r.on_switch),
              std::make_tuple(0x1000005u, 1000, 1005, 1010, 1520.0, true, true));
    EXPECT_EQ(std::make_tuple(r.bpd_radius, r.bpd_level, r.side, r.time),
              std::make_tuple(650.5, -45.0, -1, 1700000000.25));
    EXPECT_EQ(r.prefixes, std::deque<std::wstring>{L"[мост]"});
    // The hash is expected to come from the description of the record just read, not from a stored
    // field.
    EXPECT_EQ(std::make_tuple(r.number_in_row, r.correction_kind, r.hash),
              std::make_tuple(0, 0, r.GetDescriptionHash()));
    // Excluded: no degree.
    EXPECT_EQ(r.GetDescription(), L"123 км 457 м (812.00) [мост]Пр.лв  15 7.5   дз ?");

    // A record stored as a repeat reads as a lead with a fresh hash.
    VOverstepAnalysis reused = Example().Read();
    // Neither value is what a fresh read gives, so the comparison below fails if ReadBinary leaves
    // one of these fields as it was.
    reused.number_in_row = -4;
    reused.hash = 1;
    // The temporary Example() lives until the end of this whole statement, which keeps the pointer
    // valid during the call. Taking the pointer in a statement of its own would leave it dangling.
    reused.ReadBinary(std::span<const std::uint8_t, kOverstepRecordSize>(
        reinterpret_cast<const std::uint8_t*>(Example().bytes.data()), kOverstepRecordSize));
    EXPECT_EQ(std::make_tuple(reused.number_in_row, reused.hash), std::make_tuple(0, r.hash));
}

TEST(FixedOverstepRecords, SpeedVersions) {
    // Builds an expected set from pairs of category and speed; a category not named stays unset.
    const auto speeds = [](std::initializer_list<std::pair<std::uint16_t, std::int32_t>> list) {
        VSpeeds s;
        for (const auto& [category, speed] : list) s.Set(category, speed);
        return s;
    };
    // Every speed field filled; the version says which ones count.
    const auto filled = [&](std::int64_t version) {
        FixedRecord r;
        r.Int(1760, version, 8);
        if (version < 2) {
            // These are passport speeds for categories 0, 1 and 2. Only the 120 is expected back:
            // 2^32 and -5 are out of range and leave their categories unset.
            r.Int(1152, 120, 8).Int(1160, kBeyond32Bits, 8).Int(1168, -5, 8);
            r.Int(1176, 60, 8).Int(1184, 80, 8).Int(1192, 40, 8);
            // Only version 1 reads these: 250 becomes passport category 4, 200 and 160 become
            // restriction categories 4 and 7, and 2^32 is dropped. Version 0 must ignore all four.
            r.Int(1768, 250, 8).Int(1776, kBeyond32Bits, 8).Int(1784, 200, 8).Int(1792, 160, 8);
        } else {
            // From version 2 on, whole packed sets sit at 1152 and 1768, offsets that held single
            // speeds before. The 10 at 1184, where versions 0 and 1 keep a restriction, must not
            // reach any set.
            r.Packed(1152, speeds({{0, 140}, {1, 90}})).Int(1184, 10, 8);
            r.Packed(1768, speeds({{0, 100}, {4, 200}}));
        }
        // Written for each version, though only version 3 is expected to read it as the temporary
        // speeds; version 4 goes back to the result of version 2.
        r.Packed(1816, speeds({{2, 70}}));
        return r.Read();
    };
    const struct {
        std::int64_t version;
        VSpeeds passport, restriction, temporary;
    } cases[] = {
        {-1, {}, {}, {}},
        {0, speeds({{0, 120}}), speeds({{0, 60}, {1, 80}, {2, 40}}), {}},
        {1, speeds({{0, 120}, {4, 250}}), speeds({{0, 60}, {1, 80}, {2, 40}, {4, 200}, {7, 160}}), {}},
        {2, speeds({{0, 140}, {1, 90}}), speeds({{0, 100}, {4, 200}}), {}},
        {3, speeds({{0, 140}, {1, 90}}), speeds({{0, 100}, {4, 200}}), speeds({{2, 70}})},
        {4, speeds({{0, 140}, {1, 90}}), speeds({{0, 100}, {4, 200}}), {}},
    };
    for (const auto& c : cases) {
        const VOverstepAnalysis r = filled(c.version);
        EXPECT_TRUE(r.spdPrk == c.passport) << c.version << ": " << WStringToUTF8(r.spdPrk.FormatLong());
        EXPECT_TRUE(r.spdRestriction == c.restriction) << c.version << ": " << WStringToUTF8(r.spdRestriction.FormatLong());
        EXPECT_TRUE(r.spdTemp == c.temporary) << c.version << ": " << WStringToUTF8(r.spdTemp.FormatLong());
    }
}

TEST(FixedOverstepRecords, NamesAndTexts) {
    // The name is looked up only when the type word is 0. An unknown name then leaves 0, and in
    // the last row type 13 stands although "Суж" alone would give 2.
    const struct {
        std::int32_t type;
        const wchar_t* name;
        std::uint32_t read;
    } cases[] = {{0, L"Суж", 2}, {0, L"нет такого", 0}, {0, L"П", 11}, {13, L"Суж", 13}};
    for (const auto& c : cases)
        EXPECT_EQ(FixedRecord().Int(1864, c.type, 4).Text(1088, c.name).Read().type, c.read) << WStringToUTF8(c.name);

    // Texts that fill their whole area end with it.
    FixedRecord full;
    // The area from 1904 to 1968 is 64 bytes, which 32 characters of two bytes fill without a
    // terminator. The nonzero number right behind it would show up as extra characters if reading
    // ran on.
    full.Text(1904, std::wstring(32, L'п')).Int(1968, 0x41004100, 4);
    // These 34 characters are two more than fit in the 64 bytes between 1088 and 1152. The text
    // cut there matches no name, so the type stays 0.
    full.Text(1088, std::wstring(31, L'x') + L"Суж").Int(1864, 0, 4);
    const VOverstepAnalysis r = full.Read();
    EXPECT_EQ(r.prefixes, std::deque<std::wstring>{std::wstring(32, L'п')});
    EXPECT_EQ(r.type, 0u);
}

// A ride file with one block of fixed records.
struct FixedBlock {
    RideFile ride;
    // Count and size go into the block independently of the records, so a test can describe a
    // block that contradicts its data. The check is an EXPECT because fatal assertions cannot be
    // used in a constructor.
    FixedBlock(const std::vector<FixedRecord>& records, std::uint64_t count, std::uint64_t size) {
        std::string data;
        for (const FixedRecord& r : records) data += r.bytes;
        EXPECT_TRUE(SaveRecords(ride.file, kOversteps, 10, data, count, size));
    }
};

TEST(FixedOverstepRecords, ListLoadsRecordsThatFillTheBlock) {
    DetectOption instruction(L"INSTRUCTION", L"ЦДИ-436/р");
    std::vector<FixedRecord> records(3, Example());
    // The second record gets the lowest coordinate, so it must come first after loading: 700,
    // 812.4, 900.
    records[1].Real(0, 700).Text(576, L"");
    records[2].Real(0, 900);
    FixedBlock block(records, 3, 2048);
    VOverstepList list;
    ASSERT_TRUE(list.Load(block.ride.file, kOversteps, 5000)) << WStringToUTF8(list.GetStatus());
    EXPECT_EQ(list.GetStatus(), L"");
    EXPECT_EQ(list.GetSampleCount(), 5000u);
    ASSERT_EQ(list.GetRecords().size(), 3u);
    EXPECT_EQ(list.GetRecords()[0]->absCoord, 700);
    // An empty text reads as one empty comment, not as no comments.
    EXPECT_EQ(list.GetRecords()[0]->comments, std::deque<std::wstring>{L""});

    // Saved in the keyed form and loaded again: the same records, their
    // coordinates rounded to whole metres.
    std::vector<VOverstepAnalysis> fixed;
    // Copies by value keep the records as read from the fixed form, for the comparison after the
    // block has been rewritten.
    for (const auto& record : list.GetRecords()) fixed.push_back(*record);
    ASSERT_TRUE(list.Save(block.ride.file, kOversteps)) << WStringToUTF8(list.GetStatus());
    // A new list is needed, since a loaded one does not read again.
    VOverstepList keyed;
    ASSERT_TRUE(keyed.Load(block.ride.file, kOversteps, 5000));
    ASSERT_EQ(keyed.GetRecords().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const VOverstepAnalysis& a = fixed[i];
        const VOverstepAnalysis& b = *keyed.GetRecords()[i];
        // The left side uses the rounding getters and the right side the plain fields: 812.4 gives
        // 812 through GetAbsCoord, and the keyed form already stores 812.
        EXPECT_EQ(std::make_tuple(a.GetAbsCoord(), a.GetStart(), a.GetEnd(), a.type, a.hash, a.comments, a.prefixes,
                                  a.GetExclReason(), a.amount, a.penalty, a.group, a.instruction, a.time),
                  std::make_tuple(b.absCoord, b.start, b.end, b.type, b.hash, b.comments, b.prefixes, b.GetExclReason(),
                                  b.amount, b.penalty, b.group, b.instruction, b.time));
        EXPECT_EQ(a.GetDescription(), b.GetDescription());
    }
}

TEST(FixedOverstepRecords, ListSortsByTheRoundedCoordinate) {
    DetectOption instruction(L"INSTRUCTION", L"ЦДИ-436/р");
    std::vector<FixedRecord> records(4);
    // The values 1 to 4 identify the records after sorting. The coordinates round to 102, 100, 100
    // and 99.
    records[0].Real(0, 101.6).Real(40, 1);
    records[1].Real(0, 100.4).Real(40, 2);
    records[2].Real(0, 99.6).Real(40, 3);
    records[3].Real(0, 99.4).Real(40, 4);
    FixedBlock block(records, 4, 2048);
    VOverstepList list;
    ASSERT_TRUE(list.Load(block.ride.file, kOversteps, 10));
    const auto& r = list.GetRecords();
    ASSERT_EQ(r.size(), 4u);
    // 100.4 and 99.6 are both at 100: their hashes decide.
    const bool byHash = records[1].Read().hash < records[2].Read().hash;
    // Sorting by the unrounded coordinate would put 99.6 (value 3) before 100.4 (value 2) whatever
    // their hashes are.
    EXPECT_EQ(std::make_tuple(r[0]->value, r[1]->value, r[2]->value, r[3]->value),
              std::make_tuple(4.0, byHash ? 2.0 : 3.0, byHash ? 3.0 : 2.0, 1.0));
}

TEST(FixedOverstepRecords, ListRefusesBlocksThatDoNotFit) {
    // Three records take 3 * 2048 = 6144 bytes. The rows claim 3 * 2000 = 6000 bytes, 6144 bytes
    // where 4096 are held, and 4096 where 6144 are held; count times size must match the data
    // exactly.
    const struct {
        const char* what;
        std::size_t records;
        std::uint64_t count, size;
    } cases[] = {
        {"record size 2000", 3, 3, 2000},
        {"more records counted than held", 2, 3, 2048},
        {"fewer records counted than held", 3, 2, 2048},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FixedBlock block(std::vector<FixedRecord>(c.records, Example()), c.count, c.size);
        // Taken before the refused load and save, to show that neither adds or removes a block.
        const std::size_t blocks = block.ride.file.GetBlockCount();
        VOverstepList list;
        EXPECT_FALSE(list.Load(block.ride.file, kOversteps, 10));
        EXPECT_EQ(list.GetStatus(), L"Некорректная версия или размер записи");
        EXPECT_FALSE(list.IsLoaded());
        EXPECT_TRUE(list.GetRecords().empty());
        EXPECT_FALSE(list.Save(block.ride.file, kOversteps));
        // The status follows the latest call: the failed save replaces the message of the failed
        // load.
        EXPECT_EQ(list.GetStatus(), L"Загрузка не производилась");
        EXPECT_EQ(block.ride.file.GetBlockCount(), blocks);
        EXPECT_GE(block.ride.file.FindBlock(kOversteps, 0), 0);
    }
}

}  // namespace
