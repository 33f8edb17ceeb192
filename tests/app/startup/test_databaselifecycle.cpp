// The database lifecycle in the main window, against the local server: the
// checks after connecting (structure version, backup and check reminders),
// the creation commands and the service commands.
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/app.h>
#include <wx/aui/auibook.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/filepicker.h>
#include <wx/init.h>
#include <wx/textctrl.h>

#include <wx/time.h>

#include <algorithm>
#include <boost/filesystem.hpp>
#include <functional>
#include <memory>
#include <string>

#include "app/mainwindow/databasechecks.h"
#include "app/mainwindow/mainframe.h"
#include "app/program_runner.h"
#include "app/toolkit_support.h"
#include "app/server_database.h"
#include "baselib/exceptions.h"
#include "baselib/filepath.h"
#include "baselib/folders.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "common/dbfixture.h"
#include "common/dbsupport.h"
#include "common/test_support.h"
#include "common/waits.h"
#include "dblib/dblib.h"
#include "dblib/services.h"
#include "app/option_files.h"
#include "uilib/database/createbasefrombackupdialog.h"
#include "uilib/database/databasedirdialog.h"
#include "uilib/database/repairdatabasedialog.h"
#include "uilib/database/restoredatabasedialog.h"
#include "uilib/grid/dbgrid.h"
#include "uilib/grid/dbgrideditrow.h"
#include "uilib/grid_test_support.h"
#include "uilib/dialogs/ids.h"
#include "uilib/ui_test_support.h"

namespace {

namespace fs = boost::filesystem;
using ui_testing::ModalAnswers;
using ui_testing::ModalSeen;

using app_testing::ConfigFile;
using app_testing::SendCommand;

// A timestamp the given number of days before today's midnight.
std::string DaysAgo(int days) { return "cast(current_date - " + std::to_string(days) + " as timestamp)"; }

TEST(DatabaseChecks, VersionsAndRemindersAsTheMainWindowJudgesThem) {
    const std::pair<std::int32_t, VStructureVerdict> verdicts[] = {
        {-1, VStructureVerdict::NotConnected}, {0, VStructureVerdict::TooOld},      {999, VStructureVerdict::TooOld},
        {1000, VStructureVerdict::Outdated},   {1399, VStructureVerdict::Outdated}, {1400, VStructureVerdict::Current},
        {1401, VStructureVerdict::TooNew}};
    for (const auto& [version, verdict] : verdicts) EXPECT_EQ(JudgeStructureVersion(version), verdict) << version;
    EXPECT_EQ(MakeOutdatedText(1300), L"Текущая база данных (версия 1300) устарела.\n");

    dbtest::ServerFolder folder;
    auto db = dbtest::NewPassportDatabase("", folder.File("reminders.fdb"));
    const auto run = [&](const std::string& sql) {
        VIBTransaction t = db->StartTransaction();
        db->ExecuteImmediate(t, UTF8ToWString(sql));
        db->Commit(t);
    };
    struct Case {
        const char* name;
        int version;
        std::string lastBackup, lastCheck, backupRow;  // SQL expressions; empty: none
        std::int32_t backupLimit, checkLimit;
        std::wstring backupQuestion, checkQuestion;  // empty: not due
    };
    const std::int32_t never = VDatabaseEntry::NEVER;
    const Case cases[] = {
        {"593 never reminds of a backup", 593, DaysAgo(100), "", "", 7, 30, L"", L""},
        {"594, backup ten days ago, 7 allowed", 594, DaysAgo(10), "", "", 7, 30,
         L"Выполнить резервное копирование?\nВремя с последнего резервного копирования: 10 дней", L""},
        {"605, backup five days ago, 7 allowed", 605, DaysAgo(5), "", "", 7, never, L"", L""},
        {"606 counts the whole days since the newest srv_backup row", 606, DaysAgo(100), "", DaysAgo(9), 7, never,
         L"Выполнить резервное копирование?\nВремя с последнего резервного копирования: 9 дней", L""},
        {"768 records no check", 768, "", DaysAgo(50), "", never, 30, L"", L""},
        {"769, never checked", 769, "", "", "", never, 30, L"", L"Выполнить проверку БД?\nБД ни разу не проверялась."},
        {"769, the 1970 placeholder", 769, "", "'01-01-1970'", "", never, 30, L"",
         L"Выполнить проверку БД?\nБД ни разу не проверялась."},
        {"1400, checked 31 days ago, 30 allowed", 1400, "", DaysAgo(31), "", never, 30, L"",
         L"Выполнить проверку БД?\nВремя с последней проверки БД: 31 дней"},
        {"1400, checked 30 days ago, 30 allowed", 1400, "", DaysAgo(30), "", never, 30, L"", L""},
        {"1400, never checked, never remind", 1400, "", "", "", never, never, L"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run("delete from srv_backup");
        run("update srv_version set version = " + std::to_string(c.version) + ", date_comp = " + DaysAgo(1) +
            ", last_backup = " + (c.lastBackup.empty() ? "null" : c.lastBackup) +
            ", last_check = " + (c.lastCheck.empty() ? "null" : c.lastCheck));
        if (!c.backupRow.empty()) run("insert into srv_backup (time_backup) values (" + c.backupRow + ")");
        VDatabaseEntry entry(L"x", L"", L"", L"");
        entry.daysWithoutBackup = c.backupLimit;
        entry.daysWithoutCheck = c.checkLimit;
        const VDueReminders due = FindDueReminders(*db, entry);
        EXPECT_EQ(due.backup ? MakeBackupQuestion(due.daysSinceBackup) : L"", c.backupQuestion);
        EXPECT_EQ(due.check ? MakeCheckQuestion(due.daysSinceCheck) : L"", c.checkQuestion);
    }
}

// The main window in this process with the current database on the local
// server; every question it asks is answered by the test.
class Lifecycle : public app_testing::WindowSuite {
protected:
    void SetUp() override {
        WindowSuite::SetUp();
        if (IsSkipped()) return;
        fs::create_directories(fs::path(ConfigFile(L".databases")).parent_path());
        fs::create_directories(WStringToString(VFilePath(VFolders::Instance().GetLogFolder(), L"").GetFullPath()));
        fs::remove(ConfigFile(L".trelvik"));
        ModalAnswers().Clear();
        folder_ = std::make_unique<dbtest::ServerFolder>();
        path_ = app_testing::CreateServerDatabase(folder_->Path(), {"create table edits (id integer)"});
        ASSERT_FALSE(path_.empty());
        ListOnly("Database=Тест;localhost;" + path_ + ";;2147483647;2147483647\nDatabase1=Тест;localhost;" + path_ +
                 ";;2147483647;2147483647\n");
    }
    void TearDown() override {
        for (wxWindow* window : wxTopLevelWindows) window->Close(true);
        CloseAll();
        ModalAnswers().Clear();
    }

    static void ListOnly(const std::string& text) { testing_support::WriteBytes(ConfigFile(L".databases"), text); }

    // Runs the statement as the administrator on the test's database.
    void Run(const std::string& sql) {
        VIBDatabase admin;
        admin.Open("localhost", path_.c_str(), DefaultAdminUser, DefaultAdminPassword, true);
        VIBTransaction t = admin.StartTransaction();
        admin.ExecuteImmediate(t, UTF8ToWString(sql));
        admin.Commit(t);
    }
    std::wstring Value(const std::string& sql, const std::string& path = "") {
        VIBDatabase admin;
        admin.Open("localhost", (path.empty() ? path_ : path).c_str(), DefaultAdminUser, DefaultAdminPassword, true);
        VIBTransaction t = admin.StartTransaction();
        VIBDataHandlerParameter rows;
        admin.Query(t, UTF8ToWString(sql), rows);
        admin.Commit(t);
        return rows.GetRowCount() ? rows.GetValue(0, 0).AsString() : L"<no row>";
    }

    static VTrelvikMainFrame* Open() {
        auto* frame = new VTrelvikMainFrame(nullptr, wxID_ANY, wxS("Редактор БД"), wxDefaultPosition, wxDefaultSize,
                                            wxDEFAULT_FRAME_STYLE);
        frame->Show(true);
        return frame;
    }
    static void Command(VTrelvikMainFrame& frame, int id) {
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(&frame);
        frame.ProcessWindowEvent(command);
    }
    // Closes the windows and lets them go; the settings files are written then.
    static void CloseAll() {
        for (wxWindow* window : wxTopLevelWindows) window->Close(true);
        const bool closed = testing_support::WaitUntil(
            [] {
                wxTheApp->ProcessPendingEvents();
                wxTheApp->ProcessIdle();
                return wxTopLevelWindows.empty();
            },
            std::chrono::milliseconds(5));
        if (!closed) {
            std::string left;
            for (const wxWindow* window : wxTopLevelWindows) left += " \"" + window->GetLabel().utf8_string() + "\"";
            ADD_FAILURE() << "windows still open after the wait's bound:" << left;
        }
    }
    // What was asked, as "caption: message".
    static std::vector<std::wstring> Asked() {
        std::vector<std::wstring> asked;
        for (const ModalSeen& seen : ModalAnswers().TakeSeen()) {
            asked.push_back((seen.caption + wxS(": ") + seen.message).ToStdWstring());
        }
        return asked;
    }
    // An answer that clicks the button after the setting.
    template <class Dialog>
    static void Fill(std::function<void(Dialog&)> fill, int button) {
        ModalAnswers().Answer([fill, button](wxDialog* dialog) {
            auto* typed = dynamic_cast<Dialog*>(dialog);
            if (!typed) return int(wxID_CANCEL);
            fill(*typed);
            wxCommandEvent click(wxEVT_BUTTON, button);
            dialog->ProcessWindowEvent(click);
            return dialog->GetReturnCode();
        });
    }
    // Sends the command, whose one error box is answered, and checks that the
    // box leads with the text.
    static void ExpectFailureLeads(VTrelvikMainFrame& frame, int command, const std::wstring& lead) {
        ModalAnswers().Answer(wxID_OK);
        Command(frame, command);
        const auto asked = Asked();
        ASSERT_EQ(asked.size(), 2u);
        EXPECT_EQ(asked[1].rfind(L"Ошибка: " + lead, 0), 0u) << WStringToUTF8(asked[1]);
    }
    // A copy of the backup that ends after its first 4096 bytes.
    static std::string CutShort(const std::string& backup, const std::string& cut) {
        testing_support::WriteBytes(cut, testing_support::ReadBytes(backup).substr(0, 4096));
        return cut;
    }
    // The test's database backed up into a file of the folder.
    std::string BackUp(const std::string& name) {
        const std::string backup = folder_->File(name);
        VIBService service;
        service.Attach("localhost", DefaultAdminUser, DefaultAdminPassword);
        BackupDatabase(service, path_, backup);
        return backup;
    }
    // A file named as a backup that holds none.
    std::string NotABackup() {
        const std::string garbage = folder_->File("мусор.fbk");
        testing_support::WriteBytes(garbage, "no backup here");
        return garbage;
    }
    // Answers the dialog of «Создать БД из резервной копии»: «Из копии»,
    // restored from the backup into the target, on the server.
    static void FillFromBackup(const std::string& from, const std::string& to, const std::string& rides,
                               const wxString& server = wxS("localhost")) {
        Fill<VCreateBaseFromBackupDialog>(
            [from, to, rides, server](VCreateBaseFromBackupDialog& dialog) {
                dialog.GetNameField()->SetValue(wxS("Из копии"));
                dialog.GetServerField()->SetValue(server);
                dialog.GetBackupField()->SetPath(wxString(StringToWString(from)));
                dialog.GetDatabaseField()->SetPath(wxString(StringToWString(to)));
                dialog.GetRideFolderField()->SetPath(wxString(StringToWString(rides)));
            },
            wxID_SAVE);
    }
    static void ChooseFile(const std::string& path) {
        ModalAnswers().Answer([path](wxDialog* dialog) {
            auto* files = dynamic_cast<wxFileDialog*>(dialog);
            if (!files) return int(wxID_CANCEL);
            ui_testing::ChooseFilePath(*files, wxString(StringToWString(path)));
            return int(wxID_OK);
        });
    }

    std::unique_ptr<dbtest::ServerFolder> folder_;
    std::string path_;
};

TEST_F(Lifecycle, TheStructureVersionIsJudgedAfterConnectingAndAnOutdatedOneIsOfferedTheUpdate) {
    const std::wstring sqlFolder = VFolders::Instance().GetSqlFolder().GetFullPath();
    struct Case {
        int version;
        std::vector<int> answers;
        std::vector<std::wstring> asked;
    };
    const Case cases[] = {
        {1400, {}, {}},
        {999, {wxID_OK}, {L"Ошибка: База данных устарела и не может быть использована"}},
        {1401,
         {wxID_OK},
         {L"Требуется обновление программы: Используемая база более новая, чем поддерживает программа.\nНеобходимо "
          L"обновить программу."}},
        {1300,
         {wxID_NO, wxID_OK},
         {L"Требуется обновление базы данных: ", L"Внимание: Вы используете устаревшую версию базы данных."}},
        // The program ships no alter scripts: the first one is missing.
        {1300,
         {wxID_YES, wxID_OK, wxID_OK},
         {L"Требуется обновление базы данных: ", L"Ошибка: Отсутствует файл\n" + sqlFolder + L"/alter_1301.sql",
          L"Внимание: Вы используете устаревшую версию базы данных."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        Run("update srv_version set version = " + std::to_string(c.version));
        for (const int answer : c.answers) ModalAnswers().Answer(answer);
        VTrelvikMainFrame* frame = Open();
        EXPECT_EQ(Asked(), c.asked);
        EXPECT_TRUE(frame->GetDatabase()->IsConnected());
        EXPECT_EQ(frame->GetTitle(), wxS("Редактор БД 3.77[2026-04-21] [Тест]"));
        EXPECT_EQ(frame->GetDatabase()->GetDatabaseVersion(), c.version);
        CloseAll();
    }
}

TEST_F(Lifecycle, RemindersAskWithTheirDaysAndOnlyACheckThatRanIsRecorded) {
    Run("insert into srv_backup (time_backup) values (" + DaysAgo(9) + ")");
    ListOnly("Database=Тест;localhost;" + path_ + ";;7;30\n");
    // Declined: nothing runs, nothing is recorded.
    ModalAnswers().Answer(wxID_NO);
    ModalAnswers().Answer(wxID_NO);
    VTrelvikMainFrame* frame = Open();
    EXPECT_EQ(Asked(), (std::vector<std::wstring>{
                           L"Рекомендуется резервное копирование: Выполнить резервное копирование?\nВремя с последнего "
                           L"резервного копирования: 9 дней",
                           L"Рекомендуется проверка БД: Выполнить проверку БД?\nБД ни разу не проверялась."}));
    EXPECT_EQ(Value("select coalesce(cast(last_check as varchar(30)), 'none') from srv_version"), L"none");
    CloseAll();

    // Accepted: the window lets go of the database for the check and comes back.
    ModalAnswers().Answer(wxID_NO);
    ModalAnswers().Answer(wxID_YES);
    ModalAnswers().Answer(wxID_YES);
    ModalAnswers().Answer(wxID_OK);
    // The window sets the log's level as it opens, which rebuilds the log's
    // list: the lines are looked for after a mark of this test's own.
    const std::wstring mark = L"reminders accepted " + std::to_wstring(wxGetUTCTimeMillis().GetValue());
    GetLog().Write(VLogRecord(mark, 1));
    frame = Open();
    const auto asked = Asked();
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[2], L"Начать проверку БД?: Проверка БД займет длительное время.\nВо время проверки работа с БД будет "
                        L"невозможна!\nНе прерывайте операцию!\n\nНачать проверку БД?");
    EXPECT_EQ(asked[3], L"Проверка завершена: Ошибок БД не обнаружено.");
    EXPECT_TRUE(frame->GetDatabase()->IsConnected());
    EXPECT_EQ(Value("select cast(last_check as date) - current_date from srv_version"), L"0");
    std::vector<std::wstring> lines;
    for (size_t i = 0; i < GetLog().GetRecordCount(); ++i) lines.push_back(GetLog().GetRecord(i).GetText());
    const auto start = std::find(lines.begin(), lines.end(), mark);
    ASSERT_NE(start, lines.end());
    const auto began = std::find(start, lines.end(), L"Начало проверки БД");
    EXPECT_NE(std::find(began, lines.end(), L"Проверка БД завершена"), lines.end());
}

TEST_F(Lifecycle, CreatingMakesTheDatabaseFromTheScriptsConnectsAndListsIt) {
    VTrelvikMainFrame* frame = Open();
    const std::string rides = folder_->MakeFolder("rides");
    const std::string made = folder_->File("новая база.fdb");
    const auto fill = [&](const std::string& path) {
        Fill<VEditBaseDialog>(
            [path, rides](VEditBaseDialog& dialog) {
                dialog.GetNameField()->SetValue(wxS("Новая"));
                dialog.GetDatabaseField()->SetPath(wxString(StringToWString(path)));
                dialog.GetRideFolderField()->SetPath(wxString(StringToWString(rides)));
            },
            wxID_SAVE);
    };

    // A folder the server may not write: said before anything is made.
    testing_support::TempFolder closed("trelvik-closed");
    chmod(closed.Path().c_str(), 0700);
    fill(closed.File("x.fdb"));
    ModalAnswers().Answer(wxID_OK);
    Command(*frame, ID_CREATE_DATABASE);
    auto asked = Asked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].rfind(L"Ошибка: Сервер Firebird работает от имени пользователя firebird", 0), 0u);
    EXPECT_TRUE(frame->GetDatabase()->IsConnected());
    EXPECT_EQ(frame->GetCurrentDatabase().databasePath, StringToWString(path_));

    fill(made);
    Command(*frame, ID_CREATE_DATABASE);
    EXPECT_EQ(Asked().size(), 1u);
    EXPECT_EQ(frame->GetTitle(), wxS("Редактор БД 3.77[2026-04-21] [Новая]"));
    EXPECT_EQ(frame->GetDatabase()->GetDatabasePath(), made);
    EXPECT_EQ(frame->GetDatabase()->GetDatabaseVersion(), 1400);
    EXPECT_EQ(Value("select count(*) from ENU_DIR_TYPE", made) != L"0", true);
    CloseAll();
    const std::string list = testing_support::ReadBytes(ConfigFile(L".databases"));
    const std::string entry = "Новая;localhost;" + made + ";" + rides + ";2147483647;2147483647";
    EXPECT_NE(list.find("Database=" + entry + "\n"), std::string::npos) << list;
    EXPECT_NE(list.find("Database2=" + entry + "\n"), std::string::npos) << list;
}

// «Создать и подключить БД» on a disk too small for the database: one box
// tells the failure in Russian with the file, no file is left, and the
// window stays on the database it had, its title, rows and list as they were.
TEST_F(Lifecycle, CreatingOnAFullDiskLeavesNoFileAndTheWindowOnItsDatabase) {
    dbtest::SmallServerDisk disk(2 * 1024 * 1024);
    if (!disk.Mounted()) GTEST_SKIP() << "no small disk here (mounting one takes root)";
    Run("insert into ADM_ROAD (id, code, name) values (901, '01', 'Северная')");
    const std::string listBefore = testing_support::ReadBytes(ConfigFile(L".databases"));
    const std::string made = disk.File("новая база.fdb");
    const std::string rides = folder_->MakeFolder("rides");
    VTrelvikMainFrame* frame = Open();
    ASSERT_EQ(frame->GetGrid(ID_ROADS_GRID)->GetNumberRows(), 1);
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        Fill<VEditBaseDialog>(
            [&](VEditBaseDialog& dialog) {
                dialog.GetNameField()->SetValue(wxS("Новая"));
                dialog.GetDatabaseField()->SetPath(wxString(StringToWString(made)));
                dialog.GetRideFolderField()->SetPath(wxString(StringToWString(rides)));
            },
            wxID_SAVE);
        ModalAnswers().Answer(wxID_OK);
        Command(*frame, ID_CREATE_DATABASE);
        const auto asked = Asked();
        ASSERT_EQ(asked.size(), 2u);
        EXPECT_EQ(asked[1].rfind(L"Ошибка: Не удалось создать БД localhost:" + StringToWString(made) + L". ", 0), 0u)
            << WStringToUTF8(asked[1]);
        EXPECT_EQ(asked[1].find(L"не удалён"), std::wstring::npos) << WStringToUTF8(asked[1]);
        EXPECT_FALSE(fs::exists(made)) << "a half-made file was left";
        EXPECT_TRUE(frame->GetDatabase()->IsConnected());
        EXPECT_EQ(frame->GetDatabase()->GetDatabasePath(), path_);
        EXPECT_EQ(frame->GetCurrentDatabase().databasePath, StringToWString(path_));
        EXPECT_EQ(frame->GetTitle(), wxS("Редактор БД 3.77[2026-04-21] [Тест]"));
        EXPECT_EQ(frame->GetGrid(ID_ROADS_GRID)->GetNumberRows(), 1);
    }
    CloseAll();
    EXPECT_EQ(testing_support::ReadBytes(ConfigFile(L".databases")), listBefore);
}

TEST_F(Lifecycle, CreatingFromABackupRestoresConnectsAndListsAndAFailedRestoreStops) {
    const std::string backup = BackUp("копия.fbk");
    const std::string garbage = NotABackup();
    const std::string rides = folder_->MakeFolder("rides");
    const auto fill = [&](const std::string& from, const std::string& to) { FillFromBackup(from, to, rides); };
    VTrelvikMainFrame* frame = Open();

    // Not a backup: the restore is refused and nothing else happens.
    fill(garbage, folder_->File("не будет.fdb"));
    ModalAnswers().Answer(wxID_OK);
    Command(*frame, ID_CREATE_DATABASE_FROM_BACKUP);
    auto asked = Asked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].rfind(L"Ошибка: Файл " + StringToWString(garbage) +
                                 L" - это текстовый файл, а не резервная копия БД. Выберите файл резервной копии БД",
                             0),
              0u)
        << WStringToUTF8(asked[1]);
    EXPECT_EQ(frame->GetDatabase()->GetDatabasePath(), path_);
    EXPECT_EQ(frame->GetTitle(), wxS("Редактор БД 3.77[2026-04-21] [Тест]"));

    // Onto an existing file: the entry dialog refuses it.
    Fill<VCreateBaseFromBackupDialog>(
        [&](VCreateBaseFromBackupDialog& dialog) {
            dialog.GetNameField()->SetValue(wxS("Из копии"));
            dialog.GetBackupField()->SetPath(wxString(StringToWString(backup)));
            dialog.GetDatabaseField()->SetPath(wxString(StringToWString(path_)));
            dialog.GetRideFolderField()->SetPath(wxString(StringToWString(rides)));
        },
        wxID_SAVE);
    ModalAnswers().Answer(wxID_OK);
    Command(*frame, ID_CREATE_DATABASE_FROM_BACKUP);
    asked = Asked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1], L"Ошибка: Файл базы данных с заданным именем уже существует");

    // A backup cut short: the server's failure is led by what failed and with
    // which files.
    const std::string cut = CutShort(backup, folder_->File("обрезанная.fbk"));
    const std::string notRestored = folder_->File("из обрезанной.fdb");
    fill(cut, notRestored);
    ExpectFailureLeads(*frame, ID_CREATE_DATABASE_FROM_BACKUP,
                       L"Не удалось создать БД " + StringToWString(notRestored) + L" из резервной копии " +
                           StringToWString(cut) + L". ");
    EXPECT_EQ(frame->GetDatabase()->GetDatabasePath(), path_);
    EXPECT_FALSE(fs::exists(notRestored)) << "the restore's unfinished database was left";

    // The program's own backups lie in the user's folder, where the server may
    // not look: the program reads the file and sends it.
    const std::string own = folder_->File("свои копии");
    fs::create_directories(own);
    fs::permissions(own, fs::owner_all);
    const std::string ownBackup = own + "/копия.fbk";
    fs::copy_file(backup, ownBackup);
    const std::string restored = folder_->File("из копии.fdb");
    fill(ownBackup, restored);
    Command(*frame, ID_CREATE_DATABASE_FROM_BACKUP);
    EXPECT_EQ(Asked().size(), 1u);
    EXPECT_TRUE(frame->GetDatabase()->IsConnected());
    EXPECT_EQ(frame->GetDatabase()->GetDatabasePath(), restored);
    EXPECT_EQ(frame->GetTitle(), wxS("Редактор БД 3.77[2026-04-21] [Из копии]"));
    EXPECT_EQ(Value("select count(*) from edits", restored), L"0");
    CloseAll();
    const std::string list = testing_support::ReadBytes(ConfigFile(L".databases"));
    const std::string entry = "Из копии;localhost;" + restored + ";" + rides + ";2147483647;2147483647";
    // "Database" and "Database1" make two keys: the new entry is number 2.
    EXPECT_NE(list.find("Database=" + entry + "\n"), std::string::npos) << list;
    EXPECT_NE(list.find("Database2=" + entry + "\n"), std::string::npos) << list;
}

// A «Создать БД из резервной копии» that fails, in the restore or in the
// switch to the restored database, leaves the window on the database it
// had: its title, rows, a reconnect, «Информация о базе», «Настройка базы ›
// OK» and «Выход» all keep to it, and the next start opens on it.
TEST_F(Lifecycle, AFailedCreationFromABackupLeavesTheWindowAndTheListOnItsDatabase) {
    Run("insert into ADM_ROAD (id, code, name) values (901, '01', 'Северная')");
    const std::string backup = BackUp("копия.fbk");
    const std::string garbage = NotABackup();
    const std::string rides = folder_->MakeFolder("rides");
    const std::string listBefore = testing_support::ReadBytes(ConfigFile(L".databases"));
    // The restore is always the local server's; the record's server is the
    // one the window connects to.
    const struct {
        const char* name;
        std::string backup, target;
        const wchar_t* server;
        std::wstring lead;
    } cases[] = {
        {"not a backup", garbage, folder_->File("не будет.fdb"), L"localhost", L"Ошибка: "},
        {"a backup cut short", CutShort(backup, folder_->File("обрезанная.fbk")), folder_->File("из обрезанной.fdb"),
         L"localhost", L"Ошибка: Не удалось создать БД "},
        {"restored on a server that does not answer", backup, folder_->File("недоступная.fdb"), L"localhost/1",
         L"Ошибка: "},
    };
    VTrelvikMainFrame* frame = Open();
    ASSERT_EQ(frame->GetGrid(ID_ROADS_GRID)->GetNumberRows(), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FillFromBackup(c.backup, c.target, rides, c.server);
        ModalAnswers().Answer(wxID_OK);
        Command(*frame, ID_CREATE_DATABASE_FROM_BACKUP);
        const auto asked = Asked();
        ASSERT_EQ(asked.size(), 2u);
        EXPECT_EQ(asked[1].rfind(c.lead, 0), 0u) << WStringToUTF8(asked[1]);
        EXPECT_TRUE(frame->GetDatabase()->IsConnected());
        EXPECT_EQ(frame->GetDatabase()->GetDatabasePath(), path_);
        EXPECT_EQ(frame->GetCurrentDatabase().databasePath, StringToWString(path_));
        EXPECT_EQ(frame->GetCurrentDatabase().name, L"Тест");
        EXPECT_EQ(frame->GetTitle(), wxS("Редактор БД 3.77[2026-04-21] [Тест]"));
        EXPECT_EQ(frame->GetGrid(ID_ROADS_GRID)->GetNumberRows(), 1);
        EXPECT_FALSE(fs::exists(c.target)) << "the command left its file";
    }

    // A restore into the open database's file is refused before the server
    // is asked.
    Fill<VRestoreDatabaseDialog>(
        [&](VRestoreDatabaseDialog& dialog) {
            dialog.GetBackupField()->SetPath(wxString(StringToWString(backup)));
            dialog.GetDatabaseField()->SetPath(wxString(StringToWString(path_)));
        },
        wxID_OK);
    ModalAnswers().Answer(wxID_OK);
    Command(*frame, ID_RESTORE_DATABASE);
    auto asked = Asked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1], L"Ошибка: Файл базы данных " + StringToWString(path_) + L" уже существует.");
    EXPECT_TRUE(frame->GetDatabase()->IsConnected());
    EXPECT_EQ(frame->GetGrid(ID_ROADS_GRID)->GetNumberRows(), 1);

    // The check of the open file lets go of it and connects again.
    ChooseFile(path_);
    ModalAnswers().Answer(wxID_YES);
    ModalAnswers().Answer(wxID_OK);
    Command(*frame, ID_CHECK_DATABASE);
    asked = Asked();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[2], L"Проверка завершена: Ошибок БД не обнаружено.");
    EXPECT_TRUE(frame->GetDatabase()->IsConnected());
    EXPECT_EQ(frame->GetDatabase()->GetDatabasePath(), path_);

    ModalAnswers().Answer(wxID_OK);
    Command(*frame, ID_DATABASE_INFO);
    asked = Asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].rfind(L"Информация о базе данных: Путь к базе данных: " + StringToWString(path_) + L"\n", 0), 0u)
        << WStringToUTF8(asked[0]);

    Fill<VDatabaseDirDialog>([](VDatabaseDirDialog&) {}, wxID_OK);
    Command(*frame, ID_DATABASE_SETTINGS);
    EXPECT_EQ(Asked(), std::vector<std::wstring>{L"Настройка базы: "});
    Command(*frame, ID_QUIT);
    CloseAll();
    EXPECT_EQ(testing_support::ReadBytes(ConfigFile(L".databases")), listBefore);

    frame = Open();
    EXPECT_TRUE(Asked().empty());
    EXPECT_TRUE(frame->GetDatabase()->IsConnected());
    EXPECT_EQ(frame->GetDatabase()->GetDatabasePath(), path_);
    EXPECT_EQ(frame->GetTitle(), wxS("Редактор БД 3.77[2026-04-21] [Тест]"));
    EXPECT_EQ(frame->GetGrid(ID_ROADS_GRID)->GetNumberRows(), 1);
}

// «Создать БД из резервной копии» of a backup of a database that is no
// passport database: told in Russian with the file, which goes; the window
// and the list stay on the database they had.
TEST_F(Lifecycle, ABackupOfNoPassportDatabaseIsToldAndTheRestoredFileRemoved) {
    const std::string other = folder_->File("не паспорт.fdb");
    dbtest::CreateEmptyDatabase("localhost:" + other);
    {
        VIBDatabase made;
        made.Open("localhost", other.c_str(), DefaultAdminUser, DefaultAdminPassword, true);
        VIBTransaction t = made.StartTransaction();
        made.ExecuteImmediate(t, L"create table ROUTES (ID integer)");
        made.Commit(t);
        made.Disconnect();
    }
    const std::string backup = folder_->File("чужая копия.fbk");
    {
        VIBService service;
        service.Attach("localhost", DefaultAdminUser, DefaultAdminPassword);
        BackupDatabase(service, other, backup);
    }
    const std::string listBefore = testing_support::ReadBytes(ConfigFile(L".databases"));
    const std::string restored = folder_->File("из чужой копии.fdb");
    VTrelvikMainFrame* frame = Open();
    FillFromBackup(backup, restored, folder_->MakeFolder("rides"));
    ModalAnswers().Answer(wxID_OK);
    Command(*frame, ID_CREATE_DATABASE_FROM_BACKUP);
    const auto asked = Asked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1], L"Ошибка: Файл " + StringToWString(restored) + L", восстановленный из резервной копии " +
                            StringToWString(backup) +
                            L", - это не база данных паспорта пути: в нём нет версии её структуры. Файл удалён.");
    EXPECT_FALSE(fs::exists(restored));
    EXPECT_TRUE(frame->GetDatabase()->IsConnected());
    EXPECT_EQ(frame->GetDatabase()->GetDatabasePath(), path_);
    EXPECT_EQ(frame->GetTitle(), wxS("Редактор БД 3.77[2026-04-21] [Тест]"));
    CloseAll();
    EXPECT_EQ(testing_support::ReadBytes(ConfigFile(L".databases")), listBefore);
}

// «Восстановить БД» from a backup cut short: the failure leads with what
// failed and with which files, and no unfinished database is left; the
// whole backup, lying where the server may not look, restores.
TEST_F(Lifecycle, RestoringTellsAFailureWithItsFilesAndLeavesNothingUnfinished) {
    const std::string own = folder_->File("свои копии");
    fs::create_directories(own);
    fs::permissions(own, fs::owner_all);
    const std::string backup = own + "/копия.fbk";
    {
        VIBService service;
        service.Attach("localhost", DefaultAdminUser, DefaultAdminPassword);
        BackupDatabaseToClient(service, path_, backup);
    }
    const std::string cut = CutShort(backup, own + "/обрезанная.fbk");
    const auto restore = [&](const std::string& from, const std::string& to) {
        Fill<VRestoreDatabaseDialog>(
            [from, to](VRestoreDatabaseDialog& dialog) {
                dialog.GetBackupField()->SetPath(wxString(StringToWString(from)));
                dialog.GetDatabaseField()->SetPath(wxString(StringToWString(to)));
            },
            wxID_OK);
    };
    VTrelvikMainFrame* frame = Open();
    const std::string failed = folder_->File("из обрезанной.fdb");
    restore(cut, failed);
    ExpectFailureLeads(*frame, ID_RESTORE_DATABASE,
                       L"Не удалось восстановить БД " + StringToWString(failed) + L" из резервной копии " +
                           StringToWString(cut) + L". ");
    EXPECT_FALSE(fs::exists(failed)) << "the restore's unfinished database was left";

    const std::string restored = folder_->File("восстановленная.fdb");
    restore(backup, restored);
    Command(*frame, ID_RESTORE_DATABASE);
    EXPECT_EQ(Asked().size(), 1u);
    EXPECT_EQ(Value("select count(*) from edits", restored), L"0");
    EXPECT_TRUE(frame->GetDatabase()->IsConnected());
    EXPECT_EQ(frame->GetDatabase()->GetDatabasePath(), path_);
}

TEST_F(Lifecycle, CheckingTheOpenFileUnderAnotherPathTextLetsGoOfItFirst) {
    VTrelvikMainFrame* frame = Open();
    const std::string other = folder_->Path() + "/./" + fs::path(path_).filename().string();
    ChooseFile(other);
    ModalAnswers().Answer(wxID_YES);
    ModalAnswers().Answer(wxID_OK);
    Command(*frame, ID_CHECK_DATABASE);
    const auto asked = Asked();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[2], L"Проверка завершена: Ошибок БД не обнаружено.");
    EXPECT_TRUE(frame->GetDatabase()->IsConnected());
    EXPECT_EQ(frame->GetDatabase()->GetDatabasePath(), path_);
    EXPECT_EQ(Value("select cast(last_check as date) - current_date from srv_version"), L"0");
}

// «Создать резервную копию БД» with a database file chosen in the picker (as
// if «Заменить» had been answered): the database's own file, or the file of
// another database of the list. A Russian box names the file, nothing is
// written or recorded, both databases keep their rows, and the window goes
// on working in its database.
TEST_F(Lifecycle, ABackupIntoADatabaseFileIsRefusedAndTheWindowWorksOn) {
    Run("insert into ADM_ROAD (id, code, name) values (901, '01', 'Северная')");
    dbtest::ServerFolder otherFolder;
    const std::string other =
        app_testing::CreateServerDatabase(otherFolder.Path(), {"insert into ADM_ROAD (id, code, name) values (902, "
                                                               "'02', 'Первая')"});
    ASSERT_FALSE(other.empty());
    const std::string otherBytes = testing_support::ReadBytes(other);
    const struct {
        const char* name;
        std::string file;
        std::wstring refusal;
    } cases[] = {
        {"its own file", path_,
         L"Ошибка: Резервная копия не может быть записана в файл самой базы данных. Выбранный файл " +
             StringToWString(path_) +
             L" - это файл копируемой базы данных. Выберите для резервной копии другой файл."},
        {"another database's file", other,
         L"Ошибка: Резервная копия не может быть записана в файл другой базы данных. Выбранный файл " +
             StringToWString(other) +
             L" - это файл базы данных, и резервная копия заменила бы её. Выберите для резервной копии другой файл."},
    };
    VTrelvikMainFrame* frame = Open();
    ASSERT_EQ(frame->GetGrid(ID_ROADS_GRID)->GetNumberRows(), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModalAnswers().Answer(wxID_YES);
        ChooseFile(c.file);
        ModalAnswers().Answer(wxID_OK);
        Command(*frame, ID_BACKUP_DATABASE);
        const auto asked = Asked();
        ASSERT_EQ(asked.size(), 3u);
        EXPECT_EQ(asked[2], c.refusal);
        EXPECT_EQ(Value("select count(*) from srv_backup"), L"0");
        EXPECT_EQ(Value("select name from ADM_ROAD where id = 901"), L"Северная");
    }
    EXPECT_EQ(testing_support::ReadBytes(other), otherBytes);
    EXPECT_EQ(Value("select name from ADM_ROAD where id = 902", other), L"Первая");

    EXPECT_TRUE(frame->GetDatabase()->IsConnected());
    EXPECT_EQ(frame->GetTitle(), wxS("Редактор БД 3.77[2026-04-21] [Тест]"));
    VIBTransaction& transaction = *frame->GetTransaction();
    if (!transaction.IsActive()) transaction = frame->GetDatabase()->StartTransaction();
    frame->GetDatabase()->ExecuteImmediate(transaction, L"insert into edits (id) values (81)");
    Command(*frame, ID_COMMIT);
    EXPECT_TRUE(Asked().empty());
    EXPECT_EQ(Value("select count(*) from edits where id = 81"), L"1");
}

// A backup that cannot be written (its name is a folder's) is told led by
// what failed and with which files, and nothing is recorded.
TEST_F(Lifecycle, AFailedBackupLeadsWithWhatFailed) {
    VTrelvikMainFrame* frame = Open();
    const std::string target = folder_->MakeFolder("копия.fbk");
    ModalAnswers().Answer(wxID_YES);
    ChooseFile(target);
    ModalAnswers().Answer(wxID_OK);
    Command(*frame, ID_BACKUP_DATABASE);
    const auto asked = Asked();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[2].rfind(L"Ошибка: Не удалось создать резервную копию БД localhost:" + StringToWString(path_) +
                                 L" в файле " + StringToWString(target) + L". ",
                             0),
              0u)
        << WStringToUTF8(asked[2]);
    EXPECT_EQ(Value("select count(*) from srv_backup"), L"0");
}

// A repair that fails, early or at the end of the rebuild, leaves the window
// on its database, attached again: the title names it, the grids show what
// is stored, and no rebuilt file is left where the repair was to put it. The
// failure is shown, and nothing else reaches the main loop's handler.
TEST_F(Lifecycle, AFailedRepairLeavesTheWindowOnItsDatabase) {
    Run("insert into ADM_ROAD (id, code, name) values (901, '01', 'Северная')");
    const std::string garbage = folder_->File("не база.fdb");
    testing_support::WriteBytes(garbage, "no database here");
    const std::string unrestorable = folder_->File("не восстанавливается.fdb");
    dbtest::CreateDatabaseWhoseRestoreFails(unrestorable);
    struct Case {
        const char* name;
        std::string damaged, repaired;
        std::wstring lead;
    };
    const Case cases[] = {
        {"a file that is no database", garbage, folder_->File("исправленная.fdb"),
         L"Ошибка: Исправление БД не выполнено, файл " + StringToWString(garbage) +
             L" не изменён: это не файл базы данных Firebird."},
        {"a rebuild that stops at an index", unrestorable, folder_->File("пересобранная.fdb"),
         L"Ошибка: Исправление БД " + StringToWString(unrestorable) + L" не выполнено. "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VTrelvikMainFrame* frame = Open();
        ASSERT_EQ(frame->GetGrid(ID_ROADS_GRID)->GetNumberRows(), 1);
        const wxString title = frame->GetTitle();
        const std::string temporary = folder_->File(std::string(c.name) + ".fbk");
        Fill<VRepairDatabaseDialog>(
            [&](VRepairDatabaseDialog& dialog) {
                dialog.GetDamagedField()->SetPath(wxString(StringToWString(c.damaged)));
                dialog.GetTemporaryField()->SetPath(wxString(StringToWString(temporary)));
                dialog.GetRepairedField()->SetPath(wxString(StringToWString(c.repaired)));
            },
            wxID_OK);
        ModalAnswers().Answer(wxID_YES);
        ModalAnswers().Answer(wxID_OK);
        std::wstring escaped;
        try {
            Command(*frame, ID_REPAIR_DATABASE);
        } catch (const VException& e) {
            escaped = e.GetText();
        }
        EXPECT_EQ(escaped, L"");
        const auto asked = Asked();
        ASSERT_EQ(asked.size(), 3u);
        EXPECT_EQ(asked[2].rfind(c.lead, 0), 0u) << WStringToUTF8(asked[2]);
        EXPECT_TRUE(frame->GetDatabase()->IsConnected());
        EXPECT_TRUE(frame->GetTransaction()->IsActive());
        EXPECT_EQ(frame->GetTitle(), title);
        EXPECT_EQ(frame->GetGrid(ID_ROADS_GRID)->GetNumberRows(), 1);
        EXPECT_FALSE(frame->GetGrid(ID_ROADS_GRID)->IsReadBeforeTransaction());
        EXPECT_FALSE(fs::exists(c.repaired)) << "a rebuilt file that is not whole was left";
        EXPECT_EQ(Value("select name from ADM_ROAD where id = 901"), L"Северная");
        CloseAll();
    }
}

// «Обновить статистику индексов БД» and «Проверить БД» of the open
// database's own file begin the window's transaction anew and the roads grid
// reads its rows again. Another clerk changes the code and the name of road
// 01 before the command: the grid then shows them, and the clerk's change of
// the code alone keeps the other clerk's name. Another clerk changes the
// code after the command: the window's change and its deletion of that road
// are told in Russian as of a road no longer there, without SQL; nothing is
// stored, and the grid then shows the road under its new code.
TEST_F(Lifecycle, ARoadAnotherClerkChangedAroundACommandThatRenewsTheTransactionIsShownOrToldWithoutSql) {
    Run("insert into ADM_ROAD (id, code, name) values (901, '01', 'Северная')");
    const std::wstring changed =
        L"Эту запись изменил и сохранил другой пользователь после того, как она была прочитана. Строки с прежними "
        L"значениями в таблице больше нет: другой пользователь изменил её ключ или удалил её.";
    const std::wstring notStored = L"Ошибка: Запись не сохранена. " + changed +
                                   L" Введённые значения остались в окне: скопируйте их, если они нужны, и нажмите "
                                   L"«Отмена», чтобы увидеть записи такими, какие они сейчас.";
    const std::wstring notDeleted =
        L"Ошибка: Запись не удалена. " + changed + L" Таблица покажет записи такими, какие они сейчас.";
    const struct {
        const char* name;
        int command;
        std::function<void()> answer;
        std::wstring last;  // the command's last box
    } commands[] = {
        {"index statistics", ID_UPDATE_INDEX_STATISTICS,
         [] {
             ModalAnswers().Answer(wxID_OK);
             ModalAnswers().Answer(wxID_OK);
         },
         L"Внимание: Обновление статистики индексов завершено."},
        {"check of its own file", ID_CHECK_DATABASE,
         [&] {
             ChooseFile(path_);
             ModalAnswers().Answer(wxID_YES);
             ModalAnswers().Answer(wxID_OK);
         },
         L"Проверка завершена: Ошибок БД не обнаружено."},
    };
    // The other clerk: a connection of the program's user of its own.
    const auto changeRoad = [&](const char* code, const wchar_t* name) {
        VIBDatabase clerk;
        clerk.Open("localhost", path_.c_str(), ProgramUser, ProgramPassword, true);
        RunInOwnTransaction(clerk, [&](VIBTransaction& t) {
            VIBSqlStatement update(BorrowedDatabase(clerk), t, "update ADM_ROAD set code = ?, name = ? where id = 901");
            update.SetAll(std::string(code), std::wstring(name));
            update.Execute();
        });
    };
    const auto changeCode = [&](const char* code) { changeRoad(code, L"Северная"); };
    VTrelvikMainFrame* frame = Open();
    VDBGrid* roads = frame->GetGrid(ID_ROADS_GRID);
    for (const auto& c : commands) {
        for (const bool before : {true, false}) {
            for (const bool deleting : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + (before ? ", changed before" : ", changed after") +
                             (deleting ? ", deleted" : ", changed"));
                // Road 01 as the window reads it after «Сохранить изменения».
                changeCode("01");
                Command(*frame, ID_COMMIT);
                ASSERT_EQ(roads->GetNumberRows(), 1);
                ASSERT_EQ(roads->GetCellText(0, 0), L"01");

                if (before) changeRoad("09", L"Их название");
                c.answer();
                Command(*frame, c.command);
                const auto asked = Asked();
                ASSERT_FALSE(asked.empty());
                EXPECT_TRUE(asked.back() == c.last) << WStringToUTF8(asked.back());
                if (before) {
                    ASSERT_EQ(roads->GetNumberRows(), 1);
                    EXPECT_EQ(roads->GetCellText(0, 0), L"09") << "read again";
                    EXPECT_EQ(roads->GetCellText(0, 1), L"Их название");
                    if (deleting) continue;
                    roads->SetGridCursor(0, 0);
                    gridtest::AnswerRowEditor([](VDBGrid::VDBGridEditRow& editor) {
                        gridtest::Type(editor, 0, wxS("03"));
                        gridtest::Press(editor, wxID_OK);
                        return editor.GetReturnCode();
                    });
                    gridtest::Key(*roads, WXK_F2);
                    EXPECT_EQ(Asked().size(), 1u) << "the row editor alone";
                    Command(*frame, ID_COMMIT);
                    EXPECT_EQ(Value("select code || '|' || name from ADM_ROAD"), L"03|Их название");
                    continue;
                }
                changeCode("09");

                roads->SetGridCursor(0, 0);
                if (deleting) {
                    ModalAnswers().Answer(wxID_YES);
                    ModalAnswers().Answer(wxID_OK);
                    gridtest::Key(*roads, WXK_DELETE);
                } else {
                    gridtest::AnswerRowEditor([](VDBGrid::VDBGridEditRow& editor) {
                        gridtest::Type(editor, 1, wxS("Моя"));
                        ModalAnswers().Answer(wxID_OK);
                        gridtest::Press(editor, wxID_OK);
                        EXPECT_TRUE(editor.IsShown()) << "the typed name stays in the editor";
                        gridtest::Press(editor, wxID_CANCEL);
                        return int(wxID_CANCEL);
                    });
                    gridtest::Key(*roads, WXK_F2);
                }
                const auto told = Asked();
                ASSERT_EQ(told.size(), 2u);
                EXPECT_TRUE(told[1] == (deleting ? notDeleted : notStored)) << WStringToUTF8(told[1]);
                EXPECT_EQ(Value("select code || '|' || name from ADM_ROAD"), L"09|Северная");
                ASSERT_EQ(roads->GetNumberRows(), 1);
                EXPECT_EQ(roads->GetCellText(0, 0), L"09") << "the road as it now is";
                EXPECT_FALSE(frame->GetTransaction()->changed);
            }
        }
    }
}

// The roads grid begins the window's transaction anew after its box about
// a road another clerk changed: once the row editor has closed, the other
// top grids are read again too, and none shows rows of the ended
// transaction.
TEST_F(Lifecycle, AGridThatBeganTheTransactionAnewHasTheTopGridsReadAgain) {
    Run("insert into ADM_ROAD (id, code, name) values (901, '01', 'Северная')");
    VTrelvikMainFrame* frame = Open();
    VDBGrid* roads = frame->GetGrid(ID_ROADS_GRID);
    ASSERT_EQ(roads->GetNumberRows(), 1);
    {
        VIBDatabase clerk;
        clerk.Open("localhost", path_.c_str(), ProgramUser, ProgramPassword, true);
        RunInOwnTransaction(clerk, [&](VIBTransaction& t) {
            clerk.ExecuteImmediate(t, L"update ADM_ROAD set name = 'Их название' where id = 901");
        });
    }
    roads->SetGridCursor(0, 0);
    VDBGrid* directions = frame->GetGrid(ID_DIRECTIONS_GRID);
    gridtest::AnswerRowEditor([directions](VDBGrid::VDBGridEditRow& editor) {
        gridtest::Type(editor, 1, wxS("Моя"));
        ModalAnswers().Answer(wxID_OK);
        gridtest::Press(editor, wxID_OK);
        EXPECT_TRUE(editor.IsShown()) << "refused, the typed name kept";
        EXPECT_TRUE(directions->IsReadBeforeTransaction()) << "the transaction began anew";
        gridtest::Press(editor, wxID_CANCEL);
        return int(wxID_CANCEL);
    });
    gridtest::Key(*roads, WXK_F2);
    const auto told = Asked();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_NE(told[1].find(L"Эту запись изменил и сохранил другой пользователь"), std::wstring::npos)
        << WStringToUTF8(told[1]);
    for (const int id : {ID_ROADS_GRID, ID_DIRECTIONS_GRID, ID_STATIONS_GRID}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(frame->GetGrid(id)->IsReadBeforeTransaction());
    }
    EXPECT_EQ(roads->GetCellText(0, 1), L"Их название");
    EXPECT_EQ(Value("select name from ADM_ROAD where id = 901"), L"Их название");
}

// Every command that begins the window's transaction anew has every grid
// read its rows again: the «Участки дистанций» grids of the objects notebook
// in the main ways' layout, and in the station ways' one, where the page is
// opened from the View menu while the ways grid above it is hidden. Another
// clerk moves the end of a distance section after the window read it; after
// the command the grid shows the new end, and the clerk's change of the
// start kilometre is stored with it, without a word of another user's
// change. Each command runs three times over.
TEST_F(Lifecycle, EveryCommandThatRenewsTheTransactionHasTheDistanceSectionsReadAgain) {
    for (const char* sql :
         {"insert into ADM_ROAD (id, code, name) values (901, '01', 'Северная')",
          "insert into ADM_NOD (id, adm_road_id, code, name) values (901, 901, '11', 'НОД-1')",
          "insert into ADM_DISTANTION (id, adm_road_id, adm_nod_id, code, name, enu_dist_name_id) "
          "values (901, 901, 901, '05', 'ПЧ-5', 1)",
          "insert into ADM_DIRECTION (id, code, name, enu_dir_type_id) values (901, '100', 'Москва - Тверь', 0)",
          "insert into ADM_WAY (id, adm_direction_id, code) values (901, 901, '1')",
          "insert into TPL_DIST_SECTION_PERIOD (id, adm_way_id, start_date, end_date) "
          "values (901, 901, '2000-01-01', '2099-12-31')",
          "insert into TPL_DIST_SECTION (id, tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, "
          "end_km, end_m) values (901, 901, 901, 100, 0, 180, 500)"})
        Run(sql);
    const struct {
        const char* name;
        int command;
        // The clerk's unsaved edit before the command, settled by the
        // command's question or by the command itself, and whether it stays.
        bool unsaved, kept;
        std::function<void()> answer;
    } commands[] = {
        {"index statistics", ID_UPDATE_INDEX_STATISTICS, false, false,
         [] {
             ModalAnswers().Answer(wxID_OK);
             ModalAnswers().Answer(wxID_OK);
         }},
        {"index statistics after saving the unsaved edit", ID_UPDATE_INDEX_STATISTICS, true, true,
         [] {
             ModalAnswers().Answer(wxID_YES);
             ModalAnswers().Answer(wxID_OK);
             ModalAnswers().Answer(wxID_OK);
         }},
        {"check of its own file", ID_CHECK_DATABASE, false, false,
         [&] {
             ChooseFile(path_);
             ModalAnswers().Answer(wxID_YES);
             ModalAnswers().Answer(wxID_OK);
         }},
        {"save", ID_COMMIT, true, true, [] {}},
        {"undo", ID_ROLLBACK, true, false, [] {}},
        {"coordinate cache after dropping the unsaved edit", ID_UPDATE_NST_KM_CACHE, true, false,
         [] { ModalAnswers().Answer(wxID_NO); }},
    };
    VTrelvikMainFrame* frame = Open();
    frame->SetSize(0, 0, 1400, 1000);
    // A command's failure, which the main loop would show, fails the round.
    const auto command = [&](int id) {
        try {
            Command(*frame, id);
        } catch (const VException& e) {
            ADD_FAILURE() << WStringToUTF8(e.GetFullText());
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    };
    VDBGrid* sections = frame->GetGrid(129);
    const auto shown = [&] {
        std::wstring texts;
        for (int col = 2; col < sections->GetNumberCols(); ++col)
            texts += (col > 2 ? L"|" : L"") + sections->GetCellText(0, col);
        return texts;
    };
    // The section as the window shows it: the clerk moves its start, the
    // other clerk its end.
    int start = 100, end = 180, saved = 0;
    const auto row = [&] { return std::to_wstring(start) + L"|0|" + std::to_wstring(end) + L"|500"; };
    for (const int layout : {ID_MAIN_WAYS_VIEW, ID_STATION_WAYS_VIEW}) {
        SendCommand(*frame, layout);
        // The page taken out of the notebook, if it is there, and put back
        // at the end of the tabs; its pane is shown either way.
        if (frame->GetNotebookPageList().Find(wxS("'Участки дистанций'")) != wxNOT_FOUND) SendCommand(*frame, 14);
        SendCommand(*frame, 14);
        wxAuiNotebook* notebook = frame->GetObjectsNotebook();
        notebook->SetSelection(size_t(notebook->GetPageIndex(frame->GetPageWindow(14))));
        ui_testing::PumpEvents(10);
        ASSERT_TRUE(sections->IsShownOnScreen());
        EXPECT_EQ(frame->GetGrid(ID_MAIN_WAYS_GRID)->IsShownOnScreen(), layout == ID_MAIN_WAYS_VIEW);
        for (const auto& c : commands) {
            for (int round = 0; round < 3; ++round) {
                SCOPED_TRACE(std::string(layout == ID_MAIN_WAYS_VIEW ? "main ways, " : "station ways, ") + c.name +
                             ", round " + std::to_string(round));
                ASSERT_EQ(sections->GetNumberRows(), 1);
                ASSERT_EQ(shown(), row());
                if (c.unsaved) {
                    VIBTransaction& transaction = *frame->GetTransaction();
                    frame->GetDatabase()->ExecuteImmediate(transaction, L"insert into edits (id) values (1)");
                    if (c.kept) ++saved;
                }

                ++end;
                Run("update TPL_DIST_SECTION set end_km = " + std::to_string(end) + " where id = 901");
                c.answer();
                command(c.command);
                for (const std::wstring& box : Asked()) EXPECT_NE(box.rfind(L"Ошибка", 0), 0u) << WStringToUTF8(box);
                ui_testing::PumpEvents(2);
                ASSERT_EQ(sections->GetNumberRows(), 1);
                EXPECT_EQ(shown(), row()) << "read again";

                ++start;
                sections->SetGridCursor(0, 2);
                gridtest::AnswerRowEditor([&](VDBGrid::VDBGridEditRow& editor) {
                    gridtest::Type(editor, 2, wxString(std::to_wstring(start)));
                    gridtest::Press(editor, wxID_OK);
                    return editor.GetReturnCode();
                });
                gridtest::Key(*sections, WXK_F2);
                const auto told = Asked();
                EXPECT_EQ(told.size(), 1u) << "the row editor alone; the last: "
                                           << (told.empty() ? std::string() : WStringToUTF8(told.back()));
                command(ID_COMMIT);
                EXPECT_EQ(Value("select start_km || '|0|' || end_km || '|500' from TPL_DIST_SECTION where id = 901"),
                          row());
                // A round that failed: the next starts from the row as stored.
                start = std::stoi(Value("select start_km from TPL_DIST_SECTION"));
                if (shown() != row()) gridtest::Key(*sections, WXK_ESCAPE);
            }
        }
    }
    EXPECT_EQ(Value("select count(*) from edits"), std::to_wstring(saved))
        << "the edits saved by their answer or by «Сохранить»";
}

// «Обновить статистику индексов» attaches anew; when it fails after that
// (an index whose name the statement cannot take), the window still has a
// transaction and its grids show what is stored, not the rows read before.
TEST_F(Lifecycle, AFailedIndexStatisticsCommandLeavesTheGridsReadAgain) {
    Run("insert into ADM_ROAD (id, code, name) values (901, '01', 'Северная')");
    Run("create index \"bad idx\" on edits (id)");
    VTrelvikMainFrame* frame = Open();
    VDBGrid* roads = frame->GetGrid(ID_ROADS_GRID);
    ASSERT_EQ(roads->GetNumberRows(), 1);
    ASSERT_EQ(roads->GetCellText(0, 1), L"Северная");
    Run("update ADM_ROAD set name = 'Их название' where id = 901");
    ModalAnswers().Answer(wxID_OK);
    ModalAnswers().Answer(wxID_OK);
    std::string failure;
    try {
        Command(*frame, ID_UPDATE_INDEX_STATISTICS);
    } catch (const VException& e) {
        failure = WStringToUTF8(e.GetFullText());
    } catch (const std::exception& e) {
        failure = e.what();
    }
    ASSERT_FALSE(failure.empty()) << "the command did not fail";
    EXPECT_TRUE(frame->GetDatabase()->IsConnected());
    EXPECT_TRUE(frame->GetTransaction()->IsActive());
    for (const int id : {ID_ROADS_GRID, ID_DIRECTIONS_GRID, ID_STATIONS_GRID}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(frame->GetGrid(id)->IsReadBeforeTransaction()) << "rows of the ended transaction kept";
    }
    EXPECT_EQ(roads->GetCellText(0, 1), L"Их название") << "the grid shows rows read before the failed command";
}

TEST_F(Lifecycle, TheCoordinateCacheCommandsSettlePendingEditsFirst) {
    VTrelvikMainFrame* frame = Open();
    auto& transaction = *frame->GetTransaction();
    VIBDatabase& db = *frame->GetDatabase();
    for (const int command : {ID_UPDATE_NST_KM_CACHE, ID_CLEAR_NST_KM_CACHE}) {
        SCOPED_TRACE(command);
        // Without a UI transaction: one is started for the command.
        if (transaction.IsActive()) db.Rollback(transaction);
        Command(*frame, command);
        EXPECT_TRUE(Asked().empty());
        EXPECT_TRUE(transaction.IsActive());
        EXPECT_FALSE(transaction.changed);

        // A pending edit: asked first; Cancel keeps it and does nothing.
        db.ExecuteImmediate(transaction, L"insert into edits (id) values (" + std::to_wstring(command) + L")");
        ModalAnswers().Answer(wxID_CANCEL);
        Command(*frame, command);
        EXPECT_EQ(Asked(), std::vector<std::wstring>{L": Есть незакрытые транзакции. Подтвердить?"});
        EXPECT_TRUE(transaction.changed);
        EXPECT_EQ(Value("select count(*) from edits where id = " + std::to_string(command)), L"0");
        ModalAnswers().Answer(wxID_YES);
        Command(*frame, command);
        EXPECT_EQ(Asked().size(), 1u);
        EXPECT_FALSE(transaction.changed);
        EXPECT_EQ(Value("select count(*) from edits where id = " + std::to_string(command)), L"1");
    }
}

// The answer to «Есть незакрытые транзакции» saves or drops the pending
// edits, and the grids then show what is stored: a road the clerk added and
// dropped is gone from the roads grid, one saved stays.
TEST_F(Lifecycle, TheAnswerToThePendingEditsQuestionIsShownByTheGrids) {
    VTrelvikMainFrame* frame = Open();
    auto& transaction = *frame->GetTransaction();
    VIBDatabase& db = *frame->GetDatabase();
    VDBGrid* roads = frame->GetGrid(ID_ROADS_GRID);
    const struct {
        int answer;
        const wchar_t* code;
        int rows;
    } cases[] = {{wxID_NO, L"07", 0}, {wxID_YES, L"08", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(WStringToUTF8(c.code));
        Run("delete from ADM_ROAD");
        Command(*frame, ID_ROLLBACK);
        ASSERT_EQ(roads->GetNumberRows(), 0);
        db.ExecuteImmediate(transaction,
                            L"insert into ADM_ROAD (id, code, name) values (907, '" + std::wstring(c.code) + L"', 'Своя')");
        roads->Reload();
        ASSERT_EQ(roads->GetNumberRows(), 1);
        ASSERT_TRUE(transaction.changed);
        ModalAnswers().Answer(c.answer);
        Command(*frame, ID_UPDATE_NST_KM_CACHE);
        EXPECT_EQ(Asked(), std::vector<std::wstring>{L": Есть незакрытые транзакции. Подтвердить?"});
        EXPECT_EQ(Value("select count(*) from ADM_ROAD where id = 907"), std::to_wstring(c.rows));
        ASSERT_EQ(roads->GetNumberRows(), c.rows);
        if (c.rows) {
            EXPECT_EQ(roads->GetCellText(0, 0), c.code);
        }
    }
}

TEST_F(Lifecycle, SettingsAndInformationOfTheOpenDatabase) {
    VTrelvikMainFrame* frame = Open();
    ModalAnswers().Answer(wxID_OK);
    Command(*frame, ID_DATABASE_INFO);
    auto asked = Asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].rfind(L"Информация о базе данных: Путь к базе данных: " + StringToWString(path_) +
                                 L"\nВерсия базы данных: 1400\n",
                             0),
              0u)
        << WStringToUTF8(asked[0]);

    Fill<VDatabaseDirDialog>(
        [](VDatabaseDirDialog& dialog) {
            dialog.GetBackupLimitField()->SetStringSelection(wxS("5"));
            dialog.GetCheckLimitField()->SetStringSelection(wxS("14"));
        },
        wxID_OK);
    Command(*frame, ID_DATABASE_SETTINGS);
    EXPECT_EQ(Asked(), std::vector<std::wstring>{L"Настройка базы: "});
    EXPECT_EQ(frame->GetCurrentDatabase().daysWithoutBackup, 5);
    CloseAll();
    const std::string list = testing_support::ReadBytes(ConfigFile(L".databases"));
    EXPECT_NE(list.find("Database=Тест;localhost;" + path_ + ";;5;14\n"), std::string::npos) << list;
    EXPECT_NE(list.find("Database1=Тест;localhost;" + path_ + ";;5;14\n"), std::string::npos) << list;
}

}  // namespace
