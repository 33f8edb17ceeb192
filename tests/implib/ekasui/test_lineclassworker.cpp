// The line class worker.
#include <gtest/gtest.h>

#include "implib/ekasui/ekasuilineclassworker.h"
#include "implib/importfixture.h"

namespace {

using implibtest::PackageRow;
using implibtest::Without;
using Table = std::vector<std::vector<std::wstring>>;
using Lines = std::vector<std::string>;

// The id doubles as kilometre and ROWSTAMP, so a report line tells which row it came from:
// Line("7") lies on kilometre 7 from metre 0 to 500 and is reported with "7|0|7". Attributes in
// given replace these defaults. The default group "П" is stored as 3, which the expected tables
// show wherever a row keeps it.
PackageRow Line(const std::string& id, const PackageRow& given = {}) {
    return implibtest::Merged({{"SITEID", "17"},
                               {"CLASS_LINEID", id},
                               {"UP_NOM", "1001"},
                               {"PUT_NOM", "1"},
                               {"BEGIN_KM", id},
                               {"BEGIN_M", "0"},
                               {"END_KM", id},
                               {"END_M", "500"},
                               {"CLASS", "1"},
                               {"GROUP_CODE", "П"},
                               {"ROWSTAMP", id}},
                              given);
}

class LineClasses : public implibtest::ImportTest {
protected:
    // Road 17 and way 1001 - 1 match the SITEID, UP_NOM and PUT_NOM that Line writes, so no row
    // fails for want of its way.
    void SetUp() override {
        ImportTest::SetUp();
        Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
        AddWay(L"1001", L"1");
    }
    // The expected tables rely on bpd_id sorting as a number: as text, 11 and 12 would come before
    // 2. A null column is read as the text NULL, as in row 11.
    Table Stored() {
        return Rows(L"select bpd_id, enu_lineclass_id, enu_special_lines_id, rowstamp from APR_LINECLASS order by bpd_id");
    }
};

// A class or group that cannot be used costs the row just that value, while a metre that is no
// number costs the whole row: 10 is the one missing from the table. Row 6 shows an empty CLASS
// giving way to CLASS_NOM, and row 8 a class that is a number but is still refused. Rows 2 and 3
// differ just in the alphabet of their letter: the Latin one is stored as 2, the Cyrillic one as
// 0.
TEST_F(LineClasses, ClassesAndGroupsThatDoNotReadAreStoredAsZero) {
    WriteFile("CLASS_LINE", {
                                Line("1", {{"GROUP_CODE", "в"}}),
                                Line("2", {{"GROUP_CODE", "С"}}),  // Cyrillic
                                Line("3", {{"GROUP_CODE", "C"}}),  // Latin
                                Without(Line("4"), "GROUP_CODE"),
                                Line("5", {{"GROUP_CODE", ""}}),
                                Line("6", {{"CLASS", ""}, {"CLASS_NOM", "3"}}),
                                Line("7", {{"CLASS", "x"}}),
                                Line("8", {{"CLASS", "6"}, {"GROUP_CODE", "вв"}}),
                                Without(Line("9", {{"GROUP_CODE", "м"}}), "CLASS"),
                                Line("10", {{"BEGIN_M", "abc"}}),
                                Without(Line("11"), "ROWSTAMP"),
                                Line("12", {{"GROUP_CODE", "\t\u00A0"}}),
                            });
    RunWorker(ImportLineClass);
    EXPECT_EQ(Stored(), (Table{{L"1", L"1", L"1", L"1"},
                               {L"2", L"1", L"0", L"2"},
                               {L"3", L"1", L"2", L"3"},
                               {L"4", L"1", L"0", L"4"},
                               {L"5", L"1", L"0", L"5"},
                               {L"6", L"3", L"3", L"6"},
                               {L"7", L"0", L"3", L"7"},
                               {L"8", L"0", L"0", L"8"},
                               {L"9", L"0", L"7", L"9"},
                               {L"11", L"1", L"3", L"NULL"},
                               {L"12", L"1", L"0", L"12"}}));
    // The fields after the way are kilometre, metre and ROWSTAMP. Row 7 gives two lines, one for
    // text that is no number and one for the class left undetermined, whereas 6 in row 8 reads as
    // a number and gives just the second kind. Row 10 shows metre 0 in place of "abc", and row 11
    // ends in an empty field.
    const std::string way = "|1001 - 1|";
    EXPECT_EQ(Report("class_line"),
              (Lines{
                  "I|-1|Класс линии: полный импорт||||",
                  "E|-18|Ошибочная группа линии" + way + "2|0|2",
                  // An absent group is the empty one, as a blank one is.
                  "W|-22|Пустая группа линии" + way + "4|0|4",
                  "W|-22|Пустая группа линии" + way + "5|0|5",
                  "E|-7|Ошибочный класс линии: x Направление-путь: 1001 - 1" + way + "7|0|7",
                  "E|-18|Ошибочный класс линии: x Направление-путь: 1001 - 1" + way + "7|0|7",
                  "E|-18|Ошибочный класс линии: 6 Направление-путь: 1001 - 1" + way + "8|0|8",
                  "E|-18|Ошибочная группа линии" + way + "8|0|8",
                  "W|-22|Пустой класс линии" + way + "9|0|9",
                  "E|-7|Ошибочный начальный метр: abc Направление-путь: 1001 - 1" + way + "10|0|10",
                  "W|-7|CLASS_LINE: ROWSTAMP не указан" + way + "11|0|",
                  "W|-22|Пустая группа линии" + way + "12|0|12",
                  "I|-1|Импортировано классов линий: 11 из 12, с ошибочным числом: 1||12|0|",
              }));
}

// The stored row lies on kilometre 50 and the deleting row on kilometre 5, so identity 5 is all
// they share: a match by place would leave the old row in the table.
TEST_F(LineClasses, AnUpdateDeletesByIdentityAndAddsTheOtherRows) {
    const std::wstring way = Value(L"select id from ADM_WAY");
    Exec(L"insert into APR_LINECLASS(adm_way_id, start_km, start_m, end_km, end_m, enu_lineclass_id, "
         L"enu_special_lines_id, bpd_id) values(" + way + L", 50, 0, 50, 100, 1, 1, 5)");
    WriteFile("CLASS_LINE", {Line("5", {{"ISDELETE", "1"}, {"HRONODATE", "2024-03-01 10:00"}}),
                             Line("6", {{"ISDELETE", "0"}, {"HRONODATE", "2024-03-01 10:00"}})});
    RunWorker(ImportLineClass);
    EXPECT_EQ(Rows(L"select bpd_id from APR_LINECLASS"), (Table{{L"6"}}));
    EXPECT_EQ(Report("class_line").front(), "I|-1|Класс линии: обновление||||");
    // The first 16 characters reach to the minute, which is as far as the package's HRONODATE
    // goes.
    EXPECT_EQ(Value(L"select ekasui_ver from SRV_EKASUI where entity = 'class_line'").substr(0, 16),
              L"2024-03-01 10:00");
}

}  // namespace
