// The kind loaders of the KVL-P table conversion: what each writes of its
// rows, and how a file's rows merge into the way's current period.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "common/dbsupport.h"
#include "implib/kvlpconvertfixture.h"

using namespace implibtest;

namespace {

using Table = std::vector<std::vector<std::wstring>>;

// PUTGL_ID ties a source row to a way. SetUp registers 100 as way 1 of direction 30320, which is
// why the log messages below speak of "30320 - 1".
const PackageRow kWay = {{"PUTGL_ID", "100"}};

// A row of the way with the attributes.
PackageRow OfWay(const PackageRow& attributes) { return Merged(kWay, attributes); }

// The stretch runs from metre 0 to metre 500 of one kilometre, so "2" gives 2 km 0 m to 2 km 500
// m. The values are merged in last, and the tests add the columns of the kind under test through
// them.
PackageRow SpeedStretch(const char* startKm, const PackageRow& values = {}) {
    return Merged(OfWay({{"KMN", startKm}, {"MN", "0"}, {"KMK", startKm}, {"MK", "500"}}), values);
}

// Two ways of one direction are set up, so a test can tell what a conversion does to the way it
// has rows for from what it does to the other one.
class KvlpConvertLoaders : public KvlpConvertTest {
protected:
    void SetUp() override {
        KvlpConvertTest::SetUp();
        // The ways have to be on file before a kind is converted, because the rows of the other
        // files refer to them by PUTGL_ID. Way 200 also makes messages logged per way appear
        // twice, as the missing plan file shows.
        WriteMainWays({{"100", "30320", "1", "Москва - Тверь"}, {"200", "30320", "2", "Москва - Тверь"}});
    }

    // Converts one kind twice: the second run must keep every id of the
    // table. The rows of the query after the first.
    Table ConvertTwice(size_t kind, const std::wstring& table, const std::wstring& query) {
        // The rows are read after the first run and the ids are compared around the second. A
        // loader that deleted and reinserted equal rows would leave the same values but new ids,
        // so comparing values would not notice it. The check is an EXPECT, so the caller still
        // gets the rows to compare. A query that returns several rows needs its own order by.
        Convert({kind});
        const Table rows = Rows(query);
        const auto ids = Column(L"select ID from " + table + L" order by ID");
        Convert({kind});
        EXPECT_EQ(Column(L"select ID from " + table + L" order by ID"), ids) << "ids kept on a second run";
        return rows;
    }
};

}  // namespace

// All cases run on one database. A case that reuses a table relies on the merge deleting the row
// of the case before it, which is why the queries have no where clause and still expect one row.
TEST_F(KvlpConvertLoaders, StoredValuesOfEachKind) {
    // The cases fix the value mappings. GOD 1 gives the sleeper type "ЖБ (до 96)", while 1996 or
    // no GOD gives "ЖБ". NORMA 1524 becomes id 2 and the unmatched 1999 becomes NULL. ID_NIT -1, 0
    // and 1 become 1, 2 and 3, and a missing ID_NIT counts as 0. A kilometre with L 1080 is stored
    // with metres 0 to 1080. A missing speed, deviation or width is stored as NULL, which Rows
    // returns as the text "NULL".
    const struct {
        size_t kind;
        const char* file;
        PackageRow row;
        const wchar_t* table;
        const wchar_t* query;
        Table expected;
    } cases[] = {
        {3, "kv_vus.xml", SpeedStretch("1", {{"VPASS", "80"}, {"VGR", "70"}, {"VPOR", "60"}}), L"APR_SPEED",
         L"select start_km, start_m, end_km, end_m, speed1, speed2, speed3 from APR_SPEED",
         {{L"1", L"0", L"1", L"500", L"80", L"70", L"60"}}},
        {3, "kv_vus.xml", SpeedStretch("1", {{"VPASS", "80"}, {"VGR", "70"}}), L"APR_SPEED",
         L"select speed1, speed2, speed3 from APR_SPEED", {{L"80", L"70", L"NULL"}}},
        {4, "kv_gb.xml", SpeedStretch("1", {{"GOD", "1"}}), L"APR_CROSSTIE",
         L"select t.name from APR_CROSSTIE c join ENU_CROSSTIE_TYPE t on t.id = c.enu_crosstie_type_id",
         {{L"ЖБ (до 96)"}}},
        {4, "kv_gb.xml", SpeedStretch("1", {{"GOD", "1996"}}), L"APR_CROSSTIE",
         L"select t.name from APR_CROSSTIE c join ENU_CROSSTIE_TYPE t on t.id = c.enu_crosstie_type_id", {{L"ЖБ"}}},
        {4, "kv_gb.xml", SpeedStretch("1"), L"APR_CROSSTIE",
         L"select t.name from APR_CROSSTIE c join ENU_CROSSTIE_TYPE t on t.id = c.enu_crosstie_type_id", {{L"ЖБ"}}},
        {5, "kv_ku.xml", SpeedStretch("1", {{"MO_S", "1520.5"}, {"MO_U", "-2.25"}, {"SKO_S", "1.5"}}),
         L"APR_CHECK_SECTIONS",
         L"select cast(avg_width as varchar(20)), avg_level, sko_width, sko_level from APR_CHECK_SECTIONS",
         {{L"1520.50", L"-2.25", L"1.50", L"NULL"}}},
        {6, "kv_ups.xml", OfWay({{"KMN", "3"}, {"MN", "100"}, {"KMK", "3"}, {"MK", "125"}}), L"APR_CHAM_JOINT",
         L"select start_km, start_m, end_km, end_m from APR_CHAM_JOINT", {{L"3", L"100", L"3", L"125"}}},
        {10, "kv_nsk.xml", SpeedStretch("1", {{"NORMA", "1524"}}), L"APR_NORMA_WIDTH",
         L"select enu_norma_width_id from APR_NORMA_WIDTH", {{L"2"}}},
        {10, "kv_nsk.xml", SpeedStretch("1", {{"NORMA", "1999"}}), L"APR_NORMA_WIDTH",
         L"select enu_norma_width_id from APR_NORMA_WIDTH", {{L"NULL"}}},
        {11, "kv_uvn.xml", SpeedStretch("1", {{"ID_NIT", "-1"}}), L"APR_NORMA_LEVEL",
         L"select enu_norma_level_id from APR_NORMA_LEVEL", {{L"1"}}},
        {11, "kv_uvn.xml", SpeedStretch("1", {{"ID_NIT", "1"}}), L"APR_NORMA_LEVEL",
         L"select enu_norma_level_id from APR_NORMA_LEVEL", {{L"3"}}},
        {11, "kv_uvn.xml", SpeedStretch("1", {{"ID_NIT", "0"}}), L"APR_NORMA_LEVEL",
         L"select enu_norma_level_id from APR_NORMA_LEVEL", {{L"2"}}},
        {11, "kv_uvn.xml", SpeedStretch("1"), L"APR_NORMA_LEVEL", L"select enu_norma_level_id from APR_NORMA_LEVEL",
         {{L"2"}}},
        {12, "kv_ril.xml", SpeedStretch("1"), L"APR_STRAIGHT_SIDE", L"select enu_side_id from APR_STRAIGHT_SIDE", {{L"-1"}}},
        {0, "kv_kmnest.xml", OfWay({{"KM", "125"}, {"L", "1080"}}), L"TPL_NST_KM",
         L"select km, len, start_m, end_m from TPL_NST_KM", {{L"125", L"1080", L"0", L"1080"}}},
        {2, "kv_p_kriv.xml",
         OfWay({{"BOOL_KRIV", "-1"}, {"KMN", "20"}, {"MN", "0"}, {"KMK", "21"}, {"MK", "0"}, {"L1", "50"},
                {"L2", "60.5"}, {"R", "600"}, {"IZNOS", "0.1"}}),
         L"APR_ZLINE_PLAN", L"select enu_side_id, crv_len_2, radius, wear, width from APR_ZLINE_PLAN",
         {{L"-1", L"60.5", L"600", L"0.1", L"NULL"}}},
    };
    for (const auto& c : cases) {
        // The inner parentheses are needed: they make a std::string of the blank and the row
        // first, since two C strings cannot be added.
        SCOPED_TRACE(c.file + (" " + testing::PrintToString(c.row)));
        WriteRowset(c.file, {c.row});
        EXPECT_EQ(ConvertTwice(c.kind, c.table, c.query), c.expected);
    }
}

// Switch codes are translated in pairs here: H_ID_OTB 1 with H_ID_POSH 0 gives side 0 and
// direction -1, 2 with 2 gives -1 and 1, and 3 with 1 gives 1 and -1. The mark is looked up by its
// text, with "Гр.пути" stored as "Обрыв", and a text without a match leaves the mark NULL but
// still stores the switch.
TEST_F(KvlpConvertLoaders, SwitchesMappedAndMatched) {
    const struct {
        PackageRow row;
        Table expected;  // side, direction, mark, number
    } cases[] = {
        {{{"H_ID_OTB", "1"}, {"H_ID_POSH", "0"}, {"TYPE", "1/11"}, {"NOM", "5"}}, {{L"0", L"-1", L"1/11", L"5"}}},
        {{{"H_ID_OTB", "2"}, {"H_ID_POSH", "2"}, {"TYPE", "Гр.пути"}, {"NOM", "O'1"}},
         {{L"-1", L"1", L"Обрыв", L"O'1"}}},
        {{{"H_ID_OTB", "3"}, {"H_ID_POSH", "1"}, {"TYPE", "Неведомая"}}, {{L"1", L"-1", L"NULL", L"NULL"}}},
        // Texts of the file are data, whatever they look like.
        {{{"H_ID_OTB", "1"}, {"H_ID_POSH", "0"}, {"TYPE", "x') or ('1'='1"}, {"NOM", "?'); delete from TPL_SWITCH; --"}},
         {{L"0", L"-1", L"NULL", L"?'); delete from TPL_SWITCH; --"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.row));
        // The position stays at 12 km 300 m in all cases, so consecutive cases differ only in the
        // attributes under test, and the row of the previous case has to be replaced rather than
        // joined by a second one.
        WriteRowset("kv_str.xml", {Merged(OfWay({{"KM", "12"}, {"M", "300"}}), c.row)});
        // The left join keeps a switch whose mark is NULL in the result; an inner join would drop
        // it and hide the unknown mark cases. The coalesce calls turn a missing mark or number
        // into the text that the expected tables use.
        EXPECT_EQ(ConvertTwice(1, L"TPL_SWITCH",
                               L"select s.enu_side_id, s.enu_switch_dir_id, coalesce(m.mark, 'NULL'), "
                               L"coalesce(s.num, 'NULL') from TPL_SWITCH s left join ENU_CROSS_MARK m on m.id = "
                               L"s.enu_cross_mark_id where s.enu_point_object_type_id = 100"),
                  c.expected);
    }
}

// The merge works row by row: a row whose values all match is kept with its id, and a row with one
// different value is deleted and inserted anew.
TEST_F(KvlpConvertLoaders, OneChangedValueReplacesOneRow) {
    // The freight speed goes into VGR of the second kilometre alone and is read back as speed2.
    auto speeds = [](const char* freight) {
        return std::vector<PackageRow>{SpeedStretch("1", {{"VPASS", "80"}, {"VGR", "70"}, {"VPOR", "60"}}),
                                       SpeedStretch("2", {{"VPASS", "80"}, {"VGR", freight}, {"VPOR", "60"}}),
                                       SpeedStretch("3", {{"VPASS", "80"}, {"VGR", "70"}, {"VPOR", "60"}})};
    };
    WriteRowset("kv_vus.xml", speeds("70"));
    Convert({3});
    const auto before = Column(L"select ID from APR_SPEED order by start_km");
    // This has to be an ASSERT, as the elements are indexed below and a shorter result would be
    // read out of bounds.
    ASSERT_EQ(before.size(), 3u);

    WriteRowset("kv_vus.xml", speeds("50"));
    Convert({3});
    const Table after = Rows(L"select ID, speed2 from APR_SPEED order by start_km");
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0][0], before[0]);
    // A new id shows that the changed row was replaced. An update in place would have kept the id
    // and failed here.
    EXPECT_NE(after[1][0], before[1]);
    EXPECT_EQ(after[1][1], L"50");
    EXPECT_EQ(after[2][0], before[2]);
}

TEST_F(KvlpConvertLoaders, FilesWithoutRowsOrWithoutRowsOfTheWay) {
    // Both ways have a row for the same stretch. They do not collide, because rows are merged
    // within the period of their own way, so two rows are stored.
    WriteRowset("kv_vus.xml", {SpeedStretch("1", {{"VPASS", "80"}}),
                               Merged(SpeedStretch("1", {{"VPASS", "90"}}), {{"PUTGL_ID", "200"}})});
    Convert({3});
    const auto ids = Column(L"select ID from APR_SPEED order by ID");
    // Besides guarding the index used below, the count shows that both ways were loaded. With the
    // ids in ascending order, ids[1] is taken to be the row of way 200, which rests on way 100
    // being converted first.
    ASSERT_EQ(ids.size(), 2u);

    // A file without rows leaves the table alone.
    WriteRowset("kv_vus.xml", {});
    Convert({3});
    EXPECT_EQ(Column(L"select ID from APR_SPEED order by ID"), ids);

    // Rows only of another way empty this way's period.
    WriteRowset("kv_vus.xml", {Merged(SpeedStretch("1", {{"VPASS", "90"}}), {{"PUTGL_ID", "200"}})});
    Convert({3});
    // The join goes from the row through its period to the way. The surviving row has its old id,
    // so the row of way 200 was matched and kept while that of way 100 was deleted.
    EXPECT_EQ(Column(L"select s.ID from APR_SPEED s join APR_SPEED_PERIOD p on p.id = s.apr_speed_period_id join "
                     L"ADM_WAY w on w.id = p.adm_way_id order by w.code"),
              std::vector<std::wstring>{ids[1]});
}

// One unreadable value must not cost stored data: the good rows of the file are still merged, but
// the delete step is skipped for that way, since the loader cannot know which stored row the bad
// one stood for.
TEST_F(KvlpConvertLoaders, ABadValueKeepsTheTableAndTheRunGoesOn) {
    WriteRowset("kv_vus.xml", {SpeedStretch("1", {{"VPASS", "80"}}), SpeedStretch("2", {{"VPASS", "80"}})});
    WriteRowset("kv_gb.xml", {SpeedStretch("1", {{"GOD", "1"}})});
    // Kind 4 is left out of this first run although its file is already written, so that the
    // crosstie row found at the end can only come from the run with the error.
    Convert({3});
    const auto stored = Column(L"select ID from APR_SPEED order by start_km");

    // The second row's speed is not a number, the third row is new.
    WriteRowset("kv_vus.xml",
                {SpeedStretch("1", {{"VPASS", "80"}}), SpeedStretch("2", {{"VPASS", "8O"}}), SpeedStretch("3", {{"VPASS", "80"}})});
    // The capture starts after the first conversion, so the exact comparison of log lines below
    // covers the second run alone.
    dbtest::LogCapture log;
    Convert({3, 4});
    // Kilometre 2 is still there with its old speed although its file row was unreadable, and the
    // new kilometre 3 was inserted in spite of the error before it.
    EXPECT_EQ(Rows(L"select start_km, speed1 from APR_SPEED order by start_km"),
              (Table{{L"1", L"80"}, {L"2", L"80"}, {L"3", L"80"}}));
    // The condition on start_km leaves out the new row, so the ids can be compared with those
    // stored before.
    EXPECT_EQ(Column(L"select ID from APR_SPEED where start_km < 3 order by start_km"), stored);
    // The order matters: first the bad value with its file and way, then the notice that the
    // delete was skipped. Nothing is logged for way 200, which has no rows in the file.
    EXPECT_EQ(log.Lines(1),
              (std::vector<std::wstring>{
                  L"Ошибочное значение в БД КВЛ-П: VPASS=\"8O\"; файл kv_vus.xml; путь 30320 - 1.",
                  L"Строки APR_SPEED пути 30320 - 1, которых нет в файле, не удалены: не все строки файла "
                  L"сопоставлены с БД."}));
    EXPECT_EQ(Value(L"select count(*) from APR_CROSSTIE"), L"1") << "the next kind ran";
}

// Kind 0 reads two files into one table. A kilometre from the lengths file gets its length and
// metres 0 to that length; one from the file of missing kilometres gets length 0 and NULL metres.
TEST_F(KvlpConvertLoaders, KilometresOfBothFiles) {
    WriteRowset("kv_kmnest.xml", {OfWay({{"KM", "125"}, {"L", "1080"}})});
    WriteRowset("kv_nesykm.xml", {OfWay({{"KM", "7"}})});
    EXPECT_EQ(ConvertTwice(0, L"TPL_NST_KM", L"select km, len, start_m, end_m from TPL_NST_KM order by km"),
              (Table{{L"7", L"0", L"NULL", L"NULL"}, {L"125", L"1080", L"0", L"1080"}}));

    // A stored kilometre with other metres is kept: only km and len compare.
    Exec(L"update TPL_NST_KM set start_m = 5 where km = 125");
    const auto ids = Column(L"select ID from TPL_NST_KM order by km");
    Convert({0});
    // The changed start_m does not make kilometre 125 a different row, so it keeps its id.
    EXPECT_EQ(Column(L"select ID from TPL_NST_KM order by km"), ids);

    // Without missing kilometres, whether the file is absent or has no rows,
    // the lengths are merged and the missing kilometre goes.
    for (bool present : {false, true}) {
        SCOPED_TRACE(present);
        // The first pass deletes the file that still lists kilometre 7, so that kilometre has to
        // go. The second pass writes an empty one and checks that the result stays the same.
        if (present)
            WriteRowset("kv_nesykm.xml", {});
        else
            std::remove(files_.File("kv_nesykm.xml").c_str());
        WriteRowset("kv_kmnest.xml", {OfWay({{"KM", "126"}, {"L", "990"}})});
        Convert({0});
        // Kilometre 125 is gone as well, because the lengths file now names 126 instead.
        EXPECT_EQ(Rows(L"select km, len from TPL_NST_KM"), (Table{{L"126", L"990"}}));
    }

    // Lengths without rows change nothing.
    WriteRowset("kv_kmnest.xml", {});
    WriteRowset("kv_nesykm.xml", {OfWay({{"KM", "8"}})});
    // The lengths file decides whether the kind runs at all: without rows in it, kilometre 8 from
    // the other file is not added and 126 is not deleted.
    Convert({0});
    EXPECT_EQ(Rows(L"select km, len from TPL_NST_KM"), (Table{{L"126", L"990"}}));
}

// Kind 2 reads the plan file first, and an absent plan file is treated differently from an empty
// one: absent lets the level file through, empty stops the kind.
TEST_F(KvlpConvertLoaders, CurveFilesPlanFirst) {
    const PackageRow plan = OfWay({{"BOOL_KRIV", "1"}, {"KMN", "20"}, {"MN", "0"}, {"KMK", "21"}, {"MK", "0"},
                                   {"L1", "50"}, {"L2", "60"}, {"R", "600"}, {"IZNOS", "0"}, {"SHIR", "1520"}});
    const PackageRow level = OfWay({{"KMN", "20"}, {"MN", "0"}, {"KMK", "21"}, {"MK", "0"}, {"LU1", "50"},
                                    {"LU2", "60"}, {"VOZV", "120"}});
    // A missing plan file is logged; the level file is still merged.
    WriteRowset("kv_u_kriv.xml", {level});
    {
        // The block ends the capture before the later conversions, which are not checked for
        // messages.
        dbtest::LogCapture log;
        Convert({2});
        const std::wstring missing = L"Не найден файл " + files_.WPath("kv_p_kriv.xml");
        // The same line is expected twice because the file is looked for again for each of the two
        // ways.
        EXPECT_EQ(log.Lines(1), (std::vector<std::wstring>{missing, missing})) << "once a way";
    }
    EXPECT_EQ(Value(L"select count(*) from APR_ZLINE_LEVEL"), L"1");

    // A plan file without rows ends the kind before the level file.
    WriteRowset("kv_p_kriv.xml", {});
    WriteRowset("kv_u_kriv.xml", {Merged(level, {{"VOZV", "100"}})});
    Convert({2});
    // The level file already says 100, so the stored 120 proves that it was not merged.
    EXPECT_EQ(Rows(L"select lvl from APR_ZLINE_LEVEL"), (Table{{L"120"}}));

    WriteRowset("kv_p_kriv.xml", {plan});
    Convert({2});
    // The level file is unchanged since the last step. A plan file with a row is enough for its
    // value 100 to replace 120, and the subquery shows in the same row that the plan was stored
    // too.
    EXPECT_EQ(Rows(L"select (select count(*) from APR_ZLINE_PLAN), lvl from APR_ZLINE_LEVEL"), (Table{{L"1", L"100"}}));
}

// The loader itself writes side -1 for this kind, so a stored row with another side shows whether
// the delete is narrowed to that value.
TEST_F(KvlpConvertLoaders, LeftRailDeleteCoversTheWholePeriod) {
    WriteRowset("kv_ril.xml", {SpeedStretch("1")});
    Convert({12});
    Exec(L"insert into APR_STRAIGHT_SIDE(apr_straight_side_period_id, start_km, start_m, end_km, end_m, enu_side_id) "
         L"select apr_straight_side_period_id, 7, 0, 8, 0, 1 from APR_STRAIGHT_SIDE");
    // The row added above shares the period of the loaded one but has side 1 and no counterpart in
    // the file, so this run has to delete it.
    Convert({12});
    EXPECT_EQ(Rows(L"select start_km, enu_side_id from APR_STRAIGHT_SIDE"), (Table{{L"1", L"-1"}}));
}

// A section's bounds are the lowest and highest switch positions of the station, taken over the
// switches of both ways, while its axis comes from kv_stankm.xml. The two files meet on the
// station's codes, and the database station is found by name.
TEST_F(KvlpConvertLoaders, StationBoundsFromTheSwitchesOfEveryWay) {
    Exec(L"insert into ADM_ROAD(code, name) values('17', 'Октябрьская')");
    // The doubled apostrophe is the SQL escape, as the names are pasted into a statement; the
    // stored name has one. Two stations share the name "Двойная", so that a lookup by name finds
    // no single match.
    const std::pair<const wchar_t*, const wchar_t*> stations[] = {
        {L"1", L"Ромашково"}, {L"2", L"Святая О''Хара"}, {L"3", L"Двойная"}, {L"4", L"Двойная"}};
    for (const auto& [code, name] : stations)
        Exec(std::wstring(L"insert into ADM_STATION(adm_road_id, code, name) select id, '") + code + L"', '" + name +
             L"' from ADM_ROAD where code = '17'");
    // Station 5 has an axis here but no entry in the name file below, and no section is expected
    // for it.
    WriteRowset("kv_stankm.xml", {OfWay({{"ST_KOD", "1"}, {"STAN_ID", "S1"}, {"KM", "12"}, {"M", "800"}}),
                                  OfWay({{"ST_KOD", "2"}, {"STAN_ID", "S2"}, {"KM", "20"}, {"M", "0"}}),
                                  OfWay({{"ST_KOD", "3"}, {"STAN_ID", "S3"}, {"KM", "30"}, {"M", "0"}}),
                                  OfWay({{"ST_KOD", "4"}, {"STAN_ID", "S4"}, {"KM", "40"}, {"M", "0"}}),
                                  OfWay({{"ST_KOD", "5"}, {"STAN_ID", "S5"}, {"KM", "50"}, {"M", "0"}})});
    // Station code 4 carries the name of station 1, so its lookup succeeds and the failure moves
    // on to its bounds, for which it has no usable switch.
    WriteRowset("kv_stan.xml", {{{"ST_KOD", "1"}, {"STAN_ID", "S1"}, {"NAME", "Ромашково"}},
                                {{"ST_KOD", "2"}, {"STAN_ID", "S2"}, {"NAME", "Святая О'Хара"}},
                                {{"ST_KOD", "3"}, {"STAN_ID", "S3"}, {"NAME", "Двойная"}},
                                {{"ST_KOD", "4"}, {"STAN_ID", "S4"}, {"NAME", "Ромашково"}}});
    // For S1 the readable positions are 12 km 950 m, 12 km 300 m and 13 km 40 m, giving bounds
    // 12.300 to 13.040; the lower one comes from way 200. The unreadable "4a" is skipped without
    // spoiling the rest. For S2 the later row 19 km 900 m is the lower bound, so kilometres are
    // compared before metres and file order does not count.
    WriteRowset("kv_str.xml",
                {{{"PUTGL_ID", "100"}, {"STAN_ID", "S1"}, {"KM", "12"}, {"M", "950"}},
                 {{"PUTGL_ID", "200"}, {"STAN_ID", "S1"}, {"KM", "12"}, {"M", "300"}},
                 {{"PUTGL_ID", "100"}, {"STAN_ID", "S1"}, {"KM", "13"}, {"M", "40"}},
                 {{"PUTGL_ID", "100"}, {"STAN_ID", "S1"}, {"KM", "12"}, {"M", "4a"}},
                 {{"PUTGL_ID", "100"}, {"STAN_ID", "S2"}, {"KM", "20"}, {"M", "100"}},
                 {{"PUTGL_ID", "100"}, {"STAN_ID", "S2"}, {"KM", "19"}, {"M", "900"}},
                 {{"PUTGL_ID", "100"}, {"STAN_ID", "S3"}, {"KM", "30"}, {"M", "1"}},
                 {{"PUTGL_ID", "100"}, {"STAN_ID", "S4"}, {"KM", "x"}, {"M", "1"}}});
    dbtest::LogCapture log;
    EXPECT_EQ(ConvertTwice(7, L"TPL_STATION_SECTION",
                           L"select a.name, s.start_km, s.start_m, s.end_km, s.end_m, s.axis_km, s.axis_m, "
                           L"s.enu_point_object_type_id from TPL_STATION_SECTION s join ADM_STATION a on a.id = "
                           L"s.adm_station_id order by s.start_km"),
              (Table{{L"Ромашково", L"12", L"300", L"13", L"40", L"12", L"800", L"35"},
                     {L"Святая О'Хара", L"19", L"900", L"20", L"100", L"20", L"0", L"35"}}));
    // The capture spans both runs of ConvertTwice, so messages may occur more than once. The loop
    // therefore looks for each expected line instead of comparing the whole list.
    const std::vector<std::wstring> errors = log.Lines(1);
    for (const wchar_t* expected :
         {L"Ошибочная координата в БД КВЛ-П: km=\"12\"; m=\"4a\"; st_kod=\"1\".",
          L"Станция \"Двойная\" на направлении \"30320 - 1\" не существует в БД ЗЕМТ-7.",
          L"Ошибочная координата в БД КВЛ-П: km=\"x\"; m=\"1\"; st_kod=\"4\".",
          L"Не удалось определить границы станции \"Ромашково\": нет стрелок в БД КВЛ-П."})
        EXPECT_NE(std::find(errors.begin(), errors.end(), std::wstring(expected)), errors.end()) << expected;

    // A station whose axis is not a number keeps the stored sections.
    WriteRowset("kv_stankm.xml", {OfWay({{"ST_KOD", "1"}, {"STAN_ID", "S1"}, {"KM", "12"}, {"M", "8OO"}})});
    // The metres are written with the letter O. As with other unreadable rows, the delete is
    // skipped, so both sections stay, including the one of station 2, which the file no longer
    // names.
    Convert({7});
    EXPECT_EQ(Value(L"select count(*) from TPL_STATION_SECTION"), L"2");
    // Without stations of the way every section of the period goes.
    WriteRowset("kv_stankm.xml", {Merged(OfWay({{"ST_KOD", "1"}, {"STAN_ID", "S1"}, {"KM", "12"}, {"M", "800"}}),
                                         {{"PUTGL_ID", "200"}})});
    Convert({7});
    // The way is read instead of the station: the section left belongs to way 2, for which the
    // file has a row, and both sections of way 1 are gone.
    EXPECT_EQ(Rows(L"select d.code || ' - ' || w.code from TPL_STATION_SECTION s join TPL_STATION_SECTION_PERIOD p "
                   L"on p.id = s.tpl_station_section_period_id join ADM_WAY w on w.id = p.adm_way_id join "
                   L"ADM_DIRECTION d on d.id = w.adm_direction_id"),
              (Table{{L"30320 - 2"}}));
}

// The machine type of a test run is found in two steps: H_ID_VPRED points to a KOD_PREDUPR in the
// reference file, and the number in its Small_Naim gives the type.
TEST_F(KvlpConvertLoaders, TestRunsWithMachineTypesAndDates) {
    // Blanks around the name and letter case do not matter, so " Обкатка 2 " gives 2 and "ОБКАТКА
    // 4" gives 4. A name without a number, or with 5, gives no type.
    WriteRowset("kv_predupr_spr.xml", {{{"KOD_PREDUPR", "5"}, {"Small_Naim", " Обкатка 2 "}},
                                       {{"KOD_PREDUPR", "6"}, {"Small_Naim", "ОБКАТКА 4"}},
                                       {{"KOD_PREDUPR", "7"}, {"Small_Naim", "обкатка"}},
                                       {{"KOD_PREDUPR", "8"}, {"Small_Naim", "обкатка 5"}}});
    // The default start date has a time part and the end date has none, so both forms are read in
    // one row.
    const auto run = [](const char* kind, const char* km, const char* start = "2023-05-01T00:00:00") {
        return OfWay({{"H_ID_VPRED", kind}, {"KMN", km}, {"MN", "0"}, {"KMK", km}, {"MK", "900"}, {"DATE_ND", start},
                      {"DATE_KD", "2023-06-01"}, {"V", "40"}});
    };
    // Code 9 is missing from the reference file. Its run is still expected in the table, without a
    // machine type.
    WriteRowset("kv_pko.xml", {run("5", "1"), run("6", "2"), run("7", "3"), run("8", "4"), run("9", "5")});
    // The coalesce shows a missing machine type as 0, and the casts reduce the dates to their ten
    // characters of year, month and day.
    EXPECT_EQ(ConvertTwice(8, L"APR_TESTRUN",
                           L"select coalesce(enu_machine_type_id, 0), start_km, cast(start_date as varchar(10)), "
                           L"cast(end_date as varchar(10)), speed1 from "
                           L"APR_TESTRUN order by start_km"),
              (Table{{L"2", L"1", L"2023-05-01", L"2023-06-01", L"40"},
                     {L"4", L"2", L"2023-05-01", L"2023-06-01", L"40"},
                     {L"0", L"3", L"2023-05-01", L"2023-06-01", L"40"},
                     {L"0", L"4", L"2023-05-01", L"2023-06-01", L"40"},
                     {L"0", L"5", L"2023-05-01", L"2023-06-01", L"40"}}));

    // An unreadable date is a row error: the way's stored runs stay.
    WriteRowset("kv_pko.xml", {run("5", "1", "01.05.2023")});
    dbtest::LogCapture log;
    Convert({8});
    EXPECT_EQ(Value(L"select count(*) from APR_TESTRUN"), L"5");
    // The check for an empty log must stop the test, because the next line takes the first
    // element.
    ASSERT_FALSE(log.Lines(1).empty());
    EXPECT_EQ(log.Lines(1)[0],
              L"Ошибочное значение в БД КВЛ-П: DATE_ND=\"01.05.2023\"; файл kv_pko.xml; путь 30320 - 1.");

    // The delete covers every date of the way.
    WriteRowset("kv_pko.xml", {run("5", "1", "2020-01-01")});
    Convert({8});
    // The stored runs all started in 2023 and the file now holds one from 2020. Had the delete
    // been limited to the dates in the file, the old runs would still be here.
    EXPECT_EQ(Rows(L"select start_km, cast(start_date as varchar(10)) from APR_TESTRUN"), (Table{{L"1", L"2020-01-01"}}));
}

// Positions are counted as km * 1000 + m. From 10 km 900 m to 11 km 100 m is 10900 to 11100, so
// the middle is 11000, stored as 11 km 0 m with length 200. A half metre is dropped: 5300 to 5301
// gives 5 km 300 m. Metres above 999 carry over, so 3 km 1200 m to 3 km 1400 m has its middle at 4
// km 300 m. A reversed range keeps a negative length, here -400. Tunnels are stored with their own
// ends instead of a middle.
TEST_F(KvlpConvertLoaders, BridgesAndCrossingsByTheirMiddlePoints) {
    const struct {
        const char* type;
        PackageRow range;
        const wchar_t* query;
        Table expected;
    } cases[] = {
        {"балластный", {{"KMN", "10"}, {"MN", "900"}, {"KMK", "11"}, {"MK", "100"}},
         L"select axis_km, axis_m, brlength, enu_point_object_type_id, enu_bridge_type_id, name from "
         L"BLD_BRIDGE_SECTION",
         {{L"11", L"0", L"200", L"37", L"1", L""}}},
        {"б/б", {{"KMN", "5"}, {"MN", "300"}, {"KMK", "5"}, {"MK", "301"}},
         L"select axis_km, axis_m, brlength from BLD_BRIDGE_SECTION", {{L"5", L"300", L"1"}}},
        {"безбалластный", {{"KMN", "3"}, {"MN", "1200"}, {"KMK", "3"}, {"MK", "1400"}},
         L"select axis_km, axis_m, brlength from BLD_BRIDGE_SECTION", {{L"4", L"300", L"200"}}},
        {"б", {{"KMN", "5"}, {"MN", "500"}, {"KMK", "5"}, {"MK", "100"}},
         L"select axis_km, axis_m, brlength from BLD_BRIDGE_SECTION", {{L"5", L"300", L"-400"}}},
        {"переезд", {{"KMN", "7"}, {"MN", "999"}, {"KMK", "8"}, {"MK", "1"}},
         L"select km, m, len, enu_side_id, enu_point_object_type_id from APR_CROSSINGS",
         {{L"8", L"0", L"2", L"0", L"41"}}},
        {"тоннель", {{"KMN", "30"}, {"MN", "0"}, {"KMK", "31"}, {"MK", "0"}},
         L"select start_km, start_m, end_km, end_m, enu_point_object_type_id from BLD_TUNNEL_SECTION",
         {{L"30", L"0", L"31", L"0", L"35"}}},
        {"туннель", {{"KMN", "30"}, {"MN", "0"}, {"KMK", "31"}, {"MK", "0"}},
         L"select start_km from BLD_TUNNEL_SECTION", {{L"30"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        WriteRowset("kv_most.xml", {Merged(OfWay({{"TYPE", c.type}}), c.range)});
        Convert({9});
        // The bridge cases share one table, so a single row in the result also means that the
        // previous bridge was deleted.
        EXPECT_EQ(Rows(c.query), c.expected);
    }
}

// One file feeds three tables, and a row error holds back the delete in the table it belongs to,
// not in the other two.
TEST_F(KvlpConvertLoaders, StructureRowsOfOtherTypesOrBadValues) {
    const PackageRow range = {{"KMN", "10"}, {"MN", "0"}, {"KMK", "10"}, {"MK", "100"}};
    // Stores a bridge and a crossing over the same range, so that the next file can show one being
    // kept and the other deleted.
    WriteRowset("kv_most.xml", {Merged(OfWay({{"TYPE", "б"}}), range), Merged(OfWay({{"TYPE", "переезд"}}), range)});
    Convert({9});
    const auto bridges = Column(L"select ID from BLD_BRIDGE_SECTION");

    // Other letter case and an empty type are not structures, each named; a
    // bridge without its end is a row error that keeps the stored bridges;
    // the tunnel and the crossing are merged all the same.
    WriteRowset("kv_most.xml", {Merged(OfWay({{"TYPE", "Б"}}), range), Merged(OfWay({{"TYPE", ""}}), range),
                                OfWay({{"TYPE", "б"}, {"KMN", "11"}, {"MN", "0"}, {"KMK", "11"}}),
                                Merged(OfWay({{"TYPE", "тоннель"}}), range)});
    dbtest::LogCapture log;
    Convert({9});
    const auto errors = log.Lines(1);
    // Each message must occur exactly once, so an unknown type is reported a single time although
    // the rows are sorted out for three tables.
    for (const wchar_t* type : {L"Б", L""})
        EXPECT_EQ(std::count(errors.begin(), errors.end(),
                             L"Неизвестный тип сооружения в БД КВЛ-П: TYPE=\"" + std::wstring(type) +
                                 L"\"; файл kv_most.xml; путь 30320 - 1."),
                  1)
            << testing::PrintToString(errors);
    EXPECT_EQ(Column(L"select ID from BLD_BRIDGE_SECTION"), bridges);
    // The crossing is no longer in the file and its table had no row error, so it was deleted even
    // though the bridges were kept.
    EXPECT_EQ(Value(L"select count(*) from APR_CROSSINGS"), L"0");
    EXPECT_EQ(Value(L"select count(*) from BLD_TUNNEL_SECTION"), L"1");
}
