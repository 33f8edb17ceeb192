#pragma once
// The scan of the find command of a table editor grid, without a window.
#include <functional>
#include <optional>
#include <string>

struct VFindRequest {
    std::wstring text;
    bool down = true;
    bool wholeWord = false;
    bool matchCase = false;
};

struct VCellPosition {
    int row = 0;
    int col = 0;
    bool operator==(const VCellPosition&) const = default;
};

// Whether a cell text matches: equal with the whole-word flag, containing
// the find text without it; both upper-cased unless the case must match.
bool CellMatches(const std::wstring& cell, const VFindRequest& request);

// The first matching cell, columns from the first, of the next row that has
// one: rows are visited from the row after the cursor row (before it going
// up), wrapping around at the ends, the cursor row last. Nothing when no cell
// matches or there are no rows.
std::optional<VCellPosition> FindNextCell(int rows, int cols, int cursorRow, const VFindRequest& request,
                                          const std::function<std::wstring(int row, int col)>& cell);
