#pragma once
// What the import benchmarks share: fresh copies of a template passport
// database, and the rounds that compare an import with its baseline on the
// embedded engine and on the local server.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "common/dbsupport.h"
#include "dblib/database.h"

// A copy of the template in the folder, opened as the program's own user
// (the embedded engine for an empty server).
std::shared_ptr<VIBDatabase> FreshDatabase(const std::string& source, const dbtest::ServerFolder& folder,
                                           const std::string& name, const std::string& server);
// The rows of a table, counted in a transaction of its own.
long long CountRows(VIBDatabase& database, const char* table);

// The command line "[ROWS] [--rounds N] [--no-log-file]": ROWS below the
// minimum keep the default, 3 rounds unless said, the log kept on a file
// unless --no-log-file is given.
struct VBenchOptions {
    size_t rows;
    int rounds = 3;
    bool logFile = true;
};
VBenchOptions ReadBenchOptions(int argc, char** argv, size_t defaultRows, size_t minimumRows);

// Rows per second of one side of the comparison, on a fresh database.
using VBenchRate = std::function<double(std::shared_ptr<VIBDatabase>)>;

// For each engine (embedded, then the local server) runs `rounds` rounds;
// in each the import and the baseline run once, each on a fresh copy of the
// template, taking turns at going first. Prints every round and then one
// line "ratio <prefix>_<engine> <median of the rounds' ratios> goal >= <goal>"
// per engine. `what` names the work in the engine's heading line.
void CompareOnEngines(const std::string& prefix, const std::string& what, int rounds, const std::string& source,
                      const dbtest::ServerFolder& folder, const VBenchRate& import, const VBenchRate& baseline,
                      double goal);
