// Database files as their server sees them: what a file holds, whether the
// server finds one, and the removal of what an unfinished creation left.
#include <gtest/gtest.h>
#include <pwd.h>
#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>

#include <filesystem>
#include <string>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "common/dbfixture.h"
#include "common/test_support.h"
#include "dblib/services/backup.h"
#include "dblib/services/databasefile.h"
#include "dblib/services/serverworkfolder.h"
#include "dblib/services/serviceoutput.h"
#include "dblib/services/servicerequest.h"
#include "dblib/client/ibapi.h"
#include "svcfixture.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadBytes;
using testing_support::WriteBytes;

// The bytes with the two at the offset replaced, little-endian.
std::string With16(std::string bytes, size_t offset, unsigned value) {
    bytes[offset] = char(value & 0xFF);
    bytes[offset + 1] = char((value >> 8) & 0xFF);
    return bytes;
}

// A copy of the database that the server may open, its header's structure
// version zeroed as the server's drop zeroes it before it deletes the file.
void CopyWithZeroedHeader(const std::string& database, const std::string& copy) {
    WriteBytes(copy, With16(ReadBytes(database), 18, 0));
    chmod(copy.c_str(), 0666);
}

// The header of a real database and what changes make it no database's.
TEST(DatabaseFiles, AHeaderSaysDatabaseByItsTypePageSizeAndStructureVersion) {
    dbtest::ServerFolder folder;
    const std::string path = folder.File("header.fdb");
    dbtest::CreateEmptyDatabase("localhost:" + path);
    const std::string header = ReadBytes(path).substr(0, DatabaseHeaderBytes);
    ASSERT_EQ(header.size(), DatabaseHeaderBytes);
    std::string otherType = header;
    otherType[0] = 2;
    const struct {
        const char* name;
        std::string bytes;
        bool database;
    } cases[] = {
        {"the server's own header", header, true},
        {"pages of 16384 bytes", With16(header, 16, 16384), true},
        {"a zeroed structure version", With16(header, 18, 0), false},
        {"a page of another type", otherType, false},
        {"a page size that is no power of two", With16(header, 16, 3000), false},
        {"a page size below 1024", With16(header, 16, 512), false},
        {"no page size", With16(header, 16, 0), false},
        {"one byte short", header.substr(0, DatabaseHeaderBytes - 1), false},
        {"a backup's start", std::string("\0\x01\x0b", 3) + std::string(17, 'x'), false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsDatabaseHeader(c.bytes), c.database) << c.name;
}

// Each file as this process reads it and, inside a folder it may not read,
// as the server answers for it.
TEST(DatabaseFiles, WhatAFileHoldsAsThisProcessReadsItOrTheServerAnswers) {
    dbtest::ServerFolder base;
    const std::string folder = base.MakeFolder("закрытая");
    const std::string database = folder + "/база.fdb";
    dbtest::CreateRoutesDatabase(database);
    const std::string backup = folder + "/копия.fbk";
    {
        VIBService service;
        service.Attach("localhost", DefaultAdminUser, DefaultAdminPassword);
        BackupDatabase(service, database, backup);
    }
    const std::string zeroed = folder + "/удалённая.fdb";
    CopyWithZeroedHeader(database, zeroed);
    const std::string text = folder + "/заметки.txt";
    WriteBytes(text, std::string(20000, 'z'));
    chmod(text.c_str(), 0666);
    // A database an earlier repair left shut down opens for nobody.
    const std::string shut = folder + "/закрытая.fdb";
    dbtest::CreateRoutesDatabase(shut);
    {
        VIBService service;
        service.Attach("localhost", DefaultAdminUser, DefaultAdminPassword);
        StartServiceRequest(service, MakeShutdownRequest(shut));
        FinishServiceAction(service);
    }
    const struct {
        const char* name;
        std::string path;
        VFileContent content;
    } cases[] = {
        {"a database", database, VFileContent::Database},
        {"a database shut down", shut, VFileContent::Database},
        {"its backup", backup, VFileContent::Other},
        {"a dropped database's header", zeroed, VFileContent::Other},
        {"a text", text, VFileContent::Other},
        {"nothing", folder + "/нет.fdb", VFileContent::Missing},
    };
    for (const auto& c : cases) EXPECT_EQ(FindFileContent({"localhost", c.path}), c.content) << c.name << ", read here";
    dbtest::UnreadableFolder closed(folder);
    struct stat info;
    ASSERT_NE(stat(database.c_str(), &info), 0) << "this thread sees into the folder all the same";
    for (const auto& c : cases) {
        EXPECT_EQ(FindFileContent({"localhost", c.path}), c.content) << c.name << ", as the server answers";
    }
}

TEST(DatabaseFiles, TheServerSaysWhetherItFindsAFile) {
    dbtest::ServerFolder folder;
    const std::string database = folder.File("есть.fdb");
    dbtest::CreateEmptyDatabase("localhost:" + database);
    const std::string missing = folder.File("нет.fdb");
    EXPECT_TRUE(ServerFindsNoFile("localhost", missing, DefaultAdminUser, DefaultAdminPassword));
    EXPECT_TRUE(ServerFindsNoFile("", missing, DefaultAdminUser, DefaultAdminPassword)) << "embedded";
    EXPECT_FALSE(ServerFindsNoFile("localhost", database, DefaultAdminUser, DefaultAdminPassword));
    // A file that is there but no database, and a login the server refuses.
    const std::string text = folder.File("текст.fdb");
    WriteBytes(text, std::string(20000, 'z'));
    chmod(text.c_str(), 0666);
    EXPECT_FALSE(ServerFindsNoFile("localhost", text, DefaultAdminUser, DefaultAdminPassword));
    EXPECT_FALSE(ServerFindsNoFile("localhost", database, DefaultAdminUser, "wrong"));
    // It opens a database, a file that is none, and a damaged database that
    // it cannot attach to; not one it cannot open.
    EXPECT_TRUE(ServerOpensFile("localhost", database));
    EXPECT_TRUE(ServerOpensFile("localhost", text));
    EXPECT_FALSE(ServerOpensFile("localhost", missing));
    const std::string damaged = folder.File("повреждённая.fdb");
    std::string bytes = ReadBytes(database);
    const size_t pageSize = size_t(static_cast<unsigned char>(bytes[16])) | size_t(static_cast<unsigned char>(bytes[17])) << 8;
    // The first pointer page of the table of pages, read at every attach.
    ASSERT_GE(bytes.size(), 4 * pageSize);
    std::fill_n(bytes.begin() + std::ptrdiff_t(3 * pageSize), pageSize, 'Z');
    WriteBytes(damaged, bytes);
    chmod(damaged.c_str(), 0666);
    EXPECT_ANY_THROW(dbtest::AttachDatabase("localhost", damaged));
    EXPECT_TRUE(ServerOpensFile("localhost", damaged));
    const testing_support::TempFolder closed;
    WriteBytes(closed.File("текст.fdb"), std::string(20000, 'z'));
    EXPECT_FALSE(ServerOpensFile("localhost", closed.File("текст.fdb")));
}

// Whatever a failed creation left, the removal goes on until the server
// finds no file: a database another attachment still holds with a
// transaction open, and a file whose header a drop zeroed without deleting
// it.
TEST(DatabaseFiles, WhatAnUnfinishedCreationLeftIsRemoved) {
    dbtest::ServerFolder folder;
    const std::string held = folder.File("занятая.fdb");
    dbtest::CreateRoutesDatabase(held);
    auto holder = dbtest::AttachDatabase("localhost", held);
    VIBTransaction open = holder->StartTransaction();
    holder->ExecuteImmediate(open, "insert into ROUTES values (9, 'незавершённая')");

    const std::string zeroed = folder.File("обнулённая.fdb");
    {
        const std::string source = folder.File("исходная.fdb");
        dbtest::CreateRoutesDatabase(source);
        CopyWithZeroedHeader(source, zeroed);
    }
    ASSERT_EQ(FindFileContent({"localhost", zeroed}), VFileContent::Other);

    for (const std::string& path : {held, zeroed, folder.File("нет.fdb")}) {
        EXPECT_EQ(RemoveUnfinishedDatabase("localhost", path), L"") << path;
        EXPECT_FALSE(fs::exists(path)) << path;
        EXPECT_TRUE(ServerFindsNoFile("localhost", path, DefaultAdminUser, DefaultAdminPassword)) << path;
    }
}

// A server's status names the system's error by its number (the embedded
// engine) or by its words (a server): both are the same error.
TEST(DatabaseFiles, ASystemErrorIsKnownByItsNumberOrItsWords) {
    const std::string local = std::strerror(EEXIST);
    const struct {
        ISC_STATUS kind;
        const char* text;
        ISC_STATUS number;
        int expected;
    } cases[] = {
        {isc_arg_unix, nullptr, EEXIST, EEXIST},
        {isc_arg_interpreted, "File exists", 0, EEXIST},
        {isc_arg_interpreted, local.c_str(), 0, EEXIST},
        {isc_arg_interpreted, "No such file or directory", 0, ENOENT},
        {isc_arg_interpreted, "No space left on device", 0, ENOSPC},
        {isc_arg_interpreted, "Error while trying to create file", 0, 0},
        {isc_arg_string, "File exists", 0, 0},
        {isc_arg_gds, nullptr, isc_io_error, 0},
    };
    for (const auto& c : cases) {
        const ISC_STATUS value = c.text ? reinterpret_cast<ISC_STATUS>(c.text) : c.number;
        EXPECT_EQ(ibapi::SystemErrorOf(c.kind, value), c.expected) << (c.text ? c.text : "number") << " " << c.kind;
    }
}

// A file system mounted on a folder of its own while the object lives, as
// root may mount one.
class MountedDisk {
public:
    MountedDisk(const char* type, const char* options) : place_("trelvik-disk") {
        chmod(place_.Path().c_str(), 0755);
        path_ = place_.File("disk");
        mkdir(path_.c_str(), 0755);
        mounted_ = mount("none", path_.c_str(), type, 0, options) == 0;
        if (mounted_) chmod(path_.c_str(), 01777);
    }
    ~MountedDisk() {
        if (mounted_) umount2(path_.c_str(), MNT_DETACH);
    }
    MountedDisk(const MountedDisk&) = delete;
    MountedDisk& operator=(const MountedDisk&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& Path() const { return path_; }

private:
    testing_support::TempFolder place_;
    std::string path_;
    bool mounted_ = false;
};

// The server's work folder, its pipe and a copy made in it are the maker's
// and the server's alone, whether the maker is root or another user: the
// server may write the folder, open the pipe to write and the copy to read
// and write; a member of the server's group and any other user may do none of
// it, even where the folder lets them search it (the files' own rights).
TEST(DatabaseFiles, TheServersWorkFolderIsClosedToOtherUsers) {
    ASSERT_EQ(geteuid(), 0u) << "the test gives the folder's maker another user's rights";
    const passwd* server = getpwnam(SERVER_SYSTEM_USER);
    ASSERT_NE(server, nullptr);
    const uid_t serverUser = server->pw_uid;
    const gid_t serverGroup = server->pw_gid;
    constexpr uid_t kMaker = 65534, kOther = 65533;
    // Whether a user (and group) may open the path so, the file system's
    // checks made with their rights; a pipe that has no reader refuses a
    // writer with ENXIO only once the rights allowed it.
    const auto mayOpen = [](uid_t user, gid_t group, const std::string& path, int flags) {
        setfsgid(group);
        setfsuid(user);
        const int file = open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0600);
        const int error = errno;
        if (file >= 0) close(file);
        if (file >= 0 && (flags & O_CREAT)) unlink(path.c_str());
        setfsuid(0);
        setfsgid(0);
        return file >= 0 || error == ENXIO;
    };
    testing_support::TempFolder sources;
    chmod(sources.Path().c_str(), 0755);
    for (const bool privileged : {true, false}) {
        SCOPED_TRACE(privileged ? "made by root" : "made by another user");
        const uid_t maker = privileged ? 0 : kMaker;
        // The maker's own file of his alone, to be copied in.
        const std::string original = sources.File(std::to_string(maker) + ".fdb");
        WriteBytes(original, std::string(300000, 'x') + "конец");
        ASSERT_EQ(chown(original.c_str(), maker, maker), 0);
        ASSERT_EQ(chmod(original.c_str(), 0600), 0);
        setfsuid(maker);
        std::unique_ptr<VServerWorkFolder> folder = std::make_unique<VServerWorkFolder>();
        const std::string pipe = folder->MakePipe("backup.fbk");
        const std::string copy = folder->CopyIn(original, "damaged.fdb");
        setfsuid(0);
        struct stat info {};
        ASSERT_EQ(stat(folder->Path().c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, maker);
        EXPECT_EQ(info.st_mode & 07, 0u) << std::oct << info.st_mode;
        EXPECT_EQ(ReadBytes(copy), ReadBytes(original));
        const std::string probe = folder->Path() + "/probe";
        EXPECT_TRUE(mayOpen(serverUser, serverGroup, probe, O_WRONLY | O_CREAT | O_EXCL));
        EXPECT_TRUE(mayOpen(maker, maker, probe, O_WRONLY | O_CREAT | O_EXCL));
        for (const gid_t group : {serverGroup, gid_t(kOther)}) {
            SCOPED_TRACE(group == serverGroup ? "another member of the server's group" : "another user");
            EXPECT_FALSE(mayOpen(kOther, group, probe, O_WRONLY | O_CREAT | O_EXCL));
            EXPECT_FALSE(mayOpen(kOther, group, pipe, O_RDONLY));
            EXPECT_FALSE(mayOpen(kOther, group, copy, O_RDONLY));
        }
        // The folder searchable by all: the pipe and the copy keep them out
        // by their own rights.
        ASSERT_EQ(chmod(folder->Path().c_str(), 0711), 0);
        EXPECT_TRUE(mayOpen(serverUser, serverGroup, pipe, O_WRONLY));
        EXPECT_TRUE(mayOpen(serverUser, serverGroup, copy, O_RDWR));
        for (const gid_t group : {serverGroup, gid_t(kOther)}) {
            SCOPED_TRACE(group == serverGroup ? "another member of the server's group" : "another user");
            EXPECT_FALSE(mayOpen(kOther, group, pipe, O_RDONLY));
            EXPECT_FALSE(mayOpen(kOther, group, pipe, O_WRONLY));
            EXPECT_FALSE(mayOpen(kOther, group, copy, O_RDONLY));
        }
        setfsuid(maker);
        folder.reset();
        setfsuid(0);
    }
}

// A place whose file system keeps no access lists (ramfs) would leave the
// folder open to others: it is passed over for the next, and where it is the
// only one no folder is made, with the reason.
TEST(DatabaseFiles, APlaceWithoutAccessListsIsPassedOver) {
    const MountedDisk noLists("ramfs", "mode=1777");
    if (!noLists.Mounted()) GTEST_SKIP() << "no ramfs can be mounted here (it takes root)";
    testing_support::TempFolder other;
    chmod(other.Path().c_str(), 0755);
    {
        const VServerWorkFolder folder(0, {noLists.Path(), other.Path()});
        EXPECT_EQ(fs::path(folder.Path()).parent_path().string(), other.Path());
    }
    try {
        const VServerWorkFolder folder(0, {noLists.Path()});
        ADD_FAILURE() << "a folder open to others was made in " << folder.Path();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(noLists.Path() + ": файловая система не хранит списков доступа"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_TRUE(fs::is_empty(noLists.Path()));
}

// An access list that lets everyone search the folder but the user named:
// its modes say that he may, as a /tmp the server does not see says nothing
// of it.
std::string AllButOne(uid_t shut) {
    std::string list;
    const auto put = [&list](std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) list.push_back(char(value >> shift & 0xFF));
    };
    put(2);
    const std::uint32_t entries[][3] = {{0x01, 7, 0xFFFFFFFFu}, {0x02, 0, std::uint32_t(shut)},
                                        {0x04, 5, 0xFFFFFFFFu}, {0x10, 5, 0xFFFFFFFFu}, {0x20, 5, 0xFFFFFFFFu}};
    for (const auto& e : entries) {
        put(e[0] | e[1] << 16);
        put(e[2]);
    }
    return list;
}

// The work folder of the backup and the repair is made in the first place
// whose files the server reads and that has the room asked: a place the
// server may enter by its modes but not in truth, and one with too little
// room, are passed over and left empty; where none will do, the failure
// names each place and why.
TEST(DatabaseFiles, TheWorkFolderGoesToTheFirstPlaceTheServerSeesWithRoom) {
    const passwd* server = getpwnam(SERVER_SYSTEM_USER);
    if (!server) GTEST_SKIP() << "needs the firebird system user";
    testing_support::TempFolder unseen, seen;
    chmod(seen.Path().c_str(), 0755);
    chmod(unseen.Path().c_str(), 0755);
    const std::string list = AllButOne(server->pw_uid);
    if (setxattr(unseen.Path().c_str(), "system.posix_acl_access", list.data(), list.size(), 0) != 0)
        GTEST_SKIP() << "this file system keeps no access lists";
    const MountedDisk small("tmpfs", "size=1m,mode=1777");
    std::vector<std::string> places{unseen.Path(), seen.Path()};
    if (small.Mounted()) places.insert(places.begin() + 1, small.Path());
    {
        const VServerWorkFolder folder(2 * 1024 * 1024, places);
        EXPECT_EQ(fs::path(folder.Path()).parent_path().string(), seen.Path());
        EXPECT_TRUE(fs::is_empty(unseen.Path()));
        if (small.Mounted()) {
            EXPECT_TRUE(fs::is_empty(small.Path()));
        }
    }
    places.pop_back();
    try {
        const VServerWorkFolder folder(2 * 1024 * 1024, places);
        ADD_FAILURE() << "a folder was made in " << folder.Path();
    } catch (const std::runtime_error& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find(unseen.Path() + ": сервер Firebird не видит файлов этой папки"), std::string::npos) << text;
        if (small.Mounted()) {
            EXPECT_NE(text.find(small.Path() + ": мало места: нужно 3 МБ"), std::string::npos) << text;
        }
    }
}

// A copy into the work folder from another file system (the kernel refuses
// to copy across: EXDEV) is whole; one that fails tells the system's reason
// and leaves no part of the copy.
TEST(DatabaseFiles, ACopyInCrossesFileSystemsAndTellsWhyItFails) {
    const MountedDisk small("tmpfs", "size=1m,mode=1777");
    if (!small.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here (it takes root)";
    testing_support::TempFolder other;
    chmod(other.Path().c_str(), 0755);
    const std::string content = std::string(500000, 'x') + "конец";
    const std::string onSmall = small.Path() + "/база.fdb";
    WriteBytes(onSmall, content);
    {
        const VServerWorkFolder folder(0, {other.Path()});
        EXPECT_EQ(ReadBytes(folder.CopyIn(onSmall, "damaged.fdb")), content);
    }
    unlink(onSmall.c_str());
    const std::string large = other.File("большая.fdb");
    WriteBytes(large, std::string(3 * 1024 * 1024, 'y'));
    std::unique_ptr<VServerWorkFolder> made;
    try {
        made = std::make_unique<VServerWorkFolder>(0, std::vector<std::string>{small.Path()});
    } catch (const std::runtime_error& e) {
        GTEST_SKIP() << "this tmpfs keeps no access lists: " << e.what();
    }
    const VServerWorkFolder& folder = *made;
    try {
        folder.CopyIn(large, "damaged.fdb");
        ADD_FAILURE() << "a copy larger than the disk was made";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Не удалось скопировать файл " + large + " в папку " + folder.Path() + ": " + std::strerror(ENOSPC));
    }
    EXPECT_TRUE(fs::is_empty(folder.Path()));
}

}  // namespace
