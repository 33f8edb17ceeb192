#pragma once
// What the import benchmarks share: their options, a work folder that keeps
// the program's log, a template passport database made by the creation
// scripts, and the rounds that set an import against plain prepared inserts
// on the embedded engine and on the local server.
//
// Options: ROWS (at least 2, default 200000 unless the program says), --rounds N (default 3) and
// --no-log-file (the log stays off a file).
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/dbsupport.h"
#include "common/test_support.h"
#include "dblib/dblib.h"
#include "implib/common/importprompt.h"

// Answers every question with its default button; prints errors, drops the rest.
class VDefaultAnswers : public VImportPrompt {
public:
    void ShowError(const std::wstring& text) override;
    void ShowInformation(const std::wstring&, const std::wstring&) override {}
    bool Ask(const std::wstring&, const std::wstring&, bool yesIsDefault) override { return yesIsDefault; }
};

double Seconds(std::chrono::steady_clock::duration duration);
// A database file connected: on the server named, or on the embedded engine
// for none.
std::shared_ptr<VIBDatabase> OpenBenchDatabase(const std::string& path, const std::string& server);
// The rows of a table, in a transaction of its own.
long long CountRows(VIBDatabase& database, const char* table);

// The ways of the generated packages: road 17, directions 1001 to 1004 of
// ten ways each, way n of direction 1001 + n / 10 with the code 1 + n % 10.
constexpr int kBenchWays = 40;
std::string BenchDirection(int way);
std::string BenchWayCode(int way);
// The road, the directions and the ways, committed.
void AddBenchWays(VIBDatabase& database);
// A current period (1970-01-01 to 9999-12-31) of each way in each period
// table, committed: per way the ids in the order of the tables.
std::vector<std::vector<int>> AddBenchPeriods(VIBDatabase& database, const std::vector<std::string>& tables);

// The workers' own time, from their start to their end, summed over a run
// (shown beside the import's whole time).
std::atomic<long long>& WorkerMicroseconds();
template <auto worker, class... Args>
void Timed(Args... args) {
    const auto start = std::chrono::steady_clock::now();
    worker(args...);
    WorkerMicroseconds() += std::chrono::duration_cast<std::chrono::microseconds>(
                                std::chrono::steady_clock::now() - start)
                                .count();
}
// The import's rate over the whole driver call, waits between the kinds
// included, as the user waits for it; prints what it stored.
double ImportedRate(size_t rows, long long stored, double driverSeconds);
// The baseline's rate: the inserts in one transaction and its commit.
double InsertedRate(VIBDatabase& database, size_t rows, const std::function<void(VIBTransaction&)>& insert);

class VImportBench {
public:
    // A rate of rows per second, measured on a fresh database.
    using VRate = std::function<double(std::shared_ptr<VIBDatabase> database)>;

    // Reads the options (ROWS below 2 keep the default), opens the log and
    // makes the template database, to which `prepare` adds what every copy
    // of it needs.
    VImportBench(int argc, char** argv, size_t defaultRows = 200000,
                 const std::function<void(VIBDatabase&)>& prepare = {});

    size_t Rows() const { return rows_; }
    int Rounds() const { return rounds_; }
    std::string WorkFile(const std::string& name) const { return work_.File(name); }
    // A fresh copy of the template under that name in the server's folder; its path.
    std::string CopyTemplate(const std::string& name) const;

    // Per engine, the rounds: each a fresh copy of the template for each
    // side, the import and the baseline taking turns at going first; then one
    // goal line "ratio NAME_ENGINE VALUE goal >= 0.7" per engine with the
    // median of the rounds' ratios.
    void Compare(const std::string& name, const VRate& import, const VRate& baseline);

private:
    size_t rows_ = 200000;
    int rounds_ = 3;
    testing_support::TempFolder work_{"trelvik-bench"};
    dbtest::ServerFolder folder_;
    std::string template_;
};
