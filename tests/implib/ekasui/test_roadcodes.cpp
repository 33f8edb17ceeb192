// The road codes that the structure workers put into their SQL unquoted.
#include <gtest/gtest.h>

#include "baselib/text.h"
#include "implib/ekasui/ekasuiadmworker.h"
#include "implib/ekasui/ekasuicurveworker.h"
#include "implib/ekasui/ekasuilineclassworker.h"
#include "implib/ekasui/ekasuistationworker.h"
#include "implib/ekasui/ekasuiwaycodeworker.h"
#include "implib/importfixture.h"

namespace {

using implibtest::PackageRow;

class RoadCodes : public implibtest::ImportTest {};

// A road whose code is no number exists: the quoted check finds it, and the
// unquoted look-up must not run with the code in it.
TEST_F(RoadCodes, ACodeThatIsNoNumberEndsTheWorkerWithItsRoadReport) {
    Exec(L"insert into ADM_ROAD(code, name) values('1 or 1=1', 'Не число')");
    const PackageRow site = {{"SITEID", "1 or 1=1"}, {"ROWSTAMP", "55"}};
    struct Case {
        VEKASUIWorkerFunction worker;
        std::vector<std::string> stems;
        std::string entity;
        std::string report;
    } cases[] = {
        {ImportEkasuiCode, {"WAY"}, "ekasui_code", "E|-8|Дорога с номером 1 or 1=1 отсутствует в БД ЗЕМТ-7||||55"},
        {ImportCurves, {"CURVES"}, "ekasui_curve", "E|-8|Дорога с номером 1 or 1=1 отсутствует в БД ЗЕМТ-7||||55"},
        {ImportLineClass, {"CLASS_LINE"}, "class_line", "E|-8|Дорога с номером 1 or 1=1 отсутствует в БД ЗЕМТ-7||||55"},
        {ImportStationsSW, {"STANKM", "STR"}, "stankm", "E|-8|Дорога с номером 1 or 1=1 отсутствует в БД ЗЕМТ-7||||"},
        {ImportAdm, {"PODRGR", "PODR"}, "adm", "E|-8|Неверный код дороги: 1 or 1=1||||"},
    };
    for (const Case& c : cases) {
        for (const std::string& stem : c.stems) WriteFile(stem, {site});
        dbtest::LogCapture log;
        RunWorker(c.worker);
        const auto report = Report(c.entity);
        ASSERT_FALSE(report.empty()) << c.entity;
        EXPECT_EQ(report.back(), c.report) << c.entity;
        for (const std::wstring& line : log.Lines(1))
            EXPECT_EQ(line.find(L"Dynamic SQL Error"), std::wstring::npos) << c.entity << ": " << WStringToUTF8(line);
    }
}

}  // namespace
