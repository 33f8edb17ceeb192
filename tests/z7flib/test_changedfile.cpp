// A ride file that another program shortens or rewrites while it is open:
// the next load is refused with a text naming the file, blocks loaded before
// keep their bytes, and the process gets no signal.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/test_support.h"
#include "z7flib/bytes.h"
#include "z7flib/datablock.h"
#include "z7flib/datafile.h"
#include "z7flib/parameter.h"
#include "z7support.h"

using testing_support::ReadBytes;
using testing_support::TempFolder;
using namespace z7test;

namespace {

constexpr std::uint32_t kPlain = 100;
constexpr std::uint32_t kPacked = 200;
constexpr std::uint32_t kValues = 300;
// Float records: read by the parameter arrays a piece of 256 KiB at a time.
constexpr std::size_t kValueCount = 300000;

// A plain block, a compressed one and float values, each filled from fill.
void WriteRide(const std::string& path, char fill) {
    VBaseDataFile file;
    Z7_NO_THROW(file.Open(W(path), 3));
    EXPECT_TRUE(SaveBlock(file, {kPlain, std::string(70000, fill)}));
    EXPECT_TRUE(SaveBlock(file, {kPacked, std::string(5000, fill), true}));
    const std::vector<float> values(kValueCount, static_cast<float>(fill));
    EXPECT_TRUE(SaveRecords(file, kValues, 0, ValueBytes(values), values.size(), sizeof(float)));
}

// The ride of 'a' and its bytes, and a ride of 'b' of the same size.
struct Rides {
    TempFolder folder;
    std::string path = folder.File("ride.z7f");
    std::string other = folder.File("other.z7f");
    std::string original;

    Rides() {
        WriteRide(path, 'a');
        WriteRide(other, 'b');
        original = ReadBytes(path);
    }
};

std::wstring ChangedText(const std::string& path) {
    return L"Не удалось загрузить блок данных: файл изменён после открытия (" + W(path) + L")";
}

std::wstring WriteChangedText(const std::string& path) {
    return L"Не удалось записать файл: файл изменён после открытия (" + W(path) + L")";
}

// What another program does to the ride file: a command, and whether it
// then puts the file's time of change back, so that only the bytes tell.
struct Change {
    const char* name;
    std::vector<std::string> command;
    bool timeKept = false;
};

std::vector<Change> OtherProgramsChanges(const Rides& rides) {
    const std::string& path = rides.path;
    const std::string copy = rides.folder.File("copy.z7f");
    const std::string small = rides.folder.File("small.z7f");
    WriteNew(copy, rides.original);
    WriteRideFile(small, {{kPlain, "short"}});
    EXPECT_EQ(ReadBytes(rides.other).size(), rides.original.size());
    EXPECT_NE(ReadBytes(rides.other), rides.original);
    return {
        {"shortened", {"truncate", "-s", "2000", path}},
        {"emptied", {"truncate", "-s", "0", path}},
        {"replaced by a smaller ride", {"cp", small, path}},
        {"replaced by another ride of its size", {"cp", rides.other, path}},
        {"replaced by another ride of its size and time", {"cp", rides.other, path}, true},
        {"written again with its own bytes", {"cp", copy, path}},
    };
}

// The ride file as it was read, then changed by another program.
void ChangeFile(const Change& change, const std::string& path) {
    const std::string time = TimeOfChange(path);
    ASSERT_EQ(RunProgram(change.command), 0);
    if (change.timeKept) {
        ASSERT_EQ(RunProgram({"touch", "-m", "-d", time, path}), 0);
        ASSERT_EQ(TimeOfChange(path), time);
    }
}

// Every way to load a block refuses the changed file with its text.
void ExpectEveryLoadRefused(VBaseDataFile& file, const std::string& path) {
    const std::wstring changed = ChangedText(path);
    EXPECT_EQ(ThrownMessage([&] { file.LoadBlock(static_cast<std::size_t>(file.FindBlock(kPacked, 0))); }), changed);
    EXPECT_EQ(ThrownMessage([&] { file.LoadBlockHeader(0); }), changed);
    VDataBlock block;
    EXPECT_FALSE(block.TryLoad(file, kPacked, false));
    EXPECT_EQ(block.GetStatus(), changed);
    VParameter values;
    EXPECT_EQ(ThrownMessage([&] { values.Load(file, kValues); }), changed);
    EXPECT_EQ(values.GetCount(), 0u);
    EXPECT_FALSE(values.IsLoaded());
}

TEST(ChangedRideFile, ALoadAfterAnotherProgramChangedTheFileIsRefused) {
    const Rides rides;
    const std::string& path = rides.path;
    for (const int mode : {1, 2}) {
        for (const Change& c : OtherProgramsChanges(rides)) {
            SCOPED_TRACE(std::string(c.name) + ", mode " + std::to_string(mode));
            WriteNew(path, rides.original);
            AgeFile(path);
            VBaseDataFile file;
            Z7_NO_THROW(file.Open(W(path), mode));
            VDataBlock kept;
            ASSERT_TRUE(kept.Load(file, kPlain, false));
            ASSERT_FALSE(kept.OwnsData());
            VParameter keptValues;
            ASSERT_TRUE(keptValues.Load(file, kValues));
            ChangeFile(c, path);
            ExpectEveryLoadRefused(file, path);
            EXPECT_EQ(DataOf(kept), std::string(70000, 'a'));
            EXPECT_EQ(keptValues.GetValues(), std::vector<float>(kValueCount, 'a'));
        }
    }
}

// Every write asks the question of the loads before its first byte: after
// another program's change it is refused, and the file stays as that
// program left it.
TEST(ChangedRideFile, AWriteAfterAnotherProgramChangedTheFileIsRefused) {
    const Rides rides;
    const std::string& path = rides.path;
    struct Write {
        const char* name;
        std::function<void(VBaseDataFile&)> write;
    };
    // A block as the file holds it, to insert again.
    std::string block;
    {
        VBaseDataFile file;
        Z7_NO_THROW(file.Open(W(path), 1));
        const VBlockDescriptor* d = file.LoadBlock(0);
        ASSERT_TRUE(d && d->header);
        block.assign(reinterpret_cast<const char*>(d->header), kBlockHeaderSize + LoadU32(d->header + kStoredSizeField));
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(block.data());
    const Write writes[] = {
        {"the header area", [](VBaseDataFile& f) { WriteArea(f, "area"); }},
        {"a block replaced", [](VBaseDataFile& f) { SaveBlock(f, {kPlain, "replaced"}); }},
        {"a block inserted", [&](VBaseDataFile& f) { f.InsertBlock(bytes, bytes + kBlockHeaderSize, 0); }},
        {"a block deleted", [](VBaseDataFile& f) { f.DeleteBlock(1); }},
    };
    for (const Change& c : OtherProgramsChanges(rides)) {
        for (const Write& w : writes) {
            SCOPED_TRACE(std::string(c.name) + ", " + w.name);
            WriteNew(path, rides.original);
            AgeFile(path);
            VBaseDataFile file;
            Z7_NO_THROW(file.Open(W(path), 2));
            ChangeFile(c, path);
            const std::string left = ReadBytes(path);
            EXPECT_EQ(ThrownMessage([&] { w.write(file); }), WriteChangedText(path));
            EXPECT_EQ(ReadBytes(path), left);
        }
    }
}

// A check before a read cannot see a change during it: the file is asked
// again after the read, whose cut short read or new bytes are refused.
TEST(ChangedRideFile, AChangeDuringTheReadIsRefused) {
    const Rides rides;
    const std::string& path = rides.path;
    const std::string& original = rides.original;
    const std::string& other = rides.other;
    struct Case {
        const char* name;
        std::vector<std::string> command;
        // The read before which the file changes. A load reads the file
        // header (the question before it), then the block, or the header of
        // the values, whose pieces follow from read 4 on.
        int read;
        bool values;
    } cases[] = {
        {"block cut", {"truncate", "-s", "1500", path}, 2, false},
        {"block replaced", {"cp", other, path}, 2, false},
        {"values cut before the header", {"truncate", "-s", "1500", path}, 2, true},
        {"values cut between pieces", {"truncate", "-s", "300000", path}, 5, true},
        {"values replaced between pieces", {"cp", other, path}, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteNew(path, original);
        AgeFile(path);
        auto platform = std::make_shared<FaultyPlatform>();
        VBaseDataFile file(platform);
        ASSERT_TRUE(OpenForReading(file, path));
        platform->BeforeRead(c.read, [&] { ASSERT_EQ(RunProgram(c.command), 0); });
        if (c.values) {
            VParameter values;
            EXPECT_EQ(ThrownMessage([&] { values.Load(file, kValues); }), ChangedText(path));
            EXPECT_EQ(values.GetCount(), 0u);
        } else {
            EXPECT_EQ(ThrownMessage([&] { file.LoadBlock(0); }), ChangedText(path));
        }
    }
}

// This program's own writes are no change; what another program does after
// them still is, a time of change moved alone too.
TEST(ChangedRideFile, TheProgramsOwnWritesAreNoChange) {
    const Rides rides;
    const std::string& path = rides.path;
    const std::string& original = rides.original;
    {
        AgeFile(path);
        VBaseDataFile file;
        Z7_NO_THROW(file.Open(W(path), 2));
        EXPECT_TRUE(WriteArea(file, "area"));
        EXPECT_EQ(LoadData(file, kPlain), std::string(70000, 'a'));
        ASSERT_TRUE(SaveBlock(file, {kPlain, "replaced"}));
        EXPECT_EQ(LoadData(file, kPlain), "replaced");
        Z7_NO_THROW(file.DeleteFirstBlock(kPacked));
        VParameter values;
        Z7_NO_THROW(EXPECT_TRUE(values.Load(file, kValues)));
        EXPECT_EQ(values.GetValues(), std::vector<float>(kValueCount, 'a'));
    }
    struct Case {
        const char* name;
        std::vector<std::string> command;
    } cases[] = {
        {"another ride of the same size", {"cp", rides.other, path}},
        {"the time of change moved alone", {"touch", path}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteNew(path, original);
        AgeFile(path);
        VBaseDataFile file;
        Z7_NO_THROW(file.Open(W(path), 2));
        EXPECT_TRUE(WriteArea(file, "area"));
        ASSERT_EQ(RunProgram(c.command), 0);
        EXPECT_EQ(ThrownMessage([&] { file.LoadBlock(0); }), ChangedText(path));
    }
}

}  // namespace
