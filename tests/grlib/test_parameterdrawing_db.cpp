// A parameter drawing's own transaction on a passport database: SaveData
// commits what it changed and hands every holder of the record a new one;
// destruction commits the open one, and a commit that cannot go through is
// logged and the work rolled back.
#include "baselib/log.h"
#include "db_fixture.h"
#include "grlib/parameterdrawing.h"

namespace {

class DbParameterDrawing : public DbFixture {
protected:
    // Rows of the test's own sleeper type, seen by a transaction started now.
    double CountTestRows() {
        Database()->Rollback(*transaction_);
        *transaction_ = Database()->StartTransaction();
        auto series = Series(L"select count(*) as x, 0 as y from enu_crosstie_type where id = 9044");
        return series->GetX(0);
    }
};

}  // namespace

TEST_F(DbParameterDrawing, SaveDataCommitsAndRenewsTheTransactionForEveryHolder) {
    const size_t openBefore = Database()->GetOpenTransactionCount();
    {
        VParameterDrawing drawing;
        drawing.SetDatabase(Database());
        const std::shared_ptr<VIBTransaction> holder = drawing.GetTransaction();
        ASSERT_NO_VEXCEPTION(*holder = Database()->StartTransaction());

        // Nothing changed: nothing is committed.
        const std::uint32_t first = holder->GetHandle();
        drawing.SaveData();
        EXPECT_EQ(holder->GetHandle(), first);

        ASSERT_NO_VEXCEPTION(Database()->ExecuteSQL(
            *holder, L"insert into enu_crosstie_type (id, name) values (9044, 'Шпалы графика')"));
        EXPECT_TRUE(drawing.IsModified());
        ASSERT_NO_VEXCEPTION(drawing.SaveData());
        EXPECT_TRUE(holder->IsActive());
        EXPECT_NE(holder->GetHandle(), first);
        EXPECT_FALSE(holder->changed);
        EXPECT_FALSE(drawing.IsModified());
        EXPECT_EQ(CountTestRows(), 1);

        // The row goes again through the renewed transaction, committed when
        // the drawing goes.
        ASSERT_NO_VEXCEPTION(Database()->ExecuteSQL(*holder, L"delete from enu_crosstie_type where id = 9044"));
    }
    EXPECT_EQ(CountTestRows(), 0);
    // The test's own transaction is the only one added.
    EXPECT_EQ(Database()->GetOpenTransactionCount(), openBefore);
}

TEST_F(DbParameterDrawing, AFailingCommitAtDestructionIsLoggedAndRolledBack) {
    const size_t openBefore = Database()->GetOpenTransactionCount();
    const std::uint64_t before = GetLog().GetAppendedCount();
    {
        // No database to commit on, and a database that is not connected.
        VParameterDrawing withoutDatabase;
        ASSERT_NO_VEXCEPTION(*withoutDatabase.GetTransaction() = Database()->StartTransaction());
        VParameterDrawing unconnected;
        unconnected.SetDatabase(std::make_shared<VIBDatabase>());
        ASSERT_NO_VEXCEPTION(*unconnected.GetTransaction() = Database()->StartTransaction());
        ASSERT_NO_VEXCEPTION(Database()->ExecuteSQL(
            *unconnected.GetTransaction(), L"insert into enu_crosstie_type (id, name) values (9044, 'Шпалы графика')"));
        EXPECT_EQ(Database()->GetOpenTransactionCount(), openBefore + 2);
    }
    const std::uint64_t appended = GetLog().GetAppendedCount() - before;
    const size_t count = GetLog().GetRecordCount();
    int logged = 0;
    for (size_t n = count - std::min<size_t>(count, appended); n < count; ++n)
        if (GetLog().GetRecord(n).GetText().find(L"Не удалось подтвердить транзакцию графика") != std::wstring::npos)
            ++logged;
    EXPECT_EQ(logged, 2);
    EXPECT_EQ(Database()->GetOpenTransactionCount(), openBefore) << "both transactions are rolled back";
    EXPECT_EQ(CountTestRows(), 0);
}
