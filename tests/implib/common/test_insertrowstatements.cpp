// Inserts of collected rows through prepared statements with bound markers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>

#include "baselib/exceptions.h"
#include "implib/common/insertrowstatements.h"
#include "implib/passportsuite.h"

namespace {

// Prepares a way with a switch period and the object under test. The tests build a row and pass it
// to Exec, which prepares a statement for a new text and reuses it for rows with the same text.
class InsertRowStatements : public implibtest::PassportSuite {
protected:
    void SetUp() override {
        PassportSuite::SetUp();
        wayId_ = AddWay(L"12345", L"1");
        Exec(L"insert into tpl_switch_period (adm_way_id, start_date, end_date) values (" + wayId_ +
             L", '1970-01-01', '9999-12-31')");
        // The empty deleter makes the shared pointer a mere view of the fixture's transaction; the
        // default one would delete t_ when the last copy goes.
        statements_ = std::make_unique<VInsertRowStatements>(
            db_, std::shared_ptr<VIBTransaction>(&t_, [](VIBTransaction*) {}));
    }
    // The side goes in as an expression and so is part of the statement text: another side makes
    // another text. The number, kilometre and metre are bound and leave the text alone.
    VInsertRow Switch(const std::wstring& number, const std::wstring& km, const std::string& side = "-1") {
        VInsertRow row;
        row.Reset("tpl_switch");
        row.SetExpression("tpl_switch_period_id", "select max(id) from tpl_switch_period");
        row.SetWString("num", number);
        row.SetWString("km", km);
        row.SetWString("m", L"456");
        row.SetExpression("enu_side_id", side);
        return row;
    }
    std::wstring wayId_;
    std::unique_ptr<VInsertRowStatements> statements_;
};

}  // namespace

TEST_F(InsertRowStatements, RowsOfOneTextShareAStatementAndLongerValuesFitToo) {
    // The first row's number has two characters and this one 32, so a statement first run with a
    // short value must still take a longer one.
    const std::wstring longNumber(32, L'Ж');
    for (const auto& [number, km] : {std::pair<std::wstring, std::wstring>{L"3'", L"1"}, {longNumber, L"2"},
                                     {L"Стрелка №5", L"3"}, {L"7", L"4.000000"}}) {
        VInsertRow row = Switch(number, km);
        statements_->Exec(row);
    }
    // Side 1 instead of -1 changes the text, so this fifth row needs a second statement, while the
    // four before it share the first.
    VInsertRow other = Switch(L"8", L"5", "1");
    statements_->Exec(other);
    EXPECT_EQ(statements_->GetPreparedCount(), 2u) << "one statement per statement text, the values apart";
    EXPECT_EQ(Rows(L"select num, km, enu_side_id from tpl_switch order by km"),
              (std::vector<std::vector<std::wstring>>{{L"3'", L"1", L"-1"},
                                                      {longNumber, L"2", L"-1"},
                                                      {L"Стрелка №5", L"3", L"-1"},
                                                      {L"7", L"4", L"-1"},
                                                      {L"8", L"5", L"1"}}))
        << "texts as they were, numbers converted as their literals would be";
}

TEST_F(InsertRowStatements, LookUpsAndBoundPeriodsTakeEachRowsOwnValues) {
    // A second period of the same way leaves the start date alone to decide which period a row's
    // expression finds.
    Exec(L"insert into tpl_switch_period (adm_way_id, start_date, end_date) values (" + wayId_ +
         L", '1960-01-01', '1969-12-31')");
    for (const auto& [km, side, start] :
         {std::tuple<const wchar_t*, std::int64_t, const char*>{L"1", -1, "1970-01-01"}, {L"2", 1, "1960-01-01"}}) {
        VInsertRow row;
        row.Reset("tpl_switch");
        row.SetBoundExpression("tpl_switch_period_id",
                               VBoundSql("select id from tpl_switch_period where adm_way_id = ? and start_date = ?",
                                         {std::int64_t(std::stoll(wayId_)), std::string(start)}));
        row.SetWString("num", L"1");
        row.SetWString("km", km);
        row.SetWString("m", L"456");
        // The side is a marker here. Written into the text, as Switch does it, the two sides would
        // need two statements.
        row.SetLookup("enu_side_id", "select id from enu_side where id = ?", side);
        statements_->Exec(row);
    }
    EXPECT_EQ(statements_->GetPreparedCount(), 1u) << "the values differ, the text is one";
    // The year of the joined period shows that the second run used its own start date and not the
    // value left from the first.
    EXPECT_EQ(Rows(L"select s.km, s.enu_side_id, extract(year from p.start_date) from tpl_switch s "
                   L"join tpl_switch_period p on p.id = s.tpl_switch_period_id order by s.km"),
              (std::vector<std::vector<std::wstring>>{{L"1", L"-1", L"1970"}, {L"2", L"1", L"1960"}}));
}

TEST_F(InsertRowStatements, EachRowFailsOnItsOwnWithTheServersText) {
    VInsertRow first = Switch(L"1", L"1");
    statements_->Exec(first);
    // Kilometre 1 is already taken by the first row, and x is no number. Both rows have the text
    // of the first row, so they fail when the prepared statement is run, not when it is prepared.
    for (const wchar_t* km : {L"1", L"x"}) {
        VInsertRow row = Switch(L"2", km);
        try {
            statements_->Exec(row);
            ADD_FAILURE() << "kilometre " << km << " was stored";
        } catch (const VException& e) {
            EXPECT_FALSE(e.GetDescription().empty()) << "the server's text";
        }
    }
    VInsertRow last = Switch(L"3", L"3");
    statements_->Exec(last);
    // Rows 1 and 3 are there: the failed runs neither undid the earlier row nor spoiled the
    // statement for the later one.
    EXPECT_EQ(Value(L"select list(km) from (select km from tpl_switch order by km)"), L"1,3");

    // A text the server cannot prepare fails its row alone.
    VInsertRow broken = Switch(L"4", L"4", "select id from no_such_table");
    EXPECT_THROW(statements_->Exec(broken), VException);
    // The failure must not end the transaction, since the rows already inserted live in it and
    // further rows may follow.
    EXPECT_TRUE(t_.IsActive());
}
