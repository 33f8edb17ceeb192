// A ride that another program changes while a data set holds it: a save
// never writes into that program's file and answers with a text, keeping
// the edits; a save that cannot finish leaves the file as it was; Open and
// Save end in a text, never in a signal. The other program is another
// process (truncate, cp, mv, touch); a change "during" an operation is run
// by the file platform's hook just before a chosen read, write or sync.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "calclib/dataset/dataset.h"
#include "calclib/rideedits.h"
#include "common/ridegenerator.h"
#include "common/test_support.h"
#include "z7flib/datablock.h"
#include "z7flib/parameterregistry.h"
#include "z7flib/z7support.h"

using testing_support::ReadBytes;
using testing_support::TempFolder;
using namespace z7test;
using namespace calctest;

namespace {

std::wstring SaveRefused(const std::string& path) {
    return L"Не удалось записать файл: файл изменён после открытия (" + W(path) + L")";
}

std::wstring LoadRefused(const std::string& path) {
    return L"Не удалось загрузить блок данных: файл изменён после открытия (" + W(path) + L")";
}

// A generated ride and the files another program puts in its place: a
// shorter ride, and the same ride with its level block moved to the end,
// of the same size and file header.
struct ChangedRides {
    TempFolder folder;
    std::string path = folder.File("ride.z7f");
    std::string original;
    std::string shorter = folder.File("shorter.z7f");
    std::string reordered = folder.File("reordered.z7f");
    std::string copy = folder.File("copy.z7f");

    ChangedRides() {
        testing_support::WriteGeneratedRide(path, 3000);
        testing_support::WriteGeneratedRide(shorter, 2000);
        original = ReadBytes(path);
        WriteNew(copy, original);
        WriteNew(reordered, original);
        VMainFile file;
        Z7_NO_THROW(file.Open(W(reordered), 2));
        VDataBlock level;
        const auto type = static_cast<std::uint32_t>(GetParameterBlockType(kLevelCode));
        EXPECT_TRUE(level.Load(file, type, true));
        EXPECT_TRUE(level.Save(file));
        file.Close();
        EXPECT_EQ(ReadBytes(reordered).size(), original.size());
    }

    // The ride as it was written, its time of change a day back.
    void Renew() const {
        WriteNew(path, original);
        AgeFile(path);
    }

    // The names in the folder: a save leaves no file of its own behind.
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
            names.insert(entry.path().filename().string());
        return names;
    }
};

// What another program does to the ride: commands run in turn, and whether
// the time of change is then put back, so that only the bytes tell.
struct RideChange {
    const char* name;
    std::vector<std::vector<std::string>> commands;
    bool timeKept = false;
};

std::vector<RideChange> RideChangesOfAnotherProgram(const ChangedRides& r) {
    const std::string moved = r.folder.File("moved.z7f");
    return {
        {"shortened", {{"truncate", "-s", "2000", r.path}}},
        {"emptied", {{"truncate", "-s", "0", r.path}}},
        {"replaced by a shorter ride", {{"cp", r.shorter, r.path}}},
        {"replaced by its blocks in another order", {{"cp", r.reordered, r.path}}},
        {"replaced by its blocks in another order, the time kept", {{"cp", r.reordered, r.path}}, true},
        {"another file renamed over it", {{"cp", r.reordered, moved}, {"mv", moved, r.path}}},
        {"written again with its own bytes", {{"cp", r.copy, r.path}}},
        // The size, the file header and the block headers stay: only the
        // change time tells.
        {"a sample rewritten in place, the time put back",
         {{"sh", "-c",
           "printf '\\177' | dd of='" + r.path + "' bs=1 seek=" + std::to_string(r.original.size() - 3) +
               " conv=notrunc status=none"}},
         true},
    };
}

void RunRideChange(const RideChange& change, const std::string& path) {
    const std::string time = TimeOfChange(path);
    for (const auto& command : change.commands) ASSERT_EQ(RunProgram(command), 0);
    if (change.timeKept) {
        ASSERT_EQ(RunProgram({"touch", "-m", "-d", time, path}), 0);
    }
}

// A ride with a second name is saved in place: the same question stops it.
TEST(ChangedRideSave, ASaveAfterAnotherProgramChangedTheFileWritesNothing) {
    const ChangedRides rides;
    const std::string second = rides.folder.File("second name.z7f");
    for (const auto& [inPlace, mode] :
         {std::pair{false, 1}, std::pair{false, 2}, std::pair{true, 1}, std::pair{true, 2}}) {
        for (const RideChange& c : RideChangesOfAnotherProgram(rides)) {
            SCOPED_TRACE(std::string(c.name) + ", mode " + std::to_string(mode) + (inPlace ? ", in place" : ""));
            rides.Renew();
            std::filesystem::remove(second);
            if (inPlace) {
                ASSERT_EQ(::link(rides.path.c_str(), second.c_str()), 0);
            }
            VDataSet data;
            OpenAndEdit(data, rides.path, mode);
            RunRideChange(c, rides.path);
            const std::string left = ReadBytes(rides.path);
            const std::set<std::string> names = rides.Names();
            EXPECT_FALSE(data.Save(L""));
            EXPECT_EQ(data.GetErrorText(), SaveRefused(rides.path));
            EXPECT_EQ(ReadBytes(rides.path), left);
            EXPECT_EQ(rides.Names(), names);
            ExpectEditKept(data);
            EXPECT_EQ(data.GetMode(), mode);
            // Asked again, the answer stays.
            EXPECT_FALSE(data.Save(L""));
            EXPECT_EQ(data.GetErrorText(), SaveRefused(rides.path));
            EXPECT_EQ(ReadBytes(rides.path), left);
        }
    }
}

// A data set whose file was closed opens it again by its name to save, and
// only while it is the file it read.
TEST(ChangedRideSave, AClosedRideIsSavedOnlyIntoTheFileItRead) {
    const ChangedRides rides;
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "changed while closed" : "unchanged");
        rides.Renew();
        VDataSet data;
        OpenAndEdit(data, rides.path, 1);
        data.Close();
        if (changed) {
            ASSERT_EQ(RunProgram({"cp", rides.reordered, rides.path}), 0);
        }
        const std::string left = ReadBytes(rides.path);
        EXPECT_EQ(data.Save(L""), !changed) << WStringToUTF8(data.GetErrorText());
        if (changed) {
            EXPECT_EQ(data.GetErrorText(), SaveRefused(rides.path));
            EXPECT_EQ(ReadBytes(rides.path), left);
            ExpectEditKept(data);
        } else {
            EXPECT_EQ(SavedLevel(rides.path), kEditedLevel);
        }
    }
}

// The points of a save where another program changes the file: while the
// file is copied into the new one, between two ranges of the new file that
// the level's old block moves, and after the last write, before the last
// look at the old file.
TEST(ChangedRideSave, AChangeDuringASaveLeavesTheOtherProgramsFile) {
    const ChangedRides rides;
    // The copy writes a piece a MiB, the header area one write; then the
    // level's old block goes, the tail behind it moving a granule a write.
    const std::size_t pieces = (rides.original.size() + (1 << 20) - 1) >> 20;
    {
        VMainFile file;
        Z7_NO_THROW(file.Open(W(rides.path), 1));
        const auto index =
            static_cast<std::size_t>(file.FindBlock(static_cast<std::uint32_t>(GetParameterBlockType(kLevelCode)), 0));
        ASSERT_LT(index + 1, file.GetBlockCount());
        ASSERT_GT(file.GetFileSize() - file.GetBlock(index + 1).offset, 2u * 65536u) << "a tail of two granules";
    }
    const int betweenMovedRanges = static_cast<int>(pieces) + 3;
    const std::vector<std::string> shorten = {"truncate", "-s", "2000", rides.path};
    const std::vector<std::string> replace = {"cp", rides.shorter, rides.path};
    struct Point {
        const char* name;
        std::function<void(FaultyPlatform&, std::function<void()>)> hook;
    } points[] = {
        {"during the copy", [](FaultyPlatform& p, std::function<void()> a) { p.BeforeWrite(1, std::move(a)); }},
        {"between moved ranges",
         [&](FaultyPlatform& p, std::function<void()> a) { p.BeforeWrite(betweenMovedRanges, std::move(a)); }},
        {"before the last look", [](FaultyPlatform& p, std::function<void()> a) { p.BeforeSync(std::move(a)); }},
    };
    for (const int mode : {1, 2}) {
        for (const Point& point : points) {
            for (const auto& command : {shorten, replace}) {
                SCOPED_TRACE(std::string(point.name) + ", " + command[0] + ", mode " + std::to_string(mode));
                rides.Renew();
                auto platform = std::make_shared<FaultyPlatform>();
                VDataSet data(platform);
                OpenAndEdit(data, rides.path, mode);
                const std::set<std::string> names = rides.Names();
                std::string left;
                bool ran = false;
                point.hook(*platform, [&] {
                    ran = true;
                    ASSERT_EQ(RunProgram(command), 0);
                    left = ReadBytes(rides.path);
                });
                EXPECT_FALSE(data.Save(L""));
                ASSERT_TRUE(ran);
                EXPECT_EQ(data.GetErrorText(), SaveRefused(rides.path));
                EXPECT_EQ(ReadBytes(rides.path), left);
                EXPECT_EQ(rides.Names(), names);
                ExpectEditKept(data);
                EXPECT_EQ(data.GetMode(), mode);
            }
        }
    }
}

// A save that cannot write or place the new file leaves the old one as it
// was and the data set as before it; the next save writes the edit.
TEST(ChangedRideSave, ASaveThatCannotFinishLeavesTheFileAsItWas) {
    const ChangedRides rides;
    const std::size_t pieces = (rides.original.size() + (1 << 20) - 1) >> 20;
    struct Fault {
        const char* name;
        std::function<void(FaultyPlatform&)> set;
        const wchar_t* reason;
    } faults[] = {
        {"a move of the new file fails", [&](FaultyPlatform& p) { p.FailWrite(static_cast<int>(pieces) + 2); },
         L"ошибка ввода-вывода"},
        {"the rename fails", [](FaultyPlatform& p) { p.FailReplace(1); }, L"файл и его новое имя на разных томах"},
    };
    for (const int mode : {1, 2}) {
        for (const Fault& fault : faults) {
            SCOPED_TRACE(std::string(fault.name) + ", mode " + std::to_string(mode));
            rides.Renew();
            auto platform = std::make_shared<FaultyPlatform>();
            VDataSet data(platform);
            OpenAndEdit(data, rides.path, mode);
            const std::set<std::string> names = rides.Names();
            fault.set(*platform);
            EXPECT_FALSE(data.Save(L""));
            EXPECT_EQ(data.GetErrorText(), L"Не удалось записать файл (" + W(rides.path) + L"): " + fault.reason);
            EXPECT_EQ(ReadBytes(rides.path), rides.original);
            EXPECT_EQ(rides.Names(), names);
            ExpectEditKept(data);
            EXPECT_EQ(data.GetMode(), mode);
            // Still open on the file as it was.
            EXPECT_TRUE(data.Load(30)) << WStringToUTF8(data.GetErrorText());
            EXPECT_TRUE(data.Save(L"")) << WStringToUTF8(data.GetErrorText());
            EXPECT_EQ(data.GetChangedCodes(), std::set<std::int32_t>{});
            EXPECT_EQ(SavedLevel(rides.path), kEditedLevel);
        }
    }
}

// The old file is never written: a reader that holds it still reads the
// old bytes after the save, while the name leads to the new ride, with the
// old file's permissions, and a link to the ride stays a link.
TEST(ChangedRideSave, ASavePutsTheWholeNewRideInPlace) {
    const ChangedRides rides;
    const std::string link = rides.folder.File("link.z7f");
    std::filesystem::create_symlink(rides.path, link);
    for (const int mode : {1, 2}) {
        for (const bool throughLink : {false, true}) {
            SCOPED_TRACE(std::string(throughLink ? "through a link" : "by its name") + ", mode " +
                         std::to_string(mode));
            rides.Renew();
            ASSERT_EQ(::chmod(rides.path.c_str(), 0640), 0);
            std::ifstream reader(rides.path, std::ios::binary);
            VDataSet data;
            OpenAndEdit(data, throughLink ? link : rides.path, mode);
            const std::set<std::string> names = rides.Names();
            ASSERT_TRUE(data.Save(L"")) << WStringToUTF8(data.GetErrorText());
            EXPECT_EQ(data.GetMode(), 1);
            EXPECT_TRUE(data.GetChangedCodes().empty());
            const std::string before((std::istreambuf_iterator<char>(reader)), std::istreambuf_iterator<char>());
            EXPECT_EQ(before, rides.original);
            EXPECT_EQ(SavedLevel(rides.path), kEditedLevel);
            EXPECT_EQ(rides.Names(), names);
            EXPECT_TRUE(std::filesystem::is_symlink(link));
            struct stat st {};
            ASSERT_EQ(::stat(rides.path.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0640u);
            // The data set reads the file it wrote.
            EXPECT_TRUE(data.Load(30)) << WStringToUTF8(data.GetErrorText());
        }
    }
}

// A change of the ride's attributes alone while a data set holds it is no
// change of its contents: the save goes on (in place where the attribute
// asks it), and the ride keeps the attribute.
TEST(ChangedRideSave, AChangeOfTheRidesAttributesAloneIsNoChange) {
    const ChangedRides rides;
    const std::string second = rides.folder.File("second name.z7f");
    // The owner, user 1 and the group may read.
    const std::string list = AclBytes({{kAclUserObj, 6, kAclNoId},
                                       {kAclUser, 4, 1},
                                       {kAclGroupObj, 4, kAclNoId},
                                       {kAclMask, 4, kAclNoId},
                                       {kAclOther, 0, kAclNoId}});
    auto attribute = [](const std::string& path, const char* name) {
        char value[256];
        const ssize_t n = ::getxattr(path.c_str(), name, value, sizeof value);
        return n < 0 ? std::string("none") : std::string(value, static_cast<std::size_t>(n));
    };
    struct Change {
        const char* name;
        std::function<bool(const std::string&)> make;
        std::function<void(const std::string&)> expectKept;
    } changes[] = {
        {"its rights", [](const std::string& p) { return ::chmod(p.c_str(), 0640) == 0; },
         [](const std::string& p) { EXPECT_EQ(FileStatus(p).st_mode & 07777, 0640u); }},
        {"its owner and group", [](const std::string& p) { return ::chown(p.c_str(), 1, 1) == 0; },
         [](const std::string& p) {
             EXPECT_EQ(FileStatus(p).st_uid, 1u);
             EXPECT_EQ(FileStatus(p).st_gid, 1u);
         }},
        {"an access list",
         [&](const std::string& p) {
             return ::setxattr(p.c_str(), "system.posix_acl_access", list.data(), list.size(), 0) == 0;
         },
         [&](const std::string& p) { EXPECT_TRUE(attribute(p, "system.posix_acl_access") == list); }},
        {"a second name", [&](const std::string& p) { return ::link(p.c_str(), second.c_str()) == 0; },
         [&](const std::string& p) { EXPECT_TRUE(ReadBytes(second) == ReadBytes(p)); }},
        {"an extended attribute",
         [](const std::string& p) { return ::setxattr(p.c_str(), "user.checked", "да", 4, 0) == 0; },
         [&](const std::string& p) { EXPECT_EQ(attribute(p, "user.checked"), "да"); }},
        {"its time of access",
         [](const std::string& p) {
             return RunProgram({"touch", "-a", p}) == 0;
         },
         [](const std::string&) {}},
    };
    for (const int mode : {1, 2}) {
        for (const Change& c : changes) {
            SCOPED_TRACE(std::string(c.name) + ", mode " + std::to_string(mode));
            std::filesystem::remove(second);
            rides.Renew();
            VDataSet data;
            OpenAndEdit(data, rides.path, mode);
            if (!c.make(rides.path)) GTEST_SKIP() << c.name << " cannot be changed here";
            EXPECT_TRUE(data.Save(L"")) << WStringToUTF8(data.GetErrorText());
            EXPECT_TRUE(data.GetChangedCodes().empty());
            data.Close();
            EXPECT_EQ(SavedLevel(rides.path), kEditedLevel);
            c.expectKept(rides.path);
        }
    }
}

// After a save, either way, a change of the ride's bytes whose time is put
// back is still a change.
TEST(ChangedRideSave, AChangeAfterASaveIsStillTold) {
    const ChangedRides rides;
    const std::string second = rides.folder.File("second name.z7f");
    for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "in place" : "a new file renamed");
        std::filesystem::remove(second);
        rides.Renew();
        if (inPlace) {
            ASSERT_EQ(::link(rides.path.c_str(), second.c_str()), 0);
        }
        VDataSet data;
        OpenAndEdit(data, rides.path, 1);
        ASSERT_TRUE(data.Save(L"")) << WStringToUTF8(data.GetErrorText());
        ASSERT_TRUE(data.Load(kLevelCode));
        data.GetParameter(kLevelCode).At(1) = kEditedLevel;
        data.SetChanged(kLevelCode);
        const std::string size = std::to_string(ReadBytes(rides.path).size() - 3);
        RunRideChange({"a sample rewritten in place, the time put back",
                       {{"sh", "-c",
                         "printf '\\177' | dd of='" + rides.path + "' bs=1 seek=" + size +
                             " conv=notrunc status=none"}},
                       true},
                      rides.path);
        const std::string left = ReadBytes(rides.path);
        EXPECT_FALSE(data.Save(L""));
        EXPECT_EQ(data.GetErrorText(), SaveRefused(rides.path));
        EXPECT_TRUE(ReadBytes(rides.path) == left);
        EXPECT_TRUE(data.IsChanged(kLevelCode));
    }
}

// Another program writes 16 bytes into the ride between two steps of a save
// (before its n-th look at a file's stamp): the save is refused as a change,
// not as a code not written, and the ride is as the other program left it.
// A write after the save was done stays in the saved ride, or, where it went
// into the file the save replaced or a block the save made dead, is told.
TEST(ChangedRideSave, AWriteDuringASaveIsToldAsAChange) {
    const ChangedRides rides;
    const std::string second = rides.folder.File("second name.z7f");
    const std::string written(16, '\x5a');
    for (const bool inPlace : {false, true}) {
        for (const int mode : {1, 2}) {
            int refused = 0;
            for (int n = 1;; ++n) {
                SCOPED_TRACE(std::string(inPlace ? "in place" : "a new file renamed") + ", mode " +
                             std::to_string(mode) + ", before look " + std::to_string(n));
                ASSERT_LT(n, 1000);
                std::filesystem::remove(second);
                rides.Renew();
                if (inPlace) {
                    ASSERT_EQ(::link(rides.path.c_str(), second.c_str()), 0);
                }
                auto platform = std::make_shared<FaultyPlatform>();
                VDataSet data(platform);
                OpenAndEdit(data, rides.path, mode);
                std::string left;
                bool ran = false;
                const std::uint64_t at = rides.original.size() / 2;
                platform->BeforeStamp(n, [&] {
                    ran = true;
                    const int other = ::open(rides.path.c_str(), O_WRONLY | O_CLOEXEC);
                    ASSERT_GE(other, 0);
                    ASSERT_EQ(::pwrite(other, written.data(), written.size(), static_cast<off_t>(at)), 16);
                    ::close(other);
                    left = ReadBytes(rides.path);
                });
                const bool saved = data.Save(L"");
                if (!ran) break;
                if (!saved) {
                    ++refused;
                    EXPECT_EQ(data.GetErrorText(), SaveRefused(rides.path));
                    EXPECT_TRUE(ReadBytes(rides.path) == left) << "the other program's file was written";
                    ExpectEditKept(data);
                    continue;
                }
                // Too late for the save: in the saved ride, or told.
                const std::string now = ReadBytes(rides.path);
                if (now.compare(at, written.size(), written) != 0) {
                    EXPECT_EQ(data.GetErrorText(), L"Файл сохранён (" + W(rides.path) +
                                                       L"), но другая программа записала в него во время "
                                                       L"сохранения: её запись в сохранённый файл не вошла");
                }
                EXPECT_EQ(SavedLevel(rides.path), kEditedLevel);
            }
            EXPECT_GT(refused, 0);
        }
    }
    // In place, a write into the level's block, which the save replaces,
    // just before the n-th write of the save: it is never dropped without a
    // word. Refused, the ride keeps it; too late, the clerk is told.
    rides.Renew();
    const std::uint64_t inLevel = LevelDataOffset(rides.path);
    for (const int mode : {1, 2}) {
        int refused = 0;
        for (int n = 1;; ++n) {
            SCOPED_TRACE("in place, into the replaced block, mode " + std::to_string(mode) + ", before write " +
                         std::to_string(n));
            ASSERT_LT(n, 1000);
            std::filesystem::remove(second);
            rides.Renew();
            ASSERT_EQ(::link(rides.path.c_str(), second.c_str()), 0);
            auto platform = std::make_shared<FaultyPlatform>();
            VDataSet data(platform);
            OpenAndEdit(data, rides.path, mode);
            bool ran = false;
            platform->BeforeWrite(n, [&] {
                ran = true;
                const int other = ::open(rides.path.c_str(), O_WRONLY | O_CLOEXEC);
                ASSERT_GE(other, 0);
                ASSERT_EQ(::pwrite(other, written.data(), written.size(), static_cast<off_t>(inLevel)), 16);
                ::close(other);
            });
            const bool saved = data.Save(L"");
            if (!ran) break;
            if (!saved) {
                ++refused;
                EXPECT_EQ(data.GetErrorText(), SaveRefused(rides.path));
                EXPECT_EQ(ReadBytes(rides.path).compare(inLevel, written.size(), written), 0);
                ExpectEditKept(data);
                continue;
            }
            EXPECT_EQ(data.GetErrorText(), L"Файл сохранён (" + W(rides.path) +
                                               L"), но другая программа записала в него во время "
                                               L"сохранения: её запись в сохранённый файл не вошла");
            EXPECT_EQ(SavedLevel(rides.path), kEditedLevel);
        }
        EXPECT_GT(refused, 0);
    }
}

// Open reads the header and the block list, then loads the speed, the
// header strings and the a-priori data. A change while the list is read
// throws the file layer's text; one during the loads after it is told by
// the a-priori load that fails.
TEST(ChangedRideOpen, AChangeDuringOpenIsTold) {
    const ChangedRides rides;
    int listReads = 0;
    {
        auto counting = std::make_shared<FaultyPlatform>();
        VMainFile file(counting);
        Z7_NO_THROW(file.Open(W(rides.path), 1));
        listReads = counting->ReadCount();
    }
    const std::wstring aprinfoRefused =
        std::wstring(L"Не загружен параметр: ") + GetParameterDescription(1) + L" (" + LoadRefused(rides.path) + L")";
    struct Case {
        const char* name;
        int read;
        std::vector<std::string> command;
        std::wstring thrown, error;
    } cases[] = {
        {"the list, shortened", 3, {"truncate", "-s", "2000", rides.path}, LoadRefused(rides.path), L""},
        {"the list, replaced", 3, {"cp", rides.shorter, rides.path}, LoadRefused(rides.path), L""},
        {"the loads, shortened", listReads + 2, {"truncate", "-s", "2000", rides.path}, L"", aprinfoRefused},
        {"the loads, replaced", listReads + 2, {"cp", rides.reordered, rides.path}, L"", aprinfoRefused},
    };
    for (const int mode : {1, 2}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", mode " + std::to_string(mode));
            rides.Renew();
            auto platform = std::make_shared<FaultyPlatform>();
            platform->BeforeRead(c.read, [&] { ASSERT_EQ(RunProgram(c.command), 0); });
            VDataSet data(platform);
            bool opened = false;
            EXPECT_EQ(ThrownMessage([&] { opened = data.Open(VFilePath(W(rides.path)), mode); }), c.thrown);
            EXPECT_FALSE(opened);
            if (c.thrown.empty()) {
                EXPECT_EQ(data.GetErrorText(), c.error);
            }
            EXPECT_GE(platform->ReadCount(), c.read);
        }
    }
}

}  // namespace
