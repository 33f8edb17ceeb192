/*
 * Tests two readers that present XML tables as a current row moved on by Next. VKVLPPackageReader
 * joins the numbered parts of one table, and the package_num and package_count of each root steer
 * its walk. VRowsetXmlReader reads a single file, either a rowset or an Objects root with named
 * rows. Part, Header and RestOfIds build the input and collect the walk, and a LogCapture opened
 * before the reader catches what it reports. The readers differ on an absent field: GetValue
 * throws std::out_of_range in the first and returns the text NULL in the second.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "common/dbsupport.h"
#include "implib/kvlp/kvlppackagereader.h"
#include "implib/common/rowsetxmlreader.h"
#include "implib/xmlfixture.h"

using implibtest::PackageFolder;
using implibtest::Utf8Xml;

namespace {

// One part of a KVL-P table: the header attributes and the rows.
std::string Part(const std::string& header, const std::string& rows) {
    return Utf8Xml("<objects version_bpd=\"v1\" " + header + ">\n" + rows + "</objects>\n");
}

std::string Header(int num, int count, const std::string& road = "17") {
    return "dor=\"" + road + "\" package_num=\"" + std::to_string(num) + "\" package_count=\"" +
           std::to_string(count) + "\"";
}

// The id of every row from the current one on, Next after each.
std::vector<std::wstring> RestOfIds(VKVLPPackageReader& reader) {
    std::vector<std::wstring> ids;
    // The row is read before Next moves, so the reader must already stand on a row; without one
    // GetValue throws. Afterwards the reader is past its end, and Open is needed to walk again.
    do ids.push_back(reader.GetValue(L"ID", L"", true));
    while (reader.Next());
    return ids;
}

// The full path follows this text. For a reader made with km it ends in /km.01.xml, although the
// file written to disk is KM.01.xml.
const std::wstring kBadPart = L"Не удалось загрузить файл ";

}  // namespace

// File names, extensions and row tags differ in letter case from the name given to the reader, and
// the parts still join into one walk of five rows. The road codes 17, 24 and 28 tell which part
// the reader stands in.
TEST(KVLPReader, WalksThePartsInTheOrderOfTheirNumbers) {
    PackageFolder folder;
    folder.Write("NAKL.00.xml", Part(Header(1, 3, "17"), "<nakl id=\"1\" km=\"12,5\"/><nakl id=\"2\"/>"));
    folder.Write("nakl.01.xml", Part(Header(2, 3, "24"), "<NAKL id=\"3\"/>"));
    folder.Write("Nakl.02.XML", Part(Header(3, 3, "28"), "<nakl id=\"4\"/><nakl id=\"5\"/>"));
    dbtest::LogCapture log;
    VKVLPPackageReader reader(folder.WFolder(), L"nakl");
    ASSERT_TRUE(reader.IsLoaded());
    EXPECT_EQ(reader.GetVersion(), L"v1");
    EXPECT_EQ(reader.GetRoadCode(), L"17");
    // The file has a decimal comma, 12,5, and GetDecimal returns it with a point.
    EXPECT_EQ(reader.GetDecimal(L"KM", L"", true), L"12.5");
    EXPECT_EQ(RestOfIds(reader), (std::vector<std::wstring>{L"1", L"2", L"3", L"4", L"5"}));
    // The header follows the current part, and that of the last part stays readable after its rows
    // have run out.
    EXPECT_EQ(reader.GetRoadCode(), L"28");
    EXPECT_FALSE(reader.Next());
    EXPECT_TRUE(log.Lines(1).empty());

    // Open goes back to the first part.
    ASSERT_TRUE(reader.Open());
    EXPECT_TRUE(reader.IsLoaded());
    EXPECT_EQ(reader.GetRoadCode(), L"17");
    EXPECT_EQ(reader.GetValue(L"ID", L"", true), L"1");
}

// Each row knows the line of its part where its tag begins, as an editor
// shows it: after blank lines and comments, over a tag of several lines, in
// the part it came from, whatever the encoding of the part.
// A read of one field keeps that field of every row, across the parts, and
// nothing else of the rows; the header is read whole.
TEST(KVLPReader, AReadOfOneFieldKeepsThatFieldAlone) {
    PackageFolder folder;
    // Traced for up_nom: the blanks around 1001 are trimmed, the second row lacks the field and
    // reads as empty, and the third gives 1002, because the name is matched in its exact case and
    // &#x31; decodes to 1. The up_nom element inside the third row is neither a field nor a row.
    folder.Write("VUS.00.xml", Part(Header(1, 2), "<vus up_nom=\" 1001 \" put_nom=\"1\"/><vus put_nom=\"2\"/>"
                                                  "<vus UP_NOM=\"3003\" up_nom=\"&#x31;002\"><up_nom/></vus>"));
    folder.Write("VUS.01.xml", Part(Header(2, 2, "24"), "<vus up_nom=\"2002\" put_nom=\"1\"/>"));
    VKVLPPackageReader reader(folder.WFolder(), L"vus", "up_nom");
    ASSERT_TRUE(reader.IsLoaded());
    EXPECT_EQ(reader.GetRoadCode(), L"17");
    std::vector<std::wstring> read;
    do {
        read.push_back(reader.GetField(L"up_nom"));
        // GetField answers an absent field with an empty string, where GetValue throws.
        EXPECT_EQ(reader.GetField(L"put_nom"), L"") << "the other fields are not kept";
    } while (reader.Next());
    EXPECT_EQ(read, (std::vector<std::wstring>{L"1001", L"", L"1002", L"2002"}));
    EXPECT_EQ(reader.GetRoadCode(), L"24");
}

TEST(KVLPReader, EachRowKnowsTheLineOfItsPart) {
    PackageFolder folder;
    folder.Write("NAKL.00.xml", Part(Header(1, 2), "<nakl id=\"1\"/>\n\n<!-- два\nряда -->\n<nakl\n id=\"2\"\n/>"));
    folder.Write("NAKL.01.xml", WStringToCP1251(UTF8ToWString(
                                    "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n\n<objects version_bpd=\"v1\" " +
                                    Header(2, 2) + "><nakl id=\"3\" name=\"ж\"/>\n<nakl id=\"4\"/></objects>")));
    VKVLPPackageReader reader(folder.WFolder(), L"nakl");
    ASSERT_TRUE(reader.IsLoaded());
    std::vector<std::pair<std::wstring, std::uint32_t>> lines;
    do lines.emplace_back(reader.GetPartFile() + L" " + reader.GetValue(L"ID", L"", true), reader.GetRowLine());
    while (reader.Next());
    EXPECT_EQ(lines, (std::vector<std::pair<std::wstring, std::uint32_t>>{
                         {L"NAKL.00.xml 1", 3}, {L"NAKL.00.xml 2", 7}, {L"NAKL.01.xml 3", 3}, {L"NAKL.01.xml 4", 4}}));
}

TEST(KVLPReader, FieldNamesAreLowerCasedOnlyOnRequest) {
    PackageFolder folder;
    folder.Write("KM.00.xml", Part(Header(1, 1), "<km km=\"7\"/>"));
    VKVLPPackageReader reader(folder.WFolder(), L"km");
    ASSERT_TRUE(reader.IsLoaded());
    EXPECT_EQ(reader.GetValue(L"KM", L"", true), L"7");
    // With false as the last argument the name is looked up as written, and KM does not find km.
    EXPECT_THROW(reader.GetValue(L"KM", L"", false), std::out_of_range);
    EXPECT_THROW(reader.GetValue(L"m", L"0", true), std::out_of_range);  // the default is not used
}

TEST(KVLPReader, ValuesComeDecodedAndOnlyTheRowsCount) {
    // References of every kind, an entity of the document's own, a CP1251
    // part; text between rows and elements inside a row are no rows.
    PackageFolder folder;
    // In the first row &#x41; is a Latin A and &#1055; a Cyrillic П, so the name decodes to "A & B
    // <AП>", and &st; expands through the DOCTYPE to "ст.". The inner element has an id too, yet
    // the next row must be the one with id 2.
    folder.Write("KM.00.xml",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE objects [<!ENTITY st \"ст.\">]>\n"
                 "<objects version_bpd=\"v1\" " + Header(1, 2) + ">\n"
                 "<km id=\"1\" name=\"A &amp; B &lt;&#x41;&#1055;&gt;\" stn=\"&st; Клин\"><inner id=\"x\"/></km>\n"
                 "text\n<!-- a note --><km id=\"2\" name=\"\"/></objects>\n");
    // The bytes CF F3 F2 FC are "Путь" in CP1251, so this part has to be decoded by its own
    // declaration, not by that of the first. Its root has no version_bpd and is still accepted.
    folder.Write("KM.01.xml", "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<objects " + Header(2, 2) +
                                  "><km id=\"3\" name=\"\xcf\xf3\xf2\xfc\"/></objects>\n");
    dbtest::LogCapture log;
    VKVLPPackageReader reader(folder.WFolder(), L"km");
    ASSERT_TRUE(reader.IsLoaded());
    EXPECT_EQ(reader.GetValue(L"name", L"", false), L"A & B <AП>");
    EXPECT_EQ(reader.GetValue(L"stn", L"", false), L"ст. Клин");
    ASSERT_TRUE(reader.Next());
    EXPECT_EQ(reader.GetValue(L"id", L"", false), L"2");
    // An empty attribute counts as present and gives an empty string, unlike an absent one.
    EXPECT_EQ(reader.GetValue(L"name", L"", false), L"");
    EXPECT_THROW(reader.GetValue(L"stn", L"", false), std::out_of_range);  // nothing kept from the row before
    ASSERT_TRUE(reader.Next());
    EXPECT_EQ(reader.GetValue(L"name", L"", false), L"Путь");
    EXPECT_FALSE(reader.Next());
    EXPECT_TRUE(log.Lines(1).empty());
}

// The count in the current part decides the end: after part 1 of 1 the reader does not go on to
// KM.01.xml, though that file exists and is well formed, and the leftover file is not logged as an
// error.
TEST(KVLPReader, APartOfCountOneEndsTheTable) {
    PackageFolder folder;
    folder.Write("KM.00.xml", Part(Header(1, 1), "<km id=\"1\"/>"));
    folder.Write("KM.01.xml", Part(Header(2, 2), "<km id=\"2\"/>"));
    dbtest::LogCapture log;
    VKVLPPackageReader reader(folder.WFolder(), L"km");
    ASSERT_TRUE(reader.IsLoaded());
    EXPECT_EQ(RestOfIds(reader), std::vector<std::wstring>{L"1"});
    EXPECT_TRUE(log.Lines(1).empty());
}

TEST(KVLPReader, AFirstPartThatDoesNotFitIsNotLoaded) {
    // In the last case the first row is well formed but the part breaks after it, and the reader
    // is still not loaded: a part has to parse to its end before its rows are offered. The
    // accepted case shows that the root name may be in capitals and that dor and version_bpd may
    // be missing.
    struct Case {
        const char* what;
        std::string bytes;
        bool loaded;
    } cases[] = {
        {"a root in capitals", Utf8Xml("<OBJECTS package_num=\"1\" package_count=\"1\"><km/></OBJECTS>"), true},
        {"package_num not a number", Part("package_num=\"x\" package_count=\"1\"", "<km/>"), false},
        {"no package_count", Part("package_num=\"1\"", "<km/>"), false},
        {"another root", Utf8Xml("<rows package_num=\"1\" package_count=\"1\"><km/></rows>"), false},
        {"no rows", Part(Header(1, 1), ""), false},
        {"rows of another table", Part(Header(1, 1), "<way/>"), false},
        {"not XML", "km;m\n", false},
        {"broken after its first row", Part(Header(1, 1), "<km id=\"1\"/><km id=\"2\">"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PackageFolder folder;
        folder.Write("km.00.xml", c.bytes);
        dbtest::LogCapture log;
        const VKVLPPackageReader reader(folder.WFolder(), L"km");
        EXPECT_EQ(reader.IsLoaded(), c.loaded);
    }
    // A folder without parts gives a reader that is not loaded, not an exception.
    PackageFolder empty;
    EXPECT_FALSE(VKVLPPackageReader(empty.WFolder(), L"km").IsLoaded());
}

TEST(KVLPReader, ALaterPartThatDoesNotFitEndsTheWalk) {
    struct Case {
        const char* what;
        std::string second;  // empty: the file is missing
    } cases[] = {
        {"missing", ""},
        {"not XML", "broken <"},
        {"without rows", Part(Header(2, 3), "")},
        {"with a bad header", Part("package_num=\"two\" package_count=\"3\"", "<km id=\"9\"/>")},
        {"with a number that does not move on", Part(Header(1, 3), "<km id=\"9\"/>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PackageFolder folder;
        // Part 1 of 3 makes the reader expect number 2 next, so a second file that says 1 again is
        // refused like a broken one. The third part is valid in every case, yet must not be
        // reached once the second has failed.
        folder.Write("KM.00.xml", Part(Header(1, 3), "<km id=\"1\"/><km id=\"2\"/>"));
        if (!c.second.empty()) folder.Write("KM.01.xml", c.second);
        folder.Write("KM.02.xml", Part(Header(3, 3), "<km id=\"3\"/>"));
        dbtest::LogCapture log;
        VKVLPPackageReader reader(folder.WFolder(), L"km");
        ASSERT_TRUE(reader.IsLoaded());
        // Each row once, then the end, also when asked again.
        EXPECT_EQ(RestOfIds(reader), (std::vector<std::wstring>{L"1", L"2"}));
        EXPECT_FALSE(reader.Next());
        // Past the end there is no current row, so even a field that the earlier rows had throws.
        EXPECT_THROW(reader.GetValue(L"id", L"", true), std::out_of_range);
        const std::vector<std::wstring> errors = log.Lines(1);
        ASSERT_FALSE(errors.empty());
        // Just the last line is compared, which leaves room for a cause logged before it.
        EXPECT_EQ(errors.back(), kBadPart + folder.WFolder() + L"/km.01.xml");
    }
}

namespace {

// Leaves the xml element open, so each use appends the data and the closing tag. The schema block
// yields no rows of its own.
const char* const kRowsetHead =
    "<xml xmlns:s=\"uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882\" xmlns:rs=\"urn:schemas-microsoft-com:rowset\" "
    "xmlns:z=\"#RowsetSchema\">\n"
    "<s:Schema id=\"RowsetSchema\"><s:ElementType name=\"row\"/></s:Schema>\n";

}  // namespace

// The data element is found though written in capitals, but column names keep their letter case:
// nhapr does not find NHAPR and reads as NULL.
TEST(RowsetReader, ReadsTheRowsOfTheDataElement) {
    PackageFolder folder;
    const std::string path = folder.Write(
        "kv_putgl.xml",
        Utf8Xml(std::string(kRowsetHead) +
                "<RS:DATA>\n<z:row NHAPR=\"10\" NPUT=\"1\"/>\n<z:row NHAPR=\"2\"/>\n</RS:DATA>\n</xml>"));
    VRowsetXmlReader reader(StringToWString(path), L"");
    ASSERT_TRUE(reader.HasRow());
    EXPECT_EQ(reader.GetValue(L"NHAPR"), L"10");
    EXPECT_EQ(reader.GetValue(L"nhapr"), L"NULL");
    ASSERT_TRUE(reader.Next());
    EXPECT_EQ(reader.GetValue(L"NPUT"), L"NULL");  // rowsets leave out NULL columns
    EXPECT_FALSE(reader.Next());
    // Once Next has returned false there is no current row, which reads as NULL just like a
    // missing column; First makes the first row current again.
    EXPECT_EQ(reader.GetValue(L"NHAPR"), L"NULL");
    EXPECT_FALSE(reader.Next());
    ASSERT_TRUE(reader.First());
    EXPECT_EQ(reader.GetValue(L"NHAPR"), L"10");
    EXPECT_EQ(reader.GetRoadCode(), L"");
}

TEST(RowsetReader, FilesWithoutRows) {
    PackageFolder folder;
    const std::string cases[] = {
        Utf8Xml(std::string(kRowsetHead) + "<rs:data/></xml>"),
        Utf8Xml(std::string(kRowsetHead) + "</xml>"),
        Utf8Xml(std::string(kRowsetHead) + "<rs:data><rs:insert/></rs:data></xml>"),
    };
    for (const std::string& bytes : cases) {
        VRowsetXmlReader reader;
        // Load tells whether the file parsed and HasRow whether it holds a row, so a well-formed
        // file without rows gives true and then false. An rs:insert inside the data element is not
        // a row.
        EXPECT_TRUE(reader.Load(StringToWString(folder.Write("kv_vus.xml", bytes))));
        EXPECT_FALSE(reader.HasRow());
        EXPECT_FALSE(reader.First());
        EXPECT_FALSE(reader.Next());
        EXPECT_EQ(reader.GetValue(L"ID"), L"NULL");
    }
}

TEST(RowsetReader, ObjectsShapeReadsTheRoadCode) {
    PackageFolder folder;
    const std::string path =
        folder.Write("kv_podr.xml", Utf8Xml("<Objects dor=\"17\"><PODR ID=\"1\"/><podr ID=\"2\"/></Objects>"));
    // The row name podr matches both PODR and podr, and the road code comes from dor on the root.
    VRowsetXmlReader reader(StringToWString(path), L"podr");
    ASSERT_TRUE(reader.HasRow());
    EXPECT_EQ(reader.GetRoadCode(), L"17");
    EXPECT_EQ(reader.GetValue(L"ID"), L"1");
    ASSERT_TRUE(reader.Next());
    EXPECT_EQ(reader.GetValue(L"ID"), L"2");

    // The row would match, but the root is not Objects, so nothing is read.
    const std::string other = folder.Write("kv_way.xml", Utf8Xml("<rows dor=\"17\"><podr ID=\"1\"/></rows>"));
    EXPECT_FALSE(VRowsetXmlReader(StringToWString(other), L"podr").HasRow());
}

TEST(RowsetReader, AFileThatDoesNotParse) {
    PackageFolder folder;
    const std::wstring paths[] = {folder.WPath("kv_none.xml"),
                                  StringToWString(folder.Write("kv_bad.xml", "<xml><rs:data>"))};
    for (const std::wstring& path : paths) {
        dbtest::LogCapture log;
        // The constructor throws where Load returns false, and a missing file is told in the same
        // words as a malformed one. After a failed Load the reader can still be asked and behaves
        // as one without rows.
        try {
            VRowsetXmlReader reader(path, L"");
            ADD_FAILURE() << "no exception";
        } catch (const VException& e) {
            EXPECT_EQ(e.GetMessage(), L"Ошибка разбора XML");
            EXPECT_EQ(e.GetDescription(), L"Ошибка разбора файла " + path);
        }
        VRowsetXmlReader reader;
        EXPECT_FALSE(reader.Load(path));
        EXPECT_FALSE(reader.HasRow());
        EXPECT_EQ(reader.GetValue(L"ID"), L"NULL");
    }
}
