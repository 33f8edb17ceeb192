// The connection object: parameters, attaching, transactions.
#include <gtest/gtest.h>
#include <ibase.h>

#include <algorithm>
#include <utility>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "common/dbfixture.h"
#include "common/dbsupport.h"
#include "dblib/connection/database.h"
#include "dblib/services/service.h"
#include "dblib/statements/sqlstatement.h"
#include "dblib/text/dbtext.h"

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
        const VIBTransaction t = db.StartTransaction();
        ADD_FAILURE();
    } catch (const VException& e) {
        EXPECT_EQ(e.GetMessage(), L"Нет соединения с базой данных.");
    }
    EXPECT_EQ(db.GetOpenTransactionCount(), 0u);
    EXPECT_EQ(db.GetMaxOpenTransactions(), 0u);
    VIBTransaction t;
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

// Opening a shut-down database, as the program opens it, leads with the
// sentence of who shut it down and what brings it back; the server's words
// follow.
TEST(Connection, AShutDownDatabaseIsToldByWhomAndWhatBringsItBack) {
    dbtest::ServerFolder folder;
    const std::string path = folder.File("закрытая.fdb");
    dbtest::CreateEmptyDatabase("localhost:" + path);
    const std::pair<dbtest::Shutdown, std::wstring> cases[] = {
        {dbtest::Shutdown::Multi, L" остановлена прерванным исправлением или проверкой; в работу её возвращает команда "
                               L"«Исправить ошибки БД»."},
        {dbtest::Shutdown::Full, L" остановлена администратором сервера Firebird; в работу её возвращает он."},
    };
    for (const auto& [mode, told] : cases) {
        dbtest::SetShutdownMode(path, mode);
        VIBDatabase db("localhost", path.c_str(), ProgramUser, ProgramPassword);
        try {
            db.Attach(true);
            ADD_FAILURE() << "a shut-down database opened";
        } catch (const VException& e) {
            EXPECT_EQ(e.GetMessage(), L"БД localhost:" + StringToWString(path) + told);
        }
        EXPECT_FALSE(db.IsConnected());
        dbtest::SetShutdownMode(path, dbtest::Shutdown::Online);
    }
}

// The attachment's id.
long long AttachmentId(VIBDatabase& db) {
    VIBTransaction t = db.StartTransaction();
    VIBDataHandlerParameter rows;
    db.Query(t, "select current_connection from rdb$database", rows);
    db.Commit(t);
    return rows.GetValue(0, 0).AsInt64();
}

// The program's user is the administrator of a database the program made,
// which the server lets in during the multi-user maintenance of a repair or
// a check: opening it is refused all the same, with the sentence of a
// database left so, or that a repair or check works on it while the server
// does, and without an attachment to it (one would be taken for another's
// work on it); the database stays as it was. Letter case does not make
// another administrator.
TEST(Connection, ADatabaseInMaintenanceIsNotOpenedByTheProgramsUser) {
    dbtest::ServerFolder folder;
    const std::string path = folder.File("в обслуживании.fdb");
    dbtest::NewPassportDatabase("localhost", path)->Disconnect();
    dbtest::SetShutdownMode(path, dbtest::Shutdown::Multi);
    for (const bool atWork : {false, true}) {
        SCOPED_TRACE(atWork ? "the server at work on it" : "left so");
        std::unique_ptr<VIBDatabase> step;
        if (atWork) step = dbtest::AttachDatabase("localhost", path);
        VIBDatabase db("localhost", path.c_str(), ProgramUser, ProgramPassword);
        try {
            db.Attach(true);
            ADD_FAILURE() << "a database in maintenance opened";
        } catch (const VException& e) {
            EXPECT_EQ(e.GetMessage(),
                      L"БД localhost:" + StringToWString(path) +
                          (atWork ? L" уже исправляется или проверяется; дождитесь окончания этой работы."
                                  : L" остановлена прерванным исправлением или проверкой; в работу её возвращает "
                                    L"команда «Исправить ошибки БД»."));
        }
        EXPECT_FALSE(db.IsConnected());
        if (step) {
            // Ids are given in turn while the database stays open.
            auto after = dbtest::AttachDatabase("localhost", path);
            EXPECT_EQ(AttachmentId(*after), AttachmentId(*step) + 1) << "the refused open attached";
            after->Disconnect();
            step->Disconnect();
        }
        EXPECT_EQ(dbtest::ShutdownMode(path), 1);
    }
    {
        VIBDatabase db("localhost", path.c_str(), "sysdba", DefaultAdminPassword);
        db.Attach(true);
        EXPECT_TRUE(db.IsConnected()) << "the administrator named in small letters";
        db.Disconnect();
    }
    dbtest::SetShutdownMode(path, dbtest::Shutdown::Online);
    VIBDatabase db("localhost", path.c_str(), ProgramUser, ProgramPassword);
    db.Attach(true);
    EXPECT_TRUE(db.IsConnected());
    db.Disconnect();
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
    EXPECT_EQ(a.GetHandle(), 0u);
    EXPECT_FALSE(a.changed);
    EXPECT_EQ(db->GetOpenTransactionCount(), 1u);
    const std::uint32_t handleB = b.GetHandle();
    db->Disconnect();
    EXPECT_FALSE(db->IsConnected());
    EXPECT_EQ(b.GetHandle(), handleB);  // values that callers hold keep their handles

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
    EXPECT_EQ(t.GetHandle(), 0u);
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

// Transactions the server has open on the connection, the one that asks left out.
int OpenOnServer(VIBDatabase& db) {
    VIBTransaction ask = db.StartTransaction();
    VIBSqlStatement count(BorrowedDatabase(db), ask,
                          "select count(*) from mon$transactions where mon$attachment_id = current_connection");
    count.Execute();
    EXPECT_TRUE(count.Fetch());
    const int open = count.GetInt32(0) - 1;
    ask.Commit();
    return open;
}

int CountRows(VIBDatabase& db, int n) {
    VIBTransaction read = db.StartTransaction();
    VIBSqlStatement count(BorrowedDatabase(db), read, "select count(*) from owned where n = ?");
    count.SetAll(n);
    count.Execute();
    EXPECT_TRUE(count.Fetch());
    return count.GetInt32(0);
}

// Whatever way the object goes while its transaction is open, the server
// rolls the work back and the connection counts it no more; committed work
// stays, and the object may be moved without ending its transaction.
TEST_F(Transactions, AnObjectLeftOpenIsRolledBackOnTheServer) {
    Run("create table owned (n integer)");
    const int serverBefore = OpenOnServer(Db());
    const size_t before = Db().GetOpenTransactionCount();
    auto insert = [](VIBTransaction& t, int n) {
        VIBSqlStatement statement(Shared(), t, "insert into owned values (?)");
        statement.SetAll(n);
        statement.Execute();
    };
    LogCapture log;
    EXPECT_THROW(
        {
            VIBTransaction t = Db().StartTransaction();
            insert(t, 1);
            throw std::runtime_error("work failed");
        },
        std::runtime_error);
    EXPECT_EQ(OpenOnServer(Db()), serverBefore) << "left through an exception";
    {
        VIBTransaction t = Db().StartTransaction();
        insert(t, 2);
        VIBTransaction moved = std::move(t);
        EXPECT_FALSE(t.IsActive());
        EXPECT_TRUE(moved.changed);
        EXPECT_EQ(OpenOnServer(Db()), serverBefore + 1) << "a move keeps the one transaction";
        moved = Db().StartTransaction();
        EXPECT_EQ(OpenOnServer(Db()), serverBefore + 1) << "a new transaction moved in ends the old one";
        insert(moved, 3);
        moved.Commit();
        EXPECT_FALSE(moved.IsActive());
    }
    {
        auto held = std::make_shared<VIBTransaction>(Db().StartTransaction());
        insert(*held, 4);
        held->CommitRetaining();
        insert(*held, 5);
        held.reset();
    }
    EXPECT_EQ(OpenOnServer(Db()), serverBefore);
    EXPECT_EQ(Db().GetOpenTransactionCount(), before);
    EXPECT_EQ(CountRows(Db(), 1), 0);
    EXPECT_EQ(CountRows(Db(), 2), 0);
    EXPECT_EQ(CountRows(Db(), 3), 1);
    EXPECT_EQ(CountRows(Db(), 4), 1);
    EXPECT_EQ(CountRows(Db(), 5), 0);
    const std::vector<std::wstring> lines = log.Lines();
    auto count = [&](const std::wstring& text) { return std::count(lines.begin(), lines.end(), text); };
    EXPECT_EQ(count(L"Транзакция отменена: работа прервана ошибкой, её изменения не сохранены."), 1);
    EXPECT_EQ(count(L"Транзакция отменена: работа не подтверждена, её изменения не сохранены."), 2);
}

// A transaction that outlives its attachment was rolled back with it: when it
// goes it leaves the next attachment's transactions alone, also when the
// connection object went first, says it is not active, and its commit is
// refused.
TEST_F(Transactions, ATransactionOutlivingItsAttachmentTouchesNothing) {
    auto db = dbtest::AttachDatabase("", folder_->File("shared.fdb"));
    VIBTransaction stale = db->StartTransaction();
    db->Disconnect();
    db->Attach(true);
    VIBTransaction current = db->StartTransaction();
    stale = VIBTransaction();
    EXPECT_TRUE(current.IsActive());
    EXPECT_EQ(db->GetOpenTransactionCount(), 1u);
    EXPECT_EQ(OpenOnServer(*db), 1);

    VIBTransaction orphan = db->StartTransaction();
    current.Commit();
    db.reset();
    EXPECT_FALSE(orphan.IsActive());
    try {
        orphan.Commit();
        ADD_FAILURE();
    } catch (const VException& e) {
        EXPECT_EQ(e.GetMessage(), L"Нет соединения с базой данных.");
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
    EXPECT_NE(t.GetHandle(), 0u);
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

// Every start is told apart from every other, on this connection or another,
// moved in or after the connection came back; a move takes the number along,
// and a retaining commit keeps it with the snapshot, which still misses what
// another transaction committed after the start. An ended transaction has
// none.
TEST_F(Transactions, EachStartHasANumberOfItsOwnThatARetainingCommitKeeps) {
    Run("create table numbered (n integer)");
    auto other = dbtest::AttachDatabase("", folder_->File("shared.fdb"));
    std::set<std::uint64_t> given;
    const auto expectNew = [&](const VIBTransaction& t, const char* what) {
        EXPECT_NE(t.GetStartNumber(), 0u) << what;
        EXPECT_TRUE(given.insert(t.GetStartNumber()).second) << what << ": a number given before";
    };
    const auto rows = [](VIBDatabase& db, VIBTransaction& t) {
        VIBDataHandlerParameter found;
        db.Query(t, "select count(*) from numbered", found);
        return found.GetValue(0, 0).AsInt64();
    };

    VIBTransaction first = Db().StartTransaction();
    expectNew(first, "the first");
    const std::uint64_t number = first.GetStartNumber();
    VIBTransaction held = std::move(first);
    EXPECT_EQ(held.GetStartNumber(), number) << "moved";
    EXPECT_EQ(first.GetStartNumber(), 0u) << "moved from";

    VIBTransaction theirs = other->StartTransaction();
    expectNew(theirs, "another connection's");
    other->ExecuteSQL(theirs, "insert into numbered values (1)");
    other->Commit(theirs);
    EXPECT_EQ(theirs.GetStartNumber(), 0u) << "committed";
    Db().CommitRetaining(held);
    EXPECT_EQ(held.GetStartNumber(), number) << "commit retaining";
    EXPECT_EQ(rows(Db(), held), 0) << "the snapshot of the start";

    held = Db().StartTransaction();
    expectNew(held, "moved in");
    EXPECT_EQ(rows(Db(), held), 1);
    Db().ExecuteImmediate(held, "commit");
    EXPECT_EQ(held.GetStartNumber(), 0u) << "a COMMIT statement";
    held = Db().StartTransaction();
    expectNew(held, "after a COMMIT statement");
    Db().Rollback(held);
    EXPECT_EQ(held.GetStartNumber(), 0u) << "rolled back";

    theirs = other->StartTransaction();
    expectNew(theirs, "before the attachment ended");
    other->Disconnect();
    EXPECT_EQ(theirs.GetStartNumber(), 0u) << "the attachment ended";
    other->Attach(true);
    theirs = other->StartTransaction();
    expectNew(theirs, "on the attachment made again");
    other->Commit(theirs);
}

// A statement run through the prepared-statement primitives.
void ExecutePrepared(VIBDatabase& db, VIBTransaction& t, const char* sql, bool withOutput) {
    std::vector<char> inBytes(XSQLDA_LENGTH(1), 0), outBytes(XSQLDA_LENGTH(1), 0);
    for (std::vector<char>* bytes : {&inBytes, &outBytes}) {
        reinterpret_cast<XSQLDA*>(bytes->data())->version = SQLDA_VERSION1;
        reinterpret_cast<XSQLDA*>(bytes->data())->sqln = 1;
    }
    VIBSqlda* in = reinterpret_cast<VIBSqlda*>(inBytes.data());
    VIBSqlda* out = reinterpret_cast<VIBSqlda*>(outBytes.data());
    std::uint32_t statement = 0;
    db.AllocateStatement(&statement);
    db.PrepareStatement(t, &statement, sql, out);
    db.DescribeBind(&statement, in);
    if (withOutput)
        db.ExecuteStatement2(t, &statement, in, out);
    else
        db.ExecuteStatement(t, &statement, in);
    db.FreeStatement(&statement);
}

// COMMIT and ROLLBACK statements end the transaction through every way of
// executing them; their RETAIN forms keep it open, and ROLLBACK TO SAVEPOINT
// keeps the work before the savepoint as a change. The transaction value and
// the connection's open set follow, so that what comes after still works and
// the connection detaches at the end.
TEST_F(Transactions, StatementsThatEndTheTransactionKeepTheHandlesTrue) {
    Run("create table ended_by_statement (path varchar(20), statement varchar(40))");
    std::shared_ptr<VIBDatabase> db = dbtest::AttachDatabase("", folder_->File("shared.fdb"));
    struct Path {
        const char* name;
        std::function<void(VIBTransaction&, const char*)> execute;
        // A prepared statement does not say what it is: after its retaining
        // COMMIT or ROLLBACK the transaction still counts as changed.
        bool knowsTheStatement;
    };
    const Path paths[] = {
        {"Query", [&](VIBTransaction& t, const char* sql) {
             VIBDataHandlerParameter rows;
             db->Query(t, sql, rows);
         }, true},
        {"ExecuteSQL", [&](VIBTransaction& t, const char* sql) { db->ExecuteSQL(t, sql); }, true},
        {"ExecuteImmediate", [&](VIBTransaction& t, const char* sql) { db->ExecuteImmediate(t, sql); }, true},
        {"ExecuteSQLCounted", [&](VIBTransaction& t, const char* sql) {
             db->ExecuteSQLCounted(t, DbTextToWString(sql));
         }, true},
        {"VIBSqlStatement", [&](VIBTransaction& t, const char* sql) {
             VIBSqlStatement statement(db, t, std::string(sql));
             statement.Execute();
         }, true},
        {"ExecuteStatement", [&](VIBTransaction& t, const char* sql) { ExecutePrepared(*db, t, sql, false); }, false},
        {"ExecuteStatement2", [&](VIBTransaction& t, const char* sql) { ExecutePrepared(*db, t, sql, true); }, false},
    };
    struct Statement {
        const char* sql;
        bool commits;  // the row inserted before it is made permanent
        bool closes;   // the transaction ends
        bool endsWork = true;  // commits or rolls back all the transaction's work
        // Executed immediately before the row goes in.
        const char* before = nullptr;
    };
    const Statement statements[] = {
        {"COMMIT", true, true},           {"commit work", true, true},
        {"ROLLBACK", false, true},        {"/* end */ rollback work", false, true},
        {"COMMIT RETAIN", true, false},   {"ROLLBACK RETAIN", false, false},
        {"ROLLBACK TO SAVEPOINT BEFORE_ROW", false, false, false, "SAVEPOINT BEFORE_ROW"},
        {"ROLLBACK TO SAVEPOINT AFTER_ROW", true, false, false, nullptr},
    };
    for (const Path& path : paths) {
        for (const Statement& statement : statements) {
            const std::string what = std::string(path.name) + ": " + statement.sql;
            VIBTransaction t = db->StartTransaction();
            const std::uint32_t handle = t.GetHandle();
            if (statement.before) db->ExecuteImmediate(t, statement.before);
            db->ExecuteImmediate(t, ("insert into ended_by_statement values ('" + std::string(path.name) + "', '" +
                                     statement.sql + "')").c_str());
            if (!statement.endsWork && !statement.before) db->ExecuteImmediate(t, "SAVEPOINT AFTER_ROW");
            try {
                path.execute(t, statement.sql);
            } catch (const VException& e) {
                ADD_FAILURE() << what << ": " << WStringToString(e.GetFullText());
            }
            EXPECT_EQ(t.GetHandle(), statement.closes ? 0u : handle) << what;
            EXPECT_EQ(t.changed, statement.endsWork ? !statement.closes && !path.knowsTheStatement : true) << what;
            EXPECT_EQ(db->GetOpenTransactionCount(), statement.closes ? 0u : 1u) << what;
            if (t.IsActive()) {
                // What the transaction still holds becomes permanent.
                EXPECT_NO_THROW(db->GetTransactionInfo(t)) << what;
                db->Commit(t);
            } else {
                EXPECT_THROW(db->Rollback(t), VException) << what;
            }
            VIBTransaction r = db->StartTransaction();
            VIBDataHandlerParameter rows;
            db->Query(r, ("select count(*) from ended_by_statement where path = '" + std::string(path.name) +
                          "' and statement = '" + statement.sql + "'").c_str(), rows);
            db->Commit(r);
            EXPECT_EQ(rows.GetValue(0, 0).AsInt64(), statement.commits ? 1 : 0) << what;
        }
    }
    EXPECT_EQ(db->GetOpenTransactionCount(), 0u);
    EXPECT_NO_THROW(db->Disconnect());
    EXPECT_FALSE(db->IsConnected());
}

// SET TRANSACTION in a transaction that is open is refused by the server and
// leaves the transaction as it was.
TEST_F(Transactions, SetTransactionInAnOpenTransactionIsRefused) {
    auto db = dbtest::AttachDatabase("", folder_->File("shared.fdb"));
    VIBTransaction t = db->StartTransaction();
    const std::uint32_t handle = t.GetHandle();
    EXPECT_THROW(db->ExecuteImmediate(t, "SET TRANSACTION"), VException);
    EXPECT_EQ(t.GetHandle(), handle);
    EXPECT_EQ(db->GetOpenTransactionCount(), 1u);
    db->Commit(t);
    EXPECT_NO_THROW(db->Disconnect());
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
    EXPECT_NE(t.GetHandle(), 0u);
    EXPECT_EQ(Db().GetOpenTransactionCount(), open);
    Db().Rollback(t);
    EXPECT_EQ(Db().GetOpenTransactionCount(), open - 1);
}

// The object whose commit the server refused rolls the work back when it goes.
TEST_F(FailingCommit, ARefusedCommitIsRolledBackWhenTheObjectGoes) {
    const size_t open = Db().GetOpenTransactionCount();
    {
        VIBTransaction t = Refusing();
        EXPECT_THROW(t.Commit(), std::runtime_error);
        EXPECT_TRUE(t.IsActive());
        EXPECT_EQ(Db().GetOpenTransactionCount(), open + 1);
    }
    EXPECT_EQ(Db().GetOpenTransactionCount(), open);
    EXPECT_EQ(OpenOnServer(Db()), int(open));
}

// A COMMIT statement that the server refuses leaves the transaction open and
// known to the connection.
TEST_F(FailingCommit, RefusedCommitStatementKeepsTheTransactionOpen) {
    VIBTransaction t = Refusing();
    const std::uint32_t handle = t.GetHandle();
    const size_t open = Db().GetOpenTransactionCount();
    EXPECT_THROW(Db().ExecuteImmediate(t, "COMMIT"), VException);
    EXPECT_EQ(t.GetHandle(), handle);
    EXPECT_TRUE(t.changed);
    EXPECT_EQ(Db().GetOpenTransactionCount(), open);
    Db().Rollback(t);
    EXPECT_EQ(Db().GetOpenTransactionCount(), open - 1);
}

TEST_F(FailingCommit, TryCommitLogsAndRollsBack) {
    VIBTransaction t = Refusing();
    const size_t open = Db().GetOpenTransactionCount();
    LogCapture log;
    EXPECT_NO_THROW(Db().TryCommit(t));
    EXPECT_EQ(t.GetHandle(), 0u);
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
    EXPECT_EQ(ok.GetHandle(), 0u);
    EXPECT_TRUE(quiet.Lines(1).empty());
}

}  // namespace
