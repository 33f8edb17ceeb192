// The KVL-P package import against plain prepared inserts. A generated
// package of speeds (VUS) and crosstie types (GB), each table in parts of
// 50,000 rows, spread over some tens of ways, is imported by the import
// driver into a fresh passport database without a window; in the same run
// the same rows go into another fresh database through one prepared insert
// per table in one transaction. Both rates are in rows per second: of the
// whole driver call with the program's own waits for the import (the
// hand-over to each worker, its polls, the maps and the index statistics
// included), of the insert loop and its commit for the baseline. Run on the
// embedded engine and on the local server, in rounds that take turns at
// going first; the goal line holds the median of the rounds' ratios.
//
// Choosing the package (the import context made on it, as the dialog makes
// it) is timed against the work choosing took before the package's
// directions were read with the import, measured in the same run: the
// default kilometre length, the WAY table's pairs and the header of every
// table's first part. The package holds UP and WAY tables of its ways for
// that; the import loads its speeds and crosstie types alone.
//
//   bench_kvlp_import [ROWS] [--rounds N] [--no-log-file]
//
// ROWS are split evenly between the two tables (the options are those of
// importbench.h).
#include <algorithm>
#include <atomic>
#include <boost/filesystem.hpp>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "baselib/text.h"
#include "dblib/dblib.h"
#include "implib/common/xmlrowtable.h"
#include "implib/kvlp/kvlppackagereader.h"
#include "implib/kvlp/kvlpdriver.h"
#include "implib/kvlp/kvlpsectionworkers.h"
#include "importbench.h"
#include "timing.h"

namespace {

constexpr size_t kPartRows = 50000;
constexpr size_t kSpeedsKind = 7;
constexpr size_t kCrosstieKind = 8;

// One stretch of a way: speeds or a crosstie type.
struct Stretch {
    int way, km, value;
};

struct Rows {
    std::vector<Stretch> speeds;
    std::vector<Stretch> crossties;
};

Rows MakeRows(size_t count) {
    Rows rows;
    const size_t speeds = count / 2;
    for (size_t i = 0; i < speeds; ++i)
        rows.speeds.push_back({int(i % kBenchWays), int(i / kBenchWays), 40 + int(i % 12) * 10});
    for (size_t i = 0; i < count - speeds; ++i)
        rows.crossties.push_back({int(i % kBenchWays), int(i / kBenchWays), 1 + int(i % 2)});
    return rows;
}

// TABLE.NN.xml in parts of kPartRows rows.
void WriteTable(const std::string& folder, const std::string& table, const std::vector<Stretch>& rows,
                const std::function<std::string(const Stretch&)>& attributes) {
    const size_t parts = std::max<size_t>(1, (rows.size() + kPartRows - 1) / kPartRows);
    std::string element = table;
    for (char& c : element) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (size_t part = 0; part < parts; ++part) {
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<objects version_bpd=\"2024.1\" dor=\"17\" "
                          "package_num=\"" +
                          std::to_string(part + 1) + "\" package_count=\"" + std::to_string(parts) + "\">\n";
        for (size_t i = part * kPartRows; i < std::min(rows.size(), (part + 1) * kPartRows); ++i) {
            const Stretch& r = rows[i];
            xml += "<" + element + " up_nom=\"" + BenchDirection(r.way) + "\" put_nom=\"" + BenchWayCode(r.way) +
                   "\" begin_km=\"" + std::to_string(r.km) + "\" begin_m=\"0\" end_km=\"" + std::to_string(r.km) +
                   "\" end_m=\"500\" " + attributes(r) + "/>\n";
        }
        char name[32];
        std::snprintf(name, sizeof(name), "%s.%02zu.xml", table.c_str(), part);
        testing_support::WriteBytes(folder + "/" + name, xml + "</objects>\n");
    }
}

// UP and WAY: the directions and ways of the stretches.
void WriteWays(const std::string& folder) {
    std::string up, way;
    for (int w = 0; w < kBenchWays; ++w) {
        if (w % 10 == 0)
            up += "<up up_nom=\"" + BenchDirection(w) + "\" type=\"Направление\" name=\"Направление " +
                  BenchDirection(w) + "\"/>\n";
        way += "<way up_nom=\"" + BenchDirection(w) + "\" nom=\"" + BenchWayCode(w) + "\"/>\n";
    }
    const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<objects version_bpd=\"2024.1\" dor=\"17\" "
                               "package_num=\"1\" package_count=\"1\">\n";
    testing_support::WriteBytes(folder + "/UP.00.xml", header + up + "</objects>\n");
    testing_support::WriteBytes(folder + "/WAY.00.xml", header + way + "</objects>\n");
}

void WritePackage(const std::string& folder, const Rows& rows) {
    WriteWays(folder);
    WriteTable(folder, "VUS", rows.speeds, [](const Stretch& r) {
        const std::string speed = std::to_string(r.value);
        return "vpass=\"" + speed + "\" vgr=\"" + speed + "\" vpor=\"40\" vsaps=\"\" vlast=\"\" vstrij=\"\" "
               "vallegro=\"\" vallegro_nk=\"\"";
    });
    WriteTable(folder, "GB", rows.crossties,
               [](const Stretch& r) { return "type=\"" + std::to_string(r.value) + "\""; });
}

double ImportRate(std::shared_ptr<VIBDatabase> database, const std::string& package, size_t rows) {
    AddBenchWays(*database);
    auto ui = std::make_shared<VIBTransaction>(database->StartTransaction());
    VKVLPImportContext context(database, ui, StringToWString(package));
    std::fill(context.m_dataKinds.begin(), context.m_dataKinds.end(), false);
    context.m_dataKinds[kSpeedsKind] = true;
    context.m_dataKinds[kCrosstieKind] = true;
    VKVLPKindTable kinds = KVLPKinds();
    kinds[kSpeedsKind].worker = Timed<KVLP_ImportSpeeds, VKVLPImportContext&, VKVLPWorkerCells&>;
    kinds[kCrosstieKind].worker = Timed<KVLP_ImportCrossstie, VKVLPImportContext&, VKVLPWorkerCells&>;

    VDefaultAnswers prompt;
    WorkerMicroseconds() = 0;
    const auto start = std::chrono::steady_clock::now();
    KVLP_ImportPackage(context, prompt, kinds);
    const double total = Seconds(std::chrono::steady_clock::now() - start);
    database->Commit(*ui);
    return ImportedRate(rows, CountRows(*database, "APR_SPEED") + CountRows(*database, "APR_CROSSTIE"), total);
}

double BaselineRate(std::shared_ptr<VIBDatabase> database, const Rows& rows) {
    AddBenchWays(*database);
    const std::vector<std::vector<int>> periods =
        AddBenchPeriods(*database, {"APR_SPEED_PERIOD", "APR_CROSSTIE_PERIOD"});
    return InsertedRate(*database, rows.speeds.size() + rows.crossties.size(), [&](VIBTransaction& t) {
        VIBStatement speeds(database, &t, "APR_SPEED");
        for (const char* column : {"apr_speed_period_id", "start_km", "start_m", "end_km", "end_m"})
            speeds.AddLongParam(column, VIBStatement::Input);
        for (const char* column : {"speed1", "speed2", "speed3"})
            speeds.AddLongParam(column, VIBStatement::NullableInput);
        speeds.Init();
        for (const Stretch& r : rows.speeds) {
            speeds.SetLong("apr_speed_period_id", periods[size_t(r.way)][0]);
            speeds.SetLong("start_km", r.km);
            speeds.SetLong("start_m", 0);
            speeds.SetLong("end_km", r.km);
            speeds.SetLong("end_m", 500);
            speeds.SetLong("speed1", r.value);
            speeds.SetLong("speed2", r.value);
            speeds.SetLong("speed3", 40);
            speeds.Exec();
        }
        VIBStatement crossties(database, &t, "APR_CROSSTIE");
        for (const char* column :
             {"apr_crosstie_period_id", "start_km", "start_m", "end_km", "end_m", "enu_crosstie_type_id"})
            crossties.AddLongParam(column, VIBStatement::Input);
        crossties.Init();
        for (const Stretch& r : rows.crossties) {
            crossties.SetLong("apr_crosstie_period_id", periods[size_t(r.way)][1]);
            crossties.SetLong("start_km", r.km);
            crossties.SetLong("start_m", 0);
            crossties.SetLong("end_km", r.km);
            crossties.SetLong("end_m", 500);
            crossties.SetLong("enu_crosstie_type_id", r.value);
            crossties.Exec();
        }
    });
}

// The package chosen: the import context made on it.
void Choose(std::shared_ptr<VIBDatabase> database, const std::string& package) {
    auto ui = std::make_shared<VIBTransaction>(database->StartTransaction());
    const VKVLPImportContext context(database, ui, StringToWString(package));
    if (context.m_wayChoices.size() != size_t(kBenchWays)) std::cerr << "the way choice misses ways\n";
    database->Commit(*ui);
}

// What choosing a package did before its directions were read with the
// import: the default kilometre length, the WAY table's pairs and the
// header of every table's first part.
void ChooseAsBefore(std::shared_ptr<VIBDatabase> database, const std::string& package) {
    auto ui = std::make_shared<VIBTransaction>(database->StartTransaction());
    RunInOwnTransaction(*database, [&](VIBTransaction& transaction) {
        QueryValue(database, transaction, std::wstring(L"select default_km_length from srv_options"));
    });
    const std::wstring folder = StringToWString(package);
    size_t pairs = 0;
    VKVLPPackageReader ways(folder, L"way");
    if (ways.IsLoaded()) do
            pairs += !ways.GetField(L"up_nom").empty() && !ways.GetField(L"nom").empty();
        while (ways.Next());
    if (pairs != size_t(kBenchWays)) std::cerr << "the WAY table misses ways\n";
    for (const char* table : {"UP", "WAY", "VUS", "GB"}) {
        VXmlRowTable root;
        root.Load(StringToWString(package + "/" + table + ".00.xml"), VXmlRootChildren::None);
    }
    database->Commit(*ui);
}

// The choosing against the work it did before, taking turns, the best of
// each; and the import's read of the directions it holds, shown.
void CompareChoosing(VImportBench& bench, const std::string& package) {
    auto database = OpenBenchDatabase(bench.CopyTemplate("choose.fdb"), "");
    constexpr int kTurns = 10;
    double choose = 1e9, before = 1e9;
    for (int run = 0; run < 2 * kTurns; ++run) {
        if (run % 2 == 0)
            choose = std::min(choose, Seconds([&] { Choose(database, package); }));
        else
            before = std::min(before, Seconds([&] { ChooseAsBefore(database, package); }));
    }
    std::cout << "choosing: " << choose * 1000 << " ms, the work before: " << before * 1000 << " ms\n";
    auto ui = std::make_shared<VIBTransaction>(database->StartTransaction());
    VKVLPImportContext context(database, ui, StringToWString(package));
    std::fill(context.m_dataKinds.begin(), context.m_dataKinds.end(), false);
    context.m_dataKinds[kSpeedsKind] = true;
    context.m_dataKinds[kCrosstieKind] = true;
    const double directions = Best([&] { context.ReadDirectionCodes(); });
    database->Commit(*ui);
    std::cout << "the import's read of its directions: " << directions * 1000 << " ms, "
              << context.m_directionCodes.size() << " directions\n";
    Ratio("kvlp_choose", choose / before, "<=", 1.1);
}

}  // namespace

int main(int argc, char** argv) {
    VImportBench bench(argc, argv);
    const Rows rows = MakeRows(bench.Rows());
    const std::string package = bench.WorkFile("kvlp");
    boost::filesystem::create_directory(package);
    WritePackage(package, rows);
    CompareChoosing(bench, package);
    bench.Compare(
        "kvlp_import",
        [&](std::shared_ptr<VIBDatabase> database) { return ImportRate(database, package, bench.Rows()); },
        [&](std::shared_ptr<VIBDatabase> database) { return BaselineRate(database, rows); });
    return 0;
}
