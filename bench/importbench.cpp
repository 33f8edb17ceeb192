/*
 * Supplies what the import benchmarks have in common: a prepared template database, its ways and
 * periods, the timing of both sides and their comparison. The VImportBench constructor builds the
 * template once; Compare then opens a new copy for each turn and passes it to a callback. Such
 * callbacks can get their rates from ImportedRate and InsertedRate. WorkerMicroseconds is state
 * shared by the whole process, so it has to be zeroed before each import whose worker time is to
 * be reported.
 */
#include "importbench.h"

#include <sys/stat.h>

#include <algorithm>
#include <boost/filesystem.hpp>
#include <iostream>
#include <vector>

#include "baselib/log.h"
#include "baselib/text.h"
#include "dblib/dblib.h"
#include "dblib/services.h"
#include "timing.h"

namespace {

// The import is expected to reach at least 70% of the baseline's rows per second.
constexpr double kGoal = 0.7;

}  // namespace

// An empty server name selects the embedded engine, and only there is a failed Open followed by an
// Attach. The caller gets the object whether or not it is connected.
std::shared_ptr<VIBDatabase> OpenBenchDatabase(const std::string& path, const std::string& server) {
    auto database = std::make_shared<VIBDatabase>();
    database->Open(server.c_str(), path.c_str(), ProgramUser, ProgramPassword, server.empty());
    if (!database->IsConnected() && server.empty()) database->Attach(false);
    return database;
}

// Errors go to the console, so a run needs nobody to answer a dialog.
void VDefaultAnswers::ShowError(const std::wstring& text) { std::cerr << "error: " << WStringToUTF8(text) << "\n"; }

double Seconds(std::chrono::steady_clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

// The count runs in a new transaction, so it sees only what the import has already committed. The
// table name is joined into the SQL text and must be a plain identifier.
long long CountRows(VIBDatabase& database, const char* table) {
    VIBTransaction t = database.StartTransaction();
    const std::wstring value = QueryValue(BorrowedDatabase(database), t,
                                          std::string("select count(*) from ") + table);
    database.Commit(t);
    return std::stoll(value);
}

// Ten consecutive ways share a direction: way 37 lies in direction 1004 and has code 8. A way's
// code repeats in other directions, so only the pair identifies it.
std::string BenchDirection(int way) { return std::to_string(1001 + way / 10); }
std::string BenchWayCode(int way) { return std::to_string(1 + way % 10); }

void AddBenchWays(VIBDatabase& database) {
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
        // Each tenth way first inserts its direction, because the insert of a way looks the
        // direction's id up by code and needs it to be there already.
        for (int w = 0; w < kBenchWays; ++w) {
            if (w % 10 == 0) {
                direction.SetAll(BenchDirection(w), L"Направление");
                direction.Execute();
            }
            way.SetAll(BenchWayCode(w), BenchDirection(w));
            way.Execute();
        }
    }
    database.Commit(t);
}

// Gives every way one open-ended period in each table. The result is indexed by way and then by
// the table's place in `tables`, so periods[3][1] is the period of way 3 in the second table. The
// ways must have been committed by AddBenchWays before, as the insert finds them by direction and
// way code.
std::vector<std::vector<int>> AddBenchPeriods(VIBDatabase& database, const std::vector<std::string>& tables) {
    auto shared = BorrowedDatabase(database);
    VIBTransaction t = database.StartTransaction();
    std::vector<std::vector<int>> periods(kBenchWays);
    for (const std::string& table : tables) {
        VIBSqlStatement period(shared, t,
                               "insert into " + table +
                                   "(adm_way_id, start_date, end_date) values((select w.id from ADM_WAY w join "
                                   "ADM_DIRECTION d on d.id = w.adm_direction_id where d.code = ? and w.code = ?), "
                                   "'1970-01-01', '9999-12-31') returning id");
        for (int w = 0; w < kBenchWays; ++w) {
            period.SetAll(BenchDirection(w), BenchWayCode(w));
            period.Execute();
            // The new id comes back as a row of the insert's "returning" clause, so it has to be
            // fetched before it can be read.
            period.Fetch();
            periods[size_t(w)].push_back(period.GetInt32(0));
        }
    }
    database.Commit(t);
    return periods;
}

// A static inside the function is initialised on first use, whichever source file asks first. It
// is atomic so that workers on several threads can add to it.
std::atomic<long long>& WorkerMicroseconds() {
    static std::atomic<long long> microseconds{0};
    return microseconds;
}

// The rate is based on the driver's whole time, not on the workers' share, which is only printed.
// A shortfall in stored rows adds a line of output and leaves the rate as it is.
double ImportedRate(size_t rows, long long stored, double driverSeconds) {
    const double workers = double(WorkerMicroseconds().load()) / 1e6;
    std::cout << "  import:   " << stored << " of " << rows << " rows stored in " << driverSeconds
              << " s (workers " << workers << " s)\n";
    if (stored != (long long)rows) std::cout << "  the import did not store every row\n";
    return double(rows) / driverSeconds;
}

// Starting the transaction and committing it are both inside the measured time, so the baseline
// pays for making its rows durable. The callback only inserts and leaves the commit to this
// function.
double InsertedRate(VIBDatabase& database, size_t rows, const std::function<void(VIBTransaction&)>& insert) {
    const auto start = std::chrono::steady_clock::now();
    VIBTransaction t = database.StartTransaction();
    insert(t);
    database.Commit(t);
    const double seconds = Seconds(std::chrono::steady_clock::now() - start);
    std::cout << "  baseline: " << rows << " rows in " << seconds << " s\n";
    return double(rows) / seconds;
}

// Row counts below 2 are ignored and the default stays. The process is prepared before the log is
// opened and the database created. `prepare` may be empty; otherwise it must commit its changes,
// since all later copies are taken from this one file.
VImportBench::VImportBench(int argc, char** argv, size_t defaultRows,
                           const std::function<void(VIBDatabase&)>& prepare)
    : rows_(defaultRows) {
    bool logFile = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--no-log-file")
            logFile = false;
        else if (arg == "--rounds" && i + 1 < argc)
            rounds_ = std::max(1, std::stoi(argv[++i]));
        else if (std::stoll(arg) >= 2)
            rows_ = size_t(std::stoll(arg));
    }
    testing_support::PrepareTestProcess();
    if (logFile) GetLog().Open(StringToWString(work_.File("bench.log")), 4);
    template_ = folder_.File("template.fdb");
    std::cout << "creating the passport database...\n";
    auto database = dbtest::CreatePassportDatabase("", template_);
    if (prepare) prepare(*database);
    // Disconnecting before any copy is made means the file is copied as a finished database and
    // not while this connection has it open.
    database->Disconnect();
}

// An earlier copy of the same name is overwritten. The wide file mode lets a server running under
// another account open the copy for writing.
std::string VImportBench::CopyTemplate(const std::string& name) const {
    const std::string path = folder_.File(name);
    boost::filesystem::copy_file(template_, path, boost::filesystem::copy_options::overwrite_existing);
    chmod(path.c_str(), 0666);
    return path;
}

// Both sides start from identical data in every turn, so rows stored by one turn can't slow or
// block the next. The medians are held back until both engines are done, which puts the goal lines
// together at the end.
void VImportBench::Compare(const std::string& name, const VRate& import, const VRate& baseline) {
    struct Engine {
        const char* name;
        const char* server;
    } engines[] = {{"embedded", ""}, {"server", "localhost"}};
    std::vector<std::pair<std::string, double>> medians;
    for (const Engine& engine : engines) {
        std::cout << engine.name << ": " << rows_ << " rows\n";
        std::vector<double> ratios;
        for (int round = 0; round < rounds_; ++round) {
            double imported = 0, inserted = 0;
            for (int turn = 0; turn < 2; ++turn) {
                // The sum's parity swaps the order each round: round 0 runs the import first,
                // round 1 the baseline.
                const bool importTurn = (turn + round) % 2 == 0;
                const std::string file = std::string(engine.name) + (importTurn ? "-import.fdb" : "-baseline.fdb");
                {
                    // The handle lives only in this block, so it is let go before the file is
                    // deleted.
                    auto database = OpenBenchDatabase(CopyTemplate(file), engine.server);
                    if (importTurn)
                        imported = import(database);
                    else
                        inserted = baseline(database);
                }
                boost::filesystem::remove(folder_.File(file));
            }
            std::cout << "  round " << round + 1 << ": import " << long(imported) << " rows/s, baseline "
                      << long(inserted) << " rows/s, ratio " << imported / inserted << "\n";
            ratios.push_back(imported / inserted);
        }
        std::sort(ratios.begin(), ratios.end());
        // After sorting, the middle ratio is taken, so one unusually slow round among three
        // doesn't decide the result. An even number of rounds takes the upper of the two middle
        // values.
        medians.emplace_back(name + "_" + engine.name, ratios[ratios.size() / 2]);
    }
    for (const auto& [goal, ratio] : medians) Ratio(goal.c_str(), ratio, ">=", kGoal);
}
