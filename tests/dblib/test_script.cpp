// SQL scripts: splitting at terminators, comments and literals, and running
// script files in a caller's transaction.
#include <gtest/gtest.h>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "common/test_support.h"
#include "common/dbfixture.h"
#include "dblib/connection/datahandler.h"
#include "dblib/scripts/script.h"

namespace {

using dbtest::LogCapture;

// Reduces the split result to the statement texts, so a table row can be compared with one vector.
// An exception from SplitScript passes through to the caller.
std::vector<std::wstring> Texts(const std::wstring& script) {
    std::vector<std::wstring> texts;
    for (const auto& s : SplitScript(script)) texts.push_back(s.text);
    return texts;
}

TEST(SplitScript, TerminatorsCommentsAndLiterals) {
    struct Case {
        std::wstring script;
        std::vector<std::wstring> statements;
    };
    // In the "set term ^^ ;" row the command itself ends at the old terminator. From then on ";"
    // is plain text and the procedure body stays whole up to "^^", while the line end after the
    // command stays at the front of the next statement. "offset term" must not be taken for that
    // command, nor "set term" inside a literal.
    const Case cases[] = {
        {L"insert into t values(1);\n", {L"insert into t values(1)"}},
        // Empty statements are skipped, as isql skips them.
        {L"select 1;;", {L"select 1"}},
        {L";\n  ;select 1;\t\n;-- note\n;/* c */;", {L"select 1"}},
        // The comment goes, its line end stays: the words never join.
        {L"a; -- note\nb;", {L"a", L" \nb"}},
        {L"select 1--x\nfrom r;", {L"select 1\nfrom r"}},
        {L"select 'a;b' from x;", {L"select 'a;b' from x"}},
        {L"select 'it''s; -- /* no' from x;", {L"select 'it''s; -- /* no' from x"}},
        {L"select \"a;b\" from x;", {L"select \"a;b\" from x"}},
        {L"select q'{a;'b}' from x;", {L"select q'{a;'b}' from x"}},
        {L"/* one; */ select 1 /* two */;", {L" select 1 "}},
        {L"select/*x*/1;", {L"select 1"}},
        {L"select 1 /* a;\n b */ from x;", {L"select 1  from x"}},
        {L"insert into t values('set term x');", {L"insert into t values('set term x')"}},
        {L"select 1 from offset term ;", {L"select 1 from offset term "}},
        {L"set term ^^ ;\ncreate procedure p as begin x; y; end^^\nset term ; ^^\nselect 1;",
         {L"\ncreate procedure p as begin x; y; end", L"\nselect 1"}},
        {L"SET\tTERM # ;a;b#", {L"a;b"}},
        {L"", {}},
        {L"  \n-- only a comment\n", {}},
    };
    // The script is printed on a mismatch, as the rows have no names.
    for (const auto& c : cases) EXPECT_EQ(Texts(c.script), c.statements) << c.script;
}

// One fault anywhere makes SplitScript throw, even when statements before it are sound, as in the
// rows that begin with "select 1;".
TEST(SplitScript, FaultyScriptsAreRefusedWhole) {
    struct Case {
        std::wstring script;
        std::wstring reason;
    };
    // In the second row the terminator is "^" by the time "select 2;" is read, so its semicolon
    // ends nothing. In the third nothing but blanks stands between "term" and ";", which leaves
    // the new terminator empty.
    const Case cases[] = {
        {L"select 1; select 2", L"нет терминатора \";\" после текста: select 2"},
        {L"set term ^ ;\nselect 1^\nselect 2;", L"нет терминатора \"^\" после текста: select 2;"},
        {L"select 1;\nset term  ;", L"пустой терминатор: \nset term  "},
        {L"select 'abc;", L"строка не закрыта: 'abc;"},
        {L"select 1; /* abc;", L"комментарий не закрыт: /* abc;"},
    };
    for (const auto& c : cases) {
        try {
            // The result is dropped, since only the exception counts; returning at all is the
            // failure.
            SplitScript(c.script);
            ADD_FAILURE() << c.script;
        } catch (const VException& e) {
            EXPECT_EQ(e.GetMessage(), L"Ошибка в сценарии SQL.");
            // The reason, then the trimmed place.
            const std::wstring reason = c.reason.substr(0, c.reason.find(L':'));
            // rfind with position 0 can match only at the very start, so this tests that the
            // description begins with the reason, for example "строка не закрыта".
            EXPECT_EQ(e.GetDescription().rfind(reason, 0), 0u) << e.GetDescription();
        }
    }
}

// The first word decides in any letter case and after leading blanks or line ends. "set generator"
// counts as structure, while "execute block", data statements and an empty text do not.
TEST(SplitScript, StructureStatementsAreMarked) {
    const std::pair<std::wstring, bool> cases[] = {
        {L"\n  create table t (i integer)", true}, {L"ALTER TABLE t ADD j INTEGER", true},
        {L"Recreate view v as select 1 from rdb$database", true}, {L"drop procedure p", true},
        {L"grant select on t to public", true}, {L"set generator g to 5", true},
        {L"insert into t values (1)", false}, {L"select * from t", false},
        {L"execute block as begin end", false}, {L"update t set i = 1", false},
        {L"", false},
    };
    for (const auto& [text, ddl] : cases) EXPECT_EQ(IsStructureStatement(text), ddl) << text;
}

class Scripts : public dbtest::SharedDatabase {
protected:
    // Reads in a transaction of its own, so it sees what is committed: a test has to commit its
    // work before it calls this. Values come back as text, row by row, and a query that may give
    // several rows needs an "order by" to compare reliably.
    std::vector<std::vector<std::wstring>> Rows(const char* sql) {
        VIBTransaction t = Db().StartTransaction();
        VIBDataHandlerParameter rows;
        Db().Query(t, sql, rows);
        Db().Commit(t);
        std::vector<std::vector<std::wstring>> result;
        for (size_t r = 0; r < rows.GetRowCount(); ++r) {
            result.emplace_back();
            // result.back() is the row added just above.
            for (size_t c = 0; c < rows.GetColumnCount(); ++c) result.back().push_back(rows.GetValue(r, c).AsString());
        }
        return result;
    }
};

// Tables, a procedure that uses them and data, all in one transaction.
TEST_F(Scripts, FixtureScriptRunsInOneTransaction) {
    VIBTransaction t = Db().StartTransaction();
    // The script creates tables and then uses them, which Firebird allows only after the creation
    // is committed, hence the commits after structure statements.
    Db().ExecuteScriptFile(t, (testing_support::DataFolder() + "/script/small.sql").c_str(), true,
                          VScriptCommits::AfterStructureStatements);
    // Those commits along the way must still leave the caller with an open transaction to end.
    EXPECT_TRUE(t.IsActive());
    Db().Commit(t);
    // The first name shows that a semicolon and two dashes inside a literal reach the table
    // unchanged.
    const std::vector<std::vector<std::wstring>> expected = {
        {L"1", L"first; -- not a comment"}, {L"2", L"set term x"}, {L"3", L"count 2"}};
    EXPECT_EQ(Rows("select id, name from script_item order by id"), expected);
}

TEST_F(Scripts, OnlyUtf8FilesRun) {
    Run("create table script_text (name varchar(20))");
    testing_support::TempFolder folder;
    // One statement with Cyrillic text is written in three encodings below, so the files differ in
    // their bytes and not in their SQL.
    const std::wstring script = L"insert into script_text values ('Путь');\r\n";
    const std::string cp1251 = folder.File("cp1251.sql"), bom = folder.File("bom.sql"), plain = folder.File("plain.sql");
    testing_support::WriteBytes(cp1251, WStringToCP1251(script));
    testing_support::WriteBytes(bom, "\xEF\xBB\xBF" + WStringToUTF8(script));
    testing_support::WriteBytes(plain, WStringToUTF8(script));

    VIBTransaction t = Db().StartTransaction();
    try {
        Db().ExecuteScriptFile(t, cp1251.c_str(), true);
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        // Compared as a prefix up to the source file name, so the line number that follows may
        // change freely.
        EXPECT_EQ(std::string(e.what()).rfind("Требуется файл SQL в UTF-8 (" + cp1251 + ") [script.cpp:", 0), 0u)
            << e.what();
    }
    // The encoding is refused before any statement runs, so the transaction has nothing to commit
    // and is used again below.
    EXPECT_FALSE(t.changed);
    const std::string missing = folder.File("missing.sql");
    // A folder is tried beside a missing file: it exists, but it must be refused with the same
    // message.
    for (const std::string& path : {missing, folder.Path()}) {
        try {
            Db().ExecuteScriptFile(t, path.c_str(), true);
            ADD_FAILURE() << path;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Не удалось открыть файл (" + path + ") [script.cpp:", 0), 0u)
                << e.what();
        }
    }
    Db().ExecuteScriptFile(t, bom.c_str(), true);
    Db().ExecuteScriptFile(t, plain.c_str(), true);
    Db().Commit(t);
    // Two equal rows, one from each accepted file. The byte order mark was left out of the first
    // statement, or its insert would not have run.
    const std::vector<std::vector<std::wstring>> expected = {{L"Путь"}, {L"Путь"}};
    EXPECT_EQ(Rows("select name from script_text"), expected);
}

TEST_F(Scripts, FailingStatementStopsOrIsLogged) {
    Run("create table script_flow (i integer not null)");
    // The middle statement breaks "not null", with a good one on either side, so the rows left
    // show how far the script went.
    const std::wstring script =
        L"insert into script_flow values (1);\ninsert into script_flow values (null);\ninsert into script_flow values (3);";
    {
        // The block ends the capture and the first transaction before the stopping run begins.
        LogCapture log;
        VIBTransaction t = Db().StartTransaction();
        // With false a failing statement is logged and the next one runs. One error line is
        // expected, and rows 1 and 3 remain.
        Db().ExecuteScript(t, script, false);
        Db().Commit(t);
        const auto errors = log.Lines(1);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(L"SCRIPT_FLOW"), std::wstring::npos) << errors[0];
    }
    EXPECT_EQ(Rows("select i from script_flow order by i"), (std::vector<std::vector<std::wstring>>{{L"1"}, {L"3"}}));

    // Clears the rows of the first run, so the last check sees what the second run left.
    Run("delete from script_flow");
    VIBTransaction t = Db().StartTransaction();
    try {
        // With true the failure reaches the caller and the third insert is not tried.
        Db().ExecuteScript(t, script, true);
        ADD_FAILURE();
    } catch (const VException& e) {
        EXPECT_EQ(e.GetMessage(), L"Не удалось выполнить запрос.");
    }
    // The statements before the failure ran in the caller's open transaction.
    ASSERT_TRUE(t.IsActive());
    // The caller decides about the work done before the failure; committing here keeps row 1.
    Db().Commit(t);
    EXPECT_EQ(Rows("select i from script_flow"), (std::vector<std::vector<std::wstring>>{{L"1"}}));
}

// The script's own COMMIT and ROLLBACK end its transaction; the runner goes
// on in a fresh one started into the caller's value, which the caller then
// commits or rolls back. The retaining forms keep the transaction.
TEST_F(Scripts, CommitAndRollbackStatementsEndTheTransactionAndTheScriptGoesOn) {
    Run("create table script_ends (i integer)");
    // Traced: 1 is committed, 2 rolled back, 3 committed, 4 committed retaining, 5 undone by the
    // retaining rollback. 6 is still pending at the end, so its fate depends on the caller.
    const std::wstring script =
        L"insert into script_ends values (1);\nCOMMIT;\n"
        L"insert into script_ends values (2);\nROLLBACK;\n"
        L"insert into script_ends values (3);\ncommit work;\n"
        L"insert into script_ends values (4);\nCOMMIT RETAIN;\n"
        L"insert into script_ends values (5);\nROLLBACK RETAIN;\n"
        L"insert into script_ends values (6);\n";
    // A second attachment to the shared file, so the transaction counts belong to this test and
    // the disconnect at the end does not touch the shared connection.
    auto db = dbtest::AttachDatabase("", folder_->File("shared.fdb"));
    for (const bool callerCommits : {true, false}) {
        Run("delete from script_ends");
        VIBTransaction t = db->StartTransaction();
        db->ExecuteScript(t, script, true);
        // One transaction is open, and it is the caller's.
        ASSERT_TRUE(t.IsActive());
        // The insert of 6 is the pending change.
        EXPECT_TRUE(t.changed);
        EXPECT_EQ(db->GetOpenTransactionCount(), 1u);
        // Asking the server about the transaction shows that the caller's value holds a live
        // handle and not that of one already ended.
        EXPECT_NO_THROW(db->GetTransactionInfo(t));
        if (callerCommits)
            db->Commit(t);
        else
            db->Rollback(t);
        EXPECT_EQ(db->GetOpenTransactionCount(), 0u);
        const std::vector<std::vector<std::wstring>> committed = {{L"1"}, {L"3"}, {L"4"}, {L"6"}};
        const std::vector<std::vector<std::wstring>> rolledBack = {{L"1"}, {L"3"}, {L"4"}};
        EXPECT_EQ(Rows("select i from script_ends order by i"), callerCommits ? committed : rolledBack);
    }
    // A script that ends with its COMMIT leaves an open transaction too.
    VIBTransaction t = db->StartTransaction();
    // The last statement ends the transaction, so the one handed back is fresh and has no changes
    // in it.
    db->ExecuteScript(t, L"insert into script_ends values (7);\ncommit;", true);
    ASSERT_TRUE(t.IsActive());
    EXPECT_FALSE(t.changed);
    db->Commit(t);
    EXPECT_EQ(db->GetOpenTransactionCount(), 0u);
    // Nothing is left behind a stale handle: the connection detaches.
    EXPECT_NO_THROW(db->Disconnect());
    EXPECT_FALSE(db->IsConnected());
}

TEST_F(Scripts, EmptyStatementsAreSkipped) {
    Run("create table script_empty (i integer)");
    VIBTransaction t = Db().StartTransaction();
    // Between the two inserts stand a doubled terminator, blanks alone and a comment alone. With
    // true any of them would stop the script if it were run and failed.
    Db().ExecuteScript(
        t, L"insert into script_empty values (1);;\n  ;\n-- nothing\n;insert into script_empty values (2);", true);
    Db().Commit(t);
    EXPECT_EQ(Rows("select i from script_empty order by i"), (std::vector<std::vector<std::wstring>>{{L"1"}, {L"2"}}));
}

// The runner commits after structure statements only when its caller asks:
// a user's script run in the window's transaction never commits the user's
// unsaved edits behind their back.
TEST_F(Scripts, CommitsAfterStructureStatementsOnlyWhenAsked) {
    Run("create table script_edits (i integer)");
    struct Case {
        VScriptCommits commits;
        bool kept;  // the edit and the table survive the caller's rollback
    };
    // The same steps run under both settings, and only the runner's commit decides what the
    // rollback can still undo.
    const Case cases[] = {{VScriptCommits::None, false}, {VScriptCommits::AfterStructureStatements, true}};
    for (const Case& c : cases) {
        Run("delete from script_edits");
        VIBTransaction t = Db().StartTransaction();
        // Plays the user's unsaved edit, made in the same transaction before the script.
        Db().ExecuteImmediate(t, "insert into script_edits values (1)");
        // With AfterStructureStatements the commit after "create table" takes the earlier edit
        // along, so the rollback below comes too late for both. With None it undoes both.
        Db().ExecuteScript(t, L"create table script_user_made (i integer);", true, c.commits);
        Db().Rollback(t);
        // One expected count serves both queries, because the edit and the table share their fate:
        // "1" when kept, "0" when not.
        const std::vector<std::vector<std::wstring>> count = {{c.kept ? L"1" : L"0"}};
        EXPECT_EQ(Rows("select count(*) from script_edits"), count);
        // Firebird stores unquoted names in upper case, so the name is looked up that way.
        EXPECT_EQ(Rows("select count(*) from rdb$relations where rdb$relation_name = 'SCRIPT_USER_MADE'"), count);
        // The table exists only in this case and is dropped to leave the shared database as it
        // was.
        if (c.kept) Run("drop table script_user_made");
    }
}

TEST_F(Scripts, FaultyScriptRunsNothing) {
    Run("create table script_none (i integer)");
    VIBTransaction t = Db().StartTransaction();
    // The second insert lacks its terminator. The script is split as a whole before anything runs,
    // so the sound first insert is not carried out either.
    EXPECT_THROW(Db().ExecuteScript(t, L"insert into script_none values (1);\ninsert into script_none values (2)", true),
                 VException);
    EXPECT_FALSE(t.changed);
    Db().Commit(t);
    // Checked after the commit, so the empty table is not due to a rollback.
    EXPECT_TRUE(Rows("select i from script_none").empty());
}

}  // namespace
