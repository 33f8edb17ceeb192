// The import commands of the main window under the scripted modal answers:
// the EKASUI import from a folder and from a ZIP archive, the comparison, the
// KVL-P conversions, their choosers, the question about uncommitted edits, the
// reconnection and the reload; the KVL-P package import and the two CSV
// imports.
#include <gtest/gtest.h>
#include <wx/aui/framemanager.h>
#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <boost/filesystem.hpp>
#include <memory>
#include <string>
#include <vector>

#include "app/mainwindow/mainframe.h"
#include "app/server_database.h"
#include "app/startup/termination.h"
#include "app/toolkit_support.h"
#include "baselib/exceptions.h"
#include "baselib/folders.h"
#include "baselib/progress.h"
#include "baselib/text.h"
#include "common/test_support.h"
#include "common/ziparchive.h"
#include "dblib/dblib.h"
#include "dblib/services.h"
#include "app/option_files.h"
#include "implib/common/directionlock.h"
#include "uilib/imports/compareekasuidialog.h"
#include "uilib/grid/dbgrid.h"
#include "uilib/imports/ekasuiimportdialog.h"
#include "uilib/dialogs/ids.h"
#include "uilib/imports/kvlpconvertadmindialog.h"
#include "uilib/imports/kvlpconvertdialog.h"
#include "uilib/imports/kvlpimportdialog.h"
#include "uilib/dialogs/logviewer.h"
#include "uilib/dialogs/progresswindow.h"
#include "uilib/ui_test_support.h"

namespace {

namespace fs = boost::filesystem;
using testing_support::LogCapture;
using testing_support::WriteBytes;
using ui_testing::ModalAnswers;

using app_testing::ConfigFile;

// The ekasui folder, ending with "/".
std::string EkasuiFolder() {
    return WStringToString(VFilePath(VFolders::Instance().GetEkasuiFolder(), L"").GetFullPath());
}

// The package of road 17: UP.xml, WAY.xml and KM.xml with one kilometre of
// way 1001 - 1 (900 m).
std::vector<std::pair<std::string, std::string>> PackageFiles() {
    // The three files hang together by their keys: way 1 and kilometre 5 both name direction 1001,
    // and SITEID 17 is the road that SetUpTestSuite inserts. The import tests look for just these
    // values afterwards, km = 5 in TPL_NST_KM and 1001 in the directions grid, so change them
    // together.
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    return {
        {"UP.xml", head + "<UP_result VersionDate=\"2024-03-01 10:00\"><up UP_NOM=\"1001\" NAME=\"Москва - Тверь\" "
                          "TYPE=\"Направление\" SITEID=\"17\"/></UP_result>\n"},
        {"WAY.xml", head + "<WAY_result VersionDate=\"2024-03-01 10:00\"><way UP_NOM=\"1001\" NOM=\"1\"/>"
                           "</WAY_result>\n"},
        {"KM.xml", head + "<KM_result VersionDate=\"2024-03-01 10:00\"><km KMID=\"1\" SITEID=\"17\" UP_NOM=\"1001\" "
                          "PUT_NOM=\"1\" KM=\"5\" LENGTH=\"900\" BEGIN_M=\"0\" END_M=\"900\" ROWSTAMP=\"1\"/>"
                          "</KM_result>\n"},
    };
}

// Reads the cell texts the grid holds now, not the database, which is what lets a test tell a
// reloaded grid from a stale one. An empty grid gives an empty list.
std::vector<std::string> FirstColumn(const VDBGrid& grid) {
    std::vector<std::string> rows;
    for (int row = 0; row < grid.GetNumberRows(); ++row) rows.push_back(WStringToUTF8(grid.GetCellText(row, 0)));
    return rows;
}

// Compares whole cells, so R1 is not found in a grid that shows only R10.
bool Has(const std::vector<std::string>& rows, const std::string& row) {
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}

// The command runs its dialogs before this returns, so a test queues the answers first, in the
// order in which the dialogs open, and examines the grids, the log and the dialogs seen
// afterwards.
void Command(VTrelvikMainFrame& frame, int id) { app_testing::SendCommand(frame, id); }

// Answers the folder chooser with the folder.
void AnswerFolder(const std::string& folder) {
    // The answer runs later, when the dialog opens, and this function has returned by then; the
    // folder is therefore captured by value. An unexpected dialog is reported as a failure and
    // cancelled, which lets the command go on to its end.
    ModalAnswers().Answer([folder](wxDialog* dialog) {
        auto* chooser = dynamic_cast<wxDirDialog*>(dialog);
        if (!chooser) {
            ADD_FAILURE() << "not the folder chooser";
            return int(wxID_CANCEL);
        }
        EXPECT_EQ(chooser->GetMessage(), wxString(L"Выберите папку"));
        // What the native chooser keeps on its accept; GetPath gives it.
        chooser->wxDirDialogBase::SetPath(wxString::FromUTF8(folder));
        return int(wxID_OK);
    });
}

// Answers the ZIP chooser with the archive.
void AnswerArchive(const std::string& archive) {
    ModalAnswers().Answer([archive](wxDialog* dialog) {
        auto* chooser = dynamic_cast<wxFileDialog*>(dialog);
        if (!chooser) {
            ADD_FAILURE() << "not the file chooser";
            return int(wxID_CANCEL);
        }
        // The title and the filter are checked here, while the chooser exists; after the command a
        // test has only the record of the dialogs seen.
        EXPECT_EQ(chooser->GetMessage(), wxString(L"Открыть БПД ZIP..."));
        EXPECT_EQ(chooser->GetWildcard(), wxString(L"Файлы ZIP (*.zip)|*.zip"));
        ui_testing::ChooseFilePath(*chooser, wxString::FromUTF8(archive));
        return int(wxID_OK);
    });
}

// The tests share one database file, while each gets a window, a package folder and a marker
// direction of its own. What a test commits stays for the later ones unless it is deleted: the
// folder import, for one, leaves kilometre 5 and direction 1001 behind. Rows used for counting
// therefore need keys of their own, such as the edits 10 and 20.
class ImportCommands : public app_testing::WindowSuite {
protected:
    static void SetUpTestSuite() {
        WindowSuite::SetUpTestSuite();
        // Without the toolkit no database is made and path_ stays empty. SetUp looks at the skip
        // mark before it asserts that path_ is filled, so a skipped test is not reported as
        // failed.
        if (!toolkit_) return;
        folder_ = std::make_unique<testing_support::TempFolder>("trelvik-app-imports");
        // The edits table exists only for these tests: a row in it stands for a user's uncommitted
        // work. Road 17 is the SITEID of the package files and the parent of the distance and code
        // rows that later tests insert.
        path_ = app_testing::CreateServerDatabase(
            folder_->Path(), {"create table edits (id integer)",
                              "insert into ADM_ROAD (code, name) values ('17', 'Московская')",
                              "update srv_version set last_check = current_date"});
    }
    static void TearDownTestSuite() {
        folder_.reset();
        WindowSuite::TearDownTestSuite();
    }

    void SetUp() override {
        WindowSuite::SetUp();
        // A skip inside the base SetUp only returns from that function, so this one must look at
        // the mark itself and stop before it builds a window.
        if (IsSkipped()) return;
        ASSERT_FALSE(path_.empty());
        fs::create_directories(fs::path(ConfigFile(L".databases")).parent_path());
        // The option files are brought to a known state before the window is built: .databases
        // names this suite's database, and a .trelvik left by an earlier window is removed.
        WriteBytes(ConfigFile(L".databases"), "Database=Импорт;localhost;" + path_ + ";;7;30\n");
        fs::remove(ConfigFile(L".trelvik"));
        fs::create_directories(EkasuiFolder());
        // Answers left over from a test that failed halfway would otherwise be given to this
        // test's first dialogs.
        ModalAnswers().Clear();
        ASSERT_TRUE(StartTerminationWatch());
        // No smart pointer owns the window: a wxWidgets frame destroys itself after it is closed.
        // TearDown closes it and runs the events until it is gone, so nothing may delete frame_.
        frame_ = new VTrelvikMainFrame(nullptr, wxID_ANY, wxS("Редактор БД"), wxDefaultPosition, wxDefaultSize,
                                       wxDEFAULT_FRAME_STYLE);
        frame_->Show(true);
        ui_testing::PumpEvents();
        // A direction that the directions grid shows only after a reload (a
        // second road would make the import ask about it).
        ++serial_;
        // Inserted through another connection after the window has filled its grids, so the row is
        // in the database but not yet on the screen. The number makes the code differ from test to
        // test: R1 in the first, R2 in the second.
        Run("insert into ADM_DIRECTION (code, name, enu_dir_type_id) values ('R" + std::to_string(serial_) +
            "', 'Новое', 0)");
        // Checks the premise of the suite: were the marker already shown, a later Reloaded() would
        // prove nothing.
        ASSERT_FALSE(Reloaded());
    }
    void TearDown() override {
        if (!toolkit_) return;
        // An answer still waiting means that an expected dialog did not open. It is counted before
        // the window closes, so that the closing cannot alter the count.
        EXPECT_EQ(ModalAnswers().PendingAnswers(), 0u) << "unused answers";
        frame_->Close(true);
        // Close only schedules the frame's destruction, so events have to run until the window is
        // really gone. The marker direction is deleted after that, when the window no longer works
        // with the database.
        EXPECT_TRUE(app_testing::RunUntilNoWindowIsLeft());
        StopTerminationWatch();
        Run("delete from ADM_DIRECTION where code = 'R" + std::to_string(serial_) + "'");
    }

    // A statement committed through a connection of its own.
    static void Run(const std::string& sql) {
        // Each call opens, commits and disconnects on its own, so the window's transaction and its
        // changed mark are left alone. A failing statement throws; callers in a destructor have to
        // catch it.
        VIBDatabase db;
        db.Open("localhost", path_.c_str(), DefaultAdminUser, DefaultAdminPassword, true);
        VIBTransaction transaction = db.StartTransaction();
        db.ExecuteImmediate(transaction, UTF8ToWString(sql));
        db.Commit(transaction);
        db.Disconnect();
    }
    static std::wstring Value(const std::string& sql) {
        // Reads through a new connection, which sees committed data only. That is what gives the
        // checks their force: a count of 1 here shows that the window committed, and an unchanged
        // count that it did not. No row at all gives an empty text, distinct from a count of 0,
        // which reads as "0".
        VIBDatabase db;
        db.Open("localhost", path_.c_str(), DefaultAdminUser, DefaultAdminPassword, true);
        VIBTransaction transaction = db.StartTransaction();
        VIBDataHandlerParameter rows;
        db.Query(transaction, sql.c_str(), rows);
        db.Commit(transaction);
        return rows.GetRowCount() ? rows.GetValue(0, 0).AsString() : L"";
    }
    // A direction added in the window's own transaction, uncommitted: the
    // directions grid shows it at its next reload, whatever else happens.
    void AddDirectionUncommitted(const std::string& code) {
        VIBTransaction& transaction = *frame_->GetTransaction();
        // The reference is to the window's own transaction object, so one started here becomes the
        // window's, and its grids read in it. A transaction already open is joined, which keeps
        // earlier uncommitted rows together with this one under a single rollback.
        if (!transaction.IsActive()) transaction = frame_->GetDatabase()->StartTransaction();
        frame_->GetDatabase()->ExecuteImmediate(
            transaction, UTF8ToWString("insert into ADM_DIRECTION (code, name, enu_dir_type_id) values ('" + code +
                                       "', 'Своё', 0)"));
    }
    bool Shows(const std::string& code) const { return Has(FirstColumn(*frame_->GetGrid(ID_DIRECTIONS_GRID)), code); }
    // Whether the directions grid shows this test's new direction.
    bool Reloaded() const { return Has(FirstColumn(*frame_->GetGrid(ID_DIRECTIONS_GRID)), "R" + std::to_string(serial_)); }

    // Leaves the window with work to save: the transaction's changed mark is set afterwards, and
    // the import commands that check for it ask their question. Tests pass different ids, so a
    // committed row can be traced to its test.
    void EditWithoutCommit(int id) {
        VIBDatabase& db = *frame_->GetDatabase();
        VIBTransaction& transaction = *frame_->GetTransaction();
        if (!transaction.IsActive()) transaction = db.StartTransaction();
        db.ExecuteImmediate(transaction, ("insert into edits (id) values (" + std::to_string(id) + ")").c_str());
    }
    // The import dialog: notes its folder and name, chooses the kilometres
    // alone and answers.
    void AnswerImportDialog(int answer) {
        // The notes go into members because the dialog is gone when the command returns. Capturing
        // this is fine as long as the command runs within the test, while the fixture still lives.
        ModalAnswers().Answer([this, answer](wxDialog* dialog) {
            auto* import = dynamic_cast<VImportFromEKASUIDialog*>(dialog);
            if (!import) {
                ADD_FAILURE() << "not the import dialog";
                return int(wxID_CANCEL);
            }
            dialogFolder_ = import->GetContext().m_packageFolder;
            dialogName_ = import->GetContext().m_packageName;
            // The folder has to be listed while the dialog is open: the ZIP import empties it
            // again before the command ends, and a later look would find only the hidden file.
            for (const auto& entry : fs::directory_iterator(EkasuiFolder()))
                folderSeen_.push_back(entry.path().filename().string());
            // A reference to the dialog's own choices, so clearing them and setting the first
            // takes effect in the import that follows the answer. A copy would leave the dialog's
            // defaults in force.
            std::vector<bool>& kinds = import->GetContext().m_dataKinds;
            std::fill(kinds.begin(), kinds.end(), false);
            kinds[0] = true;
            return answer;
        });
    }
    std::string PackageFolder() {
        // The last part of the path matters: the import dialog shows it as the package name, and a
        // test compares that with bpd_17_test. A repeated call writes the three files anew.
        const std::string folder = package_.File("bpd_17_test");
        fs::create_directories(folder);
        for (const auto& [name, bytes] : PackageFiles()) WriteBytes(folder + "/" + name, bytes);
        return folder;
    }
    std::vector<wxString> Captions() {
        std::vector<wxString> captions;
        // Taking the record also empties it, so the next count covers only the dialogs opened
        // after this call.
        for (const auto& seen : ModalAnswers().TakeSeen()) captions.push_back(seen.caption);
        return captions;
    }

    // Static, as the suite's functions and Run work without a fixture object. The members from
    // frame_ on belong to one test, because the framework builds a new fixture for each; package_
    // therefore starts as an empty folder every time.
    static std::unique_ptr<testing_support::TempFolder> folder_;
    static std::string path_;
    static int serial_;
    VTrelvikMainFrame* frame_ = nullptr;
    testing_support::TempFolder package_{"trelvik-package"};
    std::wstring dialogFolder_, dialogName_;
    std::vector<std::string> folderSeen_;
};

std::unique_ptr<testing_support::TempFolder> ImportCommands::folder_;
std::string ImportCommands::path_;
int ImportCommands::serial_ = 0;

TEST_F(ImportCommands, ACancelledChooserChangesNothing) {
    // Two rows with two purposes: the edit makes the window have unsaved work, and U1 would appear
    // in the directions grid if a command reloaded it. Both stay open through the whole loop, so
    // every command meets the same state.
    EditWithoutCommit(1);
    AddDirectionUncommitted("U1");
    for (const int id : {ID_IMPORT_EKASUI, ID_IMPORT_EKASUI_ZIP, ID_COMPARE_WITH_EKASUI, ID_CONVERT_KVLP_TABLES,
                         ID_CONVERT_KVLP_ADMIN_SECTIONS, ID_IMPORT_KVLP_PACKAGE}) {
        SCOPED_TRACE(id);
        ModalAnswers().Answer(wxID_CANCEL);
        LogCapture log;
        Command(*frame_, id);
        // One dialog means the chooser alone. The question about uncommitted edits would be the
        // second, so this also checks that it is not asked once the chooser is cancelled.
        EXPECT_EQ(ModalAnswers().TakeSeen().size(), 1u);
        EXPECT_TRUE(log.Lines(1).empty() && log.Lines(2).empty() && log.Lines(3).empty());
        EXPECT_FALSE(Shows("U1")) << "no reload";
        EXPECT_TRUE(frame_->GetTransaction()->changed) << "the edit is still open";
    }
    // Both rows are given up, so U1 does not reach the database that the later tests share.
    frame_->GetDatabase()->Rollback(*frame_->GetTransaction());
}

TEST_F(ImportCommands, TheFolderImportAsksAboutEditsRunsTheDriverReconnectsSilentlyAndReloads) {
    EditWithoutCommit(10);
    const std::string folder = PackageFolder();
    // A cancelled question ends the command before the dialog.
    AnswerFolder(folder);
    ModalAnswers().Answer(wxID_CANCEL);
    Command(*frame_, ID_IMPORT_EKASUI);
    // The folder chooser has no title of its own (its message is checked on answering).
    EXPECT_EQ(Captions(), (std::vector<wxString>{wxString(), L"Импорт из ЕКАСУИ"}));
    EXPECT_TRUE(frame_->GetTransaction()->changed);

    // The queue follows the order of the dialogs: the chooser, the question about edits, the
    // import dialog, the summary. They are seen[0] to seen[3] below, which is why the size is
    // asserted before anything is indexed.
    AnswerFolder(folder);
    ModalAnswers().Answer(wxID_YES);
    AnswerImportDialog(ID_EKASUI_IMPORT_FULL);
    ModalAnswers().Answer(wxID_OK);  // the summary
    Command(*frame_, ID_IMPORT_EKASUI);
    const auto seen = ModalAnswers().TakeSeen();
    EXPECT_EQ(dialogFolder_, StringToWString(folder));
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[1].message, wxString(L"Есть незакрытые транзакции. Подтвердить?"));
    EXPECT_EQ(seen[3].caption, wxString(L"Результаты импорта"));
    EXPECT_EQ(dialogName_, L"bpd_17_test");
    EXPECT_EQ(Value("select count(*) from edits where id = 10"), L"1") << "Yes committed the edit first";
    EXPECT_EQ(Value("select count(*) from TPL_NST_KM where km = 5"), L"1");
    // The command drops the connection for the import and opens it again; the marker, committed
    // from outside, then appears in the grid together with direction 1001 from UP.xml.
    EXPECT_TRUE(frame_->GetDatabase()->IsConnected());
    EXPECT_TRUE(Reloaded());
    EXPECT_TRUE(Has(FirstColumn(*frame_->GetGrid(ID_DIRECTIONS_GRID)), "1001"));
}

TEST_F(ImportCommands, ACancelledImportDialogStillReconnectsSilentlyAndReloads) {
    AnswerFolder(PackageFolder());
    AnswerImportDialog(wxID_CANCEL);
    // Capturing starts after SetUp has opened the window, so the connection lines of the start are
    // not among those examined.
    LogCapture log;
    Command(*frame_, ID_IMPORT_EKASUI);
    EXPECT_EQ(ModalAnswers().TakeSeen().size(), 2u);
    EXPECT_TRUE(frame_->GetDatabase()->IsConnected());
    EXPECT_TRUE(Reloaded());
    // With position 0, rfind can match only at the start of the line, so npos means that the line
    // does not begin with these words; the same words further on would not count.
    for (const std::wstring& line : log.Lines())
        EXPECT_EQ(line.rfind(L"Соединение с БД", 0), std::wstring::npos) << "silent: " << WStringToUTF8(line);
}

TEST_F(ImportCommands, TheZipImportUnpacksIntoTheEmptiedEkasuiFolderAndEmptiesItAfterwards) {
    // Two files with different fates: stale.xml must be gone before the archive is unpacked, while
    // the hidden .keep outlives both emptyings of the folder.
    WriteBytes(EkasuiFolder() + "stale.xml", "<old/>");
    WriteBytes(EkasuiFolder() + ".keep", "hidden");
    const std::string archive = package_.File("bpd_17_test.zip");
    auto files = PackageFiles();
    // An entry of another kind: it must not appear in the folder that the dialog sees, so the
    // expected list holds only the three XML files and .keep.
    files.emplace_back("notes.txt", "skipped");
    testing_support::MakeZipArchive(archive, files);

    AnswerArchive(archive);
    AnswerImportDialog(ID_EKASUI_IMPORT_FULL);
    ModalAnswers().Answer(wxID_OK);  // the summary
    Command(*frame_, ID_IMPORT_EKASUI_ZIP);
    EXPECT_EQ(ModalAnswers().TakeSeen().size(), 3u);
    EXPECT_EQ(dialogName_, L"bpd_17_test.zip");
    EXPECT_EQ(dialogFolder_, StringToWString(EkasuiFolder()));
    // A directory is listed in no fixed order, hence the sort. The dot sorts before the capital
    // letters, which puts .keep first in the expected list.
    std::sort(folderSeen_.begin(), folderSeen_.end());
    EXPECT_EQ(folderSeen_, (std::vector<std::string>{".keep", "KM.xml", "UP.xml", "WAY.xml"}));
    EXPECT_EQ(Value("select count(*) from TPL_NST_KM where km = 5"), L"1");
    EXPECT_TRUE(Reloaded());
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(EkasuiFolder())) left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{".keep"});
}

TEST_F(ImportCommands, AnArchiveThatDoesNotUnpackOpensNoDialog) {
    const std::string archive = package_.File("bpd_17_bad.zip");
    // Two ways to fail: an entry whose name climbs out of the folder, and a file that is no
    // archive at all, which the empty list stands for. In either case the command must end after
    // the chooser with a single line in the log.
    for (const auto& files : {std::vector<std::pair<std::string, std::string>>{{"../UP.xml", "<UP_result/>"}},
                              std::vector<std::pair<std::string, std::string>>{}}) {
        if (files.empty())
            WriteBytes(archive, "not an archive");
        else
            testing_support::MakeZipArchive(archive, files);
        AnswerArchive(archive);
        LogCapture log;
        Command(*frame_, ID_IMPORT_EKASUI_ZIP);
        EXPECT_EQ(ModalAnswers().TakeSeen().size(), 1u) << "only the chooser";
        ASSERT_EQ(log.Lines(1).size(), 1u);
        EXPECT_FALSE(Reloaded());
    }
    EXPECT_FALSE(fs::exists(fs::path(EkasuiFolder()).parent_path() / "UP.xml"));
}

TEST_F(ImportCommands, TheComparisonShowsItsResultOrItsFailureAndAlwaysReloads) {
    // The comparison only reloads: the grids show what the window's own
    // transaction sees.
    AddDirectionUncommitted("U1");
    const std::string folder = PackageFolder();
    AnswerFolder(folder);
    ModalAnswers().Answer([](wxDialog* dialog) {
        auto* compare = dynamic_cast<VCompareEKASUIDialog*>(dialog);
        if (!compare) return int(wxID_CANCEL);
        // The click goes through the dialog's own handler, and the answer is the return code that
        // the handler left. A bare wxID_OK would skip the work the dialog does on its button.
        wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
        compare->ProcessWindowEvent(click);
        return compare->GetReturnCode();
    });
    ModalAnswers().Answer(wxID_CANCEL);  // the result preview
    Command(*frame_, ID_COMPARE_WITH_EKASUI);
    EXPECT_EQ(Captions(),
              (std::vector<wxString>{wxString(), L"Сравнение БД ЗЕМТ-7 с БПД ЕКАСУИ", L"Результат сравнения"}));
    EXPECT_TRUE(Shows("U1"));

    // Without KM.xml: the failure box instead of a page.
    fs::remove(folder + "/KM.xml");
    // Each part needs a code of its own: U1 is already on the screen after the first reload and
    // could not show a second one. The rows gather in the window's transaction until the rollback
    // at the end.
    AddDirectionUncommitted("U2");
    AnswerFolder(folder);
    ModalAnswers().Answer([](wxDialog* dialog) {
        wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
        dialog->ProcessWindowEvent(click);
        return dialog->GetReturnCode();
    });
    ModalAnswers().Answer(wxID_OK);
    Command(*frame_, ID_COMPARE_WITH_EKASUI);
    const auto seen = ModalAnswers().TakeSeen();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].message, wxString(L"Сравнение не выполнено:\nФайл KM.xml не существует."));
    EXPECT_TRUE(Shows("U2"));

    // A cancelled dialog reloads as well.
    AddDirectionUncommitted("U3");
    AnswerFolder(folder);
    ModalAnswers().Answer(wxID_CANCEL);
    Command(*frame_, ID_COMPARE_WITH_EKASUI);
    EXPECT_EQ(ModalAnswers().TakeSeen().size(), 2u);
    EXPECT_TRUE(Shows("U3"));
    frame_->GetDatabase()->Rollback(*frame_->GetTransaction());
}

// Answers a dialog of type T: OK clicked through its own button (the dialog
// takes its choices then), or cancelled.
template <class T>
void AnswerDialog(bool ok) {
    // The type is checked before ok is looked at, so a cancelled dialog is verified to be the
    // right one too. T is found with dynamic_cast, so a class derived from it passes as well.
    ModalAnswers().Answer([ok](wxDialog* dialog) {
        if (!dynamic_cast<T*>(dialog)) {
            ADD_FAILURE() << "not the expected dialog";
            return int(wxID_CANCEL);
        }
        if (!ok) return int(wxID_CANCEL);
        wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
        dialog->ProcessWindowEvent(click);
        return dialog->GetReturnCode();
    });
}

bool Logged(const std::vector<std::wstring>& lines, const std::wstring& start) {
    // True when some line begins with the given text. Callers pass only the fixed start of a
    // message, so that the file name after it need not be spelled out.
    for (const std::wstring& line : lines)
        if (line.rfind(start, 0) == 0) return true;
    return false;
}

TEST_F(ImportCommands, TheKvlpTableConversionNeedsMainWaysAndReloadsOnlyAfterItsDriver) {
    AddDirectionUncommitted("U1");
    const std::string folder = package_.Path();
    AnswerFolder(folder);
    ModalAnswers().Answer(wxID_OK);
    Command(*frame_, ID_CONVERT_KVLP_TABLES);
    auto seen = ModalAnswers().TakeSeen();
    ASSERT_EQ(seen.size(), 2u) << "no dialog without kv_putgl.xml";
    EXPECT_EQ(seen[1].message, wxString(L"В выбранной папке нет XML файлов с корректными данными."));
    EXPECT_EQ(seen[1].caption, wxString(L"Ошибка"));
    EXPECT_FALSE(Shows("U1"));

    // One main way is enough for the folder to be accepted: the row gives direction 30320, way 1,
    // with the type "Главный". The files of the data kinds themselves stay absent, which the last
    // part of the test relies on.
    WriteBytes(folder + "/kv_putgl.xml",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xml xmlns:rs=\"urn:schemas-microsoft-com:rowset\" "
               "xmlns:z=\"#RowsetSchema\">\n<rs:data>\n<z:row PUTGL_ID=\"11\" NHAPR=\"30320\" NPUT=\"1\" "
               "H_PUT_TYPE=\"Главный\" NAME=\"Москва - Тверь\"/>\n</rs:data>\n</xml>\n");
    AnswerFolder(folder);
    AnswerDialog<VConvertFromKVLPToZEMT7Dialog>(false);
    Command(*frame_, ID_CONVERT_KVLP_TABLES);
    EXPECT_EQ(ModalAnswers().TakeSeen().size(), 2u);
    EXPECT_FALSE(Shows("U1")) << "a cancelled conversion reloads nothing";

    // The kinds' files are missing: the driver says so for each kind it runs.
    AnswerFolder(folder);
    AnswerDialog<VConvertFromKVLPToZEMT7Dialog>(true);
    LogCapture log;
    Command(*frame_, ID_CONVERT_KVLP_TABLES);
    // A .kvlp_xml left behind by the accepted dialog must not meet the next test. Removing a file
    // that does not exist is no error here.
    fs::remove(ConfigFile(L".kvlp_xml"));
    EXPECT_TRUE(Logged(log.Lines(1), L"Не найден файл ")) << "the driver ran";
    EXPECT_TRUE(Shows("U1"));
    frame_->GetDatabase()->Rollback(*frame_->GetTransaction());
}

// A conversion that wrote nothing (the speeds' file is missing) leaves no
// work to save, and lets go of the direction of its way at once: another
// import of the direction takes it.
TEST_F(ImportCommands, AKvlpTableConversionThatWroteNothingHoldsNoDirection) {
    const std::string direction = "R" + std::to_string(serial_);
    // The way must exist in the database under the marker direction, because the row of
    // kv_putgl.xml below names the same pair, that direction and way 1. The conversion then has a
    // real direction to take and to let go.
    Run("insert into ADM_WAY (code, adm_direction_id) values ('1', (select id from ADM_DIRECTION where code = '" +
        direction + "'))");
    const std::string folder = package_.Path();
    WriteBytes(folder + "/kv_putgl.xml",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xml xmlns:rs=\"urn:schemas-microsoft-com:rowset\" "
               "xmlns:z=\"#RowsetSchema\">\n<rs:data>\n<z:row PUTGL_ID=\"11\" NHAPR=\"" +
                   direction + "\" NPUT=\"1\" H_PUT_TYPE=\"Главный\" NAME=\"Москва - Тверь\"/>\n</rs:data>\n</xml>\n");
    AnswerFolder(folder);
    ModalAnswers().Answer([](wxDialog* dialog) {
        if (!dynamic_cast<VConvertFromKVLPToZEMT7Dialog*>(dialog)) {
            ADD_FAILURE() << "not the conversion dialog";
            return int(wxID_CANCEL);
        }
        for (wxWindow* child : dialog->GetChildren())
            if (auto* kinds = dynamic_cast<wxCheckListBox*>(child))
                for (unsigned kind = 0; kind < kinds->GetCount(); ++kind) kinds->Check(kind, kind == 3);
        wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
        dialog->ProcessWindowEvent(click);
        return dialog->GetReturnCode();
    });
    Command(*frame_, ID_CONVERT_KVLP_TABLES);
    fs::remove(ConfigFile(L".kvlp_xml"));
    EXPECT_EQ(ModalAnswers().TakeSeen().size(), 2u);
    EXPECT_FALSE(frame_->GetTransaction()->changed) << "nothing to save";
    {
        auto other = std::make_shared<VIBDatabase>();
        other->Open("localhost", path_.c_str(), DefaultAdminUser, DefaultAdminPassword, true);
        // The lock is tried from a second connection, as another user's import would do it. Take
        // answers nothing when it gets the direction and a refusal when it does not, here after
        // waiting a second at most.
        VPackageDirectionLock next(other, {L"импорт пакета ЕКАСУИ bpd_17_1.zip"}, std::chrono::seconds(1));
        const std::optional<VDirectionRefusal> held = next.Take({UTF8ToWString(direction)});
        // The text after a check is evaluated only when the check fails, and then held has a
        // value, so the refusal is not read when there is none.
        EXPECT_FALSE(held.has_value()) << WStringToUTF8(held->Sentence());
        next.Release();
        other->Disconnect();
    }
    // The window's transaction is ended before another connection deletes the way, so the two do
    // not meet over the same rows. The way goes before its direction, which TearDown deletes.
    if (frame_->GetTransaction()->IsActive()) frame_->GetDatabase()->Rollback(*frame_->GetTransaction());
    Run("delete from ADM_WAY where adm_direction_id = (select id from ADM_DIRECTION where code = '" + direction + "')");
}

TEST_F(ImportCommands, TheKvlpAdministrativeLoadReloadsOnlyAfterItsDriver) {
    AddDirectionUncommitted("U1");
    AnswerFolder(package_.Path());
    AnswerDialog<VConvertAdminSectionsFromKVLPDialog>(false);
    Command(*frame_, ID_CONVERT_KVLP_ADMIN_SECTIONS);
    EXPECT_EQ(ModalAnswers().TakeSeen().size(), 2u);
    EXPECT_FALSE(Shows("U1"));

    AnswerFolder(package_.Path());
    AnswerDialog<VConvertAdminSectionsFromKVLPDialog>(true);
    LogCapture log;
    Command(*frame_, ID_CONVERT_KVLP_ADMIN_SECTIONS);
    EXPECT_TRUE(Logged(log.Lines(1), L"Не найден файл " + StringToWString(package_.Path()))) << "the driver ran";
    EXPECT_TRUE(Shows("U1"));
    frame_->GetDatabase()->Rollback(*frame_->GetTransaction());
}

// Answers a CSV chooser with the file, checking its title, filter and style.
void AnswerCsv(const wchar_t* title, const wchar_t* filter, long style, const std::string& file) {
    // The capture copies the file name but only the pointers of the title and the filter, so these
    // two must outlive the call; string literals do.
    ModalAnswers().Answer([=](wxDialog* dialog) {
        auto* chooser = dynamic_cast<wxFileDialog*>(dialog);
        if (!chooser) {
            ADD_FAILURE() << "not the file chooser";
            return int(wxID_CANCEL);
        }
        EXPECT_EQ(chooser->GetMessage(), wxString(title));
        EXPECT_EQ(chooser->GetWildcard(), wxString(filter));
        // Requires all the given flags and allows others. For the single-file chooser this does
        // not rule out wxFD_MULTIPLE; for the other one that flag is among those required.
        EXPECT_EQ(chooser->GetWindowStyle() & style, style);
        // An empty file name stands for a user who cancels. It is looked at after the checks, so
        // the title, filter and style are verified in that case too.
        if (file.empty()) return int(wxID_CANCEL);
        ui_testing::ChooseFilePath(*chooser, wxString::FromUTF8(file));
        return int(wxID_OK);
    });
}

TEST_F(ImportCommands, TheKvlpPackageImportAsksAboutEditsAndAlwaysReconnectsAndReloads) {
    EditWithoutCommit(20);
    AnswerFolder(package_.Path());
    ModalAnswers().Answer(wxID_CANCEL);
    Command(*frame_, ID_IMPORT_KVLP_PACKAGE);
    EXPECT_EQ(Captions(), (std::vector<wxString>{wxString(), L"Импорт из БПД КВЛП"}));
    EXPECT_TRUE(frame_->GetTransaction()->changed) << "a cancelled question ends the command";
    EXPECT_FALSE(Reloaded());

    AnswerFolder(package_.Path());
    ModalAnswers().Answer(wxID_YES);
    // Cancelled on purpose: with no import run, the new connection and the reload checked below
    // can only come from the command itself.
    ModalAnswers().Answer([](wxDialog* dialog) {
        EXPECT_NE(dynamic_cast<VImportFromBPDKVLP*>(dialog), nullptr) << "the KVL-P import dialog";
        return int(wxID_CANCEL);
    });
    LogCapture log;
    Command(*frame_, ID_IMPORT_KVLP_PACKAGE);
    EXPECT_EQ(ModalAnswers().TakeSeen().size(), 3u);
    EXPECT_EQ(Value("select count(*) from edits where id = 20"), L"1") << "Yes committed the edit first";
    EXPECT_TRUE(frame_->GetDatabase()->IsConnected());
    EXPECT_TRUE(Reloaded()) << "reloaded though the dialog was cancelled";
}

TEST_F(ImportCommands, TheCsvImportsWriteUncommittedAndACancelledChooserDoesNothing) {
    AddDirectionUncommitted("U2");
    AnswerCsv(L"Выберите файлы CSV", L"Файлы CSV (*.csv)|*.csv", wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE, "");
    AnswerCsv(L"Выберите файл CSV", L"Файл CSV (*.csv)|*.csv", wxFD_OPEN | wxFD_FILE_MUST_EXIST, "");
    {
        LogCapture log;
        Command(*frame_, ID_IMPORT_KVLP_CSV);
        Command(*frame_, ID_IMPORT_EKASUI_CODES_CSV);
        EXPECT_EQ(ModalAnswers().TakeSeen().size(), 2u);
        EXPECT_TRUE(log.Lines(1).empty() && log.Lines(3).empty());
    }
    // Ends the window's transaction, so that an active one after the next command shows that the
    // import itself wrote in it.
    frame_->GetDatabase()->Rollback(*frame_->GetTransaction());

    // Builds the chain that a code row needs: a direction, its way 1, and a code OLD for that way
    // on road 17. The test's last lines delete it in the reverse order, children first.
    Run("insert into ADM_DIRECTION (code, name, enu_dir_type_id) values ('C" + std::to_string(serial_) +
        "', 'Коды', 0)");
    Run("insert into ADM_WAY (code, adm_direction_id) values ('1', (select id from ADM_DIRECTION where code = 'C" +
        std::to_string(serial_) + "'))");
    Run("insert into ADM_EKASUI_CODE (adm_way_id, adm_road_id, ekasui_id) values ((select w.id from ADM_WAY w join "
        "ADM_DIRECTION d on d.id = w.adm_direction_id where d.code = 'C" +
        std::to_string(serial_) + "'), (select id from ADM_ROAD where code = '17'), 'OLD')");
    const std::string file = package_.File("коды.csv");
    // A header without data rows: the import replaces the table's content with nothing, so the
    // count drops from 1 to 0 and no new row can blur the result.
    WriteBytes(file, "Код дороги;Идентификатор главного пути в ЕКАСУИ;Код направления;Номер пути\n");
    AnswerCsv(L"Выберите файл CSV", L"Файл CSV (*.csv)|*.csv", wxFD_OPEN | wxFD_FILE_MUST_EXIST, file);
    Command(*frame_, ID_IMPORT_EKASUI_CODES_CSV);
    EXPECT_EQ(ModalAnswers().TakeSeen().size(), 1u);
    EXPECT_TRUE(frame_->GetTransaction()->IsActive()) << "the import wrote in the window's transaction";
    {
        VIBDataHandlerParameter rows;
        // Counted in the window's own transaction, which sees its uncommitted deletion. Value, on
        // a connection of its own, still finds the OLD row after the rollback.
        frame_->GetDatabase()->Query(*frame_->GetTransaction(), "select count(*) from ADM_EKASUI_CODE", rows);
        EXPECT_EQ(rows.GetValue(0, 0).AsString(), L"0") << "emptied in the window's transaction";
    }
    EXPECT_FALSE(Reloaded()) << "the CSV imports reload nothing";
    frame_->GetDatabase()->Rollback(*frame_->GetTransaction());
    EXPECT_EQ(Value("select count(*) from ADM_EKASUI_CODE where ekasui_id = 'OLD'"), L"1") << "nothing committed";
    Run("delete from ADM_EKASUI_CODE");
    Run("delete from ADM_WAY where adm_direction_id = (select id from ADM_DIRECTION where code = 'C" +
        std::to_string(serial_) + "')");
    Run("delete from ADM_DIRECTION where code = 'C" + std::to_string(serial_) + "'");
}

// The window's passport CSV import waits for a direction that another
// clerk's package import holds, with its patience far longer than the test:
// the clerk reads the whole waiting sentence in the progress window, clicks
// «Отмена» and answers yes. The import ends at the click, loads nothing and
// says the wait was cancelled; the package keeps the direction, and once it
// is done the same file loads.
TEST_F(ImportCommands, TheClerkCancelsTheCsvImportsWaitForADirectionAPackageHolds) {
    const std::wstring direction = L"R" + std::to_wstring(serial_);
    // Way 1 of the direction in a section of a distance of this test, where
    // the file's speeds load.
    const std::string pch = std::to_string(700 + serial_);
    // A subquery instead of a fixed id, put into the inserts below and into the cleanup. It finds
    // the way only while the direction exists, which holds here because TearDown deletes the
    // direction after the test's body has ended.
    const std::string way = "(select w.id from ADM_WAY w join ADM_DIRECTION d on d.id = w.adm_direction_id where "
                            "d.code = '" +
                            WStringToUTF8(direction) + "')";
    Run("insert into ADM_WAY (code, adm_direction_id) values ('1', (select id from ADM_DIRECTION where code = '" +
        WStringToUTF8(direction) + "'))");
    Run("insert into ADM_DISTANTION (adm_road_id, code, name) values ((select id from ADM_ROAD where code = '17'), '" +
        pch + "', 'ПЧ-" + pch + "')");
    Run("insert into TPL_DIST_SECTION_PERIOD (adm_way_id, start_date, end_date) values (" + way +
        ", '1980-01-01', '9999-12-31')");
    // The section reaches from kilometre 100 to kilometre 130 and so covers the file's row, which
    // lies on kilometre 101 between metres 200 and 900.
    Run("insert into TPL_DIST_SECTION (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, end_km, "
        "end_m) values ((select id from TPL_DIST_SECTION_PERIOD where adm_way_id = " +
        way + "), (select id from ADM_DISTANTION where code = '" + pch + "'), 100, 0, 130, 0)");
    // The cleanup sits in a destructor because a failed ASSERT returns from the test at once and
    // would skip statements at its end. The window's transaction is rolled back first, so that it
    // holds none of the rows deleted next.
    struct VRowsGone {
        VTrelvikMainFrame& frame;
        std::string way, pch;
        ~VRowsGone() {
            try {
                if (frame.GetTransaction()->IsActive()) frame.GetDatabase()->Rollback(*frame.GetTransaction());
                Run("delete from TPL_DIST_SECTION_PERIOD where adm_way_id = " + way);
                Run("delete from ADM_WAY where id = " + way);
                Run("delete from ADM_DISTANTION where code = '" + pch + "'");
            } catch (const VException& e) {
                ADD_FAILURE() << WStringToUTF8(e.GetFullText());
            }
        }
    } rowsGone{*frame_, way, pch};
    const std::string file = package_.File("скорости.csv");
    WriteBytes(file, "Установленные по приказу начальника дороги скорости движения\nПЧ-" + pch +
                         "\nНаправление: Новое (" + WStringToUTF8(direction) +
                         ");Путь 1\nx;1;101;200;101;900;60;60;120;90;80;x\n");

    // Plays the other clerk: a connection of its own, whose lock is held from here until package
    // is released further down. The import has to wait for as long as that lasts.
    auto other = std::make_shared<VIBDatabase>();
    other->Open("localhost", path_.c_str(), DefaultAdminUser, DefaultAdminPassword, true);
    auto package =
        std::make_unique<VPackageDirectionLock>(other, VDirectionHolder{L"импорт пакета ЕКАСУИ bpd_17_другой.zip"});
    ASSERT_FALSE(package->Take({direction}).has_value());
    const auto chooseFile = [&] {
        AnswerCsv(L"Выберите файлы CSV", L"Файлы CSV (*.csv)|*.csv", wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE,
                  file);
    };
    chooseFile();
    ModalAnswers().Answer(wxID_YES);
    // The program's own progress windows, as it registers them at its start.
    RegisterProgressWindowFactory();
    // Takes the factory away on any way out of the test, a failed ASSERT included, so the later
    // tests run without real progress windows.
    struct VNoWindows {
        ~VNoWindows() { SetProgressWindowFactory(nullptr); }
    } noWindows;

    // The clerk's hand, moved on by a timer whose ticks come only while the
    // waiting import lets the toolkit handle events: once the window says for
    // whom it waits, the pointer onto «Отмена», then the click, each taken in
    // by the import's own wait.
    enum class Step { Reading, Pointing, Clicking, Clicked } step = Step::Reading;
    wxUIActionSimulator hand;
    wxString shown;
    bool whole = false, enabled = false;
    wxPoint target;
    wxTimer ticks;
    ticks.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        VProgressWindow* progress = nullptr;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* shownWindow = dynamic_cast<VProgressWindow*>(window)) progress = shownWindow;
        if (!progress) return;
        wxStaticText* line = nullptr;
        wxButton* cancel = nullptr;
        for (wxWindow* child : progress->GetChildren()) {
            // Goes by the order of the children: the first static text is taken as the line with
            // the message, the last button as «Отмена». A text or button added to the progress
            // window could change what is found here.
            if (auto* text = dynamic_cast<wxStaticText*>(child); text && !line) line = text;
            if (auto* button = dynamic_cast<wxButton*>(child)) cancel = button;
        }
        if (!line || !cancel) return;
        switch (step) {
            case Step::Reading: {
                wxString text = line->GetLabel();
                // The window may break the sentence into several lines; with the breaks turned
                // back into spaces it can be compared with the one-line form. Other progress texts
                // fail the test of the beginning, and the hand goes on waiting.
                text.Replace(L"\n", L" ");
                if (!text.StartsWith(L"Направление " + direction + L" ")) return;
                shown = text;
                // Measured while the sentence is on the screen, since the window is gone when the
                // command returns. Whole means that the label is at least as high as its text
                // needs and lies inside the window's client area.
                whole = line->GetSize().GetHeight() >= line->GetBestSize().GetHeight() &&
                        wxRect(progress->GetClientSize()).Contains(line->GetRect());
                enabled = cancel->IsEnabled();
                // The simulator works in screen coordinates, so the middle of the button is
                // converted from the button's own.
                target = cancel->ClientToScreen(wxPoint(cancel->GetClientSize().x / 2, cancel->GetClientSize().y / 2));
                hand.MouseMove(target);
                step = Step::Pointing;
                return;
            }
            case Step::Pointing:
                // The pointer rests on the button for a tick before the press,
                // as a user's does.
                if (wxGetMousePosition() == target) step = Step::Clicking;
                return;
            case Step::Clicking:
                hand.MouseClick();
                step = Step::Clicked;
                return;
            // Further ticks may come before the command returns; they must not click again, where
            // by then something else may lie under the pointer.
            case Step::Clicked: return;
        }
    });
    ticks.Start(50);
    {
        LogCapture log;
        // Returns only when the import has ended, so the ticks above do their work during this
        // call. The timer is stopped right after it, before the results are examined.
        Command(*frame_, ID_IMPORT_KVLP_CSV);
        ticks.Stop();
        ASSERT_EQ(step, Step::Clicked) << "the progress window showed the wait: "
                                       << WStringToUTF8(shown.ToStdWstring());
        EXPECT_TRUE(enabled) << "«Отмена» is enabled while the import waits";
        EXPECT_TRUE(whole) << "the waiting sentence is shown whole";
        const std::wstring lead = L"Направление " + direction + L" загружает ";
        const std::wstring tail = L"; ожидание его конца";
        ASSERT_TRUE(shown.StartsWith(lead) && shown.EndsWith(tail)) << WStringToUTF8(shown.ToStdWstring());
        // Cuts out what stands between the fixed beginning and end of the sentence: the holder
        // with the user's name, which the test does not know in advance. The assertion above makes
        // sure both parts are there, so the lengths subtract properly. The same text is then
        // expected in the log line.
        const std::wstring who = shown.ToStdWstring().substr(lead.size(), shown.size() - lead.size() - tail.size());
        EXPECT_EQ(who.rfind(L"импорт пакета ЕКАСУИ bpd_17_другой.zip пользователя ", 0), 0u) << WStringToUTF8(who);
        const auto seen = ModalAnswers().TakeSeen();
        ASSERT_EQ(seen.size(), 2u) << "the chooser and the question";
        EXPECT_EQ(seen[1].message, wxString(L"Прервать текущую операцию?"));
        // The cancel's sentence, not the patience's («дольше 90 с …»).
        EXPECT_EQ(log.Lines(1), std::vector<std::wstring>{L"Направление " + direction + L" не загружено: его держит " +
                                                          who + L"; ожидание его конца отменено."});
    }
    EXPECT_FALSE(frame_->GetTransaction()->changed) << "nothing to save";
    const auto speeds = [&] {
        // Counts in the window's transaction, so it sees rows that the import has written but not
        // committed. The committed count is taken separately with Value at the end.
        VIBTransaction& transaction = *frame_->GetTransaction();
        if (!transaction.IsActive()) transaction = frame_->GetDatabase()->StartTransaction();
        VIBDataHandlerParameter rows;
        frame_->GetDatabase()->Query(transaction, "select count(*) from APR_SPEED", rows);
        return rows.GetValue(0, 0).AsString();
    };
    EXPECT_EQ(speeds(), L"0");
    {
        auto third = std::make_shared<VIBDatabase>();
        third->Open("localhost", path_.c_str(), DefaultAdminUser, DefaultAdminPassword, true);
        // With a patience of zero the probe is refused at once instead of waiting. It comes from a
        // third connection, so the refusal shows that cancelling the import did not loosen the
        // other clerk's hold.
        VPackageDirectionLock probe(third, {L"импорт пакета ЕКАСУИ bpd_17_третий.zip"}, std::chrono::milliseconds(0));
        const std::optional<VDirectionRefusal> refusal = probe.Take({direction});
        ASSERT_TRUE(refusal.has_value()) << "the package still holds the direction";
        EXPECT_EQ(refusal->GetKind(), VDirectionRefusal::Kind::Held);
        third->Disconnect();
    }
    package->Release();
    other->Disconnect();

    // The package done, the same file loads at once.
    chooseFile();
    Command(*frame_, ID_IMPORT_KVLP_CSV);
    EXPECT_EQ(ModalAnswers().TakeSeen().size(), 1u) << "the chooser only";
    EXPECT_TRUE(frame_->GetTransaction()->changed);
    EXPECT_NE(speeds(), L"0");
    frame_->GetDatabase()->Rollback(*frame_->GetTransaction());
    EXPECT_EQ(Value("select count(*) from APR_SPEED"), L"0") << "nothing committed";
}

TEST_F(ImportCommands, AnImportThatStopsShowsTheLogPaneAtItsLastLines) {
    // Each stops at its first file: the EKASUI import with no box, the KVL-P
    // import with its results naming the kind whose worker ended; the log
    // says why.
    const std::string ekasui = PackageFolder();
    fs::remove(ekasui + "/UP.xml");
    // Both commands fail early but end differently: results is the text expected in the summary
    // box, or null where no box opens. The number of answers queued and the number of dialogs
    // expected below follow from it.
    const struct {
        int command;
        std::string folder;
        std::wstring line;
        const wchar_t* results;
    } cases[] = {
        {ID_IMPORT_EKASUI, ekasui, L"Файл UP.xml не существует.", nullptr},
        {ID_IMPORT_KVLP_PACKAGE, package_.Path(), L"Не удалось запустить поточную функцию импорта",
         L"Вид данных \"Направления\" не загружен: поточная функция импорта остановлена при попытке запуска."},
    };
    VLogViewer& viewer = *frame_->GetLogViewer();
    // A window and a pane with room for some lines (a layout's business).
    frame_->SetSize(1200, 900);
    // The pane needs some height, because the checks below ask how many lines fit into it; a pane
    // without room would have no lines per page.
    wxAuiManager::GetManager(&viewer)->GetPane(&viewer).MinSize(-1, 150);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // The user has closed the pane.
        if (viewer.IsShown()) Command(*frame_, ID_TOGGLE_LOG);
        ASSERT_FALSE(viewer.IsShown());
        AnswerFolder(c.folder);
        if (c.command == ID_IMPORT_EKASUI)
            AnswerImportDialog(ID_EKASUI_IMPORT_FULL);
        else
            ModalAnswers().Answer(int(ID_KVLP_IMPORT));
        if (c.results) ModalAnswers().Answer(wxID_OK);
        Command(*frame_, c.command);
        const auto seen = ModalAnswers().TakeSeen();
        ASSERT_EQ(seen.size(), c.results ? 3u : 2u) << "the chooser, the dialog and the results if any";
        if (c.results) {
            EXPECT_EQ(seen[2].caption, wxString(L"Результаты импорта"));
            EXPECT_NE(seen[2].message.ToStdWstring().find(c.results), std::wstring::npos) << seen[2].message;
        }
        // Lets the pending layout and scrolling events run, so that the positions read below are
        // the final ones.
        ui_testing::PumpEvents();

        EXPECT_TRUE(viewer.IsShown());
        const long last = viewer.GetItemCount() - 1;
        ASSERT_GE(last, 0);
        EXPECT_EQ(viewer.GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED), last) << "the view follows the log";
        ASSERT_GT(viewer.GetCountPerPage(), 0);
        EXPECT_LE(viewer.GetTopItem(), last);
        // The last line is in view when it lies within the page that starts at the top line. With
        // 40 lines and 8 to a page, last is 39 and the top line must be 32 or later.
        EXPECT_GE(viewer.GetTopItem() + viewer.GetCountPerPage(), last + 1) << "the last line in view";
        bool told = false;
        // Searches all the rows rather than the last one, as other lines may follow the reason for
        // the stop. The text of the message is in column 2, counted from zero.
        for (long row = 0; row <= last; ++row) told = told || viewer.GetItemText(row, 2).ToStdWstring() == c.line;
        EXPECT_TRUE(told) << WStringToUTF8(c.line);
    }
}

}  // namespace
