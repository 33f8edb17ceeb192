#pragma once
// The toolkit of the in-process window tests. GTK keeps widgets of its own
// (the native renderer's) that a second start after a cleanup would draw
// with, so the toolkit is started once for the window suites of the run and
// cleaned up after the last of them, leaving the later tests without it.
#include <gtest/gtest.h>

class wxWindow;

namespace app_testing {

// Starts the toolkit on the first call, with the scripted modal answers
// registered; false when there is no display or the start failed.
bool StartToolkitOnce();
// Called at the end of each window suite: the last one cleans the toolkit up.
void ReleaseToolkit();

// The fixture of a window suite: the toolkit started for the suite and
// released after it. Without it (no display) every test skips itself;
// toolkit_ says whether it runs.
class WindowSuite : public testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    static bool toolkit_;
};
// A menu command of the window, handled at once as a click on its item.
void SendCommand(wxWindow& window, int id);

// Runs the toolkit's main loop until the last top-level window is gone; a
// failure naming the windows left when the wait's bound passes first
// (tests/common/waits.h). With a number of seconds, for no longer (for a
// window that is meant to stay).
[[nodiscard]] testing::AssertionResult RunUntilNoWindowIsLeft(int seconds = 0);

}  // namespace app_testing
