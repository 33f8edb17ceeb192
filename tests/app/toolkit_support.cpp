/*
 * Starts the GUI toolkit at most once for the test process and shares it among the suites that
 * show windows. The first suite to ask starts it and counts the suites due to run; each suite's
 * teardown gives up one share, and the last one shuts the toolkit down. The remaining helpers run
 * the main loop until the windows are gone, within a time bound, and deliver menu commands.
 */
#include "app/toolkit_support.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <cstring>

#include "app/program_runner.h"
#include "common/waits.h"
#include "uilib/ui_test_support.h"

namespace app_testing {

namespace {

// The suites that show windows in this process.
const char* const kWindowSuites[] = {"Lifecycle",      "MainWindow",   "ImportCommands", "UpdateQuestions",
                                     "ReportCommands", "ToolkitTexts", "ToolkitEnd"};

bool started = false;
// Kept apart from started so that a failed start is not repeated, nor a new one made after the
// shutdown.
bool tried = false;
int suitesLeft = 0;

// Suites with no selected tests are left out, since their teardown never runs to give up a share.
// A suite that uses WindowSuite has to be in the name list, or its release would use up another's
// share.
int WindowSuitesToRun() {
    int count = 0;
    const testing::UnitTest& run = *testing::UnitTest::GetInstance();
    for (int i = 0; i < run.total_test_suite_count(); ++i) {
        const testing::TestSuite& suite = *run.GetTestSuite(i);
        if (suite.test_to_run_count() == 0) continue;
        for (const char* name : kWindowSuites) {
            if (std::strcmp(suite.name(), name) == 0) ++count;
        }
    }
    return count;
}

}  // namespace

bool StartToolkitOnce() {
    if (tried) return started;
    tried = true;
    if (!HaveDisplay()) return false;
    // Static because the toolkit may refer to the arguments after this function returns.
    static int argc = 1;
    static char name[] = "app_tests";
    static char* argv[] = {name, nullptr};
    wxApp::SetInstance(new ui_testing::TestApp);
    if (!wxEntryStart(argc, argv)) return false;
    ui_testing::ModalAnswers().Register();
    started = true;
    suitesLeft = WindowSuitesToRun();
    return true;
}

void ReleaseToolkit() {
    // With three suites the first two calls leave 2 and 1 and return; the third reaches 0 and goes
    // on to the shutdown.
    if (!started || --suitesLeft > 0) return;
    ui_testing::EndOfTests();
    ui_testing::ModalAnswers().Unregister();
    wxEntryCleanup();
    started = false;
}

bool WindowSuite::toolkit_ = false;

void WindowSuite::SetUpTestSuite() { toolkit_ = StartToolkitOnce(); }

void WindowSuite::TearDownTestSuite() {
    if (toolkit_) ReleaseToolkit();
    toolkit_ = false;
}

void WindowSuite::SetUp() {
    if (!toolkit_) GTEST_SKIP() << "no X display (run under xvfb-run)";
}

testing::AssertionResult RunUntilNoWindowIsLeft(int seconds) {
    if (wxTopLevelWindows.empty()) return testing::AssertionSuccess();
    // Zero or less selects the shared wait bound; 5 gives 5000 milliseconds.
    const guint bound = seconds > 0 ? guint(seconds) * 1000 : guint(testing_support::EventWaitBound().count());
    bool late = false;
    const guint guard = g_timeout_add(
        bound,
        [](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            wxTheApp->ExitMainLoop();
            return G_SOURCE_REMOVE;
        },
        &late);
    // A window closed outside the loop goes at its first idle time.
    wxTheApp->WakeUpIdle();
    wxTheApp->OnRun();
    // Once fired, the source has removed itself, and its id must not be removed again.
    if (!late) g_source_remove(guard);
    // The window list decides, not the timer: a last window that goes just as the bound passes
    // still counts as success.
    if (wxTopLevelWindows.empty()) return testing::AssertionSuccess();
    testing::AssertionResult left = testing::AssertionFailure();
    left << "windows left after " << bound / 1000 << " s:";
    for (const wxWindow* window : wxTopLevelWindows) left << " \"" << window->GetLabel().utf8_string() << "\"";
    return left;
}

void SendCommand(wxWindow& window, int id) {
    wxCommandEvent command(wxEVT_MENU, id);
    command.SetEventObject(&window);
    // Handlers run before this call returns, so the caller can check their effect at once.
    window.ProcessWindowEvent(command);
}

}  // namespace app_testing
