// How a save puts the ride in place: a new file renamed over the old one
// only where that keeps the ride's owner, group, permissions and links, the
// ride written in place otherwise, either way without a warning; refusals
// that say why; what an unfinished save left removed; two data sets saving
// one ride. Saves by another user run in a child process that takes that
// user's ids (the tests run as root).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "calclib/childprocess.h"
#include "calclib/dataset/dataset.h"
#include "calclib/rideedits.h"
#include "common/ridegenerator.h"
#include "common/test_support.h"
#include "z7flib/savejournal.h"
#include "z7flib/z7support.h"

using testing_support::ReadBytes;
using testing_support::TempFolder;
using namespace z7test;
using namespace calctest;

namespace {

// Ids of the system's own accounts: an owner and a clerk who share the
// group "users".
constexpr uid_t kOwner = 1;      // daemon
constexpr uid_t kClerk = 65534;  // nobody
constexpr gid_t kUsers = 100;
constexpr gid_t kOwnersGroup = 1;

// Who saves: root, or the clerk with "users" among his groups.
enum class Saver { Root, Clerk };

// Runs body in a child process as the saver; body's text comes back
// ("" for a success). A child that ends otherwise gives a text saying so.
std::string RunAs(Saver saver, const std::function<std::string()>& body) {
    if (saver == Saver::Clerk) return calctest::RunAs({kClerk, kClerk, {kUsers}}, body);
    const ChildEnd end = RunChild(body);
    return end.exited && end.status == 0 ? end.text : "the child did not end normally: " + end.Describe();
}

// The ride opened, its level edited and saved; "" or the error text, and
// what the log got as an error or a warning meanwhile.
std::string EditAndSave(const std::string& path, std::shared_ptr<VFilePlatform> platform = nullptr) {
    testing_support::LogCapture log;
    VDataSet data(std::move(platform));
    if (!data.Open(VFilePath(W(path)), 1) || !data.Load(kLevelCode))
        return "not opened: " + WStringToUTF8(data.GetErrorText());
    data.GetParameter(kLevelCode).At(0) = kEditedLevel;
    data.SetChanged(kLevelCode);
    std::string told = data.Save(L"") ? "" : WStringToUTF8(data.GetErrorText());
    for (const int level : {1, 2})
        for (const std::wstring& line : log.Lines(level)) told += "\nlogged: " + WStringToUTF8(line);
    return told;
}

std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
}

// Sets or clears the immutable flag of a file or folder; false where the
// file system has none.
bool SetImmutable(const std::string& path, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    int flags = 0;
    bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    if (fd >= 0) ::close(fd);
    return done;
}

// A folder under the test's own (which all may pass through), with its
// owner and mode; its immutable flag cleared when it goes.
struct Place {
    std::string path;
    bool immutable = false;
    ~Place() {
        if (immutable) SetImmutable(path, false);
    }
};

void MakeFolder(Place& place, const std::string& path, uid_t owner, gid_t group, mode_t mode) {
    place.path = path;
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0) << path;
    ASSERT_EQ(::chown(path.c_str(), owner, group), 0);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

// A ride with its owner, group and mode, its time a day back.
void MakeRide(const std::string& path, uid_t owner, gid_t group, mode_t mode) {
    testing_support::WriteGeneratedRide(path, 3000);
    ASSERT_EQ(::chown(path.c_str(), owner, group), 0);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    AgeFile(path);
}

TEST(RideSaveWay, TheRideKeepsItsOwnerGroupModeAndLinks) {
    if (::geteuid() != 0) GTEST_SKIP() << "the saves as another user need root";
    struct Case {
        const char* name;
        Saver saver;
        uid_t folderOwner;
        gid_t folderGroup;
        mode_t folderMode;
        uid_t owner;
        gid_t group;
        mode_t mode;
        bool secondLink = false;
        bool throughLinkFromOutside = false;
        bool immutableFolder = false;
        // Whether the new file takes the name (else the ride is written in
        // place, the same file).
        bool renamed = false;
    } cases[] = {
        // The clerk cannot list the trusted attributes a file may carry here:
        // his save goes in place, his own ride too.
        {"the owner in his own folder", Saver::Clerk, kClerk, kUsers, 0755, kClerk, kUsers, 0640},
        {"root, another user's ride", Saver::Root, kOwner, kOwnersGroup, 0755, kOwner, kUsers, 02640, false, false,
         false, true},
        {"a group member, another's ride in a shared folder", Saver::Clerk, 0, kUsers, 02775, kOwner, kUsers, 0660},
        {"a second hard link", Saver::Root, 0, 0, 0755, 0, 0, 0644, true},
        {"the owner in another user's closed folder", Saver::Clerk, kOwner, kOwnersGroup, 0755, kClerk, kUsers, 0640},
        {"a sticky folder, another's ride", Saver::Clerk, 0, 0, 01777, kOwner, kUsers, 0660},
        {"a link into a closed folder", Saver::Clerk, kOwner, kOwnersGroup, 0755, kClerk, kUsers, 0640, false, true},
        {"root, an immutable folder", Saver::Root, 0, 0, 0755, 0, 0, 0644, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder top;
        ASSERT_EQ(::chmod(top.Path().c_str(), 0755), 0);
        Place place;
        MakeFolder(place, top.File("rides"), c.folderOwner, c.folderGroup, c.folderMode);
        const std::string path = place.path + "/ride.z7f";
        MakeRide(path, c.owner, c.group, c.mode);
        const std::string other = place.path + "/same ride.z7f";
        if (c.secondLink) {
            ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
        }
        std::string opened = path;
        Place linkPlace;
        if (c.throughLinkFromOutside) {
            // The link lies in a folder the clerk may write.
            MakeFolder(linkPlace, top.File("links"), kClerk, kUsers, 0755);
            opened = linkPlace.path + "/link.z7f";
            std::filesystem::create_symlink(path, opened);
        }
        if (c.immutableFolder) {
            if (!SetImmutable(place.path, true)) GTEST_SKIP() << "no immutable folders here";
            place.immutable = true;
        }
        const struct stat before = FileStatus(path);
        const std::set<std::string> names = Names(place.path);

        EXPECT_EQ(RunAs(c.saver, [&] { return EditAndSave(opened); }), "");

        const struct stat after = FileStatus(path);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_nlink, before.st_nlink);
        EXPECT_EQ(after.st_ino != before.st_ino, c.renamed);
        EXPECT_EQ(Names(place.path), names);
        EXPECT_EQ(SavedLevel(path), kEditedLevel);
        if (c.secondLink) {
            EXPECT_EQ(ReadBytes(other), ReadBytes(path));
        }
        if (c.throughLinkFromOutside) {
            EXPECT_TRUE(std::filesystem::is_symlink(opened));
        }
    }
}

// Every refusal names its reason after the file's own text; the file and
// the folder stay as they were.
TEST(RideSaveWay, ARefusalSaysWhy) {
    TempFolder folder;
    const std::string path = folder.File("ride.z7f");
    testing_support::WriteGeneratedRide(path, 3000);
    const std::string original = ReadBytes(path);
    const std::wstring failed = L"Не удалось записать файл (" + W(path) + L"): ";
    struct Case {
        const char* name;
        std::function<void(FaultyPlatform&)> fault;
        std::wstring text;
    } cases[] = {
        {"a full disk for the new file", [](FaultyPlatform& p) { p.FailSetEnd(1, ENOSPC); },
         failed + L"недостаточно места на диске для " + std::to_wstring(original.size()) + L" байт"},
        {"a rename across file systems", [](FaultyPlatform& p) { p.FailReplace(1); },
         failed + L"файл и его новое имя на разных томах"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto platform = std::make_shared<FaultyPlatform>();
        VDataSet data(platform);
        OpenAndEdit(data, path, 1);
        const std::set<std::string> names = Names(folder.Path());
        c.fault(*platform);
        EXPECT_FALSE(data.Save(L""));
        EXPECT_EQ(data.GetErrorText(), c.text);
        EXPECT_EQ(ReadBytes(path), original);
        EXPECT_EQ(Names(folder.Path()), names);
        ExpectEditKept(data);
    }
}

// A new ride where the clerk may make no file is refused for the folder.
TEST(RideSaveWay, ANewRideInAFolderClosedToTheClerk) {
    if (::geteuid() != 0) GTEST_SKIP() << "the save as another user needs root";
    TempFolder folder;
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
    const std::string path = folder.File("new.z7f");
    const std::string text = RunAs(Saver::Clerk, [&] {
        VDataSet data;
        return data.Save(W(path)) ? std::string() : WStringToUTF8(data.GetErrorText());
    });
    EXPECT_EQ(text, WStringToUTF8(L"Не удалось создать файл(" + W(path) + L"): нет права создать файл в папке " +
                                  W(folder.Path())));
    EXPECT_TRUE(Names(folder.Path()).empty());
}

// A save of a data set whose Open failed, the file having changed while it
// was read, names that file and writes nothing.
TEST(RideSaveWay, ASaveAfterAFailedOpenNamesTheRide) {
    TempFolder folder;
    const std::string path = folder.File("ride.z7f");
    const std::string shorter = folder.File("shorter.z7f");
    testing_support::WriteGeneratedRide(path, 3000);
    testing_support::WriteGeneratedRide(shorter, 2000);
    auto platform = std::make_shared<FaultyPlatform>();
    platform->BeforeRead(3, [&] { ASSERT_EQ(RunProgram({"cp", shorter, path}), 0); });
    VDataSet data(platform);
    EXPECT_NE(ThrownMessage([&] { data.Open(VFilePath(W(path)), 1); }), L"");
    const std::string left = ReadBytes(path);
    const std::set<std::string> names = Names(folder.Path());
    EXPECT_FALSE(data.Save(L""));
    EXPECT_EQ(data.GetErrorText(), L"Не удалось записать файл (" + W(path) + L"): файл не был прочитан");
    EXPECT_EQ(ReadBytes(path), left);
    EXPECT_EQ(Names(folder.Path()), names);
    // A data set that never had a path says so.
    VDataSet none;
    EXPECT_FALSE(none.Save(L""));
    EXPECT_EQ(none.GetErrorText(), L"Не удалось создать файл(): не указано имя файла");
}

// A program that holds the old ride open and writes into it after the
// save's last look loses its bytes with the rename: the clerk is told, and
// the save stands. Before the look, the save is refused. A write into a
// block whose time of change is put back is told by the block's data.
TEST(RideSaveWay, AWriteIntoTheReplacedRideIsTold) {
    TempFolder folder;
    const std::string path = folder.File("ride.z7f");
    testing_support::WriteGeneratedRide(path, 3000);
    const std::string original = ReadBytes(path);
    const std::uint64_t inLevel = LevelDataOffset(path);
    const std::string written(16, '\x5a');
    const std::wstring told = L"Файл сохранён (" + W(path) +
                              L"), но другая программа записала в него во время сохранения: её запись в "
                              L"сохранённый файл не вошла";
    struct Case {
        const char* name;
        bool beforeLook;
        std::function<void()> write;
    } cases[] = {
        {"a byte after the look", false, [&] { WriteTimeKept(path, 2000, "x"); }},
        {"into the level, its time put back, after the look", false, [&] { WriteTimeKept(path, inLevel, written); }},
        {"into the level, its time put back, before the look", true, [&] { WriteTimeKept(path, inLevel, written); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteNew(path, original);
        AgeFile(path);
        auto platform = std::make_shared<FaultyPlatform>();
        std::string left;
        if (c.beforeLook) {
            platform->BeforeSync([&] {
                c.write();
                left = ReadBytes(path);
            });
        } else {
            platform->BeforeReplace(c.write);
        }
        VDataSet data(platform);
        OpenAndEdit(data, path, 1);
        if (c.beforeLook) {
            EXPECT_FALSE(data.Save(L""));
            EXPECT_EQ(data.GetErrorText(), L"Не удалось записать файл: файл изменён после открытия (" + W(path) + L")");
            EXPECT_TRUE(ReadBytes(path) == left) << "the other program's ride was written";
            ExpectEditKept(data);
            continue;
        }
        EXPECT_TRUE(data.Save(L""));
        EXPECT_EQ(data.GetErrorText(), told);
        EXPECT_TRUE(data.GetChangedCodes().empty());
        EXPECT_EQ(SavedLevel(path), kEditedLevel);
    }
}

// A copy that a save left beside the ride: this program's name for it, and
// its mark inside.
void LeaveCopy(const std::string& path) {
    std::string bytes(5000, 'z');
    const VSaveNote note = CopyNote();
    bytes.replace(kSaveNoteOffset, note.size(), reinterpret_cast<const char*>(note.data()), note.size());
    WriteNew(path, bytes);
}

// What a save that did not finish left beside the ride goes with the next
// open or save, unless a save under way holds it: root's Open takes its own
// and the ride's owner's (whom root's copies take). Every other file stays:
// rsync's file under way and the user's own copies, a file of this
// program's name without its mark, another ride's copy, a copy of another
// user's, and a FIFO, a folder or a link of that name (none of them
// followed or waited for).
TEST(RideSaveWay, OnlyThisProgramsLeftCopiesAreRemoved) {
    if (::geteuid() != 0) GTEST_SKIP() << "the files of other users need root";
    TempFolder folder;
    const std::string path = folder.File("ride.z7f");
    testing_support::WriteGeneratedRide(path, 3000);
    ASSERT_EQ(::chown(path.c_str(), kOwner, kUsers), 0);
    const std::string left = folder.File(".ride.z7f.trelvik-save-Ab12Cd");
    const std::string ownersLeft = folder.File(".ride.z7f.trelvik-save-Ow12Cd");
    const std::string anothers = folder.File(".ride.z7f.trelvik-save-An12Cd");
    const std::string elsewhere = folder.File("elsewhere");
    const std::vector<std::string> others = {folder.File(".ride.z7f.Ab12Cd"), folder.File(".ride.z7f.backup"),
                                             folder.File(".ride.z7f.old001"),
                                             folder.File(".other.z7f.trelvik-save-Ab12Cd")};
    const std::string unmarked = folder.File(".ride.z7f.trelvik-save-Zz99Yy");
    const std::string fifo = folder.File(".ride.z7f.trelvik-save-Fifo01");
    const std::string place = folder.File(".ride.z7f.trelvik-save-Dir001");
    const std::string link = folder.File(".ride.z7f.trelvik-save-Link01");
    for (const bool bySave : {false, true}) {
        for (const bool held : {false, true}) {
            SCOPED_TRACE(std::string(bySave ? "save" : "open") + (held ? ", held" : ""));
            int holder = -1;
            auto leave = [&] {
                for (const std::string& name : others) LeaveCopy(name);
                LeaveCopy(left);
                LeaveCopy(ownersLeft);
                ASSERT_EQ(::chown(ownersLeft.c_str(), kOwner, kUsers), 0);
                LeaveCopy(anothers);
                ASSERT_EQ(::chown(anothers.c_str(), kClerk, kUsers), 0);
                LeaveCopy(elsewhere);
                WriteNew(unmarked, "the user's own");
                std::filesystem::remove(fifo);
                ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
                std::filesystem::create_directories(place);
                std::filesystem::remove(link);
                std::filesystem::create_symlink(elsewhere, link);
                if (!held) return;
                holder = ::open(left.c_str(), O_RDWR | O_CLOEXEC);
                ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
            };
            VDataSet data;
            if (!bySave) leave();
            ASSERT_TRUE(data.Open(VFilePath(W(path)), 1)) << WStringToUTF8(data.GetErrorText());
            if (bySave) {
                leave();
                ASSERT_TRUE(data.Load(kLevelCode));
                data.SetChanged(kLevelCode);
                EXPECT_TRUE(data.Save(L"")) << WStringToUTF8(data.GetErrorText());
            }
            EXPECT_EQ(std::filesystem::exists(left), held);
            EXPECT_FALSE(std::filesystem::exists(ownersLeft));
            for (const std::string& name : others) EXPECT_TRUE(std::filesystem::exists(name)) << name;
            for (const std::string& name : {unmarked, fifo, place, elsewhere, anothers})
                EXPECT_TRUE(std::filesystem::exists(name)) << name;
            EXPECT_TRUE(std::filesystem::is_symlink(link));
            if (holder >= 0) ::close(holder);
            std::filesystem::remove(left);
            std::filesystem::remove(anothers);
        }
    }
}

// Two data sets hold one ride and both edit it: the first to save is
// refused while the other holds the ride; once the other lets go, the save
// goes through, and the other's later save is refused as a change.
TEST(RideSaveWay, TwoSavesOfOneRide) {
    TempFolder folder;
    const std::string path = folder.File("ride.z7f");
    testing_support::WriteGeneratedRide(path, 3000);
    const std::string original = ReadBytes(path);
    VDataSet first, second;
    for (VDataSet* data : {&first, &second}) {
        ASSERT_TRUE(data->Open(VFilePath(W(path)), 1));
        ASSERT_TRUE(data->Load(kLevelCode));
        data->SetChanged(kLevelCode);
    }
    first.GetParameter(kLevelCode).At(0) = kEditedLevel;
    second.GetParameter(kLevelCode).At(0) = kEditedLevel + 1;
    EXPECT_FALSE(first.Save(L""));
    EXPECT_EQ(first.GetErrorText(),
              L"Не удалось открыть файл для записи (" + W(path) + L"): файл занят другой программой");
    EXPECT_EQ(ReadBytes(path), original);
    EXPECT_TRUE(first.IsChanged(kLevelCode));
    second.Close();
    EXPECT_TRUE(first.Save(L"")) << WStringToUTF8(first.GetErrorText());
    first.Close();
    EXPECT_FALSE(second.Save(L""));
    EXPECT_EQ(second.GetErrorText(), L"Не удалось записать файл: файл изменён после открытия (" + W(path) + L")");
    EXPECT_TRUE(second.IsChanged(kLevelCode));
    EXPECT_EQ(SavedLevel(path), kEditedLevel);
}

}  // namespace
