// The station parks worker: parks, station ways and the objects on them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "baselib/text.h"
#include "common/letgo.h"
#include "implib/ekasui/ekasuiparkworker.h"
#include "implib/importfixture.h"

namespace {

using implibtest::PackageRow;
using Table = std::vector<std::vector<std::wstring>>;
using Lines = std::vector<std::string>;

// SITEID 17 is the code of the road that SetUp stores.
PackageRow Row(const PackageRow& given) { return implibtest::Merged({{"SITEID", "17"}}, given); }

// The number and ROWSTAMP derive from the id: ParkSwitch("4", "1") has NOM 14 and ROWSTAMP 34, and
// the report names it by 34. Switches that should be one object must therefore be given the same
// NOM explicitly.
PackageRow ParkSwitch(const std::string& id, const std::string& way, const PackageRow& given = {}) {
    return implibtest::Merged({{"SITEID", "17"},
                               {"UP_NOM", "12345601"},
                               {"PUT_NOM", way},
                               {"STRID", id},
                               {"NOM", "1" + id},
                               {"OTB", "3"},
                               {"POSH", "2"},
                               {"KM", "10"},
                               {"M", "100"},
                               {"HRONODATE", "2024-03-01 10:00"},
                               {"ROWSTAMP", "3" + id}},
                              given);
}

// The report with each refused insert's description cut to the sentence of its constraint.
Lines Brief(Lines lines) {
    for (std::string& line : lines) {
        if (line.rfind("E|-32766|", 0) != 0) continue;
        size_t end = line.size();
        // Four fields follow the description, so four steps back from the end reach the separator
        // that closes it. Counting from the end keeps this right even when the description itself
        // contains a bar. The 9 below is the length of the prefix "E|-32766|".
        for (int field = 0; field < 4; ++field) end = line.rfind('|', end - 1);
        const std::string description = line.substr(9, end - 9);
        const size_t open = description.find('"');
        const size_t close = description.find('"', open + 1);
        // Without a quoted part the line stays whole: open is then npos, open + 1 wraps to 0, and
        // the second search finds nothing either.
        if (close != std::string::npos) line = "E|-32766|" + description.substr(open + 1, close - open - 1) + line.substr(end);
    }
    return lines;
}

class Parks : public implibtest::ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
        // A park's UP_NOM is the station code followed by two digits of the park: 12345601 is park
        // 01 of station 123456. The package also names stations 999999 and 777777, which are
        // deliberately not stored here.
        for (const auto& [code, name] : {std::pair{L"123456", L"Лесная"}, std::pair{L"654321", L"Речная"}})
            Exec(std::wstring(L"insert into ADM_STATION(adm_road_id, code, name, enu_station_type_id) select id, '") +
                 code + L"', '" + name + L"', 1 from ADM_ROAD");
        // The administrative way of the park's way 1, on which structures are measured.
        AddWay(L"12345601", L"1", 2);
    }

    // Each file mixes rows that are stored with rows that fail for one known reason, and the
    // expected totals depend on every one of them. Rows under direction 1001 belong to no park and
    // are left out of the totals: UP has five rows, yet parks are counted out of 3, because the
    // bare station number 123456 is not counted either.
    void WritePackage() {
        WriteFile("UP", {Row({{"UP_NOM", "1001"}, {"NAME", "Главное"}}),
                         Row({{"UP_NOM", "123456"}, {"NAME", "Лесная"}}),
                         Row({{"UP_NOM", "12345601"}, {"NAME", "Парк 1"}, {"ROWSTAMP", "1"}}),
                         Row({{"UP_NOM", "65432101"}, {"NAME", ""}, {"ROWSTAMP", "2"}}),
                         Row({{"UP_NOM", "99999901"}, {"NAME", "Чужой"}, {"ROWSTAMP", "3"}})});
        // The receiving type is written once in capitals and once in small letters, and both are
        // stored as type 2. Way 3 names the station without park digits and so lands in park 00.
        // The last two rows fail, one for its empty number and one for its park.
        WriteFile("WAY", {Row({{"UP_NOM", "1001"}, {"NOM", "1"}, {"TYPE", "Главный"}}),
                          Row({{"UP_NOM", "12345601"}, {"NOM", "1"}, {"TYPE", "ПРИЕМО-ОТП."}, {"ROWSTAMP", "11"}}),
                          Row({{"UP_NOM", "12345601"}, {"NOM", "2'"}, {"TYPE", "Главный"}, {"ROWSTAMP", "12"}}),
                          Row({{"UP_NOM", "123456"}, {"NOM", "3"}, {"TYPE", "приемо-отп."}, {"ROWSTAMP", "13"}}),
                          Row({{"UP_NOM", "12345601"}, {"NOM", ""}, {"ROWSTAMP", "14"}}),
                          Row({{"UP_NOM", "77777701"}, {"NOM", "1"}, {"ROWSTAMP", "15"}})});
        // Switch 2 takes the number 11 of switch 1, which makes them one object on two ways.
        // Switch 4 fails by its POSH, x by its id and 6 by way 9, which the package does not have,
        // so 3 of 6 are imported; the seventh is not counted.
        WriteFile("STR", {ParkSwitch("1", "1"), ParkSwitch("2", "2'", {{"NOM", "11"}}),
                          ParkSwitch("3", "1", {{"OTB", "5"}, {"POSH", "1"}, {"M", "300"}}), ParkSwitch("4", "1", {{"POSH", "0"}}),
                          ParkSwitch("x", "1"), ParkSwitch("6", "9"), ParkSwitch("7", "1", {{"UP_NOM", "1001"}})});
        WriteFile("ISO", {Row({{"UP_NOM", "12345601"}, {"PUT_NOM", "1"}, {"ISOID", "21"}, {"KM", "10"}, {"M", "200"},
                               {"ROWSTAMP", "41"}}),
                          Row({{"UP_NOM", "12345601"}, {"PUT_NOM", "1"}, {"ISOID", "22"}, {"KM", "10"}, {"M", "a"},
                               {"ROWSTAMP", "42"}})});
        // The structure runs from metre 100 to 300 of kilometre 10. It is stored with length 200
        // and linked at metre 200, its middle. The two copies keep ROWSTAMP 51, so the report
        // tells them apart by their type, not by that number.
        const PackageRow structure = Row({{"UP_NOM", "12345601"}, {"PUT_NOM", "1"}, {"ISSOEXTID", "77"}, {"TYPE", "4"},
                                          {"BEGIN_KM", "10"}, {"BEGIN_M", "100"}, {"END_KM", "10"}, {"END_M", "300"},
                                          {"ROWSTAMP", "51"}});
        WriteFile("ISSOEXT", {structure, implibtest::Merged(structure, {{"ISSOEXTID", "78"}, {"TYPE", "7"}}),
                              implibtest::Merged(structure, {{"ISSOEXTID", "79"}, {"TYPE", "x"}})});
    }

    // The left joins keep an object that has no link or way, which would then show up with NULL
    // columns instead of vanishing from the comparison. An object on several ways gives one row
    // for each.
    Table Objects() {
        return Rows(L"select s.code, p.code, o.enu_object_type_id, o.name, o.len, o.bpd_id, w.code, l.enu_point_object_type_id, "
                    L"l.enu_side_id, l.km, l.m from STW_OBJECT o join STW_PARK p on p.id = o.stw_park_id join "
                    L"ADM_STATION s on s.id = p.adm_station_id left join STW_POINT_TO_OBJECT l on l.stw_object_id = "
                    L"o.id left join STW_WAY w on w.id = l.stw_way_id order by o.enu_object_type_id, o.bpd_id, w.code");
    }
    // RDB$DATABASE is Firebird's system table of a single row, so the four counts come back as one
    // row.
    Table Counts() {
        return Rows(L"select (select count(*) from STW_PARK), (select count(*) from STW_WAY), (select count(*) from "
                    L"STW_OBJECT), (select count(*) from STW_POINT_TO_OBJECT) from RDB$DATABASE");
    }
};

TEST_F(Parks, EveryPhaseFromParksToStructures) {
    WritePackage();
    const auto context = RunWorker(ImportPark);
    // Park 00 of station 123456 is not in UP.xml: the import adds it under the station's name.
    // Park 01 of 654321 has an empty name and also takes its station's, "Речная".
    EXPECT_EQ(Rows(L"select s.code, p.code, p.name, p.enu_park_type_id from STW_PARK p join ADM_STATION s on s.id = "
                   L"p.adm_station_id order by s.code, p.code"),
              (Table{{L"123456", L"00", L"Лесная", L"3"},
                     {L"123456", L"01", L"Парк 1", L"3"},
                     {L"654321", L"01", L"Речная", L"3"}}));
    // Way 1 keeps a null adm_way_id even though SetUp stores an administrative way with the same
    // direction and number.
    EXPECT_EQ(Rows(L"select p.code, w.code, w.enu_way_type_id, w.adm_way_id from STW_WAY w join STW_PARK p on p.id = "
                   L"w.stw_park_id order by p.code, w.code"),
              (Table{{L"00", L"3", L"2", L"NULL"}, {L"01", L"1", L"2", L"NULL"}, {L"01", L"2'", L"8", L"NULL"}}));
    // Both rows of switch 11 carry bpd_id 1: the second package row, with STRID 2, added a link to
    // the first object and left no identity of its own.
    EXPECT_EQ(Objects(),
              (Table{{L"123456", L"01", L"1", L"11", L"NULL", L"1", L"1", L"13", L"1", L"10", L"100"},
                     {L"123456", L"01", L"1", L"11", L"NULL", L"1", L"2'", L"13", L"1", L"10", L"100"},
                     {L"123456", L"01", L"1", L"13", L"NULL", L"3", L"1", L"10", L"0", L"10", L"300"},
                     {L"123456", L"01", L"3", L"21", L"NULL", L"21", L"1", L"26", L"0", L"10", L"200"},
                     {L"123456", L"01", L"9", L"Путепровод 77", L"200", L"77", L"1", L"100", L"0", L"10", L"200"}}))
        << "a switch on two ways of its park is one object with two links";

    const std::string way = "|12345601 - 1|||";
    // The lines show the order of the phases, which matters because each one looks up what an
    // earlier one stored: ways need their park, and switches their way. That is why the fictitious
    // parks come before the ways, or way 3 would have no park 00 to go to.
    EXPECT_EQ(Brief(Report("park")),
              (Lines{
                  "I|-1|Парки: полный импорт||||",
                  "W|-20|Пустое имя у парка с ROWSTAMP 2||||",
                  "E|-28|В БД ЗЕМТ-7 отсутствуют станция с кодом 999999||||",
                  "I|-1|Импортировано парков: 2 из 3||||",
                  // Station 654321's park of the package took the station's name.
                  "E|-32766|UP.xml, фиктивный парк 00 станции «Речная»: строка не занесена: в базе данных для этого "
                  "места уже записаны другие значения||||",
                  "I|-1|добавлено фиктивных парков: 1 из 2, в базе другие значения: 1||||",
                  "I|-1|Станционные пути: полный импорт||||",
                  "E|-20|Пустой номер пути (Rowstamp: 14)||||14",
                  "E|-29|Парк 77777701 не найден в БД ЗЕМТ-7. Путь 1 не загружен.||||15",
                  "I|-1|Импортировано путей: 3 из 5||||",
                  "I|-1|STW.Стрелки: полный импорт||||",
                  "E|-18|Положение стрелки не определено." + way + "34",
                  "E|-4|Ошибочный ID у записи с ROWSTAMP = 3x||||",
                  "E|-30|Не удалось найти станционный путь 12345601 - 9||||36",
                  "I|-1|Импортировано стрелок: 3 из 6||||",
                  "I|-1|STW.Изостыки: полный импорт||||",
                  "E|-7|Ошибочный метр: a Направление-путь: 12345601 - 1" + way + "42",
                  "I|-1|Импортировано изостыков: 1 из 2||||",
                  "I|-1|STW.Искусственные сооружения: Режим полного импорта БПД||||",
                  "E|-18|Ошибочный тип ИССО: 7 Направление-путь: 12345601 - 1 Rowstamp: 51" + way + "51",
                  "E|-7|Ошибочный тип ИССО: x Направление-путь: 12345601 - 1 Rowstamp: 51" + way + "51",
                  "I|-1|Импортировано искусственных сооружений: 1 из 3||||",
              }));
    EXPECT_EQ(context->m_importSummary,
              L" • парков: 2 из 3\n     • добавлено фиктивных парков: 1 из 2, в базе другие значения: 1\n"
              L"     • путей: 3 из 5\n"
              L"     • стрелок: 3 из 6\n     • изостыков: 1 из 2\n     • искусственных сооружений: 1 из 3\n");
    // Each file has its own entity, and the fictitious parks, which come from no file, have none.
    EXPECT_EQ(Rows(L"select entity from SRV_EKASUI order by entity"),
              (Table{{L"park"}, {L"stw_iso"}, {L"stw_issoext"}, {L"stw_str"}, {L"stw_way"}}));
    EXPECT_EQ(context->m_parkPhase, 4);
}

// Park names, way numbers and switch numbers that look like SQL reach the
// rows as the package writes them, through the inserts and the look-ups of a
// way by its number and of a loaded switch by its name.
TEST_F(Parks, NamesAndNumbersThatLookLikeSqlAreStoredAsWritten) {
    // The texts cover a closing quote with a comment, a parameter mark, a condition that is always
    // true and a second statement.
    const std::vector<std::string> texts = {"Парк 'Южный'; --", "?", "x' or '1'='1", "'); delete from STW_PARK; --"};
    std::vector<PackageRow> parks, ways, switches;
    // The list starts with park 00, which the import adds itself because the package below gives
    // station 123456 just parks 01 to 04.
    Table parkRows = {{L"00", L"Лесная"}}, wayRows, objectRows;
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string code = "0" + std::to_string(i + 1);
        // The remainder wraps the last text round to the first, so each switch gets a second way
        // that the package really has. For i = 3 the switch is on ways texts[3] and texts[0].
        const std::string next = texts[(i + 1) % texts.size()];
        parks.push_back(Row({{"UP_NOM", "123456" + code}, {"NAME", texts[i]}, {"ROWSTAMP", code}}));
        // All four ways go into park 01, whatever park this turn of the loop adds, because a
        // switch is looked up by name within its park.
        ways.push_back(Row({{"UP_NOM", "12345601"}, {"NOM", texts[i]}, {"TYPE", "Главный"}, {"ROWSTAMP", code}}));
        // One switch on two ways: the second way finds the switch by its name.
        switches.push_back(ParkSwitch(std::to_string(2 * i + 1), texts[i], {{"NOM", texts[i]}}));
        switches.push_back(ParkSwitch(std::to_string(2 * i + 2), next, {{"NOM", texts[i]}}));
        parkRows.push_back({UTF8ToWString(code), UTF8ToWString(texts[i])});
        wayRows.push_back({UTF8ToWString(texts[i])});
        objectRows.push_back({UTF8ToWString(texts[i]), UTF8ToWString(texts[i])});
        objectRows.push_back({UTF8ToWString(texts[i]), UTF8ToWString(next)});
    }
    WriteFile("UP", parks);
    WriteFile("WAY", ways);
    WriteFile("STR", switches);
    RunWorker(ImportPark);

    // The queries set no order, and the database may sort such signs differently from
    // std::wstring, so both sides are sorted here. The table is taken by value, which leaves the
    // caller's untouched.
    auto sorted = [](Table table) {
        std::sort(table.begin(), table.end());
        return table;
    };
    EXPECT_EQ(sorted(Rows(L"select p.code, p.name from STW_PARK p join ADM_STATION s on s.id = p.adm_station_id "
                          L"where s.code = '123456'")),
              sorted(parkRows));
    EXPECT_EQ(sorted(Rows(L"select w.code from STW_WAY w join STW_PARK p on p.id = w.stw_park_id where p.code = '01'")),
              sorted(wayRows));
    EXPECT_EQ(sorted(Rows(L"select o.name, w.code from STW_OBJECT o join STW_POINT_TO_OBJECT l on l.stw_object_id = "
                          L"o.id join STW_WAY w on w.id = l.stw_way_id")),
              sorted(objectRows));
    // Eight package rows make four objects with eight links. A failed look-up by name would give
    // more objects.
    EXPECT_EQ(Value(L"select count(*) from STW_OBJECT"), std::to_wstring(texts.size()));
}

// A station's name longer than a park's column names its fictitious park
// cut to the column, told once; the park, its way and its switch are stored.
TEST_F(Parks, AFictitiousParkTakesItsStationsNameCutToTheColumn) {
    // The name has 90 characters where the column of the park takes 82; the station's own column
    // holds it whole.
    const std::wstring name(90, L'д');
    Exec(L"update ADM_STATION set name = '" + name + L"' where code = '654321'");
    WriteFile("UP", {Row({{"UP_NOM", "12345601"}, {"NAME", "Парк 1"}, {"ROWSTAMP", "1"}})});
    // The number 654321 has no park digits, so both the way and its switch depend on the
    // fictitious park having been stored under the cut name.
    WriteFile("WAY", {Row({{"UP_NOM", "654321"}, {"NOM", "3"}, {"TYPE", "Главный"}, {"ROWSTAMP", "11"}})});
    WriteFile("STR", {ParkSwitch("1", "3", {{"UP_NOM", "654321"}})});
    const auto context = RunWorker(ImportPark);

    EXPECT_EQ(Rows(L"select p.code, p.name, w.code, o.name from STW_PARK p join ADM_STATION s on s.id = "
                   L"p.adm_station_id join STW_WAY w on w.stw_park_id = p.id join STW_POINT_TO_OBJECT l on "
                   L"l.stw_way_id = w.id join STW_OBJECT o on o.id = l.stw_object_id where s.code = '654321'"),
              (Table{{L"00", name.substr(0, 82), L"3", L"11"}}));
    // UP.xml gives station 123456 park 01 alone and station 654321 nothing, so both need a park
    // 00.
    EXPECT_EQ(context->m_importSummary,
              L" • парков: 1 из 1\n     • добавлено фиктивных парков: 2 из 2\n     • путей: 1 из 1\n"
              L"     • стрелок: 1 из 1\n");
    // The cut is made on the wide text before the conversion: this letter takes two bytes in
    // UTF-8, so 82 bytes would be just 41 letters.
    const std::string told = "W|-7|Значение «" + WStringToUTF8(name) + "» записано как «" +
                             WStringToUTF8(name.substr(0, 82)) + "»: длина 90 знаков, допустимо 82.||||";
    const Lines report = Report("park");
    EXPECT_EQ(std::count(report.begin(), report.end(), told), 1) << testing::PrintToString(report);
}

// A way or switch number written with a combining mark would reach the
// database as another one's: its row is refused, named by its file and
// attribute, and the other keeps its own.
TEST_F(Parks, ANumberTheDatabaseWouldAlterIsRefusedNotMergedWithAnother) {
    // The two bytes are U+0301, the combining acute accent, in UTF-8. Dropping it would turn this
    // number into "1", the number of the way already in the package.
    const std::string marked = "1\xCC\x81";
    WriteFile("UP", {Row({{"UP_NOM", "12345601"}, {"NAME", "Парк 1"}, {"ROWSTAMP", "1"}})});
    WriteFile("WAY", {Row({{"UP_NOM", "12345601"}, {"NOM", "1"}, {"TYPE", "Главный"}, {"ROWSTAMP", "11"}}),
                      Row({{"UP_NOM", "12345601"}, {"NOM", marked}, {"TYPE", "Главный"}, {"ROWSTAMP", "12"}})});
    // Switch 2 is on the marked way and switch 3 has a marked number. With the marks lost, the
    // first would land on way 1 and the second would be taken for switch 7, whose kilometre 10
    // differs from its 11.
    WriteFile("STR", {ParkSwitch("1", "1", {{"NOM", "7"}}), ParkSwitch("2", marked, {{"NOM", "8"}}),
                      ParkSwitch("3", "1", {{"NOM", "7\xCC\x81"}, {"KM", "11"}})});
    const auto context = RunWorker(ImportPark);

    // One row remains, with kilometre 10, so neither refused switch left a link or changed the
    // place of switch 7.
    EXPECT_EQ(Rows(L"select w.code, o.name, l.km from STW_WAY w join STW_POINT_TO_OBJECT l on l.stw_way_id = w.id "
                   L"join STW_OBJECT o on o.id = l.stw_object_id"),
              (Table{{L"1", L"7", L"10"}}));
    // The report table holds Windows-1251: the value as read names its mark by its code.
    const std::string lacking = "», в кодировке базы данных нет знаков U+0301";
    const Lines report = Report("park");
    // The first two lines have an empty way, since the way's number is itself what was refused.
    // The third names 12345601 - 1, because there the way was good and the switch number was not.
    for (const std::string& line :
         {"E|-7|Поле «NOM (WAY.xml)»: значение «1<U+0301>» не записано: в базе данных оно стало бы «1" + lacking +
              "||||12",
          "E|-7|Поле «PUT_NOM (STR.xml)»: значение «1<U+0301>» не записано: в базе данных оно стало бы «1" + lacking +
              "||||32",
          "E|-7|Поле «NOM (STR.xml)»: значение «7<U+0301>» не записано: в базе данных оно стало бы «7" + lacking +
              "|12345601 - 1|||33"})
        EXPECT_EQ(std::count(report.begin(), report.end(), line), 1) << line << "\n" << testing::PrintToString(report);
}

// The rows a second full import finds by the keys of their tables are
// counted as already there, none stored twice and none reported as refused.
TEST_F(Parks, ARepeatedFullImportCountsTheRowsAlreadyThere) {
    WritePackage();
    RunWorker(ImportPark);
    // The counts are taken between the two runs, so any row the second one adds makes them differ.
    const Table before = Counts();
    // The rows of the report from the given one on, without the information.
    const auto problems = [](const Lines& lines, size_t from) {
        Lines kept;
        for (size_t row = from; row < lines.size(); ++row)
            if (lines[row].rfind("I|", 0) != 0) kept.push_back(lines[row]);
        return kept;
    };
    // The report keeps the lines of the earlier run, so its size now is where the lines of the
    // second run will begin.
    const Lines first = Report("park");
    const auto context = RunWorker(ImportPark);
    EXPECT_EQ(Counts(), before);
    // Information lines are left out because their totals rightly change: "2 из 3" becomes "0 из
    // 3, уже были в базе: 2".
    EXPECT_EQ(problems(Report("park"), first.size()), problems(first, 0))
        << "the problems of the package again, nothing more";
    // The rows already there equal those the first run imported, for example 3 switches, where the
    // second row of switch 11 counts by its link. The fictitious park of station 654321 still
    // counts as a conflict, not as present, because its name belongs to park 01.
    EXPECT_EQ(
        context->m_importSummary,
        L" • парков: 0 из 3, уже были в базе: 2\n"
        L"     • добавлено фиктивных парков: 0 из 2, уже были в базе: 1, в базе другие значения: 1\n"
        L"     • путей: 0 из 5, уже были в базе: 3\n     • стрелок: 0 из 6, уже были в базе: 3\n"
        L"     • изостыков: 0 из 2, уже были в базе: 1\n     • искусственных сооружений: 0 из 3, уже были в базе: 1\n")
        << "a switch already loaded is found again with its links";
}

TEST_F(Parks, AnUpdateDeletesObjectsByIdentityUnlessTheRowIsOlder) {
    WritePackage();
    RunWorker(ImportPark);
    // The stored version is set between the dates of the two deleting rows: May is older and
    // passed over, July is newer and carried out.
    Exec(L"update SRV_EKASUI set ekasui_ver = '2024-06-01 00:00' where entity = 'stw_str'");
    // The other files are removed so that the second run deals with switches alone; the UP.xml
    // written next holds just direction 1001, which is no park.
    for (const char* stem : {"UP", "WAY", "ISO", "ISSOEXT"}) std::filesystem::remove(package_.File(std::string(stem) + ".xml"));
    WriteFile("UP", {Row({{"UP_NOM", "1001"}, {"ISDELETE", "0"}})});
    WriteFile("STR", {ParkSwitch("1", "1", {{"ISDELETE", "1"}, {"HRONODATE", "2024-05-01 00:00"}}),
                      ParkSwitch("3", "1", {{"ISDELETE", "1"}, {"HRONODATE", "2024-07-01 00:00"}})});
    RunWorker(ImportPark);
    // Switch 1 survives with its older row, while switch 3 is gone.
    EXPECT_EQ(Rows(L"select bpd_id from STW_OBJECT where enu_object_type_id = 1 order by bpd_id"), (Table{{L"1"}}))
        << "the older row is passed over";

    // The same package runs again with the dates ignored, so the May row that was passed over now
    // deletes switch 1. The row of switch 3 finds nothing left to delete.
    auto context = MakeContext();
    context->m_updateMode = true;
    context->m_ignoreHronoDate = true;
    RunWorker(ImportPark, *context);
    EXPECT_EQ(Value(L"select count(*) from STW_OBJECT where enu_object_type_id = 1"), L"0");
    // Switch 1 had two links of type 13, one on each of its ways, and a link left behind would
    // point to no object.
    EXPECT_EQ(Value(L"select count(*) from STW_POINT_TO_OBJECT where enu_point_object_type_id = 13"), L"0")
        << "the links go with their object";
}

// Only the direction picks the parks here. Station 654321 gets park 01 but no park 00, as its name
// is already taken by 01, while the other station gets just its fictitious park.
TEST_F(Parks, OneWayModeTakesTheStationOfTheChosenDirection) {
    WritePackage();
    auto context = MakeContext();
    context->m_wayMode = ONE_WAY;
    context->m_chosenDirection = L"654321";
    context->m_chosenWay = L"1";
    RunWorker(ImportPark, *context);
    EXPECT_EQ(Rows(L"select s.code, p.code from STW_PARK p join ADM_STATION s on s.id = p.adm_station_id order by "
                   L"s.code, p.code"),
              (Table{{L"123456", L"00"}, {L"654321", L"01"}}))
        << "the parks of the chosen station, and the fictitious ones of the road";
    // The package has no way in station 654321, so none is stored, although the way number chosen
    // above occurs under other stations.
    EXPECT_EQ(Value(L"select count(*) from STW_WAY"), L"0");
    EXPECT_NE(context->m_importSummary.find(L"путей: 0 из 5"), std::wstring::npos)
        << "the rows of other stations are counted, not imported";
}

// The versions of the phases are stored each in a short transaction of its
// own: rows another import holds are waited for, and ones held past the
// patience are told in the results box with their files.
TEST_F(Parks, VersionRowsAnotherImportHoldsAreWaitedForOrToldInTheResults) {
    WritePackage();
    // The names are in alphabetical order because the query in stored() sorts by entity and is
    // compared with this list as it stands.
    const std::vector<std::wstring> entities = {L"park", L"stw_iso", L"stw_issoext", L"stw_str", L"stw_way"};
    // The rows must exist and be committed before the other connection starts, or its update would
    // find nothing to hold.
    for (const std::wstring& entity : entities)
        Exec(L"insert into SRV_EKASUI(adm_road_id, entity, ekasui_ver) select id, '" + entity +
             L"', '2020-01-01 00:00' from ADM_ROAD");
    const auto stored = [&] {
        Table expected;
        for (const std::wstring& entity : entities) expected.push_back({entity, L"2024-03-01 10:00"});
        EXPECT_EQ(Rows(L"select entity, ekasui_ver from SRV_EKASUI order by entity"), expected);
    };
    const auto other = OtherConnection();
    {
        // The uncommitted update holds all five rows. The commit happens once the import has run
        // into them, so it has to wait and then write its version over the other's 2021 one.
        VIBTransaction held = other->StartTransaction();
        other->ExecuteImmediate(held, "update SRV_EKASUI set ekasui_ver = '2021-01-01 00:00'");
        testing_support::LetGoOnceMet release([&] { other->Commit(held); });
        const auto context = RunWorker(ImportPark);
        // Join tells whether the import met the held rows at all; without this check the test
        // could pass with no waiting done.
        EXPECT_TRUE(release.Join()) << "the import never met the other's versions; the log:\n" << release.Seen();
        stored();
        EXPECT_EQ(context->m_importSummary.find(L"не записана"), std::wstring::npos) << WStringToUTF8(context->m_importSummary);
    }
    {
        // This time nothing lets go during the run, and a patience of one second keeps the test
        // short. The rollback comes after the worker has returned, so each version is given up,
        // not merely delayed.
        VIBTransaction held = other->StartTransaction();
        other->ExecuteImmediate(held, "update SRV_EKASUI set ekasui_ver = '2022-01-01 00:00'");
        const auto context = MakeContext();
        context->m_heldPatience = std::chrono::seconds(1);
        RunWorker(ImportPark, *context);
        other->Rollback(held);
        // The rollback drops the 2022 version and the import wrote none, so the rows still hold
        // what the first block stored.
        stored();
        const std::wstring& summary = context->m_importSummary;
        // Each of the five files must be named separately: one message for the whole import would
        // not tell which versions are out of date.
        for (const wchar_t* file : {L"UP.xml", L"WAY.xml", L"STR.xml", L"ISO.xml", L"ISSOEXT.xml"})
            EXPECT_NE(summary.find(L" • Версия файла " + std::wstring(file) + L" не записана: "), std::wstring::npos)
                << WStringToUTF8(summary);
    }
    // Both held transactions have ended by now, one by commit and one by rollback.
    other->Disconnect();
}

}  // namespace
