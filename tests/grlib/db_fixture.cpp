/*
 * Gives a test its own transaction on the shared database: SetUp starts it, Series reads through
 * it, and TearDown rolls it back while it is still active.
 */
#include "db_fixture.h"

#include "common/dbsupport.h"

void DbFixture::SetUpTestSuite() { dbtest::SharedPassportDatabase(); }

std::shared_ptr<VIBDatabase> DbFixture::Database() { return dbtest::SharedPassportDatabase(); }

void DbFixture::SetUp() {
    ASSERT_TRUE(Database()) << "no passport database";
    transaction_ = std::make_shared<VIBTransaction>(Database()->StartTransaction());
}

void DbFixture::TearDown() {
    // TearDown runs even when SetUp stopped at its assertion, and the pointer is then still null.
    if (transaction_ && transaction_->IsActive()) Database()->Rollback(*transaction_);
}

std::shared_ptr<VQueryData> DbFixture::Series(const std::wstring& query) {
    try {
        return std::make_shared<VQueryData>(Database(), transaction_, query);
    } catch (const VException& e) {
        ADD_FAILURE() << WStringToUTF8(e.GetFullText());
        // ADD_FAILURE only records the failure; the throw is what leaves the test without a
        // series.
        throw std::runtime_error("database error");
    }
}
