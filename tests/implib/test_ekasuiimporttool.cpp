// The import tool on a package of every structure kind beside the point and
// section kinds.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "baselib/text.h"
#include "importfixture.h"

namespace {

using implibtest::PackageRow;
using Table = std::vector<std::vector<std::wstring>>;

// The output of a command and its exit status.
std::pair<std::string, int> RunCommand(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    // The status -1 makes the caller's comparison with 0 fail.
    if (!pipe) return {"", -1};
    std::array<char, 4096> buffer;
    while (size_t read = std::fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), read);
    // The output has been read to its end by now, so the command cannot be stuck on a full pipe.
    // The status is the raw wait status and not the exit code itself; 0 still means a normal exit
    // with code 0.
    const int status = pclose(pipe);
    return {output, status};
}

// Writes package files into one folder and lets the import tool run on it as a separate process,
// with the database coming from ImportTest.
class EKASUIImportTool : public implibtest::ImportTest {
protected:
    // STEM.xml in the package's own folder, named as the road's packages are.
    void Write(const std::string& stem, const std::vector<PackageRow>& rows) {
        package_.Write(kFolder + "/" + stem + ".xml", implibtest::PackageFileXml(stem, rows));
    }
    const std::string kFolder = "bpd_17_2024";
};

// The expected numbers at the end follow from the rows written here, so a changed or added row has
// to be matched both in the summary and in the table counts.
TEST_F(EKASUIImportTool, ImportsAPackageOfEveryKind) {
    // The road's code equals the SITEID of the rows and the number in the folder's name.
    Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
    std::filesystem::create_directories(package_.File(kFolder));
    const PackageRow site = {{"SITEID", "17"}, {"ROWSTAMP", "1"}};
    const auto row = [&](const PackageRow& given) { return implibtest::Merged(site, given); };
    const PackageRow way = {{"UP_NOM", "1001"}, {"PUT_NOM", "1"}};
    // The stretch 10:0 to 10:500 of way 1, shared by the kinds that describe a section and not a
    // point.
    const PackageRow section = {{"UP_NOM", "1001"}, {"PUT_NOM", "1"}, {"BEGIN_KM", "10"},
                                {"BEGIN_M", "0"},   {"END_KM", "10"},  {"END_M", "500"}};
    // The park's number begins with the station's 123456, and its way 1 is a different way from
    // way 1 of direction 1001.
    const PackageRow park = {{"UP_NOM", "12345601"}, {"PUT_NOM", "1"}};

    Write("UP", {row({{"UP_NOM", "1001"}, {"NAME", "Москва - Тверь"}, {"TYPE", "Направление"}}),
                 row({{"UP_NOM", "123456"}, {"NAME", "Лесная"}, {"TYPE", "Станция"}}),
                 row({{"UP_NOM", "12345601"}, {"NAME", "Парк 1"}, {"TYPE", "Парк"}})});
    // Three ways give the three way codes of the summary; the third lies in the park and is
    // counted there again as its one way. The ASSETNUM A-1 comes back in the curve below.
    Write("WAY", {row({{"WAYID", "1"}, {"UP_NOM", "1001"}, {"NOM", "1"}, {"ASSETNUM", "A-1"}}),
                  row({{"WAYID", "2"}, {"UP_NOM", "1001"}, {"NOM", "2"}, {"ASSETNUM", "A-2"}}),
                  row({{"WAYID", "3"}, {"UP_NOM", "12345601"}, {"NOM", "1"}, {"TYPE", "Приемо-отп."},
                       {"ASSETNUM", "P-1"}})});
    Write("KM", {row({{"KMID", "1"}, {"UP_NOM", "1001"}, {"PUT_NOM", "1"}, {"KM", "5"}, {"LENGTH", "900"},
                      {"BEGIN_M", "0"}, {"END_M", "900"}})});
    // The second unit names the first as its parent through PARENT_ID 2. The section rows that
    // follow refer to both by the same TYPE and ID.
    Write("PODR", {row({{"TYPE", "ПЧ"}, {"ID", "2"}, {"NUM", "20"}, {"CLIMATE", "1"}, {"PODRID", "2"}}),
                   row({{"TYPE", "ПЧУ"}, {"ID", "11"}, {"NUM", "1"}, {"CLIMATE", "1"}, {"PODRID", "11"},
                        {"PARENT_ID", "2"}})});
    Write("PODRGR", {row(implibtest::Merged(section, {{"TYPE", "ПЧ"}, {"ID", "2"}, {"PODRGRID", "1"}})),
                     row(implibtest::Merged(section, {{"TYPE", "ПЧУ"}, {"ID", "11"}, {"PODRGRID", "2"}}))});
    Write("STANKM", {row({{"CODE", "123456"}, {"UP_NOM", "1001"}, {"PUT_NOM", "1"}, {"KM", "30"}, {"M", "500"},
                          {"STANKMID", "1"}})});
    const PackageRow switchRow = {{"ST_KOD", "123456"}, {"OTB", "3"}, {"POSH", "2"}, {"TYPE", "4"}};
    // Two switches lie on the direction, on either side of the station's axis at 30:500, and the
    // third in the park. The summary therefore counts three switches and, under the parks, one.
    Write("STR", {row(implibtest::Merged(implibtest::Merged(way, switchRow),
                                         {{"STRID", "1"}, {"NOM", "1"}, {"KM", "30"}, {"M", "100"}})),
                  row(implibtest::Merged(implibtest::Merged(way, switchRow),
                                         {{"STRID", "2"}, {"NOM", "2"}, {"KM", "30"}, {"M", "900"}})),
                  row(implibtest::Merged(implibtest::Merged(park, switchRow),
                                         {{"STRID", "3"}, {"NOM", "5"}, {"KM", "1"}, {"M", "10"}}))});
    // One joint on the direction and one in the park, so the total is two and the park's share
    // one. The structures in the next file are split the same way.
    Write("ISO", {row(implibtest::Merged(way, {{"ISOID", "1"}, {"KM", "10"}, {"M", "7"}})),
                  row(implibtest::Merged(park, {{"ISOID", "2"}, {"KM", "1"}, {"M", "20"}}))});
    Write("ISSOEXT", {row(implibtest::Merged(section, {{"ISSOEXTID", "1"}, {"TYPE", "0"}})),
                      row(implibtest::Merged(park, {{"ISSOEXTID", "2"}, {"TYPE", "4"}, {"BEGIN_KM", "1"},
                                                    {"BEGIN_M", "100"}, {"END_KM", "1"}, {"END_M", "300"}}))});
    // The curve carries no direction or way number and shares only the ASSETNUM A-1 with way 1.
    // Its length of 800 fits its ends, 10:100 and 10:900.
    Write("CURVES", {row({{"CURVEID", "C1"}, {"ASSETNUM", "A-1"}, {"KMN", "10"}, {"MN", "100"}, {"KMK", "10"},
                          {"MK", "900"}, {"L", "800"}, {"R", "650"}, {"NAPR", "1"}, {"CHANGEDATE", "2023-05-01"}})});
    Write("CLASS_LINE", {row(implibtest::Merged(section, {{"CLASS_LINEID", "1"}, {"CLASS", "1"}, {"GROUP_CODE", "П"}}))});
    Write("UPSEXT", {row(implibtest::Merged(section, {{"UPSEXTID", "1"}}))});
    // One row with two speeds, VPASS and VSAPS, against a summary that counts two.
    Write("VUS", {row(implibtest::Merged(section, {{"VUSID", "1"}, {"VPASS", "120"}, {"VSAPS", "200"}}))});
    Write("REM", {row(implibtest::Merged(section, {{"REMID", "1"}, {"TYPE", "3"}, {"DATEREM", "2023-07-15"}}))});

    // The tool attaches the database itself.
    db_->Commit(*ui_);
    // The road was committed just before, because another connection does not see uncommitted
    // rows. Disconnecting leaves the database file to the tool while it runs.
    db_->Disconnect();
    // The quotes keep a path with blanks in one argument, and 2>&1 brings error messages into the
    // output that the failing checks print.
    const auto [output, status] = RunCommand(std::string("'") + TRELVIK_EKASUI_IMPORT + "' --yes '" +
                                             db_->GetDatabasePath() + "' '" + package_.File(kFolder) + "' 2>&1");
    // The earlier transaction ended with the commit, so the counts below need a new one, begun
    // after the tool has finished and able to see its rows.
    db_->Attach(true);
    *ui_ = db_->StartTransaction();
    EXPECT_EQ(status, 0) << output;

    const size_t summary = output.find("[Результаты импорта] (OK)\nИмпортировано:\n\n");
    // Stops the test here when the summary is absent, as substr would throw on a start of npos.
    ASSERT_NE(summary, std::string::npos) << output;
    // Compares the summary up to the first run of three line breaks. Its heading contains two at
    // most, so the cut does not fall too early.
    EXPECT_EQ(output.substr(summary, output.find("\n\n\n", summary) - summary),
              "[Результаты импорта] (OK)\nИмпортировано:\n\n"
              " • нестандартных километров: 1 из 1\n"
              " • Элементов адм. структуры:\n"
              "     • ИЧ: 0 из 0 (границ 0 из 0)\n"
              "     • ПЧ: 1 из 1 (границ 1 из 1)\n"
              "     • ПЧУ: 1 из 1 (границ 1 из 1)\n"
              "     • ПД: 0 из 0 (границ 0 из 0)\n"
              "     • ПДБ: 0 из 0 (границ 0 из 0)\n"
              " • искусственных сооружений: 2 из 2\n"
              " • границ станций: 1 из 1\n"
              " • стрелок: 3 из 3\n"
              " • уравнительных приборов: 1 из 1\n"
              " • скоростей: 2 из 2\n"
              " • изостыков: 2 из 2\n"
              " • ремонтов: 1 из 1\n"
              " • кодов пути ЕКАСУИ: 3 из 3\n"
              " • кривых ЕКАСУИ: 1 из 1\n"
              " • классов линий: 1 из 1\n"
              " • парков: 1 из 1\n"
              "     • добавлено фиктивных парков: 1 из 1\n"
              "     • путей: 1 из 1\n"
              "     • стрелок: 1 из 1\n"
              "     • изостыков: 1 из 1\n"
              "     • искусственных сооружений: 1 из 1");
    // STW_PARK holds two rows, the package's park and the one the summary reports as added.
    // STW_OBJECT holds three, the park's switch, joint and structure.
    const std::pair<const wchar_t*, const wchar_t*> counts[] = {
        {L"TPL_NST_KM", L"1"},          {L"ADM_DISTANTION", L"1"},  {L"ADM_PCHU", L"1"},
        {L"TPL_DIST_SECTION", L"1"},    {L"TPL_PCHU_SECTION", L"1"}, {L"ADM_STATION", L"1"},
        {L"TPL_STATION_SECTION", L"1"}, {L"TPL_SWITCH", L"3"},      {L"BLD_BRIDGE_SECTION", L"2"},
        {L"APR_INSULATED_JOINT", L"2"}, {L"ADM_EKASUI_CODE", L"3"}, {L"APR_EKASUI_CURVE", L"1"},
        {L"APR_LINECLASS", L"1"},       {L"STW_PARK", L"2"},        {L"STW_WAY", L"1"},
        {L"STW_OBJECT", L"3"},          {L"STW_POINT_TO_OBJECT", L"3"},
    };
    // Value() returns text, so the counts are compared as strings, and a failure names its table.
    for (const auto& [table, count] : counts)
        EXPECT_EQ(Value(std::wstring(L"select count(*) from ") + table), count) << WStringToUTF8(table);
}

}  // namespace
