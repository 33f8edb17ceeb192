// Connections through the local server on one database: a row that another
// connection holds makes a change wait a bounded time and fail in Russian,
// told apart from a row another connection changed and committed;
// a connection that opens another database after a failed commit leaves no
// attachment behind.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>

#include "baselib/exceptions.h"
#include "common/dbfixture.h"
#include "common/waits.h"
#include "dblib/client/errortexts.h"
#include "dblib/connection/database.h"
#include "dblib/statements/rowconflict.h"
#include "dblib/statements/sqlstatement.h"

namespace {

std::wstring Description(VIBDatabase&, const VException& e) { return e.GetDescription(); }

// The row conflict FindRowConflict finds ("held", "changed"), else the
// description.
std::wstring Conflict(VIBDatabase& db, const VException& e) {
    switch (FindRowConflict(db, e)) {
        case VRowConflict::Held: return L"held";
        case VRowConflict::Changed: return L"changed";
        case VRowConflict::None: break;
    }
    return e.GetDescription();
}

// Runs the statement in the transaction: "no error" when it goes through,
// else what `tell` makes of the error it ends with.
std::wstring TryRun(VIBDatabase& db, VIBTransaction& t, const char* sql,
                    std::wstring (*tell)(VIBDatabase&, const VException&) = Description) {
    try {
        VIBSqlStatement statement(BorrowedDatabase(db), t, sql);
        statement.Execute();
        return L"no error";
    } catch (const VException& e) {
        return tell(db, e);
    }
}

// The first column of the one-row query, as a number, in a transaction of its own.
int AskNumber(VIBDatabase& db, const char* sql) {
    VIBTransaction t = db.StartTransaction();
    VIBSqlStatement statement(BorrowedDatabase(db), t, sql);
    statement.Execute();
    EXPECT_TRUE(statement.Fetch()) << sql;
    const int value = statement.GetInt32(0);
    t.Commit();
    return value;
}

// Databases on the local server, each with the road 88, made by the test.
class ServerRows : public testing::Test {
protected:
    std::string MakeDatabase(const std::string& name) {
        const std::string path = folder_.File(name);
        dbtest::CreateEmptyDatabase("localhost:" + path);
        auto db = Attach(path);
        VIBTransaction t = db->StartTransaction();
        db->ExecuteImmediate(t, "create table road (id integer primary key, name varchar(20))");
        t.Commit();
        t = db->StartTransaction();
        db->ExecuteImmediate(t, "insert into road values (88, 'old')");
        t.Commit();
        return path;
    }
    static std::unique_ptr<VIBDatabase> Attach(const std::string& path) {
        return dbtest::AttachDatabase("localhost", path);
    }

    dbtest::ServerFolder folder_;
};

class RowLocks : public ServerRows {};

// Transactions keep the server's snapshot isolation, read and write, and
// wait for a held row no longer than the lock timeout.
TEST_F(RowLocks, TransactionsAreSnapshotsWithABoundedLockWait) {
    auto db = Attach(MakeDatabase("tpb.fdb"));
    VIBTransaction t = db->StartTransaction();
    VIBSqlStatement ask(BorrowedDatabase(*db), t,
                        "select mon$isolation_mode, mon$lock_timeout, mon$read_only from mon$transactions "
                        "where mon$transaction_id = current_transaction");
    ask.Execute();
    ASSERT_TRUE(ask.Fetch());
    EXPECT_EQ(ask.GetInt32(0), 1) << "concurrency (snapshot)";
    EXPECT_EQ(ask.GetInt32(1), kLockTimeoutSeconds);
    EXPECT_EQ(ask.GetInt32(2), 0);
}

// Rolls the transaction back, if it is still open, on every way out of a test.
class RollbackOnExit {
public:
    RollbackOnExit(VIBDatabase& db, VIBTransaction& transaction) : db_(db), transaction_(transaction) {}
    ~RollbackOnExit() {
        try {
            if (transaction_.IsActive()) db_.Rollback(transaction_);
        } catch (const VException&) {
        }
    }
    RollbackOnExit(const RollbackOnExit&) = delete;
    RollbackOnExit& operator=(const RollbackOnExit&) = delete;

private:
    VIBDatabase& db_;
    VIBTransaction& transaction_;
};

// The second program's change of a row the first holds fails once the lock
// timeout has passed, and not much later, with a Russian text; its
// transaction goes on, and once the first lets the row go the same change
// goes through.
TEST_F(RowLocks, AHeldRowFailsWithinTheTimeoutInRussianAndCanBeTriedAgain) {
    const std::string path = MakeDatabase("locks.fdb");
    auto first = Attach(path), second = Attach(path);
    VIBTransaction holds = first->StartTransaction();
    const RollbackOnExit letGo(*first, holds);
    ASSERT_EQ(TryRun(*first, holds, "update road set name = 'first' where id = 88"), L"no error");

    VIBTransaction waits = second->StartTransaction();
    const RollbackOnExit endWaiting(*second, waits);
    const char* change = "update road set name = 'second' where id = 88";
    using Clock = std::chrono::steady_clock;
    Clock::duration waited{};
    auto update = std::async(std::launch::async, [&] {
        const Clock::time_point start = Clock::now();
        std::wstring text = TryRun(*second, waits, change);
        waited = Clock::now() - start;
        return text;
    });
    // The server ends the wait after its lock timeout
    // (TransactionsAreSnapshotsWithABoundedLockWait); a wait minutes longer
    // means it never will. The holder then lets the row go so that the
    // change, and the test, end.
    const bool ended = update.wait_for(std::chrono::seconds(kLockTimeoutSeconds) +
                                       testing_support::EventWaitBound()) == std::future_status::ready;
    if (!ended) first->Rollback(holds);
    ASSERT_TRUE(ended) << "the change still waited minutes after the lock timeout";
    EXPECT_EQ(update.get(), LOCK_CONFLICT_TEXT);
    // The server counts its timeout in whole seconds of its clock: the wait
    // ends when that clock has ticked the timeout's number of times, up to a
    // second before that much time has passed.
    EXPECT_GE(waited, std::chrono::seconds(kLockTimeoutSeconds - 1))
        << "the change failed before the lock timeout had passed";
    EXPECT_TRUE(waits.IsActive());

    first->Rollback(holds);
    EXPECT_EQ(TryRun(*second, waits, change), L"no error");
    second->Commit(waits);
    EXPECT_EQ(AskNumber(*first, "select count(*) from road where id = 88 and name = 'second'"), 1);
}

// The server answers a row held and a row committed after the snapshot
// began with the same codes; whether the holder is still open tells them
// apart. A snapshot that began before the commit never changes the row,
// however often it tries; one begun after it does.
TEST_F(RowLocks, ARowCommittedAfterTheSnapshotIsToldApartFromAHeldOne) {
    const std::string path = MakeDatabase("changed.fdb");
    auto first = Attach(path), second = Attach(path);
    const char* change = "update road set name = 'second' where id = 88";

    VIBTransaction holds = first->StartTransaction();
    ASSERT_EQ(TryRun(*first, holds, "update road set name = 'first' where id = 88"), L"no error");
    VIBTransaction waits = second->StartTransaction();
    EXPECT_EQ(TryRun(*second, waits, change, Conflict), L"held");
    first->Commit(holds);
    EXPECT_EQ(TryRun(*second, waits, change, Conflict), L"changed");
    EXPECT_EQ(TryRun(*second, waits, change, Conflict), L"changed") << "the snapshot stays before the commit";
    ASSERT_TRUE(waits.IsActive());
    second->Rollback(waits);

    // The holder commits while the change waits for the row, or before it
    // starts: the same answer either way.
    holds = first->StartTransaction();
    ASSERT_EQ(TryRun(*first, holds, "update road set name = 'again' where id = 88"), L"no error");
    waits = second->StartTransaction();
    auto update = std::async(std::launch::async, [&] { return TryRun(*second, waits, change, Conflict); });
    first->Commit(holds);
    EXPECT_EQ(update.get(), L"changed");
    second->Rollback(waits);

    waits = second->StartTransaction();
    EXPECT_EQ(TryRun(*second, waits, change, Conflict), L"no error");
    second->Commit(waits);
    EXPECT_EQ(AskNumber(*first, "select count(*) from road where id = 88 and name = 'second'"), 1);
}

class Switching : public ServerRows {};

// A commit the server refuses leaves the connection up with its transaction
// and its lock; opening another database detaches from the first all the
// same: no attachment of the program stays there, the row is free, and the
// transaction object says it is no longer active.
TEST_F(Switching, OpeningAfterAFailedCommitLeavesNoAttachmentBehind) {
    const std::string firstPath = MakeDatabase("first.fdb"), secondPath = MakeDatabase("second.fdb");
    {
        auto owner = Attach(firstPath);
        VIBTransaction t = owner->StartTransaction();
        owner->ExecuteImmediate(t, "create exception refused_commit 'commit refused'");
        t.Commit();
        t = owner->StartTransaction();
        owner->ExecuteImmediate(t, "create trigger refuse_commit on transaction commit as begin "
                                   "if (rdb$get_context('USER_TRANSACTION', 'REFUSE') = '1') then "
                                   "exception refused_commit; end");
        t.Commit();
    }
    const char* others = "select count(*) from mon$attachments where mon$system_flag = 0 "
                         "and mon$attachment_id <> current_connection";
    auto monitor = Attach(firstPath);
    ASSERT_EQ(AskNumber(*monitor, others), 0);

    auto db = Attach(firstPath);
    VIBTransaction t = db->StartTransaction();
    ASSERT_EQ(TryRun(*db, t, "update road set name = 'kept' where id = 88"), L"no error");
    ASSERT_EQ(TryRun(*db, t,
                     "execute block as declare x integer; begin "
                     "x = rdb$set_context('USER_TRANSACTION', 'REFUSE', '1'); end"),
              L"no error");
    EXPECT_THROW(db->Commit(t), std::runtime_error);
    ASSERT_TRUE(t.IsActive());
    EXPECT_EQ(AskNumber(*monitor, others), 1);

    db->Open("localhost", secondPath.c_str(), "SYSDBA", "pondwhirl", true);
    EXPECT_TRUE(db->IsConnected());
    EXPECT_EQ(db->GetDatabasePath(), secondPath);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(db->GetOpenTransactionCount(), 0u);
    EXPECT_EQ(AskNumber(*monitor, others), 0);
    EXPECT_EQ(AskNumber(*monitor, "select count(*) from road where name = 'old'"), 1);
    VIBTransaction change = monitor->StartTransaction();
    EXPECT_EQ(TryRun(*monitor, change, "update road set name = 'free' where id = 88"), L"no error");
    change.Commit();
    EXPECT_EQ(AskNumber(*db, "select count(*) from road where name = 'old'"), 1) << "the second database";
}

// A transaction whose connection ended says it is not active.
TEST_F(Switching, ATransactionOfAnEndedConnectionIsNotActive) {
    auto db = Attach(MakeDatabase("ended.fdb"));
    VIBTransaction t = db->StartTransaction();
    ASSERT_TRUE(t.IsActive());
    db->Disconnect();
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(db->GetOpenTransactionCount(), 0u);
}

}  // namespace
