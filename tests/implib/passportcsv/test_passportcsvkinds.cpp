// The collection half of the passport CSV import, kind by kind: from a data
// line to deletions, period keys and insert statements, without a database.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <stdexcept>

#include "common/test_support.h"
#include "baselib/text.h"
#include "implib/common/csvlines.h"
#include "implib/passportcsv/passportcsvcells.h"
#include "implib/passportcsvfixture.h"

namespace {

using implibtest::PassportCsvRun;
using Texts = std::vector<std::wstring>;
using Keys = std::vector<std::string>;

// The section of way 1, covering 100:0 to 130:0, as it opens descriptions and messages. Way 2 has
// no constant, so tests write its prefix out. In statements and period keys the two sections show
// only by number: 5 for way 1 and 6 for way 2.
const std::wstring kSection = L"12345-1 ПЧ-7 (100:0-130:0)";

// The file and line the fixture's table gives a line: its own lines follow
// the title, the PCH line and the direction line.
std::wstring At(int line) { return L"/data/таблица.csv, строка " + std::to_wstring(line); }

// The tests pass data lines of one kind to Process, then compare what the run collected with whole
// texts: insert statements, deletions, period keys, descriptions and log lines. A change of
// wording, column order or number form in the import therefore fails here. Calling Process again
// in a test adds to the same run, so rows, refusals and kilometre lengths build up over the calls.
class PassportCsvKinds : public PassportCsvRun {
protected:
    // Takes the descriptions in the order in which the rows were collected.
    // TrainSpeedCellsGiveTheirTrainTypesAndZeroZeroIsWritten pairs them with Inserts() by index,
    // so the order must not change here.
    std::vector<std::wstring> Descriptions() const {
        std::vector<std::wstring> texts;
        for (const VInsertRow& row : run_.m_inserts) texts.push_back(row.GetDescription());
        return texts;
    }
    // Collects log lines for the whole test. Level 1 holds most of the refused lines. Level 2
    // holds the notes on filling the kilometre grid and two refusals: the unknown bolt and the way
    // category that is no digit.
    testing_support::LogCapture log_;
};

}  // namespace

// Both kinds write tpl_nst_km. A kilometre of another length starts at metre 1 and ends at 1 +
// length, so 1100 gives 1 to 1101. A missing kilometre is a row whose length, start and end are
// all 0.
TEST_F(PassportCsvKinds, KilometresOfAnotherLengthAndMissingOnes) {
    // The empty way cell of the second line leaves the way of the direction line, so kilometre 107
    // goes to period 5 like 105. The third line has a comma in a whole number, and the fourth has
    // one cell too many.
    Process(1, {L"x;1;105;1100;x", L"x;;107;900;x", L"x;1;115;999,5;x", L"x;1;116;1000;x;x"});
    Process(2, {L"x;2;116;", L"x;2;abc;"});
    // The columns of a statement stand in alphabetical order, not in the order of the cells.
    // Values copied from a cell or derived from one, like 1101, are quoted here, while the zeros
    // of a missing kilometre are plain numbers.
    EXPECT_EQ(Inserts(), (Texts{
        L"insert into tpl_nst_km (end_m, km, len, start_m, tpl_nst_km_period_id) values "
        L"(('1101'), ('105'), ('1100'), ('1'), (P[tpl_nst_km_period,5]));",
        L"insert into tpl_nst_km (end_m, km, len, start_m, tpl_nst_km_period_id) values "
        L"(('901'), ('107'), ('900'), ('1'), (P[tpl_nst_km_period,5]));",
        L"insert into tpl_nst_km (end_m, km, len, start_m, tpl_nst_km_period_id) values "
        L"((0), ('116'), (0), (0), (P[tpl_nst_km_period,6]));",
    })) << "a non-digit length and a line of six cells are left out";
    // The two rows of way 1 share one deletion. The kinds mark the range differently, K[km] for
    // kind 1 and R[km,2] for kind 2, so their deletions are different texts although the table is
    // the same.
    EXPECT_EQ(Deletions(), (Texts{
        L"delete from tpl_nst_km where tpl_nst_km_period_id = (P[tpl_nst_km_period,5]) and K[km];",
        L"delete from tpl_nst_km where tpl_nst_km_period_id = (P[tpl_nst_km_period,6]) and R[km,2];",
    })) << "one deletion per section and kind";
    // A key is the period table, a train type and the section number, joined by slashes. The
    // middle part is empty except for apr_speed_tr_period, which gives keys such as
    // apr_speed_tr_period/4/5.
    EXPECT_EQ(Periods(), (Keys{"tpl_nst_km_period//5", "tpl_nst_km_period//6"}));
    EXPECT_EQ(Descriptions(), (Texts{kSection + L" нст.км 105=1100м", kSection + L" нст.км 107=900м",
                                     L"12345-2 ПЧ-7 (100:0-130:0) несущ.км 116"}));
    // Three states must stay apart in kmLengths: a length that was read (1100), -1 for a kilometre
    // that no line named, and 0 for one that kind 2 declares missing.
    EXPECT_EQ(run_.m_sections[0].kmLengths.at(105), 1100);
    EXPECT_EQ(run_.m_sections[0].kmLengths.at(106), -1);
    EXPECT_EQ(run_.m_sections[1].kmLengths.at(116), 0);
    EXPECT_EQ(log_.Lines(1), (Texts{
        At(6) + L": не число в столбце 4 «Длина, м»: «999,5» (x; 1; 115; 999,5; x; )",
        At(7) + L": Неизвестный формат таблицы CSV с нестандартными километрами. Просьба предоставить файл "
                L"разработчику: x; 1; 116; 1000; x; x; ",
        At(5) + L": не число в столбце 3 «Километр»: «abc» (x; 2; abc; ; )",
    })) << "every line that is no row is told by its file and line";
    // The count covers both calls of Process: the length 999,5, the line of six cells and the
    // kilometre abc.
    EXPECT_EQ(run_.m_refusedRows, 3u);
}

// A structure is given by its axis and length, and its ends are worked out on the kilometre grid.
// Half the length goes to each side, after an odd length has lost a metre: 25 m at 104:487 gives
// 12 m each way, 475 to 499. The kilometre lengths decide where an end passes into the next or the
// previous kilometre.
TEST_F(PassportCsvKinds, StructuresArePlacedOnTheKilometreGrid) {
    // Must come before kind 3. Only with 105 known to be 1100 m long does the bridge at 105:990
    // end at 105:1010; on a kilometre of 1000 m it would end at 106:10.
    Process(1, {L"x;1;105;1100;x"});
    // The crossing of 15 m takes 7 m each way, 493 to 507, but its len column keeps 15. The tunnel
    // starts 150 m before 120:100, which is 50 m into the previous kilometre, so at 119:950, and
    // ends at 120:250.
    Process(3, {L"x;1;105;990;40;б/б;x", L"x;;110;500;15;переезд;x", L"x;2;120;100;300;тоннель;x",
                L"x;1;104;487;25;балластный;x"});
    // The bridge types б/б and балластный both get enu_bridge_type_id 1 but differ in the name
    // that is written: "мост б/б" and "мост б".
    EXPECT_EQ(Inserts(), (Texts{
        L"insert into tpl_nst_km (end_m, km, len, start_m, tpl_nst_km_period_id) values "
        L"(('1101'), ('105'), ('1100'), ('1'), (P[tpl_nst_km_period,5]));",
        L"insert into bld_bridge_section (bld_bridge_section_period_id, end_km, end_m, enu_bridge_type_id, "
        L"enu_point_object_type_id, name, start_km, start_m) values ((P[bld_bridge_section_period,5]), (105), "
        L"(1010.000000), (1), (37), ('12345_1 мост б/б 105 км'), (105), (970.000000));",
        L"insert into apr_crossings (apr_crossings_period_id, end_km, end_m, enu_point_object_type_id, enu_side_id, "
        L"len, name, start_km, start_m) values ((P[apr_crossings_period,5]), (110), (507.000000), (41), (0), (15), "
        L"('12345_1 переезд 110 км'), (110), (493.000000));",
        L"insert into bld_tunnel_section (bld_tunnel_section_period_id, end_km, end_m, name, start_km, start_m) "
        L"values ((P[bld_tunnel_section_period,6]), (120), (250.000000), ('12345_2 тоннель 120 км'), (119), "
        L"(950.000000));",
        L"insert into bld_bridge_section (bld_bridge_section_period_id, end_km, end_m, enu_bridge_type_id, "
        L"enu_point_object_type_id, name, start_km, start_m) values ((P[bld_bridge_section_period,5]), (104), "
        L"(499.000000), (1), (37), ('12345_1 мост б 104 км'), (104), (475.000000));",
    })) << "kilometre 105 is 1100 m long, the others 1000 m; an odd length is placed one metre shorter";
    // The description shows the axis, the length and the type as they stand in the line, not the
    // ends worked out from them. Index 0 is the row of kilometre 105, so the structures start at
    // 1.
    EXPECT_EQ(Descriptions()[1], kSection + L" мост 105:990 L=40 б/б");
    EXPECT_EQ(Descriptions()[3], L"12345-2 ПЧ-7 (100:0-130:0) туннель 120:100 L=300 тоннель");
    // For structures the marks of the start and the end are joined by "and". Curves, speeds,
    // stretches and repairs join theirs by "or", so the two forms of deletion must not be swapped.
    EXPECT_EQ(Deletions()[0], L"delete from apr_crossings where apr_crossings_period_id = (P[apr_crossings_period,5]) "
                              L"and R[start_km,start_m] and R[end_km,end_m];");
    // Each of the two ways gets a deletion for all three structure tables, whichever structures
    // its lines hold, and way 1 has one more for tpl_nst_km: 3 + 3 + 1.
    EXPECT_EQ(Deletions().size(), 7u);
    // The keys come by section number first and by table name within a section, not in the order
    // of the lines.
    EXPECT_EQ(Periods(), (Keys{"apr_crossings_period//5", "bld_bridge_section_period//5",
                               "bld_tunnel_section_period//5", "tpl_nst_km_period//5", "apr_crossings_period//6",
                               "bld_bridge_section_period//6", "bld_tunnel_section_period//6"}));
    EXPECT_EQ(log_.Lines(2), Texts{L"12345-2 ПЧ-7 (100:0-130:0): заполнение км сетки из базы данных"})
        << "way 2 had no length from kinds 1 and 2; way 1 had one";
}

// Three different failures are kept apart: a type that is filled but unknown, a place outside the
// section's grid, and a line that cannot be read for lack of a type or a number. None of them
// stops the lines after it.
TEST_F(PassportCsvKinds, AStructureOfAnotherTypeOrOffTheGridWritesNoRow) {
    // Only the second line fits, with its ends at 105:478 and 105:502. The axis 99:10 lies before
    // the section, 100:5 with 20 m each way would begin 15 m before 100:0, and 130:990 would end
    // at metre 1010 of the last kilometre.
    Process(3, {L"x;1;105;487;25;мост;x", L"x;1;105;490;25;б;x", L"x;1;99;10;5;б;x", L"x;1;100;5;40;б;x",
                L"x;1;130;990;40;переезд;x", L"x;1;105;487;25;;x", L"x;1;105;487;2a5;б;x"});
    // The deletions and periods belong to the section and are not repeated for each line, so the
    // known bridge and the one of type мост together leave three of each.
    EXPECT_EQ(Inserts().size(), 1u) << "only the ballasted bridge at 105:490 is written";
    EXPECT_EQ(Deletions().size(), 3u) << "the bridge of type мост still makes its three deletions";
    EXPECT_EQ(Periods().size(), 3u);
    EXPECT_EQ(log_.Lines(2), Texts{kSection + L": заполнение км сетки из базы данных"}) << "once per section";
    const std::wstring badFormat =
        L": Неизвестный формат таблицы CSV с мостами и тоннелями. Просьба предоставить файл разработчику: ";
    // An empty type cell counts as an unknown shape of the line, while the filled but unknown type
    // мост has a message of its own that names the section.
    EXPECT_EQ(log_.Lines(1), (Texts{
        At(4) + L": " + kSection + L": неизвестный тип сооружения «мост», оно не занесено (x; 1; 105; 487; 25; мост; x; )",
        At(6) + L": " + kSection +
            L": сооружение б с осью 99:10 и длиной 5 выходит за пределы км сетки участка и не занесено (x; 1; 99; 10; "
            L"5; б; x; )",
        At(7) + L": " + kSection +
            L": сооружение б с осью 100:5 и длиной 40 выходит за пределы км сетки участка и не занесено (x; 1; 100; 5; "
            L"40; б; x; )",
        At(8) + L": " + kSection +
            L": сооружение переезд с осью 130:990 и длиной 40 выходит за пределы км сетки участка и не занесено (x; 1; "
            L"130; 990; 40; переезд; x; )",
        At(9) + badFormat + L"x; 1; 105; 487; 25; ; x; ",
        At(10) + L": не число в столбце 5 «Длина, м»: «2a5» (x; 1; 105; 487; 2a5; б; x; )",
    })) << "no structure lands at kilometre 0, metre 0; a structure without a type or a number is told";
}

// One line can hold a curve on the plan, one on the level, or both, and each part gives a row in
// its own table. Kilometre and metre stand either in two cells, which makes 19 cells, or in one
// cell with a point, which makes 15.
TEST_F(PassportCsvKinds, CurvesOnThePlanAndOnTheLevel) {
    // In the short form the digits after the point are the metre itself and no decimal fraction:
    // 121.40 is kilometre 121, metre 40, not 400. The third line leaves the plan cells empty, so
    // it gives a level row only.
    Process(4, {
        L"120;350;121;40;600;x;50;;;;;;;;;1524;3;прав;x",
        L"120.350;121.40;650;;;;;;;;;;;лев;",
        L";;;;;;;;122;300;123;100;80;20;;;;прав;",
    });
    // Empty cells for a transition, the wear or the width are written as a plain 0. The sides are
    // crossed in both directions: прав refers to Л and лев to П.
    EXPECT_EQ(Inserts(), (Texts{
        L"insert into apr_zline_plan (apr_zline_period_id, crv_end_km, crv_end_m, crv_len_1, crv_len_2, "
        L"crv_start_km, crv_start_m, enu_side_id, radius, wear, width) values ((P[apr_zline_period,5]), ('121'), "
        L"('40'), ('50'), (0), ('120'), ('350'), (select id from enu_side where s_name='Л'), ('600'), ('3'), "
        L"('1524'));",
        L"insert into apr_zline_plan (apr_zline_period_id, crv_end_km, crv_end_m, crv_len_1, crv_len_2, "
        L"crv_start_km, crv_start_m, enu_side_id, radius, wear, width) values ((P[apr_zline_period,5]), ('121'), "
        L"('40'), (0), (0), ('120'), ('350'), (select id from enu_side where s_name='П'), ('650'), (0), (0));",
        L"insert into apr_zline_level (apr_zline_period_id, lvl, lvl_end_km, lvl_end_m, lvl_len_1, lvl_len_2, "
        L"lvl_start_km, lvl_start_m) values ((P[apr_zline_period,5]), (-80), ('123'), ('100'), ('20'), (0), "
        L"('122'), ('300'));",
    })) << "a curve to the right refers to the side Л and gets a negative elevation";
    // Both curve tables are cleared for the section, whichever of them the lines fill. They share
    // one period, apr_zline_period, so there are two deletions but a single key.
    EXPECT_EQ(Deletions(), (Texts{
        L"delete from apr_zline_level where apr_zline_period_id = (P[apr_zline_period,5]) and "
        L"(R[lvl_start_km,lvl_start_m] or R[lvl_end_km,lvl_end_m]);",
        L"delete from apr_zline_plan where apr_zline_period_id = (P[apr_zline_period,5]) and "
        L"(R[crv_start_km,crv_start_m] or R[crv_end_km,crv_end_m]);",
    }));
    EXPECT_EQ(Periods(), Keys{"apr_zline_period//5"});
    // The description keeps the elevation as read, H=80, although the statement writes -80 for
    // this curve to the right.
    EXPECT_EQ(Descriptions(), (Texts{kSection + L" кривая на плане 120:350-121:40 R=600",
                                     kSection + L" кривая на плане 120:350-121:40 R=650",
                                     kSection + L" кривая на уровне 122:300-123:100 H=80"}));
}

// The level part of the first line, 120:300 to 121:100, has a length of its own and is still lost,
// because the plan part beside it ends where it starts. The section's deletions and its period
// stay. Stretches behave differently: in StretchRefusals one of no length registers nothing.
TEST_F(PassportCsvKinds, AZeroLengthPlanDropsItsLevelButKeepsTheDeletions) {
    Process(4, {L"120;350;120;350;600;;;;120;300;121;100;80;20;20;;;лев;",
                L";;;;;;;;121;300;121;300;80;;;;;лев;"});
    EXPECT_TRUE(Inserts().empty());
    EXPECT_EQ(Deletions().size(), 2u);
    EXPECT_EQ(Periods(), Keys{"apr_zline_period//5"});
    EXPECT_EQ(log_.Lines(1), (Texts{At(4) + L": " + kSection +
                                        L" пропущен участок кривой на плане нулевой длины в точке 120:350 (120; 350; "
                                        L"120; 350; 600; ; ; ; 120; 300; 121; 100; 80; 20; 20; ; ; лев; ; )",
                                    At(5) + L": " + kSection +
                                        L" пропущен участок кривой на уровне нулевой длины в точке 121:300 (; ; ; ; ; "
                                        L"; ; ; 121; 300; 121; 300; 80; ; ; ; ; лев; ; )"}));
}

// The right number of cells is not enough. The first line has 19 cells but no side, and the last
// has 15 cells with a start and an end but neither a radius nor a level part. Both are told as an
// unknown format, while 120.x is told as a cell that is no number.
TEST_F(PassportCsvKinds, CurveLinesOfAnUnknownShape) {
    Process(4, {L"120;350;121;40;600;;;;;;;;;;;;;;x", L"ПЧ;350;121;40;600;;;;;;;;;;;;;;x", L"", L"a;;",
                L"120.x;121.40;650;;;;;;;;;;;лев;", L"120.350;121.40;;;;;;;;;;;;лев;"});
    EXPECT_TRUE(Inserts().empty());
    const std::wstring message = L": Неизвестный формат таблицы CSV с кривыми. Просьба предоставить файл разработчику: ";
    EXPECT_EQ(log_.Lines(1),
              (Texts{At(4) + message + L"120; 350; 121; 40; 600; ; ; ; ; ; ; ; ; ; ; ; ; ; x; ",
                     At(7) + message + L"a; ; ; ",
                     At(8) + L": не число в столбце 1 «Начало кривой»: «120.x» (120.x; 121.40; 650; ; ; ; ; ; ; ; ; "
                             L"; ; лев; ; )",
                     At(9) + message + L"120.350; 121.40; ; ; ; ; ; ; ; ; ; ; ; лев; ; "}))
        << "an empty line and a line whose first cell is ПЧ stay silent";
}

// A letter O typed for a zero in a number: in every kind the line is told
// by its file and line with its cells and counted, and no other line is lost.
TEST_F(PassportCsvKinds, ALineWithATypoIsToldInEveryKind) {
    // Gives for each kind a line that is stored and the same line with the letter O in a number.
    // goodRows counts the rows of one good line: 2 for kind 4, whose line fills both plan and
    // level, and 1 elsewhere. Kind 5 has no entry because its lines give no rows, as
    // SeparationPointsAddNoWork shows.
    const struct {
        int kind;
        const wchar_t* good;
        const wchar_t* typo;
        size_t goodRows, typoRows;
    } cases[] = {
        {1, L"x;1;105;1100;x", L"x;1;1O5;1100;x", 1, 0},
        {2, L"x;1;108;", L"x;1;1O8;", 1, 0},
        {3, L"x;1;105;500;40;б;x", L"x;1;1O5;500;40;б;x", 1, 0},
        {4, L"105;350;106;40;600;x;50;60;105;300;106;100;80;20;20;1524;3;прав;x",
         L"1O5;350;106;40;600;x;50;60;105;300;106;100;80;20;20;1524;3;прав;x", 2, 0},
        {6, L"x;1;105;200;106;300;60;60;120;90;80;x", L"x;1;1O5;200;106;300;60;60;120;90;80;x", 1, 0},
        {7, L"x;x;3;105;456;1/11П;пш;Влево;x", L"x;x;4;1O5;456;1/11П;пш;Влево;x", 1, 0},
        {8, L"x;1;105;100;105;200;УП;x", L"x;1;1O5;100;105;200;УП;x", 1, 0},
        {9, L"x;1;105.100;105.900;до 1996;x", L"x;1;1O5.100;105.900;до 1996;x", 1, 0},
        {10, L"x;1;105;100;105;900;1520;x", L"x;1;105;100;1O5;900;1520;x", 1, 0},
        {11, L"x;1;105;100;105;900;лев;x", L"x;1;105;1O0;105;900;лев;x", 1, 0},
        {12, L"x;1;105;100;105;900;x", L"x;1;1O5;100;105;900;x", 1, 0},
        {13, L"x;1;105;100;105;900;3,5;0,25;1520,5;1,25;контрольный;x",
         L"x;1;1O5;100;105;900;3,5;0,25;1520,5;1,25;контрольный;x", 1, 0},
        {14, L";1;105.12;x", L";1;1O5.12;x", 1, 0},
        {15, L";1;105.100;106.200;Средний ремонт пути;01.03.2021;x",
         L";1;105.100;1O6.200;Средний ремонт пути;01.03.2021;x", 1, 0},
        {16, L";;105.100;106.0;болт 36мм;x", L";;1O5.100;106.0;болт 36мм;x", 1, 0},
        {17, L";;105.100;106.0;3;x", L";;105.100;1O6.0;3;x", 1, 0},
    };
    // The cases share one run, so rows and refusals pile up. Each case compares with the counts
    // taken before it, and its own LogCapture holds only the lines told during that case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const size_t inserts = run_.m_inserts.size(), refused = run_.m_refusedRows;
        testing_support::LogCapture log;
        Process(c.kind, {c.good, c.typo, c.good});
        EXPECT_EQ(run_.m_inserts.size() - inserts, 2 * c.goodRows + c.typoRows);
        EXPECT_EQ(run_.m_refusedRows - refused, 1u);
        const Texts told = log.Lines(1);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].rfind(At(5) + L": ", 0), 0u) << WStringToUTF8(told[0]);
        // JoinWithSemicolons puts "; " after each cell, the last one too. Cutting those two
        // characters lets the search succeed whatever the message puts after the last cell.
        std::wstring cells = JoinWithSemicolons(SplitCsvLine(c.typo));
        cells.resize(cells.size() - 2);
        EXPECT_NE(told[0].find(cells), std::wstring::npos) << WStringToUTF8(told[0]);
    }
}

// Every cell that holds a number, in every kind and line shape, is checked
// alike: a letter there (or a number of another form) leaves the line out,
// told by its file, line, column and cells and counted; nothing of the line
// is stored, neither as 0 nor as the letter.
TEST_F(PassportCsvKinds, ALetterInAnyNumberCellIsToldByItsColumn) {
    // The index in cell counts from 0 and the number in column from 1, so cell 3 is told as column
    // 4. A column's number depends on the shape of the line: «Ширина колеи» is 16 in a curve line
    // of 19 cells and 12 in one of 15. A position needs a point and a mean or deviation a comma,
    // so 106,300 is refused as a position while 3,5 is a good mean.
    const struct {
        int kind;
        const wchar_t* good;
        size_t cell;
        const wchar_t* letter;
        const wchar_t* column;
    } cases[] = {
        {1, L"x;1;105;1100;x", 3, L"11O0", L"4 «Длина, м»"},
        {3, L"x;1;105;500;40;б;x", 3, L"5OO", L"4 «Ось, м»"},
        {4, L"105;350;106;40;600;x;50;60;105;300;106;100;80;20;20;1524;3;прав;x", 6, L"O0", L"7 «Переходная 1»"},
        {4, L"105;350;106;40;600;x;50;60;105;300;106;100;80;20;20;1524;3;прав;x", 7, L"O", L"8 «Переходная 2»"},
        {4, L"105;350;106;40;600;x;50;60;105;300;106;100;80;20;20;1524;3;прав;x", 13, L"O", L"14 «Отвод 1»"},
        {4, L"105;350;106;40;600;x;50;60;105;300;106;100;80;20;20;1524;3;прав;x", 14, L"2O", L"15 «Отвод 2»"},
        {4, L"105;350;106;40;600;x;50;60;105;300;106;100;80;20;20;1524;3;прав;x", 15, L"O520", L"16 «Ширина колеи»"},
        {4, L"105;350;106;40;600;x;50;60;105;300;106;100;80;20;20;1524;3;прав;x", 16, L"O", L"17 «Износ»"},
        {4, L"105;350;106;40;600;x;50;60;105;300;106;100;80;20;20;1524;3;прав;x", 12, L"8O", L"13 «Возвышение»"},
        {4, L"105.350;106.40;600;x;50;60;105.300;106.100;80;20;20;1524;3;прав;x", 4, L"O0", L"5 «Переходная 1»"},
        {4, L"105.350;106.40;600;x;50;60;105.300;106.100;80;20;20;1524;3;прав;x", 10, L"O", L"11 «Отвод 2»"},
        {4, L"105.350;106.40;600;x;50;60;105.300;106.100;80;20;20;1524;3;прав;x", 11, L"O520", L"12 «Ширина колеи»"},
        {4, L"105.350;106.40;600;x;50;60;105.300;106.100;80;20;20;1524;3;прав;x", 12, L"O", L"13 «Износ»"},
        {6, L"x;1;105;200;106;300;60;60;120;90;80;x", 9, L"9O", L"10 «Скорость 2»"},
        {6, L"x;1;105.200;106.300;60;60;120;90;80;x", 3, L"106,300", L"4 «Конец»"},
        {6, L"1;105.200;106.300;250;0;0;200;120;90;80;x", 4, L"O", L"5 «Ласточка»"},
        {7, L"x;x;3;105;456;1/11П;пш;Влево;x", 4, L"45б", L"5 «Метр»"},
        {7, L"x;x;3;105.456;перекр.;1/11П;пш;Влево;x", 3, L"105.45б", L"4 «Положение»"},
        {7, L"x;x;3;105.456;1/11П;пш;Влево;x", 3, L"1O5.456", L"4 «Положение»"},
        {10, L"x;1;105;100;105;900;1520;x", 6, L"152O", L"7 «Норма ШК»"},
        {10, L"x;1;105.100;105.900;1520;x", 4, L"152O", L"5 «Норма ШК»"},
        {13, L"x;1;105;100;105;900;3,5;0,25;1520,5;1,25;контрольный;x", 9, L"1,2S", L"10 «СКО ШК»"},
        {13, L";1;105.100;105.900;3,5;0,25;1520,5;1,25;контрольный;x", 5, L"O,25", L"6 «СКО уровня»"},
        {14, L";1;105.12;x", 2, L"105.l2", L"3 «Положение»"},
        {15, L";1;105.100;106.200;Средний ремонт пути;01.03.2021;x", 3, L"106.2OO", L"4 «Конец»"},
        {17, L";;105.100;106.0;3;x", 2, L"105,100", L"3 «Начало»"},
    };
    for (const auto& c : cases) {
        VCsvRow cells = SplitCsvLine(c.good);
        SCOPED_TRACE(WStringToUTF8(c.good) + " / " + WStringToUTF8(c.letter));
        // The access is checked, so an index beyond the good line's cells throws and fails the
        // test instead of writing past the row.
        cells.at(c.cell) = c.letter;
        // Joins the cells with bare semicolons so that Process splits the text into the same cells
        // again. JoinWithSemicolons would not do, as it adds a space after each semicolon.
        std::wstring typo;
        for (size_t i = 0; i < cells.size(); ++i) typo += (i ? L";" : L"") + cells[i];
        const size_t inserts = run_.m_inserts.size(), refused = run_.m_refusedRows;
        testing_support::LogCapture log;
        Process(c.kind, {c.good, typo});
        EXPECT_GT(run_.m_inserts.size(), inserts) << "the good line is stored";
        // This count is taken after the good line and the typo together, so it could hide a row
        // that came from the typo. The next table, which has the typo alone, must add nothing, and
        // that settles it.
        const size_t goodRows = run_.m_inserts.size() - inserts;
        Process(c.kind, {typo});
        EXPECT_EQ(run_.m_inserts.size() - inserts, goodRows) << "nothing of the line with the letter is stored";
        EXPECT_EQ(run_.m_refusedRows - refused, 2u);
        // The cells are joined after the letter was put in, so the message must show the line as
        // it was read, with the letter and not a corrected value.
        const std::wstring told = At(5) + L": не число в столбце " + c.column + L": «" + c.letter + L"» (" +
                                  JoinWithSemicolons(cells) + L")";
        EXPECT_EQ(log.Lines(1), (Texts{told, At(4) + told.substr(At(5).size())}));
    }
}

// A line no header gave a way number or a PCH section is told and counted,
// and so is a line of no known shape there.
TEST_F(PassportCsvKinds, LinesWithoutAWayNumberOrAPchAreToldAndCounted) {
    // The empty last argument leaves the direction line without a way number, and the curve and
    // switch lines bring none of their own. A line such as "bad 1" is still told by its unknown
    // format and not by the missing way.
    Process(4, {L"120;350;121;40;600;x;50;60;;;;;;;;1524;3;прав;x", L"bad 1"}, L"");
    Process(7, {L"x;x;3;123;456;1/11П;пш;Влево;x"}, L"");
    VCsvTable noPch = Table(9, {});
    noPch.rows.erase(noPch.rows.begin() + 1);
    noPch.rows.push_back(SplitCsvLine(L"x;1;112.100;112.900;до 1996;x"));
    run_.ProcessTable(noPch);
    EXPECT_TRUE(Inserts().empty());
    EXPECT_TRUE(Deletions().empty());
    const std::wstring noWay = L": не указан номер пути: ни в строке, ни в строке направления выше (";
    EXPECT_EQ(log_.Lines(1), (Texts{
        At(4) + noWay + L"120; 350; 121; 40; 600; x; 50; 60; ; ; ; ; ; ; ; 1524; 3; прав; x; )",
        At(5) + L": Неизвестный формат таблицы CSV с кривыми. Просьба предоставить файл разработчику: bad 1; ",
        At(4) + noWay + L"x; x; 3; 123; 456; 1/11П; пш; Влево; x; )",
        L"/data/таблица.csv, строка 3: не указан участок ПЧ: выше в файле нет строки «ПЧ-…» (x; 1; 112.100; 112.900; "
        L"до 1996; x; )",
    }));
    EXPECT_EQ(run_.m_refusedRows, 4u);
}

// Three shapes of line lead to apr_speed, and the second also to apr_speed_tr. There the way
// stands in cell 0 and four cells of train speeds follow the positions. A train cell of exactly 0
// gives no row, so 250;0;0;200 adds two rows to the ordinary one.
TEST_F(PassportCsvKinds, SpeedsByOrderAndOfHighSpeedTrains) {
    Process(6, {L"x;1;101;200;102;300;6a;60;120;90;80;x", L"x;1;101;200;102;300;60;60;120;90;80;x",
                L"1;103.200;104.300;250;0;0;200;120;90;80;x", L"x;2;105.0;106.0;1;1;100;80;60;x"});
    EXPECT_EQ(Inserts(), (Texts{
        L"insert into apr_speed (apr_speed_period_id, end_km, end_m, speed1, speed2, speed3, start_km, start_m) "
        L"values ((P[apr_speed_period,5]), ('102'), ('300'), ('120'), ('90'), ('80'), ('101'), ('200'));",
        L"insert into apr_speed (apr_speed_period_id, end_km, end_m, speed1, speed2, speed3, start_km, start_m) "
        L"values ((P[apr_speed_period,5]), ('104'), ('300'), ('120'), ('90'), ('80'), ('103'), ('200'));",
        L"insert into apr_speed_tr (apr_speed_tr_period_id, end_km, end_m, speed, start_km, start_m) values "
        L"((P[apr_speed_tr_period,5,4]), ('104'), ('300'), ('250'), ('103'), ('200'));",
        L"insert into apr_speed_tr (apr_speed_tr_period_id, end_km, end_m, speed, start_km, start_m) values "
        L"((P[apr_speed_tr_period,5,7]), ('104'), ('300'), ('200'), ('103'), ('200'));",
        L"insert into apr_speed (apr_speed_period_id, end_km, end_m, speed1, speed2, speed3, start_km, start_m) "
        L"values ((P[apr_speed_period,6]), ('106'), ('0'), ('100'), ('80'), ('60'), ('105'), ('0'));",
    })) << "cells 6 and 7 of the first shape must be digits but are not written";
    // Each train type has a period of its own, so the deletions of apr_speed_tr are one for each
    // type that was written, not one for the section. The deletions come in the order of their
    // text, so both ways of apr_speed stand before the trains.
    EXPECT_EQ(Deletions(), (Texts{
        L"delete from apr_speed where apr_speed_period_id = (P[apr_speed_period,5]) and "
        L"(R[start_km,start_m] or R[end_km,end_m]);",
        L"delete from apr_speed where apr_speed_period_id = (P[apr_speed_period,6]) and "
        L"(R[start_km,start_m] or R[end_km,end_m]);",
        L"delete from apr_speed_tr where apr_speed_tr_period_id = (P[apr_speed_tr_period,5,4]) and "
        L"(R[start_km,start_m] or R[end_km,end_m]);",
        L"delete from apr_speed_tr where apr_speed_tr_period_id = (P[apr_speed_tr_period,5,7]) and "
        L"(R[start_km,start_m] or R[end_km,end_m]);",
    }));
    // In a key the train type stands before the section number, in a statement after it:
    // apr_speed_tr_period/4/5 belongs to P[apr_speed_tr_period,5,4].
    EXPECT_EQ(Periods(), (Keys{"apr_speed_period//5", "apr_speed_tr_period/4/5", "apr_speed_tr_period/7/5",
                               "apr_speed_period//6"}));
    EXPECT_EQ(Descriptions(), (Texts{kSection + L" прк. скорости 101:200-102:300 120/90/80",
                                     kSection + L" прк. скорости 103:200-104:300 120/90/80",
                                     kSection + L" прк. скорости Сапсан 103:200-104:300 250",
                                     kSection + L" прк. скорости Аллегро 103:200-104:300 200",
                                     L"12345-2 ПЧ-7 (100:0-130:0) прк. скорости 105:0-106:0 100/80/60"}));
    EXPECT_EQ(log_.Lines(1).size(), 1u) << "the line with 6a has no known shape";
}

TEST_F(PassportCsvKinds, TrainSpeedCellsGiveTheirTrainTypesAndZeroZeroIsWritten) {
    // The first line fills all four train cells with different speeds, so a type joined to the
    // wrong cell shows at once. The second has 00 in the first train cell and a plain 0 in the
    // others, and only the 00 makes a row.
    Process(6, {L"1;103.200;104.300;250;160;140;200;120;90;80;x", L"1;105.0;106.0;00;0;0;0;120;90;80;x"});
    std::vector<std::wstring> trains;
    const Texts inserts = Inserts(), descriptions = Descriptions();
    for (size_t i = 0; i < inserts.size(); ++i) {
        // Only the rows of apr_speed_tr hold this text, so the ordinary speed rows fall out. It is
        // 24 characters long, so the character at + 24 is the train type, which must stay a single
        // digit for this to work. The speed is the last word of the description at the same index.
        const size_t at = inserts[i].find(L"P[apr_speed_tr_period,5,");
        if (at != std::wstring::npos)
            trains.push_back(inserts[i].substr(at + 24, 1) + L" " +
                             descriptions[i].substr(descriptions[i].rfind(L' ') + 1));
    }
    EXPECT_EQ(trains, (Texts{L"4 250", L"6 160", L"5 140", L"7 200", L"4 00"}))
        << "Сапсан 4, Ласточка 6, Стриж 5, Аллегро 7; 00 is digits and not exactly 0";
}

// Both lines have thirteen cells, one more than the first shape in
// SpeedsByOrderAndOfHighSpeedTrains. The only difference is the ПЧ in the first cell, and it alone
// decides whether the line is told.
TEST_F(PassportCsvKinds, SpeedLinesOfAnUnknownShapeAreReportedUnlessSilent) {
    Process(6, {L"x;1;101;200;102;300;60;60;120;90;80;x;x", L"ПЧ;1;101;200;102;300;60;60;120;90;80;x;x"});
    EXPECT_EQ(log_.Lines(1), Texts{At(4) + L": Неизвестный формат таблицы CSV со скоростями по приказу. "
                                           L"Просьба предоставить файл разработчику: x; 1; 101; 200; 102; 300; 60; 60; "
                                           L"120; 90; 80; x; x; "})
        << "a line of column titles (ПЧ first) is no data";
}

// The switch type follows from direction and side together: пш with Влево gives number 11, прш
// with Прямо 10 and прш with Вправо 14. A pair without a type is refused even when each word is
// known by itself.
TEST_F(PassportCsvKinds, SwitchesWithTheirMarksDirectionsAndSides) {
    // The first three lines show the three shapes: kilometre and metre in two cells, a position
    // with a point followed by one more cell, and a position with a point directly before the
    // mark. The metre of 124.10 is 10.
    Process(7, {L"x;x;3';123;456;1/11П;пш;Влево;x", L"x;x;5;123.457;перекр.;Дв.;прш;Прямо;x",
                L"x;x;6;124.10;1/9;прш;Вправо;x", L"x;x;7;125;1;1/11p;пш;Влево;x", L"x;x;8;125;2;1/9;вверх;Влево;x",
                L"x;x;9;125;3;1/9;пш;Влевo;x", L"x;x;10;125;4;1/9;нет;Влево;x", L"x;x;11;125;5;1/9;пш;Не опред.;x"});
    EXPECT_EQ(Inserts(), (Texts{
        L"insert into tpl_switch (enu_cross_mark_id, enu_point_object_type_id, enu_side_id, enu_switch_dir_id, km, m, "
        L"num, tpl_switch_period_id) values ((select id from enu_cross_mark where itype = 5), (select id from "
        L"enu_point_object_type where number = 11), (-1), (-1), ('123'), ('456'), ('3'''), (P[tpl_switch_period,5]));",
        L"insert into tpl_switch (enu_cross_mark_id, enu_point_object_type_id, enu_side_id, enu_switch_dir_id, km, m, "
        L"num, tpl_switch_period_id) values ((select id from enu_cross_mark where itype = 1), (select id from "
        L"enu_point_object_type where number = 10), (0), (1), ('123'), ('457'), ('5'), (P[tpl_switch_period,5]));",
        L"insert into tpl_switch (enu_cross_mark_id, enu_point_object_type_id, enu_side_id, enu_switch_dir_id, km, m, "
        L"num, tpl_switch_period_id) values ((select id from enu_cross_mark where itype = 3), (select id from "
        L"enu_point_object_type where number = 14), (1), (1), ('124'), ('10'), ('6'), (P[tpl_switch_period,5]));",
    })) << "the number 3' keeps its apostrophe, doubled inside the literal";
    // The apostrophe is doubled only inside the SQL literal; the description keeps the number 3'
    // as it was read.
    EXPECT_EQ(Descriptions()[0], kSection + L" стрелка 3' 123:456 1/11П пш Влево");
    // A switch is a point, so its deletion tests one position, R[km,m], and not a start and an
    // end.
    EXPECT_EQ(Deletions(), Texts{L"delete from tpl_switch where tpl_switch_period_id = (P[tpl_switch_period,5]) and "
                                 L"R[km,m];"});
    EXPECT_EQ(log_.Lines(1), (Texts{
        At(7) + L": Неизвестная марка стрелки: 1/11p (x; x; 7; 125; 1; 1/11p; пш; Влево; x; )",
        At(8) + L": Неизвестное направление стрелки: вверх (x; x; 8; 125; 2; 1/9; вверх; Влево; x; )",
        At(9) + L": Неизвестная сторона стрелки: Влевo (x; x; 9; 125; 3; 1/9; пш; Влевo; x; )",
        At(10) + L": Стрелка не занесена: направлению «нет» со стороной «Влево» не отвечает тип стрелки (x; x; 10; "
                 L"125; 4; 1/9; нет; Влево; x; )",
        At(11) + L": Стрелка не занесена: направлению «пш» со стороной «Не опред.» не отвечает тип стрелки (x; x; 11; "
                 L"125; 5; 1/9; пш; Не опред.; x; )",
    })) << "a Latin p or o is no mark or side; direction нет and side Не опред. have no switch type";
    EXPECT_EQ(run_.m_refusedRows, 5u) << "every line left out is counted";
}

// Several spellings lead to one type: with capital or small П, with or without (2870), and three
// ways to write a double switch. Each spelling has to be listed, since a mark that is not known
// leaves the switch out.
TEST_F(PassportCsvKinds, SwitchMarksSelectTheirType) {
    const std::pair<const wchar_t*, int> marks[] = {
        {L"Дв.", 1},          {L"Дв.перекр.", 1},  {L"Дв.перек.", 1},   {L"1/6", 2},   {L"1/9", 3},
        {L"1/11", 4},         {L"1/11П", 5},       {L"1/11п", 5},       {L"1/18", 6},  {L"1/18П", 7},
        {L"1/18п", 7},        {L"1/18П(2870)", 7}, {L"1/18п(2870)", 7}, {L"1/22", 8},  {L"1/22П", 9},
        {L"1/22п", 9},        {L"Гр.пути", 13},    {L"Тупик", 14},      {L"1/7", 21},  {L"1/5", 22},
    };
    std::vector<std::wstring> lines;
    // The marks differ only in this one cell, and each line gives one row, so the insert at index
    // i belongs to the mark at index i.
    for (const auto& [mark, itype] : marks) lines.push_back(std::wstring(L"x;x;1;123;456;") + mark + L";пш;Влево;x");
    Process(7, lines);
    const Texts inserts = Inserts();
    // Stops the test here if a mark was refused, since from that point on the inserts would be
    // compared with the wrong marks.
    ASSERT_EQ(inserts.size(), std::size(marks));
    // The closing bracket belongs to the text that is searched for: without it type 1 would also
    // be found in 13 or 14, and type 2 in 21 or 22.
    for (size_t i = 0; i < inserts.size(); ++i)
        EXPECT_NE(inserts[i].find(L"where itype = " + std::to_wstring(marks[i].second) + L")"), std::wstring::npos)
            << marks[i].first;
}

// These kinds each store a start, an end and at most a few values of their own. Where two shapes
// are read, kilometre and metre in two cells or joined by a point give the same row: the ends
// 113;0 and 113.0 are both written as 113 and 0.
TEST_F(PassportCsvKinds, StretchesWithOneAttribute) {
    Process(9, {L"x;1;112.100;112.900;до 1996;x", L"x;1;112;100;113;0;после 1996;x"});
    // Start and end are both 112:100. For a gauge norm this row is written, while sleepers, check
    // sections and fastenings of no length are refused in StretchRefusals.
    Process(10, {L"x;1;112;100;112;100;1520;x"});
    Process(11, {L"x;1;112;100;113;0;прав;x"});
    Process(12, {L"x;1;112;100;113;0;x"});
    // The cells are mean level, level deviation, mean width and width deviation. The statement
    // orders them by column name, so 1520,5 from the third value cell comes second there as
    // avg_width. The comma becomes a point: -0,25 is written as -0.250000.
    Process(13, {L"x;1;112;100;113;0;3,5;-0,25;1520,5;1,25;контрольный;x"});
    Process(16, {L";;112.100;113.0;болт 40мм;x", L";;114.100;115.0;бесстык.;x"});
    // Cell 0 is empty, so cell 1 is taken as the way and the row goes to period 6, the section of
    // way 2.
    Process(17, {L";2;112.100;113.0;3;x"});
    Process(8, {L"x;1;112;100;113;0;УП-1;x", L"x;1;112.100;113.0;УП-1;x"});
    // Look-ups differ by table: the gauge norm is found by a select on its value, the types of
    // sleeper and bolt are fixed numbers (до 1996 is 1, после 1996 is 2, болт 40мм is 2), and the
    // way category is copied from its cell.
    EXPECT_EQ(Inserts(), (Texts{
        L"insert into apr_crosstie (apr_crosstie_period_id, end_km, end_m, enu_crosstie_type_id, start_km, start_m) "
        L"values ((P[apr_crosstie_period,5]), ('112'), ('900'), (1), ('112'), ('100'));",
        L"insert into apr_crosstie (apr_crosstie_period_id, end_km, end_m, enu_crosstie_type_id, start_km, start_m) "
        L"values ((P[apr_crosstie_period,5]), ('113'), ('0'), (2), ('112'), ('100'));",
        L"insert into apr_norma_width (apr_norma_width_period_id, end_km, end_m, enu_norma_width_id, start_km, "
        L"start_m) values ((P[apr_norma_width_period,5]), ('112'), ('100'), (select id from enu_norma_width where "
        L"norma = 1520), ('112'), ('100'));",
        L"insert into apr_norma_level (apr_norma_level_period_id, end_km, end_m, enu_norma_level_id, start_km, "
        L"start_m) values ((P[apr_norma_level_period,5]), ('113'), ('0'), (1), ('112'), ('100'));",
        L"insert into apr_straight_side (apr_straight_side_period_id, end_km, end_m, enu_side_id, start_km, start_m) "
        L"values ((P[apr_straight_side_period,5]), ('113'), ('0'), (-1), ('112'), ('100'));",
        L"insert into apr_check_sections (apr_check_sections_period_id, avg_level, avg_width, end_km, end_m, "
        L"sko_level, sko_width, start_km, start_m) values ((P[apr_check_sections_period,5]), (3.500000), "
        L"(1520.500000), ('113'), ('0'), (-0.250000), (1.250000), ('112'), ('100'));",
        L"insert into apr_boltslot (apr_boltslot_period_id, end_km, end_m, enu_norma_diameter_id, start_km, start_m) "
        L"values ((P[apr_boltslot_period,5]), ('113'), ('0'), (2), ('112'), ('100'));",
        L"insert into apr_waycat (apr_waycat_period_id, end_km, end_m, enu_waycat_id, start_km, start_m) values "
        L"((P[apr_waycat_period,6]), ('113'), ('0'), ('3'), ('112'), ('100'));",
        L"insert into apr_cham_joint (apr_cham_joint_period_id, end_km, end_m, start_km, start_m) values "
        L"((P[apr_cham_joint_period,5]), ('113'), ('0'), ('112'), ('100'));",
    })) << "equal ends of a gauge norm are written; бесстык. and a device in the second shape write nothing";
    EXPECT_EQ(Descriptions(), (Texts{
        kSection + L" жбш 112:100-112:900 до 1996", kSection + L" жбш 112:100-113:0 после 1996",
        kSection + L" норма шк 112:100-112:100 1520 мм", kSection + L" возв нить 112:100-113:0 прав",
        kSection + L" лев.рихт.нить 112:100-113:0", kSection + L" контр.участки 112:100-113:0 (3,5)",
        kSection + L" уч.скреплений 112:100-113:0 (болт 40мм)",
        L"12345-2 ПЧ-7 (100:0-130:0) уч.кат.пути 112:100-113:0 (3)", kSection + L" уравн.прибор 112:100-113:0 (УП-1)",
    }));
    // Deletions come in the order of their text, so the bolts stand first although sleepers were
    // processed before them.
    EXPECT_EQ(Deletions()[0], L"delete from apr_boltslot where apr_boltslot_period_id = (P[apr_boltslot_period,5]) "
                              L"and (R[start_km,start_m] or R[end_km,end_m]);");
    EXPECT_EQ(Periods(), (Keys{"apr_boltslot_period//5", "apr_cham_joint_period//5", "apr_check_sections_period//5",
                               "apr_crosstie_period//5", "apr_norma_level_period//5", "apr_norma_width_period//5",
                               "apr_straight_side_period//5", "apr_waycat_period//6"}))
        << "the elevated rail registers the period of apr_norma_level";
    EXPECT_EQ(log_.Lines(1), Texts{At(5) + L": Неизвестный формат таблицы CSV с уравнительными приборами. Просьба "
                                           L"предоставить файл разработчику: x; 1; 112.100; 113.0; УП-1; x; "})
        << "a device in the second shape is told; бесстык. is no failure";
    EXPECT_TRUE(log_.Lines(2).empty());
    // Only the device line counts as refused. The line with бесстык. writes no row either, but it
    // is a known value and adds nothing to the count.
    EXPECT_EQ(run_.m_refusedRows, 1u);
}

// Each line here gives no row, for one of these reasons: no length, a value that is not in the
// list, a number of the wrong form or a shape that is not known. The line that starts with ПЧ is
// passed over without a word.
TEST_F(PassportCsvKinds, StretchRefusals) {
    Process(9, {L"x;1;112.100;112.100;после 1996;x", L"x;1;112.100;113.100;1996;x", L"ПЧ;1;1.1;1.2;1996;x"});
    Process(13, {L"x;1;112;100;113;0;3.5;-0,25;1520,5;1,25;контрольный;x", L";1;112;100;112;100;1;1;1;1;контрольный;x"});
    Process(16, {L";;112.100;113.0;болт 30мм;x", L";;112.100;112.100;болт 36мм;x"});
    Process(17, {L";;112.100;113.0;II;x"});
    Process(11, {L"x;1;112;100;113;0;правая;x"});
    Process(8, {L"x;1;112.100;113.0;x"});
    EXPECT_TRUE(Inserts().empty());
    EXPECT_TRUE(Deletions().empty()) << "a stretch of no length registers nothing";
    EXPECT_EQ(log_.Lines(1), (Texts{
        At(4) + L": " + kSection + L" участки шпалы длиной 0 в точке 112:100 (x; 1; 112.100; 112.100; после 1996; x; )",
        At(5) + L": Неизвестный формат таблицы CSV с типами шпал. Просьба предоставить файл разработчику: "
                L"x; 1; 112.100; 113.100; 1996; x; ",
        At(4) + L": не число в столбце 7 «Среднее уровня»: «3.5» (x; 1; 112; 100; 113; 0; 3.5; -0,25; 1520,5; "
                L"1,25; контрольный; x; )",
        At(5) + L": " + kSection + L" контр. участок нулевой длины в точке 112:100 (; 1; 112; 100; 112; 100; 1; 1; "
                L"1; 1; контрольный; x; )",
        At(5) + L": " + kSection + L" участок скреплений нулевой длины в точке 112:100 (; ; 112.100; 112.100; болт "
                L"36мм; x; )",
        At(4) + L": Неизвестный формат таблицы CSV с возвышениями в  прямых. Просьба предоставить файл "
                L"разработчику: x; 1; 112; 100; 113; 0; правая; x; ",
        At(4) + L": Неизвестный формат таблицы CSV с уравнительными приборами. Просьба предоставить файл "
                L"разработчику: x; 1; 112.100; 113.0; x; ",
    })) << "the line of column titles (ПЧ first) is passed over";
    // An unknown bolt and a way category that is no digit are told at level 2, not at level 1 like
    // the rest, so a check of level 1 alone would miss them.
    EXPECT_EQ(log_.Lines(2), (Texts{At(4) + L": Неизвестное значение в таблице стыковых скреплений: болт 30мм (; ; "
                                            L"112.100; 113.0; болт 30мм; x; )",
                                    At(4) + L": Категория пути II: нецифровое значение (; ; 112.100; 113.0; II; x; )"}));
    // Both levels count alike: seven lines told at level 1 and two at level 2. The line of column
    // titles is not among them.
    EXPECT_EQ(run_.m_refusedRows, 9u);
}

TEST_F(PassportCsvKinds, WayNumberCellsDifferByKind) {
    // Kinds 8 to 12 take cell 1 whenever it is filled; 13, 16 and 17 only
    // below an empty cell 0; the number stays current for the next lines.
    Process(12, {L"x;2;112;100;113;0;x", L";;114;100;115;0;x"});
    // The first line has x in cell 0, so its way cell is not taken and the row stays on way 1 of
    // the direction line. The second line sets way 2, and the third, with no way of its own, keeps
    // it. Each new table starts again from its direction line, so kind 14 below also begins with
    // way 1.
    Process(17, {L"x;2;112.100;113.0;3;x", L";2;114.100;115.0;3;x", L";;116.100;117.0;3;x"});
    Process(14, {L"x;2;305.12;x", L";2;306.12;x", L";;307.12;x"});
    std::vector<std::string> ways;
    // The section number closes the period mark: ",6])" stands for way 2, and a row without it is
    // taken as way 1.
    for (const std::wstring& insert : Inserts()) ways.push_back(insert.find(L",6])") != std::wstring::npos ? "2" : "1");
    EXPECT_EQ(ways, (std::vector<std::string>{"2", "2", "1", "2", "2", "1", "2", "2"}));
}

TEST_F(PassportCsvKinds, InsulatedJoints) {
    // The second line lacks the last cell, so its shape is not known, although its position is
    // good. The third has the right shape, but a comma in its position.
    Process(14, {L";2;305.12;x", L";2;305.12", L";2;305,12;x"});
    EXPECT_EQ(Inserts(), Texts{L"insert into apr_insulated_joint (apr_insulated_joint_period_id, "
                               L"enu_point_object_type_id, km, m) values ((P[apr_insulated_joint_period,6]), "
                               L"('100'), ('305'), ('12'));"});
    EXPECT_EQ(Deletions(), Texts{L"delete from apr_insulated_joint where apr_insulated_joint_period_id = "
                                 L"(P[apr_insulated_joint_period,6]) and (R[km,m]);"});
    EXPECT_EQ(Descriptions(), Texts{L"12345-2 ПЧ-7 (100:0-130:0) изостыки 305:12"});
    const std::wstring message =
        L": Неизвестный формат таблицы CSV с изостыками. Просьба предоставить файл разработчику: ";
    EXPECT_EQ(log_.Lines(1), (Texts{At(5) + message + L"; 2; 305.12; ",
                                    At(6) + L": не число в столбце 3 «Положение»: «305,12» (; 2; 305,12; x; )"}));
}

// The date of the line becomes the end of the repair, and the start is one calendar day earlier.
// 01.03.2021 checks the step over the end of a month in a common year: the start is 2021-02-28.
TEST_F(PassportCsvKinds, RepairsStartTheCalendarDayBeforeTheirDate) {
    Process(15, {L";1;112.100;113.200;Средний ремонт пути;01.03.2021;x"});
    // A repair has no period, so the section's number 5 stands directly in adm_way_id where other
    // kinds have a P mark.
    EXPECT_EQ(Inserts(), Texts{L"insert into repair_project (adm_way_id, category_ar, category_br, end_date, end_km, "
                               L"end_m, enu_repair_type_id, speed_br, start_date, start_km, start_m) values ((5), "
                               L"(0), (0), ('2021-03-01'), ('113'), ('200'), (7), (0), ('2021-02-28'), ('112'), "
                               L"('100'));"});
    // Repairs that repair_estim refers to are left in place, so the import does not remove a
    // project that has an estimate.
    EXPECT_EQ(Deletions(), Texts{L"delete from repair_project where adm_way_id = 5 and (R[start_km,start_m] or "
                                 L"R[end_km,end_m]) and id not in (select distinct repair_project_id from "
                                 L"repair_estim);"});
    EXPECT_TRUE(Periods().empty()) << "repairs have no period";
    EXPECT_EQ(Descriptions(), Texts{kSection + L" ремонт 112:100-113:200"});
}

TEST_F(PassportCsvKinds, TheRepairStartDoesNotDependOnTheTimeZone) {
    const char* saved = std::getenv("TZ");
    // Copied at once, because the pointer from getenv may no longer hold the old value after
    // setenv. The pointer itself is used later only to tell whether TZ was set at all.
    const std::string restore = saved ? saved : "";
    // Where midnight of 4 November 2018 did not exist, 86400 seconds before
    // midnight of the 5th is still the 3rd.
    for (const char* zone : {"America/Sao_Paulo", "Europe/Moscow", "UTC", "Pacific/Kiritimati"}) {
        setenv("TZ", zone, 1);
        // Makes the C library take over the new TZ; changing the environment variable alone need
        // not reach its time zone data.
        tzset();
        // The run is shared by all zones. Without this the count of one row and the look at index
        // 0 would meet the rows of the zones before.
        run_.m_inserts.clear();
        Process(15, {L";1;112.100;113.200;Реконструкция пути;05.11.2018;x"});
        ASSERT_EQ(run_.m_inserts.size(), 1u) << zone;
        EXPECT_NE(Inserts()[0].find(L"('2018-11-05'), ('113'), ('200'), (26), (0), ('2018-11-04')"),
                  std::wstring::npos)
            << zone << ": " << Inserts()[0];
    }
    // TZ belongs to the whole process, so the tests that follow would see the last zone of the
    // loop. A variable that was not set is removed again, because an empty TZ is not the same as
    // none.
    if (saved)
        setenv("TZ", restore.c_str(), 1);
    else
        unsetenv("TZ");
    // Needed once more, so that the library also returns to the restored zone.
    tzset();
}

// A date of the wrong form is not told as a wrong cell: 2021-03-01 reads as 0000-00-00 and then
// fails as an unsupported date, like 1965-06-15. The type, the length and the positions each have
// a message of their own.
TEST_F(PassportCsvKinds, RepairRefusals) {
    Process(15, {L";1;112.100;113.200;Средний ремонт пути;15.06.1965;x",
                 L";1;112.100;113.200;Средний ремонт пути;2021-03-01;x",
                 L";1;112.100;113.200;Ремонт;01.03.2021;x", L";1;112.100;112.100;Средний ремонт пути;01.03.2021;x",
                 L";1;112,100;113.200;Средний ремонт пути;01.03.2021;x"});
    EXPECT_TRUE(Inserts().empty());
    EXPECT_TRUE(Deletions().empty()) << "an unlisted type keeps the old repairs of the section";
    EXPECT_EQ(log_.Lines(1), (Texts{
        At(4) + L": " + kSection + L" ремонт 112:100-113:200 - неподдерживаемая дата 1965-06-15 (; 1; 112.100; "
                L"113.200; Средний ремонт пути; 15.06.1965; x; )",
        At(5) + L": " + kSection + L" ремонт 112:100-113:200 - неподдерживаемая дата 0000-00-00 (; 1; 112.100; "
                L"113.200; Средний ремонт пути; 2021-03-01; x; )",
        At(6) + L": Не удалось идентифицировать тип ремонта: Ремонт (; 1; 112.100; 113.200; Ремонт; 01.03.2021; x; )",
        At(7) + L": " + kSection + L" ремонт нулевой длины в точке 112:100 (; 1; 112.100; 112.100; Средний ремонт "
                L"пути; 01.03.2021; x; )",
        At(8) + L": не число в столбце 3 «Начало»: «112,100» (; 1; 112,100; 113.200; Средний ремонт пути; "
                L"01.03.2021; x; )",
    }));
}

// Lines of kind 5 leave no trace in the work to be done, whether they look like data or not: no
// rows, no deletions and no periods.
TEST_F(PassportCsvKinds, SeparationPointsAddNoWork) {
    Process(5, {L"1;Петушки;Станция;120;300;x", L"anything"});
    EXPECT_TRUE(Inserts().empty());
    EXPECT_TRUE(Deletions().empty());
    EXPECT_TRUE(Periods().empty());
}

// The line itself is well formed, but no section of ПЧ-7 is known for way 3. Without a section
// there is no number to build a period mark from, so neither a row nor a deletion is made.
TEST_F(PassportCsvKinds, AMissingSectionIsLoggedAndItsLinesDropped) {
    Process(9, {L"x;3;112.100;112.900;до 1996;x"});
    EXPECT_TRUE(Inserts().empty());
    EXPECT_EQ(log_.Lines(1), Texts{At(4) + L": Отсутствует участок ПЧ-7 на направлении 12345 путь 3 (x; 3; 112.100; "
                                           L"112.900; до 1996; x; )"});
}

// 2147483648 is one more than the largest signed 32-bit number. The cell consists of digits, so it
// is not refused as 3.5 is in StretchRefusals; the conversion throws instead, and the exception
// leaves Process. A caller that wants to go on with other files has to catch it.
TEST_F(PassportCsvKinds, ANumberBeyond32BitsEndsTheRunWhileReading) {
    EXPECT_THROW(Process(13, {L"x;1;112;100;113;0;2147483648;1;1;1;контрольный;x"}), std::out_of_range);
}
