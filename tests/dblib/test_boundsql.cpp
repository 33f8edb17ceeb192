/*
 * Checks SQL text that carries its values beside it: splitting a statement into plain text,
 * literals and markers, reading number texts as values, and writing values back into the text.
 * PieceTexts flattens the splitter's result into short strings, so that a whole split compares as
 * one vector. VBoundSql pairs its first value with its first marker and so on, which is why
 * joining two of them has to keep both texts and values in order. No database is needed.
 */
#include <gtest/gtest.h>

#include "dblib/statements/boundsql.h"

namespace {

// The pieces as kind letters and texts: P plain, L literal (its value), M marker.
std::vector<std::wstring> PieceTexts(const std::wstring& sql) {
    std::vector<std::wstring> out;
    for (const VSqlPiece& piece : SplitSqlText(sql)) {
        switch (piece.kind) {
            case VSqlPiece::Plain: out.push_back(L"P" + piece.raw); break;
            case VSqlPiece::Literal: out.push_back(L"L" + piece.value); break;
            case VSqlPiece::Marker: out.push_back(L"M"); break;
        }
    }
    return out;
}

}  // namespace

TEST(BoundSql, SplitsTextAsTheServerReadsIt) {
    const struct {
        std::wstring sql;
        std::vector<std::wstring> pieces;
    } cases[] = {
        {L"select 1", {L"Pselect 1"}},
        {L"where a = ? and b = 'x'", {L"Pwhere a = ", L"M", L"P and b = ", L"Lx"}},
        {L"where a = 'O''Brien'", {L"Pwhere a = ", L"LO'Brien"}},
        {L"where a = '?' and b = ?", {L"Pwhere a = ", L"L?", L"P and b = ", L"M"}},
        {L"select \"it's?\" from T", {L"Pselect \"it's?\" from T"}},
        {L"where a = 'open", {L"Pwhere a = ", L"Lopen"}},
        {L"''", {L"L"}},
    };
    // A doubled apostrophe stays inside its literal and counts as one, and a literal left open
    // runs to the end of the text. A double-quoted name belongs to the plain piece, so neither its
    // apostrophe nor its question mark counts.
    for (const auto& c : cases) EXPECT_EQ(PieceTexts(c.sql), c.pieces) << c.sql;
}

TEST(BoundSql, LiteralKeepsItsWrittenForm) {
    const std::vector<VSqlPiece> pieces = SplitSqlText(L"x = 'a''b'");
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[1].raw, L"'a''b'");
}

// A sign still leaves an integer, while a point or an exponent makes a double. The largest 64-bit
// integer has 19 digits and the last text has 20, so it becomes 1e20.
TEST(BoundSql, NumberTextBecomesItsNumber) {
    EXPECT_EQ(SqlNumberValue(L"42"), VSqlValue(std::int64_t{42}));
    EXPECT_EQ(SqlNumberValue(L"-7"), VSqlValue(std::int64_t{-7}));
    EXPECT_EQ(SqlNumberValue(L"+5"), VSqlValue(std::int64_t{5}));
    EXPECT_EQ(SqlNumberValue(L"1.5"), VSqlValue(1.5));
    EXPECT_EQ(SqlNumberValue(L"2e3"), VSqlValue(2000.0));
    // Past 64 bits an integer text is read as a double.
    EXPECT_EQ(SqlNumberValue(L"99999999999999999999"), VSqlValue(1e20));
}

TEST(BoundSql, InlineWritesEachValueInPlaceOfItsMarker) {
    // "О'Б" in Windows-1251: a text the imports hold already encoded.
    const std::string encoded("\xCE'\xC1");
    // Doubles are written with six significant digits, so 1234567 comes out as 1.23457e+06 and the
    // inline text is not exact. Apostrophes are doubled in both kinds of text.
    const struct {
        VSqlValue value;
        std::wstring written;
    } cases[] = {
        {std::int64_t(-12), L"-12"},
        {0.5, L"0.5"},
        {1234567.0, L"1.23457e+06"},
        {std::wstring(L"О'Б"), L"'О''Б'"},
        {encoded, L"'О''Б'"},
        {VSqlValue(), L"NULL"},
    };
    for (const auto& c : cases) {
        VBoundSql sql("where b = 1");
        sql.Add(" and a = ?", c.value);
        sql += " and c = 2";
        EXPECT_EQ(sql.Inline(), L"where b = 1 and a = " + c.written + L" and c = 2") << c.written;
    }
}

TEST(BoundSql, JoinedPiecesKeepTheirValuesInMarkerOrder) {
    VBoundSql first("a = ?", {std::int64_t(1)});
    const VBoundSql second = VBoundSql(" and b = ?", {std::string("x")}) + " and c = ?";
    VBoundSql whole = first + second;
    // second brought the marker for c without a value; this adds the missing third one, and the
    // values line up with the markers again.
    whole.values.push_back(2.5);
    EXPECT_EQ(whole.text, L"a = ? and b = ? and c = ?");
    EXPECT_EQ(whole.values, (std::vector<VSqlValue>{std::int64_t(1), std::string("x"), 2.5}));
    EXPECT_EQ(whole.Inline(), L"a = 1 and b = 'x' and c = 2.5");
    // A marker without its value stays a marker.
    EXPECT_EQ(VBoundSql("a = ? and b = ?", {std::int64_t(3)}).Inline(), L"a = 3 and b = ?");
}
