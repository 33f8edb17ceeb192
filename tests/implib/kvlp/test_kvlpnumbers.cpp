// The numbers of a KVL-P package row that the other imports refuse: a
// kilometre, a kilometre's own metre, a speed or a plan point's value below
// zero or with letters, and a metre with letters, refuse their row, are told
// in Russian with the row's file and line and are counted in the kind's
// summary; a metre below zero is kept where the EKASUI import keeps one, and
// a row the database refuses is told in the results box with the reason.
#include <gtest/gtest.h>

#include <algorithm>

#include "baselib/text.h"
#include "common/dbsupport.h"
#include "implib/kvlp/kvlpadmworker.h"
#include "implib/kvlp/kvlpkmworker.h"
#include "implib/kvlp/kvlppointworkers.h"
#include "implib/kvlp/kvlpsectionworkers.h"
#include "implib/kvlp/kvlpstationworker.h"
#include "implib/kvlpfixture.h"

namespace {

using implibtest::Merged;
using implibtest::PackageRow;
using Table = std::vector<std::vector<std::wstring>>;

class KVLPImportNumbers : public implibtest::KvlpImportTest {
protected:
    void SetUp() override {
        KvlpImportTest::SetUp();
        context_ = MakeKvlpContext();
        AddKvlpWay(*context_, L"1001", L"1");
    }

    std::unique_ptr<VKVLPImportContext> context_;
};

struct NumberCase {
    const char* what;
    PackageRow row;
    // The row's report text after its file and line; empty for a row that is stored.
    std::string refusal;
};

// The rows of the cases, in their order (the table's lines 3 on).
std::vector<PackageRow> CaseRows(const std::vector<NumberCase>& cases) {
    std::vector<PackageRow> rows;
    for (const NumberCase& c : cases) rows.push_back(c.row);
    return rows;
}

// The file and line a refusal of the case at `index` names ("KM.00.xml, строка 5: ").
std::string At(const std::string& file, size_t index) { return file + ", строка " + std::to_string(index + 3) + ": "; }

// Every refused case reported (E -7, the report's row up to its direction
// and way codes) and logged, each at its file and line.
void ExpectTold(const std::vector<NumberCase>& cases, const std::string& file, const std::vector<std::string>& report,
                const std::vector<std::wstring>& errors, const std::string& codes = "|1001 - 1|||",
                const std::string& logTail = "") {
    for (size_t i = 0; i < cases.size(); ++i) {
        const NumberCase& c = cases[i];
        if (c.refusal.empty()) continue;
        const std::string told = At(file, i) + c.refusal;
        EXPECT_NE(std::find(report.begin(), report.end(), "E|-7|" + told + codes), report.end())
            << c.what << ": " << testing::PrintToString(report);
        const std::wstring logged = UTF8ToWString(told + logTail);
        EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [&](const std::wstring& line) {
            return line.rfind(logged, 0) == 0;
        })) << c.what;
    }
}

PackageRow Speed(const std::string& km, const std::string& vpass, const std::string& vsaps = "") {
    return {{"up_nom", "1001"}, {"put_nom", "1"},  {"begin_km", km}, {"begin_m", "0"},
            {"end_km", km},     {"end_m", "500"},  {"vpass", vpass}, {"vgr", "80"},
            {"vpor", "60"},     {"vsaps", vsaps}};
}

PackageRow Km(const std::string& km, const std::string& end = "1079") {
    return {{"up_nom", "1001"}, {"put_nom", "1"}, {"km", km}, {"begin_m", "0"}, {"end_m", end}};
}

TEST_F(KVLPImportNumbers, ANegativeOrLetteredSpeedOrKilometreRefusesItsRow) {
    const std::vector<NumberCase> cases = {
        {"a sound row", Speed("10", "100", "200"), ""},
        {"a negative speed", Speed("11", "-100"), "Ошибочная скорость (пасс): -100 Направление-путь: 1001 - 1"},
        {"a lettered speed", Speed("12", "1O0"), "Ошибочная скорость (пасс): 1O0 Направление-путь: 1001 - 1"},
        {"a negative kilometre", Speed("-105", "100"), "Ошибочный начальный километр: -105 Направление-путь: 1001 - 1"},
        {"a lettered kilometre", Speed("1O5", "100"), "Ошибочный начальный километр: 1O5 Направление-путь: 1001 - 1"},
        {"a negative fast-train speed", Speed("13", "100", "-200"),
         "Ошибочная скорость (Сапсан): -200 Направление-путь: 1001 - 1"},
    };
    WriteTable("VUS", CaseRows(cases));
    dbtest::LogCapture log;
    RunKvlpWorker(KVLP_ImportSpeeds, *context_);

    EXPECT_EQ(Rows(L"select start_km, speed1, speed2, speed3 from APR_SPEED order by start_km"),
              (Table{{L"10", L"100", L"80", L"60"}, {L"13", L"100", L"80", L"60"}}))
        << "the row of a refused fast-train speed keeps its own speeds";
    EXPECT_EQ(Rows(L"select start_km, speed from APR_SPEED_TR"), (Table{{L"10", L"200"}}));
    const auto report = Report("vus");
    ExpectTold(cases, "VUS.00.xml", report, log.Lines(1));
    // Six rows and two fast-train values; the sound row, its fast-train
    // speed and the row of the refused fast-train speed stored.
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(report.back(), "I|-1|Импортировано скоростей: 3 из 8, с ошибочным числом: 5||||");
    EXPECT_EQ(WStringToUTF8(context_->m_importSummary), " • скоростей: 3 из 8, с ошибочным числом: 5\n");
}

// The kilometres of another length: a refused one is not stored, so that no
// start of the way is computed from it. A kilometre's own metres count from
// its post: one below zero is refused as the other imports refuse it (a
// stored end of -1080 would start the next kilometre at 117000).
TEST_F(KVLPImportNumbers, ARefusedKilometreGivesTheWayNoStart) {
    const std::vector<NumberCase> cases = {
        {"a sound kilometre", Km("105"), ""},
        {"a sound kilometre after it", Km("118", "1000"), ""},
        {"a negative kilometre", Km("-105"), "Ошибочный номер километра: -105"},
        {"a lettered kilometre", Km("1O6"), "Ошибочный номер километра: 1O6"},
        {"a lettered metre", Km("107", "1O79"), "Ошибочный конечный метр: 1O79"},
        {"a negative end metre", Km("117", "-1080"), "Ошибочный конечный метр: -1080"},
        {"a negative start metre", Merged(Km("116"), {{"begin_m", "-1"}}), "Ошибочный начальный метр: -1"},
    };
    WriteTable("KM", CaseRows(cases));
    dbtest::LogCapture log;
    RunKvlpWorker(KVLP_ImportKm, *context_);

    // The starts as the import computes them after its kilometres.
    EXPECT_EQ(Rows(L"select k.km, (select abscoord from get_abscoord_base(p.adm_way_id, k.km, k.start_m, "
                   L"p.start_date)) from TPL_NST_KM k join TPL_NST_KM_PERIOD p on p.id = k.tpl_nst_km_period_id "
                   L"order by k.km"),
              (Table{{L"105", L"105000"}, {L"118", L"118079"}}));
    const auto report = Report("km");
    ExpectTold(cases, "KM.00.xml", report, log.Lines(1), "|1001 - 1|||", ". Путь 1, направление 1001");
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(report.back(), "I|-1|Импортировано нестандартных километров: 2 из 7, с ошибочным числом: 5||||");
    EXPECT_EQ(WStringToUTF8(context_->m_importSummary), " • нестандартных километров: 2 из 7, с ошибочным числом: 5\n");
}

// The sections of PODRGR: a kilometre below zero or with letters and a metre
// with letters refuse the section, which stays among the unit's sections
// and counts under its reason; a metre below zero is kept, as the EKASUI
// import keeps it in a section.
TEST_F(KVLPImportNumbers, AnAdministrativeSectionsPlaceReadsAsAnyPlace) {
    auto section = [](const std::string& beginKm, const std::string& beginM, const std::string& endM = "0") {
        return PackageRow{{"up_nom", "1001"},  {"type", "ИЧ"},   {"put_nom", "1"}, {"begin_km", beginKm},
                          {"begin_m", beginM}, {"end_km", "12"}, {"end_m", endM},  {"id", "1"}};
    };
    const std::vector<NumberCase> cases = {
        {"a sound section", section("1", "0"), ""},
        {"a negative start metre", section("10", "-5"), ""},
        {"a negative kilometre", section("-100", "0"), "У ИЧ некорректный начальный километр: -100"},
        {"a lettered kilometre", section("1O", "0"), "У ИЧ некорректный начальный километр: 1O"},
        {"a lettered metre", section("2", "0", "x"), "У ИЧ некорректный конечный метр: x"},
    };
    WriteTable("PODR", {{{"type", "ИЧ"}, {"num", "7"}, {"climate", "1"}, {"id", "1"}}});
    WriteTable("PODRGR", CaseRows(cases));
    dbtest::LogCapture log;
    RunKvlpWorker(KVLP_ImportAdm, *context_);

    EXPECT_EQ(Rows(L"select start_km, start_m, end_km, end_m from TPL_DIST_SECTION order by start_km"),
              (Table{{L"1", L"0", L"12", L"0"}, {L"10", L"-5", L"12", L"0"}}));
    ExpectTold(cases, "PODRGR.00.xml", Report("adm"), log.Lines(1));
    EXPECT_NE(context_->m_importSummary.find(L"     • ИЧ: 1 из 1 (границ 2 из 5, с ошибочным числом: 3)\n"),
              std::wstring::npos)
        << WStringToUTF8(context_->m_importSummary);
}

// The switches of STR: a kilometre below zero or with letters and a metre
// with letters refuse the switch and count under their reason; a metre below
// zero is kept, as the EKASUI import keeps a switch's.
TEST_F(KVLPImportNumbers, ASwitchsPlaceReadsAsAnyPlace) {
    auto switchAt = [](const std::string& km, const std::string& m, const std::string& number) {
        return PackageRow{{"up_nom", "1001"}, {"put_nom", "1"}, {"st_kod", "100"}, {"otb", "0"},   {"posh", "1"},
                          {"type", "2"},      {"km", km},       {"m", m},          {"nom", number}};
    };
    const std::vector<NumberCase> cases = {
        {"a sound switch", switchAt("9", "500", "1"), ""},
        {"a negative metre", switchAt("10", "-5", "2"), ""},
        {"a negative kilometre", switchAt("-102", "500", "3"), "Ошибочный километр: -102"},
        {"a lettered kilometre", switchAt("1O2", "500", "4"), "Ошибочный километр: 1O2"},
        {"a lettered metre", switchAt("11", "5OO", "5"), "Ошибочный метр: 5OO"},
    };
    WriteTable("STR", CaseRows(cases));
    dbtest::LogCapture log;
    RunKvlpWorker(KVLP_ImportSwitches, *context_);

    EXPECT_EQ(Rows(L"select km, m, num from TPL_SWITCH order by km"),
              (Table{{L"9", L"500", L"1"}, {L"10", L"-5", L"2"}}));
    ExpectTold(cases, "STR.00.xml", Report("str"), log.Lines(1), "|1001 - 1|||", ". Путь 1, направление 1001.");
    EXPECT_EQ(WStringToUTF8(context_->m_importSummary), " • стрелок: 2 из 5, с ошибочным числом: 3\n");
}

// The stations of STANKM: an axis kilometre below zero or with letters and
// an axis metre with letters refuse the station's bounds, which stay among
// the rows and count under their reason; an axis metre below zero is kept.
// A switch whose kilometre is below zero bounds no station.
TEST_F(KVLPImportNumbers, AStationsAxisReadsAsAnyPlace) {
    Exec(L"insert into ADM_NOD(code, name, adm_road_id) select '1', 'По умолчанию', id from ADM_ROAD");
    for (const wchar_t* code : {L"100", L"200", L"300", L"400", L"500"})
        Exec(L"insert into ADM_STATION(adm_road_id, adm_nod_id, enu_station_type_id, code, name) select r.id, n.id, "
             L"1, '" +
             std::wstring(code) + L"', 'Станция " + code +
             L"' from ADM_ROAD r join ADM_NOD n on "
             L"n.adm_road_id = r.id");
    auto station = [](const std::string& code, const std::string& km, const std::string& m) {
        return PackageRow{{"code", code}, {"up_nom", "1001"}, {"put_nom", "1"}, {"km", km}, {"m", m}};
    };
    const std::vector<NumberCase> cases = {
        {"a sound station", station("100", "10", "0"), ""},
        {"a negative axis kilometre", station("200", "-102", "0"),
         "Ошибочный километр оси станции: -102. Код станции: 200"},
        {"a lettered axis metre", station("300", "30", "x"), "Ошибочный метр оси станции: x. Код станции: 300"},
        {"a negative axis metre", station("400", "40", "-5"), ""},
        {"a lettered axis kilometre", station("500", "5O", "0"),
         "Ошибочный километр оси станции: 5O. Код станции: 500"},
    };
    WriteTable("STANKM", CaseRows(cases));
    std::vector<PackageRow> switches;
    for (const auto& [code, km] :
         std::vector<std::pair<std::string, int>>{{"100", 10}, {"200", 20}, {"300", 30}, {"400", 40}, {"500", 50}})
        for (const int at : {km - 1, km})
            switches.push_back(
                {{"st_kod", code}, {"up_nom", "1001"}, {"put_nom", "1"}, {"km", std::to_string(at)}, {"m", "500"}});
    switches.push_back({{"st_kod", "100"}, {"up_nom", "1001"}, {"put_nom", "1"}, {"km", "-102"}, {"m", "500"}});
    WriteTable("STR", switches);
    dbtest::LogCapture log;
    RunKvlpWorker(KVLP_ImportStationsSW, *context_);

    EXPECT_EQ(Rows(L"select s.code, t.start_km || ':' || t.start_m, t.end_km || ':' || t.end_m, t.axis_km || ':' || "
                   L"t.axis_m from TPL_STATION_SECTION t join ADM_STATION s on s.id = t.adm_station_id order by 1"),
              (Table{{L"100", L"9:500", L"10:500", L"10:0"}, {L"400", L"39:500", L"40:500", L"40:-5"}}))
        << "the switch below zero widens no station";
    const auto report = Report("stankm");
    ExpectTold(cases, "STANKM.00.xml", report, log.Lines(1));
    EXPECT_NE(std::find(report.begin(), report.end(),
                        "E|-7|STR.00.xml, строка 13: У стрелки ошибочный километр: -102|1001 - 1|||"),
              report.end())
        << testing::PrintToString(report);
    EXPECT_EQ(WStringToUTF8(context_->m_importSummary), " • границ станций: 2 из 5, с ошибочным числом: 3\n");
}

// The values of a plan point are counts, read as the EKASUI import reads
// them (a plus before the digits is the number's sign): one with a minus or
// with letters refuses the point and counts under its reason; an empty one is
// NULL.
TEST_F(KVLPImportNumbers, APlanPointsValuesAreCounts) {
    auto point = [](int km, const std::string& izn, const std::string& riht, const std::string& shab) {
        return PackageRow{{"up_nom", "1001"}, {"put_nom", "1"}, {"type", "0"},  {"km", std::to_string(km)},
                          {"m", "100"},       {"izn", izn},     {"riht", riht}, {"shab", shab}};
    };
    const std::vector<NumberCase> cases = {
        {"a sound point", point(1, "1", "650", "1520"), ""},
        {"empty values", point(2, "", "700", ""), ""},
        {"a lettered wear", point(3, "x", "650", "1520"), "Ошибочный износ: x Направление-путь: 1001 - 1"},
        {"a negative radius", point(4, "1", "-650", "1520"), "Ошибочный радиус: -650 Направление-путь: 1001 - 1"},
        {"a lettered gauge", point(5, "1", "650", "152O"), "Ошибочная ширина колеи: 152O Направление-путь: 1001 - 1"},
        {"values with a plus", point(6, "+4", "+650", "+1520"), ""},
        {"a radius with two signs", point(7, "1", "+-650", "1520"),
         "Ошибочный радиус: +-650 Направление-путь: 1001 - 1"},
        {"a wear of minus nought", point(8, "-0", "650", "1520"), "Ошибочный износ: -0 Направление-путь: 1001 - 1"},
    };
    WriteTable("PLAN", CaseRows(cases));
    dbtest::LogCapture log;
    RunKvlpWorker(KVLP_ImportCrvPoints, *context_);

    EXPECT_EQ(Rows(L"select km, izn, riht, shab from APR_CRV_POINTS order by km"),
              (Table{{L"1", L"1", L"650", L"1520"}, {L"2", L"NULL", L"700", L"NULL"}, {L"6", L"4", L"650", L"1520"}}));
    ExpectTold(cases, "PLAN.00.xml", Report("plan"), log.Lines(1));
    EXPECT_EQ(WStringToUTF8(context_->m_importSummary), " • точек излома кривых: 3 из 8, с ошибочным числом: 5\n");
}

// A structure whose end metre is below zero reads (a metre below zero is
// kept, as the EKASUI import keeps it in a section), and the database refuses
// it for ending before its start: the results box names its row and says
// why, and the row stays among the rows.
TEST_F(KVLPImportNumbers, ARowTheDatabaseRefusesIsToldInTheBox) {
    auto tunnel = [](const std::string& beginKm, const std::string& beginM, const std::string& endM) {
        return PackageRow{{"up_nom", "1001"},  {"put_nom", "1"}, {"type", "3"},  {"begin_km", beginKm},
                          {"begin_m", beginM}, {"end_km", "10"}, {"end_m", endM}};
    };
    WriteTable("ISSOEXT", {tunnel("9", "0", "500"), tunnel("10", "0", "-342"), tunnel("9", "-5", "100"),
                           tunnel("-100", "0", "500")});
    RunKvlpWorker(KVLP_ImportISSO, *context_);

    EXPECT_EQ(Rows(L"select start_km, start_m, end_km, end_m from BLD_TUNNEL_SECTION order by start_m"),
              (Table{{L"9", L"-5", L"10", L"100"}, {L"9", L"0", L"10", L"500"}}));
    EXPECT_EQ(WStringToUTF8(context_->m_importSummary),
              " • искусственных сооружений: 2 из 4, с ошибочным числом: 1\n"
              " • ISSOEXT.00.xml, строка 4, путь 1 направления 1001, 10 км 0 м – 10 км -342 м: строка не занесена: "
              "Координаты начала участка тоннеля должны быть меньше координат конца\n");
}

// Many rows the database refuses: the box names the first ten and counts
// the rest, whose reasons the import report keeps.
TEST_F(KVLPImportNumbers, ManyRefusedRowsAreCountedPastTheFirstTen) {
    std::vector<PackageRow> rows;
    for (int km = 1; km <= 12; ++km)
        rows.push_back({{"up_nom", "1001"},
                        {"put_nom", "1"},
                        {"type", "3"},
                        {"begin_km", std::to_string(km)},
                        {"begin_m", "0"},
                        {"end_km", std::to_string(km)},
                        {"end_m", "-1"}});
    WriteTable("ISSOEXT", rows);
    RunKvlpWorker(KVLP_ImportISSO, *context_);

    const std::string summary = WStringToUTF8(context_->m_importSummary);
    EXPECT_EQ(std::count(summary.begin(), summary.end(), '\n'), 12) << summary;
    EXPECT_NE(summary.find("строка 12, путь 1 направления 1001, 10 км 0 м – 10 км -1 м: строка не занесена"),
              std::string::npos)
        << summary;
    EXPECT_EQ(summary.find("11 км 0 м"), std::string::npos) << summary;
    EXPECT_NE(summary.find(" • ещё строк, не занесённых по отказу базы данных: 2 (причины в отчёте импорта)\n"),
              std::string::npos)
        << summary;
    const auto report = Report("isso");
    EXPECT_EQ(std::count_if(report.begin(), report.end(),
                            [](const std::string& row) { return row.rfind("E|-32", 0) == 0; }),
              12)
        << "every refusal reported";
}

}  // namespace
