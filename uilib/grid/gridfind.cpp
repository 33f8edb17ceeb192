/*
 * Compares cell texts with a find request and walks the rows through a callback that supplies each
 * text.
 */
#include "uilib/grid/gridfind.h"

#include <wx/string.h>

bool CellMatches(const std::wstring& cell, const VFindRequest& request) {
    wxString text(cell), wanted(request.text);
    if (!request.matchCase) {
        text.MakeUpper();
        wanted.MakeUpper();
    }
    // An empty find text is contained in every cell but equals only an empty one.
    return request.wholeWord ? text == wanted : text.find(wanted) != wxString::npos;
}

std::optional<VCellPosition> FindNextCell(int rows, int cols, int cursorRow, const VFindRequest& request,
                                          const std::function<std::wstring(int row, int col)>& cell) {
    if (rows <= 0) return std::nullopt;
    const int step = request.down ? 1 : -1;
    int row = cursorRow;
    for (int visited = 0; visited < rows; ++visited) {
        // Adding rows keeps the index from going negative: going up from row 0 of 5 gives -1, then
        // 4.
        row = ((row + step) % rows + rows) % rows;
        for (int col = 0; col < cols; ++col)
            if (CellMatches(cell(row, col), request)) return VCellPosition{row, col};
    }
    return std::nullopt;
}
