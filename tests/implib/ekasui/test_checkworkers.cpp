// The control section worker.
#include <gtest/gtest.h>

#include "baselib/text.h"
#include "common/dbsupport.h"
#include "implib/ekasui/ekasuicheckworkers.h"
#include "implib/importfixture.h"

namespace {

using implibtest::PackageRow;
using Table = std::vector<std::vector<std::wstring>>;
using Lines = std::vector<std::string>;

// The names serve as source fields in CheckSection and as columns of APR_CHECK_SECTIONS in the
// query below. Their order matters: the 24 texts of the second test and its expected string of
// values follow it one for one, so a name added or moved here must be added or moved there too.
const char* const kMeasureNames[] = {
    "GAB_MO",  "R_GAB_MO",  "DKOL_MO",  "BOX_MO",  "IZN_NG_MO",  "R_IZN_NG_MO",  "PODUKL_MO",  "R_PODUKL_MO",
    "PLECHO_MO",  "R_PLECHO_MO",  "SHGR_MO",  "R_SHGR_MO",  "GAB_SKO",  "R_GAB_SKO",  "DKOL_SKO",  "BOX_SKO",
    "IZN_NG_SKO", "R_IZN_NG_SKO", "PODUKL_SKO", "R_PODUKL_SKO", "PLECHO_SKO", "R_PLECHO_SKO", "SHGR_SKO", "R_SHGR_SKO",
};

// A section of way 1001 - 1 with its statistics and, when asked, every measure 7.
PackageRow CheckSection(const std::string& id, const PackageRow& given, bool measures = true) {
    // The id is also the kilometre and the ROWSTAMP, so sections with different ids lie apart: id
    // 3 runs from km 3 m 0 to km 3 m 900.
    PackageRow row = {{"SITEID", "17"}, {"CTRLUCHID", id},  {"UP_NOM", "1001"}, {"PUT_NOM", "1"},
                      {"BEGIN_KM", id}, {"BEGIN_M", "0"},   {"END_KM", id},     {"END_M", "900"},
                      {"SH_MO", "1520"}, {"UR_MO", "2"},    {"SH_SKO", "1,5"},  {"UR_SKO", "0,5"},
                      {"ROWSTAMP", id}};
    // Without measures the fields are absent from the row, not present with an empty value.
    if (measures)
        for (const char* name : kMeasureNames) row.push_back({name, "7"});
    // A value in `given` takes the place of the default of the same name, so a test lists just
    // what it changes.
    return implibtest::Merged(row, given);
}

// Holds the one road and the one way that the rows of CheckSection name, so a refusal comes from a
// row's own values.
class CheckSections : public implibtest::ImportTest {
protected:
    void SetUp() override {
        // The base comes first: the inserts below need its database.
        ImportTest::SetUp();
        Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
        AddWay(L"1001", L"1");
    }
};

// Either decimal separator is read, and each value is rounded to its column's scale: 0,125 becomes
// 0.13 and 71,25 becomes 71.3. GAB_MO and R_GAB_SKO refuse a fraction with either separator and
// stay NULL.
TEST_F(CheckSections, DecimalCommasScalesAndSinglePrecision) {
    WriteFile("CTRLUCH", {CheckSection("1", {{"SH_MO", "1520,456"},
                                        {"UR_MO", "0,1"},
                                        {"SH_SKO", "2.005"},
                                        {"UR_SKO", "1,5"},
                                        {"PODUKL_MO", "0,05"},
                                        {"R_PODUKL_SKO", "0,125"},
                                        {"SHGR_MO", "71,25"},
                                        {"GAB_MO", "12,5"},
                                        {"R_GAB_SKO", "12.5"}})});
    RunWorker(ImportCheckSections);
    // Multiplying by 10^9 brings the narrowing into the whole part: a level kept in double
    // precision would give 100000000, not 100000001.
    EXPECT_EQ(Rows(L"select avg_width, cast(avg_level * 1000000000 as bigint), sko_width, sko_level, podukl_mo, r_podukl_sko, shgr_mo, gab_mo, "
                   L"r_gab_sko, box_sko from APR_CHECK_SECTIONS"),
              // 0,1 narrowed to single precision is 0.100000001490116...
              (Table{{L"1520.46", L"100000001", L"2.01", L"1.5", L"0.050", L"0.13",
                      L"71.3", L"NULL", L"NULL", L"7"}}));
    // A refused measure is an error line quoting the value as typed, yet the section still counts
    // as imported.
    EXPECT_EQ(Report("ctrluch"),
              (Lines{
                  "I|-1|Контрольные участки: полный импорт||0|0|",
                  "E|-7|Ошибочное МО габарита приближения левой стороны: 12,5 Направление-путь: 1001 - 1|1001 - "
                  "1|1|0|1",
                  "E|-7|Ошибочное СКО габарита приближения правой стороны: 12.5 Направление-путь: 1001 - 1|1001 - "
                  "1|1|0|1",
                  "I|-1|Импортировано контрольных участков: 1 из 1||1|0|",
              }));
}

TEST_F(CheckSections, MissingMeasuresAreEachReportedAndNullWhileBadStatisticsRefuseTheRow) {
    // Row 1 is complete and goes before row 2, which has no measures, so a value carried over
    // between rows would show. Rows 3 to 5 each have one bad required value.
    WriteFile("CTRLUCH", {
                             CheckSection("1", {}),
                             CheckSection("2", {{"ROWSTAMP", "x"}}, false),
                             CheckSection("3", {{"SH_MO", "1,520,4"}}),
                             CheckSection("4", {{"UR_SKO", "NULL"}}),
                             CheckSection("5", {{"BEGIN_M", "100.5"}}, false),
                         });
    RunWorker(ImportCheckSections);
    std::wstring measures;
    // In SQL, joining NULL to a text gives NULL, so without coalesce one missing measure would
    // blank the whole string.
    for (const char* name : kMeasureNames) measures += std::wstring(L" || '/' || coalesce(") + StringToWString(name) + L", 'n')";
    // Rows 3 to 5 are absent from the table. The zeros come from the column scales, such as 7.000
    // for PODUKL_MO and 7.00 for PODUKL_SKO.
    EXPECT_EQ(Rows(L"select bpd_id, ''" + measures + L" from APR_CHECK_SECTIONS order by bpd_id"),
              (Table{{L"1", L"/7/7/7/7/7/7/7.000/7.000/7/7/7.0/7.0/7/7/7/7/7/7/7.00/7.00/7/7/7.0/7.0"},
                     {L"2", L"/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n"}}))
        << "no value of the first row is left in the second";
    // The bad ROWSTAMP is a mere warning: row 2 is still stored, and the last field of its report
    // lines, where other rows show their ROWSTAMP, stays empty.
    Lines expected = {"I|-1|Контрольные участки: полный импорт||0|0|",
                      "W|-7|CTRLUCH: ROWSTAMP не является целым числом: x|1001 - 1|2|0|"};
    // Same order as kMeasureNames, since the report is compared line by line.
    const char* const texts[] = {
        "МО габарита приближения левой стороны",       "МО габарита приближения правой стороны",
        "МО диаметра колеса",                           "МО заполнения шпальных ящиков",
        "МО износа нерабочей грани левой нити",         "МО износа нерабочей грани правой нити",
        "МО нормы подуклонки левой нити",               "МО нормы подуклонки правой нити",
        "МО плеча балластной призмы левой нити",        "МО плеча балластной призмы правой нити",
        "МО ширины головки рельса левой нити",          "МО ширины головки рельса правой нити",
        "СКО габарита приближения левой стороны",      "СКО габарита приближения правой стороны",
        "СКО диаметра колеса",                          "СКО заполнения шпальных ящиков",
        "СКО износа нерабочей грани левой нити",        "СКО износа нерабочей грани правой нити",
        "СКО нормы подуклонки левой нити",              "СКО нормы подуклонки правой нити",
        "СКО плеча балластной призмы левой нити",       "СКО плеча балластной призмы правой нити",
        "СКО ширины головки рельса левой нити",         "СКО ширины головки рельса правой нити",
    };
    for (const char* text : texts)
        expected.push_back(std::string("E|-7|Ошибочное ") + text + ": (не указано) Направление-путь: 1001 - 1|1001 - 1|2|0|");
    expected.push_back("E|-7|Ошибочное МО ШК: 1,520,4 Направление-путь: 1001 - 1|1001 - 1|3|0|3");
    // A value the row gives as the text "NULL" is shown as given.
    expected.push_back("E|-7|Ошибочное СКО уровня: NULL Направление-путь: 1001 - 1|1001 - 1|4|0|4");
    // Row 5 lacks its measures too, but this is its one line: a row refused for its metre gets no
    // reports on measures.
    expected.push_back("E|-7|Ошибочный начальный метр: 100.5 Направление-путь: 1001 - 1|1001 - 1|5|0|5");
    // Three rows were refused, so the 1 is not their count. Refused measures do not add to it
    // either: the first test has two and its summary lacks this part.
    expected.push_back("I|-1|Импортировано контрольных участков: 2 из 5, с ошибочным числом: 1||5|0|");
    EXPECT_EQ(Report("ctrluch"), expected);
}

}  // namespace
