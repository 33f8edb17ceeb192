#pragma once
// Helpers shared by every test executable.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/text.h"

namespace testing_support {

// The temporary home folder that the test main sets up before any test runs.
const std::string& HomeFolder();

// What every test main does first: the process takes its turn on the local
// server (common/localserverturn.h), a fresh temporary folder becomes HOME and
// USERPROFILE (kept until the process ends), the locale is set as the
// program sets it, and libxml2 and libxslt are set up (VXmlLibrary) until the
// process ends.
void PrepareTestProcess();

// A fresh folder below the system's temporary folder, removed with its
// contents when the object goes away.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "trelvik-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// The log records written from construction on, with the log showing every level.
class LogCapture {
public:
    LogCapture();
    // The texts of the records of one level (0: every level), in order.
    std::vector<std::wstring> Lines(int level) const;
    std::vector<std::wstring> Lines() const;

private:
    std::uint64_t start_;
};

// The user's locale named by the environment (LC_ALL) while it lives, as
// std::locale("") made meanwhile reads it. Installed() is false, and nothing
// changes, when the locale is missing.
class ScopedUserLocale {
public:
    explicit ScopedUserLocale(const char* name);
    ~ScopedUserLocale();
    ScopedUserLocale(const ScopedUserLocale&) = delete;
    ScopedUserLocale& operator=(const ScopedUserLocale&) = delete;
    bool Installed() const { return installed_; }

private:
    bool installed_ = false;
    bool hadValue_ = false;
    std::string saved_;
};

// A narrow text in the C run-time locale's encoding, widened.
inline std::wstring W(const std::string& s) { return StringToWString(s); }

// A wide text as UTF-8.
inline std::string Utf8(const std::wstring& text) { return WStringToUTF8(text); }

// Whether the lines hold the line.
inline bool Contains(const std::vector<std::wstring>& lines, const std::wstring& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

constexpr double kMax = std::numeric_limits<double>::max();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Whole-file helpers working on raw bytes.
std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);

// Bytes written as hexadecimal pairs ("EF BB BF") and back; handy for
// comparing exact file contents in assertions.
std::string ToHex(const std::string& bytes);
std::string FromHex(const std::string& hex);

// Folder of the fixture files of the current test executable.
std::string DataFolder();

// Folder for test artifacts (screenshots, written charts) in the build tree:
// one of this process's own, "<program>-XXXXXX" in build/artifacts, made on
// first use and kept for a person to look at; never committed. Runs of one
// build at once never write the same file.
std::string ArtifactFolder();

}  // namespace testing_support

// Runs the statement; a VException escaping it fails the test with its texts
// (a test's own gtest/gtest.h gives FAIL).
#define ASSERT_NO_VEXCEPTION(statement)           \
    try {                                         \
        statement;                                \
    } catch (const VException& e) {               \
        FAIL() << WStringToUTF8(e.GetFullText()); \
    }
