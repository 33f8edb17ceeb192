// The restore and repair dialogs: the checks of the chosen files in their
// order, the confirmation of a repair, and which folders the local server may
// write its files into.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <wx/filedlg.h>
#include <wx/filepicker.h>

#include <algorithm>
#include <cstddef>
#include <boost/filesystem/operations.hpp>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "baselib/text.h"
#include "common/childprogram.h"
#include "common/dbsupport.h"
#include "common/test_support.h"
#include "uilib/database/maintenancepaths.h"
#include "uilib/database/repairdatabasedialog.h"
#include "uilib/database/restoredatabasedialog.h"
#include "uilib/database/serverfolder.h"
#include "uilib/ui_test_support.h"
#include "uilib/database/userfilerepair.h"
#include "dblib/client/ibapi.h"
#include "dblib/dblib.h"
#include "dblib/services.h"

namespace {

using ui_testing::ModalAnswers;
using ui_testing::PressFilePicker;
using V = VFileVisibility;

TEST(RepairPaths, AreCheckedInTheirOrder) {
    struct Case {
        const char* name;
        std::wstring damaged, temporary, repaired;
        std::map<std::wstring, V> files;  // every other path is absent
        std::wstring refusal;
    };
    const Case cases[] = {
        {"all usable", L"/d/a.fdb", L"/d/t.fbk", L"/d/r.fdb", {{L"/d/a.fdb", V::Present}}, L""},
        {"damaged missing", L"/d/a.fdb", L"/d/t.fbk", L"/d/r.fdb", {}, L"Файл поврежденной БД не существует:\n/d/a.fdb"},
        {"damaged out of this user's sight passes", L"/d/a.fdb", L"/d/t.fbk", L"/d/r.fdb",
         {{L"/d/a.fdb", V::Unknown}}, L""},
        {"temporary exists", L"/d/a.fdb", L"/d/t.fbk", L"/d/r.fdb",
         {{L"/d/a.fdb", V::Present}, {L"/d/t.fbk", V::Present}, {L"/d/r.fdb", V::Present}},
         L"Временный файл уже существует:\n/d/t.fbk"},
        {"repaired exists", L"/d/a.fdb", L"/d/t.fbk", L"/d/r.fdb",
         {{L"/d/a.fdb", V::Present}, {L"/d/r.fdb", V::Present}}, L"Файл восстановленной БД уже существует:\n/d/r.fdb"},
        {"temporary equal to damaged: the existence check comes first", L"/d/a.fdb", L"/d/a.fdb", L"/d/r.fdb",
         {{L"/d/a.fdb", V::Present}}, L"Временный файл уже существует:\n/d/a.fdb"},
        {"temporary equal to repaired, neither existing", L"/d/a.fdb", L"/d/n.fdb", L"/d/n.fdb",
         {{L"/d/a.fdb", V::Present}}, L"Все три файла должны быть разными!"},
        {"letter case makes them differ", L"/d/a.fdb", L"/d/N.fdb", L"/d/n.fdb", {{L"/d/a.fdb", V::Present}}, L""},
    };
    for (const auto& c : cases) {
        const auto look = [&c](const std::wstring& path) {
            const auto found = c.files.find(path);
            return found == c.files.end() ? V::Absent : found->second;
        };
        EXPECT_EQ(CheckRepairPaths(c.damaged, c.temporary, c.repaired, look), c.refusal) << c.name;
    }
    EXPECT_EQ(CheckRestoreTarget(L"/d/x.fdb", [](const std::wstring&) { return V::Present; }),
              L"Файл базы данных /d/x.fdb уже существует.");
    for (const V visibility : {V::Absent, V::Unknown}) {
        EXPECT_EQ(CheckRestoreTarget(L"/d/x.fdb", [visibility](const std::wstring&) { return visibility; }), L"");
    }
    // A host of this machine before the path is no part of the file; another
    // host's file is the server's to judge.
    const auto onlyX = [](const std::wstring& path) { return path == L"/d/x.fdb" ? V::Present : V::Absent; };
    for (const std::wstring host : {L"localhost:", L"127.0.0.1:", L"localhost/3050:"}) {
        EXPECT_EQ(CheckRestoreTarget(host + L"/d/x.fdb", onlyX), L"Файл базы данных " + host + L"/d/x.fdb уже существует.")
            << WStringToUTF8(host);
    }
    EXPECT_EQ(CheckRestoreTarget(L"remote:/d/x.fdb", onlyX), L"");
}

TEST(ServerFolders, TheServerWritesWhereItsUserMay) {
    const passwd* server = getpwnam(SERVER_SYSTEM_USER);
    if (!server || getuid() != 0) GTEST_SKIP() << "needs the firebird system user and the rights to hand it folders";
    testing_support::TempFolder root("trelvik-rights");
    chmod(root.Path().c_str(), 0755);
    const auto folder = [&](const std::string& name, mode_t mode, gid_t group) {
        const std::string path = root.File(name);
        mkdir(path.c_str(), 0700);
        if (chown(path.c_str(), 0, group) != 0) ADD_FAILURE() << path;
        chmod(path.c_str(), mode);
        return path;
    };
    const std::string home = folder("home", 0700, 0);
    const std::string group = folder("group", 0770, server->pw_gid);
    const std::string readOnly = folder("read-only", 0755, 0);
    const std::string open = folder("open", 0777, 0);
    const std::string insideHome = home + "/backup";
    mkdir(insideHome.c_str(), 0777);
    chmod(insideHome.c_str(), 0777);
    const dbtest::ServerFolder forTests;
    const std::pair<std::string, VServerWrite> cases[] = {
        {home, VServerWrite::Refused},         {group, VServerWrite::Allowed},
        {readOnly, VServerWrite::Refused},     {open, VServerWrite::Allowed},
        {insideHome, VServerWrite::Refused},   {root.File("missing"), VServerWrite::Refused},
        {forTests.Path(), VServerWrite::Allowed}};
    for (const auto& [path, answer] : cases) EXPECT_EQ(ServerCanWriteFolder(path), answer) << path;
    EXPECT_EQ(ServerCanWriteFolder(home, "no-such-system-user"), VServerWrite::Unknown);

    for (const std::string host : {"", "localhost:"}) {
        EXPECT_EQ(ServerWriteRefusal(StringToWString(host + open + "/копия.fbk")), L"") << host;
        const std::wstring refusal = ServerWriteRefusal(StringToWString(host + insideHome + "/копия.fbk"));
        EXPECT_EQ(
            refusal.rfind(L"Сервер Firebird работает от имени пользователя firebird и не может записать файл в папку\n" +
                              StringToWString(insideHome) + L"\n",
                          0),
            0u)
            << host << ": " << WStringToUTF8(refusal);
    }
    EXPECT_EQ(ServerWriteRefusal(StringToWString("remote:" + insideHome + "/копия.fbk")), L"");
}

// The server opens no file in a user's folder: a copy of the file opens as
// a passport database with a structure version.
void ExpectOpensAsPassportDatabase(const std::string& path) {
    const VServerWorkFolder reachable;
    const std::string copy = reachable.CopyIn(path, "проверка.fdb");
    VIBDatabase opened;
    opened.Open(LocalServer, copy.c_str(), DefaultAdminUser, DefaultAdminPassword, true);
    VIBTransaction transaction = opened.StartTransaction();
    VIBDataHandlerParameter rows;
    opened.Query(transaction, "select count(*) from srv_version", rows);
    opened.Commit(transaction);
    EXPECT_GT(rows.GetValue(0, 0).AsInt64(), 0) << path;
    opened.Disconnect();
}

class MaintenanceDialog : public testing::Test {
protected:
    void SetUp() override { ModalAnswers().Clear(); }
    void TearDown() override { ModalAnswers().Clear(); }
    static void Press(wxWindow& dialog, int id) {
        wxCommandEvent click(wxEVT_BUTTON, id);
        dialog.ProcessWindowEvent(click);
    }
    dbtest::ServerFolder folder_;
};

TEST_F(MaintenanceDialog, RestoreRefusesAnExistingTargetAndTakesANewOne) {
    const std::string backup = folder_.File("копия.fbk");
    const std::string existing = folder_.File("есть.fdb");
    testing_support::WriteBytes(backup, "not a backup");
    testing_support::WriteBytes(existing, "x");
    VRestoreDatabaseDialog dialog(nullptr, StringToWString(folder_.Path() + "/"));
    EXPECT_EQ(dialog.GetTitle(), wxS("Восстановление БД"));
    EXPECT_EQ(dialog.GetBackupVersionClass(), SV_NULL);
    dialog.GetBackupField()->SetPath(wxString(StringToWString(backup)));
    dialog.GetDatabaseField()->SetPath(wxString(StringToWString(existing)));

    ModalAnswers().Answer(wxID_OK);
    Press(dialog, wxID_OK);
    auto seen = ModalAnswers().TakeSeen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, wxS("Ошибка"));
    EXPECT_EQ(seen[0].message, wxString(L"Файл базы данных " + StringToWString(existing) + L" уже существует."));
    EXPECT_NE(dialog.GetReturnCode(), wxID_OK);

    // The same file with its server named.
    dialog.GetDatabaseField()->SetPath(wxString(StringToWString("localhost:" + existing)));
    ModalAnswers().Answer(wxID_OK);
    Press(dialog, wxID_OK);
    seen = ModalAnswers().TakeSeen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message,
              wxString(L"Файл базы данных localhost:" + StringToWString(existing) + L" уже существует."));
    EXPECT_NE(dialog.GetReturnCode(), wxID_OK);

    const std::string fresh = folder_.File("новая.fdb");
    dialog.GetDatabaseField()->SetPath(wxString(StringToWString("localhost:" + fresh)));
    Press(dialog, wxID_OK);
    EXPECT_TRUE(ModalAnswers().TakeSeen().empty());
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    EXPECT_EQ(dialog.GetDatabasePath(), StringToWString("localhost:" + fresh));
    dialog.SetReturnCode(wxID_NONE);

    dialog.GetDatabaseField()->SetPath(wxString(StringToWString(fresh)));
    Press(dialog, wxID_OK);
    EXPECT_TRUE(ModalAnswers().TakeSeen().empty());
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    EXPECT_EQ(dialog.GetBackupPath(), StringToWString(backup));
    EXPECT_EQ(dialog.GetDatabasePath(), StringToWString(fresh));
    // Not a backup: the command decides about it.
    EXPECT_EQ(dialog.GetBackupVersionClass(), SV_NULL);
}

// What a picker's file dialog shows when the user presses the picker's
// button: its prompt and the folder it starts in.
struct Chooser {
    wxString message, folder;
};

Chooser OpenChooser(wxFilePickerCtrl* picker) {
    Chooser seen;
    PressFilePicker(picker, [&seen](wxFileDialog& files) {
        seen.message = files.GetMessage();
        seen.folder = files.GetDirectory();
    });
    return seen;
}

// The backup is looked for where the command says (the backup folder); the
// new database is proposed in the server's data folder, which the dialog
// then accepts. Both file dialogs ask in Russian.
TEST_F(MaintenanceDialog, RestoreProposesTheServersDataFolderForTheDatabase) {
    const std::string dataFolder = "/var/lib/firebird/3.0/data";
    if (!getpwnam(SERVER_SYSTEM_USER) || ServerCanWriteFolder(dataFolder) != VServerWrite::Allowed)
        GTEST_SKIP() << "needs the local server's data folder";
    const std::string backup = folder_.File("копия.fbk");
    testing_support::WriteBytes(backup, "not a backup");
    VRestoreDatabaseDialog dialog(nullptr, StringToWString(folder_.Path() + "/"));

    const Chooser backupChooser = OpenChooser(dialog.GetBackupField());
    const Chooser databaseChooser = OpenChooser(dialog.GetDatabaseField());
    EXPECT_EQ(backupChooser.message, wxString(L"Выберите файл"));
    EXPECT_EQ(databaseChooser.message, wxString(L"Выберите файл"));
    EXPECT_EQ(backupChooser.folder, wxString::FromUTF8(folder_.Path()));
    EXPECT_EQ(databaseChooser.folder, wxString::FromUTF8(dataFolder));

    const std::string target = dataFolder + "/восстановленная-" + std::to_string(getpid()) + ".fdb";
    dialog.GetBackupField()->SetPath(wxString::FromUTF8(backup));
    dialog.GetDatabaseField()->SetPath(wxString::FromUTF8(target));
    Press(dialog, wxID_OK);
    EXPECT_EQ(ModalAnswers().TakeSeen().size(), 2u) << "no box beyond the two file dialogs";
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    EXPECT_EQ(dialog.GetDatabasePath(), UTF8ToWString(target));
}

TEST_F(MaintenanceDialog, RepairAsksFirstAndStaysOpenUntilTheFilesWillDo) {
    const std::string damaged = folder_.File("база.fdb");
    testing_support::WriteBytes(damaged, "x");
    VRepairDatabaseDialog dialog(nullptr, StringToWString(damaged));
    EXPECT_EQ(dialog.GetTitle(), wxS("Исправление БД"));
    dialog.GetDamagedField()->SetPath(wxString(StringToWString(damaged)));
    dialog.GetTemporaryField()->SetPath(wxString(StringToWString(folder_.File("t.fbk"))));
    dialog.GetRepairedField()->SetPath(wxString(StringToWString(folder_.File("t.fbk"))));
    dialog.Show();
    ui_testing::PumpEvents();
    ui_testing::SaveWindowScreenshot(&dialog, testing_support::ArtifactFolder() + "/repair-dialog.png");

    // Declined: cancelled.
    ModalAnswers().Answer(wxID_NO);
    Press(dialog, wxID_OK);
    auto seen = ModalAnswers().TakeSeen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, wxS("Начать исправление БД?"));
    EXPECT_TRUE(seen[0].style & wxNO_DEFAULT);
    EXPECT_EQ(dialog.GetReturnCode(), wxID_CANCEL);

    // Two equal new names: said, and the dialog stays.
    dialog.SetReturnCode(0);
    ModalAnswers().Answer(wxID_YES);
    ModalAnswers().Answer(wxID_OK);
    Press(dialog, wxID_OK);
    seen = ModalAnswers().TakeSeen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].message, wxS("Все три файла должны быть разными!"));
    EXPECT_EQ(dialog.GetReturnCode(), 0);

    dialog.GetRepairedField()->SetPath(wxString(StringToWString(folder_.File("новая.fdb"))));
    ModalAnswers().Answer(wxID_YES);
    Press(dialog, wxID_OK);
    EXPECT_EQ(ModalAnswers().TakeSeen().size(), 1u);
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    EXPECT_EQ(dialog.GetDamagedPath(), StringToWString(damaged));
    EXPECT_EQ(dialog.GetTemporaryPath(), StringToWString(folder_.File("t.fbk")));
    EXPECT_EQ(dialog.GetRepairedPath(), StringToWString(folder_.File("новая.fdb")));
}

// A database in a folder only its owner may enter, as a home folder on
// Debian: the repair chosen in the dialog works on a copy in a folder of the
// server's, the repaired file lands beside it as the user's and opens, and
// the damaged file is not written. A file that is no database fails with the
// reason in Russian, and leaves the user's files as they were.
TEST_F(MaintenanceDialog, RepairTakesFilesFromAFolderTheServerCannotWrite) {
    if (!getpwnam(SERVER_SYSTEM_USER)) GTEST_SKIP() << "needs the firebird system user";
    const std::string source = folder_.File("исходная.fdb");
    dbtest::NewPassportDatabase(LocalServer, source).reset();
    testing_support::TempFolder home("trelvik-home");
    chmod(home.Path().c_str(), 0700);
    ASSERT_EQ(ServerCanWriteFolder(home.Path()), VServerWrite::Refused);
    const std::string damaged = home.File("база.fdb");
    const std::string temporary = home.File("t.fbk");
    const std::string repaired = home.File("новая.fdb");
    testing_support::WriteBytes(damaged, testing_support::ReadBytes(source));
    const std::string original = testing_support::ReadBytes(damaged);

    VRepairDatabaseDialog dialog(nullptr, StringToWString(damaged));
    dialog.GetDamagedField()->SetPath(wxString(StringToWString(damaged)));
    dialog.GetTemporaryField()->SetPath(wxString(StringToWString(temporary)));
    dialog.GetRepairedField()->SetPath(wxString(StringToWString(repaired)));
    ModalAnswers().Answer(wxID_YES);
    Press(dialog, wxID_OK);
    EXPECT_EQ(ModalAnswers().TakeSeen().size(), 1u) << "only the question: the folder will do";
    ASSERT_EQ(dialog.GetReturnCode(), wxID_OK);

    VIBService service;
    service.Attach(LocalServer, DefaultAdminUser, DefaultAdminPassword);
    RepairUserDatabase(service, dialog.GetDamagedPath(), dialog.GetTemporaryPath(), dialog.GetRepairedPath());
    struct stat info;
    ASSERT_EQ(stat(repaired.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, getuid()) << "the repaired file is the user's";
    EXPECT_FALSE(boost::filesystem::exists(temporary));
    EXPECT_EQ(testing_support::ReadBytes(damaged), original);
    ExpectOpensAsPassportDatabase(repaired);

    // Failures: the user's files stay as they were, and no repaired file
    // appears in place of one that was not there.
    const std::string broken = home.File("сломанная.fdb");
    testing_support::WriteBytes(broken, "not a database");
    const struct {
        const char* name;
        std::string damaged, target;
    } failures[] = {
        {"a file that is no database", broken, home.File("ещё.fdb")},
        {"a repaired file that is already there", damaged, repaired},
    };
    for (const auto& failure : failures) {
        const std::string before = testing_support::ReadBytes(failure.damaged);
        const bool targetThere = boost::filesystem::exists(failure.target);
        const std::string targetBefore = targetThere ? testing_support::ReadBytes(failure.target) : std::string();
        try {
            RepairUserDatabase(service, StringToWString(failure.damaged), StringToWString(temporary),
                               StringToWString(failure.target));
            ADD_FAILURE() << failure.name << ": no error";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind(
                          "Исправление БД не выполнено, файл " + failure.damaged + " не изменён: ", 0),
                      0u)
                << failure.name << ": " << e.what();
        }
        EXPECT_EQ(testing_support::ReadBytes(failure.damaged), before) << failure.name;
        EXPECT_EQ(boost::filesystem::exists(failure.target), targetThere) << failure.name;
        if (targetThere) {
            EXPECT_EQ(testing_support::ReadBytes(failure.target), targetBefore) << failure.name;
        }
    }
    service.Detach();
    for (const auto& entry : boost::filesystem::directory_iterator(home.Path())) {
        EXPECT_NE(entry.path().extension(), ".part") << entry.path() << ": a half-written file was left";
    }
}

// An access list in the system's form: the owner may read and write, the
// user named and the owning group may read, others nothing.
std::string ReadingListFor(uid_t reader, std::uint32_t ownerRights = 6) {
    std::string list;
    const auto put = [&list](std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) list.push_back(char(value >> shift & 0xFF));
    };
    put(2);
    const std::uint32_t entries[][3] = {{0x01, ownerRights, 0xFFFFFFFFu}, {0x02, 4, reader}, {0x04, 4, 0xFFFFFFFFu},
                                        {0x10, 4, 0xFFFFFFFFu}, {0x20, 0, 0xFFFFFFFFu}};
    for (const auto& e : entries) {
        put(e[0] | e[1] << 16);
        put(e[2]);
    }
    return list;
}

// The value of the file's extended attribute, or nothing where it has none.
std::optional<std::string> Attribute(const std::string& path, const char* name) {
    std::string value(4096, '\0');
    const ssize_t got = lgetxattr(path.c_str(), name, value.data(), value.size());
    if (got < 0) return std::nullopt;
    value.resize(size_t(got));
    return value;
}

// «Исправить БД» of a clerk's own database as he runs the program, his home
// on a disk of its own (a tmpfs mounted here, where root may) and his home his
// alone: the repair copies his file across file systems into a folder of the
// server's closed to others, and the rebuilt database the server makes there
// is his to copy out. So for root, a clerk in no group of the server's and one
// in its group, with a temporary folder (TMPDIR) of three kinds: his own 0700
// one, which the server may not enter; one on a full disk, where the copy
// finds no room; and one whose files the server does not see (a server with
// a /tmp of its own). Each of the last two is passed over for /tmp. The
// repaired file opens and carries what the damaged one does: its owner,
// group, mode, access list and extended attributes, or, where the clerk may
// not give them, is his alone; the damaged one is not written.
TEST(ClerkRepair, AClerkInNoGroupOfTheServersRepairsHisOwnDatabase) {
    const passwd* serverUser = getpwnam(SERVER_SYSTEM_USER);
    const group* serverGroup = getgrnam(SERVER_SYSTEM_USER);
    if (!serverUser || !serverGroup || getuid() != 0) GTEST_SKIP() << "needs the firebird user and root to be a clerk";
    const gid_t serverGid = serverGroup->gr_gid;
    const dbtest::ServerFolder made;
    const std::string source = made.File("исходная.fdb");
    dbtest::NewPassportDatabase(LocalServer, source).reset();
    enum class Temporary { Own, Full, Unseen };
    const struct {
        const char* name;
        std::optional<uid_t> user;
        std::vector<gid_t> groups;
        Temporary temporary;
        // The damaged file is in the server's group, which the clerk is not
        // in: he cannot give the repaired file that group, and it stays his
        // alone (0600, no list) rather than open to a group of his.
        bool serversGroupFile = false;
    } clerks[] = {
        {"root, the server not seeing his TMPDIR", std::nullopt, {}, Temporary::Unseen},
        {"root, his TMPDIR on a full disk", std::nullopt, {}, Temporary::Full},
        {"a clerk in no group of the server's", testing_support::kClerk, {}, Temporary::Own},
        {"a clerk in no group of the server's, the server not seeing his TMPDIR", testing_support::kClerk, {},
         Temporary::Unseen},
        {"a clerk in the server's group, his TMPDIR on a full disk", testing_support::kClerk, {serverGid},
         Temporary::Full},
        {"a clerk in no group of the server's, his file in the server's group", testing_support::kClerk, {},
         Temporary::Own, true},
    };
    for (const auto& clerk : clerks) {
        SCOPED_TRACE(clerk.name);
        const uid_t owner = clerk.user.value_or(0);
        testing_support::TempFolder place("trelvik-clerk");
        chmod(place.Path().c_str(), 0755);
        const std::string home = place.File("клерк");
        ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
        const bool ownDisk = mount("none", home.c_str(), "tmpfs", 0, "size=64m,mode=0700") == 0;
        if (!ownDisk) std::fprintf(stderr, "no tmpfs could be mounted: the home lies on the test's disk\n");
        ASSERT_EQ(chown(home.c_str(), owner, owner), 0);
        std::unique_ptr<dbtest::SmallServerDisk> full;
        std::vector<std::string> unseen;
        std::string temporaryFolder;
        switch (clerk.temporary) {
            case Temporary::Own:
                temporaryFolder = home + "/tmp";
                ASSERT_EQ(mkdir(temporaryFolder.c_str(), 0700), 0);
                ASSERT_EQ(chown(temporaryFolder.c_str(), owner, owner), 0);
                break;
            case Temporary::Full:
                full = std::make_unique<dbtest::SmallServerDisk>(2 * 1024 * 1024);
                if (!full->Mounted()) GTEST_SKIP() << "no small disk here (mounting one takes root)";
                temporaryFolder = full->Path();
                ASSERT_LT(2u * 1024 * 1024, boost::filesystem::file_size(source)) << "the copy would fit";
                break;
            case Temporary::Unseen:
                temporaryFolder = place.File("невидимая");
                ASSERT_EQ(mkdir(temporaryFolder.c_str(), 0755), 0);
                unseen.push_back(temporaryFolder);
                break;
        }
        const std::string damaged = home + "/база.fdb";
        const std::string temporary = home + "/t.fbk";
        const std::string repaired = home + "/новая.fdb";
        testing_support::WriteBytes(damaged, testing_support::ReadBytes(source));
        ASSERT_EQ(chown(damaged.c_str(), owner, clerk.serversGroupFile ? serverGid : owner), 0);
        ASSERT_EQ(chmod(damaged.c_str(), 0640), 0);
        const std::string list = ReadingListFor(testing_support::kClerk + 1);
        const bool lists = setxattr(damaged.c_str(), "system.posix_acl_access", list.data(), list.size(), 0) == 0;
        ASSERT_EQ(setxattr(damaged.c_str(), "user.примечание", "сверено", std::strlen("сверено"), 0), 0);
        struct stat before {};
        ASSERT_EQ(stat(damaged.c_str(), &before), 0);
        const std::string original = testing_support::ReadBytes(damaged);

        const auto result = testing_support::RunChildProgram(
            testing_support::ProgramBesideThisOne("uilib_clerk"), {"repair", damaged, temporary, repaired},
            {{"HOME", home}, {"USERPROFILE", home}, {"TMPDIR", temporaryFolder}}, clerk.user, clerk.groups, unseen);
        EXPECT_EQ(result.code, 0) << result.output;
        EXPECT_EQ(result.output, "done\n");
        struct stat info {};
        EXPECT_EQ(stat(repaired.c_str(), &info), 0) << result.output;
        EXPECT_EQ(info.st_uid, before.st_uid);
        if (clerk.serversGroupFile) {
            EXPECT_EQ(info.st_gid, owner);
            EXPECT_EQ(info.st_mode & 07777, 0600u);
            EXPECT_EQ(Attribute(repaired, "system.posix_acl_access"), std::nullopt);
        } else {
            EXPECT_EQ(info.st_gid, before.st_gid);
            EXPECT_EQ(info.st_mode & 07777, before.st_mode & 07777);
            EXPECT_EQ(Attribute(repaired, "system.posix_acl_access"), Attribute(damaged, "system.posix_acl_access"))
                << (lists ? "the access list is lost" : "a list was not there and came");
            EXPECT_EQ(Attribute(repaired, "user.примечание"), std::optional<std::string>("сверено"));
        }
        EXPECT_EQ(Attribute(repaired, "user.trelvik.leftover"), std::nullopt) << "the repaired file keeps a mark";
        EXPECT_EQ(testing_support::ReadBytes(damaged), original);
        for (const auto& entry : boost::filesystem::directory_iterator(home)) {
            EXPECT_NE(entry.path().extension(), ".part") << entry.path();
        }
        if (info.st_uid == owner) ExpectOpensAsPassportDatabase(repaired);
        full.reset();
        if (ownDisk) umount2(home.c_str(), MNT_DETACH);
    }
}

// «Исправить БД» of a clerk in no group of the server's, on machines the
// clerk meets: his damaged file read-only (0444), which the repaired file
// takes without the mark of the program's leftovers; his temporary folder on
// a small disk with room for the copy but not for the server's backup and
// rebuilt file, which is passed over for /tmp as a full one is; and his own
// 0600 file in a folder the server may write (a shared 1777 one) but whose
// file it may not open. Each repair ends well.
TEST(ClerkRepair, ARepairWorksWhereverTheClerksFileAndTemporaryFolderLie) {
    const passwd* serverUser = getpwnam(SERVER_SYSTEM_USER);
    if (!serverUser || getuid() != 0) GTEST_SKIP() << "needs the firebird user and root to be a clerk";
    const uid_t clerk = testing_support::kClerk;
    const dbtest::ServerFolder made;
    const std::string source = made.File("исходная.fdb");
    dbtest::NewPassportDatabase(LocalServer, source).reset();
    const size_t size = boost::filesystem::file_size(source);
    enum class Case { ReadOnlyFile, SmallTemporaryDisk, FileInAFolderTheServerMayWrite };
    const struct {
        const char* name;
        Case kind;
    } cases[] = {
        {"his damaged file read-only", Case::ReadOnlyFile},
        {"his TMPDIR with room for the copy alone", Case::SmallTemporaryDisk},
        {"his 0600 file in a folder the server may write", Case::FileInAFolderTheServerMayWrite},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const dbtest::ServerFolder place;
        const std::string home = place.File("home");
        ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
        ASSERT_EQ(chown(home.c_str(), clerk, clerk), 0);
        std::string temporaryFolder = home + "/tmp";
        ASSERT_EQ(mkdir(temporaryFolder.c_str(), 0700), 0);
        ASSERT_EQ(chown(temporaryFolder.c_str(), clerk, clerk), 0);
        std::string files = home;
        mode_t mode = 0600;
        std::unique_ptr<dbtest::SmallServerDisk> small;
        switch (c.kind) {
            case Case::ReadOnlyFile:
                mode = 0444;
                break;
            case Case::SmallTemporaryDisk:
                small = std::make_unique<dbtest::SmallServerDisk>(size + size / 8);
                if (!small->Mounted()) GTEST_SKIP() << "no small disk here (mounting one takes root)";
                ASSERT_EQ(chmod(small->Path().c_str(), 01777), 0);
                temporaryFolder = small->Path();
                break;
            case Case::FileInAFolderTheServerMayWrite:
                files = place.MakeFolder("общая");
                ASSERT_EQ(chmod(files.c_str(), 01777), 0);
                ASSERT_EQ(ServerCanWriteFolder(files), VServerWrite::Allowed);
                break;
        }
        const std::string damaged = files + "/база.fdb";
        const std::string temporary = files + "/t.fbk";
        const std::string repaired = files + "/новая.fdb";
        testing_support::WriteBytes(damaged, testing_support::ReadBytes(source));
        ASSERT_EQ(chown(damaged.c_str(), clerk, clerk), 0);
        ASSERT_EQ(chmod(damaged.c_str(), mode), 0);
        if (c.kind == Case::ReadOnlyFile) {
            // Read-only through an access list of its own too, with a user's
            // attribute: neither may be lost nor the copy opened wider.
            const std::string list = ReadingListFor(testing_support::kClerk + 1, 4);
            setxattr(damaged.c_str(), "system.posix_acl_access", list.data(), list.size(), 0);
            ASSERT_EQ(setxattr(damaged.c_str(), "user.примечание", "сверено", std::strlen("сверено"), 0), 0);
        }
        struct stat before {};
        ASSERT_EQ(stat(damaged.c_str(), &before), 0);
        const std::string original = testing_support::ReadBytes(damaged);

        const auto result = testing_support::RunChildProgram(
            testing_support::ProgramBesideThisOne("uilib_clerk"), {"repair", damaged, temporary, repaired},
            {{"HOME", home}, {"USERPROFILE", home}, {"TMPDIR", temporaryFolder}}, clerk, {});
        EXPECT_EQ(result.output, "done\n");
        struct stat info {};
        EXPECT_EQ(stat(repaired.c_str(), &info), 0) << result.output;
        EXPECT_EQ(info.st_mode & 07777, before.st_mode & 07777);
        EXPECT_EQ(Attribute(repaired, "system.posix_acl_access"), Attribute(damaged, "system.posix_acl_access"));
        EXPECT_EQ(Attribute(repaired, "user.примечание"), Attribute(damaged, "user.примечание"));
        EXPECT_EQ(Attribute(repaired, "user.trelvik.leftover"), std::nullopt) << "the repaired file keeps a mark";
        EXPECT_EQ(testing_support::ReadBytes(damaged), original);
        small.reset();
    }
}

// The rows of the database's version table, counted through the server.
long long VersionRows(const std::string& path) {
    VIBDatabase opened;
    opened.Open(LocalServer, path.c_str(), DefaultAdminUser, DefaultAdminPassword, true);
    VIBTransaction transaction = opened.StartTransaction();
    VIBDataHandlerParameter rows;
    opened.Query(transaction, "select count(*) from srv_version", rows);
    opened.Commit(transaction);
    opened.Disconnect();
    return rows.GetValue(0, 0).AsInt64();
}

// «Исправить ошибки БД» of the database the program made for the clerk: the
// server made it, its user owns it, mode 0660, and a clerk in none of the
// server's groups may not read it. The server works on it where it lies;
// its backup and the rebuilt database come to the clerk's files in his home
// or his own temporary folder (both 0700, closed to the server) or beside
// the damaged file. The damaged file keeps every row, the repaired one is the
// clerk's and opens, and the temporary file goes. So for a clerk in the
// server's group, whose file keeps the server's group and bits, and for
// root, whose file is the server's as the damaged one.
TEST(ClerkRepair, TheDatabaseTheServerMadeIsRepairedForEveryClerk) {
    const passwd* serverUser = getpwnam(SERVER_SYSTEM_USER);
    const group* serverGroup = getgrnam(SERVER_SYSTEM_USER);
    if (!serverUser || !serverGroup || getuid() != 0) GTEST_SKIP() << "needs the firebird user and root to be a clerk";
    const dbtest::ServerFolder made;
    const std::string damaged = made.File("база.fdb");
    dbtest::NewPassportDatabase(LocalServer, damaged).reset();
    ASSERT_EQ(chmod(damaged.c_str(), 0660), 0);
    struct stat before {};
    ASSERT_EQ(stat(damaged.c_str(), &before), 0);
    ASSERT_EQ(before.st_uid, serverUser->pw_uid) << "the server did not make the file";
    const long long rows = VersionRows(damaged);
    ASSERT_GT(rows, 0);
    enum class Place { Home, Temporary, Beside };
    const struct {
        const char* name;
        std::optional<uid_t> user;
        std::vector<gid_t> groups;
        Place place;
    } clerks[] = {
        {"a clerk in no group of the server's, his files in his home", testing_support::kClerk, {}, Place::Home},
        {"a clerk in no group of the server's, his files in his TMPDIR", testing_support::kClerk, {}, Place::Temporary},
        {"a clerk in no group of the server's, his files beside the damaged one", testing_support::kClerk, {},
         Place::Beside},
        {"a clerk in the server's group, his files in his home", testing_support::kClerk, {serverGroup->gr_gid},
         Place::Home},
        {"root, his files beside the damaged one", std::nullopt, {}, Place::Beside},
    };
    int run = 0;
    for (const auto& clerk : clerks) {
        SCOPED_TRACE(clerk.name);
        const uid_t owner = clerk.user.value_or(0);
        testing_support::TempFolder place("trelvik-clerk");
        chmod(place.Path().c_str(), 0755);
        const std::string home = place.File("клерк");
        const std::string temporaryFolder = home + "/tmp";
        for (const std::string& folder : {home, temporaryFolder}) {
            ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
            ASSERT_EQ(chown(folder.c_str(), owner, owner), 0);
        }
        const std::string files = clerk.place == Place::Home        ? home
                                  : clerk.place == Place::Temporary ? temporaryFolder
                                                                    : made.Path();
        const std::string temporary = files + "/t" + std::to_string(run) + ".fbk";
        const std::string repaired = files + "/новая" + std::to_string(run++) + ".fdb";
        const auto result = testing_support::RunChildProgram(
            testing_support::ProgramBesideThisOne("uilib_clerk"), {"repair", damaged, temporary, repaired},
            {{"HOME", home}, {"USERPROFILE", home}, {"TMPDIR", temporaryFolder}}, clerk.user, clerk.groups);
        EXPECT_EQ(result.code, 0) << result.output;
        EXPECT_EQ(result.output, "done\n");
        struct stat info {};
        ASSERT_EQ(stat(repaired.c_str(), &info), 0) << result.output;
        EXPECT_EQ(info.st_uid, clerk.user ? owner : before.st_uid) << "the repaired file is not the clerk's";
        // A member of the server's group gives the file that group, so that
        // the server opens it as it did the damaged one; any other clerk's
        // file is his alone.
        const bool inGroup = !clerk.user || !clerk.groups.empty();
        EXPECT_EQ(info.st_gid, inGroup ? before.st_gid : owner);
        EXPECT_EQ(info.st_mode & 07777, inGroup ? 0660u : 0600u);
        EXPECT_FALSE(boost::filesystem::exists(temporary));
        EXPECT_EQ(VersionRows(damaged), rows) << "the damaged file lost rows";
        ExpectOpensAsPassportDatabase(repaired);
        for (const auto& entry : boost::filesystem::directory_iterator(files))
            EXPECT_NE(entry.path().extension(), ".part") << entry.path();
        boost::filesystem::remove(repaired);
    }
}

// A clerk in no group of the server's who may not read the file, which the
// server may not read either (another user's file of his alone), or may only
// read (the server's own file made read-only: it opens a database for
// writing), is told which file and why in one sentence in Russian, and
// nothing is left.
TEST(ClerkRepair, AFileNeitherTheClerkNorTheServerMayReadIsToldInOneSentence) {
    const passwd* serverUser = getpwnam(SERVER_SYSTEM_USER);
    if (!serverUser || getuid() != 0) GTEST_SKIP() << "needs the firebird user and root to be a clerk";
    const uid_t clerk = testing_support::kClerk;
    const dbtest::ServerFolder made;
    const std::string source = made.File("исходная.fdb");
    dbtest::NewPassportDatabase(LocalServer, source).reset();
    testing_support::TempFolder place("trelvik-clerk");
    chmod(place.Path().c_str(), 0755);
    const std::string home = place.File("клерк");
    ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
    ASSERT_EQ(chown(home.c_str(), clerk, clerk), 0);
    const std::string user = std::to_string(clerk);
    const struct {
        const char* name;
        uid_t owner;
        mode_t mode;
        std::string why;
    } cases[] = {
        {"another user's file", clerk + 1, 0600, "ни сервер Firebird, ни пользователь " + user + " не могут прочитать файл "},
        {"the server's file, read-only", serverUser->pw_uid, 0440, "сервер Firebird не может изменять файл "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string damaged = place.File(std::string(c.name) + ".fdb");
        testing_support::WriteBytes(damaged, testing_support::ReadBytes(source));
        ASSERT_EQ(chown(damaged.c_str(), c.owner, c.owner), 0);
        ASSERT_EQ(chmod(damaged.c_str(), c.mode), 0);
        const auto result = testing_support::RunChildProgram(
            testing_support::ProgramBesideThisOne("uilib_clerk"),
            {"repair", damaged, home + "/t.fbk", home + "/новая.fdb"},
            {{"HOME", home}, {"USERPROFILE", home}, {"TMPDIR", home}, {"LANG", "ru_RU.UTF-8"}}, clerk, {});
        EXPECT_EQ(result.code, 1);
        EXPECT_EQ(result.output.rfind("Исправление БД не выполнено, файл " + damaged + " не изменён: " + c.why + damaged, 0),
                  0u)
            << result.output;
        EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1) << result.output;
        EXPECT_EQ(result.output.substr(result.output.size() - 2), ")\n") << "more than one sentence: " << result.output;
        std::vector<std::string> left;
        for (const auto& entry : boost::filesystem::directory_iterator(home)) left.push_back(entry.path().string());
        EXPECT_EQ(left.size(), 1u) << "the clerk's home holds more than the program's own folders";
    }
}

// The database the server made for the clerk, damaged where the server reads
// at every attach (the first pointer page of its table of pages): the server
// opens the file and may work on it where it lies, so a clerk in no group of
// the server's is told what the server found, not that no one may read the
// file; the file is as it was.
TEST(ClerkRepair, ADatabaseTheServerCannotAttachIsToldByTheServersAnswer) {
    if (!getpwnam(SERVER_SYSTEM_USER) || getuid() != 0) GTEST_SKIP() << "needs the firebird user and root to be a clerk";
    const uid_t clerk = testing_support::kClerk;
    const dbtest::ServerFolder made;
    const std::string damaged = made.File("повреждённая.fdb");
    dbtest::NewPassportDatabase(LocalServer, damaged).reset();
    ASSERT_EQ(chmod(damaged.c_str(), 0660), 0);
    std::string bytes = testing_support::ReadBytes(damaged);
    const size_t pageSize = size_t(static_cast<unsigned char>(bytes[16])) | size_t(static_cast<unsigned char>(bytes[17])) << 8;
    ASSERT_GE(bytes.size(), 4 * pageSize);
    std::fill_n(bytes.begin() + std::ptrdiff_t(3 * pageSize), pageSize, 'Z');
    testing_support::WriteBytes(damaged, bytes);
    testing_support::TempFolder place("trelvik-clerk");
    chmod(place.Path().c_str(), 0755);
    const std::string home = place.File("клерк");
    ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
    ASSERT_EQ(chown(home.c_str(), clerk, clerk), 0);
    const auto result = testing_support::RunChildProgram(
        testing_support::ProgramBesideThisOne("uilib_clerk"), {"repair", damaged, home + "/t.fbk", home + "/новая.fdb"},
        {{"HOME", home}, {"USERPROFILE", home}, {"TMPDIR", home}}, clerk, {});
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.output.rfind("Исправление БД " + damaged + " не выполнено. ", 0), 0u) << result.output;
    EXPECT_EQ(result.output.find("не могут прочитать"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("corrupt"), std::string::npos) << result.output;
    EXPECT_TRUE(testing_support::ReadBytes(damaged) == bytes) << "the damaged file was changed";
    EXPECT_FALSE(boost::filesystem::exists(home + "/новая.fdb"));
}

// A clerk in no group of the server's repairs a database its administrator
// shut down: he is told so in one sentence and the shutdown stays. The
// maintenance shutdown a killed repair leaves is brought back online by his
// repair, every row kept.
TEST(ClerkRepair, TheAdministratorsShutdownStaysAndTheProgramsIsBroughtBack) {
    if (!getpwnam(SERVER_SYSTEM_USER) || getuid() != 0) GTEST_SKIP() << "needs the firebird user and root to be a clerk";
    const uid_t clerk = testing_support::kClerk;
    const dbtest::ServerFolder made;
    const std::string damaged = made.File("закрытая.fdb");
    dbtest::NewPassportDatabase(LocalServer, damaged).reset();
    testing_support::TempFolder place("trelvik-clerk");
    chmod(place.Path().c_str(), 0755);
    const std::string home = place.File("клерк");
    ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
    ASSERT_EQ(chown(home.c_str(), clerk, clerk), 0);
    const auto repair = [&](const std::string& repaired) {
        return testing_support::RunChildProgram(
            testing_support::ProgramBesideThisOne("uilib_clerk"), {"repair", damaged, home + "/t.fbk", repaired},
            {{"HOME", home}, {"USERPROFILE", home}, {"TMPDIR", home}}, clerk, {});
    };
    for (const dbtest::Shutdown mode : {dbtest::Shutdown::Single, dbtest::Shutdown::Full}) {
        dbtest::SetShutdownMode(damaged, mode);
        const auto refused = repair(home + "/новая.fdb");
        EXPECT_EQ(refused.code, 1);
        EXPECT_EQ(refused.output, "Исправление БД не выполнено, файл " + damaged + " не изменён: БД " + damaged +
                                      " остановлена администратором сервера Firebird; в работу её возвращает он. \n")
            << refused.output;
        EXPECT_TRUE(dbtest::ShutDownAtLeast(damaged, mode)) << "the repair brought the database online";
        EXPECT_FALSE(boost::filesystem::exists(home + "/новая.fdb"));
        dbtest::SetShutdownMode(damaged, dbtest::Shutdown::Online);
    }
    dbtest::SetShutdownMode(damaged, dbtest::Shutdown::Multi);
    const auto mended = repair(home + "/исправленная.fdb");
    EXPECT_EQ(mended.code, 0) << mended.output;
    EXPECT_EQ(dbtest::ShutdownMode(damaged), 0);
    ExpectOpensAsPassportDatabase(home + "/исправленная.fdb");
}

// The calls of the client library, but the damaged file is swapped for
// another at the repair's shut-down of the copy, the copy made: as a member
// of a group that may write its folder may do while the server works on the
// copy.
class SwapAtFirstRequest : public VServiceCalls {
public:
    explicit SwapAtFirstRequest(std::function<void()> swap) : swap_(std::move(swap)) {
        previous_ = SetServiceCalls(this);
    }
    ~SwapAtFirstRequest() override { SetServiceCalls(previous_); }
    void Start(VIBService& service, const std::string& request, std::intptr_t* status) override {
        const bool shutDown = !request.empty() && request[0] == char(isc_action_svc_properties);
        if (swap_ && shutDown) std::exchange(swap_, nullptr)();
        ClientServiceCalls().Start(service, request, status);
    }
    void Query(VIBService& service, char item, char* answer, unsigned short size, std::intptr_t* status) override {
        ClientServiceCalls().Query(service, item, answer, size, status);
    }

private:
    std::function<void()> swap_;
    VServiceCalls* previous_ = nullptr;
};

// Root repairs his own 0600 database in a folder that a group may write,
// through a copy (the server may not write there). Meanwhile a member of the
// group puts a file of his own, open to all, at the damaged file's name. The
// repaired file is root's and his alone, as the file that was copied: not
// given to the other user, nor opened to all.
TEST(ClerkRepair, TheRepairedFileTakesWhatTheCopiedFileCarriedNotWhatCameToItsNameSince) {
    if (getuid() != 0) GTEST_SKIP() << "needs root to make another user's file";
    const uid_t other = testing_support::kClerk + 1;
    const dbtest::ServerFolder made;
    const std::string source = made.File("исходная.fdb");
    dbtest::NewPassportDatabase(LocalServer, source).reset();
    const testing_support::TempFolder folder;
    ASSERT_EQ(chown(folder.Path().c_str(), 0, other), 0);
    ASSERT_EQ(chmod(folder.Path().c_str(), 02770), 0);
    ASSERT_EQ(ServerCanWriteFolder(folder.Path()), VServerWrite::Refused);
    const std::string damaged = folder.File("база.fdb");
    const std::string repaired = folder.File("новая.fdb");
    testing_support::WriteBytes(damaged, testing_support::ReadBytes(source));
    ASSERT_EQ(chown(damaged.c_str(), 0, 0), 0);
    ASSERT_EQ(chmod(damaged.c_str(), 0600), 0);

    VIBService service;
    service.Attach(LocalServer, DefaultAdminUser, DefaultAdminPassword);
    bool swapped = false;
    {
        SwapAtFirstRequest swap([&] {
            swapped = rename(damaged.c_str(), folder.File("спрятанная.fdb").c_str()) == 0;
            testing_support::WriteBytes(damaged, "его файл");
            swapped = swapped && chown(damaged.c_str(), other, other) == 0 && chmod(damaged.c_str(), 0644) == 0;
        });
        RepairUserDatabase(service, StringToWString(damaged), StringToWString(folder.File("t.fbk")),
                           StringToWString(repaired));
    }
    service.Detach();
    ASSERT_TRUE(swapped);
    struct stat info {};
    ASSERT_EQ(stat(repaired.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 0u) << "the repaired database was given to the user who swapped the file";
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

}  // namespace
