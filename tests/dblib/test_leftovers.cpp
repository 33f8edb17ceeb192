// What killed maintenance actions leave: recorded while they run, removed by
// the user's next backup, start or exit, and nothing else removed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <boost/filesystem.hpp>
#include <thread>

#include "baselib/filepath.h"
#include "baselib/folders.h"
#include "common/childprogram.h"
#include "common/test_support.h"
#include "common/waits.h"
#include "dblib/services/leftovers.h"

namespace leftovers_test {

namespace fs = boost::filesystem;
using testing_support::ChildProgram;
using testing_support::TempFolder;
using testing_support::WriteBytes;

// The user's own temporary folder, where the records lie.
std::string RecordFolder() { return OwnTemporaryFolderPath(); }

std::vector<std::string> Records() {
    std::vector<std::string> names;
    if (!fs::exists(RecordFolder())) return names;
    for (const auto& entry : fs::directory_iterator(RecordFolder()))
        if (entry.path().extension() == ".record") names.push_back(entry.path().filename().string());
    return names;
}

// A process that records the paths and keeps running until killed.
std::unique_ptr<ChildProgram> Hold(const std::vector<std::string>& paths,
                                   const std::map<std::string, std::string>& environment = {}) {
    std::vector<std::string> arguments{"hold"};
    arguments.insert(arguments.end(), paths.begin(), paths.end());
    auto child =
        std::make_unique<ChildProgram>(testing_support::ProgramBesideThisOne("dblib_clerk"), arguments, environment);
    EXPECT_TRUE(child->WaitForOutput("held\n")) << child->Output();
    return child;
}

// What a killed action recorded goes: its folder with everything in it (a
// link goes, not what it leads to) and its part file. A path that now leads
// to another file, or to another user's, stays; so does what a running
// action recorded, until it too is gone.
TEST(Leftovers, WhatAProcessThatDiedRecordedGoesAndNothingElse) {
    const TempFolder folder;
    const std::string work = folder.File("работа");
    const std::string outside = folder.File("чужое.txt");
    fs::create_directories(work + "/внутри");
    WriteBytes(work + "/внутри/копия.fbk", "backup");
    WriteBytes(outside, "not to be removed");
    fs::create_symlink(outside, work + "/ссылка");
    const std::string part = folder.File("копия.fbk.1234.part");
    const std::string replaced = folder.File("заменённый.part");
    const std::string given = folder.File("отданный.part");
    for (const std::string& file : {part, replaced, given}) WriteBytes(file, "part");
    const auto records = Records();

    WriteBytes(folder.File("ещё идёт.part"), "running");
    auto dead = Hold({work, part, replaced, given});
    auto running = Hold({folder.File("ещё идёт.part")});
    dead->Kill();
    // Since recorded: one path leads to a new file (which may well have the
    // old one's inode number), another file is given to another user.
    fs::remove(replaced);
    WriteBytes(replaced, "made since");
    ASSERT_EQ(chown(given.c_str(), testing_support::kClerk, testing_support::kClerk), 0);

    RemoveLeftovers();
    EXPECT_FALSE(fs::exists(work));
    EXPECT_FALSE(fs::exists(part));
    EXPECT_EQ(testing_support::ReadBytes(outside), "not to be removed");
    EXPECT_EQ(testing_support::ReadBytes(replaced), "made since");
    EXPECT_EQ(testing_support::ReadBytes(given), "part");
    EXPECT_EQ(testing_support::ReadBytes(folder.File("ещё идёт.part")), "running");
    EXPECT_EQ(Records().size(), records.size() + 1) << "the running action's record stays, the dead one's goes";

    running->Kill();
    RemoveLeftovers();
    EXPECT_FALSE(fs::exists(folder.File("ещё идёт.part")));
    EXPECT_EQ(Records(), records);
}

// A start that sees another folder at the place of a recorded one (a /tmp
// of its own) cannot tell what became of it: the record keeps it, while
// what that start does reach goes. The first start that reaches the folder
// removes it, and the record with it.
TEST(Leftovers, AStartThatCannotReachAFolderKeepsItsRecord) {
    const TempFolder folder;
    chmod(folder.Path().c_str(), 0755);
    const std::string temporary = folder.File("tmp");
    const std::string work = temporary + "/работа";
    fs::create_directories(work);
    WriteBytes(work + "/копия.fdb", "copy");
    const std::string part = folder.File("копия.fbk.1234.part");
    WriteBytes(part, "part");
    const auto before = Records();
    auto dead = Hold({work, part});
    const auto held = Records();
    dead->Kill();
    std::vector<std::string> record;
    for (const std::string& name : held)
        if (std::find(before.begin(), before.end(), name) == before.end()) record.push_back(name);
    ASSERT_EQ(record.size(), 1u);

    const auto elsewhere = testing_support::RunChildProgram(testing_support::ProgramBesideThisOne("dblib_clerk"),
                                                            {"leftovers"}, {}, std::nullopt, {}, {temporary});
    ASSERT_EQ(elsewhere.code, 0) << elsewhere.output;
    EXPECT_TRUE(fs::exists(work + "/копия.fdb")) << "removed by a start that could not reach it";
    EXPECT_FALSE(fs::exists(part)) << "what that start reached stays";
    const auto kept = Records();
    EXPECT_NE(std::find(kept.begin(), kept.end(), record[0]), kept.end()) << "the record was dropped";

    RemoveLeftovers();
    EXPECT_FALSE(fs::exists(work));
    const auto after = Records();
    EXPECT_EQ(std::find(after.begin(), after.end(), record[0]), after.end()) << "the record stays with nothing on it";
}

// A server that waits to open a pipe of a dead backup (its reader is gone)
// goes on once the pipe is removed: it is opened and closed first.
TEST(Leftovers, AServerWaitingOnAPipeOfADeadBackupGoesOn) {
    const TempFolder folder;
    const std::string work = folder.File("работа");
    fs::create_directories(work);
    const std::string pipe = work + "/backup.fbk";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    Hold({work})->Kill();
    // The writer stands for the server: its open waits for a reader.
    std::atomic<bool> opened{false};
    std::thread writer([&] {
        const int fd = open(pipe.c_str(), O_WRONLY | O_CLOEXEC);
        opened = true;
        if (fd >= 0) close(fd);
    });
    // The record is removed on a thread of its own: should it not release the
    // writer, the test still ends.
    std::thread remover([] { RemoveLeftovers(); });
    const bool released = testing_support::WaitUntil([&] { return opened.load(); });
    if (!released) {
        const int fd = open(pipe.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) close(fd);
    }
    writer.join();
    remover.join();
    EXPECT_TRUE(released) << "the waiting writer was left waiting";
    EXPECT_FALSE(fs::exists(work));
}

// Where the user's temporary folder is open to other users, what is there may
// be theirs: no record is made, and none there is acted on, until it is the
// user's alone again.
TEST(Leftovers, ATemporaryFolderOpenToOthersIsNotUsed) {
    const TempFolder folder;
    const std::string part = folder.File("копия.part");
    const std::string later = folder.File("позже.part");
    WriteBytes(part, "part");
    WriteBytes(later, "part");
    Hold({part})->Kill();
    struct stat before {};
    ASSERT_EQ(stat(RecordFolder().c_str(), &before), 0);
    const auto records = Records();
    ASSERT_EQ(chmod(RecordFolder().c_str(), 0777), 0);
    RemoveLeftovers();
    EXPECT_TRUE(fs::exists(part));
    Hold({later})->Kill();
    EXPECT_EQ(Records(), records) << "a record was made in a folder others may write";
    ASSERT_EQ(chmod(RecordFolder().c_str(), before.st_mode & 07777), 0);
    RemoveLeftovers();
    EXPECT_FALSE(fs::exists(part));
    EXPECT_TRUE(fs::exists(later));
}

// Under a umask that opens new folders to the group (002) or to all (000),
// as the user's first start made the temporary folder, the folder of the
// records is still the user's alone: what a killed action recorded goes.
TEST(Leftovers, AKilledActionIsCleanedUnderAUmaskOpenToOthers) {
    for (const mode_t mask : {mode_t(002), mode_t(000)}) {
        SCOPED_TRACE(mask);
        const TempFolder folder;
        const std::map<std::string, std::string> environment{{"HOME", folder.Path()}, {"USERPROFILE", folder.Path()}};
        const std::string part = folder.File("копия.part");
        WriteBytes(part, "part");
        const mode_t before = umask(mask);
        Hold({part}, environment)->Kill();
        ChildProgram cleaner(testing_support::ProgramBesideThisOne("dblib_clerk"), {"leftovers"}, environment);
        const int exit = cleaner.WaitForExit();
        umask(before);
        EXPECT_EQ(exit, 0) << cleaner.Output();
        EXPECT_FALSE(fs::exists(part)) << cleaner.Output();
        const std::string temporary = environment.at("HOME") + "/Quarvex3/temp";
        struct stat own {}, made {};
        ASSERT_EQ(lstat(temporary.c_str(), &made), 0);
        EXPECT_NE(made.st_mode & 022, 0u) << "the temporary folder was made closed: the umask was not met";
        ASSERT_EQ(lstat((temporary + "/own").c_str(), &own), 0);
        EXPECT_TRUE(S_ISDIR(own.st_mode));
        EXPECT_EQ(own.st_mode & 07777, 0700u);
        EXPECT_EQ(own.st_uid, geteuid());
    }
}

// Where every name a part file may take beside the target is taken, making
// one fails in Russian, naming the target, after a bounded number of tries,
// and nothing is made or replaced.
TEST(Leftovers, APartFileWhoseNamesAreAllTakenIsRefused) {
    const TempFolder folder;
    const std::string target = folder.File("копия.fbk");
    const char* const digits = "0123456789abcdef";
    for (int n = 0; n < 0x10000; ++n) {
        const std::string name = target + "." + digits[(n >> 12) & 15] + digits[(n >> 8) & 15] +
                                 digits[(n >> 4) & 15] + digits[n & 15] + ".part";
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0) << name << ": " << std::strerror(errno);
        close(fd);
    }
    std::string path;
    try {
        const int fd = CreatePartFile(target, 0600, path);
        close(fd);
        ADD_FAILURE() << "made " << path;
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Не удалось записать файл " + target +
                      ": рядом с ним заняты все 100 опробованных имён временного файла (*.part). Удалите ненужные "
                      "файлы *.part из этой папки или выберите другую папку.");
    }
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(folder.Path())) {
        ++files;
        EXPECT_EQ(fs::file_size(entry.path()), 0u) << entry.path();
    }
    EXPECT_EQ(files, 0x10000u);
    EXPECT_FALSE(fs::exists(target));
}

}  // namespace leftovers_test
