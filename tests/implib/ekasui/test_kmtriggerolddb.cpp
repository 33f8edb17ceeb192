// A full load of non-standard kilometres into a database an older build
// made, whose trigger TRG_AFTERINS_NON_STD_KM has the body without the
// full-load mark, and the same load into a database of this build.
#include <gtest/gtest.h>

#include <string>

#include "baselib/text.h"
#include "common/dbsupport.h"
#include "implib/ekasui/ekasuikmworker.h"
#include "implib/importfixture.h"

namespace {

using implibtest::PackageRow;

PackageRow Km(int id, int way, int km, const PackageRow& given = {}) {
    return implibtest::Merged({{"KMID", std::to_string(id)},
                               {"UP_NOM", "1001"},
                               {"PUT_NOM", std::to_string(way)},
                               {"KM", std::to_string(km)},
                               {"LENGTH", "1000"},
                               {"BEGIN_M", "0"},
                               {"END_M", "1000"},
                               {"ROWSTAMP", std::to_string(id)}},
                              given);
}

class KmOldDatabase : public implibtest::ImportTest, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
        if (GetParam()) Exec(implibtest::kOldKmTriggerBody);
    }
    std::wstring AddPeriod(const std::wstring& wayId, const std::wstring& start, const std::wstring& end) {
        Exec(L"insert into TPL_NST_KM_PERIOD(adm_way_id, start_date, end_date) values(" + wayId + L", '" + start +
             L"', '" + end + L"')");
        return Value(L"select id from TPL_NST_KM_PERIOD where adm_way_id = " + wayId + L" and start_date = '" +
                     start + L"'");
    }
};

// The rows a full load leaves are those a database of this build keeps:
// the cached start of a kilometre of the way's earlier period stays.
TEST_P(KmOldDatabase, AFullLoadLeavesTheSameRows) {
    const std::wstring way = AddWay(L"1001", L"1");
    const std::wstring old = AddPeriod(way, L"1960-01-01", L"1969-12-31");
    AddPeriod(way, L"1970-01-01", L"9999-12-31");
    Exec(L"insert into TPL_NST_KM(tpl_nst_km_period_id, km, start_m, end_m, len, bpd_id) values(" + old +
         L", 1, 0, 1000, 1000, 300)");
    Exec(L"update TPL_NST_KM set abs_start = 123 where bpd_id = 300");
    WriteFile("KM", {Km(501, 1, 5, {{"SITEID", "17"}}), Km(502, 1, 6)});
    auto context = MakeContext();
    RunWorker(ImportKm, *context);
    EXPECT_EQ(Value(L"select count(*) from TPL_NST_KM"), L"3");
    EXPECT_EQ(Value(L"select abs_start from TPL_NST_KM where bpd_id = 300"), L"123")
        << (GetParam() ? "old trigger body" : "this build's body");
}

INSTANTIATE_TEST_SUITE_P(Body, KmOldDatabase, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Old" : "New"; });

}  // namespace
