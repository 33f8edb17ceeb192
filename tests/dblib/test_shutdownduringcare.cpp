// The watch of a database in maintenance, and a repair or check that meets
// the administrator's shut-down on its way.
#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "common/dbsupport.h"
#include "common/waits.h"
#include "dblib/client/ibapi.h"
#include "dblib/services/databasefile.h"
#include "dblib/services/service.h"
#include "dblib/services/serviceoutput.h"
#include "dblib/services/servicerequest.h"
#include "dblib/services/validation.h"
#include "svcfixture.h"

namespace {

// A service manager across a slow network: each answer comes `late` after
// its question by a clock of its own, which a pause moves on too, so that
// nothing waits. Its list of the databases in use names the database from
// the answer `seenFrom` on (never where it is 0).
class LateServiceManager : public VServiceCalls {
public:
    LateServiceManager(std::string database, std::chrono::milliseconds late, int seenFrom)
        : database_(std::move(database)), late_(late), seenFrom_(seenFrom) {
        previous_ = SetServiceCalls(this);
    }
    ~LateServiceManager() override { SetServiceCalls(previous_); }

    void Start(VIBService&, const std::string&, std::intptr_t*) override { ADD_FAILURE() << "a request started"; }
    void Query(VIBService&, char item, char* answer, unsigned short size, std::intptr_t*) override {
        EXPECT_EQ(item, char(isc_info_svc_svr_db_info));
        now_ += late_;
        ++answers;
        const bool seen = seenFrom_ > 0 && answers >= seenFrom_;
        VServiceRequest list(isc_info_svc_svr_db_info);
        list.AddNumber(isc_spb_num_att, seen ? 2 : 1).AddNumber(isc_spb_num_db, seen ? 2 : 1);
        list.AddText(isc_spb_dbname, "/another/database.fdb");
        if (seen) list.AddText(isc_spb_dbname, database_);
        const std::string bytes = list.Bytes() + char(isc_info_flag_end);
        ASSERT_LE(bytes.size(), size_t(size));
        std::copy(bytes.begin(), bytes.end(), answer);
    }
    void Pause(std::chrono::milliseconds length) override { now_ += length; }
    std::chrono::steady_clock::time_point Now() override { return now_; }

    // The answers given, and the time from the start of the watch.
    int answers = 0;
    std::chrono::steady_clock::duration Elapsed() const { return now_ - std::chrono::steady_clock::time_point(); }

private:
    std::string database_;
    std::chrono::milliseconds late_;
    int seenFrom_;
    std::chrono::steady_clock::time_point now_;
    VServiceCalls* previous_ = nullptr;
};

// The watch of whether the server works on a database lasts two seconds by
// the clock, however late each answer of the service manager comes: it asks
// as often as the answers let it (one after each, kWorkWatchPause apart),
// at least once, and stops at the first answer that names the database.
TEST(WorkWatch, LastsTwoSecondsByTheClockHoweverLateTheServerAnswers) {
    using std::chrono::milliseconds;
    const std::string database = "/data/в обслуживании.fdb";
    const struct {
        const char* name;
        milliseconds late;
        int seenFrom;
        int answers;
        bool works;
    } cases[] = {
        // An answer every 10 ms: at 0, 10, ..., 2000 ms.
        {"answers at once", milliseconds(0), 0, 201, false},
        // An answer every 60 ms: the 34th ends at 2030 ms.
        {"each answer 50 ms late", milliseconds(50), 0, 34, false},
        {"one answer later than the watch", milliseconds(3000), 0, 1, false},
        {"each answer 50 ms late, the database in use from the fifth", milliseconds(50), 5, 5, true},
        {"each answer 500 ms late, the database in use from the fourth", milliseconds(500), 4, 4, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LateServiceManager server(database, c.late, c.seenFrom);
        EXPECT_EQ(ServerWorksOn(LocalServer, database, database), c.works);
        EXPECT_EQ(server.answers, c.answers);
        if (!c.works) {
            // Watched to its end and no longer: the last answer came after it.
            EXPECT_GE(server.Elapsed(), kWorkWatch);
            EXPECT_LT(server.Elapsed(), kWorkWatch + c.late + kWorkWatchPause);
        }
    }
}

// A step of a repair or check: whether the request that starts is that step.
using StepOf = std::function<bool(const std::string& request)>;

// The databases the local server has in use, by its own names for them.
std::vector<std::string> InUse() {
    VIBService service;
    service.Attach(LocalServer, DefaultAdminUser, DefaultAdminPassword);
    std::vector<char> answer(0xFFFF);
    ISC_STATUS status[20] = {0};
    ClientServiceCalls().Query(service, char(isc_info_svc_svr_db_info), answer.data(),
                               static_cast<unsigned short>(answer.size()), status);
    if (ibapi::Failed(status)) THROW_SERVICE_STATUS(status);
    return DatabasesInUse(answer.data(), answer.size());
}

// The client library's calls, with the administrator at one step of the
// action under test: as its request is about to start (the first such after
// the request `after` names, where given), his shut-down of the database
// (SetShutdownMode, as gfix -shut <mode> -force 0 gives it) has come and
// ended, once the server has let go of the step before (the database is in
// use no more: a forced shut-down that meets a service's attachment as it
// ends can stop this server); or his request, failing, cut the step: the
// server answers its start with `cut` instead of running it, the database
// staying as it was, and then treats the service as it treats one whose
// step it refused for a shut-down: the service's next call gets that
// failure again, and its connection ends.
class AdministratorAtStep : public VServiceCalls {
public:
    AdministratorAtStep(std::string database, StepOf step, StepOf after, std::optional<dbtest::Shutdown> mode,
                        ISC_STATUS cut)
        : database_(std::move(database)), step_(std::move(step)), after_(std::move(after)), mode_(mode), cut_(cut) {
        FindShutdown(LocalServer, database_, &serverFile_);
        previous_ = SetServiceCalls(this);
    }
    ~AdministratorAtStep() override { SetServiceCalls(previous_); }

    void Start(VIBService& service, const std::string& request, std::intptr_t* status) override {
        if (Ended(service, status)) return;
        const bool now = !came && (!after_ || afterSeen_) && step_(request);
        if (after_ && after_(request)) afterSeen_ = true;
        if (now) {
            came = true;
            if (!mode_) {
                Cut(status);
                cutService_ = &service;
                return;
            }
            std::vector<std::string> inUse;
            const bool free = testing_support::WaitUntil([&] {
                inUse = InUse();
                return std::find(inUse.begin(), inUse.end(), serverFile_) == inUse.end();
            });
            EXPECT_TRUE(free) << "the server still has " << serverFile_ << " in use";
            dbtest::SetShutdownMode(database_, *mode_);
        }
        ClientServiceCalls().Start(service, request, status);
    }
    void Query(VIBService& service, char item, char* answer, unsigned short size, std::intptr_t* status) override {
        if (Ended(service, status)) return;
        ClientServiceCalls().Query(service, item, answer, size, status);
    }
    void Pause(std::chrono::milliseconds length) override { ClientServiceCalls().Pause(length); }

    // Whether the administrator came.
    bool came = false;

private:
    void Cut(std::intptr_t* status) const {
        status[0] = isc_arg_gds;
        status[1] = cut_;
        status[2] = isc_arg_end;
        // "database <file> shutdown" names the file.
        if (cut_ == isc_shutdown) {
            status[2] = isc_arg_string;
            status[3] = reinterpret_cast<std::intptr_t>(database_.c_str());
            status[4] = isc_arg_end;
        }
    }
    // The call after the cut on the service it cut: the failure again, and
    // the connection ends.
    bool Ended(VIBService& service, std::intptr_t* status) {
        if (&service != cutService_) return false;
        cutService_ = nullptr;
        Cut(status);
        service.Detach();
        return true;
    }

    std::string database_;
    std::string serverFile_;
    StepOf step_;
    StepOf after_;
    std::optional<dbtest::Shutdown> mode_;
    ISC_STATUS cut_;
    bool afterSeen_ = false;
    const VIBService* cutService_ = nullptr;
    VServiceCalls* previous_ = nullptr;
};

// The client library's calls, with the administrator's shut-down request
// (SetShutdownMode, as gfix -shut <mode> -force 0 gives it) under way as a
// step starts: his attachment is there as the step attaches (the server
// refuses a step that must have the database alone), and his shut-down is
// in place once the step pauses to try again.
class AdministratorAsTheStepAttaches : public VServiceCalls {
public:
    AdministratorAsTheStepAttaches(std::string database, StepOf step, dbtest::Shutdown mode)
        : database_(std::move(database)), step_(std::move(step)), mode_(mode) {
        previous_ = SetServiceCalls(this);
    }
    ~AdministratorAsTheStepAttaches() override { SetServiceCalls(previous_); }

    void Start(VIBService& service, const std::string& request, std::intptr_t* status) override {
        if (!came && !his_ && step_(request)) his_ = dbtest::AttachDatabase("localhost", database_);
        ClientServiceCalls().Start(service, request, status);
    }
    void Query(VIBService& service, char item, char* answer, unsigned short size, std::intptr_t* status) override {
        ClientServiceCalls().Query(service, item, answer, size, status);
    }
    void Pause(std::chrono::milliseconds length) override {
        if (his_) {
            his_->Disconnect();
            his_.reset();
            came = true;
            dbtest::SetShutdownMode(database_, mode_);
        }
        ClientServiceCalls().Pause(length);
    }

    // Whether his shut-down came.
    bool came = false;

private:
    std::string database_;
    StepOf step_;
    dbtest::Shutdown mode_;
    std::unique_ptr<VIBDatabase> his_;
    VServiceCalls* previous_ = nullptr;
};

class ShutdownDuringCare : public dbtest::RoutesDatabase {
protected:
    // A service of the action's own, as each command of the program attaches
    // one: a step refused for a shut-down ends its connection.
    static std::unique_ptr<VIBService> Service() {
        auto service = std::make_unique<VIBService>();
        service->Attach(LocalServer, DefaultAdminUser, DefaultAdminPassword);
        return service;
    }

    // The steps of the repair and the check on the database.
    StepOf Validation() const {
        return [request = MakeValidateRequest(source_).Bytes()](const std::string& r) { return r == request; };
    }
    StepOf Mend() const {
        return [request = MakeMendRequest(source_).Bytes()](const std::string& r) { return r == request; };
    }
    static StepOf Backup() {
        return [](const std::string& r) { return !r.empty() && r[0] == char(isc_action_svc_backup); };
    }
    StepOf Online() const {
        return [request = MakeOnlineRequest(source_).Bytes()](const std::string& r) { return r == request; };
    }
    // Whatever comes next to end the shut-down: a look at the database or
    // the request that brings it online.
    static StepOf ShutDownEnds() {
        return [](const std::string& r) {
            return !r.empty() && (r[0] == char(isc_action_svc_db_stats) || r[0] == char(isc_action_svc_properties));
        };
    }

    // The administrator's sentence, and that of a step his request cut.
    std::wstring Administrators() const {
        return L"БД " + StringToWString(source_) + L" остановлена администратором сервера Firebird; в работу её "
                                                    L"возвращает он.";
    }
    std::wstring Cut() const {
        return L"Работу с БД " + StringToWString(source_) +
               L" прервал администратор сервера Firebird, останавливая её; БД снова в работе, повторите команду.";
    }
};

// An administrator who shuts the database down (single-user maintenance or
// full shutdown) while a repair or check runs, as a step starts or just
// before it would bring the database back online, keeps his shut-down: the
// repair or check tells it in Russian as one that found it so at the start
// would, no repaired file is made, and the database keeps every row.
TEST_F(ShutdownDuringCare, TheAdministratorsShutdownDuringARepairOrCheckStaysAndIsTold) {
    const struct {
        const char* name;
        bool repair;
        StepOf step;
        StepOf after;
        dbtest::Shutdown mode;
    } cases[] = {
        {"single-user as the check's validation starts", false, Validation(), {}, dbtest::Shutdown::Single},
        {"full as the check's validation starts", false, Validation(), {}, dbtest::Shutdown::Full},
        {"single-user once the check's validation ended", false, ShutDownEnds(), Validation(),
         dbtest::Shutdown::Single},
        {"full once the check's validation ended", false, ShutDownEnds(), Validation(), dbtest::Shutdown::Full},
        {"single-user as the repair's mend starts", true, Mend(), {}, dbtest::Shutdown::Single},
        {"full as the repair's mend starts", true, Mend(), {}, dbtest::Shutdown::Full},
        {"single-user as the repair's backup starts", true, Backup(), {}, dbtest::Shutdown::Single},
        {"full as the repair's backup starts", true, Backup(), {}, dbtest::Shutdown::Full},
        {"single-user once the repair's backup ended", true, ShutDownEnds(), Backup(), dbtest::Shutdown::Single},
        {"full once the repair's backup ended", true, ShutDownEnds(), Backup(), dbtest::Shutdown::Full},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string rebuilt = folder_->File("исправленная" + std::to_string(run++) + ".fdb");
        {
            AdministratorAtStep administrator(source_, c.step, c.after, c.mode, 0);
            try {
                if (c.repair) {
                    RepairDatabase(*Service(), source_, folder_->File("временная.fbk"), rebuilt);
                } else {
                    std::string result;
                    ValidateDatabase(*Service(), source_, result, false);
                }
                ADD_FAILURE() << "nothing was said of the administrator's shut-down";
            } catch (const VException& e) {
                EXPECT_EQ(e.GetMessage(), Administrators()) << e.GetText();
            } catch (const std::exception& e) {
                ADD_FAILURE() << "told in the server's words alone: " << e.what();
            }
            EXPECT_TRUE(administrator.came);
        }
        EXPECT_FALSE(boost::filesystem::exists(rebuilt));
        EXPECT_TRUE(dbtest::ShutDownAtLeast(source_, c.mode)) << "his shut-down was lifted";
        if (c.mode == dbtest::Shutdown::Single) {
            EXPECT_EQ(dbtest::ShutdownMode(source_), 2);
        }
        dbtest::SetShutdownMode(source_, dbtest::Shutdown::Online);
        EXPECT_EQ(dbtest::Routes(source_), dbtest::ExpectedRoutes());
    }
}

// An administrator's request to shut the database down that fails while a
// repair or check runs (the server's locks meet, "deadlock") cuts the step
// it comes at: the server ends the step's attachment, or refuses the
// action's own request to bring the database online. The database ends
// online, never in the program's maintenance: a step cut is told in
// Russian, a refused request to bring it online is tried again and the
// action ends whole.
TEST_F(ShutdownDuringCare, AFailedShutdownRequestOfTheAdministratorLeavesTheDatabaseOnline) {
    const struct {
        const char* name;
        bool repair;
        StepOf step;
        ISC_STATUS cut;
        bool told;
    } cases[] = {
        {"the check's validation", false, Validation(), isc_att_shutdown, true},
        {"the check's request to bring it online", false, Online(), isc_shutdown, false},
        {"the repair's mend", true, Mend(), isc_att_shutdown, true},
        {"the repair's backup", true, Backup(), isc_shutdown, true},
        {"the repair's request to bring it online", true, Online(), isc_att_shutdown, false},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string rebuilt = folder_->File("исправленная" + std::to_string(run++) + ".fdb");
        AdministratorAtStep administrator(source_, c.step, {}, std::nullopt, c.cut);
        try {
            if (c.repair) {
                RepairDatabase(*Service(), source_, folder_->File("временная.fbk"), rebuilt);
            } else {
                std::string result;
                ValidateDatabase(*Service(), source_, result, false);
                EXPECT_EQ(result, "");
            }
            EXPECT_FALSE(c.told) << "the cut step was not told";
        } catch (const VException& e) {
            EXPECT_TRUE(c.told) << e.GetText();
            EXPECT_EQ(e.GetMessage(), Cut()) << e.GetText();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "told in the server's words alone: " << e.what();
        }
        EXPECT_TRUE(administrator.came);
        EXPECT_EQ(dbtest::ShutdownMode(source_), 0) << "left in the program's maintenance";
        EXPECT_EQ(boost::filesystem::exists(rebuilt), c.repair && !c.told);
        if (c.repair && !c.told) {
            EXPECT_EQ(dbtest::Routes(rebuilt), dbtest::ExpectedRoutes());
        }
        EXPECT_EQ(dbtest::Routes(source_), dbtest::ExpectedRoutes());
    }
}

// An administrator's shut-down that lands as the repair's backup of the
// damaged database starts is told as one found at the start, whatever the
// server answered the backup: his mode stays, no repaired file is made, the
// backup's next try makes its pipe anew, every row is kept, and the service
// lets go of the server without a word of the server's own.
TEST_F(ShutdownDuringCare, TheAdministratorsShutdownAsTheRepairsBackupStartsIsToldInRussian) {
    for (const dbtest::Shutdown mode : {dbtest::Shutdown::Full, dbtest::Shutdown::Single}) {
        SCOPED_TRACE(mode == dbtest::Shutdown::Full ? "full" : "single-user");
        const std::string rebuilt =
            folder_->File(std::string("исправленная") + (mode == dbtest::Shutdown::Full ? "1" : "2") + ".fdb");
        dbtest::LogCapture log;
        {
            AdministratorAsTheStepAttaches administrator(source_, Backup(), mode);
            const std::unique_ptr<VIBService> service = Service();
            try {
                RepairDatabase(*service, source_, folder_->File("временная.fbk"), rebuilt);
                ADD_FAILURE() << "nothing was said of the administrator's shut-down";
            } catch (const VException& e) {
                EXPECT_EQ(e.GetMessage(), Administrators()) << e.GetText();
            } catch (const std::exception& e) {
                ADD_FAILURE() << "told in the server's words alone: " << e.what();
            }
            EXPECT_TRUE(administrator.came);
            EXPECT_NO_THROW(service->Detach());
        }
        for (const std::wstring& line : log.Lines(3)) {
            EXPECT_EQ(line.find(L"Не удалось создать канал"), std::wstring::npos) << WStringToString(line);
        }
        EXPECT_FALSE(boost::filesystem::exists(rebuilt));
        EXPECT_TRUE(dbtest::ShutDownAtLeast(source_, mode)) << "his shut-down was lifted";
        dbtest::SetShutdownMode(source_, dbtest::Shutdown::Online);
        EXPECT_EQ(dbtest::Routes(source_), dbtest::ExpectedRoutes());
    }
}

}  // namespace
