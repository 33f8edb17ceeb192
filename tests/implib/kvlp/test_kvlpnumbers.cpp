// The numbers of a KVL-P package row that the other imports refuse: a
// kilometre or a speed below zero or with letters refuses its row, is told
// in Russian and is counted in the kind's summary.
#include <gtest/gtest.h>

#include <algorithm>

#include "baselib/text.h"
#include "common/dbsupport.h"
#include "implib/kvlp/kvlpkmworker.h"
#include "implib/kvlp/kvlpsectionworkers.h"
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

    // Whether an error line of the log begins with the report's text.
    static bool Logged(const std::vector<std::wstring>& errors, const std::string& text) {
        const std::wstring wide = UTF8ToWString(text);
        return std::any_of(errors.begin(), errors.end(),
                           [&](const std::wstring& line) { return line.rfind(wide, 0) == 0; });
    }

    std::unique_ptr<VKVLPImportContext> context_;
};

struct NumberCase {
    const char* what;
    PackageRow row;
    // The row's report text; empty for a row that is stored.
    std::string refusal;
};

PackageRow Speed(const std::string& km, const std::string& vpass, const std::string& vsaps = "") {
    return {{"up_nom", "1001"}, {"put_nom", "1"},  {"begin_km", km}, {"begin_m", "0"},
            {"end_km", km},     {"end_m", "500"},  {"vpass", vpass}, {"vgr", "80"},
            {"vpor", "60"},     {"vsaps", vsaps}};
}

PackageRow Km(const std::string& km, const std::string& end = "1079") {
    return {{"up_nom", "1001"}, {"put_nom", "1"}, {"km", km}, {"begin_m", "0"}, {"end_m", end}};
}

TEST_F(KVLPImportNumbers, ANegativeOrLetteredSpeedOrKilometreRefusesItsRow) {
    const NumberCase cases[] = {
        {"a sound row", Speed("10", "100", "200"), ""},
        {"a negative speed", Speed("11", "-100"),
         "Ошибочная скорость (пасс): -100 Направление-путь: 1001 - 1"},
        {"a lettered speed", Speed("12", "1O0"), "Ошибочная скорость (пасс): 1O0 Направление-путь: 1001 - 1"},
        {"a negative kilometre", Speed("-105", "100"),
         "Ошибочный начальный километр: -105 Направление-путь: 1001 - 1"},
        {"a lettered kilometre", Speed("1O5", "100"),
         "Ошибочный начальный километр: 1O5 Направление-путь: 1001 - 1"},
        {"a negative fast-train speed", Speed("13", "100", "-200"),
         "Ошибочная скорость (Сапсан): -200 Направление-путь: 1001 - 1"},
    };
    std::vector<PackageRow> rows;
    for (const NumberCase& c : cases) rows.push_back(c.row);
    WriteTable("VUS", rows);
    dbtest::LogCapture log;
    RunKvlpWorker(KVLP_ImportSpeeds, *context_);

    EXPECT_EQ(Rows(L"select start_km, speed1, speed2, speed3 from APR_SPEED order by start_km"),
              (Table{{L"10", L"100", L"80", L"60"}, {L"13", L"100", L"80", L"60"}}))
        << "the row of a refused fast-train speed keeps its own speeds";
    EXPECT_EQ(Rows(L"select start_km, speed from APR_SPEED_TR"), (Table{{L"10", L"200"}}));
    const auto report = Report("vus");
    const auto errors = log.Lines(1);
    for (const NumberCase& c : cases) {
        if (c.refusal.empty()) continue;
        EXPECT_NE(std::find(report.begin(), report.end(), "E|-7|" + c.refusal + "|1001 - 1|||"), report.end())
            << c.what;
        EXPECT_TRUE(Logged(errors, c.refusal)) << c.what;
    }
    // Six rows and two fast-train values; the sound row, its fast-train
    // speed and the row of the refused fast-train speed stored.
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(report.back(), "I|-1|Импортировано скоростей: 3 из 8, с ошибочным числом: 5||||");
    EXPECT_EQ(WStringToUTF8(context_->m_importSummary), " • скоростей: 3 из 8, с ошибочным числом: 5\n");
}

// The kilometres of another length: a refused one is not stored, so that no
// start of the way is computed from it.
TEST_F(KVLPImportNumbers, ARefusedKilometreGivesTheWayNoStart) {
    const NumberCase cases[] = {
        {"a sound kilometre", Km("105"), ""},
        {"a sound kilometre after it", Km("118", "1000"), ""},
        {"a negative kilometre", Km("-105"), "Ошибочный номер километра: -105"},
        {"a lettered kilometre", Km("1O6"), "Ошибочный номер километра: 1O6"},
        {"a lettered metre", Km("107", "1O79"), "Ошибочный конечный метр: 1O79"},
    };
    std::vector<PackageRow> rows;
    for (const NumberCase& c : cases) rows.push_back(c.row);
    WriteTable("KM", rows);
    dbtest::LogCapture log;
    RunKvlpWorker(KVLP_ImportKm, *context_);

    // The starts as the import computes them after its kilometres.
    EXPECT_EQ(Rows(L"select k.km, (select abscoord from get_abscoord_base(p.adm_way_id, k.km, k.start_m, "
                   L"p.start_date)) from TPL_NST_KM k join TPL_NST_KM_PERIOD p on p.id = k.tpl_nst_km_period_id "
                   L"order by k.km"),
              (Table{{L"105", L"105000"}, {L"118", L"118079"}}));
    const auto report = Report("km");
    const auto errors = log.Lines(1);
    for (const NumberCase& c : cases) {
        if (c.refusal.empty()) continue;
        EXPECT_NE(std::find(report.begin(), report.end(), "E|-7|" + c.refusal + "|1001 - 1|||"), report.end())
            << c.what;
        EXPECT_TRUE(Logged(errors, c.refusal + ". Путь 1, направление 1001")) << c.what;
    }
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(report.back(), "I|-1|Импортировано нестандартных километров: 2 из 5, с ошибочным числом: 3||||");
}

}  // namespace
