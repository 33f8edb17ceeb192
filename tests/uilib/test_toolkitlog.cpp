// The toolkit's log at the end of a test process.
#include <gtest/gtest.h>
#include <wx/log.h>

#include <string>

#include "common/childprogram.h"

namespace {

const std::string kLeftMessage = "a message still in the toolkit's log after the last test";

// Run by the test below only, in a process of its own: the message stays in
// the toolkit's log, shown at the earliest by the cleanup after the last test.
TEST(ToolkitLog, DISABLED_LeavesAMessageForTheEnd) { wxLogError("%s", kLeftMessage); }

// What the toolkit's log holds after the last test goes to standard error,
// and the process ends: no box opens that nobody would close.
TEST(ToolkitLog, AMessageLeftAfterTheLastTestGoesToStandardError) {
    const auto result = testing_support::RunChildProgram(
        testing_support::ProgramBesideThisOne("uilib_tests"),
        {"--gtest_also_run_disabled_tests", "--gtest_filter=ToolkitLog.DISABLED_LeavesAMessageForTheEnd"});
    EXPECT_EQ(result.code, 0) << result.output;
    EXPECT_NE(result.output.find("[toolkit log] " + kLeftMessage), std::string::npos) << result.output;
}

}  // namespace
