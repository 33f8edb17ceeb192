// The passport database made by the program's own creation path: Create,
// then create.sql and insert.sql, each in a transaction of its own.
#include <gtest/gtest.h>

#include <filesystem>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "common/test_support.h"
#include "common/dbfixture.h"
#include "dblib/scripts/passportcreation.h"
#include "dblib/services/databasefile.h"
#include "dblib/services/service.h"
#include "dblib/statements/helperqueries.h"
#include "progressrecorder.h"

namespace {

using dbtest::CreatePassportDatabase;

// Creates a passport database for each server name. A named server then gets one more step, a
// reconnect whose log line must show the charset and the structure version.
TEST(Schema, CreatedThroughTheServerAndTheEmbeddedEngine) {
    // The literals become std::string here, so the body can ask server.empty() and glue the name
    // into messages.
    for (const std::string server : {"localhost", ""}) {
        // The folder is declared before the database pointer, so it is destroyed after it and the
        // file is let go before its folder. The Cyrillic letters and the space take such a path
        // through the whole creation.
        dbtest::ServerFolder folder("паспорт");
        const std::string path = folder.File("новая база.fdb");
        std::shared_ptr<VIBDatabase> db;
        // FAIL returns from the test, so a creation that throws for the first server ends it with
        // the full text and the second is not tried.
        try {
            db = CreatePassportDatabase(server, path);
        } catch (const VException& e) {
            FAIL() << server << ": " << e.GetFullText();
        }
        EXPECT_EQ(db->GetDatabaseVersion(), 1400) << server;
        EXPECT_EQ(db->GetCharset(), L"UTF8");
        if (!server.empty()) {
            // The main window's connect: the connection line needs the schema.
            db->Disconnect();
            // The capture starts between the disconnect and Open, so the lines written during the
            // creation stay out of the count below.
            dbtest::LogCapture log;
            db->Open(server.c_str(), path.c_str(), "ZEMT7", "KULMA", false);
            // An assertion rather than an expectation, because the next two checks index the first
            // line.
            ASSERT_EQ(log.Lines(3).size(), 1u);
            EXPECT_NE(log.Lines(3)[0].find(L"(UTF8) Версия сервера: "), std::wstring::npos);
            EXPECT_NE(log.Lines(3)[0].find(L" Версия БД: 1400"), std::wstring::npos) << log.Lines(3)[0];
        }
    }
}

// The tests' passport databases: copies of the run's template, each a file
// with an id of its own, made today, attached as the program's user.
TEST(Schema, ACopyOfTheTemplateIsADatabaseOfItsOwn) {
    for (const std::string server : {"localhost", ""}) {
        SCOPED_TRACE(server);
        // Both copies lie in one folder that outlives their pointers, as the folder is declared
        // first.
        dbtest::ServerFolder folder;
        std::shared_ptr<VIBDatabase> first, second;
        try {
            first = dbtest::NewPassportDatabase(server, folder.File("first.fdb"));
            second = dbtest::NewPassportDatabase(server, folder.File("second.fdb"));
        } catch (const VException& e) {
            FAIL() << e.GetFullText();
        }
        for (VIBDatabase* db : {first.get(), second.get()}) {
            ASSERT_TRUE(db->IsConnected());
            EXPECT_EQ(db->GetServer(), server);
            EXPECT_EQ(db->GetUserName(), ProgramUser);
            EXPECT_EQ(db->GetDatabaseVersion(), 1400);
            EXPECT_EQ(db->GetDaysSinceBackup(), 0);
            // The id is 32 characters long; the check after the loop then needs the two ids to
            // differ, so a copy may not keep an id taken over from the template.
            EXPECT_EQ(GetDatabaseId(*db).size(), 32u);
        }
        EXPECT_NE(GetDatabaseId(*first), GetDatabaseId(*second));

        // The insert is committed before the second database's transaction starts. Without that
        // commit the count would be 0 even if both pointers led to one file, since uncommitted
        // rows are not visible to other transactions.
        VIBTransaction t = first->StartTransaction();
        first->ExecuteImmediate(t, L"insert into adm_road (code, name) values ('77', 'Только в первой')");
        first->Commit(t);
        t = second->StartTransaction();
        VIBDataHandlerParameter rows;
        second->Query(t, "select count(*) from adm_road where code = '77'", rows);
        second->Commit(t);
        EXPECT_EQ(rows.GetValue(0, 0).AsInt64(), 0);
        // A file that is there already is never replaced.
        EXPECT_ANY_THROW(dbtest::NewPassportDatabase(server, folder.File("first.fdb")));
    }
}

// The creation path's steps under a progress line, and a structure script
// that fails stops the creation before the reference data.
// A failing structure script stops the creation before the reference data
// and takes the half-made file away; the failure names the file.
TEST(Schema, AFailingStructureScriptStopsBeforeTheReferenceDataAndLeavesNoFile) {
    dbtest::ServerFolder folder;
    const std::string scripts = folder.MakeFolder("sql");
    testing_support::WriteBytes(scripts + "/insert.sql", "CREATE TABLE FILLED (ID INTEGER);\n");
    const std::string good = "CREATE TABLE BUILT (ID INTEGER);\n";
    // One creation: name labels the trace and gives the file its name, create is the text of
    // create.sql, and fails says which outcome is expected.
    struct Case {
        const char* name;
        std::string create;
        bool fails;
    };
    // The failing script first creates BUILT and then inserts into a table that does not exist, so
    // the error comes when the file already exists and work in it has begun.
    const Case cases[] = {{"structure fails", good + "INSERT INTO NO_SUCH_TABLE (ID) VALUES (1);\n", true},
                          {"structure runs", good, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only create.sql changes between the rounds; insert.sql stays as written above.
        testing_support::WriteBytes(scripts + "/create.sql", c.create);
        const std::string path = folder.File(std::string(c.name) + ".fdb");
        // The recorder is declared ahead of the progress window, so it is already there when the
        // window is made and outlives it.
        dbtest::ProgressRecorder recorder;
        VProgressPtr progress = MakeProgressWindow(1, L"Создание БД", false);
        VIBDatabase db;
        // The flag is compared after the try block, which catches both surprises: a creation that
        // should have failed and did not, and one that failed without reason.
        bool failed = false;
        // The call is qualified with :: to mean the program's own function and not the dbtest
        // helper of the same name, which a using-declaration brings into this namespace.
        try {
            ::CreatePassportDatabase(db, "", path, scripts, progress.get());
        } catch (const VException& e) {
            failed = true;
            // The message names the file, and the description must name the cause, here the
            // missing table. The words "не удалён" would say that the half-made file could not be
            // removed, so they must be absent.
            EXPECT_EQ(e.GetMessage(), L"Не удалось создать БД " + StringToWString(path) + L".");
            EXPECT_NE(e.GetDescription().find(L"NO_SUCH_TABLE"), std::wstring::npos) << e.GetFullText();
            EXPECT_EQ(e.GetDescription().find(L"не удалён"), std::wstring::npos) << e.GetFullText();
        }
        EXPECT_EQ(failed, c.fails);
        const auto& window = *recorder.Windows().at(0);
        EXPECT_EQ(window.messages.front(), L"Создание структуры...");
        // Each script is announced before it runs. A failure in the structure leaves one message;
        // a second one would mean the reference data had been started.
        EXPECT_EQ(window.messages.size(), c.fails ? 1u : 2u);
        if (c.fails) {
            EXPECT_FALSE(db.IsConnected());
            EXPECT_FALSE(std::filesystem::exists(path)) << "a half-made database was left";
            // The checks below query a finished database, and in this case there is none.
            continue;
        }
        ASSERT_TRUE(db.IsConnected());
        // The creation hands over a connected database with no transaction of its own left open.
        EXPECT_EQ(db.GetOpenTransactionCount(), 0u);
        VIBTransaction t = db.StartTransaction();
        VIBDataHandlerParameter tables;
        // Firebird pads the names in its system tables with blanks, so trim is needed for the
        // comparison with BUILT. The ordering puts BUILT before FILLED.
        db.Query(t, "select trim(rdb$relation_name) from rdb$relations where rdb$relation_name in ('BUILT', 'FILLED') "
                    "order by 1", tables);
        db.Commit(t);
        // Two rows mean that both scripts ran and were committed, since this transaction started
        // after the creation ended.
        ASSERT_EQ(tables.GetRowCount(), 2u);
        EXPECT_EQ(tables.GetValue(0, 0).AsString(), L"BUILT");
        EXPECT_EQ(window.messages.back(), L"Заполнение справочников...");
        EXPECT_EQ(window.position, 3u);
    }
}

// A disk too small for the database: every creation fails on it, however the
// server's writes and the removal meet, and none leaves its file.
TEST(Schema, ACreationThatFillsTheDiskLeavesNoFile) {
    // 2 * 1024 * 1024 is 2097152 bytes, and the test relies on a passport database needing more
    // than that.
    dbtest::SmallServerDisk disk(2 * 1024 * 1024);
    if (!disk.Mounted()) GTEST_SKIP() << "no small disk here (mounting one takes root)";
    const std::string path = disk.File("полная.fdb");
    // The runs share one path, so each also checks that the one before it cleared the way. The
    // repeats give the timing of writes and removal several chances to differ.
    for (int run = 0; run < 5; ++run) {
        SCOPED_TRACE(run);
        VIBDatabase db;
        try {
            ::CreatePassportDatabase(db, "localhost", path, dbtest::SqlFolder());
            ADD_FAILURE() << "a passport database fitted on the small disk";
        } catch (const VException& e) {
            // With a server given, the message puts its name and a colon before the path; the test
            // above, which creates without one, expects the bare path.
            EXPECT_EQ(e.GetMessage(), L"Не удалось создать БД localhost:" + StringToWString(path) + L".");
            EXPECT_EQ(e.GetDescription().find(L"не удалён"), std::wstring::npos) << WStringToUTF8(e.GetFullText());
        }
        EXPECT_FALSE(db.IsConnected());
        // An assertion stops the loop here, because a file left behind would change what the next
        // run meets.
        ASSERT_FALSE(std::filesystem::exists(path)) << "a half-made database was left";
    }
}

// What a file on the server holds for the program's user: a structure
// version, no version table or no version in it, or a version table the user
// may not read, which is told as the server tells it.
TEST(Schema, HowFarTheMakingWentIsReadFromTheVersionTable) {
    dbtest::ServerFolder folder;
    // Makes a database holding just the given statements and returns its path. Each statement is
    // committed by itself, because a Firebird table can be filled or granted on only after the
    // transaction that created it has committed.
    const auto made = [&](const std::string& name, const std::vector<const char*>& statements) {
        const std::string path = folder.File(name);
        dbtest::CreateEmptyDatabase("localhost:" + path);
        auto admin = dbtest::AttachDatabase("localhost", path);
        for (const char* sql : statements) {
            VIBTransaction t = admin->StartTransaction();
            admin->ExecuteImmediate(t, sql);
            admin->Commit(t);
        }
        return path;
    };
    const char* const table = "create table SRV_VERSION (ID integer, VERSION integer)";
    const std::string passport = folder.File("паспорт.fdb");
    // The passport database is disconnected at once; the loop below opens it again by its path,
    // like the others.
    dbtest::NewPassportDatabase("localhost", passport)->Disconnect();
    // readable false means that the read has to throw, and then the row's making plays no part.
    // With readable true the value returned must equal making.
    const struct {
        const char* name;
        std::string path;
        bool readable;
        VPassportMaking making;
    } cases[] = {
        {"a passport database", passport, true, VPassportMaking::Whole},
        {"no version table", made("пустая.fdb", {}), true, VPassportMaking::Unfinished},
        {"a version table without a version", made("без версии.fdb", {table, "grant all on SRV_VERSION to PUBLIC"}),
         true, VPassportMaking::Unfinished},
        {"a version table the user may not read",
         made("чужая.fdb", {table, "insert into SRV_VERSION values (1, 1400)"}), false, VPassportMaking::Whole},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VIBDatabase db;
        // The files were made through the admin attachment but are read as the program's user.
        // That is why the empty version table needs its grant to be readable, while the last one,
        // without a grant, is refused.
        db.Open("localhost", c.path.c_str(), ProgramUser, ProgramPassword, true);
        ASSERT_TRUE(db.IsConnected());
        try {
            EXPECT_EQ(ReadPassportMaking(db), c.making);
            // Reached only when the read has returned, so it fails for a row whose table should
            // have been refused.
            EXPECT_TRUE(c.readable);
        } catch (const std::exception& e) {
            // The refusal may arrive as either exception type. Both handlers demand the table's
            // name in the text, so an unrelated error does not pass for the missing right.
            EXPECT_FALSE(c.readable) << e.what();
            EXPECT_NE(std::string(e.what()).find("SRV_VERSION"), std::string::npos) << e.what();
        } catch (const VException& e) {
            EXPECT_FALSE(c.readable) << WStringToUTF8(e.GetFullText());
            EXPECT_NE(e.GetFullText().find(L"SRV_VERSION"), std::wstring::npos) << WStringToUTF8(e.GetFullText());
        }
    }
}

// One passport database serves the whole suite, since making one per test would repeat the
// copying, and each test works in a transaction of its own. TearDown rolls it back, so uncommitted
// rows do not reach the next test; whatever a test commits stays for the later ones.
class PassportDatabase : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = std::make_unique<dbtest::ServerFolder>();
        db_ = dbtest::NewPassportDatabase("", folder_->File("passport.fdb"));
    }
    static void TearDownTestSuite() {
        // The connection goes before the folder that holds its file.
        db_.reset();
        folder_.reset();
    }
    void SetUp() override { t_ = db_->StartTransaction(); }
    void TearDown() override {
        // A test may end the transaction itself, and then there is nothing left to roll back.
        if (t_.IsActive()) db_->Rollback(t_);
    }

    // Static, because googletest builds a new fixture object for each test while the database has
    // to last for the suite.
    static std::unique_ptr<dbtest::ServerFolder> folder_;
    static std::shared_ptr<VIBDatabase> db_;
    VIBTransaction t_;
};
std::unique_ptr<dbtest::ServerFolder> PassportDatabase::folder_;
std::shared_ptr<VIBDatabase> PassportDatabase::db_;

// Every helper query runs against the real schema.
TEST_F(PassportDatabase, HelperQueriesRunOnTheSchema) {
    EXPECT_GE(db_->GetDaysSinceBackup(), 0);
    // No check has been recorded in a new database, and -1 stands for that. It still counts as due
    // for a check below, although -1 is less than 30.
    EXPECT_EQ(db_->GetDaysSinceCheck(), -1);
    EXPECT_FALSE(db_->IsBackupDue(INT_MAX));
    EXPECT_TRUE(db_->IsCheckDue(30));
    // For these calls only the absence of an exception matters, which shows that their SQL fits
    // the real tables and columns.
    EXPECT_NO_THROW(GetDatabaseId(*db_));
    EXPECT_NO_THROW(GetLocalFolder(*db_));
    EXPECT_NO_THROW(GetEkasuiVersion(*db_));
    EXPECT_NE(GetDatabaseInfoText(*db_).find(L"Версия базы данных: 1400\n"), std::wstring::npos);
    EXPECT_NO_THROW(GetConstraintErrorText(db_, t_, L"UNQ_ROAD_CODE"));
    EXPECT_NO_THROW(ResetKmAbsStart(db_, t_));
    EXPECT_NO_THROW(UpdateKmAbsStart(db_, t_));
    // The one open transaction is the fixture's, so the helpers have closed those they started
    // themselves.
    EXPECT_EQ(db_->GetOpenTransactionCount(), 1u);
}

// The starts of the kilometres of chosen directions only: another
// direction's cached start is neither cleared nor recomputed, and a code no
// direction column can hold is passed over.
TEST_F(PassportDatabase, KilometreStartsOfChosenDirectionsOnly) {
    // Two directions with one way each and the same kilometre 5, so any difference between their
    // starts later comes from the choice of directions. The closing update gives both the start
    // 17.
    db_->ExecuteScript(t_,
                       L"insert into adm_direction (id, code, name) values (921, '92001', 'Первое');\n"
                       L"insert into adm_direction (id, code, name) values (922, '92002', 'Второе');\n"
                       L"insert into adm_way (id, adm_direction_id, code) values (921, 921, '1');\n"
                       L"insert into adm_way (id, adm_direction_id, code) values (922, 922, '1');\n"
                       L"insert into tpl_nst_km_period (id, adm_way_id, start_date, end_date) "
                       L"values (921, 921, '2000-01-01', '2100-01-01');\n"
                       L"insert into tpl_nst_km_period (id, adm_way_id, start_date, end_date) "
                       L"values (922, 922, '2000-01-01', '2100-01-01');\n"
                       L"insert into tpl_nst_km (tpl_nst_km_period_id, km, start_m, len) values (921, 5, 100, 1200);\n"
                       L"insert into tpl_nst_km (tpl_nst_km_period_id, km, start_m, len) values (922, 5, 100, 1200);\n"
                       // A start cached earlier (the trigger clears it at an insert).
                       L"update tpl_nst_km set abs_start = 17 where tpl_nst_km_period_id in (921, 922);\n",
                       true);
    // Reads both cached starts inside the test's transaction, direction 92001 first; a cleared
    // start reads as an empty string.
    const auto starts = [&] {
        return std::pair{QueryValue(db_, t_, "select abs_start from tpl_nst_km where tpl_nst_km_period_id = 921"),
                         QueryValue(db_, t_, "select abs_start from tpl_nst_km where tpl_nst_km_period_id = 922")};
    };
    // Only 92001 is chosen, so its start becomes empty and 92002 keeps 17. The thirty nines must
    // not raise an error.
    ResetKmAbsStart(db_, t_, {L"92001", std::wstring(30, L'9')});
    EXPECT_EQ(starts(), (std::pair<std::wstring, std::wstring>{L"", L"17"}));
    // Both directions are named this time, yet 92002 still shows 17 afterwards: a start that is
    // already filled is left as it is.
    UpdateKmAbsStart(db_, t_, {L"92002", L"92001"});
    // The expected start is the absolute coordinate of kilometre 5 at metre 100, the start_m of
    // the row, cut to a whole number before it becomes text.
    const std::wstring computed = std::to_wstring(std::int64_t(GetAbsCoord(db_, t_, L"921", VWayCoord(5, 100))));
    EXPECT_EQ(starts(), (std::pair<std::wstring, std::wstring>{computed, L"17"}));
    // The work so far is committed while the transaction goes on, so the rollback in TearDown does
    // not remove these rows. Other tests on this database need ids and codes of their own, as the
    // next one has with 901.
    EXPECT_FALSE(t_.changed) << "committed retaining";
}

// A way whose kilometre 5 is 1200 m and kilometre 6 is 800 m long.
TEST_F(PassportDatabase, CoordinatesRoundTripOverNonStandardKilometres) {
    db_->ExecuteScript(t_,
                       L"insert into adm_direction (id, code, name) values (901, '90001', 'Проверка');\n"
                       L"insert into adm_way (id, adm_direction_id, code) values (901, 901, '1');\n"
                       L"insert into tpl_nst_km_period (id, adm_way_id, start_date, end_date) "
                       L"values (901, 901, '2000-01-01', '2100-01-01');\n"
                       L"insert into tpl_nst_km (tpl_nst_km_period_id, km, len) values (901, 5, 1200);\n"
                       L"insert into tpl_nst_km (tpl_nst_km_period_id, km, len) values (901, 6, 800);\n",
                       true);
    struct Case {
        VWayCoord way;
        double abs;
    };
    // Kilometre 5 starts at 5000, so metre 1150 gives 6150. It is 1200 m long, so kilometre 6
    // starts at 6200 and metre 750 gives 6950. Kilometre 7 starts at 6200 + 800 = 7000, back on
    // the standard grid, and kilometre 4 lies before the change.
    const Case cases[] = {{{5, 1150.0f}, 6150.0}, {{6, 750.0f}, 6950.0}, {{7, 100.0f}, 7100.0}, {{4, 10.0f}, 4010.0}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(GetAbsCoord(db_, t_, L"901", c.way), c.abs) << c.way.km;
        // The way back must use the lengths too: 6150 is kilometre 5 metre 1150, where plain
        // division by 1000 would give kilometre 6 metre 150.
        const VWayCoord back = GetRealCoord(db_, t_, L"901", c.abs);
        EXPECT_EQ(back.km, c.way.km) << c.abs;
        EXPECT_FLOAT_EQ(back.m, c.way.m) << c.abs;
    }
}

// The second insert repeats the code of the first in the same transaction and breaks the unique
// constraint. The description must then hold the readable sentence and not the constraint's name.
TEST_F(PassportDatabase, BrokenConstraintReadsAsASentence) {
    db_->ExecuteImmediate(t_, L"insert into adm_road (code, name) values ('77', 'Первая')");
    try {
        db_->ExecuteImmediate(t_, L"insert into adm_road (code, name) values ('77', 'Вторая')");
        ADD_FAILURE();
    } catch (const VException& e) {
        EXPECT_NE(e.GetDescription().find(L"Код дороги должен быть уникальным"), std::wstring::npos)
            << e.GetDescription();
        EXPECT_EQ(e.GetDescription().find(L"UNQ_ROAD_CODE"), std::wstring::npos);
    }
}

}  // namespace
