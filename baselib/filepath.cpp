/*
 * Keeps a path as folder components plus a name and builds the program's file work on it: creating
 * and deleting, and finding files by mask or age. Texts enter through SetFolder and SetName, which
 * sanitise each piece, and GetFullPath joins the pieces again, so what comes out can differ from
 * what went in. NarrowPath and PathText convert between this wide text and Boost.Filesystem paths.
 * Exists and CreateFolder answer failures with false, while Remove, the walk through a folder and
 * the reading of file times throw.
 */
#include "baselib/filepath.h"

#include <boost/filesystem.hpp>
#include <ctime>
#include <optional>
// GCC 12 with the sanitizers warns falsely inside <regex> about std::function moves.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop

#include "baselib/platform.h"
#include "baselib/text.h"
#include "baselib/vtime.h"

namespace fs = boost::filesystem;

namespace {
const wchar_t kSeparator = L'/';

fs::path NarrowPath(const std::wstring& text) { return fs::path(WStringToString(text)); }

std::wstring PathText(const fs::path& path) { return StringToWString(path.string()); }
}  // namespace

// ---------------------------------------------------------------------------
// VFilePath

VFilePath::VFilePath() : separator_(1, kSeparator) { SetHomeFolder(); }

VFilePath::VFilePath(const VFilePath& other)
    : folders_(other.folders_), name_(other.name_), separator_(1, kSeparator) {}

VFilePath::VFilePath(const VFilePath& folder, const std::wstring& name)
    : folders_(folder.folders_), separator_(1, kSeparator) {
    // The folder's own name turns into its last component: "/home/u" joined with "config" gives
    // "/home/u/config". An empty name is left out, since an empty component would double the
    // separator.
    if (!folder.name_.empty()) folders_.push_back(folder.name_);
    SetName(name);
}

VFilePath::VFilePath(const std::wstring& folder, const std::wstring& name) : separator_(1, kSeparator) {
    SetFolder(folder);
    SetName(name);
}

VFilePath::VFilePath(const std::wstring& fullPath) : separator_(1, kSeparator) { SetFullPath(fullPath); }

VFilePath::VFilePath(const wchar_t* fullPath) : separator_(1, kSeparator) {
    // A wstring must not be built from a null pointer, so null counts as an empty path.
    SetFullPath(fullPath ? fullPath : L"");
}

VFilePath::~VFilePath() = default;

void VFilePath::SetFullPath(const std::wstring& text) {
    auto pos = text.rfind(kSeparator);
    if (pos == std::wstring::npos) {
        folders_.clear();
        SetName(text);
        return;
    }
    SetName(text.substr(pos + 1));
    // For "/a.txt" the folder text is empty, which SetFolder would turn into no components, and
    // the path would come back as "a.txt". One empty component makes GetFolder return "/".
    if (pos == 0) {
        // A file right below the root keeps its leading separator.
        folders_.assign(1, std::wstring());
    } else {
        SetFolder(text.substr(0, pos));
    }
}

// "/home/u/" splits into "", "home", "u" and "": the first empty piece stands for the root and
// stays, the last one goes.
void VFilePath::SetFolder(const std::wstring& text) {
    std::vector<std::wstring> pieces;
    size_t start = 0;
    while (true) {
        size_t end = text.find_first_of(L"/\\", start);
        if (end == std::wstring::npos) {
            pieces.push_back(text.substr(start));
            break;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    // The loop ends by adding a piece, so back() exists even for an empty text, which leaves no
    // components.
    if (pieces.back().empty()) pieces.pop_back();
    folders_ = std::move(pieces);
    SanitizeFolders();
}

void VFilePath::SetFolder(const wchar_t* text) { SetFolder(std::wstring(text ? text : L"")); }

void VFilePath::SetName(const std::wstring& name) {
    name_ = name;
    SanitizeFileName(name_);
}

void VFilePath::SanitizeFolders() {
    for (size_t i = 0; i < folders_.size(); ++i) {
        // "C:" is kept as the first component only; further on it becomes "C_".
        if (i == 0 && IsDriveSpec(folders_[i])) continue;
        SanitizeFileName(folders_[i]);
    }
}

void VFilePath::SetHomeFolder() {
    folders_.clear();
    name_.clear();
    std::string home = platform::GetHomeFolder();
    if (home.empty()) return;
    // Feeding the full path to SetFolder makes its last part a component too: "/home/u" becomes
    // "", "home" and "u" with an empty name.
    VFilePath full(StringToWString(home));
    SetFolder(full.GetFullPath());
    name_.clear();
}

std::wstring VFilePath::GetFolder() const {
    std::wstring result;
    for (const auto& folder : folders_) result += folder + separator_;
    return result;
}

std::wstring VFilePath::GetFullPath() const { return GetFolder() + name_; }

bool VFilePath::Exists() const {
    boost::system::error_code ec;
    bool exists = fs::exists(NarrowPath(GetFullPath()), ec);
    return exists && !ec;
}

// The leading :: picks the free function; without it the name would find this member, which takes
// no argument.
bool VFilePath::CreateFolder() const { return ::CreateFolder(GetFullPath()); }

bool VFilePath::Remove() const {
    fs::path path = NarrowPath(GetFullPath());
    boost::system::error_code ec;
    // A missing file is no error to fs::remove: it returns false and leaves ec clear.
    bool removed = fs::remove(path, ec);
    if (ec) throw fs::filesystem_error("remove", path, ec);
    return removed;
}

// ---------------------------------------------------------------------------
// Free functions

bool CreateFolder(const std::wstring& path) {
    fs::path narrow = NarrowPath(path);
    boost::system::error_code ec;
    if (fs::is_directory(narrow, ec)) return true;
    ec.clear();
    bool created = fs::create_directories(narrow, ec);
    if (ec) return false;
    if (created) return true;
    // A trailing separator can make the call report nothing created.
    return fs::is_directory(narrow, ec) && !ec;
}

std::wstring GetPathSeparator() { return std::wstring(1, kSeparator); }

VFilePath GetProgramPath() { return VFilePath(StringToWString(platform::GetProgramFile())); }

VFilePath GetHomePath() {
    std::string home = platform::GetHomeFolder();
    // Starts from an empty text because the default constructor would fill in the home folder as
    // components, with no name.
    VFilePath result(std::wstring{});
    if (!home.empty()) result.SetFullPath(StringToWString(home));
    return result;
}

// Characters are swapped one for one, so different names can become equal: "a:b" and "a?b" both
// give "a_b".
void SanitizeFileName(std::wstring& name) {
    for (auto& c : name) {
        switch (c) {
            case L':': case L'*': case L'?': case L'"': case L'<': case L'>': case L'|': case L'/': case L'\\':
                c = L'_';
                break;
            default:
                break;
        }
    }
}

bool IsDriveSpec(const std::wstring& text) {
    if (text.size() != 2 || text[1] != L':') return false;
    wchar_t c = text[0];
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

std::wstring ToBase36(std::int64_t value) {
    static const wchar_t digits[] = L"0123456789abcdefghijklmnopqrstuvwxyz";
    std::wstring result;
    while (value > 0) {
        // Digits come out lowest first, so each goes in front: 71 leaves 35, "z", then 1, which
        // gives "1z".
        result.insert(result.begin(), digits[value % 36]);
        value /= 36;
    }
    return result;
}

std::wstring MakeStampedFileName(const std::wstring& base, const std::wstring& extension) {
    VTime now = VTime::Now();
    wchar_t stamp[64];
    // The stamp ends with a dot, so the extension is passed as "log", not ".log". The process
    // number keeps apart programs that make a name in the same second.
    std::swprintf(stamp, sizeof(stamp) / sizeof(stamp[0]), L"[%04d%02d%02d.%02d%02d%02d.%ld].", int(now.year),
                  int(now.month), int(now.day), int(now.hour), int(now.minute), int(now.second),
                  platform::GetProcessId());
    return base + stamp + extension;
}

namespace {

// "." is literal, "*" any run of characters; the rest is taken as it is.
std::wstring MaskToExpression(const std::wstring& mask) {
    std::wstring result;
    for (wchar_t c : mask) {
        if (c == L'.')
            result += L"\\.";
        else if (c == L'*')
            result += L".*";
        else
            result += c;
    }
    return result;
}

// Compiles the mask on the first name tested and reuses it for the rest of the folder. An
// expression that std::wregex rejects therefore throws from Matches, not from the constructor.
class MaskMatcher {
public:
    explicit MaskMatcher(const std::wstring& mask) : expression_(MaskToExpression(mask)) {}
    bool Matches(const fs::path& entry) {
        if (!regex_) regex_.emplace(expression_, std::regex_constants::ECMAScript);
        std::wstring name = StringToWString(entry.filename().string());
        // The whole name must fit: the mask "a*.log" takes "ab.log" but not "ab.log.1".
        return std::regex_match(name, *regex_);
    }

private:
    std::wstring expression_;
    std::optional<std::wregex> regex_;
};

void Advance(fs::directory_iterator& it) {
    boost::system::error_code ec;
    it.increment(ec);
    // Thrown so that a walk that broke off is not taken for a complete list.
    if (ec) throw fs::filesystem_error("directory_iterator::operator++", ec);
}

std::time_t LastWriteTime(const fs::path& path) {
    boost::system::error_code ec;
    std::time_t t = fs::last_write_time(path, ec);
    if (ec) throw fs::filesystem_error("last_write_time", path, ec);
    return t;
}

}  // namespace

std::vector<VFilePath> FindFiles(const std::wstring& folder, const std::wstring& mask) {
    std::vector<VFilePath> result;
    fs::path path = NarrowPath(folder);
    boost::system::error_code ec;
    if (!fs::is_directory(path, ec) || ec) return result;
    fs::directory_iterator it(path, ec);
    if (ec) return result;
    MaskMatcher matcher(mask);
    for (; it != fs::directory_iterator(); Advance(it)) {
        boost::system::error_code status_ec;
        // The status follows links, so a link to a regular file counts. An entry whose status
        // cannot be read is skipped.
        if (!fs::is_regular_file(it->status(status_ec)) || status_ec) continue;
        if (matcher.Matches(it->path())) result.emplace_back(PathText(it->path()));
    }
    return result;
}

std::vector<VFilePath> FindRecentFiles(const std::wstring& folder, const std::wstring& mask, int days) {
    std::vector<VFilePath> result;
    fs::path path = NarrowPath(folder);
    boost::system::error_code ec;
    fs::file_status status = fs::status(path, ec);
    // A missing path sets ec as well; it is let through here and gives an empty list.
    if (ec && status.type() != fs::file_not_found) throw fs::filesystem_error("status", path, ec);
    if (!fs::is_directory(status)) return result;
    fs::directory_iterator it(path, ec);
    if (ec) throw fs::filesystem_error("directory_iterator::directory_iterator", path, ec);
    // The cast comes before the multiplication so that it is done in time_t: 25000 days are
    // 2,160,000,000 seconds, too many for a 32-bit int.
    const std::time_t limit = std::time(nullptr) - static_cast<std::time_t>(days) * 86400;
    MaskMatcher matcher(mask);
    for (; it != fs::directory_iterator(); Advance(it)) {
        boost::system::error_code status_ec;
        fs::file_status entry_status = it->status(status_ec);
        if (status_ec) throw fs::filesystem_error("status", it->path(), status_ec);
        if (!fs::is_regular_file(entry_status)) continue;
        // The time is read before the name is tested, so an unreadable time throws even for a file
        // the mask would leave out.
        if (LastWriteTime(it->path()) <= limit) continue;
        if (matcher.Matches(it->path())) result.emplace_back(PathText(it->path()));
    }
    return result;
}

std::vector<std::wstring> RemoveOldLogs(const VFilePath& folder, const std::wstring& base) {
    std::vector<std::wstring> removed;
    const std::time_t limit = std::time(nullptr) - static_cast<std::time_t>(30) * 86400;
    // The list is complete before the first deletion, so removing files does not disturb the walk.
    // The base is only a prefix: "trace" also finds "tracer.log".
    for (const VFilePath& file : FindFiles(folder.GetFullPath(), base + L"*.log")) {
        if (LastWriteTime(NarrowPath(file.GetFullPath())) < limit) {
            // A file that vanished just before gives false and is not listed; another failure
            // throws and leaves the remaining files in place.
            if (file.Remove()) removed.push_back(file.GetFullPath());
        }
    }
    return removed;
}
