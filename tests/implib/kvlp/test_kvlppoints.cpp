// The KVL-P structures, switches, repairs and curve break points.
#include <gtest/gtest.h>

#include "baselib/text.h"
#include "common/dbsupport.h"
#include "implib/kvlp/kvlppointworkers.h"
#include "implib/kvlpfixture.h"

namespace {

using implibtest::Merged;
using implibtest::PackageRow;
using Table = std::vector<std::vector<std::wstring>>;

class KVLPImportPoints : public implibtest::KvlpImportTest {
protected:
    void SetUp() override {
        KvlpImportTest::SetUp();
        context_ = MakeKvlpContext();
        way_ = AddKvlpWay(*context_, L"12345", L"1");
    }
    static PackageRow Row(const PackageRow& values) { return Merged({{"up_nom", "12345"}, {"put_nom", "1"}}, values); }
    static PackageRow Stretch(int km, const PackageRow& values) {
        return Row(Merged({{"begin_km", std::to_string(km)}, {"begin_m", "0"}, {"end_km", std::to_string(km)},
                           {"end_m", "500"}},
                          values));
    }

    std::unique_ptr<VKVLPImportContext> context_;
    std::int32_t way_ = 0;
};

TEST_F(KVLPImportPoints, StructuresByTheirType) {
    WriteTable("ISSOEXT", {Stretch(1, {{"type", "4"}}), Stretch(2, {{"type", "3"}}), Stretch(3, {{"type", "5"}}),
                           Stretch(4, {{"type", "7"}}), Stretch(5, {{"type", "03"}}), Stretch(6, {{"type", " 3"}}),
                           Stretch(7, {{"type", "0"}, {"end_m", "12,5"}}),
                           Stretch(8, {{"type", "3"}, {"end_m", "12,5"}}),
                           Stretch(9, {{"type", "5"}, {"begin_km", "x"}}), Stretch(10, {{"type", "3"}, {"end_m", "0"}}),
                           Stretch(2, {{"type", "3"}})});
    dbtest::LogCapture log;
    const auto cells = RunKvlpWorker(KVLP_ImportISSO, *context_);
    EXPECT_EQ(cells.total, 11u);
    EXPECT_EQ(Rows(L"select start_km, name, enu_bridge_type_id, enu_point_object_type_id from BLD_BRIDGE_SECTION"),
              (Table{{L"1", L"NULL", L"1", L"100"}}));
    EXPECT_EQ(Rows(L"select start_km, name, enu_point_object_type_id from BLD_TUNNEL_SECTION order by start_km"),
              (Table{{L"2", L"NULL", L"100"}, {L"6", L"NULL", L"100"}}))
        << "a type of blanks and a number is the number";
    EXPECT_EQ(Rows(L"select start_km, name, enu_side_id, enu_point_object_type_id from APR_CROSSINGS"),
              (Table{{L"3", L"", L"0", L"41"}}));
    const auto report = Report("isso");
    ASSERT_EQ(report.size(), 6u);
    EXPECT_EQ(report[0],
              "E|-7|ISSOEXT.00.xml, строка 9: Ошибочный конечный метр: 12,5. Путь 1, направление 12345. Данный мост не "
              "загружен.|12345 - 1|||");
    EXPECT_EQ(report[1], "E|-7|ISSOEXT.00.xml, строка 10: Ошибочный конечный метр: 12,5|12345 - 1|||")
        << "a tunnel reports the value only";
    EXPECT_EQ(
        report[2],
        "E|-7|ISSOEXT.00.xml, строка 11: Ошибочный начальный километр: x. Путь 1, направление 12345. Данный переезд не "
        "загружен.|12345 - 1|||");
    EXPECT_NE(report[3].find("|12345 - 1|10|0|"), std::string::npos) << "a refused insert carries its start";
    // The last tunnel repeats the first: told once as a repeat of the package.
    EXPECT_EQ(report[4], "W|-32766|ISSOEXT.00.xml, путь 1 направления 12345, 2 км 0 м – 2 км 500 м: строка "
                         "повторяет уже занесённую строку пакета и ещё раз не занесена|12345 - 1|2|0|");
    EXPECT_EQ(report[5], "I|-1|Импортировано искусственных сооружений: 4 из 11, повторяются в пакете: 1, с ошибочным числом: 3||||");
    const auto errors = log.Lines(1);
    EXPECT_NE(std::find(errors.begin(), errors.end(),
                        L"ISSOEXT.00.xml, строка 10: Ошибочный конечный метр: 12,5. Путь 1, направление 12345."),
              errors.end());
}

TEST_F(KVLPImportPoints, SwitchesSidesPositionsAndNumbers) {
    const struct {
        const char* otb;
        const char* posh;
        std::vector<std::wstring> row;
    } cases[] = {
        {"3", "2", {L"1", L"1", L"13"}},   {"2", "1", {L"-1", L"-1", L"12"}}, {"0", "1", {L"0", L"-1", L"10"}},
        {"3", "1", {L"1", L"-1", L"14"}},  {"2", "2", {L"-1", L"1", L"11"}},  {"7", "2", {L"0", L"1", L"9"}},
        {"2", "0", {L"-1", L"0", L"100"}},
    };
    std::vector<PackageRow> rows;
    Table expected;
    int km = 0;
    for (const auto& c : cases) {
        rows.push_back(Row({{"otb", c.otb}, {"posh", c.posh}, {"type", "2"}, {"km", std::to_string(++km)},
                            {"m", "100"}, {"nom", std::to_string(km)}}));
        std::vector<std::wstring> row = {std::to_wstring(km)};
        row.insert(row.end(), c.row.begin(), c.row.end());
        row.push_back(std::to_wstring(km));
        expected.push_back(row);
    }
    rows.push_back(Row({{"otb", "0"}, {"posh", "1"}, {"type", "2"}, {"km", "20"}, {"m", "1"}}));
    expected.push_back({L"20", L"0", L"-1", L"10", L""});
    rows.push_back(Row({{"otb", "0"}, {"posh", "1"}, {"type", "2"}, {"km", "21"}, {"m", "1"}, {"nom", ""}}));
    expected.push_back({L"21", L"0", L"-1", L"10", L""});
    rows.push_back(Row({{"otb", "0"}, {"posh", "1"}, {"type", "2"}, {"km", "22"}, {"m", "12,5"}, {"nom", "1"}}));
    rows.push_back(Row({{"otb", "x"}, {"posh", "1"}, {"type", "2"}, {"km", "23"}, {"m", "1"}, {"nom", "1"}}));
    rows.push_back(
        Row({{"otb", "0"}, {"posh", "1"}, {"type", "2"}, {"km", "24"}, {"m", "1"}, {"nom", std::string(40, '7')}}));
    WriteTable("STR", rows);
    dbtest::LogCapture log;
    RunKvlpWorker(KVLP_ImportSwitches, *context_);
    EXPECT_EQ(Rows(L"select km, enu_side_id, enu_switch_dir_id, enu_point_object_type_id, num from TPL_SWITCH "
                   L"order by km"),
              expected);
    const auto report = Report("str");
    ASSERT_EQ(report.size(), 7u);
    EXPECT_EQ(report[0], "W|-18|Положение стрелки не определено.|12345 - 1|||");
    EXPECT_EQ(report[1], "W|-22|Номер стрелки не существует.|12345 - 1|||");
    EXPECT_EQ(report[2], report[1]) << "an empty number is told as a missing one";
    EXPECT_EQ(report[3], "E|-7|STR.00.xml, строка 12: Ошибочный метр: 12,5|12345 - 1|||");
    EXPECT_EQ(report[4], "E|-7|STR.00.xml, строка 13: Ошибочный признак отвода: x|12345 - 1|||");
    EXPECT_EQ(report[5], "E|-7|Поле «nom (STR.00.xml)»: значение «" + std::string(40, '7') +
                             "» длиннее допустимого: 40 знаков при допустимых 32|12345 - 1|||");
    EXPECT_EQ(report[6], "I|-1|Импортировано стрелок: 9 из 12, с ошибочным числом: 1||||");
    const auto errors = log.Lines(1);
    EXPECT_NE(std::find(errors.begin(), errors.end(),
                        L"STR.00.xml, строка 12: Ошибочный метр: 12,5. Путь 1, направление 12345."),
              errors.end());
}

TEST_F(KVLPImportPoints, RepairsByTheirWay) {
    const std::int32_t other = AddKvlpWay(*context_, L"12345", L"2");
    for (std::int32_t way : {way_, other})
        Exec(L"insert into REPAIR_PROJECT(adm_way_id, start_date, end_date, start_km, start_m, end_km, end_m) "
             L"values(" +
             std::to_wstring(way) + L", '2000-01-01', '2000-01-01', 1, 0, 2, 0)");
    context_->m_clearData = true;
    auto repair = [](const std::string& type, const std::string& date, int km) {
        return Stretch(km, {{"type", type}, {"daterem", date}});
    };
    WriteTable("REM", {repair("3", "2021-06-15", 120), repair("9", "2021-06-15", 121), repair("12", "2021-06-15", 122),
                       repair("A", "2021-06-15", 123), repair("1", "15.06.2021", 124), repair("1", "2023-02-30", 125),
                       repair("1", "", 126), Row({{"type", "1"}, {"daterem", "2021-01-01"}, {"begin_km", "x"}}),
                       Merged(repair("1", "2021-06-15", 127), {{"put_nom", "7"}})});
    RunKvlpWorker(KVLP_ImportRepairs, *context_);
    EXPECT_EQ(Rows(L"select adm_way_id, start_km, enu_repair_type_id, cast(start_date as varchar(10)), "
                   L"cast(end_date as varchar(10)), category_br, category_ar, speed_br, rowstamp, bpd_id from "
                   L"REPAIR_PROJECT order by adm_way_id, start_km"),
              (Table{{std::to_wstring(way_), L"120", L"7", L"2021-06-15", L"2021-06-15", L"0", L"0", L"-1", L"0", L"0"},
                     {std::to_wstring(way_), L"121", L"0", L"2021-06-15", L"2021-06-15", L"0", L"0", L"-1", L"0", L"0"},
                     {std::to_wstring(other), L"1", L"NULL", L"2000-01-01", L"2000-01-01", L"NULL", L"NULL", L"NULL",
                      L"NULL", L"NULL"}}))
        << "the way's old repairs went once, another way's stay";
    const std::string way = "12345 - 1";
    EXPECT_EQ(Report("rem"),
              (std::vector<std::string>{
                  "E|-18|REM.00.xml, строка 5: Ошибочный тип ремонта: 12 Направление-путь: " + way + "|" + way + "|||",
                  "E|-7|REM.00.xml, строка 6: Ошибочный тип ремонта: A Направление-путь: " + way + "|" + way + "|||",
                  "E|-19|REM.00.xml, строка 7: Ошибочная дата ремонта: 15.06.2021 Направление-путь: " + way + "|" +
                      way + "|||",
                  "E|-19|REM.00.xml, строка 8: Ошибочная дата ремонта: 2023-02-30 Направление-путь: " + way + "|" +
                      way + "|||",
                  "E|-19|REM.00.xml, строка 9: Ошибочная дата ремонта:  Направление-путь: " + way + "|" + way + "|||",
                  "E|-7|REM.00.xml, строка 10: Ошибочный начальный километр: x Направление-путь: " + way + "|" + way +
                      "|||",
                  "E|-17|Не удалось определить ID пути 7 направления 12345||||",
                  "I|-1|Импортировано ремонтов: 2 из 9, с ошибочным числом: 1||||"}));
}

TEST_F(KVLPImportPoints, CurveBreakPoints) {
    auto point = [](const std::string& type, int km, const PackageRow& values) {
        return Row(Merged({{"type", type}, {"km", std::to_string(km)}, {"m", "100"}}, values));
    };
    WriteTable("PLAN", {point("1", 1, {{"urov", "12,5"}, {"izn", "5"}}), point("1", 2, {{"urov", "abc"}}),
                        point("0", 3, {{"izn", ""}, {"riht", "650"}, {"shab", ""}, {"urov", "3"}}), point("2", 4, {}),
                        point("x", 5, {}), point("0", 6, {{"m", "1,5"}}), Merged(point("0", 7, {}), {{"put_nom", "7"}}),
                        point("0", 3, {{"riht", "1"}})});
    RunKvlpWorker(KVLP_ImportCrvPoints, *context_);
    // The last point holds the place and type of the third with another radius: refused.
    EXPECT_EQ(Rows(L"select km, m, ptype, izn, riht, shab, urov, rowstamp, bpd_id from APR_CRV_POINTS order by km, "
                   L"riht desc"),
              (Table{{L"1", L"100", L"1", L"NULL", L"NULL", L"NULL", L"12.50", L"0", L"0"},
                     {L"2", L"100", L"1", L"NULL", L"NULL", L"NULL", L"NULL", L"0", L"0"},
                     {L"3", L"100", L"0", L"NULL", L"650", L"NULL", L"NULL", L"0", L"0"}}));
    EXPECT_EQ(
        Report("plan"),
        (std::vector<std::string>{
            "E|-18|Неверное значение типа точки излома: 2||||", "E|-7|Неверное значение типа точки излома: x||||",
            "E|-7|PLAN.00.xml, строка 8: Ошибочный метр: 1,5 Направление-путь: 12345 - 1|12345 - 1|||",
            "E|-17|Не удалось определить ID пути 7 направления 12345||||",
            "E|-32766|PLAN.00.xml, путь 1 направления 12345, 3 км 100 м: строка не "
            "занесена: в базе данных для этого места уже записаны другие "
            "значения|12345 - 1|3|100|",
            "I|-1|Импортировано точек излома кривых: 3 из 8, в базе другие значения: 1, с ошибочным числом: 1||||"}));
}

TEST_F(KVLPImportPoints, CurveBreakPointsAlreadyThereAreNotStoredAgainWithTheDataKept) {
    auto point = [](const std::string& type, int km, const PackageRow& values) {
        return Row(Merged({{"type", type}, {"km", std::to_string(km)}, {"m", "100"}}, values));
    };
    // A level that is no exact float, a level and values left NULL, and one point twice.
    const std::vector<PackageRow> package = {point("1", 1, {{"urov", "12,3"}}), point("1", 2, {{"urov", "abc"}}),
                                             point("0", 3, {{"izn", ""}, {"riht", "650"}, {"shab", "1520"}}),
                                             point("0", 4, {{"riht", "700"}}), point("0", 4, {{"riht", "700"}})};
    WriteTable("PLAN", package);
    const std::wstring stored =
        L"select km, m, ptype, izn, riht, shab, urov, rowstamp, bpd_id from APR_CRV_POINTS order by km, id";
    ASSERT_FALSE(context_->m_clearData);
    RunKvlpWorker(KVLP_ImportCrvPoints, *context_);
    const Table first = Rows(stored);
    ASSERT_EQ(first.size(), 4u) << "the package's own repeated point is stored once";
    EXPECT_EQ(first[0][6], L"12.30");
    EXPECT_EQ(Report("plan").back(), "I|-1|Импортировано точек излома кривых: 4 из 5, повторяются в пакете: 1||||");

    context_->m_importSummary.clear();
    RunKvlpWorker(KVLP_ImportCrvPoints, *context_);
    EXPECT_EQ(Rows(stored), first) << "the same package again stores nothing";
    EXPECT_EQ(Report("plan").back(), "I|-1|Импортировано точек излома кривых: 0 из 5, уже были в базе: 5||||");
    EXPECT_EQ(context_->m_importSummary, L" • точек излома кривых: 0 из 5, уже были в базе: 5\n");

    // A point changed in its grid (which clears its row stamp) keeps its
    // values, the package's is refused beside it; a new point is stored.
    Exec(L"update APR_CRV_POINTS set rowstamp = NULL where km = 3");
    std::vector<PackageRow> changed = package;
    changed.push_back(point("0", 5, {{"riht", "700"}}));
    WriteTable("PLAN", changed);
    context_->m_importSummary.clear();
    RunKvlpWorker(KVLP_ImportCrvPoints, *context_);
    EXPECT_EQ(context_->m_importSummary,
              L" • точек излома кривых: 1 из 6, уже были в базе: 4, в базе другие значения: 1\n");
    EXPECT_EQ(Rows(L"select km, rowstamp from APR_CRV_POINTS where km in (3, 5) order by km, id"),
              (Table{{L"3", L"NULL"}, {L"5", L"0"}}));
}

}  // namespace
