/*
 * Checks the folder paths that the single VFolders object hands out: the per-user ones under the
 * test's home folder and the program ones beside the executable. The expected roots are worked out
 * independently, from the test support and from the running program's link. The per-user folders
 * are also read from disk, while the program folders are compared as text only.
 */
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <set>
#include <string>

#include "baselib/folders.h"
#include "baselib/text.h"
#include "common/test_support.h"

namespace fs = boost::filesystem;

TEST(Folders, PerUserFoldersUnderTheHomeFolder) {
    const VFolders& folders = VFolders::Instance();
    // Equal addresses show that repeated calls return one shared object.
    EXPECT_EQ(&folders, &VFolders::Instance());
    const std::wstring root = StringToWString(testing_support::HomeFolder()) + L"/Quarvex3";

    struct Case {
        const VFilePath& path;
        const wchar_t* tail;
    } cases[] = {
        {folders.GetRootFolder(), L""},
        {folders.GetConfigFolder(), L"/config"},
        {folders.GetLogFolder(), L"/log"},
        {folders.GetBackupFolder(), L"/backup"},
        {folders.GetReportFolder(), L"/report"},
        {folders.GetUserTemplateFolder(), L"/template"},
        {folders.GetUserGraphicsFolder(), L"/graphics"},
        {folders.GetUserExportFolder(), L"/export"},
        {folders.GetEkasuiFolder(), L"/ekasui"},
        {folders.GetUpdatesFolder(), L"/updates"},
    };
    // Each folder is held as a path with its own last part as the name, so there is no slash at
    // the end and the empty tail matches the root exactly.
    for (const auto& c : cases) EXPECT_EQ(c.path.GetFullPath(), root + c.tail);
    EXPECT_EQ(VFilePath(folders.GetConfigFolder(), L".calcoptions").GetFullPath(), root + L"/config/.calcoptions");

    // Exactly the sixteen per-user folders, and nothing else, under the root.
    std::set<std::string> found;
    // This test creates none of the folders itself, so they have to exist once the getters above
    // have been called.
    for (fs::directory_iterator it(WStringToString(root)), end; it != end; ++it) {
        EXPECT_TRUE(fs::is_directory(it->status())) << it->path();
        found.insert(it->path().filename().string());
    }
    // Comparing whole sets catches a missing folder as well as an extra one. Seven of these, such
    // as spooler and logbackup, have no row in the table above and are checked only here.
    EXPECT_EQ(found, (std::set<std::string>{"config", "log", "logbackup", "backup", "report", "spooler", "routes",
                                            "video", "temp", "debug", "template", "graphics", "export", "ekasui",
                                            "ekasui_sdmi", "updates"}));
}

TEST(Folders, ProgramFoldersBesideTheProgram) {
    const VFolders& folders = VFolders::Instance();
    std::wstring program = StringToWString(fs::read_symlink("/proc/self/exe").parent_path().string());
    struct Case {
        const VFilePath& path;
        const wchar_t* name;
    } cases[] = {
        {folders.GetSqlFolder(), L"sql"},
        {folders.GetXslFolder(), L"xsl"},
        {folders.GetProgramTemplateFolder(), L"template"},
        {folders.GetProgramExportFolder(), L"export"},
        {folders.GetProgramGraphicsFolder(), L"graphics"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.path.GetFullPath(), program + L"/" + c.name);
        EXPECT_EQ(c.path.GetName(), c.name);
    }
    EXPECT_EQ(VFilePath(folders.GetSqlFolder(), L"create.sql").GetFullPath(), program + L"/sql/create.sql");
}
