#pragma once
// One passport database (embedded engine) per suite, made by the program's
// creation scripts, and a transaction of each test's own that is rolled
// back after the test.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/dbsupport.h"
#include "dblib/dblib.h"

namespace implibtest {

// The rows of a query in the transaction, each value as text ("NULL" for NULL).
std::vector<std::vector<std::wstring>> TextRows(VIBDatabase& database, VIBTransaction& transaction,
                                                const std::wstring& sql);

// Every row of the table, each value as text, with the columns that number
// rows (ID and the period references, which another run numbers anew) left
// out; ordered by every column kept.
std::vector<std::vector<std::wstring>> TableContents(VIBDatabase& database, VIBTransaction& transaction,
                                                     const std::wstring& table);

class PassportSuite : public testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Runs the statement in the test's transaction.
    void Exec(const std::wstring& sql);
    // The rows of a query in the test's transaction, each value as text
    // ("NULL" for NULL).
    std::vector<std::vector<std::wstring>> Rows(const std::wstring& sql);
    // The one value of a query ("" without a row).
    std::wstring Value(const std::wstring& sql);
    // A direction of main type and a way, in the test's transaction; the way's id.
    std::wstring AddWay(const std::wstring& directionCode, const std::wstring& wayCode);

    static std::unique_ptr<dbtest::ServerFolder> folder_;
    static std::shared_ptr<VIBDatabase> db_;
    VIBTransaction t_;
};

}  // namespace implibtest
