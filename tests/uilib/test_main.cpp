// The user-interface tests start the toolkit before any test runs, with the
// same temporary home folder and locale as every other test executable.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "baselib/platform.h"
#include "common/test_support.h"
#include "uilib/ui_test_support.h"

int main(int argc, char** argv) {
    testing_support::PrepareTestProcess();
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests (done at build time) needs no display.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();

    wxApp::SetInstance(new ui_testing::TestApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "uilib_tests: the toolkit did not start; is there a display (xvfb-run)?\n");
        return 1;
    }
    platform::SetProgramLocale();
    ui_testing::ModalAnswers().Register();
    const int result = RUN_ALL_TESTS();
    ui_testing::EndOfTests();
    ui_testing::ModalAnswers().Unregister();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
