/*
 * Checks VMappedFile against real files in a temporary folder: opening and locking, views, plain
 * reads, and the moves behind InsertPart and DeletePart. Most tests write a file, open it, change
 * it through the class and compare the bytes on disk with a model string built beside it.
 * FaultyPlatform is passed to the constructor to count reads and mappings, to change the
 * granularity, to limit the free space or to make a chosen call fail. LogCapture collects the
 * lines that refused or failed operations write to the log.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "common/test_support.h"
#include "z7flib/mappedfile.h"
#include "z7support.h"

using testing_support::LogCapture;
using testing_support::ReadBytes;
using testing_support::TempFolder;
using testing_support::WriteBytes;
using z7test::FaultyPlatform;
using z7test::W;

namespace {

// Bytes run from 1 to 251 and are never zero, so a range that InsertPart cleared can't be mistaken
// for file data. The same seed gives the same bytes on every run.
std::string Pattern(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(n, '\0');
    for (char& c : bytes) c = static_cast<char>(random() % 251 + 1);
    return bytes;
}

// Writes bytes into the file through a view.
void Poke(VMappedFile& file, std::uint64_t offset, const std::string& bytes) {
    // MapRange takes the end offset, not a length, and At takes an offset in the file, not in the
    // view. The caller therefore never needs to know where the view really begins.
    VMappedView view = file.MapRange(offset, offset + bytes.size());
    ASSERT_TRUE(view);
    std::memcpy(view.At(offset), bytes.data(), bytes.size());
    ASSERT_TRUE(file.UnmapView(view));
}

// A nonzero offset goes to the largest multiple strictly below it, the same as rounding offset - 1
// down: 65536 gives 0, 65537 gives 65536. Only 0 stays where it is, having nothing below.
TEST(MappedFile, AlignOffsetMapsMultiplesFromOneGranuleLower) {
    VMappedFile file;
    EXPECT_EQ(file.GetGranularity(), 65536u);
    EXPECT_EQ(file.AlignOffset(0), 0u);
    EXPECT_EQ(file.AlignOffset(1), 0u);
    EXPECT_EQ(file.AlignOffset(65536), 0u);
    EXPECT_EQ(file.AlignOffset(65537), 65536u);
    EXPECT_EQ(file.AlignOffset(131072), 65536u);
    // The granule comes from the platform handed in, so 32 now falls to 16, and 33 to 32.
    VMappedFile tiny(std::make_shared<FaultyPlatform>(16));
    EXPECT_EQ(tiny.AlignOffset(32), 16u);
    EXPECT_EQ(tiny.AlignOffset(33), 32u);
}

TEST(MappedFile, ModesOpenAsSpecifiedAndLockLikeSharing) {
    TempFolder folder;
    const std::string path = folder.File("f.bin");
    VMappedFile file;
    EXPECT_FALSE(file.Open(W(path), 1));  // must exist
    EXPECT_EQ(file.GetLastError(), ENOENT);
    EXPECT_FALSE(file.Open(W(path), 2));
    EXPECT_FALSE(file.Open(W(path), 4));
    EXPECT_FALSE(file.IsOpen());

    WriteBytes(path, "0123456789");
    ASSERT_TRUE(file.Open(W(path), 1));
    EXPECT_EQ(file.GetSize(), 10u);
    VMappedFile reader;
    EXPECT_TRUE(reader.Open(W(path), 1));  // readers share
    VMappedFile writer;
    // Refused at once with EWOULDBLOCK because two readers still hold the file; both must close
    // before line-for-line the same call succeeds below.
    EXPECT_FALSE(writer.Open(W(path), 2));  // a writer waits for no reader
    EXPECT_EQ(writer.GetLastError(), EWOULDBLOCK);
    // Mode 3 empties the file, so the lock has to be won before the truncation. Cutting first and
    // asking afterwards would destroy the bytes the readers are using.
    EXPECT_FALSE(writer.Open(W(path), 3));
    EXPECT_EQ(ReadBytes(path), "0123456789");  // not truncated behind the readers
    EXPECT_TRUE(reader.Close());
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(file.GetSize(), 0u);

    ASSERT_TRUE(writer.Open(W(path), 2));
    EXPECT_FALSE(reader.Open(W(path), 1));  // the writer holds it alone
    ASSERT_TRUE(writer.Open(W(path), 3));   // reopening closes first
    EXPECT_EQ(writer.GetSize(), 0u);
    EXPECT_EQ(ReadBytes(path), "");
}

TEST(MappedFile, EmptyFileOpensButMapsNothingUntilItGrows) {
    TempFolder folder;
    const std::string path = folder.File("empty");
    WriteBytes(path, "");
    // Both the reading and the writing mode must treat zero bytes as a successful open with no
    // error left behind, although there is nothing a view could cover.
    for (int mode : {1, 2}) {
        VMappedFile file;
        ASSERT_TRUE(file.Open(W(path), mode)) << mode;
        EXPECT_EQ(file.GetLastError(), 0);
        EXPECT_FALSE(file.MapView(0, 0));
        EXPECT_FALSE(file.CreateMapping(0));
    }
    VMappedFile file;
    ASSERT_TRUE(file.Open(W(path), 2));
    // Position 0 is also the end here, so no tail exists to move and the file just becomes 100
    // zero bytes, which can be mapped.
    ASSERT_TRUE(file.InsertPart(0, 100));
    // A length of 0 asks for everything from the offset to the end of the file, hence the 100
    // bytes below.
    VMappedView view = file.MapView(0, 0);
    ASSERT_TRUE(view);
    EXPECT_EQ(view.length, 100u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(view.start), 100), std::string(100, '\0'));
    EXPECT_TRUE(file.UnmapView(view));
    EXPECT_FALSE(file.UnmapView(view));  // nothing left to release
    // Removing every byte leaves an empty file, which is no failure.
    EXPECT_TRUE(file.DeletePart(0, 100));
    EXPECT_EQ(file.GetSize(), 0u);
    EXPECT_EQ(ReadBytes(path), "");
}

// Touching mapped pages that lie wholly past the end of a file raises a signal instead of
// returning an error, so the bounds must be checked when the view is requested.
TEST(MappedFile, ViewsPastTheEndFailInsteadOfFaulting) {
    TempFolder folder;
    const std::string path = folder.File("f");
    WriteBytes(path, std::string(70000, 'x'));
    VMappedFile file;
    ASSERT_TRUE(file.Open(W(path), 1));
    EXPECT_FALSE(file.MapView(0, 70001));
    // The start is valid, but 65536 + 5000 = 70536 passes the end at 70000.
    EXPECT_FALSE(file.MapView(65536, 5000));
    EXPECT_FALSE(file.MapView(100, 10));  // not a multiple of the granularity
    VMappedView tail = file.MapView(65536, 0);
    ASSERT_TRUE(tail);
    EXPECT_EQ(tail.length, 70000u - 65536u);
    EXPECT_TRUE(file.UnmapView(tail));
    // Reading only: nothing can be moved.
    LogCapture log;
    EXPECT_FALSE(file.DeletePart(0, 10));
    EXPECT_FALSE(file.InsertPart(0, 10));
    EXPECT_EQ(ReadBytes(path), std::string(70000, 'x'));
}

// Reads copy bytes of the file without a view: only bytes inside the file,
// and those written through a view too.
TEST(MappedFile, ReadsStayInsideTheFile) {
    TempFolder folder;
    const std::string path = folder.File("f");
    const std::string bytes = Pattern(70000, 3);
    WriteBytes(path, bytes);
    VMappedFile file;
    ASSERT_TRUE(file.Open(W(path), 2));
    std::string got(6000, '\0');
    // The range crosses the granule boundary at 65536 and ends exactly on the last byte, so
    // neither may disturb a read.
    ASSERT_TRUE(file.Read(64000, got.data(), got.size()));
    EXPECT_EQ(got, bytes.substr(64000, 6000));
    std::string untouched(10, '#');
    // Five of the ten bytes exist, yet the read is refused whole: the '#' filling shows that no
    // part of it was copied.
    EXPECT_FALSE(file.Read(69995, untouched.data(), 10));
    EXPECT_EQ(file.GetLastError(), EINVAL);
    // Even an empty read needs an offset inside the file or at its end: 70001 fails, while 70000,
    // the size itself, succeeds below.
    EXPECT_FALSE(file.Read(70001, untouched.data(), 0));
    EXPECT_EQ(untouched, std::string(10, '#'));
    EXPECT_TRUE(file.Read(70000, untouched.data(), 0));

    Poke(file, 100, "written");
    std::string poked(7, '\0');
    ASSERT_TRUE(file.Read(100, poked.data(), poked.size()));
    EXPECT_EQ(poked, "written");
    file.Close();
    EXPECT_FALSE(file.Read(0, poked.data(), 1));
}

TEST(MappedFile, InsertPartMovesTheTailAndLeavesZeros) {
    TempFolder folder;
    const std::string path = folder.File("f");
    const std::string tail = Pattern(200000, 1);
    WriteBytes(path, "head" + tail);
    auto platform = std::make_shared<FaultyPlatform>();
    VMappedFile file(platform);
    ASSERT_TRUE(file.Open(W(path), 2));
    // Ten bytes before a long tail: a read a granule of the tail, no view.
    const int before = platform->ReadCount();
    // The tail holds 200000 bytes: three granules make 196608 and the remaining 3392 take a fourth
    // read. The gap is far smaller than a granule, so a move beginning at the front would
    // overwrite tail bytes not yet read, and the final comparison would show it.
    ASSERT_TRUE(file.InsertPart(4, 10));
    EXPECT_EQ(platform->ReadCount() - before, 4);
    EXPECT_EQ(platform->MapCount(), 0);
    EXPECT_EQ(file.GetSize(), 200014u);
    // At the end only the size grows; a length of 0 changes nothing.
    ASSERT_TRUE(file.InsertPart(200014, 6));
    ASSERT_TRUE(file.InsertPart(3, 0));
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(ReadBytes(path), "head" + std::string(10, '\0') + tail + std::string(6, '\0'));
}

TEST(MappedFile, DeletePartMovesTheTailAGranuleAtATime) {
    TempFolder folder;
    const std::string path = folder.File("f");
    const std::string bytes = Pattern(300000, 2);
    WriteBytes(path, bytes);
    auto platform = std::make_shared<FaultyPlatform>();
    VMappedFile file(platform);
    ASSERT_TRUE(file.Open(W(path), 2));
    // Three bytes out before a tail of about 300000: a read a granule, no
    // view.
    const int before = platform->ReadCount();
    // The arguments are the target and source offsets: bytes 10 to 12 go and everything from 13
    // moves down. That tail of 299987 bytes is four granules (262144) and a rest of 37843, so five
    // reads.
    ASSERT_TRUE(file.DeletePart(10, 13));
    EXPECT_EQ(platform->ReadCount() - before, 5);
    EXPECT_EQ(platform->MapCount(), 0);
    std::string model = bytes;
    model.erase(10, 3);
    // The last part: only the size changes.
    ASSERT_TRUE(file.DeletePart(model.size() - 100, model.size()));
    model.resize(model.size() - 100);
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(ReadBytes(path), model);
}

TEST(MappedFile, DeletePartRefusalsAreLogged) {
    TempFolder folder;
    const std::string path = folder.File("f");
    WriteBytes(path, "abcdef");
    VMappedFile file;
    LogCapture log;
    EXPECT_FALSE(file.DeletePart(0, 1));
    ASSERT_TRUE(file.Open(W(path), 2));
    // An empty range is an error here, unlike InsertPart, which accepts a length of 0. A source
    // equal to the file size would be allowed; 7 is one past the six bytes.
    EXPECT_FALSE(file.DeletePart(2, 2));
    EXPECT_FALSE(file.DeletePart(3, 2));
    EXPECT_FALSE(file.DeletePart(2, 7));
    EXPECT_EQ(log.Lines(1), (std::vector<std::wstring>{L"Delete block: file is not loaded",
                                                      L"Delete block: Target >= Source || Source > FileSize",
                                                      L"Delete block: Target >= Source || Source > FileSize",
                                                      L"Delete block: Target >= Source || Source > FileSize"}));
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(ReadBytes(path), "abcdef");
}

TEST(MappedFile, SizesBeyondTheLargestFileAreRefused) {
    TempFolder folder;
    const std::string path = folder.File("f");
    WriteBytes(path, "abc");
    VMappedFile file;
    ASSERT_TRUE(file.Open(W(path), 2));
    EXPECT_FALSE(file.SetFileSize(VMappedFile::kMaxFileSize + 1));
    EXPECT_EQ(file.GetLastError(), EFBIG);
    // The three bytes present plus kMaxFileSize - 2 make one byte too many. CanGrow below likewise
    // takes the bytes to add, not the final size.
    EXPECT_FALSE(file.InsertPart(1, VMappedFile::kMaxFileSize - 2));
    EXPECT_EQ(file.GetLastError(), EFBIG);
    EXPECT_FALSE(file.CanGrow(VMappedFile::kMaxFileSize - 2));
    EXPECT_TRUE(file.CanGrow(1000));
    EXPECT_EQ(file.GetSize(), 3u);
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(ReadBytes(path), "abc");
}

// Each failing read or write of a move ends it with its log line.
TEST(MappedFile, FailedReadsAndWritesEndMovesWithTheirLogLines) {
    // The platform's injected failures report EIO unless told otherwise, so its system text ends
    // the expected lines, except for the size failure, whose line carries no system text.
    const std::wstring kFailed = GetSystemErrorText(EIO);
    struct Case {
        const char* name;
        bool insert;
        std::uint64_t start, end;  // insert: position, length
        int failRead, failWrite, failSetEnd;
        std::wstring line;
    } cases[] = {
        {"insert source", true, 4, 70000, 1, 0, 0, L"Insert part: Map src error: " + kFailed},
        {"insert target", true, 4, 70000, 0, 1, 0, L"Insert part: Map target error: " + kFailed},
        {"insert near", true, 4, 10, 0, 1, 0, L"Insert part: Map target error: " + kFailed},
        // Three granules of the tail moved, then the inserted range cleared.
        {"insert clearing", true, 4, 70000, 0, 4, 0, L"Insert part: Map target error: " + kFailed},
        {"delete source", false, 0, 70000, 1, 0, 0, L"Delete block: Map src error " + kFailed},
        {"delete target", false, 0, 70000, 0, 1, 0, L"Delete block: Map target error: " + kFailed},
        {"delete near", false, 4, 5, 0, 1, 0, L"Delete block: Map target error: " + kFailed},
        {"set size", false, 4, 5, 0, 0, 1, L"Delete block: SetFileSize() failed"},
    };
    // A failure number picks which call fails, counted from 1, and 0 leaves that kind alone. With
    // 150000 bytes and an insertion at 4, the tail of 149996 takes three writes, so the fourth is
    // the one that clears the gap. In "set size" the moves succeed first, since a deletion
    // shortens the file only after its tail has been moved.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string path = folder.File("f");
        WriteBytes(path, Pattern(150000, 3));
        auto platform = std::make_shared<FaultyPlatform>();
        VMappedFile file(platform);
        ASSERT_TRUE(file.Open(W(path), 2));
        // Armed after Open, so that calls made while opening can't use up the count.
        if (c.failRead) platform->FailRead(c.failRead);
        if (c.failWrite) platform->FailWrite(c.failWrite);
        if (c.failSetEnd) platform->FailSetEnd(c.failSetEnd);
        LogCapture log;
        // The last number is a length for an insertion but the source offset for a deletion.
        EXPECT_FALSE(c.insert ? file.InsertPart(c.start, c.end) : file.DeletePart(c.start, c.end));
        EXPECT_EQ(log.Lines(1), std::vector<std::wstring>{c.line});
    }
}

TEST(MappedFile, AFullDiskRefusesTheGrowthAndKeepsTheFile) {
    TempFolder folder;
    const std::string path = folder.File("f");
    WriteBytes(path, "abcdef");
    auto platform = std::make_shared<FaultyPlatform>();
    VMappedFile file(platform);
    ASSERT_TRUE(file.Open(W(path), 2));
    // Growing comes before any byte is moved, so a refusal at this point leaves the content and
    // the size as they were.
    platform->FailSetEnd(1, ENOSPC);
    EXPECT_FALSE(file.InsertPart(2, 100));
    EXPECT_EQ(file.GetLastError(), ENOSPC);
    EXPECT_EQ(file.GetSize(), 6u);
    // Still mapped as it is.
    VMappedView view = file.MapView(0, 0);
    ASSERT_TRUE(view);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(view.start), 6), "abcdef");
    EXPECT_TRUE(file.UnmapView(view));
    // The limit is inclusive: with 50 bytes free, growing by 50 is possible and by 100 is not.
    platform->SetFreeSpace(50);
    EXPECT_FALSE(file.CanGrow(100));
    EXPECT_EQ(file.GetLastError(), ENOSPC);
    EXPECT_TRUE(file.CanGrow(50));
}

// Random insertions and deletions match a model byte for byte: small ranges
// before tails longer than a granule, and a granularity of 16 bytes under
// which every move takes many chunks.
TEST(MappedFile, RandomInsertsAndDeletesMatchAModel) {
    struct Case {
        std::uint64_t granularity;
        std::size_t size;
        std::uint64_t longest;
    } cases[] = {{65536, 150000, 70000}, {16, 3000, 700}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.granularity);
        TempFolder folder;
        const std::string path = folder.File("f");
        std::string model = Pattern(c.size, 4);
        WriteBytes(path, model);
        VMappedFile file(std::make_shared<FaultyPlatform>(c.granularity));
        ASSERT_TRUE(file.Open(W(path), 2));
        // A fixed seed repeats the same sequence on each run, so the step number in a failure
        // message is enough to find it again.
        std::mt19937 random(11);
        for (int step = 0; step < 40; ++step) {
            const std::uint64_t size = model.size();
            // Every fourth step may draw a length up to the case's longest, which exceeds one
            // granule; the others stay within 300 bytes.
            const std::uint64_t length = 1 + random() % (step % 4 == 0 ? c.longest : 300);
            // Deleting requires a file at least twice as long as the range, so the file never
            // empties and the modulus used for the start stays positive.
            if (random() % 2 == 0 || size < 2 * length) {
                // The + 1 lets the position equal the size, which covers appending.
                const std::uint64_t position = random() % (size + 1);
                ASSERT_TRUE(file.InsertPart(position, length));
                model.insert(position, std::string(length, '\0'));
                // Compared before the filling, to prove the new range reads as zeros and not as
                // old tail bytes left behind by the move.
                ASSERT_EQ(ReadBytes(path), model) << "step " << step;
                // Nonzero bytes replace the zeros so that later moves carry data whose
                // misplacement would show.
                const std::string fill = Pattern(length, step);
                Poke(file, position, fill);
                model.replace(position, length, fill);
            } else {
                // The highest start is size - length, which removes the very end of the file and
                // leaves no tail to move.
                const std::uint64_t start = random() % (size - length + 1);
                ASSERT_TRUE(file.DeletePart(start, start + length));
                model.erase(start, length);
            }
            ASSERT_EQ(file.GetSize(), model.size());
            ASSERT_EQ(ReadBytes(path), model) << "step " << step;
        }
    }
}

}  // namespace
