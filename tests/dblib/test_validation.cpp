// Validation and repair through the service manager.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <boost/filesystem/path.hpp>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "common/childprogram.h"
#include "common/dbsupport.h"
#include "common/test_support.h"
#include "dblib/client/ibapi.h"
#include "dblib/services/backup.h"
#include "dblib/services/databasefile.h"
#include "dblib/services/serviceoutput.h"
#include "dblib/services/servicerequest.h"
#include "dblib/services/validation.h"
#include "progressrecorder.h"
#include "svcfixture.h"

namespace {

using testing_support::FromHex;

TEST(ErrorCountLine, TurnsCountLinesIntoResultLines) {
    const std::pair<std::string, std::string> cases[] = {
        {"\tNumber of record level errors\t: 3", "Количество ошибок record level : 3\n"},
        {"Number of index page errors: 12", "Количество ошибок index page : 12\n"},
        {"Summary of validation errors", ""},
        {"", ""},
        // Lines the server does not send: only what is there is used.
        {"Number of record level: 3", "Количество ошибок record level: 3\n"},
        {"Number of broken errors", "Количество ошибок broken \n"},
        {"Number of ", "Количество ошибок \n"},
    };
    for (const auto& [line, expected] : cases) EXPECT_EQ(ErrorCountLine(line), expected) << line;
}

TEST(MaintenanceRequests, BlocksByteForByte) {
    const std::string db = FromHex("6A 06 00") + "/d.fdb";
    const std::string bkp = FromHex("05 06 00") + "/t.fbk";
    EXPECT_EQ(MakeShutdownRequest("/d.fdb").Bytes(), FromHex("08") + db + FromHex("07 00 00 00 00"));
    EXPECT_EQ(MakeOnlineRequest("/d.fdb").Bytes(), FromHex("08") + db + FromHex("6C 00 02 00 00"));
    EXPECT_EQ(MakeValidateRequest("/d.fdb").Bytes(), FromHex("03") + db + FromHex("6C 91 00 00 00"));
    EXPECT_EQ(MakeMendRequest("/d.fdb").Bytes(), FromHex("03") + db + FromHex("6C 04 00 00 00"));
    EXPECT_EQ(MakeDamagedBackupRequest("/d.fdb", "/t.fbk").Bytes(), FromHex("01") + db + bkp + FromHex("6B 6C 09 00 00 00"));
    EXPECT_EQ(MakeRestoreRequest("/t.fbk", "/d.fdb", false, 0x1800).Bytes(),
              FromHex("02") + bkp + db + FromHex("6C 00 18 00 00 6B"));
    // 1 + 3 + 5 bytes around the path; a block takes at most 65535 bytes.
    EXPECT_EQ(MakeValidateRequest(std::string(65526, 'd')).Size(), 65535u);
    EXPECT_THROW(MakeValidateRequest(std::string(65527, 'd')), std::out_of_range);
    EXPECT_EQ(MakeDamagedBackupRequest(std::string(255, 'd'), std::string(65267, 'b')).Size(), 65535u);
    EXPECT_THROW(MakeDamagedBackupRequest(std::string(255, 'd'), std::string(65268, 'b')), std::out_of_range);
}

bool Exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

using LocalMaintenance = dbtest::RoutesDatabase;

// A server whose service is busy for the first starts, then answers with the
// status given; pauses are counted, not slept.
class BusyService : public VServiceCalls {
public:
    BusyService(int busyStarts, ISC_STATUS then) : busyStarts_(busyStarts), then_(then) {
        previous_ = SetServiceCalls(this);
    }
    ~BusyService() override { SetServiceCalls(previous_); }

    void Start(VIBService&, const std::string&, std::intptr_t* status) override {
        ++starts;
        const ISC_STATUS code = starts <= busyStarts_ ? isc_svc_in_use : then_;
        if (code == 0) return;
        status[0] = isc_arg_gds;
        status[1] = code;
        status[2] = isc_arg_end;
    }
    void Query(VIBService&, char, char*, unsigned short, std::intptr_t*) override {}
    void Pause(std::chrono::milliseconds length) override {
        EXPECT_EQ(length, BusyServicePause);
        ++pauses;
    }

    int starts = 0;
    int pauses = 0;

private:
    int busyStarts_;
    ISC_STATUS then_;
    VServiceCalls* previous_ = nullptr;
};

// An action that is still ending on the server holds the service for a moment:
// the next start waits for it, for a while; any other refusal is thrown at once.
TEST(ServiceStart, WaitsWhileTheServiceIsBusyAndThrowsOtherRefusals) {
    struct Case {
        const char* name;
        int busyStarts;
        ISC_STATUS then;
        int starts;
        ISC_STATUS thrown;
    };
    const Case cases[] = {
        {"free at once", 0, 0, 1, 0},
        {"busy twice, then free", 2, 0, 3, 0},
        {"busy all along", 1000, 0, BusyServiceTries, isc_svc_in_use},
        {"busy, then another refusal", 1, isc_io_error, 2, isc_io_error},
        {"another refusal at once", 0, isc_io_error, 1, isc_io_error},
    };
    for (const Case& c : cases) {
        BusyService server(c.busyStarts, c.then);
        VIBService service;
        ISC_STATUS thrown = 0;
        try {
            StartServiceRequest(service, MakeOnlineRequest("/d.fdb"));
        } catch (const VServiceFailure& e) {
            thrown = e.Code();
        }
        EXPECT_EQ(thrown, c.thrown) << c.name;
        EXPECT_EQ(server.starts, c.starts) << c.name;
        EXPECT_EQ(server.pauses, c.starts - 1) << c.name;
    }
}

// The data pages of a database file: page type 5, the relation's number at
// offset 20, the count of record slots at 22 and the slots (offset, length)
// from 24.
class DataPages {
public:
    explicit DataPages(const std::string& path) : path_(path), bytes_(testing_support::ReadBytes(path)) {}
    void Save() const { testing_support::WriteBytes(path_, bytes_); }

    // Calls change(page offset) for each data page of the relation; returns
    // the number of pages.
    template <class Change>
    int ForEach(int relation, Change change) {
        const size_t pageSize = Word(16);
        int pages = 0;
        for (size_t at = 0; pageSize > 0 && at + pageSize <= bytes_.size(); at += pageSize) {
            if (bytes_[at] == 5 && int(Word(at + 20)) == relation) {
                change(at);
                ++pages;
            }
        }
        return pages;
    }

    size_t Word(size_t at) const {
        return size_t(static_cast<unsigned char>(bytes_[at])) | (size_t(static_cast<unsigned char>(bytes_[at + 1])) << 8);
    }
    std::string& Bytes() { return bytes_; }

private:
    std::string path_;
    std::string bytes_;
};

// Gives the data pages of the relation another relation's number, which the
// validation counts as data page errors. Returns the pages changed.
int SpoilDataPages(const std::string& path, int relation) {
    DataPages pages(path);
    const int changed =
        pages.ForEach(relation, [&pages, relation](size_t at) { pages.Bytes()[at + 20] = char((relation + 77) & 0xFF); });
    pages.Save();
    return changed;
}

// Flips every byte of the records' data on the relation's data pages, behind
// each record's 13-byte header: the page and the headers stay sound,
// the records no longer unpack to their length. Returns the records changed.
int SpoilRecords(const std::string& path, int relation) {
    constexpr size_t RecordHeader = 13;
    DataPages pages(path);
    int records = 0;
    pages.ForEach(relation, [&](size_t at) {
        const size_t count = pages.Word(at + 22);
        for (size_t slot = 0; slot < count; ++slot) {
            const size_t offset = pages.Word(at + 24 + 4 * slot);
            const size_t length = pages.Word(at + 26 + 4 * slot);
            if (length <= RecordHeader) continue;
            for (size_t i = at + offset + RecordHeader; i < at + offset + length; ++i) {
                pages.Bytes()[i] = char(~pages.Bytes()[i]);
            }
            ++records;
        }
    });
    pages.Save();
    return records;
}

int RelationId(const std::string& path, const char* name) {
    auto db = dbtest::AttachDatabase("localhost", path);
    VIBTransaction t = db->StartTransaction();
    VIBDataHandlerParameter rows;
    db->Query(t, (std::string("select RDB$RELATION_ID from RDB$RELATIONS where RDB$RELATION_NAME = '") + name + "'").c_str(), rows);
    const int id = int(rows.GetValue(0, 0).AsInt64());
    db->Commit(t);
    db->Disconnect();
    return id;
}

TEST_F(LocalMaintenance, HealthyDatabaseValidatesCleanAndStaysOnline) {
    for (bool withoutShutdown : {false, true}) {
        dbtest::ProgressRecorder recorder;
        dbtest::LogCapture log;
        std::string result = "earlier text\n";
        const auto started = std::chrono::steady_clock::now();
        ValidateDatabase(service_, source_, result, withoutShutdown);
        const auto elapsed = std::chrono::steady_clock::now() - started;
        EXPECT_EQ(result, "earlier text\n") << withoutShutdown;
        ASSERT_EQ(recorder.Windows().size(), 1u);
        const auto& window = *recorder.Windows()[0];
        EXPECT_EQ(window.title, L"Проверка БД");
        EXPECT_GE(window.updates, 1);
        EXPECT_TRUE(window.deleted);
        EXPECT_GE(window.pulses, 1) << withoutShutdown;
        EXPECT_LE(window.pulses, 2 + elapsed / ServiceProgressInterval) << withoutShutdown;
        EXPECT_EQ(dbtest::ShutdownMode(source_), 0) << withoutShutdown;
        EXPECT_EQ(dbtest::Routes(source_), dbtest::ExpectedRoutes());
    }
}

// Notes every step of the service in its order: a request started, with its
// action; a query, with whether its answer ended the action's output (as
// the reader of that output takes it); a pause.
class ServiceSteps : public VServiceCalls {
public:
    struct Step {
        enum Kind { Start, Query, Pause } kind;
        char action = 0;
        bool ended = false;
    };

    ServiceSteps() { previous_ = SetServiceCalls(this); }
    ~ServiceSteps() override { SetServiceCalls(previous_); }

    void Start(VIBService& service, const std::string& request, std::intptr_t* status) override {
        steps.push_back({Step::Start, request.empty() ? char(0) : request[0]});
        ClientServiceCalls().Start(service, request, status);
    }
    void Query(VIBService& service, char item, char* answer, unsigned short size, std::intptr_t* status) override {
        ClientServiceCalls().Query(service, item, answer, size, status);
        const auto* bytes = reinterpret_cast<const unsigned char*>(answer);
        const bool ended = item == char(isc_info_svc_line)
                               ? bytes[0] != isc_info_svc_line || (bytes[1] == 0 && bytes[2] == 0)
                               : !ParseServiceAnswer(bytes, size).more;
        steps.push_back({Step::Query, 0, ended});
    }
    void Pause(std::chrono::milliseconds length) override {
        steps.push_back({Step::Pause});
        ClientServiceCalls().Pause(length);
    }

    std::vector<Step> steps;

private:
    VServiceCalls* previous_ = nullptr;
};

// The check waits for nothing but the server: its look at the header comes
// first, the validation starts as soon as the shut-down has ended, and the
// database is looked at again and comes back online as soon as the
// validation's output has ended. Each
// request follows the query that ended the action before it, with no pause
// and no other query between.
TEST_F(LocalMaintenance, TheCheckStartsEachStepAsTheOneBeforeEnds) {
    ServiceSteps recorded;
    std::string result;
    ValidateDatabase(service_, source_, result, false);
    const auto& steps = recorded.steps;
    std::vector<char> actions;
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(steps[i].kind, ServiceSteps::Step::Pause);
        if (steps[i].kind != ServiceSteps::Step::Start) continue;
        actions.push_back(steps[i].action);
        if (i == 0) continue;
        EXPECT_EQ(steps[i - 1].kind, ServiceSteps::Step::Query);
        EXPECT_TRUE(steps[i - 1].ended);
    }
    EXPECT_EQ(actions, (std::vector<char>{isc_action_svc_db_stats, isc_action_svc_properties, isc_action_svc_repair,
                                          isc_action_svc_db_stats, isc_action_svc_properties}));
    ASSERT_FALSE(steps.empty());
    EXPECT_TRUE(steps.back().kind == ServiceSteps::Step::Query && steps.back().ended);
    EXPECT_EQ(dbtest::ShutdownMode(source_), 0);
}

// Moves the server's validation report to another call, as the server's
// timing may: the start gets only its first line, or nothing and the output
// brings it, or neither and the next request's start on the same service
// brings it (before or after the server ran that request).
class MovedReport : public VServiceCalls {
public:
    enum To { Unchanged, CutAtStart, Output, NextStartInstead, NextStartAfter };

    explicit MovedReport(To to) : to_(to) { previous_ = SetServiceCalls(this); }
    ~MovedReport() override { SetServiceCalls(previous_); }

    void Start(VIBService& service, const std::string& request, std::intptr_t* status) override {
        if (held_ && &service == heldBy_) {
            if (to_ == NextStartAfter) ClientServiceCalls().Start(service, request, status);
            std::copy(held_->begin(), held_->end(), status);
            held_.reset();
            return;
        }
        ClientServiceCalls().Start(service, request, status);
        if (!IsReport(status)) return;
        if (to_ == CutAtStart) status[2] = isc_arg_end;
        if (to_ == Output) Clear(status);
        if (to_ == NextStartInstead || to_ == NextStartAfter) Hold(service, status);
    }

    void Query(VIBService& service, char item, char* answer, unsigned short size, std::intptr_t* status) override {
        ClientServiceCalls().Query(service, item, answer, size, status);
        if (IsReport(status) && (to_ == NextStartInstead || to_ == NextStartAfter)) Hold(service, status);
    }

private:
    using Status = std::array<std::intptr_t, 20>;
    static bool IsReport(const std::intptr_t* status) { return status[0] == 1 && status[1] == ValidationSummaryCode; }
    static void Clear(std::intptr_t* status) {
        std::fill(status, status + 20, 0);
        status[0] = 1;
    }
    // Keeps the report (its arguments are codes and numbers only) for the
    // service's next start and leaves a clean status in its place.
    void Hold(const VIBService& service, std::intptr_t* status) {
        heldBy_ = &service;
        held_ = std::make_unique<Status>();
        std::copy(status, status + 20, held_->begin());
        Clear(status);
    }

    To to_;
    VServiceCalls* previous_ = nullptr;
    std::unique_ptr<Status> held_;
    const VIBService* heldBy_ = nullptr;
};

TEST_F(LocalMaintenance, DamagedDatabaseGivesErrorCountsWhereverTheReportArrives) {
    const int relation = RelationId(source_, "ROUTES");
    ASSERT_EQ(SpoilDataPages(source_, relation), 1);
    const std::pair<MovedReport::To, const char*> cases[] = {
        {MovedReport::Unchanged, "as the server gives it"},
        {MovedReport::Unchanged, "as the server gives it, again"},
        {MovedReport::CutAtStart, "start with the summary line only"},
        {MovedReport::Output, "report with the output"},
        {MovedReport::NextStartInstead, "report instead of the back-online start"},
        {MovedReport::NextStartAfter, "report after the back-online start"},
    };
    for (const auto& [to, name] : cases) {
        MovedReport moved(to);
        std::string result;
        ValidateDatabase(service_, source_, result, false);
        EXPECT_EQ(result, "Количество ошибок data page : 1\n") << name;
        EXPECT_EQ(dbtest::ShutdownMode(source_), 0) << name;
    }
    // Without the shut-down the report comes at the latest with the output.
    for (MovedReport::To to : {MovedReport::Unchanged, MovedReport::CutAtStart, MovedReport::Output}) {
        MovedReport moved(to);
        std::string result;
        ValidateDatabase(service_, source_, result, true);
        EXPECT_EQ(result, "Количество ошибок data page : 1\n") << to;
    }
}

TEST_F(LocalMaintenance, DamagedRecordsGiveRecordLevelErrors) {
    ASSERT_EQ(SpoilRecords(source_, RelationId(source_, "ROUTES")), 3);
    dbtest::LogCapture log;
    std::string result;
    ValidateDatabase(service_, source_, result, false);
    EXPECT_EQ(result, "Количество ошибок record level : 3\n");
    EXPECT_EQ(dbtest::ShutdownMode(source_), 0);
}

TEST_F(LocalMaintenance, MissingDatabaseFailsTheValidation) {
    for (bool withoutShutdown : {false, true}) {
        dbtest::ProgressRecorder recorder;
        std::string result;
        EXPECT_THROW(ValidateDatabase(service_, folder_->File("нет.fdb"), result, withoutShutdown), std::runtime_error)
            << withoutShutdown;
        EXPECT_EQ(result, "");
        ASSERT_EQ(recorder.Windows().size(), 1u);
        EXPECT_TRUE(recorder.Windows()[0]->deleted);
    }
    // The attachment is still usable afterwards.
    std::string result;
    ValidateDatabase(service_, source_, result, true);
    EXPECT_EQ(result, "");
}

TEST_F(LocalMaintenance, RepairRebuildsIntoANewFile) {
    dbtest::ProgressRecorder recorder;
    dbtest::LogCapture log;
    const std::string temporary = folder_->File("временная.fbk");
    const std::string rebuilt = folder_->File("исправленная.fdb");
    RepairDatabase(service_, source_, temporary, rebuilt);
    EXPECT_EQ(dbtest::Routes(rebuilt), dbtest::ExpectedRoutes());
    EXPECT_EQ(dbtest::Routes(source_), dbtest::ExpectedRoutes());
    EXPECT_EQ(dbtest::ShutdownMode(source_), 0);
    EXPECT_FALSE(Exists(temporary));
    ASSERT_EQ(recorder.Windows().size(), 1u);
    EXPECT_EQ(recorder.Windows()[0]->title, L"Исправление БД");
    EXPECT_TRUE(recorder.Windows()[0]->deleted);
    EXPECT_GT(recorder.Windows()[0]->pulses, 0);
    const auto lines = log.Lines(4);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), L"Restore: one_at_a_time"), 0);
}

TEST_F(LocalMaintenance, RepairMendsADamagedDatabase) {
    ASSERT_EQ(SpoilRecords(source_, RelationId(source_, "ROUTES")), 3);
    dbtest::LogCapture log;
    const std::string temporary = folder_->File("временная.fbk");
    const std::string rebuilt = folder_->File("исправленная.fdb");
    // The mend reports the errors it found: they are logged, not a failure.
    RepairDatabase(service_, source_, temporary, rebuilt);
    const auto lines = log.Lines(4);
    EXPECT_NE(std::find(lines.begin(), lines.end(), L"Summary of validation errors"), lines.end());
    EXPECT_EQ(dbtest::ShutdownMode(source_), 0);
    EXPECT_FALSE(Exists(temporary));
    // The rebuilt database holds what could be saved and nothing damaged.
    std::string result;
    ValidateDatabase(service_, rebuilt, result, false);
    EXPECT_EQ(result, "");
    EXPECT_LE(dbtest::Routes(rebuilt).size(), dbtest::ExpectedRoutes().size());
}

// A repair killed half-way leaves the database shut down: the next repair
// works on it all the same and brings it online.
TEST_F(LocalMaintenance, ARepairOfADatabaseLeftShutDownBringsItOnline) {
    StartServiceRequest(service_, MakeShutdownRequest(source_));
    FinishServiceAction(service_);
    ASSERT_NE(dbtest::ShutdownMode(source_), 0);
    const std::string rebuilt = folder_->File("исправленная.fdb");
    RepairDatabase(service_, source_, folder_->File("временная.fbk"), rebuilt);
    EXPECT_EQ(dbtest::ShutdownMode(source_), 0);
    EXPECT_EQ(dbtest::Routes(source_), dbtest::ExpectedRoutes());
    EXPECT_EQ(dbtest::Routes(rebuilt), dbtest::ExpectedRoutes());
}

// The calls of the client library, noting the database's shut-down mode as
// the rebuild's restore starts.
class ModeAtRestore : public VServiceCalls {
public:
    explicit ModeAtRestore(std::string database) : database_(std::move(database)) { previous_ = SetServiceCalls(this); }
    ~ModeAtRestore() override { SetServiceCalls(previous_); }

    void Start(VIBService& service, const std::string& request, std::intptr_t* status) override {
        if (!request.empty() && request[0] == char(isc_action_svc_restore)) modes.push_back(dbtest::ShutdownMode(database_));
        ClientServiceCalls().Start(service, request, status);
    }
    void Query(VIBService& service, char item, char* answer, unsigned short size, std::intptr_t* status) override {
        ClientServiceCalls().Query(service, item, answer, size, status);
    }
    void Pause(std::chrono::milliseconds length) override { ClientServiceCalls().Pause(length); }

    std::vector<int> modes;

private:
    std::string database_;
    VServiceCalls* previous_ = nullptr;
};

// The damaged database is shut down for the mend and the backup only: it is
// online as the rebuild starts, so that a repair killed during the rebuild
// leaves it online, and a repair of another process then finds it so.
TEST_F(LocalMaintenance, TheDamagedDatabaseIsOnlineDuringTheRebuild) {
    ModeAtRestore noted(source_);
    const std::string rebuilt = folder_->File("исправленная.fdb");
    RepairDatabase(service_, source_, folder_->File("временная.fbk"), rebuilt);
    EXPECT_EQ(noted.modes, std::vector<int>{0});
    EXPECT_EQ(dbtest::Routes(rebuilt), dbtest::ExpectedRoutes());
}

// A database shut down that another process works on (its attachment is
// there, as a check's or another repair's is): the repair fails at its mend,
// led by its sentence, and leaves the database shut down for that process,
// with no rebuilt file and its rows.
TEST_F(LocalMaintenance, ARepairLeavesShutDownADatabaseAnotherProcessWorksOn) {
    StartServiceRequest(service_, MakeShutdownRequest(source_));
    FinishServiceAction(service_);
    auto other = dbtest::AttachDatabase("localhost", source_);
    const std::string rebuilt = folder_->File("исправленная.fdb");
    try {
        RepairDatabase(service_, source_, folder_->File("временная.fbk"), rebuilt);
        ADD_FAILURE() << "a repair beside another process's work ran";
    } catch (const VException& e) {
        EXPECT_EQ(e.GetMessage(), L"БД " + StringToWString(source_) +
                                      L" уже исправляется или проверяется; дождитесь окончания этой работы.");
    }
    EXPECT_NE(dbtest::ShutdownMode(source_), 0) << "brought online under another process's work";
    EXPECT_FALSE(Exists(rebuilt));
    other->Disconnect();
    StartServiceRequest(service_, MakeOnlineRequest(source_));
    FinishServiceAction(service_);
    EXPECT_EQ(dbtest::Routes(source_), dbtest::ExpectedRoutes());
}

// A database shut down already is told by whom, and what brings it back.
// The program's maintenance shutdown (a killed repair or check leaves it) is
// left by the check and brought online by the repair with every row; the
// administrator's single-user or full shutdown stays through both.
TEST_F(LocalMaintenance, AShutDownDatabaseIsToldByWhomAndOnlyTheProgramsOwnIsBroughtBack) {
    const struct {
        const char* name;
        dbtest::Shutdown mode;
        const wchar_t* told;
        bool repaired;
    } cases[] = {
        {"left by a killed repair", dbtest::Shutdown::Multi, L"в работу её возвращает команда «Исправить ошибки БД».", true},
        {"the administrator's single-user", dbtest::Shutdown::Single, L"остановлена администратором сервера Firebird", false},
        {"the administrator's full", dbtest::Shutdown::Full, L"остановлена администратором сервера Firebird", false},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dbtest::SetShutdownMode(source_, c.mode);
        std::string result;
        try {
            ValidateDatabase(service_, source_, result, false);
            ADD_FAILURE() << "a check of a shut-down database ran";
        } catch (const VException& e) {
            EXPECT_EQ(e.GetMessage().rfind(L"БД " + StringToWString(source_) + L" остановлена", 0), 0u) << e.GetText();
            EXPECT_NE(e.GetMessage().find(c.told), std::wstring::npos) << e.GetText();
        }
        EXPECT_TRUE(dbtest::ShutDownAtLeast(source_, c.mode)) << "the check brought it online";
        const std::string rebuilt = folder_->File("исправленная" + std::to_string(run++) + ".fdb");
        if (c.repaired) {
            RepairDatabase(service_, source_, folder_->File("временная.fbk"), rebuilt);
            EXPECT_EQ(dbtest::ShutdownMode(source_), 0);
            EXPECT_EQ(dbtest::Routes(rebuilt), dbtest::ExpectedRoutes());
        } else {
            try {
                RepairDatabase(service_, source_, folder_->File("временная.fbk"), rebuilt);
                ADD_FAILURE() << "a repair of the administrator's shut-down database ran";
            } catch (const VException& e) {
                EXPECT_NE(e.GetMessage().find(c.told), std::wstring::npos) << e.GetText();
            }
            EXPECT_TRUE(dbtest::ShutDownAtLeast(source_, c.mode)) << "the repair brought it online";
            EXPECT_FALSE(Exists(rebuilt));
            if (c.mode == dbtest::Shutdown::Single) {
                EXPECT_EQ(dbtest::ShutdownMode(source_), 2);
            }
            dbtest::SetShutdownMode(source_, dbtest::Shutdown::Online);
        }
        EXPECT_EQ(dbtest::Routes(source_), dbtest::ExpectedRoutes());
    }
}

// The calls of the client library; as the first repair's mend starts, a
// second repair and a check of the database (with and without its shut-down)
// are tried on a service of their own, and their failures noted.
class ActionsBesideTheMend : public VServiceCalls {
public:
    ActionsBesideTheMend(std::string database, std::string second)
        : database_(std::move(database)), second_(std::move(second)) {
        previous_ = SetServiceCalls(this);
    }
    ~ActionsBesideTheMend() override { SetServiceCalls(previous_); }

    void Start(VIBService& service, const std::string& request, std::intptr_t* status) override {
        if (!tried_ && !request.empty() && request[0] == char(isc_action_svc_repair)) {
            tried_ = true;
            VIBService other;
            other.Attach(LocalServer, DefaultAdminUser, DefaultAdminPassword);
            Try([&] { RepairDatabase(other, database_, second_ + ".fbk", second_); });
            for (bool withoutShutdown : {false, true}) {
                std::string result;
                Try([&] { ValidateDatabase(other, database_, result, withoutShutdown); });
            }
        }
        ClientServiceCalls().Start(service, request, status);
    }
    void Query(VIBService& service, char item, char* answer, unsigned short size, std::intptr_t* status) override {
        ClientServiceCalls().Query(service, item, answer, size, status);
    }
    void Pause(std::chrono::milliseconds length) override { ClientServiceCalls().Pause(length); }

    // What each one beside the mend was told ("ran" where it did not fail).
    std::vector<std::wstring> told;

private:
    template <class Action>
    void Try(Action action) {
        try {
            action();
            told.push_back(L"ran");
        } catch (const VException& e) {
            told.push_back(e.GetText());
        } catch (const std::exception& e) {
            told.push_back(StringToWString(e.what()));
        }
    }

    std::string database_;
    std::string second_;
    bool tried_ = false;
    VServiceCalls* previous_ = nullptr;
};

// A second repair or a check of a database that a repair of this user is
// mending is told at once that it is being worked on, and leaves the first
// one alone: that one ends whole.
TEST_F(LocalMaintenance, ARepairOrACheckBesideARunningRepairIsToldAtOnceAndTheFirstEndsWhole) {
    const std::string second = folder_->File("вторая.fdb");
    ActionsBesideTheMend beside(source_, second);
    const std::string rebuilt = folder_->File("исправленная.fdb");
    RepairDatabase(service_, source_, folder_->File("временная.fbk"), rebuilt);
    ASSERT_EQ(beside.told.size(), 3u);
    for (const std::wstring& told : beside.told) {
        EXPECT_EQ(told, L"БД " + StringToWString(source_) +
                            L" уже исправляется или проверяется; дождитесь окончания этой работы. ");
    }
    EXPECT_FALSE(Exists(second));
    EXPECT_EQ(dbtest::ShutdownMode(source_), 0);
    EXPECT_EQ(dbtest::Routes(source_), dbtest::ExpectedRoutes());
    EXPECT_EQ(dbtest::Routes(rebuilt), dbtest::ExpectedRoutes());
}

// Who shut a database down, by the attributes line of its header.
TEST(ShutdownOfAttributes, ByTheModeTheHeaderNames) {
    const std::pair<const char*, VShutdown> cases[] = {
        {"", VShutdown::Online},
        {"\tAttributes\t\tforce write, multi-user maintenance", VShutdown::Maintenance},
        {"\tAttributes\t\tmulti-user maintenance", VShutdown::Maintenance},
        {"\tAttributes\t\tforce write, single-user maintenance", VShutdown::Administrator},
        {"\tAttributes\t\tforce write, full shutdown", VShutdown::Administrator},
        {"\tAttributes\t\tshutdown", VShutdown::Unknown},
    };
    for (const auto& [line, shutdown] : cases) EXPECT_EQ(ShutdownOfAttributes(line), shutdown) << line;
}

// What the server's list of the databases in use names, read from its
// answer however it ends.
TEST(DatabasesInUse, NamesOfTheServersAnswer) {
    const std::string head = FromHex("32 05 02 00 00 00 06 02 00 00 00");
    const struct {
        const char* name;
        std::string answer;
        std::vector<std::string> names;
    } cases[] = {
        {"two databases",
         head + FromHex("6A 06 00") + "/a.fdb" + FromHex("6A 0A 00") + "/б/в.fdb" + FromHex("7F 01"),
         {"/a.fdb", "/б/в.fdb"}},
        {"none in use", FromHex("32 05 00 00 00 00 06 00 00 00 00 7F 01"), {}},
        {"cut short in a name", head + FromHex("6A 06 00") + "/a.fdb" + FromHex("6A 20 00") + "/b", {"/a.fdb"}},
        {"cut short in a count", FromHex("32 05 02 00"), {}},
        {"the answer of another item", FromHex("02 7F 01"), {}},
        {"nothing", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DatabasesInUse(c.answer.data(), c.answer.size()), c.names);
    }
}

// Another clerk's repair and check of a database, each a process of its own
// (as another user of the machine where this one may make one), with a
// home and temporary folder of their own: nothing of this process's holds
// them off, and the two hold each other off as one clerk's actions do.
class OtherClerk {
public:
    explicit OtherClerk(const std::string& place, const std::string& name = "клерк") : home_(place + "/" + name) {
        for (const std::string& folder : {home_, home_ + "/tmp"}) {
            if (mkdir(folder.c_str(), 0700) != 0) throw std::runtime_error("cannot make " + folder);
            if (getuid() == 0 && chown(folder.c_str(), testing_support::kClerk, testing_support::kClerk) != 0)
                throw std::runtime_error("cannot give " + folder + " to the clerk");
        }
    }

    static constexpr int kRepair = 1;
    static constexpr int kCheck = 2;

    // Starts his repair of the database into a file of his, his check, or
    // both at once. Where a gate is given, each says so as his first look at
    // what the server works on is about to go out, and looks once the gate
    // file is there.
    void Start(const std::string& database, int actions, const std::string& gate = "") {
        // The program finds its folders under USERPROFILE before HOME.
        std::map<std::string, std::string> environment{
            {"TMPDIR", home_ + "/tmp"}, {"HOME", home_}, {"USERPROFILE", home_}};
        if (!gate.empty()) environment["TRELVIK_CLERK_GATE"] = gate;
        const std::optional<uid_t> user = getuid() == 0 ? std::optional<uid_t>(testing_support::kClerk) : std::nullopt;
        const std::string program = testing_support::ProgramBesideThisOne("dblib_clerk");
        if (actions & kRepair) {
            actions_.push_back(std::make_unique<testing_support::ChildProgram>(
                program, std::vector<std::string>{"repair", database, Repaired() + ".fbk", Repaired()}, environment,
                user));
        }
        if (actions & kCheck) {
            actions_.push_back(std::make_unique<testing_support::ChildProgram>(
                program, std::vector<std::string>{"check", database}, environment, user));
        }
    }

    // Whether each of them said "watching" (within the bound of a wait); of
    // one that did not, what it said.
    bool Watching() {
        bool all = true;
        for (auto& action : actions_) {
            if (action->WaitForOutput("watching\n")) continue;
            ADD_FAILURE() << "a clerk's action never watched the server; it said: " << action->Output();
            all = false;
        }
        return all;
    }

    // What the repair and the check said: the exit code and the output
    // (but for its "watching").
    std::vector<std::string> Told() {
        std::vector<std::string> told;
        for (auto& action : actions_) {
            const int code = action->WaitForExit();
            std::string output = action->Output();
            if (output.rfind("watching\n", 0) == 0) output.erase(0, std::string("watching\n").size());
            told.push_back(std::to_string(code) + " " + output);
        }
        actions_.clear();
        return told;
    }

    std::string Repaired() const { return home_ + "/вторая.fdb"; }

private:
    std::string home_;
    std::vector<std::unique_ptr<testing_support::ChildProgram>> actions_;
};

// A database in the program's maintenance shut-down that the server works on
// (an attachment to it, as each step of a repair or a check is one), whether
// from the start or from a moment within the watch (once the clerk found it
// shut down and watches, before his first look at the server), and whatever
// name the clerk gives it (through a link to its folder), is another repair's
// or check's: another clerk's repair and check are told so and leave it as it
// is. Once the server works on it no more, it is a killed one's leftover: his
// check says what brings it back, and his repair does, with every row.
TEST_F(LocalMaintenance, AnotherClerksRepairOrCheckIsToldWhileTheServerWorksOnTheDatabase) {
    const std::string link = folder_->File("ссылка");
    ASSERT_EQ(symlink(folder_->Path().c_str(), link.c_str()), 0);
    // Each part has a database of its own, so that what one leaves (a repair
    // that went on, an attachment) meets no other.
    const auto shutDownDatabase = [&](const std::string& name) {
        const std::string database = folder_->File(name + ".fdb");
        dbtest::CreateRoutesDatabase(database);
        dbtest::SetShutdownMode(database, dbtest::Shutdown::Multi);
        return database;
    };
    const struct {
        const char* name;
        // The attachment comes before the clerk starts, or within his watch.
        bool withinTheWatch;
        // The clerk names the database through the link to its folder.
        bool throughTheLink;
    } cases[] = {
        {"the server at work on it", false, false},
        {"the server's next step a while after the clerk came", true, false},
        {"the server at work on it, named through a link", false, true},
    };
    int part = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string database = shutDownDatabase("часть-" + std::to_string(++part));
        const std::string named =
            c.throughTheLink ? link + "/" + boost::filesystem::path(database).filename().string() : database;
        const testing_support::TempFolder place;
        ASSERT_EQ(chmod(place.Path().c_str(), 0755), 0);
        // The repair and the check are two clerks': one clerk's check would
        // be held off by his own repair before it looked at the server.
        OtherClerk clerk(place.Path());
        OtherClerk checker(place.Path(), "проверяющий");
        std::unique_ptr<VIBDatabase> step;
        if (!c.withinTheWatch) {
            step = dbtest::AttachDatabase("localhost", database);
            clerk.Start(named, OtherClerk::kRepair);
            checker.Start(named, OtherClerk::kCheck);
        } else {
            const std::string gate = place.File("дальше");
            clerk.Start(named, OtherClerk::kRepair, gate);
            checker.Start(named, OtherClerk::kCheck, gate);
            EXPECT_TRUE(clerk.Watching());
            EXPECT_TRUE(checker.Watching());
            step = dbtest::AttachDatabase("localhost", database);
            testing_support::WriteBytes(gate, "");
        }
        const std::string running =
            "1 БД " + named + " уже исправляется или проверяется; дождитесь окончания этой работы.";
        std::vector<std::string> told = clerk.Told();
        for (const std::string& checked : checker.Told()) told.push_back(checked);
        EXPECT_EQ(told.size(), 2u);
        for (const std::string& said : told) EXPECT_EQ(said.rfind(running, 0), 0u) << said;
        step->Disconnect();
        EXPECT_FALSE(Exists(clerk.Repaired()));
        EXPECT_EQ(dbtest::ShutdownMode(database), 1);
    }
    SCOPED_TRACE("the server at work on it no more");
    const std::string database = shutDownDatabase("оставленная");
    const testing_support::TempFolder place;
    ASSERT_EQ(chmod(place.Path().c_str(), 0755), 0);
    OtherClerk clerk(place.Path());
    clerk.Start(database, OtherClerk::kCheck);
    EXPECT_EQ(clerk.Told(), std::vector<std::string>{
                                "1 " + WStringToString(ShutdownSentence(database, VShutdown::Maintenance)) + " \n"});
    EXPECT_EQ(dbtest::ShutdownMode(database), 1);
    clerk.Start(database, OtherClerk::kRepair);
    EXPECT_EQ(clerk.Told(), std::vector<std::string>{"0 done\n"});
    EXPECT_EQ(dbtest::ShutdownMode(database), 0);
    EXPECT_EQ(dbtest::Routes(database), dbtest::ExpectedRoutes());
    // His repaired file lies in his own folder, where the server may not go.
    EXPECT_TRUE(Exists(clerk.Repaired()));
}

// The calls of the client library; as the first request of the action given
// starts, another attachment to the database is there (as another repair's
// or check's look at it is), and stays until the action pauses to try again,
// or until the test lets it go.
class LookAtTheStart : public VServiceCalls {
public:
    enum class Stays { UntilTheNextTry, UntilLetGo };

    LookAtTheStart(std::string database, char action, Stays stays = Stays::UntilTheNextTry)
        : database_(std::move(database)), action_(action), stays_(stays) {
        previous_ = SetServiceCalls(this);
    }
    ~LookAtTheStart() override {
        LetGo();
        SetServiceCalls(previous_);
    }

    void Start(VIBService& service, const std::string& request, std::intptr_t* status) override {
        if (!request.empty() && request[0] == action_) {
            if (++tries_ == 1) other_ = dbtest::AttachDatabase("localhost", database_);
        }
        ClientServiceCalls().Start(service, request, status);
    }
    void Query(VIBService& service, char item, char* answer, unsigned short size, std::intptr_t* status) override {
        ClientServiceCalls().Query(service, item, answer, size, status);
    }
    void Pause(std::chrono::milliseconds length) override {
        if (stays_ == Stays::UntilTheNextTry) LetGo();
        ClientServiceCalls().Pause(length);
    }

    void LetGo() {
        if (other_) other_->Disconnect();
        other_.reset();
    }
    // The requests of the action started.
    int Tries() const { return tries_; }

private:
    std::string database_;
    char action_;
    Stays stays_;
    int tries_ = 0;
    std::unique_ptr<VIBDatabase> other_;
    VServiceCalls* previous_ = nullptr;
};

// Another's look at the database as the repair's mend or its backup of the
// damaged database starts, or the check's validation, leaves them whole: the
// database is online after them with its rows, and the repaired file holds
// them too.
TEST_F(LocalMaintenance, ALookAtTheDatabaseAsAStepStartsLeavesTheRepairAndTheCheckWhole) {
    const struct {
        const char* name;
        char action;
        bool repair;
    } cases[] = {
        {"the repair's mend", char(isc_action_svc_repair), true},
        {"the repair's backup", char(isc_action_svc_backup), true},
        {"the check's validation", char(isc_action_svc_repair), false},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LookAtTheStart look(source_, c.action);
        if (c.repair) {
            const std::string rebuilt = folder_->File("исправленная" + std::to_string(run++) + ".fdb");
            RepairDatabase(service_, source_, folder_->File("временная.fbk"), rebuilt);
            EXPECT_EQ(dbtest::Routes(rebuilt), dbtest::ExpectedRoutes());
        } else {
            std::string result;
            ValidateDatabase(service_, source_, result, false);
            EXPECT_EQ(result, "");
        }
        EXPECT_GE(look.Tries(), 2) << "the step never met the look";
        EXPECT_EQ(dbtest::ShutdownMode(source_), 0);
    }
    EXPECT_EQ(dbtest::Routes(source_), dbtest::ExpectedRoutes());
}

// Another's attachment that stays through every try of the repair's mend is
// told in Russian, naming the database, with the server's words after; the
// database this repair shut down is online again with its rows, and no
// repaired file is made.
TEST_F(LocalMaintenance, AnAttachmentThatStaysThroughTheMendIsToldAndTheDatabaseComesBackOnline) {
    const std::string rebuilt = folder_->File("исправленная.fdb");
    {
        LookAtTheStart look(source_, char(isc_action_svc_repair), LookAtTheStart::Stays::UntilLetGo);
        try {
            RepairDatabase(service_, source_, folder_->File("временная.fbk"), rebuilt);
            ADD_FAILURE() << "a repair beside another's attachment ran";
        } catch (const VException& e) {
            EXPECT_EQ(e.GetMessage(), L"К БД " + StringToWString(source_) +
                                          L" подключён кто-то ещё, а исправление и проверка работают только с БД, к "
                                          L"которой никто не подключён; повторите, когда он отключится.");
            EXPECT_NE(e.GetDescription().find(L"validate"), std::wstring::npos) << e.GetText();
        }
        EXPECT_GE(look.Tries(), 2) << "the mend was not tried again";
        look.LetGo();
    }
    EXPECT_FALSE(Exists(rebuilt));
    EXPECT_EQ(dbtest::ShutdownMode(source_), 0);
    EXPECT_EQ(dbtest::Routes(source_), dbtest::ExpectedRoutes());
}

// The calls of the client library; as the check's shut-down request starts,
// another has shut the database down a moment before (its request came
// first), and works on it where asked.
class ShutDownByAnotherFirst : public VServiceCalls {
public:
    ShutDownByAnotherFirst(std::string database, bool atWork) : database_(std::move(database)), atWork_(atWork) {
        previous_ = SetServiceCalls(this);
    }
    ~ShutDownByAnotherFirst() override { SetServiceCalls(previous_); }

    void Start(VIBService& service, const std::string& request, std::intptr_t* status) override {
        if (!done_ && request == MakeShutdownRequest(database_).Bytes()) {
            done_ = true;
            dbtest::SetShutdownMode(database_, dbtest::Shutdown::Multi);
            if (atWork_) work = dbtest::AttachDatabase("localhost", database_);
        }
        ClientServiceCalls().Start(service, request, status);
    }
    void Query(VIBService& service, char item, char* answer, unsigned short size, std::intptr_t* status) override {
        ClientServiceCalls().Query(service, item, answer, size, status);
    }
    void Pause(std::chrono::milliseconds length) override { ClientServiceCalls().Pause(length); }

    // The other's work on the database.
    std::unique_ptr<VIBDatabase> work;

private:
    std::string database_;
    bool atWork_;
    bool done_ = false;
    VServiceCalls* previous_ = nullptr;
};

// Two checks of an online database at the same moment: the one whose shut-
// down request comes second is refused by the server. Where the other works
// on the database, it is told so and leaves it to the other; where none
// does, the clash left it shut down, and it is this check's own: checked and
// brought online, never left shut down.
TEST_F(LocalMaintenance, ACheckWhoseShutdownAnotherMadeFirstIsToldOrTakesItAsItsOwn) {
    for (const bool atWork : {true, false}) {
        SCOPED_TRACE(atWork ? "the other at work on it" : "none at work on it");
        std::string result;
        {
            ShutDownByAnotherFirst other(source_, atWork);
            try {
                ValidateDatabase(service_, source_, result, false);
                EXPECT_FALSE(atWork) << "a check ran beside another's work";
                EXPECT_EQ(result, "");
            } catch (const VException& e) {
                EXPECT_TRUE(atWork) << e.GetText();
                EXPECT_EQ(e.GetMessage(), L"БД " + StringToWString(source_) +
                                              L" уже исправляется или проверяется; дождитесь окончания этой работы.");
            }
            if (other.work) {
                EXPECT_EQ(dbtest::ShutdownMode(source_), 1) << "brought online under the other's work";
                other.work->Disconnect();
                dbtest::SetShutdownMode(source_, dbtest::Shutdown::Online);
            }
        }
        EXPECT_EQ(dbtest::ShutdownMode(source_), 0);
    }
    EXPECT_EQ(dbtest::Routes(source_), dbtest::ExpectedRoutes());
}

TEST_F(LocalMaintenance, RepairRefusesAnExistingTarget) {
    const std::string temporary = folder_->File("временная.fbk");
    const std::string rebuilt = folder_->File("занято.fdb");
    testing_support::WriteBytes(rebuilt, "somebody's file");
    EXPECT_THROW(RepairDatabase(service_, source_, temporary, rebuilt), std::runtime_error);
    EXPECT_EQ(testing_support::ReadBytes(rebuilt), "somebody's file");
    EXPECT_FALSE(Exists(temporary));
    EXPECT_EQ(dbtest::ShutdownMode(source_), 0);
}

// Both restores of the rebuild stop at an index they cannot activate, after
// the server has made the rebuilt file: the file goes, the temporary backup
// stays, and the damaged database is online with its rows.
TEST_F(LocalMaintenance, ARebuildThatStopsAtAnIndexLeavesNoRebuiltFile) {
    const std::string damaged = folder_->File("не восстанавливается.fdb");
    dbtest::CreateDatabaseWhoseRestoreFails(damaged);
    dbtest::LogCapture log;
    const std::string temporary = folder_->File("временная.fbk");
    const std::string rebuilt = folder_->File("исправленная.fdb");
    try {
        RepairDatabase(service_, damaged, temporary, rebuilt);
        ADD_FAILURE() << "a rebuild that cannot activate its index succeeded";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("T_F"), std::string::npos) << e.what();
        EXPECT_EQ(std::string(e.what()).find("не удалён"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(Exists(rebuilt)) << "the rebuilt file that is not whole was left";
    EXPECT_EQ(GetBackupVersionClass(temporary.c_str()), SV_30);
    EXPECT_EQ(dbtest::ShutdownMode(damaged), 0);
    auto db = dbtest::AttachDatabase("localhost", damaged);
    VIBTransaction t = db->StartTransaction();
    VIBDataHandlerParameter rows;
    db->Query(t, "select count(*) from T", rows);
    db->Commit(t);
    EXPECT_EQ(rows.GetValue(0, 0).AsInt64(), 2);
    const auto lines = log.Lines(4);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), L"Restore: one_at_a_time"), 1);
}

// The rebuilt file cannot be put where it was asked (its folder is not
// there): the failure names it, the temporary backup stays, this user's
// alone whatever the umask (it holds what the database holds), and the
// damaged database is online with its rows.
TEST_F(LocalMaintenance, FailedRepairKeepsTheBackupAndBringsTheDatabaseOnline) {
    const std::string temporary = folder_->File("временная.fbk");
    const std::string rebuilt = folder_->File("нет/исправленная.fdb");
    const mode_t umaskWas = umask(022);
    try {
        RepairDatabase(service_, source_, temporary, rebuilt);
        ADD_FAILURE() << "a repair into a folder that is not there succeeded";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Не удалось записать файл " + rebuilt), std::string::npos) << e.what();
    }
    umask(umaskWas);
    EXPECT_FALSE(Exists(rebuilt));
    EXPECT_EQ(GetBackupVersionClass(temporary.c_str()), SV_30);
    struct stat kept {};
    ASSERT_EQ(stat(temporary.c_str(), &kept), 0);
    EXPECT_EQ(kept.st_mode & 0777, 0600u);
    EXPECT_EQ(dbtest::ShutdownMode(source_), 0);
    EXPECT_EQ(dbtest::Routes(source_), dbtest::ExpectedRoutes());
}

}  // namespace
