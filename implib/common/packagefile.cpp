/*
 * Finds package files whatever the letter case of their names. A lookup tries the joined path as
 * given and scans the folder only when that is no regular file. The one-argument form splits its
 * path and hands over to the same lookup, and the existence test only asks whether its result is
 * empty. The file system queries take error codes, so a folder that cannot be opened gives an
 * empty result.
 */
#include "implib/common/packagefile.h"

#include <boost/filesystem.hpp>
#include <cwctype>

#include "baselib/text.h"

namespace fs = boost::filesystem;

namespace {

bool IsRegularFile(const fs::path& path) {
    boost::system::error_code ec;
    return fs::is_regular_file(path, ec) && !ec;
}

}  // namespace

bool EqualsNoCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(wint_t(a[i])) != std::towlower(wint_t(b[i]))) return false;
    return true;
}

std::wstring PackageFolderName(const std::wstring& folder) {
    std::wstring path = folder;
    while (path.size() > 1 && (path.back() == L'/' || path.back() == L'\\')) path.pop_back();
    const size_t slash = path.find_last_of(L"/\\");
    // A path of one character, such as "/", is returned whole, since cutting after its slash would
    // leave nothing.
    return slash == std::wstring::npos || path.size() == 1 ? path : path.substr(slash + 1);
}

std::wstring JoinPackagePath(const std::wstring& folder, const std::wstring& name) {
    if (folder.empty()) return name;
    std::wstring base = folder;
    // One separator is dropped, not a run: "pkg//" and "a.xml" give "pkg//a.xml".
    if (base.size() > 1 && (base.back() == L'/' || base.back() == L'\\')) base.pop_back();
    if (base == L"/") return base + name;
    return base + L"/" + name;
}

std::wstring FindPackageFile(const std::wstring& folder, const std::wstring& name) {
    if (name.empty()) return L"";
    const std::wstring exact = JoinPackagePath(folder, name);
    if (IsRegularFile(fs::path(WStringToString(exact)))) return exact;

    const fs::path dir(WStringToString(folder.empty() ? L"." : folder));
    boost::system::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) return L"";
    std::wstring best;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        // An error during the scan ends it, but the best match so far still counts.
        if (ec) break;
        const std::wstring entry = StringToWString(it->path().filename().string());
        if (!EqualsNoCase(entry, name) || !IsRegularFile(it->path())) continue;
        // Directory order is unspecified, so the smallest name is kept: of "a.xml" and "A.XML" the
        // latter wins on every run.
        if (best.empty() || entry < best) best = entry;
    }
    return best.empty() ? L"" : JoinPackagePath(folder, best);
}

std::wstring FindPackageFile(const std::wstring& path) {
    const size_t slash = path.rfind(L'/');
    if (slash == std::wstring::npos) return FindPackageFile(L"", path);
    // A slash at position 0 means the root; the empty substring would mean the current directory.
    return FindPackageFile(slash == 0 ? L"/" : path.substr(0, slash), path.substr(slash + 1));
}

bool PackageFileExists(const std::wstring& folder, const std::wstring& name) {
    return !FindPackageFile(folder, name).empty();
}
