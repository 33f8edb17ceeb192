// The insulated and chamfered joint workers.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/dbsupport.h"
#include "implib/ekasui/ekasuijointworkers.h"
#include "implib/importfixture.h"

namespace {

using implibtest::PackageRow;
using Table = std::vector<std::vector<std::wstring>>;
using Lines = std::vector<std::string>;

// Both workers run against one road, 17, and one way, 1001 - 1, which is where the SITEID, UP_NOM
// and PUT_NOM of the rows below point. A refused row is therefore refused for its own numbers or
// for the way's periods, not for a missing road or way.
class Joints : public implibtest::ImportTest {
protected:
    // The base SetUp comes first because Exec and AddWay need its open database.
    void SetUp() override {
        ImportTest::SetUp();
        Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
        AddWay(L"1001", L"1");
    }
};

TEST_F(Joints, InsulatedJointsTakeWholeMetresAndType26) {
    const PackageRow joint = {{"SITEID", "17"}, {"UP_NOM", "1001"}, {"PUT_NOM", "1"}, {"KM", "10"}};
    // Only M differs in a way that matters: a fraction is refused with a comma as well as with a
    // point, while -7 passes because a negative metre is still a whole number.
    WriteFile("ISO", {
                         implibtest::Merged(joint, {{"ISOID", "1"}, {"M", "12"}, {"ROWSTAMP", "1"}}),
                         implibtest::Merged(joint, {{"ISOID", "2"}, {"M", "12,5"}, {"ROWSTAMP", "2"}}),
                         implibtest::Merged(joint, {{"ISOID", "3"}, {"M", "12.5"}, {"ROWSTAMP", "3"}}),
                         implibtest::Merged(joint, {{"ISOID", "4"}, {"M", "-7"}, {"ROWSTAMP", "4"}}),
                     });
    RunWorker(ImportInsJoints);
    EXPECT_EQ(Rows(L"select bpd_id, km, m, enu_point_object_type_id from APR_INSULATED_JOINT order by bpd_id"),
              (Table{{L"1", L"10", L"12", L"26"}, {L"4", L"10", L"-7", L"26"}}));
    // The closing line gives the place of the last row, kilometre 10 and metre -7. Rows 2 and 3
    // make up the count of wrong numbers.
    EXPECT_EQ(Report("iso"), (Lines{
                                 "I|-1|Изостыки: полный импорт||0|0|",
                                 "E|-7|Ошибочный метр: 12,5 Направление-путь: 1001 - 1|1001 - 1|10|12|2",
                                 "E|-7|Ошибочный метр: 12.5 Направление-путь: 1001 - 1|1001 - 1|10|12|3",
                                 "I|-1|Импортировано изостыков: 2 из 4, с ошибочным числом: 2||10|-7|",
                             }));
}

TEST_F(Joints, ChamferedJointsKeepReversedSectionsAndNameAMissingEnd) {
    const PackageRow joint = {{"SITEID", "17"}, {"UP_NOM", "1001"}, {"PUT_NOM", "1"}, {"BEGIN_M", "0"},
                              {"END_M", "50"}};
    PackageRow noEnd =
        implibtest::Merged(joint, {{"UPSEXTID", "2"}, {"BEGIN_KM", "5"}, {"END_KM", "5"}, {"ROWSTAMP", "2"}});
    // The shared attributes already carry END_M, so it is taken out again to make the attribute
    // absent and not merely empty.
    std::erase_if(noEnd, [](const auto& a) { return a.first == "END_M"; });
    WriteFile("UPSEXT", {
                            implibtest::Merged(joint, {{"UPSEXTID", "1"}, {"BEGIN_KM", "12"}, {"END_KM", "11"}, {"ROWSTAMP", "1"}}),
                            noEnd,
                        });
    RunWorker(ImportChamferedJoints);
    // Row 1 runs from kilometre 12 to kilometre 11 and is stored just so, its ends not swapped.
    EXPECT_EQ(Rows(L"select bpd_id, start_km, start_m, end_km, end_m from APR_CHAM_JOINT"),
              (Table{{L"1", L"12", L"0", L"11", L"50"}}));
    EXPECT_EQ(Report("upsext"),
              (Lines{
                  "I|-1|Уравнительные приборы: полный импорт||0|0|",
                  "E|-7|Ошибочный конечный метр: (не указано) Направление-путь: 1001 - 1|1001 - 1|5|0|2",
                  "I|-1|Импортировано уравнительных приборов: 1 из 2, с ошибочным числом: 1||5|0|",
              }));
}

TEST_F(Joints, AnUnresolvedChamferedPeriodLogsTheSentenceAndReportsWithoutIt) {
    // The way gets two periods that both last until 9999-12-31. They overlap from 2000-01-01 on,
    // so the worker cannot tell which one the joints belong to.
    for (const wchar_t* start : {L"'1970-01-01'", L"'2000-01-01'"})
        Exec(std::wstring(L"insert into APR_CHAM_JOINT_PERIOD(adm_way_id, start_date, end_date) select id, ") +
             start + L", '9999-12-31' from ADM_WAY");
    WriteFile("UPSEXT", {{{"SITEID", "17"}, {"UPSEXTID", "1"}, {"UP_NOM", "1001"}, {"PUT_NOM", "1"},
                          {"BEGIN_KM", "1"}, {"BEGIN_M", "0"}, {"END_KM", "1"}, {"END_M", "5"}}});
    dbtest::LogCapture log;
    RunWorker(ImportChamferedJoints);
    // Row 0 is the opening line of the run. The report keeps only the first sentence, and the log
    // line checked below adds that the joints of the way were not loaded.
    EXPECT_EQ(Report("upsext")[1],
              "E|-6|Не удалось определить период уравнительных приборов пути 1 направления 1001|1001 - 1|0|0|");
    const auto errors = log.Lines(1);
    EXPECT_NE(std::find(errors.begin(), errors.end(),
                        L"Не удалось определить период уравнительных приборов пути 1 направления 1001. "
                        L"Уравнительные приборы этого пути не загружены."),
              errors.end());
}

}  // namespace
