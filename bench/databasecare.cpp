// Database care through the program's own layer against the server's own
// tools on the same database in the same run: backup and restore against
// gbak, validation against gfix, each through the local server's service
// manager. The program's side runs under its real progress window, as the
// user sees it.
//
//   bench_databasecare [rows]   (filler rows, default 60000: about 13 MB)
#include <wx/app.h>
#include <wx/frame.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/platform.h"
#include "common/dbsupport.h"
#include "dblib/dblib.h"
#include "dblib/services.h"
#include "timing.h"
#include "toolkit.h"
#include "uilib/dialogs/progresswindow.h"

namespace {

// Runs a tool of the server, its output thrown away; throws when it fails.
void RunTool(const std::vector<std::string>& args) {
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        std::vector<char*> argv;
        for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(args[0] + " failed");
}

std::vector<std::string> Tool(const char* name, std::vector<std::string> args) {
    std::vector<std::string> all{name, "-user", DefaultAdminUser, "-password", DefaultAdminPassword};
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

void Fill(VIBDatabase& database, int rows) {
    VIBTransaction t = database.StartTransaction();
    database.ExecuteImmediate(t, "create table BENCH_FILL (ID integer not null primary key, NAME varchar(120), "
                                 "KM integer, M numeric(9,2))");
    database.Commit(t);
    t = database.StartTransaction();
    database.ExecuteImmediate(
        t, L"execute block as declare i integer = 0; begin while (i < " + std::to_wstring(rows) +
               L") do begin insert into BENCH_FILL values (:i, 'Кривая на перегоне ' || :i || ' ' || "
               L"lpad('', mod(:i, 80), 'ж'), 100 + :i / 1000, mod(:i, 1000) + 0.25); i = i + 1; end end");
    database.Commit(t);
}

long long FileBytes(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : 0;
}

// The best of the runs, each on fresh output files named by the run.
double BestOf(const std::function<void(int run)>& work) {
    double best = 1e9;
    for (int run = 0; run < kBenchRuns; ++run) best = std::min(best, Seconds([&] { work(run); }));
    return best;
}

// Rounds of the check against gfix.
constexpr int kCheckRounds = 7;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int Run(int rows) {
    dbtest::ServerFolder folder;
    const std::string database = folder.File("care.fdb");
    {
        auto created = dbtest::NewPassportDatabase(LocalServer, database);
        Fill(*created, rows);
        created->Disconnect();
    }
    const std::string server = std::string(LocalServer) + ":service_mgr";
    const auto file = [&](const char* kind, const char* side, int run) {
        return folder.File(std::string(kind) + "-" + side + "-" + std::to_string(run));
    };

    VIBService service;
    service.Attach(LocalServer, DefaultAdminUser, DefaultAdminPassword);
    const double ownBackup = BestOf([&](int run) { BackupDatabase(service, database, file("backup", "own", run)); });
    const double gbakBackup = BestOf([&](int run) {
        RunTool(Tool("gbak", {"-b", "-v", "-se", server, database, file("backup", "gbak", run)}));
    });
    const std::string backup = file("backup", "own", 0);
    const double ownRestore =
        BestOf([&](int run) { RestoreDatabase(service, backup, file("restored", "own", run) + ".fdb"); });
    const double gbakRestore = BestOf([&](int run) {
        RunTool(Tool("gbak", {"-c", "-v", "-se", server, backup, file("restored", "gbak", run) + ".fdb"}));
    });
    // The check as the user runs it: the database shut down, validated and
    // brought back; gfix takes the same three steps. The two take turns at
    // going first, round by round; the median of the rounds' ratios counts.
    const std::string target = std::string(LocalServer) + ":" + database;
    const auto ownCheck = [&] {
        return Seconds([&] {
            std::string result;
            ValidateDatabase(service, database, result, false);
        });
    };
    const auto gfixCheck = [&] {
        return Seconds([&] {
            RunTool(Tool("gfix", {"-shut", "single", "-force", "0", target}));
            RunTool(Tool("gfix", {"-v", "-full", target}));
            RunTool(Tool("gfix", {"-online", target}));
        });
    };
    std::vector<double> checkRatios, ownChecks, gfixChecks;
    for (int round = 0; round < kCheckRounds; ++round) {
        double own = 0, gfix = 0;
        if (round % 2 == 0) {
            own = ownCheck();
            gfix = gfixCheck();
        } else {
            gfix = gfixCheck();
            own = ownCheck();
        }
        ownChecks.push_back(own);
        gfixChecks.push_back(gfix);
        checkRatios.push_back(own / gfix);
    }
    service.Detach();

    std::printf("database %.1f MB, backup %.1f MB, filler rows %d\n", FileBytes(database) / 1048576.0,
                FileBytes(backup) / 1048576.0, rows);
    std::printf("backup: program %.3f s, gbak %.3f s\n", ownBackup, gbakBackup);
    std::printf("restore: program %.3f s, gbak %.3f s\n", ownRestore, gbakRestore);
    std::printf("check, median of %d rounds: program %.3f s, gfix %.3f s\n", kCheckRounds, Median(ownChecks),
                Median(gfixChecks));
    Ratio("backup_vs_gbak", ownBackup / gbakBackup, "<=", 1.5);
    Ratio("restore_vs_gbak", ownRestore / gbakRestore, "<=", 1.5);
    Ratio("check_vs_gfix", Median(checkRatios), "<=", 1.5);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60000;
    return RunWithToolkit("bench_databasecare", argv, [rows] {
        platform::SetProgramLocale();
        RegisterProgressWindowFactory();
        // Destroyed also when the run throws.
        const std::unique_ptr<wxFrame, void (*)(wxFrame*)> frame(
            new wxFrame(nullptr, wxID_ANY, L"bench", wxPoint(0, 0), wxSize(1200, 800)),
            [](wxFrame* window) { window->Destroy(); });
        frame->Show();
        SetProgressMainWindow(frame.get());
        return Run(rows);
    });
}
