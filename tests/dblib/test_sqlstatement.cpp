// Any statement with bound markers and typed reads, and the scoped transaction.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "common/dbfixture.h"
#include "common/dbsupport.h"
#include "dblib/connection/datahandler.h"
#include "dblib/connection/transactionguard.h"
#include "dblib/statements/boundsql.h"
#include "dblib/statements/sqlstatement.h"
#include "dblib/text/dbtext.h"

namespace {

// Runs prepared statements with ? markers against the table typed and checks what is stored, read
// back, refused, logged and committed. Most tests work in the fixture's transaction t_: a
// statement is prepared once, given its values, executed and fetched, then given new values and
// executed again. Tests of commit and rollback open transactions of their own and look at the
// outcome through CountCommitted. The closing test stands apart from the fixture and repeats one
// failure on two databases it makes itself, embedded and through localhost.
class SqlStatements : public dbtest::SharedDatabaseTransaction {
protected:
    // This static method hides the base's, and GoogleTest calls just the one it finds here, so the
    // base's set-up has to be called explicitly, before the table and the procedure are made.
    static void SetUpTestSuite() {
        SharedDatabase::SetUpTestSuite();
        // The tests lean on these sizes: n2 and n4 round to 2 and 4 decimals, v refuses a 41st
        // character, c pads to 5, and the primary key refuses both NULL and a repeated id.
        Run("create table typed (id integer not null primary key, s smallint, i integer, b bigint, "
            "n2 numeric(9,2), n4 numeric(18,4), d double precision, f float, v varchar(40), c char(5), "
            "on_day date, stamp timestamp, raw blob sub_type 0, note blob sub_type text)");
        Run("create procedure twice (x integer) returns (y integer, z varchar(10)) as "
            "begin y = 2 * x; z = 'x' || x; suspend; end");
    }
    // How many rows the key has, seen by a new transaction.
    static int CountCommitted(int id) {
        // A transaction of its own sees none of the uncommitted work of others, so the count
        // proves a commit. It is declared before the statement, which is therefore destroyed
        // first, and it ends without a commit since it has only read.
        VIBTransaction t = Db().StartTransaction();
        VIBSqlStatement count(Shared(), t, "select count(*) from typed where id = ?");
        count.SetAll(id);
        count.Execute();
        EXPECT_TRUE(count.Fetch());
        return count.GetInt32(0);
    }
};

TEST_F(SqlStatements, EveryTypeGoesInThroughMarkersAndReadsBackTyped) {
    VIBSqlStatement insert(Shared(), t_,
                           "insert into typed (id, s, i, b, n2, n4, d, f, v, c, on_day, stamp, raw, note) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    ASSERT_EQ(insert.GetParamCount(), 14u);
    // std::tm counts years from 1900 and months from 0, so 11 is December: the day is 2026-12-14,
    // and the stamp below is 07:05:09 on that day.
    std::tm day{};
    day.tm_year = 2026 - 1900;
    day.tm_mon = 11;
    day.tm_mday = 14;
    std::tm stamp = day;
    stamp.tm_hour = 7;
    stamp.tm_min = 5;
    stamp.tm_sec = 9;
    // The length is given because the text begins with a zero byte, at which a plain C string
    // would end: 3 bytes and the 5 of "bytes" make 8. The literal is split because the b would
    // otherwise be read as one more hex digit of \xff.
    const std::string raw("\0\x01\xff" "bytes", 8);
    // SetAll wants a value for each marker, so the three empty texts hold the places of markers
    // 10, 11 and 12 until the typed setters below replace them.
    insert.SetAll(1, -7, 2000000000, std::int64_t(9000000000123), 0.125, -12.34567, 2.5, 0.25,
                  std::wstring(L"Путь № 1 'главный'"), std::string("ab"), std::wstring(L""), std::wstring(L""),
                  std::wstring(L""), std::wstring(L"Примечание"));
    insert.SetDate(10, day);
    insert.SetTimestamp(11, stamp);
    insert.SetBlob(12, VIBBlob::FromBytes(raw));
    insert.Execute();
    EXPECT_FALSE(insert.Fetch()) << "an insert gives no row";

    // The second row: every nullable column NULL, the same statement.
    for (size_t marker = 1; marker < insert.GetParamCount(); ++marker) insert.SetNull(marker);
    // The loop above starts at marker 1 because id may not be NULL. Marker 0 still holds the first
    // row's key, so it needs a new one before the second run.
    insert.SetInt32(0, 2);
    insert.Execute();

    VIBSqlStatement select(Shared(), t_,
                           "select s, i, b, n2, n4, d, f, v, c, on_day, stamp, raw, note from typed where id = ?");
    select.SetAll(1);
    select.Execute();
    ASSERT_TRUE(select.Fetch());
    EXPECT_EQ(select.GetColumnCount(), 13u);
    // Firebird stores an unquoted name in capitals, so the column written as v comes back as V.
    EXPECT_EQ(select.GetColumnName(7), "V");
    EXPECT_EQ(select.GetInt32(0), -7);
    EXPECT_EQ(select.GetInt32(1), 2000000000);
    EXPECT_EQ(select.GetInt64(2), 9000000000123);
    // 0.125 is exact in binary, so it is a true tie: 12.5 hundredths become 13, read as 0.13. In
    // the next column -12.34567 is -123456.7 ten-thousandths, which become -123457, read as
    // -12.3457.
    EXPECT_DOUBLE_EQ(select.GetDouble(3), 0.13) << "half away from zero at the column's scale";
    EXPECT_DOUBLE_EQ(select.GetDouble(4), -12.3457);
    EXPECT_DOUBLE_EQ(select.GetDouble(5), 2.5);
    EXPECT_DOUBLE_EQ(select.GetDouble(6), 0.25);
    EXPECT_EQ(select.GetWText(7), L"Путь № 1 'главный'");
    EXPECT_EQ(select.GetText(8), "ab") << "a CHAR value without its padding";
    const std::tm readDay = select.GetTm(9);
    EXPECT_EQ(readDay.tm_year, day.tm_year);
    EXPECT_EQ(readDay.tm_mon, day.tm_mon);
    EXPECT_EQ(readDay.tm_mday, day.tm_mday);
    const std::tm readStamp = select.GetTm(10);
    EXPECT_EQ(readStamp.tm_hour, 7);
    EXPECT_EQ(readStamp.tm_sec, 9);
    EXPECT_EQ(select.GetBlob(11).ToBytes(), raw);
    EXPECT_EQ(select.GetWText(12), L"Примечание");
    for (size_t column = 0; column < select.GetColumnCount(); ++column)
        EXPECT_FALSE(select.IsNull(column)) << column;
    EXPECT_FALSE(select.Fetch());

    // The same prepared select, run again for the row of NULLs.
    select.SetAll(2);
    select.Execute();
    ASSERT_TRUE(select.Fetch());
    for (size_t column = 0; column < select.GetColumnCount(); ++column)
        EXPECT_TRUE(select.IsNull(column)) << column;
    // A NULL read through a typed getter gives zero or an empty text instead of failing, so a
    // caller that must tell NULL from 0 has to ask IsNull.
    EXPECT_EQ(select.GetInt32(1), 0);
    EXPECT_EQ(select.GetText(7), "");
    EXPECT_DOUBLE_EQ(select.GetDouble(3), 0.0);
}

TEST_F(SqlStatements, ATextFromOutsideIsDataNeverPartOfTheStatement) {
    VIBSqlStatement insert(Shared(), t_, L"insert into typed (id, v) values (?, ?)");
    // Each of these would change the statement if it were pasted into it: a lone quote ends the
    // literal, the second would add a delete, the third a condition true for each row, and "?"
    // another marker.
    const std::vector<std::wstring> hostile{L"O'Brien", L"x'); delete from typed; --", L"' or 1=1 --",
                                            L"?", L"Станция «Южная»"};
    for (size_t i = 0; i < hostile.size(); ++i) {
        insert.SetAll(int(100 + i), hostile[i]);
        insert.Execute();
    }
    VIBSqlStatement find(Shared(), t_, L"select id from typed where v = ?");
    for (size_t i = 0; i < hostile.size(); ++i) {
        find.SetAll(hostile[i]);
        find.Execute();
        ASSERT_TRUE(find.Fetch()) << i;
        EXPECT_EQ(find.GetInt32(0), int(100 + i));
        EXPECT_FALSE(find.Fetch()) << "only the row of that very text";
    }
    VIBDataHandlerParameter rows;
    // ExecuteInto runs the statement and hands its rows to the handler, with no Fetch by the
    // caller. The count takes in each row from id 100 up that t_ can see, so no other such row may
    // be there: five texts, a count of 5.
    VIBSqlStatement all(Shared(), t_, "select count(*) from typed where id >= ?");
    all.SetAll(100);
    all.ExecuteInto(rows);
    ASSERT_EQ(rows.GetRowCount(), 1u);
    EXPECT_EQ(rows.GetValue(0, 0).AsInt64(), std::int64_t(hostile.size())) << "no text ran as SQL";
}

// The pieces of a bound text bind from the marker they are given; a text
// already in the database's encoding is stored byte for byte.
TEST_F(SqlStatements, ABoundTextBindsItsValuesAfterTheMarkersBeforeIt) {
    const std::string encoded("\xCE'\xC1");  // "О'Б" in Windows-1251
    // Adding pieces joins their texts and keeps their values in the same order, giving ", ?, ?, ?,
    // ?, ?)", which completes the "values (?" below. The order must match the columns v, c, b, d,
    // n2; the default VSqlValue is stored as NULL.
    const VBoundSql values = VBoundSql(", ?", {encoded}) + VBoundSql(", ?", {std::wstring(L"Ёж")}) +
                             VBoundSql(", ?", {std::int64_t(9000000000123)}) + VBoundSql(", ?", {0.125}) +
                             VBoundSql(", ?)", {VSqlValue()});
    VIBSqlStatement insert(Shared(), t_, L"insert into typed (id, v, c, b, d, n2) values (?" + values.text);
    insert.SetInt32(0, 300);
    // Marker 0, the id, lies outside the bound text and is set by hand. The five values take
    // markers 1 to 5, so Bind returns 6, where a following piece would start.
    EXPECT_EQ(values.Bind(insert, 1), 6u) << "the marker after the last value";
    insert.Execute();

    VIBSqlStatement select(Shared(), t_, "select v, c, b, d, n2 from typed where id = 300");
    select.Execute();
    ASSERT_TRUE(select.Fetch());
    // GetText returns the bytes in the database's encoding, while GetWText decodes them, so the
    // same column is checked once in each form.
    EXPECT_EQ(select.GetText(0), encoded);
    EXPECT_EQ(select.GetWText(0), L"О'Б");
    EXPECT_EQ(select.GetWText(1), L"Ёж");
    EXPECT_EQ(select.GetInt64(2), std::int64_t(9000000000123));
    EXPECT_DOUBLE_EQ(select.GetDouble(3), 0.125);
    EXPECT_TRUE(select.IsNull(4));
}

// Ё and Й written with combining marks are stored as the letters; a stress
// accent is left out, not stored as "?" beside its letter.
TEST_F(SqlStatements, LettersWrittenWithCombiningMarksArriveComposed) {
    VIBSqlStatement insert(Shared(), t_, L"insert into typed (id, v) values (?, ?)");
    insert.SetAll(400, std::wstring(L"Е\u0308лкино"));
    insert.Execute();
    // Both cases in one value: the breve joins И into Й, while the stress on the last а has no
    // single letter to join into and is dropped.
    insert.SetAll(401, std::wstring(L"И\u0306ошкар-Ола\u0301"));
    insert.Execute();
    VIBSqlStatement find(Shared(), t_, L"select v from typed where id = ?");
    const std::pair<int, std::wstring> stored[] = {{400, L"Ёлкино"}, {401, L"Йошкар-Ола"}};
    for (const auto& [id, text] : stored) {
        find.SetAll(id);
        find.Execute();
        ASSERT_TRUE(find.Fetch());
        EXPECT_EQ(find.GetWText(0), text);
    }
}

TEST_F(SqlStatements, ATextReadsAsTheMarkersTypeAsALiteralWould) {
    // The id 300 also serves the bound text test above. Both inserts can succeed because neither
    // test commits t_; a commit in one would make the other fail on the primary key.
    Db().ExecuteSQL(t_, "insert into typed (id, i, n2, on_day) values (300, 42, 1.50, '2026-12-14')");
    VIBSqlStatement find(Shared(), t_, "select id from typed where i = ? and n2 = ? and on_day = ?");
    // Each text is converted to the type of what its marker is compared with: "1.5" equals the
    // stored 1.50, and the day-first date finds the row written with a year-first one.
    find.SetAll(std::string("42"), std::string("1.5"), std::string("14.12.2026"));
    find.Execute();
    ASSERT_TRUE(find.Fetch());
    EXPECT_EQ(find.GetInt32(0), 300);

    // A text that is no number fails as the quoted literal did, and the
    // statement goes on serving.
    find.SetText(0, std::string("сорок два"));
    EXPECT_THROW(find.Execute(), VException);
    // All three markers are set anew after the failed run, this time with numbers and a year-first
    // date, to show that the failure left the prepared statement usable.
    find.SetAll(42, 1.5, std::string("2026-12-14"));
    find.Execute();
    EXPECT_TRUE(find.Fetch());
}

TEST_F(SqlStatements, AProcedureAndAReturningListGiveTheirRowOnce) {
    // Executing the procedure yields one row, handed out by the first Fetch; the second returns
    // false. For x = 3 the row is 6 and "x3", and the same statement then runs for 21.
    VIBSqlStatement call(Shared(), t_, "execute procedure twice ?");
    for (int x : {3, 21}) {
        call.SetAll(x);
        call.Execute();
        ASSERT_TRUE(call.Fetch());
        EXPECT_EQ(call.GetInt32(0), 2 * x);
        EXPECT_EQ(call.GetText(1), "x" + std::to_string(x));
        EXPECT_FALSE(call.Fetch());
    }
    VIBSqlStatement insert(Shared(), t_, "insert into typed (id, i) values (?, ?) returning id * 10, i");
    insert.SetAll(400, 5);
    insert.Execute();
    ASSERT_TRUE(insert.Fetch());
    EXPECT_EQ(insert.GetInt64(0), 4000);
    EXPECT_EQ(insert.GetInt32(1), 5);
}

TEST_F(SqlStatements, MisuseIsRefusedWithAReason) {
    try {
        // The statement is prepared in the constructor, so a bad column name fails here, before a
        // value is set. The description carries both the server's words, with the name in
        // capitals, and the text as it was written.
        VIBSqlStatement bad(Shared(), t_, "select no_such_column from typed where id = ?");
        FAIL() << "prepared a statement the server refuses";
    } catch (const VException& e) {
        EXPECT_EQ(e.GetMessage(), L"Не удалось подготовить запрос.");
        EXPECT_NE(e.GetDescription().find(L"NO_SUCH_COLUMN"), std::wstring::npos) << e.GetDescription();
        EXPECT_NE(e.GetDescription().find(L"select no_such_column from typed"), std::wstring::npos);
    }
    VIBSqlStatement select(Shared(), t_, "select i from typed where id = ? and v = ?");
    EXPECT_THROW(select.SetAll(1), VException) << "one value for two markers";
    // Markers count from 0, so the two here are 0 and 1. A wrong index gives std::out_of_range,
    // whereas a wrong number of values gives VException.
    EXPECT_THROW(select.SetInt32(2, 1), std::out_of_range);
    select.SetAll(1, std::string("x"));
    select.Execute();
    EXPECT_THROW(select.GetInt32(0), VException) << "no row fetched yet";
    EXPECT_FALSE(select.Fetch());
    EXPECT_THROW(select.IsNull(1), std::out_of_range);
    // This length is refused as the value is set. The 41 characters below are one too many for v,
    // and that try block covers both the setting and the run.
    EXPECT_THROW(select.SetText(0, std::string(40000, 'x')), VException);
    try {
        select.SetAll(1, std::string(41, 'x'));
        select.Execute();
        FAIL() << "a text longer than the column it is compared with";
    } catch (const VException& e) {
        EXPECT_EQ(e.GetMessage(), L"Значение длиннее поля базы данных.");
        // The message counts markers from 1 and shows the first 40 characters of the value
        // followed by an ellipsis; GetMarker counts from 0, so "параметр 2" is marker 1.
        EXPECT_EQ(e.GetDescription(), L"Поле «параметр 2»: значение «" + std::wstring(40, L'x') +
                                          L"…» длиннее допустимого: 41 знаков при допустимых 40")
            << e.GetDescription();
        const auto* tooLong = dynamic_cast<const VTooLongValue*>(&e);
        ASSERT_NE(tooLong, nullptr);
        EXPECT_EQ(tooLong->GetMarker(), 1u) << "the marker, for a caller that names the field";
    }
    // A transaction object that was not started from a database has nothing to run in, and the
    // constructor already refuses it.
    VIBTransaction closed;
    try {
        VIBSqlStatement none(Shared(), closed, "select 1 from rdb$database");
        FAIL() << "prepared without a transaction";
    } catch (const VException& e) {
        EXPECT_EQ(e.GetMessage(), L"Нет активной транзакции.");
    }
    // The statement still takes values after the refused run. Describe needs no execution: it
    // appends the current values to the text, with texts in quotes.
    select.SetAll(1, std::string("x"));
    EXPECT_EQ(select.Describe(), L"select i from typed where id = ? and v = ? [1, 'x']");
}

TEST_F(SqlStatements, ARepeatedStatementIsTracedOnceNotALineARow) {
    testing_support::LogCapture log;
    const std::wstring text = L"select count(*) from typed where id > ?";
    VIBSqlStatement count(Shared(), t_, text);
    for (int id = 0; id < 3; ++id) {
        count.SetAll(id);
        count.Execute();
        ASSERT_TRUE(count.Fetch());
    }
    size_t traced = 0, timed = 0;
    for (const std::wstring& line : log.Lines(100)) {
        // Each comparison adds 0 or 1. A rfind from position 0 tests the beginning of the line:
        // the first sum counts lines that open with the statement's text, the second those that
        // open with a bracket and hold a time in seconds.
        traced += line.rfind(text + L" [0x", 0) == 0;
        timed += line.rfind(L"[", 0) == 0 && line.find(L"sec.]") != std::wstring::npos;
    }
    EXPECT_EQ(traced, 1u) << "the text once, not a line a row";
    EXPECT_EQ(timed, 1u);
}

TEST_F(SqlStatements, AGuardKeepsOnlyWhatWasCommitted) {
    testing_support::LogCapture log;
    // The statement lives inside the lambda, so it is gone before the transaction it ran in is
    // committed or rolled back.
    auto insertRow = [](VIBTransaction& t, int id) {
        VIBSqlStatement insert(Shared(), t, "insert into typed (id) values (?)");
        insert.SetAll(id);
        insert.Execute();
    };
    EXPECT_THROW(
        {
            VIBTransaction t = Db().StartTransaction();
            insertRow(t, 501);
            throw std::runtime_error("work failed");
        },
        std::runtime_error);
    {
        // The block ends normally with neither Commit nor Rollback, so the transaction's
        // destructor has to undo row 502.
        VIBTransaction t = Db().StartTransaction();
        insertRow(t, 502);
    }
    {
        // CommitRetaining makes 503 permanent and leaves the same transaction open, so 504 can
        // follow in it and needs the Commit of its own.
        VIBTransaction t = Db().StartTransaction();
        insertRow(t, 503);
        t.CommitRetaining();
        insertRow(t, 504);
        t.Commit();
    }
    // The second 505 breaks the primary key. The exception leaves the lambda, the whole
    // transaction is undone, the first 505 with it, and the caller still receives the exception. A
    // normal return, as for 506 below, commits.
    EXPECT_THROW(RunInOwnTransaction(Db(), [&](VIBTransaction& t) {
                     insertRow(t, 505);
                     insertRow(t, 505);
                 }),
                 VException)
        << "a duplicate key ends the work";
    RunInOwnTransaction(Db(), [&](VIBTransaction& t) { insertRow(t, 506); });

    EXPECT_EQ(CountCommitted(501), 0) << "left through an exception";
    EXPECT_EQ(CountCommitted(502), 0) << "left without a commit";
    EXPECT_EQ(CountCommitted(503), 1);
    EXPECT_EQ(CountCommitted(504), 1);
    EXPECT_EQ(CountCommitted(505), 0);
    EXPECT_EQ(CountCommitted(506), 1);
    const std::vector<std::wstring> lines = log.Lines();
    auto count = [&](const std::wstring& text) { return std::count(lines.begin(), lines.end(), text); };
    // The two are the transactions of 501 and 505, left through an exception. The single one in
    // the next check is 502: the transactions of CountCommitted also end without a commit before
    // the log is read, but they changed nothing and leave no such line.
    EXPECT_EQ(count(L"Транзакция отменена: работа прервана ошибкой, её изменения не сохранены."), 2);
    EXPECT_EQ(count(L"Транзакция отменена: работа не подтверждена, её изменения не сохранены."), 1);
    EXPECT_EQ(Db().GetOpenTransactionCount(), 1u) << "only the test's own transaction is open";
}

// A prepared COMMIT ends its transaction as Commit does; run again, it says
// that there is no transaction rather than reaching the server. A SELECT
// leaves the changed flag, a retaining COMMIT clears it and keeps the
// transaction open.
TEST_F(SqlStatements, AStatementsKindDecidesWhatBecomesOfItsTransaction) {
    VIBTransaction t = Db().StartTransaction();
    // The number already includes t, so a commit that really ends it must leave one fewer.
    const size_t open = Db().GetOpenTransactionCount();
    VIBSqlStatement insert(Shared(), t, "insert into typed (id) values (?)");
    VIBSqlStatement select(Shared(), t, "select count(*) from typed where id between 600 and 699");
    VIBSqlStatement retain(Shared(), t, "commit retain");
    VIBSqlStatement commit(Shared(), t, "commit");
    insert.SetAll(601);
    insert.Execute();
    EXPECT_TRUE(t.changed);
    retain.Execute();
    EXPECT_FALSE(t.changed);
    EXPECT_TRUE(t.IsActive());
    select.Execute();
    EXPECT_FALSE(t.changed) << "a SELECT changes nothing";
    insert.SetAll(602);
    insert.Execute();
    EXPECT_TRUE(t.changed);
    commit.Execute();
    EXPECT_EQ(t.GetHandle(), 0u);
    EXPECT_FALSE(t.changed);
    EXPECT_EQ(Db().GetOpenTransactionCount(), open - 1);
    // These statements still refer to the transaction that the prepared commit ended. Each is
    // refused before it runs, with its own text as the description.
    for (VIBSqlStatement* again : {&commit, &insert, &select}) {
        try {
            again->Execute();
            ADD_FAILURE() << again->GetQuery();
        } catch (const VException& e) {
            EXPECT_EQ(e.GetMessage(), L"Нет активной транзакции.");
            EXPECT_EQ(e.GetDescription(), DbTextToWString(again->GetQuery()));
        }
    }
    EXPECT_EQ(CountCommitted(601), 1);
    EXPECT_EQ(CountCommitted(602), 1);
}

// A text longer than the column it is compared with is told in Russian,
// naming its marker, as much through the local server (which refuses it at
// the first fetch) as through the embedded engine (at the run); the
// statement runs again with a text that fits.
TEST(ServerSqlStatements, ATextTooLongForItsColumnIsToldWhereverTheServerRefusesIt) {
    dbtest::ServerFolder folder;
    // An empty name means the embedded engine and a bare path; otherwise the server's name and a
    // colon go before the path. The name is also part of the file's name, so the two passes use
    // different databases.
    for (const std::string server : {"", "localhost"}) {
        SCOPED_TRACE(server.empty() ? "embedded" : server);
        const std::string path = folder.File("длинные" + server + ".fdb");
        dbtest::CreateEmptyDatabase(server.empty() ? path : server + ":" + path);
        const std::shared_ptr<VIBDatabase> db = dbtest::AttachDatabase(server, path);
        VIBTransaction t = db->StartTransaction();
        db->ExecuteImmediate(t, "create table coded (id integer, code varchar(20))");
        // Firebird makes a new table usable to other statements once its creation is committed,
        // hence a second transaction for the insert and the select.
        db->Commit(t);
        t = db->StartTransaction();
        db->ExecuteImmediate(t, "insert into coded values (1, '17101')");
        VIBSqlStatement find(db, t, "select id from coded where id > ? and code = ?");
        for (const bool into : {false, true}) {
            SCOPED_TRACE(into ? "every row to a handler" : "row by row");
            try {
                find.SetAll(0, std::string(21, '7'));
                if (into) {
                    VIBDataHandlerParameter rows;
                    find.ExecuteInto(rows);
                } else {
                    find.Execute();
                    // The refusal may come from Execute or from this Fetch, depending on the
                    // server, so both have to be inside the try block.
                    find.Fetch();
                }
                ADD_FAILURE() << "a text longer than the column it is compared with";
            } catch (const VTooLongValue& e) {
                EXPECT_EQ(e.GetMessage(), L"Значение длиннее поля базы данных.");
                // The handler for VTooLongValue has to stand before the one for its base
                // VException, which would otherwise take it. With 21 characters the value is
                // quoted whole, unlike the 41 of the test above.
                EXPECT_EQ(e.GetDescription(), L"Поле «параметр 2»: значение «" + std::wstring(21, L'7') +
                                                  L"» длиннее допустимого: 21 знаков при допустимых 20");
                EXPECT_EQ(e.GetMarker(), 1u);
            } catch (const VException& e) {
                ADD_FAILURE() << "told in the server's words: " << WStringToString(e.GetText());
            }
            find.SetAll(0, std::string("17101"));
            find.Execute();
            ASSERT_TRUE(find.Fetch());
            EXPECT_EQ(find.GetInt32(0), 1);
            // Reading to the end finishes this run before the next pass gives the same statement a
            // new value.
            EXPECT_FALSE(find.Fetch());
        }
        db->Rollback(t);
        db->Disconnect();
    }
}

}  // namespace
