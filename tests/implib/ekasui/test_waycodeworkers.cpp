// The EKASUI way identifiers and the EKASUI curves found through them.
#include <gtest/gtest.h>

#include "implib/ekasui/ekasuicurveworker.h"
#include "implib/ekasui/ekasuiwaycodeworker.h"
#include "implib/importfixture.h"

namespace {

using implibtest::PackageRow;
using implibtest::Without;
using Table = std::vector<std::vector<std::wstring>>;
using Lines = std::vector<std::string>;

// Builds one WAY row whose id is also its ROWSTAMP. It has no ISDELETE or HRONODATE; tests that
// need an update append them, and the run then reports an update without m_updateMode being set.
PackageRow Way(const std::string& id, const std::string& direction, const std::string& way,
               const std::string& assetnum) {
    return {{"SITEID", "17"}, {"WAYID", id},          {"UP_NOM", direction},
            {"NOM", way},     {"ASSETNUM", assetnum}, {"ROWSTAMP", id}};
}

// Builds one CURVES row. The curve is named "C" plus the id and lies in kilometre id from metre
// 100 to 900, in keeping with its length of 800. It names its way by ASSETNUM alone, which must
// match a stored identifier.
PackageRow Curve(const std::string& id, const std::string& assetnum, const PackageRow& given = {}) {
    return implibtest::Merged({{"SITEID", "17"},
                               {"CURVEID", "C" + id},
                               {"ASSETNUM", assetnum},
                               {"KMN", id},
                               {"MN", "100"},
                               {"KMK", id},
                               {"MK", "900"},
                               {"L", "800"},
                               {"R", "650"},
                               {"NAPR", "1"},
                               {"CHANGEDATE", "2023-05-01"},
                               {"ROWSTAMP", id}},
                              given);
}

class WayCodes : public implibtest::ImportTest {
protected:
    // Two ways of one direction and road let the tests move an identifier between ways or replace
    // the curves of one and not the other. The ids are kept as text for use in SQL.
    void SetUp() override {
        ImportTest::SetUp();
        Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
        road_ = Value(L"select id from ADM_ROAD where code = '17'");
        way1_ = AddWay(L"1001", L"1");
        way2_ = AddWay(L"1001", L"2");
    }
    // An identifier of a way of the road, as the way identifiers import leaves it.
    std::wstring AddCode(const std::wstring& way, const std::wstring& assetnum, const std::wstring& road = L"") {
        // An empty road means road 17 of the fixture. The highest id is taken for the new row's,
        // which holds as long as no row was stored with a higher id by hand.
        Exec(L"insert into ADM_EKASUI_CODE(adm_way_id, adm_road_id, ekasui_id) values(" + way + L", " +
             (road.empty() ? road_ : road) + L", '" + assetnum + L"')");
        return Value(L"select max(id) from ADM_EKASUI_CODE");
    }
    // The position is the same for all curves added here, since tests tell them apart by curve_id
    // and by the identifier they hang on.
    void AddCurve(const std::wstring& code, const std::wstring& curve) {
        Exec(L"insert into APR_EKASUI_CURVE(adm_ekasui_code_id, curve_id, start_km, start_m, end_km, end_m) values(" +
             code + L", '" + curve + L"', 1, 0, 1, 10)");
    }
    Table StoredCurves() { return Rows(L"select curve_id from APR_EKASUI_CURVE order by curve_id"); }

    std::wstring road_, way1_, way2_;
};

TEST_F(WayCodes, EveryWayGetsItsIdentifierAndAMissingOneIsRefused) {
    // A tab or a no-break space is no identifier either.
    WriteFile("WAY", {Way("1", "1001", "1", "A-1"), Way("2", "1001", "2", "A-2"),
                      Without(Way("3", "1001", "1", "A-3"), "ASSETNUM"), Way("4", "1001", "1", "\t"),
                      Way("5", "1001", "2", "\u00A0")});
    const auto context = RunWorker(ImportEkasuiCode);
    EXPECT_EQ(Rows(L"select adm_way_id, adm_road_id, ekasui_id, bpd_id from ADM_EKASUI_CODE order by bpd_id"),
              (Table{{way1_, road_, L"A-1", L"1"}, {way2_, road_, L"A-2", L"2"}}));
    // Ways have no kilometre or metre, so these fields are empty, and the last field is the
    // ROWSTAMP of the refused row. A missing, a tab and a no-break space identifier all give the
    // same message.
    EXPECT_EQ(Report("ekasui_code"),
              (Lines{"I|-1|Коды путей ЕКАСУИ: полный импорт||||",
                     "E|-20|Пустой идентификатор пути ЕКАСУИ. Направление-путь: 1001 - 1|1001 - 1|||3",
                     "E|-20|Пустой идентификатор пути ЕКАСУИ. Направление-путь: 1001 - 1|1001 - 1|||4",
                     "E|-20|Пустой идентификатор пути ЕКАСУИ. Направление-путь: 1001 - 2|1001 - 2|||5",
                     "I|-1|Импортировано кодов пути ЕКАСУИ: 2 из 5||||"}));
    EXPECT_EQ(context->m_importSummary, L" • кодов пути ЕКАСУИ: 2 из 5\n");
}

// A row stored with an ID the identity has not reached yet (a restore, a
// copy, a row typed with its ID) hides no identifier this run gives: the
// run's own rows take lower IDs than it.
TEST_F(WayCodes, ARowAboveTheIdentityHidesNoIdentifierTheRunGave) {
    // With this row in place, the highest id is 1000000 while the identity still hands out small
    // ones. Looking for the run's rows above the highest id at its start would miss the DUP just
    // given to way 1, and way 2 would get it as well.
    Exec(L"insert into ADM_EKASUI_CODE(id, adm_way_id, adm_road_id, ekasui_id) values(1000000, " + way2_ + L", " +
         road_ + L", 'HIGH')");
    WriteFile("WAY", {Way("1", "1001", "1", "DUP"), Way("2", "1001", "2", "DUP")});
    const auto context = RunWorker(ImportEkasuiCode);
    // The first row wins: way 1 holds DUP and the row of way 2 is not stored.
    EXPECT_EQ(Rows(L"select adm_way_id from ADM_EKASUI_CODE where ekasui_id = 'DUP'"), (Table{{way1_}}));
    EXPECT_EQ(context->m_importSummary, L" • кодов пути ЕКАСУИ: 1 из 2\n");
}

TEST_F(WayCodes, ARepeatedImportStoresNoIdentifierThatIsAlreadyThere) {
    // One row twice: a first import stores it once and tells the repeat as the package's own.
    const std::vector<PackageRow> package = {Way("1", "1001", "1", "A-1"), Way("2", "1001", "2", "A-2"),
                                             Way("2", "1001", "2", "A-2")};
    WriteFile("WAY", package);
    auto context = RunWorker(ImportEkasuiCode);
    // Sorting by id after bpd_id keeps the order fixed if a repeat were stored with the same
    // bpd_id.
    const std::wstring stored = L"select adm_way_id, ekasui_id, bpd_id from ADM_EKASUI_CODE order by bpd_id, id";
    const Table first = Rows(stored);
    EXPECT_EQ(first, (Table{{way1_, L"A-1", L"1"}, {way2_, L"A-2", L"2"}}));
    EXPECT_EQ(context->m_importSummary, L" • кодов пути ЕКАСУИ: 2 из 3, повторяются в пакете: 1\n");
    EXPECT_EQ(Report("ekasui_code"),
              (Lines{"I|-1|Коды путей ЕКАСУИ: полный импорт||||",
                     "W|-32766|WAY.xml, путь 2 направления 1001: строка повторяет уже занесённую строку пакета и ещё "
                     "раз не занесена|1001 - 2|||",
                     "I|-1|Импортировано кодов пути ЕКАСУИ: 2 из 3, повторяются в пакете: 1||||"}));
    // Empties the report so that what is read next comes from the second run.
    Exec(L"delete from SRV_REPORT");

    // The same three rows now all count as already in the database. The repeat is no longer told
    // as the package's own, because its match was there before the run began.
    context = RunWorker(ImportEkasuiCode);
    EXPECT_EQ(Rows(stored), first) << "the same package again stores nothing";
    EXPECT_EQ(context->m_importSummary, L" • кодов пути ЕКАСУИ: 0 из 3, уже были в базе: 3\n");
    EXPECT_EQ(Report("ekasui_code").back(), "I|-1|Импортировано кодов пути ЕКАСУИ: 0 из 3, уже были в базе: 3||||");

    // A row that differs in any stored column is not the one already there.
    Exec(L"insert into ADM_ROAD(code, name) values('18', 'Другая')");
    // Moves the stored copy of row 1 to road 18. The package's row 1 belongs to road 17, so it
    // differs in one column and counts as new.
    Exec(L"update ADM_EKASUI_CODE set adm_road_id = (select id from ADM_ROAD where code = '18') where bpd_id = 1");
    std::vector<PackageRow> changed = package;
    changed.push_back(Way("3", "1001", "1", "A-1"));  // another row id
    changed.push_back(Way("2", "1001", "1", "A-2"));  // another way: way 2 holds the identifier
    changed.push_back(Way("2", "1001", "2", "A-9"));  // another identifier
    WriteFile("WAY", changed);
    // Taken before the run, so that the select below shows just the rows it adds.
    const std::wstring last = Value(L"select max(id) from ADM_EKASUI_CODE");
    context = RunWorker(ImportEkasuiCode);
    // Of the six rows, row 1 (by its road), the row with id 3 and A-9 are stored; the two equal
    // rows of A-2 were there already; the one giving A-2 to way 1 is refused, as way 2 holds it.
    // That makes 3 stored, 2 known and 1 refused.
    EXPECT_EQ(context->m_importSummary, L" • кодов пути ЕКАСУИ: 3 из 6, уже были в базе: 2\n")
        << "the first row's copy lies on another road now";
    EXPECT_EQ(Rows(L"select adm_way_id, adm_road_id, ekasui_id, bpd_id from ADM_EKASUI_CODE where id > " + last +
                   L" order by bpd_id, ekasui_id"),
              (Table{{way1_, road_, L"A-1", L"1"}, {way2_, road_, L"A-9", L"2"}, {way1_, road_, L"A-1", L"3"}}));
}

TEST_F(WayCodes, AnUpdateDeletesByRowAndALongIdentifierIsRefused) {
    // The row to be deleted; the package finds it by its row id 7.
    Exec(L"insert into ADM_EKASUI_CODE(adm_way_id, adm_road_id, ekasui_id, bpd_id) values(" + way1_ + L", " + road_ +
         L", 'OLD', 7)");
    PackageRow gone = Way("7", "1001", "1", "OLD");
    gone.emplace_back("ISDELETE", "1");
    gone.emplace_back("HRONODATE", "2024-03-01 10:00");
    // Forty bytes is the longest identifier accepted, and the next row has 41, so the two lie on
    // either side of the limit.
    PackageRow added = Way("8", "1001", "2", std::string(40, 'x'));
    added.emplace_back("HRONODATE", "2024-03-01 10:00");
    PackageRow tooLong = Way("9", "1001", "2", std::string(41, 'y'));
    tooLong.emplace_back("HRONODATE", "2024-03-01 10:00");
    WriteFile("WAY", {gone, added, tooLong});
    RunWorker(ImportEkasuiCode);
    // Row 7 is gone and row 8 is stored whole, with all 40 characters.
    EXPECT_EQ(Rows(L"select bpd_id, char_length(ekasui_id) from ADM_EKASUI_CODE"), (Table{{L"8", L"40"}}));
    // Index 0 is the opening line of the run, so the first message about a row is at 1.
    EXPECT_EQ(Report("ekasui_code")[1], "E|-7|Идентификатор пути ЕКАСУИ длиннее 40 байт: " + std::string(41, 'y') +
                                            " Направление-путь: 1001 - 2|1001 - 2|||9");
}

// An update sees its own deletes: an identifier goes to another way once
// the row that gave it to its way is deleted, not while a way holds it.
TEST_F(WayCodes, AnUpdateGivesAnIdentifierToAnotherWayOnlyOnceNoWayHoldsIt) {
    // At the start way 1 holds OLD by row 7 and way 2 holds MOVED by row 8.
    Exec(L"insert into ADM_EKASUI_CODE(adm_way_id, adm_road_id, ekasui_id, bpd_id) values(" + way1_ + L", " + road_ +
         L", 'OLD', 7)");
    Exec(L"insert into ADM_EKASUI_CODE(adm_way_id, adm_road_id, ekasui_id, bpd_id) values(" + way2_ + L", " + road_ +
         L", 'MOVED', 8)");
    // Makes a Way row part of an update; isDelete "1" deletes the stored row and "0" stores this
    // one.
    const auto sent = [](PackageRow row, const std::string& isDelete) {
        row.emplace_back("ISDELETE", isDelete);
        row.emplace_back("HRONODATE", "2024-03-01 10:00");
        return row;
    };
    // The order is the point of the test. Row 9 asks for MOVED while way 2 still holds it and is
    // refused; row 8 is then deleted; row 10 asks for the same and gets it. Row 11 asks for OLD,
    // which way 1 holds, and is refused; row 7 equals its stored copy and is left alone.
    WriteFile("WAY", {sent(Way("9", "1001", "1", "MOVED"), "0"), sent(Way("8", "1001", "2", "MOVED"), "1"),
                      sent(Way("10", "1001", "1", "MOVED"), "0"), sent(Way("11", "1001", "2", "OLD"), "0"),
                      sent(Way("7", "1001", "1", "OLD"), "0")});
    const auto context = RunWorker(ImportEkasuiCode);
    EXPECT_EQ(Rows(L"select adm_way_id, ekasui_id, bpd_id from ADM_EKASUI_CODE order by bpd_id"),
              (Table{{way1_, L"OLD", L"7"}, {way1_, L"MOVED", L"10"}}));
    const std::string held = ": строка не занесена: этот идентификатор уже принадлежит пути ";
    // The refusal names the way that holds the identifier. The delete of row 8 counts among the 5
    // but neither as imported nor as already there, which leaves 1 and 1.
    EXPECT_EQ(Report("ekasui_code"),
              (Lines{"I|-1|Коды путей ЕКАСУИ: обновление||||",
                     "E|-7|WAY.xml, путь 1 направления 1001, ASSETNUM MOVED" + held +
                         "2 направления 1001 в базе данных Направление-путь: 1001 - 1|1001 - 1|||9",
                     "E|-7|WAY.xml, путь 2 направления 1001, ASSETNUM OLD" + held +
                         "1 направления 1001 в базе данных Направление-путь: 1001 - 2|1001 - 2|||11",
                     "I|-1|Импортировано кодов пути ЕКАСУИ: 1 из 5, уже были в базе: 1||||"}));
    EXPECT_EQ(context->m_importSummary, L" • кодов пути ЕКАСУИ: 1 из 5, уже были в базе: 1\n");
}

// Gives the curve tests a suite name of their own on the same set-up and helpers.
class Curves : public WayCodes {};

TEST_F(Curves, WaysAreFoundOnceAndBadValuesAreReportedOrLeftNull) {
    const std::wstring code = AddCode(way1_, L"A-1");
    // A bad length or NAPR, or a missing or empty CHANGEDATE, leaves a null and keeps the curve
    // (4, 6 and 7). A bad kilometre, an unknown identifier, or an empty or overlong identifier or
    // curve code drops it.
    WriteFile("CURVES", {
                            Curve("1", "A-1"),
                            Curve("2", "NOPE"),
                            Curve("3", "NOPE"),
                            Curve("4", "A-1", {{"L", "abc"}, {"NAPR", "40000"}}),
                            Curve("5", "A-1", {{"KMK", "abc"}}),
                            Without(Curve("6", "A-1"), "CHANGEDATE"),
                            Curve("7", "A-1", {{"CHANGEDATE", ""}}),
                            Curve("8", "A-1", {{"CURVEID", std::string(41, 'z')}}),
                            Curve("9", std::string(41, 'q')),
                            Curve("10", ""),
                            Curve("11", "A-1", {{"CURVEID", ""}}),
                            // Absent or blank, an identifier or a curve code is empty.
                            Without(Curve("12", "A-1"), "ASSETNUM"),
                            Curve("13", "\u00A0"),
                            Curve("14", "A-1", {{"CURVEID", "\t"}}),
                        });
    const auto context = RunWorker(ImportCurves);
    EXPECT_EQ(Rows(L"select curve_id, adm_ekasui_code_id, start_km, start_m, end_km, end_m, len, radius, napr, "
                   L"changedate from APR_EKASUI_CURVE order by start_km"),
              (Table{{L"C1", code, L"1", L"100", L"1", L"900", L"800", L"650", L"1", L"2023-05-01"},
                     {L"C4", code, L"4", L"100", L"4", L"900", L"NULL", L"650", L"NULL", L"2023-05-01"},
                     {L"C6", code, L"6", L"100", L"6", L"900", L"800", L"650", L"1", L"NULL"},
                     {L"C7", code, L"7", L"100", L"7", L"900", L"800", L"650", L"1", L"NULL"}}));
    // NOPE is reported once, though curves 2 and 3 both name it. The bad number count is 1, for
    // curve 5: curve 4 has two bad values but is stored. From curve 8 on the rows are refused
    // before their position is taken, so the lines keep 7|100.
    EXPECT_EQ(Report("ekasui_curve"),
              (Lines{
                  "I|-1|Кривые: полный импорт||||",
                  "E|-21|Идентификатор пути ЕКАСУИ не найден: NOPE. CURVEID: C2||1|100|",
                  "E|-7|Ошибочная длина: abc Код направления-пути: A-1||4|100|",
                  "E|-7|Ошибочный NAPR: 40000 Код направления-пути: A-1||4|100|",
                  "E|-7|Ошибочный конечный километр: abc Код направления-пути: A-1||5|100|",
                  "E|-20|Пустой CHANGEDATE. Код направления - пути: A-1||6|100|",
                  "E|-20|Пустой CHANGEDATE. Код направления - пути: A-1||7|100|",
                  "E|-7|Код кривой длиннее 40 байт: " + std::string(41, 'z') + "||7|100|",
                  "E|-7|Идентификатор пути ЕКАСУИ длиннее 40 байт: " + std::string(41, 'q') + "||7|100|",
                  "E|-20|Пустой идентификатор пути ЕКАСУИ у записи c CURVEID = 'C10'||7|100|",
                  "E|-20|Пустой код кривой.||7|100|",
                  "E|-20|Пустой идентификатор пути ЕКАСУИ у записи c CURVEID = 'C12'||7|100|",
                  "E|-20|Пустой идентификатор пути ЕКАСУИ у записи c CURVEID = 'C13'||7|100|",
                  "E|-20|Пустой код кривой.||7|100|",
                  "I|-1|Импортировано кривых ЕКАСУИ: 4 из 14, с ошибочным числом: 1||7|100|",
              }));
    EXPECT_EQ(context->m_importSummary, L" • кривых ЕКАСУИ: 4 из 14, с ошибочным числом: 1\n");
}

TEST_F(Curves, AFullImportReplacesOnlyTheCurvesOfTheRoadOrOfTheWaysItReaches) {
    Exec(L"insert into ADM_ROAD(code, name) values('18', 'Другая')");
    // B-1 hangs on way 2, the same way as A-2 below, but on road 18. Its curve must therefore
    // survive every import for road 17 on account of the road and not of the way.
    const std::wstring other = AddCode(way2_, L"B-1", Value(L"select id from ADM_ROAD where code = '18'"));
    AddCurve(other, L"OTHER-ROAD");
    const std::wstring code1 = AddCode(way1_, L"A-1");
    const std::wstring code2 = AddCode(way2_, L"A-2");
    AddCurve(code1, L"OLD-1");
    AddCurve(code2, L"OLD-2");
    // Two curves of one way: if the way were cleared before the second as well, C1 would be lost.
    WriteFile("CURVES", {Curve("1", "A-1"), Curve("2", "A-1")});

    // OLD-1 goes because the file has curves of A-1. OLD-2 stays because no curve in it reaches
    // way 2.
    auto context = MakeContext();
    context->m_wayMode = MAIN_WAYS;
    context->m_directionKinds[L"1001"] = 0;
    RunWorker(ImportCurves, *context);
    EXPECT_EQ(StoredCurves(), (Table{{L"C1"}, {L"C2"}, {L"OLD-2"}, {L"OTHER-ROAD"}}))
        << "main ways: the way's old curves go once, before its first curve";

    // A new context, so that nothing of the main ways choice carries over into the choice of one
    // way.
    context = MakeContext();
    context->m_wayMode = ONE_WAY;
    context->m_chosenDirection = L"1001";
    context->m_chosenWay = L"2";
    // Neither row is loaded: "a-2" has no stored identifier and A-1 belongs to way 1, which is not
    // chosen. As the chosen way is never reached, its old curve is not cleared.
    WriteFile("CURVES", {Curve("3", "a-2"), Curve("4", "A-1")});
    RunWorker(ImportCurves, *context);
    EXPECT_EQ(StoredCurves(), (Table{{L"C1"}, {L"C2"}, {L"OLD-2"}, {L"OTHER-ROAD"}}))
        << "one way: \"a-2\" is the chosen way's identifier in another case, but no such way is in the table";
    // With the exact identifier way 2 is reached, so C3 replaces OLD-2. C4 is skipped again and
    // way 1 keeps C1 and C2.
    WriteFile("CURVES", {Curve("3", "A-2"), Curve("4", "A-1")});
    RunWorker(ImportCurves, *context);
    EXPECT_EQ(StoredCurves(), (Table{{L"C1"}, {L"C2"}, {L"C3"}, {L"OTHER-ROAD"}})) << "one way: only its curves replaced";

    // The file names way 2 alone, but without a way choice the curves of way 1 are cleared too.
    WriteFile("CURVES", {Curve("5", "A-2")});
    RunWorker(ImportCurves);
    EXPECT_EQ(StoredCurves(), (Table{{L"C5"}, {L"OTHER-ROAD"}})) << "all ways: every curve of the road, no other";
}

TEST_F(Curves, TheChosenWayIsMatchedInAnyLetterCaseAndAnUpdateDeletesByCurve) {
    // The two identifiers differ in letter case and belong to different ways, so a curve must be
    // hung on the exact match.
    const std::wstring code = AddCode(way1_, L"Ab-1");
    const std::wstring lower = AddCode(way2_, L"ab-1");
    // C1 is stored twice to show that a delete by curve code removes all its rows and not just the
    // first.
    AddCurve(code, L"C1");
    AddCurve(code, L"C1");
    AddCurve(code, L"C2");
    auto context = MakeContext();
    context->m_wayMode = ONE_WAY;
    context->m_chosenDirection = L"1001";
    context->m_chosenWay = L"1";
    // Way 1, identifier Ab-1, is chosen. The second row names ab-1 of way 2, which passes because
    // the choice ignores case, and C9 is still stored under way 2's own code.
    WriteFile("CURVES", {Curve("1", "Ab-1", {{"ISDELETE", "1"}, {"HRONODATE", "2024-03-01"}}),
                         Curve("9", "ab-1", {{"HRONODATE", "2024-03-01"}})});
    RunWorker(ImportCurves, *context);
    EXPECT_EQ(Rows(L"select curve_id, adm_ekasui_code_id from APR_EKASUI_CURVE order by curve_id"),
              (Table{{L"C2", code}, {L"C9", lower}}))
        << "every curve C1 deleted; a way whose identifier differs only in case passes the one-way choice";
    // The delete counts as a row read but not as a curve imported, hence 1 of 2.
    EXPECT_EQ(Report("ekasui_curve").back(), "I|-1|Импортировано кривых ЕКАСУИ: 1 из 2||9|100|");
}

}  // namespace
