// The left alignment rail and subgrade deformation workers.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/dbsupport.h"
#include "implib/ekasui/ekasuiwayattributeworkers.h"
#include "implib/importfixture.h"

namespace {

using implibtest::PackageRow;
using Table = std::vector<std::vector<std::wstring>>;
using Lines = std::vector<std::string>;

// Builds one row for either file; idName is the identity attribute, LRRID or DZPID. The section
// lies within kilometre id, from metre 0 to 300, and the id is its ROWSTAMP too.
PackageRow AttributeSection(const std::string& idName, const std::string& id, const PackageRow& given = {}) {
    return implibtest::Merged({{"SITEID", "17"},
                               {idName, id},
                               {"UP_NOM", "1001"},
                               {"PUT_NOM", "1"},
                               {"BEGIN_KM", id},
                               {"BEGIN_M", "0"},
                               {"END_KM", id},
                               {"END_M", "300"},
                               {"ROWSTAMP", id}},
                              given);
}

class WayAttributes : public implibtest::ImportTest {
protected:
    // Way 1 of direction 1001 on road 17 is what the default rows refer to.
    void SetUp() override {
        ImportTest::SetUp();
        Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
        AddWay(L"1001", L"1");
    }
};

TEST_F(WayAttributes, LeftRailStretchesAreAllOnTheLeftSide) {
    AddWay(L"1002", L"1");
    // Both periods of the way on 1002 are open to 9999-12-31, so the worker cannot settle on one.
    for (const wchar_t* start : {L"'1970-01-01'", L"'2000-01-01'"})
        Exec(std::wstring(L"insert into APR_STRAIGHT_SIDE_PERIOD(adm_way_id, start_date, end_date) select w.id, ") +
             start + L", '9999-12-31' from ADM_WAY w join ADM_DIRECTION d on d.id = w.adm_direction_id where d.code "
                     L"= '1002'");
    // Row 1 gives SIDE 1 and is still stored with side -1, so the attribute has no say. Row 2
    // fails on a fractional metre, and rows 3 and 4 share the way whose period is unresolved.
    WriteFile("LRR", {AttributeSection("LRRID", "1", {{"SIDE", "1"}}), AttributeSection("LRRID", "2", {{"BEGIN_M", "10.5"}}),
                      AttributeSection("LRRID", "3", {{"UP_NOM", "1002"}}), AttributeSection("LRRID", "4", {{"UP_NOM", "1002"}})});
    dbtest::LogCapture log;
    RunWorker(ImportLSide);
    EXPECT_EQ(Rows(L"select bpd_id, enu_side_id from APR_STRAIGHT_SIDE"), (Table{{L"1", L"-1"}}));
    // The period error is told once for rows 3 and 4, and its position 2|0 is left from row 2.
    // These two rows are missing from the loaded count but are not counted as bad numbers.
    EXPECT_EQ(Report("lrr"),
              (Lines{
                  "I|-1|Левая рихтовочная нить: полный импорт||0|0|",
                  "E|-7|Ошибочный начальный метр: 10.5 Направление-путь: 1001 - 1|1001 - 1|2|0|2",
                  "E|-6|Не удалось определить период левой рихтовочной нити пути 1 направления 1002|1002 - 1|2|0|",
                  "I|-1|Импортировано участков с левой рихтовочной нитью: 1 из 4, с ошибочным числом: 1||2|0|",
              }));
    // Beyond the report's text, the log says that the left rail of this way is not loaded.
    const auto errors = log.Lines(1);
    EXPECT_NE(std::find(errors.begin(), errors.end(),
                        L"Не удалось определить период левой рихтовочной нити пути 1 направления 1002Левая "
                        L"рихтовочная нить этого пути не загружена."),
              errors.end());
}

TEST_F(WayAttributes, ADeformationWithoutANameHasNoComment) {
    // AttributeSection sets no NAME, so this row lacks the attribute altogether, while row 2 has
    // an empty one; both must end with a null comment.
    PackageRow unnamed = AttributeSection("DZPID", "3");
    WriteFile("DZP", {AttributeSection("DZPID", "1", {{"NAME", "Пучина"}}), AttributeSection("DZPID", "2", {{"NAME", ""}}), unnamed,
                      AttributeSection("DZPID", "4", {{"NAME", "NULL"}, {"ROWSTAMP", "q"}}), AttributeSection("DZPID", "x")});
    dbtest::LogCapture log;
    RunWorker(ImportSubgrade);
    // The '-' and 0 stand for nulls here, so row 4 shows that a NAME of "NULL" is kept as text
    // while its bad row stamp "q" becomes null.
    EXPECT_EQ(Rows(L"select bpd_id, coalesce(comment, '-'), coalesce(rowstamp, 0) from APR_DEFORM_SUBGRADE "
                   L"order by bpd_id"),
              (Table{{L"1", L"Пучина", L"1"}, {L"2", L"-", L"2"}, {L"3", L"-", L"3"}, {L"4", L"NULL", L"0"}}));
    // A bad identity is only logged.
    EXPECT_EQ(Report("dzp"), (Lines{
                                 "I|-1|Деформация земляного полотна: полный импорт||0|0|",
                                 "W|-7|DZP: ROWSTAMP не является целым числом: q|1001 - 1|4|0|",
                                 "I|-1|Импортировано деформаций земляного полотна: 4 из 5||4|0|",
                             }));
    // The row with id "x" appears in the report just as the gap in "4 из 5"; its message is found
    // in the log.
    const auto errors = log.Lines(1);
    EXPECT_NE(std::find(errors.begin(), errors.end(), L"Ошибочный ID: x Направление-путь: 1001 - 1RS: x"),
              errors.end());
}

}  // namespace

// A direction or way code of blanks is refused before any look-up or insert,
// in Russian, naming the field, the file and the row's ROWSTAMP; the
// server's English never shows.
TEST_F(WayAttributes, ACodeOfBlanksIsToldByItsFileAndRowstampBeforeTheServerSeesIt) {
    // Each pass is a full import, so section 1 replaces the one stored by the pass before, and the
    // expected table is the same both times.
    for (const char* attribute : {"UP_NOM", "PUT_NOM"}) {
        SCOPED_TRACE(attribute);
        // Row 1 is sound and must be stored even though row 2 is refused.
        WriteFile("LRR", {AttributeSection("LRRID", "1"), AttributeSection("LRRID", "2", {{attribute, "  "}})});
        dbtest::LogCapture log;
        RunWorker(ImportLSide);
        EXPECT_EQ(Rows(L"select bpd_id from APR_STRAIGHT_SIDE"), (Table{{L"1"}}));
        const auto errors = log.Lines(1);
        // All four parts must stand in one line: the attribute, the file, the row stamp and the
        // word for an empty value. Spread over several lines they would not lead the reader to the
        // row.
        const auto told = std::find_if(errors.begin(), errors.end(), [&](const std::wstring& line) {
            return line.find(StringToWString(attribute)) != std::wstring::npos &&
                   line.find(L"LRR.xml") != std::wstring::npos && line.find(L"ROWSTAMP = 2") != std::wstring::npos &&
                   line.find(L"пусто") != std::wstring::npos;
        });
        // Gathers the level 4 lines to print if the expected message is missing.
        std::string seen;
        for (const std::wstring& line : log.Lines(4)) seen += WStringToUTF8(line) + "\n";
        EXPECT_NE(told, errors.end()) << seen;
        // "CHECK" and "violates" are words of the server's own constraint message; finding either
        // would mean that the blank code had reached the database.
        for (const std::wstring& line : log.Lines(4)) {
            EXPECT_EQ(line.find(L"CHECK"), std::wstring::npos) << WStringToUTF8(line);
            EXPECT_EQ(line.find(L"violates"), std::wstring::npos) << WStringToUTF8(line);
        }
    }
}
