// Damaged files and records: copies of a file of ours cut at every offset or
// with any one bit flipped open or fail cleanly, and no block that loads holds
// other data than one that was written. Run under the sanitizers as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "common/test_support.h"
#include "z7flib/blockrecords.h"
#include "z7flib/datablock.h"
#include "z7flib/datafile.h"
#include "z7flib/picture.h"
#include "z7flib/tagstore.h"
#include "z7support.h"

using testing_support::ReadBytes;
using testing_support::TempFolder;
using testing_support::WriteBytes;
using namespace z7test;

namespace {

VTagStore Store() {
    VTagStore store;
    store.SetString(L"name", L"Путь 𝄞");
    store.SetDouble(L"0.value", 2.5);
    store.SetInt64(L"0.index", 17);
    store.SetSpeeds(L"speeds", MakeSpeeds(140, 90, 60));
    store.SetTime(L"time", VTime(2024, 3, 4, 5, 6, 7, 8));
    store.SetWayCoord(L"way", VWayCoord(101, 12.5f));
    VPicture picture;
    picture.name = L"кадр";
    picture.image = {1, 2, 3, 4};
    store.SetPicture(L"picture", picture);
    store.SetRecCount(1);
    return store;
}

// A file of every kind of block: plain, compressed, a keyed store and a list
// of pictures; with the data each block holds.
struct Fixture {
    std::string bytes;
    std::set<std::string> data;
};

Fixture MakeFixture(const std::string& path) {
    Fixture fixture;
    {
        VBaseDataFile file;
        Z7_NO_THROW(file.Open(W(path), 3));
        EXPECT_TRUE(SaveBlock(file, {100, "plain data of a ride, forty bytes long."}));
        EXPECT_TRUE(SaveBlock(file, {101, std::string(60, 'z') + "compressed", true}));
        EXPECT_TRUE(Store().Save(file, 157));
        VPicture pictures[2];
        pictures[0].name = L"left";
        pictures[1].image = {5, 6};
        VDataBlock list;
        const std::uint64_t size = pictures[0].GetRecordSize() + pictures[1].GetRecordSize();
        EXPECT_TRUE(list.Create(228, kStructuredElements, size, 2, 0, 1, false, false));
        std::uint64_t position = 0;
        for (const VPicture& p : pictures) EXPECT_TRUE(p.Write(list, position));
        EXPECT_TRUE(list.Save(file));
        for (std::uint32_t type : {100u, 101u, 157u, 228u}) fixture.data.insert(LoadData(file, type));
    }
    fixture.bytes = ReadBytes(path);
    return fixture;
}

// Reads whatever the record readers find in a block.
void ReadRecords(const VDataBlock& block) {
    VTagStore store;
    store.Parse(block);
    std::uint64_t position = 0;
    VPicture picture;
    while (picture.Read(block, position)) {
    }
}

// Opens the file and loads every block it lists; returns the blocks loaded.
int Exercise(const std::string& path, const Fixture& fixture, const std::string& what) {
    VBaseDataFile file;
    if (!OpenForReading(file, path)) return 0;
    int loaded = 0;
    for (std::size_t i = 0; i < file.GetBlockCount(); ++i) {
        VDataBlock block;
        try {
            if (!block.Attach(file.LoadBlock(i), i % 2 == 0)) continue;
        } catch (const VSimpleException&) {
            continue;
        }
        ++loaded;
        EXPECT_EQ(fixture.data.count(DataOf(block)), 1u) << what << ", block " << i;
        ReadRecords(block);
        block.Clear();
        file.UnloadBlock(i);
    }
    return loaded;
}

TEST(DamagedFiles, CutAtEveryOffset) {
    TempFolder folder;
    const std::string path = folder.File("ride.z7f");
    const Fixture fixture = MakeFixture(path);
    int whole = 0;
    for (std::size_t n = 0; n <= fixture.bytes.size(); ++n) {
        WriteNew(path, fixture.bytes.substr(0, n));
        const int loaded = Exercise(path, fixture, "cut at " + std::to_string(n));
        if (n == fixture.bytes.size()) whole = loaded;
    }
    EXPECT_EQ(whole, 4);
}

TEST(DamagedFiles, FlippedBits) {
    TempFolder folder;
    const std::string path = folder.File("ride.z7f");
    const Fixture fixture = MakeFixture(path);
    // The file header is not read beyond its size. Every bit of the block
    // headers is flipped; of the data, which the checksum covers alike, one
    // bit a byte.
    std::vector<bool> inHeader(fixture.bytes.size(), false);
    {
        VBaseDataFile file;
        Z7_NO_THROW(file.Open(W(path), 1));
        for (std::size_t i = 0; i < file.GetBlockCount(); ++i)
            std::fill_n(inHeader.begin() + file.GetBlock(i).offset, kBlockHeaderSize, true);
    }
    for (std::size_t at = kFileHeaderSize; at < fixture.bytes.size(); ++at) {
        for (int bit = 0; bit < 8; ++bit) {
            if (!inHeader[at] && bit != static_cast<int>(at % 8)) continue;
            std::string bytes = fixture.bytes;
            bytes[at] ^= static_cast<char>(1 << bit);
            WriteNew(path, bytes);
            Exercise(path, fixture, "byte " + std::to_string(at) + " bit " + std::to_string(bit));
        }
    }
}

// The record readers on their own, as a block whose checksum is 0 would hand
// them damaged data: every cut and every flipped bit of a keyed store.
TEST(DamagedFiles, RecordReadersOnDamagedData) {
    VDataBlock source;
    ASSERT_TRUE(Store().Serialize(source, 157, 0));
    const std::string data = DataOf(source);
    auto parse = [&](const std::string& bytes, std::uint64_t records) {
        VDataBlock block;
        if (bytes.empty()) return;
        ASSERT_TRUE(block.Create(157, kStructuredElements, bytes.size(), records, 0, 0, true, false));
        std::uint64_t position = 0;
        ASSERT_TRUE(block.PutBytes(bytes.data(), bytes.size(), position));
        ReadRecords(block);
    };
    for (std::size_t n = 0; n < data.size(); ++n) parse(data.substr(0, n), source.GetRecordCount());
    for (std::size_t at = 0; at < data.size(); ++at) {
        for (int bit = 0; bit < 8; ++bit) {
            std::string bytes = data;
            bytes[at] ^= static_cast<char>(1 << bit);
            parse(bytes, source.GetRecordCount());
        }
    }
    // More records than the data holds.
    parse(data, 0xFFFFFFFF);
}

}  // namespace
