// Opening, connecting, creating and disconnecting databases; the server's
// version decides; index statistics end with the program's own user.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "common/test_support.h"
#include "common/dbfixture.h"
#include "dblib/connection/connect.h"
#include "dblib/connection/datahandler.h"
#include "dblib/services/service.h"

namespace {

using dbtest::LogCapture;

// Connect and Create see this version text instead of the server's own.
class FixedServerVersion {
public:
    // The replacement holds for the whole process, not for one database. The lambda keeps its own
    // copy of the text, so it outlives the argument.
    explicit FixedServerVersion(std::wstring text) {
        SetServerVersionSource([text](const char*) { return text; });
    }
    // Goes back to asking the server itself, not to an earlier replacement, so two of these
    // objects must not overlap. Tests that expect the real version rely on this running.
    ~FixedServerVersion() { SetServerVersionSource(nullptr); }
};

// Looks at this machine's file system, which works because the server is local. A path that cannot
// be reached counts as absent.
bool FileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// current_user and current_role of the connection.
std::pair<std::wstring, std::wstring> Login(VIBDatabase& db) {
    VIBTransaction t = db.StartTransaction();
    VIBDataHandlerParameter rows;
    db.Query(t, "select current_user, current_role from rdb$database", rows);
    // The values are read after the commit, from what the handler keeps, so this helper leaves no
    // transaction open behind it.
    db.Commit(t);
    return {rows.GetValue(0, 0).AsString(), rows.GetValue(0, 1).AsString()};
}

// The SQL dialect the database was made with.
std::wstring Dialect(VIBDatabase& db) {
    VIBTransaction t = db.StartTransaction();
    VIBDataHandlerParameter rows;
    db.Query(t, "select mon$sql_dialect from mon$database", rows);
    db.Commit(t);
    return rows.GetValue(0, 0).AsString();
}

void RunScript(VIBDatabase& db, const std::wstring& script) {
    VIBTransaction t = db.StartTransaction();
    db.ExecuteScript(t, script, true);
    db.Commit(t);
}

// A database on the local server with the service tables and structure version 1400.
std::string MakeServerDatabase(const dbtest::ServerFolder& folder, const std::string& name) {
    const std::string path = folder.File(name);
    dbtest::CreateEmptyDatabase("localhost:" + path);
    auto db = dbtest::AttachDatabase("localhost", path);
    VIBTransaction t = db->StartTransaction();
    // Firebird makes a new table usable for rows only after its creation is committed, so the
    // script commits on the way and the insert below finds srv_version.
    db->ExecuteScriptFile(t, (testing_support::DataFolder() + "/service_tables.sql").c_str(), true,
                          VScriptCommits::AfterStructureStatements);
    db->ExecuteImmediate(t, "insert into srv_version (version) values (1400)");
    db->Commit(t);
    return path;
}

TEST(Connect, MissingParameterLogsUnlessSilentAndReturns) {
    // Each case leaves out another one of server, path, user and password. None of them may reach
    // a server: the call returns without an exception and stays disconnected.
    const std::vector<std::array<const char*, 4>> cases = {
        {"", "/x.fdb", "u", "p"}, {"localhost", "", "u", "p"}, {"localhost", "/x.fdb", "", "p"},
        {"localhost", "/x.fdb", "u", ""}};
    for (const auto& c : cases) {
        for (bool silent : {false, true}) {
            VIBDatabase db;
            LogCapture log;
            EXPECT_NO_THROW(db.Open(c[0], c[1], c[2], c[3], silent));
            EXPECT_FALSE(db.IsConnected());
            // The log text speaks of a missing configuration file whichever parameter is empty.
            const auto expected = silent ? std::vector<std::wstring>{}
                                         : std::vector<std::wstring>{L"Отсутствует конфигурационный файл с описаниями баз данных"};
            EXPECT_EQ(log.Lines(1), expected) << c[0] << "|" << c[1] << "|" << c[2] << "|" << c[3];
        }
    }
}

TEST(Connect, ServerVersionDecidesConnectAndCreate) {
    dbtest::ServerFolder folder;
    const std::string path = MakeServerDatabase(folder, "version.fdb");
    struct Case {
        std::wstring version;
        std::wstring connectMessage, connectDescription;  // empty: attaches
        std::wstring createMessage;
    };
    // Three outcomes: a version known to be too old, a text that holds no version at all, and a
    // newer version that is let through. Connect and Create refuse the first two with different
    // messages.
    const Case cases[] = {
        {L"WI-V2.1.7.18553 Firebird 2.1", L"Firebird 2.1 не поддерживается. Требуется версия 3.0", L"",
         L"Firebird 2.1 не поддерживается.\nСоздание БД невозможно."},
        {L"не удалось соединиться", L"Сервер Firebird не найден.", L"\nПодключение к БД невозможно.",
         L"Версия Firebird не определена или сервер не найден.\nСоздание БД невозможно."},
        {L"LI-V4.0.2.2816 Firebird 4.0", L"", L"", L""},
    };
    for (const auto& c : cases) {
        FixedServerVersion fixed(c.version);
        VIBDatabase db;
        LogCapture log;
        try {
            // Only the version text is made up; the third case really attaches to the local server
            // and reads the structure version 1400 from the database.
            db.Open("localhost", path.c_str(), "SYSDBA", "pondwhirl", false);
            EXPECT_TRUE(c.connectMessage.empty()) << c.version;
            EXPECT_TRUE(db.IsConnected());
            const auto debug = log.Lines(4);
            // Version 4.0 is logged as SV_UNKNOWN, as a failed query of the version is, yet it
            // connects. The class alone therefore does not decide; the text behind it counts too.
            EXPECT_NE(std::find(debug.begin(), debug.end(), L"Connect - SV_UNKNOWN: " + c.version), debug.end());
            const auto info = log.Lines(3);
            ASSERT_EQ(info.size(), 1u);
            EXPECT_EQ(info[0], L"Соединение с БД: localhost:" + StringToWString(path) +
                                   L"(UTF8) Версия сервера: " + c.version + L" Версия БД: 1400");
        } catch (const VException& e) {
            EXPECT_EQ(e.GetMessage(), c.connectMessage);
            EXPECT_EQ(e.GetDescription(), c.connectDescription);
            EXPECT_FALSE(db.IsConnected());
        }
        // The third case has no refusal to check, so nothing is created for it.
        if (c.createMessage.empty()) continue;
        const std::string created = folder.File("refused.fdb");
        VIBDatabase fresh;
        try {
            fresh.Create("localhost", created.c_str(), "ZEMT7", "KULMA");
            ADD_FAILURE() << c.version;
        } catch (const VException& e) {
            EXPECT_EQ(e.GetMessage(), c.createMessage);
            EXPECT_EQ(e.GetDescription(), L"");
        }
        // The version has to be checked before anything is made: a refused creation may leave no
        // file.
        EXPECT_FALSE(FileExists(created));
        EXPECT_FALSE(fresh.IsConnected());
    }
}

TEST(Connect, ConnectionLineNamesTheRealServer) {
    dbtest::ServerFolder folder;
    const std::string path = MakeServerDatabase(folder, "line.fdb");
    VIBDatabase db;
    LogCapture log;
    db.Open("localhost", path.c_str(), "SYSDBA", "pondwhirl", false);
    const std::wstring version = GetServerVersion("localhost");
    EXPECT_EQ(ClassifyServerVersion(version), SV_30) << version;
    EXPECT_EQ(log.Lines(3), std::vector<std::wstring>{L"Соединение с БД: localhost:" + StringToWString(path) +
                                                      L"(UTF8) Версия сервера: " + version + L" Версия БД: 1400"});
    // A silent connect writes no line.
    LogCapture quiet;
    // The disconnect falls into the same capture, so neither it nor the silent Open may write a
    // line of level 3.
    db.Disconnect();
    db.Open("localhost", path.c_str(), "SYSDBA", "pondwhirl", true);
    EXPECT_TRUE(db.IsConnected());
    EXPECT_TRUE(quiet.Lines(3).empty());
}

// Through the local server, into a folder and file whose names hold Cyrillic
// letters and an apostrophe.
TEST(Create, ThroughTheLocalServerEndsAsTheProgramUser) {
    dbtest::ServerFolder folder("база данных");
    const std::string path = folder.File("паспорт 'новый'.fdb");
    VIBDatabase db;
    LogCapture log;
    db.Create("localhost", path.c_str(), "ZEMT7", "KULMA");
    // Through a server, Create ends attached, unlike through the embedded engine. The queries
    // below need that connection, hence ASSERT.
    ASSERT_TRUE(db.IsConnected());
    EXPECT_TRUE(FileExists(path));
    EXPECT_EQ(Login(db), std::make_pair(std::wstring(L"ZEMT7"), std::wstring(L"RDB$ADMIN")));
    EXPECT_EQ(db.GetCharset(), L"UTF8");
    EXPECT_EQ(Dialect(db), L"3");
    EXPECT_EQ(db.GetUserName(), "ZEMT7");
    // The reconnection is silent; nothing failed.
    EXPECT_TRUE(log.Lines(3).empty());
    EXPECT_TRUE(log.Lines(1).empty());
    db.Disconnect();
    db.Open("localhost", path.c_str(), "ZEMT7", "KULMA", true);
    EXPECT_TRUE(db.IsConnected());
}

// The file is made as the administrator, then the user the database is for
// logs in: a login the server refuses (a user it does not know) removes what
// the creation made, as every later failure does.
TEST(Create, ALoginRefusedAfterTheFileWasMadeLeavesNoFile) {
    dbtest::ServerFolder folder;
    const std::string path = folder.File("без входа.fdb");
    VIBDatabase db;
    try {
        db.Create("localhost", path.c_str(), "TRELVIK_NO_SUCH_USER", "none");
        ADD_FAILURE() << "a user the server does not know logged in";
    } catch (const VException& e) {
        EXPECT_EQ(e.GetMessage(), L"Не удалось создать БД localhost:" + StringToWString(path) + L".");
        // The description carries the server's own reason for refusing the login, while the
        // message names the database.
        EXPECT_NE(e.GetDescription().find(L"password"), std::wstring::npos) << WStringToUTF8(e.GetFullText());
        // These words would mean "not removed": the clean-up must not report a file left behind.
        EXPECT_EQ(e.GetDescription().find(L"не удалён"), std::wstring::npos) << WStringToUTF8(e.GetFullText());
    }
    EXPECT_FALSE(db.IsConnected());
    EXPECT_FALSE(FileExists(path)) << "the database made before the refused login was left";
}

// Without a server the file is made by the embedded engine. The version is
// asked of ":service_mgr", which does not exist, so the server classifies as
// unknown and the creation goes on; Connect keeps its rule that an empty
// server is a missing parameter, so the caller attaches itself.
TEST(Create, ThroughTheEmbeddedEngine) {
    dbtest::ServerFolder folder("встроенный");
    const std::string path = folder.File("паспорт.fdb");
    VIBDatabase db;
    LogCapture log;
    db.Create("", path.c_str(), "ZEMT7", "KULMA");
    EXPECT_TRUE(FileExists(path));
    EXPECT_FALSE(db.IsConnected());
    const auto debug = log.Lines(4);
    ASSERT_FALSE(debug.empty());
    // A prefix test: rfind from position 0 can match only at the start. What follows the prefix is
    // the error's own text and is not compared.
    EXPECT_EQ(debug.front().rfind(L"Connect - SV_UNKNOWN: не удалось соединиться: ", 0), 0u) << debug.front();
    db.Attach(true);
    EXPECT_EQ(Login(db), std::make_pair(std::wstring(L"ZEMT7"), std::wstring(L"RDB$ADMIN")));
    EXPECT_EQ(db.GetCharset(), L"UTF8");
    EXPECT_EQ(Dialect(db), L"3");
}

class Disconnecting : public dbtest::SharedDatabase {};

TEST_F(Disconnecting, RollsBackEveryOpenTransactionInAscendingOrder) {
    Run("create table disconnect_rows (i integer)");
    // A second attachment to the shared database, so that it can be disconnected while Db() stays
    // usable for the check at the end.
    auto db = dbtest::AttachDatabase("", folder_->File("shared.fdb"));
    std::vector<VIBTransaction> open;
    std::vector<std::uint32_t> handles;
    for (int i = 0; i < 3; ++i) {
        VIBTransaction t = db->StartTransaction();
        db->ExecuteImmediate(t, ("insert into disconnect_rows values (" + std::to_string(i) + ")").c_str());
        // The handle is noted before the move, since the moved-from object need not keep it.
        handles.push_back(t.GetHandle());
        open.push_back(std::move(t));
    }
    // Disconnect is expected to go by handle value, not by the order in which the transactions
    // were started, so the expected list is sorted the same way.
    std::sort(handles.begin(), handles.end());
    LogCapture log;
    db->Disconnect();
    EXPECT_FALSE(db->IsConnected());
    EXPECT_EQ(db->GetOpenTransactionCount(), 0u);
    std::vector<std::wstring> rollbacks;
    for (const auto& line : log.Lines(4))
        if (line.rfind(L"Откат транзакции: ", 0) == 0) rollbacks.push_back(line);
    ASSERT_EQ(rollbacks.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(rollbacks[i], L"Откат транзакции: " + std::to_wstring(handles[i]));
    // The closing line gives the highest number of transactions open at one time on this
    // attachment, which the loop above brought to 3.
    EXPECT_EQ(log.Lines(4).back(), L"Максимальное число открытых транзакций: 3");

    VIBTransaction t = Db().StartTransaction();
    VIBDataHandlerParameter rows;
    Db().Query(t, "select count(*) from disconnect_rows", rows);
    Db().Commit(t);
    // Another attachment sees committed rows only: a Disconnect that committed instead of rolling
    // back would give 3 here.
    EXPECT_EQ(rows.GetValue(0, 0).AsInt64(), 0);

    LogCapture none;
    // Disconnecting twice is harmless: the second call finds nothing to close and logs nothing at
    // any level.
    db->Disconnect();
    EXPECT_TRUE(none.Lines().empty());
}

TEST(IndexStatistics, ABarePathStaysOnTheEmbeddedEngine) {
    dbtest::ServerFolder folder;
    const std::string path = folder.File("embedded.fdb");
    auto db = std::make_shared<VIBDatabase>();
    db->Create("", path.c_str(), "ZEMT7", "KULMA");
    // With an empty server Create makes the file but leaves the object detached, so the attachment
    // has to be made here.
    if (!db->IsConnected()) db->Attach(true);
    {
        VIBTransaction t = db->StartTransaction();
        db->ExecuteScriptFile(t, (testing_support::DataFolder() + "/service_tables.sql").c_str(), true);
        db->Commit(t);
    }
    RunScript(*db, L"create table stat_rows (i integer);\ncreate index stat_i on stat_rows (i);");
    LogCapture log;
    RecomputeIndexStatistics(db);
    ASSERT_TRUE(db->IsConnected());
    // The server must still be empty after the call: had the reconnection gone through a named
    // server, the path would no longer belong to the embedded engine.
    EXPECT_EQ(db->GetServer(), "");
    EXPECT_EQ(Login(*db).first, L"ZEMT7");
    const auto info = log.Lines(3);
    // The commit line shows that the statistics were written and not rolled back.
    EXPECT_NE(std::find(info.begin(), info.end(), L"Подтверждение транзакции"), info.end());
    EXPECT_TRUE(log.Lines(1).empty());
}

TEST(IndexStatistics, EndConnectedAsTheProgramUserAlsoOnFailure) {
    dbtest::ServerFolder folder;
    const std::string path = folder.File("statistics.fdb");
    auto db = std::make_shared<VIBDatabase>();
    db->Create("localhost", path.c_str(), "ZEMT7", "KULMA");
    {
        VIBTransaction t = db->StartTransaction();
        db->ExecuteScriptFile(t, (testing_support::DataFolder() + "/service_tables.sql").c_str(), true,
                              VScriptCommits::AfterStructureStatements);
        db->Commit(t);
    }
    RunScript(*db, L"create table stat_rows (i integer, j integer);\ncreate index stat_i on stat_rows (i);");
    // Connects again as the administrator, so that a login as ZEMT7 after the call can only come
    // from the call itself.
    db->Disconnect();
    db->Open("localhost", path.c_str(), "SYSDBA", "pondwhirl", true);
    // Without this precondition the later check of the user would prove nothing.
    ASSERT_EQ(Login(*db).first, L"SYSDBA");
    {
        LogCapture log;
        RecomputeIndexStatistics(db);
        EXPECT_EQ(Login(*db).first, L"ZEMT7");
        const auto info = log.Lines(3);
        EXPECT_NE(std::find(info.begin(), info.end(), L"Подтверждение транзакции"), info.end());
    }
    // An index whose name cannot stand unquoted makes the statement fail.
    RunScript(*db, L"create index \"stat j\" on stat_rows (j);");
    db->Disconnect();
    // The successful call left the connection with ZEMT7, so the failing one gets the
    // administrator again as its starting point.
    db->Open("localhost", path.c_str(), "SYSDBA", "pondwhirl", true);
    try {
        RecomputeIndexStatistics(db);
        ADD_FAILURE();
    } catch (const VException& e) {
        EXPECT_EQ(e.GetMessage(), L"Не удалось выполнить запрос.");
    }
    // A failure must end in the same state as a success: attached, no transaction left open, and
    // logged in as the program's user.
    ASSERT_TRUE(db->IsConnected());
    EXPECT_EQ(db->GetOpenTransactionCount(), 0u);
    EXPECT_EQ(Login(*db).first, L"ZEMT7");
}

}  // namespace
