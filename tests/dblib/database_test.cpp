// The connection object: parameters, attaching, transactions.
#include <gtest/gtest.h>

#include "baselib/exceptions.h"
#include "dbfixture.h"
#include "dblib/database.h"

namespace {

using dbtest::LogCapture;

TEST(Connection, ParameterLimits) {
    const std::string user128(128, 'u'), user129(129, 'u');
    const std::string pass32(32, 'p'), pass33(33, 'p');
    EXPECT_NO_THROW(VIBDatabase("srv", "x.fdb", user128.c_str(), pass32.c_str()));
    struct Case {
        std::string user, password;
        std::wstring message, description;
    };
    const Case refused[] = {
        {user129, "p", L"Длина имени пользователя превышает 128 символов.", std::wstring(129, L'u')},
        {"u", pass33, L"Длина пароля превышает 32 символов.", std::wstring(33, L'p')},
    };
    for (const auto& c : refused) {
        try {
            VIBDatabase db("srv", "x.fdb", c.user.c_str(), c.password.c_str());
            ADD_FAILURE();
        } catch (const VException& e) {
            EXPECT_EQ(e.GetMessage(), c.message);
            EXPECT_EQ(e.GetDescription(), c.description);
        }
    }
    try {
        VIBDatabase db("srv", nullptr, "u", "p");
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Null pointer [database.cpp:", 0), 0u) << e.what();
    }
}

TEST(Connection, ConnectionStringAndDefaults) {
    EXPECT_EQ(VIBDatabase("srv", "d:\\db\\x.fdb", "u", "p").GetConnectionString(), "srv:d:\\db\\x.fdb");
    EXPECT_EQ(VIBDatabase("", "/db/x.fdb", "u", "p").GetConnectionString(), "/db/x.fdb");
    VIBDatabase db;
    EXPECT_FALSE(db.IsConnected());
    EXPECT_EQ(db.GetRole(), "RDB$ADMIN");
    EXPECT_EQ(db.GetCharsetName(), "WIN1251");
    EXPECT_NO_THROW(db.Disconnect());
}

TEST(Connection, DetachedConnectionRefusesTransactions) {
    VIBDatabase db;
    try {
        db.StartTransaction();
        ADD_FAILURE();
    } catch (const VException& e) {
        EXPECT_EQ(e.GetMessage(), L"Нет соединения с базой данных.");
    }
    EXPECT_EQ(db.GetOpenTransactionCount(), 0u);
    EXPECT_EQ(db.GetMaxOpenTransactions(), 0u);
    VIBTransaction t{5, false};
    try {
        db.Commit(t);
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Нет соединения с базой данных. [transaction.cpp:", 0), 0u);
    }
    EXPECT_THROW(db.Rollback(t), VException);
    EXPECT_THROW(db.CommitRetaining(t), VException);
}

TEST(Connection, AttachFailureLeavesItDetached) {
    dbtest::ServerFolder folder;
    VIBDatabase db("", folder.File("missing.fdb").c_str(), "SYSDBA", "pondwhirl");
    try {
        db.Attach(true);
        ADD_FAILURE();
    } catch (const VException& e) {
        EXPECT_EQ(e.GetMessage(), L"Не удалось соединиться с базой.");
        EXPECT_FALSE(e.GetDescription().empty());
    }
    EXPECT_FALSE(db.IsConnected());
}

// Attaching to a database whose path holds Cyrillic letters, embedded and
// through the server.
TEST(Connection, CyrillicPathEmbeddedAndThroughTheServer) {
    dbtest::ServerFolder folder("база данных");
    const std::string path = folder.File("паспорт.fdb");
    dbtest::CreateEmptyDatabase("localhost:" + path);
    for (const std::string server : {"", "localhost"}) {
        auto db = dbtest::AttachDatabase(server, path);
        EXPECT_TRUE(db->IsConnected()) << server;
        db->Disconnect();
        EXPECT_FALSE(db->IsConnected());
    }
}

class Transactions : public dbtest::SharedDatabase {};

TEST_F(Transactions, CountsLogLinesAndDisconnect) {
    auto db = dbtest::AttachDatabase("", folder_->File("shared.fdb"));
    LogCapture log;
    VIBTransaction a = db->StartTransaction();
    VIBTransaction b = db->StartTransaction();
    const std::string infoA = db->GetTransactionInfo(a);
    const std::string infoB = db->GetTransactionInfo(b);
    db->Commit(a);
    EXPECT_EQ(a.handle, 0u);
    EXPECT_FALSE(a.changed);
    EXPECT_EQ(db->GetOpenTransactionCount(), 1u);
    const std::uint32_t handleB = b.handle;
    db->Disconnect();
    EXPECT_FALSE(db->IsConnected());
    EXPECT_EQ(b.handle, handleB);  // values that callers hold keep their handles

    auto lines = log.Lines(4);
    std::vector<std::wstring> expected = {
        L"Старт транзакции: " + std::wstring(infoA.begin(), infoA.end()) + L". Текущих транзакций: 1",
        L"Старт транзакции: " + std::wstring(infoB.begin(), infoB.end()) + L". Текущих транзакций: 2",
        L"Подтверждение транзакции: " + std::wstring(infoA.begin(), infoA.end()) + L". Текущих транзакций: 1",
        L"Откат транзакции: " + std::to_wstring(handleB),
    };
    ASSERT_GE(lines.size(), expected.size() + 1);
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]);
    EXPECT_EQ(lines.back(), L"Максимальное число открытых транзакций: 2");
    // The statistics report lies between the rollback and the maximum.
    EXPECT_EQ(lines[expected.size()], L"Статистика времени выполнения запросов:");
}

TEST_F(Transactions, ClosedTransactionIsRefused) {
    VIBTransaction t = Db().StartTransaction();
    Db().Rollback(t);
    EXPECT_EQ(t.handle, 0u);
    try {
        Db().Commit(t);
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Неверный дескриптор транзакции. [", 0), 0u) << e.what();
    }
    try {
        Db().Rollback(t);
        ADD_FAILURE();
    } catch (const VException& e) {
        EXPECT_EQ(e.GetMessage(), L"Неверный дескриптор транзакции.");
        EXPECT_EQ(e.GetDescription(), L"");
    }
}

TEST_F(Transactions, CommitRetainingKeepsTheTransactionOpen) {
    Run("create table retained (n integer)");
    LogCapture log;
    VIBTransaction t = Db().StartTransaction();
    const size_t open = Db().GetOpenTransactionCount();
    Db().ExecuteSQL(t, "insert into retained values (1)");
    EXPECT_TRUE(t.changed);
    Db().CommitRetaining(t);
    EXPECT_FALSE(t.changed);
    EXPECT_NE(t.handle, 0u);
    EXPECT_EQ(Db().GetOpenTransactionCount(), open);
    Db().ExecuteSQL(t, "insert into retained values (2)");
    EXPECT_TRUE(t.changed);
    Db().Rollback(t);
    // The first row was made permanent, the second was not.
    VIBTransaction r = Db().StartTransaction();
    VIBDataHandlerParameter rows;
    Db().Query(r, "select n from retained", rows);
    Db().Commit(r);
    ASSERT_EQ(rows.GetRowCount(), 1u);
    EXPECT_EQ(rows.GetValue(0, 0).AsInt64(), 1);
    const std::string info = "Подтверждение транзакции без закрытия: ";
    bool logged = false;
    for (const auto& line : log.Lines(4)) logged |= line.rfind(L"Подтверждение транзакции без закрытия: ", 0) == 0;
    EXPECT_TRUE(logged);
}

// A commit that fails at the server: a database trigger refuses it.
class FailingCommit : public dbtest::SharedDatabase {
protected:
    static void SetUpTestSuite() {
        SharedDatabase::SetUpTestSuite();
        Run("create exception refused_commit 'commit refused'");
        Run("create trigger refuse_commit on transaction commit as begin "
            "if (rdb$get_context('USER_TRANSACTION', 'REFUSE') = '1') then exception refused_commit; end");
    }
    VIBTransaction Refusing() {
        VIBTransaction t = Db().StartTransaction();
        Db().ExecuteImmediate(t, "execute block as declare x integer; begin "
                                 "x = rdb$set_context('USER_TRANSACTION', 'REFUSE', '1'); end");
        return t;
    }
};

TEST_F(FailingCommit, CommitFailureKeepsTheTransactionOpen) {
    VIBTransaction t = Refusing();
    const size_t open = Db().GetOpenTransactionCount();
    try {
        Db().Commit(t);
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("REFUSED_COMMIT"), std::string::npos) << e.what();
    }
    // Still open and still known to the connection, so it can be rolled back.
    EXPECT_NE(t.handle, 0u);
    EXPECT_EQ(Db().GetOpenTransactionCount(), open);
    Db().Rollback(t);
    EXPECT_EQ(Db().GetOpenTransactionCount(), open - 1);
}

TEST_F(FailingCommit, TryCommitLogsAndRollsBack) {
    VIBTransaction t = Refusing();
    const size_t open = Db().GetOpenTransactionCount();
    LogCapture log;
    EXPECT_NO_THROW(Db().TryCommit(t));
    EXPECT_EQ(t.handle, 0u);
    EXPECT_FALSE(t.changed);
    EXPECT_EQ(Db().GetOpenTransactionCount(), open - 1);
    auto errors = log.Lines(1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(L"REFUSED_COMMIT"), std::wstring::npos);
    bool rolledBack = false;
    for (const auto& line : log.Lines(4)) rolledBack |= line.rfind(L"Откат транзакции: ", 0) == 0;
    EXPECT_TRUE(rolledBack);

    // A commit that goes through does nothing else.
    VIBTransaction ok = Db().StartTransaction();
    LogCapture quiet;
    Db().TryCommit(ok);
    EXPECT_EQ(ok.handle, 0u);
    EXPECT_TRUE(quiet.Lines(1).empty());
}

}  // namespace
