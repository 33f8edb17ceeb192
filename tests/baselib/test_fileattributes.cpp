// Giving one file what another carries besides its bytes: a caller's own
// mark on the target stays, what the source lacks goes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>

#include "baselib/fileattributes.h"
#include "common/test_support.h"

namespace fileattributes_test {

// An absent attribute gives nullopt, but so does any other failure, including a value longer than
// the 256-byte buffer. The call returns the length, and resizing to it cuts the zero padding, so
// an empty value stays distinct from a missing one.
std::optional<std::string> Attribute(int file, const char* name) {
    std::string value(256, '\0');
    const ssize_t got = fgetxattr(file, name, value.data(), value.size());
    if (got < 0) return std::nullopt;
    value.resize(size_t(got));
    return value;
}

void Set(int file, const char* name, const std::string& value) {
    // Inside a helper the ASSERT leaves only Set, so the test itself goes on after a failure.
    ASSERT_EQ(fsetxattr(file, name, value.data(), value.size(), 0), 0) << name << ": " << std::strerror(errno);
}

// The owner reads and writes, the user named and the group read.
std::string ReadingList(unsigned reader) {
    std::string list;
    const auto put = [&list](unsigned value) {
        for (int shift = 0; shift < 32; shift += 8) list.push_back(char(value >> shift & 0xFF));
    };
    put(2);
    const unsigned entries[][3] = {{0x01, 6, 0xFFFFFFFFu}, {0x02, 4, reader}, {0x04, 4, 0xFFFFFFFFu},
                                   {0x10, 4, 0xFFFFFFFFu}, {0x20, 0, 0xFFFFFFFFu}};
    for (const auto& e : entries) {
        // The tag fills the low half and the permission bits the high half: tag 0x02 with 4
        // becomes 0x00040002, stored low byte first as 02 00 04 00. The leading word and five
        // entries of two words make 44 bytes.
        put(e[0] | e[1] << 16);
        put(e[2]);
    }
    return list;
}

TEST(FileAttributes, TheTargetTakesTheSourcesModeListAndAttributesAndKeepsOnlyTheCallersMark) {
    const testing_support::TempFolder folder;
    const int from = open(folder.File("из").c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    const int to = open(folder.File("в").c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(from, 0);
    ASSERT_GE(to, 0);
    if (fsetxattr(from, "user.probe", "1", 1, 0) != 0) GTEST_SKIP() << "no user attributes on this disk";
    ASSERT_EQ(fchmod(from, 0640), 0);
    // One attribute exists on the source only, one on the target only and one on both with
    // different values, so copying, removal and the exception for the mark each show up.
    Set(from, "user.примечание", "сверено");
    Set(to, "user.чужое", "уйдёт");
    Set(to, "user.метка", "своя");
    Set(from, "user.метка", "из источника");
    const std::string list = ReadingList(2002);
    // A disk may take user attributes and still refuse access lists; the result is kept so that
    // only the list check is dropped.
    const bool lists = fsetxattr(from, "system.posix_acl_access", list.data(), list.size(), 0) == 0;

    ASSERT_TRUE(CopyOwnerModeAndUserAttributes(from, to, "user.метка")) << std::strerror(errno);
    ASSERT_TRUE(CopyEveryAttribute(from, to, "user.метка")) << std::strerror(errno);
    struct stat made {}, source {};
    ASSERT_EQ(fstat(to, &made), 0);
    ASSERT_EQ(fstat(from, &source), 0);
    // The mask drops the file type and keeps the permission, set-id and sticky bits. The target
    // began as 0600, so a match with 0640 shows that the mode was copied.
    EXPECT_EQ(made.st_mode & 07777, source.st_mode & 07777);
    EXPECT_EQ(made.st_uid, source.st_uid);
    EXPECT_EQ(made.st_gid, source.st_gid);
    EXPECT_EQ(Attribute(to, "user.примечание"), std::optional<std::string>("сверено"));
    EXPECT_EQ(Attribute(to, "user.probe"), std::optional<std::string>("1"));
    EXPECT_EQ(Attribute(to, "user.чужое"), std::nullopt) << "what the source lacks goes";
    EXPECT_EQ(Attribute(to, "user.метка"), std::optional<std::string>("своя")) << "the caller's mark stays as it was";
    if (lists) {
        EXPECT_EQ(Attribute(to, "system.posix_acl_access"), std::optional<std::string>(list));
    }
    close(from);
    close(to);
}

}  // namespace fileattributes_test
