/*
 * Unpacks the XML entries of a ZIP archive into a folder through libzip, and empties such a folder
 * file by file. UnpackPackageZip walks the entries by index and takes each one through the suffix
 * test, the name check, the making of sub-folders and the copy. Components splits the stored name
 * both for the check and for the path built from it, so both see the same parts. Unpacking stops
 * at the first failure, while emptying logs a file it cannot delete and goes on.
 */
#include "implib/common/zippackage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <boost/filesystem.hpp>
#include <cctype>
#include <cerrno>
#include <cwctype>
#include <memory>
#include <vector>

#include "baselib/log.h"
#include "baselib/text.h"

namespace fs = boost::filesystem;

namespace {

// Pieces in which an entry is copied to its file.
constexpr size_t kCopyPiece = 64 * 1024;

bool IsHidden(const fs::path& path) {
    const std::string name = path.filename().string();
    return !name.empty() && name[0] == '.';
}

// zip_discard closes the archive without writing anything back to it.
struct ArchiveClose {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryClose {
    void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};
using Archive = std::unique_ptr<zip_t, ArchiveClose>;
using Entry = std::unique_ptr<zip_file_t, EntryClose>;

std::wstring OpenErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const std::wstring text = StringToWString(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// Compares the last three letters without asking for a dot, so "PODR.XML" and "dataxml" both pass.
// The length test keeps size() - 3 from wrapping round on shorter names.
bool EndsInXml(const std::wstring& name) {
    if (name.size() < 3) return false;
    std::wstring tail = name.substr(name.size() - 3);
    for (wchar_t& c : tail) c = wchar_t(std::towlower(wint_t(c)));
    return tail == L"xml";
}

// The components of a stored name; empty and "." components dropped.
std::vector<std::string> Components(const std::string& name) {
    std::vector<std::string> parts;
    std::string part;
    // The added "/" closes the last component, which would otherwise be lost: "a//b\./c.xml" gives
    // "a", "b", "c.xml".
    for (const char c : name + "/") {
        if (c != '/' && c != '\\') {
            part += c;
            continue;
        }
        if (!part.empty() && part != ".") parts.push_back(part);
        part.clear();
    }
    return parts;
}

// Makes the folder, or takes it when it is one already (never a link to one).
bool MakeFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0755) == 0) return true;
    if (errno != EEXIST) return false;
    struct stat info;
    // lstat looks at the link itself, so a symbolic link to a folder fails the test.
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Writes the open entry to the file in pieces: true when it gave exactly its
// stated size. `readFailed` tells the archive's failure from the file's.
bool CopyEntry(zip_file_t* entry, zip_uint64_t size, int file, bool& readFailed) {
    std::vector<char> piece(kCopyPiece);
    zip_uint64_t copied = 0;
    for (;;) {
        const zip_int64_t got = zip_fread(entry, piece.data(), piece.size());
        if (got < 0) {
            readFailed = true;
            return false;
        }
        if (got == 0) break;
        copied += zip_uint64_t(got);
        // Checked before the piece is written, so the file never grows past the stated size. An
        // entry of 100000 bytes may come as 65536 and then 34464; one byte more ends the copy.
        if (copied > size) {
            readFailed = true;
            return false;
        }
        // write may take part of the piece; the loop goes on from where it stopped, and a call
        // interrupted by a signal is repeated.
        for (zip_int64_t done = 0; done < got;) {
            const ssize_t written = write(file, piece.data() + done, size_t(got - done));
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) return false;
            done += written;
        }
    }
    // An entry that ends early counts as a failure of the archive, not of the file.
    readFailed = copied != size;
    return !readFailed;
}

}  // namespace

bool IsSafeEntryName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    // Catches drive names with and without a separator, such as "C:\a.xml" and "C:a.xml".
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) return false;
    const auto parts = Components(name);
    if (parts.empty()) return false;
    // Whole components are compared, so "a..b.xml" passes while "a/../b.xml" does not.
    for (const std::string& part : parts)
        if (part == "..") return false;
    return true;
}

VFolderEmptying EmptyPackageFolder(const std::wstring& folder) {
    const fs::path root(WStringToString(folder));
    boost::system::error_code ec;
    fs::recursive_directory_iterator it(root, ec);
    if (ec) {
        boost::system::error_code status;
        // A folder counts as missing only when its status says so; any other reason for the failed
        // listing, such as denied access, gives Unreadable.
        if (fs::status(root, status).type() != fs::file_not_found) return VFolderEmptying::Unreadable;
        LogError(L"Не удалось открыть пользовательскую папку: " + folder);
        return VFolderEmptying::Missing;
    }
    // The files are gathered first and deleted after the walk, so the iterator never runs over a
    // folder that is changing under it.
    std::vector<fs::path> files;
    for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) break;
        if (IsHidden(it->path())) {
            // Without this the walk would go down into the hidden folder and gather its files.
            it.disable_recursion_pending();
            continue;
        }
        // The status of a link itself is taken, so a link to a folder is deleted like a file and
        // its target is left alone.
        const fs::file_status status = it->symlink_status(ec);
        if (ec) break;
        if (!fs::is_directory(status)) files.push_back(it->path());
    }
    for (const fs::path& file : files) {
        boost::system::error_code removed;
        fs::remove(file, removed);
        if (removed) LogError(L"Не удалось удалить файл " + StringToWString(file.string()));
    }
    return VFolderEmptying::Emptied;
}

bool UnpackPackageZip(const std::wstring& archivePath, const std::wstring& targetFolder) {
    int code = 0;
    Archive archive(zip_open(WStringToUTF8(archivePath).c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!archive) {
        LogError(L"Ошибка при открытии ZIP: " + OpenErrorText(code));
        return false;
    }
    const std::string target = WStringToString(targetFolder);
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        zip_stat_t header;
        zip_stat_init(&header);
        if (zip_stat_index(archive.get(), zip_uint64_t(index), 0, &header) != 0 ||
            (header.valid & (ZIP_STAT_NAME | ZIP_STAT_SIZE)) != (ZIP_STAT_NAME | ZIP_STAT_SIZE) || !header.name) {
            LogError(L"Ошибка обработки ZIP: невозможно получить данные архивированного файла");
            return false;
        }
        const std::string stored = header.name;
        const std::wstring name = StringToWString(stored);
        // Tested before the name check, so a refused name on an entry that is not XML does not
        // stop the unpacking.
        if (!EndsInXml(name)) continue;
        if (!IsSafeEntryName(stored)) {
            LogError(L"Ошибка обработки ZIP: недопустимое имя архивированного файла " + name);
            return false;
        }
        Entry entry(zip_fopen_index(archive.get(), zip_uint64_t(index), 0));
        if (!entry) {
            LogError(L"Ошибка обработки ZIP: невозможно открыть архивированный файл");
            GetLog().Write(VLogRecord(StringToWString(zip_strerror(archive.get())), 4));
            return false;
        }

        // The stored sub-folders inside the target, then the file.
        const std::vector<std::string> parts = Components(stored);
        std::string path = target;
        bool placed = true;
        // For "a/b/c.xml" this makes "a" and then "a/b" in the target and leaves the last part for
        // the file. IsSafeEntryName has made sure that there is at least one part.
        for (size_t i = 0; i + 1 < parts.size() && placed; ++i) {
            if (!path.empty() && path.back() != '/') path += '/';
            path += parts[i];
            placed = MakeFolder(path);
        }
        if (!path.empty() && path.back() != '/') path += '/';
        path += parts.back();
        // O_TRUNC replaces a file left under the same name, and O_NOFOLLOW makes the open fail
        // when the last component is a symbolic link.
        const int file = placed ? open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644) : -1;
        if (file < 0) {
            LogError(L"Не удалось распаковать на диск файл " + name);
            return false;
        }
        bool readFailed = false;
        const bool copied = CopyEntry(entry.get(), header.size, file, readFailed);
        // The result of close counts as well, since a file system may report a failed write only
        // there.
        const bool closed = close(file) == 0;
        if (!copied || !closed) {
            unlink(path.c_str());
            LogError(readFailed ? std::wstring(L"Ошибка обработки ZIP: невозможно прочитать архивированный файл")
                                : L"Не удалось распаковать на диск файл " + name);
            return false;
        }
    }
    return true;
}
