// The backup to this side for every clerk: a private temporary folder, the
// server's pipe or the stream, a killed backup and a full disk; and what a
// restore refuses before the server is asked.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <grp.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <boost/filesystem.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/filepath.h"
#include "baselib/folders.h"
#include "baselib/text.h"
#include "common/childprogram.h"
#include "common/dbfixture.h"
#include "common/test_support.h"
#include "common/waits.h"
#include "dblib/client/ibapi.h"
#include "dblib/services/backup.h"
#include "dblib/services/leftovers.h"
#include "dblib/services/databaselock.h"
#include "dblib/services/serverworkfolder.h"
#include "dblib/services/serviceoutput.h"
#include "dblib/services/servicerequest.h"
#include "progressrecorder.h"
#include "svcfixture.h"

namespace backupcare_test {

namespace fs = boost::filesystem;
using testing_support::ChildProgram;
using testing_support::kClerk;
using testing_support::ReadBytes;
using testing_support::WriteBytes;
using LocalBackup = dbtest::RoutesDatabase;

// Fills the routes table with rows of long names until it holds that many.
void AddRoutes(const std::string& path, int rows) {
    auto db = dbtest::AttachDatabase("localhost", path);
    VIBTransaction t = db->StartTransaction();
    db->ExecuteImmediate(t, "alter table ROUTES alter NAME type varchar(200)");
    db->Commit(t);
    t = db->StartTransaction();
    db->ExecuteImmediate(t, L"execute block as declare i integer = 4; begin while (i <= " + std::to_wstring(rows) +
                                L") do begin insert into ROUTES values (:i, 'путь ' || :i || ' ' || lpad('', "
                                L"mod(:i, 90), 'ж')); i = i + 1; end end");
    db->Commit(t);
    db->Disconnect();
}

// The number a query of one number gives, as the administrator.
long long Number(const std::string& path, const char* query) {
    auto db = dbtest::AttachDatabase("localhost", path);
    VIBTransaction t = db->StartTransaction();
    VIBDataHandlerParameter rows;
    db->Query(t, query, rows);
    db->Commit(t);
    const long long number = rows.GetValue(0, 0).AsInt64();
    db->Disconnect();
    return number;
}

long long RouteCount(const std::string& path) { return Number(path, "select count(*) from ROUTES"); }

// The attachments of users to the database besides the one that asks.
long long OtherAttachments(const std::string& path) {
    return Number(path, "select count(*) from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> current_connection and "
                        "MON$SYSTEM_FLAG = 0");
}

// The names in the folder that end with the extension.
std::set<std::string> Named(const std::string& folder, const std::string& extension) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == extension) names.insert(entry.path().filename().string());
    return names;
}

// The records of running or killed actions in this process's home.
std::set<std::string> Records() {
    if (!fs::exists(OwnTemporaryFolderPath())) return {};
    return Named(OwnTemporaryFolderPath(), ".record");
}

// A folder of the clerk's own that nobody else may enter, as a home folder.
class ClerkFolder {
public:
    explicit ClerkFolder(const std::string& inside) : path_(inside) {
        fs::create_directories(path_);
        if (chown(path_.c_str(), kClerk, kClerk) != 0 || chmod(path_.c_str(), 0700) != 0)
            throw std::runtime_error("cannot give " + path_ + " to the clerk");
    }
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Whether the text holds a letter of the Latin alphabet: the server's own
// words, which a clerk should not meet alone.
bool HasLatinWords(const std::string& text) {
    for (size_t i = 0; i + 2 < text.size(); ++i)
        if (std::isalpha(static_cast<unsigned char>(text[i])) && std::isalpha(static_cast<unsigned char>(text[i + 1])) &&
            std::isalpha(static_cast<unsigned char>(text[i + 2])))
            return true;
    return false;
}

// A temporary folder of mode 0700, as per-user temporary folders are made,
// is no place the server can reach: the backup to this side still comes
// through the server's pipe, whole, and leaves no file behind.
TEST_F(LocalBackup, APrivateTemporaryFolderLeavesTheBackupWholeAndNothingBehind) {
    const std::string privateFolder = folder_->MakeFolder("личная");
    ASSERT_EQ(chmod(privateFolder.c_str(), 0700), 0);
    const dbtest::TemporaryFolderAt temporary(privateFolder);
    dbtest::ProgressRecorder recorder;
    const auto records = Records();
    const std::string backup = folder_->File("копия.fbk");
    BackupDatabaseToClient(service_, source_, backup);
    ASSERT_EQ(recorder.Windows().size(), 1u);
    ASSERT_FALSE(recorder.Windows()[0]->messages.empty());
    EXPECT_EQ(recorder.Windows()[0]->messages.back().rfind(L"Записано: ", 0), 0u)
        << WStringToUTF8(recorder.Windows()[0]->messages.back());
    EXPECT_TRUE(dbtest::ServerWorkFolders(privateFolder).empty());
    EXPECT_TRUE(Named(folder_->Path(), ".part").empty());
    EXPECT_EQ(Records(), records);
    EXPECT_LT(lgetxattr(backup.c_str(), "user.trelvik.leftover", nullptr, 0), 0) << "the backup keeps a mark";
    const std::string restored = folder_->File("восстановленная.fdb");
    RestoreDatabase(service_, backup, restored);
    EXPECT_EQ(dbtest::Routes(restored), dbtest::ExpectedRoutes());
}

// A file of a name as long as a name may be (255 bytes): the backup is
// written beside it under a shorter name of its own and takes its name whole.
TEST_F(LocalBackup, ABackupIntoAFileOfTheLongestNameIsWritten) {
    std::string name = "x";
    while (name.size() + 4 < 255) name += "ж";
    name += ".fbk";
    ASSERT_EQ(name.size(), 255u);
    const std::string backup = folder_->File(name);
    BackupDatabaseToClient(service_, source_, backup);
    EXPECT_EQ(GetBackupVersionClass(backup.c_str()), SV_30);
    EXPECT_TRUE(Named(folder_->Path(), ".part").empty());
}

// A clerk in no group of the server's, and one in its group, whose temporary
// folder and home are his alone: the backup into his home is written whole,
// as his file of his alone, with nothing said in the server's words and no
// file left; his restore of it (a file the server may not read) makes the
// database again.
TEST_F(LocalBackup, AClerkInNoGroupOfTheServersBacksUpIntoHisHome) {
    const group* serverGroup = getgrnam(SERVER_SYSTEM_USER);
    ASSERT_NE(serverGroup, nullptr);
    for (const bool inServersGroup : {false, true}) {
        SCOPED_TRACE(inServersGroup ? "a clerk in the server's group" : "a clerk in no group of the server's");
        const std::vector<gid_t> groups =
            inServersGroup ? std::vector<gid_t>{serverGroup->gr_gid} : std::vector<gid_t>{};
        const testing_support::TempFolder place;
        ASSERT_EQ(chmod(place.Path().c_str(), 0755), 0);
        const ClerkFolder home(place.File("клерк"));
        const ClerkFolder temporary(home.File("tmp"));
        const std::map<std::string, std::string> environment{
            {"HOME", home.Path()}, {"USERPROFILE", home.Path()}, {"TMPDIR", temporary.Path()}};
        const std::string backup = home.File("копия.fbk");
        const auto result = testing_support::RunChildProgram(testing_support::ProgramBesideThisOne("dblib_clerk"),
                                                             {"backup", source_, backup}, environment, kClerk, groups);
        EXPECT_EQ(result.code, 0) << result.output;
        EXPECT_EQ(result.output, "done\n");
        struct stat info {};
        ASSERT_EQ(stat(backup.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, kClerk);
        EXPECT_TRUE(Named(home.Path(), ".part").empty());
        EXPECT_TRUE(dbtest::ServerWorkFolders(temporary.Path()).empty());
        EXPECT_TRUE(Named(home.File("Quarvex3/temp/own"), ".record").empty());
        ASSERT_EQ(chmod(backup.c_str(), 0600), 0);
        const std::string restored = folder_->File(inServersGroup ? "в группе.fdb" : "вне групп.fdb");
        const auto restore = testing_support::RunChildProgram(testing_support::ProgramBesideThisOne("dblib_clerk"),
                                                              {"restore", backup, restored}, environment, kClerk, groups);
        EXPECT_EQ(restore.code, 0) << restore.output;
        EXPECT_EQ(restore.output, "done\n");
        EXPECT_EQ(dbtest::Routes(restored), dbtest::ExpectedRoutes());
    }
}

// Where the system refuses to make a pipe (mkfifo fails with EPERM), the
// backup comes through the service: written whole, nothing said, no file
// left.
TEST_F(LocalBackup, WhereNoPipeCanBeMadeTheBackupComesThroughTheService) {
    const testing_support::TempFolder place;
    const std::string mark = place.File("mkfifo refused");
    const std::string backup = folder_->File("копия.fbk");
    const auto result = testing_support::RunChildProgram(
        testing_support::ProgramBesideThisOne("dblib_clerk"), {"backup", source_, backup},
        {{"LD_PRELOAD", testing_support::PreloadList(testing_support::ProgramBesideThisOne("libtrelvik_nofifo.so"))},
         {"TRELVIK_NOFIFO_MARK", mark}});
    EXPECT_EQ(result.code, 0) << result.output;
    EXPECT_EQ(result.output, "done\n");
    EXPECT_TRUE(fs::exists(mark)) << "no pipe was tried: the refusal was not met";
    EXPECT_TRUE(Named(folder_->Path(), ".part").empty());
    const std::string restored = folder_->File("восстановленная.fdb");
    RestoreDatabase(service_, backup, restored);
    EXPECT_EQ(dbtest::Routes(restored), dbtest::ExpectedRoutes());
}

// The calls of the client library, with the local server's backup into a
// work folder's pipe asked into a folder it cannot enter instead: a server
// that cannot open the pipe, as one that may not walk other users' entries
// in /proc (mounted with hidepid, or a service that sees only its own
// processes).
class PipeOutOfReach : public VServiceCalls {
public:
    PipeOutOfReach(std::string database, std::string unreachable)
        : database_(std::move(database)), unreachable_(std::move(unreachable)) {
        previous_ = SetServiceCalls(this);
    }
    ~PipeOutOfReach() override { SetServiceCalls(previous_); }

    void Start(VIBService& service, const std::string& request, std::intptr_t* status) override {
        // A backup of the database into any file but the service's output.
        const std::string prefix = VServiceRequest(isc_action_svc_backup).AddText(isc_spb_dbname, database_).Bytes();
        const std::string stream = MakeClientBackupRequest(database_).Bytes();
        std::string sent = request;
        if (request != stream && request.compare(0, prefix.size(), prefix) == 0) {
            ++asked;
            if (request.find("/proc/") != std::string::npos) ++throughProc;
            sent = MakeBackupRequest(database_, unreachable_).Bytes();
        }
        ClientServiceCalls().Start(service, sent, status);
    }
    void Query(VIBService& service, char item, char* answer, unsigned short size, std::intptr_t* status) override {
        ClientServiceCalls().Query(service, item, answer, size, status);
    }
    void Exchange(VIBService& service, const std::string& send, const std::string& ask, char* answer,
                  unsigned short size, std::intptr_t* status) override {
        ClientServiceCalls().Exchange(service, send, ask, answer, size, status);
    }
    void Pause(std::chrono::milliseconds length) override { ClientServiceCalls().Pause(length); }

    int asked = 0;
    int throughProc = 0;

private:
    std::string database_, unreachable_;
    VServiceCalls* previous_ = nullptr;
};

// Where the server cannot open the pipe by the way through /proc, the backup
// comes through the service's output: whole, with nothing said, and no file
// left. The server is never given the pipe's own path, whose wait nothing
// would end should the backup die with every process it started.
TEST_F(LocalBackup, WhereTheServerCannotOpenThePipeTheBackupComesAsItsOutput) {
    // This process's own folder, which the server may not enter.
    const testing_support::TempFolder closedFolder;
    const std::string& closed = closedFolder.Path();
    const std::string backup = folder_->File("копия.fbk");
    dbtest::ProgressRecorder recorder;
    {
        PipeOutOfReach calls(source_, closed + "/backup.fbk");
        BackupDatabaseToClient(service_, source_, backup);
        EXPECT_EQ(calls.asked, 1);
        EXPECT_EQ(calls.throughProc, 1);
    }
    ASSERT_EQ(recorder.Windows().size(), 1u);
    ASSERT_FALSE(recorder.Windows()[0]->messages.empty());
    EXPECT_EQ(recorder.Windows()[0]->messages.back().rfind(L"Получено: ", 0), 0u)
        << WStringToUTF8(recorder.Windows()[0]->messages.back());
    EXPECT_TRUE(Named(folder_->Path(), ".part").empty());
    EXPECT_TRUE(fs::is_empty(closed));
    const std::string restored = folder_->File("восстановленная.fdb");
    RestoreDatabase(service_, backup, restored);
    EXPECT_EQ(dbtest::Routes(restored), dbtest::ExpectedRoutes());
}

// A backup killed half-way: the server's backup stops with it (its pipe has
// no reader), and the clerk's next backup removes the part file and the work
// folder it left, and nothing of the backup that runs then.
TEST_F(LocalBackup, AKilledBackupStopsTheServersAndTheNextBackupRemovesWhatItLeft) {
    constexpr int kRows = 300000;
    AddRoutes(source_, kRows);
    const std::string work = folder_->MakeFolder("временная");
    const dbtest::TemporaryFolderAt temporary(work);
    const std::string killed = folder_->File("прерванная.fbk");
    const auto records = Records();
    {
        ChildProgram child(testing_support::ProgramBesideThisOne("dblib_clerk"), {"backup", source_, killed});
        const bool writing = testing_support::WaitUntil([&] {
            for (const std::string& name : Named(folder_->Path(), ".part"))
                if (fs::file_size(folder_->File(name)) > 1048576) return true;
            return false;
        });
        ASSERT_TRUE(writing) << "no part file grew: " << child.Output();
        child.Kill();
        EXPECT_EQ(child.Output().find("done"), std::string::npos) << "the backup ended before it was killed";
    }
    const auto parts = Named(folder_->Path(), ".part");
    ASSERT_EQ(parts.size(), 1u);
    ASSERT_EQ(dbtest::ServerWorkFolders(work).size(), 1u);
    EXPECT_EQ(Records().size(), records.size() + 2) << "the work folder's record and the part file's";
    const bool stopped = testing_support::WaitUntil([&] { return OtherAttachments(source_) == 0; });
    EXPECT_TRUE(stopped) << "the server's backup goes on without its client";

    const std::string next = folder_->File("следующая.fbk");
    BackupDatabaseToClient(service_, source_, next);
    EXPECT_TRUE(Named(folder_->Path(), ".part").empty());
    EXPECT_TRUE(dbtest::ServerWorkFolders(work).empty());
    EXPECT_EQ(Records(), records);
    EXPECT_FALSE(fs::exists(killed));
    const std::string restored = folder_->File("восстановленная.fdb");
    RestoreDatabase(service_, next, restored);
    EXPECT_EQ(RouteCount(restored), kRows);
}

// A backup killed as soon as the server took its request, before the server
// opened the pipe: the server's backup and its attachment to the database end
// all the same, within the bound of a wait, with no later start of the
// clerk's program, and the server writes no file in the pipe's place; the
// next removal of leftovers takes the rest.
TEST_F(LocalBackup, ABackupKilledBeforeTheServerOpenedThePipeEndsOnTheServerToo) {
    AddRoutes(source_, 20000);
    const std::string work = folder_->MakeFolder("временная");
    const std::string killed = folder_->File("прерванная.fbk");
    const auto result = testing_support::RunChildProgram(testing_support::ProgramBesideThisOne("dblib_clerk"),
                                                         {"backup-dies", source_, killed}, {{"TMPDIR", work}});
    EXPECT_EQ(result.code, -1) << "not killed: " << result.output;
    const auto folders = dbtest::ServerWorkFolders(work);
    ASSERT_EQ(folders.size(), 1u);
    const std::string pipe = work + "/" + *folders.begin() + "/backup.fbk";
    const bool ended = testing_support::WaitUntil([&] { return OtherAttachments(source_) == 0; });
    EXPECT_TRUE(ended) << "the server's backup goes on without its client";
    // The server's backup does not come back to it later.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_EQ(OtherAttachments(source_), 0);
    EXPECT_FALSE(fs::is_regular_file(pipe)) << "the server wrote the backup into the work folder";
    RemoveLeftovers();
    EXPECT_TRUE(dbtest::ServerWorkFolders(work).empty());
    EXPECT_TRUE(Named(folder_->Path(), ".part").empty());
    EXPECT_FALSE(fs::exists(killed));
}

// The processes the process started that still run.
std::vector<pid_t> ChildrenOf(pid_t pid) {
    std::vector<pid_t> children;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    if (!fs::exists(tasks)) return children;
    for (const auto& task : fs::directory_iterator(tasks)) {
        std::ifstream list((task.path() / "children").string());
        for (pid_t child = 0; list >> child;) children.push_back(child);
    }
    return children;
}

// The threads of the local server that wait to open a pipe, as the system
// names where they wait ("<thread>:<place>"): only what the failure of a
// wait tells, since other users' pipes may have such threads.
std::string ServerThreadsAtAPipe() {
    std::string threads;
    for (const auto& process : fs::directory_iterator("/proc")) {
        std::string name;
        std::ifstream((process.path() / "comm").string()) >> name;
        if (name != "firebird" || !fs::exists(process.path() / "task")) continue;
        for (const auto& task : fs::directory_iterator(process.path() / "task")) {
            std::string place;
            std::ifstream((task.path() / "wchan").string()) >> place;
            if (place.find("fifo") != std::string::npos || place.find("partner") != std::string::npos)
                threads += " " + task.path().filename().string() + ":" + place;
        }
    }
    return threads.empty() ? " none" : threads;
}

// How a killed backup's attachments to the database ended on the server.
struct VAttachmentsEnd {
    bool ended;
    double seconds;  // for the report only
};

// Waits, within the bound of a wait, for the server's backup of the database
// to leave it after its client died; a failure of the test when it does not.
VAttachmentsEnd WaitForTheServersBackupToEnd(const std::string& database) {
    const auto killedAt = std::chrono::steady_clock::now();
    long long left = -1;
    const bool ended = testing_support::WaitUntil([&] { return (left = OtherAttachments(database)) == 0; });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - killedAt).count();
    EXPECT_TRUE(ended) << "the server's backup still holds " << left << " attachment(s) " << seconds
                       << " s after its client died; server threads waiting at a pipe:" << ServerThreadsAtAPipe();
    return {ended, seconds};
}

// A backup killed together with every process it started, as a logout that
// ends all of a user's processes at once does: right after the server took
// its request (its backup attaches the database before it opens the pipe),
// and half-way through the copy. The server's backup and its attachment to
// the database end within the bound of a wait, with no process of the
// clerk's left and no later start of his program, and the server writes no
// file in the pipe's place; the next removal of leftovers takes the rest.
TEST_F(LocalBackup, ABackupKilledWithEveryProcessItStartedEndsOnTheServerToo) {
    AddRoutes(source_, 300000);
    for (const std::string moment : {"request", "copy"}) {
        SCOPED_TRACE("killed at the " + moment);
        const std::string work = folder_->MakeFolder("временная-" + moment);
        const std::string killed = folder_->File("прерванная-" + moment + ".fbk");
        if (moment == "request") {
            const auto result = testing_support::RunChildProgram(testing_support::ProgramBesideThisOne("dblib_clerk"),
                                                                 {"backup-dies-whole", source_, killed},
                                                                 {{"TMPDIR", work}});
            EXPECT_EQ(result.code, -1) << "not killed: " << result.output;
        } else {
            ChildProgram child(testing_support::ProgramBesideThisOne("dblib_clerk"), {"backup", source_, killed},
                               {{"TMPDIR", work}});
            const bool writing = testing_support::WaitUntil([&] {
                for (const std::string& name : Named(folder_->Path(), ".part"))
                    if (fs::file_size(folder_->File(name)) > 1048576) return true;
                return false;
            });
            ASSERT_TRUE(writing) << "no part file grew: " << child.Output();
            const std::vector<pid_t> started = ChildrenOf(child.Pid());
            ASSERT_FALSE(started.empty()) << "the backup started no watch";
            for (const pid_t process : started) kill(process, SIGKILL);
            child.Kill();
            EXPECT_EQ(child.Output().find("done"), std::string::npos) << "the backup ended before it was killed";
        }
        const auto folders = dbtest::ServerWorkFolders(work);
        ASSERT_EQ(folders.size(), 1u);
        const std::string pipe = work + "/" + *folders.begin() + "/backup.fbk";
        const VAttachmentsEnd end = WaitForTheServersBackupToEnd(source_);
        std::printf("killed at the %s: the server's attachment %s %.2f s later\n", moment.c_str(),
                    end.ended ? "ended" : "still there", end.seconds);
        // The server's backup does not come back to it later.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        EXPECT_EQ(OtherAttachments(source_), 0);
        EXPECT_FALSE(fs::is_regular_file(pipe)) << "the server wrote the backup into the work folder";
        RemoveLeftovers();
        EXPECT_TRUE(dbtest::ServerWorkFolders(work).empty());
        EXPECT_TRUE(Named(folder_->Path(), ".part").empty());
        EXPECT_FALSE(fs::exists(killed));
    }
}

// A clerk whose temporary folder the server does not see (a /tmp of his
// own): the backup's work folder is made in the next place, where the
// server opens the pipe, as the repair's is; not in his own, to fall back
// on the service's output. The program dies at its request to write into
// the pipe; its record names the folder, which its next start removes.
TEST_F(LocalBackup, ABackupWhoseTemporaryFolderTheServerDoesNotSeeTakesThePipeOfTheNextPlace) {
    const testing_support::TempFolder place;
    ASSERT_EQ(chmod(place.Path().c_str(), 0755), 0);
    const std::string home = place.File("дом");
    const std::string own = place.File("своя");
    fs::create_directories(home);
    fs::create_directories(own);
    const std::map<std::string, std::string> environment{{"HOME", home}, {"USERPROFILE", home}, {"TMPDIR", own}};
    const std::string killed = folder_->File("прерванная.fbk");
    const auto result = testing_support::RunChildProgram(testing_support::ProgramBesideThisOne("dblib_clerk"),
                                                         {"backup-dies", source_, killed}, environment, std::nullopt,
                                                         {}, {own});
    EXPECT_EQ(result.code, -1) << "not killed at a request to write into a pipe: " << result.output;
    std::string records;
    const std::string recordFolder = home + "/Quarvex3/temp/own";
    for (const std::string& name : Named(recordFolder, ".record")) records += ReadBytes(recordFolder + "/" + name);
    const size_t at = records.find("/trelvik-server-");
    ASSERT_NE(at, std::string::npos) << "no work folder was recorded: " << records;
    const std::string folder =
        records.substr(records.rfind('\n', at) + 1, records.find('\n', at) - records.rfind('\n', at) - 1);
    EXPECT_EQ(folder.rfind(own, 0), std::string::npos) << "made where the server does not see it: " << folder;
    EXPECT_TRUE(fs::is_directory(folder)) << folder;
    WaitForTheServersBackupToEnd(source_);
    const auto next = testing_support::RunChildProgram(testing_support::ProgramBesideThisOne("dblib_clerk"),
                                                       {"leftovers"}, environment);
    EXPECT_EQ(next.code, 0) << next.output;
    EXPECT_FALSE(fs::exists(folder)) << folder;
    EXPECT_TRUE(Named(folder_->Path(), ".part").empty());
}

// The clerk's program started in a PID namespace of its own (a container or
// a sandbox), through a shell so that it is not the namespace's first
// process, which its own SIGKILL would spare.
testing_support::ChildResult RunInOwnPidNamespace(bool ownProc, const std::vector<std::string>& arguments,
                                                  const std::map<std::string, std::string>& environment) {
    std::vector<std::string> all{"--pid", "--fork"};
    if (ownProc) all.push_back("--mount-proc");
    for (const std::string& argument :
         {std::string("/bin/sh"), std::string("-c"), std::string("\"$0\" \"$@\"; exit $?"),
          testing_support::ProgramBesideThisOne("dblib_clerk")})
        all.push_back(argument);
    all.insert(all.end(), arguments.begin(), arguments.end());
    return testing_support::RunChildProgram("/usr/bin/unshare", all, environment);
}

// A backup killed with every process it started, the clerk's program in a
// PID namespace of its own. Where its /proc is the machine's, the server is
// given the numbers it knows the program by: its backup and attachment end
// within the bound of a wait. Where the program has a /proc of its own, its
// numbers mean nothing to the server: it is given no path through /proc nor
// the pipe's own, and the backup comes whole through the service (the
// program, which dies at a request to write into a pipe, ends well).
TEST_F(LocalBackup, InAPidNamespaceOfItsOwnTheServerIsGivenNumbersItCanUseOrNone) {
    if (RunInOwnPidNamespace(false, {"leftovers"}, {}).code != 0)
        GTEST_SKIP() << "no PID namespace can be made here (unshare --pid takes root)";
    for (const bool ownProc : {false, true}) {
        SCOPED_TRACE(ownProc ? "a /proc of its own" : "the machine's /proc");
        const std::string work = folder_->MakeFolder(ownProc ? "своя" : "общая");
        const std::string killed = folder_->File(std::string("прерванная-") + (ownProc ? "своя" : "общая") + ".fbk");
        const auto result = RunInOwnPidNamespace(ownProc, {"backup-dies-whole", source_, killed}, {{"TMPDIR", work}});
        if (ownProc) {
            EXPECT_EQ(result.code, 0) << result.output;
            EXPECT_EQ(result.output, "done\n");
            const std::string restored = folder_->File("восстановленная.fdb");
            RestoreDatabase(service_, killed, restored);
            EXPECT_EQ(dbtest::Routes(restored), dbtest::ExpectedRoutes());
            continue;
        }
        EXPECT_NE(result.code, 0) << "not killed: " << result.output;
        WaitForTheServersBackupToEnd(source_);
        RemoveLeftovers();
        EXPECT_TRUE(dbtest::ServerWorkFolders(work).empty());
        EXPECT_FALSE(fs::exists(killed));
    }
}

// Another process that reads the pipe while the server writes into it (root
// may, whatever its rights) takes bytes out of the backup: the backup is not
// kept, the failure says why, and the file that was there stays as it was.
TEST_F(LocalBackup, BytesReadFromThePipeByAnotherLeaveNoBackup) {
    AddRoutes(source_, 300000);
    const std::string work = folder_->MakeFolder("временная");
    const dbtest::TemporaryFolderAt temporary(work);
    const std::string backup = folder_->File("копия.fbk");
    WriteBytes(backup, "прежняя копия");
    const testing_support::LogCapture log;
    std::atomic<bool> done{false};
    std::atomic<long long> taken{0};
    // Bytes from the middle: the first ones tell a backup from anything else.
    std::thread thief([&] {
        const auto grown = [&] {
            boost::system::error_code gone;
            for (const std::string& name : Named(folder_->Path(), ".part")) {
                const auto size = fs::file_size(folder_->File(name), gone);
                if (!gone && size > 1048576) return true;
            }
            return false;
        };
        while (!done && !grown()) std::this_thread::sleep_for(std::chrono::microseconds(200));
        while (!done && taken == 0) {
            for (const std::string& name : dbtest::ServerWorkFolders(work)) {
                const int pipe = open((work + "/" + name + "/backup.fbk").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                if (pipe < 0) continue;
                char bytes[65536];
                for (int tries = 0; tries < 20000 && taken == 0 && !done; ++tries) {
                    const ssize_t n = read(pipe, bytes, sizeof bytes);
                    if (n > 0) taken = n;
                    else std::this_thread::sleep_for(std::chrono::microseconds(100));
                }
                close(pipe);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    std::string failure;
    try {
        BackupDatabaseToClient(service_, source_, backup);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    done = true;
    thief.join();
    ASSERT_GT(taken, 0) << "the other reader got nothing: " << failure;
    if (failure.empty()) {
        const auto lines = log.Lines();
        const bool unnamed = std::any_of(lines.begin(), lines.end(), [](const std::wstring& line) {
            return line.find(L"Размер резервной копии не проверен") != std::wstring::npos;
        });
        EXPECT_TRUE(unnamed) << "a backup short of what the other reader took was kept";
        if (unnamed) GTEST_SKIP() << "the server names no size of its backup (its messages' texts are not there)";
    }
    EXPECT_EQ(failure.rfind("Файл резервной копии не записан: " + backup + ": сервер записал в канал ", 0), 0u)
        << failure;
    EXPECT_NE(failure.find("часть копии прочитал другой процесс"), std::string::npos) << failure;
    EXPECT_EQ(ReadBytes(backup), "прежняя копия");
    EXPECT_TRUE(Named(folder_->Path(), ".part").empty());
    EXPECT_TRUE(dbtest::ServerWorkFolders(work).empty());
}

// A backup onto a disk that fills up: the failure is found as the server
// writes, stops the server's backup, and is told with the file and the
// system's reason; no part file stays.
TEST_F(LocalBackup, AFullDiskIsFoundWhileTheServerWritesAndToldWithItsReason) {
    dbtest::SmallServerDisk disk(2 * 1024 * 1024);
    if (!disk.Mounted()) GTEST_SKIP() << "no small disk here (mounting one takes root)";
    AddRoutes(source_, 150000);
    const std::string backup = disk.File("копия.fbk");
    dbtest::LogCapture log;
    try {
        BackupDatabaseToClient(service_, source_, backup);
        ADD_FAILURE() << "a backup larger than the disk was written";
    } catch (const std::runtime_error& e) {
        const std::string expected = "Не удалось записать файл " + backup + ": " + std::strerror(ENOSPC);
        EXPECT_EQ(std::string(e.what()).rfind(expected, 0), 0u) << e.what();
    }
    EXPECT_FALSE(fs::exists(backup));
    EXPECT_TRUE(Named(disk.Path(), ".part").empty());
    const auto lines = log.Lines(3);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::wstring& line) {
        return line.rfind(L"Резервное копирование на сервере остановлено", 0) == 0;
    })) << "the server's backup ran to its end";
    EXPECT_TRUE(testing_support::WaitUntil([&] { return OtherAttachments(source_) == 0; }));
}

// A file chosen as the backup that is none is told for what it is, before
// the server is asked; a pipe is never opened for reading.
TEST_F(LocalBackup, FilesThatAreNoBackupAreToldForWhatTheyAre) {
    const std::string pipe = folder_->File("канал.fbk");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0666), 0);
    const struct {
        const char* name;
        std::string path;
        std::string bytes;  // what the file holds
        std::wstring text;  // what the refusal says after the file's name
    } cases[] = {
        {"an empty file", folder_->File("пустой.fbk"), "", L" пуст, это не резервная копия БД."},
        {"a text file", folder_->File("текст.fbk"), "Список путей\r\nпуть 1\tглавный\n",
         L" - это текстовый файл, а не резервная копия БД."},
        {"a database", folder_->File("база.fbk"), ReadBytes(source_), L" - это файл базы данных, а не резервная копия."},
        {"other bytes", folder_->File("иное.fbk"), std::string("\x01\x02\x03\xff", 4),
         L" не является резервной копией БД Firebird."},
        {"8 KB of zeros", folder_->File("нули.fbk"), std::string(8192, '\0'),
         L" состоит из одних нулевых байтов, это не резервная копия БД."},
        {"one zero", folder_->File("нуль.fbk"), std::string(1, '\0'),
         L" состоит из одних нулевых байтов, это не резервная копия БД."},
        {"a zero and other bytes", folder_->File("нуль и иное.fbk"), std::string("\0\x07\x03" "abc\0", 7),
         L" не является резервной копией БД Firebird."},
    };
    const std::string target = folder_->File("не будет.fdb");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(c.path, c.bytes);
        dbtest::ProgressRecorder recorder;
        try {
            RestoreDatabase(service_, c.path, target);
            ADD_FAILURE() << "restored from a file that is no backup";
        } catch (const VException& e) {
            EXPECT_EQ(e.GetMessage(), L"Файл " + StringToWString(c.path) + c.text);
            EXPECT_EQ(e.GetDescription(), L"Выберите файл резервной копии БД (*.fbk, *.gbk).");
        }
        EXPECT_TRUE(recorder.Windows().empty()) << "the server was asked";
        EXPECT_FALSE(fs::exists(target));
    }
    // A pipe: told as a file that cannot be opened, at once.
    try {
        RestoreDatabase(service_, pipe, target);
        ADD_FAILURE() << "restored from a pipe";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Не удалось открыть файл резервной копии " + pipe + ": ", 0), 0u)
            << e.what();
    }
    EXPECT_EQ(GetBackupVersionClass(pipe.c_str()), SV_NULL);
    EXPECT_EQ(ReadBackupHeader(pipe.c_str()), "");
}

// A restore onto a disk with less room than the restored database takes at
// least is refused before the server is asked, with both sizes; the server
// never meets the full disk.
TEST_F(LocalBackup, ARestoreOntoADiskWithoutRoomIsRefusedBeforeTheServerIsAsked) {
    dbtest::SmallServerDisk disk(1024 * 1024);
    if (!disk.Mounted()) GTEST_SKIP() << "no small disk here (mounting one takes root)";
    const std::string backup = folder_->File("копия.fbk");
    BackupDatabaseToClient(service_, source_, backup);
    const std::string target = disk.File("новая.fdb");
    dbtest::ProgressRecorder recorder;
    try {
        RestoreDatabase(service_, backup, target);
        ADD_FAILURE() << "restored onto a disk without room";
    } catch (const std::runtime_error& e) {
        const std::string text = e.what();
        EXPECT_EQ(text.rfind("Файл " + target + ": на его диске свободно ", 0), 0u) << text;
        EXPECT_NE(text.find("а восстановленная база данных займёт не меньше "), std::string::npos) << text;
        EXPECT_NE(text.find("Восстановление в этот файл не выполнено, файл не изменён."), std::string::npos) << text;
    }
    EXPECT_TRUE(recorder.Windows().empty()) << "the server was asked";
    EXPECT_FALSE(fs::exists(target));
}

// The backup of an empty passport database, about half a megabyte, restores
// to about 12 MB: onto a disk of 2 MB it is refused before the server is
// asked, not found full by a server that may stop on it.
TEST_F(LocalBackup, APassportRestoreOntoADiskOfTwoMegabytesIsRefusedBeforeTheServerIsAsked) {
    dbtest::SmallServerDisk disk(2 * 1024 * 1024);
    if (!disk.Mounted()) GTEST_SKIP() << "no small disk here (mounting one takes root)";
    const std::string passport = folder_->File("паспорт.fdb");
    dbtest::NewPassportDatabase(LocalServer, passport)->Disconnect();
    const std::string backup = folder_->File("паспорт.fbk");
    BackupDatabaseToClient(service_, passport, backup);
    ASSERT_LT(fs::file_size(backup), fs::space(disk.Path()).available) << "the backup itself would not fit";
    const std::string target = disk.File("новая.fdb");
    dbtest::ProgressRecorder recorder;
    try {
        RestoreDatabase(service_, backup, target);
        ADD_FAILURE() << "restored onto a disk of 2 MB";
    } catch (const std::runtime_error& e) {
        const std::string text = e.what();
        EXPECT_EQ(text.rfind("Файл " + target + ": на его диске свободно ", 0), 0u) << text;
        EXPECT_NE(text.find("Восстановление в этот файл не выполнено, файл не изменён."), std::string::npos) << text;
    }
    EXPECT_TRUE(recorder.Windows().empty()) << "the server was asked";
    EXPECT_FALSE(fs::exists(target));
}

// The least room of a restored database is never more than a restore takes:
// a database of few tables and many rows, and a passport database of many
// tables and few rows.
TEST_F(LocalBackup, TheLeastRestoredSizeIsNoMoreThanARestoreTakes) {
    AddRoutes(source_, 20000);
    const std::string passport = folder_->File("паспорт.fdb");
    dbtest::NewPassportDatabase(LocalServer, passport)->Disconnect();
    for (const std::string& database : {source_, passport}) {
        SCOPED_TRACE(database);
        const std::string backup = database + ".fbk";
        BackupDatabaseToClient(service_, database, backup);
        const std::string restored = database + ".восстановленная.fdb";
        RestoreDatabase(service_, backup, restored);
        const std::uint64_t least = LeastRestoredSize(backup);
        EXPECT_GT(least, fs::file_size(backup));
        EXPECT_LE(least, fs::file_size(restored));
    }
}

// What another user of the machine may do at a path, from a child process of
// that user: 0 when every try failed, else the number of the first that
// went through (1 a file, 2 a pipe, 3 a link, 4 a folder).
int OtherUserPlants(const std::string& path) {
    const pid_t child = fork();
    if (child == 0) {
        const gid_t group = kClerk;
        if (setgroups(1, &group) != 0 || setresgid(group, group, group) != 0 || setresuid(kClerk, kClerk, kClerk) != 0)
            _exit(9);
        const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (file >= 0) _exit(1);
        if (mkfifo(path.c_str(), 0666) == 0) _exit(2);
        if (symlink("/etc/passwd", path.c_str()) == 0) _exit(3);
        if (mkdir(path.c_str(), 0777) == 0) _exit(4);
        _exit(0);
    }
    int status = 0;
    const bool ended = testing_support::WaitUntil([&] { return waitpid(child, &status, WNOHANG) == child; });
    return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The hold of a restore on its target is the user's own: another restore of
// the user's finds it under any spelling of the path, a name that differs in
// a byte that is no UTF-8 is another target, and no other user can make a
// file, a pipe, a link or a folder where it lies. Where that folder is open
// to others, restores run without a hold, and what another user put there
// is never opened.
TEST_F(LocalBackup, TheRestoresHoldIsTheUsersOwnAndKeyedByTheNamesBytes) {
    const std::string holds = OwnTemporaryFolderPath() + "/";
    const std::string target = folder_->File("цель.fdb");
    const std::string respelled = folder_->MakeFolder("рядом") + "/../цель.fdb";
    std::string lockName;
    {
        const VDatabaseLock held({LocalServer, target});
        ASSERT_FALSE(held.IsTaken());
        EXPECT_TRUE(VDatabaseLock({LocalServer, target}).IsTaken());
        EXPECT_TRUE(VDatabaseLock({LocalServer, respelled}).IsTaken());
        const auto locks = Named(holds, ".lock");
        ASSERT_EQ(locks.size(), 1u);
        lockName = *locks.begin();
        EXPECT_EQ(OtherUserPlants(holds + lockName), 0);
        EXPECT_EQ(OtherUserPlants(holds + "restore-other.lock"), 0);
    }
    {
        const VDatabaseLock held({LocalServer, folder_->File("a\xff.fdb")});
        ASSERT_FALSE(held.IsTaken());
        EXPECT_FALSE(VDatabaseLock({LocalServer, folder_->File("a\xfe.fdb")}).IsTaken());
    }
    EXPECT_TRUE(Named(holds, ".lock").empty()) << "a holder left its lock file";

    // Open to others, on a way they may go: another user's pipe at the
    // hold's name, never opened.
    struct stat before {}, home {};
    ASSERT_EQ(stat(holds.c_str(), &before), 0);
    ASSERT_EQ(stat(testing_support::HomeFolder().c_str(), &home), 0);
    ASSERT_EQ(chmod(testing_support::HomeFolder().c_str(), 0755), 0);
    ASSERT_EQ(chmod(holds.c_str(), 0777), 0);
    EXPECT_EQ(OtherUserPlants(holds + lockName), 1) << "the folder is open: another user's file lands there";
    ASSERT_EQ(unlink((holds + lockName).c_str()), 0);
    ASSERT_EQ(mkfifo((holds + lockName).c_str(), 0666), 0);
    ASSERT_EQ(chown((holds + lockName).c_str(), kClerk, kClerk), 0);
    const std::string backup = folder_->File("копия.fbk");
    BackupDatabaseToClient(service_, source_, backup);
    RestoreDatabase(service_, backup, target);
    EXPECT_EQ(dbtest::Routes(target), dbtest::ExpectedRoutes());
    struct stat planted {};
    EXPECT_EQ(lstat((holds + lockName).c_str(), &planted), 0);
    EXPECT_TRUE(S_ISFIFO(planted.st_mode)) << "another user's pipe was removed or replaced";
    unlink((holds + lockName).c_str());
    chmod(holds.c_str(), before.st_mode & 07777);
    chmod(testing_support::HomeFolder().c_str(), home.st_mode & 07777);
}

}  // namespace backupcare_test
