// Every statement text the program holds prepares against a passport
// database made by the program's own creation path, and every SQL text
// written in the sources is one of them (or a grid template, which the grid
// link tests prepare filled as the grids fill them).
#include <gtest/gtest.h>

#include <cwctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/commands/appstatements.h"
#include "app/gridlinks/grid_templates.h"
#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "common/dbfixture.h"
#include "dblib/dblib.h"
#include "implib/importstatements.h"
#include "uilib/uistatements.h"

namespace {

// Joins the statement lists of the four libraries and layers into one. One test prepares each of
// these texts, and the source scan looks literals up in them, so a statement missing from its list
// escapes the first test and is reported by the second.
VSqlTexts AllStatementTexts() {
    VSqlTexts texts = DbStatementTexts();
    AppendSqlTexts(texts, ImportStatementTexts());
    AppendSqlTexts(texts, UiStatementTexts());
    AppendSqlTexts(texts, AppStatementTexts());
    return texts;
}

// A run of adjacent string literals of a source file, joined as the
// compiler joins them, with the line it starts on.
struct SourceText {
    // The line of the first literal of a run; literals joined to it later extend the text and
    // leave this number alone.
    size_t line = 0;
    std::string text;
};

// The string literals of a C++ source, past comments and character literals.
// Escapes other than \" \\ \n \t and \' stay as written.
std::vector<SourceText> StringLiterals(const std::string& s) {
    std::vector<SourceText> found;
    size_t line = 1;
    size_t i = 0;
    // Where the last literal ended; a literal that follows with only blanks
    // and comments between continues it.
    bool joinable = false;
    // Moves the position past blanks and comments and counts the line breaks it passes. A line
    // comment stops at its line break, which the next round counts as a blank; a block comment
    // counts its own. Comments leave the joinable flag untouched, so a run continues across them.
    auto skipBlank = [&](size_t& at) {
        for (;;) {
            if (at < s.size() && std::isspace(static_cast<unsigned char>(s[at]))) {
                if (s[at] == '\n') ++line;
                ++at;
            } else if (s.compare(at, 2, "//") == 0) {
                at = s.find('\n', at);
                if (at == std::string::npos) at = s.size();
            } else if (s.compare(at, 2, "/*") == 0) {
                const size_t end = s.find("*/", at + 2);
                // A block comment that is never closed runs to the end of the text.
                const size_t stop = end == std::string::npos ? s.size() : end + 2;
                for (size_t k = at; k < stop; ++k) line += s[k] == '\n';
                at = stop;
            } else {
                return;
            }
        }
    };
    while (i < s.size()) {
        skipBlank(i);
        if (i >= s.size()) break;
        const char c = s[i];
        // A literal's prefix: L, u8, u, U.
        size_t quote = i;
        // From here on quote is where the opening quote, or the R of a raw string, would stand.
        // Without a prefix it is the current position.
        if (c == 'L' || c == 'U') quote = i + 1;
        if (c == 'u') quote = s.compare(i, 2, "u8") == 0 ? i + 2 : i + 1;
        // Keeps the last letter of a longer identifier from being taken for a literal's prefix.
        const bool previousIsWord = i > 0 && (std::isalnum(static_cast<unsigned char>(s[i - 1])) || s[i - 1] == '_');
        if (quote < s.size() && s[quote] == 'R' && s.compare(quote + 1, 1, "\"") == 0 && !previousIsWord) {
            const size_t open = s.find('(', quote + 2);
            // A raw string ends only at the parenthesis, its delimiter and the quote together. In
            // R"(delete from T where s = ')')" the delimiter is empty, so the first closing
            // parenthesis, followed by an apostrophe, does not end it and the second, followed by
            // the quote, does.
            const std::string close = ")" + s.substr(quote + 2, open - quote - 2) + "\"";
            const size_t end = s.find(close, open);
            std::string text = s.substr(open + 1, end - open - 1);
            if (joinable && !found.empty())
                found.back().text += text;
            else
                found.push_back({line, text});
            // Line breaks inside the raw text are counted after the literal is recorded, so its
            // entry keeps the line it starts on.
            for (char k : text) line += k == '\n';
            i = end + close.size();
            joinable = true;
            continue;
        }
        if (quote < s.size() && s[quote] == '"' && (quote == i || !previousIsWord)) {
            std::string text;
            size_t k = quote + 1;
            while (k < s.size() && s[k] != '"') {
                // The character after a backslash is taken together with it, so an escaped quote
                // does not end the literal.
                if (s[k] == '\\' && k + 1 < s.size()) {
                    const char e = s[k + 1];
                    if (e == '"' || e == '\\' || e == '\'')
                        text += e;
                    else if (e == 'n')
                        text += '\n';
                    else if (e == 't')
                        text += '\t';
                    else
                        text += s.substr(k, 2);
                    k += 2;
                } else {
                    text += s[k++];
                }
            }
            if (joinable && !found.empty())
                found.back().text += text;
            else
                found.push_back({line, text});
            i = k + 1;
            joinable = true;
            continue;
        }
        // Other code ends the run. In "insert into " + table, L"x" the plus sign and the name part
        // the two literals, which are recorded as two texts.
        joinable = false;
        if (c == '\'') {
            // A character literal: '"' must not open a string.
            size_t k = i + 1;
            while (k < s.size() && s[k] != '\'') k += s[k] == '\\' ? 2 : 1;
            // The loop above steps over a backslash and the character after it together, so an
            // escaped apostrophe does not close the literal early.
            i = k + 1;
            continue;
        }
        ++i;
    }
    return found;
}

// A literal that starts a statement: the words a statement text begins with.
bool StartsStatement(const std::wstring& text) {
    size_t at = 0;
    while (at < text.size() && std::iswspace(text[at])) ++at;
    // Twenty characters are enough for the longest opening in the list, "execute procedure " with
    // its 18.
    std::wstring head = text.substr(at, 20);
    for (wchar_t& c : head) c = wchar_t(std::towlower(c));
    // The blank at the end of an opening keeps words such as "selected" out. "execute block" has
    // none, so a parenthesis or a line break may follow it directly.
    for (const wchar_t* word : {L"select ", L"insert into ", L"update ", L"delete from ", L"execute procedure ",
                                L"execute block", L"merge into ", L"update or insert "})
        if (head.rfind(word, 0) == 0) return true;
    return false;
}

// Builds one passport database for the suite, since the test only prepares statements and needs no
// fresh one.
class AllStatements : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = std::make_unique<dbtest::ServerFolder>();
        db_ = dbtest::NewPassportDatabase("", folder_->File("passport.fdb"));
    }
    static void TearDownTestSuite() {
        // The database is released before the folder that its file lies in.
        db_.reset();
        folder_.reset();
    }

    static std::unique_ptr<dbtest::ServerFolder> folder_;
    static std::shared_ptr<VIBDatabase> db_;
};
std::unique_ptr<dbtest::ServerFolder> AllStatements::folder_;
std::shared_ptr<VIBDatabase> AllStatements::db_;

TEST_F(AllStatements, EveryTextPreparesAgainstAPassportDatabase) {
    ASSERT_TRUE(db_ && db_->IsConnected());
    VIBTransaction t = db_->StartTransaction();
    std::vector<std::string> failures;
    // Failures are gathered and reported together by name, so one run shows each statement that
    // does not prepare, not just the first.
    for (const VSqlText& text : AllStatementTexts()) {
        try {
            db_->CheckStatement(t, text.text);
        } catch (const VException& e) {
            failures.push_back(text.name + ": " + WStringToUTF8(e.GetFullText()));
        } catch (const std::exception& e) {
            failures.push_back(text.name + ": " + e.what());
        }
    }
    db_->Rollback(t);
    std::string all;
    for (const std::string& failure : failures) all += failure + "\n";
    EXPECT_TRUE(failures.empty()) << all;
}

// The folders whose sources are read, one test each.
const std::vector<std::string> kSourceFolders{"dblib",        "grlib",       "replib",          "implib/common",
                                              "implib/ekasui", "implib/kvlp", "implib/kvlpconvert",
                                              "implib/passportcsv", "uilib", "app"};

// The parameter is a source folder relative to the source root.
class StatementSources : public ::testing::TestWithParam<std::string> {};

TEST_P(StatementSources, EveryStatementTextIsListed) {
    std::vector<std::wstring> known;
    for (const VSqlText& text : AllStatementTexts()) known.push_back(text.text);
    // Grid templates count as known here but are not in AllStatementTexts, so the test that
    // prepares statements does not cover them.
    for (const auto& t : gridtemplates::GridTemplates()) known.push_back(t.text);

    const std::filesystem::path root(TRELVIK_SOURCE_ROOT);
    std::vector<std::string> missing;
    size_t files = 0;
    // The walk goes into subfolders, so "app" also covers the folders below it.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / GetParam())) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".cpp" && extension != ".h") continue;
        ++files;
        std::ifstream file(entry.path(), std::ios::binary);
        std::stringstream content;
        content << file.rdbuf();
        for (const SourceText& literal : StringLiterals(content.str())) {
            const std::wstring text = UTF8ToWString(literal.text);
            if (!StartsStatement(text)) continue;
            bool listed = false;
            // A literal need only be a part of a known statement, because a text put together at
            // run time has just its opening in the literal. Case and blanks must match exactly
            // here, although StartsStatement ignores case.
            for (const std::wstring& statement : known)
                if (statement.find(text) != std::wstring::npos) {
                    listed = true;
                    break;
                }
            if (!listed)
                missing.push_back(std::filesystem::relative(entry.path(), root).string() + ":" +
                                  std::to_string(literal.line) + ": " + literal.text);
        }
    }
    // Without this a folder with no .cpp or .h file would pass, having checked nothing.
    EXPECT_GT(files, 0u) << "the scan reads the sources";
    std::string all;
    for (const std::string& text : missing) all += text + "\n";
    EXPECT_TRUE(missing.empty()) << missing.size() << " statement texts are not in the lists:\n" << all;
}

INSTANTIATE_TEST_SUITE_P(Folders, StatementSources, ::testing::ValuesIn(kSourceFolders),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             // Test names may hold letters, digits and underscores only, so
                             // "implib/common" becomes "implib_common".
                             for (char& c : name)
                                 if (c == '/') c = '_';
                             return name;
                         });

TEST(StatementScan, FindsTheLiteralsAsTheCompilerJoinsThem) {
    const std::string source =
        "// \"select commented\"\n"
        "const char* a = \"select id \" /* \"no\" */ \"from T where x = ?\";\n"
        "char q = '\"'; const wchar_t* b = L\"update T set \\\"N\\\" = ?\";\n"
        "auto c = R\"(delete from T where s = ')')\" ;\n"
        "f(\"insert into \" + table, L\"x\");\n";
    const std::vector<SourceText> found = StringLiterals(source);
    std::vector<std::string> texts;
    for (const SourceText& text : found) texts.push_back(std::to_string(text.line) + " " + text.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"2 select id from T where x = ?", "3 update T set \"N\" = ?",
                                               "4 delete from T where s = ')'", "5 insert into ", "5 x"}));
    EXPECT_TRUE(StartsStatement(L"  SELECT a from b"));
    EXPECT_FALSE(StartsStatement(L"selected rows"));
}

}  // namespace
