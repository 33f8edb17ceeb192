// Reading semicolon-separated files as the CSV imports do.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "baselib/text.h"
#include "common/test_support.h"
#include "implib/common/csvlines.h"

// A line gives one cell more than it has semicolons: three in the first case make four cells, and
// the empty line still makes one.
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
        // A no-break space is as blank as a space, under every locale.
        {L"58;\u00A0;24810;\u00A02\u2003", {L"58", L"", L"24810", L"2"}},
    };
    // A null locale only asks for the current one. The returned text may be overwritten by the
    // next setlocale call, so it is copied before the loop.
    const char* const previous = std::setlocale(LC_ALL, nullptr);
    const std::string restore = previous ? previous : "C";
    for (const char* locale : {"C", "ru_RU.UTF-8"}) {
        // A locale not installed on the machine is skipped. The checks inside are EXPECT, not
        // ASSERT, so a failure still reaches the line that restores the locale.
        if (!std::setlocale(LC_ALL, locale)) continue;
        for (const auto& c : cases) EXPECT_EQ(SplitCsvLine(c.line), c.cells) << locale << " " << WStringToUTF8(c.line);
    }
    std::setlocale(LC_ALL, restore.c_str());
}

TEST(CsvLines, FilesAreReadAsUtf8LineByLine) {
    const testing_support::TempFolder folder;
    const std::string path = folder.File("кривые участки.csv");
    // A hex escape takes every hex digit after it, so the characters following \xBF and \x80 must
    // not be such digits. 0x80 has no lead byte before it, which makes it malformed, while the
    // bracket after it survives.
    testing_support::WriteBytes(path, "Кривые участки пути;;\r\nb;c\n\xEF\xBB\xBFx;\x80(\n");
    std::vector<VCsvRow> rows;
    ASSERT_TRUE(ReadCsvRows(UTF8ToWString(path), rows)) << "a Cyrillic path reaches the file system as UTF-8";
    EXPECT_EQ(rows, (std::vector<VCsvRow>{{L"Кривые участки пути", L"", L""},
                                          {L"b", L"c"},
                                          {L"\xFEFFx", L"\xFFFD("},
                                          {L""}}))
        << "CR LF ends a line, a mark inside stays, a malformed byte becomes U+FFFD, a final line feed gives "
           "an empty last line";

    // rows still holds the four lines read above, so this also shows that a read replaces them
    // instead of appending.
    testing_support::WriteBytes(folder.File("empty.csv"), "");
    ASSERT_TRUE(ReadCsvRows(UTF8ToWString(folder.File("empty.csv")), rows));
    EXPECT_EQ(rows, (std::vector<VCsvRow>{{L""}}));

    // A failed read clears the rows too, so a caller never sees those of the previous file.
    EXPECT_FALSE(ReadCsvRows(UTF8ToWString(folder.File("missing.csv")), rows));
    EXPECT_TRUE(rows.empty());
    EXPECT_FALSE(ReadCsvRows(UTF8ToWString(folder.Path()), rows)) << "a folder is no file to read";
}
