// The binary a-priori block, version 1: the fixed header with its texts in
// either encoding, every item kind with its older generations side by side,
// the one-byte speeds, the curves made from mark pairs, and data that ends
// early or holds an item of no known code.
#include <gtest/gtest.h>

#include "calclib/aprinfobytes.h"
#include "calclib/aprinfodescribe.h"
#include "baselib/text.h"

using namespace calctest;

namespace {

// The binary reader puts this date into dateRide. Its year 2021 differs from the 2009 of dateComp
// in the header, so the two cannot be mixed up unnoticed.
const VTime kLegacyRide(2021, 6, 1, 8, 30, 0);

// A block of the header, the items and the end code.
bool LoadLegacy(VAprinfo& a, const Bytes& items, Bytes header = Version1Header()) {
    // The header is taken by value, so the items are appended to a copy. The code 255 ends the
    // item list; without it the read fails even when every item is sound.
    header.Raw(items.Get()).U32(255);
    VDataBlock block;
    MakeDataBlock(block, header.Get());
    return a.LoadFromBlock(block, kLegacyRide);
}

// An item: the code, the count and the records.
Bytes LegacyItem(std::uint32_t code, std::uint32_t count, const Bytes& records) {
    // The count is written as given and not checked against the records, which lets a test promise
    // more records than the data hold.
    return Bytes().U32(code).U32(count).Raw(records.Get());
}

Bytes LegacySection(double base, double end) { return Bytes().F64(base).F64(end); }

// A curve pair of 48-byte marks: plan coordinate and value, level coordinate
// and value, 24 reserved bytes.
Bytes CurvePair(bool present, const std::vector<float>& plan, const std::vector<float>& level) {
    Bytes b = LegacySection(10100, 10400);
    // The mark count comes from plan alone while level is indexed with the same i, so level needs
    // at least as many values as plan.
    b.U8(present).Zeros(8).U32(static_cast<std::uint32_t>(plan.size()));
    // A mark takes 8 + 4 + 8 + 4 + 24 = 48 bytes. Plan marks stand at 10100, 10200 and so on,
    // level marks one further, so four marks give a level curve from 10101 to 10401.
    for (std::size_t i = 0; i < plan.size(); ++i)
        b.F64(10100 + 100.0 * i).F32(plan[i]).F64(10100 + 100.0 * i + 1).F32(level[i]).Zeros(24);
    return b;
}

TEST(AprinfoLegacyLoad, HeaderOnly) {
    VAprinfo a(1);
    ASSERT_TRUE(LoadLegacy(a, Bytes()));
    EXPECT_TRUE(a.IsLoaded());
    EXPECT_EQ(a.message, L"");
    EXPECT_EQ(a.speedStatus, 3);
    EXPECT_EQ(a.absCoordBase, 10000);
    EXPECT_EQ(a.absCoordEnd, 12000);
    EXPECT_EQ(a.dirName, L"Москва - Тверь");
    EXPECT_EQ(a.dirCode, L"10301");
    EXPECT_EQ(a.wayName, L"1");
    EXPECT_EQ(a.section.size, 20);
    EXPECT_EQ(a.section.start.km, 10);
    EXPECT_EQ(a.section.end.m, 999.5f);
    EXPECT_EQ(a.dateComp.year, 2009);
    EXPECT_EQ(a.dateComp.second, 30);
    EXPECT_EQ(a.dateRide.year, 2021);
    EXPECT_TRUE(a.kmList.IsEmpty());
    EXPECT_TRUE(a.speedList.IsEmpty());
}

TEST(AprinfoLegacyLoad, HeaderTexts) {
    const struct {
        const char* what;
        std::int32_t dirNumber;
        std::string dirName, wayCode, wayName, dirCode;
        std::wstring expectedDirName, expectedWay, expectedDirCode;
    } cases[] = {
        {"Windows-1251 texts", 0, WStringToCP1251(L"Санкт-Петербург - Москва"), "2", "2", "10301",
         L"Санкт-Петербург - Москва", L"2", L"10301"},
        {"UTF-8 texts", 0, WStringToUTF8(L"Москва - Тверь"), "1", "1", "1", L"Москва - Тверь", L"1", L"1"},
        {"the number for the code", 17, "A", "1", "1", "10301", L"A", L"1", L"17"},
        {"way name beyond three equal bytes", 0, "", "2Ч", "2Чётный", "9",
         L"", L"2Чётный", L"9"},
        {"way code when the first three bytes differ", 0, "", "3", "1 главный", "9", L"", L"3", L"9"},
        {"undefined byte of Windows-1251", 0, std::string("\x98\xCF", 2), "1", "1", "9", L"?П", L"1", L"9"},
        {"an 81-byte name field counts 80 bytes", 0, std::string(80, 'x') + "y", "1", "1", "9",
         std::wstring(80, L'x'), L"1", L"9"},
    };
    // The way name replaces the way code only if their first three bytes agree. "2Ч" is three
    // bytes in UTF-8 and begins "2Чётный", so the full name is used; "3" and "1 главный" differ at
    // once, so the code stays.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes header = Bytes::Version(1);
        header.F64(0).F64(1).Zeros(4).I32(c.dirNumber).Field(c.dirName, 81).Zeros(7);
        header.I32(20).I32(1).F32(0).I32(2).F32(0).Field(c.wayCode, 4).Zeros(4).Field(c.wayName, 32);
        header.RawTime(VTime(2009, 3, 14)).Field(c.dirCode, 8).Zeros(48);
        // Guards the layout built by hand above: one field of a wrong width would shift all the
        // fields after it, and the cases would fail for a misleading reason.
        ASSERT_EQ(header.Size(), 256u);
        VAprinfo a(1);
        ASSERT_TRUE(LoadLegacy(a, Bytes(), header));
        // The name field holds 81 bytes but its last one is not text, so 80 times x and a y give
        // only the x. The byte 0x98 has no character in Windows-1251 and becomes a question mark.
        EXPECT_EQ(a.dirName, c.expectedDirName);
        EXPECT_EQ(a.wayName, c.expectedWay);
        // A direction number other than 0 takes precedence over the code text: 17 beside "10301"
        // gives "17".
        EXPECT_EQ(a.dirCode, c.expectedDirCode);
    }
}

TEST(AprinfoLegacyLoad, KilometresDistancesStationsSwitches) {
    Bytes items;
    // The four bytes before the section belong to the item and not to each record;
    // NormalisedTwiceIsNormalisedOnce writes them once before two records. Code 100 holds the
    // length as an integer, code 129 as a float.
    items.Raw(LegacyItem(100, 1, Bytes().Zeros(4).Raw(LegacySection(10000, 11000).Get()).I32(10).I32(1000)).Get());
    items.Raw(LegacyItem(129, 1, Bytes().Zeros(4).Raw(LegacySection(11000, 12000).Get()).I32(11).F32(999.5f)).Get());
    // Three generations of one record go into the same list in the order of the items: 105 has
    // only a number, 128 adds a second number, and 140 adds two texts of 80 bytes each.
    items.Raw(LegacyItem(105, 1, LegacySection(10000, 11000).I32(17)).Get());
    items.Raw(LegacyItem(128, 1, LegacySection(11000, 11500).I32(18).I32(4)).Get());
    items.Raw(LegacyItem(140, 1,
                   LegacySection(11500, 12000).I32(19).I32(5).Field(WStringToCP1251(L"Тверская"), 80).Field(
                       WStringToUTF8(L"Октябрьская"), 80))
                  .Get());
    // One length serves both names, so they must have the same number of bytes: 4 for "Клин" in
    // Windows-1251 and 4 for "Klin".
    items.Raw(LegacyItem(107, 1, LegacySection(100, 300).U8(1).U32(4).Raw(WStringToCP1251(L"Клин")).Field("Klin", 4)).Get());
    // Unlike code 107, this item carries its own code and axis; 450 is therefore taken as stored
    // and not as the middle of 400 and 600, which would be 500.
    items.Raw(LegacyItem(127, 1, LegacySection(400, 600).U8(0).I32(2001).F64(450).U32(3).Raw("Abc").Raw("Cba")).Get());
    items.Raw(LegacyItem(108, 1, LegacySection(1, 2).U8(0)).Get());
    items.Raw(LegacyItem(139, 1, LegacySection(1, 2).U8(0).I32(1).F64(100).F64(7).Field("12", 80).Field("1/11", 80)).Get());
    items.Raw(LegacyItem(106, 1, LegacySection(10000, 12000).I32(1)).Get());
    VAprinfo a(1);
    ASSERT_TRUE(LoadLegacy(a, items));

    ASSERT_EQ(a.kmList.Size(), 2u);
    EXPECT_EQ(a.kmList.At(0).len, 1000.0f);
    EXPECT_EQ(a.kmList.At(1).len, 999.5f);
    EXPECT_EQ(a.kmList.At(1).km, 11);
    EXPECT_EQ(a.kmList.At(0).start_m, 0.0f);
    EXPECT_EQ(a.kmList.At(0).pk.size(), 10u);  // the normalisation's pickets
    ASSERT_EQ(a.pchList.Size(), 3u);
    EXPECT_EQ(a.pchList.At(0).pchCode, L"17");
    EXPECT_EQ(a.pchList.At(0).pchName, L"");
    EXPECT_EQ(a.pchList.At(0).nodCode, 0);
    EXPECT_EQ(a.pchList.At(1).nodCode, 4);
    EXPECT_EQ(a.pchList.At(2).pchName, L"Тверская");
    EXPECT_EQ(a.pchList.At(2).nodName, L"Октябрьская");
    EXPECT_EQ(a.pchList.At(2).roadCode, 0);
    EXPECT_EQ(a.pchList.At(2).distType, TEXT_PCH);
    ASSERT_EQ(a.pntList.Size(), 2u);
    // Code 107 has no axis, so it is the middle of the section: (100 + 300) / 2 = 200.
    EXPECT_EQ(a.pntList.At(0).axis, 200);
    EXPECT_EQ(a.pntList.At(0).code, 0);
    EXPECT_TRUE(a.pntList.At(0).isThere);
    EXPECT_EQ(a.pntList.At(0).name, L"Клин");
    EXPECT_EQ(a.pntList.At(0).nameReverse, L"Klin");
    EXPECT_EQ(a.pntList.At(1).code, 2001);
    EXPECT_EQ(a.pntList.At(1).axis, 450);
    EXPECT_EQ(a.pntList.At(1).nameReverse, L"Cba");
    ASSERT_EQ(a.switchList.Size(), 2u);
    // The byte after the section was 0, yet the switch is present, so this byte must not be read
    // as isThere the way it is for pntList.
    EXPECT_TRUE(a.switchList.At(0).isThere);
    EXPECT_EQ(a.switchList.At(0).uid, 0xFFFFFFFFu);
    EXPECT_DOUBLE_EQ(a.switchList.At(0).end, 2.5);
    EXPECT_NEAR(a.switchList.At(1).x, 128.048, 1e-9);  // from o and the mark, not the stored 7
    // The stored section 1 to 2 is replaced as well, together with x.
    EXPECT_NEAR(a.switchList.At(1).base, 97.235, 1e-9);
    EXPECT_EQ(a.switchList.At(1).num, L"12");
    EXPECT_EQ(a.spalaList.At(0).value, 1);
    EXPECT_EQ(a.spalaList.At(0).value_original, 2);
    EXPECT_FALSE(a.spalaList.isDefault);
}

TEST(AprinfoLegacyLoad, Speeds) {
    const struct {
        const char* what;
        std::uint32_t code;
        Bytes speeds;
        std::map<std::uint16_t, std::int32_t> expected;
    } cases[] = {
        {"one byte each", 101, Bytes().U8(140).U8(90), {{0, 140}, {1, 90}, {2, 90}}},
        {"a byte of -1 is no speed", 101, Bytes().U8(255).U8(0), {{1, 0}, {2, 0}}},
        {"three values", 118, Bytes().I32(80).I32(60).I32(-1), {{0, 80}, {1, 60}}},
        {"five values", 135, Bytes().I32(120).I32(90).I32(90).I32(200).I32(-1), {{0, 120}, {1, 90}, {2, 90}, {4, 200}}},
        {"packed", 141, Bytes().Packed(MakeSpeeds(100, 70)), {{0, 100}, {1, 70}}},
    };
    // A speed of -1 is left out of the map, while 0 is a real speed and stays. With one byte each,
    // the second value fills keys 1 and 2: 140 and 90 give 140, 90, 90. With five values the
    // fourth lands on key 4, not 3: 200 is found there.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VAprinfo a(1);
        ASSERT_TRUE(LoadLegacy(a, LegacyItem(c.code, 1, LegacySection(0, 1000).Raw(c.speeds.Get()))));
        ASSERT_EQ(a.speedList.Size(), 1u);
        EXPECT_EQ(a.speedList.At(0).spd.GetSpeeds(), c.expected);
    }

    // Temporary restrictions get their reason texts; planned speeds their list;
    // two items of a code append.
    Bytes items = LegacyItem(102, 1, LegacySection(0, 100).U8(25).U8(25));
    items.Raw(LegacyItem(142, 1, LegacySection(100, 200).Packed(MakeSpeeds(40, 40))).Get());
    items.Raw(LegacyItem(123, 1, LegacySection(0, 1000).I32(160).I32(90).I32(-1)).Get());
    // Items may repeat a code and then add to the list, so the reader must not clear it at the
    // start of an item; otherwise only the speed 80 would remain.
    items.Raw(LegacyItem(101, 1, LegacySection(0, 500).U8(60).U8(50)).Get());
    items.Raw(LegacyItem(101, 1, LegacySection(500, 1000).U8(80).U8(70)).Get());
    VAprinfo a(1);
    ASSERT_TRUE(LoadLegacy(a, items));
    ASSERT_EQ(a.speedTmpList.Size(), 2u);
    // Neither item stores a reason, so the record gets id 0 with the matching texts, and its start
    // time stays empty.
    EXPECT_EQ(a.speedTmpList.At(0).reason_full, L"Не определён");
    EXPECT_EQ(a.speedTmpList.At(0).reason_short, L"НО");
    EXPECT_EQ(a.speedTmpList.At(0).reason_id, 0);
    EXPECT_TRUE(a.speedTmpList.At(0).time_start.IsEmpty());
    EXPECT_EQ(a.speedTmpList.At(1).spd.Get(1), 40);
    EXPECT_EQ(a.speedProjList.At(0).spd.Get(0), 160);
    ASSERT_EQ(a.speedList.Size(), 2u);
    EXPECT_EQ(a.speedList.At(1).spd.Get(0), 80);
}

TEST(AprinfoLegacyLoad, CurvePairs) {
    const struct {
        const char* what;
        std::uint32_t code;
        std::vector<float> plan, level;
        Bytes widths;
        std::vector<double> radii, gauges, levels;
        double levelBase, levelEnd;
    } cases[] = {
        {"four marks", 109, {0, 100, 100, 0}, {0, 60, 80, 0}, Bytes(), {500}, {1520}, {70}, 10101, 10401},
        {"a flat curve", 109, {0, 2, 2, 0}, {0, 0, 0, 0}, Bytes(), {20000}, {1520}, {0}, 10101, 10401},
        {"three marks", 109, {0, 100, 0}, {0, 50, 0}, Bytes(), {}, {}, {}, 0, 0},
        {"six marks", 109, {0, 50, 50, 25, 25, 0}, {0, 10, 20, 30, 40, 0}, Bytes(), {1000, 2000}, {1520, 1520},
         {15, 35}, 10101, 10601},
        {"widths given", 124, {0, 100, 100, 0}, {0, 1, 1, 0}, Bytes().U32(2).I32(1530).I32(1535), {500, 0},
         {1530, 1535}, {1}, 10101, 10401},
    };
    // Inner marks are taken two by two, one element for each pair: four marks give one, six give
    // two, three give none. The radius is 50000 divided by the plan value, so 100 gives 500 and 25
    // gives 2000; 2 would give 25000 and comes out as 20000. The level is the mean of the pair:
    // (60 + 80) / 2 = 70.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VAprinfo a(1);
        Bytes records = CurvePair(true, c.plan, c.level);
        // Code 124 adds its own list of widths, which can be longer than the elements made from
        // marks. With widths 1530 and 1535 but only one pair of inner marks, the second element
        // has radius 0, and the level curve still has a single element.
        records.Raw(c.widths.Get());
        ASSERT_TRUE(LoadLegacy(a, LegacyItem(c.code, 1, records)));
        // The curve is looked up by isThere and not by index, so the check does not depend on
        // other records in the list.
        const VAprinfoPlanCurve* plan = nullptr;
        for (const auto& curve : a.crvPassport.curvePlanList.records)
            if (curve.isThere) plan = &curve;
        ASSERT_TRUE(plan);
        // Both curves made from one pair get id -1, in contrast to the plan curve of code 132,
        // which gets 0.
        EXPECT_EQ(plan->id, -1);
        EXPECT_EQ(plan->base, 10100);
        // The marks are kept as labels even where they give no element, as with three marks.
        EXPECT_EQ(plan->label.size(), c.plan.size());
        std::vector<double> radii, gauges;
        for (const auto& element : plan->radius) radii.push_back(element.radius), gauges.push_back(element.width);
        EXPECT_EQ(radii, c.radii);
        EXPECT_EQ(gauges, c.gauges);
        const VAprinfoLevelCurve* level = nullptr;
        for (const auto& curve : a.crvPassport.curveLevelList.records)
            if (curve.isThere) level = &curve;
        ASSERT_TRUE(level);
        std::vector<double> levels;
        for (const auto& element : level->radius) levels.push_back(element.level);
        EXPECT_EQ(levels, c.levels);
        // The level curve runs from its first to its last mark, hence 10101, while the plan curve
        // keeps the base 10100 of the section. Without elements both ends are 0.
        EXPECT_EQ(level->base, c.levelBase);
        EXPECT_EQ(level->end, c.levelEnd);
        EXPECT_EQ(level->id, -1);
    }

    // A pair whose present byte is 0 adds no curve.
    VAprinfo a(1);
    ASSERT_TRUE(LoadLegacy(a, LegacyItem(109, 1, CurvePair(false, {0, 100, 100, 0}, {0, 1, 1, 0}))));
    // Checks for labels and not for an empty list, because records without a curve are allowed
    // here.
    for (const auto& curve : a.crvPassport.curvePlanList.records) EXPECT_TRUE(curve.label.empty());
}

TEST(AprinfoLegacyLoad, CurvesRailStringsAndTheRest) {
    // After the angle come four values in the order start lateral, start longitudinal, end
    // lateral, end longitudinal. Each element below repeats that order after its own three values.
    Bytes plan = LegacySection(10100, 10400).I32(-7).F64(0.05).F64(0.9).F64(0.6).F64(0.91).F64(0.61);
    plan.U32(2).F64(10100).F32(0).F64(10400).F32(0.5f);
    plan.U32(1).F64(650).F64(1530).F64(2).F64(0.9).F64(0.6).F64(0.91).F64(0.61);
    Bytes level = LegacySection(10100, 10400).U32(2).F64(10100).F32(0).F64(10400).F32(0).U32(1).F64(75);
    Bytes items = LegacyItem(132, 1, plan);
    items.Raw(LegacyItem(133, 1, level).Get());
    // These records differ in length, since each has its own mark count: two marks here, three in
    // the next. A wrong mark size would make the second record start in the wrong place.
    Bytes strings = LegacySection(0, 500).U8(1).Zeros(16).U32(2).F64(0).I32(20).F64(500).I32(25);
    strings.Raw(LegacySection(500, 900).U8(0).Zeros(16).U32(3).F64(500).I32(1).F64(600).I32(2).F64(900).I32(3).Get());
    items.Raw(LegacyItem(114, 2, strings).Get());
    // The newer code has a minimum and maximum temperature in each mark and appends to the same
    // list as 114, so it becomes the third record.
    items.Raw(LegacyItem(116, 1, LegacySection(0, 500).U8(1).Zeros(16).U32(1).F64(0).I32(20).I32(-40).I32(60)).Get());
    items.Raw(LegacyItem(112, 1, Bytes().F64(300).F32(1.5f)).Get());
    items.Raw(LegacyItem(113, 1, LegacySection(5, 6)).Get());
    // The count is 0 and a text of 256 bytes follows all the same, so the reader must take the
    // text whatever the count says.
    items.Raw(LegacyItem(138, 0, Bytes().Field(WStringToCP1251(L"Проверка"), 256)).Get());
    items.Raw(LegacyItem(120, 1, Bytes().Zeros(8).Raw(LegacySection(0, 100).I32(1524).Get())).Get());
    items.Raw(LegacyItem(125, 1, LegacySection(0, 100).I32(3)).Get());
    items.Raw(LegacyItem(144, 1,
                   LegacySection(0, 100).U8(1).I32(4).Packed(MakeSpeeds(60, 40)).RawTime(VTime(2020, 1, 2)).RawTime(
                       VTime(2020, 1, 3)))
                  .Get());
    VAprinfo a(1);
    ASSERT_TRUE(LoadLegacy(a, items));

    const VAprinfoPlanCurve* fact = nullptr;
    for (const auto& curve : a.crvFact.curvePlanList.records)
        if (curve.isThere) fact = &curve;
    ASSERT_TRUE(fact);
    // Code 132 fills the factual curves, while the level curve of code 133 goes to the passport
    // ones. The stored -7 comes back as orientation -1.
    EXPECT_EQ(fact->id, 0);
    EXPECT_EQ(fact->orientation, -1);
    EXPECT_EQ(fact->angle, 0.05);
    EXPECT_EQ(fact->longStart, 0.6);
    EXPECT_EQ(fact->latEnd, 0.91);
    ASSERT_EQ(fact->radius.size(), 1u);
    EXPECT_EQ(fact->radius[0].width, 1530);
    EXPECT_EQ(fact->radius[0].latStart, 0.9);
    EXPECT_EQ(fact->radius[0].longStart, 0.6);
    EXPECT_EQ(fact->radius[0].latEnd, 0.91);
    EXPECT_EQ(fact->label[1].value, 0.5f);
    bool passportLevel = false;
    for (const auto& curve : a.crvPassport.curveLevelList.records)
        passportLevel = passportLevel || (curve.isThere && curve.radius.size() == 1 && curve.radius[0].level == 75);
    EXPECT_TRUE(passportLevel);

    ASSERT_EQ(a.wobLeftList.Size(), 3u);
    EXPECT_EQ(a.wobLeftList.At(0).labels.size(), 2u);
    EXPECT_EQ(a.wobLeftList.At(1).labels.size(), 3u);
    EXPECT_FALSE(a.wobLeftList.At(1).isThere);
    EXPECT_EQ(a.wobLeftList.At(2).labels[0].minTemp, -40);
    EXPECT_EQ(a.wobLeftList.At(0).labels[1].fixTemp, 25);
    // Marks of code 114 have only one temperature; the other limits stay 0.
    EXPECT_EQ(a.wobLeftList.At(0).labels[1].maxTemp, 0);
    EXPECT_EQ(a.wobLeftList.At(0).num, L"");
    EXPECT_TRUE(a.wobRightList.IsEmpty());  // no kilometres: nothing completed
    EXPECT_EQ(a.profList.At(0).value, 1.5f);
    EXPECT_EQ(a.routeList.At(0).end, 6);
    EXPECT_EQ(a.mode, L"Проверка");
    EXPECT_EQ(a.nwidthStraightList.At(0).value, 1524);
    EXPECT_EQ(a.wayCatList.At(0).value, 3);
    ASSERT_EQ(a.testrunList.Size(), 1u);
    EXPECT_EQ(a.testrunList.At(0).machine, 4);
    EXPECT_EQ(a.testrunList.At(0).spd.Get(1), 40);
    EXPECT_EQ(a.testrunList.At(0).date_end.day, 3);
}

TEST(AprinfoLegacyLoad, ReadsThatFail) {
    const struct {
        const char* what;
        Bytes items;
        bool end;
    } cases[] = {
        {"item code 130", LegacyItem(130, 0, Bytes()), true},
        {"item code 99", LegacyItem(99, 0, Bytes()), true},
        {"a count beyond the data", LegacyItem(103, 1000, LegacySection(0, 1).I32(1)), true},
        {"a record cut", LegacyItem(103, 2, LegacySection(0, 1).I32(1).F64(1)), true},
        {"no end code", LegacyItem(103, 1, LegacySection(0, 1).I32(1)), false},
        {"a mark count beyond the data", LegacyItem(133, 1, LegacySection(0, 1).U32(0xFFFFFFF)), true},
    };
    // An unknown code cannot be skipped, since nothing in the item tells its length, so it fails
    // with the same message as data that end early. In the cut case the second record has 8 of its
    // 20 bytes, and even the end code's 4 do not complete it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes block = Version1Header();
        // A sound item comes first in each case, so there is a record in the container when the
        // failure happens. A failed read does not roll back what it has added.
        block.Raw(LegacyItem(110, 1, LegacySection(5, 6).I32(1)).Get()).Raw(c.items.Get());
        if (c.end) block.U32(255);
        VDataBlock data;
        MakeDataBlock(data, block.Get());
        VAprinfo a(1);
        EXPECT_FALSE(a.LoadFromBlock(data, kLegacyRide));
        EXPECT_FALSE(a.IsLoaded());
        EXPECT_EQ(a.message, L"Неожиданный конец блока");
        EXPECT_EQ(a.bridgeList.Size(), 1u);  // appended before, stays
    }

    VDataBlock shortHeader;
    // The header is 256 bytes long, so 200 end inside it, before any item is reached.
    MakeDataBlock(shortHeader, Version1Header().Get().substr(0, 200));
    VAprinfo a(1);
    EXPECT_FALSE(a.LoadFromBlock(shortHeader, kLegacyRide));
    EXPECT_EQ(a.message, L"Неожиданный конец блока");
}

TEST(AprinfoLegacyLoad, NormalisedTwiceIsNormalisedOnce) {
    // Kilometres are included because some completions depend on them: without any, wobRightList
    // stays empty in the test above. The curve gives normalisation more to work on.
    Bytes items = LegacyItem(100, 2,
                       Bytes()
                           .Zeros(4)
                           .Raw(LegacySection(10000, 11000).I32(10).I32(1000).Get())
                           .Raw(LegacySection(11000, 12000).I32(11).I32(1000).Get()));
    items.Raw(LegacyItem(109, 1, CurvePair(true, {0, 100, 100, 0}, {0, 60, 80, 0})).Get());
    VAprinfo a(1);
    ASSERT_TRUE(LoadLegacy(a, items));
    VAprinfo again = a;
    // Loading a binary block has already normalised the container once, as the pickets in kmList
    // show. A second run must not add records or shift values again.
    again.Normalize();
    EXPECT_EQ(Describe(again), Describe(a));
}

}  // namespace
