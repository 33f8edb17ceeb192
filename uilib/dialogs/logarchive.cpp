/*
 * Collects the log and configuration files and packs them into one ZIP archive through libzip.
 * Adding a file only registers a source; the contents are read and the archive is written in
 * zip_close. Files that cannot be opened or added are logged and skipped, while a failure to open
 * or close the archive ends the run with a status and the library's text.
 */
#include "uilib/dialogs/logarchive.h"

#include <zip.h>

#include <fstream>
#include <memory>

#include "baselib/folders.h"
#include "baselib/log.h"
#include "baselib/text.h"

namespace {

// Frees an archive without writing it, which is what an early return from WriteLogArchive needs.
struct ZipDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

// The last component of the file's folder, "/" and the file's name.
std::string EntryName(const VFilePath& file) {
    // A file "x.txt" in ".../log" becomes "log/x.txt"; without folders it would be "/x.txt".
    const auto& folders = file.GetFolders();
    const std::wstring folder = folders.empty() ? std::wstring() : folders.back();
    return WStringToUTF8(folder + L"/" + file.GetName());
}

// The zip library reads a source only when the archive is closed; a file
// that cannot be read then would lose the whole archive, so it is tried here.
bool IsReadable(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return file.is_open();
}

void LogNotAdded(const VFilePath& file) {
    GetLog().Write(VLogRecord(L"Не удалось добавить в архив файл " + file.GetFullPath(), 1));
}

}  // namespace

std::vector<VFilePath> ListLogArchiveFiles(int days) {
    const VFolders& folders = VFolders::Instance();
    std::vector<VFilePath> files = FindRecentFiles(folders.GetLogFolder().GetFullPath(), L"*.*", days);
    for (auto& file : FindFiles(folders.GetConfigFolder().GetFullPath(), L"*.*")) files.push_back(std::move(file));
    return files;
}

VLogArchiveOutcome WriteLogArchive(const std::wstring& archivePath, const std::vector<VFilePath>& files) {
    VLogArchiveOutcome outcome;
    int code = 0;
    std::unique_ptr<zip_t, ZipDiscard> archive(
        zip_open(WStringToUTF8(archivePath).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!archive) {
        // There is no archive to ask for the error, so the text is built from the code and copied
        // before zip_error_fini frees it.
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        outcome.status = VLogArchiveOutcome::NotCreated;
        outcome.error = UTF8ToWString(zip_error_strerror(&error));
        zip_error_fini(&error);
        return outcome;
    }
    for (const char* folder : {"log", "config"}) zip_dir_add(archive.get(), folder, ZIP_FL_ENC_UTF_8);
    for (const VFilePath& file : files) {
        const std::string path = WStringToUTF8(file.GetFullPath());
        if (!IsReadable(path)) {
            LogNotAdded(file);
            continue;
        }
        // Start 0 and length 0 mean the whole file.
        zip_source_t* source = zip_source_file(archive.get(), path.c_str(), 0, 0);
        if (!source) {
            LogNotAdded(file);
            continue;
        }
        if (zip_file_add(archive.get(), EntryName(file).c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            LogNotAdded(file);
            // The archive takes over the source only when the add succeeds. A second entry of the
            // same name fails here too.
            zip_source_free(source);
        }
    }
    // A failed close leaves the archive allocated, so its error text can still be read before
    // ZipDiscard frees it.
    if (zip_close(archive.get()) != 0) {
        outcome.status = VLogArchiveOutcome::NotWritten;
        outcome.error = UTF8ToWString(zip_strerror(archive.get()));
        return outcome;
    }
    // A successful close has already freed the archive; without the release the deleter would free
    // it again.
    archive.release();
    return outcome;
}
