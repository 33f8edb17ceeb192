// Column widths and row heights fitted to the texts, as the toolkit's own
// automatic sizing fits them, without measuring every cell: a text's width
// is bounded by the widths of its characters, so only the texts that may be
// the widest of their column are measured, and a line's height is the
// font's.
#include <wx/dcclient.h>

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "uilib/dbgrid.h"
#include "uilib/dbgridtable.h"

namespace {

// What the toolkit adds around a measured text.
const int ColumnPadding = 10;
const int RowPadding = 6;

struct TextHash {
    size_t operator()(const std::wstring* text) const { return std::hash<std::wstring>()(*text); }
};
struct TextEqual {
    bool operator()(const std::wstring* a, const std::wstring* b) const { return *a == *b; }
};

// Measures with one font, each character once.
class TextMeasure {
public:
    explicit TextMeasure(wxDC& dc) : dc_(dc) {
        emptyLine_ = dc_.GetMultiLineTextExtent(wxString()).GetHeight();
        line_ = dc_.GetTextExtent(L"0").GetHeight();
    }

    int Width(const std::wstring& text) { return dc_.GetMultiLineTextExtent(text).GetWidth(); }

    // A width the text cannot exceed: its widest line's characters one by
    // one, with a pixel per character and two more for rounding and kerning.
    int WidthBound(const std::wstring& text) {
        int widest = 0, line = 0;
        for (wchar_t c : text) {
            if (c == L'\n') {
                widest = std::max(widest, line);
                line = 0;
                continue;
            }
            line += CharWidth(c) + 1;
        }
        return std::max(widest, line) + 2;
    }

    // The height of the lines: an empty line before the first text line has
    // the empty-line height, every other line the font's line height.
    int Height(const std::wstring& text) {
        int height = 0;
        bool seenText = false;
        size_t start = 0;
        for (;;) {
            const size_t end = text.find(L'\n', start);
            const bool empty = (end == std::wstring::npos ? text.size() : end) == start;
            if (!empty) seenText = true;
            height += empty && !seenText ? emptyLine_ : line_;
            if (end == std::wstring::npos) return height;
            start = end + 1;
        }
    }

private:
    int CharWidth(wchar_t c) {
        const auto found = widths_.find(c);
        if (found != widths_.end()) return found->second;
        return widths_[c] = dc_.GetTextExtent(wxString(c)).GetWidth();
    }

    wxDC& dc_;
    int emptyLine_ = 0;
    int line_ = 0;
    std::unordered_map<wchar_t, int> widths_;
};

}  // namespace

void VDBGrid::FitToContents() {
    const int rows = GetNumberRows(), cols = GetNumberCols();
    wxClientDC dc(GetGridWindow());
    dc.SetFont(GetLabelFont());
    std::vector<int> labelWidths(size_t(cols), 0);
    for (int col = 0; col < cols; ++col) labelWidths[size_t(col)] = dc.GetMultiLineTextExtent(GetColLabelValue(col)).GetWidth();
    const int labelHeight = rows > 0 ? dc.GetMultiLineTextExtent(GetRowLabelValue(0)).GetHeight() : 0;

    dc.SetFont(GetDefaultCellFont());
    TextMeasure measure(dc);
    std::vector<int> heights(size_t(rows), labelHeight);
    for (int col = 0; col < cols; ++col) {
        std::unordered_set<const std::wstring*, TextHash, TextEqual> distinct;
        for (int row = 0; row < rows; ++row) {
            const std::wstring& text = GetCellText(row, col);
            heights[size_t(row)] = std::max(heights[size_t(row)], measure.Height(text));
            distinct.insert(&text);
        }
        std::vector<std::pair<int, const std::wstring*>> candidates;
        candidates.reserve(distinct.size());
        for (const std::wstring* text : distinct)
            if (!text->empty()) candidates.emplace_back(measure.WidthBound(*text), text);
        std::sort(candidates.begin(), candidates.end(),
                  [](const auto& a, const auto& b) { return a.first > b.first; });
        int width = labelWidths[size_t(col)];
        for (const auto& [bound, text] : candidates) {
            if (bound <= width) break;
            width = std::max(width, measure.Width(*text));
        }
        width = width > 0 ? width + ColumnPadding : GetDefaultColSize();
        SetColSize(col, std::max(width, GetColMinimalWidth(col)));
    }
    if (rows == 0) return;

    // Rows of single lines all get one height: it becomes the default, and
    // only the other rows are set one by one.
    std::map<int, int> counts;
    for (int row = 0; row < rows; ++row) {
        int& height = heights[size_t(row)];
        height = height > 0 ? height + RowPadding : GetDefaultRowSize();
        ++counts[height];
    }
    const int common =
        std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; })
            ->first;
    SetDefaultRowSize(common, true);
    for (int row = 0; row < rows; ++row) {
        const int height = std::max(heights[size_t(row)], GetRowMinimalHeight(row));
        if (height != GetRowSize(row)) SetRowSize(row, height);
    }
}
