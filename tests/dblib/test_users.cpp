// Database users on the local server and the set-up of the program's user.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "common/childprogram.h"
#include "common/dbsupport.h"
#include "common/test_support.h"
#include "common/waits.h"
#include "dblib/client/ibapi.h"
#include "dblib/client/servererror.h"
#include "dblib/services/heldwait.h"
#include "dblib/services/service.h"
#include "dblib/services/serviceoutput.h"
#include "dblib/services/servicerequest.h"
#include "dblib/services/users.h"

namespace {

using testing_support::FromHex;

// Item 68 and its two-byte length.
std::string Head() { return FromHex("44 00 00"); }

// A users answer: item 68, a length, the items, and the given tail.
std::string Answer(const std::string& items, const std::string& tail = "\x01") {
    std::string answer = Head() + items + tail;
    answer.resize(1024, '\0');
    return answer;
}

std::string Name(char item, const std::string& text) {
    return std::string(1, item) + char(text.size()) + char(0) + text;
}

const std::string Ids = FromHex("05 00 00 00 00 06 00 00 00 00");

TEST(UsersAnswer, FindsOnlyTheWholeName) {
    const std::string answer = Answer(Name(7, "SYSDBA") + Name(10, "") + Ids + Name(7, "ZEMT7") + Name(11, "Z") + Ids);
    EXPECT_TRUE(AnswerHasUser(answer.data(), answer.size(), "ZEMT7"));
    EXPECT_TRUE(AnswerHasUser(answer.data(), answer.size(), "SYSDBA"));
    for (const char* other : {"ZEMT", "ZEMT77", "zemt7", "Z", ""}) {
        EXPECT_FALSE(AnswerHasUser(answer.data(), answer.size(), other)) << other;
    }
}

TEST(UsersAnswer, WalkStopsAtEveryEnd) {
    // The end mark and the truncation mark hide what follows them.
    for (const char* mark : {"\x01", "\x02"}) {
        const std::string answer = Answer(Name(7, "SYSDBA") + Ids, std::string(mark, 1) + Name(7, "ZEMT7"));
        EXPECT_FALSE(AnswerHasUser(answer.data(), answer.size(), "ZEMT7")) << int(mark[0]);
        EXPECT_TRUE(AnswerHasUser(answer.data(), answer.size(), "SYSDBA"));
    }
    // A name cut off by the end of the answer is not read past it.
    std::string cut = Head() + Name(7, "SYSDBA");
    cut.resize(cut.size() - 2);
    EXPECT_FALSE(AnswerHasUser(cut.data(), cut.size(), "SYSDBA"));
    // A length that runs past the end, and an answer without any end mark.
    const std::string runaway = Head() + FromHex("07 FF FF") + "SYSDBA";
    EXPECT_FALSE(AnswerHasUser(runaway.data(), runaway.size(), "SYSDBA"));
    const std::string ids(Ids + Ids + Ids);
    const std::string noEnd = Head() + ids.substr(0, ids.size() - 3);
    EXPECT_FALSE(AnswerHasUser(noEnd.data(), noEnd.size(), "SYSDBA"));
}

TEST(UserRequests, BlocksByteForByte) {
    EXPECT_EQ(MakeListUsersRequest().Bytes(), "\x07");
    const VServiceRequest add = MakeAddUserRequest("ZEMT7", "KULMA", true);
    EXPECT_EQ(add.Size(), 22u);
    EXPECT_EQ(add.Bytes(), FromHex("04 07 05 00") + "ZEMT7" + FromHex("08 05 00") + "KULMA" + FromHex("0D 01 00 00 00"));
    EXPECT_EQ(MakeAddUserRequest("ZEMT7", "KULMA", false).Bytes(), add.Bytes().substr(0, 17));
    EXPECT_EQ(MakeGrantAdminRequest("ZEMT7").Bytes(), FromHex("06 07 05 00") + "ZEMT7" + FromHex("0D 01 00 00 00"));
    // 1 + 3 + 3 + 5 bytes around the name and password; at most 65535.
    EXPECT_EQ(MakeAddUserRequest(std::string(65000, 'u'), std::string(523, 'p'), true).Size(), 65535u);
    EXPECT_THROW(MakeAddUserRequest(std::string(65000, 'u'), std::string(524, 'p'), true), std::out_of_range);
}

// The server's refusal while another process changes its users, as
// Firebird 3 gives it for the security database.
void RefuseAsHeld(std::intptr_t* status) {
    const std::intptr_t held[] = {isc_arg_gds, isc_deadlock, isc_arg_gds, isc_update_conflict,
                                  isc_arg_gds, isc_concurrent_transaction, isc_arg_number, 1222, isc_arg_end};
    std::copy(std::begin(held), std::end(held), status);
}

void Refuse(std::intptr_t* status, std::intptr_t code) {
    status[0] = isc_arg_gds;
    status[1] = code;
    status[2] = isc_arg_end;
}

// Work refused for the moment is tried again until it is done or the
// patience has passed; any other refusal ends it at once, as it came.
TEST(HeldWait, TriesAgainOnlyWhileTheServerSaysAnotherHolds) {
    const std::intptr_t rowHeld[] = {isc_arg_gds, isc_lock_conflict, isc_arg_end};
    const std::intptr_t refused[] = {isc_arg_gds, isc_no_priv, isc_arg_end};
    std::intptr_t userHeld[20] = {0};
    RefuseAsHeld(userHeld);
    using Thrower = std::function<void()>;
    const struct {
        const char* name;
        Thrower refusal;
        int refusals;
        std::chrono::milliseconds patience;
        int tries;
        bool thrown;
    } cases[] = {
        {"a service action while users change", [&] { throw MakeServiceFailure(userHeld, "here.cpp", 1); }, 2,
         kHeldPatience, 3, false},
        {"a statement on a held row", [&] { throw VServerError(L"held", L"", rowHeld, "here.cpp", 1); }, 2,
         kHeldPatience, 3, false},
        {"a service action refused for a right", [&] { throw MakeServiceFailure(refused, "here.cpp", 1); }, 2,
         kHeldPatience, 1, true},
        {"a statement refused for a right", [&] { throw VServerError(L"no right", L"", refused, "here.cpp", 1); },
         2, kHeldPatience, 1, true},
        {"the program's own refusal", [] { throw V_SIMPLE_EXCEPTION(L"own", L""); }, 2, kHeldPatience, 1, true},
        {"held past the patience", [&] { throw MakeServiceFailure(userHeld, "here.cpp", 1); }, 1000,
         std::chrono::milliseconds(0), 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int tries = 0;
        bool thrown = false;
        dbtest::LogCapture log;
        try {
            WaitWhileHeld(
                [&] {
                    if (++tries <= c.refusals) c.refusal();
                },
                c.patience);
        } catch (const std::runtime_error&) {
            thrown = true;
        } catch (const VException&) {
            thrown = true;
        }
        EXPECT_EQ(tries, c.tries);
        EXPECT_EQ(thrown, c.thrown);
        // Each refusal waited out is in the log.
        EXPECT_EQ(log.Lines(4).size(), size_t(c.thrown ? 0 : c.refusals));
    }
}

// The client's calls, with the starts of changes of one user refused where
// `refuse` says so: it gets the change's action and fills the status of a
// refusal.
class UserChangesRefused : public VServiceCalls {
public:
    using Refusal = std::function<bool(unsigned char action, std::intptr_t* status)>;
    UserChangesRefused(std::string user, Refusal refuse) : user_(std::move(user)), refuse_(std::move(refuse)) {
        previous_ = SetServiceCalls(this);
    }
    ~UserChangesRefused() override { SetServiceCalls(previous_); }

    void Start(VIBService& service, const std::string& request, std::intptr_t* status) override {
        const auto action = static_cast<unsigned char>(request.at(0));
        const bool change = action == isc_action_svc_add_user || action == isc_action_svc_delete_user ||
                            action == isc_action_svc_modify_user;
        if (change && request.find(user_) != std::string::npos) {
            starts.push_back(action);
            if (refuse_(action, status)) return;
        }
        ClientServiceCalls().Start(service, request, status);
    }
    void Query(VIBService& service, char item, char* answer, unsigned short size, std::intptr_t* status) override {
        ClientServiceCalls().Query(service, item, answer, size, status);
    }

    // The starts of the user's changes, with a run of starts of one kind
    // (the server's own refusals of the moment add to a run) as one.
    std::vector<unsigned char> Kinds() const {
        std::vector<unsigned char> kinds;
        for (unsigned char action : starts)
            if (kinds.empty() || kinds.back() != action) kinds.push_back(action);
        return kinds;
    }
    size_t Count(unsigned char action) const { return size_t(std::count(starts.begin(), starts.end(), action)); }

    std::vector<unsigned char> starts;

private:
    std::string user_;
    Refusal refuse_;
    VServiceCalls* previous_ = nullptr;
};

const unsigned char kAdd = isc_action_svc_add_user, kGrant = isc_action_svc_modify_user,
                    kDrop = isc_action_svc_delete_user;

// Another process changes the server's users at the same moment: the set-up
// and the drop wait for it and end done; a refusal for another reason is
// told at once.
TEST(LocalServerUsers, SetUpAndDropWaitWhileAnotherProcessChangesUsers) {
    const dbtest::ServerUserName probe("TRELVIK_WAIT");
    const std::wstring user = probe.WName();
    {
        // Each kind of change of the user is refused twice first (runs beside
        // this one may add refusals of the server's own).
        std::vector<unsigned char> refused;
        UserChangesRefused server(probe.Name(), [&refused](unsigned char action, std::intptr_t* status) {
            if (std::count(refused.begin(), refused.end(), action) == 2) return false;
            refused.push_back(action);
            RefuseAsHeld(status);
            return true;
        });
        EXPECT_EQ(SetUpLocalServerUser(user, probe.Password()), VLocalUserSetUp::Added);
        EXPECT_TRUE(DatabaseUserExists(user));
        EXPECT_EQ(SetUpLocalServerUser(user, probe.Password()), VLocalUserSetUp::Granted);
        EXPECT_TRUE(DropDatabaseUser(user));
        EXPECT_FALSE(DatabaseUserExists(user));
        EXPECT_EQ(server.Kinds(), (std::vector<unsigned char>{kAdd, kGrant, kDrop}));
        for (unsigned char action : {kAdd, kGrant, kDrop}) EXPECT_GE(server.Count(action), 3u) << int(action);
    }
    UserChangesRefused server(probe.Name(), [](unsigned char, std::intptr_t* status) {
        Refuse(status, isc_no_priv);
        return true;
    });
    EXPECT_THROW(SetUpLocalServerUser(user, probe.Password()), VServiceFailure);
    EXPECT_THROW(DropDatabaseUser(user), VServiceFailure);
    EXPECT_EQ(server.starts, (std::vector<unsigned char>{kAdd, kDrop}));
    EXPECT_FALSE(DatabaseUserExists(user));
}

// Two set-ups at once: the other adds the user between this one's look and
// its add. This one ends with the user granted, not with the server's
// refusal of a user that exists.
TEST(LocalServerUsers, ASetUpMeetingAnotherSetUpsAddGrants) {
    const dbtest::ServerUserName probe("TRELVIK_TWICE");
    const std::wstring user = probe.WName();
    bool added = false;
    UserChangesRefused server(probe.Name(), [&](unsigned char action, std::intptr_t*) {
        if (action == kAdd && !added) {
            added = true;
            WaitWhileHeld([&] { AddDatabaseUser(user, probe.Password()); });
        }
        return false;
    });
    EXPECT_EQ(SetUpLocalServerUser(user, probe.Password()), VLocalUserSetUp::Granted);
    EXPECT_TRUE(DatabaseUserExists(user));
    EXPECT_EQ(server.Kinds(), (std::vector<unsigned char>{kAdd, kGrant}));
}

// A test's user that the server refuses to drop for a reason other than
// another process's change fails the test; one that is gone does not.
TEST(ServerUserNames, ADropRefusedForAnotherReasonFailsTheTest) {
    std::string name;
    testing::TestPartResultArray failures;
    {
        testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        std::unique_ptr<UserChangesRefused> server;
        {
            const dbtest::ServerUserName probe("TRELVIK_KEPT");
            name = probe.Name();
            probe.Add(probe.Password());
            server = std::make_unique<UserChangesRefused>(name, [](unsigned char action, std::intptr_t* status) {
                if (action != isc_action_svc_delete_user) return false;
                Refuse(status, isc_no_priv);
                return true;
            });
        }
        server.reset();
        const dbtest::ServerUserName gone("TRELVIK_GONE");
    }
    EXPECT_EQ(failures.size(), 1);
    if (failures.size() > 0) {
        EXPECT_TRUE(failures.GetTestPartResult(0).nonfatally_failed());
        const std::string message = failures.GetTestPartResult(0).message();
        EXPECT_NE(message.find("the server user " + name + " was not dropped"), std::string::npos) << message;
    }
    // Dropped here, past every check.
    EXPECT_TRUE(DatabaseUserExists(StringToWString(name)));
    EXPECT_TRUE(DropDatabaseUser(StringToWString(name)));
}

const std::string kAddedMark = "server user added: ";

// Run by the test below only, in a process of its own that is killed while
// it waits: its user stays on the server, as a run killed half-way leaves it.
TEST(ServerUserNames, DISABLED_AddsAUserAndWaitsToBeKilled) {
    const dbtest::ServerUserName probe("TRELVIK_KILLED");
    probe.Add(probe.Password());
    std::printf("%s%s;\n", kAddedMark.c_str(), probe.Name().c_str());
    std::fflush(stdout);
    std::this_thread::sleep_for(testing_support::EventWaitBound());
}

// The users of a run killed half-way are dropped by the next run's first
// ServerUserName; those of a run that goes on stay.
TEST(ServerUserNames, AUserOfARunKilledHalfWayIsDroppedByTheNextRun) {
    const dbtest::ServerUserName live("TRELVIK_LIVE");
    live.Add(live.Password());
    const testing_support::TempFolder temporary("trelvik-killed");
    testing_support::ChildProgram run(
        testing_support::ProgramBesideThisOne("dblib_tests"),
        {"--gtest_also_run_disabled_tests", "--gtest_filter=ServerUserNames.DISABLED_AddsAUserAndWaitsToBeKilled"},
        {{"TMPDIR", temporary.Path()}});
    ASSERT_TRUE(run.WaitForOutput(";\n")) << run.Output();
    run.Kill();
    const std::string output = run.Output();
    const size_t at = output.find(kAddedMark);
    ASSERT_NE(at, std::string::npos) << output;
    const std::wstring killed =
        StringToWString(output.substr(at + kAddedMark.size(), output.find(';', at) - at - kAddedMark.size()));
    ASSERT_TRUE(DatabaseUserExists(killed)) << output;
    // The same ended process's number in another PID namespace (the tag's
    // digits before the random part) names a run this one cannot see.
    std::wstring elsewhere = killed;
    const size_t tag = elsewhere.size() - 8;
    elsewhere[tag] = elsewhere[tag] == L'F' ? L'E' : L'F';
    WaitWhileHeld([&] { AddDatabaseUser(elsewhere, live.Password()); });
    dbtest::DropServerUsersOfEndedRuns();
    EXPECT_FALSE(DatabaseUserExists(killed));
    EXPECT_TRUE(DatabaseUserExists(live.WName()));
    EXPECT_TRUE(DatabaseUserExists(elsewhere));
    for (const std::wstring& user : {killed, elsewhere})
        if (DatabaseUserExists(user)) DropDatabaseUser(user);
}

// The client's calls, with each answer to the users query held to a few
// bytes, as the answers of a server with many users are held to the buffer.
class UsersListedInSmallAnswers : public VServiceCalls {
public:
    UsersListedInSmallAnswers() { previous_ = SetServiceCalls(this); }
    ~UsersListedInSmallAnswers() override { SetServiceCalls(previous_); }
    void Start(VIBService& service, const std::string& request, std::intptr_t* status) override {
        ClientServiceCalls().Start(service, request, status);
    }
    void Query(VIBService& service, char item, char* answer, unsigned short size, std::intptr_t* status) override {
        if (item == char(isc_info_svc_get_users)) {
            ++answers;
            size = std::min<unsigned short>(size, 48);
        }
        ClientServiceCalls().Query(service, item, answer, size, status);
    }
    int answers = 0;

private:
    VServiceCalls* previous_ = nullptr;
};

// A user the server lists past the first answer (a server with more users
// than one answer holds) is found: the set-up adds it once, then grants, and
// a missing one is still not found.
TEST(LocalServerUsers, AUserListedPastTheFirstAnswerIsFound) {
    const dbtest::ServerUserName probe("TRELVIK_LATE");
    const std::wstring user = probe.WName();
    UsersListedInSmallAnswers server;
    EXPECT_EQ(SetUpLocalServerUser(user, probe.Password()), VLocalUserSetUp::Added);
    server.answers = 0;
    EXPECT_TRUE(DatabaseUserExists(user));
    EXPECT_GT(server.answers, 2) << "the list fitted one answer";
    EXPECT_EQ(SetUpLocalServerUser(user, probe.Password()), VLocalUserSetUp::Granted);
    EXPECT_TRUE(DatabaseUserExists(L"SYSDBA"));
    EXPECT_TRUE(DropDatabaseUser(user));
    EXPECT_FALSE(DatabaseUserExists(user));
}

TEST(LocalServerUsers, SetUpAddsTheUserOnceThenGrants) {
    const dbtest::ServerUserName probe("TRELVIK_PROBE");
    const std::string& name = probe.Name();
    const std::wstring user = probe.WName();
    ASSERT_FALSE(DatabaseUserExists(user));
    EXPECT_EQ(SetUpLocalServerUser(user, probe.Password()), VLocalUserSetUp::Added);
    EXPECT_TRUE(DatabaseUserExists(user));
    EXPECT_FALSE(DatabaseUserExists(user.substr(0, user.size() - 1)));
    std::string lower = name;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_FALSE(DatabaseUserExists(StringToWString(lower)));
    EXPECT_EQ(SetUpLocalServerUser(user, probe.Password()), VLocalUserSetUp::Granted);
    // Adding an existing user is the server's refusal, with the location.
    try {
        AddDatabaseUser(user, probe.Password());
        ADD_FAILURE() << "added a user twice";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(".cpp:"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(DropDatabaseUser(user));
    EXPECT_FALSE(DatabaseUserExists(user));
    EXPECT_FALSE(DropDatabaseUser(user));
    EXPECT_THROW(GrantDatabaseUserAdmin(user), std::runtime_error);
}

TEST(LocalServerUsers, ProgramUserEndsUpAnAdministrator) {
    // The first run adds the user or, when an earlier run did, grants.
    SetUpLocalServerUser();
    EXPECT_TRUE(DatabaseUserExists(L"ZEMT7"));
    EXPECT_EQ(SetUpLocalServerUser(), VLocalUserSetUp::Granted);
    // The program's user attaches with the administrator role and, as an
    // administrator, sees the other users too.
    VIBService service;
    service.Attach("localhost", ProgramUser, ProgramPassword);
    EXPECT_TRUE(ServiceListsUser(service, "SYSDBA"));
}

}  // namespace
