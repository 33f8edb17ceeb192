// Reading semicolon-separated files as the CSV imports do.
#include <gtest/gtest.h>

#include "baselib/text.h"
#include "common/test_support.h"
#include "implib/common/csvlines.h"

TEST(CsvLines, CellsAreSplitAtEverySemicolonAndTrimmed) {
    struct Case {
        const wchar_t* line;
        VCsvRow cells;
    } cases[] = {
        {L"a; b ;;", {L"a", L"b", L"", L""}},
        {L"", {L""}},
        {L"\t Кривые участки пути \t", {L"Кривые участки пути"}},
        {L"1 2;\v", {L"1 2", L""}},
        {L"\xFEFFКривые", {L"\xFEFFКривые"}},  // a byte-order mark is no space
    };
    for (const auto& c : cases) EXPECT_EQ(SplitCsvLine(c.line), c.cells) << WStringToUTF8(c.line);
}

TEST(CsvLines, FilesAreReadAsUtf8LineByLine) {
    const testing_support::TempFolder folder;
    const std::string path = folder.File("кривые участки.csv");
    testing_support::WriteBytes(path, "Кривые участки пути;;\r\nb;c\n\xEF\xBB\xBFx;\x80(\n");
    std::vector<VCsvRow> rows;
    ASSERT_TRUE(ReadCsvRows(UTF8ToWString(path), rows)) << "a Cyrillic path reaches the file system as UTF-8";
    EXPECT_EQ(rows, (std::vector<VCsvRow>{{L"Кривые участки пути", L"", L""},
                                          {L"b", L"c"},
                                          {L"\xFEFFx", L"\xFFFD("},
                                          {L""}}))
        << "CR LF ends a line, a mark inside stays, a malformed byte becomes U+FFFD, a final line feed gives "
           "an empty last line";

    testing_support::WriteBytes(folder.File("empty.csv"), "");
    ASSERT_TRUE(ReadCsvRows(UTF8ToWString(folder.File("empty.csv")), rows));
    EXPECT_EQ(rows, (std::vector<VCsvRow>{{L""}}));

    EXPECT_FALSE(ReadCsvRows(UTF8ToWString(folder.File("missing.csv")), rows));
    EXPECT_TRUE(rows.empty());
    EXPECT_FALSE(ReadCsvRows(UTF8ToWString(folder.Path()), rows)) << "a folder is no file to read";
}
