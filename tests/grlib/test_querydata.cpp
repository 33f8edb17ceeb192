// Series loaded by SQL queries against a passport database.
#include <gtest/gtest.h>

#include <cfloat>
#include <stdexcept>
#include <string>
#include <vector>

#include "db_fixture.h"

namespace {

using DbQueryData = DbFixture;

// The four texts keep VQueryPoint's defaults, and the cases below compare those with what a series
// gives for an absent column.
VQueryPoint Point(double x, double y, double sizeX = 0, double sizeY = 0, std::int64_t flags = 0) {
    VQueryPoint p;
    p.x = x;
    p.y = y;
    p.size_x = sizeX;
    p.size_y = sizeY;
    p.flags = flags;
    return p;
}

// Takes the point by value and returns the changed copy, so a call can wrap Point(...) inside a
// table of cases. A text not passed is set to empty.
VQueryPoint Labelled(VQueryPoint p, const wchar_t* label, const wchar_t* shortLabel = L"",
                     const wchar_t* labelX = L"", const wchar_t* labelY = L"") {
    p.label = label;
    p.short_label = shortLabel;
    p.label_x = labelX;
    p.label_y = labelY;
    return p;
}

TEST_F(DbQueryData, ReadsItsColumnsInAnyLetterCaseWithDefaultsForTheAbsentOnes) {
    struct Case {
        const wchar_t* query;
        VQueryPoint point;
        // The bounds cover the point and the point plus its size: x 1.5 with size_x 0.25 gives 1.5
        // to 1.75, and y -2 with size_y 3 gives -2 to 1.
        double minX, maxX, minY, maxY;
    };
    const Case cases[] = {
        {L"select 1 as x, 2 as y from rdb$database", Point(1, 2), 1, 1, 2, 2},
        {L"select 3 as X, 'Метка' as LABEL from rdb$database", Labelled(Point(3, 0), L"Метка"), 3, 3, 0, 0},
        {L"select 1.5 as \"x\", -2 as \"Y\", 0.25 as Size_X, 3 as SIZE_y, 'a' as label, 'b' as Short_Label,"
         L" 'c' as label_x, 'd' as LABEL_Y, 7 as Flags, 99 as other from rdb$database",
         Labelled(Point(1.5, -2, 0.25, 3, 7), L"a", L"b", L"c", L"d"), 1.5, 1.75, -2, 1},
        // NULL reads as 0 and as the empty text.
        {L"select cast(null as double precision) as x, 5 as y, cast(null as bigint) as flags,"
         L" cast(null as varchar(10)) as label, cast(null as numeric(9,2)) as size_y from rdb$database",
         Point(0, 5), 0, 0, 5, 5},
        // A negative size widens the bounds below the point.
        {L"select 10 as x, 0 as y, -4 as size_x, -1.5 as size_y from rdb$database",
         Point(10, 0, -4, -1.5), 6, 10, -1.5, 0},
        {L"select cast(1.25 as numeric(9,2)) as x, cast(-7 as smallint) as y,"
         L" cast(9000000000 as bigint) as flags from rdb$database",
         Point(1.25, -7, 0, 0, 9000000000), 1.25, 1.25, -7, -7},
    };
    for (const Case& c : cases) {
        auto series = Series(c.query);
        const std::string what = WStringToUTF8(c.query);
        // An assertion, since the reads below index row 0 and a series throws for an index past
        // its end. A wrong count ends the whole test, so later cases do not run.
        ASSERT_EQ(series->GetCount(), 1u) << what;
        // Comparing doubles exactly works because the fractions in the cases, such as 0.25 and
        // 1.25, have exact binary forms.
        EXPECT_EQ(series->GetX(0), c.point.x) << what;
        EXPECT_EQ(series->GetY(0), c.point.y) << what;
        EXPECT_EQ(series->GetSizeX(0), c.point.size_x) << what;
        EXPECT_EQ(series->GetSizeY(0), c.point.size_y) << what;
        EXPECT_EQ(series->GetLabel(0), c.point.label) << what;
        EXPECT_EQ(series->GetShortLabel(0), c.point.short_label) << what;
        EXPECT_EQ(series->GetLabelX(0), c.point.label_x) << what;
        EXPECT_EQ(series->GetLabelY(0), c.point.label_y) << what;
        // 9000000000 does not fit in 32 bits, so its case fails if flags pass through a narrower
        // integer on the way.
        EXPECT_EQ(series->GetFlags(0), c.point.flags) << what;
        EXPECT_EQ(series->GetMinX(), c.minX) << what;
        EXPECT_EQ(series->GetMaxX(), c.maxX) << what;
        EXPECT_EQ(series->GetMinY(), c.minY) << what;
        EXPECT_EQ(series->GetMaxY(), c.maxY) << what;
    }
}

// Rows can be checked by index only because of the order by; SQL promises no order without it. The
// last id is 8, so y reaches 8 * 10 = 80.
TEST_F(DbQueryData, ReadsThePassportTablesInRowOrder) {
    auto series = Series(L"select id as x, id * 10 as y, name as label from enu_type_train order by id");
    ASSERT_EQ(series->GetCount(), 8u);
    EXPECT_EQ(series->GetLabel(0), L"Пассажирский");
    EXPECT_EQ(series->GetLabel(7), L"Аллегро с наклоном кузова");
    EXPECT_EQ(series->GetX(7), 8);
    EXPECT_EQ(series->GetMaxY(), 80);
    EXPECT_THROW(series->GetX(8), std::out_of_range);
    EXPECT_THROW(series->GetLabel(8), std::out_of_range);
}

TEST_F(DbQueryData, NoRowsLeaveEmptyBounds) {
    auto series = Series(L"select 1 as x, 2 as y from rdb$database where 1 = 0");
    EXPECT_EQ(series->GetCount(), 0u);
    // A minimum above the maximum marks bounds no point has touched, so a caller has to check the
    // count before using them as a scale.
    EXPECT_EQ(series->GetMinX(), DBL_MAX);
    EXPECT_EQ(series->GetMaxX(), -DBL_MAX);
    EXPECT_EQ(series->GetMinY(), DBL_MAX);
    EXPECT_EQ(series->GetMaxY(), -DBL_MAX);
    // The 5 is there to show that the call empties the vector instead of leaving it alone. The x
    // limits exclude nothing, so the empty result comes from the missing rows.
    std::vector<size_t> range{5};
    series->GetVisibleRange(range, -DBL_MAX, DBL_MAX, DBL_MAX, -DBL_MAX);
    EXPECT_TRUE(range.empty());
}

TEST_F(DbQueryData, AQueryOfOneColumnIsRefusedWithItsText) {
    const std::wstring query = L"select 1 as x from rdb$database";
    try {
        VQueryData series(Database(), transaction_, query);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        // rfind from position 0 can match only at the start, which makes this a prefix test;
        // whatever follows the colon stays unchecked.
        EXPECT_EQ(std::string(e.what()).rfind("Ошибка в запросе: select 1 as x from rdb$database [querydata.cpp:", 0),
                  0u)
            << e.what();
    }
    // Errors of the database layer pass through as they are.
    try {
        VQueryData(Database(), transaction_, L"select x, y from no_such_table");
        ADD_FAILURE() << "no error";
    } catch (const VException& e) {
        EXPECT_EQ(e.GetMessage(), L"Не удалось подготовить запрос.");
        // Firebird folds unquoted names to upper case, hence the capitals in the description.
        EXPECT_NE(e.GetDescription().find(L"NO_SUCH_TABLE"), std::wstring::npos) << e.GetDescription();
    }
    // Text under x is refused for its type, whereas a NULL there reads as 0.
    try {
        VQueryData(Database(), transaction_, L"select 'text' as x, 1 as y from rdb$database");
        ADD_FAILURE() << "no error";
    } catch (const VException& e) {
        EXPECT_EQ(e.GetMessage(), L"Тип данных не поддерживается.");
    }
}

TEST_F(DbQueryData, ValuesGoToTheMarkersAsData) {
    // Pasted into the SQL, the quote would end the literal and the rest would change the
    // statement; bound as a value, it has to come back unchanged, question mark included.
    const std::wstring label = L"O'Brien'); delete from rdb$database; --?";
    // Values bind to the markers in order: 3, 2.5, the label, then monostate as NULL. That NULL
    // makes the where condition true, so the single row also proves it arrived as NULL.
    VQueryData series(Database(), transaction_,
                      {L"select cast(? as integer) as x, cast(? as double precision) as y, cast(? as varchar(60)) as label"
                       L" from rdb$database where cast(? as integer) is null",
                       {std::int64_t(3), 2.5, label, std::monostate()}});
    ASSERT_EQ(series.GetCount(), 1u);
    EXPECT_EQ(series.GetX(0), 3);
    EXPECT_EQ(series.GetY(0), 2.5);
    EXPECT_EQ(series.GetLabel(0), label);
    // A value short of the markers is refused before the query runs.
    EXPECT_THROW(VQueryData(Database(), transaction_, {L"select ? as x, 1 as y from rdb$database", {}}), VException);
}

TEST_F(DbQueryData, LoadingAgainReplacesThePointsAndKeepsTheName) {
    auto series = Series(L"select id as x, id as y from enu_waycat order by id");
    series->SetName(L"Категории");
    series->SetSelected(3);
    ASSERT_EQ(series->GetCount(), 7u);
    // Inserted through the transaction the series was given, so Load can see the row without a
    // commit. Id 40 sorts last, which puts it at index 7 and raises the y maximum to 40.
    ASSERT_NO_VEXCEPTION(
        Database()->ExecuteSQL(*transaction_, L"insert into enu_waycat (id, name) values (40, 'Сорок')"));
    series->Load();
    ASSERT_EQ(series->GetCount(), 8u);
    EXPECT_EQ(series->GetX(7), 40);
    EXPECT_EQ(series->GetMaxY(), 40);
    EXPECT_EQ(series->GetName(), L"Категории");
    EXPECT_EQ(series->GetSelected(), 3);
}

TEST_F(DbQueryData, VisibleRangeReachesOnePointBeyondEachEdge) {
    auto series = Series(
        L"select 0 as x, 5 as y from rdb$database union all select 10, 5 from rdb$database"
        L" union all select 20, 5 from rdb$database union all select 30, 5 from rdb$database order by 1");
    struct Case {
        double minX, maxX;
        std::vector<size_t> range;
    };
    // The first index is the last point before minX, or 0 if there is none; the second is the
    // first point at or beyond maxX, or the last index. For 12..25 that is x 10 and x 30, giving 1
    // and 3. For 10..10 the point at 10 closes the range itself, giving 0 and 1.
    const Case cases[] = {
        {12, 25, {1, 3}}, {0, 30, {0, 3}}, {35, 40, {3, 3}}, {-10, -5, {0, 0}}, {10, 10, {0, 1}}, {5, 29, {0, 3}},
    };
    for (const Case& c : cases) {
        std::vector<size_t> range;
        // The y limits play no part.
        series->GetVisibleRange(range, c.minX, -1e9, c.maxX, 1e9);
        EXPECT_EQ(range, c.range) << c.minX << ".." << c.maxX;
    }
}

TEST_F(DbQueryData, SelectionIsKeptAsGiven) {
    auto series = Series(L"select 1 as x, 2 as y from rdb$database");
    EXPECT_EQ(series->GetSelected(), -1);
    series->SetSelected(0);
    EXPECT_EQ(series->GetSelected(), 0);
    series->ClearSelected();
    EXPECT_EQ(series->GetSelected(), -1);
    // Both ends are included, and the indexes are not held to the row count: this series has one
    // row.
    series->SelectRange(2, 4);
    EXPECT_EQ(series->GetSelectedRange(), (std::vector<std::uint64_t>{2, 3, 4}));
    // A reversed range selects nothing, and it also replaces the 2, 3, 4 selected before.
    series->SelectRange(5, 3);
    EXPECT_TRUE(series->GetSelectedRange().empty());
    // Selects one index first, as the list is already empty here and ClearRange would have nothing
    // to remove.
    series->SelectRange(1, 1);
    series->ClearRange();
    EXPECT_TRUE(series->GetSelectedRange().empty());
}

}  // namespace
