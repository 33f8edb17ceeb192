#include "dblib/services/validation.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/progress.h"
#include "baselib/text.h"
#include "dblib/client/ibapi.h"
#include "dblib/services/backup.h"
#include "dblib/services/databasefile.h"
#include "dblib/services/serviceoutput.h"
#include "dblib/services/servicerequest.h"

namespace {

bool FileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// Whether no file is at the path: as this process sees it, else (a folder it
// may not search) as the server answers.
bool NoFileAt(const VIBService& service, const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) == 0) return false;
    if (errno == ENOENT) return true;
    return ServerFindsNoFile(service.server, path, DefaultAdminUser, DefaultAdminPassword);
}

// Removes the rebuilt database that a failed restore left: through the
// server (RemoveUnfinishedDatabase), which may be the only one to write its
// folder, else as this process. An empty text when it is gone, else why it
// stays.
std::string RemoveUnfinishedRestore(const VIBService& service, const std::string& path) {
    const std::wstring reason = RemoveUnfinishedDatabase(service.server, path);
    if (reason.empty() || std::remove(path.c_str()) == 0 || NoFileAt(service, path)) return std::string();
    return WStringToString(reason);
}

// The property changes have no output; waiting for their end lets an error
// that the server reports for them reach the caller.
void BringOnline(VIBService& service, const std::string& databasePath) {
    StartServiceRequest(service, MakeOnlineRequest(databasePath));
    FinishServiceAction(service);
}

// Brings a database that was shut down back online after a failure: the
// request is tried twice, a second apart (the failed action may still hold the
// service); what still fails is logged, the caller's own failure goes on.
void BringOnlineAfterFailure(VIBService& service, const std::string& databasePath) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            StartServiceRequest(service, MakeOnlineRequest(databasePath));
            FinishServiceAction(service);
            return;
        } catch (const std::exception& e) {
            if (attempt == 1) {
                GetLog().Write(VLogRecord(L"Не удалось вернуть БД в рабочий режим: " + StringToWString(e.what()), 1));
            }
        }
        WaitOneSecond();
    }
}

// Runs the steps while the database is shut down; any failure brings it back
// online before it travels on.
template <class Steps>
void WhileShutDown(VIBService& service, const std::string& databasePath, Steps steps) {
    try {
        steps();
    } catch (...) {
        BringOnlineAfterFailure(service, databasePath);
        throw;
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

// The back-online request after a validation. When the validation's report
// comes with it, the rest of the validation's output is read and the request
// is started again; in case the first start brought the database online all
// the same, the second one finds it online and reports an invalid target
// mode, which is what was asked for.
void BringOnlineAfterValidation(VIBService& service, const std::string& databasePath, ValidationReport& report) {
    try {
        BringOnline(service, databasePath);
        return;
    } catch (const VServiceFailure& failure) {
        if (!report.Keep(failure)) throw;
    }
    report.Catch([&] { FinishServiceAction(service); });
    try {
        BringOnline(service, databasePath);
    } catch (const VServiceFailure& failure) {
        if (failure.Code() != isc_bad_shutdown_mode) throw;
    }
}

// One restore of the repair, true when it ended well and the new database opens.
bool TryRestore(VIBService& service, VProgressInterface* window, const std::string& backup,
                const std::string& database, std::uint32_t options, std::string& failure) {
    try {
        RunRestore(service, window, MakeRestoreRequest(backup, database, false, options), database);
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
    VProgressPtr window = MakeProgressWindow(1, L"Проверка БД", false);
    window->Update();
    if (!withoutShutdown) StartServiceRequest(service, MakeShutdownRequest(databasePath));
    ValidationReport report;
    std::string fromOutput;
    const auto steps = [&] {
        // The shut-down is over when its action has ended: the validation
        // starts at once.
        if (!withoutShutdown) FinishServiceAction(service);
        report.Catch([&] { StartServiceRequest(service, MakeValidateRequest(databasePath)); });
        report.Catch([&] {
            RunServiceOutput(service, window.get(),
                             [&fromOutput](const std::string& line) { fromOutput += ErrorCountLine(line); });
        });
        if (!withoutShutdown) BringOnlineAfterValidation(service, databasePath, report);
    };
    if (withoutShutdown) {
        steps();
    } else {
        WhileShutDown(service, databasePath, steps);
    }
    const std::string fromReport = report.LogCountLines();
    result += fromOutput.empty() ? fromReport : fromOutput;
    LogServiceDone(L"Проверка БД выполнена", std::chrono::steady_clock::now() - started);
}

void RepairDatabase(VIBService& service, std::string databasePath, std::string temporaryBackupPath,
                    std::string newDatabasePath) {
    if (FileExists(newDatabasePath)) {
        throw V_RUNTIME_ERROR(L"Файл исправленной БД уже существует: " + StringToWString(newDatabasePath));
    }
    // Only a rebuilt file that this repair made is removed after a failure.
    const bool targetAbsent = NoFileAt(service, newDatabasePath);
    const auto started = std::chrono::steady_clock::now();
    VProgressPtr window = MakeProgressWindow(1, L"Исправление БД", false);
    window->Update();
    StartServiceRequest(service, MakeShutdownRequest(databasePath));
    WhileShutDown(service, databasePath, [&] {
        FinishServiceAction(service);
        WaitOneSecond();
        // What the mend found is its report, not a failure.
        ValidationReport mendReport;
        mendReport.Catch([&] { StartServiceRequest(service, MakeMendRequest(databasePath)); });
        mendReport.Catch([&] { RunServiceOutput(service, window.get()); });
        mendReport.LogCountLines();

        StartServiceRequest(service, MakeDamagedBackupRequest(databasePath, temporaryBackupPath));
        if (RunServiceOutput(service, window.get()).failed) {
            throw V_RUNTIME_ERROR(L"Резервное копирование прервано с ошибкой");
        }

        std::string failure;
        if (!TryRestore(service, window.get(), temporaryBackupPath, newDatabasePath, service_options::RestoreCreate,
                        failure)) {
            GetLog().Write(VLogRecord(StringToWString(failure), 4));
            GetLog().Write(VLogRecord(L"Restore: one_at_a_time", 4));
            WaitOneSecond();
            if (!TryRestore(service, window.get(), temporaryBackupPath, newDatabasePath,
                            service_options::RestoreReplaceOneAtATime, failure)) {
                // The temporary backup stays: it may be the only good copy.
                // The rebuilt file is not whole and goes, or is named as such.
                if (targetAbsent) {
                    const std::string left = RemoveUnfinishedRestore(service, newDatabasePath);
                    if (!left.empty()) {
                        failure += "\nФайл " + newDatabasePath + " восстановлен не полностью и не удалён: " + left;
                    }
                }
                throw std::runtime_error(failure);
            }
        }
        std::remove(temporaryBackupPath.c_str());
        WaitOneSecond();
        BringOnline(service, databasePath);
    });
    LogServiceDone(L"Исправление БД выполнено", std::chrono::steady_clock::now() - started);
}
