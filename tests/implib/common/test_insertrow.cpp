// The row builder of the passport CSV import.
#include <gtest/gtest.h>

#include <iterator>
#include <limits>

#include "baselib/exceptions.h"
#include "dblib/dblib.h"
#include "implib/common/insertrow.h"

// Whichever setter names a column first keeps it, whatever the kind of the later value. The later
// setters report this by returning false and leave the stored value alone.
TEST(InsertRow, TheFirstValueOfAColumnWins) {
    VInsertRow row;
    row.Reset("t");
    EXPECT_TRUE(row.SetInt64("c", 5));
    EXPECT_FALSE(row.SetInt64("c", 7));
    EXPECT_FALSE(row.SetString("c", "x"));
    EXPECT_FALSE(row.SetExpression("c", "select 1 from rdb$database"));
    EXPECT_FALSE(row.SetDouble("c", 1e300, 6)) << "a taken column refuses before looking at the number";
    EXPECT_TRUE(row.HasColumn("c"));
    EXPECT_FALSE(row.HasColumn("C")) << "column names are compared exactly";
    // Each value gets its own parentheses, which a select needs to stand as a value in the list.
    EXPECT_EQ(row.BuildInsertSql(), "insert into t (c) values ((5));");
}

// Columns are written sorted by name, not in the order of the calls: zeta is set first and comes
// out last.
TEST(InsertRow, ValuesAreWrittenByKindInColumnOrder) {
    VInsertRow row;
    row.Reset("t");
    row.SetDescription(L"row");
    row.SetInt64("zeta", -42);
    row.SetString("alpha", "3'");
    row.SetWString("beta", L"Мост б/б 105 км");
    row.SetDouble("gamma", 12.5, 6);
    // The last argument chooses the day alone: true writes 2020-02-01, false keeps the time and
    // writes 2020-02-01 10:20:30.
    row.SetDate("delta", VTime(2020, 2, 1, 10, 20, 30), true);
    row.SetDate("epsilon", VTime(2020, 2, 1, 10, 20, 30), false);
    row.SetExpression("eta", WStringToDbText(L"select id from enu_side where s_name='Л'"));
    // The database's code page has no such sign, so a question mark is written in its place, in
    // the literal and in the bound value alike.
    row.SetWString("iota", L"∑");
    EXPECT_EQ(DbTextToWString(row.BuildInsertSql()),
              L"insert into t (alpha, beta, delta, epsilon, eta, gamma, iota, zeta) values (('3'''), "
              L"('Мост б/б 105 км'), ('2020-02-01'), ('2020-02-01 10:20:30'), "
              L"(select id from enu_side where s_name='Л'), (12.500000), ('?'), (-42));");
    // Plain values become markers, but an expression stays in the text. Here eta is an expression,
    // so eight columns give seven markers and seven bound values.
    EXPECT_EQ(row.BuildBoundInsertSql(),
              "insert into t (alpha, beta, delta, epsilon, eta, gamma, iota, zeta) values (?, ?, ?, ?, "
              "(select id from enu_side where s_name='\xcb'), ?, ?, ?);");
    // Bound values carry no quotes and no doubling: 3' stays as it is, where the literal form
    // above writes '3'''.
    EXPECT_EQ(row.GetBoundValues(),
              (std::vector<std::string>{"3'", WStringToDbText(L"Мост б/б 105 км"), "2020-02-01",
                                        "2020-02-01 10:20:30", "12.500000", "?", "-42"}));

    row.Reset("u");
    EXPECT_EQ(row.GetDescription(), L"row") << "Reset keeps the description";
    EXPECT_FALSE(row.HasColumn("zeta")) << "and drops every column";
    row.SetDouble("c", -0.25, 6);
    EXPECT_EQ(row.BuildInsertSql(), "insert into u (c) values ((-0.250000));");
}

// The limit itself is taken with either sign. NaN compares false with every number, so a plain
// test for a magnitude above 1E30 would let it through; it has to be refused as well.
TEST(InsertRow, DoublesBeyond1E30AreRefusedWithTheColumnNamed) {
    for (double accepted : {1e30, -1e30, 0.0}) {
        VInsertRow row;
        row.Reset("t");
        EXPECT_TRUE(row.SetDouble("c", accepted, 6)) << accepted;
    }
    for (double refused : {1.0000001e30, -2e30, std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()}) {
        VInsertRow row;
        row.Reset("apr_check_sections");
        try {
            row.SetDouble("avg_level", refused, 6);
            ADD_FAILURE() << refused << " was taken";
        } catch (const VSimpleException& e) {
            EXPECT_EQ(e.GetMessage(), L"Слишком большое значение");
            EXPECT_EQ(e.GetDescription(), L"Значение поля avg_level таблицы apr_check_sections превышает по модулю 1E30");
            EXPECT_EQ(e.GetLocation(), L"");
        }
        // The refusal comes before anything is stored, so a caller that catches the exception
        // finds the column still free.
        EXPECT_FALSE(row.HasColumn("avg_level"));
    }
}

TEST(InsertRow, BoundExpressionsKeepTheirMarkersAndShowTheirValuesInTheLog) {
    VInsertRow row;
    row.Reset("t");
    row.SetString("b", "x");
    row.SetLookup("c", "select id from enu_cross_mark where itype = ?", 11);
    // This expression is set last, but its column sorts first. Its three values must therefore
    // come before x and 11 in the bound list, or the markers would be paired with the wrong
    // values.
    row.SetBoundExpression("a", VBoundSql("select id from p where w = ? and d <= ? and e = ?",
                                          {std::int64_t(5), std::string("2024-05-10"), 0.5}));
    EXPECT_FALSE(row.SetLookup("c", "select 1 from rdb$database where 1 = ?", 1)) << "the first value still wins";
    EXPECT_EQ(row.BuildBoundInsertSql(),
              "insert into t (a, b, c) values ((select id from p where w = ? and d <= ? and e = ?), ?, "
              "(select id from enu_cross_mark where itype = ?));");
    // The readable form puts each value where its marker stood, as a literal: the date in quotes,
    // the numbers 5, 0.5 and 11 bare.
    EXPECT_EQ(row.BuildInsertSql(),
              "insert into t (a, b, c) values ((select id from p where w = 5 and d <= '2024-05-10' and e = 0.5), "
              "('x'), (select id from enu_cross_mark where itype = 11));");
    EXPECT_EQ(row.GetBoundValues(), (std::vector<std::string>{"5", "2024-05-10", "0.5", "x", "11"}))
        << "in marker order, the expression's values where its markers stand";
    row.SetExpression("d", "0");
    row.SetInt64("e", 7);
    // Marker positions are mapped back to columns: a owns 0 to 2, b 3 and c 4. The expression of d
    // has no marker, so 5 belongs to e, and 6, past the last marker, gives an empty name.
    const char* const columns[] = {"a", "a", "a", "b", "c", "e", ""};
    for (size_t marker = 0; marker < std::size(columns); ++marker)
        EXPECT_EQ(row.MarkerColumn(marker), columns[marker]) << "marker " << marker << " is the column's value";
    row.Reset("t");
    EXPECT_EQ(row.BuildInsertSql(), "insert into t () values ();") << "Reset drops the bound expressions too";
}
