// The station bounds worker.
#include <gtest/gtest.h>

#include <filesystem>

#include "baselib/text.h"
#include "implib/ekasui/ekasuistationworker.h"
#include "implib/ekasui/ekasuiwayresolution.h"
#include "implib/importfixture.h"

namespace {

using implibtest::PackageRow;
using Table = std::vector<std::vector<std::wstring>>;
using Lines = std::vector<std::string>;

// KM and M are the axis of the station, not one of its bounds; those come from the switches.
// STANKMID is stored as bpd_id.
PackageRow Station(const std::string& code, const std::string& km, const std::string& m,
                   const PackageRow& given = {}) {
    return implibtest::Merged({{"SITEID", "17"},
                               {"CODE", code},
                               {"UP_NOM", "1001"},
                               {"PUT_NOM", "1"},
                               {"KM", km},
                               {"M", m},
                               {"STANKMID", "5"},
                               {"ROWSTAMP", "50"}},
                              given);
}

// The station code goes into ST_KOD, which ties the switch to the CODE of a station row. ROWSTAMP
// is 7 here and 50 in Station, so the last field of a report line tells which of the two rows it
// is about.
PackageRow StationSwitch(const std::string& station, const std::string& way, const std::string& km, const std::string& m,
                  const std::string& direction = "1001") {
    return {{"SITEID", "17"}, {"ST_KOD", station}, {"UP_NOM", direction}, {"PUT_NOM", way},
            {"KM", km},       {"M", m},            {"ROWSTAMP", "7"}};
}

// Fixture with one road, one regional unit and two ways of direction 1001, so that a station can
// have bounds on one way, on both or on neither. Tests write the STANKM and STR files as a pair,
// because the worker needs both.
class Stations : public implibtest::ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
        // Stations the worker creates are attached to this unit; without one it gives up, as a
        // later test shows.
        Exec(L"insert into ADM_NOD(adm_road_id, code, name) select id, '1', 'По умолчанию' from ADM_ROAD");
        way1_ = AddWay(L"1001", L"1");
        way2_ = AddWay(L"1001", L"2");
    }
    std::unique_ptr<VEKASUIImportContext> Context() {
        auto context = MakeContext();
        // Station names are looked up here by station code. A code without an entry, such as
        // 222222, cannot be created.
        context->m_directionNames = {{L"123456", L"Лесная"}, {L"333333", L"Полевая"}};
        return context;
    }
    Table Sections() {
        // The way is reached through the period of the section. The sort by way, station and start
        // keeps the order fixed when a station has a section on each way.
        return Rows(L"select w.code, s.code, t.start_km, t.start_m, t.end_km, t.end_m, t.axis_km, t.axis_m, "
                    L"t.rowstamp, t.bpd_id, t.enu_point_object_type_id from TPL_STATION_SECTION t join ADM_STATION s "
                    L"on s.id = t.adm_station_id join TPL_STATION_SECTION_PERIOD p on p.id = "
                    L"t.tpl_station_section_period_id join ADM_WAY w on w.id = p.adm_way_id order by w.code, s.code, "
                    L"t.start_km");
    }
    std::wstring way1_, way2_;
};

// On way 1 the switches lie at 10 km 560, 11 km 80,6 and 10 km 120.4. The outermost two give 10 km
// 120 to 11 km 81, with metres rounded and both decimal signs accepted. On way 2 the two switches
// give 12 km 3 to 12 km 7, although they come in the reverse order. The switch of direction 2002
// has no influence.
TEST_F(Stations, TheOutermostSwitchesOfEachWayBoundTheStation) {
    WriteFile("STANKM", {Station("123456", "10", "300"), Station("222222", "30", "0"), Station("333333", "40", "5"),
                         Station("x1", "1", "1")});
    WriteFile("STR", {StationSwitch("123456", "1", "10", "560"), StationSwitch("123456", "1", "11", "80,6"),
                      StationSwitch("123456", "1", "10", "120.4"), StationSwitch("123456", "2", "12", "7"),
                      StationSwitch("123456", "2", "12", "3"), StationSwitch("123456", "1", "1", "1", "2002"),
                      StationSwitch("222222", "1", "30", "1"), StationSwitch("y", "1", "1", "1"), StationSwitch("123456", "1", "z", "1"),
                      StationSwitch("123456", "1", "1", "1.5.")});
    auto context = Context();
    RunWorker(ImportStationsSW, *context);
    EXPECT_EQ(Sections(), (Table{{L"1", L"123456", L"10", L"120", L"11", L"81", L"10", L"300", L"50", L"5", L"100"},
                                 {L"2", L"123456", L"12", L"3", L"12", L"7", L"10", L"300", L"50", L"5", L"100"}}));
    // Station 333333 is created although it has no switches and so gets no section; 222222 has no
    // name and is not created.
    EXPECT_EQ(Rows(L"select s.code, s.name, s.enu_station_type_id, n.name from ADM_STATION s join ADM_NOD n on n.id = "
                   L"s.adm_nod_id order by s.code"),
              (Table{{L"123456", L"Лесная", L"1", L"По умолчанию"}, {L"333333", L"Полевая", L"1", L"По умолчанию"}}));
    // Errors in switches come first, since the switches are read before the stations are handled.
    // The total of 2 counts the sections of the one station on its two ways; stations without
    // bounds do not enter it.
    EXPECT_EQ(Report("stankm"),
              (Lines{
                  "I|-1|Границы станций: полный импорт||||",
                  "E|-7|У стрелки ошибочный код станции: y|1001 - 1|||7",
                  "E|-7|У стрелки ошибочный километр: z|1001 - 1|||7",
                  "E|-7|У стрелки ошибочный метр: 1.5.|1001 - 1|||7",
                  "E|-12|Не удается создать станцию с кодом 222222 на направлении 1001. Нет названия в БПД ЕКАСУИ."
                  "|1001 - 1|||50",
                  "E|-14|Не удалось определить границы станции с кодом 333333 (нет стрелок в БД ЕКАСУИ)||40|5|50",
                  "E|-7|Ошибочный код станции: x1|1001 - 1|||50",
                  "I|-1|Импортировано границ станций: 2 из 2||||",
              }));
    EXPECT_EQ(context->m_importSummary, L" • границ станций: 2 из 2\n");
    EXPECT_EQ(Value(L"select ekasui_ver from SRV_EKASUI where entity = 'stankm'"), L"2024-03-01 10:00");
}

// A station whose name in the package is spaces only has none: it is not
// created, told in Russian before any insert, and no server text reaches the
// report or the log.
TEST_F(Stations, ANameOfSpacesIsNoName) {
    WriteFile("STANKM", {Station("444444", "10", "300")});
    // Two good switches, so that the name is the one thing that keeps the station out.
    WriteFile("STR", {StationSwitch("444444", "1", "10", "100"), StationSwitch("444444", "1", "10", "900")});
    auto context = Context();
    context->m_directionNames[L"444444"] = L"   ";
    dbtest::LogCapture log;
    RunWorker(ImportStationsSW, *context);
    EXPECT_EQ(Value(L"select count(*) from ADM_STATION"), L"0");
    EXPECT_EQ(Report("stankm"),
              (Lines{
                  "I|-1|Границы станций: полный импорт||||",
                  "E|-12|Не удается создать станцию с кодом 444444 на направлении 1001. Нет названия в БПД ЕКАСУИ."
                  "|1001 - 1|||50",
                  "I|-1|Импортировано границ станций: 0 из 0||||",
              }));
    // An insert refused by the database would bring the server's message with this word into the
    // log.
    for (const std::wstring& line : log.Lines(1))
        EXPECT_EQ(line.find(L"constraint"), std::wstring::npos) << WStringToUTF8(line);
}

// Metres 100 and 100.0 are one position, 200 m before the axis at 10 km 300, so the other bound is
// placed 200 m after it, at 10 km 500. The switch of 333333 lies on its axis, where mirroring
// gives no second position, and the station is reported without bounds.
TEST_F(Stations, OneSwitchPositionIsMirroredAboutTheAxisOrReported) {
    WriteFile("STANKM", {Station("123456", "10", "300"), Station("333333", "20", "500", {{"STANKMID", "6"}})});
    WriteFile("STR", {StationSwitch("123456", "1", "10", "100"), StationSwitch("123456", "1", "10", "100.0"),
                      StationSwitch("333333", "1", "20", "500")});
    auto context = Context();
    RunWorker(ImportStationsSW, *context);
    EXPECT_EQ(Sections(), (Table{{L"1", L"123456", L"10", L"100", L"10", L"500", L"10", L"300", L"50", L"5", L"100"}}));
    // Station 123456 comes first in the file but last in the report: a section to be worked out by
    // mirroring is put off until the others are done.
    EXPECT_EQ(Report("stankm"),
              (Lines{
                  "I|-1|Границы станций: полный импорт||||",
                  "E|-15|Не удалось определить границы станции с кодом 333333 на пути 1 направления 1001 (в БД "
                  "ЕКАСУИ только одна стрелка)|1001 - 1|20|500|50",
                  "D|-15|MirroredCoord: " + WStringToUTF8(NotSetWayCoord().Format()) +
                      " | Coord: 20 км 500 м | Axis: 20 км 500 м|1001 - 1|20|500|50",
                  "W|-15|Границы станции с кодом 123456 на пути 1 направления 1001 вычислены по стрелке и оси!"
                  "|1001 - 1|10|300|50",
                  "I|-1|Импортировано границ станций: 1 из 1||||",
              }));
    EXPECT_EQ(context->m_processedRows, 2u) << "the progress stepped back for the deferred section and on again";
}

// The switches touch way 1 alone, so the full load replaces the old section there and leaves the
// one on way 2. The second run offers the same section again and must add neither a section nor a
// station.
TEST_F(Stations, AFullLoadReplacesTheWaysItReachesAndAnUpdateOnlyAdds) {
    Exec(L"insert into ADM_STATION(adm_road_id, adm_nod_id, code, name, enu_station_type_id) select r.id, n.id, "
         L"'999', 'Старая', 1 from ADM_ROAD r join ADM_NOD n on n.adm_road_id = r.id");
    for (const std::wstring& way : {way1_, way2_}) {
        Exec(L"insert into TPL_STATION_SECTION_PERIOD(adm_way_id, start_date, end_date) values(" + way +
             L", '2000-01-01', '9999-12-31')");
        Exec(L"insert into TPL_STATION_SECTION(tpl_station_section_period_id, adm_station_id, start_km, start_m, "
             L"end_km, end_m) select p.id, s.id, 1, 0, 2, 0 from TPL_STATION_SECTION_PERIOD p, ADM_STATION s where "
             L"p.adm_way_id = " + way + L" and s.code = '999'");
    }
    WriteFile("STANKM", {Station("123456", "10", "300")});
    WriteFile("STR", {StationSwitch("123456", "1", "10", "100"), StationSwitch("123456", "1", "10", "900")});
    // The temporary context lives until the end of the statement, so it outlasts the run. Where a
    // test needs its counters or summary afterwards, it keeps the context in a variable.
    RunWorker(ImportStationsSW, *Context());
    EXPECT_EQ(Rows(L"select w.code, s.code from TPL_STATION_SECTION t join ADM_STATION s on s.id = t.adm_station_id "
                   L"join TPL_STATION_SECTION_PERIOD p on p.id = t.tpl_station_section_period_id join ADM_WAY w on "
                   L"w.id = p.adm_way_id order by w.code"),
              (Table{{L"1", L"123456"}, {L"2", L"999"}}));

    // The ISDELETE attribute, even as "0", makes this run an update: the context is not told so,
    // yet the report says it. The STR file of the first run is still in place and is used again.
    WriteFile("STANKM", {Station("123456", "10", "300", {{"ISDELETE", "0"}})});
    RunWorker(ImportStationsSW, *Context());
    EXPECT_EQ(Value(L"select count(*) from TPL_STATION_SECTION"), L"2") << "the same section again is there";
    const Lines report = Report("stankm");
    // Counted from the end, so the check does not depend on what the first run left in the report.
    EXPECT_EQ(report[report.size() - 2], "I|-1|Границы станций: обновление||||");
    EXPECT_EQ(report.back(), "I|-1|Импортировано границ станций: 0 из 1, уже были в базе: 1||||")
        << "attempts are counted";
    EXPECT_EQ(Value(L"select count(*) from ADM_STATION where code = '123456'"), L"1") << "the station found again";
}

TEST_F(Stations, PackageAndRoadProblemsEndTheWorker) {
    // The content of a file is a short code: an empty string stands for a row with SITEID 17, "<a"
    // for broken XML, and anything else is itself the SITEID. With nod false the regional unit is
    // deleted before the run.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        bool nod;
        std::string report;
    } cases[] = {
        {"one file", {{"STANKM.xml", ""}}, true, "E|-2|Файлы STANKM.xml и/или STR.xml не существуют.||||"},
        {"stations broken", {{"STANKM.xml", "<a"}, {"STR.xml", ""}}, true, "E|-3|Файл STANKM.xml не загружен.||||"},
        {"switches broken", {{"STANKM.xml", ""}, {"STR.xml", "<a"}}, true, "E|-3|Файл STR.xml не загружен.||||"},
        {"no road", {{"STANKM.xml", "18"}, {"STR.xml", ""}}, true,
         "E|-23|В БД ЗЕМТ-7 отсутствуют дорога с номером 18||||"},
        {"no regional unit", {{"STANKM.xml", ""}, {"STR.xml", ""}}, false, "E|-9|НОД отсутствует в БД ЗЕМТ-7||||"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Renews the fixture, so that no case sees the database or the report of the one before.
        // The calls stay paired: the first TearDown ends the SetUp made by the framework, and the
        // last SetUp is ended by it.
        TearDown();
        SetUp();
        if (!c.nod) Exec(L"delete from ADM_NOD");
        // Clears both files, so that a case has exactly those it lists; removing one that does not
        // exist is no error.
        for (const char* file : {"STANKM.xml", "STR.xml"}) std::filesystem::remove(package_.File(file));
        for (const auto& [file, content] : c.files) {
            const std::string stem = file.substr(0, file.find('.'));
            if (content == "<a")
                package_.Write(file, "<a");
            else
                WriteFile(stem, {stem == "STANKM" ? Station("123456", "10", "300", {{"SITEID", content.empty() ? "17" : content}})
                                                  : StationSwitch("123456", "1", "10", "1")});
        }
        RunWorker(ImportStationsSW, *Context());
        // The problem is the last entry, with no closing count after it, which shows that the
        // worker stopped there.
        EXPECT_EQ(Report("stankm").back(), c.report);
        EXPECT_EQ(Value(L"select count(*) from TPL_STATION_SECTION"), L"0");
    }
}

// A station row whose direction the database would alter would find no
// switch of its direction: it is refused, named by its attribute and file,
// and counted among the rows; the other station keeps its bounds.
TEST_F(Stations, ADirectionTheDatabaseWouldAlterRefusesItsRowAndCountsIt) {
    // The two bytes after 1001 are U+0301 in UTF-8, a combining accent that is hard to see on
    // screen but makes the direction a different string.
    WriteFile("STANKM", {Station("123456", "10", "300"),
                         Station("333333", "12", "5", {{"UP_NOM", "1001\xCC\x81"}, {"STANKMID", "6"}})});
    // Station 333333 has two usable switches under the plain 1001, so it would get bounds if the
    // accent were silently dropped.
    WriteFile("STR", {StationSwitch("123456", "1", "10", "120"), StationSwitch("123456", "1", "11", "80"),
                      StationSwitch("333333", "1", "12", "3"), StationSwitch("333333", "1", "12", "9")});
    auto context = Context();
    RunWorker(ImportStationsSW, *context);
    EXPECT_EQ(Sections(), (Table{{L"1", L"123456", L"10", L"120", L"11", L"80", L"10", L"300", L"50", L"5", L"100"}}));
    const Lines report = Report("stankm");
    EXPECT_EQ(std::count(report.begin(), report.end(),
                         "E|-7|Поле «UP_NOM (STANKM.xml)»: значение «1001<U+0301>» не записано: в базе данных оно "
                         "стало бы «1001», в кодировке базы данных нет знаков U+0301||||50"),
              1)
        << testing::PrintToString(report);
    // The refused row counts as an attempt, hence 1 of 2.
    EXPECT_EQ(report.back(), "I|-1|Импортировано границ станций: 1 из 2||||");
}

}  // namespace
