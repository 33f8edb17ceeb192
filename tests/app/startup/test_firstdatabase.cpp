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
#include "common/dbsupport.h"
#include "common/test_support.h"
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
    const std::string command = std::string(display ? "" : "env -u DISPLAY -u WAYLAND_DISPLAY ") + "HOME='" + home +
                                "' USERPROFILE='" + home + "' '" TRELVIK_FIRSTDB "' '" + dataFolder + "' 2>&1";
    Outcome outcome;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return outcome;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) outcome.output += buffer;
    const int status = pclose(pipe);
    outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
    EXPECT_EQ(created.output, "trelvik-firstdb: created the database localhost:" + path + "\n");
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
    EXPECT_EQ(reused.output, "trelvik-firstdb: the list names the existing database localhost:" + path + "\n");
    EXPECT_EQ(ReadBytes(list), written);
    EXPECT_EQ(CountMarks(path), 1);

    // The editor starts connected to it.
    if (!app_testing::HaveDisplay()) GTEST_SKIP() << "no X display (run under xvfb-run)";
    app_testing::ProgramRun run(home.Path(), {});
    const std::string title = "Редактор БД 3.77[2026-04-21] [Первая база]";
    ASSERT_TRUE(run.WaitForWindow(title, 60)) << run.ErrorOutput();
    EXPECT_TRUE(run.CloseWindow(title));
    EXPECT_EQ(run.WaitForExit(), 0) << run.ErrorOutput();
}

TEST(FirstDatabase, AFailureIsReportedAndLeavesTheListAlone) {
    testing_support::TempFolder home("trelvik-newcomer");
    // A data folder the server cannot write to.
    testing_support::TempFolder closed("trelvik-closed");
    fs::permissions(closed.Path(), fs::owner_all);
    Outcome failed = RunFirstDatabase(home.Path(), closed.Path() + "/missing");
    EXPECT_EQ(failed.code, 1);
    EXPECT_NE(failed.output.find("Не удалось создать БД."), std::string::npos) << failed.output;
    EXPECT_FALSE(fs::exists(home.Path() + "/Quarvex3/config/.databases"));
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
            for (int run = 0; run < 2; ++run) {
                SCOPED_TRACE(run);
                const Outcome full = RunFirstDatabase(home.Path(), disk.Path(), run == 0);
                outputs.push_back(full.output);
                EXPECT_EQ(full.code, 1) << full.output;
                EXPECT_EQ(full.output.rfind("trelvik-firstdb: ", 0), 0u) << full.output;
                EXPECT_EQ(full.output.find("создан не до конца"), std::string::npos) << full.output;
                EXPECT_FALSE(fs::exists(disk.File("trelvik.fdb"))) << "a half-made file was left: " << full.output;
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
