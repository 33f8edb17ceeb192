// The structure update: the scripts "alter_N.sql" from the database's version
// to the program's, each in a transaction of its own, against the local
// server; the update dialog's question and its remembered options.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>

#include <algorithm>
#include <boost/filesystem.hpp>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "common/test_support.h"
#include "dblib/progressrecorder.h"
#include "uilib/server_passport.h"
#include "uilib/database/structureupdate.h"
#include "uilib/ui_test_support.h"
#include "uilib/database/updatedbdialog.h"

namespace {

namespace fs = boost::filesystem;
using ui_testing::ModalAnswers;

// A script that takes the structure to its version: its work, then the
// version row last.
std::string StepScript(int version, const std::string& work = "") {
    // The work text is glued on as it stands, so it must end its own last statement with a
    // semicolon and a line break. StepScript(1400) with no work gives two inserts: a row in
    // UPDATE_STEPS with the number of the transaction that ran it, and the SRV_VERSION row that
    // moves the version on.
    return work + "INSERT INTO UPDATE_STEPS (VERSION, TRANSACTION_ID) VALUES (" + std::to_string(version) +
           ", CURRENT_TRANSACTION);\nINSERT INTO SRV_VERSION (VERSION) VALUES (" + std::to_string(version) + ");\n";
}

// The database is shared by the tests, while the script folder belongs to one test, because the
// framework builds a new fixture object for each. SetUp clears the rows of both tables, but a
// table that a script creates stays for the tests after it.
class StructureUpdate : public testing::Test {
protected:
    // One database for the suite: its making takes the server a while.
    static void SetUpTestSuite() {
        // A failure here is reported and leaves db_ null; SetUp checks that pointer before each
        // test.
        try {
            db_ = std::make_unique<ui_testing::ServerPassport>();
            db_->Run("CREATE TABLE UPDATE_STEPS (VERSION INTEGER, TRANSACTION_ID BIGINT)");
        } catch (const VException& e) {
            ADD_FAILURE() << WStringToUTF8(e.GetFullText());
            db_.reset();
        }
    }
    static void TearDownTestSuite() { db_.reset(); }
    void SetUp() override {
        // A fatal failure in SetUp makes the framework skip the test body, so no test goes on to
        // use a null db_.
        ASSERT_TRUE(db_);
        // The online check test closes this connection on purpose, and if it stopped early the
        // connection would still be closed for the next test.
        if (!db_->Db().IsConnected()) db_->Db().Connect(true);
        db_->Run("delete from UPDATE_STEPS");
        db_->Run("delete from srv_version");
        // AtVersion is an update without a condition, so it needs this row; on an empty table it
        // would change nothing.
        db_->Run("insert into srv_version (version) values (1400)");
        ModalAnswers().Clear();
    }
    // An answer left in the queue would otherwise be given to a box in another test.
    void TearDown() override { ModalAnswers().Clear(); }

    // The database is taken back to that version.
    void AtVersion(int version) { db_->Run("update srv_version set version = " + std::to_string(version)); }
    void Script(int version, const std::string& text) {
        // The name comes from the program's own function, while the tests on errors spell out
        // "alter_1399.sql" by hand and so pin the format.
        testing_support::WriteBytes(scripts_.File(MakeAlterScriptName(version)), text);
    }
    int Version() { return db_->Db().GetDatabaseVersion(); }
    // The rows are sorted by version, so this tells which steps were kept, not the order in which
    // they ran.
    std::wstring Steps() { return db_->Value("select list(VERSION, ',') from (select VERSION from UPDATE_STEPS order by VERSION)"); }

    // Runs the update as the dialog does after "Да", with both options off.
    bool Update(dbtest::ProgressRecorder& recorder) {
        VUpdateDBDialog dialog(nullptr, db_->Shared(), scripts_.Path());
        // The dialog starts with the options remembered in its settings file, so both are set here
        // and do not depend on what an earlier run saved.
        dialog.GetCheckOption()->SetValue(false);
        dialog.GetBackupOption()->SetValue(false);
        const bool done = dialog.RunUpdate();
        return done;
    }

    static std::unique_ptr<ui_testing::ServerPassport> db_;
    testing_support::TempFolder scripts_{"trelvik-alter"};
};

std::unique_ptr<ui_testing::ServerPassport> StructureUpdate::db_;

TEST_F(StructureUpdate, OneScriptBringsVersion1399To1400UnderItsProgressLine) {
    AtVersion(1399);
    // RECREATE replaces a table left by an earlier run. The insert uses the table made by the
    // statement before it, so new tables must be usable within the same script.
    Script(1400, StepScript(1400, "RECREATE TABLE MADE_BY_1400 (ID INTEGER);\nINSERT INTO MADE_BY_1400 (ID) VALUES (7);\n"));
    dbtest::ProgressRecorder recorder;
    dbtest::LogCapture log;
    EXPECT_TRUE(Update(recorder));
    EXPECT_EQ(Version(), 1400);
    EXPECT_EQ(db_->Value("select ID from MADE_BY_1400"), L"7");
    EXPECT_TRUE(ModalAnswers().TakeSeen().empty());

    // The entry is taken by index below, so the test stops here if the count is wrong.
    ASSERT_EQ(recorder.Windows().size(), 1u);
    const auto& window = *recorder.Windows()[0];
    EXPECT_EQ(window.title, L"Обновление базы 1399 -> 1400");
    EXPECT_FALSE(window.cancellable);
    // One unit for each version to pass: 1400 - 1399 = 1.
    EXPECT_EQ(window.range, 1u);
    EXPECT_EQ(window.position, 1u);
    EXPECT_EQ(window.messages, std::vector<std::wstring>{L"Обновление до версии 1400"});
    EXPECT_TRUE(window.deleted);
    // The line is searched for, not compared with the whole log, as the update may write other
    // lines at this level.
    const auto info = log.Lines(3);
    EXPECT_NE(std::find(info.begin(), info.end(), L"Структура БД успешно обновлена с версии 1399 до версии 1400."),
              info.end());
}

TEST_F(StructureUpdate, EveryStepRunsInATransactionOfItsOwnInOrder) {
    AtVersion(1397);
    for (int version : {1398, 1399, 1400}) Script(version, StepScript(version));
    dbtest::ProgressRecorder recorder;
    EXPECT_TRUE(Update(recorder));
    EXPECT_EQ(Version(), 1400);
    EXPECT_EQ(Steps(), L"1398,1399,1400");
    // Each script stored its own CURRENT_TRANSACTION, so three different numbers mean that no two
    // steps shared a transaction; a single one around the whole update would give 1.
    EXPECT_EQ(db_->Value("select count(distinct TRANSACTION_ID) from UPDATE_STEPS"), L"3");
    const auto& window = *recorder.Windows().at(0);
    EXPECT_EQ(window.range, 3u);
    EXPECT_EQ(window.steps, 3);
    // The messages are kept in the order they were shown, which proves the order of the steps;
    // Steps() sorts and could not.
    EXPECT_EQ(window.messages, (std::vector<std::wstring>{L"Обновление до версии 1398", L"Обновление до версии 1399",
                                                          L"Обновление до версии 1400"}));
}

TEST_F(StructureUpdate, AMissingScriptStopsWithItsPathAndKeepsTheStepsBefore) {
    // Version 1399 has no script although 1400 has one: the update has to stop at the gap and not
    // jump over it.
    AtVersion(1397);
    Script(1398, StepScript(1398));
    Script(1400, StepScript(1400));
    // The answer is queued beforehand, because the error box is modal and opens inside Update.
    ModalAnswers().Answer(wxID_OK);
    dbtest::ProgressRecorder recorder;
    EXPECT_FALSE(Update(recorder));
    const auto seen = ModalAnswers().TakeSeen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, wxS("Ошибка"));
    EXPECT_EQ(seen[0].message, wxString(L"Отсутствует файл\n" + StringToWString(scripts_.File("alter_1399.sql"))));
    EXPECT_TRUE(seen[0].style & wxICON_ERROR);
    // The step to 1398 was committed before the gap was met, so it stays, and a later run would
    // start from 1398.
    EXPECT_EQ(Version(), 1398);
    EXPECT_EQ(Steps(), L"1398");
    EXPECT_TRUE(recorder.Windows().at(0)->deleted);
}

TEST_F(StructureUpdate, AFailingScriptShowsItsOwnErrorAndIsRolledBackToRunAgainFromItsStart) {
    // Each case fails in a different place: one at the server while a statement runs, the other
    // over the encoding of the file. The expected text is a fragment, since the rest of the
    // message is not fixed here.
    struct Case {
        const char* name;
        std::string script;
        const wchar_t* shown;  // part of the text after the path
    };
    // In the second case the bad bytes stand in an SQL comment, so the encoding of the whole file
    // counts and not just that of its statements.
    const Case cases[] = {
        {"a statement the server refuses", StepScript(1400, "INSERT INTO NO_SUCH_TABLE (ID) VALUES (1);\n"),
         L"NO_SUCH_TABLE"},
        {"a file that is not UTF-8", "INSERT INTO UPDATE_STEPS (VERSION) VALUES (1);\n-- \xCF\xF3\xF2\xFC\n",
         L"Требуется файл SQL в UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the test and not for each case, so the version and the step rows are
        // put back here.
        AtVersion(1399);
        db_->Run("delete from UPDATE_STEPS");
        // A row that runs first, so that the rollback has something to undo.
        Script(1400, "INSERT INTO UPDATE_STEPS (VERSION) VALUES (0);\n" + c.script);
        ModalAnswers().Answer(wxID_OK);
        dbtest::LogCapture log;
        dbtest::ProgressRecorder recorder;
        EXPECT_FALSE(Update(recorder));
        const auto seen = ModalAnswers().TakeSeen();
        ASSERT_EQ(seen.size(), 1u);
        // The box shows the path, an empty line and then the error; the part after this prefix is
        // compared with the log below.
        const std::wstring prefix = StringToWString(scripts_.File("alter_1400.sql")) + L"\n\n";
        const std::wstring message = seen[0].message.ToStdWstring();
        // A reverse search from position 0 can match nowhere but at the start, so 0 means that the
        // message begins with the path.
        EXPECT_EQ(message.rfind(prefix, 0), 0u) << WStringToUTF8(message);
        EXPECT_NE(message.find(c.shown), std::wstring::npos) << WStringToUTF8(message);
        // This word would show that the text came from a status without an error in place of the
        // real failure.
        EXPECT_EQ(message.find(L"Success"), std::wstring::npos) << WStringToUTF8(message);
        // Calling back() on an empty list is undefined, so the test stops here if no error was
        // logged.
        ASSERT_FALSE(log.Lines(1).empty());
        EXPECT_EQ(log.Lines(1).back(), message.substr(prefix.size()));
        EXPECT_EQ(Version(), 1399);
        // The row with version 0 went in ahead of the failing part; a count of 1 would mean that
        // it had been committed.
        EXPECT_EQ(db_->Value("select count(*) from UPDATE_STEPS"), L"0");
        EXPECT_EQ(db_->Db().GetOpenTransactionCount(), 0u);
    }
    // Mended, the same script runs again from its start.
    Script(1400, StepScript(1400));
    // No answer is queued for this run, as the mended script should bring up no box. The database
    // is still at 1399 from the last case.
    dbtest::ProgressRecorder recorder;
    EXPECT_TRUE(Update(recorder));
    EXPECT_EQ(Version(), 1400);
    EXPECT_EQ(Steps(), L"1400");
}

TEST_F(StructureUpdate, TheDialogAsksWithTheVersionsAndRemembersItsOptionsOnlyOnYes) {
    AtVersion(1300);
    const std::string settings = WStringToString(GetUpdateDialogSettingsPath());
    // A file from an earlier run would preset the options and spoil the check that No writes
    // nothing.
    fs::remove(settings);
    {
        VUpdateDBDialog dialog(nullptr, db_->Shared(), scripts_.Path());
        EXPECT_EQ(dialog.GetTitle(), wxS("Требуется обновление базы данных"));
        EXPECT_EQ(dialog.GetCurrentVersion(), 1300);
        EXPECT_NE(dialog.FindWindow(wxID_YES), nullptr);
        // The question is looked for among the dialog's direct children, and one match is enough.
        bool textShown = false;
        for (wxWindow* child : dialog.GetChildren()) {
            textShown |= child->GetLabel() == wxS("Текущая версия БД - 1300. Обновить до версии 1400?");
        }
        EXPECT_TRUE(textShown);
        EXPECT_FALSE(dialog.GetCheckOption()->GetValue());
        // The option is changed before No is pressed, so there is something that could wrongly be
        // saved.
        dialog.GetBackupOption()->SetValue(true);
        // The event is handled within the call, so the button's effect can be tested without a
        // modal loop.
        wxCommandEvent no(wxEVT_BUTTON, wxID_NO);
        dialog.ProcessWindowEvent(no);
        EXPECT_EQ(dialog.GetReturnCode(), wxID_NO);
    }
    EXPECT_FALSE(fs::exists(settings));
    {
        VUpdateDBDialog dialog(nullptr, db_->Shared(), scripts_.Path());
        dialog.GetBackupOption()->SetValue(true);
        wxCommandEvent yes(wxEVT_BUTTON, wxID_YES);
        dialog.ProcessWindowEvent(yes);
        EXPECT_EQ(dialog.GetReturnCode(), wxID_YES);
        // The check option is off, so no check was run and there is nothing that could have
        // passed.
        EXPECT_FALSE(dialog.CheckPassed());
        EXPECT_TRUE(ModalAnswers().TakeSeen().empty());
    }
    const std::string written = testing_support::ReadBytes(settings);
    EXPECT_NE(written.find("backupChecked=1"), std::string::npos) << written;
    EXPECT_NE(written.find("checkChecked=0"), std::string::npos) << written;
    // A third dialog reads the file back: the backup option comes up ticked, the check option does
    // not.
    VUpdateDBDialog again(nullptr, db_->Shared(), scripts_.Path());
    EXPECT_TRUE(again.GetBackupOption()->GetValue());
    EXPECT_FALSE(again.GetCheckOption()->GetValue());
    // A picture that could not be saved counts as a failure only if the dialog is on the screen.
    EXPECT_TRUE(ui_testing::SaveWindowScreenshot(&again, testing_support::ArtifactFolder() + "/update-dialog.png") ||
                !again.IsShownOnScreen());
}

TEST_F(StructureUpdate, TheCheckBeforeTheUpdateRunsOnlineAndIsRecordedAfterIt) {
    AtVersion(1399);
    Script(1400, StepScript(1400));
    // With the old date gone, a date found at the end must come from this run.
    db_->Run("update srv_version set last_check = null");
    VUpdateDBDialog dialog(nullptr, db_->Shared(), scripts_.Path());
    dialog.GetCheckOption()->SetValue(true);
    dialog.GetBackupOption()->SetValue(false);
    ModalAnswers().Answer(wxID_YES);  // "Начать проверку БД?"
    ModalAnswers().Answer(wxID_OK);   // the check's result
    // As after connecting: the window's attachment is closed while the
    // dialog is shown, and the database stays online for the check.
    db_->Db().Disconnect();
    wxCommandEvent yes(wxEVT_BUTTON, wxID_YES);
    dialog.ProcessWindowEvent(yes);
    const auto seen = ModalAnswers().TakeSeen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].caption, wxS("Начать проверку БД?"));
    EXPECT_EQ(seen[1].message, wxS("Ошибок БД не обнаружено.")) << seen[1].message;
    EXPECT_EQ(dialog.GetReturnCode(), wxID_YES);
    EXPECT_TRUE(dialog.CheckPassed());
    // RunUpdate works over this connection, so it is opened again once the check is done.
    db_->Db().Connect(true);
    EXPECT_TRUE(dialog.RunUpdate());
    // The script adds the 1400 row after the check has run, so its date must have been written
    // after the step. A difference of 0 days means today.
    EXPECT_EQ(db_->Value("select cast(last_check as date) - current_date from srv_version where version = 1400"), L"0");
}

}  // namespace
