#include "db_fixture.h"

#include "common/dbsupport.h"
#include "common/test_support.h"

namespace {

struct PassportDatabase {
    testing_support::TempFolder folder{"trelvik-charts"};
    std::shared_ptr<VIBDatabase> database;
};

std::unique_ptr<PassportDatabase>& Shared() {
    static std::unique_ptr<PassportDatabase> shared;
    return shared;
}

// Detaches before the folder goes, at the end of the run.
class ReleaseDatabase : public ::testing::Environment {
public:
    void TearDown() override { Shared().reset(); }
};
const auto* const kRelease = ::testing::AddGlobalTestEnvironment(new ReleaseDatabase);

}  // namespace

void DbFixture::SetUpTestSuite() {
    if (Shared()) return;
    auto shared = std::make_unique<PassportDatabase>();
    try {
        shared->database = dbtest::CreatePassportDatabase("", shared->folder.File("charts.fdb"));
    } catch (const VException& e) {
        FAIL() << "passport database: " << WStringToUTF8(e.GetFullText());
    }
    Shared() = std::move(shared);
}

std::shared_ptr<VIBDatabase> DbFixture::Database() { return Shared() ? Shared()->database : nullptr; }

void DbFixture::SetUp() {
    ASSERT_TRUE(Database()) << "no passport database";
    transaction_ = std::make_shared<VIBTransaction>(Database()->StartTransaction());
}

void DbFixture::TearDown() {
    if (transaction_ && transaction_->IsActive()) Database()->Rollback(*transaction_);
}

std::shared_ptr<VQueryData> DbFixture::Series(const std::wstring& query) {
    try {
        return std::make_shared<VQueryData>(Database(), transaction_, query);
    } catch (const VException& e) {
        ADD_FAILURE() << WStringToUTF8(e.GetFullText());
        throw std::runtime_error("database error");
    }
}
