// Database care as the menus call it against the server's own tools on the
// same database in the same run: the backup to this side against
// "gbak -b -se" (the server writes its file), the restore through the
// service's input against "gbak -c -se", the check against gfix's three steps
// and the repair against "gfix -mend", a backup and a restore; gbak runs
// without its verbose output (-v), gfix with -v only as its validation. The
// program's side runs under its real progress window, as the user sees it.
// The two sides take turns at going first, round by round; the median of the
// rounds' ratios counts.
//
//   bench_databasecare [rows] [--megabytes N] [--database PATH] [--rounds N]
//                      [--steps backup,restore,check,repair]
//
// rows: filler rows (default 60000: about 13 MB); --megabytes fills until the
// database file has that size instead. --database keeps the database at PATH
// for later runs (made there when it is not there, used as it is when it
// is); otherwise it is made in a temporary folder and removed. A database of
// 1 GB takes --megabytes 1100 and fits one round of each step in minutes.
#include <wx/app.h>
#include <wx/frame.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/platform.h"
#include "baselib/text.h"
#include "common/dbsupport.h"
#include "dblib/dblib.h"
#include "dblib/services.h"
#include "timing.h"
#include "toolkit.h"
#include "uilib/database/userfilerepair.h"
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

// Filler rows as the program's menus see any table: names of several
// lengths, with Cyrillic letters.
constexpr int kFillBatch = 200000;

void FillRows(VIBDatabase& database, int from, int count) {
    VIBTransaction t = database.StartTransaction();
    database.ExecuteImmediate(
        t, L"execute block as declare i integer = " + std::to_wstring(from) + L"; begin while (i < " +
               std::to_wstring(from + count) +
               L") do begin insert into BENCH_FILL values (:i, 'Кривая на перегоне ' || :i || ' ' || "
               L"lpad('', mod(:i, 80), 'ж'), 100 + :i / 1000, mod(:i, 1000) + 0.25); i = i + 1; end end");
    database.Commit(t);
}

long long FileBytes(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : 0;
}

// Fills the table with the rows, or in batches until the file has the size.
int Fill(VIBDatabase& database, const std::string& path, int rows, long long megabytes) {
    VIBTransaction t = database.StartTransaction();
    database.ExecuteImmediate(t, "create table BENCH_FILL (ID integer not null primary key, NAME varchar(120), "
                                 "KM integer, M numeric(9,2))");
    database.Commit(t);
    if (megabytes <= 0) {
        FillRows(database, 0, rows);
        return rows;
    }
    int filled = 0;
    while (FileBytes(path) < megabytes * 1048576) {
        FillRows(database, filled, kFillBatch);
        filled += kFillBatch;
    }
    return filled;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One comparison: the program's call and the tool's, taking turns at going
// first round by round, each on fresh files named by the round.
struct Comparison {
    std::vector<double> own, tool, ratios;

    void Run(int rounds, const std::function<void(int round)>& ownWork,
             const std::function<void(int round)>& toolWork) {
        for (int round = 0; round < rounds; ++round) {
            double ownSeconds = 0, toolSeconds = 0;
            if (round % 2 == 0) {
                ownSeconds = Seconds([&] { ownWork(round); });
                toolSeconds = Seconds([&] { toolWork(round); });
            } else {
                toolSeconds = Seconds([&] { toolWork(round); });
                ownSeconds = Seconds([&] { ownWork(round); });
            }
            own.push_back(ownSeconds);
            tool.push_back(toolSeconds);
            ratios.push_back(ownSeconds / toolSeconds);
            std::printf("  round %d: program %.3f s, tool %.3f s\n", round + 1, ownSeconds, toolSeconds);
            std::fflush(stdout);
        }
    }
    void Print(const char* what, const char* tool) const {
        std::printf("%s, median of %zu rounds: program %.3f s, %s %.3f s\n", what, own.size(), Median(own), tool,
                    Median(this->tool));
    }
};

struct Options {
    int rows = 60000;
    long long megabytes = 0;
    std::string database;
    int rounds = 3;
    std::string steps = "backup,restore,check,repair";

    bool Step(const std::string& name) const { return ("," + steps + ",").find("," + name + ",") != std::string::npos; }
};

// The run's files go as soon as they are measured: a large database's
// backups would fill the disk.
void RemoveFile(const std::string& path) { std::remove(path.c_str()); }

int Run(const Options& options) {
    dbtest::ServerFolder folder;
    const bool kept = !options.database.empty();
    const std::string database = kept ? options.database : folder.File("care.fdb");
    int rows = -1;
    if (!kept || FileBytes(database) == 0) {
        auto created = dbtest::NewPassportDatabase(LocalServer, database);
        rows = Fill(*created, database, options.rows, options.megabytes);
        created->Disconnect();
    }
    const std::string server = std::string(LocalServer) + ":service_mgr";
    const auto file = [&](const char* kind, const char* side, int run) {
        return folder.File(std::string(kind) + "-" + side + "-" + std::to_string(run));
    };
    std::printf("database %.1f MB%s\n", FileBytes(database) / 1048576.0,
                rows >= 0 ? (", filler rows " + std::to_string(rows)).c_str() : ", as it was");
    std::fflush(stdout);

    VIBService service;
    service.Attach(LocalServer, DefaultAdminUser, DefaultAdminPassword);
    // The menu's backup: the server sends the backup, this side writes it.
    std::string backup;
    if (options.Step("backup") || options.Step("restore")) {
        Comparison backups;
        backups.Run(
            options.Step("backup") ? options.rounds : 1,
            [&](int run) {
                const std::string written = file("backup", "own", run);
                BackupDatabaseToClient(service, database, written);
                if (backup.empty()) backup = written;
                else RemoveFile(written);
            },
            [&](int run) {
                const std::string written = file("backup", "gbak", run);
                RunTool(Tool("gbak", {"-b", "-se", server, database, written}));
                RemoveFile(written);
            });
        std::printf("backup %.1f MB\n", FileBytes(backup) / 1048576.0);
        backups.Print("backup to this side", "gbak -b -se");
        if (options.Step("backup")) Ratio("backup_vs_gbak", Median(backups.ratios), "<=", 1.5);
    }
    if (options.Step("restore")) {
        Comparison restores;
        restores.Run(
            options.rounds,
            [&](int run) {
                const std::string restored = file("restored", "own", run) + ".fdb";
                RestoreDatabase(service, backup, restored);
                DropDatabase(LocalServer, restored, DefaultAdminUser, DefaultAdminPassword);
            },
            [&](int run) {
                const std::string restored = file("restored", "gbak", run) + ".fdb";
                RunTool(Tool("gbak", {"-c", "-se", server, backup, restored}));
                DropDatabase(LocalServer, restored, DefaultAdminUser, DefaultAdminPassword);
            });
        restores.Print("restore", "gbak -c -se");
        Ratio("restore_vs_gbak", Median(restores.ratios), "<=", 1.5);
    }
    if (!backup.empty()) RemoveFile(backup);
    // The check as the menu runs it: the database shut down, validated and
    // brought back; gfix takes the same three steps.
    const std::string target = std::string(LocalServer) + ":" + database;
    if (options.Step("check")) {
        Comparison checks;
        checks.Run(
            options.rounds,
            [&](int) {
                std::string result;
                ValidateDatabase(service, database, result, false);
            },
            [&](int) {
                RunTool(Tool("gfix", {"-shut", "single", "-force", "0", target}));
                RunTool(Tool("gfix", {"-v", "-full", target}));
                RunTool(Tool("gfix", {"-online", target}));
            });
        checks.Print("check", "gfix");
        Ratio("check_vs_gfix", Median(checks.ratios), "<=", 1.5);
    }
    // The repair as the menu runs it: mended where it lies, its backup
    // written to this side and sent back as the rebuild's input, the rebuilt
    // file copied to this side; the tools take the same steps.
    if (options.Step("repair")) {
        Comparison repairs;
        repairs.Run(
            options.rounds,
            [&](int run) {
                const std::string temporary = file("repair", "own", run) + ".fbk";
                const std::string repaired = file("repaired", "own", run) + ".fdb";
                RepairUserDatabase(service, StringToWString(database), StringToWString(temporary),
                                   StringToWString(repaired));
                RemoveFile(temporary);
                DropDatabase(LocalServer, repaired, DefaultAdminUser, DefaultAdminPassword);
            },
            [&](int run) {
                const std::string temporary = file("repair", "gbak", run) + ".fbk";
                const std::string repaired = file("repaired", "gbak", run) + ".fdb";
                RunTool(Tool("gfix", {"-mend", "-full", "-ignore", target}));
                RunTool(Tool("gbak", {"-b", "-g", "-ig", "-se", server, database, temporary}));
                RunTool(Tool("gbak", {"-c", "-se", server, temporary, repaired}));
                RemoveFile(temporary);
                DropDatabase(LocalServer, repaired, DefaultAdminUser, DefaultAdminPassword);
            });
        repairs.Print("repair", "gfix and gbak");
        Ratio("repair_vs_tools", Median(repairs.ratios), "<=", 1.5);
    }
    service.Detach();
    return 0;
}

Options ReadOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::runtime_error(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--megabytes") options.megabytes = std::max(1LL, std::atoll(value().c_str()));
        else if (arg == "--database") options.database = value();
        else if (arg == "--rounds") options.rounds = std::max(1, std::atoi(value().c_str()));
        else if (arg == "--steps") options.steps = value();
        else if (!arg.empty() && arg[0] != '-') options.rows = std::max(1, std::atoi(arg.c_str()));
        else throw std::runtime_error("unknown option " + arg);
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    try {
        options = ReadOptions(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_databasecare: %s\n", e.what());
        return 2;
    }
    return RunWithToolkit("bench_databasecare", argv, [&options] {
        platform::SetProgramLocale();
        RegisterProgressWindowFactory();
        // Destroyed also when the run throws.
        const std::unique_ptr<wxFrame, void (*)(wxFrame*)> frame(
            new wxFrame(nullptr, wxID_ANY, L"bench", wxPoint(0, 0), wxSize(1200, 800)),
            [](wxFrame* window) { window->Destroy(); });
        frame->Show();
        SetProgressMainWindow(frame.get());
        return Run(options);
    });
}
