// The artificial structures: bridges, tunnels and level crossings.
#include <gtest/gtest.h>

#include <algorithm>

#include "baselib/text.h"
#include "common/dbsupport.h"
#include "implib/ekasui/ekasuistructureworkers.h"
#include "implib/importfixture.h"

namespace {

using implibtest::PackageRow;
using Table = std::vector<std::vector<std::wstring>>;
using Lines = std::vector<std::string>;

// Builds one ISSOEXT row. The id also serves as start kilometre, end kilometre and ROWSTAMP, so
// structure "3" is expected at km 3, from metre 100 to 200, with row stamp 3. Attributes in given
// replace the defaults or are added to them.
PackageRow Structure(const std::string& id, const std::string& type, const PackageRow& given = {}) {
    return implibtest::Merged({{"SITEID", "17"},
                               {"ISSOEXTID", id},
                               {"UP_NOM", "1001"},
                               {"PUT_NOM", "1"},
                               {"TYPE", type},
                               {"BEGIN_KM", id},
                               {"BEGIN_M", "100"},
                               {"END_KM", id},
                               {"END_M", "200"},
                               {"ROWSTAMP", id}},
                              given);
}

class Structures : public implibtest::ImportTest {
protected:
    // SITEID 17 of the rows finds its road here, and UP_NOM 1001 with PUT_NOM 1 finds the way. The
    // way's id is kept as text because AddStoredStructures splices it into SQL.
    void SetUp() override {
        ImportTest::SetUp();
        Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
        way_ = AddWay(L"1001", L"1");
    }
    // A null name reads as 'none', which tells it from an empty one.
    Table Bridges() {
        return Rows(L"select bpd_id, start_km, start_m, end_km, end_m, coalesce(name, 'none'), enu_bridge_type_id, "
                    L"enu_point_object_type_id, rowstamp from BLD_BRIDGE_SECTION order by bpd_id");
    }
    Table Tunnels() {
        return Rows(L"select bpd_id, start_km, coalesce(name, 'none'), enu_point_object_type_id from "
                    L"BLD_TUNNEL_SECTION order by bpd_id");
    }
    // Joining with a null gives null in SQL, so an expected "[]" proves that the name is stored as
    // an empty text and not left null.
    Table Crossings() {
        return Rows(L"select bpd_id, start_km, '[' || name || ']', enu_side_id, enu_point_object_type_id, "
                    L"rowstamp from APR_CROSSINGS order by bpd_id");
    }
    // A current period of each class holding one structure of bpd_id 90.
    void AddStoredStructures() {
        // The period table and the column pointing to it are both derived from the table's name:
        // BLD_BRIDGE_SECTION gives BLD_BRIDGE_SECTION_PERIOD and bld_bridge_section_period_id. The
        // inner select must yield a single row, so this may run once per test, before other
        // periods exist.
        for (const wchar_t* table : {L"BLD_BRIDGE_SECTION", L"BLD_TUNNEL_SECTION", L"APR_CROSSINGS"}) {
            Exec(std::wstring(L"insert into ") + table + L"_PERIOD(adm_way_id, start_date, end_date) values(" +
                 way_ + L", '1970-01-01', '9999-12-31')");
            Exec(std::wstring(L"insert into ") + table + L"(" + Lower(table) + L"_period_id, start_km, start_m, "
                 L"end_km, end_m, bpd_id) values((select id from " + table + L"_PERIOD), 90, 0, 90, 10, 90)");
        }
    }
    static std::wstring Lower(std::wstring text) {
        std::transform(text.begin(), text.end(), text.begin(), ::towlower);
        return text;
    }
    std::wstring way_;
};

TEST_F(Structures, TheTypeChoosesTheTableAndAnyOtherTextIsPassedOver) {
    std::vector<PackageRow> rows;
    int id = 1;
    // Ids run from 1 in this order: 1 to 5 become bridges, 6 a tunnel, 7 and 10 crossings. Types
    // "7", "05" and "" (ids 8, 9 and 11) match no table, so "05" is compared as text and not as
    // the number 5.
    for (const char* type : {"0", "1", "2", "4", "6", "3", "5", "7", "05", " 5", ""})
        rows.push_back(Structure(std::to_string(id++), type));
    PackageRow untyped = Structure("12", "");
    // Row 12 has no TYPE attribute at all, where row 11 has an empty one; both must be passed
    // over.
    std::erase_if(untyped, [](const auto& a) { return a.first == "TYPE"; });
    rows.push_back(untyped);
    // A bad row stamp does not cost the structure: crossing 13 is stored with a null stamp and a
    // warning.
    rows.push_back(Structure("13", "5", {{"ROWSTAMP", "abc"}}));
    WriteFile("ISSOEXT", rows);
    dbtest::LogCapture log;
    const auto context = RunWorker(ImportISSO);
    Table bridges;
    for (const wchar_t* n : {L"1", L"2", L"3", L"4", L"5"})
        bridges.push_back({n, n, L"100", n, L"200", L"none", L"1", L"100", n});
    EXPECT_EQ(Bridges(), bridges);
    EXPECT_EQ(Tunnels(), (Table{{L"6", L"6", L"none", L"100"}}));
    // " 5" is 5: white space around a value is no part of it.
    EXPECT_EQ(Crossings(), (Table{{L"7", L"7", L"[]", L"0", L"41", L"7"},
                                  {L"10", L"10", L"[]", L"0", L"41", L"10"},
                                  {L"13", L"13", L"[]", L"0", L"41", L"NULL"}}));
    // The 9 are five bridges, one tunnel and three crossings. The four rows of other types count
    // in the 13 but get no line of their own.
    EXPECT_EQ(Report("isso"), (Lines{
                                  "I|-1|Искусственные сооружения: Режим полного импорта БПД||0|0|",
                                  "W|-7|ISSO: ROWSTAMP не является целым числом: abc|1001 - 1|13|100|",
                                  "I|-1|Импортировано искусственных сооружений: 9 из 13||13|100|",
                              }));
    const auto debug = log.Lines(4);
    EXPECT_NE(std::find(debug.begin(), debug.end(), L"RS: abc"), debug.end()) << "crossings log the row stamp";
    EXPECT_EQ(context->m_importSummary, L" • искусственных сооружений: 9 из 13\n");
}

TEST_F(Structures, EachClassClearsItsOwnPeriodAndNamesItsBadCoordinates) {
    AddStoredStructures();
    // Row 1 is a bridge, rows 2 and 3 are crossings and row 4 is a tunnel on another direction.
    // Three of them carry one bad coordinate, each in a different attribute, so that every message
    // can be told apart.
    WriteFile("ISSOEXT", {
                             Structure("1", "0", {{"BEGIN_KM", "12a"}}),
                             Structure("2", "5", {{"END_M", "2.5"}}),
                             Structure("3", "5"),
                             Structure("4", "3", {{"BEGIN_M", "x"}, {"UP_NOM", "1002"}}),
                         });
    // Row 4 needs its direction to exist. As it lies on 1002, the tunnel stored for way 1 of 1001
    // has no reason to be cleared.
    Exec(L"insert into ADM_DIRECTION(code, name, enu_dir_type_id) values('1002', 'Направление 1002', 0)");
    dbtest::LogCapture log;
    RunWorker(ImportISSO);
    EXPECT_TRUE(Bridges().empty()) << "cleared before the bad coordinate";
    EXPECT_EQ(Tunnels(), (Table{{L"90", L"90", L"none", L"35"}})) << "no tunnel of the way in the file";
    EXPECT_EQ(Crossings(), (Table{{L"3", L"3", L"[]", L"0", L"41", L"3"}}));
    // A bad start kilometre leaves the position at 0|0. For row 4 the kilometre 4 is its own, but
    // the metre 100 is left from an earlier row, since its own is "x".
    EXPECT_EQ(Report("isso"),
              (Lines{
                  "I|-1|Искусственные сооружения: Режим полного импорта БПД||0|0|",
                  "E|-7|Ошибочный начальный километр: 12a. Путь 1, направление 1001. Данный мост не "
                  "загружен.|1001 - 1|0|0|",
                  "E|-7|Ошибочный конечный метр: 2.5. Путь 1, направление 1001. Данный переезд не "
                  "загружен.|1001 - 1|2|100|",
                  "E|-7|Ошибочный начальный метр: x|1002 - 1|4|100|",
                  "I|-1|Импортировано искусственных сооружений: 1 из 4, с ошибочным числом: 3||4|100|",
              }));
    // The report line for the tunnel has just the value; the log line adds way and direction.
    const auto errors = log.Lines(1);
    EXPECT_NE(std::find(errors.begin(), errors.end(), L"Ошибочный начальный метр: x. Путь 1, направление 1002."),
              errors.end());
}

TEST_F(Structures, AnUpdateDeletesFromTheTableOfTheType) {
    AddStoredStructures();
    // The id 90 exists in all three tables, so the type alone decides where the delete goes. Type
    // 3 empties the tunnels, type 9 has no table and deletes nothing, and crossing 5 is added
    // beside the stored 90 because an update clears no period.
    WriteFile("ISSOEXT", {Structure("90", "3", {{"ISDELETE", "1"}}), Structure("90", "9", {{"ISDELETE", "1"}}),
                          Structure("5", "5", {{"ISDELETE", "0"}})});
    auto context = MakeContext();
    context->m_updateMode = true;
    RunWorker(ImportISSO, *context);
    EXPECT_EQ(Rows(L"select bpd_id from BLD_BRIDGE_SECTION"), (Table{{L"90"}}));
    EXPECT_TRUE(Tunnels().empty());
    EXPECT_EQ(Rows(L"select bpd_id from APR_CROSSINGS order by bpd_id"), (Table{{L"5"}, {L"90"}}));
    EXPECT_EQ(Report("isso").front(), "I|-1|Искусственные сооружения: Режим обновления БПД||0|0|");
}

TEST_F(Structures, AFileNotLoadedIsLoggedWithoutItsFullStop) {
    // The XML breaks off inside an element, so parsing fails and the report holds the load error
    // alone, without opening or closing lines.
    package_.Write("ISSOEXT.xml", "<ISSOEXT_result><issoext");
    dbtest::LogCapture log;
    RunWorker(ImportISSO);
    EXPECT_EQ(Report("isso"), (Lines{"E|-3|Файл ISSOEXT.xml не загружен.||0|0|"}));
    const auto errors = log.Lines(1);
    EXPECT_NE(std::find(errors.begin(), errors.end(), L"Файл ISSOEXT.xml не загружен"), errors.end());
}

}  // namespace
