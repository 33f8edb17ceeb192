// The settings of ride processing: the options block of a ride file, the
// instruction number, the speed bands and the joint detection range.
#include <gtest/gtest.h>

#include <stdexcept>

#include "baselib/debugoptions.h"
#include "baselib/detectoptions.h"
#include "baselib/text.h"
#include "common/test_support.h"
#include "z7flib/datablock.h"
#include "z7flib/datafile.h"
#include "z7flib/instruction.h"
#include "z7flib/optionsblock.h"
#include "z7flib/speedinterval.h"
#include "z7support.h"

using testing_support::TempFolder;
using testing_support::WriteBytes;
using namespace z7test;

namespace {

// The block type that SaveText writes and the loads ask for; the two must agree, or a load finds
// no block and ends with the missing block status.
constexpr std::int32_t kOptionsBlock = 221;

// The text as the options block of the file.
void SaveText(VBaseDataFile& file, const std::string& text) {
    // The closing zero byte is stored with the text, so the count is one more than the UTF-8
    // bytes, not the letters: "//\r\nVPS=ВПС\r\n" is 16 bytes and gives 17 records of one byte. A
    // failed assertion here leaves only this helper; the calling test goes on.
    ASSERT_TRUE(SaveRecords(file, kOptionsBlock, 6, text + '\0', text.size() + 1, 1, 1));
}

TEST(RideOptions, BlockAppliesKnownKeysOnly) {
    RideFile ride;
    SaveText(ride.file, "// Инструкция\r\nINSTRUCTION=ЦП-617\r\n// ?\r\nNO_SUCH_KEY=1\r\n// Зазоры\r\nZAZOR_SOURCE=ППР\r\n");
    VDetectOptions options;
    // Set before the load and not named in the text, so it shows that a load changes only the keys
    // it finds and resets nothing else.
    options.GetOption(L"VPS").SetValue(L"kept");
    ASSERT_TRUE(LoadFromDataFile(options, ride.file, kOptionsBlock));
    EXPECT_EQ(options.GetLoadStatus(), L"");
    EXPECT_EQ(options.GetOption(L"INSTRUCTION").GetValue(), L"ЦП-617");
    EXPECT_EQ(options.GetOption(L"ZAZOR_SOURCE").GetValue(), L"ППР");
    EXPECT_EQ(options.GetOption(L"VPS").GetValue(), L"kept");
    EXPECT_FALSE(IsMapped(ride.file, kOptionsBlock));
}

TEST(RideOptions, FailedLoadsKeepTheOptions) {
    RideFile ride;
    VDetectOptions options;
    options.GetOption(L"INSTRUCTION").SetValue(L"ЦП-617");
    // Nothing has been saved to the ride yet, so the block is missing.
    EXPECT_FALSE(LoadFromDataFile(options, ride.file, kOptionsBlock));
    EXPECT_EQ(options.GetLoadStatus(), L"Отсутствует блок данных в файле");
    EXPECT_EQ(options.GetOption(L"INSTRUCTION").GetValue(), L"ЦП-617");

    // A block whose checksum does not match its data.
    SaveText(ride.file, "//\r\nINSTRUCTION=ЦДИ-436/р\r\n");
    const std::uint64_t data = ride.file.GetBlock(0).offset + kBlockHeaderSize;
    // The file is closed before its bytes are rewritten on disk and opened again after, so that
    // the load meets the changed byte.
    ride.file.Close();
    std::string bytes = testing_support::ReadBytes(WStringToUTF8(ride.file.GetFileName()));
    // The first line "//\r\n" takes bytes 0 to 3, so byte 5 is the N of INSTRUCTION, which becomes
    // O. The length stays the same and the stored checksum no longer fits.
    bytes[data + 5] ^= 1;
    WriteBytes(WStringToUTF8(ride.file.GetFileName()), bytes);
    Z7_NO_THROW(ride.file.Open(ride.file.GetFileName(), 2));
    EXPECT_FALSE(LoadFromDataFile(options, ride.file, kOptionsBlock));
    EXPECT_EQ(options.GetLoadStatus(), L"Загрузка не производилась");
    EXPECT_EQ(options.GetOption(L"INSTRUCTION").GetValue(), L"ЦП-617");

    // The same options object goes through every failure, so each status must replace the one
    // before it while the value stays.
    ride.file.Close();
    EXPECT_FALSE(LoadFromDataFile(options, ride.file, kOptionsBlock));
    EXPECT_EQ(options.GetLoadStatus(), L"Файл данных не загружен");

    // A later load that succeeds clears the status.
    RideFile good;
    SaveText(good.file, "//\r\nVPS=ВПС\r\n");
    ASSERT_TRUE(LoadFromDataFile(options, good.file, kOptionsBlock));
    EXPECT_EQ(options.GetLoadStatus(), L"");
    EXPECT_EQ(options.GetOption(L"VPS").GetValue(), L"ВПС");
}

TEST(RideOptions, InstructionNumbers) {
    SetInitialized<VDetectOptions>();
    VOptionRecord& instruction = GetDetectOptions().GetOption(L"INSTRUCTION");
    // GetInstructionCode takes only a key and reads the shared options, so the test has to edit
    // those; the old value is kept to be put back at the end.
    const std::wstring before = instruction.GetValue();
    instruction.SetValue(L"ЦП-617");
    EXPECT_EQ(GetInstructionCode(L"INSTRUCTION"), 3);
    instruction.SetValue(L"ЦДИ-436/р");
    EXPECT_EQ(GetInstructionCode(L"INSTRUCTION"), 2);
    // A value that is no instruction: VPS holds free text.
    GetDetectOptions().GetOption(L"VPS").SetValue(L"ЦП-515");
    EXPECT_EQ(GetInstructionCode(L"VPS"), 1);
    GetDetectOptions().GetOption(L"VPS").SetValue(L"другое");
    EXPECT_EQ(GetInstructionCode(L"VPS"), 0);
    // A known key with unrecognised text gives 0, but an unknown key throws.
    EXPECT_THROW(GetInstructionCode(L"NO_SUCH_KEY"), std::runtime_error);
    instruction.SetValue(before);

    // Codes 0 to 3 come back unchanged; the neighbours on both sides, -1 and 4, fall to 0.
    const std::pair<std::int32_t, std::int32_t> checks[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0}, {-1, 0}};
    for (const auto& [code, expected] : checks) {
        EXPECT_EQ(CheckInstructionCode(code), expected) << code;
        EXPECT_EQ(InstructionCodeValue(code), expected) << code;
    }
}

TEST(RideOptions, SpeedBands) {
    const VSpeedInterval closed{121, true, 140, true};
    // With an open lower bound 121 is outside and 122 is the first speed inside.
    const VSpeedInterval openLow{121, false, 140, true};
    const VSpeedInterval openHigh{121, true, 140, false};
    const std::tuple<VSpeedInterval, std::int32_t, bool> cases[] = {
        {closed, 120, false}, {closed, 121, true},   {closed, 130, true},  {closed, 140, true},
        {closed, 141, false}, {openLow, 121, false}, {openLow, 122, true}, {openHigh, 140, false},
    };
    for (const auto& [band, speed, inside] : cases)
        EXPECT_EQ(band.Contains(speed), inside) << band.from << (band.fromInclusive ? "[" : "(") << speed;
}

TEST(RideOptions, JointDetectionRange) {
    TempFolder folder;
    const std::string path = folder.File(".debug");
    const std::pair<std::string, double> cases[] = {
        {"JOINT_DETECTION_RANGE=3.5\n", 3.5},
        {"X=1\r\nJOINT_DETECTION_RANGE \t=\t 3.5\r\n", 3.5},
        {"JOINT_DETECTION_RANGES=3.5\n", 6},
        {"# none\n", 6},
    };
    // Each round overwrites the same file and builds a new object to read it. Blanks and tabs
    // around the equals sign are skipped, and a longer key such as JOINT_DETECTION_RANGES does not
    // match, which leaves the default of 6.
    for (const auto& [text, value] : cases) {
        WriteBytes(path, text);
        EXPECT_EQ(JOINT_DETECTION_RANGE(path).GetValue(), value) << text;
    }
    // A file that does not exist gives the default too, without an exception.
    EXPECT_EQ(JOINT_DETECTION_RANGE(folder.File("missing")).GetValue(), 6.0);
    EXPECT_EQ(JOINT_DETECTION_RANGE(path).GetKey(), "JOINT_DETECTION_RANGE");
}

}  // namespace
