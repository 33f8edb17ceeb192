#pragma once
// What the report tests share: a passport database per process for the
// suites named Database*, template files in a folder of each test's own, and
// scripted stand-ins for the progress window, the row preview and the
// confirmation box.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/progress.h"
#include "baselib/text.h"
#include "common/test_support.h"
#include "dblib/dblib.h"
#include "replib/confirm.h"
#include "replib/preview.h"
#include "replib/reportbuilder.h"

namespace reptest {

// Counts the steps and messages; reports a cancel once the given number of
// steps has been made.
class CountingProgress : public VProgressInterface {
public:
    explicit CountingProgress(int cancelAfterSteps = -1) : cancelAfter_(cancelAfterSteps) {}
    void SetRange(uint64_t, uint64_t) override {}
    void SetPosition(uint64_t, uint64_t) override {}
    void Step(uint64_t line) override { steps += line == 0 ? 1 : 0; }
    void SetMessage(uint64_t, const wchar_t* text) override { messages.push_back(text ? text : L""); }
    void SetTitle(const wchar_t*) override {}
    bool IsCancelled() override { return cancelAfter_ >= 0 && steps >= cancelAfter_; }
    void Update() override { ++updates; }

    int steps = 0;
    int updates = 0;
    std::vector<std::wstring> messages;

private:
    int cancelAfter_;
};

// Answers with the given result and keeps the rows flagged; records what it
// was shown.
class ScriptedPreview : public VPreview {
public:
    ScriptedPreview(bool answer, std::vector<bool> keep) : answer_(answer), keep_(std::move(keep)) {}
    bool Preview(const std::wstring& title, VIBDataHandlerParameter& rows, const std::wstring& columns) override;
    std::vector<bool> GetSelection() override { return keep_; }

    int calls = 0;
    std::wstring title;
    std::wstring columns;
    size_t rowCount = 0;

private:
    bool answer_;
    std::vector<bool> keep_;
};

// Refuses the questions it is given, agrees to every other; records them all.
class ScriptedConfirm : public VConfirm {
public:
    explicit ScriptedConfirm(std::vector<std::wstring> refused) : refused_(std::move(refused)) {}
    bool Confirm(const std::wstring& caption, const std::wstring& text) override;

    std::vector<std::wstring> asked;  // "caption|text"

private:
    std::vector<std::wstring> refused_;
};

// The user's locale named by the environment while it lives.
using ScopedUserLocale = testing_support::ScopedUserLocale;

// A system option set for the test's duration, back to its default afterwards.
class ScopedSystemOption {
public:
    ScopedSystemOption(const wchar_t* key, const wchar_t* value);
    ~ScopedSystemOption();
    ScopedSystemOption(const ScopedSystemOption&) = delete;
    ScopedSystemOption& operator=(const ScopedSystemOption&) = delete;

private:
    const wchar_t* key_;
};

// The root element of a written or built XML text as one line: everything
// after the prologue.
std::string Body(const std::string& xml);
// The targets and contents of the prologue's processing instructions:
// "db_id=...", "cs=...".
std::vector<std::string> PrologueInstructions(const std::string& xml);
// The report checksum as an outside checker computes it from the bytes of a
// written file: parsed as any XML reader parses it, then the key and the
// texts of the root element, with SHA-1.
std::string RecomputeChecksum(const std::string& fileBytes);

using CellRows = std::vector<std::vector<std::string>>;
// The data rows (rows of td cells) of every table of a report, by its id.
using CellTables = std::map<std::string, CellRows>;

// An HTML page as libxml2's HTML parser reads it, with the errors the parser
// reported.
class HtmlPage {
public:
    explicit HtmlPage(const std::string& html);
    ~HtmlPage();
    HtmlPage(const HtmlPage&) = delete;
    HtmlPage& operator=(const HtmlPage&) = delete;

    bool Parsed() const { return doc_ != nullptr; }
    // The texts (or one attribute) of the nodes an XPath expression selects,
    // trimmed of surrounding white space.
    std::vector<std::string> Select(const std::string& path) const;
    CellTables GetTables() const;

    std::vector<std::string> errors;

private:
    _xmlDoc* doc_ = nullptr;
};

// A text error of the library as the test's failure message.
std::string Describe(const VException& e);

// Template files in a folder of each test's own.
class TemplateTest : public ::testing::Test {
protected:
    // The template text in a file of the test's folder.
    std::wstring WriteTemplate(const std::string& text, const std::string& name = "template.xml") const;
    // A builder with that template loaded.
    std::unique_ptr<VXMLReportBuilder> Load(const std::string& text, bool protect = false) const;

    testing_support::TempFolder folder_{"trelvik-report"};
};

// One passport database per process for the Database* suites, made by the
// program's creation scripts; a transaction of each test's own, rolled back
// after it; the option sets marked loaded.
class DbReport : public TemplateTest {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    static std::shared_ptr<VIBDatabase> Database();
    // Runs DDL or DML (UTF-8 text) in a transaction of its own and commits it.
    static void RunCommitted(const std::string& sql);

    // Builds with the test's folder and transaction.
    std::string Build(VXMLReportBuilder& builder, VProgressInterface* progress = nullptr);
    // The Body of the template's build.
    std::string BuildBody(const std::string& text);
    // Writes with the test's folder and transaction; answers the written
    // file's bytes.
    std::string Write(VXMLReportBuilder& builder, int mode);

    std::shared_ptr<VIBTransaction> transaction_;
};

// The statement throws std::runtime_error whose text starts with the message.
#define EXPECT_RUNTIME_ERROR(statement, message)                                   \
    try {                                                                          \
        statement;                                                                 \
        ADD_FAILURE() << "no error, expected: " << (message);                      \
    } catch (const std::runtime_error& e) {                                        \
        EXPECT_EQ(std::string(e.what()).rfind(message, 0), 0u) << e.what();        \
    }

}  // namespace reptest
