// Helper queries on the service tables: database facts, reminders across the
// structure versions, generic queries, coordinates and error texts.
#include <gtest/gtest.h>

#include <limits>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "common/test_support.h"
#include "common/dbfixture.h"
#include "dblib/statements/helperqueries.h"

namespace {

using dbtest::LogCapture;

// As the allowed number of days this is a limit no count can exceed, so a check is not due under
// it even where none was ever recorded.
const std::int32_t Never = std::numeric_limits<std::int32_t>::max();

// Tests run their statements through the inherited transaction t_ and read back through the
// connection or through t_. Those that depend on the version and backup rows delete them first, as
// rows may be left from an earlier step.
class HelperQueries : public dbtest::SharedDatabaseTransaction {
protected:
    static void SetUpTestSuite() {
        SharedDatabase::SetUpTestSuite();
        // The script gets a transaction of its own, committed here, because the tests work in
        // other transactions and those see only committed tables.
        VIBTransaction t = Db().StartTransaction();
        Db().ExecuteScriptFile(t, (testing_support::DataFolder() + "/service_tables.sql").c_str(), true,
                                VScriptCommits::AfterStructureStatements);
        Db().Commit(t);
    }
};

// A timestamp the given number of days before today's midnight, plus hours.
std::string DaysAgo(int days, int hours = 0) {
    // A negative count gives a future date: DaysAgo(-2) is midnight two days ahead, and DaysAgo(0,
    // 18) is 18:00 today. The space after the minus must stay, as "--" would start an SQL comment.
    return "dateadd(" + std::to_string(hours) + " hour to cast(current_date - " + std::to_string(days) +
           " as timestamp))";
}

// A version row made two days ago with the given dates (SQL expressions).
std::string Version(int version, const std::string& lastBackup, const std::string& lastCheck) {
    // The dates are pasted in unquoted, so pass null, a DaysAgo expression or a literal with its
    // own quotes. The fixed date_comp of two days ago is what the cases below count from when they
    // expect 2 days without a backup.
    return "insert into srv_version (version, date_comp, last_backup, last_check) values (" +
           std::to_string(version) + ", " + DaysAgo(2) + ", " + lastBackup + ", " + lastCheck + ")";
}

// Which column answers depends on the structure version: at 593 and 600 the backup date comes from
// last_backup, with reminders only at 600; at 700 it is the newest srv_backup row, or the oldest
// date_comp when there is none; a check date counts at 800 but not at 768.
TEST_F(HelperQueries, RemindersAcrossTheVersionThresholds) {
    struct Case {
        const char* name;
        // Statements run in order on emptied version and backup tables.
        std::vector<std::string> setup;
        std::int32_t version, daysBackup;
        bool backupDue;  // 7 days allowed
        // -1 means no usable check date. At 800 that makes the check due, at 768 and below it does
        // not.
        std::int32_t daysCheck;
        bool checkDue;  // 5 days allowed
    };
    // In the srv_backup cases last_backup is 30 days old and must be ignored. Hours are cut to
    // whole days: 25 hours count 1, and 193 hours are 8 * 24 + 1, so 8 days, which is over the
    // limit of 7. With two version rows the higher version answers, and its own last_check is
    // used: 9 days from the 800 row, not 1 from the 790 row.
    const Case cases[] = {
        {"593 reads last_backup but never reminds", {Version(593, DaysAgo(10), "null")}, 593, 10, false, -1, false},
        {"600, backup ten days ago", {Version(600, DaysAgo(10), "null")}, 600, 10, true, -1, false},
        {"600, backup three days ago", {Version(600, DaysAgo(3), "null")}, 600, 3, false, -1, false},
        {"600 without a recorded backup", {Version(600, "null", "null")}, 600, 0, false, -1, false},
        // The server rounds -0.75 days to -1.
        {"700 made this evening counts 0 days, never fewer",
         {"insert into srv_version (id, version, date_comp) values (1, 700, " + DaysAgo(0, 18) + ")"}, 700, 0, false,
         -1, false},
        {"700 with a backup stamped two days ahead counts 0 days",
         {Version(700, "null", "null"), "insert into srv_backup (id, time_backup) values (1, " + DaysAgo(-2) + ")"},
         700, 0, false, -1, false},
        {"700 without srv_backup counts from the oldest date_comp",
         {"insert into srv_version (id, version, date_comp) values (1, 650, " + DaysAgo(20) + ")",
          "insert into srv_version (id, version, date_comp) values (2, 700, " + DaysAgo(1) + ")"},
         700, 20, true, -1, false},
        // Whole days that have passed since the newest backup.
        {"700 with the newest of two backups five days ago",
         {Version(700, DaysAgo(30), "null"), "insert into srv_backup (id, time_backup) values (1, " + DaysAgo(40) + ")",
          "insert into srv_backup (id, time_backup) values (2, " + DaysAgo(5) + ")"},
         700, 5, false, -1, false},
        {"700 backed up half an hour ago counts 0 days",
         {Version(700, DaysAgo(30), "null"),
          "insert into srv_backup (id, time_backup) values (1, dateadd(-30 minute to current_timestamp))"},
         700, 0, false, -1, false},
        {"700 backed up 23 hours ago counts 0 days",
         {Version(700, DaysAgo(30), "null"),
          "insert into srv_backup (id, time_backup) values (1, dateadd(-23 hour to current_timestamp))"},
         700, 0, false, -1, false},
        {"700 backed up 25 hours ago counts 1 day",
         {Version(700, DaysAgo(30), "null"),
          "insert into srv_backup (id, time_backup) values (1, dateadd(-25 hour to current_timestamp))"},
         700, 1, false, -1, false},
        {"700 backed up eight days and an hour ago counts 8 days, due after 7",
         {Version(700, DaysAgo(30), "null"),
          "insert into srv_backup (id, time_backup) values (1, dateadd(-193 hour to current_timestamp))"},
         700, 8, true, -1, false},
        {"768 records no check", {Version(768, "null", DaysAgo(9))}, 768, 2, false, -1, false},
        {"800, check never recorded", {Version(800, "null", "null")}, 800, 2, false, -1, true},
        {"800, check on the 1970 placeholder", {Version(800, "null", "'01-01-1970'")}, 800, 2, false, -1, true},
        {"800, check three days ago", {Version(800, "null", DaysAgo(3))}, 800, 2, false, 3, false},
        {"800, check nine days ago on the newest version",
         {Version(790, "null", DaysAgo(1)), Version(800, "null", DaysAgo(9))}, 800, 2, false, 9, true},
    };
    for (const auto& c : cases) {
        // Rows left from the previous case would win as the higher version or the newer backup.
        Run("delete from srv_version");
        Run("delete from srv_backup");
        for (const auto& sql : c.setup) Run(sql);
        EXPECT_EQ(Db().GetDatabaseVersion(), c.version) << c.name;
        EXPECT_EQ(Db().GetDaysSinceBackup(), c.daysBackup) << c.name;
        EXPECT_EQ(Db().IsBackupDue(7), c.backupDue) << c.name;
        EXPECT_EQ(Db().GetDaysSinceCheck(), c.daysCheck) << c.name;
        EXPECT_EQ(Db().IsCheckDue(5), c.checkDue) << c.name;
        EXPECT_FALSE(Db().IsCheckDue(Never)) << c.name;
    }
    // A helper that left its own transaction open in one of the cases would raise this count.
    EXPECT_EQ(Db().GetOpenTransactionCount(), 1u);  // only the fixture's own
}

TEST_F(HelperQueries, FactsAndTheInformationText) {
    Run("delete from srv_version");
    Run("delete from srv_backup");
    // No backup row exists, so the information text counts the 4 days from this date_comp;
    // last_check is not given, so the text reports no information for it.
    Run("insert into srv_version (version, date_comp) values (1400, " + DaysAgo(4) + ")");
    Run("insert into srv_db_info values ('first')");
    Run("insert into srv_db_info values ('A1B2')");
    Run("insert into srv_local_folder values ('/data/rides')");
    // Two ids were inserted, and the later one is expected.
    EXPECT_EQ(GetDatabaseId(Db()), L"A1B2");
    EXPECT_EQ(GetLocalFolder(Db()), L"/data/rides");
    EXPECT_EQ(GetEkasuiVersion(Db()), L"");
    EXPECT_EQ(GetDatabaseCharset(Db()), L"UTF8");
    EXPECT_EQ(GetDatabaseInfoText(Db()),
              L"Путь к базе данных: " + StringToWString(Db().GetDatabasePath()) +
                  L"\nВерсия базы данных: 1400\nID базы данных: A1B2\nКодовая страница: UTF8\n"
                  L"Время с последнего резервного копирования: 4 дней(я)\nВремя с последней проверки: "
                  L"информация отсутствует\nПуть к файлам через БД: /data/rides\n");
    // Texts compare character by character: "2.3" beats "2.10" because 3 is greater than 1 in the
    // third place.
    Run("insert into srv_ekasui values ('2.3')");
    Run("insert into srv_ekasui values ('2.10')");
    EXPECT_EQ(GetEkasuiVersion(Db()), L"2.3");  // max of the texts
    // An empty version table gives 0, while a closed connection gives -1 and a missing table
    // throws.
    Run("delete from srv_version");
    EXPECT_EQ(Db().GetDatabaseVersion(), 0);
}

// The connection is never opened, so each helper must fall back to a fixed answer and not throw.
TEST(HelperQueriesClosed, ClosedConnectionAnswersWithoutQueries) {
    VIBDatabase db("", "/nowhere/x.fdb", "u", "p");
    EXPECT_EQ(db.GetDatabaseVersion(), -1);
    EXPECT_EQ(GetDatabaseCharset(db), L"нет соединения с базой");
    EXPECT_EQ(GetDatabaseId(db), L"");
    // Even a limit of 0 days reminds of nothing while the dates can't be read.
    EXPECT_FALSE(db.IsBackupDue(0));
    EXPECT_FALSE(db.IsCheckDue(0));
    EXPECT_EQ(GetDatabaseInfoText(db),
              L"Путь к базе данных: /nowhere/x.fdb\nВерсия базы данных: база данных недоступна\nID базы данных: \n"
              L"Кодовая страница: нет соединения с базой\nВремя с последнего резервного копирования: информация "
              L"отсутствует\nВремя с последней проверки: информация отсутствует\nПуть к файлам через БД: \n");
}

// A fact whose query fails leaves no transaction open behind it.
TEST(HelperQueriesFailure, OwnTransactionIsRolledBack) {
    // The new database has no service tables, so each fact's query fails. The folder is declared
    // before the connection and is therefore destroyed after it.
    dbtest::ServerFolder folder;
    dbtest::CreateEmptyDatabase(folder.File("bare.fdb"));
    auto db = dbtest::AttachDatabase("", folder.File("bare.fdb"));
    EXPECT_THROW(db->GetDatabaseVersion(), std::runtime_error);
    EXPECT_THROW(GetDatabaseId(*db), std::runtime_error);
    // No fixture transaction exists here, so the expected count is 0, not 1.
    EXPECT_EQ(db->GetOpenTransactionCount(), 0u);
}

// QueryValue answers only for one row of one column that is not null; two columns, two rows, null
// or no row give an empty text without throwing. QueryColumn appends one element per row and
// throws on a second column.
TEST_F(HelperQueries, QueryValueAndQueryColumn) {
    const std::pair<std::string, std::wstring> values[] = {
        {"select 42 from rdb$database", L"42"},
        {"select 1, 2 from rdb$database", L""},
        {"select 1 from rdb$database union all select 2 from rdb$database", L""},
        {"select null from rdb$database", L""},
        {"select 1 from rdb$database where 1 = 0", L""},
    };
    for (const auto& [sql, expected] : values) {
        EXPECT_EQ(QueryValue(Shared(), t_, sql), expected) << sql;
        EXPECT_EQ(QueryValue(Shared(), t_, StringToWString(sql)), expected) << sql;
    }
    // The element already there shows that results are appended, not put in place of the old
    // content; a query without rows adds nothing.
    std::vector<std::wstring> column{L"kept"};
    QueryColumn(Shared(), t_, "select 1 from rdb$database union all select 2 from rdb$database", column);
    QueryColumn(Shared(), t_, std::wstring(L"select 'три' from rdb$database"), column);
    QueryColumn(Shared(), t_, "select 1 from rdb$database where 1 = 0", column);
    EXPECT_EQ(column, (std::vector<std::wstring>{L"kept", L"1", L"2", L"три"}));

    const std::string two = "select 1, 2 from rdb$database";
    // The two overloads fail differently: the narrow one throws VException with the statement as
    // its description, the wide one an exception whose text names the source file.
    try {
        QueryColumn(Shared(), t_, two, column);
        ADD_FAILURE();
    } catch (const VException& e) {
        EXPECT_EQ(e.GetMessage(), L"Запрос не вернул результатов");
        EXPECT_EQ(e.GetDescription(), StringToWString(two));
    }
    try {
        QueryColumn(Shared(), t_, StringToWString(two), column);
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        // rfind from position 0 tests the beginning only, so the line number after the colon may
        // change freely.
        EXPECT_EQ(std::string(e.what()).rfind("Запрос должен возвращать одно значение [helperqueries.cpp:", 0), 0u)
            << e.what();
    }
    // Still "kept", 1, 2 and "три": a refused query leaves the column as it was.
    EXPECT_EQ(column.size(), 4u);
}

TEST_F(HelperQueries, CoordinatesThroughTheProcedures) {
    LogCapture log;
    // Way 7, kilometre 12, metre 250.5: 7 * 1000000 + 12 * 1000 + 250.5 = 7012250.5. The next call
    // takes the same number apart again.
    EXPECT_DOUBLE_EQ(GetAbsCoord(Shared(), t_, L"7", VWayCoord(12, 250.5f)), 7012250.5);
    const VWayCoord back = GetRealCoord(Shared(), t_, L"7", 7012250.5);
    EXPECT_EQ(back.km, 12);
    EXPECT_FLOAT_EQ(back.m, 250.5f);
    // A negative way id shifts the base below zero: what remains above -1000000 is 3456.789, so
    // kilometre 3 and metre 456.789. The tolerance takes up the further decimals.
    const VWayCoord precise = GetRealCoord(Shared(), t_, L"-1", -1000000 + 3456.789012345);
    EXPECT_EQ(precise.km, 3);
    EXPECT_NEAR(precise.m, 456.789, 1e-3);
    // The lines are taken before the refused ids below, so they cover the three valid calls.
    const auto statements = log.Lines(100);
    auto sent = [&](const std::wstring& text) {
        for (const auto& line : statements)
            if (line.find(text) != std::wstring::npos) return true;
        return false;
    };
    // The numbers go in through markers, never into the text.
    EXPECT_TRUE(sent(L"select ABSCOORD from get_abscoord_fast(?, ?, ?, CURRENT_DATE)"));
    EXPECT_TRUE(sent(L"select KM, M from get_realcoord_fast(?, ?, CURRENT_DATE)"));
    EXPECT_FALSE(sent(L"7012250.5"));

    // A way id is bound as a number, so it must be an integer.
    for (const std::wstring bad : {L"", L"7; delete from srv_version", L"1.5", L"x", L" 7", L"-"}) {
        EXPECT_THROW(GetAbsCoord(Shared(), t_, bad, VWayCoord(1, 0)), VException) << bad;
        EXPECT_THROW(GetRealCoord(Shared(), t_, bad, 1.0), VException) << bad;
    }
    // Neither reading coordinates nor a refused id may mark the transaction as changed.
    EXPECT_FALSE(t_.changed);
}

// The first row has no start yet, the second a deliberately wrong 17, which tells filling the gaps
// from recalculating everything.
TEST_F(HelperQueries, KilometreStartsAreResetAndRefilled) {
    Run("insert into tpl_nst_km_period values (1, 2, '2020-01-01')");
    Run("insert into tpl_nst_km values (1, 1, 5, 0, null)");
    Run("insert into tpl_nst_km values (2, 1, 6, 100, 17)");
    Renew();
    UpdateKmAbsStart(Shared(), t_);
    EXPECT_TRUE(t_.IsActive());
    // From the 2 of the period row and the 5 and 0 of this row: 2 * 1000000 + 5 * 1000 + 0 =
    // 2005000.
    EXPECT_EQ(QueryValue(Shared(), t_, "select abs_start from tpl_nst_km where id = 1"), L"2005000");
    EXPECT_EQ(QueryValue(Shared(), t_, "select abs_start from tpl_nst_km where id = 2"), L"17");  // cached stays
    // The update alone would keep the 17; only after the reset is it recalculated, to 2 * 1000000
    // + 6 * 1000 + 100 = 2006100.
    ResetKmAbsStart(Shared(), t_);
    UpdateKmAbsStart(Shared(), t_);
    EXPECT_EQ(QueryValue(Shared(), t_, "select abs_start from tpl_nst_km where id = 2"), L"2006100");
    EXPECT_FALSE(t_.changed);  // committed retaining
    // The retaining commit has already made the rows permanent, so a rollback would no longer
    // remove them.
    Db().Commit(t_);
}

// The lookup is exact: another letter case or a trailing space finds nothing, and a null text or
// an unknown name gives an empty answer, not an error.
TEST_F(HelperQueries, ConstraintErrorTexts) {
    Db().ExecuteScript(t_,
                       L"insert into srv_error_types values ('UNQ_ROAD_CODE', 'Код дороги занят');\n"
                       L"insert into srv_error_types values ('NO_TEXT', null);\n"
                       L"insert into srv_error_types values ('', 'пустое имя');",
                       true);
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"UNQ_ROAD_CODE", L"Код дороги занят"}, {L"unq_road_code", L""}, {L"UNQ_ROAD_CODE ", L""},
        {L"UNQ ROAD", L""}, {L"КОД", L""}, {L"O'NEIL", L""}, {L"NO_TEXT", L""}, {L"MISSING_1", L""},
        {L"", L"пустое имя"},
    };
    // Capturing starts after the inserts, so that the log holds the lookups alone.
    LogCapture log;
    for (const auto& [text, expected] : cases) EXPECT_EQ(GetConstraintErrorText(Shared(), t_, text), expected) << text;
    // Only the bare names reach the database.
    size_t queries = 0;
    // Four of the nine texts are looked up: UNQ_ROAD_CODE, NO_TEXT, MISSING_1 and the empty one.
    // Those with lower-case letters, a space, an apostrophe or Cyrillic are answered without a
    // query.
    for (const auto& line : log.Lines(100))
        if (line.find(L"SRV_ERROR_TYPES") != std::wstring::npos && line.find(L"constr_name") != std::wstring::npos)
            ++queries;
    EXPECT_EQ(queries, 4u);
}

}  // namespace
