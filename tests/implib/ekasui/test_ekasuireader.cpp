/*
 * Checks how XML files are found by name, opened and walked row by row. Most tests write a small
 * file into a PackageFolder, construct a VEKASUIXmlReader with the expected root and row names,
 * and look at IsLoaded before reading values. A loaded reader already stands on its first row;
 * Next moves on and First goes back. Values come either from the attributes of a row or from its
 * child elements, and the two modes treat a missing name differently. The last test compares the
 * rows of VXmlRowTable with the children in a VXmlDocument tree, which serves as the reference.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "baselib/text.h"
#include "common/dbsupport.h"
#include "implib/common/xmldocument.h"
#include "implib/common/xmlrowtable.h"
#include "implib/ekasui/ekasuixmlreader.h"
#include "implib/common/packagefile.h"
#include "implib/xmlfixture.h"

using implibtest::PackageFolder;
using implibtest::Utf8Xml;

namespace {

// Every row's value of one field, walked with First and Next.
std::vector<std::wstring> Column(VEKASUIXmlReader& reader, const std::wstring& field) {
    // First already stands on a row, so the loop reads before it calls Next; starting with Next
    // would lose the first value. The walk leaves the reader behind the last row, and a caller has
    // to call First before reading again.
    std::vector<std::wstring> values;
    if (!reader.First()) return values;
    do values.push_back(reader.GetValue(field, L"NULL"));
    while (reader.Next());
    return values;
}

}  // namespace

// The names of the root and of the first child element are matched without regard to letter case.
// A leading comment does not spoil the match, but a first element of another name does, even when
// a fitting row follows it.
TEST(EKASUIReader, LoadsOnlyAFileWhoseRootAndFirstChildFit) {
    struct Case {
        const char* what;
        std::string bytes;
        bool loaded;
    } cases[] = {
        {"names in another letter case", Utf8Xml("<vus_RESULT VersionDate=\"v\"><VUS ID=\"1\"/></vus_RESULT>"),
         true},
        {"indentation between the elements",
         Utf8Xml("<VUS_result>\n  <vus ID=\"1\"/>\n  <vus ID=\"2\"/>\n</VUS_result>\n"), true},
        {"a comment before the first row", Utf8Xml("<VUS_result><!-- c --><vus ID=\"1\"/></VUS_result>"), true},
        {"a first child of another name", Utf8Xml("<VUS_result><wrn ID=\"1\"/><vus ID=\"2\"/></VUS_result>"),
         false},
        {"another root", Utf8Xml("<WRN_result><vus ID=\"1\"/></WRN_result>"), false},
        {"a root without rows", Utf8Xml("<VUS_result VersionDate=\"v\">\n</VUS_result>"), false},
        {"a truncated file", Utf8Xml("<VUS_result><vus ID=\"1\"/><vus ID="), false},
        {"a file that is not XML", "ID;KM;M\n1;2;3\n", false},
        {"an empty file", "", false},
    };
    PackageFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dbtest::LogCapture log;
        // The constructor does not throw for a file it rejects; the outcome is known only from
        // IsLoaded. Each case reuses the name VUS.xml, so the reader has to see the bytes just
        // written.
        const VEKASUIXmlReader reader(StringToWString(folder.Write("VUS.xml", c.bytes)), L"VUS_result", L"vus",
                                      VEKASUIXmlReader::Attributes);
        EXPECT_EQ(reader.IsLoaded(), c.loaded);
    }
    // A path with no file behind it ends the same way as a broken file: the object is constructed
    // and IsLoaded is false.
    const VEKASUIXmlReader missing(folder.WPath("NONE.xml"), L"VUS_result", L"vus", VEKASUIXmlReader::Attributes);
    EXPECT_FALSE(missing.IsLoaded());
}

// The row name is checked for the first row only. After that each child of the root is a row, be
// it an element of another name, a comment or text that is not blank.
TEST(EKASUIReader, WalksEverySiblingOnceTheFirstRowMatched) {
    PackageFolder folder;
    const std::string path = folder.Write("VUS.xml", Utf8Xml("<VUS_result VersionDate=\"2023-05-17 10:21:33\">\n"
                                                             "  <vus ID=\"1\" SITEID=\"17\" KM=\"1,5\"/>\n"
                                                             "  <!-- a comment counts as a row -->\n"
                                                             "  <wrn ID=\"2\" KM=\"1,234,5\"/>\n"
                                                             "  text that is not blank\n"
                                                             "  <vus ID=\"3\" siteid=\"5\"/>\n"
                                                             "</VUS_result>\n"));
    VEKASUIXmlReader reader(StringToWString(path), L"VUS_result", L"vus", VEKASUIXmlReader::Attributes);
    ASSERT_TRUE(reader.IsLoaded());
    EXPECT_EQ(reader.GetVersionDate(), L"2023-05-17 10:21:33");
    // Five rows come from three elements: vus, the comment, wrn, the text, vus. The comment and
    // the text have no attributes and give the default, while the white space between the rows
    // gives no row.
    EXPECT_EQ(Column(reader, L"ID"), (std::vector<std::wstring>{L"1", L"NULL", L"2", L"NULL", L"3"}));
    // Counting left the reader at the end: Next stays false, values default.
    EXPECT_FALSE(reader.Next());
    // Repeated on purpose: calling Next at the end must not wrap round or move the reader.
    EXPECT_FALSE(reader.Next());
    EXPECT_EQ(reader.GetValue(L"ID", L"NULL"), L"NULL");

    // First also works after the end was reached, so one reader can be walked more than once.
    ASSERT_TRUE(reader.First());
    EXPECT_EQ(reader.GetValue(L"SITEID", L"NULL"), L"17");
    // GetDecimal turns the decimal comma into a point, so 1,5 is read as 1.5.
    EXPECT_EQ(reader.GetDecimal(L"KM", L"NULL"), L"1.5");
    EXPECT_EQ(reader.GetDecimal(L"NONE", L"NULL"), L"NULL");
    ASSERT_TRUE(reader.Next());
    // The reader is on the comment row here. The default is handed back as given, whatever text it
    // is.
    EXPECT_EQ(reader.GetValue(L"ID", L"дефолт"), L"дефолт");
    ASSERT_TRUE(reader.Next());
    // Only the first comma is replaced: 1,234,5 becomes 1.234,5.
    EXPECT_EQ(reader.GetDecimal(L"KM", L"NULL"), L"1.234,5");
    // Two steps are needed to reach the last vus, because the text between the elements is a row
    // of its own.
    ASSERT_TRUE(reader.Next());
    ASSERT_TRUE(reader.Next());
    // Attribute names are matched with their case.
    EXPECT_EQ(reader.GetValue(L"SITEID", L"NULL"), L"NULL");
    EXPECT_EQ(reader.GetValue(L"siteid", L"NULL"), L"5");
}

// GetVersionDate takes no default, so an absent attribute shows up as an empty string and not as a
// failed load.
TEST(EKASUIReader, VersionDateIsEmptyWithoutTheAttribute) {
    PackageFolder folder;
    const std::string path = folder.Write("UP.xml", Utf8Xml("<UP_result><up UP_NOM=\"1\"/></UP_result>"));
    const VEKASUIXmlReader reader(StringToWString(path), L"UP_result", L"up", VEKASUIXmlReader::Attributes);
    ASSERT_TRUE(reader.IsLoaded());
    EXPECT_EQ(reader.GetVersionDate(), L"");
}

TEST(EKASUIReader, ReadsTheEncodingTheFileDeclares) {
    PackageFolder folder;
    // "Московская" in Windows-1251, and the same text in UTF-8 behind a byte-order mark.
    const std::string cp1251Name = "\xcc\xee\xf1\xea\xee\xe2\xf1\xea\xe0\xff";
    // Two bytes for each letter here against one in Windows-1251, so a reader that ignored the
    // declared encoding could not give the same text for both files.
    const std::string utf8Name =
        "\xd0\x9c\xd0\xbe\xd1\x81\xd0\xba\xd0\xbe\xd0\xb2\xd1\x81\xd0\xba\xd0\xb0\xd1\x8f";
    const std::string files[] = {
        folder.Write("cp1251.xml", "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<UP_result><up NAME=\"" +
                                       cp1251Name + "\"/></UP_result>"),
        folder.Write("bom.xml",
                     "\xef\xbb\xbf" + Utf8Xml("<UP_result><up NAME=\"" + utf8Name + "\"/></UP_result>")),
    };
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        const VEKASUIXmlReader reader(StringToWString(path), L"UP_result", L"up", VEKASUIXmlReader::Attributes);
        ASSERT_TRUE(reader.IsLoaded());
        // Read without calling First: loading has already placed the reader on the first row.
        EXPECT_EQ(reader.GetValue(L"NAME", L"NULL"), L"Московская");
    }
}

// In this mode a field is a child element of the row and its value is the text of that element.
// Code that relies on the default for missing fields cannot simply be switched over from
// Attributes.
TEST(EKASUIReader, ChildElementModeReadsAMapOfTheRow) {
    PackageFolder folder;
    const std::string path = folder.Write(
        "KM.xml", Utf8Xml("<KM_result><km><KM>12</KM><LEN>1000,5</LEN><KM>13</KM></km><km/></KM_result>"));
    VEKASUIXmlReader reader(StringToWString(path), L"KM_result", L"km", VEKASUIXmlReader::ChildElements);
    ASSERT_TRUE(reader.IsLoaded());
    EXPECT_EQ(reader.GetValue(L"KM", L"NULL"), L"12");  // the first of a repeated name
    EXPECT_EQ(reader.GetDecimal(L"LEN", L"NULL"), L"1000.5");
    EXPECT_THROW(reader.GetValue(L"M", L"NULL"), std::out_of_range);  // no default in this mode
    ASSERT_TRUE(reader.Next());
    // The empty km is still a row, and the values of the previous row must not linger: KM was 12
    // there and is missing here.
    EXPECT_THROW(reader.GetValue(L"KM", L"NULL"), std::out_of_range);
}

TEST(EKASUIReader, LoadsNothingFromOutsideTheFile) {
    PackageFolder folder;
    folder.Write("secret.txt", "SECRET");
    // The entity ext points to the file written beside this one, so resolving it would put the
    // text of that file between a and b.
    const std::string path =
        folder.Write("KM.xml", Utf8Xml("<!DOCTYPE KM_result [<!ENTITY ext SYSTEM \"secret.txt\">]>\n"
                                       "<KM_result><km><NAME>a&ext;b</NAME></km></KM_result>"));
    dbtest::LogCapture log;
    VEKASUIXmlReader reader(StringToWString(path), L"KM_result", L"km", VEKASUIXmlReader::ChildElements);
    ASSERT_TRUE(reader.IsLoaded());
    // Only the absence of the foreign text is required. What stands in place of the entity is left
    // open, so the check does not compare the whole value.
    EXPECT_EQ(reader.GetValue(L"NAME", L"NULL").find(L"SECRET"), std::wstring::npos);
}

// UP.xml and up.xml have to exist side by side, so this test needs a file system that tells letter
// case apart.
TEST(PackageFiles, ExactNameFirstElseAnyLetterCase) {
    PackageFolder folder;
    folder.Write("way.XML", "a");
    folder.Write("UP.xml", "b");
    folder.Write("up.xml", "c");
    const std::wstring base = folder.WFolder();
    // The path returned carries the name as it is on disk, not as it was asked for.
    EXPECT_EQ(FindPackageFile(base, L"Way.xml"), base + L"/way.XML");
    // A folder given with a trailing slash must not lead to a doubled one in the result.
    EXPECT_EQ(FindPackageFile(base + L"/", L"WAY.xml"), base + L"/way.XML");
    // The form with one argument takes folder and name as a single path, and only the name differs
    // in case here.
    EXPECT_EQ(FindPackageFile(base + L"/Way.xml"), base + L"/way.XML");
    // The exact name wins although UP.xml comes earlier in name order.
    EXPECT_EQ(FindPackageFile(base, L"up.xml"), base + L"/up.xml");
    EXPECT_EQ(FindPackageFile(base, L"Up.xml"), base + L"/UP.xml");  // the first in name order
    // No match is reported as an empty path, not as an exception.
    EXPECT_EQ(FindPackageFile(base, L"KM.xml"), L"");
    EXPECT_TRUE(PackageFileExists(base, L"WAY.XML"));
    EXPECT_FALSE(PackageFileExists(base + L"/missing", L"WAY.XML"));

    // The readers open their files through it.
    folder.Write("vus.XmL", Utf8Xml("<VUS_result><vus ID=\"1\"/></VUS_result>"));
    // The path asks for VUS.xml while the disk holds vus.XmL, so loading succeeds only if the
    // reader resolves the name first.
    const VEKASUIXmlReader reader(base + L"/VUS.xml", L"VUS_result", L"vus", VEKASUIXmlReader::Attributes);
    EXPECT_TRUE(reader.IsLoaded());
}

TEST(EKASUIReader, AttributesAreFoundByTheirWholeName) {
    PackageFolder folder;
    const std::string path = folder.Write(
        "VUS.xml", Utf8Xml("<VUS_result xmlns:a=\"urn:a\"><vus ID=\"1\" a:ID=\"2\" Имя=\"Клин &amp; Ко\" "
                           "NAME=\"\"/></VUS_result>"));
    const VEKASUIXmlReader reader(StringToWString(path), L"VUS_result", L"vus", VEKASUIXmlReader::Attributes);
    ASSERT_TRUE(reader.IsLoaded());
    struct Case {
        const wchar_t* name;
        const wchar_t* value;
    } cases[] = {
        {L"ID", L"1"}, {L"a:ID", L"2"}, {L"Имя", L"Клин & Ко"}, {L"NAME", L""}, {L"id", L"NULL"}, {L"I", L"NULL"},
        {L"b:ID", L"NULL"},
    };
    for (const auto& c : cases) EXPECT_EQ(reader.GetValue(c.name, L"NULL"), c.value) << WStringToUTF8(c.name);
}

namespace {

// The root's children as the document tree keeps them (white-space text
// dropped): per child its element name, "-" for another node, and its
// attributes as NAME=VALUE.
std::vector<std::string> TreeChildren(const std::string& path) {
    VXmlDocument document;
    // A failed load gives a marker line, which keeps it apart from a root without children, whose
    // list is empty.
    if (!document.Load(StringToWString(path))) return {"not loaded"};
    std::vector<std::string> children;
    for (const VXmlNode* child = FirstChild(document.Root()); child; child = NextSibling(child)) {
        std::string line = ElementName(child).empty() ? "-" : WStringToUTF8(ElementName(child));
        // The attributes are listed in this fixed order, not in the order of the file, so both
        // helpers build comparable lines.
        for (const char* name : {"ID", "a:ID", "NAME"})
            if (const auto value = Attribute(child, StringToWString(name)))
                line += std::string(" ") + name + "=" + WStringToUTF8(*value);
        children.push_back(line);
    }
    return children;
}

// Builds the same lines as TreeChildren from the row table. The two must keep the same format,
// since the test compares their results as plain strings.
std::vector<std::string> TableChildren(const std::string& path) {
    VXmlRowTable table;
    // AllNodes makes comments, text and other non-element children take rows too, as they do in
    // the tree.
    if (!table.Load(StringToWString(path), VXmlRootChildren::AllNodes)) return {"not loaded"};
    std::vector<std::string> children;
    // Rows are numbered from 1, so RowCount itself is the last valid row.
    for (std::size_t row = 1; row <= table.RowCount(); ++row) {
        std::string line = table.IsElement(row) ? std::string(table.Name(row)) : "-";
        if (table.IsElement(row))
            for (const char* name : {"ID", "a:ID", "NAME"})
                if (const auto value = table.Attribute(row, name))
                    line += std::string(" ") + name + "=" + std::string(*value);
        children.push_back(line);
    }
    return children;
}

}  // namespace

// The reader walks the root's children without building the document tree;
// it must see the children the tree has, whatever lies between the rows.
TEST(EKASUIReader, SeesTheRootsChildrenAsTheDocumentTreeHasThem) {
    // The bodies mix what can lie between rows: neighbouring comments, character references, CDATA
    // next to blank text, processing instructions, nested elements, and entities that expand to
    // text or to an element. The root without children must give an empty list on both sides.
    const char* const cases[] = {
        "<R><r ID=\"1\"/>\n  <r ID=\"2\"/>\n</R>",
        "<R><r ID=\"1\"/><!-- a --><!-- b --><r ID=\"2\"/></R>",
        "<R>\n<r ID=\"1\"/> text &amp; more &#65; <r ID=\"2\"/>tail</R>",
        "<R><r ID=\"1\"/><![CDATA[x]]><![CDATA[ ]]>\n<![CDATA[y]]><r ID=\"2\"/></R>",
        "<R><r ID=\"1\"/><?pi data?> <?pi?><r ID=\"2\"><inner ID=\"9\">deep<!-- deep --></inner></r></R>",
        "<!DOCTYPE R [<!ENTITY e \"text\"><!ENTITY el \"<r ID='7'/>\">]>\n"
        "<R><r ID=\"1\" NAME=\"a&e;b\"/>&e;<r ID=\"2\"/> x&e;y &el;</R>",
        "<R xmlns:a=\"urn:a\"><a:r a:ID=\"1\" NAME=\"Клин &amp; Ко\"/>\r\n\t<r ID=\"&#x31;&lt;\"/></R>",
        "<!-- before --><R/><!-- after -->",
    };
    PackageFolder folder;
    for (const char* body : cases) {
        SCOPED_TRACE(body);
        const std::string path = folder.Write("R.xml", Utf8Xml(body));
        // No expected list is written down; the tree decides. A new case therefore needs only its
        // XML body.
        EXPECT_EQ(TableChildren(path), TreeChildren(path));
    }
}
