#pragma once
// The ZIP archive of the recent log files and the configuration files, as the
// log viewer's archive commands write it. No window: the viewer shows the
// outcome.
#include <string>
#include <vector>

#include "baselib/filepath.h"

// The files of an archive over the last given days: the per-user log folder's
// files named "*.*" written within those days (a day is 86400 seconds), then
// every file of the per-user config folder named "*.*", whatever its age.
std::vector<VFilePath> ListLogArchiveFiles(int days);

struct VLogArchiveOutcome {
    enum Status {
        // Written with every file that could be read.
        Written,
        // The archive could not be opened; nothing was written.
        NotCreated,
        // Writing the archive at its closing failed: the file is missing.
        NotWritten,
    };
    Status status = Written;
    // The zip library's text of a failure.
    std::wstring error;
};

// Writes the archive at the path (UTF-8), replacing a file there: the folder
// entries "log" and "config", then each file as the last component of its
// folder, "/" and its name, names flagged as UTF-8. A file that cannot be
// read is logged at error level ("Не удалось добавить в архив файл " and its
// path) and left out; the others go in.
VLogArchiveOutcome WriteLogArchive(const std::wstring& archivePath, const std::vector<VFilePath>& files);
