// The main window in this process, connected to a database on the local
// server with an uncommitted edit in its UI transaction: how each kind of
// close settles the edit.
#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/init.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <boost/filesystem.hpp>
#include <functional>
#include <memory>
#include <string>

#include "app/mainframe.h"
#include "app/program_runner.h"
#include "app/server_database.h"
#include "app/termination.h"
#include "baselib/exceptions.h"
#include "baselib/filepath.h"
#include "baselib/folders.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "common/test_support.h"
#include "dblib/database.h"
#include "dblib/service.h"
#include "uilib/ui_test_support.h"

namespace {

namespace fs = boost::filesystem;
using ui_testing::ModalAnswers;

std::string ConfigFile(const wchar_t* name) {
    return WStringToString(VFilePath(VFolders::Instance().GetConfigFolder(), name).GetFullPath());
}

class MainWindowClose : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!app_testing::HaveDisplay()) return;
        static int argc = 1;
        static char name[] = "app_tests";
        static char* argv[] = {name, nullptr};
        wxApp::SetInstance(new wxApp);
        toolkit_ = wxEntryStart(argc, argv);
        if (!toolkit_) return;
        ModalAnswers().Register();
        folder_ = std::make_unique<testing_support::TempFolder>("trelvik-app-close");
        path_ = app_testing::CreateServerDatabase(folder_->Path(), {"create table edits (id integer)"});
    }
    static void TearDownTestSuite() {
        if (!toolkit_) return;
        ModalAnswers().Unregister();
        wxEntryCleanup();
        toolkit_ = false;
        folder_.reset();
    }

    void SetUp() override {
        if (!toolkit_) GTEST_SKIP() << "no X display (run under xvfb-run)";
        ASSERT_FALSE(path_.empty());
        fs::create_directories(fs::path(ConfigFile(L".databases")).parent_path());
        fs::create_directories(WStringToString(VFilePath(VFolders::Instance().GetLogFolder(), L"").GetFullPath()));
        testing_support::WriteBytes(ConfigFile(L".databases"), "Database=Правка;localhost;" + path_ + ";;7;30\n");
        ModalAnswers().Clear();
        // As the program does: before the main window makes its attachments.
        ASSERT_TRUE(StartTerminationWatch());
    }
    void TearDown() override {
        StopTerminationWatch();
        // A window that a failed case left open goes without questions.
        for (wxWindow* window : wxTopLevelWindows) window->Close(true);
        RunUntilNoWindowIsLeft(10);
    }

    // The main window as the program opens it, connected to the test database.
    static VTrelvikMainFrame* OpenMainWindow() {
        auto* frame = new VTrelvikMainFrame(nullptr, wxID_ANY, wxS("Редактор БД"), wxDefaultPosition,
                                            wxDefaultSize, wxDEFAULT_FRAME_STYLE);
        frame->Show(true);
        return frame;
    }

    // An insert in the window's UI transaction, left uncommitted.
    static void EditWithoutCommit(VTrelvikMainFrame& frame, int id) {
        VIBDatabase& db = *frame.GetDatabase();
        VIBTransaction& transaction = *frame.GetTransaction();
        ASSERT_TRUE(db.IsConnected());
        transaction = db.StartTransaction();
        db.ExecuteImmediate(transaction, ("insert into edits (id) values (" + std::to_string(id) + ")").c_str());
        ASSERT_TRUE(transaction.changed);
    }

    // Whether the row is in the database, asked through a connection of its own.
    static bool RowIsStored(int id) {
        VIBDatabase db;
        db.Open("localhost", path_.c_str(), DefaultAdminUser, DefaultAdminPassword, true);
        VIBTransaction transaction = db.StartTransaction();
        VIBDataHandlerParameter rows;
        db.Query(transaction, ("select count(*) from edits where id = " + std::to_string(id)).c_str(), rows);
        db.Commit(transaction);
        return rows.GetValue(0, 0).AsInt64() > 0;
    }

    // Runs the toolkit's main loop until the last top-level window is gone;
    // false when that takes longer than the time given.
    static bool RunUntilNoWindowIsLeft(int seconds) {
        if (wxTopLevelWindows.empty()) return true;
        bool late = false;
        const guint guard = g_timeout_add_seconds(
            seconds,
            [](gpointer flag) -> gboolean {
                *static_cast<bool*>(flag) = true;
                wxTheApp->ExitMainLoop();
                return G_SOURCE_REMOVE;
            },
            &late);
        // A window closed outside the loop goes at its first idle time.
        wxTheApp->WakeUpIdle();
        wxTheApp->OnRun();
        if (!late) g_source_remove(guard);
        return !late && wxTopLevelWindows.empty();
    }

    static bool toolkit_;
    static std::unique_ptr<testing_support::TempFolder> folder_;
    static std::string path_;
};

bool MainWindowClose::toolkit_ = false;
std::unique_ptr<testing_support::TempFolder> MainWindowClose::folder_;
std::string MainWindowClose::path_;

TEST_F(MainWindowClose, EachCloseSettlesTheUncommittedEditAsItShould) {
    struct Case {
        const char* name;
        std::function<void(VTrelvikMainFrame&)> close;
        int answer;  // to "Есть незакрытые транзакции. Подтвердить?"; 0: not asked
        bool stays;
        bool stored;
    };
    const Case cases[] = {
        {"close box, Yes", [](VTrelvikMainFrame& f) { f.Close(false); }, wxID_YES, false, true},
        {"close box, No", [](VTrelvikMainFrame& f) { f.Close(false); }, wxID_NO, false, false},
        {"close box, Cancel", [](VTrelvikMainFrame& f) { f.Close(false); }, wxID_CANCEL, true, false},
        {"close that cannot be vetoed", [](VTrelvikMainFrame& f) { f.Close(true); }, 0, false, false},
        {"SIGTERM", [](VTrelvikMainFrame&) { raise(SIGTERM); }, 0, false, false},
        {"SIGINT", [](VTrelvikMainFrame&) { raise(SIGINT); }, 0, false, false},
    };
    int id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++id;
        VTrelvikMainFrame* frame = OpenMainWindow();
        const std::shared_ptr<VIBDatabase> db = frame->GetDatabase();
        const std::shared_ptr<VIBTransaction> transaction = frame->GetTransaction();
        EditWithoutCommit(*frame, id);
        if (c.answer != 0) ModalAnswers().Answer(c.answer);

        c.close(*frame);
        const bool gone = RunUntilNoWindowIsLeft(c.stays ? 1 : 20);
        EXPECT_EQ(gone, !c.stays);
        const auto asked = ModalAnswers().TakeSeen();
        ASSERT_EQ(asked.size(), c.answer != 0 ? 1u : 0u);
        if (c.answer != 0) {
            EXPECT_EQ(asked[0].message, wxS("Есть незакрытые транзакции. Подтвердить?"));
            EXPECT_EQ(asked[0].caption, wxS("Отключение БД"));
        }
        if (c.stays) {
            // Connected, with the edit still open.
            EXPECT_TRUE(db->IsConnected());
            EXPECT_TRUE(transaction->changed);
            frame->Close(true);
            EXPECT_TRUE(RunUntilNoWindowIsLeft(20));
        }
        EXPECT_FALSE(db->IsConnected());
        EXPECT_EQ(transaction->handle, 0u);
        EXPECT_EQ(RowIsStored(id), c.stored);
        ModalAnswers().Clear();
        // A watch sees one signal only; the program ends after it.
        StopTerminationWatch();
        ASSERT_TRUE(StartTerminationWatch());
    }
}

TEST_F(MainWindowClose, ASignalDuringAModalDialogClosesOnceTheDialogIsAnswered) {
    VTrelvikMainFrame* frame = OpenMainWindow();
    const std::shared_ptr<VIBDatabase> db = frame->GetDatabase();
    EditWithoutCommit(*frame, 100);

    // A real modal dialog, which no hook answers.
    ModalAnswers().Unregister();
    auto* dialog = new wxDialog(frame, wxID_ANY, wxS("Вопрос"));
    bool connectedDuringDialog = false;
    wxTimer answer;
    answer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        connectedDuringDialog = db->IsConnected();
        dialog->EndModal(wxID_CANCEL);
    });
    dialog->CallAfter([&] {
        raise(SIGTERM);
        answer.StartOnce(500);
    });
    dialog->ShowModal();
    dialog->Destroy();
    ModalAnswers().Register();

    EXPECT_TRUE(connectedDuringDialog);
    EXPECT_TRUE(RunUntilNoWindowIsLeft(20));
    EXPECT_FALSE(db->IsConnected());
    EXPECT_FALSE(RowIsStored(100));
}

TEST_F(MainWindowClose, ASignalDuringALongOperationClosesOnceItIsDone) {
    VTrelvikMainFrame* frame = OpenMainWindow();
    const std::shared_ptr<VIBDatabase> db = frame->GetDatabase();
    EditWithoutCommit(*frame, 150);
    // An operation on the connection that lets the events through to show
    // its progress, as the progress window does.
    bool connectedAfterYields = false;
    frame->CallAfter([&] {
        raise(SIGTERM);
        for (int i = 0; i < 20; ++i) {
            wxSafeYield(nullptr, true);
            wxMilliSleep(10);
        }
        connectedAfterYields = db->IsConnected();
    });
    EXPECT_TRUE(RunUntilNoWindowIsLeft(20));
    EXPECT_TRUE(connectedAfterYields);
    EXPECT_FALSE(db->IsConnected());
    EXPECT_FALSE(RowIsStored(150));
}

TEST_F(MainWindowClose, ASignalWithABrokenConnectionAsksNothingAndLogsTheFailure) {
    VTrelvikMainFrame* frame = OpenMainWindow();
    const std::shared_ptr<VIBDatabase> db = frame->GetDatabase();
    EditWithoutCommit(*frame, 200);
    // The server ends the window's attachment.
    VIBDataHandlerParameter own;
    db->Query(*frame->GetTransaction(), "select current_connection from rdb$database", own);
    {
        VIBDatabase admin;
        admin.Open("localhost", path_.c_str(), DefaultAdminUser, DefaultAdminPassword, true);
        VIBTransaction transaction = admin.StartTransaction();
        admin.ExecuteImmediate(transaction, ("delete from mon$attachments where mon$attachment_id = " +
                                             std::to_string(own.GetValue(0, 0).AsInt64()))
                                                .c_str());
        admin.Commit(transaction);
    }
    const size_t logged = GetLog().GetRecordCount();

    raise(SIGTERM);
    EXPECT_TRUE(RunUntilNoWindowIsLeft(20));
    // No box held up the end (the hook fails the test on any); the log has it.
    EXPECT_TRUE(ModalAnswers().TakeSeen().empty());
    size_t errors = 0;
    for (size_t i = logged; i < GetLog().GetRecordCount(); ++i) errors += GetLog().GetRecord(i).GetLevel() == 1;
    EXPECT_GT(errors, 0u);
    EXPECT_FALSE(RowIsStored(200));
}

}  // namespace
