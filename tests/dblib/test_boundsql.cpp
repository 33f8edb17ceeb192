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
    for (const auto& c : cases) EXPECT_EQ(PieceTexts(c.sql), c.pieces) << c.sql;
}

TEST(BoundSql, LiteralKeepsItsWrittenForm) {
    const std::vector<VSqlPiece> pieces = SplitSqlText(L"x = 'a''b'");
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[1].raw, L"'a''b'");
}

TEST(BoundSql, NumberTextBecomesItsNumber) {
    EXPECT_EQ(SqlNumberValue(L"42"), VSqlValue(std::int64_t{42}));
    EXPECT_EQ(SqlNumberValue(L"-7"), VSqlValue(std::int64_t{-7}));
    EXPECT_EQ(SqlNumberValue(L"+5"), VSqlValue(std::int64_t{5}));
    EXPECT_EQ(SqlNumberValue(L"1.5"), VSqlValue(1.5));
    EXPECT_EQ(SqlNumberValue(L"2e3"), VSqlValue(2000.0));
    // Past 64 bits an integer text is read as a double.
    EXPECT_EQ(SqlNumberValue(L"99999999999999999999"), VSqlValue(1e20));
}
