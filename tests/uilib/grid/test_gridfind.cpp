// The find scan of a grid, on a table of texts.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "uilib/grid/gridfind.h"

namespace {

using Table = std::vector<std::vector<std::wstring>>;

std::optional<VCellPosition> FindText(const Table& table, int cursorRow, const std::wstring& text, bool down = true,
                                  bool wholeWord = false, bool matchCase = false) {
    VFindRequest request{text, down, wholeWord, matchCase};
    const int cols = table.empty() ? 0 : int(table.front().size());
    return FindNextCell(int(table.size()), cols, cursorRow, request,
                        [&](int row, int col) { return table[size_t(row)][size_t(col)]; });
}

TEST(GridFind, MatchingRules) {
    EXPECT_TRUE(CellMatches(L"Кривая 5", {L"кривая", true, false, false}));
    EXPECT_FALSE(CellMatches(L"Кривая 5", {L"кривая", true, false, true}));
    EXPECT_TRUE(CellMatches(L"Кривая 5", {L"Кривая", true, false, true}));
    // Whole word means the whole cell.
    EXPECT_TRUE(CellMatches(L"12", {L"12", true, true, false}));
    EXPECT_FALSE(CellMatches(L"125", {L"12", true, true, false}));
    EXPECT_TRUE(CellMatches(L"125", {L"12", true, false, false}));
    EXPECT_TRUE(CellMatches(L"КРИВАЯ", {L"кривая", true, true, false}));
    // An empty text is in every cell, and equal only to an empty one.
    EXPECT_TRUE(CellMatches(L"x", {L"", true, false, false}));
    EXPECT_FALSE(CellMatches(L"x", {L"", true, true, false}));
    EXPECT_TRUE(CellMatches(L"", {L"", true, true, false}));
}

TEST(GridFind, RowsAfterTheCursorFirstWrappingBothWays) {
    const Table table = {
        {L"1", L"Кривая 5"},  // 0
        {L"2", L"прямая"},    // 1
        {L"3", L"кривая 7"},  // 2
        {L"4", L"мост"},      // 3
    };
    EXPECT_EQ(FindText(table, 0, L"кривая"), (VCellPosition{2, 1}));
    // Down from the last row wraps to the first; the cursor row comes last.
    EXPECT_EQ(FindText(table, 3, L"кривая"), (VCellPosition{0, 1}));
    EXPECT_EQ(FindText(table, 2, L"кривая 7"), (VCellPosition{2, 1}));
    // Up from the first row continues at the last.
    EXPECT_EQ(FindText(table, 0, L"кривая", false), (VCellPosition{2, 1}));
    EXPECT_EQ(FindText(table, 2, L"кривая", false), (VCellPosition{0, 1}));
    // Columns from the first: "3" is found in column 0 before column 1.
    EXPECT_EQ(FindText(table, 1, L"3"), (VCellPosition{2, 0}));
    // FindText next never stops twice in the row it stands on.
    EXPECT_EQ(FindText(table, 2, L"кривая"), (VCellPosition{0, 1}));
    EXPECT_EQ(FindText(table, 0, L"мост", true, true), (VCellPosition{3, 1}));
    EXPECT_EQ(FindText(table, 0, L"мос", true, true), std::nullopt);
    EXPECT_EQ(FindText(table, 1, L""), (VCellPosition{2, 0}));
    EXPECT_EQ(FindText({}, 0, L"x"), std::nullopt);
}

}  // namespace
