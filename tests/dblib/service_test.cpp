// Service manager attachments and server versions.
#include <gtest/gtest.h>

#include "dblib/services/service.h"

namespace {

TEST(ServerVersion, ClassifiesVersionTexts) {
    struct Case {
        std::wstring text;
        VServerVersion expected;
    };
    // The bare failure text gives SV_NULL, but the same text with a reason behind it gives
    // SV_UNKNOWN. A well-formed text of an unlisted version, such as 4.0, is SV_UNKNOWN too.
    const Case cases[] = {
        {L"WI-V3.0.10.33601 Firebird 3.0", SV_30},
        {L"LI-V3.0.11.33637 Firebird 3.0", SV_30},
        {L"WI-V2.1.7.18553 Firebird 2.1", SV_21},
        {L"LI-V4.0.2.2816 Firebird 4.0", SV_UNKNOWN},
        {L"не удалось соединиться", SV_NULL},
        {L"не удалось соединиться: unavailable database [service.cpp:1]", SV_UNKNOWN},
        {L"no marker here", SV_UNKNOWN},
        // Too short to hold a number behind the marker.
        {L"-", SV_UNKNOWN},
        {L"X-V", SV_UNKNOWN},
        {L"V", SV_UNKNOWN},
        {L"", SV_UNKNOWN},
        {L"-V3", SV_UNKNOWN},
    };
    for (const auto& c : cases) EXPECT_EQ(ClassifyServerVersion(c.text), c.expected) << std::string(c.text.begin(), c.text.end());
}

// After a head of two bytes each item is a tag byte, a length byte and the text: \x06 stands
// before the six letters of SYSDBA.
TEST(ServiceParameterBlock, RoleOnlyForTheProgramUser) {
    const std::string head = std::string("\x02\x02", 2);
    EXPECT_EQ(MakeServiceParameterBlock("SYSDBA", "pondwhirl"),
              head + "\x1C\x06SYSDBA" + "\x1D\x09pondwhirl");
    // 2 for the head, 2 + 6 for the user and 2 + 9 for the password.
    EXPECT_EQ(MakeServiceParameterBlock("SYSDBA", "pondwhirl").size(), 21u);
    EXPECT_EQ(MakeServiceParameterBlock("ZEMT7", "KULMA"),
              head + "\x1C\x05ZEMT7" + "\x1D\x05KULMA" + "\x3C\x09RDB$ADMIN");
    // The user is compared exactly: neither another letter case nor a longer name that begins the
    // same gets the role.
    for (const char* user : {"zemt7", "ZEMT7X"}) {
        std::string spb = MakeServiceParameterBlock(user, "KULMA");
        EXPECT_EQ(spb.find("RDB$ADMIN"), std::string::npos) << user;
        // 4 is the head plus the user's tag and length; 2 + 5 is the password item. For zemt7 that
        // makes 16.
        EXPECT_EQ(spb.size(), 4u + std::string(user).size() + 2 + 5) << user;
    }
}

TEST(ServiceParameterBlock, NamesThatDoNotFitAreRefused) {
    // 122 bytes of user and password fit without the role, 111 with it.
    EXPECT_NO_THROW(MakeServiceParameterBlock(std::string(100, 'u'), std::string(22, 'p')));
    // The whole block may take 128 bytes. Here it would be 2 + 102 + 25 = 129, one too many.
    EXPECT_THROW(MakeServiceParameterBlock(std::string(100, 'u'), std::string(23, 'p')), std::out_of_range);
    // The role item takes 11 bytes more: 2 + 7 + 109 + 11 = 129.
    EXPECT_THROW(MakeServiceParameterBlock("ZEMT7", std::string(107, 'p')), std::out_of_range);
    // 300 is also more than a length byte can hold.
    EXPECT_THROW(MakeServiceParameterBlock(std::string(300, 'u'), ""), std::out_of_range);
}

TEST(ServerName, LocalServerIsThisMachine) {
    // Letter case and whatever follows the slash do not count. The host must match as a whole, so
    // localhost.example is not local, nor is dbhost/localhost, where the name stands in the place
    // of the port.
    const std::pair<const char*, bool> cases[] = {
        {"", true},           {"localhost", true},       {"LocalHost", true},       {"localhost/3050", true},
        {"127.0.0.1", true},  {"127.0.0.1/3051", true},  {"::1", true},             {"[::1]/3050", true},
        {"dbhost", false},    {"10.0.0.7", false},       {"localhost.example", false}, {"dbhost/localhost", false},
    };
    for (const auto& [server, local] : cases) EXPECT_EQ(IsLocalServer(server), local) << server;
}

TEST(Service, DetachWithoutAttachDoesNothing) {
    VIBService service;
    EXPECT_NO_THROW(service.Detach());
    EXPECT_FALSE(service.IsAttached());
}

TEST(LocalServer, ReportsFirebird3) {
    // Needs a running Firebird 3 server on this machine. The marker is searched for without the
    // platform letters before it, which differ between systems.
    const std::wstring version = GetServerVersion("localhost");
    EXPECT_NE(version.find(L"-V3."), std::wstring::npos);
    EXPECT_EQ(GetServerVersionClass("localhost"), SV_30);
    EXPECT_TRUE(CheckServiceManager("localhost"));
}

TEST(LocalServer, AttachQueryAndDetach) {
    VIBService service;
    service.Attach("localhost", DefaultAdminUser, DefaultAdminPassword);
    EXPECT_TRUE(service.IsAttached());
    EXPECT_EQ(service.server, "localhost");
    EXPECT_NE(service.QueryText(55).find(L"Firebird"), std::wstring::npos);
    service.Detach();
    EXPECT_FALSE(service.IsAttached());
}

TEST(LocalServer, WrongPasswordIsRefused) {
    VIBService service;
    try {
        service.Attach("localhost", DefaultAdminUser, "not-the-password");
        // FAIL leaves the test by return, not by an exception, so the handler below does not catch
        // it.
        FAIL() << "attached with a wrong password";
    } catch (const std::runtime_error& e) {
        // The error text carries its place in the source; the check stops before the line number,
        // which changes with edits.
        EXPECT_NE(std::string(e.what()).find("[service.cpp:"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(service.IsAttached());
}

TEST(UnreachableServer, GivesTheFailureText) {
    // Nothing listens on port 1 of the loopback address.
    const char* host = "127.0.0.1/1";
    // A failed connection comes back as text and not as an exception.
    const std::wstring text = GetServerVersion(host);
    const std::wstring prefix = L"не удалось соединиться: ";
    ASSERT_EQ(text.compare(0, prefix.size(), prefix), 0);
    // A reason must follow the prefix. That is why the class below is SV_UNKNOWN and not SV_NULL,
    // which the bare text would give.
    EXPECT_GT(text.size(), prefix.size());
    EXPECT_EQ(GetServerVersionClass(host), SV_UNKNOWN);
    EXPECT_FALSE(CheckServiceManager(host));
}

TEST(ClientVersion, NamesTheClientLibrary) {
    EXPECT_NE(GetClientVersion().find(L"3."), std::wstring::npos);
}

}  // namespace
