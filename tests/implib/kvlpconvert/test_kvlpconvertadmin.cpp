// The KVL-P administrative structure load: a road's units from kv_podr.xml
// and the sections of its ПДБ units on the main ways of kv_putgl.xml.
#include <gtest/gtest.h>

#include "baselib/exceptions.h"
#include "common/dbsupport.h"
#include "implib/kvlpconvert/kvlpconvertadmin.h"
#include "implib/kvlpconvertfixture.h"
#include "implib/progresslog.h"

using namespace implibtest;

namespace {

using Table = std::vector<std::vector<std::wstring>>;

// One row of kv_podr.xml with default codes that the given values override. As the load below
// shows, type 1 makes a unit with code MEX, type 4 names the ПД with code NPD, and type 3 gives a
// section of the ПДБ with code NPDB. NPCH 5 is the distance that SetUp creates.
PackageRow ConvertedUnit(const char* type, const PackageRow& values) {
    return Merged({{"H_ID_TYPE", type}, {"NPCH", "5"}, {"MEX", "1"}, {"NPD", "3"}, {"NPDB", "9"}}, values);
}

class KvlpConvertAdmin : public KvlpConvertTest {
protected:
    // The base SetUp comes first because the inserts need its database. Both roads get a distance
    // with the same code 5, so a load that looked units up without their road would touch the
    // wrong ones.
    void SetUp() override {
        KvlpConvertTest::SetUp();
        // Each string carries the quotes and comma between the two values, so it completes the
        // insert as values('17', 'Октябрьская').
        for (const wchar_t* road : {L"17', 'Октябрьская", L"18', 'Горьковская"})
            Exec(std::wstring(L"insert into ADM_ROAD(code, name) values('") + road + L"')");
        for (const wchar_t* road : {L"17", L"18"})
            Exec(std::wstring(L"insert into ADM_DISTANTION(adm_road_id, code, name) select id, '5', 'ПЧ-5' from "
                              L"ADM_ROAD where code = '") +
                 road + L"'");
        // A unit of the road from before, and one of the other road with the same codes.
        for (const wchar_t* road : {L"17", L"18"})
            Exec(std::wstring(L"insert into ADM_PCHU(adm_distantion_id, code) select d.id, '") +
                 (road == std::wstring(L"17") ? L"old" : L"1") +
                 L"' from ADM_DISTANTION d join ADM_ROAD r on r.id = d.adm_road_id where r.code = '" + road + L"'");
        AddWay(L"30320", L"1");
        // Both records name direction 30320 and way 1 and differ in type, so a section can be told
        // to lie on the main way just by its PUTGL_ID: 100 counts, 300 does not.
        WriteRowset("kv_putgl.xml", {{{"PUTGL_ID", "100"}, {"NHAPR", "30320"}, {"NPUT", "1"}, {"H_PUT_TYPE", "Главный"}},
                                     {{"PUTGL_ID", "300"}, {"NHAPR", "30320"}, {"NPUT", "1"}, {"H_PUT_TYPE", "Станционный"}}});
    }

    void Load(const std::wstring& road = L"17 - Октябрьская") {
        VKVLPAdminContext context{files_.WFolder(), db_, ui_, road};
        KVLP_ConvertAdminSections(context);
    }

    // The left joins keep units that have no ПД or ПДБ. A dash stands for a missing row and NULL
    // for a row without a name, so the two cases stay apart in the comparison.
    Table Units(const wchar_t* road) {
        return Rows(std::wstring(L"select u.code, coalesce(u.fio, 'NULL'), coalesce(p.code, '-'), coalesce(p.fio, "
                                 L"'NULL'), coalesce(b.code, '-'), coalesce(b.fio, 'NULL') from ADM_PCHU u join "
                                 L"ADM_DISTANTION d on d.id = u.adm_distantion_id join ADM_ROAD r on r.id = "
                                 L"d.adm_road_id left join ADM_PD p on p.adm_pchu_id = u.id left join ADM_PDB b on "
                                 L"b.adm_pd_id = p.id where r.code = '") +
                    road + L"' order by u.code");
    }
};

}  // namespace

TEST_F(KvlpConvertAdmin, UnitsAndWidenedSectionsOfTheChosenRoad) {
    // The sections on way 100 run from 10 km 0 m to 12 km 500 m and from 12 km 100 m to 15 km 0 m,
    // and are stored as one from 10 km 0 m to 15 km 0 m. The one on way 300 would widen it to 1–99
    // km but is left out, and the end 1x is refused. A section row stands before the units it
    // belongs to, so the result must not depend on parents coming first.
    WriteRowset("kv_podr.xml",
                {ConvertedUnit("3", {{"PUTGL_ID", "100"}, {"KMN", "10"}, {"MN", "0"}, {"KMK", "12"}, {"MK", "500"}}),
                 ConvertedUnit("1", {{"FIO_PODR", "Иванов"}}), ConvertedUnit("1", {{"FIO_PODR", "Петров"}}),
                 ConvertedUnit("1", {{"MEX", "2"}}), ConvertedUnit("4", {{"FIO_PODR", "O'Brien"}}),
                 // A code that looks like SQL is a code like any other.
                 ConvertedUnit("1", {{"MEX", "x' or '1'='1"}}),
                 ConvertedUnit("3", {{"PUTGL_ID", "100"}, {"KMN", "12"}, {"MN", "100"}, {"KMK", "15"}, {"MK", "0"}}),
                 ConvertedUnit("3", {{"PUTGL_ID", "300"}, {"KMN", "1"}, {"MN", "0"}, {"KMK", "99"}, {"MK", "0"}}),
                 ConvertedUnit("3", {{"PUTGL_ID", "100"}, {"KMN", "11"}, {"MN", "0"}, {"KMK", "1x"}, {"MK", "0"}}),
                 ConvertedUnit("2", {{"MEX", "7"}})});
    ProgressWindows windows;
    dbtest::LogCapture log;
    Load();
    // The old unit is gone, replaced by those of the file. Of the two rows for unit 1 the first
    // name, Иванов, stays, and the type 2 row with MEX 7 makes no unit.
    EXPECT_EQ(Units(L"17"), (Table{{L"1", L"Иванов", L"3", L"O'Brien", L"9", L"NULL"},
                                   {L"2", L"NULL", L"-", L"NULL", L"-", L"NULL"},
                                   {L"x' or '1'='1", L"NULL", L"-", L"NULL", L"-", L"NULL"}}));
    EXPECT_EQ(Units(L"18"), (Table{{L"1", L"NULL", L"-", L"NULL", L"-", L"NULL"}})) << "the other road is untouched";
    EXPECT_EQ(Rows(L"select s.start_km, s.start_m, s.end_km, s.end_m, cast(p.start_date as varchar(10)), "
                   L"cast(p.end_date as varchar(10)) from TPL_PDB_SECTION s join TPL_PDB_SECTION_PERIOD p on p.id = "
                   L"s.tpl_pdb_section_period_id"),
              (Table{{L"10", L"0", L"15", L"0", L"1970-01-01", L"9999-12-31"}}));
    // One line for the coordinate 1x: the section on the station way and the type 2 row are passed
    // over without an error.
    ASSERT_EQ(log.Lines(1).size(), 1u);
    EXPECT_EQ(log.Lines(1)[0].find(L"Ошибочная координата участка ПДБ в БД КВЛ-П: km=\"11\""), 0u);
    // Stops the test before the indexed reads below if fewer calls were recorded.
    ASSERT_GE(windows.Calls().size(), 3u);
    EXPECT_EQ(windows.Calls()[0], "window 1 Загрузка данных КВЛ-П");
    EXPECT_EQ(windows.Calls()[1], "range 0 0");
    EXPECT_EQ(windows.Calls().back(), "closed");

    // A second load makes the same units and section again.
    Load();
    EXPECT_EQ(Units(L"17"), (Table{{L"1", L"Иванов", L"3", L"O'Brien", L"9", L"NULL"},
                                   {L"2", L"NULL", L"-", L"NULL", L"-", L"NULL"},
                                   {L"x' or '1'='1", L"NULL", L"-", L"NULL", L"-", L"NULL"}}));
    // Still one section with the same bounds, so a repeated load replaces the earlier section and
    // does not add a second.
    EXPECT_EQ(Rows(L"select start_km, start_m, end_km, end_m from TPL_PDB_SECTION"), (Table{{L"10", L"0", L"15", L"0"}}));
}

// The cases share one folder, so their order matters: the missing file has to come first, because
// kv_podr.xml stays there once the second case has written it.
TEST_F(KvlpConvertAdmin, UnreadableOrMissingFilesChangeNothing) {
    const struct {
        const char* name;
        const char* putgl;  // bytes of kv_putgl.xml, or none to keep the fixture's
        const char* podr;   // bytes of kv_podr.xml, or none for no file
        bool throws;
    } cases[] = {
        {"podr missing", nullptr, nullptr, false},
        {"podr not XML", nullptr, "<xml><rs:data>", true},
        {"putgl not XML", "<xml", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.putgl) files_.Write("kv_putgl.xml", c.putgl);
        // A null podr writes nothing, while an empty one writes a valid rowset with one unit. The
        // third case thus has a unit to load, and just the broken kv_putgl.xml stands in its way.
        if (c.podr)
            files_.Write("kv_podr.xml", *c.podr ? c.podr : RowsetXml({ConvertedUnit("1", {})}));
        dbtest::LogCapture log;
        if (c.throws) {
            try {
                Load();
                ADD_FAILURE() << "no exception";
            } catch (const VException& e) {
                EXPECT_EQ(e.GetMessage(), L"Ошибка разбора XML");
            }
        } else {
            Load();
            // A missing kv_podr.xml is logged and the load returns normally, while a file that
            // does not parse throws.
            EXPECT_EQ(log.Lines(1), std::vector<std::wstring>{L"Не найден файл " + files_.WPath("kv_podr.xml")});
        }
        // The unit from SetUp is still there after each case, so the old units must not be deleted
        // before both files have been read.
        EXPECT_EQ(Units(L"17"), (Table{{L"old", L"NULL", L"-", L"NULL", L"-", L"NULL"}}));
    }
}
