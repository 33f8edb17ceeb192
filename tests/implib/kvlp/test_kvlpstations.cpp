// The KVL-P station bounds: stations found or created, sections from their
// switches, single switches mirrored across the axis.
#include <gtest/gtest.h>

#include <algorithm>

#include "baselib/text.h"
#include "common/dbsupport.h"
#include "implib/kvlp/kvlpstationworker.h"
#include "implib/kvlpfixture.h"

namespace {

using implibtest::PackageRow;
using Table = std::vector<std::vector<std::wstring>>;

// Runs the station worker over small STANKM and STR packages and checks the sections it stores,
// its report lines and its cell counts. Station rows give a code and an axis, and switch rows give
// the points the bounds are taken from. SetUp prepares the context, its ways and the nodes; a test
// then adds stations or names, writes the tables, runs the worker and reads the result back
// through Sections and Report.
class KVLPImportStations : public implibtest::KvlpImportTest {
protected:
    void SetUp() override {
        KvlpImportTest::SetUp();
        context_ = MakeKvlpContext();
        AddKvlpWay(*context_, L"1001", L"1");
        AddKvlpWay(*context_, L"1001", L"2");
        AddKvlpWay(*context_, L"2002", L"1");
        // The insert selects from ADM_ROAD, so only roads present by now get a node; a road added
        // later by a test has none.
        Exec(L"insert into ADM_NOD(code, name, adm_road_id) select '1', 'По умолчанию', id from ADM_ROAD");
    }
    // The row comes from a select over roads joined with their nodes, so without a node nothing is
    // inserted, and no error tells of it.
    void AddStation(const std::wstring& code, const std::wstring& name) {
        Exec(L"insert into ADM_STATION(adm_road_id, adm_nod_id, enu_station_type_id, code, name) select r.id, n.id, "
             L"1, '" + code + L"', '" + name + L"' from ADM_ROAD r join ADM_NOD n on n.adm_road_id = r.id");
    }
    // Kilometre and metre are text so that a test can write a malformed number. The way is fixed
    // at 1; the way of a section comes from the switch rows, as for station 500 on way 2.
    static PackageRow Stankm(const std::string& code, const std::string& km, const std::string& m,
                             const std::string& direction = "1001") {
        return {{"code", code}, {"up_nom", direction}, {"put_nom", "1"}, {"km", km}, {"m", m}};
    }
    static PackageRow Str(const std::string& station, const std::string& way, const std::string& km,
                          const std::string& m, const std::string& direction = "1001") {
        return {{"st_kod", station}, {"up_nom", direction}, {"put_nom", way}, {"km", km}, {"m", m}};
    }
    // The sections: station code, way, start, end, axis.
    Table Sections() {
        // Ordering by id shows the sections in the order they were stored, which the expected
        // tables depend on.
        return Rows(L"select s.code, w.code, t.start_km || ':' || t.start_m, t.end_km || ':' || t.end_m, t.axis_km "
                    L"|| ':' || t.axis_m, t.enu_point_object_type_id from TPL_STATION_SECTION t join ADM_STATION s on "
                    L"s.id = t.adm_station_id join TPL_STATION_SECTION_PERIOD p on p.id = "
                    L"t.tpl_station_section_period_id join ADM_WAY w on w.id = p.adm_way_id order by t.id");
    }

    std::unique_ptr<VKVLPImportContext> context_;
};

TEST_F(KVLPImportStations, BoundsFromTheSwitchesOfEachWay) {
    AddStation(L"100", L"Клин");
    AddStation(L"123", L"Решетниково");
    AddStation(L"200", L"Завидово");
    AddStation(L"300", L"Редкино");
    AddStation(L"400", L"Конаково");
    AddStation(L"700", L"Тверь");
    // The map is keyed by station code here: 500 is not in ADM_STATION, so the worker creates it
    // under this name, while 600, absent from both, is refused.
    context_->m_directionNames[L"500"] = L"Кузьминка";
    // A way with a current period that the context's map lacks.
    AddStation(L"800", L"Лихославль");
    const std::wstring unmapped = AddWay(L"1001", L"3");
    AddPeriod(L"TPL_STATION_SECTION_PERIOD", std::stoi(unmapped), L"1970-01-01", L"9999-12-31");
    WriteTable("STANKM", {Stankm("100", "10", "500"), Stankm("123", "40", "0"), Stankm("200", "21", "0"),
                          Stankm("300", "30", "500"), Stankm("400", "50", "0"), Stankm("500", "60", "0"),
                          Stankm("600", "70", "0"), Stankm("700", "80", "5,5"), Stankm("x", "1", "1"),
                          Stankm("800", "91", "0")});
    // Station 100 gets the outermost of its three switches on direction 1001, 10:120.4 and 11:15,
    // with 120.4 stored as 120; the switch on 2002 does not widen it to 12:0. Code 0123 matches
    // station 123, and its metre 15,5 is stored as 16.
    WriteTable("STR", {Str("100", "1", "10", "120.4"), Str("100", "1", "11", "15"), Str("100", "1", "10", "980"),
                       Str("100", "1", "12", "0", "2002"), Str("0123", "1", "40", "15,5"),
                       Str("0123", "1", "39", "900"),
                       Str("200", "1", "20", "900"), Str("300", "1", "30", "500"), Str("500", "2", "59", "500"),
                       Str("500", "2", "60", "500"), Str("700", "1", "79", "0"), Str("700", "1", "81", "0"),
                       Str("y", "1", "1", "1"), Str("100", "1", "z", "1"), Str("100", "1", "1", "1.2.3"),
                       Str("100", "1", "1", "1", "9999"), Str("800", "3", "90", "0")});
    dbtest::LogCapture log;
    const auto cells = RunKvlpWorker(KVLP_ImportStationsSW, *context_);
    // Only the ten STANKM rows are counted, refused ones included; the STR rows are not.
    EXPECT_EQ(cells.total, 10u);
    EXPECT_EQ(cells.processed, 10u);

    // Station 200 has one switch at 20:900, 100 m before its axis at 21:0, so the other end is
    // mirrored to 21:100. It is stored after the sections with two switches, hence after 500.
    EXPECT_EQ(Sections(), (Table{{L"100", L"1", L"10:120", L"11:15", L"10:500", L"100"},
                                 {L"123", L"1", L"39:900", L"40:16", L"40:0", L"100"},
                                 {L"500", L"2", L"59:500", L"60:500", L"60:0", L"100"},
                                 {L"200", L"1", L"20:900", L"21:100", L"21:0", L"100"}}))
        << "the mirrored section last";
    EXPECT_EQ(Value(L"select name from ADM_STATION where code = '500'"), L"Кузьминка");
    const auto report = Report("stankm");
    // The order is checked too: errors of switch rows, then stations in STANKM order, then the
    // mirrored section and the summary. The only switch of 300 lies on its axis at 30:500, so
    // mirroring gives no second end and a line with the coordinates follows the error.
    const std::vector<std::string> expected = {
        "E|-7|STR.00.xml, строка 15: У стрелки ошибочный код станции: y|1001 - 1|||",
        "E|-7|STR.00.xml, строка 16: У стрелки ошибочный километр: z|1001 - 1|||",
        "E|-7|STR.00.xml, строка 17: У стрелки ошибочный метр: 1.2.3|1001 - 1|||",
        "W|-27|Не удалось определить тип направления 9999. Направление не загружено.||||",
        "E|-15|Не удалось определить границы станции с кодом 300 на пути 1 направления 1001 (в БД КВЛП только "
        "одна стрелка)|1001 - 1|30|500|",
        "D|-15|MirroredCoord: -2147483648 км -2.14748e+09 м | Coord: 30 км 500 м | Axis: 30 км 500 м|1001 - 1|30|500|",
        "E|-14|Не удалось определить границы станции с кодом 400 (нет стрелок в БД КВЛП)||50|0|",
        "E|-12|STANKM.00.xml, строка 9: Не удается создать станцию с кодом 600 на направлении 1001. Нет названия в "
        "БПД КВЛП.|1001 - 1|||",
        "E|-7|STANKM.00.xml, строка 10: Ошибочный метр оси станции: 5,5. Код станции: 700|1001 - 1|||",
        "E|-7|STANKM.00.xml, строка 11: Ошибочный код станции: x|1001 - 1|||",
        "E|-17|Не удалось определить ID пути 3 направления 1001|1001 - 3|||",
        "W|-15|Границы станции с кодом 200 на пути 1 направления 1001 вычислены по стрелке и оси!|1001 - 1|21|0|",
        "I|-1|Импортировано границ станций: 4 из 6, с ошибочным числом: 2||||",
    };
    EXPECT_EQ(report, expected);
    EXPECT_EQ(context_->m_importSummary,
              L" • строки направления 9999 не загружены: направления нет в базе данных\n • границ станций: 4 из 6, с "
              L"ошибочным числом: 2\n");
}

TEST_F(KVLPImportStations, EarlyEnds) {
    // Each case ends with a single report line; started separates the missing file, found before
    // the worker starts, from the ends that come after the start.
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::string report;
        bool started;
    };
    // The cases share one database and one package, so their order matters: the first needs STR to
    // be still missing, and the third uses the STR written by the second.
    const Case cases[] = {
        {"no STR", [this] { WriteTable("STANKM", {Stankm("100", "1", "0")}); },
         "E|-2|Файлы STANKM.xml и/или STR.xml не существуют.||||", false},
        {"road not a number",
         [this] {
             // Road A1 is present in ADM_ROAD, so the refusal comes from its code not being a
             // number, not from a missing row.
             Exec(L"insert into ADM_ROAD(code, name) values('A1', 'Опытная')");
             WriteTable("STANKM", {Stankm("100", "1", "0")}, {.road = "A1"});
             WriteTable("STR", {Str("100", "1", "1", "0")});
         },
         "E|-8|Дорога с номером A1 отсутствует в БД ЗЕМТ-7||||", true},
        {"no node",
         [this] {
             Exec(L"delete from ADM_NOD");
             WriteTable("STANKM", {Stankm("100", "1", "0")});
         },
         "E|-9|НОД отсутствует в БД ЗЕМТ-7||||", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exec(L"delete from SRV_REPORT");
        c.prepare();
        const auto cells = RunKvlpWorker(KVLP_ImportStationsSW, *context_);
        EXPECT_EQ(cells.started, c.started);
        EXPECT_EQ(Report("stankm"), (std::vector<std::string>{c.report}));
    }
}

// A station whose name is spaces only has none, as one without a name: it is
// not created, told in Russian by its file and line before any insert, and no
// server text reaches the report or the log; a station of a name beside it is.
TEST_F(KVLPImportStations, ANameOfSpacesIsNoName) {
    context_->m_directionNames[L"600"] = L"   ";
    context_->m_directionNames[L"500"] = L"Кузьминка";
    // The station without a usable name comes first, which also shows that its refusal does not
    // stop the next row.
    WriteTable("STANKM", {Stankm("600", "70", "0"), Stankm("500", "60", "0")});
    // Switches on both sides of each axis give both stations full bounds, so the name alone
    // decides the outcome.
    WriteTable("STR", {Str("600", "1", "69", "900"), Str("600", "1", "70", "100"), Str("500", "1", "59", "900"),
                       Str("500", "1", "60", "100")});
    dbtest::LogCapture log;
    RunKvlpWorker(KVLP_ImportStationsSW, *context_);
    EXPECT_EQ(Rows(L"select code, name from ADM_STATION order by code"), (Table{{L"500", L"Кузьминка"}}));
    EXPECT_EQ(Report("stankm"),
              (std::vector<std::string>{"E|-12|STANKM.00.xml, строка 3: Не удается создать станцию с кодом 600 на "
                                        "направлении 1001. Нет названия в БПД КВЛП.|1001 - 1|||",
                                        "I|-1|Импортировано границ станций: 1 из 1||||"}));
    for (const std::wstring& line : log.Lines(1))
        EXPECT_EQ(line.find(L"constraint"), std::wstring::npos) << WStringToUTF8(line);
}

// A key the database would alter refuses its row, named by the file the row
// came from: a switch's by STR.00.xml, a station's by STANKM.00.xml; the
// refused station row counts among the rows.
TEST_F(KVLPImportStations, ARefusedKeyNamesTheFileOfItsRowAndItsStationRowCounts) {
    AddStation(L"100", L"Клин");
    // The bytes CC 81 are U+0301 in UTF-8. Losing that sign would turn the key into the existing
    // direction 1001, and the row would land on the wrong way, so it has to be refused.
    const std::string marked = "1001\xCC\x81";
    WriteTable("STANKM", {Stankm("100", "10", "500"), Stankm("200", "20", "0", marked)});
    WriteTable("STR", {Str("100", "1", "10", "120"), Str("100", "1", "11", "15"), Str("200", "1", "20", "5", marked)});
    RunKvlpWorker(KVLP_ImportStationsSW, *context_);
    EXPECT_EQ(Sections(), (Table{{L"100", L"1", L"10:120", L"11:15", L"10:500", L"100"}}));
    const std::string refused =
        "»: значение «1001<U+0301>» не записано: в базе данных оно стало бы «1001», в кодировке базы данных нет "
        "знаков U+0301||||";
    const auto report = Report("stankm");
    for (const std::string& row :
         {"E|-7|Поле «up_nom (STR.00.xml)" + refused, "E|-7|Поле «up_nom (STANKM.00.xml)" + refused})
        EXPECT_EQ(std::count(report.begin(), report.end(), row), 1) << row << testing::PrintToString(report);
    EXPECT_EQ(report.back(), "I|-1|Импортировано границ станций: 1 из 2||||");
}

}  // namespace
