// The interactive backup and check against the local server: the local-server
// rule, the backup file's name and its recording by structure version, the
// backup into a folder the server may not write, the check's answers and the
// recording of the check date.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/filedlg.h>

#include <boost/filesystem.hpp>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "baselib/vtime.h"
#include "common/dbfixture.h"
#include "common/dbsupport.h"
#include "common/test_support.h"
#include "dblib/dblib.h"
#include "dblib/services.h"
#include "uilib/database/backupcheck.h"
#include "uilib/server_passport.h"
#include "uilib/ui_test_support.h"

namespace {

namespace fs = boost::filesystem;
using ui_testing::ModalAnswers;

TEST(BackupCheckTexts, LocalServersFileNamesAndRecordingStatements) {
    const std::pair<const char*, bool> servers[] = {
        {"localhost", true},  {"127.0.0.1", true}, {"localhost/3050", true}, {"127.0.0.1/3051", true},
        {"srv01", false},     {"", false},         {"10.1.2.3", false},      {"LOCALHOST", false},
        {"db.example.org", false}};
    for (const auto& [server, local] : servers) EXPECT_EQ(IsLocalServerText(server), local) << server;

    const VTime date(2026, 3, 5);
    const std::pair<const char*, const wchar_t*> names[] = {
        {"/srv/base/road.fdb", L"road[1400_2026-03-05].fbk"},
        {"D:\\base\\road.fdb", L"road[1400_2026-03-05].fbk"},
        {"/srv/road.2026.v2.fdb", L"road.2026.v2[1400_2026-03-05].fbk"},
        {"/srv/участок", L"участок[1400_2026-03-05].fbk"}};
    for (const auto& [path, name] : names) EXPECT_EQ(MakeBackupFileName(path, 1400, date), name) << path;

    const std::pair<int, const char*> records[] = {{1400, INSERT_BACKUP_STATEMENT},
                                                   {606, INSERT_BACKUP_STATEMENT},
                                                   {605, SET_LAST_BACKUP_STATEMENT},
                                                   {594, SET_LAST_BACKUP_STATEMENT},
                                                   {593, nullptr},
                                                   {-1, nullptr}};
    for (const auto& [version, statement] : records) EXPECT_EQ(BackupRecordStatement(version), statement) << version;
    EXPECT_STREQ(INSERT_BACKUP_STATEMENT, "insert into srv_backup (FILENAME) values (?);");
    EXPECT_STREQ(SET_LAST_BACKUP_STATEMENT,
                 "update srv_version set last_backup = current_date where version=(select max(version) from "
                 "srv_version);");
}

class BackupAndCheck : public testing::Test {
protected:
    // One database for the suite: its making takes the server a while.
    static void SetUpTestSuite() {
        try {
            db_ = std::make_unique<ui_testing::ServerPassport>("участок.fdb");
        } catch (const VException& e) {
            ADD_FAILURE() << WStringToUTF8(e.GetFullText());
            db_.reset();
        }
    }
    static void TearDownTestSuite() { db_.reset(); }
    void SetUp() override {
        ASSERT_TRUE(db_);
        if (!db_->Db().IsConnected()) db_->Db().Connect(true);
        db_->Run("delete from srv_backup");
        db_->Run("update srv_version set version = 1400, last_backup = null, last_check = null");
        ModalAnswers().Clear();
    }
    void TearDown() override { ModalAnswers().Clear(); }

    static std::unique_ptr<ui_testing::ServerPassport> db_;
};

std::unique_ptr<ui_testing::ServerPassport> BackupAndCheck::db_;

TEST_F(BackupAndCheck, ABackupIsWrittenAndRecordedAsTheVersionSays) {
    struct Case {
        int version;
        const char* recorded;  // the query that shows the record
        std::wstring expected;
    };
    const std::string folder = db_->Folder().MakeFolder("копии записи");
    const std::string file = folder + "/копия O'Neil.fbk";
    const Case cases[] = {
        {1400, "select FILENAME from srv_backup", StringToWString(file)},
        {600, "select cast(last_backup as date) - current_date from srv_version", L"0"},
        {593, "select coalesce(cast(last_backup as varchar(30)), 'none') || (select count(*) from srv_backup) from srv_version",
         L"none0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        db_->Run("delete from srv_backup");
        db_->Run("update srv_version set version = " + std::to_string(c.version) + ", last_backup = null");
        fs::remove(file);
        EXPECT_TRUE(BackupDatabaseToFile(db_->Db(), StringToWString(file)));
        EXPECT_EQ(GetBackupVersionClass(file.c_str()), SV_30);
        EXPECT_EQ(db_->Value(c.recorded), c.expected);
        EXPECT_EQ(db_->Db().GetOpenTransactionCount(), 0u);
    }
    EXPECT_TRUE(ModalAnswers().TakeSeen().empty());
}

TEST_F(BackupAndCheck, TheFileDialogProposesTheNamedFileWhichEnterWritesEvenWhereTheServerCannot) {
    const std::wstring folder = StringToWString(db_->Folder().MakeFolder("предложенная"));
    const std::wstring expectedName =
        (L"участок[1400_" + VTime::Now().DateWString() + L"].fbk");
    wxString title, proposedFolder, proposedName;
    std::wstring chosen;
    // Chooses the path; an empty path cancels.
    const auto choose = [&](const std::wstring& path) {
        return [&, path](wxDialog* dialog) {
            auto* files = dynamic_cast<wxFileDialog*>(dialog);
            if (!files) return int(wxID_CANCEL);
            title = files->GetMessage();
            proposedFolder = files->GetDirectory();
            proposedName = files->GetFilename();
            if (path.empty()) return int(wxID_CANCEL);
            chosen = ui_testing::ChooseFilePath(*files, wxString(path)).ToStdWstring();
            return int(wxID_OK);
        };
    };

    // Cancelled: nothing is written or recorded.
    ModalAnswers().Answer(choose(L""));
    EXPECT_FALSE(BackupDatabaseInteractive(nullptr, db_->Db(), folder));
    EXPECT_EQ(title, wxS("Резервное копирование"));
    EXPECT_EQ(ModalAnswers().TakeSeen().size(), 1u);
    EXPECT_EQ(db_->Value("select count(*) from srv_backup"), L"0");

    // The proposed name in the given folder, taken as it is.
    ModalAnswers().Answer(choose(folder + L"/" + expectedName));
    EXPECT_TRUE(BackupDatabaseInteractive(nullptr, db_->Db(), folder));
    EXPECT_EQ(proposedName, wxString(expectedName));
    EXPECT_EQ(proposedFolder, wxString(folder));
    ASSERT_EQ(chosen, folder + L"/" + expectedName);
    EXPECT_TRUE(fs::exists(WStringToString(chosen)));
    EXPECT_EQ(db_->Value("select FILENAME from srv_backup"), chosen);
    EXPECT_EQ(ModalAnswers().TakeSeen().size(), 1u);

    // A folder only its owner may enter, as a home folder on Debian: Enter
    // takes the proposed file, which this program writes as the user, and
    // the file restores.
    testing_support::TempFolder closed("trelvik-closed");
    chmod(closed.Path().c_str(), 0700);
    const std::wstring home = StringToWString(closed.Path());
    ModalAnswers().Answer([&](wxDialog* dialog) {
        auto* files = dynamic_cast<wxFileDialog*>(dialog);
        if (!files) return int(wxID_CANCEL);
        chosen = ui_testing::ChooseFilePath(*files, files->GetDirectory() + wxS("/") + files->GetFilename())
                     .ToStdWstring();
        return int(wxID_OK);
    });
    EXPECT_TRUE(BackupDatabaseInteractive(nullptr, db_->Db(), home));
    EXPECT_EQ(ModalAnswers().TakeSeen().size(), 1u) << "no error box";
    ASSERT_EQ(chosen, home + L"/" + expectedName);
    const std::string written = WStringToString(chosen);
    EXPECT_EQ(GetBackupVersionClass(written.c_str()), SV_30);
    EXPECT_EQ(db_->Value("select count(*) from srv_backup"), L"2");

    // The server cannot look into the folder; the restore sends it the file.
    const std::string restored = db_->Folder().File("восстановленная.fdb");
    VIBService service;
    service.Attach(LocalServer, DefaultAdminUser, DefaultAdminPassword);
    EXPECT_NO_THROW(RestoreDatabase(service, written, restored));
    service.Detach();
    EXPECT_TRUE(fs::exists(restored));
}

// The server addressed as a remote one ("127.1" is this machine's
// 127.0.0.1, but no name the program reads as local): its backup arrives
// through the service manager and lands in the user's own folder, recorded
// in the database; the check, which needs the server's own file access, is
// refused before anything is asked.
TEST_F(BackupAndCheck, ARemoteServersBackupLandsHereAndItsCheckIsRefused) {
    const char* const remoteName = "127.1";
    ASSERT_FALSE(IsLocalServerText(remoteName));
    VIBDatabase remote(remoteName, db_->Db().GetDatabasePath().c_str(), ProgramUser, ProgramPassword);
    try {
        RunCheckInteractive(remote, true);
        ADD_FAILURE() << "check of a remote server";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Проверка удаленных баз данных не поддерживается. [", 0), 0u);
    }
    EXPECT_TRUE(ModalAnswers().TakeSeen().empty());

    remote.Connect(true);
    testing_support::TempFolder home("trelvik-remote-home");
    chmod(home.Path().c_str(), 0700);
    std::wstring chosen;
    ModalAnswers().Answer([&](wxDialog* dialog) {
        auto* files = dynamic_cast<wxFileDialog*>(dialog);
        if (!files) return int(wxID_CANCEL);
        chosen = ui_testing::ChooseFilePath(*files, files->GetDirectory() + wxS("/") + files->GetFilename())
                     .ToStdWstring();
        return int(wxID_OK);
    });
    EXPECT_TRUE(BackupDatabaseInteractive(nullptr, remote, StringToWString(home.Path())));
    remote.Disconnect();
    EXPECT_EQ(ModalAnswers().TakeSeen().size(), 1u) << "no error box";
    ASSERT_EQ(chosen.rfind(StringToWString(home.Path()) + L"/участок[1400_", 0), 0u) << WStringToUTF8(chosen);
    EXPECT_EQ(GetBackupVersionClass(WStringToString(chosen).c_str()), SV_30);
    EXPECT_EQ(db_->Value("select FILENAME from srv_backup"), chosen);
}

TEST_F(BackupAndCheck, AHealthyDatabaseChecksWithoutErrorsAndAFailedCheckSaysItDidNotRun) {
    // Shut down for the check: the test's own attachment goes first.
    db_->Db().Disconnect();
    ModalAnswers().Answer(wxID_OK);
    EXPECT_EQ(RunCheckInteractive(db_->Db(), false), VCheckOutcome::NoErrors);
    auto seen = ModalAnswers().TakeSeen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, wxS("Проверка завершена"));
    EXPECT_EQ(seen[0].message, wxS("Ошибок БД не обнаружено."));
    EXPECT_EQ(seen[0].style & (wxOK | wxCENTRE), wxOK | wxCENTRE);

}

// A file the check cannot work on: one Russian box names the file and says
// what failed, the server's words after it where the server was asked.
TEST_F(BackupAndCheck, ACheckThatCannotRunSaysInRussianWhatFailedWithWhichFile) {
    const std::string text = db_->Folder().File("не база.fdb");
    testing_support::WriteBytes(text, "no database here");
    const std::string zeros = db_->Folder().File("нули.fdb");
    testing_support::WriteBytes(zeros, std::string(16384, '\0'));
    // A database's header page (type 1, pages of 8192 bytes, structure 12)
    // and nothing after it: the server itself tells what is wrong.
    std::string header(4096, '\0');
    header[0] = 1;
    header[17] = 0x20;
    header[18] = 0x0C;
    header[19] = static_cast<char>(0x80);
    const std::string cut = db_->Folder().File("обрезанная.fdb");
    testing_support::WriteBytes(cut, header);
    const std::string missing = db_->Folder().File("нет.fdb");
    const std::pair<std::string, std::string> cases[] = {
        {text, "Проверка БД не выполнена, файл " + text + " не изменён: это не файл базы данных Firebird."},
        {zeros, "Проверка БД не выполнена, файл " + zeros + " не изменён: это не файл базы данных Firebird."},
        {missing, "Проверка БД не выполнена: файл " + missing + " не найден."},
        {cut, "Проверка БД " + cut + " не выполнена. "},
    };
    for (const auto& [path, lead] : cases) {
        SCOPED_TRACE(path);
        VIBDatabase database("localhost", path.c_str(), "ZEMT7", "KULMA");
        ModalAnswers().Answer(wxID_OK);
        EXPECT_EQ(RunCheckInteractive(database, false), VCheckOutcome::NotRun);
        const auto seen = ModalAnswers().TakeSeen();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].caption, wxS("Ошибка"));
        const std::string message = WStringToUTF8(seen[0].message.ToStdWstring());
        EXPECT_EQ(message.rfind(lead, 0), 0u) << message;
    }
    EXPECT_EQ(testing_support::ReadBytes(text), "no database here");
}

// A shut-down database is not checked: the box leads with who shut it down
// and what brings it back, and the database stays as it was found.
TEST_F(BackupAndCheck, ACheckOfAShutDownDatabaseSaysByWhomAndLeavesItSo) {
    const std::string path = db_->Folder().File("закрытая.fdb");
    dbtest::CreateEmptyDatabase("localhost:" + path);
    const std::pair<dbtest::Shutdown, std::string> cases[] = {
        {dbtest::Shutdown::Multi, " остановлена прерванным исправлением или проверкой; в работу её возвращает команда "
                               "«Исправить ошибки БД»."},
        {dbtest::Shutdown::Single, " остановлена администратором сервера Firebird; в работу её возвращает он."},
    };
    for (const auto& [mode, told] : cases) {
        dbtest::SetShutdownMode(path, mode);
        VIBDatabase database("localhost", path.c_str(), "ZEMT7", "KULMA");
        ModalAnswers().Answer(wxID_OK);
        EXPECT_EQ(RunCheckInteractive(database, false), VCheckOutcome::NotRun);
        const auto seen = ModalAnswers().TakeSeen();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].caption, wxS("Ошибка"));
        EXPECT_EQ(WStringToUTF8(seen[0].message.ToStdWstring()).rfind("БД " + path + told, 0), 0u)
            << WStringToUTF8(seen[0].message.ToStdWstring());
        EXPECT_TRUE(dbtest::ShutDownAtLeast(path, mode)) << "the check brought the database online";
        dbtest::SetShutdownMode(path, dbtest::Shutdown::Online);
    }
}

TEST_F(BackupAndCheck, TheCheckDateIsRecordedFromVersion769On) {
    const std::pair<int, std::wstring> cases[] = {{1400, L"0"}, {769, L"0"}, {768, L"none"}, {700, L"none"}};
    for (const auto& [version, recorded] : cases) {
        SCOPED_TRACE(version);
        db_->Run("update srv_version set version = " + std::to_string(version) + ", last_check = null");
        SetLastCheckDate(db_->Db());
        EXPECT_EQ(db_->Value("select coalesce(cast(cast(last_check as date) - current_date as varchar(9)), 'none') "
                             "from srv_version"),
                  recorded);
        EXPECT_EQ(db_->Db().GetOpenTransactionCount(), 0u);
    }
    EXPECT_TRUE(ModalAnswers().TakeSeen().empty());
}

}  // namespace
