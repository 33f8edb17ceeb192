// The two imports of EKASUI way identifiers, WAY.xml of a package and the
// identifiers CSV, at two sizes: each identifier is looked up among those the
// table holds, so a row must cost the same at ten times the rows. Each size
// runs on a fresh copy of a passport database with the ways of the largest
// size, on the local server; the goal line holds the cost of a row at the
// larger size over that at the smaller, the median of the rounds.
//
//   bench_identifier_imports [ROWS] [--rounds N] [--no-log-file]
//
// ROWS (default 30000) is the larger size, a tenth of it the smaller.
#include <algorithm>
#include <boost/filesystem.hpp>
#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "common/test_support.h"
#include "dblib/dblib.h"
#include "implib/ekasui/ekasuicodescsv.h"
#include "implib/ekasui/ekasuidriver.h"
#include "implib/ekasui/ekasuiimportcontext.h"
#include "implib/ekasui/ekasuikinds.h"
#include "implib/ekasui/ekasuiwaycodeworker.h"
#include "importbench.h"
#include "timing.h"

namespace {

constexpr int kWaysPerDirection = 1000;
constexpr double kGoal = 1.5;

std::string Direction(size_t way) { return std::to_string(2001 + way / kWaysPerDirection); }
std::string WayCode(size_t way) { return std::to_string(1 + way % kWaysPerDirection); }
std::string Identifier(size_t way) { return "EK-" + std::to_string(100000 + way); }

// Road 17 and `ways` ways, committed.
void AddWays(VIBDatabase& database, size_t ways) {
    auto shared = BorrowedDatabase(database);
    VIBTransaction t = database.StartTransaction();
    {
        VIBSqlStatement road(shared, t, "insert into ADM_ROAD(code, name) values(?, ?)");
        road.SetAll(L"17", L"Московская");
        road.Execute();
        VIBSqlStatement direction(shared, t, "insert into ADM_DIRECTION(code, name, enu_dir_type_id) values(?, ?, 0)");
        VIBSqlStatement way(shared, t,
                            "insert into ADM_WAY(code, adm_direction_id) values(?, (select id from ADM_DIRECTION "
                            "where code = ?))");
        for (size_t w = 0; w < ways; ++w) {
            if (w % kWaysPerDirection == 0) {
                direction.SetAll(Direction(w), L"Направление");
                direction.Execute();
            }
            way.SetAll(WayCode(w), Direction(w));
            way.Execute();
        }
    }
    database.Commit(t);
}

// A package of UP.xml and WAY.xml giving each of the first `rows` ways its identifier.
void WritePackage(const std::string& folder, size_t rows) {
    boost::filesystem::create_directories(folder);
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    std::string up = head + "<UP_result VersionDate=\"2024-03-01 10:00\">\n";
    for (size_t w = 0; w < rows; w += kWaysPerDirection)
        up += "<up UP_NOM=\"" + Direction(w) + "\" NAME=\"Направление\" TYPE=\"Направление\" SITEID=\"17\"/>\n";
    testing_support::WriteBytes(folder + "/UP.xml", up + "</UP_result>\n");
    std::string way = head + "<WAY_result VersionDate=\"2024-03-01 10:00\">\n";
    for (size_t w = 0; w < rows; ++w)
        way += "<way SITEID=\"17\" WAYID=\"" + std::to_string(w + 1) + "\" UP_NOM=\"" + Direction(w) + "\" NOM=\"" +
               WayCode(w) + "\" ASSETNUM=\"" + Identifier(w) + "\" ROWSTAMP=\"" + std::to_string(w + 1) + "\"/>\n";
    testing_support::WriteBytes(folder + "/WAY.xml", way + "</WAY_result>\n");
}

void WriteCsv(const std::string& path, size_t rows) {
    std::string text = "Код дороги;Идентификатор главного пути в ЕКАСУИ;Код направления;Номер пути\n";
    for (size_t w = 0; w < rows; ++w) text += "17;" + Identifier(w) + ";" + Direction(w) + ";" + WayCode(w) + "\n";
    testing_support::WriteBytes(path, text);
}

long long Stored(VIBDatabase& database) { return CountRows(database, "ADM_EKASUI_CODE"); }

// Seconds of the worker of WAY.xml in a package import of that file alone:
// the driver's fixed waits around it would hide what a row costs.
double PackageSeconds(const std::shared_ptr<VIBDatabase>& database, const std::string& package, size_t rows) {
    auto ui = std::make_shared<VIBTransaction>(database->StartTransaction());
    VEKASUIImportContext context(database, ui, StringToWString(package), L"bpd_17_bench");
    VEKASUIKindTable kinds = EKASUIKinds();
    for (size_t kind = 0; kind < kinds.size(); ++kind) {
        const bool identifiers = std::wstring(kinds[kind].title) == L"Идентификаторы путей ЕКАСУИ";
        context.m_dataKinds[kind] = identifiers;
        if (identifiers) kinds[kind].steps[0].worker = Timed<ImportEkasuiCode, VEKASUIImportContext*>;
    }
    VDefaultAnswers prompt;
    WorkerMicroseconds() = 0;
    const auto start = std::chrono::steady_clock::now();
    ImportEKASUIPackage(context, prompt, kinds);
    const double total = Seconds(std::chrono::steady_clock::now() - start);
    database->Commit(*ui);
    const double seconds = double(WorkerMicroseconds().load()) / 1e6;
    std::cout << "  WAY.xml: " << Stored(*database) << " of " << rows << " rows stored by the worker in " << seconds
              << " s (the import " << total << " s)\n";
    return seconds;
}

double CsvSeconds(const std::shared_ptr<VIBDatabase>& database, const std::string& path, size_t rows) {
    auto ui = std::make_shared<VIBTransaction>(database->StartTransaction());
    const auto start = std::chrono::steady_clock::now();
    ImportEKASUICodesCSV(database, ui, UTF8ToWString(path));
    database->Commit(*ui);
    const double seconds = Seconds(std::chrono::steady_clock::now() - start);
    std::cout << "  CSV: " << Stored(*database) << " of " << rows << " rows stored in " << seconds << " s\n";
    return seconds;
}

}  // namespace

int main(int argc, char** argv) try {
    size_t ways = 30000;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--rounds")
            ++i;
        else if (argv[i][0] != '-' && std::stoll(argv[i]) >= 20)
            ways = size_t(std::stoll(argv[i]));
    VImportBench bench(argc, argv, ways, [ways](VIBDatabase& database) { AddWays(database, ways); });
    const size_t sizes[] = {bench.Rows() / 10, bench.Rows()};
    const struct {
        const char* name;
        double (*seconds)(const std::shared_ptr<VIBDatabase>&, const std::string&, size_t);
        void (*write)(const std::string&, size_t);
    } imports[] = {{"way_xml", PackageSeconds, WritePackage}, {"codes_csv", CsvSeconds, WriteCsv}};
    for (const auto& import : imports) {
        std::vector<double> ratios;
        for (int round = 0; round < bench.Rounds(); ++round) {
            double perRow[2] = {};
            for (int turn = 0; turn < 2; ++turn) {
                // The sizes take turns at going first.
                const size_t size = (turn + round) % 2;
                const size_t rows = sizes[size];
                const std::string input = bench.WorkFile(std::string(import.name) + std::to_string(rows) +
                                                         (import.write == WriteCsv ? ".csv" : ""));
                if (!boost::filesystem::exists(input)) import.write(input, rows);
                const std::string copy = bench.CopyTemplate(std::string(import.name) + ".fdb");
                {
                    const auto database = OpenBenchDatabase(copy, "localhost");
                    perRow[size] = import.seconds(database, input, rows) / double(rows);
                }
                boost::filesystem::remove(copy);
            }
            std::cout << import.name << " round " << round + 1 << ": " << perRow[0] * 1e6 << " us a row at "
                      << sizes[0] << " rows, " << perRow[1] * 1e6 << " us at " << sizes[1] << "\n";
            ratios.push_back(perRow[1] / perRow[0]);
        }
        std::sort(ratios.begin(), ratios.end());
        Ratio((std::string(import.name) + "_row_cost_" + std::to_string(sizes[1]) + "_over_" +
               std::to_string(sizes[0]))
                  .c_str(),
              ratios[ratios.size() / 2], "<=", kGoal);
    }
    return 0;
} catch (const VException& e) {
    std::cerr << WStringToUTF8(e.GetFullText()) << "\n";
    return 1;
}
