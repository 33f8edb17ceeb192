// The pieces of a save in place: the headers it plans for the stretches of a
// file, its record and note as bytes, the bytes a reader takes in place of
// the file's, and the dead space that saves leave and take again.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "common/test_support.h"
#include "z7flib/bytes.h"
#include "z7flib/datafile.h"
#include "z7flib/savejournal.h"
#include "z7support.h"

namespace {

using Kind = VStretch::Kind;

// A stretch of the length; a new one carries a header of type 7 and stored
// size length - 128.
VStretch Stretch(std::uint64_t offset, std::uint64_t length, Kind kind) {
    VStretch stretch;
    stretch.offset = offset;
    stretch.length = length;
    stretch.kind = kind;
    if (kind == Kind::kNew) {
        StoreU32(stretch.header.data() + kBlockTypeField, 7);
        StoreU32(stretch.header.data() + kStoredSizeField, static_cast<std::uint32_t>(length - kBlockHeaderSize));
    }
    return stretch;
}

// A planned header as its offset, block type and stored size.
using Written = std::tuple<std::uint64_t, std::uint32_t, std::uint32_t>;

std::vector<Written> WrittenHeaders(const VSaveRecord& record) {
    std::vector<Written> written;
    for (const auto& [offset, header] : record.headers)
        written.emplace_back(offset, LoadU32(header.data() + kBlockTypeField),
                             LoadU32(header.data() + kStoredSizeField));
    return written;
}

TEST(SaveStretches, EveryBlockReadsAsTheSaveLeavesIt) {
    constexpr std::uint32_t kDead = kDeadBlockType;
    struct Case {
        const char* name;
        std::vector<VStretch> stretches;
        std::uint64_t end;
        std::vector<Written> written;
        std::uint64_t finalSize;
        // The dead headers inside a run, which carry no signature.
        std::set<std::uint64_t> hidden = {};
    } cases[] = {
        {"a block killed between live ones, a new one past the old end",
         {Stretch(1088, 1000, Kind::kLive), Stretch(2088, 1000, Kind::kKilled), Stretch(3088, 500, Kind::kLive),
          Stretch(3588, 400, Kind::kNew)},
         3988,
         {{2088, kDead, 872}, {3588, 7, 272}},
         3988},
        {"a dead block left as it is needs no write",
         {Stretch(1088, 300, Kind::kDead), Stretch(1388, 200, Kind::kLive)},
         1588,
         {},
         1588},
        {"a run of dead stretches is one dead block, the killed one's own header dead and hidden",
         {Stretch(1088, 200, Kind::kLive), Stretch(1288, 300, Kind::kDead), Stretch(1588, 700, Kind::kKilled),
          Stretch(2288, 200, Kind::kLive)},
         2488,
         {{1288, kDead, 872}, {1588, kDead, 572}},
         2488,
         {1588}},
        {"a killed block before a dead one: the dead one's header hidden",
         {Stretch(1088, 200, Kind::kLive), Stretch(1288, 300, Kind::kKilled), Stretch(1588, 400, Kind::kDead),
          Stretch(1988, 200, Kind::kLive)},
         2188,
         {{1288, kDead, 572}, {1588, kDead, 272}},
         2188,
         {1588}},
        {"a new block in the front of a dead one, the rest dead",
         {Stretch(1088, 200, Kind::kLive), Stretch(1288, 600, Kind::kNew), Stretch(1888, 400, Kind::kRest),
          Stretch(2288, 200, Kind::kLive)},
         2488,
         {{1288, 7, 472}, {1888, kDead, 272}},
         2488},
        {"the rest and a killed block behind it",
         {Stretch(1088, 600, Kind::kNew), Stretch(1688, 400, Kind::kRest), Stretch(2088, 300, Kind::kKilled),
          Stretch(2388, 200, Kind::kLive)},
         2588,
         {{1088, 7, 472}, {1688, kDead, 572}, {2088, kDead, 172}},
         2588,
         {2088}},
        {"dead stretches at the end are cut off",
         {Stretch(1088, 200, Kind::kLive), Stretch(1288, 300, Kind::kKilled), Stretch(1588, 300, Kind::kDead)},
         1888,
         {},
         1288},
        {"nothing live is left", {Stretch(1088, 200, Kind::kKilled), Stretch(1288, 200, Kind::kRest)}, 1488, {}, 1088},
        {"no stretches", {}, 1088, {}, 1088},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VSaveRecord record;
        PlanStretches(c.stretches, c.end, record);
        EXPECT_EQ(WrittenHeaders(record), c.written);
        EXPECT_EQ(record.finalSize, c.finalSize);
        // Every dead header is one a reader steps over whole: one-byte
        // records that fill its stored size. Only a run's own header carries
        // the signature: a reader that searches for it finds nothing inside.
        for (const auto& [offset, header] : record.headers) {
            if (LoadU32(header.data() + kBlockTypeField) != kDead) continue;
            EXPECT_EQ(LoadU32(header.data() + kRecordCountField), LoadU32(header.data() + kStoredSizeField)) << offset;
            EXPECT_EQ(LoadU32(header.data() + kRecordSizeField), 1u) << offset;
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(header.data() + kSignatureField)),
                      c.hidden.count(offset) ? "" : "DATABLK")
                << offset;
        }
    }
}

// A record and its note read back as written; any damage, or a write that
// would land outside the file the record leaves, makes it no record.
TEST(SaveRecord, ReadsBackAndRefusesWhatDoesNotHold) {
    VSaveRecord record;
    record.finalSize = 50000;
    record.note[3] = 9;
    record.area[0] = 1;
    record.area[1019] = 2;
    record.headers[2000] = DeadBlockHeader(3000);
    record.headers[9000][kBlockTypeField] = 5;
    const std::vector<std::uint8_t> block = record.Encode();
    ASSERT_EQ(LoadU32(block.data() + kBlockTypeField), kSaveRecordType);
    const std::uint8_t* stored = block.data() + kBlockHeaderSize;
    const std::uint64_t length = block.size() - kBlockHeaderSize;
    ASSERT_EQ(LoadU32(block.data() + kStoredSizeField), length);

    const std::optional<VSaveRecord> read = VSaveRecord::Decode(stored, length, 60000);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->finalSize, record.finalSize);
    EXPECT_EQ(read->note, record.note);
    EXPECT_EQ(read->area, record.area);
    EXPECT_EQ(read->headers, record.headers);

    // The file the record lies in ends before the size it names.
    EXPECT_FALSE(VSaveRecord::Decode(stored, length, 40000));
    // Cut short, or one header too long.
    EXPECT_FALSE(VSaveRecord::Decode(stored, length - 1, 60000));
    std::vector<std::uint8_t> longer(stored, stored + length);
    longer.resize(longer.size() + 136);
    EXPECT_FALSE(VSaveRecord::Decode(longer.data(), longer.size(), 60000));
    struct Damage {
        const char* name;
        std::size_t at;
        std::uint8_t value;
    } damages[] = {
        {"the name", 0, 'X'},
        {"the count", 52, 3},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        std::vector<std::uint8_t> bytes(stored, stored + length);
        bytes[d.at] = d.value;
        EXPECT_FALSE(VSaveRecord::Decode(bytes.data(), bytes.size(), 60000));
    }
    // A header past the final size, or two that overlap.
    for (const std::uint64_t offset : {49900u, 9050u}) {
        SCOPED_TRACE(offset);
        VSaveRecord bad = record;
        bad.headers[offset] = DeadBlockHeader(200);
        const std::vector<std::uint8_t> badBlock = bad.Encode();
        EXPECT_FALSE(VSaveRecord::Decode(badBlock.data() + kBlockHeaderSize, badBlock.size() - kBlockHeaderSize,
                                         60000));
    }
}

TEST(SaveRecord, TheNoteTellsItsKind) {
    std::uint64_t offset = 0;
    const VSaveNote recordNote = RecordNote(123456789);
    EXPECT_EQ(ReadSaveNote(recordNote.data(), offset), VSaveNoteKind::kRecord);
    EXPECT_EQ(offset, 123456789u);
    const VSaveNote copyNote = CopyNote();
    EXPECT_EQ(ReadSaveNote(copyNote.data(), offset), VSaveNoteKind::kCopy);
    const VSaveNote zeros{};
    EXPECT_EQ(ReadSaveNote(zeros.data(), offset), VSaveNoteKind::kNone);
    // Every byte changed alone makes it no note.
    for (std::size_t i = 0; i < recordNote.size(); ++i) {
        VSaveNote damaged = recordNote;
        damaged[i] ^= 0x40;
        EXPECT_EQ(ReadSaveNote(damaged.data(), offset), VSaveNoteKind::kNone) << i;
    }
}

TEST(PendingWrites, ReadsTakeThePatchesWhereverTheyMeetThem) {
    VPendingWrites pending;
    EXPECT_TRUE(pending.IsEmpty());
    const std::uint8_t a[4] = {'a', 'a', 'a', 'a'};
    const std::uint8_t b[3] = {'b', 'b', 'b'};
    pending.Put(10, a, sizeof a);
    pending.Put(20, b, sizeof b);
    struct Case {
        std::uint64_t offset, length;
        std::string read;
    } cases[] = {
        {0, 30, "..........aaaa......bbb......."},
        {12, 10, "aa......bb"},
        {11, 2, "aa"},
        {14, 6, "......"},
        {22, 5, "b...."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        std::string bytes(c.length, '.');
        pending.LayOver(c.offset, reinterpret_cast<std::uint8_t*>(bytes.data()), c.length);
        EXPECT_EQ(bytes, c.read);
    }
    EXPECT_EQ(pending.EndOf(100), 100u);
    pending.SetEnd(40);
    EXPECT_EQ(pending.EndOf(100), 40u);
    pending.Remove(10);
    std::string bytes(4, '.');
    pending.LayOver(10, reinterpret_cast<std::uint8_t*>(bytes.data()), 4);
    EXPECT_EQ(bytes, "....");
}

}  // namespace

namespace {

using testing_support::TempFolder;
using namespace z7test;

// The bytes of the file's blocks that are not dead.
std::uint64_t LiveBytes(VBaseDataFile& file) {
    std::uint64_t live = 0;
    for (std::size_t i = 0; i < file.GetBlockCount(); ++i) {
        const VBlockDescriptor& block = file.GetBlock(i);
        if (!IsDeadBlockType(block.GetBlockType())) live += kBlockHeaderSize + block.GetStoredSize();
    }
    return live;
}

bool HasDeadBlocks(VBaseDataFile& file) {
    for (std::size_t i = 0; i < file.GetBlockCount(); ++i)
        if (IsDeadBlockType(file.GetBlock(i).GetBlockType())) return true;
    return false;
}

// Saves in place (the file has a second name) replace one block again and
// again, its size changing: the dead space they leave is taken again, so the
// file stays within its live bytes and a few of the changing block's sizes.
// Every save reads back, the other blocks as they were. A save by a new file
// renamed into place leaves the dead space out.
TEST(SaveInPlace, DeadSpaceIsTakenAgainAndARenamedSaveLeavesItOut) {
    TempFolder folder;
    const std::string path = folder.File("ride.z7f");
    const std::string second = folder.File("second.z7f");
    WriteRideFile(path, {{100, std::string(3000, 'a')}, {200, std::string(9000, 'b')}, {300, std::string(500, 'c')}});
    ASSERT_EQ(::link(path.c_str(), second.c_str()), 0);
    std::uint64_t largest = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const std::string data(static_cast<std::size_t>(6000 + (round * 2654435761u) % 7000),
                               static_cast<char>('d' + round % 20));
        largest = std::max<std::uint64_t>(largest, kBlockHeaderSize + data.size());
        VBaseDataFile file;
        Z7_NO_THROW(file.Open(W(path), 2));
        Z7_NO_THROW(file.BeginReplace());
        ASSERT_TRUE(file.IsSavedInPlace());
        ASSERT_TRUE(SaveBlock(file, {200, data}));
        Z7_NO_THROW(file.CommitReplace());
        file.Close();
        VBaseDataFile read;
        ASSERT_TRUE(OpenForReading(read, path));
        EXPECT_EQ(LoadData(read, 200), data);
        EXPECT_EQ(LoadData(read, 100), std::string(3000, 'a'));
        EXPECT_EQ(LoadData(read, 300), std::string(500, 'c'));
        EXPECT_LE(read.GetFileSize(), kFileHeaderSize + LiveBytes(read) + 3 * largest);
    }
    // Only a user who sees every attribute of the file saves it by rename.
    if (::geteuid() != 0) return;
    std::filesystem::remove(second);
    VBaseDataFile file;
    Z7_NO_THROW(file.Open(W(path), 2));
    Z7_NO_THROW(file.BeginReplace());
    ASSERT_FALSE(file.IsSavedInPlace());
    ASSERT_TRUE(SaveBlock(file, {300, "renamed"}));
    Z7_NO_THROW(file.CommitReplace());
    file.Close();
    VBaseDataFile read;
    ASSERT_TRUE(OpenForReading(read, path));
    EXPECT_FALSE(HasDeadBlocks(read));
    EXPECT_EQ(read.GetFileSize(), kFileHeaderSize + LiveBytes(read));
    EXPECT_EQ(LoadData(read, 300), "renamed");
    EXPECT_EQ(LoadData(read, 100), std::string(3000, 'a'));
}

}  // namespace
