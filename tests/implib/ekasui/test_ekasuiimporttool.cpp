// The import tool on a package of every structure kind beside the point and
// section kinds, and on a ZIP package through the program's unpacking; its
// exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <thread>

#include "baselib/folders.h"
#include "baselib/text.h"
#include "common/childprogram.h"
#include "common/dbsupport.h"
#include "common/waits.h"
#include "common/ziparchive.h"
#include "implib/common/directionlock.h"
#include "implib/importfixture.h"
#include "implib/kvlpconvertfixture.h"
#include "implib/kvlpconvert/kvlpconvertcontext.h"
#include "implib/kvlpconvert/kvlpconvertdriver.h"
#include "implib/kvlpfixture.h"
#include "implib/passportcsv/passportcsvimport.h"
#include "implib/xmlfixture.h"

namespace {

using implibtest::PackageRow;
using Table = std::vector<std::vector<std::wstring>>;

// The output of a command and its exit status; a command that has not ended
// at the wait's bound is ended (testing_support::BoundedEnd).
std::pair<std::string, int> RunCommand(const std::string& command) {
    std::string output;
    FILE* pipe = popen(testing_support::Bounded(command).c_str(), "r");
    if (!pipe) return {"", -1};
    std::array<char, 4096> buffer;
    while (size_t read = std::fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), read);
    const int status = pclose(pipe);
    return {output, status};
}

// The tool on the fixture's database, which the tool attaches itself: its
// output and exit status, the fixture's transaction started again after it.
template <class Fixture>
class WithTool : public Fixture {
protected:
    std::pair<std::string, int> RunTool(const std::string& options, const std::string& folder) {
        this->db_->Commit(*this->ui_);
        this->db_->Disconnect();
        auto result = RunCommand(std::string("'") + TRELVIK_EKASUI_IMPORT + "' " + options + " '" +
                                 this->db_->GetDatabasePath() + "' '" + folder + "' 2>&1");
        this->db_->Attach(true);
        *this->ui_ = this->db_->StartTransaction();
        return result;
    }
    // A fresh database with the road in place of the one the test had.
    void FreshDatabase(const std::string& name) {
        this->UseFreshDatabase("", name);
        this->Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
    }
};

// The texts of a log file's lines written at the error level.
std::vector<std::string> ErrorLines(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<std::string> lines;
    const std::string level = "|error]  ";
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t at = line.find(level);
        if (at != std::string::npos) lines.push_back(line.substr(at + level.size()));
    }
    return lines;
}

// The texts of `again` that `first` does not hold as often.
std::vector<std::string> LinesNotIn(std::vector<std::string> again, std::vector<std::string> first) {
    std::sort(again.begin(), again.end());
    std::sort(first.begin(), first.end());
    std::vector<std::string> extra;
    std::set_difference(again.begin(), again.end(), first.begin(), first.end(), std::back_inserter(extra));
    return extra;
}

// The rows of a report whose text holds the piece.
std::vector<std::string> RowsWith(const std::vector<std::string>& report, const std::string& piece) {
    std::vector<std::string> rows;
    for (const std::string& row : report)
        if (row.find(piece) != std::string::npos) rows.push_back(row);
    return rows;
}

// The results box the tool printed: its summary lines, each with its line
// feed, without the time.
std::string Summary(const std::string& output) {
    const std::string head = "[Результаты импорта] (OK)\nИмпортировано:\n\n";
    const size_t start = output.find(head);
    if (start == std::string::npos) return output;
    return output.substr(start + head.size(), output.find("\n\n\n", start) + 1 - start - head.size());
}

// The rows of the import report that tell of a row: warnings and errors.
std::vector<std::string> Problems(const std::vector<std::string>& report) {
    std::vector<std::string> problems;
    for (const std::string& row : report)
        if (row.rfind("W|", 0) == 0 || row.rfind("E|", 0) == 0) problems.push_back(row);
    return problems;
}

// A chief's name of 300 letters, every other one Й or Ё, longer than its column.
std::string LongChiefName() {
    std::string name;
    for (int i = 0; i < 75; ++i) name += "ЙоЁж";
    return name;
}

// What an import of a package stored and reported.
struct Stored {
    std::string summary;
    Table directions, units;
    std::vector<std::string> problems;
    bool operator==(const Stored&) const = default;
};

void PrintTo(const Stored& stored, std::ostream* out) {
    *out << stored.summary << testing::PrintToString(stored.directions) << testing::PrintToString(stored.units)
         << testing::PrintToString(stored.problems);
}

// The twins' package holds the direction "Йошкар-Ола - Ёлкино" and a unit
// whose chief's name is LongChiefName(): stored, the name cut and told.
void ExpectNamesStoredAndTheChiefCut(const Stored& stored) {
    EXPECT_EQ(stored.directions, (Table{{L"1001", L"Йошкар-Ола - Ёлкино"}}));
    ASSERT_EQ(stored.units.size(), 1u);
    EXPECT_EQ(stored.units[0][1], UTF8ToWString(LongChiefName()).substr(0, 256));
    EXPECT_NE(std::find_if(stored.problems.begin(), stored.problems.end(),
                           [](const std::string& row) {
                               return row.find("длина 300 знаков, допустимо 256.") != std::string::npos;
                           }),
              stored.problems.end())
        << testing::PrintToString(stored.problems);
}

template <class Fixture>
class WithTwins : public WithTool<Fixture> {
protected:
    // The package in both forms, each imported by the tool into a database
    // of its own: what the composed form stored, and what the decomposed one.
    // `write` writes the package with the texts given through `form`.
    using Form = std::function<std::string(const std::string&)>;
    std::pair<Stored, Stored> ImportTwins(const std::string& options, const std::string& folder,
                                          const std::function<void(const Form&)>& write) {
        const Stored composed = ImportForm(options, folder, write, [](const std::string& text) { return text; });
        this->FreshDatabase("twin.fdb");
        return {composed, ImportForm(options, folder, write, implibtest::Decomposed)};
    }

private:
    Stored ImportForm(const std::string& options, const std::string& folder,
                      const std::function<void(const Form&)>& write, const Form& form) {
        write(form);
        const auto [output, status] = this->RunTool(options, folder);
        EXPECT_EQ(status, 0) << output;
        return {Summary(output), this->Rows(L"select code, name from ADM_DIRECTION order by code"),
                this->Rows(L"select code, fio from ADM_DISTANTION order by code"), Problems(this->Report())};
    }
};

class EKASUIImportTool : public WithTwins<implibtest::ImportTest> {
protected:
    // STEM.xml in the package's own folder, named as the road's packages are.
    void Write(const std::string& stem, const std::vector<PackageRow>& rows,
               const std::string& version = "2024-03-01 10:00") {
        package_.Write(kFolder + "/" + stem + ".xml", implibtest::PackageFileXml(stem, rows, version));
    }
    // Way 1 of direction 12345 in distance ПЧ-7 from km 100 to km 130, as
    // the passport CSV files of the tests name them.
    void AddSectionOfPch7() {
        Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
        Exec(L"insert into ADM_DISTANTION(adm_road_id, code, name) values((select id from ADM_ROAD where code = "
             L"'17'), '7', 'ПЧ-7')");
        const std::wstring way = AddWay(L"12345", L"1");
        Exec(L"insert into TPL_DIST_SECTION_PERIOD(adm_way_id, start_date, end_date) values(" + way +
             L", '1980-01-01', '9999-12-31')");
        Exec(L"insert into TPL_DIST_SECTION(tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, "
             L"end_km, end_m) values((select max(id) from TPL_DIST_SECTION_PERIOD), (select id from ADM_DISTANTION "
             L"where code = '7'), 100, 0, 130, 0)");
    }
    // A package with rows of every kind, and its road.
    void WritePackageOfEveryKind() {
        Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
        WriteFilesOfEveryKind();
    }
    // The files of that package, each row with `also`, of the version.
    void WriteFilesOfEveryKind(const PackageRow& also = {}, const std::string& version = "2024-03-01 10:00") {
        std::filesystem::create_directories(package_.File(kFolder));
        const PackageRow site = implibtest::Merged({{"SITEID", "17"}, {"ROWSTAMP", "1"}}, also);
        const auto row = [&](const PackageRow& given) { return implibtest::Merged(site, given); };
        const auto Write = [&](const std::string& stem, const std::vector<PackageRow>& rows) {
            this->Write(stem, rows, version);
        };
        const PackageRow way = {{"UP_NOM", "1001"}, {"PUT_NOM", "1"}};
        const PackageRow section = {{"UP_NOM", "1001"}, {"PUT_NOM", "1"}, {"BEGIN_KM", "10"},
                                    {"BEGIN_M", "0"},   {"END_KM", "10"},  {"END_M", "500"}};
        const PackageRow park = {{"UP_NOM", "12345601"}, {"PUT_NOM", "1"}};

        Write("UP", {row({{"UP_NOM", "1001"}, {"NAME", "Москва - Тверь"}, {"TYPE", "Направление"}}),
                     row({{"UP_NOM", "123456"}, {"NAME", "Лесная"}, {"TYPE", "Станция"}}),
                     row({{"UP_NOM", "12345601"}, {"NAME", "Парк 1"}, {"TYPE", "Парк"}})});
        Write("WAY", {row({{"WAYID", "1"}, {"UP_NOM", "1001"}, {"NOM", "1"}, {"ASSETNUM", "A-1"}}),
                      row({{"WAYID", "2"}, {"UP_NOM", "1001"}, {"NOM", "2"}, {"ASSETNUM", "A-2"}}),
                      row({{"WAYID", "3"}, {"UP_NOM", "12345601"}, {"NOM", "1"}, {"TYPE", "Приемо-отп."},
                           {"ASSETNUM", "P-1"}})});
        Write("KM", {row({{"KMID", "1"}, {"UP_NOM", "1001"}, {"PUT_NOM", "1"}, {"KM", "5"}, {"LENGTH", "900"},
                          {"BEGIN_M", "0"}, {"END_M", "900"}})});
        Write("PODR", {row({{"TYPE", "ПЧ"}, {"ID", "2"}, {"NUM", "20"}, {"CLIMATE", "1"}, {"PODRID", "2"}}),
                       row({{"TYPE", "ПЧУ"}, {"ID", "11"}, {"NUM", "1"}, {"CLIMATE", "1"}, {"PODRID", "11"},
                            {"PARENT_ID", "2"}})});
        Write("PODRGR", {row(implibtest::Merged(section, {{"TYPE", "ПЧ"}, {"ID", "2"}, {"PODRGRID", "1"}})),
                         row(implibtest::Merged(section, {{"TYPE", "ПЧУ"}, {"ID", "11"}, {"PODRGRID", "2"}}))});
        Write("STANKM", {row({{"CODE", "123456"}, {"UP_NOM", "1001"}, {"PUT_NOM", "1"}, {"KM", "30"}, {"M", "500"},
                              {"STANKMID", "1"}})});
        const PackageRow switchRow = {{"ST_KOD", "123456"}, {"OTB", "3"}, {"POSH", "2"}, {"TYPE", "4"}};
        Write("STR", {row(implibtest::Merged(implibtest::Merged(way, switchRow),
                                             {{"STRID", "1"}, {"NOM", "1"}, {"KM", "30"}, {"M", "100"}})),
                      row(implibtest::Merged(implibtest::Merged(way, switchRow),
                                             {{"STRID", "2"}, {"NOM", "2"}, {"KM", "30"}, {"M", "900"}})),
                      row(implibtest::Merged(implibtest::Merged(park, switchRow),
                                             {{"STRID", "3"}, {"NOM", "5"}, {"KM", "1"}, {"M", "10"}}))});
        Write("ISO", {row(implibtest::Merged(way, {{"ISOID", "1"}, {"KM", "10"}, {"M", "7"}})),
                      row(implibtest::Merged(park, {{"ISOID", "2"}, {"KM", "1"}, {"M", "20"}}))});
        Write("ISSOEXT", {row(implibtest::Merged(section, {{"ISSOEXTID", "1"}, {"TYPE", "0"}})),
                          row(implibtest::Merged(park, {{"ISSOEXTID", "2"}, {"TYPE", "4"}, {"BEGIN_KM", "1"},
                                                        {"BEGIN_M", "100"}, {"END_KM", "1"}, {"END_M", "300"}}))});
        Write("CURVES", {row({{"CURVEID", "C1"}, {"ASSETNUM", "A-1"}, {"KMN", "10"}, {"MN", "100"}, {"KMK", "10"},
                              {"MK", "900"}, {"L", "800"}, {"R", "650"}, {"NAPR", "1"}, {"CHANGEDATE", "2023-05-01"}})});
        Write("CLASS_LINE", {row(implibtest::Merged(section, {{"CLASS_LINEID", "1"}, {"CLASS", "1"}, {"GROUP_CODE", "П"}}))});
        Write("UPSEXT", {row(implibtest::Merged(section, {{"UPSEXTID", "1"}}))});
        Write("VUS", {row(implibtest::Merged(section, {{"VUSID", "1"}, {"VPASS", "120"}, {"VSAPS", "200"}}))});
        Write("REM", {row(implibtest::Merged(section, {{"REMID", "1"}, {"TYPE", "3"}, {"DATEREM", "2023-07-15"}}))});
    }
    const std::string kFolder = "bpd_17_2024";
};

TEST_F(EKASUIImportTool, ImportsAPackageOfEveryKind) {
    WritePackageOfEveryKind();

    // The tool attaches the database itself.
    db_->Commit(*ui_);
    db_->Disconnect();
    const auto [output, status] = RunCommand(std::string("'") + TRELVIK_EKASUI_IMPORT + "' --yes '" +
                                             db_->GetDatabasePath() + "' '" + package_.File(kFolder) + "' 2>&1");
    db_->Attach(true);
    *ui_ = db_->StartTransaction();
    EXPECT_EQ(status, 0) << output;

    const size_t summary = output.find("[Результаты импорта] (OK)\nИмпортировано:\n\n");
    ASSERT_NE(summary, std::string::npos) << output;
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
              "     • искусственных сооружений: 1 из 1\n"
              // The kinds whose files the package lacks, each file once with its kinds.
              " • Файл CAT.xml не прочитан (файла нет в пакете); не загружены данные: Категория пути\n"
              " • Файл CTRLUCH.xml не прочитан (файла нет в пакете); не загружены данные: Контрольные участки\n"
              " • Файл DZP.xml не прочитан (файла нет в пакете); не загружены данные: Деформация земляного полотна\n"
              " • Файл FRAGS.xml не прочитан (файла нет в пакете); не загружены данные: Класс пути\n"
              " • Файл GB.xml не прочитан (файла нет в пакете); не загружены данные: Тип шпал\n"
              " • Файл GNSS.xml не прочитан (файла нет в пакете); не загружены данные: ГНСС\n"
              " • Файл LRR.xml не прочитан (файла нет в пакете); не загружены данные: Участки с левой рихтовочной "
              "нитью\n"
              " • Файл NAKL.xml не прочитан (файла нет в пакете); не загружены данные: Диаметр отверстий в рельсах, "
              "Бесстыковой путь\n"
              " • Файл PLAN.xml не прочитан (файла нет в пакете); не загружены данные: Точки излома кривых\n"
              " • Файл RFID.xml не прочитан (файла нет в пакете); не загружены данные: RFID-метки\n"
              " • Файл RLT.xml не прочитан (файла нет в пакете); не загружены данные: Тип рельсов\n"
              " • Файл SCR.xml не прочитан (файла нет в пакете); не загружены данные: Тип скреплений\n"
              " • Файл WRN.xml не прочитан (файла нет в пакете); не загружены данные: Временные ограничения");
    const std::pair<const wchar_t*, const wchar_t*> counts[] = {
        {L"TPL_NST_KM", L"1"},          {L"ADM_DISTANTION", L"1"},  {L"ADM_PCHU", L"1"},
        {L"TPL_DIST_SECTION", L"1"},    {L"TPL_PCHU_SECTION", L"1"}, {L"ADM_STATION", L"1"},
        {L"TPL_STATION_SECTION", L"1"}, {L"TPL_SWITCH", L"3"},      {L"BLD_BRIDGE_SECTION", L"2"},
        {L"APR_INSULATED_JOINT", L"2"}, {L"ADM_EKASUI_CODE", L"3"}, {L"APR_EKASUI_CURVE", L"1"},
        {L"APR_LINECLASS", L"1"},       {L"STW_PARK", L"2"},        {L"STW_WAY", L"1"},
        {L"STW_OBJECT", L"3"},          {L"STW_POINT_TO_OBJECT", L"3"},
    };
    for (const auto& [table, count] : counts)
        EXPECT_EQ(Value(std::wstring(L"select count(*) from ") + table), count) << WStringToUTF8(table);
    // The statistics line names what the database holds after every kind.
    const std::string statistics = "I|-1|Использовано направлений (включая станции и парки): " +
                                   WStringToUTF8(Value(L"select count(*) from ADM_DIRECTION")) + " из 3; путей: " +
                                   WStringToUTF8(Value(L"select count(*) from ADM_WAY")) + " из 3||||";
    const auto report = Report();
    EXPECT_NE(std::find(report.begin(), report.end(), statistics), report.end()) << statistics;
}

// The tool killed while it loads the kilometres in full: the kilometre
// trigger is on afterwards, and a kilometre the editor inserts then clears
// the cached starts of its way.
TEST_F(EKASUIImportTool, AnImportKilledInItsKilometresLeavesTheTriggerOn) {
    Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
    std::filesystem::create_directories(package_.File(kFolder));
    Write("UP", {{{"SITEID", "17"}, {"UP_NOM", "1001"}, {"NAME", "Москва - Тверь"}, {"TYPE", "Направление"}}});
    Write("WAY", {{{"SITEID", "17"}, {"UP_NOM", "1001"}, {"NOM", "1"}}});
    std::vector<PackageRow> kms;
    for (int number = 1; number <= 30000; ++number) {
        const std::string text = std::to_string(number);
        kms.push_back({{"SITEID", "17"}, {"KMID", text}, {"UP_NOM", "1001"}, {"PUT_NOM", "1"}, {"KM", text},
                       {"LENGTH", "1000"}, {"BEGIN_M", "0"}, {"END_M", "1000"}, {"ROWSTAMP", text}});
    }
    Write("KM", kms);
    const std::wstring inactive =
        L"select rdb$trigger_inactive from rdb$triggers where rdb$trigger_name = 'TRG_AFTERINS_NON_STD_KM'";
    db_->Commit(*ui_);
    db_->Disconnect();
    {
        // Killed as soon as its kilometres' mode is logged: before the last
        // of their rows however fast the machine, after the switch an
        // earlier build made there.
        const std::string logFile = package_.File("tool.log");
        testing_support::ChildProgram tool(TRELVIK_EKASUI_IMPORT, {"--yes", "--log", logFile, db_->GetDatabasePath(),
                                                                   package_.File(kFolder)});
        const bool loading = testing_support::WaitUntil([&] {
            std::ifstream log(logFile, std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
            return text.find("Нестандартные километры: полный импорт") != std::string::npos;
        });
        tool.Kill();
        db_->Attach(true);
        ASSERT_TRUE(loading) << tool.Output();
        EXPECT_NE(Value(L"select count(*) from TPL_NST_KM"), L"30000") << "killed before its rows were done";
    }
    EXPECT_EQ(Value(inactive), L"0");
    const std::wstring way = AddWay(L"2002", L"1");
    Exec(L"insert into TPL_NST_KM_PERIOD(adm_way_id, start_date, end_date) values(" + way +
         L", '1970-01-01', '9999-12-31')");
    const std::wstring period = L"(select id from TPL_NST_KM_PERIOD where adm_way_id = " + way + L")";
    Exec(L"insert into TPL_NST_KM(tpl_nst_km_period_id, km, start_m, end_m, len) values(" + period +
         L", 1, 0, 1000, 1000)");
    Exec(L"update TPL_NST_KM set abs_start = 17 where km = 1 and tpl_nst_km_period_id = " + period);
    Exec(L"insert into TPL_NST_KM(tpl_nst_km_period_id, km, start_m, end_m, len) values(" + period +
         L", 2, 0, 1000, 1000)");
    EXPECT_EQ(Value(L"select abs_start from TPL_NST_KM where km = 1 and tpl_nst_km_period_id = " + period), L"NULL")
        << "the trigger cleared the way's starts";
    *ui_ = db_->StartTransaction();
}

TEST_F(EKASUIImportTool, AFullPackageImportedAgainStoresNoWayIdentifierTwice) {
    Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
    std::filesystem::create_directories(package_.File(kFolder));
    Write("UP", {{{"SITEID", "17"}, {"UP_NOM", "1001"}, {"NAME", "Москва - Тверь"}, {"TYPE", "Направление"}}});
    Write("WAY", {{{"SITEID", "17"}, {"WAYID", "1"}, {"UP_NOM", "1001"}, {"NOM", "1"}, {"ASSETNUM", "A-1"}},
                  {{"SITEID", "17"}, {"WAYID", "2"}, {"UP_NOM", "1001"}, {"NOM", "2"}, {"ASSETNUM", "A-2"}}});
    const std::wstring stored = L"select adm_way_id, adm_road_id, ekasui_id, bpd_id from ADM_EKASUI_CODE order by 4";

    const auto [output, status] = RunTool("--yes", package_.File(kFolder));
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(Summary(output).find(" • кодов пути ЕКАСУИ: 2 из 2\n"), std::string::npos) << output;
    const Table first = Rows(stored);
    EXPECT_EQ(first.size(), 2u);

    const auto [again, againStatus] = RunTool("--yes", package_.File(kFolder));
    EXPECT_EQ(againStatus, 0) << again;
    EXPECT_NE(Summary(again).find(" • кодов пути ЕКАСУИ: 0 из 2, уже были в базе: 2\n"), std::string::npos) << again;
    EXPECT_EQ(Rows(stored), first);
}

// An EKASUI identifier names one way: a row that gives it to another way,
// whether the database held it before or the package stored it a row
// earlier, is refused, told in Russian and not stored; the same identifier
// for its own way is already there, and a second one for a way stands beside
// the first.
TEST_F(EKASUIImportTool, AWayIdentifierAnotherWayHoldsIsRefusedAndCounted) {
    Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
    std::filesystem::create_directories(package_.File(kFolder));
    Write("UP", {{{"SITEID", "17"}, {"UP_NOM", "1001"}, {"NAME", "Москва - Тверь"}, {"TYPE", "Направление"}}});
    const auto way = [](const std::string& id, const std::string& nom, const std::string& assetnum) {
        return PackageRow{{"SITEID", "17"}, {"WAYID", id},          {"UP_NOM", "1001"},
                          {"NOM", nom},     {"ASSETNUM", assetnum}, {"ROWSTAMP", id}};
    };
    Write("WAY", {way("1", "1", "A-1"), way("2", "2", "A-2")});
    const auto [first, firstStatus] = RunTool("--yes", package_.File(kFolder));
    ASSERT_EQ(firstStatus, 0) << first;

    Write("WAY", {way("1", "1", "A-1"), way("3", "2", "A-1"), way("4", "2", "B-2"), way("5", "1", "B-2"),
                  way("6", "1", "C-1")});
    const std::string log = package_.File("again.log");
    const auto [output, status] = RunTool("--yes --log '" + log + "'", package_.File(kFolder));
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(Summary(output).find(" • кодов пути ЕКАСУИ: 2 из 5, уже были в базе: 1\n"), std::string::npos) << output;
    const std::string held = ": строка не занесена: этот идентификатор уже принадлежит пути ";
    const std::vector<std::string> refusals = {"WAY.xml, путь 2 направления 1001, ASSETNUM A-1" + held +
                                                   "1 направления 1001 в базе данных "
                                                   "Направление-путь: 1001 - 2",
                                               "WAY.xml, путь 1 направления 1001, ASSETNUM B-2" + held +
                                                   "2 направления 1001 (строка пакета с WAYID 4) "
                                                   "Направление-путь: 1001 - 1"};
    EXPECT_EQ(RowsWith(Report(), "|1001 - "), (std::vector<std::string>{"E|-7|" + refusals[0] + "|1001 - 2|||3",
                                                                        "E|-7|" + refusals[1] + "|1001 - 1|||5"}));
    EXPECT_EQ(RowsWith(ErrorLines(log), "WAY.xml"), refusals);
    EXPECT_EQ(Rows(L"select w.code, c.ekasui_id, c.bpd_id from ADM_EKASUI_CODE c join ADM_WAY w on w.id = "
                   L"c.adm_way_id order by c.bpd_id"),
              (Table{{L"1", L"A-1", L"1"}, {L"2", L"A-2", L"2"}, {L"2", L"B-2", L"4"}, {L"1", L"C-1", L"6"}}));
}

// A package written with Й and Ё decomposed (a letter and its combining
// mark) stores and reports exactly what its twin written composed does: a
// chief's name cut to its column is told with its length in letters.
TEST_F(EKASUIImportTool, AnNfdPackageStoresWhatItsNfcTwinStores) {
    Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
    const auto [composed, decomposed] = ImportTwins("--yes", package_.File(kFolder), [&](const auto& form) {
        std::filesystem::create_directories(package_.File(kFolder));
        Write("UP", {{{"SITEID", "17"}, {"UP_NOM", "1001"}, {"NAME", form("Йошкар-Ола - Ёлкино")},
                      {"TYPE", "Направление"}}});
        Write("WAY", {{{"SITEID", "17"}, {"WAYID", "1"}, {"UP_NOM", "1001"}, {"NOM", "1"}, {"ASSETNUM", "A-1"}}});
        Write("PODR", {{{"SITEID", "17"}, {"TYPE", "ПЧ"}, {"ID", "2"}, {"NUM", "20"}, {"CLIMATE", "1"},
                        {"CHIEF_NAME", form(LongChiefName())}, {"PODRID", "2"}, {"ROWSTAMP", "1"}}});
        Write("PODRGR", {{{"SITEID", "17"}, {"TYPE", "ПЧ"}, {"ID", "2"}, {"PODRGRID", "1"}, {"UP_NOM", "1001"},
                          {"PUT_NOM", "1"}, {"BEGIN_KM", "10"}, {"BEGIN_M", "0"}, {"END_KM", "10"}, {"END_M", "500"},
                          {"ROWSTAMP", "2"}}});
    });
    ExpectNamesStoredAndTheChiefCut(composed);
    EXPECT_EQ(decomposed, composed);
}

// A second import of a package finds its rows there: a row a key of its
// table finds is counted as already there, never reported as refused, and the
// server's words reach neither the box nor the report.
TEST_F(EKASUIImportTool, APackageOfEveryKindImportedAgainCountsWhatIsAlreadyThere) {
    WritePackageOfEveryKind();
    const std::wstring stored =
        L"select (select count(*) from STW_PARK), (select count(*) from STW_WAY), (select count(*) from STW_OBJECT), "
        L"(select count(*) from STW_POINT_TO_OBJECT), (select count(*) from REPAIR_PROJECT), (select count(*) from "
        L"APR_LINECLASS), (select count(*) from TPL_SWITCH) from RDB$DATABASE";
    const std::string firstLog = package_.File("first.log"), againLog = package_.File("again.log");
    const auto [output, status] = RunTool("--yes --log '" + firstLog + "'", package_.File(kFolder));
    ASSERT_EQ(status, 0) << output;
    const Table first = Rows(stored);
    const size_t reported = Report().size();

    const auto [again, againStatus] = RunTool("--yes --log '" + againLog + "'", package_.File(kFolder));
    EXPECT_EQ(againStatus, 0) << again;
    EXPECT_EQ(LinesNotIn(ErrorLines(againLog), ErrorLines(firstLog)), std::vector<std::string>{})
        << "no error line the first import did not write";
    const std::string summary = Summary(again);
    EXPECT_EQ(implibtest::UncountedLines(summary), std::vector<std::string>{}) << again;
    for (const char* line : {" • ремонтов: 0 из 1, уже были в базе: 1\n", " • классов линий: 0 из 1, уже были в базе: 1\n",
                             " • парков: 0 из 1, уже были в базе: 1\n",
                             "     • добавлено фиктивных парков: 0 из 1, уже были в базе: 1\n",
                             "     • путей: 0 из 1, уже были в базе: 1\n", "     • стрелок: 0 из 1, уже были в базе: 1\n",
                             "     • изостыков: 0 из 1, уже были в базе: 1\n",
                             "     • искусственных сооружений: 0 из 1, уже были в базе: 1"})
        EXPECT_NE(summary.find(line), std::string::npos) << line << again;
    EXPECT_EQ(again.find("violation"), std::string::npos) << again;
    // The rows of the report in a range, without the information.
    const auto problems = [](const std::vector<std::string>& rows, size_t from, size_t to) {
        std::vector<std::string> kept;
        for (size_t row = from; row < to; ++row)
            if (rows[row].rfind("I|", 0) != 0) kept.push_back(rows[row]);
        return kept;
    };
    const auto report = Report();
    EXPECT_EQ(problems(report, reported, report.size()), problems(report, 0, reported))
        << "the problems of the package again, nothing more";
    EXPECT_EQ(Rows(stored), first) << "nothing stored twice";
}

// A key a package holds twice is never counted as already there, even in
// an empty database: a switch at the place of another is refused, a speed
// row written twice is told as the package's own repeat; each is named at
// its place in the box's counts, the report and the error log.
TEST_F(EKASUIImportTool, AKeyTwiceInAPackageIsStoredOnceAndToldAsThePackagesOwn) {
    Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
    std::filesystem::create_directories(package_.File(kFolder));
    const PackageRow way = {{"SITEID", "17"}, {"UP_NOM", "1001"}, {"PUT_NOM", "1"}};
    const auto switchAt = [&](const std::string& id, const std::string& number) {
        return implibtest::Merged(way, {{"STRID", id},
                                        {"NOM", number},
                                        {"KM", "30"},
                                        {"M", "100"},
                                        {"OTB", "3"},
                                        {"POSH", "2"},
                                        {"TYPE", "4"},
                                        {"ROWSTAMP", id}});
    };
    const PackageRow speed = implibtest::Merged(way, {{"VUSID", "1"},
                                                      {"BEGIN_KM", "10"},
                                                      {"BEGIN_M", "0"},
                                                      {"END_KM", "10"},
                                                      {"END_M", "500"},
                                                      {"VPASS", "120"},
                                                      {"ROWSTAMP", "5"}});
    Write("UP", {{{"SITEID", "17"}, {"UP_NOM", "1001"}, {"NAME", "Москва - Тверь"}, {"TYPE", "Направление"}}});
    Write("WAY", {{{"SITEID", "17"}, {"WAYID", "1"}, {"UP_NOM", "1001"}, {"NOM", "1"}, {"ASSETNUM", "A-1"}}});
    Write("STR", {switchAt("1", "1"), switchAt("2", "99")});
    Write("VUS", {speed, speed});
    const std::string log = package_.File("import.log");

    const auto [output, status] = RunTool("--yes --log '" + log + "'", package_.File(kFolder));
    EXPECT_EQ(status, 0) << output;
    const std::string summary = Summary(output);
    for (const char* line :
         {" • стрелок: 1 из 2, в базе другие значения: 1\n", " • скоростей: 1 из 2, повторяются в пакете: 1\n"})
        EXPECT_NE(summary.find(line), std::string::npos) << line << output;
    EXPECT_EQ(summary.find("уже были в базе"), std::string::npos) << output;
    EXPECT_EQ(Rows(L"select num, bpd_id from TPL_SWITCH"), (Table{{L"1", L"1"}}));
    EXPECT_EQ(Rows(L"select start_km, speed1 from APR_SPEED"), (Table{{L"10", L"120"}}));
    const std::string switchText = "STR.xml, путь 1 направления 1001, 30 км 100 м, стрелка 99: строка не занесена: в "
                                   "базе данных для этого места уже записаны другие значения";
    const std::string speedText = "VUS.xml, путь 1 направления 1001, 10 км 0 м – 10 км 500 м: строка повторяет уже "
                                  "занесённую строку пакета и ещё раз не занесена";
    const auto report = Report();
    EXPECT_EQ(RowsWith(report, "|-32766|"), (std::vector<std::string>{"E|-32766|" + switchText + "|1001 - 1|30|100|",
                                                                      "W|-32766|" + speedText + "|1001 - 1|10|0|"}));
    const auto errors = ErrorLines(log);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), switchText), 1) << testing::PrintToString(errors);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), speedText), 0) << "the repeat is no error";
}

// A second import whose rows keep their keys and change their values stores
// nothing: each row is refused and told, and the database keeps the values
// of the first.
TEST_F(EKASUIImportTool, ASecondImportThatChangesStoredValuesIsRefusedAndTheStoredValuesKept) {
    Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
    std::filesystem::create_directories(package_.File(kFolder));
    const PackageRow section = {{"SITEID", "17"}, {"UP_NOM", "1001"}, {"PUT_NOM", "1"}, {"BEGIN_KM", "10"},
                                {"BEGIN_M", "0"}, {"END_KM", "10"},   {"END_M", "500"}, {"ROWSTAMP", "1"}};
    Write("UP", {{{"SITEID", "17"}, {"UP_NOM", "1001"}, {"NAME", "Москва - Тверь"}, {"TYPE", "Направление"}}});
    Write("WAY", {{{"SITEID", "17"}, {"WAYID", "1"}, {"UP_NOM", "1001"}, {"NOM", "1"}, {"ASSETNUM", "A-1"}}});
    const auto writeValues = [&](const std::string& repair, const std::string& lineClass) {
        Write("REM", {implibtest::Merged(section, {{"REMID", "1"}, {"TYPE", repair}, {"DATEREM", "2023-07-15"}})});
        Write("CLASS_LINE", {implibtest::Merged(section, {{"CLASS_LINEID", "1"}, {"CLASS", lineClass}})});
    };
    const std::wstring stored =
        L"select (select list(enu_repair_type_id) from REPAIR_PROJECT), (select list(enu_lineclass_id) from "
        L"APR_LINECLASS) from RDB$DATABASE";
    writeValues("3", "1");
    const auto [output, status] = RunTool("--yes", package_.File(kFolder));
    ASSERT_EQ(status, 0) << output;
    const Table first = Rows(stored);

    writeValues("4", "2");
    const auto [again, againStatus] = RunTool("--yes", package_.File(kFolder));
    EXPECT_EQ(againStatus, 0) << again;
    const std::string summary = Summary(again);
    for (const char* line :
         {" • ремонтов: 0 из 1, в базе другие значения: 1\n", " • классов линий: 0 из 1, в базе другие значения: 1\n"})
        EXPECT_NE(summary.find(line), std::string::npos) << line << again;
    EXPECT_EQ(Rows(stored), first) << "the values of the first import kept";
    const std::string refused = ", путь 1 направления 1001, 10 км 0 м – 10 км 500 м: строка не занесена: в базе "
                                "данных для этого места уже записаны другие значения|1001 - 1|10|0|";
    const auto report = Report();
    for (const std::string& row : {"E|-32766|REM.xml" + refused, "E|-32766|CLASS_LINE.xml" + refused})
        EXPECT_EQ(std::count(report.begin(), report.end(), row), 1) << row << testing::PrintToString(report);
}

// An update sent again says why its rows are not stored: older than the
// version stored, or (the dates ignored) already there; a curve or a curve
// point sent again is not stored beside itself.
TEST_F(EKASUIImportTool, AnUpdateSentAgainSaysWhyItsRowsAreNotStoredAndStoresNoCurveTwice) {
    Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
    std::filesystem::create_directories(package_.File(kFolder));
    const PackageRow up = {{"SITEID", "17"}, {"UP_NOM", "1001"}, {"NAME", "Москва - Тверь"}, {"TYPE", "Направление"}};
    const PackageRow way = {{"SITEID", "17"}, {"WAYID", "1"}, {"UP_NOM", "1001"}, {"NOM", "1"}, {"ASSETNUM", "A-1"}};
    Write("UP", {up});
    Write("WAY", {way});
    const auto [full, fullStatus] = RunTool("--yes", package_.File(kFolder));
    ASSERT_EQ(fullStatus, 0) << full;

    // The update's rows, changed on 4 March, in packages of later versions.
    const PackageRow update = {{"ISDELETE", "0"}, {"HRONODATE", "2024-03-04T09:00:00"}};
    const auto curve = [&](const std::string& id, const std::string& start) {
        return implibtest::Merged(update, {{"SITEID", "17"},
                                           {"CURVEID", id},
                                           {"ASSETNUM", "A-1"},
                                           {"KMN", start},
                                           {"MN", "100"},
                                           {"KMK", start},
                                           {"MK", "900"},
                                           {"L", "800"},
                                           {"R", "650"},
                                           {"NAPR", "1"},
                                           {"CHANGEDATE", "2024-03-04"},
                                           {"ROWSTAMP", "1"}});
    };
    const auto point = [&](const std::string& id, const std::string& km) {
        return implibtest::Merged(update, {{"SITEID", "17"},
                                           {"PLANID", id},
                                           {"UP_NOM", "1001"},
                                           {"PUT_NOM", "1"},
                                           {"KM", km},
                                           {"M", "100"},
                                           {"TYPE", "0"},
                                           {"RIHT", "650"},
                                           {"ROWSTAMP", id}});
    };
    const auto send = [&](const std::string& version, const std::string& options) {
        Write("UP", {implibtest::Merged(up, update)}, version);
        Write("WAY", {implibtest::Merged(way, update)}, version);
        Write("CURVES", {curve("C1", "10"), curve("C2", "20")}, version);
        Write("PLAN", {point("1", "10"), point("2", "20"), point("3", "30")}, version);
        const auto [output, status] = RunTool("--update --yes" + options, package_.File(kFolder));
        EXPECT_EQ(status, 0) << output;
        return Summary(output);
    };
    const std::wstring stored =
        L"select (select count(*) from APR_EKASUI_CURVE), (select count(*) from APR_CRV_POINTS) from RDB$DATABASE";

    std::string summary = send("2024-03-05 10:00", "");
    EXPECT_NE(summary.find(" • кривых ЕКАСУИ: 2 из 2\n"), std::string::npos) << summary;
    EXPECT_EQ(Rows(stored), (Table{{L"2", L"3"}}));

    summary = send("2024-03-09 10:00", "");
    for (const char* line : {" • кривых ЕКАСУИ: 0 из 2, не новее версии в базе: 2\n",
                             " • точек излома кривых: 0 из 3, не новее версии в базе: 3\n"})
        EXPECT_NE(summary.find(line), std::string::npos) << line << summary;

    summary = send("2024-03-12 10:00", " --ignore-dates");
    for (const char* line :
         {" • кривых ЕКАСУИ: 0 из 2, уже были в базе: 2\n", " • точек излома кривых: 0 из 3, уже были в базе: 3\n"})
        EXPECT_NE(summary.find(line), std::string::npos) << line << summary;
    EXPECT_EQ(Rows(stored), (Table{{L"2", L"3"}})) << "nothing stored twice";
}

// A package of every kind sent again unchanged, as an update, an update
// sent twice, one with the dates ignored, and a full import: no row of any
// kind is refused for other values, and the boundaries of a distance are
// found where the first import stored them.
TEST_F(EKASUIImportTool, AnUnchangedPackageSentAgainInEveryModeFindsItsRowsThere) {
    WritePackageOfEveryKind();
    const auto [first, firstStatus] = RunTool("--yes", package_.File(kFolder));
    ASSERT_EQ(firstStatus, 0) << first;
    const PackageRow update = {{"ISDELETE", "0"}, {"HRONODATE", "2024-03-04T09:00:00"}};
    const struct {
        const char* name;
        PackageRow also;
        std::string version, options, boundaries;
    } sendings[] = {
        {"an update", update, "2024-03-05 10:00", "--update", "     • ПЧ: 0 из 0 (границ 0 из 1, уже были в базе: 1)\n"},
        {"the update again", update, "2024-03-05 10:00", "--update",
         "     • ПЧ: 0 из 0 (границ 0 из 1, уже были в базе: 1)\n"},
        {"an update with the dates ignored", update, "2024-03-12 10:00", "--update --ignore-dates",
         "     • ПЧ: 0 из 0 (границ 0 из 1, уже были в базе: 1)\n"},
        {"a full import", {}, "2024-03-01 10:00", "", "     • ПЧ: 1 из 1 (границ 1 из 1)\n"},
    };
    for (const auto& sending : sendings) {
        SCOPED_TRACE(sending.name);
        WriteFilesOfEveryKind(sending.also, sending.version);
        const size_t reported = Report().size();
        const auto [output, status] = RunTool(sending.options + " --yes", package_.File(kFolder));
        EXPECT_EQ(status, 0) << output;
        const std::string summary = Summary(output);
        EXPECT_NE(summary.find(sending.boundaries), std::string::npos) << output;
        EXPECT_EQ(summary.find("другие значения"), std::string::npos) << output;
        const auto report = Report();
        EXPECT_EQ(RowsWith(std::vector<std::string>(report.begin() + std::ptrdiff_t(reported), report.end()),
                           "другие значения"),
                  std::vector<std::string>{});
        EXPECT_EQ(Rows(L"select d.code, s.start_km, s.end_m, s.bpd_id from TPL_DIST_SECTION s join ADM_DISTANTION d "
                       L"on d.id = s.adm_distantion_id"),
                  (Table{{L"20", L"10", L"500", L"1"}}));
    }
}

// A boundary of an update whose key is stored with other values is refused
// and named in PODRGR.xml, the file it came from; the stored one is kept.
TEST_F(EKASUIImportTool, ARefusedBoundaryIsNamedByItsOwnFile) {
    WritePackageOfEveryKind();
    const auto [first, firstStatus] = RunTool("--yes", package_.File(kFolder));
    ASSERT_EQ(firstStatus, 0) << first;
    WriteFilesOfEveryKind({{"ISDELETE", "0"}, {"HRONODATE", "2024-03-04T09:00:00"}}, "2024-03-05 10:00");
    Write("PODRGR", {{{"SITEID", "17"}, {"ISDELETE", "0"}, {"HRONODATE", "2024-03-04T09:00:00"}, {"TYPE", "ПЧ"},
                      {"ID", "2"}, {"PODRGRID", "1"}, {"UP_NOM", "1001"}, {"PUT_NOM", "1"}, {"BEGIN_KM", "10"},
                      {"BEGIN_M", "0"}, {"END_KM", "10"}, {"END_M", "600"}, {"ROWSTAMP", "1"}}},
          "2024-03-05 10:00");
    const std::string log = package_.File("update.log");
    const auto [output, status] = RunTool("--update --yes --log '" + log + "'", package_.File(kFolder));
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(Summary(output).find("     • ПЧ: 0 из 0 (границ 0 из 1, в базе другие значения: 1)\n"), std::string::npos)
        << output;
    const std::string text = "PODRGR.xml, путь 1 направления 1001, граница ПЧ с ID ЕКАСУИ 2, 10 км 0 м – 10 км 600 м: "
                             "строка не занесена: в базе данных для этого места уже записаны другие значения";
    EXPECT_EQ(RowsWith(Report(), "E|-32766|"), std::vector<std::string>{"E|-32766|" + text + "|1001 - 1|||"});
    const auto errors = ErrorLines(log);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), text), 1) << testing::PrintToString(errors);
    EXPECT_EQ(Rows(L"select end_m from TPL_DIST_SECTION"), (Table{{L"500"}}));
}

TEST_F(EKASUIImportTool, ImportsPassportCsvFilesAndCommits) {
    AddSectionOfPch7();
    const std::string header = "ПЧ-7\nНаправление: Москва - Петушки (12345);Путь 1\n";
    const std::string speeds = package_.Write(
        "скорости по приказу.csv", "Установленные по приказу начальника дороги скорости движения\n" + header +
                                       "x;1;101;200;102;300;60;60;120;90;80;x\nx;1;105;0;106;0;60;60;100;90;80;x\n");
    const std::string switches =
        package_.Write("стрелки.csv", "Стрелочные переводы\n" + header + "x;x;3';123;456;1/11П;пш;Влево;x\n");

    db_->Commit(*ui_);
    db_->Disconnect();
    const auto [output, status] =
        RunCommand(std::string("'") + TRELVIK_EKASUI_IMPORT + "' --passport-csv '" + db_->GetDatabasePath() + "' '" +
                   speeds + "' '" + package_.File("нет такого.csv") + "' '" + switches + "' 2>&1");
    db_->Attach(true);
    *ui_ = db_->StartTransaction();
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("Не удалось прочитать файл: " + package_.File("нет такого.csv") + "\n"), std::string::npos)
        << output;
    EXPECT_NE(output.find("Всего занесено 3 записей\n"), std::string::npos) << output;
    EXPECT_EQ(Rows(L"select start_km, speed1 from APR_SPEED order by start_km"),
              (Table{{L"101", L"120"}, {L"105", L"100"}}))
        << "committed by the tool, the Cyrillic file names read";
    EXPECT_EQ(Value(L"select num from TPL_SWITCH"), L"3'");
}

// The passport CSV import clears the rows of its sections' ranges before
// it writes; a row outside them is found there by the table's key the second
// time, and counted so.
TEST_F(EKASUIImportTool, PassportCsvFilesImportedAgainCountTheRowsAlreadyThere) {
    AddSectionOfPch7();
    const std::string switches = package_.Write(
        "стрелки.csv", "Стрелочные переводы\nПЧ-7\nНаправление: Москва - Петушки (12345);Путь 1\n"
                       "x;x;3;123;456;1/11П;пш;Влево;x\nx;x;4;150;10;1/11П;пш;Влево;x\n");
    const std::string options = "--passport-csv";

    const auto [output, status] = RunTool(options, switches);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("Всего занесено 2 записей\n"), std::string::npos) << output;
    const auto [again, againStatus] = RunTool(options, switches);
    EXPECT_EQ(againStatus, 0) << again;
    EXPECT_NE(again.find("Всего занесено 1 записей, уже были в базе: 1\n"), std::string::npos)
        << "the row in the range written anew, the one outside found there\n" << again;
    EXPECT_EQ(again.find("violation"), std::string::npos) << again;
    EXPECT_EQ(Rows(L"select num, km from TPL_SWITCH order by km"), (Table{{L"3", L"123"}, {L"4", L"150"}}));
}

// A speeds file that holds the start of a stretch twice: the first line is
// stored, a second with the same values is told as the file's own repeat,
// one with other speeds is refused at its place; never as already there,
// however often the file is imported (the import clears its section first).
TEST_F(EKASUIImportTool, PassportCsvLinesAtOneKeyAreStoredOnceAndNeverCountedAsThere) {
    AddSectionOfPch7();
    const std::string header = "Установленные по приказу начальника дороги скорости движения\nПЧ-7\n"
                               "Направление: Москва - Петушки (12345);Путь 1\n";
    const std::string first = "x;1;101;200;102;300;60;60;120;90;80;x\n";
    const struct {
        const char* name;
        std::string second;
        std::string result;
        std::string told;
    } cases[] = {
        {"same values", first, "Всего занесено 1 записей, повторяются в файлах: 1\n",
         "скорости.csv, строка 5, 12345-1 ПЧ-7 (100:0-130:0) прк. скорости 101:200-102:300 120/90/80: строка "
         "повторяет уже "
         "занесённую строку файла и ещё раз не занесена\n"},
        {"other values", "x;1;101;200;101;900;60;60;40;40;40;x\n",
         "При занесении данных неудачей закончились 1 операций из 2 [50%], в базе другие значения: 1\n",
         "скорости.csv, строка 5, 12345-1 ПЧ-7 (100:0-130:0) прк. скорости 101:200-101:900 40/40/40: строка не "
         "занесена: в "
         "базе данных для этого места уже записаны другие значения\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string speeds = package_.Write("скорости.csv", header + first + c.second);
        for (int run = 1; run <= 2; ++run) {
            const auto [output, status] = RunTool("--passport-csv", speeds);
            EXPECT_EQ(status, 0) << output;
            EXPECT_NE(output.find(c.result), std::string::npos) << "run " << run << "\n" << output;
            EXPECT_NE(output.find(c.told), std::string::npos) << "run " << run << "\n" << output;
            EXPECT_EQ(output.find("уже были в базе"), std::string::npos) << output;
            EXPECT_EQ(Rows(L"select start_km, end_km, speed1 from APR_SPEED"), (Table{{L"101", L"102", L"120"}}));
        }
    }
}

// The KVL-P table conversion prints what it logged: a way whose direction
// another import holds is told as left out; the way of another direction is
// converted and committed.
TEST_F(EKASUIImportTool, TheKvlpTableConversionTellsAWayOfAHeldDirectionAndCommitsTheRest) {
    using namespace std::chrono_literals;
    // On the server, which the tool and the other import share.
    UseFreshDatabase("localhost", "server.fdb");
    AddSectionOfPch7();
    AddWay(L"12346", L"1");
    std::filesystem::create_directories(package_.File("kvlp"));
    std::vector<PackageRow> ways, speeds;
    for (const std::string direction : {"12345", "12346"}) {
        ways.push_back({{"PUTGL_ID", direction}, {"NHAPR", direction}, {"NPUT", "1"}, {"H_PUT_TYPE", "Главный"}});
        speeds.push_back(
            {{"PUTGL_ID", direction}, {"KMN", "101"}, {"MN", "0"}, {"KMK", "102"}, {"MK", "0"}, {"VPASS", "80"}});
    }
    package_.Write("kvlp/kv_putgl.xml", implibtest::RowsetXml(ways));
    package_.Write("kvlp/kv_vus.xml", implibtest::RowsetXml(speeds));
    const auto other = OtherConnection();
    VIBTransaction held = other->StartTransaction();
    const auto taken =
        LockDirectionsInTransaction(other, held, {L"12345"}, {L"импорт пакета ЕКАСУИ bpd_17_1.zip", VDirectionsHeld::ToTheEnd}, 1s);
    ASSERT_TRUE(taken.empty()) << WStringToUTF8(taken.begin()->second.Sentence());
    db_->Commit(*ui_);
    const auto [output, status] =
        RunCommand(std::string("'") + TRELVIK_EKASUI_IMPORT + "' --kvlp-tables --wait 1 '" + db_->GetServer() + ":" +
                   db_->GetDatabasePath() + "' '" + package_.File("kvlp") + "' 2>&1");
    *ui_ = db_->StartTransaction();
    other->Rollback(held);
    other->Disconnect();
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("Путь 12345 - 1 не загружен: направление 12345 дольше 1 с загружает импорт пакета ЕКАСУИ "
                          "bpd_17_1.zip пользователя "),
              std::string::npos)
        << output;
    EXPECT_EQ(Rows(L"select d.code from APR_SPEED s join APR_SPEED_PERIOD p on p.id = s.apr_speed_period_id join "
                   L"ADM_WAY w on w.id = p.adm_way_id join ADM_DIRECTION d on d.id = w.adm_direction_id"),
              (Table{{L"12346"}}));
}

// Two passport CSV imports of one way, one by the window and one by the tool,
// each naming the way under a PCH of another road: the clerk has given the
// way's section to ПЧ-8 of road 58 in the window, unsaved, and imports a
// file of ПЧ-8; the tool imports a file of ПЧ-7 of road 17, as the saved
// section reads. The tool waits for the direction the window holds, loads
// nothing and names the window's import; once the clerk cancelled, it loads,
// and the way has one current period.
TEST_F(EKASUIImportTool, TwoPassportCsvImportsOfOneDirectionUnderTwoRoadsKeepApart) {
    // On the server, which the tool and the window share.
    UseFreshDatabase("localhost", "server.fdb");
    AddSectionOfPch7();
    Exec(L"insert into ADM_ROAD(code, name) values('58', 'Южно-Уральская')");
    Exec(L"insert into ADM_DISTANTION(adm_road_id, code, name) values((select id from ADM_ROAD where code = '58'), "
         L"'8', 'ПЧ-8')");
    db_->Commit(*ui_);
    *ui_ = db_->StartTransaction();
    db_->ExecuteImmediate(*ui_, L"update TPL_DIST_SECTION set adm_distantion_id = (select id from ADM_DISTANTION "
                                L"where code = '8')");
    const auto speeds = [&](const std::string& name, const std::string& pch, const std::string& km) {
        return package_.Write(name, "Установленные по приказу начальника дороги скорости движения\nПЧ-" + pch +
                                        "\nНаправление: Москва - Петушки (12345);Путь 1\nx;1;" + km + ";200;" + km +
                                        ";900;60;60;120;90;80;x\n");
    };
    const std::string window = speeds("окно.csv", "8", "101"), tool = speeds("программа.csv", "7", "105");
    ImportPassportCSV(db_, ui_, {UTF8ToWString(window)}, VDirectionsHeld::UntilSaved);
    ASSERT_EQ(implibtest::TextRows(*db_, *ui_, L"select start_km from APR_SPEED"), (Table{{L"101"}}));
    const std::string command = std::string("'") + TRELVIK_EKASUI_IMPORT + "' --passport-csv --wait 2 '" +
                                db_->GetServer() + ":" + db_->GetDatabasePath() + "' '" + tool + "' 2>&1";
    {
        const auto [output, status] = RunCommand(command);
        EXPECT_EQ(status, 0) << output;
        EXPECT_NE(output.find("Направление 12345 не загружено: его дольше 2 с держит импорт паспортных данных КВЛП "
                              "(CSV) пользователя "),
                  std::string::npos)
            << output;
        EXPECT_NE(output.find(", загруженный в окне программы и не сохранённый; повторите импорт, когда тот "
                              "сохранят или отменят."),
                  std::string::npos)
            << output;
    }
    db_->Rollback(*ui_);
    EXPECT_EQ(Value(L"select count(*) from APR_SPEED"), L"0") << "the tool loaded nothing while the window held it";
    {
        const auto [output, status] = RunCommand(command);
        EXPECT_EQ(status, 0) << output;
        EXPECT_EQ(output.find("не загружено"), std::string::npos) << output;
    }
    EXPECT_EQ(Rows(L"select start_km from APR_SPEED"), (Table{{L"105"}}));
    EXPECT_EQ(Value(L"select count(*) from APR_SPEED_PERIOD"), L"1") << "one current period";
    *ui_ = db_->StartTransaction();
}

// The KVL-P table conversion by the tool of a way whose direction is not yet
// in the database, while the window holds that direction unsaved (a passport
// CSV file that names it, or the window's own conversion of the way): the
// tool waits, then tells the way left out in Russian, never in the server's
// words, and makes no direction; once the clerk cancelled, it loads the way.
TEST_F(EKASUIImportTool, TheKvlpTableConversionOfANewDirectionWaitsForTheWindowsImportOfIt) {
    std::filesystem::create_directories(package_.File("kvlp"));
    package_.Write("kvlp/kv_putgl.xml", implibtest::RowsetXml({{{"PUTGL_ID", "1"},
                                                                {"NHAPR", "24810"},
                                                                {"NPUT", "1"},
                                                                {"NAME", "Москва - Тверь"},
                                                                {"H_PUT_TYPE", "Главный"}}}));
    package_.Write("kvlp/kv_vus.xml", implibtest::RowsetXml({{{"PUTGL_ID", "1"},
                                                              {"KMN", "101"},
                                                              {"MN", "0"},
                                                              {"KMK", "102"},
                                                              {"MK", "0"},
                                                              {"VPASS", "80"}}}));
    const std::string csv = package_.Write(
        "скорости.csv", "Установленные по приказу начальника дороги скорости движения\nПЧ-7\nНаправление: Москва - "
                        "Тверь (24810);Путь 1\nx;1;101;200;101;900;60;60;120;90;80;x\n");
    const struct {
        const char* name;
        const char* file;
        std::function<void()> hold;
        std::string holder;
    } cases[] = {
        {"a passport CSV file", "csv", [&] { ImportPassportCSV(db_, ui_, {UTF8ToWString(csv)}, VDirectionsHeld::UntilSaved); },
         "импорт паспортных данных КВЛП (CSV)"},
        {"the window's conversion", "conversion",
         [&] {
             VKVLPConvertContext context(db_, ui_, UTF8ToWString(package_.File("kvlp")));
             ASSERT_TRUE(context.ReadMainWays());
             context.m_chosenWay = kKVLPAllWays;
             context.m_kinds.fill(false);
             context.m_kinds[3] = true;
             KVLP_ConvertTables(context);
             ASSERT_EQ(implibtest::TextRows(*db_, *ui_, L"select count(*) from ADM_DIRECTION where code = '24810'"),
                       (Table{{L"1"}}));
         },
         "импорт таблиц КВЛ-П в ЗЕМТ-7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A database of the case's own, with no direction.
        UseFreshDatabase("localhost", std::string(c.file) + ".fdb");
        const std::string command = std::string("'") + TRELVIK_EKASUI_IMPORT + "' --kvlp-tables --wait 1 '" +
                                    db_->GetServer() + ":" + db_->GetDatabasePath() + "' '" + package_.File("kvlp") +
                                    "' 2>&1";
        c.hold();
        {
            const auto [output, status] = RunCommand(command);
            EXPECT_EQ(status, 0) << output;
            EXPECT_NE(output.find("Путь 24810 - 1 не загружен: направление 24810 дольше 1 с держит " + c.holder +
                                  " пользователя "),
                      std::string::npos)
                << output;
            for (const char* english : {"violation", "deadlock", "conflict", "update"})
                EXPECT_EQ(output.find(english), std::string::npos) << output;
        }
        db_->Rollback(*ui_);
        *ui_ = db_->StartTransaction();
        EXPECT_EQ(Value(L"select count(*) from ADM_DIRECTION"), L"0") << "no direction made by the waiting tool";
        db_->Commit(*ui_);
        {
            const auto [output, status] = RunCommand(command);
            EXPECT_EQ(status, 0) << output;
            EXPECT_EQ(output.find("не загружен"), std::string::npos) << output;
        }
        *ui_ = db_->StartTransaction();
        EXPECT_EQ(Value(L"select count(*) from APR_SPEED"), L"1");
    }
}

TEST_F(EKASUIImportTool, ImportsAZipPackageThroughTheUnpacking) {
    Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
    const std::vector<std::pair<std::string, std::string>> files = {
        {"UP.xml", implibtest::PackageFileXml("UP", {{{"UP_NOM", "1001"}, {"NAME", "Москва - Тверь"},
                                                      {"TYPE", "Направление"}, {"SITEID", "17"}}})},
        {"WAY.xml", implibtest::PackageFileXml("WAY", {{{"UP_NOM", "1001"}, {"NOM", "1"}}})},
        {"KM.xml", implibtest::PackageFileXml("KM", {{{"KMID", "1"}, {"SITEID", "17"}, {"UP_NOM", "1001"},
                                                      {"PUT_NOM", "1"}, {"KM", "5"}, {"LENGTH", "900"},
                                                      {"BEGIN_M", "0"}, {"END_M", "900"}, {"ROWSTAMP", "1"}}})},
    };
    const std::string archive = package_.File("bpd_17_test.zip");
    testing_support::MakeZipArchive(archive, files);
    if (HasFatalFailure()) return;

    // The tool attaches the database itself.
    db_->Commit(*ui_);
    db_->Disconnect();
    const std::string command = std::string("'") + TRELVIK_EKASUI_IMPORT + "' --yes '" + db_->GetDatabasePath() +
                                "' '" + archive + "' 2>&1";
    const auto [output, status] = RunCommand(command);
    EXPECT_EQ(status, 0) << output;
    db_->Attach(true);
    *ui_ = db_->StartTransaction();
    EXPECT_EQ(Value(L"select count(*) from TPL_NST_KM where km = 5 and len = 900"), L"1");
    EXPECT_EQ(Value(L"select count(*) from SRV_REPORT where description like 'Импортировано:%'"), L"1");
    const std::string ekasui = WStringToString(VFolders::Instance().GetEkasuiFolder().GetFullPath());
    EXPECT_TRUE(std::filesystem::is_empty(ekasui)) << "emptied after the import";

    // An archive that does not unpack imports nothing.
    db_->Commit(*ui_);
    db_->Disconnect();
    testing_support::WriteBytes(archive, "not an archive");
    const auto [failedOutput, failedStatus] = RunCommand(command);
    EXPECT_NE(failedStatus, 0) << failedOutput;
    EXPECT_NE(failedOutput.find("the archive was not unpacked"), std::string::npos) << failedOutput;
    db_->Attach(true);
    *ui_ = db_->StartTransaction();
}

class KVLPImportTool : public WithTwins<implibtest::KvlpImportTest> {
protected:
    // Direction 1001 and its way 1.
    void WriteWay() {
        WriteTable("UP", {{{"up_nom", "1001"}, {"type", "Направление"}, {"name", "Москва - Тверь"}}});
        WriteTable("WAY", {{{"up_nom", "1001"}, {"nom", "1"}}});
    }
    // The crosstie type of way 1 from km 100 to `end`.
    static PackageRow Crossties(const std::string& end, const std::string& type) {
        return {{"up_nom", "1001"}, {"put_nom", "1"}, {"begin_km", "100"}, {"begin_m", "0"},
                {"end_km", end},    {"end_m", "0"},   {"type", type}};
    }
    const std::wstring crossties_ = L"select start_km, end_km, enu_crosstie_type_id from APR_CROSSTIE";
};

// A KVL-P package written with Й and Ё decomposed stores and reports exactly
// what its twin written composed does.
TEST_F(KVLPImportTool, AnNfdPackageStoresWhatItsNfcTwinStores) {
    // The directions, the ways and the administrative structure.
    const auto [composed, decomposed] = ImportTwins("--kinds 0,1,3", package_.Path(), [&](const auto& form) {
        WriteTable("UP", {{{"up_nom", "1001"}, {"type", "Направление"}, {"name", form("Йошкар-Ола - Ёлкино")}}});
        WriteTable("WAY", {{{"up_nom", "1001"}, {"nom", "1"}}});
        WriteTable("PODR", {{{"type", "ПЧ"}, {"num", "3"}, {"climate", "1"}, {"id", "3"},
                             {"chief_name", form(LongChiefName())}}});
        WriteTable("PODRGR", {{{"up_nom", "1001"}, {"type", "ПЧ"}, {"put_nom", "1"}, {"begin_km", "100"},
                               {"begin_m", "0"}, {"end_km", "100"}, {"end_m", "900"}, {"id", "3"}}});
    });
    ExpectNamesStoredAndTheChiefCut(composed);
    EXPECT_EQ(decomposed, composed);
}

TEST_F(KVLPImportTool, APackageImportedAgainWithItsDataKeptStoresNoCurvePointTwice) {
    WriteTable("UP", {{{"up_nom", "1001"}, {"type", "Направление"}, {"name", "Москва - Тверь"}}});
    WriteTable("WAY", {{{"up_nom", "1001"}, {"nom", "1"}}});
    const PackageRow point = {{"up_nom", "1001"}, {"put_nom", "1"}, {"km", "3"}, {"m", "100"}};
    WriteTable("PLAN", {implibtest::Merged(point, {{"type", "0"}, {"riht", "650"}}),
                        implibtest::Merged(point, {{"type", "1"}, {"urov", "4,5"}})});
    const std::wstring stored = L"select km, m, ptype, riht, urov from APR_CRV_POINTS order by ptype";
    // The directions, the ways and the curve break points.
    const std::string options = "--kinds 0,1,16 --keep-data";

    const auto [output, status] = RunTool(options, package_.Path());
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(Summary(output).find(" • точек излома кривых: 2 из 2\n"), std::string::npos) << output;
    const Table first = Rows(stored);
    EXPECT_EQ(first, (Table{{L"3", L"100", L"0", L"650", L"NULL"}, {L"3", L"100", L"1", L"NULL", L"4.50"}}));

    const auto [again, againStatus] = RunTool(options, package_.Path());
    EXPECT_EQ(againStatus, 0) << again;
    EXPECT_NE(Summary(again).find(" • точек излома кривых: 0 из 2, уже были в базе: 2\n"), std::string::npos) << again;
    EXPECT_EQ(Rows(stored), first);
}

// With the data kept, a package that changes a stored row's values stores
// nothing beside it: the row is refused, told in the box, the report and the
// error log at its place, and the database keeps its values.
TEST_F(KVLPImportTool, AChangedValueWithTheDataKeptIsRefusedAndTheStoredValueKept) {
    WriteWay();
    const PackageRow point = {{"up_nom", "1001"}, {"put_nom", "1"}, {"km", "113"}, {"m", "100"}, {"type", "0"}};
    WriteTable("GB", {Crossties("112", "1")});
    WriteTable("PLAN", {implibtest::Merged(point, {{"riht", "650"}})});
    // The directions, the ways, the crossties and the curve break points.
    const std::string options = "--kinds 0,1,8,16 --keep-data";
    const auto [output, status] = RunTool(options, package_.Path());
    ASSERT_EQ(status, 0) << output;

    WriteTable("GB", {Crossties("112", "2")});
    WriteTable("PLAN", {implibtest::Merged(point, {{"riht", "700"}})});
    const std::string log = package_.File("again.log");
    const auto [again, againStatus] = RunTool(options + " --log '" + log + "'", package_.Path());
    EXPECT_EQ(againStatus, 0) << again;
    const std::string summary = Summary(again);
    for (const char* line : {" • типов шпал: 0 из 1, в базе другие значения: 1\n",
                             " • точек излома кривых: 0 из 1, в базе другие значения: 1\n"})
        EXPECT_NE(summary.find(line), std::string::npos) << line << again;
    EXPECT_EQ(Rows(crossties_), (Table{{L"100", L"112", L"1"}}));
    EXPECT_EQ(Rows(L"select km, m, riht from APR_CRV_POINTS"), (Table{{L"113", L"100", L"650"}}))
        << "no point beside the stored one";
    const std::string refused = ": строка не занесена: в базе данных для этого места уже записаны другие значения";
    const auto errors = ErrorLines(log);
    const auto report = Report();
    for (const std::string& text : {"GB.00.xml, путь 1 направления 1001, 100 км 0 м – 112 км 0 м" + refused,
                                    "PLAN.00.xml, путь 1 направления 1001, 113 км 100 м" + refused}) {
        EXPECT_EQ(std::count(errors.begin(), errors.end(), text), 1) << text << testing::PrintToString(errors);
        EXPECT_EQ(RowsWith(report, "E|-32766|" + text + "|").size(), 1u) << text << testing::PrintToString(report);
    }
}

// A key a package holds twice is never counted as already there, even in an
// empty database: the first row is stored; a later one with the same values
// is told as the package's own repeat, one with other values is refused.
TEST_F(KVLPImportTool, AKeyTwiceInAPackageIsStoredOnceAndToldAsThePackagesOwn) {
    const struct {
        const char* name;
        std::string end, type;
        std::string line, told;
    } cases[] = {
        {"same values", "112", "1", " • типов шпал: 1 из 2, повторяются в пакете: 1\n",
         "W|-32766|GB.00.xml, путь 1 направления 1001, 100 км 0 м – 112 км 0 м: строка повторяет уже занесённую "
         "строку пакета и ещё раз не занесена|1001 - 1|100|0|"},
        {"other values", "105", "2", " • типов шпал: 1 из 2, в базе другие значения: 1\n",
         "E|-32766|GB.00.xml, путь 1 направления 1001, 100 км 0 м – 105 км 0 м: строка не занесена: в базе данных "
         "для этого места уже записаны другие значения|1001 - 1|100|0|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FreshDatabase(std::string(c.name) + ".fdb");
        WriteWay();
        WriteTable("GB", {Crossties("112", "1"), Crossties(c.end, c.type)});
        const auto [output, status] = RunTool("--kinds 0,1,8", package_.Path());
        EXPECT_EQ(status, 0) << output;
        EXPECT_NE(Summary(output).find(c.line), std::string::npos) << output;
        EXPECT_EQ(output.find("уже были в базе"), std::string::npos) << output;
        EXPECT_EQ(Rows(crossties_), (Table{{L"100", L"112", L"1"}}));
        EXPECT_EQ(RowsWith(Report(), "|-32766|"), std::vector<std::string>{c.told});
    }
}

// The tool's exit status says whether what it was given was loaded: 0 for a
// package loaded, rows of it refused or not; 1, the reason printed in
// Russian, for a package refused whole, an import stopped before its last
// kind, a folder without main ways to convert and a structure load that
// changed nothing; 2, with a usage that says so, for an option it does not
// take.
TEST_F(KVLPImportTool, TheExitStatusSaysWhetherWhatWasGivenWasLoaded) {
    // A folder of its own in the test's folder.
    const auto empty = [&](const std::string& folder) {
        std::filesystem::create_directories(package_.File(folder));
        return package_.File(folder);
    };
    // An EKASUI package of direction 1001 in a folder of its own, of the road.
    const auto ekasui = [&](const std::string& folder, const std::string& road) {
        empty(folder);
        const PackageRow site = {{"SITEID", road}, {"ROWSTAMP", "1"}};
        package_.Write(folder + "/UP.xml",
                       implibtest::PackageFileXml("UP", {implibtest::Merged(site, {{"UP_NOM", "1001"},
                                                                                   {"NAME", "Москва - Тверь"},
                                                                                   {"TYPE", "Направление"}})}));
        package_.Write(folder + "/WAY.xml",
                       implibtest::PackageFileXml(
                           "WAY", {implibtest::Merged(site, {{"WAYID", "1"}, {"UP_NOM", "1001"}, {"NOM", "1"}})}));
        return package_.File(folder);
    };
    // A KVL-P package of direction 1001 in the test's folder, of the road,
    // with a curve break point whose radius does not read.
    const auto kvlp = [&](const std::string& road) {
        implibtest::KvlpParts parts;
        parts.road = road;
        WriteTable("UP", {{{"up_nom", "1001"}, {"type", "Направление"}, {"name", "Москва - Тверь"}}}, parts);
        WriteTable("WAY", {{{"up_nom", "1001"}, {"nom", "1"}}}, parts);
        WriteTable("PLAN",
                   {{{"up_nom", "1001"}, {"put_nom", "1"}, {"type", "0"}, {"km", "3"}, {"m", "100"}, {"riht", "6x"}}},
                   parts);
        return package_.Path();
    };
    const struct {
        const char* name;
        std::string options;
        std::function<std::string()> folder;
        int status;
        std::string told;
    } cases[] = {
        {"an EKASUI package of a road to create first", "--yes", [&] { return ekasui("road99", "99"); }, 1,
         "Перед импортом этой БПД ЕКАСУИ необходимо создать дорогу с номером 99"},
        {"an EKASUI package of a road code no road may have", "--yes",
         [&] { return ekasui("roadlong", "777777777777777777777"); }, 1,
         "Код дороги пакета непригоден: Поле «код дороги»: значение «777777777777777777777» длиннее допустимого: 21 "
         "знаков при допустимых 20. Импорт БПД невозможен."},
        {"a KVL-P package stopped at its first kind", "--kinds 0,1,16", [&] { return kvlp("58"); }, 1,
         "Вид данных \"Направления\" не загружен: поточная функция импорта остановлена при попытке запуска. Импорт "
         "прерван, следующие виды данных не загружались."},
        {"a KVL-P package loaded with a row refused", "--kinds 0,1,16", [&] { return kvlp("17"); }, 0,
         " • точек излома кривых: 0 из 1, с ошибочным числом: 1\n"},
        {"a table conversion of a folder without main ways", "--kvlp-tables", [&] { return empty("tables"); }, 1,
         "В выбранной папке нет XML файлов с корректными данными.\n"},
        {"a structure load without kv_podr.xml", "--kvlp-admin 17", [&] { return empty("structure"); }, 1,
         "Не найден файл " + package_.File("structure") + "/kv_podr.xml\n"},
        {"an option the tool does not take", "--loaded", [&] { return package_.Path(); }, 2,
         "Ends with 0 when the package (the folder, the files) was loaded, rows of it refused or not; with 1 when\n"
         "  it was not loaded"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [output, status] = RunTool(c.options, c.folder());
        EXPECT_TRUE(WIFEXITED(status)) << output;
        EXPECT_EQ(WEXITSTATUS(status), c.status) << output;
        EXPECT_NE(output.find(c.told), std::string::npos) << output;
    }
    EXPECT_EQ(Rows(L"select code from ADM_ROAD"), (Table{{L"17"}})) << "no road made";
    EXPECT_EQ(Rows(L"select d.code, w.code from ADM_WAY w join ADM_DIRECTION d on d.id = w.adm_direction_id"),
              (Table{{L"1001", L"1"}}))
        << "the direction and way of the KVL-P package loaded";
}

}  // namespace
