// The switch worker.
#include <gtest/gtest.h>

#include <algorithm>

#include "baselib/text.h"
#include "common/dbsupport.h"
#include "implib/ekasui/ekasuiswitchworkers.h"
#include "implib/importfixture.h"

namespace {

using implibtest::PackageRow;
using Table = std::vector<std::vector<std::wstring>>;
using Lines = std::vector<std::string>;

// Builds one STR row. The kilometre is fixed at 10, so tests tell positions apart by the metre,
// and the number is "1" followed by the id: switch 2 is number 12.
PackageRow Switch(const std::string& id, const std::string& m, const PackageRow& given) {
    return implibtest::Merged({{"SITEID", "17"},
                               {"STRID", id},
                               {"UP_NOM", "1001"},
                               {"PUT_NOM", "1"},
                               {"KM", "10"},
                               {"M", m},
                               {"OTB", "3"},
                               {"POSH", "2"},
                               {"TYPE", "4"},
                               {"NOM", "1" + id},
                               {"ROWSTAMP", id}},
                              given);
}

class Switches : public implibtest::ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
        AddWay(L"1001", L"1");
    }
    // Columns 3, 4 and 5 are side, direction and display kind, which the first test reads by
    // index. A null value comes back as the text "NULL".
    Table Stored() {
        return Rows(
            L"select bpd_id, km, m, enu_side_id, enu_switch_dir_id, enu_point_object_type_id, enu_cross_mark_id, "
            L"num, rowstamp from TPL_SWITCH order by bpd_id");
    }
};

TEST_F(Switches, BranchSideAndPositionGiveSideDirectionAndDisplayKind) {
    // OTB 3 gives side 1, OTB 2 gives -1, and the other values tried give 0. POSH 2 gives
    // direction 1, POSH 1 gives -1, and anything else tried gives 0 with kind 100. For a known
    // direction the kind depends on both: side 1 with direction 1 is 13, side 0 with direction 1
    // is 9.
    struct Case {
        const char* otb;
        const char* posh;
        const wchar_t *side, *direction, *kind;
    } cases[] = {
        {"3", "2", L"1", L"1", L"13"},  {"3", "1", L"1", L"-1", L"14"},   {"2", "1", L"-1", L"-1", L"12"},
        {"2", "2", L"-1", L"1", L"11"}, {"0", "1", L"0", L"-1", L"10"},   {"1", "2", L"0", L"1", L"9"},
        {"4", "1", L"0", L"-1", L"10"}, {"-5", "2", L"0", L"1", L"9"},    {"3", "0", L"1", L"0", L"100"},
        {"2", "3", L"-1", L"0", L"100"},
    };
    std::vector<PackageRow> rows;
    // Row i gets id i + 1 and metre 100 * i, so that the stored rows, sorted by id, line up with
    // the cases by index.
    for (size_t i = 0; i < std::size(cases); ++i)
        rows.push_back(Switch(std::to_string(i + 1), std::to_string(100 * i), {{"OTB", cases[i].otb}, {"POSH", cases[i].posh}}));
    WriteFile("STR", rows);
    dbtest::LogCapture log;
    const auto context = RunWorker(ImportSwitches);
    const Table stored = Stored();
    // Fatal on purpose: the loop below indexes stored by the number of cases and would run past
    // its end if a switch were missing.
    ASSERT_EQ(stored.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(stored[i][3], c.side) << c.otb << "/" << c.posh;
        EXPECT_EQ(stored[i][4], c.direction) << c.otb << "/" << c.posh;
        EXPECT_EQ(stored[i][5], c.kind) << c.otb << "/" << c.posh;
    }
    // The two undefined positions are warnings, so their switches are stored and all 10 count. The
    // metre in a warning is that of the row before: switch 9 lies at metre 800 and is reported at
    // 700, so the warning comes before the row's own position is taken over.
    EXPECT_EQ(Report("str"), (Lines{"I|-1|Стрелки: полный импорт||0|0|",
                                    "W|-18|Положение стрелки не определено.|1001 - 1|10|700|9",
                                    "W|-18|Положение стрелки не определено.|1001 - 1|10|800|10",
                                    "I|-1|Импортировано стрелок: 10 из 10||10|900|"}));
    // The log adds way and direction to the text, which the report keeps in a field of its own.
    const auto warnings = log.Lines(2);
    EXPECT_NE(std::find(warnings.begin(), warnings.end(), L"Положение стрелки не определено. Путь 1, направление 1001."),
              warnings.end());
}

// A number written with combining marks is stored composed; one that the
// database would alter (a stress accent it has no place for) refuses its
// switch, as does a number longer than its column: each named by the
// package's attribute, where the user reads it.
TEST_F(Switches, NumbersAreStoredComposedAndAlteredOrRefusedOnesAreNamed) {
    // The escapes are the UTF-8 bytes of combining marks. Е with U+0308 composes to the single
    // letter Ё; а with U+0301 has no composed form and the mark would be lost; forty sevens exceed
    // the 32 characters of the column.
    WriteFile("STR", {
                         Switch("1", "100", {{"NOM", "Е\xCC\x88-1"}}),
                         Switch("2", "200", {{"NOM", "2а\xCC\x81"}}),
                         Switch("3", "300", {{"NOM", std::string(40, '7')}}),
                     });
    dbtest::LogCapture log;
    RunWorker(ImportSwitches);
    EXPECT_EQ(Rows(L"select bpd_id, num from TPL_SWITCH order by bpd_id"), (Table{{L"1", L"Ё-1"}}));
    // In the report the accent is spelled out as <U+0301>, while the log line checked at the end
    // keeps the character itself.
    const std::string altered = "Поле «NOM (STR.xml)»: значение «2а<U+0301>» не записано: в базе данных оно стало бы "
                                "«2а», в кодировке базы данных нет знаков U+0301";
    const std::string refused = "Поле «NOM (STR.xml)»: значение «" + std::string(40, '7') +
                                "» длиннее допустимого: 40 знаков при допустимых 32";
    // Both refusals come when the row is about to be stored, so they carry the row's own metre,
    // 200 and 300.
    EXPECT_EQ(Report("str"), (Lines{
                                 "I|-1|Стрелки: полный импорт||0|0|",
                                 "E|-7|" + altered + "|1001 - 1|10|200|2",
                                 "E|-7|" + refused + "|1001 - 1|10|300|3",
                                 "I|-1|Импортировано стрелок: 1 из 3||10|300|",
                             }));
    // A refused number is an error and not a warning as well, so level 2 stays empty.
    EXPECT_EQ(log.Lines(2), std::vector<std::wstring>{});
    const auto errors = log.Lines(1);
    // The log line holds more than the message, so it is searched for as a part of the line, after
    // conversion from UTF-8.
    EXPECT_NE(std::find_if(errors.begin(), errors.end(),
                           [&](const std::wstring& line) {
                               return line.find(UTF8ToWString(refused)) != std::wstring::npos;
                           }),
              errors.end())
        << "logged where the user reads it";
    EXPECT_NE(std::find_if(errors.begin(), errors.end(),
                           [&](const std::wstring& line) {
                               return line.find(L"значение «2а\u0301» не записано") != std::wstring::npos;
                           }),
              errors.end())
        << "the altered number as given, where the user reads it";
}

TEST_F(Switches, OnlyTheFirstBadFieldIsReportedAndAMissingNumberIsNull) {
    PackageRow noNumber = Switch("1", "100", {{"TYPE", "11"}});
    // Without the attribute the number must be null, unlike switch 7, whose NOM is the text
    // "NULL".
    std::erase_if(noNumber, [](const auto& a) { return a.first == "NOM"; });
    // Row 2 has two bad fields and is reported for OTB alone, so OTB is checked before KM. Rows 3
    // to 6 each break one field, and "1.0" and "12.5" show that a fraction is refused as an
    // integer. Row 8 has a bad id, which leaves its ROWSTAMP as the one way to name it.
    WriteFile("STR", {
                         noNumber,
                         Switch("2", "200", {{"OTB", "x"}, {"KM", "y"}}),
                         Switch("3", "300", {{"POSH", "1.0"}}),
                         Switch("4", "400", {{"TYPE", ""}}),
                         Switch("5", "12.5", {}),
                         Switch("6", "600", {{"KM", "k"}}),
                         Switch("7", "700", {{"NOM", "NULL"}, {"ROWSTAMP", "s"}}),
                         Switch("z", "800", {{"ROWSTAMP", "8"}}),
                     });
    dbtest::LogCapture log;
    RunWorker(ImportSwitches);
    EXPECT_EQ(Stored(), (Table{{L"1", L"10", L"100", L"1", L"1", L"13", L"11", L"NULL", L"1"},
                               {L"7", L"10", L"700", L"1", L"1", L"13", L"4", L"NULL", L"NULL"}}));
    // Stored() shows a null and the text "NULL" alike, so the text is counted in SQL: one of the
    // two rows holds it.
    EXPECT_EQ(Value(L"select count(*) from TPL_SWITCH where num = 'NULL'"), L"1") << "a given NULL is a text";
    // The position stays at 10|100, that of switch 1, through all the refused rows and moves to
    // 700 with switch 7. The line for the bad id has an empty way field.
    EXPECT_EQ(Report("str"), (Lines{
                                 "I|-1|Стрелки: полный импорт||0|0|",
                                 "E|-7|Ошибочный признак отвода: x|1001 - 1|10|100|2",
                                 "E|-7|Ошибочное положение: 1.0|1001 - 1|10|100|3",
                                 "E|-7|Ошибочный тип: |1001 - 1|10|100|4",
                                 "E|-7|Ошибочный метр: 12.5|1001 - 1|10|100|5",
                                 "E|-7|Ошибочный километр: k|1001 - 1|10|100|6",
                                 "W|-7|STR: ROWSTAMP не является целым числом: s|1001 - 1|10|700|",
                                 "E|-4|Ошибочный ID у записи с ROWSTAMP = 8||10|700|8",
                                 "I|-1|Импортировано стрелок: 2 из 8||10|700|",
                             }));
    const auto errors = log.Lines(1);
    EXPECT_NE(std::find(errors.begin(), errors.end(), L"Ошибочный признак отвода: x. Путь 1, направление 1001."),
              errors.end());
}

TEST_F(Switches, AnUnresolvedPeriodAndAFailedDeleteCarryNoWay) {
    AddWay(L"1002", L"1");
    // Every way gets one open period first, then the way of direction 1002 gets a second. Two
    // periods open to 9999-12-31 leave no single current one for that way.
    Exec(L"insert into TPL_SWITCH_PERIOD(adm_way_id, start_date, end_date) select id, '1970-01-01', '9999-12-31' "
         L"from ADM_WAY");
    Exec(L"insert into TPL_SWITCH_PERIOD(adm_way_id, start_date, end_date) select w.id, '2000-01-01', "
         L"'9999-12-31' from ADM_WAY w join ADM_DIRECTION d on d.id = w.adm_direction_id where d.code = '1002'");
    Exec(L"insert into TPL_SWITCH(tpl_switch_period_id, km, m, bpd_id) values((select min(id) from "
         L"TPL_SWITCH_PERIOD), 1, 1, 5)");
    // The exception must exist before the trigger that raises it. With the trigger in place any
    // delete from TPL_SWITCH fails, which is how the failed delete is forced.
    Exec(L"create exception SWITCH_KEPT 'kept'");
    Exec(L"create trigger TPL_SWITCH_KEEP for TPL_SWITCH before delete as begin exception SWITCH_KEPT; end");
    // Row 5 asks for a delete that fails, rows 6 and 7 lie on the way with two periods, and row 8
    // is a plain insert that must still succeed after those failures.
    WriteFile("STR", {
                         Switch("5", "100", {{"ISDELETE", "1"}}),
                         Switch("6", "200", {{"UP_NOM", "1002"}, {"ISDELETE", "0"}}),
                         Switch("7", "300", {{"UP_NOM", "1002"}, {"ISDELETE", "0"}}),
                         Switch("8", "400", {{"ISDELETE", "0"}}),
                     });
    auto context = MakeContext();
    context->m_updateMode = true;
    dbtest::LogCapture log;
    RunWorker(ImportSwitches, *context);
    EXPECT_EQ(Rows(L"select bpd_id from TPL_SWITCH order by bpd_id"), (Table{{L"5"}, {L"8"}}));
    // Rows 6 and 7 fail for the same reason, yet the period error is told once. Neither it nor the
    // failed delete fills the way field, and a failed delete is a warning.
    EXPECT_EQ(Report("str"), (Lines{
                                 "I|-1|Стрелки: обновление||0|0|",
                                 "W|-5|Ошибка удаления записи с ROWSTAMP = 5||0|0|5",
                                 "E|-6|Не удалось определить период стрелок пути 1 направления 1002||0|0|",
                                 "I|-1|Импортировано стрелок: 1 из 4||10|400|",
                             }));
    // The failed delete leaves no debug line with its row stamp.
    const auto debug = log.Lines(4);
    EXPECT_EQ(std::find(debug.begin(), debug.end(), L"ROWSTAMP: 5"), debug.end());
}

}  // namespace
