/*
 * Runs report templates against a shared test database and reads the results back for comparison.
 * A template text is written to the test's folder, loaded into a builder and built or written
 * inside the test's own transaction, which is rolled back afterwards. The output is then cut down
 * to its root element, parsed as HTML with XPath queries, or hashed anew to check its checksum.
 * The scripted preview and confirmation record what they are shown and give answers fixed
 * beforehand.
 */
#include "report_fixture.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <algorithm>
#include <cstdlib>
#include <locale>
#include <cstring>

#include "baselib/detectoptions.h"
#include "baselib/sha1.h"
#include "baselib/systemoptions.h"
#include "common/dbsupport.h"

namespace reptest {

namespace {

std::string Trimmed(const xmlChar* text) {
    std::string s = text ? reinterpret_cast<const char*>(text) : "";
    const size_t first = s.find_first_not_of(" \t\r\n");
    // Text of white space alone gives an empty string; without this return, substr would be called
    // with npos and throw.
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(" \t\r\n") + 1 - first);
}

}  // namespace

HtmlPage::HtmlPage(const std::string& html) {
    // The error handler is global state of libxml2. It is put back right after parsing, or later
    // errors would be reported to a page that may no longer exist.
    xmlStructuredErrorFunc previous = xmlStructuredError;
    void* previousContext = xmlStructuredErrorContext;
    xmlSetStructuredErrorFunc(this, [](void* self, xmlErrorPtr error) {
        auto* page = static_cast<HtmlPage*>(self);
        page->errors.push_back(error && error->message ? Trimmed(BAD_CAST error->message) : "?");
    });
    doc_ = htmlReadMemory(html.data(), int(html.size()), nullptr, "UTF-8", HTML_PARSE_NONET);
    xmlSetStructuredErrorFunc(previousContext, previous);
}

HtmlPage::~HtmlPage() { xmlFreeDoc(doc_); }

std::vector<std::string> HtmlPage::Select(const std::string& path) const {
    std::vector<std::string> texts;
    xmlXPathContextPtr context = xmlXPathNewContext(doc_);
    xmlXPathObjectPtr found = xmlXPathEvalExpression(BAD_CAST path.c_str(), context);
    // An expression that fails to evaluate or yields no node set gives an empty list, so a
    // misspelt path looks the same as a missing node.
    if (found && found->nodesetval) {
        for (int i = 0; i < found->nodesetval->nodeNr; ++i) {
            xmlChar* text = xmlNodeGetContent(found->nodesetval->nodeTab[i]);
            texts.push_back(Trimmed(text));
            xmlFree(text);
        }
    }
    xmlXPathFreeObject(found);
    xmlXPathFreeContext(context);
    return texts;
}

CellTables HtmlPage::GetTables() const {
    CellTables tables;
    for (const std::string& id : Select("//table/@id")) {
        // The entry is made before the rows are counted, so a table without data rows still
        // appears, with an empty list.
        CellRows& rows = tables[id];
        // Rows holding only th cells are not counted. The parentheses in the query below make the
        // index run over the whole table; without them it would start anew under each parent, such
        // as thead and tbody. XPath counts from 1.
        const size_t count = Select("//table[@id='" + id + "']//tr[td]").size();
        for (size_t r = 1; r <= count; ++r)
            rows.push_back(Select("(//table[@id='" + id + "']//tr[td])[" + std::to_string(r) + "]/td"));
    }
    return tables;
}


bool ScriptedPreview::Preview(const std::wstring& shownTitle, VIBDataHandlerParameter& rows,
                              const std::wstring& shownColumns) {
    ++calls;
    title = shownTitle;
    columns = shownColumns;
    rowCount = rows.GetRowCount();
    return answer_;
}

bool ScriptedConfirm::Confirm(const std::wstring& caption, const std::wstring& text) {
    asked.push_back(caption + L"|" + text);
    // Only the text decides the answer; the caption is merely recorded. Refused questions are
    // recorded as well.
    return std::find(refused_.begin(), refused_.end(), text) == refused_.end();
}

ScopedSystemOption::ScopedSystemOption(const wchar_t* key, const wchar_t* value) : key_(key) {
    GetSystemOptions().GetOption(key_).SetValue(value);
}

ScopedSystemOption::~ScopedSystemOption() { GetSystemOptions().GetOption(key_).ResetToDefault(); }

std::string Body(const std::string& xml) {
    size_t at = 0;
    // Each round skips line ends and one instruction or comment, and the first other text ends the
    // loop. For example, "<?xml ...?>", a line end, "<!--c-->" and "<report/>" leave "<report/>".
    while (true) {
        at = xml.find_first_not_of("\r\n", at);
        if (at == std::string::npos) return "";
        const char* end = xml.compare(at, 2, "<?") == 0 ? "?>" : xml.compare(at, 4, "<!--") == 0 ? "-->" : nullptr;
        if (!end) break;
        at = xml.find(end, at) + std::strlen(end);
    }
    std::string body = xml.substr(at);
    while (!body.empty() && (body.back() == '\r' || body.back() == '\n')) body.pop_back();
    return body;
}

std::vector<std::string> PrologueInstructions(const std::string& xml) {
    std::vector<std::string> found;
    xmlDocPtr doc = xmlReadMemory(xml.data(), int(xml.size()), nullptr, nullptr, 0);
    if (!doc) return found;
    // The root element ends the walk, so instructions inside or after it are left out. The XML
    // declaration is not an instruction node in libxml2 and does not appear either.
    for (xmlNodePtr node = doc->children; node && node->type != XML_ELEMENT_NODE; node = node->next)
        if (node->type == XML_PI_NODE)
            found.push_back(std::string(reinterpret_cast<const char*>(node->name)) + "=" +
                            (node->content ? reinterpret_cast<const char*>(node->content) : ""));
    xmlFreeDoc(doc);
    return found;
}

namespace {

// The order matters, since the result is hashed: an element's attribute values come first, then
// its children in document order. Names, comments and instructions add nothing.
void CollectTexts(xmlNodePtr node, std::string& texts) {
    if (node->type == XML_TEXT_NODE) {
        texts += reinterpret_cast<const char*>(node->content);
        return;
    }
    if (node->type != XML_ELEMENT_NODE) return;
    for (xmlAttrPtr attr = node->properties; attr; attr = attr->next) {
        xmlChar* value = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(attr));
        texts += value ? reinterpret_cast<const char*>(value) : "";
        xmlFree(value);
    }
    for (xmlNodePtr child = node->children; child; child = child->next) CollectTexts(child, texts);
}

}  // namespace

std::string RecomputeChecksum(const std::string& fileBytes) {
    xmlDocPtr doc = xmlReadMemory(fileBytes.data(), int(fileBytes.size()), nullptr, nullptr, 0);
    if (!doc) return "not XML";
    std::string texts = "Hq7vRm2LpXe9TbWs";
    CollectTexts(xmlDocGetRootElement(doc), texts);
    xmlFreeDoc(doc);
    VSha1 sha1;
    for (const char c : texts) sha1.Update(c);
    return sha1.Final();
}

std::string Describe(const VException& e) { return WStringToUTF8(e.GetFullText()); }

// The result is not checked here. If the database could not be made, SetUp fails each test with a
// message of its own.
void DbReport::SetUpTestSuite() {
    SetInitialized<VSystemOptions>();
    SetInitialized<VDetectOptions>();
    dbtest::SharedPassportDatabase();
}

std::shared_ptr<VIBDatabase> DbReport::Database() { return dbtest::SharedPassportDatabase(); }

void DbReport::SetUp() {
    // A failed assertion leaves before the transaction is made, which is why TearDown also accepts
    // a null one.
    ASSERT_TRUE(Database()) << "no passport database";
    transaction_ = std::make_shared<VIBTransaction>(Database()->StartTransaction());
}

void DbReport::TearDown() {
    // A transaction that has already ended is left alone.
    if (transaction_ && transaction_->IsActive()) Database()->Rollback(*transaction_);
}

// What is committed here outlives the rollback in TearDown, so later tests in the same process see
// it too.
void DbReport::RunCommitted(const std::string& sql) {
    if (!Database()) return;  // the missing database is a failure already
    VIBTransaction t = Database()->StartTransaction();
    Database()->ExecuteSQL(t, UTF8ToWString(sql));
    Database()->Commit(t);
}

std::wstring TemplateTest::WriteTemplate(const std::string& text, const std::string& name) const {
    testing_support::WriteBytes(folder_.File(name), text);
    return UTF8ToWString(folder_.File(name));
}

std::unique_ptr<VXMLReportBuilder> TemplateTest::Load(const std::string& text, bool protect) const {
    auto builder = std::make_unique<VXMLReportBuilder>(protect);
    // The default file name is used each time, so a test that loads several templates writes them
    // all to the same path.
    builder->LoadTemplate(WriteTemplate(text));
    return builder;
}

std::string DbReport::Build(VXMLReportBuilder& builder, VProgressInterface* progress) {
    return builder.BuildReport(UTF8ToWString(folder_.Path()), L"", Database(), transaction_, progress);
}

std::string DbReport::BuildBody(const std::string& text) { return Body(Build(*Load(text))); }

std::string DbReport::Write(VXMLReportBuilder& builder, int mode) {
    builder.WriteReport(UTF8ToWString(folder_.Path()), L"", Database(), transaction_, nullptr, mode);
    // The folder and file name are asked for only after the report is written, as the builder
    // holds them.
    const std::string folder = WStringToUTF8(builder.GetOutFolder());
    return testing_support::ReadBytes(folder + "/" + WStringToUTF8(builder.GetOutFile()));
}

}  // namespace reptest
