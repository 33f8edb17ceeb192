// The prepare primitive: compiles without running, reports the result types,
// and fails with the server's text.
#include <gtest/gtest.h>
#include <ibase.h>

#include "baselib/exceptions.h"
#include "common/dbfixture.h"

namespace {

class CheckStatementTest : public dbtest::SharedDatabase {};

TEST_F(CheckStatementTest, PreparesWithoutRunning) {
    Run("create table CHECKED (ID integer, NAME varchar(20), START_DATE date)");
    VIBTransaction t = Db().StartTransaction();
    // The columns allow null, which Firebird marks by adding 1 to the type code; the expected
    // codes are the plain ones, without that mark.
    EXPECT_EQ(Db().CheckStatement(t, L"select ID, NAME, START_DATE from CHECKED"),
              (std::vector<std::int16_t>{SQL_LONG, SQL_VARYING, SQL_TYPE_DATE}));
    EXPECT_TRUE(Db().CheckStatement(t, L"insert into CHECKED (ID, NAME) values (1, 'Имя')").empty());
    struct Count : VIBDataHandler {
        void SetColumns(VIBSqlda*) override {}
        void AddRow(VIBSqlda* out, std::uint32_t* db, VIBTransaction* tr) override {
            rows = GetColumnValue(out, 0, db, tr).AsInt64();
        }
        // Starts at -1 so that a query that delivers no row is not taken for a count of 0, which
        // is the proof that the insert above was only prepared.
        std::int64_t rows = -1;
    } count;
    Db().Query(t, "select count(*) from CHECKED", count);
    EXPECT_EQ(count.rows, 0);

    struct Case {
        const wchar_t* sql;
        const wchar_t* server;
    };
    const Case failures[] = {
        {L"select MISSING from CHECKED", L"MISSING"},
        {L"select ID from NO_SUCH_TABLE", L"NO_SUCH_TABLE"},
        {L"update CHECKED set ID=1 wher ID=2", L"wher"},
    };
    // All the failures happen in one transaction: a refused statement leaves it usable for the
    // next.
    for (const auto& c : failures) {
        try {
            Db().CheckStatement(t, c.sql);
            ADD_FAILURE() << c.sql;
        } catch (const VException& e) {
            EXPECT_NE(e.GetFullText().find(c.server), std::wstring::npos) << e.GetFullText();
        }
    }
    EXPECT_THROW(Db().CheckStatement(t, L""), VException);
    Db().Rollback(t);
    // After the rollback the transaction is no longer active, so even a correct statement is
    // refused.
    EXPECT_THROW(Db().CheckStatement(t, L"select ID from CHECKED"), VException);
}

}  // namespace
