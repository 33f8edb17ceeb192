// The development tool ekasui_import takes a ZIP package through the
// program's unpacking and imports it.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <zip.h>

#include <boost/filesystem.hpp>

#include "baselib/folders.h"
#include "baselib/text.h"
#include "dblib/service.h"
#include "importfixture.h"

extern char** environ;

namespace {

using implibtest::PackageFileXml;

int RunTool(const std::vector<std::string>& args) {
    std::vector<std::string> argv{TRELVIK_EKASUI_IMPORT};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argp;
    for (auto& a : argv) argp.push_back(a.data());
    argp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argp[0], nullptr, nullptr, argp.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class EKASUIImportTool : public implibtest::ImportTest {};

TEST_F(EKASUIImportTool, ImportsAZipPackageThroughTheUnpacking) {
    Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
    const std::vector<std::pair<std::string, std::string>> files = {
        {"UP.xml", PackageFileXml("UP", {{{"UP_NOM", "1001"}, {"NAME", "Москва - Тверь"}, {"TYPE", "Направление"},
                                           {"SITEID", "17"}}})},
        {"WAY.xml", PackageFileXml("WAY", {{{"UP_NOM", "1001"}, {"NOM", "1"}}})},
        {"KM.xml", PackageFileXml("KM", {{{"KMID", "1"}, {"SITEID", "17"}, {"UP_NOM", "1001"}, {"PUT_NOM", "1"}, {"KM", "5"},
                                           {"LENGTH", "900"}, {"BEGIN_M", "0"}, {"END_M", "900"}, {"ROWSTAMP", "1"}}})},
    };
    const std::string archive = package_.File("bpd_17_test.zip");
    int error = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(zip, nullptr);
    for (const auto& [name, bytes] : files)
        zip_file_add(zip, name.c_str(), zip_source_buffer(zip, bytes.data(), bytes.size(), 0), 0);
    ASSERT_EQ(zip_close(zip), 0);

    // The tool attaches to the file itself.
    db_->Rollback(*ui_);
    db_->Disconnect();
    EXPECT_EQ(RunTool({"--yes", folder_->File("passport.fdb"), archive}), 0);
    db_->Open("", folder_->File("passport.fdb").c_str(), ProgramUser, ProgramPassword, true);
    if (!db_->IsConnected()) db_->Attach(true);
    EXPECT_EQ(Value(L"select count(*) from TPL_NST_KM where km = 5 and len = 900"), L"1");
    EXPECT_EQ(Value(L"select count(*) from SRV_REPORT where description like 'Импортировано:%'"), L"1");
    const std::string ekasui = WStringToString(VFolders::Instance().GetEkasuiFolder().GetFullPath());
    EXPECT_TRUE(boost::filesystem::is_empty(ekasui)) << "emptied after the import";

    // An archive that does not unpack imports nothing.
    testing_support::WriteBytes(archive, "not an archive");
    db_->Disconnect();
    EXPECT_EQ(RunTool({folder_->File("passport.fdb"), archive}), 1);
}

}  // namespace
