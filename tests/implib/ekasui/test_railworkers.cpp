// The bolt-hole diameter and jointless track workers, which share NAKL.xml.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/dbsupport.h"
#include "implib/ekasui/ekasuirailworkers.h"
#include "implib/importfixture.h"

namespace {

using implibtest::PackageRow;
using Table = std::vector<std::vector<std::wstring>>;
using Lines = std::vector<std::string>;

// Puts NAKL packages through the bolt-hole and the jointless track worker and compares stored
// rows, report lines and log lines with expected ones. The builder uses one id as section number,
// kilometre and row stamp, so a number in an expected table or report leads back to its input row.
// The fixture stores the road and way that those rows name, then a test writes the package, runs a
// worker and reads the results back. The type text absent leaves the TYPE attribute out
// altogether.
PackageRow RailSection(const std::string& id, const std::string& type) {
    PackageRow row = {{"SITEID", "17"}, {"NAKLID", id},  {"UP_NOM", "1001"}, {"PUT_NOM", "1"},
                      {"BEGIN_KM", id}, {"BEGIN_M", "0"}, {"END_KM", id},     {"END_M", "700"},
                      {"ROWSTAMP", id}};
    if (type != "absent") row.push_back({"TYPE", type});
    return row;
}

class RailSections : public implibtest::ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
        AddWay(L"1001", L"1");
    }
    // One section is stored as two rows, one for each rail, and the descending side order puts
    // side 1 before side -1. The brackets make a num of a single blank visible as [ ].
    Table LongRails() {
        return Rows(L"select bpd_id, start_km, enu_side_id, '[' || num || ']', rowstamp from APR_LONG_RAILS "
                    L"order by bpd_id, enu_side_id desc");
    }
};

// TYPE is compared as text, so 02 is not taken as 2: the bolt worker reports it and the rail
// worker passes over it. Type 0 becomes diameter id 2 and type 1 becomes id 1, while type 2 is
// left to the rail worker and is no error for the other.
TEST_F(RailSections, TheTypeSplitsTheRowsBetweenTheTwoWorkers) {
    WriteFile("NAKL", {RailSection("1", "0"), RailSection("2", "1"), RailSection("3", "2"), RailSection("4", "02"),
                       RailSection("5", "3"), RailSection("6", "absent")});
    const auto bolts = RunWorker(ImportBoltslot);
    const auto rails = RunWorker(ImportLongRails);
    EXPECT_EQ(Rows(L"select bpd_id, enu_norma_diameter_id from APR_BOLTSLOT order by bpd_id"),
              (Table{{L"1", L"2"}, {L"2", L"1"}}));
    EXPECT_EQ(LongRails(), (Table{{L"3", L"3", L"1", L"[ ]", L"3"}, {L"3", L"3", L"-1", L"[ ]", L"3"}}));
    EXPECT_EQ(Report("nakl"),
              (Lines{
                  "I|-1|Диаметр отверстий: полный импорт||0|0|",
                  "E|-7|Ошибочный тип диаметров отверстий пути: 02 Направление-путь: 1001 - 1|1001 - 1|4|0|4",
                  "E|-7|Ошибочный тип диаметров отверстий пути: 3 Направление-путь: 1001 - 1|1001 - 1|5|0|5",
                  "E|-7|Ошибочный тип диаметров отверстий пути: (не указано) Направление-путь: 1001 - 1|1001 - 1|6|0|6",
                  "I|-1|Импортировано диаметров отверстий: 2 из 6||6|0|",
              }));
    // Both workers count the whole package, hence 1 of 6. The closing position is 3|0 and not 6|0,
    // because the rows of other types do not move it here.
    EXPECT_EQ(Report("nakl_lr"), (Lines{"I|-1|Бесстыковой путь: полный импорт||0|0|",
                                        "I|-1|Импортировано бесстыковых путей: 1 из 6||3|0|"}));
    EXPECT_EQ(bolts->m_importSummary + rails->m_importSummary,
              L" • диаметров отверстий: 2 из 6\n • бесстыковых путей: 1 из 6\n");
}

TEST_F(RailSections, AJointlessSectionIsWrittenForBothRailsOrNeither) {
    Exec(L"create exception RIGHT_RAIL_REFUSED 'right rail refused'");
    // The trigger refuses just side 1 of section 2, so the insert for its other rail could succeed
    // by itself. The expected table still has neither row of section 2.
    Exec(L"create trigger APR_LONG_RAILS_RIGHT for APR_LONG_RAILS before insert as begin if (new.enu_side_id = 1 "
         L"and new.bpd_id = 2) then exception RIGHT_RAIL_REFUSED; end");
    WriteFile("NAKL", {RailSection("1", "2"), RailSection("2", "2"), RailSection("3", "2")});
    auto context = MakeContext();
    // Interval 1: two inserts a row, so a commit after the second row only.
    context->m_commitInterval = 1;
    dbtest::LogCapture log;
    RunWorker(ImportLongRails, *context);
    EXPECT_EQ(LongRails(), (Table{{L"1", L"1", L"1", L"[ ]", L"1"},
                                  {L"1", L"1", L"-1", L"[ ]", L"1"},
                                  {L"3", L"3", L"1", L"[ ]", L"3"},
                                  {L"3", L"3", L"-1", L"[ ]", L"3"}}));
    const auto report = Report("nakl_lr");
    ASSERT_EQ(report.size(), 3u) << testing::PrintToString(report);
    EXPECT_EQ(report[1].rfind("E|", 0), 0u) << report[1];
    EXPECT_NE(report[1].find("right rail refused"), std::string::npos) << report[1];
    EXPECT_EQ(report[2], "I|-1|Импортировано бесстыковых путей: 2 из 3||3|0|");
    const auto debug = log.Lines(4);
    EXPECT_EQ(std::count_if(debug.begin(), debug.end(),
                            [](const std::wstring& l) {
                                return l.starts_with(L"Подтверждение транзакции без закрытия");
                            }),
              1);
}

TEST_F(RailSections, AJointlessPeriodNotFoundIsLoggedWithItsOwnSpelling) {
    // Two periods that differ in their start leave the period of the single way ambiguous. Both
    // sections lie on that way, yet the report names it once, and 0 of 2 are imported.
    for (const wchar_t* start : {L"'1970-01-01'", L"'2000-01-01'"})
        Exec(std::wstring(L"insert into APR_LONG_RAILS_PERIOD(adm_way_id, start_date, end_date) select id, ") +
             start + L", '9999-12-31' from ADM_WAY");
    WriteFile("NAKL", {RailSection("1", "2"), RailSection("2", "2")});
    dbtest::LogCapture log;
    RunWorker(ImportLongRails);
    EXPECT_EQ(Report("nakl_lr"),
              (Lines{"I|-1|Бесстыковой путь: полный импорт||0|0|",
                     "E|-6|Не удалось определить период бесстыкового пути 1 направления 1001|1001 - 1|0|0|",
                     "I|-1|Импортировано бесстыковых путей: 0 из 2||0|0|"}));
    const auto errors = log.Lines(1);
    EXPECT_NE(std::find(errors.begin(), errors.end(),
                        L"Не удалось определить период бысстыкового пути 1 направления 1001Бесстыковой путь не "
                        L"загружены."),
              errors.end());
}

}  // namespace
