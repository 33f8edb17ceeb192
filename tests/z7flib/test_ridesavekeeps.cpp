// What a ride file's save concludes and what it keeps: a damaged block and a
// change of the file's attributes are no change of the ride; a save in place
// leaves the signature on no header but the blocks'; attributes changed while
// a save by a new file runs are given to it, or the save is refused with its
// reason; a user who cannot list every attribute saves in place; and Open
// removes only the left copies that are its user's own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/test_support.h"
#include "common/waits.h"
#include "z7flib/bytes.h"
#include "z7flib/datafile.h"
#include "z7flib/parameter.h"
#include "z7flib/savejournal.h"
#include "z7support.h"

using testing_support::LogCapture;
using testing_support::ReadBytes;
using testing_support::TempFolder;
using namespace z7test;

namespace savekeeps {

constexpr std::uint32_t kPlain = 100;
constexpr std::uint32_t kPacked = 200;
constexpr std::uint32_t kEdited = 300;
constexpr uid_t kClerk = 65534;
constexpr gid_t kClerkGroup = 65534;
// One byte inside the plain block's data: the first block's data begins at
// 1088 + 128.
constexpr std::size_t kDamagedByte = 1088 + 128 + 1000;

std::wstring LoadChangedText(const std::string& path) {
    return L"Не удалось загрузить блок данных: файл изменён после открытия (" + W(path) + L")";
}

// A ride whose plain block has one data byte wrong: its stored checksum
// fails. Its time of change a day back.
void WriteDamagedRide(const std::string& path) {
    WriteRideFile(path, {{kPlain, std::string(70000, 'a')},
                         {kPacked, std::string(5000, 'b'), true},
                         {kEdited, std::string(3000, 'c')}});
    std::string bytes = ReadBytes(path);
    bytes[kDamagedByte] ^= 0x20;
    WriteNew(path, bytes);
    AgeFile(path);
}

void LoadEveryBlock(VBaseDataFile& file) {
    for (std::size_t i = 0; i < file.GetBlockCount(); ++i) {
        const VBlockDescriptor* block = file.LoadBlock(i);
        ASSERT_TRUE(block && block->data) << i;
    }
}

bool SetAttribute(const std::string& path, const std::string& name, const std::string& value) {
    return ::setxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0) == 0;
}

std::string Attribute(const std::string& path, const std::string& name) {
    char value[256];
    const ssize_t got = ::getxattr(path.c_str(), name.c_str(), value, sizeof value);
    return got < 0 ? "<none>" : std::string(value, static_cast<std::size_t>(got));
}

// An access list that lets the clerk read the file.
std::string ClerkReadsList() {
    return AclBytes({{kAclUserObj, 6, kAclNoId},
                     {kAclUser, 4, kClerk},
                     {kAclGroupObj, 4, kAclNoId},
                     {kAclMask, 4, kAclNoId},
                     {kAclOther, 4, kAclNoId}});
}

// What another program does to the file's attributes (never to its bytes).
struct AttributeChange {
    const char* name;
    std::function<bool(const std::string& path)> apply;
};

std::vector<AttributeChange> AttributeChanges() {
    return {
        {"nothing", [](const std::string&) { return true; }},
        {"chmod", [](const std::string& p) { return ::chmod(p.c_str(), 0604) == 0; }},
        // Another group where the user may give one.
        {"chgrp",
         [](const std::string& p) {
             return ::chown(p.c_str(), static_cast<uid_t>(-1), ::geteuid() == 0 ? 100 : ::getegid()) == 0;
         }},
        {"an access list", [](const std::string& p) { return SetAttribute(p, "system.posix_acl_access", ClerkReadsList()); }},
        {"a user attribute", [](const std::string& p) { return SetAttribute(p, "user.checked", "yes"); }},
        {"the time of access",
         [](const std::string& p) {
             const timespec times[2] = {{0, UTIME_NOW}, {0, UTIME_OMIT}};
             return ::utimensat(AT_FDCWD, p.c_str(), times, 0) == 0;
         }},
        {"a second name", [](const std::string& p) { return ::link(p.c_str(), (p + ".link").c_str()) == 0; }},
    };
}

// A ride with a damaged block, read (every block loaded, or none), its
// attributes changed by another program: every load goes on as before, and
// two saves, the second after another change of the time of access, say
// nothing of another program. The damaged bytes stay as they were.
TEST(RideChangeCheck, ADamagedBlockAndChangedAttributesAreNoChange) {
    for (const AttributeChange& change : AttributeChanges()) {
        for (const bool loaded : {true, false}) {
            SCOPED_TRACE(std::string(change.name) + (loaded ? ", every block loaded" : ", nothing loaded"));
            TempFolder folder;
            const std::string path = folder.File("ride.z7f");
            WriteDamagedRide(path);
            const std::string damaged = ReadBytes(path).substr(kDamagedByte - 100, 200);
            VBaseDataFile file;
            Z7_NO_THROW(file.Open(W(path), 2));
            if (loaded) LoadEveryBlock(file);
            ASSERT_TRUE(change.apply(path));
            Z7_NO_THROW(LoadEveryBlock(file));
            for (int save = 0; save < 2; ++save) {
                SCOPED_TRACE(save);
                std::wstring told = L"?";
                Z7_NO_THROW(file.BeginReplace());
                ASSERT_TRUE(SaveBlock(file, {kEdited, "edited " + std::to_string(save)}));
                Z7_NO_THROW(told = file.CommitReplace());
                EXPECT_EQ(told, L"");
                const timespec times[2] = {{0, UTIME_NOW}, {0, UTIME_OMIT}};
                ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
                Z7_NO_THROW(EXPECT_EQ(LoadData(file, kEdited), "edited " + std::to_string(save)));
            }
            file.Close();
            VBaseDataFile read;
            ASSERT_TRUE(OpenForReading(read, path));
            EXPECT_EQ(LoadData(read, kEdited), "edited 1");
            const std::uint64_t at = read.GetBlock(static_cast<std::size_t>(read.FindBlock(kPlain, 0))).offset;
            const std::string saved = ReadBytes(path).substr(at + kBlockHeaderSize + 1000 - 100, 200);
            EXPECT_EQ(saved, damaged);
        }
    }
}

// Changes one byte of the file in place and puts its time of change back:
// only what was read can tell.
void ChangeByteKeepingTime(const std::string& path, std::size_t at) {
    const std::string time = TimeOfChange(path);
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    char byte = 0;
    ASSERT_EQ(::pread(fd, &byte, 1, static_cast<off_t>(at)), 1);
    byte ^= 0x01;
    ASSERT_EQ(::pwrite(fd, &byte, 1, static_cast<off_t>(at)), 1);
    ::close(fd);
    ASSERT_EQ(RunProgram({"touch", "-m", "-d", time, path}), 0);
    ASSERT_EQ(TimeOfChange(path), time);
}

// What was read holds the file: bytes read once, by a block's load or by
// the values' own reads, that change under a put back time of change are a
// change; the damaged block's too.
TEST(RideChangeCheck, BytesReadThatChangeUnderAPutBackTimeAreAChange) {
    {
        SCOPED_TRACE("the damaged block, loaded");
        TempFolder folder;
        const std::string path = folder.File("ride.z7f");
        WriteDamagedRide(path);
        VBaseDataFile file;
        Z7_NO_THROW(file.Open(W(path), 2));
        LoadEveryBlock(file);
        ChangeByteKeepingTime(path, kDamagedByte + 1);
        EXPECT_EQ(ThrownMessage([&] { file.LoadBlock(0); }), LoadChangedText(path));
    }
    {
        SCOPED_TRACE("values read by the parameter's own reads");
        TempFolder folder;
        const std::string path = folder.File("ride.z7f");
        {
            VBaseDataFile file;
            Z7_NO_THROW(file.Open(W(path), 3));
            const std::vector<float> values(100000, 1.5f);
            ASSERT_TRUE(SaveRecords(file, kEdited, 0, ValueBytes(values), values.size(), sizeof(float)));
        }
        AgeFile(path);
        VBaseDataFile file;
        Z7_NO_THROW(file.Open(W(path), 1));
        VParameter values;
        ASSERT_TRUE(values.Load(file, kEdited));
        ChangeByteKeepingTime(path, kFileHeaderSize + kBlockHeaderSize + 4000);
        EXPECT_EQ(ThrownMessage([&] { file.LoadBlockHeader(0); }), LoadChangedText(path));
    }
}

// The offsets whose bytes 120 to 126 are the signature, as a reader that
// searches the whole file for it finds them; and the lines it logs at
// level 1: a block whose stored size reaches past the next one found.
struct SignatureScan {
    std::vector<std::uint64_t> offsets;
    std::vector<std::string> complaints;
};

SignatureScan ScanForSignatures(const std::string& bytes) {
    SignatureScan scan;
    for (std::uint64_t i = kFileHeaderSize; i + kBlockHeaderSize < bytes.size(); ++i) {
        if (bytes.compare(i + kSignatureField, 7, "DATABLK") != 0) continue;
        if (!scan.offsets.empty()) {
            const std::uint64_t last = scan.offsets.back();
            const std::uint64_t stored = GetU32(bytes, last + kStoredSizeField);
            if (i - last - kBlockHeaderSize < stored)
                scan.complaints.push_back("block at " + std::to_string(last) + " stores " + std::to_string(stored) +
                                          ", the next found at " + std::to_string(i));
        }
        scan.offsets.push_back(i);
    }
    return scan;
}

// Saves in place (the ride has a second name) that leave dead space between
// live blocks: two neighbouring blocks replaced, a block beside the dead
// space of an earlier save, on either side of it. Only the blocks of the
// file carry the signature: a reader that searches for it finds the list
// this program reads, complains of nothing, and the file reads without a
// line of level 1.
TEST(SaveInPlace, OnlyTheFilesBlocksCarryTheSignature) {
    struct Case {
        const char* name;
        // The blocks each save replaces, grown so that none fits where it was
        // (a block replaced twice in one save grows again).
        std::vector<std::vector<std::uint32_t>> saves;
    } cases[] = {
        {"two neighbouring blocks replaced", {{2, 3}}},
        {"a block behind the dead space of an earlier save", {{2}, {3}}},
        {"a block before the dead space of an earlier save", {{3}, {2}}},
        {"three saves into the same run", {{2}, {4}, {3}}},
        {"a block written twice in one save", {{3, 3, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string path = folder.File("ride.z7f");
        std::vector<TestBlock> blocks;
        for (std::uint32_t type = 1; type <= 5; ++type)
            blocks.push_back({type, std::string(2000 + type, static_cast<char>('a' + type))});
        WriteRideFile(path, blocks);
        ASSERT_EQ(::link(path.c_str(), folder.File("second.z7f").c_str()), 0);
        int round = 0;
        for (const std::vector<std::uint32_t>& save : c.saves) {
            ++round;
            VBaseDataFile file;
            Z7_NO_THROW(file.Open(W(path), 2));
            Z7_NO_THROW(file.BeginReplace());
            ASSERT_TRUE(file.IsSavedInPlace());
            int written = 0;
            for (const std::uint32_t type : save) {
                blocks[type - 1].data =
                    std::string(5000 * round + 700 * written++ + type, static_cast<char>('k' + type));
                ASSERT_TRUE(SaveBlock(file, blocks[type - 1]));
            }
            Z7_NO_THROW(EXPECT_EQ(file.CommitReplace(), L""));
        }
        const SignatureScan scan = ScanForSignatures(ReadBytes(path));
        EXPECT_EQ(scan.complaints, std::vector<std::string>{});
        LogCapture log;
        VBaseDataFile read;
        ASSERT_TRUE(OpenForReading(read, path));
        EXPECT_EQ(log.Lines(1), std::vector<std::wstring>{});
        std::vector<std::uint64_t> listed;
        for (std::size_t i = 0; i < read.GetBlockCount(); ++i) listed.push_back(read.GetBlock(i).offset);
        EXPECT_EQ(scan.offsets, listed);
        for (const TestBlock& block : blocks) EXPECT_EQ(LoadData(read, block.type), block.data) << block.type;
    }
}

// A save by a new file (root's, who sees every attribute) while another
// program changes the old file's attributes: before the last look (the new
// file is being written to the disk) or after it (just before the rename).
// The owner, group, mode and user's attributes are given to the saved ride;
// an access list or a second name made before the last look refuses the save
// with its reason, the ride as it was, and the next save goes in place; a
// second name made after it is told.
TEST(SaveByRename, AttributesChangedDuringTheSaveAreKeptOrRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "root sees every attribute of the file";
    struct Case {
        const char* name;
        std::function<bool(const std::string&)> apply;
        bool afterLastLook;
        // A part of the refusal; none when the save is done.
        const char* refusal;
        // A part of what the done save tells; none when nothing.
        const char* told;
    } cases[] = {
        {"chmod", [](const std::string& p) { return ::chmod(p.c_str(), 0640) == 0; }, false, nullptr, nullptr},
        {"chgrp", [](const std::string& p) { return ::chown(p.c_str(), static_cast<uid_t>(-1), 100) == 0; }, false,
         nullptr, nullptr},
        {"a user attribute set", [](const std::string& p) { return SetAttribute(p, "user.new", "1"); }, false, nullptr,
         nullptr},
        {"a user attribute removed", [](const std::string& p) { return ::removexattr(p.c_str(), "user.old") == 0; },
         false, nullptr, nullptr},
        {"an access list",
         [](const std::string& p) { return SetAttribute(p, "system.posix_acl_access", ClerkReadsList()); }, false,
         "список доступа", nullptr},
        {"a second name", [](const std::string& p) { return ::link(p.c_str(), (p + ".link").c_str()) == 0; }, false,
         "другие имена", nullptr},
        {"chmod after the last look", [](const std::string& p) { return ::chmod(p.c_str(), 0640) == 0; }, true,
         nullptr, nullptr},
        {"a user attribute after the last look", [](const std::string& p) { return SetAttribute(p, "user.new", "1"); },
         true, nullptr, nullptr},
        {"an access list after the last look",
         [](const std::string& p) { return SetAttribute(p, "system.posix_acl_access", ClerkReadsList()); }, true,
         nullptr, nullptr},
        {"a trusted attribute after the last look",
         [](const std::string& p) { return SetAttribute(p, "trusted.seen", "root"); }, true, nullptr, nullptr},
        {"a second name after the last look",
         [](const std::string& p) { return ::link(p.c_str(), (p + ".link").c_str()) == 0; }, true, nullptr,
         "появилось другое имя"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string path = folder.File("ride.z7f");
        WriteRideFile(path, {{kPlain, std::string(70000, 'a')}, {kEdited, "old"}});
        ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
        ASSERT_TRUE(SetAttribute(path, "user.old", "0"));
        AgeFile(path);
        const std::string before = ReadBytes(path);
        const struct stat old = FileStatus(path);
        auto platform = std::make_shared<FaultyPlatform>();
        VBaseDataFile file(platform);
        Z7_NO_THROW(file.Open(W(path), 2));
        Z7_NO_THROW(file.BeginReplace());
        ASSERT_FALSE(file.IsSavedInPlace());
        ASSERT_TRUE(SaveBlock(file, {kEdited, "new"}));
        bool applied = false;
        auto apply = [&] { applied = c.apply(path); };
        if (c.afterLastLook) {
            platform->BeforeReplace(apply);
        } else {
            platform->BeforeSync(apply);
        }
        std::wstring told = L"?";
        const std::wstring refusal = ThrownMessage([&] { told = file.CommitReplace(); });
        ASSERT_TRUE(applied);
        const struct stat now = FileStatus(path);
        if (c.refusal) {
            EXPECT_NE(refusal.find(L"Не удалось записать файл (" + W(path) + L"): "), std::wstring::npos)
                << WStringToUTF8(refusal);
            EXPECT_NE(refusal.find(UTF8ToWString(c.refusal)), std::wstring::npos) << WStringToUTF8(refusal);
            EXPECT_EQ(ReadBytes(path), before);
            EXPECT_EQ(now.st_ino, old.st_ino);
            // Saved again: in place, every name the new ride.
            Z7_NO_THROW(file.BeginReplace());
            EXPECT_TRUE(file.IsSavedInPlace());
            ASSERT_TRUE(SaveBlock(file, {kEdited, "new"}));
            Z7_NO_THROW(EXPECT_EQ(file.CommitReplace(), L""));
            file.Close();
            VBaseDataFile read;
            ASSERT_TRUE(OpenForReading(read, path));
            EXPECT_EQ(LoadData(read, kEdited), "new");
            if (std::filesystem::exists(path + ".link")) {
                EXPECT_EQ(ReadBytes(path + ".link"), ReadBytes(path));
            }
            continue;
        }
        EXPECT_EQ(refusal, L"");
        if (c.told) {
            EXPECT_NE(told.find(UTF8ToWString(c.told)), std::wstring::npos) << WStringToUTF8(told);
        } else {
            EXPECT_EQ(told, L"");
        }
        EXPECT_NE(now.st_ino, old.st_ino);
        file.Close();
        VBaseDataFile read;
        ASSERT_TRUE(OpenForReading(read, path));
        EXPECT_EQ(LoadData(read, kEdited), "new");
        // The saved ride has what the old file had when the save ended.
        const std::string name = c.name;
        const bool list = name.find("access list") != std::string::npos;
        EXPECT_EQ(now.st_mode & 07777, name.find("chmod") == 0 ? 0640u : 0644u);
        EXPECT_EQ(Attribute(path, "system.posix_acl_access"), list ? ClerkReadsList() : "<none>");
        if (name.find("trusted") != std::string::npos) {
            EXPECT_EQ(Attribute(path, "trusted.seen"), "root");
        }
        EXPECT_EQ(now.st_gid, name == "chgrp" ? 100u : old.st_gid);
        const bool set = name == "a user attribute set" || name == "a user attribute after the last look";
        EXPECT_EQ(Attribute(path, "user.new"), set ? "1" : "<none>");
        EXPECT_EQ(Attribute(path, "user.old"), name.find("removed") != std::string::npos ? "<none>" : "0");
    }
}

// Runs body in a child process as the clerk (no group of root's); its exit
// status, or -1 when it did not end normally.
int RunAsClerk(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kClerkGroup, kClerkGroup, kClerkGroup) != 0 ||
            ::setresuid(kClerk, kClerk, kClerk) != 0)
            ::_exit(90);
        int code = 91;
        try {
            code = body();
        } catch (...) {
            code = 92;
        }
        ::_exit(code);
    }
    int status = 0;
    if (child < 0 || !testing_support::WaitForChild(child, status) || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// The clerk's save of his own ride, in his own folder, that root gave a
// trusted attribute the clerk cannot list: it goes in place and the
// attribute stays. Without one, the same: the clerk cannot know.
TEST(SaveByRename, AClerkWhoCannotListEveryAttributeSavesInPlace) {
    if (::geteuid() != 0) GTEST_SKIP() << "the save as the clerk needs root";
    for (const bool trusted : {true, false}) {
        SCOPED_TRACE(trusted ? "a trusted attribute" : "none");
        TempFolder top;
        ASSERT_EQ(::chmod(top.Path().c_str(), 0755), 0);
        const std::string place = top.File("rides");
        ASSERT_EQ(::mkdir(place.c_str(), 0755), 0);
        ASSERT_EQ(::chown(place.c_str(), kClerk, kClerkGroup), 0);
        const std::string path = place + "/ride.z7f";
        WriteRideFile(path, {{kPlain, std::string(70000, 'a')}, {kEdited, "old"}});
        ASSERT_EQ(::chown(path.c_str(), kClerk, kClerkGroup), 0);
        if (trusted && !SetAttribute(path, "trusted.seen", "root")) GTEST_SKIP() << "no trusted attributes here";
        AgeFile(path);
        const struct stat old = FileStatus(path);
        EXPECT_EQ(RunAsClerk([&] {
                      VBaseDataFile file;
                      file.Open(W(path), 2);
                      file.BeginReplace();
                      if (!file.IsSavedInPlace()) return 10;
                      if (!SaveBlock(file, {kEdited, "new"})) return 11;
                      return file.CommitReplace().empty() ? 0 : 12;
                  }),
                  0);
        EXPECT_EQ(FileStatus(path).st_ino, old.st_ino);
        if (trusted) {
            EXPECT_EQ(Attribute(path, "trusted.seen"), "root");
        }
        VBaseDataFile read;
        ASSERT_TRUE(OpenForReading(read, path));
        EXPECT_EQ(LoadData(read, kEdited), "new");
    }
}

// A file beside the ride that looks like a copy a stopped save left: its
// name, its mark.
void WriteMarkedCopy(const std::string& path, uid_t owner, mode_t mode) {
    std::string bytes(kFileHeaderSize, '\0');
    const VSaveNote note = CopyNote();
    std::memcpy(bytes.data() + kSaveNoteOffset, note.data(), note.size());
    WriteNew(path, bytes);
    ASSERT_EQ(::chown(path.c_str(), owner, static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

// Open removes the marked copies beside the ride that are its user's own:
// root's Open leaves the clerk's, the clerk's Open in a folder open to all
// without the sticky bit leaves root's that he may read and remove.
TEST(LeftCopies, OpenRemovesOnlyItsUsersOwn) {
    if (::geteuid() != 0) GTEST_SKIP() << "copies of two users need root";
    for (const bool asClerk : {false, true}) {
        SCOPED_TRACE(asClerk ? "the clerk opens" : "root opens");
        TempFolder top;
        ASSERT_EQ(::chmod(top.Path().c_str(), 0755), 0);
        const std::string place = top.File("rides");
        ASSERT_EQ(::mkdir(place.c_str(), 0777), 0);
        ASSERT_EQ(::chmod(place.c_str(), 0777), 0);
        const std::string path = place + "/ride.z7f";
        WriteRideFile(path, {{kPlain, "ride"}});
        ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
        const std::string roots = place + "/.ride.z7f.trelvik-save-root00";
        const std::string clerks = place + "/.ride.z7f.trelvik-save-clerk0";
        WriteMarkedCopy(roots, 0, 0644);
        WriteMarkedCopy(clerks, kClerk, 0644);
        if (asClerk) {
            EXPECT_EQ(RunAsClerk([&] {
                          VBaseDataFile file;
                          file.Open(W(path), 1);
                          return 0;
                      }),
                      0);
        } else {
            VBaseDataFile file;
            Z7_NO_THROW(file.Open(W(path), 1));
        }
        EXPECT_EQ(std::filesystem::exists(roots), asClerk);
        EXPECT_EQ(std::filesystem::exists(clerks), !asClerk);
    }
}

}  // namespace savekeeps
