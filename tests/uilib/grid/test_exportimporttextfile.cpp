// The delimited-text file of a grid: exact bytes written, and read back.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <stdexcept>

#include "baselib/text.h"
#include "common/test_support.h"
#include "uilib/grid/exportimporttextfile.h"

namespace {

using testing_support::ReadBytes;
using testing_support::TempFolder;
using testing_support::WriteBytes;

// Checks the text-file class alone, without a grid or a database, by comparing exact bytes on disk
// and cells read back. An object is built from a path, a format number and a title, then given its
// captions; after that it either takes rows and writes them, or reads a file whose header must
// equal those captions. Lines that don't fit the columns are counted and passed over, while
// repeated captions and files that cannot be opened throw. Separators come from the locale, so
// expected bytes are put together at run time.
std::wstring Wide(const std::string& path) { return StringToWString(path); }
using testing_support::Utf8;

// The list separator the file uses under the test's locale.
std::string Sep() { return Utf8(GetListSeparator()); }

class TextFile : public testing::Test {
protected:
    std::wstring Path(const std::string& name = "table.csv") const { return Wide(folder_.File(name)); }

    // Returns the object with its header set but the file not yet read; the test calls Read
    // itself. Each call overwrites in.csv, so one reader must be read before the next is made.
    VExportImportTextFile Reader(const std::vector<std::wstring>& headers, const std::string& bytes) {
        WriteBytes(folder_.File("in.csv"), bytes);
        VExportImportTextFile file(Path("in.csv"), 1, L"");
        file.SetHeader(headers);
        return file;
    }

    // Turns the cells into a list of rows for comparison. GetCell takes the column first and the
    // row second.
    std::vector<std::vector<std::wstring>> Rows(const VExportImportTextFile& file) {
        std::vector<std::vector<std::wstring>> rows(size_t(file.GetRowCount()));
        for (int r = 0; r < file.GetRowCount(); ++r)
            for (int c = 0; c < file.GetColumnCount(); ++c) rows[size_t(r)].push_back(file.GetCell(c, r));
        return rows;
    }

    TempFolder folder_;
};

TEST_F(TextFile, WritesBomSeparatorAndCrLf) {
    VExportImportTextFile file(Path(), 1, L"");
    file.SetHeader({L"A", L"Б"});
    file.AddRow({L"1", L"кривая"});
    // The empty first field is written as nothing, without quotes, so this line of the file begins
    // with the separator.
    file.AddRow({L"", L"2.5"});
    file.Write();
    const std::string s = Sep();
    // The mark and the "A" are separate literals because a hex escape takes every hex digit that
    // follows, and A is one.
    EXPECT_EQ(ReadBytes(folder_.File("table.csv")),
              "\xEF\xBB\xBF" "A" + s + Utf8(L"Б") + "\r\n1" + s + Utf8(L"кривая") + "\r\n" + s + "2.5\r\n");

    VExportImportTextFile empty(Path("empty.csv"), 1, L"");
    // With no header and no rows the file still gets the byte-order mark and one empty line.
    empty.Write();
    EXPECT_EQ(ReadBytes(folder_.File("empty.csv")), "\xEF\xBB\xBF\r\n");
}

TEST_F(TextFile, FieldsWithSeparatorQuoteLineBreakOrEdgeBlanksAreQuotedAndReadBack) {
    const std::wstring sep = GetListSeparator();
    const std::vector<std::vector<std::wstring>> rows = {
        {L"a" + sep + L"b", L"say \"hi\""},
        {L"first\nsecond", L"  padded  "},
        {L"\"", L""},
        {L"plain", L"line\r\nbreak"},
    };
    VExportImportTextFile out(Path(), 1, L"");
    // The second caption contains the separator, so the header needs quoting as the rows do, and
    // must come back unquoted to match on reading.
    out.SetHeader({L"One", L"Two" + sep + L"Three"});
    for (const auto& row : rows) out.AddRow(row);
    out.Write();
    const std::string bytes = ReadBytes(folder_.File("table.csv"));
    // A quote inside a quoted field is doubled: say "hi" is written as "say ""hi""".
    EXPECT_NE(bytes.find("\"a" + Sep() + "b\"" + Sep() + "\"say \"\"hi\"\"\"\r\n"), std::string::npos) << bytes;
    // The single line feed in the field goes to the file as CR LF, yet the comparison below
    // expects a single line feed back.
    EXPECT_NE(bytes.find("\"first\r\nsecond\"" + Sep() + "\"  padded  \"\r\n"), std::string::npos) << bytes;

    VExportImportTextFile in(Path(), 1, L"");
    in.SetHeader({L"One", L"Two" + sep + L"Three"});
    ASSERT_TRUE(in.Read());
    EXPECT_EQ(Rows(in), rows);
    EXPECT_EQ(in.GetSkippedCount(), 0);
}

TEST_F(TextFile, ReadsWhatItWroteAndLinesOfAnyLength) {
    // Each of these letters takes two bytes in UTF-8, so the line is over 10000 bytes long and a
    // reader with a fixed line buffer would cut it.
    const std::wstring longText(5000, L'ж');
    VExportImportTextFile out(Path(), 1, L"");
    out.SetHeader({L"Код", L"Текст"});
    out.AddRow({L"1", longText});
    out.AddRow({L"2", L"12/31/2099"});
    out.Write();
    VExportImportTextFile in(Path(), 1, L"");
    in.SetHeader({L"Код", L"Текст"});
    ASSERT_TRUE(in.Read());
    ASSERT_EQ(in.GetRowCount(), 2);
    EXPECT_EQ(in.GetCell(1, 0), longText);
    EXPECT_EQ(in.GetCell(1, 1), L"12/31/2099");
    // Valid columns are 0 and 1; column 2 throws and does not return an empty text.
    EXPECT_THROW(in.GetCell(2, 0), std::out_of_range);
}

TEST_F(TextFile, SkippedLinesAreCountedAndTheRestIsRead) {
    const std::string s = Sep();
    // Of the five lines after the header, three are skipped: one field, an empty line, and three
    // fields. In the last line the blanks around unquoted fields are dropped, which is why the
    // writer quotes fields with blanks at the edges.
    auto file = Reader({L"A", L"B"}, "\xEF\xBB\xBF" "A" + s + "B\r\n1" + s + "2\r\nonly\r\n\r\n3" + s + "4" + s +
                                         "5\r\n  6" + s + "7  \r\n");
    ASSERT_TRUE(file.Read());
    EXPECT_EQ(Rows(file), (std::vector<std::vector<std::wstring>>{{L"1", L"2"}, {L"6", L"7"}}));
    EXPECT_EQ(file.GetSkippedCount(), 3);
}

TEST_F(TextFile, HeaderMustMatchExactly) {
    const std::string s = Sep();
    // In turn: captions swapped, another letter case, one too few, one too many. The std::string
    // around "A" gives all the items one type, without which the list's type could not be deduced.
    for (const std::string& header : {"B" + s + "A", "a" + s + "B", std::string("A"), "A" + s + "B" + s + "C"}) {
        auto file = Reader({L"A", L"B"}, header + "\r\n1" + s + "2\r\n");
        EXPECT_FALSE(file.Read()) << header;
        EXPECT_EQ(file.GetRowCount(), 0);
    }
    // Without a byte-order mark, or with plain line feeds, the file reads the same.
    auto plain = Reader({L"A", L"B"}, "A" + s + "B\n1" + s + "2\n");
    EXPECT_TRUE(plain.Read());
    EXPECT_EQ(plain.GetRowCount(), 1);
    // A file of no bytes has no header line, so Read returns false as for a wrong header and does
    // not throw.
    auto empty = Reader({L"A"}, "");
    EXPECT_FALSE(empty.Read());
}

TEST_F(TextFile, OneColumnFileEndsWithoutAnExtraRow) {
    // With a single column an empty line has the right number of fields, one, so it is a row here,
    // where a two-column file would skip it.
    auto file = Reader({L"X"}, "\xEF\xBB\xBFX\r\na\r\n\r\nb\r\n");
    ASSERT_TRUE(file.Read());
    // The empty line among the rows is an empty field; the final line end is no row.
    EXPECT_EQ(Rows(file), (std::vector<std::vector<std::wstring>>{{L"a"}, {L""}, {L"b"}}));
}

TEST_F(TextFile, UnclosedQuoteReadsItsLineAsItStands) {
    const std::string s = Sep();
    // The quote before x is never closed, so it is kept as a plain character and the line is split
    // at its separator. The following line is still read as a row of its own.
    auto file = Reader({L"A", L"B"}, "A" + s + "B\r\n\"x" + s + "y\r\n1" + s + "2\r\n");
    ASSERT_TRUE(file.Read());
    EXPECT_EQ(Rows(file), (std::vector<std::vector<std::wstring>>{{L"\"x", L"y"}, {L"1", L"2"}}));
}

TEST_F(TextFile, RepeatedCaptionsAndBadFilesAreErrors) {
    VExportImportTextFile file(Path(), 1, L"");
    try {
        // Both captions occur twice. The message names А, the first in alphabetical order,
        // although Б comes first in the list.
        file.SetHeader({L"Б", L"А", L"Б", L"А"});
        ADD_FAILURE() << "repeated captions accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).find(Utf8(L"Заголовки столбцов должны быть уникальны [А] [")), 0u)
            << e.what();
    }
    // A row of one text does not fit and is refused with an exception.
    EXPECT_THROW(file.AddRow({L"1"}), std::runtime_error);

    // Constructing the object for a missing file does not throw; the error comes from Read.
    VExportImportTextFile missing(Path("missing.csv"), 1, L"");
    missing.SetHeader({L"A"});
    try {
        missing.Read();
        ADD_FAILURE() << "a missing file reads";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(Utf8(L"Не удалось открыть файл (")), std::string::npos);
    }

    // A folder with the file's name makes opening it for writing fail.
    mkdir(folder_.File("folder.csv").c_str(), 0700);
    VExportImportTextFile unwritable(Path("folder.csv"), 1, L"");
    unwritable.SetHeader({L"A"});
    try {
        unwritable.Write();
        ADD_FAILURE() << "writing into a folder succeeds";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(Utf8(L"Не удалось записать файл (")), std::string::npos);
    }
}

TEST_F(TextFile, HtmlFormatWritesThePageStart) {
    VExportImportTextFile file(Path("page.html"), 2, L"Заголовок");
    file.SetHeader({L"A"});
    file.AddRow({L"1"});
    file.Write();
    const std::string bytes = ReadBytes(folder_.File("page.html"));
    EXPECT_EQ(bytes.find("\xEF\xBB\xBF"), 0u);
    EXPECT_NE(bytes.find(Utf8(L"Заголовок")), std::string::npos);
    // Format 2 writes the mark and the title, but the row added above does not produce a table.
    EXPECT_EQ(bytes.find("<table"), std::string::npos);
}

}  // namespace
