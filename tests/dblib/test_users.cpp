// Database users on the local server and the set-up of the program's user.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "baselib/text.h"
#include "common/dbsupport.h"
#include "common/test_support.h"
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

TEST(LocalServerUsers, SetUpAddsTheUserOnceThenGrants) {
    const dbtest::ServerUserName probe("TRELVIK_PROBE");
    const std::string& name = probe.Name();
    const std::wstring user = probe.WName();
    ASSERT_FALSE(DatabaseUserExists(user));
    EXPECT_EQ(SetUpLocalServerUser(user, L"probe1"), VLocalUserSetUp::Added);
    EXPECT_TRUE(DatabaseUserExists(user));
    EXPECT_FALSE(DatabaseUserExists(user.substr(0, user.size() - 1)));
    std::string lower = name;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_FALSE(DatabaseUserExists(StringToWString(lower)));
    EXPECT_EQ(SetUpLocalServerUser(user, L"probe1"), VLocalUserSetUp::Granted);
    // Adding an existing user is the server's refusal, with the location.
    try {
        AddDatabaseUser(user, L"probe1");
        ADD_FAILURE() << "added a user twice";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(".cpp:"), std::string::npos) << e.what();
    }
    dbtest::DropServerUser(name);
    EXPECT_FALSE(DatabaseUserExists(user));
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
