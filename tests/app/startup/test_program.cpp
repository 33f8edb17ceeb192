// The built program under the X display: start, main window, closing, and
// the files it leaves in its home folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>
#include <utime.h>

#include <boost/filesystem.hpp>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "app/mainwindow/pagelist.h"
#include "app/commands/installcommand.h"
#include "app/program_runner.h"
#include "app/server_database.h"
#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "common/childprogram.h"
#include "common/test_support.h"
#include "common/waits.h"
#include "dblib/dblib.h"
#include "dblib/services.h"

namespace {

namespace fs = boost::filesystem;
using app_testing::CreateServerDatabase;
using app_testing::ProgramRun;
using testing_support::ReadBytes;
using testing_support::WriteBytes;

// The plain title, expected when no database is connected. Once connected, the title also carries
// the version, a date and the entry's name in brackets.
const std::string MAIN_TITLE = "Редактор БД";

// Fixture for runs of the real program. GoogleTest builds a new fixture object for each test, so
// settings, database list and logs start out empty, while several runs inside one test share one
// home folder and see what the earlier ones left there.
class Program : public testing::Test {
protected:
    // GTEST_SKIP returns from SetUp and keeps the test body from running, so on a machine without
    // a display neither the folders nor a process are made.
    void SetUp() override {
        if (!app_testing::HaveDisplay()) GTEST_SKIP() << "no X display (run under xvfb-run)";
        fs::create_directories(Config());
        // RunLogs and the emptiness checks go through this folder, and Boost.Filesystem throws for
        // a missing one, so it must exist even when the program writes no log.
        fs::create_directories(LogFolder());
    }
    std::string Root() const { return home_.Path() + "/Quarvex3"; }
    std::string Config() const { return Root() + "/config"; }
    std::string LogFolder() const { return Root() + "/log"; }

    // Starts the program, waits for the main window, closes it and returns the
    // exit code.
    int RunAndClose(ProgramRun& run) {
        // These are EXPECTs because an ASSERT cannot return from a function with a result. If the
        // window never shows, the failure is recorded and the call still goes on to wait for the
        // exit.
        EXPECT_TRUE(run.WaitForWindow(MAIN_TITLE));
        EXPECT_TRUE(run.CloseWindow(MAIN_TITLE));
        return run.WaitForExit();
    }

    // The log files of the run of that process.
    std::vector<std::string> RunLogs(pid_t pid) const {
        std::vector<std::string> logs;
        // The pid is the last part of the stamp: for process 4321 a name like
        // trelvik[20260421.093000.4321].log matches. regex_match takes the whole name, so logs
        // planted by a test or left by a previous run in the same home are not counted.
        const std::regex form("trelvik\\[[0-9]{8}\\.[0-9]{6}\\." + std::to_string(pid) + "\\]\\.log");
        for (const auto& entry : fs::directory_iterator(LogFolder())) {
            if (std::regex_match(entry.path().filename().string(), form)) logs.push_back(entry.path().string());
        }
        // Directory order is unspecified, so callers first assert that there is exactly one log
        // and then read logs[0].
        return logs;
    }

    // The value of a key in a settings file; "<missing>" when absent.
    static std::string Key(const std::string& text, const std::string& key) {
        // The key must start a line and be followed directly by "=", so "Database" does not pick
        // up "Database1=...". The value stops before CR or LF, which serves files with either line
        // ending. The key enters the pattern unescaped, so it must hold no regex characters.
        const std::regex line("(^|\n)" + key + "=([^\r\n]*)");
        std::smatch m;
        // A key that is present with nothing after "=" gives an empty string, which the tests tell
        // apart from "<missing>".
        return std::regex_search(text, m, line) ? m[2].str() : "<missing>";
    }

    testing_support::TempFolder home_{"trelvik-app-home"};
};

// Sets both access and modification time the given number of days back, a day being 86400 seconds:
// 31 days is 2678400 seconds ago. The ASSERT leaves only this helper, so the calling test is
// marked failed but carries on.
void SetAge(const std::string& path, int days) {
    const time_t when = std::time(nullptr) - static_cast<time_t>(days) * 86400;
    utimbuf times{when, when};
    ASSERT_EQ(utime(path.c_str(), &times), 0) << path;
}

TEST_F(Program, FirstStartWritesLogSettingsAndOptionFiles) {
    // Logs of earlier runs and files that only look like them.
    const std::string old = LogFolder() + "/trelvik[20250101.080000.11].log";
    // The names hold old dates in both cases; what separates the two is the modification time set
    // below, 29 days here against 31 for the log that must go.
    const std::string recent = LogFolder() + "/trelvik[20250201.080000.12].log";
    const std::string otherName = LogFolder() + "/other.log";
    const std::string otherExtension = LogFolder() + "/trelvik.txt";
    for (const auto& path : {old, recent, otherName, otherExtension}) {
        WriteBytes(path, "x");
        // The two files with other names are made 31 days old as well, so if they survive it is
        // because of their names and not their age.
        SetAge(path, path == recent ? 29 : 31);
    }
    // An option file with a key its set does not know.
    WriteBytes(Config() + "/.calcoptions", "# unknown\r\nNO_SUCH_OPTION=5\r\n");

    ProgramRun run(home_.Path(), {});
    ASSERT_TRUE(run.WaitForWindow(MAIN_TITLE));
    // An exact list with one title: an error box or a reminder standing beside the main window
    // would fail here.
    EXPECT_EQ(run.WindowTitles(), std::vector<std::string>{MAIN_TITLE});
    EXPECT_TRUE(run.CloseWindow(MAIN_TITLE));
    EXPECT_EQ(run.WaitForExit(), 0) << run.Diagnostics();

    const auto logs = RunLogs(run.Pid());
    ASSERT_EQ(logs.size(), 1u);
    const std::string log = ReadBytes(logs[0]);
    // rfind with position 0 can match only at the very start, so this is a "begins with" test,
    // here for the UTF-8 byte order mark.
    EXPECT_EQ(log.rfind("\xEF\xBB\xBF", 0), 0u);
    // Each search begins where the previous line was found, so a line that is present but too
    // early counts as missing. After a miss the position stays put and the remaining lines are
    // still checked.
    size_t at = 0;
    const std::vector<std::string> lines{"]  Начало работы (Редактор БД: 3.77.29218)\r\n", "]  Компьютер: ",
                                   "]  Локальный сервер: ", "]  Клиент: ",
                                   "]  Удален устаревший журнал: " + old + "\r\n"};
    for (const auto& line : lines) {
        const size_t found = log.find(line, at);
        EXPECT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << log;
        if (found != std::string::npos) at = found;
    }
    // The prefix "[  3| info]  " is 13 bytes long, so the prefixed text must begin 13 bytes before
    // the first "Компьютер: ". If the prefix differs, the left side is npos and the comparison
    // fails.
    EXPECT_EQ(log.find("[  3| info]  Компьютер: "), log.find("Компьютер: ") - 13);

    EXPECT_FALSE(fs::exists(old));
    for (const auto& path : {recent, otherName, otherExtension}) {
        EXPECT_TRUE(fs::exists(path)) << path;
    }

    const std::string settings = ReadBytes(Config() + "/.trelvik");
    // No settings file existed before this run, so these values are the program's own defaults.
    EXPECT_EQ(Key(settings, "Backup_directory"), Root() + "/backup/");
    EXPECT_EQ(Key(settings, "log_debug"), "0");
    EXPECT_EQ(Key(settings, "CurPerspective"), "0");
    // A new user's notebook opened with the pages "Показать все" opens.
    EXPECT_EQ(Key(settings, "Notebook"), WStringToUTF8(MakeShowAllPageList()));
    // Only the layout of the current perspective is saved: with CurPerspective 0 this key gets a
    // wxAUI layout string, which begins with "layout2|", and the other one stays empty.
    // SavedSettingsAreReadAndWrittenBack covers the reverse with 1.
    EXPECT_EQ(Key(settings, "MainWaysPerspective_3_1_7").rfind("layout2|", 0), 0u) << settings;
    EXPECT_EQ(Key(settings, "StWaysPerspective_3_2_0"), "");

    // An empty key means that only the file's presence and size are checked. The unknown key
    // planted in .calcoptions must be gone, which shows that the file was rewritten and not merely
    // kept.
    for (const auto& [file, key] : std::vector<std::pair<std::string, std::string>>{
             {".calcoptions", ""}, {".detectoptions", ""}, {".reportoptions", "UI_THEME"}, {".exportoptions", ""}}) {
        const std::string path = Config() + "/" + file;
        ASSERT_TRUE(fs::exists(path)) << path;
        const std::string text = ReadBytes(path);
        EXPECT_GT(text.size(), 10u) << file;
        EXPECT_EQ(text.find("NO_SUCH_OPTION"), std::string::npos) << file;
        if (!key.empty()) {
            EXPECT_NE(text.find(key + "="), std::string::npos) << file;
        }
    }
}

// What a backup killed half-way left (its records, its work folder and part
// file) goes with the clerk's next start, and with his next exit what one
// killed meanwhile left.
TEST_F(Program, AStartAndAnExitRemoveWhatAKilledBackupLeft) {
    const testing_support::TempFolder place;
    // Plays a backup that dies: makes a work folder and a part file, has a helper process hold
    // them, kills it and returns both paths for the caller to look for.
    const auto leaveBehind = [&](const std::string& name) {
        const std::string work = place.File(name + "-работа");
        fs::create_directories(work);
        WriteBytes(work + "/backup.fbk", "backup");
        const std::string part = place.File(name + ".fbk.1a2b.part");
        WriteBytes(part, "part");
        // The helper gets the same home folder as the program under test, so both work with the
        // same user's records.
        testing_support::ChildProgram holder(testing_support::ProgramBesideThisOne("dblib_clerk"),
                                             {"hold", work, part},
                                             {{"HOME", home_.Path()}, {"USERPROFILE", home_.Path()}});
        // The kill must wait for this line; sent earlier, it could strike before the helper has
        // taken hold of the two paths.
        EXPECT_TRUE(holder.WaitForOutput("held\n")) << holder.Output();
        holder.Kill();
        return std::vector<std::string>{work, part};
    };
    const auto before = leaveBehind("до");
    ProgramRun run(home_.Path(), {});
    ASSERT_TRUE(run.WaitForWindow(MAIN_TITLE)) << run.ErrorOutput();
    // Checked without waiting: by the time the main window is up, the cleaning at start must
    // already be done.
    for (const std::string& left : before) EXPECT_FALSE(fs::exists(left)) << left;
    const auto meanwhile = leaveBehind("во время");
    // The running program has not touched these, so their absence after the exit below is the work
    // of the exit.
    for (const std::string& left : meanwhile) EXPECT_TRUE(fs::exists(left)) << left;
    EXPECT_TRUE(run.CloseWindow(MAIN_TITLE));
    EXPECT_EQ(run.WaitForExit(), 0) << run.ErrorOutput();
    for (const std::string& left : meanwhile) EXPECT_FALSE(fs::exists(left)) << left;
}

TEST_F(Program, SavedSettingsAreReadAndWrittenBack) {
    // The directory and both numbers differ from the first-start defaults, so a program that
    // ignored the file and wrote its defaults back would fail.
    WriteBytes(Config() + "/.trelvik",
               "Backup_directory=/srv/copies/\nlog_debug=1\nCurPerspective=1\nNotebook=\n");
    ProgramRun run(home_.Path(), {});
    EXPECT_EQ(RunAndClose(run), 0) << run.Diagnostics();
    const std::string settings = ReadBytes(Config() + "/.trelvik");
    EXPECT_EQ(Key(settings, "Backup_directory"), "/srv/copies/");
    EXPECT_EQ(Key(settings, "log_debug"), "1");
    EXPECT_EQ(Key(settings, "CurPerspective"), "1");
    EXPECT_EQ(Key(settings, "StWaysPerspective_3_2_0").rfind("layout2|", 0), 0u) << settings;
    EXPECT_EQ(Key(settings, "MainWaysPerspective_3_1_7"), "");
}

TEST_F(Program, TheThemeOptionChoosesTheToolkitAppearance) {
    struct Case {
        std::string value;
        bool dark;
    };
    const Case cases[] = {{"тёмная", true}, {"светлая", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Both passes use the same home folder, so the file is written anew before each start.
        WriteBytes(Config() + "/.reportoptions", "# theme\r\nUI_THEME=" + c.value + "\r\n");
        ProgramRun run(home_.Path(), {});
        ASSERT_TRUE(run.WaitForWindow(MAIN_TITLE));
        // Give the toolkit time to paint: on a busy machine the first paint
        // can take many seconds.
        int brightness = -1;
        EXPECT_TRUE(testing_support::WaitUntil(
            [&] {
                // A negative value means there is no reading yet and must not pass for dark.
                // Values from 100 to 150 satisfy neither theme, so a half-painted window keeps the
                // wait going.
                brightness = run.WindowBrightness(MAIN_TITLE);
                return brightness >= 0 && (c.dark ? brightness < 100 : brightness > 150);
            },
            std::chrono::milliseconds(100)))
            << "the window's brightness stayed " << brightness << ", " << (c.dark ? "not below 100" : "not above 150")
            << "\n"
            << run.Diagnostics();
        EXPECT_TRUE(run.CloseWindow(MAIN_TITLE));
        EXPECT_EQ(run.WaitForExit(), 0) << run.Diagnostics();
        // The option must still be in the file after the program has ended.
        EXPECT_NE(ReadBytes(Config() + "/.reportoptions").find("UI_THEME=" + c.value), std::string::npos);
    }
}

TEST_F(Program, UnparsableCurrentDatabaseIsShownOnceAndTheProgramStarts) {
    // The current entry has three fields where a full one, like the second line, has six.
    WriteBytes(Config() + "/.databases", "Database=a;b;c\nDatabase1=x;localhost;/x.fdb;/rides;7;30\n");
    ProgramRun run(home_.Path(), {});
    // The box comes before the main window and has to be closed first; RunAndClose then waits for
    // the plain title.
    ASSERT_TRUE(run.WaitForWindow("Ошибка"));
    EXPECT_TRUE(run.CloseWindow("Ошибка"));
    EXPECT_EQ(RunAndClose(run), 0) << run.Diagnostics();

    const auto logs = RunLogs(run.Pid());
    ASSERT_EQ(logs.size(), 1u);
    const std::string log = ReadBytes(logs[0]);
    // The expected text stops right after the source file's name and colon, so the check does not
    // depend on the line number that follows.
    const size_t first = log.find("Ошибка разбора строки: a;b;c [databaselist.cpp:");
    EXPECT_NE(first, std::string::npos) << log;
    // Starting one byte past the first hit finds only a second report, which must not exist.
    EXPECT_EQ(log.find("Ошибка разбора строки", first + 1), std::string::npos);
    // The list is left as it was.
    const std::string list = ReadBytes(Config() + "/.databases");
    EXPECT_EQ(Key(list, "Database"), "a;b;c");
    EXPECT_EQ(Key(list, "Database1"), "x;localhost;/x.fdb;/rides;7;30");
}

TEST_F(Program, AFailedStartConnectionIsShownAndTheTitleStaysPlain) {
    // The entry is well formed but points to a file that was never made, so it is the connection
    // that fails and not the parsing.
    WriteBytes(Config() + "/.databases", "Database=Пропавшая;localhost;" + home_.Path() + "/none.fdb;;7;30\n");
    ProgramRun run(home_.Path(), {});
    ASSERT_TRUE(run.WaitForWindow("Ошибка"));
    EXPECT_TRUE(run.CloseWindow("Ошибка"));
    // RunAndClose looks for the plain title, so it also proves that the program goes on without a
    // database and ends with 0.
    EXPECT_EQ(RunAndClose(run), 0) << run.Diagnostics();
    const auto logs = RunLogs(run.Pid());
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(ReadBytes(logs[0]).find("[  1|error]"), std::string::npos);
}

TEST_F(Program, TheCurrentDatabaseIsConnectedAtStartAndNamedInTheTitle) {
    SetUpLocalServerUser();
    testing_support::TempFolder folder("trelvik-app-db");
    // Checked today: the window opens without a check reminder.
    const std::string path = CreateServerDatabase(folder.Path(), {"update srv_version set last_check = current_date"});
    ASSERT_FALSE(path.empty());
    WriteBytes(Config() + "/.databases", "Database=Участок;localhost;" + path + ";;7;30\n");

    ProgramRun run(home_.Path(), {});
    // The last bracket repeats the first field of the list entry written above.
    const std::string title = "Редактор БД 3.77[2026-04-21] [Участок]";
    ASSERT_TRUE(run.WaitForWindow(title));
    EXPECT_EQ(run.WindowTitles(), std::vector<std::string>{title});
    EXPECT_TRUE(run.CloseWindow(title));
    EXPECT_EQ(run.WaitForExit(), 0) << run.Diagnostics();

    const auto logs = RunLogs(run.Pid());
    ASSERT_EQ(logs.size(), 1u);
    const std::string log = ReadBytes(logs[0]);
    EXPECT_EQ(log.find("[  1|error]"), std::string::npos) << log;
    // The start leaves the current database as it was.
    EXPECT_EQ(Key(ReadBytes(Config() + "/.databases"), "Database"), "Участок;localhost;" + path + ";;7;30");
}

TEST_F(Program, AnEntryWithoutServerOrPathLeavesThePlainTitle) {
    // The second value is a complete entry of six fields whose server and path are empty. It has
    // to lead to the same logged message as no value at all.
    for (const std::string value : {"", "Пустая;;;;7;30"}) {
        SCOPED_TRACE(value);
        WriteBytes(Config() + "/.databases", "Database=" + value + "\n");
        ProgramRun run(home_.Path(), {});
        EXPECT_EQ(RunAndClose(run), 0) << run.Diagnostics();
        // The log of the first pass is still in the folder; selecting by pid leaves only this
        // run's log.
        const auto logs = RunLogs(run.Pid());
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_NE(ReadBytes(logs[0]).find("Отсутствует конфигурационный файл с описаниями баз данных"),
                  std::string::npos);
    }
}

TEST_F(Program, SettingsThatCannotBeWrittenAreLogged) {
    // A folder where the settings file should be: the file cannot be replaced.
    fs::create_directories(Config() + "/.trelvik");
    ProgramRun run(home_.Path(), {});
    // A failed save is only logged: the exit code stays 0 and no box has to be closed.
    EXPECT_EQ(RunAndClose(run), 0) << run.Diagnostics();
    const auto logs = RunLogs(run.Pid());
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(ReadBytes(logs[0]).find("Не удалось сохранить настройки в файл " + Config() + "/.trelvik"),
              std::string::npos);
}

TEST_F(Program, InstallWithoutLocalServerEndsWithThreeAndNoLog) {
    // A client configuration that sends every local connection to a closed port.
    testing_support::TempFolder client("trelvik-fbclient");
    WriteBytes(client.File("firebird.conf"), "RemoteServicePort = 9\n");
    // FIREBIRD points the client library to the folder with the configuration above, for this
    // process only.
    ProgramRun run(home_.Path(), {"install"}, {{"FIREBIRD", client.Path()}});
    ASSERT_TRUE(run.WaitForWindow("Ошибка"));
    EXPECT_TRUE(run.CloseWindow("Ошибка"));
    EXPECT_EQ(run.WaitForExit(), 3) << run.Diagnostics();
    // The install command ends without opening a log, unlike a normal start.
    EXPECT_TRUE(fs::is_empty(LogFolder()));
}

// The program's command-line command as a machine without a display runs it.
class ProgramWithoutDisplay : public Program {
protected:
    // Replaces the base SetUp, so these tests are not skipped when there is no display. The log
    // folder is still needed because is_empty throws for a missing path.
    void SetUp() override { fs::create_directories(LogFolder()); }
};

TEST_F(ProgramWithoutDisplay, InstallWritesItsBoxToStandardErrorWithTheSameExitCode) {
    testing_support::TempFolder client("trelvik-fbclient");
    WriteBytes(client.File("firebird.conf"), "RemoteServicePort = 9\n");
    struct Case {
        const char* name;
        std::map<std::string, std::string> environment;
        int exitCode;
        std::string errorOutput;
    };
    const Case cases[] = {
        {"local server", {}, 0, ""},
        {"no local server", {{"FIREBIRD", client.Path()}}, 3, WStringToUTF8(NO_LOCAL_SERVER_TEXT) + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The last argument names the variables taken out of the child's environment, so it finds
        // no display even if the tests themselves run under one.
        ProgramRun run(home_.Path(), {"install"}, c.environment, {"DISPLAY", "WAYLAND_DISPLAY"});
        EXPECT_EQ(run.WaitForExit(), c.exitCode) << run.Diagnostics();
        // The whole of standard error is compared, so an additional line from the toolkit would
        // fail the case.
        EXPECT_EQ(run.ErrorOutput(), c.errorOutput);
        EXPECT_TRUE(fs::is_empty(LogFolder()));
    }
}

// Waits until every thread of the process is stopped; false when the wait's
// bound passed first.
bool WaitUntilStopped(pid_t pid) {
    return testing_support::WaitUntil([pid] {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // The line reads like "4321 (trelvik) T 1 ...", with the state letter two characters after
        // the closing bracket. The search runs from the end because the program name may itself
        // contain brackets or spaces.
        const size_t end = text.rfind(')');
        // An unreadable or cut-off line gives false, so the wait simply tries again until its
        // bound.
        return end != std::string::npos && end + 2 < text.size() && text[end + 2] == 'T';
    });
}

TEST_F(Program, TerminationSignalsCloseTheWindowAndEndNormally) {
    const char* const endFiles[] = {".calcoptions", ".detectoptions", ".reportoptions", ".exportoptions", ".trelvik"};
    // The second pass starts on the files that the first one wrote at its end.
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        ProgramRun run(home_.Path(), {});
        ASSERT_TRUE(run.WaitForWindow(MAIN_TITLE));
        // The start wrote them too: what is found afterwards was written at the end.
        for (const char* file : endFiles) fs::remove(Config() + "/" + file);
        ASSERT_TRUE(run.Signal(signal));
        EXPECT_EQ(run.WaitForExit(), 0) << run.Diagnostics();
        // Zero means that no signal killed the process: the program caught it and left by its
        // normal exit.
        EXPECT_EQ(run.EndingSignal(), 0);
        for (const char* file : endFiles) EXPECT_TRUE(fs::exists(Config() + "/" + file)) << file;
        const auto logs = RunLogs(run.Pid());
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_EQ(ReadBytes(logs[0]).find("[  1|error]"), std::string::npos) << ReadBytes(logs[0]);
    }
}

TEST_F(Program, ASecondSignalEndsTheProgramAtOnce) {
    ProgramRun run(home_.Path(), {});
    ASSERT_TRUE(run.WaitForWindow(MAIN_TITLE));
    // Held stopped, the program gets both signals before its event loop can
    // act on the first.
    ASSERT_TRUE(run.Signal(SIGSTOP));
    // SIGSTOP takes effect some time after it is sent, so the other signals must not go out before
    // the stop is seen.
    ASSERT_TRUE(WaitUntilStopped(run.Pid())) << run.Diagnostics();
    ASSERT_TRUE(run.Signal(SIGTERM));
    ASSERT_TRUE(run.Signal(SIGINT));
    // Signals sent to a stopped process stay pending; SIGCONT lets it run again and receive both
    // together.
    ASSERT_TRUE(run.Signal(SIGCONT));
    // There is no exit code when a signal ends the process, hence -1.
    EXPECT_EQ(run.WaitForExit(), -1) << run.Diagnostics();
    // Two different pending signals need not arrive in the order they were sent, so either may be
    // the one that ends the program.
    EXPECT_THAT(run.EndingSignal(), testing::AnyOf(SIGTERM, SIGINT));
    // Nothing of the end ran: the settings of a first start were never written.
    EXPECT_FALSE(fs::exists(Config() + "/.trelvik"));
}

TEST_F(Program, InstallWithLocalServer) {
    ProgramRun run(home_.Path(), {"install"});
    EXPECT_EQ(run.WaitForExit(), 0) << run.Diagnostics();
    EXPECT_TRUE(fs::is_empty(LogFolder()));
    // Asks the server itself, since the exit code alone would not show that the user is there.
    // This holds whether the run added the user or found it already present.
    EXPECT_TRUE(DatabaseUserExists(StringToWString(ProgramUser)));
}

}  // namespace
