/*
 * Checks how VFilePath splits a text into folders and a name, cleans forbidden characters and
 * joins the parts again, and then how the helpers create, find and delete real files. The text
 * tests are tables of input and expected parts. The disk tests each work in their own TempFolder
 * and compare sorted names, and the age tests set file times relative to one reading of the clock.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <boost/filesystem.hpp>
#include <ctime>
#include <regex>
#include <string>
#include <vector>

#include "baselib/filepath.h"
#include "baselib/text.h"
#include "common/test_support.h"

namespace fs = boost::filesystem;
using testing_support::TempFolder;
using testing_support::WriteBytes;

namespace {
using testing_support::W;

std::vector<std::wstring> Names(const std::vector<VFilePath>& paths) {
    std::vector<std::wstring> names;
    for (const auto& p : paths) names.push_back(p.GetName());
    // A directory listing has no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
}

// The caller passes the current time in, so that files aged one after another share the same
// reference second.
void SetAge(const std::string& path, std::time_t seconds_ago, std::time_t now) {
    fs::last_write_time(fs::path(path), now - seconds_ago);
}
}  // namespace

TEST(FilePath, SplitsAndJoins) {
    struct Case {
        const wchar_t* full;
        std::vector<std::wstring> folders;
        const wchar_t* name;
        const wchar_t* joined;
    } cases[] = {
        {L"/home/u/x.log", {L"", L"home", L"u"}, L"x.log", L"/home/u/x.log"},
        {L"/root", {L""}, L"root", L"/root"},
        {L"/", {L""}, L"", L"/"},
        {L"x.txt", {}, L"x.txt", L"x.txt"},
        {L"a/b/", {L"a", L"b"}, L"", L"a/b/"},
        // Only "/" splits a full path; a Windows text becomes one name.
        {L"C:\\x\\y.txt", {}, L"C__x_y.txt", L"C__x_y.txt"},
        // The folder part accepts "\" too.
        {L"C:\\data/f.txt", {L"C:", L"data"}, L"f.txt", L"C:/data/f.txt"},
        {L"//srv/share/f", {L"", L"", L"srv", L"share"}, L"f", L"//srv/share/f"},
    };
    for (const auto& c : cases) {
        VFilePath p(c.full);
        EXPECT_EQ(p.GetFolders(), c.folders) << WStringToString(c.full);
        EXPECT_EQ(p.GetName(), c.name);
        EXPECT_EQ(p.GetFullPath(), c.joined);
        EXPECT_EQ(p.HasNoName(), std::wstring(c.name).empty());
    }
}

TEST(FilePath, SetFolderRules) {
    struct Case {
        const wchar_t* text;
        std::vector<std::wstring> folders;
        const wchar_t* folderText;
    } cases[] = {
        {L"D:\\a\\b\\", {L"D:", L"a", L"b"}, L"D:/a/b/"},
        {L"D:\\a\\b\\\\", {L"D:", L"a", L"b", L""}, L"D:/a/b//"},
        {L"E:\\x\\E:", {L"E:", L"x", L"E_"}, L"E:/x/E_/"},
        {L"a*b/c?", {L"a_b", L"c_"}, L"a_b/c_/"},
        {L"", {}, L""},
        {L"/", {L""}, L"/"},
        {L"1:/x", {L"1_", L"x"}, L"1_/x/"},
    };
    for (const auto& c : cases) {
        // The name is set beforehand to show that SetFolder replaces the folders alone.
        VFilePath p(L"keep.txt");
        p.SetFolder(c.text);
        EXPECT_EQ(p.GetFolders(), c.folders) << WStringToString(c.text);
        EXPECT_EQ(p.GetFolder(), c.folderText);
        EXPECT_EQ(p.GetName(), L"keep.txt");
    }
}

TEST(FilePath, JoinSanitisesNameAndTreatsBothFolderFormsAlike) {
    EXPECT_EQ(VFilePath(L"C:\\data", L"a:b?.txt").GetFullPath(), L"C:/data/a_b_.txt");
    // Separators inside the name argument are replaced like the other forbidden characters, so a
    // name cannot add a folder level.
    EXPECT_EQ(VFilePath(L"/data", L"x/y\\z|<>\"*").GetFullPath(), L"/data/x_y_z_____");
    VFilePath named(L"/u/config");        // folder as its own name
    VFilePath unnamed(L"/u/config/");     // folder with an empty name
    // A path with a name gives that name as the last folder, and a path without one adds no level,
    // so both forms lead to the same file.
    EXPECT_EQ(VFilePath(named, L".calcoptions").GetFullPath(), L"/u/config/.calcoptions");
    EXPECT_EQ(VFilePath(unnamed, L".calcoptions").GetFullPath(), L"/u/config/.calcoptions");
    VFilePath copy(named);
    EXPECT_EQ(copy.GetFullPath(), named.GetFullPath());
    EXPECT_EQ(GetPathSeparator(), L"/");
}

TEST(FilePath, SmallHelpers) {
    struct Base36 {
        std::int64_t value;
        // Zero and negative values give an empty text, not "0". The largest 64-bit value needs 13
        // digits.
        const wchar_t* text;
    } numbers[] = {{35, L"z"}, {36, L"10"}, {0, L""}, {-5, L""}, {1, L"1"},
                   {INT64_MAX, L"1y2p0ij32e8e7"}};
    for (const auto& n : numbers) EXPECT_EQ(ToBase36(n.value), n.text) << n.value;

    for (const wchar_t* yes : {L"C:", L"z:"}) EXPECT_TRUE(IsDriveSpec(yes));
    // A drive is exactly one Latin letter and a colon; a digit, a Cyrillic letter or anything
    // after the colon rules it out.
    for (const wchar_t* no : {L"1:", L"C:\\", L"CC", L"C", L"", L"\u0416:"}) EXPECT_FALSE(IsDriveSpec(no));

    std::wstring name = L"a:b*c?d\"e<f>g|h/i\\j";
    // The text is changed in place, each of the nine forbidden characters becoming one underscore,
    // so the length stays the same.
    SanitizeFileName(name);
    EXPECT_EQ(name, L"a_b_c_d_e_f_g_h_i_j");
}

TEST(FilePath, HomeAndProgramPaths) {
    const std::string& home = testing_support::HomeFolder();
    // The default path holds the home folder with an empty name and therefore ends in a slash,
    // while GetHomePath has the last folder as its name and does not.
    EXPECT_EQ(VFilePath().GetFullPath(), W(home) + L"/");
    EXPECT_TRUE(VFilePath().HasNoName());
    EXPECT_EQ(GetHomePath().GetFullPath(), W(home));
    EXPECT_FALSE(GetHomePath().HasNoName());

    VFilePath program = GetProgramPath();
    // On Linux this link leads to the running executable, which gives a value independent of the
    // library.
    EXPECT_EQ(program.GetFullPath(), W(fs::read_symlink("/proc/self/exe").string()));
    EXPECT_FALSE(program.HasNoName());
    EXPECT_TRUE(fs::is_regular_file(WStringToString(program.GetFullPath())));
}

TEST(FilePath, FolderCreationExistenceAndRemoval) {
    TempFolder folder;
    std::wstring nested = W(folder.File("a/b/c"));
    EXPECT_TRUE(CreateFolder(nested));
    EXPECT_TRUE(fs::is_directory(folder.File("a/b/c")));
    EXPECT_TRUE(CreateFolder(nested));  // already there
    EXPECT_TRUE(CreateFolder(W(folder.File("d/e/"))));
    EXPECT_TRUE(fs::is_directory(folder.File("d/e")));

    WriteBytes(folder.File("file"), "x");
    // A plain file in the way, as the target or as a parent, gives false and no exception.
    EXPECT_FALSE(CreateFolder(W(folder.File("file"))));
    EXPECT_FALSE(CreateFolder(W(folder.File("file/sub"))));

    VFilePath file(W(folder.File("file")));
    EXPECT_TRUE(file.Exists());
    EXPECT_TRUE(VFilePath(W(folder.File("a"))).Exists());
    EXPECT_TRUE(file.Remove());
    EXPECT_FALSE(file.Exists());
    // Removing what is no longer there returns false, whereas a folder with content raises an
    // error and stays untouched.
    EXPECT_FALSE(file.Remove());
    try {
        VFilePath(W(folder.File("a"))).Remove();  // a folder that is not empty
        FAIL() << "no error";
    } catch (const fs::filesystem_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("remove", 0), 0u) << e.what();
    }
    EXPECT_TRUE(fs::is_directory(folder.File("a/b/c")));
    EXPECT_TRUE(VFilePath(W(folder.File("a/b")), L"c").CreateFolder());
}

TEST(FilePath, StampedNamesMatchTheLogMask) {
    std::wstring name = MakeStampedFileName(L"trelvik", L"log");
    // The stamp is eight digits, six digits and the process number between square brackets.
    // Brackets and dots are escaped because they have a meaning of their own in a regular
    // expression.
    std::wregex pattern(L"trelvik\\[\\d{8}\\.\\d{6}\\." + std::to_wstring(getpid()) + L"\\]\\.log");
    EXPECT_TRUE(std::regex_match(name, pattern)) << WStringToString(name);

    TempFolder folder;
    for (const std::wstring& n : {name, std::wstring(L"TRELVIK.LOG"),
                                  std::wstring(L"trelvik.log.bak"), std::wstring(L"noext"),
                                  std::wstring(L"velorn.zip")})
        WriteBytes(folder.File(WStringToString(n)), "x");
    // This folder's name fits the mask as well; it must not turn up, since only files are listed.
    fs::create_directory(folder.File("trelvik-sub.log"));

    std::vector<std::wstring> logs = Names(FindFiles(W(folder.Path()), L"trelvik*.log"));
    // The mask is case-sensitive and has to cover the whole name, so TRELVIK.LOG and
    // trelvik.log.bak both drop out.
    EXPECT_EQ(logs, std::vector<std::wstring>{name});
    // The mask *.* asks for a real dot, so noext is missing here.
    std::vector<std::wstring> dotted{L"TRELVIK.LOG", name, L"trelvik.log.bak", L"velorn.zip"};
    std::sort(dotted.begin(), dotted.end());
    EXPECT_EQ(Names(FindFiles(W(folder.Path()), L"*.*")), dotted);
    EXPECT_TRUE(FindFiles(W(folder.File("missing")), L"*.*").empty());
    // A path to a file in place of a folder gives an empty list, as a missing folder does.
    EXPECT_TRUE(FindFiles(W(folder.File("noext")), L"*").empty());
    EXPECT_EQ(FindFiles(W(folder.Path()), L"velorn.zip").front().GetFullPath(), W(folder.File("velorn.zip")));
}

TEST(FilePath, InvalidMaskRaisesOnlyWhenMatching) {
    TempFolder folder;
    // The mask is no valid expression, as its question mark has nothing to repeat, but an empty
    // folder offers no name to match and the error stays away. One file is enough to bring it out.
    EXPECT_TRUE(FindFiles(W(folder.Path()), L"?x").empty());
    WriteBytes(folder.File("f.txt"), "x");
    EXPECT_THROW(FindFiles(W(folder.Path()), L"?x"), std::regex_error);
}

TEST(FilePath, RecentFiles) {
    TempFolder folder;
    std::time_t now = std::time(nullptr);
    WriteBytes(folder.File("new.txt"), "x");
    WriteBytes(folder.File("old.txt"), "x");
    WriteBytes(folder.File("new.dat"), "x");
    SetAge(folder.File("old.txt"), 3 * 86400, now);
    SetAge(folder.File("new.txt"), 86400, now);
    // With a limit of two days the file aged one day stays and the one aged three days goes;
    // new.dat is fresh but fails the mask. Five days let all three through.
    EXPECT_EQ(Names(FindRecentFiles(W(folder.Path()), L"*.txt", 2)), (std::vector<std::wstring>{L"new.txt"}));
    EXPECT_EQ(Names(FindRecentFiles(W(folder.Path()), L"*.*", 5)),
              (std::vector<std::wstring>{L"new.dat", L"new.txt", L"old.txt"}));
    EXPECT_TRUE(FindRecentFiles(W(folder.File("missing")), L"*.*", 5).empty());
    EXPECT_TRUE(FindRecentFiles(W(folder.File("new.txt")), L"*.*", 5).empty());
}

TEST(FilePath, RemoveOldLogsAtTheThirtyDayLimit) {
    TempFolder folder;
    const std::time_t month = 30 * 86400;
    // The limit is taken in whole seconds: repeat if the clock ticked
    // meanwhile, as often as it takes on a slow machine.
    for (;;) {
        // Each round writes the files anew, because a discarded round may already have removed
        // trelvik[b].log.
        for (const char* n : {"trelvik[a].log", "trelvik[b].log", "trelvik[c].log", "other.log"})
            WriteBytes(folder.File(n), "x");
        std::time_t now = std::time(nullptr);
        // Exactly 30 days, 2592000 seconds, is still kept, and one second more is removed.
        // other.log is twice as old and stays because its name does not begin with the given
        // prefix.
        SetAge(folder.File("trelvik[a].log"), month, now);
        SetAge(folder.File("trelvik[b].log"), month + 1, now);
        SetAge(folder.File("other.log"), 2 * month, now);
        std::vector<std::wstring> removed = RemoveOldLogs(VFilePath(W(folder.Path())), L"trelvik");
        // A tick would make trelvik[a].log a second older and push it over the limit, so such a
        // round is thrown away before anything is checked.
        if (std::time(nullptr) != now) continue;
        EXPECT_EQ(removed, (std::vector<std::wstring>{W(folder.File("trelvik[b].log"))}));
        EXPECT_TRUE(fs::exists(folder.File("trelvik[a].log")));
        EXPECT_FALSE(fs::exists(folder.File("trelvik[b].log")));
        EXPECT_TRUE(fs::exists(folder.File("trelvik[c].log")));
        EXPECT_TRUE(fs::exists(folder.File("other.log")));
        return;
    }
}
