/*
 * Times an import against a baseline on throwaway copies of a template database and reports their
 * ratio for each engine. CompareOnEngines drives the work: for every turn it takes a copy from
 * FreshDatabase, hands it to one of the two callbacks and deletes the file afterwards. The
 * callbacks do their own timing and return rows per second. Nothing is carried from one turn to
 * the next except the rates.
 */
#include "enginerounds.h"

#include <sys/stat.h>

#include <algorithm>
#include <boost/filesystem.hpp>
#include <cstdio>
#include <iostream>
#include <utility>
#include <vector>

#include "dblib/helperqueries.h"
#include "dblib/service.h"

// An argument that is neither known option goes through std::stoll, which throws on text that
// isn't a number; a trailing --rounds with no value ends there too. Rounds are raised to at least
// 1, because the median needs one ratio to pick.
VBenchOptions ReadBenchOptions(int argc, char** argv, size_t defaultRows, size_t minimumRows) {
    VBenchOptions options{defaultRows};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--no-log-file")
            options.logFile = false;
        else if (arg == "--rounds" && i + 1 < argc)
            options.rounds = std::max(1, std::stoi(argv[++i]));
        else if (std::stoll(arg) >= (long long)minimumRows)
            options.rows = size_t(std::stoll(arg));
    }
    return options;
}

// Overwriting lets a copy left by an interrupted run be replaced. Mode 0666 lets a server process
// under another account write the file. Only the embedded engine gets a second try through Attach;
// the result is returned without a further check of the connection.
std::shared_ptr<VIBDatabase> FreshDatabase(const std::string& source, const dbtest::ServerFolder& folder,
                                           const std::string& name, const std::string& server) {
    const std::string path = folder.File(name);
    boost::filesystem::copy_file(source, path, boost::filesystem::copy_options::overwrite_existing);
    chmod(path.c_str(), 0666);
    auto database = std::make_shared<VIBDatabase>();
    database->Open(server.c_str(), path.c_str(), ProgramUser, ProgramPassword, server.empty());
    if (!database->IsConnected() && server.empty()) database->Attach(false);
    return database;
}

long long CountRows(VIBDatabase& database, const char* table) {
    VIBTransaction t = database.StartTransaction();
    // The shared pointer has a deleter that does nothing, since the caller owns the database and
    // it must outlive this call.
    const std::wstring value = QueryValue(std::shared_ptr<VIBDatabase>(&database, [](VIBDatabase*) {}), t,
                                          std::string("select count(*) from ") + table);
    database.Commit(t);
    return std::stoll(value);
}

// A ratio above 1 means the import was faster than the baseline. The goal is only printed beside
// the median; missing it changes neither the flow nor a return value.
void CompareOnEngines(const std::string& prefix, const std::string& what, int rounds, const std::string& source,
                      const dbtest::ServerFolder& folder, const VBenchRate& import, const VBenchRate& baseline,
                      double goal) {
    struct Engine {
        const char* name;
        const char* server;
    } engines[] = {{"embedded", ""}, {"server", "localhost"}};
    std::vector<std::pair<std::string, double>> medians;
    for (const Engine& engine : engines) {
        std::cout << engine.name << ": " << what << "\n";
        std::vector<double> ratios;
        for (int round = 0; round < rounds; ++round) {
            double importRate = 0, baselineRate = 0;
            for (int turn = 0; turn < 2; ++turn) {
                // Even rounds start with the import and odd rounds with the baseline, so that warm
                // caches don't always favour the same side.
                const bool importTurn = (turn + round) % 2 == 0;
                const std::string file = std::string(engine.name) + (importTurn ? "-import.fdb" : "-baseline.fdb");
                {
                    // The inner block releases this function's hold on the database before the
                    // file is removed below.
                    auto database = FreshDatabase(source, folder, file, engine.server);
                    if (importTurn)
                        importRate = import(database);
                    else
                        baselineRate = baseline(database);
                }
                boost::filesystem::remove(folder.File(file));
            }
            std::cout << "  round " << round + 1 << ": import " << long(importRate) << " rows/s, baseline "
                      << long(baselineRate) << " rows/s, ratio " << importRate / baselineRate << "\n";
            ratios.push_back(importRate / baselineRate);
        }
        std::sort(ratios.begin(), ratios.end());
        // With 3 rounds this takes index 1, the true middle; with 4 it takes index 2, the higher
        // of the two middle ratios.
        medians.emplace_back(prefix + "_" + engine.name, ratios[ratios.size() / 2]);
    }
    for (const auto& [name, ratio] : medians) {
        char line[128];
        std::snprintf(line, sizeof(line), "ratio %s %.2f goal >= %.1f", name.c_str(), ratio, goal);
        std::cout << line << "\n";
    }
}
