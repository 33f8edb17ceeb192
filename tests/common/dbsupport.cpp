/*
 * Gives tests folders, users and databases that a separate Firebird server process can reach, and
 * clears them away afterwards. Passport databases start from one template: PassportTemplate finds
 * or makes it, NewPassportDatabase copies it and gives the copy its own id, and
 * SharedPassportDatabase and PassportDatabaseWithRows keep such a copy for the run. These two try
 * the creation once and, through gtest environments, let go of the database before its folder.
 * Server user names carry the process number and a namespace tag, by which a later run recognises
 * those left behind.
 */
#include "common/dbsupport.h"

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <regex>
#include <stdexcept>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "common/dbfixture.h"
#include "dblib/client/ibapi.h"
#include "dblib/services.h"
#include "dblib/services/heldwait.h"
#include "dblib/services/service.h"
#include "dblib/services/serviceoutput.h"
#include "dblib/services/servicerequest.h"

namespace dbtest {

// SetShutdownMode casts the enumerator straight to the service's byte, so the numbers must agree.
// Online is not checked because it is sent by flags of its own.
static_assert(int(Shutdown::Multi) == isc_spb_prp_sm_multi && int(Shutdown::Single) == isc_spb_prp_sm_single &&
              int(Shutdown::Full) == isc_spb_prp_sm_full);

namespace {

// Lets the server (user firebird) in: folders with mode 0777, files 0666.
void OpenToServer(const std::string& path, mode_t mode = 0777) {
    chmod(path.c_str(), mode);
    // Giving the file away takes root; for any other user the mode set above has to be enough.
    if (getuid() == 0) {
        if (const passwd* user = getpwnam("firebird")) {
            if (chown(path.c_str(), user->pw_uid, user->pw_gid) != 0) {
                // chmod above already lets the server in.
            }
        }
    }
}

// Members are destroyed in reverse order, so the database is released before the folder holding
// its file is removed. Keep the folder declared first.
struct PassportDatabase {
    testing_support::TempFolder folder{"trelvik-passport"};
    std::shared_ptr<VIBDatabase> database;
};

std::unique_ptr<PassportDatabase>& Shared() {
    static std::unique_ptr<PassportDatabase> shared;
    return shared;
}

// Detaches before the folder goes, at the end of the run.
class ReleaseSharedDatabase : public ::testing::Environment {
public:
    void TearDown() override { Shared().reset(); }
};
// Registered during static initialisation, before the tests run. gtest owns the environment and
// deletes it, so nothing here may.
const auto* const kRelease = ::testing::AddGlobalTestEnvironment(new ReleaseSharedDatabase);

bool IsFolder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

ServerFolder::ServerFolder(const std::string& subfolder) : folder_("trelvik-db") {
    // path_ must name the outer folder before MakeFolder runs, since File builds on path_. Both
    // levels are opened to the server, which has to pass through the outer one to reach the
    // subfolder.
    path_ = folder_.Path();
    OpenToServer(path_);
    if (!subfolder.empty()) path_ = MakeFolder(subfolder);
}

std::string ServerFolder::MakeFolder(const std::string& name) const {
    const std::string path = File(name);
    // A name that already exists fails here too, so a folder is not silently shared between two
    // uses.
    if (mkdir(path.c_str(), 0777) != 0) throw std::runtime_error("cannot make " + path);
    // mkdir's mode is cut down by the process's umask, chmod's is not; without this call the
    // server could be left unable to write.
    OpenToServer(path);
    return path;
}

SmallServerDisk::SmallServerDisk(size_t bytes) : path_(folder_.MakeFolder("disk")) {
    // The root of the mounted tmpfs hides the folder beneath along with its permissions, so the
    // mode is given again here.
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
    mounted_ = mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

SmallServerDisk::~SmallServerDisk() {
    // This body runs before folder_ is destroyed, so the disk is off the path by the time the
    // folder is removed.
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
}

namespace {

// The start of every name a ServerUserName gives, and the longest prefix:
// "_", 7 digits of the process, "_" and 8 hex digits follow it.
const std::string kServerUserNameStart = "TRELVIK_";
// The tail takes 1 + 7 + 1 + 8 = 17 of the 31 characters, which leaves 14. "TRELVIK_" uses 8 of
// them, so a test has 6 for its own part.
constexpr size_t kServerUserPrefixMost = 31 - 17;

// Four hex digits of this process's PID namespace: a process number means
// something only beside it, and another container's run may share the server.
std::string PidNamespaceTag() {
    struct stat space {};
    // Only the low 16 bits go into the tag: inode 4026531836 is EFFFFFFC in hex and gives "FFFC".
    // A failed stat gives "0000".
    const unsigned long inode = stat("/proc/self/ns/pid", &space) == 0 ? space.st_ino : 0;
    char tag[8];
    std::snprintf(tag, sizeof(tag), "%04lX", inode & 0xFFFF);
    return tag;
}

// The process a name of ServerUserName's was made for in this PID namespace;
// 0 for any other name.
pid_t ServerUserNameProcess(const std::string& name) {
    // Must stay in step with the format in ServerUserName's constructor. TRELVIK_AB_4321_FFFC09AF
    // yields 4321 where the tag is FFFC, and 0 in another namespace. At most 9 digits are
    // accepted, so the number fits pid_t.
    static const std::regex made(kServerUserNameStart + "[A-Z0-9_]*_([0-9]{1,9})_([0-9A-F]{4})[0-9A-F]{4}");
    std::smatch parts;
    if (!std::regex_match(name, parts, made) || parts[2].str() != PidNamespaceTag()) return 0;
    return static_cast<pid_t>(std::stol(parts[1].str()));
}

}  // namespace

void DropServerUsersOfEndedRuns() {
    std::vector<std::string> users;
    {
        // The list is taken and the service detached before the first drop, so this attachment is
        // not open while the users are changed.
        VIBService service;
        service.Attach(LocalServer, DefaultAdminUser, DefaultAdminPassword);
        users = ServiceUsers(service);
        service.Detach();
    }
    for (const std::string& user : users) {
        const pid_t process = ServerUserNameProcess(user);
        // Signal 0 sends nothing and only asks whether the process exists. ESRCH alone proves that
        // it has ended; EPERM, for one, means it lives under another user, whose name must stay.
        // Zero is skipped first because kill would take it as the caller's own process group.
        if (process <= 0 || kill(process, 0) == 0 || errno != ESRCH) continue;
        // Caught for each user, so that one refused drop does not keep the rest from being tried.
        try {
            DropDatabaseUser(StringToWString(user));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "[          ] the server user %s of an ended run was not dropped: %s\n", user.c_str(),
                         e.what());
        } catch (const VException& e) {
            std::fprintf(stderr, "[          ] the server user %s of an ended run was not dropped: %s\n", user.c_str(),
                         WStringToUTF8(e.GetFullText()).c_str());
        }
    }
}

ServerUserName::ServerUserName(const std::string& prefix) {
    // The static's initialiser runs the sweep once per process. Should the sweep throw, the static
    // stays uninitialised and the next object tries again.
    static const bool swept = (DropServerUsersOfEndedRuns(), true);
    (void)swept;
    // The sweep knows its users by this start; a name without it would stay on the server after a
    // killed run.
    if (prefix.rfind(kServerUserNameStart, 0) != 0)
        throw std::invalid_argument("a server user prefix not starting with " + kServerUserNameStart + ": " + prefix);
    std::random_device random;
    char tail[32];
    // With prefix TRELVIK_AB, process 4321, tag FFFC and random 09AF the name becomes
    // TRELVIK_AB_4321_FFFC09AF.
    std::snprintf(tail, sizeof(tail), "_%ld_%s%04X", static_cast<long>(getpid()), PidNamespaceTag().c_str(),
                  unsigned(random() & 0xFFFF));
    // The length check below measures the prefix, not the finished name, so a prefix that is too
    // long fails in every run and not just when the process number happens to have seven digits.
    name_ = prefix + tail;
    // 31 characters in all, whatever the process number (up to 7 digits).
    if (prefix.size() > kServerUserPrefixMost)
        throw std::length_error("a server user prefix over " + std::to_string(kServerUserPrefixMost) +
                                " characters: " + prefix);
    // A prefix may hold small letters after its start, but the sweep's pattern accepts capitals
    // only. The cast is needed because toupper is undefined for negative char values.
    for (char& c : name_) c = char(std::toupper(static_cast<unsigned char>(c)));
    char secret[17];
    // Two 32-bit values make 16 hex digits; the 17th byte is the terminator.
    std::snprintf(secret, sizeof(secret), "%08X%08X", unsigned(random()), unsigned(random()));
    password_ = StringToWString(secret);
}

// An exception leaving a destructor would end the process, so both kinds are caught and turned
// into a test failure.
ServerUserName::~ServerUserName() {
    try {
        DropDatabaseUser(WName());
    } catch (const std::exception& e) {
        ADD_FAILURE() << "the server user " << name_ << " was not dropped: " << e.what();
    } catch (const VException& e) {
        ADD_FAILURE() << "the server user " << name_ << " was not dropped: " << WStringToUTF8(e.GetFullText());
    }
}

std::wstring ServerUserName::WName() const { return StringToWString(name_); }

void ServerUserName::Add(const std::wstring& password) const {
    // Uses the password passed in, not password_; a test that wants the stored one passes
    // Password().
    const VServiceRequest request = MakeAddUserRequest(name_, WStringToString(password), false);
    // The body attaches a service of its own each time it is run, while the request is built once
    // and shared.
    WaitWhileHeld([&] {
        VIBService service;
        service.Attach(LocalServer, DefaultAdminUser, DefaultAdminPassword);
        StartServiceRequest(service, request);
        FinishServiceAction(service);
    });
}

void SetShutdownMode(const std::string& path, Shutdown mode) {
    VIBService service;
    service.Attach(LocalServer, DefaultAdminUser, DefaultAdminPassword);
    VServiceRequest request(isc_action_svc_properties);
    request.AddText(isc_spb_dbname, path);
    // The service manager's modes are numbered as the enumeration is.
    if (mode == Shutdown::Online) {
        // Bringing a database online is a different property from shutting it down: it names the
        // normal mode and takes no force period.
        request.AddFlag(isc_spb_prp_online_mode).AddFlag(isc_spb_prp_sm_normal);
    } else {
        request.AddFlag(isc_spb_prp_shutdown_mode).AddFlag(static_cast<unsigned char>(mode));
        // Zero seconds of grace: attachments still open are not waited for.
        request.AddNumber(isc_spb_prp_force_shutdown, 0);
    }
    StartServiceRequest(service, request);
    FinishServiceAction(service);
}

int ShutdownMode(const std::string& path) {
    auto db = AttachDatabase("localhost", path);
    VIBTransaction t = db->StartTransaction();
    VIBDataHandlerParameter rows;
    // MON$DATABASE describes the attached database in a single row, hence row 0, column 0 below.
    db->Query(t, "select MON$SHUTDOWN_MODE from MON$DATABASE", rows);
    const int mode = int(rows.GetValue(0, 0).AsInt64());
    db->Commit(t);
    db->Disconnect();
    return mode;
}

bool ShutDownAtLeast(const std::string& path, Shutdown mode) {
    try {
        // The question is asked by trying, so it changes the database. One that is online and
        // asked about Multi is shut down to Multi and gives false; asked again, the server refuses
        // with isc_bad_shutdown_mode and the answer is true. Any other service failure gives
        // false.
        SetShutdownMode(path, mode);
    } catch (const VServiceFailure& failure) {
        return failure.Code() == isc_bad_shutdown_mode;
    }
    return false;
}

void CreateDatabaseWhoseRestoreFails(const std::string& path) {
    CreateEmptyDatabase("localhost:" + path);
    auto db = AttachDatabase("localhost", path);
    // The order matters: with F returning X the rows index as 1 and 2, so the unique index can be
    // built. Once F returns 0 for both, rebuilding the index meets a duplicate.
    for (const char* sql : {"create table T (X integer)",
                            "create function F (X integer) returns integer as begin return X; end",
                            "insert into T (X) values (1)", "insert into T (X) values (2)",
                            "create unique index T_F on T computed by (F(X))",
                            "alter function F (X integer) returns integer as begin return 0; end"}) {
        // Each statement is committed by itself, because later ones use the table and the function
        // that earlier ones defined.
        VIBTransaction transaction = db->StartTransaction();
        db->ExecuteImmediate(transaction, sql);
        db->Commit(transaction);
    }
    db->Disconnect();
}

std::string SqlFolder() {
    char exe[PATH_MAX] = {0};
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (n > 0) {
        // readlink writes no terminator, so the length comes from n. A program at /build/tests/run
        // looks for /build/tests/sql.
        std::string folder(exe, size_t(n));
        folder = folder.substr(0, folder.rfind('/')) + "/sql";
        if (IsFolder(folder)) return folder;
    }
    return testing_support::DataFolder() + "/../../../sql";
}

std::shared_ptr<VIBDatabase> CreatePassportDatabase(const std::string& server, const std::string& path) {
    // The call below starts with :: to reach the program's own creation function rather than this
    // wrapper of the same name.
    auto db = std::make_shared<VIBDatabase>();
    ::CreatePassportDatabase(*db, server, path, SqlFolder());
    return db;
}

const char* const kPassportTemplateVariable = "TRELVIK_PASSPORT_TEMPLATE";

void MakePassportTemplate(const std::string& path) {
    // Made aside and renamed over the path: a run of the same build at the
    // same moment copies the older template or this one, whole.
    const std::filesystem::path target(path);
    std::filesystem::create_directories(target.parent_path());
    // The folder is made beside the target, so that the rename stays within one file system, where
    // it replaces the old file in one step. mkdtemp writes the final name into this string.
    std::string aside = (target.parent_path() / ".passport-XXXXXX").string();
    if (!mkdtemp(aside.data())) throw std::runtime_error("mkdtemp failed for " + aside);
    // Removes the folder on every way out: with a half-made database after an exception, empty
    // after the rename.
    struct RemoveAside {
        std::string folder;
        ~RemoveAside() {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    } removed{aside};
    const std::string made = aside + "/" + target.filename().string();
    // Disconnected before the rename, so that the file put in place is complete and no longer in
    // use here.
    CreatePassportDatabase("", made)->Disconnect();
    std::filesystem::rename(made, target);
}

namespace {

// The run's template, or this process's own when the run names none.
std::string PassportTemplate() {
    // A variable set to nothing counts as unset. A named file that is missing is an error rather
    // than a reason to build another.
    if (const char* named = std::getenv(kPassportTemplateVariable); named && *named) {
        if (!std::filesystem::is_regular_file(named))
            throw std::runtime_error(std::string("the test run's passport template is missing: ") + named);
        return named;
    }
    // Static, so that the template outlives this call and serves each later copy in the process.
    static testing_support::TempFolder folder("trelvik-template");
    static const std::string path = [] {
        const std::string file = folder.File("passport.fdb");
        MakePassportTemplate(file);
        return file;
    }();
    return path;
}

}  // namespace

std::shared_ptr<VIBDatabase> NewPassportDatabase(const std::string& server, const std::string& path) {
    // copy_file without options refuses an existing target, which keeps a test from overwriting a
    // database.
    std::filesystem::copy_file(PassportTemplate(), path);
    // The copy takes over the template's permissions, so it is opened to the server separately.
    OpenToServer(path, 0666);
    auto db = std::make_shared<VIBDatabase>();
    db->Open(server.c_str(), path.c_str(), ProgramUser, ProgramPassword, true);
    // Open leaves a bare path (no server) unattached, as after a creation.
    if (!db->IsConnected()) db->Attach(true);
    // Made now, with an id of its own, as a creation would have made it.
    VIBTransaction t = db->StartTransaction();
    try {
        // A UUID's 36 characters less its 4 hyphens leave 32 hex digits. Without this step all
        // copies would share the template's id.
        db->ExecuteImmediate(t, "update SRV_DB_INFO set DB_ID = replace(uuid_to_char(gen_uuid()), '-', '')");
        db->ExecuteImmediate(t, "update SRV_VERSION set DATE_COMP = current_timestamp");
        db->Commit(t);
    } catch (...) {
        // A failed Commit may leave the transaction ended or not, so it is rolled back only while
        // active.
        if (t.IsActive()) db->Rollback(t);
        throw;
    }
    return db;
}

std::shared_ptr<VIBDatabase> SharedPassportDatabase() {
    static bool tried = false;
    if (!tried) {
        // Set before the attempt: after a failure later calls return null without trying again or
        // reporting it twice.
        tried = true;
        try {
            auto shared = std::make_unique<PassportDatabase>();
            shared->database = NewPassportDatabase("", shared->folder.File("passport.fdb"));
            // Handed over only when complete; if the creation throws, the local object removes its
            // folder.
            Shared() = std::move(shared);
        } catch (const VException& e) {
            ADD_FAILURE() << "passport database: " << WStringToUTF8(e.GetFullText());
        } catch (const std::exception& e) {
            ADD_FAILURE() << "passport database: " << e.what();
        }
    }
    return Shared() ? Shared()->database : nullptr;
}

PassportDatabaseWithRows::PassportDatabaseWithRows(std::string fileName, std::vector<std::wstring> rows)
    : fileName_(std::move(fileName)), rows_(std::move(rows)) {
    // Detaches before the folder goes, at the end of the run.
    class ReleaseAtTheEnd : public ::testing::Environment {
    public:
        // Holds a reference, so the owner must stay at its address until gtest has torn down the
        // environments.
        explicit ReleaseAtTheEnd(PassportDatabaseWithRows& owner) : owner_(owner) {}
        void TearDown() override { owner_.Release(); }

    private:
        PassportDatabaseWithRows& owner_;
    };
    ::testing::AddGlobalTestEnvironment(new ReleaseAtTheEnd(*this));
}

std::shared_ptr<VIBDatabase> PassportDatabaseWithRows::Get() {
    // Also the answer after Release: the database is not made a second time and the result is
    // null.
    if (tried_) return database_;
    tried_ = true;
    try {
        folder_ = std::make_unique<ServerFolder>();
        std::shared_ptr<VIBDatabase> database = NewPassportDatabase("", folder_->File(fileName_));
        VIBTransaction t = database->StartTransaction();
        try {
            for (const std::wstring& row : rows_) database->ExecuteSQL(t, row);
            database->Commit(t);
        } catch (...) {
            if (t.IsActive()) database->Rollback(t);
            throw;
        }
        // database_ is set only after the commit, so a refused row leaves it null and no test sees
        // a database with part of its rows.
        database_ = std::move(database);
    } catch (const VException& e) {
        ADD_FAILURE() << fileName_ << " was not made: " << WStringToUTF8(e.GetFullText());
    } catch (const std::exception& e) {
        ADD_FAILURE() << fileName_ << " was not made: " << e.what();
    }
    return database_;
}

void PassportDatabaseWithRows::Release() {
    // The database goes first because its file lies in the folder. Repeating the call, or calling
    // it when nothing was made, does nothing.
    database_.reset();
    folder_.reset();
}

}  // namespace dbtest
