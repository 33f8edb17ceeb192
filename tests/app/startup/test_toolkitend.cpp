// What the window tests' toolkit does with an assertion and with what its log
// holds after the last window suite: neither opens a box that nobody closes.
#include <gtest/gtest.h>
#include <wx/debug.h>
#include <wx/log.h>

#include <string>

#include "app/toolkit_support.h"
#include "common/childprogram.h"

namespace {

const std::string kAssertion = "an assertion of the toolkit in a window test";
const std::string kLeftMessage = "a message still in the toolkit's log after the last window suite";

class ToolkitEnd : public app_testing::WindowSuite {};

// Run by the test below only, in a process of its own.
TEST_F(ToolkitEnd, DISABLED_AssertsAndLeavesAMessageForTheEnd) {
    wxLogError("%s", kLeftMessage);
    wxFAIL_MSG(kAssertion);
}

// The assertion fails its test and the message goes to standard error when
// the toolkit is cleaned up: the process ends, its test failed.
TEST_F(ToolkitEnd, AnAssertionFailsItsTestAndTheLogLeftGoesToStandardError) {
    const auto result = testing_support::RunChildProgram(
        testing_support::ProgramBesideThisOne("app_tests"),
        {"--gtest_also_run_disabled_tests", "--gtest_filter=ToolkitEnd.DISABLED_AssertsAndLeavesAMessageForTheEnd"});
    EXPECT_EQ(result.code, 1) << result.output;
    EXPECT_NE(result.output.find("toolkit assertion in "), std::string::npos) << result.output;
    EXPECT_NE(result.output.find(kAssertion), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("[toolkit log] " + kLeftMessage), std::string::npos) << result.output;
}

}  // namespace
