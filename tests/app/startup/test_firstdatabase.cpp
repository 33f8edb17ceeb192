// The newcomer's first database as scripts/run.sh makes it: trelvik-firstdb
// with a fresh home folder, then the editor started on the same home.
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/program_runner.h"
#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "common/dbfixture.h"
#include "common/dbsupport.h"
#include "common/test_support.h"
#include "common/waits.h"
#include "dblib/dblib.h"
#include "dblib/services.h"

namespace {

namespace fs = boost::filesystem;
using testing_support::ReadBytes;

struct Outcome {
    int code = -1;
    std::string output;
};

// Runs trelvik-firstdb with the home folder and the data folder, on the
// test's display or without any.
Outcome RunFirstDatabase(const std::string& home, const std::string& dataFolder, bool display = true) {
    const std::string command = testing_support::Bounded(
        std::string(display ? "env " : "env -u DISPLAY -u WAYLAND_DISPLAY ") + "HOME='" + home + "' USERPROFILE='" +
        home + "' '" TRELVIK_FIRSTDB "' '" + dataFolder + "' 2>&1");
    Outcome outcome;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return outcome;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) outcome.output += buffer;
    const int status = pclose(pipe);
    outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.output += testing_support::BoundedEnd(outcome.code);
    return outcome;
}

int CountMarks(const std::string& path) {
    VIBDatabase db;
    db.Open("localhost", path.c_str(), DefaultAdminUser, DefaultAdminPassword, true);
    VIBTransaction transaction = db.StartTransaction();
    VIBDataHandlerParameter rows;
    db.Query(transaction, "select count(*) from ADM_ROAD where code = '77'", rows);
    db.Commit(transaction);
    return static_cast<int>(rows.GetValue(0, 0).AsInt64());
}

void Mark(const std::string& path) {
    VIBDatabase db;
    db.Open("localhost", path.c_str(), DefaultAdminUser, DefaultAdminPassword, true);
    VIBTransaction transaction = db.StartTransaction();
    db.ExecuteImmediate(transaction, "insert into ADM_ROAD (code, name) values ('77', 'Метка')");
    db.Commit(transaction);
}

TEST(FirstDatabase, AnEmptyListGetsAPassportDatabaseThatLaterRunsReuseAndNeverReplace) {
    SetUpLocalServerUser();
    testing_support::TempFolder home("trelvik-newcomer");
    dbtest::ServerFolder data;
    const std::string config = home.Path() + "/Quarvex3/config";
    const std::string list = config + "/.databases";
    const std::string path = data.File("trelvik.fdb");
    const std::string entry = "Первая база;localhost;" + path + ";" + home.Path() + "/Quarvex3;2147483647;2147483647";

    // A list with only a numbered entry is not empty: nothing is made.
    fs::create_directories(config);
    testing_support::WriteBytes(list, "Database1=Своя;localhost;/x.fdb;/rides;7;30\n");
    Outcome kept = RunFirstDatabase(home.Path(), data.Path());
    EXPECT_EQ(kept.code, 0) << kept.output;
    EXPECT_EQ(ReadBytes(list), "Database1=Своя;localhost;/x.fdb;/rides;7;30\n");
    EXPECT_FALSE(fs::exists(path));
    fs::remove(list);

    Outcome created = RunFirstDatabase(home.Path(), data.Path());
    ASSERT_EQ(created.code, 0) << created.output;
    EXPECT_EQ(created.output, "trelvik-firstdb: создана БД localhost:" + path + "\n");
    const std::string written = ReadBytes(list);
    EXPECT_EQ(written, "Database=" + entry + "\nDatabase1=" + entry + "\n");
    Mark(path);

    // A second run finds the list filled and changes nothing.
    Outcome second = RunFirstDatabase(home.Path(), data.Path());
    EXPECT_EQ(second.code, 0) << second.output;
    EXPECT_EQ(second.output, "");
    EXPECT_EQ(ReadBytes(list), written);

    // A lost list: the server's existing database is registered again, not made anew.
    fs::remove(list);
    Outcome reused = RunFirstDatabase(home.Path(), data.Path());
    EXPECT_EQ(reused.code, 0) << reused.output;
    EXPECT_EQ(reused.output, "trelvik-firstdb: в список внесена существующая БД localhost:" + path + "\n");
    EXPECT_EQ(ReadBytes(list), written);
    EXPECT_EQ(CountMarks(path), 1);

    // The editor starts connected to it.
    if (!app_testing::HaveDisplay()) GTEST_SKIP() << "no X display (run under xvfb-run)";
    app_testing::ProgramRun run(home.Path(), {});
    const std::string title = "Редактор БД 3.77[2026-04-21] [Первая база]";
    ASSERT_TRUE(run.WaitForWindow(title));
    EXPECT_TRUE(run.CloseWindow(title));
    EXPECT_EQ(run.WaitForExit(), 0) << run.Diagnostics();
}

// A data folder the server cannot see into: the failure is told with the
// file, and the list stays unwritten.
TEST(FirstDatabase, AFailureIsReportedAndLeavesTheListAlone) {
    testing_support::TempFolder home("trelvik-newcomer");
    testing_support::TempFolder closed("trelvik-closed");
    fs::permissions(closed.Path(), fs::owner_all);
    const std::string file = closed.Path() + "/missing/trelvik.fdb";
    Outcome failed = RunFirstDatabase(home.Path(), closed.Path() + "/missing");
    EXPECT_EQ(failed.code, 1);
    EXPECT_EQ(failed.output.rfind("trelvik-firstdb: Сервер не открывает файл БД localhost:" + file + ". ", 0), 0u)
        << failed.output;
    EXPECT_FALSE(fs::exists(home.Path() + "/Quarvex3/config/.databases"));
}

// A file at the path that the server does not open as the program's user,
// or whose version table that user may not read, is told as it is: neither
// called half-made nor taken up, and left as it was.
TEST(FirstDatabase, AFileItCannotReadIsToldAsItIsAndLeftAlone) {
    SetUpLocalServerUser();
    testing_support::TempFolder home("trelvik-newcomer");
    const std::string list = home.Path() + "/Quarvex3/config/.databases";
    dbtest::ServerFolder notADatabase;
    const std::string garbage = notADatabase.File("trelvik.fdb");
    testing_support::WriteBytes(garbage, std::string(20000, 'z'));
    fs::permissions(garbage, fs::owner_read | fs::owner_write | fs::group_read | fs::group_write | fs::others_read |
                                 fs::others_write);
    // A whole database with rows, made by the administrator, whose tables the
    // program's user has no rights on.
    dbtest::ServerFolder foreign;
    const std::string whole = foreign.File("trelvik.fdb");
    dbtest::CreateEmptyDatabase("localhost:" + whole);
    {
        auto admin = dbtest::AttachDatabase("localhost", whole);
        for (const char* sql : {"create table SRV_VERSION (ID integer, VERSION integer)",
                                "create table ADM_ROAD (CODE varchar(10), NAME varchar(60))",
                                "insert into SRV_VERSION values (1, 1400)",
                                "insert into ADM_ROAD values ('77', 'Метка')"}) {
            VIBTransaction transaction = admin->StartTransaction();
            admin->ExecuteImmediate(transaction, sql);
            admin->Commit(transaction);
        }
    }
    const struct {
        std::string folder, path, lead;
    } cases[] = {
        {notADatabase.Path(), garbage, "trelvik-firstdb: Сервер не открывает файл БД localhost:" + garbage + ". "},
        {foreign.Path(), whole,
         "trelvik-firstdb: Не удалось прочитать версию структуры БД localhost:" + whole + ". "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string before = ReadBytes(c.path);
        const Outcome refused = RunFirstDatabase(home.Path(), c.folder);
        EXPECT_EQ(refused.code, 1);
        EXPECT_EQ(refused.output.rfind(c.lead, 0), 0u) << refused.output;
        EXPECT_EQ(refused.output.find("Удалите"), std::string::npos) << refused.output;
        EXPECT_EQ(refused.output.find("создан не до конца"), std::string::npos) << refused.output;
        EXPECT_FALSE(fs::exists(list));
        if (c.path == garbage) {
            EXPECT_EQ(ReadBytes(c.path), before);
        }
    }
    EXPECT_EQ(CountMarks(whole), 1);
}

// A data folder on a disk too small for the database: the creation fails,
// its file goes, and the next run fails the same way instead of taking up
// what was left. A file that opens without a structure version, as a
// creation that stopped half-way leaves it, is named and left alone. No run,
// with a display or without, prints the toolkit's complaints.
TEST(FirstDatabase, NothingHalfMadeIsLeftOrAdopted) {
    SetUpLocalServerUser();
    testing_support::TempFolder home("trelvik-newcomer");
    const std::string list = home.Path() + "/Quarvex3/config/.databases";
    std::vector<std::string> outputs;
    {
        dbtest::SmallServerDisk disk(2 * 1024 * 1024);
        if (disk.Mounted()) {
            // Enough runs to meet the server ending the failed creation's
            // attachment at any moment of the removal.
            const std::string path = disk.File("trelvik.fdb");
            for (int run = 0; run < 8; ++run) {
                SCOPED_TRACE(run);
                const Outcome full = RunFirstDatabase(home.Path(), disk.Path(), run % 2 == 0);
                outputs.push_back(full.output);
                EXPECT_EQ(full.code, 1) << full.output;
                EXPECT_EQ(full.output.rfind("trelvik-firstdb: Не удалось создать БД localhost:" + path + ". ", 0), 0u)
                    << full.output;
                EXPECT_EQ(full.output.find("создан не до конца"), std::string::npos) << full.output;
                ASSERT_FALSE(fs::exists(path)) << "a half-made file was left: " << full.output;
                EXPECT_FALSE(fs::exists(list));
            }
        } else {
            std::cerr << "[          ] no small disk here (mounting one takes root): the full disk is not tried\n";
        }
    }

    dbtest::ServerFolder data;
    const std::string path = data.File("trelvik.fdb");
    {
        // The program's creation stopped after the file was made.
        VIBDatabase made;
        made.Create(LocalServer, path.c_str(), ProgramUser, ProgramPassword);
        made.Disconnect();
    }
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const Outcome unfinished = RunFirstDatabase(home.Path(), data.Path(), run == 0);
        outputs.push_back(unfinished.output);
        EXPECT_EQ(unfinished.code, 1);
        EXPECT_EQ(unfinished.output, "trelvik-firstdb: Файл БД localhost:" + path +
                                         " создан не до конца и не используется. Удалите его, и база данных будет "
                                         "создана заново.\n");
        EXPECT_FALSE(fs::exists(list));
        EXPECT_TRUE(fs::exists(path)) << "a file the run did not make is not its to remove";
    }
    for (const std::string& output : outputs) EXPECT_EQ(output.find("wxApp"), std::string::npos) << output;
}

}  // namespace
