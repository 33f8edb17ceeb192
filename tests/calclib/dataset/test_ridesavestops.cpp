// A ride's save stopped wherever it changes a file, on both ways a save
// takes (root's new file renamed into place, the ride written in place by
// root or by its owner, a clerk): killed there (the file platform's seam
// ends the process just before its n-th write, change of size, sync or
// rename), or failing there (a write, a short write, a full disk, a sync, a
// rename). The next Open, by the saver or by a user who may only read the
// ride, loads every code it loaded before, from the ride as it was or the
// ride as saved, whole; what the save left beside the ride goes with root's
// next Open or save and with the owner's; the next save writes. A save that
// fails says why and leaves the ride byte for byte.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "calclib/childprocess.h"
#include "calclib/coderows/coderows.h"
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

// The save edits the level, the gauge and (as every save) the ride header's
// sample count, which the ride holds as 0.
constexpr std::int32_t kGaugeCode = 31;
constexpr float kEditedGauge = 1444;

// The ride's owner, a clerk of the group "users", and a reader who may only
// read the ride.
const Identity kRideOwner{1, 100, {100}};
const Identity kRideReader{65534, 65534, {65534}};

// The ways a save takes: root's save renames a new file into place; a ride
// with a second name is written in place, and so is every save of its
// owner, who cannot list the attributes a file may carry here.
enum class SaveWay { kRename, kInPlace, kOwnersInPlace };

const char* WayName(SaveWay way) {
    switch (way) {
        case SaveWay::kRename: return "root's, a new file renamed";
        case SaveWay::kInPlace: return "root's, in place";
        case SaveWay::kOwnersInPlace: return "the owner's, in place";
    }
    return "";
}

// What an Open of the ride gives: the stored codes that load, the edited
// samples, and the header's sample count.
struct RideState {
    std::set<std::int32_t> loaded;
    float level = -1, gauge = -1;
    std::uint32_t samples = 0;

    bool operator==(const RideState&) const = default;
    std::string Describe() const {
        return std::to_string(loaded.size()) + " codes, level " + std::to_string(level) + ", gauge " +
               std::to_string(gauge) + ", samples " + std::to_string(samples);
    }
};

RideState ReadRideState(const std::string& path) {
    RideState state;
    VDataSet data;
    data.Open(VFilePath(W(path)), 1);
    if (!data.GetFile().IsOpen()) return state;
    for (const VCodeRow& row : StoredCodeRows())
        if (row.source != VStoredSource::kNone && data.Load(row.code)) state.loaded.insert(row.code);
    if (data.IsLoaded(kLevelCode)) state.level = data.GetParameter(kLevelCode).At(0);
    if (data.IsLoaded(kGaugeCode)) state.gauge = data.GetParameter(kGaugeCode).At(0);
    state.samples = data.GetHeader().GetSampleCount();
    return state;
}

// A generated ride of 1 km whose header holds no sample count, and the
// states before and after the save.
struct StoppedRide {
    TempFolder folder;
    std::string path = folder.File("ride.z7f");
    std::string second = folder.File("second name.z7f");
    std::string original;
    RideState before, after;

    StoppedRide() {
        // The owner may write in the folder, as in his own.
        EXPECT_EQ(::chown(folder.Path().c_str(), kRideOwner.user, kRideOwner.group), 0);
        EXPECT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
        testing_support::WriteGeneratedRide(path, 1000);
        {
            VMainFile file;
            Z7_NO_THROW(file.Open(W(path), 2));
            VRideHeader header;
            EXPECT_TRUE(header.CopyFrom(file));
            header.SetSampleCount(0);
            EXPECT_TRUE(header.CopyTo(file));
        }
        EXPECT_EQ(::chown(path.c_str(), kRideOwner.user, kRideOwner.group), 0);
        EXPECT_EQ(::chmod(path.c_str(), 0644), 0);
        original = ReadBytes(path);
        before = ReadRideState(path);
        after = before;
        after.level = kEditedLevel;
        after.gauge = kEditedGauge;
        after.samples = static_cast<std::uint32_t>(testing_support::GeneratedRide::SampleCount(1000));
        EXPECT_NE(before.level, after.level);
        EXPECT_NE(before.gauge, after.gauge);
        EXPECT_NE(before.samples, after.samples);
    }

    // The ride as it was written, a new file of the owner's, with a second
    // name for root's save in place.
    void Renew(SaveWay way) const {
        std::filesystem::remove(second);
        WriteNew(path, original);
        ASSERT_EQ(::chown(path.c_str(), kRideOwner.user, kRideOwner.group), 0);
        ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
        if (way == SaveWay::kInPlace) {
            ASSERT_EQ(::link(path.c_str(), second.c_str()), 0);
        }
    }

    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
            names.insert(entry.path().filename());
        return names;
    }
};

// The ride opened and both samples edited; false when it does not open.
bool OpenAndEditBoth(VDataSet& data, const std::string& path) {
    if (!data.Open(VFilePath(W(path)), 1) || !data.Load(kLevelCode) || !data.Load(kGaugeCode)) return false;
    data.GetParameter(kLevelCode).At(0) = kEditedLevel;
    data.GetParameter(kGaugeCode).At(0) = kEditedGauge;
    data.SetChanged(kLevelCode);
    data.SetChanged(kGaugeCode);
    return true;
}

// The ride opened, both samples edited and saved; "" or the error text.
std::string SaveBothEdits(const std::string& path, const std::shared_ptr<VFilePlatform>& platform) {
    VDataSet data(platform);
    if (!OpenAndEditBoth(data, path)) return "not opened: " + WStringToUTF8(data.GetErrorText());
    return data.Save(L"") ? "" : WStringToUTF8(data.GetErrorText());
}

// The text of the call, run as the owner or (none) as root, in this process.
std::string AsSaver(const std::optional<Identity>& saver, const std::function<std::string()>& call) {
    return saver ? calctest::RunAs(*saver, call) : call();
}

// The ride read after a stop: by a user who may only read it, and by the
// saver, the ride as it was or as saved, and nothing the save left beside it
// outlives the saver's Open; the next save then writes, in place or (without
// the second name) by a new file. The folder holds what it held.
void ExpectWholeAndSaveable(const StoppedRide& ride, std::set<std::string> names, bool secondNameKept,
                            const std::optional<Identity>& saver) {
    const std::string seen = calctest::RunAs(kRideReader, [&] { return ReadRideState(ride.path).Describe(); });
    EXPECT_TRUE(seen == ride.before.Describe() || seen == ride.after.Describe()) << seen;
    const std::string state = AsSaver(saver, [&] { return ReadRideState(ride.path).Describe(); });
    EXPECT_TRUE(state == ride.before.Describe() || state == ride.after.Describe()) << state;
    EXPECT_EQ(ride.Names(), names);
    if (!secondNameKept && names.erase(std::filesystem::path(ride.second).filename()) > 0) {
        std::filesystem::remove(ride.second);
    }
    EXPECT_EQ(AsSaver(saver, [&] { return SaveBothEdits(ride.path, nullptr); }), "");
    EXPECT_EQ(ride.Names(), names);
    EXPECT_EQ(ReadRideState(ride.path), ride.after);
    // Nothing of a save is left in the file header.
    const std::string bytes = ReadBytes(ride.path);
    std::uint64_t offset = 0;
    EXPECT_EQ(ReadSaveNote(reinterpret_cast<const std::uint8_t*>(bytes.data()) + kSaveNoteOffset, offset),
              VSaveNoteKind::kNone);
}

TEST(RideSaveStops, AKillAtEveryChangeLeavesTheRideWhole) {
    if (::geteuid() != 0) GTEST_SKIP() << "the saves and reads as other users need root";
    const StoppedRide ride;
    const TempFolder noteless;
    for (const SaveWay way : {SaveWay::kRename, SaveWay::kInPlace, SaveWay::kOwnersInPlace}) {
        const std::optional<Identity> saver =
            way == SaveWay::kOwnersInPlace ? std::optional<Identity>(kRideOwner) : std::nullopt;
        ride.Renew(way);
        const std::set<std::string> names = ride.Names();
        // The changes a whole save makes.
        const std::string counted = AsSaver(saver, [&] {
            auto counting = std::make_shared<FaultyPlatform>();
            const std::string text = SaveBothEdits(ride.path, counting);
            return text.empty() ? std::to_string(counting->ChangeCount()) : text;
        });
        ASSERT_EQ(ReadRideState(ride.path), ride.after) << counted;
        const int changes = std::atoi(counted.c_str());
        ASSERT_GT(changes, 3) << counted;
        for (int n = 1; n <= changes; ++n) {
            SCOPED_TRACE(std::string(WayName(way)) + ", killed before change " + std::to_string(n) + " of " +
                         std::to_string(changes));
            ride.Renew(way);
            const ChildEnd end = RunChild(
                [&] {
                    auto platform = std::make_shared<FaultyPlatform>();
                    platform->StopAt(n);
                    return SaveBothEdits(ride.path, platform);
                },
                saver);
            ASSERT_TRUE(end.Killed()) << end.Describe();
            if (way == SaveWay::kInPlace) {
                EXPECT_TRUE(ReadBytes(ride.second) == ReadBytes(ride.path));
            }
            if (way != SaveWay::kRename) {
                // A reader that knows no note (a build older than the note)
                // finds every code the ride had, wherever the save stopped.
                std::string bytes = ReadBytes(ride.path);
                bytes.replace(kSaveNoteOffset, kSaveNoteLength, kSaveNoteLength, '\0');
                WriteNew(noteless.File("ride.z7f"), bytes);
                EXPECT_EQ(ReadRideState(noteless.File("ride.z7f")).loaded, ride.before.loaded) << "without the note";
            }
            ExpectWholeAndSaveable(ride, names, n % 2 == 0, saver);
        }
    }
}

// Root's save killed while it copies the ride leaves the copy, which has
// taken the ride's owner before the first byte of the ride: the next Open or
// save of root, or of the owner, removes it.
TEST(RideSaveStops, ACopyRootLeftGoesWithTheNextOpenOrSaveOfRootOrTheOwner) {
    if (::geteuid() != 0) GTEST_SKIP() << "the saves and reads as other users need root";
    const StoppedRide ride;
    struct Next {
        const char* name;
        std::optional<Identity> who;
        bool save;
    } nexts[] = {{"root opens", std::nullopt, false},
                 {"root saves", std::nullopt, true},
                 {"the owner opens", kRideOwner, false},
                 {"the owner saves", kRideOwner, true}};
    for (const Next& next : nexts) {
        SCOPED_TRACE(next.name);
        ride.Renew(SaveWay::kRename);
        const std::set<std::string> names = ride.Names();
        // The changes of root's save: the copy's size, then its first write.
        const ChildEnd end = RunChild([&] {
            auto platform = std::make_shared<FaultyPlatform>();
            platform->StopAt(3);
            return SaveBothEdits(ride.path, platform);
        });
        ASSERT_TRUE(end.Killed()) << end.Describe();
        std::set<std::string> left = ride.Names();
        for (const std::string& name : names) left.erase(name);
        ASSERT_EQ(left.size(), 1u) << "no copy left";
        EXPECT_EQ(FileStatus(ride.folder.File(*left.begin())).st_uid, kRideOwner.user);
        const std::string done = AsSaver(next.who, [&] {
            return next.save ? SaveBothEdits(ride.path, nullptr) : ReadRideState(ride.path).Describe();
        });
        EXPECT_EQ(done, next.save ? "" : ride.before.Describe());
        EXPECT_EQ(ride.Names(), names);
        EXPECT_EQ(ReadRideState(ride.path), next.save ? ride.after : ride.before);
    }
}

TEST(RideSaveStops, AFailureAtEveryChangeLeavesTheRideAsItWasAndSaysWhy) {
    const StoppedRide ride;
    const std::string failed = "Не удалось записать файл (" + ride.path + "): ";
    struct Fault {
        const char* name;
        std::function<void(FaultyPlatform&, int)> set;
        // How many of the calls a whole save makes.
        std::function<int(const FaultyPlatform&)> count;
        std::string reason;
    } faults[] = {
        {"a write fails", [](FaultyPlatform& p, int n) { p.FailWrite(n); },
         [](const FaultyPlatform& p) { return p.WriteCount(); }, "ошибка ввода-вывода"},
        {"a write is cut short", [](FaultyPlatform& p, int n) { p.FailWrite(n, true); },
         [](const FaultyPlatform& p) { return p.WriteCount(); }, "ошибка ввода-вывода"},
        {"the disk is full", [](FaultyPlatform& p, int n) { p.FailSetEnd(n, ENOSPC); },
         [](const FaultyPlatform& p) { return p.SetEndCount(); }, "недостаточно места на диске"},
        {"a sync fails", [](FaultyPlatform& p, int n) { p.FailSync(n); },
         [](const FaultyPlatform& p) { return p.SyncCount(); }, "ошибка ввода-вывода"},
        {"a rename fails", [](FaultyPlatform& p, int n) { p.FailReplace(n); },
         [](const FaultyPlatform& p) { return p.ReplaceCount(); }, "файл и его новое имя на разных томах"},
    };
    for (const SaveWay way : {SaveWay::kRename, SaveWay::kInPlace}) {
        for (const Fault& fault : faults) {
            ride.Renew(way);
            const std::set<std::string> names = ride.Names();
            int calls = 0;
            {
                auto counting = std::make_shared<FaultyPlatform>();
                ASSERT_EQ(SaveBothEdits(ride.path, counting), "");
                calls = fault.count(*counting);
            }
            for (int n = 1; n <= calls; ++n) {
                SCOPED_TRACE(std::string(WayName(way)) + ", " + fault.name + " at call " + std::to_string(n) + " of " +
                             std::to_string(calls));
                ride.Renew(way);
                auto platform = std::make_shared<FaultyPlatform>();
                VDataSet data(platform);
                ASSERT_TRUE(OpenAndEditBoth(data, ride.path)) << WStringToUTF8(data.GetErrorText());
                fault.set(*platform, n);
                if (data.Save(L"")) {
                    // Failed once the save was done: it stands.
                    EXPECT_EQ(ReadRideState(ride.path), ride.after);
                } else {
                    // The reason, and the size of what did not fit where a
                    // copy names it.
                    const std::string text = WStringToUTF8(data.GetErrorText());
                    EXPECT_EQ(text.substr(0, failed.size() + fault.reason.size()), failed + fault.reason) << text;
                    EXPECT_TRUE(ReadBytes(ride.path) == ride.original) << "the ride is not as it was";
                    EXPECT_EQ(data.GetChangedCodes(), (std::set<std::int32_t>{kLevelCode, kGaugeCode}));
                    EXPECT_EQ(data.GetParameter(kGaugeCode).At(0), kEditedGauge);
                    EXPECT_EQ(data.GetMode(), 1);
                    EXPECT_TRUE(data.Save(L"")) << WStringToUTF8(data.GetErrorText());
                    EXPECT_EQ(ReadRideState(ride.path), ride.after);
                }
                EXPECT_EQ(ride.Names(), names);
            }
        }
    }
}

}  // namespace
