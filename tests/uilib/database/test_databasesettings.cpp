// The database settings dialog: the limits as its choices show and store
// them, and the folder row and kilometre length it reads and writes in the
// database (inserted or updated, the length only when changed, a failure
// rolled back).
#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/filepicker.h>
#include <wx/textctrl.h>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "common/dbfixture.h"
#include "common/test_support.h"
#include "dblib/dblib.h"
#include "uilib/database/databasedirdialog.h"
#include "uilib/database/databasesettings.h"
#include "uilib/ui_test_support.h"

namespace {

using ui_testing::ModalAnswers;

const std::int32_t Never = VDatabaseEntry::NEVER;

std::vector<wxString> ComboItems(wxComboBox* box) {
    std::vector<wxString> items;
    for (unsigned i = 0; i < box->GetCount(); ++i) items.push_back(box->GetString(i));
    return items;
}

// Any limit above 30 shows as the "do not warn" text, and that text stores as Never, so the way
// back is not exact: 45 becomes the text and then Never. Smaller values show as plain numbers even
// where they make no sense as a limit, such as -1.
TEST(DatabaseSettingsTexts, LimitsShowAndStoreAsTheChoicesSay) {
    const std::pair<std::int32_t, const wchar_t*> shown[] = {
        {7, L"7"}, {30, L"30"}, {31, L"Не предупреждать"}, {45, L"Не предупреждать"}, {Never, L"Не предупреждать"},
        {4, L"4"}, {-1, L"-1"}};
    for (const auto& [days, text] : shown) EXPECT_EQ(LimitToText(days), text) << days;
    // Limits are read leniently: leading spaces and trailing words are ignored, and an empty text
    // gives 0.
    const std::pair<const wchar_t*, std::int32_t> stored[] = {
        {L"Не предупреждать", Never}, {L"14", 14}, {L" 7 дней", 7}, {L"", 0}, {L"-2", -2}};
    for (const auto& [text, days] : stored) EXPECT_EQ(LimitFromText(text), days) << WStringToUTF8(text);

    // A value missing from the choices is appended at the end, so an unusual stored value can
    // still be shown; one already present, or an empty one, leaves the list as it is.
    EXPECT_EQ(ChoicesWith(GetLimitChoices(), L"7"), GetLimitChoices());
    EXPECT_EQ(ChoicesWith(GetKmLengthChoices(), L"999"), (std::vector<std::wstring>{L"0", L"1000", L"999"}));
    EXPECT_EQ(ChoicesWith(GetKmLengthChoices(), L""), GetKmLengthChoices());

    EXPECT_EQ(KmLengthFromText(L"0"), 0);
    EXPECT_EQ(KmLengthFromText(L"+1000"), 1000);
    // Unlike the limits, the length must be a number from end to end: an empty text, trailing
    // text, a fraction and a number too large all throw.
    for (const wchar_t* bad : {L"", L"1000; delete from srv_options", L"10.5", L"99999999999999999999"}) {
        EXPECT_THROW(KmLengthFromText(bad), VSimpleException) << WStringToUTF8(bad);
    }
}

// The tests share one database, so each must start from the table contents that SetUp restores and
// not rely on what another left.
class DatabaseSettings : public dbtest::SharedDatabase {
protected:
    static void SetUpTestSuite() {
        // The folder comes first because the database file is created inside it.
        folder_ = std::make_unique<dbtest::ServerFolder>();
        database_ = dbtest::NewPassportDatabase("", folder_->File("settings.fdb"));
    }
    // Starts with no folder row and a single length row of 1000. The table-driven test also calls
    // this by hand between its cases.
    void SetUp() override {
        Run("delete from SRV_LOCAL_FOLDER");
        Run("delete from SRV_OPTIONS");
        Run("insert into SRV_OPTIONS (DEFAULT_KM_LENGTH) values (1000)");
        ModalAnswers().Clear();
    }
    // Drops unused answers, so that one queued for a box that did not appear cannot answer a box
    // in the next test.
    void TearDown() override { ModalAnswers().Clear(); }

    // Puts a whole result into one text, columns parted by "|" and each row ended by ";", so one
    // comparison covers the row count, the order and the values: two updated rows read
    // "5|/c|z;6|/c|z;".
    static std::wstring Rows(const std::string& sql) {
        VIBTransaction t = Db().StartTransaction();
        VIBDataHandlerParameter rows;
        Db().Query(t, sql.c_str(), rows);
        // Committed here so that the helper leaves no open transaction to upset the tests that
        // count them.
        Db().Commit(t);
        std::wstring text;
        for (size_t r = 0; r < rows.GetRowCount(); ++r) {
            for (size_t c = 0; c < rows.GetColumnCount(); ++c) text += (c ? L"|" : L"") + rows.GetValue(r, c).AsString();
            text += L";";
        }
        return text;
    }
};

// With no folder row the write inserts one with id 1; with rows present it updates all of them and
// keeps their ids. Texts with apostrophes must come back exactly as given, and the unchanged
// length row shows that a "delete" inside a text did not run.
TEST_F(DatabaseSettings, TheFolderRowIsInsertedOrUpdatedAndTheLengthWrittenOnlyWhenChanged) {
    struct Case {
        const char* name;
        std::vector<std::string> setup;
        std::wstring folder, comment, length;
        std::wstring folderRows, lengthRows;
    };
    const Case cases[] = {
        {"no folder row: the row with id 1, even with empty fields", {}, L"", L"", L"1000", L"1||;", L"1000;"},
        {"no folder row, texts with apostrophes and Cyrillic", {}, L"/поездки/O'Neil", L"Бригада 'Север'", L"1000",
         L"1|/поездки/O'Neil|Бригада 'Север';", L"1000;"},
        {"no folder row, texts that read as SQL", {}, L"/a', 'b'); delete from SRV_OPTIONS; --", L"? ' || '?",
         L"1000", L"1|/a', 'b'); delete from SRV_OPTIONS; --|? ' || '?;", L"1000;"},
        {"rows found: every row updated",
         {"insert into SRV_LOCAL_FOLDER (id, path, DESCRIPTION) values (5, '/a', 'x')",
          "insert into SRV_LOCAL_FOLDER (id, path, DESCRIPTION) values (6, '/b', 'y')"},
         L"/c", L"z", L"1000", L"5|/c|z;6|/c|z;", L"1000;"},
        {"rows found, texts that read as SQL",
         {"insert into SRV_LOCAL_FOLDER (id, path, DESCRIPTION) values (5, '/a', 'x')"},
         L"/c' where id=0 --", L"?", L"1000", L"5|/c' where id=0 --|?;", L"1000;"},
        {"length changed", {}, L"/c", L"", L"0", L"1|/c|;", L"0;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // GoogleTest runs SetUp once per test, not per case, so the tables are reset here before
        // the case adds its own rows.
        SetUp();
        for (const auto& sql : c.setup) Run(sql);
        // Carries what the read found into the write: whether a folder row exists, which decides
        // between insert and update, and the length against which the new choice is compared.
        VDatabaseSettings read;
        ReadDatabaseSettings(Db(), read);
        EXPECT_EQ(read.kmLength, L"1000");
        // The length changes behind the dialog's back: an unchanged choice
        // writes nothing over it.
        Run("update SRV_OPTIONS set DEFAULT_KM_LENGTH = 1000");
        WriteDatabaseSettings(Db(), read, c.folder, c.comment, c.length);
        EXPECT_EQ(Rows("select id, path, DESCRIPTION from SRV_LOCAL_FOLDER order by id"), c.folderRows);
        EXPECT_EQ(Rows("select DEFAULT_KM_LENGTH from SRV_OPTIONS"), c.lengthRows);
    }
    // Unchanged length: the value written meanwhile stays.
    SetUp();
    VDatabaseSettings read;
    ReadDatabaseSettings(Db(), read);
    Run("update SRV_OPTIONS set DEFAULT_KM_LENGTH = 777");
    // The choice is compared with the length read earlier, not with the table. Compared with the
    // table, 1000 would differ from 777 and overwrite it.
    WriteDatabaseSettings(Db(), read, L"/d", L"", L"1000");
    EXPECT_EQ(Rows("select DEFAULT_KM_LENGTH from SRV_OPTIONS"), L"777;");
    EXPECT_EQ(Db().GetOpenTransactionCount(), 0u);
}

TEST_F(DatabaseSettings, AMissingLengthReadsAs1000AndFailuresRollBack) {
    Run("delete from SRV_OPTIONS");
    // Must exist before the read, whose warning about the missing length it collects.
    dbtest::LogCapture log;
    VDatabaseSettings read;
    ReadDatabaseSettings(Db(), read);
    EXPECT_EQ(read.kmLength, L"1000");
    EXPECT_EQ(log.Lines(1), std::vector<std::wstring>{
                                L"В настройках БД отсутствует длина километра по-умолчанию. Установлено значение 1000 м."});
    // A row with id 1 that appeared after the read: the insert fails, is
    // rolled back, and the length is not written.
    Run("insert into SRV_LOCAL_FOLDER (id, path) values (1, '/old')");
    // The earlier read found no folder row, so the write still chooses the insert although a row
    // with id 1 is there by now.
    EXPECT_THROW(WriteDatabaseSettings(Db(), read, L"/new", L"", L"0"), VException);
    EXPECT_EQ(Db().GetOpenTransactionCount(), 0u);
    EXPECT_EQ(Rows("select path from SRV_LOCAL_FOLDER"), L"/old;");

    // A database without the tables: the read fails and is rolled back,
    // keeping nothing.
    const std::string bare = folder_->File("bare.fdb");
    dbtest::CreateEmptyDatabase(bare);
    auto empty = dbtest::AttachDatabase("", bare);
    VDatabaseSettings none;
    EXPECT_THROW(ReadDatabaseSettings(*empty, none), std::runtime_error);
    EXPECT_EQ(empty->GetOpenTransactionCount(), 0u);
    EXPECT_FALSE(none.folderRowFound);
    // The fallback of 1000 is for a missing row only; after a failed read the length stays empty.
    EXPECT_TRUE(none.kmLength.empty());
}

// Three dialogs follow one another, each in its own scope, so each reads afresh what the one
// before it stored. The limits live in the entry, the folder, comment and length in the database.
TEST_F(DatabaseSettings, TheDialogShowsTheLimitsAndStoredValuesAndOKStoresThem) {
    Run("insert into SRV_LOCAL_FOLDER (id, path, DESCRIPTION) values (1, '" + folder_->Path() + "', 'North')");
    Run("update SRV_OPTIONS set DEFAULT_KM_LENGTH = 999");
    VDatabaseEntry entry(L"Участок", L"localhost", L"/d.fdb", L"/r");
    // 4 is not one of the usual choices and 45 lies above 30, so the two fields show both special
    // cases of the limit texts.
    entry.daysWithoutBackup = 4;
    entry.daysWithoutCheck = 45;
    {
        VDatabaseDirDialog dialog(nullptr, Db(), wxS("Настройка базы"), entry);
        EXPECT_EQ(dialog.GetTitle(), wxS("Настройка базы"));
        EXPECT_EQ(dialog.GetBackupLimitField()->GetValue(), wxS("4"));
        // One item more than the check field's seven: the unusual 4 is added, while 45 appears as
        // a text the list already has.
        EXPECT_EQ(ComboItems(dialog.GetBackupLimitField()).size(), 8u);
        EXPECT_EQ(dialog.GetCheckLimitField()->GetValue(), wxS("Не предупреждать"));
        EXPECT_EQ(ComboItems(dialog.GetCheckLimitField()).size(), 7u);
        EXPECT_EQ(dialog.GetKmLengthField()->GetValue(), wxS("999"));
        EXPECT_EQ(dialog.GetFolderField()->GetPath(), wxString(StringToWString(folder_->Path())));
        EXPECT_EQ(dialog.GetCommentField()->GetValue(), wxS("North"));
        dialog.Show();
        // Lets the window handle its pending events, painting among them, before the picture is
        // taken.
        ui_testing::PumpEvents();
        ui_testing::SaveWindowScreenshot(&dialog, testing_support::ArtifactFolder() + "/database-settings.png");

        // "Отмена" changes nothing.
        wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
        // The dialog is not run modally, which would block the test; the button event is handed
        // straight to its handlers, and the return code tells how it ended.
        dialog.ProcessWindowEvent(cancel);
        EXPECT_EQ(dialog.GetReturnCode(), wxID_CANCEL);
    }
    EXPECT_EQ(entry.daysWithoutBackup, 4);
    {
        VDatabaseDirDialog dialog(nullptr, Db(), wxS("Настройка базы"), entry);
        // Untouched, OK keeps every value as it was read.
        dialog.GetCheckLimitField()->SetStringSelection(wxS("14"));
        dialog.GetCommentField()->SetValue(wxS("Юг"));
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        dialog.ProcessWindowEvent(ok);
        EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    }
    EXPECT_EQ(entry.daysWithoutBackup, 4);
    EXPECT_EQ(entry.daysWithoutCheck, 14);
    // The length was not touched, so even the unusual 999 must survive OK.
    EXPECT_EQ(Rows("select DEFAULT_KM_LENGTH from SRV_OPTIONS"), L"999;");
    EXPECT_EQ(Rows("select DESCRIPTION from SRV_LOCAL_FOLDER"), L"Юг;");
    {
        VDatabaseDirDialog dialog(nullptr, Db(), wxS("Настройка базы"), entry);
        dialog.GetBackupLimitField()->SetStringSelection(wxS("Не предупреждать"));
        dialog.GetCheckLimitField()->SetStringSelection(wxS("Не предупреждать"));
        dialog.GetKmLengthField()->SetStringSelection(wxS("0"));
        // A comment that reads as SQL is stored as typed.
        dialog.GetCommentField()->SetValue(wxS("Юг', path='?'; delete from SRV_OPTIONS; --"));
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        dialog.ProcessWindowEvent(ok);
    }
    EXPECT_EQ(entry.daysWithoutBackup, Never);
    EXPECT_EQ(entry.daysWithoutCheck, Never);
    // The single remaining row also proves that the "delete" typed into the comment was stored as
    // text and not run.
    EXPECT_EQ(Rows("select DEFAULT_KM_LENGTH from SRV_OPTIONS"), L"0;");
    EXPECT_EQ(Rows("select DESCRIPTION from SRV_LOCAL_FOLDER"), L"Юг', path='?'; delete from SRV_OPTIONS; --;");
    EXPECT_TRUE(ModalAnswers().TakeSeen().empty());
}

TEST_F(DatabaseSettings, WithoutAConnectionTheDialogOpensEmptyAndOKStillStoresTheLimits) {
    VIBDatabase closed;
    VDatabaseEntry entry(L"Участок", L"localhost", L"/d.fdb", L"/r");
    // The answer is queued before the dialog is built, because the constructor itself reads the
    // database and shows the error box.
    ModalAnswers().Answer(wxID_OK);
    VDatabaseDirDialog dialog(nullptr, closed, wxS("Настройка базы"), entry);
    auto seen = ModalAnswers().TakeSeen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].message.Find(wxS("Нет соединения с базой данных.")), wxNOT_FOUND) << seen[0].message;
    EXPECT_EQ(dialog.GetKmLengthField()->GetValue(), wxEmptyString);
    EXPECT_EQ(dialog.GetFolderField()->GetPath(), wxEmptyString);
    dialog.GetBackupLimitField()->SetStringSelection(wxS("10"));
    // OK tries to write to the same closed database and brings up a second box, which needs its
    // own answer.
    ModalAnswers().Answer(wxID_OK);
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    dialog.ProcessWindowEvent(ok);
    EXPECT_EQ(ModalAnswers().TakeSeen().size(), 1u);
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    // The limits belong to the entry and need no connection, so they are stored although the
    // database part failed. The untouched check limit passes through its text and comes back as
    // Never.
    EXPECT_EQ(entry.daysWithoutBackup, 10);
    EXPECT_EQ(entry.daysWithoutCheck, Never);
}

}  // namespace
