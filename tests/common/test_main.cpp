// Every test executable runs with its own temporary home folder, set before
// anything else looks at the environment.
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <cstdlib>
#include <string>

#include "baselib/platform.h"
#include "common/test_support.h"

namespace testing_support {
void SetHomeFolder(const std::string& path);
}

int main(int argc, char** argv) {
    static testing_support::TempFolder home("trelvik-home");
    setenv("HOME", home.Path().c_str(), 1);
    setenv("USERPROFILE", home.Path().c_str(), 1);
    testing_support::SetHomeFolder(home.Path());
    // As the program does: the environment's locale, numbers in the "C" form.
    platform::SetProgramLocale();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
