// A ride's save on a disk without the room for all its edits: the save in
// place (every clerk's: the ride's owner's and a group member's; root's where
// the disk has no room for a copy of the ride) writes the edited channels
// that fit, each whole, leaving room for its own record, and names those it
// could not write with the bytes each needed, and those it wrote; the next
// save, with room again, writes the rest and warns of nothing, and takes
// back the room a stopped save left. On a real disk of its own
// (a small file system in a private mount namespace) the same, and an Open
// for writing on the disk mounted read-only says why it is refused.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "calclib/childprocess.h"
#include "calclib/coderows/coderows.h"
#include "calclib/dataset/dataset.h"
#include "calclib/rideedits.h"
#include "common/ridegenerator.h"
#include "common/test_support.h"
#include "z7flib/parameterregistry.h"
#include "z7flib/savejournal.h"
#include "z7flib/z7support.h"

using testing_support::TempFolder;
using namespace z7test;
using namespace calctest;

namespace {

// The ride's owner is the clerk or another user of his group.
constexpr uid_t kRoomClerk = 65534;  // nobody
constexpr uid_t kRoomOther = 1;      // daemon
constexpr gid_t kRoomUsers = 100;
const Identity kClerkOfUsers{kRoomClerk, kRoomClerk, {kRoomUsers}};

// The channels a clerk edits, and the value their first samples get.
const std::vector<std::int32_t> kEditedChannels = {29, 31, 32, 33, 34};
constexpr float kEdit = 4242;

// The channels in the order the save writes them.
std::vector<std::int32_t> InSaveOrder() {
    std::vector<std::int32_t> codes;
    for (const VCodeRow* row : GetSaveRows())
        if (std::find(kEditedChannels.begin(), kEditedChannels.end(), row->code) != kEditedChannels.end())
            codes.push_back(row->code);
    return codes;
}

// The ride opened and each channel's first sample edited, the codes marked
// changed; "" or why not.
std::string OpenAndEditChannels(VDataSet& data, const std::string& path) {
    if (!data.Open(VFilePath(W(path)), 1)) return "not opened: " + WStringToUTF8(data.GetErrorText());
    for (const std::int32_t code : kEditedChannels) {
        if (!data.Load(code)) return "not loaded: " + WStringToUTF8(data.GetErrorText());
        data.GetParameter(code).At(0) = kEdit;
        data.SetChanged(code);
    }
    return "";
}

// The channels whose first sample a fresh data set reads edited.
std::set<std::int32_t> EditedInFile(const std::string& path) {
    std::set<std::int32_t> edited;
    VDataSet data;
    if (!data.Open(VFilePath(W(path)), 1)) return {-1};
    for (const std::int32_t code : kEditedChannels)
        if (data.Load(code) && data.GetParameter(code).At(0) == kEdit) edited.insert(code);
    return edited;
}

// The answer of a save that wrote `written` and not `refused`, each refused
// channel's bytes shown as N.
std::string ExpectedAnswer(const std::vector<std::int32_t>& written, const std::vector<std::int32_t>& refused) {
    std::wstring text = L"Следующие параметры не были записаны:";
    std::set<std::int32_t> ascending(refused.begin(), refused.end());
    for (const std::int32_t code : ascending)
        text += std::wstring(L"\n") + GetParameterDescription(code) + L" (недостаточно места на диске для N байт)";
    text += L"\nЗаписаны параметры:";
    for (const std::int32_t code : std::set<std::int32_t>(written.begin(), written.end()))
        text += std::wstring(L"\n") + GetParameterDescription(code);
    return WStringToUTF8(text);
}

// The text with the byte counts of "для … байт" shown as N; the counts.
std::string CountsAsN(const std::string& text, std::vector<std::uint64_t>& counts) {
    const std::regex bytes("для ([0-9]+) байт");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), bytes); it != std::sregex_iterator(); ++it)
        counts.push_back(std::stoull((*it)[1]));
    return std::regex_replace(text, bytes, "для N байт");
}

// Lines of levels 1 and 2 the log got since the capture began, one a line.
std::string Warnings(const testing_support::LogCapture& log) {
    std::string lines;
    for (const int level : {1, 2})
        for (const std::wstring& line : log.Lines(level)) lines += WStringToUTF8(line) + "\n";
    return lines;
}

TEST(RideSaveRoom, AFullDiskWritesTheChannelsThatFitAndNamesTheRest) {
    if (::geteuid() != 0) GTEST_SKIP() << "the saves as another user need root";
    struct Case {
        const char* name;
        std::optional<Identity> saver;
        uid_t owner;
        bool secondName;
    } cases[] = {
        {"the ride's owner", kClerkOfUsers, kRoomClerk, false},
        {"a member of the ride's group", kClerkOfUsers, kRoomOther, false},
        {"root, a ride with a second name", std::nullopt, kRoomOther, true},
        // Without the room for a whole copy, root's save goes in place.
        {"root, no room for a copy of the ride", std::nullopt, kRoomOther, false},
    };
    const std::vector<std::int32_t> order = InSaveOrder();
    ASSERT_EQ(order.size(), kEditedChannels.size());
    const std::vector<std::int32_t> written(order.begin(), order.begin() + 2);
    const std::vector<std::int32_t> refused(order.begin() + 2, order.end());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        ASSERT_EQ(::chown(folder.Path().c_str(), 0, kRoomUsers), 0);
        ASSERT_EQ(::chmod(folder.Path().c_str(), 02775), 0);
        const std::string path = folder.File("ride.z7f");
        testing_support::WriteGeneratedRide(path, 3000);
        ASSERT_EQ(::chown(path.c_str(), c.owner, kRoomUsers), 0);
        ASSERT_EQ(::chmod(path.c_str(), 0664), 0);
        if (c.secondName) {
            ASSERT_EQ(::link(path.c_str(), folder.File("second name.z7f").c_str()), 0);
        }
        // Room for two channels' blocks with the save's record, and not for
        // a third.
        std::uint64_t block = 0, record = 0;
        {
            VDataSet data;
            ASSERT_TRUE(data.Open(VFilePath(W(path)), 1));
            for (const std::int32_t code : kEditedChannels) {
                const std::int64_t at = data.GetFile().FindBlock(GetParameterBlockType(code), 0);
                ASSERT_GE(at, 0) << code;
                block = std::max<std::uint64_t>(block, 128 + data.GetFile().GetBlock(at).GetStoredSize());
            }
            record = VSaveRecord::EncodedLength(data.GetFile().GetBlockCount() + 8);
        }
        ASSERT_LT(2 * record, block / 2);
        const std::uint64_t room = 2 * block + 2 * record + block / 2;

        const ChildEnd end = RunChild(
            [&] {
                auto platform = std::make_shared<FaultyPlatform>();
                VDataSet data(platform);
                const std::string opened = OpenAndEditChannels(data, path);
                if (!opened.empty()) return opened;
                platform->SetFreeSpace(room);
                std::string seen;
                {
                    testing_support::LogCapture log;
                    seen += data.Save(L"") ? "saved\n" : "not saved\n";
                    seen += WStringToUTF8(data.GetErrorText()) + "\n-- log\n" + Warnings(log);
                }
                seen += "-- in the file:";
                for (const std::int32_t code : EditedInFile(path)) seen += " " + std::to_string(code);
                platform->SetFreeSpace(std::uint64_t{1} << 30);
                testing_support::LogCapture log;
                const bool saved = data.Save(L"");
                seen += "\n-- with room: " + std::string(saved ? "saved" : "not saved") + " " +
                        WStringToUTF8(data.GetErrorText()) + "\n" + Warnings(log);
                return seen;
            },
            c.saver);
        ASSERT_TRUE(end.exited && end.status == 0) << end.Describe();

        std::vector<std::uint64_t> counts;
        std::string log;
        for (const std::int32_t code : refused)
            log += "Не удалось записать в файл параметр: " + WStringToUTF8(GetParameterDescription(code)) +
                   " (недостаточно места на диске для N байт)\n";
        std::string inFile;
        for (const std::int32_t code : std::set<std::int32_t>(written.begin(), written.end()))
            inFile += " " + std::to_string(code);
        EXPECT_EQ(CountsAsN(end.text, counts), "not saved\n" + ExpectedAnswer(written, refused) + "\n-- log\n" +
                                                   log + "-- in the file:" + inFile + "\n-- with room: saved \n");
        // Each refusal names what its block would have taken: the block
        // and at most the save's record.
        ASSERT_EQ(counts.size(), 2 * refused.size());
        for (const std::uint64_t count : counts) {
            EXPECT_GE(count, block);
            EXPECT_LE(count, block + record);
        }
        EXPECT_EQ(EditedInFile(path), std::set<std::int32_t>(kEditedChannels.begin(), kEditedChannels.end()));
    }
}

// A block that fits only without the save's record at the end of the file
// is refused, and the save goes on: the record still has its room.
TEST(RideSaveRoom, ABlockIsRefusedWhenTheSavesRecordWouldNotFitAfterIt) {
    TempFolder folder;
    const std::string path = folder.File("ride.z7f");
    testing_support::WriteGeneratedRide(path, 3000);
    // In place for root too.
    ASSERT_EQ(::link(path.c_str(), folder.File("second name.z7f").c_str()), 0);
    auto platform = std::make_shared<FaultyPlatform>();
    VDataSet data(platform);
    ASSERT_TRUE(data.Open(VFilePath(W(path)), 1)) << WStringToUTF8(data.GetErrorText());
    ASSERT_TRUE(data.Load(kLevelCode)) << WStringToUTF8(data.GetErrorText());
    const std::int64_t at = data.GetFile().FindBlock(GetParameterBlockType(kLevelCode), 0);
    ASSERT_GE(at, 0);
    const std::uint64_t block = 128 + data.GetFile().GetBlock(at).GetStoredSize();
    data.GetParameter(kLevelCode).At(0) = kEdit;
    data.SetChanged(kLevelCode);
    // Room for the block and a few bytes more: less than any record.
    platform->SetFreeSpace(block + 64);
    {
        testing_support::LogCapture log;
        EXPECT_FALSE(data.Save(L""));
        std::vector<std::uint64_t> counts;
        const std::string refused = " (недостаточно места на диске для N байт)";
        EXPECT_EQ(CountsAsN(WStringToUTF8(data.GetErrorText()), counts),
                  "Следующие параметры не были записаны:\n" + WStringToUTF8(GetParameterDescription(kLevelCode)) +
                      refused);
        EXPECT_EQ(CountsAsN(Warnings(log), counts), "Не удалось записать в файл параметр: " +
                                                        WStringToUTF8(GetParameterDescription(kLevelCode)) +
                                                        refused + "\n");
        // The block and the record did not fit, in the answer and the log.
        ASSERT_EQ(counts.size(), 2u);
        for (const std::uint64_t count : counts) EXPECT_GT(count, block + 64);
    }
    EXPECT_EQ(data.GetChangedCodes(), std::set<std::int32_t>{kLevelCode});
    EXPECT_TRUE(EditedInFile(path).empty());
    platform->SetFreeSpace(std::uint64_t{1} << 30);
    EXPECT_TRUE(data.Save(L"")) << WStringToUTF8(data.GetErrorText());
    EXPECT_EQ(EditedInFile(path), std::set<std::int32_t>{kLevelCode});
}

// A save in place killed once the file has grown for a block, before a byte
// of the block, leaves zeros past the ride: the next save takes them back,
// the ride ends where an uninterrupted save ends it, and no block before
// them is read as damaged.
TEST(RideSaveRoom, ZerosAStoppedSaveLeftPastTheRideAreTakenBack) {
    TempFolder folder;
    const std::string path = folder.File("ride.z7f");
    const std::string second = folder.File("second name.z7f");
    testing_support::WriteGeneratedRide(path, 3000);
    const std::string original = testing_support::ReadBytes(path);
    // The ride as written, with a second name: in place for root too.
    auto renew = [&] {
        std::filesystem::remove(second);
        WriteNew(path, original);
        return ::link(path.c_str(), second.c_str()) == 0;
    };
    auto save = [&](std::shared_ptr<VFilePlatform> platform) {
        VDataSet data(std::move(platform));
        if (!data.Open(VFilePath(W(path)), 1) || !data.Load(kLevelCode)) return WStringToUTF8(data.GetErrorText());
        data.GetParameter(kLevelCode).At(0) = kEdit;
        data.SetChanged(kLevelCode);
        return data.Save(L"") ? std::string() : WStringToUTF8(data.GetErrorText());
    };
    ASSERT_TRUE(renew());
    ASSERT_EQ(save(nullptr), "");
    const std::uintmax_t saved = std::filesystem::file_size(path);
    ASSERT_TRUE(renew());
    const ChildEnd end = RunChild([&] {
        auto platform = std::make_shared<FaultyPlatform>();
        platform->BeforeWrite(1, [] { ::raise(SIGKILL); });
        return save(platform);
    });
    ASSERT_TRUE(end.Killed()) << end.Describe();
    const std::string left = testing_support::ReadBytes(path);
    ASSERT_GT(left.size(), original.size());
    EXPECT_TRUE(left.substr(0, original.size()) == original);
    EXPECT_EQ(left.find_first_not_of('\0', original.size()), std::string::npos);
    EXPECT_EQ(save(nullptr), "");
    EXPECT_EQ(std::filesystem::file_size(path), saved);
    // The block before the zeros is read as sound: they are not its bytes.
    testing_support::LogCapture log;
    EXPECT_EQ(EditedInFile(path), std::set<std::int32_t>{kLevelCode});
    EXPECT_EQ(Warnings(log), "");
}

// The body's text, run in a child that has a mount namespace of its own;
// none where the system gives it none.
std::optional<std::string> InMountsOfItsOwn(const std::function<std::string()>& body) {
    const ChildEnd end = RunChild([&] {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("no mounts of its own");
        return body();
    });
    if (end.exited && end.status == 0 && end.text == "no mounts of its own") return std::nullopt;
    if (!end.exited || end.status != 0) return "the child did not end normally: " + end.Describe();
    return end.text;
}

TEST(RideSaveRoom, ARealDiskFullOrReadOnlyIsToldAsSuch) {
    if (::geteuid() != 0) GTEST_SKIP() << "a disk of its own needs root";
    TempFolder folder;
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
    const std::string disk = folder.File("disk");
    const std::string path = disk + "/ride.z7f";
    const std::optional<std::string> seen = InMountsOfItsOwn([&]() -> std::string {
        if (::mkdir(disk.c_str(), 0755) != 0 || ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=4m,mode=0775") != 0 ||
            ::chown(disk.c_str(), 0, kRoomUsers) != 0)
            return "no disk";
        testing_support::WriteGeneratedRide(path, 2000);
        if (::chown(path.c_str(), kRoomClerk, kRoomUsers) != 0) return "not given to the clerk";
        // The disk filled up to 100 KiB.
        struct statvfs room {};
        const int fill = ::open((disk + "/fill").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        if (::statvfs(disk.c_str(), &room) != 0 || fill < 0 ||
            ::posix_fallocate(fill, 0, static_cast<off_t>(room.f_bavail * room.f_frsize - 100 * 1024)) != 0)
            return "not filled";
        ::close(fill);
        std::string text = RunAs(kClerkOfUsers, [&] {
            VDataSet data;
            const std::string opened = OpenAndEditChannels(data, path);
            if (!opened.empty()) return opened;
            data.Save(L"");
            return WStringToUTF8(data.GetErrorText());
        });
        text += "\n-- in the file:";
        for (const std::int32_t code : EditedInFile(path)) text += " " + std::to_string(code);
        if (::mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) return "not read-only";
        text += "\n-- read-only\n" + RunAs(kClerkOfUsers, [&] {
            VDataSet data;
            std::string refusal;
            try {
                data.Open(VFilePath(W(path)), 2);
            } catch (const VSimpleException& e) {
                refusal = WStringToUTF8(e.GetMessage() + L" " + e.GetDescription());
            }
            VDataSet saved;
            refusal += "\n" + OpenAndEditChannels(saved, path);
            saved.Save(L"");
            return refusal + WStringToUTF8(saved.GetErrorText());
        });
        return text;
    });
    if (!seen) GTEST_SKIP() << "no mount namespace of its own here";
    // The channels written are those in the file.
    const std::size_t tail = seen->find("\n-- in the file:");
    ASSERT_NE(tail, std::string::npos) << *seen;
    const std::size_t readOnly = seen->find("\n-- read-only\n");
    ASSERT_NE(readOnly, std::string::npos) << *seen;
    std::vector<std::int32_t> written, refused;
    const std::string inFile = seen->substr(tail + 16, readOnly - tail - 16);
    for (const std::int32_t code : InSaveOrder())
        (inFile.find(" " + std::to_string(code)) != std::string::npos ? written : refused).push_back(code);
    EXPECT_FALSE(written.empty()) << *seen;
    EXPECT_FALSE(refused.empty()) << *seen;
    std::vector<std::uint64_t> counts;
    EXPECT_EQ(CountsAsN(seen->substr(0, tail), counts), ExpectedAnswer(written, refused));
    const std::string reason = "диск доступен только для чтения";
    EXPECT_EQ(seen->substr(readOnly + 14), "Не удалось открыть файл " + path + ": " + reason +
                                               "\nНе удалось открыть файл для записи (" + path + "): " + reason);
}

}  // namespace
