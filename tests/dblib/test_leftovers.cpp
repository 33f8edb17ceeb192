// What killed maintenance actions leave: recorded while they run, removed by
// the user's next backup, start or exit, and nothing else removed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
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
std::string RecordFolder() {
    std::string folder = WStringToString(VFilePath(VFolders::Instance().GetTempFolder(), L"").GetFullPath());
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

std::vector<std::string> Records() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(RecordFolder()))
        if (entry.path().extension() == ".record") names.push_back(entry.path().filename().string());
    return names;
}

// A process that records the paths and keeps running until killed.
std::unique_ptr<ChildProgram> Hold(const std::vector<std::string>& paths) {
    std::vector<std::string> arguments{"hold"};
    arguments.insert(arguments.end(), paths.begin(), paths.end());
    auto child = std::make_unique<ChildProgram>(testing_support::ProgramBesideThisOne("dblib_clerk"), arguments);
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
    struct stat before {};
    ASSERT_EQ(stat(RecordFolder().c_str(), &before), 0);
    Hold({part})->Kill();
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

}  // namespace leftovers_test
