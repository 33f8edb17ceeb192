// The database layer's care commands as a clerk's program calls them, for the
// tests that need another process: one run as another user of the machine,
// or one killed half-way.
//
//   dblib_clerk backup <database> <file>    BackupDatabaseToClient on the local server
//   dblib_clerk backup-dies <database> <file>
//                                           the same, the process killing itself
//                                           (SIGKILL) as soon as the server took
//                                           the request to write into a pipe
//   dblib_clerk backup-dies-whole <database> <file>
//                                           the same, killing every process it
//                                           started first (as a logout that ends
//                                           all of a user's processes at once)
//   dblib_clerk restore <backup> <database> [server]
//                                           RestoreDatabase on the local server, or
//                                           through the server named
//   dblib_clerk repair <database> <backup> <rebuilt>
//                                           RepairDatabase on the local server
//   dblib_clerk check <database>            ValidateDatabase on the local server,
//                                           the database shut down for it
//   dblib_clerk create <server> <path> <sql folder>
//                                           CreatePassportDatabase
//   dblib_clerk hold <path>...              records the paths (VLeftoverRecord), says
//                                           "held" and waits to be killed
//   dblib_clerk leftovers                   RemoveLeftovers
//
// Says "done" at the end of a command that went well; a failure's text and
// the exit code 1 otherwise.
//
// Where TRELVIK_CLERK_GATE names a file, a repair or check that watches what
// the server works on says "watching" as its first look at the databases in
// use is about to go out, and sends it once the file is there: the test lets
// the next step of another's work come within the watch, before that look,
// however late the server answers.
#include <dirent.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/platform.h"
#include "baselib/text.h"
#include "dblib/client/ibapi.h"
#include "dblib/dblib.h"
#include "dblib/services.h"

namespace {

// Kills the processes this one started, with SIGKILL.
void KillChildren() {
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return;
    while (const dirent* task = readdir(tasks)) {
        if (task->d_name[0] == '.') continue;
        std::ifstream children(std::string("/proc/self/task/") + task->d_name + "/children");
        for (pid_t child = 0; children >> child;) kill(child, SIGKILL);
    }
    closedir(tasks);
}

// The client library's calls, but the process dies as soon as the server
// took a request to back the database up into a file (the work folder's
// pipe), before it can have opened it; with every process it started, where
// asked.
class DieAfterPipeRequest : public VServiceCalls {
public:
    DieAfterPipeRequest(const std::string& database, bool whole) : database_(database), whole_(whole) {
        SetServiceCalls(this);
    }
    ~DieAfterPipeRequest() override { SetServiceCalls(nullptr); }

    void Start(VIBService& service, const std::string& request, std::intptr_t* status) override {
        ClientServiceCalls().Start(service, request, status);
        const std::string prefix = VServiceRequest(isc_action_svc_backup).AddText(isc_spb_dbname, database_).Bytes();
        if (request != MakeClientBackupRequest(database_).Bytes() && request.compare(0, prefix.size(), prefix) == 0) {
            if (whole_) KillChildren();
            raise(SIGKILL);
        }
    }
    void Query(VIBService& service, char item, char* answer, unsigned short size, std::intptr_t* status) override {
        ClientServiceCalls().Query(service, item, answer, size, status);
    }

private:
    std::string database_;
    bool whole_;
};

// The client library's calls, but the first look at the databases the
// server works on waits for the gate file before it goes out.
class WatchGate : public VServiceCalls {
public:
    explicit WatchGate(std::string gate) : gate_(std::move(gate)) { SetServiceCalls(this); }
    ~WatchGate() override { SetServiceCalls(nullptr); }

    void Start(VIBService& service, const std::string& request, std::intptr_t* status) override {
        ClientServiceCalls().Start(service, request, status);
    }
    void Query(VIBService& service, char item, char* answer, unsigned short size, std::intptr_t* status) override {
        if (item == char(isc_info_svc_svr_db_info) && !passed_) {
            passed_ = true;
            std::printf("watching\n");
            std::fflush(stdout);
            // The test's wait for this process bounds it; this one only ends
            // a wait that outlived it.
            for (int tries = 0; tries < 60000 && access(gate_.c_str(), F_OK) != 0; ++tries) usleep(10000);
        }
        ClientServiceCalls().Query(service, item, answer, size, status);
    }

private:
    std::string gate_;
    bool passed_ = false;
};

int Run(const std::vector<std::string>& args) {
    std::optional<WatchGate> gate;
    if (const char* file = std::getenv("TRELVIK_CLERK_GATE")) gate.emplace(file);
    if (args.size() == 3 && args[0] == "backup") {
        VIBService service;
        service.Attach(LocalServer, DefaultAdminUser, DefaultAdminPassword);
        BackupDatabaseToClient(service, args[1], args[2]);
        service.Detach();
    } else if (args.size() == 3 && (args[0] == "backup-dies" || args[0] == "backup-dies-whole")) {
        const DieAfterPipeRequest dying(args[1], args[0] == "backup-dies-whole");
        VIBService service;
        service.Attach(LocalServer, DefaultAdminUser, DefaultAdminPassword);
        BackupDatabaseToClient(service, args[1], args[2]);
        service.Detach();
    } else if ((args.size() == 3 || args.size() == 4) && args[0] == "restore") {
        VIBService service;
        service.Attach(args.size() == 4 ? args[3].c_str() : LocalServer, DefaultAdminUser, DefaultAdminPassword);
        RestoreDatabase(service, args[1], args[2]);
        service.Detach();
    } else if (args.size() == 4 && args[0] == "repair") {
        VIBService service;
        service.Attach(LocalServer, DefaultAdminUser, DefaultAdminPassword);
        RepairDatabase(service, args[1], args[2], args[3]);
        service.Detach();
    } else if (args.size() == 2 && args[0] == "check") {
        VIBService service;
        service.Attach(LocalServer, DefaultAdminUser, DefaultAdminPassword);
        std::string result;
        ValidateDatabase(service, args[1], result, false);
        service.Detach();
    } else if (args.size() == 4 && args[0] == "create") {
        VIBDatabase database;
        CreatePassportDatabase(database, args[1], args[2], args[3]);
        database.Disconnect();
    } else if (args.size() >= 2 && args[0] == "hold") {
        VLeftoverRecord record;
        for (size_t i = 1; i < args.size(); ++i) record.Add(args[i]);
        std::printf("held\n");
        std::fflush(stdout);
        for (;;) pause();
    } else if (args.size() == 1 && args[0] == "leftovers") {
        RemoveLeftovers();
    } else {
        std::printf("unknown command\n");
        return 2;
    }
    std::printf("done\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    platform::SetProgramLocale();
    try {
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const VException& e) {
        std::printf("%s\n", WStringToString(e.GetText()).c_str());
    } catch (const std::exception& e) {
        std::printf("%s\n", e.what());
    }
    return 1;
}
