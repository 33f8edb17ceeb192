// Who may read what a save makes, and what the ride keeps: the copy beside
// the ride is unreadable to a user who may not read the ride at every
// moment it exists, whatever the folder's default access list; after the
// save the ride has the access list and extended attributes it had (none
// where it had none); a ride whose copy's name would not fit is saved in
// place. Another user's part runs in a child process with that user's ids.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "calclib/childprocess.h"
#include "calclib/dataset/dataset.h"
#include "calclib/rideedits.h"
#include "common/ridegenerator.h"
#include "common/test_support.h"
#include "z7flib/z7support.h"

using testing_support::TempFolder;
using namespace z7test;
using namespace calctest;

namespace {

constexpr uid_t kNobody = 65534;
const Identity kWatcher{kNobody, kNobody, {kNobody}};

// The list that lets the watcher read.
const std::string kWatcherReads = AclBytes({{kAclUserObj, 7, kAclNoId},
                                            {kAclUser, 4, kNobody},
                                            {kAclGroupObj, 4, kAclNoId},
                                            {kAclMask, 4, kAclNoId},
                                            {kAclOther, 0, kAclNoId}});

bool SetAttribute(const std::string& path, const char* name, const std::string& value) {
    return ::setxattr(path.c_str(), name, value.data(), value.size(), 0) == 0;
}

// The attribute's value; none when the file has none of the name.
std::optional<std::string> Attribute(const std::string& path, const char* name) {
    char value[4096];
    const ssize_t n = ::getxattr(path.c_str(), name, value, sizeof value);
    if (n < 0) return std::nullopt;
    return std::string(value, static_cast<std::size_t>(n));
}

std::set<std::string> AttributeNames(const std::string& path) {
    char list[4096];
    const ssize_t n = ::listxattr(path.c_str(), list, sizeof list);
    std::set<std::string> names;
    for (ssize_t at = 0; at < n;) {
        const std::string name(list + at);
        names.insert(name);
        at += static_cast<ssize_t>(name.size()) + 1;
    }
    return names;
}

// The names in the folder that the watcher can open for reading, each
// opened as a watcher does, without following a link or waiting.
std::string WhatTheWatcherReads(const std::string& folder) {
    return RunAs(kWatcher, [&] {
        std::string read;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const int file = ::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (file < 0) continue;
            read += entry.path().filename().string() + " ";
            ::close(file);
        }
        return read;
    });
}

// A ride of 1 km, root's, readable by its owner alone, in a folder others
// may enter.
struct PrivateRide {
    TempFolder folder;
    std::string path = folder.File("ride.z7f");

    PrivateRide() {
        EXPECT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
        testing_support::WriteGeneratedRide(path, 1000);
        EXPECT_EQ(::chmod(path.c_str(), 0600), 0);
    }
};

// The ride opened and its level's first sample set to value, to be saved.
void OpenAndSetLevel(VDataSet& data, const std::string& path, float value) {
    ASSERT_TRUE(data.Open(VFilePath(W(path)), 1)) << WStringToUTF8(data.GetErrorText());
    ASSERT_TRUE(data.Load(kLevelCode)) << WStringToUTF8(data.GetErrorText());
    data.GetParameter(kLevelCode).At(0) = value;
    data.SetChanged(kLevelCode);
}

// Every moment of the owner's save the watcher may read nothing beside the
// ride: the copy just made (without a name first, then named), before every
// write into it, and before it takes the ride's name; in a folder whose
// default access list lets the watcher read what is made there too.
TEST(RideSaveAccess, TheCopyIsUnreadableToOthersWhileItExists) {
    if (::geteuid() != 0) GTEST_SKIP() << "the watcher needs root to become another user";
    for (const bool folderList : {false, true}) {
        SCOPED_TRACE(folderList ? "a folder whose default list lets the watcher read" : "a plain folder");
        PrivateRide ride;
        if (folderList && !SetAttribute(ride.folder.Path(), "system.posix_acl_default", kWatcherReads))
            GTEST_SKIP() << "no access lists here";
        ASSERT_EQ(WhatTheWatcherReads(ride.folder.Path()), "");
        // Until a save makes fewer writes than the look waits for.
        int n = 0;
        for (bool looked = true; looked; ++n) {
            SCOPED_TRACE(n == 0 ? "made, and before it takes the name" : "before write " + std::to_string(n));
            auto platform = std::make_shared<FaultyPlatform>();
            std::vector<std::string> seen;
            auto look = [&] { seen.push_back(WhatTheWatcherReads(ride.folder.Path())); };
            if (n == 0) {
                platform->AfterCreateBeside(look);
                platform->BeforeReplace(look);
            } else {
                platform->BeforeWrite(n, look);
            }
            VDataSet data(platform);
            OpenAndSetLevel(data, ride.path, kEditedLevel + static_cast<float>(n));
            ASSERT_TRUE(data.Save(L"")) << WStringToUTF8(data.GetErrorText());
            ASSERT_EQ(seen.size() > 1, n == 0);
            for (const std::string& names : seen) EXPECT_EQ(names, "");
            looked = !seen.empty();
            if (looked) {
                EXPECT_EQ(SavedLevel(ride.path), kEditedLevel + static_cast<float>(n));
            }
        }
        EXPECT_GT(n, 10);
        EXPECT_FALSE(Attribute(ride.path, "system.posix_acl_access"));
        EXPECT_EQ(FileStatus(ride.path).st_mode & 07777, 0600u);
    }
}

// After a save the ride has the access list and the extended attributes it
// had: the folder's default list is not added to it, a list it had is kept
// (the save goes in place), its user attributes are kept, and one the copy
// could not take (a trusted one) keeps the save in place.
TEST(RideSaveAccess, TheRideKeepsItsAccessListAndAttributes) {
    if (::geteuid() != 0) GTEST_SKIP() << "the watcher needs root to become another user";
    struct Case {
        const char* name;
        bool folderList;
        bool rideList;
        const char* trusted;
        bool renamed;
    } cases[] = {
        {"the folder's default list, the ride without one", true, false, nullptr, true},
        {"the ride's own list", false, true, nullptr, false},
        {"the ride's own list in a folder with a default list", true, true, nullptr, false},
        {"a trusted attribute", false, false, "trusted.trelvik-test", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrivateRide ride;
        if (c.folderList && !SetAttribute(ride.folder.Path(), "system.posix_acl_default", kWatcherReads))
            GTEST_SKIP() << "no access lists here";
        if (c.rideList) {
            ASSERT_TRUE(SetAttribute(ride.path, "system.posix_acl_access", kWatcherReads));
        }
        ASSERT_TRUE(SetAttribute(ride.path, "user.recorder", "ЭК-2 №17"));
        ASSERT_TRUE(SetAttribute(ride.path, "user.empty", ""));
        if (c.trusted && !SetAttribute(ride.path, c.trusted, "kept")) GTEST_SKIP() << "no trusted attributes here";
        const struct stat before = FileStatus(ride.path);
        const std::set<std::string> names = AttributeNames(ride.path);
        const std::optional<std::string> list = Attribute(ride.path, "system.posix_acl_access");
        const std::string readByWatcher = WhatTheWatcherReads(ride.folder.Path());

        VDataSet data;
        OpenAndEdit(data, ride.path, 1);
        ASSERT_TRUE(data.Save(L"")) << WStringToUTF8(data.GetErrorText());

        const struct stat after = FileStatus(ride.path);
        EXPECT_EQ(after.st_ino != before.st_ino, c.renamed);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(AttributeNames(ride.path), names);
        EXPECT_EQ(Attribute(ride.path, "system.posix_acl_access"), list);
        EXPECT_EQ(Attribute(ride.path, "user.recorder"), "ЭК-2 №17");
        EXPECT_EQ(Attribute(ride.path, "user.empty"), "");
        if (c.trusted) {
            EXPECT_EQ(Attribute(ride.path, c.trusted), "kept");
        }
        EXPECT_EQ(WhatTheWatcherReads(ride.folder.Path()), readByWatcher);
        EXPECT_EQ(SavedLevel(ride.path), kEditedLevel);
    }
}

// A ride of any name a folder takes (up to 255 bytes here) is saved by a
// copy whose name is cut to fit; a new ride of such a name is made. Each
// leaves nothing beside the ride.
TEST(RideSaveAccess, ALongNameIsSavedByAShorterCopyName) {
    for (const std::size_t letters : {110, 115, 116, 124, 125}) {
        std::string name;
        for (std::size_t i = 0; i < letters; ++i) name += "ж";
        name += ".z7f";
        SCOPED_TRACE(std::to_string(name.size()) + " bytes");
        ASSERT_LE(name.size(), 255u);
        TempFolder folder;
        const std::string path = folder.File(name);
        testing_support::WriteGeneratedRide(path, 1000);
        const ino_t before = FileStatus(path).st_ino;
        VDataSet data;
        OpenAndEdit(data, path, 1);
        ASSERT_TRUE(data.Save(L"")) << WStringToUTF8(data.GetErrorText());
        EXPECT_NE(FileStatus(path).st_ino, before);
        EXPECT_EQ(SavedLevel(path), kEditedLevel);
        const std::string made = folder.File("ё" + name.substr(2));
        VDataSet fresh;
        EXPECT_TRUE(fresh.Save(W(made))) << WStringToUTF8(fresh.GetErrorText());
        std::size_t entries = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) entries += entry.exists();
        EXPECT_EQ(entries, 2u);
    }
}

// A new ride gets what a plain creation of its name with mode 0666 gets
// there: 0666 less the umask, or, in a folder with a default access list,
// that list's rights and entries.
TEST(RideSaveAccess, ANewRideHasTheRightsOfAPlainCreation) {
    const std::string defaultList = AclBytes({{kAclUserObj, 7, kAclNoId},
                                              {kAclUser, 6, kNobody},
                                              {kAclGroupObj, 5, kAclNoId},
                                              {kAclMask, 7, kAclNoId},
                                              {kAclOther, 4, kAclNoId}});
    struct Case {
        const char* name;
        mode_t umask;
        bool withList;
    } cases[] = {{"umask 022", 022, false}, {"umask 077", 077, false}, {"umask 002", 002, false},
                 {"a default list, umask 077", 077, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        if (c.withList && !SetAttribute(folder.Path(), "system.posix_acl_default", defaultList))
            GTEST_SKIP() << "no access lists here";
        const mode_t kept = ::umask(c.umask);
        const int plain = ::open(folder.File("plain").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0666);
        VDataSet data;
        const bool saved = data.Save(W(folder.File("new.z7f")));
        ::umask(kept);
        ASSERT_GE(plain, 0);
        ::close(plain);
        ASSERT_TRUE(saved) << WStringToUTF8(data.GetErrorText());
        EXPECT_EQ(FileStatus(folder.File("new.z7f")).st_mode & 07777, FileStatus(folder.File("plain")).st_mode & 07777);
        EXPECT_EQ(Attribute(folder.File("new.z7f"), "system.posix_acl_access"),
                  Attribute(folder.File("plain"), "system.posix_acl_access"));
        EXPECT_EQ(c.withList, Attribute(folder.File("new.z7f"), "system.posix_acl_access").has_value());
    }
}

}  // namespace
