// The plan workers: curve break points.
#include <gtest/gtest.h>

#include "common/dbsupport.h"
#include "implib/ekasuiplanworkers.h"
#include "importfixture.h"

namespace {

using implibtest::PackageRow;
using Table = std::vector<std::vector<std::wstring>>;
using Lines = std::vector<std::string>;

// The id fills PLANID and ROWSTAMP and, with a 0 behind it, the metre: Point("3") lies at km 12, m
// 30. That lets a test tell from a row or a report position which point it came from. The entries
// in given replace the defaults.
PackageRow Point(const std::string& id, const PackageRow& given = {}) {
    return implibtest::Merged({{"SITEID", "17"},
                               {"PLANID", id},
                               {"UP_NOM", "1001"},
                               {"PUT_NOM", "1"},
                               {"KM", "12"},
                               {"M", id + "0"},
                               {"IZN", "5"},
                               {"RIHT", "600"},
                               {"SHAB", "1520"},
                               {"TYPE", "0"},
                               {"UROV", "85,5"},
                               {"ROWSTAMP", id}},
                              given);
}

class CurvePoints : public implibtest::ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
        way_ = AddWay(L"1001", L"1");
    }
    // Stored points get bpd ids well above those of the package, so the ordered selects show which
    // rows survived an import.
    void AddStoredPoint(const std::wstring& way, int bpdId) {
        Exec(L"insert into APR_CRV_POINTS(adm_way_id, ptype, km, m, bpd_id) values(" + way + L", 0, 1, 1, " +
             std::to_wstring(bpdId) + L")");
    }
    std::wstring way_;
};

TEST_F(CurvePoints, MeasuresThatDoNotConvertAreNullWithoutAReport) {
    PackageRow bare = Point("2");
    std::erase_if(bare, [](const auto& a) { return a.first == "IZN" || a.first == "UROV"; });
    // Points 2 and 3 have optional measures that are absent, empty or not whole. Point 4 has an
    // unreadable type and point 5 an unreadable metre, and these two cost the whole point.
    WriteFile("PLAN", {Point("1"), bare, Point("3", {{"RIHT", "6.5"}, {"SHAB", ""}}), Point("4", {{"TYPE", "a"}}),
                       Point("5", {{"M", "12.5"}})});
    dbtest::LogCapture log;
    RunWorker(ImportCrvPoints);
    // The comma in "85,5" is read as a decimal separator, giving 85.50, while 6.5 for the
    // whole-number RIHT becomes NULL.
    EXPECT_EQ(Rows(L"select bpd_id, km, m, izn, riht, shab, ptype, urov from APR_CRV_POINTS order by bpd_id"),
              (Table{{L"1", L"12", L"10", L"5", L"600", L"1520", L"0", L"85.50"},
                     {L"2", L"12", L"20", L"NULL", L"600", L"1520", L"0", L"NULL"},
                     {L"3", L"12", L"30", L"5", L"NULL", L"NULL", L"0", L"85.50"}}));
    // The error for point 5 stands at metre 40, the metre of point 4, because 12.5 did not convert
    // and the position stayed where it was.
    EXPECT_EQ(Report("plan"), (Lines{
                                  "I|-1|Точки излома кривых: полный импорт||0|0|",
                                  "E|-7|Ошибочный метр: 12.5 Направление-путь: 1001 - 1|1001 - 1|12|40|5",
                                  "I|-1|Импортировано точек излома кривых: 3 из 5||12|40|",
                              }));
    // The bad type of point 4 has no line in the report, only in the log.
    const auto errors = log.Lines(1);
    EXPECT_NE(std::find(errors.begin(), errors.end(), L"Неверное значение типа: a"), errors.end());
}

TEST_F(CurvePoints, WaysAreFoundOrMadeAndClearedOnce) {
    AddStoredPoint(way_, 90);
    const std::wstring untouched = AddWay(L"1001", L"2");
    AddStoredPoint(untouched, 91);
    // Points 1 and 3 share a way with point 2 between them. Clearing that way again at point 3
    // would lose point 1, while the stored point 90 has to go and 91, on a way the package does
    // not name, has to stay.
    WriteFile("PLAN", {Point("1"), Point("2", {{"UP_NOM", "2002"}}), Point("3"), Point("4", {{"UP_NOM", "3003"}}),
                       Point("5", {{"UP_NOM", "3003"}})});
    auto context = MakeContext();
    // Only 2002 has a name to make a direction from, so points 4 and 5 on 3003 find no way.
    context->m_directionNames = {{L"2002", L"Новое направление"}};
    RunWorker(ImportCrvPoints, *context);
    EXPECT_EQ(Rows(L"select d.code, w.code, p.bpd_id from APR_CRV_POINTS p join ADM_WAY w on w.id = p.adm_way_id "
                   L"join ADM_DIRECTION d on d.id = w.adm_direction_id order by p.bpd_id"),
              (Table{{L"1001", L"1", L"1"}, {L"2002", L"1", L"2"}, {L"1001", L"1", L"3"}, {L"1001", L"2", L"91"}}));
    // Two points fail on the same way, but it is reported once, at metre 30 of point 3, the last
    // point whose way was found.
    EXPECT_EQ(Report("plan"), (Lines{
                                  "I|-1|Точки излома кривых: полный импорт||0|0|",
                                  "E|-17|Не удалось определить ID пути 1 направления 3003||12|30|",
                                  "I|-1|Импортировано точек излома кривых: 3 из 5||12|30|",
                              }));
}

}  // namespace
