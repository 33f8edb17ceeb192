/*
 * Gives a test process its own home folder and offers tests scratch folders, log capture, a locale
 * switch and byte helpers. PrepareTestProcess must run before code that reads HOME or calls
 * HomeFolder(), which returns an empty string until then. The environment and the log belong to
 * the whole process, so objects that change or watch them affect, and are affected by, everything
 * else running in it.
 */
#include "common/test_support.h"

#include "baselib/log.h"
#include "baselib/platform.h"
#include "baselib/xmllibrary.h"
#include "common/localserverturn.h"

#include <boost/filesystem.hpp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <locale>
#include <sstream>
#include <stdexcept>

namespace testing_support {

namespace {
std::string& HomeStorage() {
    // A function-local static is built on first use, so it does not depend on the order in which
    // other files' statics are initialised.
    static std::string home;
    return home;
}
}  // namespace

const std::string& HomeFolder() { return HomeStorage(); }

void PrepareTestProcess() {
    TakeLocalServerTurn();
    // Statics are destroyed in reverse order of construction, so the home folder outlives the xml
    // object below.
    static TempFolder home("trelvik-home");
    setenv("HOME", home.Path().c_str(), 1);
    setenv("USERPROFILE", home.Path().c_str(), 1);
    HomeStorage() = home.Path();
    platform::SetProgramLocale();
    // Set up on the main thread before any test parses; cleaned up at exit.
    static VXmlLibrary xml;
}

TempFolder::TempFolder(const std::string& prefix) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "-XXXXXX";
    // mkdtemp writes the chosen name over the X's in place, so it needs a writable copy that ends
    // in NUL.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
    path_ = buf.data();
}

TempFolder::~TempFolder() {
    boost::system::error_code ec;
    // With an error code the removal reports failure without throwing, which a destructor must not
    // do; a folder that cannot be removed stays behind.
    boost::filesystem::remove_all(path_, ec);
}

LogCapture::LogCapture() {
    GetLog().SetLevel(1000);
    start_ = GetLog().GetAppendedCount();
}

std::vector<std::wstring> LogCapture::Lines(int level) const {
    // The viewer list keeps only its newest records: follow it by the total.
    const std::uint64_t fresh = GetLog().GetAppendedCount() - start_;
    const size_t count = GetLog().GetRecordCount();
    // If 100 records were appended before construction and 120 by now, 20 are fresh; of 50 still
    // held, those at 30 to 49 are read. Were fresh larger than count, the subtraction below would
    // wrap around.
    if (fresh > count) throw std::runtime_error("the log no longer holds every captured record");
    std::vector<std::wstring> lines;
    for (size_t i = count - size_t(fresh); i < count; ++i) {
        VLogRecord r = GetLog().GetRecord(i);
        if (level == 0 || r.GetLevel() == level) lines.push_back(std::move(r).GetText());
    }
    return lines;
}

std::vector<std::wstring> LogCapture::Lines() const { return Lines(0); }

ScopedUserLocale::ScopedUserLocale(const char* name) {
    try {
        // Constructing a locale of an unknown name throws, so a missing one is noticed before the
        // environment is touched.
        std::locale probe(name);
    } catch (const std::runtime_error&) {
        return;
    }
    installed_ = true;
    const char* old = std::getenv("LC_ALL");
    // An unset LC_ALL and an empty one are told apart, so the destructor can restore either. The
    // value is copied because setenv may invalidate the pointer.
    hadValue_ = old != nullptr;
    saved_ = old ? old : "";
    setenv("LC_ALL", name, 1);
}

ScopedUserLocale::~ScopedUserLocale() {
    if (!installed_) return;
    if (hadValue_)
        setenv("LC_ALL", saved_.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + path);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ToHex(const std::string& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    // As unsigned char, a byte such as 0xEF indexes digits 14 and 15; a signed one would give a
    // negative index.
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Pairs must be separated by white space, since each word yields one byte; a word that does not
// start as a hexadecimal number makes stoi throw.
std::string FromHex(const std::string& hex) {
    std::string out;
    std::istringstream in(hex);
    std::string pair;
    while (in >> pair) out += static_cast<char>(std::stoi(pair, nullptr, 16));
    return out;
}

std::string DataFolder() {
    const char* d = std::getenv("TRELVIK_TEST_DATA");
    if (d && *d) return d;
    // Run by hand: the executable "<layer>_tests" finds tests/<layer>/data.
    boost::system::error_code ec;
    std::string exe = boost::filesystem::read_symlink("/proc/self/exe", ec).filename().string();
    const std::string suffix = "_tests";
    // "calclib_tests" leads to calclib/data below the source folder; a bare "_tests" has no layer
    // name and gives an empty string.
    if (ec || exe.size() <= suffix.size() || exe.compare(exe.size() - suffix.size(), suffix.size(), suffix) != 0)
        return "";
    return std::string(TRELVIK_TESTS_SOURCE_DIR) + "/" + exe.substr(0, exe.size() - suffix.size()) + "/data";
}

std::string ArtifactFolder() {
    // The initialiser runs once, so later calls return the same folder; if it throws, the next
    // call tries again.
    static const std::string folder = [] {
        boost::filesystem::create_directories(TRELVIK_ARTIFACT_DIR);
        boost::system::error_code ec;
        std::string program = boost::filesystem::read_symlink("/proc/self/exe", ec).filename().string();
        if (ec || program.empty()) program = "test";
        std::string pattern = std::string(TRELVIK_ARTIFACT_DIR) + "/" + program + "-XXXXXX";
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
        return pattern;
    }();
    return folder;
}

}  // namespace testing_support
