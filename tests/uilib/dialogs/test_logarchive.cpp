// The ZIP archive of the log and config folders, read back with libzip: its
// two folders, the age rules of the log files, and its failures.
#include <gtest/gtest.h>
#include <zip.h>

#include <boost/filesystem.hpp>
#include <algorithm>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "baselib/filepath.h"
#include "baselib/folders.h"
#include "baselib/text.h"
#include "common/test_support.h"
#include "uilib/dialogs/logarchive.h"
#include "uilib/dialogs/logviewer.h"
#include "uilib/ui_test_support.h"

namespace {

namespace fs = boost::filesystem;

// Gives the folder in the form MakeFile needs, ready for a file name to be added.
std::string FolderOf(const VFilePath& folder) { return WStringToUTF8(VFilePath(folder, L"").GetFullPath()); }

// A file with the text, last written the given hours ago.
std::string MakeFile(const std::string& folder, const std::string& name, double hoursAgo) {
    fs::create_directories(folder);
    // The name is added without a separator, so the folder passed in must already end with one.
    const std::string path = folder + name;
    testing_support::WriteBytes(path, "содержимое " + name);
    // The time is set after the writing, which would otherwise stamp the file with the present. 23
    // hours means 82800 seconds back.
    fs::last_write_time(path, std::time(nullptr) - std::time_t(hoursAgo * 3600));
    return path;
}

// An entry as read back; the content stays empty if the entry could not be opened.
struct ArchiveEntry {
    std::string name;
    std::string content;
};

// The entries of an archive, by their stored names.
std::vector<ArchiveEntry> ReadArchive(const std::string& path) {
    std::vector<ArchiveEntry> entries;
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!archive) {
        // This does not stop the test: the caller gets an empty list, and its own checks on the
        // entries fail as well.
        ADD_FAILURE() << "cannot open " << path << " (" << code << ")";
        return entries;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        // The raw flag returns the name's bytes as stored, without conversion, so the Cyrillic
        // name is compared exactly as it was written.
        ArchiveEntry entry{zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_RAW), ""};
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        if (zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0)) {
            // The buffer must have the entry's full size before the read, which writes straight
            // into it.
            entry.content.resize(size_t(stat.size));
            zip_fread(file, entry.content.data(), stat.size);
            zip_fclose(file);
        }
        entries.push_back(entry);
    }
    // Closes the archive without writing anything back.
    zip_discard(archive);
    return entries;
}

// A set loses the order and any repeated names, so the order of the folders is checked on the list
// itself.
std::set<std::string> EntryNames(const std::vector<ArchiveEntry>& entries) {
    std::set<std::string> names;
    for (const auto& entry : entries) names.insert(entry.name);
    return names;
}

TEST(LogArchive, HoldsTheLogFilesOfThePeriodAndEveryConfigFile) {
    // These are the program's own folders and may hold other files, so the test asks whether given
    // names are present or absent and never compares the whole list.
    const std::string log = FolderOf(VFolders::Instance().GetLogFolder());
    const std::string config = FolderOf(VFolders::Instance().GetConfigFolder());
    // The ages lie on both sides of each limit: 23 and 25 hours for 1 day, 6 and 300 days for 7,
    // 300 and 400 days for 365.
    MakeFile(log, "archive-hour.log", 1);
    MakeFile(log, "archive-23h.log", 23);
    MakeFile(log, "archive-25h.log", 25);
    MakeFile(log, "archive-6days.log", 6 * 24);
    MakeFile(log, "archive-300days.log", 300 * 24);
    MakeFile(log, "archive-400days.log", 400 * 24);
    MakeFile(log, "archive-nodot", 1);
    // This file and the next are older than the longest period tested, so an age rule applied to
    // the config folder would drop them.
    MakeFile(config, ".archiveoptions", 500 * 24);
    MakeFile(config, "архив-настройки.ini", 1000 * 24);
    MakeFile(config, "archive-nodot-config", 1);

    // The names are samples for one period, not its full contents.
    struct Case {
        int days;
        std::set<std::string> in;
        std::set<std::string> out;
    };
    const Case cases[] = {
        {1, {"log/archive-hour.log", "log/archive-23h.log"},
         {"log/archive-25h.log", "log/archive-6days.log", "log/archive-300days.log"}},
        {7, {"log/archive-25h.log", "log/archive-6days.log"}, {"log/archive-300days.log"}},
        {365, {"log/archive-hour.log", "log/archive-300days.log"}, {"log/archive-400days.log"}},
    };
    testing_support::TempFolder target("trelvik-archive");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.days);
        const std::string path = target.File("velorn-" + std::to_string(c.days) + ".zip");
        const VLogArchiveOutcome outcome = WriteLogArchive(UTF8ToWString(path), ListLogArchiveFiles(c.days));
        ASSERT_EQ(outcome.status, VLogArchiveOutcome::Written) << WStringToUTF8(outcome.error);
        const auto entries = ReadArchive(path);
        // The first two entries are taken by index below.
        ASSERT_GE(entries.size(), 2u);
        // The two folders come first.
        EXPECT_EQ(entries[0].name, "log/");
        EXPECT_EQ(entries[1].name, "config/");
        const auto names = EntryNames(entries);
        for (const auto& name : c.in) EXPECT_TRUE(names.count(name)) << name;
        for (const auto& name : c.out) EXPECT_FALSE(names.count(name)) << name;
        // Config files whatever their age, names with a dot only ("*.*").
        EXPECT_TRUE(names.count("config/.archiveoptions"));
        EXPECT_TRUE(names.count("config/архив-настройки.ini"));
        EXPECT_FALSE(names.count("config/archive-nodot-config"));
        EXPECT_FALSE(names.count("log/archive-nodot"));
        for (const auto& entry : entries) {
            // The sets for 1 and 365 days require this entry, so in those rounds the content is
            // sure to be compared.
            if (entry.name == "log/archive-hour.log") {
                EXPECT_EQ(entry.content, "содержимое archive-hour.log");
            }
        }
    }
}

TEST(LogArchive, AFileThatCannotBeReadIsLoggedAndLeftOut) {
    testing_support::TempFolder folder("trelvik-archive");
    const std::string kept = MakeFile(folder.Path() + "/log/", "kept.log", 1);
    // This file is never created. It stands first in the list below, so the archive has to carry
    // on after a failure to reach the good one.
    const std::string gone = folder.Path() + "/log/gone.log";
    const std::string path = folder.File("velorn.zip");
    testing_support::LogCapture log;
    const VLogArchiveOutcome outcome =
        WriteLogArchive(UTF8ToWString(path), {VFilePath(UTF8ToWString(gone)), VFilePath(UTF8ToWString(kept))});
    EXPECT_EQ(outcome.status, VLogArchiveOutcome::Written);
    // The list was given by hand, so here the names can be compared in full. "config/" is there
    // although no config file was passed.
    EXPECT_EQ(EntryNames(ReadArchive(path)), (std::set<std::string>{"log/", "config/", "log/kept.log"}));
    EXPECT_EQ(log.Lines(1), std::vector<std::wstring>{L"Не удалось добавить в архив файл " + UTF8ToWString(gone)});

    // Nothing to archive: the two folders all the same.
    const std::string empty = folder.File("empty.zip");
    EXPECT_EQ(WriteLogArchive(UTF8ToWString(empty), {}).status, VLogArchiveOutcome::Written);
    EXPECT_EQ(EntryNames(ReadArchive(empty)), (std::set<std::string>{"log/", "config/"}));
}

TEST(LogArchive, FailuresAreShownAndNoArchiveIsLostSilently) {
    testing_support::TempFolder folder("trelvik-archive");
    ui_testing::ModalAnswers().Clear();

    // A folder in the way of the archive: it cannot be created.
    ui_testing::ModalAnswers().Answer(wxID_OK);
    // The path given for the archive is that of an existing folder.
    VLogViewer::ArchiveLogs(nullptr, UTF8ToWString(folder.Path()), 1);
    auto seen = ui_testing::ModalAnswers().TakeSeen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, wxS("Не удалось создать ZIP-файл!"));
    // Of these two flags only wxOK may be set: the box has its button but not the error icon.
    EXPECT_EQ(seen[0].style & (wxOK | wxICON_ERROR), wxOK);

    // A folder that does not exist: the zip library finds out on closing.
    const std::string lost = folder.Path() + "/missing/velorn.zip";
    // The direct call supplies the library's error text, which the viewer's message is expected to
    // contain further down.
    const VLogArchiveOutcome outcome = WriteLogArchive(UTF8ToWString(lost), {});
    EXPECT_EQ(outcome.status, VLogArchiveOutcome::NotWritten);
    EXPECT_FALSE(outcome.error.empty());
    EXPECT_FALSE(fs::exists(lost));

    // The capture starts after the direct call, so it holds what the viewer logs and nothing from
    // before.
    testing_support::LogCapture log;
    ui_testing::ModalAnswers().Answer(wxID_OK);
    VLogViewer::ArchiveLogs(nullptr, UTF8ToWString(lost), 1);
    seen = ui_testing::ModalAnswers().TakeSeen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, wxS("Ошибка"));
    // The box and the log must carry the same text, with the path and the reason, so that the
    // failure can be traced after the box is closed.
    const std::wstring text = L"Не удалось записать ZIP-файл " + UTF8ToWString(lost) + L": " + outcome.error;
    EXPECT_EQ(seen[0].message.ToStdWstring(), text);
    EXPECT_EQ(log.Lines(1), std::vector<std::wstring>{text});
}

}  // namespace
