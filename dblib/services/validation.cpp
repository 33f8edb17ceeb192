#include "dblib/services/validation.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/progress.h"
#include "baselib/text.h"
#include "dblib/client/ibapi.h"
#include "dblib/services/backup.h"
#include "dblib/services/backupcopy.h"
#include "dblib/services/databasefile.h"
#include "dblib/services/databaselock.h"
#include "dblib/services/leftovers.h"
#include "dblib/services/serverworkfolder.h"
#include "dblib/services/serviceoutput.h"
#include "dblib/services/servicerequest.h"

namespace {

bool FileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// The user's name, or his number where the system has no name for him.
std::string UserName() {
    passwd entry {}, *found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found) return found->pw_name;
    return std::to_string(geteuid());
}

// Closes the file on every way out.
struct OpenFile {
    int fd = -1;
    ~OpenFile() {
        if (fd >= 0) close(fd);
    }
};

// Whether the server is to work on the damaged database where it lies: it
// may read and write it by its modes and opens it there, whatever it then
// finds in it (a file of another host is its server's to judge).
bool ServerWorksInPlace(const VIBService& service, const std::string& databasePath, const std::string& local) {
    return local.empty() || (ServerRightsOn(local, 06, false, VServerWrite::Refused) != VServerWrite::Refused &&
                             ServerOpensFile(service.server, databasePath));
}

// A copy of the damaged file in the work folder for the server to work on.
// Throws std::runtime_error saying so where this process may not read it
// either: the server may not read it, or by its modes only read it (a
// database it opens for writing).
std::string CopyForServer(const VServerWorkFolder& folder, const std::string& local) {
    try {
        return folder.CopyIn(local, "damaged.fdb");
    } catch (const std::system_error& e) {
        if (e.code().value() != EACCES && e.code().value() != EPERM) throw;
        const std::string why =
            ServerRightsOn(local, 04, false, VServerWrite::Refused) == VServerWrite::Allowed
                ? "сервер Firebird не может изменять файл " + local + ", а пользователь " + UserName() +
                      " не может его прочитать"
                : "ни сервер Firebird, ни пользователь " + UserName() + " не могут прочитать файл " + local;
        throw std::runtime_error(why + " (" + std::strerror(e.code().value()) + ")");
    }
}

// The bytes of the file, 0 where this process cannot tell.
std::uint64_t FileBytes(int fd, const std::string& path) {
    struct stat info {};
    if (fd >= 0 ? fstat(fd, &info) == 0 : stat(path.c_str(), &info) == 0) return std::uint64_t(info.st_size);
    return 0;
}

// How many times an action tries to bring the database it shut down back
// online, a second apart.
constexpr int kOnlineTries = 3;

// Brings the database this action shut down (the program's maintenance)
// back online. Before each request its header is looked at (FindShutdown,
// through a service of its own): a database in another mode now is not
// this action's to change. The administrator's shut-down (single-user
// maintenance or full shutdown, come while the action ran) stays, and so
// does a database online already; either is returned. The request, whose
// end is waited for so that the server's error for it reaches here, is
// tried again a second later where it fails (an administrator's request at
// the same moment), up to kOnlineTries times; then Maintenance is returned,
// the server's last words in why. The first request goes through the
// caller's service where one is given (its next start may bring the
// validation's report: a failure `takes` takes is no failed try, and the
// database is looked at again at once), the others through a service of
// their own: the caller's may still hold a failure, or have lost its
// connection with the step the administrator cut (callersFailed, where
// given, is set once a request through it failed). Online where this
// request brought it online.
VShutdown BringOwnOnline(VIBService* callers, const std::string& server, const std::string& database,
                         std::wstring& why, const std::function<bool(const VServiceFailure&)>& takes = {},
                         bool* callersFailed = nullptr) {
    VIBService own;
    for (int attempt = 1;; ++attempt) {
        const VShutdown now = FindShutdown(server, database);
        if (now == VShutdown::Administrator || now == VShutdown::Online) return now;
        if (attempt > kOnlineTries) return VShutdown::Maintenance;
        try {
            if (!callers && !own.IsAttached()) {
                own.Attach(server.empty() ? LocalServer : server.c_str(), DefaultAdminUser, DefaultAdminPassword);
            }
            VIBService& service = callers ? *callers : own;
            try {
                StartServiceRequest(service, MakeOnlineRequest(database));
                FinishServiceAction(service);
                return VShutdown::Online;
            } catch (const VServiceFailure& failure) {
                if (takes && takes(failure)) continue;
                throw;
            }
        } catch (const std::exception& e) {
            why = StringToWString(e.what());
            GetLog().Write(VLogRecord(L"Не удалось вернуть БД в рабочий режим: " + why, attempt < kOnlineTries ? 3 : 1));
        }
        if (callers && callersFailed) *callersFailed = true;
        callers = nullptr;
        WaitOneSecond();
    }
}

// Whether a step failed because the database was shut down under it: its
// attachment ended, or was refused, for a shut-down. While a repair or check
// holds the database in its maintenance, only an administrator's request to
// shut it down does that, whether it then went through or failed (the
// server's locks met: "deadlock").
bool CutByShutdown(const VServiceFailure& failure) {
    for (const std::intptr_t code : {isc_shutdown, isc_att_shutdown, isc_shutinprog, isc_shutfail}) {
        if (failure.HasCode(code)) return true;
    }
    return false;
}

// The sentence of a step an administrator's shut-down request cut, the
// database online again.
std::wstring CutSentence(const std::string& named) {
    return L"Работу с БД " + StringToWString(named) +
           L" прервал администратор сервера Firebird, останавливая её; БД снова в работе, повторите команду.";
}

// Ends an action whose step failed on a database shut down for it (called
// while the failure is handled): the database is brought back online where
// bringOnline says it is this action's (BringOwnOnline), else only looked
// at. The administrator's shut-down stays and its sentence is thrown
// (ShutdownSentence), the failure's words after it; a step his request cut
// (CutByShutdown) is told in Russian: with the database online,
// CutSentence, else the sentence of the maintenance left (what brings it
// back). Any other failure goes on as it is.
[[noreturn]] void FailOnShutDown(VIBService& service, const std::string& database, const std::string& named,
                                 bool bringOnline) {
    const std::exception_ptr failure = std::current_exception();
    const std::wstring words = FailureText(failure, L"");
    bool cut = false;
    try {
        std::rethrow_exception(failure);
    } catch (const VServiceFailure& e) {
        cut = CutByShutdown(e);
    } catch (...) {
    }
    std::wstring why;
    const VShutdown after =
        bringOnline ? BringOwnOnline(nullptr, service.server, database, why) : FindShutdown(service.server, database);
    if (after == VShutdown::Administrator) throw V_SIMPLE_EXCEPTION(ShutdownSentence(named, after), words);
    if (cut && after == VShutdown::Online) throw V_SIMPLE_EXCEPTION(CutSentence(named), words);
    if (cut && after == VShutdown::Maintenance) {
        throw V_SIMPLE_EXCEPTION(ShutdownSentence(named, after), words + (why.empty() ? L"" : L" " + why));
    }
    std::rethrow_exception(failure);
}

// Brings the database this action shut down back online after its steps
// (BringOwnOnline); where it stays shut down (the administrator's, or the
// requests failed), its sentence is thrown with the server's words. False
// where the caller's service failed to bring it online: its connection may
// be lost.
bool BringOnlineAfterSteps(VIBService& service, const std::string& database, const std::string& named,
                           const std::function<bool(const VServiceFailure&)>& takes = {}) {
    std::wstring why;
    bool callersFailed = false;
    const VShutdown after = BringOwnOnline(&service, service.server, database, why, takes, &callersFailed);
    if (after != VShutdown::Online) throw V_SIMPLE_EXCEPTION(ShutdownSentence(named, after), why);
    return !callersFailed;
}

// The refusal of a database another repair or check works on.
VSimpleException Running(const std::string& databasePath) {
    return V_SIMPLE_EXCEPTION(ShutdownSentence(databasePath, VShutdown::Running), L"");
}

// Refuses a database that another repair or check of this user works on; the
// hold goes with the object.
class RunningActionHold {
public:
    RunningActionHold(const VIBService& service, const std::string& databasePath)
        : lock_(LocateServerFile(service.server, databasePath)) {
        if (lock_.IsTaken()) throw Running(databasePath);
    }

private:
    VDatabaseLock lock_;
};

// Whether the server refused a step beside another attachment to the
// database: a validation or a mend (isc_cant_validate), a backup of a damaged
// database (isc_baddpb_damaged_mode), each started only where none is there.
bool RefusedBesideAnother(const VServiceFailure& failure) {
    return failure.HasCode(isc_cant_validate) || failure.HasCode(isc_baddpb_damaged_mode);
}

// Runs a step that the server starts only where no other attachment to the
// database is there (RefusedBesideAnother). Another repair's or check's look
// at the database is such an attachment for a moment, and the step is tried
// again a second later, three times in all; then the refusal is told in
// Russian, the server's words after it. Of a database this action found shut
// down (foundShut), a refusal while the server is seen at work on it is
// another repair or check that found it so too (Running; othersAtWork is set:
// the database is theirs to bring back online).
template <class Step>
void AloneOnTheDatabase(VIBService& service, const std::string& database, const std::string& named, bool foundShut,
                        bool& othersAtWork, Step step) {
    for (int attempt = 1;; ++attempt) {
        try {
            step();
            return;
        } catch (const VServiceFailure& failure) {
            if (!RefusedBesideAnother(failure)) throw;
            if (foundShut && ServerWorksOn(service.server, database)) {
                othersAtWork = true;
                throw Running(named);
            }
            if (attempt == 3) {
                throw V_SIMPLE_EXCEPTION(L"К БД " + StringToWString(named) +
                                             L" подключён кто-то ещё, а исправление и проверка работают только с "
                                             L"БД, к которой никто не подключён; повторите, когда он отключится.",
                                         StringToWString(failure.what()));
            }
            GetLog().Write(VLogRecord(L"Сервер не начал работу с БД " + StringToWString(named) +
                                          L": к ней подключён кто-то ещё; повтор через секунду",
                                      3));
        }
        WaitOneSecond();
    }
}

// Tells a database shut down already, by what the server says without an
// attachment to it (LookAtShutdown: an attachment would fail another repair's
// or check's mend, validation or backup): the administrator's shut-down
// stays and throws its sentence (ShutdownSentence, as VSimpleException)
// naming the database as the user named it, and so does one another repair
// or check, of any user, works on. Otherwise the kind found: Unknown where
// the server cannot read the file's header (then none works on it where it
// lies).
VShutdown RefuseShutDown(const std::string& server, const std::string& database, const std::string& named,
                         bool watch = true) {
    const VShutdown found = LookAtShutdown(server, database, watch);
    if (found == VShutdown::Administrator || found == VShutdown::Running) {
        throw V_SIMPLE_EXCEPTION(ShutdownSentence(named, found), L"");
    }
    return found;
}

// Shuts the database down after a look at it (RefuseShutDown; its first one
// without the watch where the caller has just watched), its request ended:
// one in the program's maintenance shut-down already is returned as it is (a
// killed repair's or check's); Online where this action shut it down. Where
// the request fails (another shuts it down at the same moment, and the
// server refuses the request, or the attach of its action, one way or
// another), the database is looked at again: one another repair or check is
// seen at work on is refused (Running); one in the maintenance shut-down
// that none works on is this action's own, the clash having left it so
// (Online); one still online is shut down once more, and a second failure
// is told in Russian with the server's words.
VShutdown StartShutdown(VIBService& service, const std::string& database, const std::string& named,
                        bool watched = false) {
    std::exception_ptr failed;
    for (int attempt = 0;; ++attempt) {
        const VShutdown found = RefuseShutDown(service.server, database, named, attempt > 0 || !watched);
        if (found == VShutdown::Maintenance) return failed ? VShutdown::Online : found;
        // A file the server cannot read fails as the server said.
        if (failed && found == VShutdown::Unknown) std::rethrow_exception(failed);
        try {
            StartServiceRequest(service, MakeShutdownRequest(database));
            FinishServiceAction(service);
            return VShutdown::Online;
        } catch (const VServiceFailure& failure) {
            GetLog().Write(VLogRecord(L"БД " + StringToWString(named) + L" не остановлена: " +
                                          StringToWString(failure.what()),
                                      3));
            if (failed) {
                throw V_SIMPLE_EXCEPTION(L"Не удалось остановить БД " + StringToWString(named) +
                                             L" на время работы с ней.",
                                         StringToWString(failure.what()));
            }
            failed = std::current_exception();
        }
    }
}

// The report of a validation or a mend (see ValidationSummaryCode).
class ValidationReport {
public:
    // Keeps the failure when it is a validation report more complete than
    // the one kept; false for any other failure.
    bool Keep(const VServiceFailure& failure) {
        if (failure.Code() != ValidationSummaryCode) return false;
        if (failure.Lines().size() > lines_.size()) lines_ = failure.Lines();
        return true;
    }

    // Runs the step; a validation report it throws is kept, any other
    // failure goes on.
    template <class Step>
    void Catch(Step step) {
        try {
            step();
        } catch (const VServiceFailure& failure) {
            if (!Keep(failure)) throw;
        }
    }

    // Logs the kept report's lines at level 4 and returns their result lines.
    std::string LogCountLines() const {
        std::string text;
        for (const std::string& line : lines_) {
            GetLog().Write(VLogRecord(StringToWString(line), 4));
            text += ErrorCountLine(line);
        }
        return text;
    }

private:
    std::vector<std::string> lines_;
};

// One restore of the repair from the backup file this process sends, true
// when it ended well and the new database opens.
bool TryRestore(VIBService& service, VProgressInterface* window, const std::string& backup,
                const std::string& database, std::uint32_t options, std::string& failure) {
    try {
        std::ifstream input = OpenBackupFile(backup);
        RunRestore(service, window, MakeRestoreRequest("stdin", database, false, options), database, &input);
        return true;
    } catch (const std::exception& e) {
        failure = e.what();
        return false;
    }
}

}  // namespace

std::string ErrorCountLine(const std::string& serverLine) {
    static const std::string marker = "Number of ";
    const size_t found = serverLine.find(marker);
    if (found == std::string::npos) return std::string();
    const std::string tail = serverLine.substr(found + marker.size());
    const size_t colon = tail.find(':');
    const size_t errors = tail.find("errors");
    std::string line = "Количество ошибок ";
    line += tail.substr(0, errors != std::string::npos ? errors : colon);
    if (colon != std::string::npos) line += tail.substr(colon);
    line += "\n";
    return line;
}

void ValidateDatabase(VIBService& service, std::string databasePath, std::string& result, bool withoutShutdown) {
    const auto started = std::chrono::steady_clock::now();
    const RunningActionHold hold(service, databasePath);
    VProgressPtr window = MakeProgressWindow(1, L"Проверка БД", false);
    window->Update();
    // A database shut down already is left as it is: the check says by whom
    // and what brings it back.
    if (!withoutShutdown) {
        const VShutdown found = StartShutdown(service, databasePath, databasePath);
        if (found != VShutdown::Online) throw V_SIMPLE_EXCEPTION(ShutdownSentence(databasePath, found), L"");
    }
    ValidationReport report;
    std::string fromOutput;
    // The shut-down is over when its action has ended (StartShutdown): the
    // validation starts at once.
    const auto validate = [&] {
        report.Catch([&] { StartServiceRequest(service, MakeValidateRequest(databasePath)); });
        report.Catch([&] {
            RunServiceOutput(service, window.get(),
                             [&fromOutput](const std::string& line) { fromOutput += ErrorCountLine(line); });
        });
    };
    try {
        if (withoutShutdown) {
            validate();
        } else {
            bool othersAtWork = false;
            AloneOnTheDatabase(service, databasePath, databasePath, false, othersAtWork, validate);
        }
    } catch (...) {
        FailOnShutDown(service, databasePath, databasePath, !withoutShutdown);
    }
    // The validation's report may come with the start of the back-online
    // request: the rest of its output is read, and the database looked at
    // again.
    if (!withoutShutdown) {
        BringOnlineAfterSteps(service, databasePath, databasePath, [&](const VServiceFailure& failure) {
            if (!report.Keep(failure)) return false;
            report.Catch([&] { FinishServiceAction(service); });
            return true;
        });
    }
    const std::string fromReport = report.LogCountLines();
    result += fromOutput.empty() ? fromReport : fromOutput;
    LogServiceDone(L"Проверка БД выполнена", std::chrono::steady_clock::now() - started);
}

void RepairDatabase(VIBService& service, std::string databasePath, std::string temporaryBackupPath,
                    std::string newDatabasePath, bool* inPlace) {
    if (FileExists(newDatabasePath)) {
        throw V_RUNTIME_ERROR(L"Файл исправленной БД уже существует: " + StringToWString(newDatabasePath));
    }
    RemoveLeftovers();
    const auto started = std::chrono::steady_clock::now();
    const VServerFile damaged = LocateServerFile(service.server, databasePath);
    const RunningActionHold hold(service, databasePath);
    // A database shut down already is told before anything attaches to it.
    const VShutdown before = RefuseShutDown(service.server, databasePath, databasePath);
    const std::string local = IsLocalServer(damaged.host) ? damaged.path : std::string();
    // What the rebuilt file is to carry is taken from the damaged file as it
    // is now, not from whatever another user puts at its name meanwhile.
    OpenFile like;
    if (!local.empty()) like.fd = open(local.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const std::uint64_t bytes = local.empty() ? 0 : FileBytes(like.fd, local);
    // The rebuilt database, and a copy of the damaged one where the server
    // cannot work on it where it lies.
    const bool whereItLies = ServerWorksInPlace(service, databasePath, local);
    const VServerWorkFolder folder((whereItLies ? 1 : 2) * bytes);
    const std::string server = whereItLies ? databasePath : CopyForServer(folder, local);
    if (inPlace) *inPlace = whereItLies;
    const std::string rebuilt = folder.File("repaired.fdb");
    VProgressPtr window = MakeProgressWindow(1, L"Исправление БД", false);
    window->Update();
    // A database that an earlier repair or check, killed, left in the
    // maintenance shutdown stays so, and the server is seen at work on it no
    // more. One that another repair or check is working on is refused
    // (StartShutdown), and so is one its administrator shut down. Only a
    // database this repair shut down, or mended, is brought back online after
    // a failure.
    const bool shutBefore =
        StartShutdown(service, server, databasePath, whereItLies && before == VShutdown::Maintenance) !=
        VShutdown::Online;
    bool ours = !shutBefore;
    bool othersAtWork = false;
    try {
        // What the mend found is its report, not a failure.
        ValidationReport mendReport;
        AloneOnTheDatabase(service, server, databasePath, shutBefore, othersAtWork, [&] {
            mendReport.Catch([&] { StartServiceRequest(service, MakeMendRequest(server)); });
            mendReport.Catch([&] { RunServiceOutput(service, window.get()); });
        });
        ours = true;
        mendReport.LogCountLines();

        // The server's backup comes to this process's file as a backup to
        // this side does, closed to other users whatever the umask: it holds
        // what the damaged file holds.
        {
            VBackupPart part(temporaryBackupPath, 0600);
            AloneOnTheDatabase(service, server, databasePath, shutBefore, othersAtWork, [&] {
                part.Restart();
                BackupIntoPart(service, server, part, &folder, true, window.get());
            });
            part.Keep();
        }
    } catch (...) {
        if (othersAtWork) throw;
        FailOnShutDown(service, server, databasePath, ours);
    }
    // The rebuild reads the backup alone: the database is back online for
    // it, and stays so should this process die meanwhile. It goes through a
    // service of its own where the caller's failed meanwhile.
    VIBService own;
    if (!BringOnlineAfterSteps(service, server, databasePath)) {
        own.Attach(service.server.empty() ? LocalServer : service.server.c_str(), DefaultAdminUser,
                   DefaultAdminPassword);
    }
    VIBService& rebuilding = own.IsAttached() ? own : service;

    std::string failure;
    if (!TryRestore(rebuilding, window.get(), temporaryBackupPath, rebuilt, service_options::RestoreCreate, failure)) {
        GetLog().Write(VLogRecord(StringToWString(failure), 4));
        GetLog().Write(VLogRecord(L"Restore: one_at_a_time", 4));
        WaitOneSecond();
        // The temporary backup stays: it may be the only good copy. The
        // rebuilt file goes with the work folder.
        if (!TryRestore(rebuilding, window.get(), temporaryBackupPath, rebuilt,
                        service_options::RestoreReplaceOneAtATime, failure)) {
            throw std::runtime_error(failure);
        }
    }
    CopyOutAsUser(rebuilt, newDatabasePath, like.fd, local.empty() ? databasePath : local);
    std::remove(temporaryBackupPath.c_str());
    LogServiceDone(L"Исправление БД выполнено", std::chrono::steady_clock::now() - started);
}
