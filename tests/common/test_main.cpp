// Every test executable runs with its own temporary home folder, set before
// anything else looks at the environment.
#include <gtest/gtest.h>

#include "common/test_support.h"

int main(int argc, char** argv) {
    testing_support::PrepareTestProcess();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
