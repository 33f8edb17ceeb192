/*
 * Checks the way of a data block into a ride file and back, and the records that are read and
 * written inside a block. A block is made with Create, filled through a position that each write
 * advances, and saved; the tests then compare the file's raw bytes, or patch them at fixed header
 * offsets while the file is closed and load the block again. Refusals come back as false with a
 * text in GetStatus, so result, status and, where it matters, log lines are checked together. Each
 * test that needs a file works in its own temporary folder.
 */
#include <gtest/gtest.h>
#include <zstd.h>
#include <zstd_errors.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "baselib/text.h"
#include "baselib/version.h"
#include "common/test_support.h"
#include "z7flib/blockrecords.h"
#include "z7flib/checksum.h"
#include "z7flib/datablock.h"
#include "z7flib/datafile.h"
#include "z7support.h"

using testing_support::LogCapture;
using testing_support::ReadBytes;
using testing_support::TempFolder;
using testing_support::FromHex;
using testing_support::ToHex;
using testing_support::WriteBytes;
using namespace z7test;

namespace {

// The patches below count from here: stored size at +4, type at +8, flags at +12, checksum at +76,
// unpacked size at +84, and the data from +128. A file without blocks is exactly this long.
constexpr std::size_t kFirst = 1088;  // the first block header

// The block header the writer makes, times (bytes 40 to 71) left zero.
std::string Header(std::uint32_t stored, std::uint32_t type, std::uint32_t flags, std::uint32_t count,
                   std::uint32_t size, std::uint32_t element, std::uint32_t user, std::uint32_t crc,
                   std::uint32_t uncompressed, std::uint32_t extra, char method) {
    // The ten leading fields fill bytes 0 to 39, the times 40 to 71, the next five fields 72 to
    // 91, and the method is the single byte 92.
    std::string h = U32(128) + U32(stored) + U32(type) + U32(flags) + U32(count) + U32(size) + U32(0) +
                    U32(element) + U32(0) + U32(user) + std::string(32, '\0') + U32(0) + U32(crc) + U32(0) +
                    U32(uncompressed) + U32(extra) + std::string(1, method);
    // The version takes 17 bytes from offset 93, padded with zeros, so it must not be longer than
    // that. Ten zero bytes and the mark complete the 128; the explicit length 8 keeps the zero at
    // the end of the mark.
    const std::string version = GetFullVersionNarrow();
    h += version + std::string(17 - version.size(), '\0') + std::string(10, '\0') + std::string("DATABLK\0", 8);
    return h;
}

// Blanks the time bytes so that a written header can be compared with one from Header. It works on
// a copy, so the caller can still look at the times in its own.
std::string WithoutTimes(std::string header) {
    std::fill(header.begin() + 40, header.begin() + 72, '\0');
    return header;
}

// A file that takes one block of a type only, like the ride data set's file.
class OneOfEachFile : public VBaseDataFile {
public:
    // While set, each block is refused, also one that would replace another of its type.
    bool refuseAll = false;
    // The type is read from header bytes 8 to 11, lowest byte first. replaced is the index of the
    // block that will make room, or -1: with type 100 at index 0, a new 100 is accepted for
    // replaced 0 and refused for -1.
    bool AcceptsBlock(const std::uint8_t* header, std::int64_t replaced) const override {
        const std::int64_t existing = FindBlock(header[8] | header[9] << 8 | header[10] << 16 | header[11] << 24, 0);
        return !refuseAll && (existing < 0 || existing == replaced);
    }
    // Nothing makes room in a plain add, hence -1. A save into this file therefore succeeds only
    // if the old block of the type is deleted before the new one is added.
    bool AddBlock(const std::uint8_t* header, const std::uint8_t* bytes) override {
        return AcceptsBlock(header, -1) && VBaseDataFile::AddBlock(header, bytes);
    }
};

TEST(DataBlock, AStoredBlockIsTheSpecifiedHeaderAndLoadsBack) {
    TempFolder folder;
    const std::string path = folder.File("ride.z7f");
    VBaseDataFile file;
    Z7_NO_THROW(file.Open(W(path), 3));
    VDataBlock block;
    // The arguments after the element type are the data size 3, one record of 3 bytes, the user
    // value 7 and the wish for an extra value.
    ASSERT_TRUE(block.Create(100, kStructuredElements, 3, 1, 3, 7, true, false));
    block.SetExtraValue(0x1234567890ull);  // the header keeps the low 32 bits
    const VTime first(2024, 5, 6, 7, 8, 9, 10);
    block.SetFirstTime(first);
    std::uint64_t position = 0;
    ASSERT_TRUE(block.PutBytes("abc", 3, position));
    ASSERT_TRUE(block.Save(file));
    EXPECT_EQ(block.GetStatus(), L"");
    file.Close();

    const std::string bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), kFirst + 128 + 3);
    const std::string header = bytes.substr(kFirst, 128);
    // The unpacked size stays 0 in a block that is not compressed. Flag 0x400 comes with the extra
    // value; the compressed block of the next test has 0x800 in its place.
    EXPECT_EQ(ToHex(WithoutTimes(header)),
              ToHex(Header(3, 100, 0x4E3, 1, 3, 0, 7, 0xCA6598D0, 0, 0x34567890, 0)));
    // Header takes the version from the program, so it would follow any change of it; this literal
    // does not and has to be updated along with the version.
    EXPECT_EQ(header.substr(93, 10), "3.77.29218");
    // The time is eight 16-bit numbers, low byte first: E8 07 is 0x07E8 = 2024, then month 5, a
    // zero, day 6, and 7, 8, 9 and 10 for hour, minute, second and millisecond.
    EXPECT_EQ(ToHex(header.substr(40, 16)), "E8 07 05 00 00 00 06 00 07 00 08 00 09 00 0A 00");
    EXPECT_EQ(bytes.substr(kFirst + 128), "abc");

    Z7_NO_THROW(file.Open(W(path), 1));
    // With and without a copy the block must read the same; only the ownership of the data
    // differs.
    for (bool copy : {false, true}) {
        VDataBlock loaded;
        ASSERT_TRUE(loaded.Load(file, 100, copy)) << WStringToUTF8(loaded.GetStatus());
        EXPECT_EQ(DataOf(loaded), "abc");
        EXPECT_EQ(loaded.OwnsData(), copy);
        EXPECT_TRUE(loaded.IsLoaded());
        EXPECT_EQ(loaded.GetStatus(), L"");
        EXPECT_EQ(loaded.GetBlockType(), 100u);
        EXPECT_EQ(loaded.GetUserValue(), 7u);
        EXPECT_EQ(loaded.GetRecordCount(), 1u);
        EXPECT_EQ(loaded.GetRecordSize(), 3u);
        EXPECT_EQ(loaded.GetElementType(), kStructuredElements);
        EXPECT_TRUE(loaded.HasExtraValue());
        EXPECT_EQ(loaded.GetExtraValue(), 0x34567890u);
        EXPECT_FALSE(loaded.IsCompressed());
        EXPECT_EQ(loaded.GetWriterVersion(), L"3.77.29218");
        EXPECT_EQ(loaded.GetFirstTime().DateTimeString(3), first.DateTimeString(3));
    }
}

TEST(DataBlock, ACompressedBlockKeepsItsSizeAndMethod) {
    TempFolder folder;
    const std::string path = folder.File("ride.z7f");
    const std::string data = "abc";
    WriteRideFile(path, {{101, data, true}});
    const std::string bytes = ReadBytes(path);
    const std::string header = bytes.substr(kFirst, 128);
    const std::string frame = bytes.substr(kFirst + 128);
    // The frame has to record its unpacked size, because a frame without it is refused on loading,
    // as the damage cases show.
    EXPECT_EQ(ZSTD_getFrameContentSize(frame.data(), frame.size()), 3u);
    EXPECT_EQ(ToHex(WithoutTimes(header)),
              ToHex(Header(frame.size(), 101, 0x8E3, 1, 3, 0, 0, 0xCA6598D0, 3, 0, 1)));
    VBaseDataFile file;
    Z7_NO_THROW(file.Open(W(path), 1));
    VDataBlock block;
    // No copy is asked for, yet the block owns its data: the file holds only the frame, so the
    // unpacked bytes need memory of their own. The header's checksum is the same as for a plain
    // "abc", so it covers the unpacked data and not the frame.
    ASSERT_TRUE(block.Load(file, 101, false));
    EXPECT_EQ(DataOf(block), data);
    EXPECT_TRUE(block.OwnsData());
    EXPECT_TRUE(block.IsCompressed());
    EXPECT_EQ(block.GetCompressionMethod(), 1);
    EXPECT_EQ(block.GetStoredSize(), frame.size());
    EXPECT_EQ(block.GetDataSize(), 3u);
}

// A zstd frame of "abc" that does not record its size.
std::string FrameWithoutSize() {
    // Ending the frame in one call would let zstd record the size by itself, so the flag has to be
    // switched off first. A result of 0 means that the whole frame was flushed into the 64 bytes,
    // and out.pos is then its real length.
    ZSTD_CCtx* context = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(context, ZSTD_c_contentSizeFlag, 0);
    std::string frame(64, '\0');
    ZSTD_outBuffer out{frame.data(), frame.size(), 0};
    ZSTD_inBuffer in{"abc", 3, 0};
    const std::size_t left = ZSTD_compressStream2(context, &out, &in, ZSTD_e_end);
    ZSTD_freeCCtx(context);
    EXPECT_EQ(left, 0u);
    frame.resize(out.pos);
    return frame;
}

// The bytes before the first block of a zstd frame: magic, descriptor,
// window, dictionary id and content size.
std::size_t FrameHeaderSize(const std::string& frame) {
    // Byte 4, after the magic, tells which fields follow: the top two bits give the width of the
    // content size, bit 5 a single segment without a window byte, and the low two bits the width
    // of the dictionary id. For descriptor 0xE0 the sum is 4 + 1 + 0 + 0 + 8 = 13.
    const auto descriptor = static_cast<unsigned char>(frame.at(4));
    const int sizeFlag = descriptor >> 6;
    const bool singleSegment = (descriptor >> 5) & 1;
    const std::size_t dictionary[] = {0, 1, 2, 4};
    const std::size_t contentSize[] = {singleSegment ? 1u : 0u, 2, 4, 8};
    return 4 + 1 + (singleSegment ? 0 : 1) + dictionary[descriptor & 3] + contentSize[sizeFlag];
}

// Damaged copies of a file of ours: each gives its result, status and log
// lines, levels included.
TEST(DataBlock, DamagedBlocksGiveTheirStatusAndLogLines) {
    TempFolder folder;
    const std::string path = folder.File("ride.z7f");
    WriteRideFile(path, {{100, "abcdef"}});
    const std::string plain = ReadBytes(path);
    WriteRideFile(path, {{100, "abc", true}});
    const std::string packed = ReadBytes(path);
    // The first zstd block header starts this far into the frame; the broken frame cases set bits
    // there, behind intact frame fields.
    const std::size_t frameHeader = FrameHeaderSize(packed.substr(kFirst + 128));
    const std::wstring kChecksumLine = L"Контрольная сумма блока не совпадает с записанной в заголовке [100]";
    const std::wstring kNotLoaded = L"Загрузка не производилась";
    const std::wstring kZstd = L"Ошибка распаковки ZSTD";
    // damage edits a copy of base before the file is opened. errors and warnings are the complete
    // log lines of levels 1 and 2, so an extra line fails the case as well as a missing one.
    struct Case {
        const char* name;
        std::string base;
        std::function<void(std::string&)> damage;
        bool loads;
        std::wstring status;
        std::vector<std::wstring> errors, warnings;
    };
    // The text comes from zstd itself, so the test does not depend on the library's wording.
    const std::wstring corrupted = L"Ошибка распаковки: " + 
        StringToWString(ZSTD_getErrorString(ZSTD_error_corruption_detected));
    const Case cases[] = {
        {"intact", plain, [](std::string&) {}, true, L"", {}, {}},
        {"flipped data byte", plain, [](std::string& b) { b[kFirst + 130] ^= 0x20; }, false, kNotLoaded,
         {kChecksumLine}, {}},
        {"checksum 0 skips the test", plain,
         [](std::string& b) {
             // This turns the third data byte 'c' into 'C', the same damage that the case before
             // refuses, so the load succeeds only through the zeroed checksum field.
             b[kFirst + 130] ^= 0x20;
             PutU32(b, kFirst + 76, 0);
         },
         true, L"", {}, {}},
        {"type 301", plain, [](std::string& b) { PutU32(b, kFirst + 8, 301); }, true, L"", {},
         {L"Неизвестный тип параметра [301]"}},
        {"frame without content size", packed,
         [](std::string& b) {
             // The new frame differs in length from the old one, so the stored size in the header
             // has to follow it; otherwise the case would test a wrong length instead of an
             // unknown one.
             const std::string frame = FrameWithoutSize();
             b = b.substr(0, kFirst + 128) + frame;
             PutU32(b, kFirst + 4, frame.size());
         },
         false, kNotLoaded, {}, {L"Неизвестна длина блока данных"}},
        {"broken frame", packed, [&](std::string& b) { b[kFirst + 128 + frameHeader] |= 0x06; }, false, kZstd,
         {corrupted}, {}},
        {"broken frame without checksum", packed,
         [&](std::string& b) {
             // Bits 1 and 2 of a zstd block header are its type, and both set make the reserved
             // type 3, which the decoder reports as corruption. Clearing the checksum changes
             // nothing, so the refusal comes from the unpacking.
             b[kFirst + 128 + frameHeader] |= 0x06;
             PutU32(b, kFirst + 76, 0);
         },
         false, kZstd, {corrupted}, {}},
        // The frame's own size counts.
        {"frame size unlike the header's", packed, [](std::string& b) { PutU32(b, kFirst + 84, 4); }, true, L"", {},
         {}},
        {"not a frame", packed, [](std::string& b) { b[kFirst + 128] ^= 1; }, false, kZstd, {}, {}},
        {"frame size beyond 32 bits", packed,
         [](std::string& b) {
             // A frame header with an eight-byte content size of 2^32 + 3.
             const std::string frame("\x28\xB5\x2F\xFD\xE0\x03\0\0\0\x01\0\0\0\x01\0\0", 16);
             // The frame's size 4294967299 has 3 as its low 32 bits, just what the block header
             // announces, so a comparison cut to 32 bits would miss the difference.
             b = b.substr(0, kFirst + 128) + frame;
             PutU32(b, kFirst + 4, frame.size());
         },
         false, kZstd, {L"Размер разархивированного блока [4294967299] не совпадает с ожидаемым [3]"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = c.base;
        c.damage(bytes);
        WriteBytes(path, bytes);
        VBaseDataFile file;
        Z7_NO_THROW(file.Open(W(path), 1));
        // The patched block no longer answers to type 100, so the load has to ask for the new
        // type. The std::string makes this a comparison of texts rather than of pointers.
        const std::uint32_t type = c.name == std::string("type 301") ? 301 : 100;
        // Capturing starts after the file is open, so only the lines of the load are compared.
        LogCapture log;
        VDataBlock block;
        bool loaded = false;
        // Damage inside a block is told by the result and the status; an exception fails the case.
        Z7_NO_THROW(loaded = block.Load(file, type, false));
        EXPECT_EQ(loaded, c.loads);
        EXPECT_EQ(block.IsLoaded(), c.loads);
        EXPECT_EQ(block.GetStatus(), c.status);
        EXPECT_EQ(log.Lines(1), c.errors);
        EXPECT_EQ(log.Lines(2), c.warnings);
        // A failed load must not leave a pointer to partly checked or partly unpacked data.
        if (!c.loads) {
            EXPECT_EQ(block.GetData(), nullptr);
        }
    }
}

// A compressed block unpacks to the size its frame records, whatever the
// header's uncompressed size says; the checksum still decides.
TEST(DataBlock, TheFrameGivesTheUnpackedSize) {
    TempFolder folder;
    const std::string path = folder.File("ride.z7f");
    WriteRideFile(path, {{100, "abc", true}});
    const std::string packed = ReadBytes(path);
    // Only 3 is true. The others are absent, too small, slightly too large and far too large, and
    // each must still give three bytes.
    for (const std::uint32_t announced : {0u, 1u, 3u, 4u, 1000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(announced);
        std::string bytes = packed;
        PutU32(bytes, kFirst + 84, announced);
        WriteBytes(path, bytes);
        VBaseDataFile file;
        Z7_NO_THROW(file.Open(W(path), 1));
        VDataBlock block;
        ASSERT_TRUE(block.Load(file, 100, false));
        EXPECT_EQ(block.GetDataSize(), 3u);
        EXPECT_EQ(DataOf(block), "abc");
    }
}

// Loading into given memory: an uncompressed block is read there piece by
// piece and borrows it; a compressed one, or one whose memory is refused,
// loads as without a copy; memory that moves between pieces fails the load.
TEST(DataBlock, LoadIntoGivenMemory) {
    TempFolder folder;
    const std::string path = folder.File("ride.z7f");
    std::string big(600000, '\0');
    // The pattern repeats every 251 bytes, and 262144 % 251 is 100, so a piece stored at another
    // piece's place would show in the comparison.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31 % 251);
    WriteRideFile(path, {{100, big}, {101, big, true}});
    VBaseDataFile file;
    ASSERT_TRUE(OpenForReading(file, path));
    std::string memory(big.size(), '\0'), elsewhere(big.size(), '\0');
    struct Case {
        const char* name;
        std::uint32_t type;
        // Receives the length needed so far, not the length of the next piece, and returns the
        // start of the whole memory. A null pointer refuses it.
        std::function<std::uint8_t*(std::uint64_t)> place;
        bool loads, borrowsMemory, ownsData;
        std::vector<std::uint64_t> asked;
    };
    auto at = [](std::string& s) { return reinterpret_cast<std::uint8_t*>(s.data()); };
    // 600000 bytes come in pieces of 262144, so the lengths asked for are 262144, 524288 and
    // 600000. A compressed block never asks. A refusal ends the asking after the first length, and
    // the block then borrows from the file instead. In the last case the second question gets
    // another address, where the first piece is not, and the load fails.
    const Case cases[] = {
        {"given memory", 100, [&](std::uint64_t) { return at(memory); }, true, true, false, {262144, 524288, 600000}},
        {"compressed", 101, [&](std::uint64_t) { return at(memory); }, true, false, true, {}},
        {"refused", 100, [](std::uint64_t) -> std::uint8_t* { return nullptr; }, true, false, false, {262144}},
        {"moved", 100, [&](std::uint64_t length) { return at(length > 262144 ? elsewhere : memory); }, false, false,
         false, {262144, 524288}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the bytes left by the first case would pass for a load into memory in the
        // later ones.
        std::fill(memory.begin(), memory.end(), '\0');
        std::vector<std::uint64_t> asked;
        VDataBlock block;
        bool loaded = false;
        Z7_NO_THROW(loaded = block.LoadInto(file, c.type, [&](const VDataBlock& b, std::uint64_t length) {
            // The header is read before the first question, so the callback can already rely on
            // the full data size.
            EXPECT_EQ(b.GetDataSize(), big.size());
            asked.push_back(length);
            return c.place(length);
        }));
        EXPECT_EQ(asked, c.asked);
        ASSERT_EQ(loaded, c.loads);
        if (!c.loads) {
            EXPECT_EQ(block.GetStatus(), L"Блок данных в файле недоступен");
            continue;
        }
        EXPECT_EQ(DataOf(block), big);
        // A block that borrows the given memory does not own it, so that memory must outlive the
        // block's use of it.
        EXPECT_EQ(block.OwnsData(), c.ownsData);
        EXPECT_EQ(block.GetData() == at(memory), c.borrowsMemory);
        EXPECT_EQ(memory == big, c.borrowsMemory);
    }
}

TEST(DataBlock, HeadersWithoutRecordFlagsHoldOneRecord) {
    TempFolder folder;
    const std::string path = folder.File("ride.z7f");
    VBaseDataFile file;
    Z7_NO_THROW(file.Open(W(path), 3));
    VDataBlock block;
    // Two records of 4 bytes are saved, and their count and size stay in the header when the flags
    // are cleared below. The load has to ignore both and report one record over all 8 bytes.
    ASSERT_TRUE(block.Create(120, 0, 8, 2, 4, 5, false, false));
    std::uint64_t position = 0;
    ASSERT_TRUE(block.PutBytes("12345678", 8, position));
    ASSERT_TRUE(block.Save(file));
    file.Close();
    std::string bytes = ReadBytes(path);
    EXPECT_EQ(GetU32(bytes, kFirst + 12), 0xEBu);  // both record flags and the element type
    EXPECT_EQ(GetU32(bytes, kFirst + 28), 0u);
    // The user value 5 survives because its flag stays set. The element type loses its flag and
    // falls back to structured elements, although the field holds 0.
    PutU32(bytes, kFirst + 12, 0x20);  // only the user value: no times, no records
    // GetExtraValue returns the field even so; only HasExtraValue tells whether it counts.
    PutU32(bytes, kFirst + 88, 99);    // an extra value without its flag
    // 27 bytes fill the 17 of the version and the 10 behind it up to the mark at 120, so no zero
    // ends the text and the reader has to stop at 17 by itself.
    std::memset(&bytes[kFirst + 93], 'x', 27);  // a version that fills its field
    WriteBytes(path, bytes);
    Z7_NO_THROW(file.Open(W(path), 1));
    VDataBlock loaded;
    ASSERT_TRUE(loaded.Load(file, 120, true));
    EXPECT_EQ(loaded.GetRecordCount(), 1u);
    EXPECT_EQ(loaded.GetRecordSize(), 8u);
    EXPECT_EQ(loaded.GetElementType(), kStructuredElements);
    EXPECT_EQ(loaded.GetUserValue(), 5u);
    EXPECT_FALSE(loaded.HasExtraValue());
    EXPECT_EQ(loaded.GetExtraValue(), 99u);
    EXPECT_EQ(loaded.GetWriterVersion(), std::wstring(17, L'x'));
}

TEST(DataBlock, AbsoluteCoordinatesOfAnotherFormAreLoggedAndWritten) {
    TempFolder folder;
    VBaseDataFile file;
    Z7_NO_THROW(file.Open(W(folder.File("ride.z7f")), 3));
    VDataBlock block;
    // Element type 0 with 4 bytes is the form that gets logged, while type 1 with 8 bytes below
    // passes silently. Both saves succeed, so the log line is a notice and not a refusal.
    ASSERT_TRUE(block.Create(kAbsCoordBlockType, 0, 8, 2, 4, 0, false, false));
    LogCapture log;
    EXPECT_TRUE(block.Save(file));
    EXPECT_EQ(log.Lines(1),
              std::vector<std::wstring>{L"Попытка записать абсолютную координату с записью типа 0 (sizeof=4)"});
    ASSERT_TRUE(block.Create(kAbsCoordBlockType, 1, 8, 1, 8, 0, false, false));
    LogCapture quiet;
    EXPECT_TRUE(block.Save(file));
    EXPECT_EQ(quiet.Lines(), std::vector<std::wstring>{});
}

TEST(DataBlock, SavingReplacesTheFirstBlockOfItsTypeAtTheEnd) {
    TempFolder folder;
    const std::string path = folder.File("ride.z7f");
    VBaseDataFile file;
    Z7_NO_THROW(file.Open(W(path), 3));
    ASSERT_TRUE(SaveBlock(file, {100, "one"}));
    ASSERT_TRUE(SaveBlock(file, {200, "two"}));
    // Added without replacing, so the file now holds two blocks of type 100: "one", "two",
    // "three".
    AddStraight(file, {100, "three"});
    // Data that the file lends is saved into the same file.
    VDataBlock borrowed;
    // The block points at data lent by the file whose first block the save is about to delete, and
    // "one" must still be what gets written.
    ASSERT_TRUE(borrowed.Load(file, 100, false));
    ASSERT_FALSE(borrowed.OwnsData());
    ASSERT_TRUE(borrowed.Save(file));
    ASSERT_EQ(file.GetBlockCount(), 3u);
    // The order is now "two", "three", "one": the first 100 went from index 0, the others moved
    // down and the saved block was appended. A load by type therefore finds "three", and "one" has
    // to be fetched by its index.
    EXPECT_EQ(file.FindBlock(200, 0), 0);
    EXPECT_EQ(file.FindBlock(100, 0), 1);
    EXPECT_EQ(file.FindBlock(100, 1), 2);
    VDataBlock last;
    ASSERT_TRUE(last.Load(file, 100, true));
    EXPECT_EQ(DataOf(last), "three");
    const VBlockDescriptor* d = file.LoadBlock(2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(d->data), 3), "one");
}

TEST(DataBlock, NothingToWriteAddsNothing) {
    TempFolder folder;
    const std::string path = folder.File("ride.z7f");
    VBaseDataFile file;
    Z7_NO_THROW(file.Open(W(path), 3));
    VDataBlock block;
    // Data of size 0 makes no block. The refused Create leaves the type unset, so the save that
    // follows has nothing to write and the file keeps its size.
    EXPECT_FALSE(block.Create(100, kStructuredElements, 0, 0, 0, 0, false, false));
    EXPECT_EQ(block.GetStatus(), L"Некорректный набор параметров для выполнения операции");
    EXPECT_EQ(block.GetBlockType(), kNoBlockType);
    EXPECT_FALSE(block.Save(file));
    EXPECT_EQ(block.GetStatus(), L"Не удалось записать блок в файл");
    EXPECT_EQ(file.GetFileSize(), kFirst);
    // A block that is too large for the header's fields.
    ASSERT_TRUE(block.Create(100, kStructuredElements, 4, 0x100000000ull, 4, 0, false, false));
    EXPECT_FALSE(block.Save(file));
    EXPECT_EQ(file.GetFileSize(), kFirst);
    // Closed files hold nothing.
    VDataBlock loaded;
    file.Close();
    // A closed file and an open one without the type give different texts, so a caller can tell
    // them apart.
    EXPECT_FALSE(loaded.Load(file, 100, false));
    EXPECT_EQ(loaded.GetStatus(), L"Файл данных не загружен");
    Z7_NO_THROW(file.Open(W(path), 1));
    EXPECT_FALSE(loaded.Load(file, 100, false));
    EXPECT_EQ(loaded.GetStatus(), L"Отсутствует блок данных в файле");
}

// Everything that can refuse the new block is asked before the old block
// goes: a refused save leaves the file as it was.
TEST(DataBlock, ARefusedSaveKeepsTheOldBlock) {
    TempFolder folder;
    const std::string path = folder.File("ride.z7f");
    WriteRideFile(path, {{100, "old"}, {200, "other"}});
    const std::string before = ReadBytes(path);
    {
        // The scope closes the file before its bytes are compared with the earlier ones.
        OneOfEachFile file;
        file.refuseAll = true;
        Z7_NO_THROW(file.Open(W(path), 2));
        VDataBlock block;
        MakeBlock(block, {100, "new"});
        EXPECT_FALSE(block.Save(file));
        EXPECT_EQ(block.GetStatus(), L"Не удалось записать блок в файл");
    }
    EXPECT_EQ(ReadBytes(path), before);
    {
        auto platform = std::make_shared<FaultyPlatform>();
        platform->SetFreeSpace(100);
        VBaseDataFile file(platform);
        Z7_NO_THROW(file.Open(W(path), 2));
        // 400 bytes and a header exceed the 100 free, even counting the small block that would go,
        // and the old data must still load afterwards.
        EXPECT_FALSE(SaveBlock(file, {100, std::string(400, 'n')}));
        EXPECT_EQ(LoadData(file, 100), "old");
        // A block no larger than the one it replaces needs no room.
        EXPECT_TRUE(SaveBlock(file, {100, "new"}));
        EXPECT_EQ(LoadData(file, 100), "new");
    }
    // A file that accepts the block and then refuses to add it has lost the
    // old one; the save says so.
    class Fickle : public VBaseDataFile {
    public:
        // Acceptance is inherited and only the adding fails, which happens after the old block is
        // deleted; hence the -1 below.
        bool AddBlock(const std::uint8_t*, const std::uint8_t*) override { return false; }
    };
    WriteBytes(path, before);
    {
        Fickle file;
        Z7_NO_THROW(file.Open(W(path), 2));
        VDataBlock block;
        MakeBlock(block, {100, "new"});
        EXPECT_FALSE(block.Save(file));
        EXPECT_EQ(block.GetStatus(), L"Не удалось записать блок в файл");
        EXPECT_EQ(file.FindBlock(100, 0), -1);
    }
    // The kind of file that holds one block of a type replaces it.
    WriteBytes(path, before);
    OneOfEachFile file;
    Z7_NO_THROW(file.Open(W(path), 2));
    EXPECT_TRUE(SaveBlock(file, {100, "new"}));
    EXPECT_EQ(LoadData(file, 100), "new");
    EXPECT_EQ(file.GetBlockCount(), 2u);
}

TEST(BlockRecords, ReadsStayInsideTheData) {
    VDataBlock block;
    ASSERT_TRUE(block.Create(100, kStructuredElements, 64, 1, 64, 0, false, false));
    std::uint64_t position = 0;
    // Strings: an empty one is 8 bytes; UTF-16 pairs are one character.
    ASSERT_TRUE(WriteStringRecord(L"", block, position));
    EXPECT_EQ(position, 8u);
    ASSERT_TRUE(WriteU32(kMarkerStringUTF16, block, position));
    ASSERT_TRUE(WriteU32(3, block, position));
    const std::uint8_t utf16[] = {0x1F, 0x04, 0x3D, 0xD8, 0x00, 0xDE};
    ASSERT_TRUE(block.PutBytes(utf16, sizeof utf16, position));
    // The first record takes 8 bytes and the second 8 + 6, so the third starts at 22 and the
    // refused read of it ends at 26.
    const std::uint64_t third = position;
    ASSERT_TRUE(WriteU32(kMarkerStringUTF8, block, position));
    ASSERT_TRUE(WriteU32(1000, block, position));  // runs past the end
    position = 0;
    std::wstring text = L"old";
    ASSERT_TRUE(ReadStringRecord(text, block, position));
    EXPECT_EQ(text, L"");
    ASSERT_TRUE(ReadStringRecord(text, block, position));
    // The second count is 3 units, but the last two form a surrogate pair, so the text has two
    // characters.
    EXPECT_EQ(text, L"\u041F\U0001F600");
    EXPECT_EQ(position, third);
    EXPECT_FALSE(ReadStringRecord(text, block, position));
    EXPECT_EQ(position, third + 4);  // after the marker
    // A wrong marker is read and refused.
    position = 0;
    VTime time;
    // Offset 0 holds the marker of a string. The reader has consumed its 4 bytes by the time it
    // refuses, so a caller that wants to try another type must set the position back.
    EXPECT_FALSE(ReadTimeRecord(time, block, position));
    EXPECT_EQ(position, 4u);
    // Byte ranges outside the data copy nothing.
    char bytes[8];
    position = 60;
    // 60 + 8 and 60 + 5 pass the end at 64, and so does 61 + 4 below. Unlike the record readers,
    // these leave the position where it was.
    EXPECT_FALSE(block.GetBytes(bytes, 8, position));
    EXPECT_EQ(position, 60u);
    EXPECT_FALSE(block.PutBytes(bytes, 5, position));
    position = 61;
    std::uint32_t value = 0;
    EXPECT_FALSE(ReadU32(value, block, position));
    // Writers refuse what does not fit.
    position = 60;
    // The marker alone would fit in the last 4 bytes, but the record needs 9, so the size is
    // checked as a whole and no half record is written.
    EXPECT_FALSE(WriteStringRecord(L"a", block, position));
    EXPECT_FALSE(WriteTimeRecord(time, block, position));
    EXPECT_EQ(position, 60u);
    // Eight bytes of marker and length, then the UTF-8 bytes: 2 for the first character and 4 for
    // the second.
    EXPECT_EQ(StringRecordSize(L"\u041F\U0001F600"), 8u + 6u);
    EXPECT_EQ(TimeRecordSize(), 20u);
    EXPECT_EQ(BytesRecordSize({1, 2, 3}), 11u);
}

// Every stored text reads as its bytes decode, whether the reader takes it
// in line (short ASCII and Cyrillic) or the long way; a record cut short
// fails after its marker either way.
TEST(BlockRecords, StringRecordsReadAsTheirBytesDecode) {
    const std::string ascii64(64, 'a');
    const std::string texts[] = {"",
                                 "1/11",
                                 FromHex("D0 A0 36 35"),                 // Р65
                                 FromHex("61 E2 82 AC"),                 // a€
                                 FromHex("F0 9F 98 80"),                 // beyond the 16-bit plane
                                 FromHex("61 FF 62"),                    // not UTF-8
                                 FromHex("C0 80"),                       // overlong
                                 FromHex("61 D0"),                       // a sequence cut by the end
                                 FromHex("00 D1 8F 00"),                 // zero bytes kept
                                 ascii64,
                                 ascii64 + "b",
                                 std::string(62, 'a') + FromHex("D1 8F"),  // 64 bytes
                                 std::string(63, 'a') + FromHex("D1 8F")};
    for (const std::string& bytes : texts) {
        SCOPED_TRACE(ToHex(bytes));
        for (const bool utf16 : {false, true}) {
            // The UTF-16 form carries the units of the decoded text.
            const std::wstring decoded = UTF8ToWString(bytes);
            // Undecodable bytes are already replaced or dropped in decoded, so both stored forms
            // are expected to give the same text.
            const std::u16string units = WStringToUTF16(decoded);
            VDataBlock block;
            // Marker, length, text and 4 guard bytes: "1/11" takes 8 + 4 + 4 = 16 as UTF-8 and 8 +
            // 8 + 4 = 20 as UTF-16.
            const std::uint64_t size = 8 + (utf16 ? 2 * units.size() : bytes.size()) + 4;
            ASSERT_TRUE(block.Create(100, kStructuredElements, size, 1, 0, 0, false, false));
            std::uint64_t position = 0;
            ASSERT_TRUE(WriteU32(utf16 ? kMarkerStringUTF16 : kMarkerStringUTF8, block, position));
            // The stored length counts bytes in the UTF-8 form but 16-bit units in the UTF-16
            // form.
            ASSERT_TRUE(WriteU32(static_cast<std::uint32_t>(utf16 ? units.size() : bytes.size()), block, position));
            std::string stored = bytes;
            if (utf16) {
                stored.clear();
                for (char16_t unit : units) stored += {char(unit & 0xFF), char(unit >> 8)};
            }
            ASSERT_TRUE(block.PutBytes(stored.data(), stored.size(), position));
            // Continuation bytes follow, which a reader that ran past the text
            // would take.
            ASSERT_TRUE(WriteU32(0xBFBFBFBF, block, position));
            // The target starts empty and then with 200 characters, more than any text here, so
            // leftovers of the old content would show.
            for (const std::wstring& held : {std::wstring(), std::wstring(200, L'z')}) {
                std::wstring text = held;
                position = 0;
                ASSERT_TRUE(ReadStringRecord(text, block, position));
                EXPECT_EQ(text, decoded);
                EXPECT_EQ(position, size - 4);
            }
            // The same record with its last text byte cut off.
            if (size == 12) continue;
            VDataBlock cut;
            // Five bytes fewer: the 4 guard bytes and the last byte of the text, which in the
            // UTF-16 form splits a unit. The failed read must leave the target as it was.
            ASSERT_TRUE(cut.Create(100, kStructuredElements, size - 5, 1, 0, 0, false, false));
            std::uint64_t at = 0;
            ASSERT_TRUE(cut.PutBytes(block.GetData(), size - 5, at));
            std::wstring text = L"kept";
            at = 0;
            EXPECT_FALSE(ReadStringRecord(text, cut, at));
            EXPECT_EQ(at, 4u);
            EXPECT_EQ(text, L"kept");
        }
    }
}

TEST(BlockRecords, ValuesRoundTrip) {
    VDataBlock block;
    const std::vector<std::uint8_t> image = {0, 1, 2, 255};
    const VTime time(2023, 12, 31, 23, 59, 58, 999);
    // The last three records are a 4-byte marker and 8 bytes of value each. The sum is 21 + 20 +
    // 12 + 36 = 89, and the position after the last write has to match it exactly.
    const std::uint64_t size = StringRecordSize(L"Путь 𝄞") + TimeRecordSize() + BytesRecordSize(image) + 3 * 12;
    ASSERT_TRUE(block.Create(100, kStructuredElements, size, 1, size, 0, false, false));
    std::uint64_t position = 0;
    ASSERT_TRUE(WriteStringRecord(L"Путь 𝄞", block, position));
    ASSERT_TRUE(WriteTimeRecord(time, block, position));
    ASSERT_TRUE(WriteBytesRecord(image, block, position));
    ASSERT_TRUE(WriteInt64Record(-5, block, position));
    ASSERT_TRUE(WriteDoubleRecord(2.5, block, position));
    ASSERT_TRUE(WriteWayCoordRecord(VWayCoord(12, 345.5f), block, position));
    EXPECT_EQ(position, size);
    position = 0;
    std::wstring text;
    VTime readTime;
    // Longer than the stored image, so a reader that only overwrote the first four bytes would be
    // noticed.
    std::vector<std::uint8_t> readImage = {9, 9, 9, 9, 9, 9};
    std::uint32_t marker = 0;
    std::int64_t i = 0;
    double d = 0;
    VWayCoord w;
    ASSERT_TRUE(ReadStringRecord(text, block, position));
    ASSERT_TRUE(ReadTimeRecord(readTime, block, position));
    ASSERT_TRUE(ReadBytesRecord(readImage, block, position));
    // These value readers expect the marker to be consumed already, so it is read and compared
    // first; && keeps that order and stops at a wrong one.
    ASSERT_TRUE(ReadU32(marker, block, position) && marker == kMarkerInt64 && ReadInt64Value(i, block, position));
    ASSERT_TRUE(ReadU32(marker, block, position) && marker == kMarkerDouble && ReadDoubleValue(d, block, position));
    ASSERT_TRUE(ReadU32(marker, block, position) && marker == kMarkerWayCoord &&
                ReadWayCoordValue(w, block, position));
    EXPECT_EQ(text, L"Путь 𝄞");
    EXPECT_EQ(readTime.DateTimeString(3), "2023-12-31 23:59:58.999");
    EXPECT_EQ(readImage, image);
    EXPECT_EQ(i, -5);
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(w.km, 12);
    EXPECT_EQ(w.m, 345.5f);
}

}  // namespace
