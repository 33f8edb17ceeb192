// A parameter drawing's own transaction on a passport database: SaveData
// commits what it changed and hands every holder of the record a new one;
// destruction commits the open one.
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
        const std::uint32_t first = holder->handle;
        drawing.SaveData();
        EXPECT_EQ(holder->handle, first);

        ASSERT_NO_VEXCEPTION(Database()->ExecuteSQL(
            *holder, L"insert into enu_crosstie_type (id, name) values (9044, 'Шпалы графика')"));
        EXPECT_TRUE(drawing.IsModified());
        ASSERT_NO_VEXCEPTION(drawing.SaveData());
        EXPECT_TRUE(holder->IsActive());
        EXPECT_NE(holder->handle, first);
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
