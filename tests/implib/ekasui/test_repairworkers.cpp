// The repair worker.
#include <gtest/gtest.h>

#include "common/dbsupport.h"
#include "implib/ekasui/ekasuirepairworkers.h"
#include "implib/importfixture.h"

namespace {

using implibtest::PackageRow;
using Table = std::vector<std::vector<std::wstring>>;
using Lines = std::vector<std::string>;

// Sends REM packages through the repair worker and compares stored repairs and report lines with
// expected ones. The builder gives a valid repair of type 1 on way 1 of direction 1001, and a test
// overrides single attributes of it. The fixture stores that road and way before the package is
// written. Since the id is also kilometre and row stamp, a report line whose kilometre and stamp
// differ shows a row rejected before its own position was taken over.
PackageRow Repair(const std::string& id, const PackageRow& given = {}) {
    return implibtest::Merged({{"SITEID", "17"},
                               {"REMID", id},
                               {"UP_NOM", "1001"},
                               {"PUT_NOM", "1"},
                               {"TYPE", "1"},
                               {"DATEREM", "2023-07-15"},
                               {"BEGIN_KM", id},
                               {"BEGIN_M", "0"},
                               {"END_KM", id},
                               {"END_M", "500"},
                               {"ROWSTAMP", id}},
                              given);
}

class Repairs : public implibtest::ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
        way_ = AddWay(L"1001", L"1");
    }
    std::wstring way_;
};

TEST_F(Repairs, TypesAndDatesAreCheckedAndEveryRepairLastsOneDay) {
    // Overrides can replace an attribute but not remove it, so the missing date and the missing
    // type are made by erasing the pair from a finished row.
    PackageRow undated = Repair("13");
    std::erase_if(undated, [](const auto& a) { return a.first == "DATEREM"; });
    PackageRow untyped = Repair("14");
    std::erase_if(untyped, [](const auto& a) { return a.first == "TYPE"; });
    WriteFile("REM", {
                         Repair("1", {{"TYPE", "3"}}),
                         Repair("2", {{"TYPE", "13"}, {"DATEREM", "2023-07-15T08:30:00"}}),
                         Repair("3", {{"TYPE", "0"}, {"DATEREM", "2023/07/15"}}),
                         Repair("4", {{"TYPE", "9"}}),
                         Repair("5", {{"TYPE", "14"}}),
                         Repair("6", {{"TYPE", "-1"}}),
                         Repair("7", {{"TYPE", "abc"}}),
                         Repair("8", {{"DATEREM", "15.07.2023"}}),
                         Repair("9", {{"DATEREM", ""}}),
                         Repair("10", {{"DATEREM", "2023-02-30"}}),
                         undated,
                         untyped,
                     });
    RunWorker(ImportRepairs);
    // Type 3 is stored as 7, 13 as 27, and both 0 and 9 as 0. A time after the date is dropped and
    // slashes are accepted, so the four stored rows share one start date, which is also their end
    // date.
    EXPECT_EQ(Rows(L"select bpd_id, enu_repair_type_id, cast(start_date as varchar(10)), cast(end_date as "
                   L"varchar(10)), category_br, category_ar, speed_br from REPAIR_PROJECT order by bpd_id"),
              (Table{{L"1", L"7", L"2023-07-15", L"2023-07-15", L"0", L"0", L"-1"},
                     {L"2", L"27", L"2023-07-15", L"2023-07-15", L"0", L"0", L"-1"},
                     {L"3", L"0", L"2023-07-15", L"2023-07-15", L"0", L"0", L"-1"},
                     {L"4", L"0", L"2023-07-15", L"2023-07-15", L"0", L"0", L"-1"}}));
    // The rejected rows share the position 4|0, that of row 4, the last one to pass; the stamp
    // added behind it tells them apart. Types 14 and -1 are numbers out of range and get code -18,
    // while a text or a missing type gets -7.
    const std::string key = " Направление-путь: 1001 - 1|1001 - 1|4|0|";
    EXPECT_EQ(Report("rem"), (Lines{
                                 "I|-1|Ремонты: полный импорт||0|0|",
                                 "E|-18|Ошибочный тип ремонта: 14" + key + "5",
                                 "E|-18|Ошибочный тип ремонта: -1" + key + "6",
                                 "E|-7|Ошибочный тип ремонта: abc" + key + "7",
                                 "E|-19|Ошибочная дата ремонта: 15.07.2023" + key + "8",
                                 "E|-19|Ошибочная дата ремонта: (не указано)" + key + "9",
                                 "E|-19|Ошибочная дата ремонта: 2023-02-30" + key + "10",
                                 "E|-19|Ошибочная дата ремонта: (не указано)" + key + "13",
                                 "E|-7|Ошибочный тип ремонта: (не указано)" + key + "14",
                                 "I|-1|Импортировано ремонтов: 4 из 12||4|0|",
                             }));
}

TEST_F(Repairs, OnlyAFullImportOfChosenWaysReplacesTheirRepairs) {
    // Repair 90 is in no package, so whether it is still there tells if the way was cleared.
    Exec(L"insert into REPAIR_PROJECT(adm_way_id, start_date, end_date, start_km, start_m, end_km, end_m, bpd_id) "
         L"values(" + way_ + L", '2020-01-01', '2020-01-01', 1, 0, 1, 10, 90)");
    WriteFile("REM", {Repair("1"), Repair("2"), Repair("3", {{"UP_NOM", "3003"}}), Repair("4", {{"UP_NOM", "3003"}})});
    RunWorker(ImportRepairs);
    EXPECT_EQ(Rows(L"select bpd_id from REPAIR_PROJECT order by bpd_id"), (Table{{L"1"}, {L"2"}, {L"90"}}))
        << "all ways: added to the stored ones";
    // Two rows name direction 3003, but its way is reported once.
    EXPECT_EQ(Report("rem")[1], "E|-17|Не удалось определить ID пути 1 направления 3003||2|0|");
    EXPECT_EQ(Report("rem").size(), 3u);

    auto context = MakeContext();
    context->m_wayMode = ONE_WAY;
    context->m_chosenDirection = L"1001";
    context->m_chosenWay = L"1";
    // The same package runs again with one way chosen. Without clearing, 90 would remain; clearing
    // before each repair would leave 2 alone, since 1 would be deleted again.
    RunWorker(ImportRepairs, *context);
    EXPECT_EQ(Rows(L"select bpd_id from REPAIR_PROJECT order by bpd_id"), (Table{{L"1"}, {L"2"}}))
        << "one way: cleared before its first repair, once";
}

TEST_F(Repairs, AServerErrorOfTheWayLookUpFailsOnlyItsWay) {
    Exec(L"create exception WAY_REFUSED 'no new ways'");
    // Created after the set-up has stored way 1, so repair 3 finds its way without an insert. Way
    // 9 does not exist, and the attempt to add it meets the exception; repairs 1 and 2 share one
    // error line.
    Exec(L"create trigger ADM_WAY_REFUSE for ADM_WAY before insert as begin exception WAY_REFUSED; end");
    WriteFile("REM", {Repair("1", {{"PUT_NOM", "9"}}), Repair("2", {{"PUT_NOM", "9"}}), Repair("3")});
    RunWorker(ImportRepairs);
    EXPECT_EQ(Rows(L"select bpd_id from REPAIR_PROJECT"), (Table{{L"3"}}));
    EXPECT_EQ(Report("rem"), (Lines{"I|-1|Ремонты: полный импорт||0|0|",
                                    "E|-17|Не удалось определить ID пути 9 направления 1001||0|0|",
                                    "I|-1|Импортировано ремонтов: 1 из 3||3|0|"}));
}

}  // namespace
