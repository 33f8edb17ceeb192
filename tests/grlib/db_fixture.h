#pragma once
// The suites that read the database: one passport database per process,
// made by the program's creation scripts on the embedded engine, and a
// transaction of each test's own, rolled back after it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/test_support.h"
#include "dblib/dblib.h"
#include "grlib/querydata.h"

class DbFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    static std::shared_ptr<VIBDatabase> Database();
    // A series on the test's transaction; a database error fails the test
    // with its texts.
    std::shared_ptr<VQueryData> Series(const std::wstring& query);

    std::shared_ptr<VIBTransaction> transaction_;
};
