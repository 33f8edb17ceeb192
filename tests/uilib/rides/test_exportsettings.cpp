// The rows of the export settings confirmation without a window: file names,
// header values with the option values in their place, and the red mark of a
// car identifier that is not Latin letters and digits.
#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/text.h"
#include "common/test_support.h"
#include "uilib/exportsettings_support.h"
#include "uilib/rides/exportsettings.h"

using namespace export_testing;

namespace {

using Cells = std::array<std::wstring, 7>;

TEST(ExportSettings, FileNameIsTheTextAfterTheLastSeparator) {
    const struct {
        const wchar_t* path;
        const wchar_t* name;
    } cases[] = {
        {L"/home/user/rides/ride 1.z7f", L"ride 1.z7f"},
        {L"C:\\Rides\\2024\\ride.z7f", L"ride.z7f"},
        {L"D:\\mixed/folder\\ride.z7f", L"ride.z7f"},
        {L"/rides\\written\\on windows/ride.z7f", L"ride.z7f"},
        {L"ride.z7f", L"ride.z7f"},
        {L"/rides/", L""},
        {L"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(ExportFileName(c.path), c.name) << WStringToUTF8(c.path);
}

// ASCII ranges only: under a UTF-8 locale iswalnum takes Cyrillic letters
// and digits of other scripts as well.
TEST(ExportSettings, CarIdIsBadUnlessLatinLettersAndDigits) {
    const struct {
        const wchar_t* id;
        bool bad;
    } cases[] = {
        {L"", false},    {L"AZaz09", false}, {L"7781", false}, {L"ДС17", true},          {L"A\u0410", true},
        {L"AB-1", true}, {L"AB 1", true},    {L"ab_1", true},  {L"\u00e9t\u00e9", true}, {L"\u0661\u0662", true},
        {L"A\tB", true}, {L"@[`{", true},
    };
    for (const auto& c : cases) EXPECT_EQ(IsBadCarId(c.id), c.bad) << WStringToUTF8(c.id);
}

TEST(ExportSettings, OptionValuesNeedALoadedOptionSet) {
    DetectOptionsScope options(false);
    try {
        ReadExportOptionValues();
        FAIL() << "an option set that was not loaded was read";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Object class VDetectOptions is not initialaized.", 0), 0u) << e.what();
    }
}

// Header values where the file has them; the option values for a missing,
// damaged or header-less file and for empty header values. Each file is
// read on its own: a later file never shows an earlier file's values.
TEST(ExportSettings, RowsTakeHeaderValuesElseOptionValues) {
    DetectOptionsScope options(true);
    testing_support::TempFolder folder;
    WriteRide(folder.File("full.z7f"),
              {{L"VPS", L"ЦНИИ-4"}, {L"VPS_EKASUI", L"ДС17"}, {L"VPS_VENDOR", L"ВЕЛОРН"}, {L"CHIEF", L"Иванов"}});
    WriteRide(folder.File("part.z7f"), {{L"VPS", L"ЦНИИ-2"}, {L"VPS_EKASUI", L""}});
    WriteRide(folder.File("bare.z7f"), {});
    testing_support::WriteBytes(folder.File("damaged.z7f"), std::string(300, '\x5a'));
    const std::wstring base = UTF8ToWString(folder.Path()) + L"/";
    const std::vector<std::wstring> paths = {base + L"full.z7f", base + L"part.z7f", base + L"bare.z7f",
                                             base + L"missing.z7f", base + L"damaged.z7f"};

    const std::vector<VExportSettingsRow> rows = ReadExportSettingsRows(paths, ReadExportOptionValues());
    ASSERT_EQ(rows.size(), paths.size());
    const std::wstring sources[] = {L"спереди", L"ППР", L"Радиоавионика"};
    auto expected = [&](const wchar_t* name, const wchar_t* vendor, const wchar_t* vps, const wchar_t* id) {
        return Cells{name, vendor, vps, id, sources[0], sources[1], sources[2]};
    };
    EXPECT_EQ(rows[0].cells, expected(L"full.z7f", L"ВЕЛОРН", L"ЦНИИ-4", L"ДС17"));
    EXPECT_TRUE(rows[0].badCarId);
    EXPECT_EQ(rows[1].cells, expected(L"part.z7f", L"РАДИОАВИОНИКА", L"ЦНИИ-2", L"7781"));
    EXPECT_FALSE(rows[1].badCarId);
    for (size_t i = 2; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].cells, expected(ExportFileName(paths[i]).c_str(), L"РАДИОАВИОНИКА", L"ЭРА-2", L"7781"))
            << WStringToUTF8(paths[i]);
        EXPECT_FALSE(rows[i].badCarId);
    }
}

// The mark applies to the text shown: an option value standing in for the
// header is tested too, and an identifier empty in both stays unmarked.
TEST(ExportSettings, RedMarkTestsTheTextShown) {
    DetectOptionsScope options(true);
    testing_support::TempFolder folder;
    const std::wstring missing = UTF8ToWString(folder.File("missing.z7f"));
    options.Set(L"VPS_EKASUI", L"Вагон1");
    VExportSettingsRow row = ReadExportSettingsRows({missing}, ReadExportOptionValues()).at(0);
    EXPECT_EQ(row.cells[3], L"Вагон1");
    EXPECT_TRUE(row.badCarId);
    options.Set(L"VPS_EKASUI", L"");
    row = ReadExportSettingsRows({missing}, ReadExportOptionValues()).at(0);
    EXPECT_EQ(row.cells[3], L"");
    EXPECT_FALSE(row.badCarId);
}

}  // namespace
