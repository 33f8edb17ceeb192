// Database files as their server sees them: what a file holds, whether the
// server finds one, and the removal of what an unfinished creation left.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

#include <filesystem>
#include <string>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "common/dbfixture.h"
#include "common/test_support.h"
#include "dblib/services/backup.h"
#include "dblib/services/databasefile.h"
#include "dblib/services/serverworkfolder.h"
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
    const struct {
        const char* name;
        std::string path;
        VFileContent content;
    } cases[] = {
        {"a database", database, VFileContent::Database},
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

// The server's work folder takes a backup of a whole database: the server may
// write there, and no other user of the machine may enter it, whether its
// maker may give it the server's group (root) or not (any other user, through
// an access list).
TEST(DatabaseFiles, TheServersWorkFolderIsClosedToOtherUsers) {
    ASSERT_EQ(geteuid(), 0u) << "the test gives the folder's maker another user's rights";
    const passwd* server = getpwnam(SERVER_SYSTEM_USER);
    ASSERT_NE(server, nullptr);
    const uid_t serverUser = server->pw_uid;
    const gid_t serverGroup = server->pw_gid;
    constexpr uid_t kMaker = 65534, kOther = 65533;
    // Whether a user (and group) may make a file in the folder, the file
    // system's checks made with their rights.
    const auto mayWrite = [](uid_t user, gid_t group, const std::string& folder) {
        setfsgid(group);
        setfsuid(user);
        const std::string file = folder + "/probe-" + std::to_string(user);
        std::ofstream probe(file);
        const bool made = bool(probe);
        probe.close();
        if (made) unlink(file.c_str());
        setfsuid(0);
        setfsgid(0);
        return made;
    };
    for (const bool privileged : {true, false}) {
        SCOPED_TRACE(privileged ? "made by root" : "made by another user");
        if (!privileged) setfsuid(kMaker);
        std::unique_ptr<VServerWorkFolder> folder = std::make_unique<VServerWorkFolder>();
        setfsuid(0);
        EXPECT_TRUE(folder->IsClosedToOthers());
        struct stat info {};
        ASSERT_EQ(stat(folder->Path().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07, 0u) << std::oct << info.st_mode;
        if (privileged) {
            EXPECT_EQ(info.st_gid, serverGroup);
        }
        EXPECT_TRUE(mayWrite(serverUser, serverGroup, folder->Path()));
        if (!privileged) {
            EXPECT_TRUE(mayWrite(kMaker, kMaker, folder->Path()));
        }
        EXPECT_FALSE(mayWrite(kOther, kOther, folder->Path()));
        if (!privileged) setfsuid(kMaker);
        folder.reset();
        setfsuid(0);
    }
}

}  // namespace
