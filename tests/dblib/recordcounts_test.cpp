// The records a statement touched, and the description of result columns.
#include <gtest/gtest.h>

#include <stdexcept>

#include "baselib/exceptions.h"
#include "common/dbfixture.h"
#include "dblib/connection/database.h"
#include "dblib/statements/columninfo.h"
#include "dblib/statements/recordcounts.h"

namespace {

// Builds its tables once for the suite, arranged so that an update fires a trigger and a delete
// cascades. Both change rows beyond the statement's own, which the counts must leave out.
class RecordCounts : public dbtest::SharedDatabaseTransaction {
protected:
    static void SetUpTestSuite() {
        // The static function here hides the one of the base class, so the base's set-up runs only
        // through this call.
        SharedDatabase::SetUpTestSuite();
        Run("create table PARENTS (ID integer not null primary key, NAME varchar(10))");
        // PARENTS has to exist before this foreign key can refer to it.
        Run("create table CHILDREN (ID integer, PARENT_ID integer references PARENTS(ID) on delete cascade)");
        Run("create table CHANGES (N integer)");
        // Fires on updates only, so the inserts below leave CHANGES empty.
        Run("create trigger PARENTS_AU for PARENTS after update as begin insert into CHANGES values (1); "
            "insert into CHANGES values (2); end");
        Run("insert into PARENTS values (1, 'a')");
        Run("insert into PARENTS values (2, 'b')");
        Run("insert into PARENTS values (3, 'b')");
        // Both children hang on parent 1, the one that the cascade case deletes.
        Run("insert into CHILDREN values (10, 1)");
        Run("insert into CHILDREN values (11, 1)");
    }
};

TEST_F(RecordCounts, CountOnlyTheStatementsOwnRecords) {
    struct Case {
        const wchar_t* sql;
        std::uint64_t inserted, updated, deleted;
    };
    // The order matters, since all cases run in one transaction and see each other's changes. The
    // first turns row 2 into 'x', so the third finds row 3 by 'b' and row 2 by 'x' and counts two.
    const Case cases[] = {
        // The trigger inserts two rows; they are not the statement's.
        {L"update PARENTS set NAME='x' where ID=2", 0, 1, 0},
        {L"update PARENTS set NAME='x' where ID=99", 0, 0, 0},
        {L"update PARENTS set NAME='y' where NAME='b' or NAME='x'", 0, 2, 0},
        // The cascade deletes two children; they are not counted either.
        {L"delete from PARENTS where ID=1", 0, 0, 1},
        {L"insert into PARENTS values (4, 'd')", 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.sql, c.sql + wcslen(c.sql)));
        const VIBRecordCounts counts = Db().ExecuteSQLCounted(t_, c.sql);
        EXPECT_EQ(counts.inserted, c.inserted);
        EXPECT_EQ(counts.updated, c.updated);
        EXPECT_EQ(counts.deleted, c.deleted);
        // Expected also after the update of ID 99, which matches no row: by then the transaction
        // already holds the change of the first case.
        EXPECT_TRUE(t_.changed);
    }
}

TEST_F(RecordCounts, SelectRunsNothingAndFailuresThrowAsExecuteSQL) {
    const VIBRecordCounts counts = Db().ExecuteSQLCounted(t_, L"select * from PARENTS");
    // The counts are unsigned, so one check of the sum stands for four checks against zero.
    EXPECT_EQ(counts.selected + counts.inserted + counts.updated + counts.deleted, 0u);
    EXPECT_FALSE(t_.changed);

    // The same failure forms as ExecuteSQL: a runtime error with the server's
    // text for an execution error, and nothing changed.
    try {
        // Row 2 comes from the suite's set-up and no test here deletes it, so the key collides
        // whichever test runs first.
        Db().ExecuteSQLCounted(t_, L"insert into PARENTS values (2, 'twice')");
        ADD_FAILURE() << "a duplicate key executes";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("PARENTS"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(t_.changed);

    // A transaction that was never started is refused with VException, not with the
    // std::runtime_error of a failed statement.
    VIBTransaction none;
    EXPECT_THROW(Db().ExecuteSQLCounted(none, L"delete from PARENTS"), VException);
}

// Column descriptions as a row handler sees them before the first row.
class DescribingHandler : public VIBDataHandler {
public:
    void SetColumns(VIBSqlda* out) override {
        for (size_t i = 0; i < GetColumnCount(out); ++i) columns.push_back(GetColumnInfo(out, i));
    }
    // DESCRIBED holds no rows; the test needs only what SetColumns has gathered.
    void AddRow(VIBSqlda*, std::uint32_t*, VIBTransaction*) override {}
    std::vector<VIBColumnInfo> columns;
};

TEST_F(RecordCounts, ColumnInfoGivesTypesAndNames) {
    Run("create table DESCRIBED (ID integer not null, MADE date, NOTE blob sub_type text, RAW blob sub_type binary)");
    Renew();
    DescribingHandler handler;
    Db().Query(t_, L"select ID, MADE as \"Дата\", NOTE, RAW, 1 + ID as SUM_ID from DESCRIBED", handler);
    ASSERT_EQ(handler.columns.size(), 5u);
    const auto& c = handler.columns;
    // In Firebird's type codes the lowest bit marks a column that may be null. ID is declared not
    // null and has the even 496; MADE and NOTE may be null and have the odd 571 and 521.
    EXPECT_EQ(c[0].sqltype, 496);
    EXPECT_EQ(c[0].relname, "DESCRIBED");
    EXPECT_EQ(c[0].sqlname, "ID");
    EXPECT_EQ(c[1].sqltype, 571);
    EXPECT_EQ(c[1].aliasname, "\xC4\xE0\xF2\xE0");  // "Дата" in Windows-1251
    EXPECT_TRUE(c[2].IsTextBlob());
    EXPECT_EQ(c[2].sqltype, 521);
    EXPECT_FALSE(c[3].IsTextBlob());
    // A computed column belongs to no table, so its relation name is empty and the alias is what
    // names it.
    EXPECT_EQ(c[4].relname, "");
    EXPECT_EQ(c[4].aliasname, "SUM_ID");
}

}  // namespace
