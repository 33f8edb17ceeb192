#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/test_support.h"
#include "z7flib/datafile.h"
#include "z7support.h"

using testing_support::LogCapture;
using testing_support::ReadBytes;
using testing_support::TempFolder;
using testing_support::WriteBytes;
using namespace z7test;

namespace {

std::string NewFileHeader() {
    std::string bytes = std::string("Z7F\0", 4) + U32(3) + U32(64) + U32(1) + U32(1) + U32(0) + U32(0) + U32(1020);
    return bytes + std::string(1088 - bytes.size(), '\0');
}

std::vector<std::uint64_t> Offsets(const VBaseDataFile& file) {
    std::vector<std::uint64_t> offsets;
    for (std::size_t i = 0; i < file.GetBlockCount(); ++i) offsets.push_back(file.GetBlock(i).offset);
    return offsets;
}

std::wstring HeaderLine(std::uint32_t type) {
    return L"Некорректные данные заголовка блока данных для типа данных " + std::to_wstring(type);
}

// A block header with its signature and nothing else, as block data may
// hold one.
std::string FalseHeader() {
    std::string header(kBlockHeaderSize, '\0');
    PutU32(header, kHeaderSizeField, kBlockHeaderSize);
    std::memcpy(&header[kSignatureField], kBlockSignature, sizeof kBlockSignature);
    return header;
}

// A file whose validity test says no.
class ForeignFile : public VBaseDataFile {
public:
    bool IsValidType() override { return false; }
};

TEST(DataFile, ANewFileIsExactlyTheFileHeader) {
    TempFolder folder;
    const std::string path = folder.File("ride.z7f");
    WriteBytes(path, std::string(5000, 'x'));  // emptied by the creation
    VBaseDataFile file;
    Z7_NO_THROW(file.Open(W(path), 3));
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(file.GetBlockCount(), 0u);
    ASSERT_NE(file.GetHeaderArea(), nullptr);
    EXPECT_TRUE(WriteArea(file, "area"));
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.GetFileName(), W(path));
    std::string expected = NewFileHeader();
    expected.replace(68, 4, "area");
    EXPECT_EQ(ReadBytes(path), expected);
}

TEST(DataFile, OpenFailuresNameTheStepAndThePath) {
    TempFolder folder;
    const std::string path = folder.File("ride.z7f");
    struct Case {
        const char* name;
        std::string bytes;  // none: the file does not exist
        bool exists;
        int mode;
        std::wstring message;
        // What follows the path: the system's refusal, in Russian.
        std::wstring reason;
    } cases[] = {
        {"missing", "", false, 1, L"Не удалось открыть файл", L": файл или папка не найдены"},
        {"missing, for writing", "", false, 2, L"Не удалось открыть файл", L": файл или папка не найдены"},
        {"mode 4", NewFileHeader(), true, 4, L"Не удалось открыть файл", L""},
        {"empty", "", true, 1, L"Не удалось прочитать заголовок файла", L""},
        {"1087 bytes", NewFileHeader().substr(0, 1087), true, 2, L"Не удалось прочитать заголовок файла", L""},
        {"1088 bytes", NewFileHeader(), true, 1, L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(path.c_str());
        if (c.exists) WriteBytes(path, c.bytes);
        VBaseDataFile file;
        try {
            file.Open(W(path), c.mode);
            EXPECT_EQ(c.message, L"");
            EXPECT_EQ(file.GetBlockCount(), 0u);
        } catch (const VSimpleException& e) {
            EXPECT_EQ(e.GetMessage(), c.message);
            EXPECT_EQ(e.GetDescription(), W(path) + c.reason);
            EXPECT_FALSE(e.GetLocation().empty());
            EXPECT_FALSE(file.IsOpen());
        }
    }
    ForeignFile foreign;
    EXPECT_EQ(ThrownMessage([&] { foreign.Open(W(path), 1); }), L"Неверный тип файла");
    // The failed open holds nothing: a writer may open the file at once.
    VBaseDataFile writer;
    Z7_NO_THROW(writer.Open(W(path), 2));
    // A second writer is refused for the first.
    VBaseDataFile second;
    try {
        second.Open(W(path), 2);
        ADD_FAILURE() << "opened beside a writer";
    } catch (const VSimpleException& e) {
        EXPECT_EQ(e.GetDescription(), W(path) + L": файл занят другой программой");
    }
}

TEST(DataFile, BlocksOfOneTypeAreCountedInFileOrder) {
    TempFolder folder;
    const std::string path = folder.File("ride.z7f");
    VBaseDataFile file;
    Z7_NO_THROW(file.Open(W(path), 3));
    EXPECT_TRUE(SaveBlock(file, {100, "first"}));
    EXPECT_TRUE(SaveBlock(file, {200, "other"}));
    AddStraight(file, {100, "second"});
    EXPECT_EQ(file.FindBlock(100, 0), 0);
    EXPECT_EQ(file.FindBlock(100, 1), 2);
    EXPECT_EQ(file.FindBlock(100, 2), -1);
    EXPECT_EQ(file.FindBlock(200, 0), 1);
    EXPECT_EQ(file.FindBlock(300, 0), -1);
    EXPECT_EQ(ThrownMessage([&] { file.LoadBlock(3); }), L"Блок не найден в файле");
    const VBlockDescriptor* d = file.LoadBlock(2);
    ASSERT_TRUE(d && d->data);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(d->data), 6), "second");
    file.UnloadBlock(2);
    EXPECT_EQ(file.GetBlock(2).data, nullptr);
    file.UnloadBlock(7);  // outside: nothing
}

TEST(DataFile, BlocksBackToBackAreListedWithoutPhantoms) {
    TempFolder folder;
    const std::string path = folder.File("ride.z7f");
    // Data that holds a whole block header with its signature.
    const std::string inner = FalseHeader();
    WriteRideFile(path, {{100, "x" + inner + "y"}, {200, inner}, {300, "tail"}});
    LogCapture log;
    VBaseDataFile file;
    Z7_NO_THROW(file.Open(W(path), 1));
    EXPECT_EQ(Offsets(file), (std::vector<std::uint64_t>{1088, 1088 + 128 + 130, 1088 + 128 + 130 + 128 + 128}));
    EXPECT_EQ(log.Lines(), std::vector<std::wstring>{});
    EXPECT_EQ(LoadData(file, 200), inner);
}

// A stored size damaged so that it lands exactly on a later header jumps the
// blocks in between: each one whose own header and checksum hold is listed
// all the same. A signature inside the data of a block whose checksum holds
// stays data, and so does one in damaged data that no sound block follows.
TEST(DataFile, ADamagedSizeHidesNoSoundBlock) {
    TempFolder folder;
    const std::string path = folder.File("ride.z7f");
    const std::string inner = FalseHeader();
    const std::map<std::uint32_t, std::string> data = {
        {100, "aaaa"}, {200, "bbbb"}, {201, std::string(300, 'c') + "packed"}, {202, "x" + inner + "y"}, {300, "tail"}};
    {
        VBaseDataFile file;
        Z7_NO_THROW(file.Open(W(path), 3));
        EXPECT_TRUE(SaveBlock(file, {100, data.at(100)}));
        EXPECT_TRUE(SaveBlock(file, {200, data.at(200)}));
        EXPECT_TRUE(SaveBlock(file, {201, data.at(201), true}));
        // Records of no fixed size: the header cannot bear its size out.
        EXPECT_TRUE(SaveRecords(file, 202, kStructuredElements, data.at(202), 2, 0));
        EXPECT_TRUE(SaveBlock(file, {300, data.at(300)}));
    }
    const std::string good = ReadBytes(path);
    std::vector<std::uint64_t> offsets;
    {
        VBaseDataFile file;
        Z7_NO_THROW(file.Open(W(path), 1));
        offsets = Offsets(file);
    }
    ASSERT_EQ(offsets.size(), 5u);
    // The stored size of block `from` reaches the header of block `to`.
    auto reach = [&](std::string& bytes, std::size_t from, std::size_t to) {
        PutU32(bytes, offsets[from] + kStoredSizeField,
               static_cast<std::uint32_t>(offsets[to] - offsets[from] - kBlockHeaderSize));
    };
    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
        std::vector<std::size_t> listed;
        std::vector<std::uint32_t> sound;
    };
    const Case cases[] = {
        {"intact", [](std::string&) {}, {0, 1, 2, 3, 4}, {100, 200, 201, 202, 300}},
        {"a plain block over three", [&](std::string& b) { reach(b, 0, 4); }, {0, 1, 2, 3, 4}, {200, 201, 202, 300}},
        {"a compressed block over one", [&](std::string& b) { reach(b, 2, 4); }, {0, 1, 2, 3, 4},
         {100, 200, 202, 300}},
        {"over a block without checksum",
         [&](std::string& b) {
             reach(b, 0, 4);
             PutU32(b, offsets[1] + kChecksumField, 0);
         },
         {0, 2, 3, 4}, {201, 202, 300}},
        {"a false header in damaged data", [&](std::string& b) { b[offsets[3] + kBlockHeaderSize] ^= 1; },
         {0, 1, 2, 3, 4}, {100, 200, 201, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = good;
        c.damage(bytes);
        WriteBytes(path, bytes);
        LogCapture log;
        VBaseDataFile file;
        Z7_NO_THROW(file.Open(W(path), 1));
        std::vector<std::uint64_t> listed;
        for (std::size_t i : c.listed) listed.push_back(offsets[i]);
        EXPECT_EQ(Offsets(file), listed);
        for (std::uint32_t type : c.sound) EXPECT_EQ(LoadData(file, type), data.at(type)) << type;
    }
}

TEST(DataFile, StraySizesAndBytesAreLoggedAsTheScanFindsThem) {
    TempFolder folder;
    const std::string path = folder.File("ride.z7f");
    WriteRideFile(path, {{100, "aaaa"}, {200, "bbbb"}, {300, "cccc"}});
    const std::string good = ReadBytes(path);
    const std::size_t second = 1088 + 132;
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::uint64_t> offsets;
        std::vector<std::wstring> errors, warnings;
    };
    std::string stray = good;
    stray.insert(second, "12345678");
    std::string shorter = good;  // the first block claims more than it has
    PutU32(shorter, 1088 + 4, 10);
    std::string longer = good;  // and here less: its chain lands in its own data
    PutU32(longer, 1088 + 4, 1);
    const Case cases[] = {
        {"eight stray bytes", stray, {1088, second + 8, second + 8 + 132}, {},
         {HeaderLine(100), L"Фактический размер блока данных 12 не соответствует указанному в заголовке блока 4"}},
        // The block's record size disagrees with its stored size as well.
        {"stored size too large", shorter, {1088, second, second + 132},
         {HeaderLine(100), L"Размер данных 10 != размер записи 4 * число записей 1", HeaderLine(100),
          L"Фактический размер блока данных 4 меньше указанного в заголовке блока 10"},
         {}},
        {"stored size too small", longer, {1088, second, second + 132},
         {HeaderLine(100), L"Размер данных 1 != размер записи 4 * число записей 1"},
         {HeaderLine(100), L"Фактический размер блока данных 4 не соответствует указанному в заголовке блока 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(path, c.bytes);
        LogCapture log;
        VBaseDataFile file;
        Z7_NO_THROW(file.Open(W(path), 2));
        EXPECT_EQ(Offsets(file), c.offsets);
        EXPECT_EQ(log.Lines(1), c.errors);
        EXPECT_EQ(log.Lines(2), c.warnings);
    }
    // The stray bytes go with the block before them.
    WriteBytes(path, stray);
    VBaseDataFile file;
    Z7_NO_THROW(file.Open(W(path), 2));
    Z7_NO_THROW(file.DeleteBlock(0));
    file.Close();
    EXPECT_EQ(ReadBytes(path), good.substr(0, 1088) + good.substr(second));
}

TEST(DataFile, RecordSizesThatDisagreeWithTheDataAreLogged) {
    TempFolder folder;
    const std::string path = folder.File("ride.z7f");
    {
        VBaseDataFile file;
        Z7_NO_THROW(file.Open(W(path), 3));
        VDataBlock block;
        ASSERT_TRUE(block.Create(150, 0, 3, 2, 5, 0, false, false));
        std::uint64_t position = 0;
        ASSERT_TRUE(block.PutBytes("abc", 3, position));
        ASSERT_TRUE(block.Save(file));
    }
    LogCapture log;
    VBaseDataFile file;
    Z7_NO_THROW(file.Open(W(path), 1));
    EXPECT_EQ(file.GetBlockCount(), 1u);
    EXPECT_EQ(log.Lines(1), (std::vector<std::wstring>{
                                HeaderLine(150), L"Размер данных 3 != размер записи 5 * число записей 2"}));
}

TEST(DataFile, DamagedHeadersAreListedButRefusedOnLoading) {
    TempFolder folder;
    const std::string path = folder.File("ride.z7f");
    WriteRideFile(path, {{100, "aaaa"}, {200, "bbbb"}});
    const std::string good = ReadBytes(path);
    const std::size_t second = 1088 + 132;
    std::string byte127 = good;
    byte127[second + 127] = 'X';
    std::string pastEnd = good;
    PutU32(pastEnd, second + 4, 1000);
    for (const std::string& bytes : {byte127, pastEnd}) {
        WriteBytes(path, bytes);
        VBaseDataFile file;
        Z7_NO_THROW(file.Open(W(path), 1));
        ASSERT_EQ(file.GetBlockCount(), 2u);
        EXPECT_EQ(ThrownMessage([&] { file.LoadBlock(1); }), L"Не удалось загрузить блок данных");
        VDataBlock block;
        EXPECT_EQ(ThrownMessage([&] { block.Load(file, 200, true); }), L"Не удалось загрузить блок данных");
        EXPECT_EQ(LoadData(file, 100), "aaaa");
    }
}

// A header patched in place after the list was made is refused, whether or
// not the file system's time of change has moved yet: the header read must
// be the header listed.
TEST(DataFile, AHeaderPatchedSinceTheListIsRefused) {
    TempFolder folder;
    const std::string path = folder.File("ride.z7f");
    WriteRideFile(path, {{100, "aaaaaaaa"}, {200, "bbbb"}});
    VBaseDataFile file;
    Z7_NO_THROW(file.Open(W(path), 1));
    {
        std::fstream patch(path, std::ios::in | std::ios::out | std::ios::binary);
        patch.seekp(1088 + 4);
        patch.write("\x04\0\0\0", 4);
    }
    EXPECT_EQ(ThrownMessage([&] { file.LoadBlock(0); }),
              L"Не удалось загрузить блок данных: файл изменён после открытия (" + W(path) + L")");
    EXPECT_EQ(file.GetBlock(0).data, nullptr);
}

// The scan maps 16 MiB at a time; views overlap by a block header, so that a
// header across the end of one view is found in the next.
TEST(DataFile, AHeaderAcrossTheEndOfAScanViewIsFound) {
    TempFolder folder;
    const std::string path = folder.File("ride.z7f");
    const std::uint64_t viewEnd = 1089 + 0x1000000;
    const std::uint64_t second = viewEnd - 64;
    const std::size_t firstData = second - 1088 - 128;
    WriteRideFile(path, {{100, std::string(firstData, '\0')}, {200, "bbbb"}});
    // One byte more than it has: the chain breaks and the scan looks.
    std::string bytes = ReadBytes(path);
    PutU32(bytes, 1088 + 4, static_cast<std::uint32_t>(firstData + 1));
    WriteBytes(path, bytes);
    LogCapture log;
    VBaseDataFile file;
    Z7_NO_THROW(file.Open(W(path), 1));
    EXPECT_EQ(Offsets(file), (std::vector<std::uint64_t>{1088, second}));
    const std::wstring stored = std::to_wstring(firstData + 1);
    const std::wstring real = std::to_wstring(firstData);
    EXPECT_EQ(log.Lines(1),
              (std::vector<std::wstring>{HeaderLine(100),
                                         L"Размер данных " + stored + L" != размер записи " + real + L" * число записей 1",
                                         HeaderLine(100),
                                         L"Фактический размер блока данных " + real +
                                             L" меньше указанного в заголовке блока " + stored}));
    EXPECT_EQ(LoadData(file, 200), "bbbb");
}

// Nothing of the file is ever mapped, in either mode: a page that another
// program cuts off would end the process with a signal. Blocks are read;
// a read that fails leaves the block without pointers, and the next load
// reads again. Writes write.
TEST(DataFile, NothingIsMapped) {
    TempFolder folder;
    const std::string path = folder.File("ride.z7f");
    WriteRideFile(path, {{100, "aaaa"}, {200, std::string(70000, 'b')}, {300, "cccc"}});
    for (const int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        auto platform = std::make_shared<FaultyPlatform>();
        VBaseDataFile file(platform);
        Z7_NO_THROW(file.Open(W(path), mode));
        // The question whether the file changed, then the block's read.
        platform->FailRead(2);
        const VBlockDescriptor* failed = file.LoadBlock(0);
        ASSERT_NE(failed, nullptr);
        EXPECT_EQ(failed->header, nullptr);
        EXPECT_EQ(failed->data, nullptr);
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            EXPECT_EQ(LoadData(file, 100), "aaaa");
            EXPECT_EQ(LoadData(file, 200), std::string(70000, 'b'));
            EXPECT_EQ(LoadData(file, 300), "cccc");
            file.UnloadBlock(1);
            EXPECT_EQ(file.GetBlock(1).data, nullptr);
        }
        if (mode == 2) {
            EXPECT_TRUE(WriteArea(file, "area"));
            EXPECT_TRUE(SaveBlock(file, {100, std::string(70000, 'c')}));
            Z7_NO_THROW(file.DeleteFirstBlock(200));
            EXPECT_EQ(LoadData(file, 100), std::string(70000, 'c'));
        }
        EXPECT_EQ(platform->MapCount(), 0);
    }
}

// Opening a sound file reads its headers, not its data: the block headers
// one after the other, and of a compressed block the zstd frame's own
// headers, which bear out its stored size.
TEST(DataFile, OpeningReadsTheHeadersAndNotTheData) {
    TempFolder folder;
    const std::string path = folder.File("ride.z7f");
    std::mt19937 random(7);
    std::string noise(3 << 20, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    std::string wave(3 << 20, '\0');
    for (std::size_t i = 0; i < wave.size(); ++i) wave[i] = static_cast<char>(i * i % 251);
    WriteRideFile(path, {{100, noise}, {200, noise, true}, {300, wave, true}, {400, "tail"}});
    ASSERT_GT(ReadBytes(path).size(), std::size_t{6} << 20);
    for (const int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        auto platform = std::make_shared<FaultyPlatform>();
        VBaseDataFile file(platform);
        LogCapture log;
        Z7_NO_THROW(file.Open(W(path), mode));
        EXPECT_EQ(file.GetBlockCount(), 4u);
        EXPECT_TRUE(log.Lines(1).empty());
        EXPECT_LT(platform->BytesRead(), 8192u);
        EXPECT_EQ(LoadData(file, 200), noise);
        EXPECT_EQ(LoadData(file, 300), wave);
    }
}

TEST(DataFile, ChangesThatFailThrowTheirStep) {
    TempFolder folder;
    const std::string path = folder.File("ride.z7f");
    WriteRideFile(path, {{100, std::string(70000, 'a')}, {200, "bbbb"}});
    // The reads of a deletion of the first block: the file header and the
    // headers of the two blocks (the question), the tail to move, the file
    // header again, then the block list.
    struct Case {
        const char* name;
        int failRead, failWrite;
        std::wstring message;
        std::vector<std::wstring> lines;
    } cases[] = {
        {"delete part, reading", 4, 0, L"Не удалось удалить блок данных (delete part)",
         {L"Delete block: Map src error " + GetSystemErrorText(EIO)}},
        {"delete part, writing", 0, 1, L"Не удалось удалить блок данных (delete part)",
         {L"Delete block: Map target error: " + GetSystemErrorText(EIO)}},
        {"map headers", 5, 0, L"Не удалось удалить блок данных (map headers)", {}},
        {"init block list", 6, 0, L"Не удалось удалить блок данных (init block list)",
         {L"VBaseDataFile::InitBlockList(): Не удалось прочитать 128 байт по смещению 1088"}},
    };
    const std::string good = ReadBytes(path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(path, good);
        auto platform = std::make_shared<FaultyPlatform>();
        VBaseDataFile file(platform);
        Z7_NO_THROW(file.Open(W(path), 2));
        if (c.failRead) platform->FailRead(c.failRead);
        if (c.failWrite) platform->FailWrite(c.failWrite);
        LogCapture log;
        EXPECT_EQ(ThrownMessage([&] { file.DeleteBlock(0); }), c.message);
        EXPECT_EQ(log.Lines(1), c.lines);
    }
    // Reading fails the same way when opening: the file header, then the
    // first block's header.
    auto platform = std::make_shared<FaultyPlatform>();
    platform->FailRead(2);
    VBaseDataFile file(platform);
    WriteBytes(path, good);
    EXPECT_EQ(ThrownMessage([&] { file.Open(W(path), 1); }), L"Не удалось прочитать блоки данных");
}

TEST(DataFile, InsertBlockRefusesMissingPartsAndForeignHeaders) {
    TempFolder folder;
    const std::string path = folder.File("ride.z7f");
    VBaseDataFile file;
    Z7_NO_THROW(file.Open(W(path), 3));
    std::uint8_t header[128] = {};
    try {
        file.InsertBlock(nullptr, header, 0);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Null pointer [datafile.cpp:", 0), 0u) << e.what();
    }
    EXPECT_THROW(file.AddBlock(header, nullptr), std::runtime_error);
    // Only 128-byte block headers are written.
    header[0] = 200;
    EXPECT_EQ(ThrownMessage([&] { file.AddBlock(header, header); }), L"Не удалось добавить блок данных");
    file.Close();
    EXPECT_EQ(ReadBytes(path), NewFileHeader());
}

// Blocks inserted and deleted at random places match a model of the blocks:
// small blocks before tails longer than a granule, and a granularity of 64
// bytes under which every move takes many chunks.
TEST(DataFile, RandomInsertsAndDeletesMatchAModel) {
    struct Case {
        std::uint64_t granularity;
        std::size_t longest;
    } cases[] = {{65536, 70000}, {64, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.granularity);
        TempFolder folder;
        const std::string path = folder.File("ride.z7f");
        // The headers of the blocks to insert come from a staging file.
        VBaseDataFile staging;
        Z7_NO_THROW(staging.Open(W(folder.File("staging")), 3));
        VBaseDataFile file(std::make_shared<FaultyPlatform>(c.granularity));
        Z7_NO_THROW(file.Open(W(path), 3));
        std::vector<std::string> model;  // header and data of each block
        std::mt19937 random(5);
        for (int step = 0; step < 30; ++step) {
            if (model.size() < 2 || random() % 3 != 0) {
                const std::size_t length = 1 + random() % (step % 5 == 0 ? c.longest : 200);
                std::string data(length, '\0');
                for (char& c : data) c = static_cast<char>('a' + random() % 26);
                ASSERT_TRUE(SaveBlock(staging, {static_cast<std::uint32_t>(step), data}));
                const VBlockDescriptor* d = staging.LoadBlock(staging.FindBlock(step, 0));
                ASSERT_TRUE(d && d->header);
                const std::size_t position = random() % (model.size() + 1);
                Z7_NO_THROW(file.InsertBlock(d->header, d->data, position));
                model.insert(model.begin() + position,
                             std::string(reinterpret_cast<const char*>(d->header), 128 + length));
            } else {
                const std::size_t index = random() % model.size();
                Z7_NO_THROW(file.DeleteBlock(index));
                model.erase(model.begin() + index);
            }
            std::string expected = NewFileHeader();
            for (const std::string& block : model) expected += block;
            ASSERT_EQ(file.GetBlockCount(), model.size());
            ASSERT_EQ(ReadBytes(path), expected) << "step " << step;
        }
    }
}

}  // namespace
