// Column widths and row heights fitted to the texts, as the toolkit's own
// automatic sizing fits them, without measuring every cell:
// - texts that differ only in their digits have one width when the digits
//   do (numbers, dates, numbered names), so a column's texts are grouped by
//   their form with every digit as "0" and each form is measured once (twice
//   when it has several texts, and every text when those two differ);
// - a form's width cannot exceed the widths of its characters one by one,
//   with a pixel each for kerning and rounding, so only the forms that may be
//   the widest of their column are measured;
// - a line's height is the font's, so only texts of several lines count.
#include <wx/dcclient.h>

#include <algorithm>
#include <map>
#include <unordered_map>

#include "baselib/text.h"
#include "uilib/grid/dbgrid.h"
#include "uilib/grid/dbgridtable.h"

namespace {

// What the toolkit adds around a measured text.
const int ColumnPadding = 10;
const int RowPadding = 6;

// Measures with one font, each character once.
class TextMeasure {
public:
    explicit TextMeasure(wxDC& dc) : dc_(dc) {
        emptyLine_ = dc_.GetMultiLineTextExtent(wxString()).GetHeight();
        line_ = dc_.GetTextExtent(L"0").GetHeight();
        for (wchar_t digit = L'0'; digit <= L'9'; ++digit) widestDigit_ = std::max(widestDigit_, CharWidth(digit));
    }

    int Width(const std::wstring& text) { return dc_.GetMultiLineTextExtent(text).GetWidth(); }

    // A width that no text of the form can exceed: the widest line's
    // characters one by one (a digit as the widest digit), a pixel more for
    // each, and two more.
    int WidthBound(const std::wstring& form) {
        int widest = 0, line = 0;
        for (wchar_t c : form) {
            if (c == L'\n') {
                widest = std::max(widest, line);
                line = 0;
                continue;
            }
            line += (IsDigit(c) ? widestDigit_ : CharWidth(c)) + 1;
        }
        return std::max(widest, line) + 2;
    }

    // The height of the lines: an empty line before the first text line has
    // the empty-line height, every other line the font's line height.
    int Height(const std::wstring& text) const {
        if (text.find(L'\n') == std::wstring::npos) return text.empty() ? emptyLine_ : line_;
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
    int widestDigit_ = 0;
    std::unordered_map<wchar_t, int> widths_;
};

// The texts of one form.
struct Form {
    std::vector<const std::wstring*> texts;
};

// The widest text of a column, with the label's width as the least.
int WidestText(TextMeasure& measure, const std::vector<const std::wstring*>& texts, int least) {
    std::unordered_map<std::wstring, Form> forms;
    std::wstring key;
    for (const std::wstring* text : texts) {
        if (text->empty()) continue;
        key = *text;
        for (wchar_t& c : key)
            if (IsDigit(c)) c = L'0';
        forms[key].texts.push_back(text);
    }
    std::vector<std::pair<int, Form*>> order;
    order.reserve(forms.size());
    for (auto& [form, entry] : forms) order.emplace_back(measure.WidthBound(form), &entry);
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });

    int widest = least;
    for (const auto& [bound, form] : order) {
        if (bound <= widest) break;
        const int first = measure.Width(*form->texts.front());
        int width = first;
        if (form->texts.size() > 1) {
            width = std::max(width, measure.Width(*form->texts.back()));
            // Digits of different widths: every text counts.
            if (width != first)
                for (const std::wstring* text : form->texts) width = std::max(width, measure.Width(*text));
        }
        widest = std::max(widest, width);
    }
    return widest;
}

}  // namespace

void VDBGrid::FitToContents() {
    const int rows = GetNumberRows(), cols = GetNumberCols();
    wxClientDC dc(GetGridWindow());
    dc.SetFont(GetLabelFont());
    std::vector<int> labelWidths(size_t(cols), 0);
    for (int col = 0; col < cols; ++col)
        labelWidths[size_t(col)] = dc.GetMultiLineTextExtent(GetColLabelValue(col)).GetWidth();
    const int labelHeight = rows > 0 ? dc.GetMultiLineTextExtent(GetRowLabelValue(0)).GetHeight() : 0;

    dc.SetFont(GetDefaultCellFont());
    TextMeasure measure(dc);
    std::vector<int> heights(size_t(rows), labelHeight);
    std::vector<const std::wstring*> texts(static_cast<size_t>(rows));
    for (int col = 0; col < cols; ++col) {
        for (int row = 0; row < rows; ++row) {
            const std::wstring& text = GetCellText(row, col);
            texts[size_t(row)] = &text;
            heights[size_t(row)] = std::max(heights[size_t(row)], measure.Height(text));
        }
        int width = WidestText(measure, texts, labelWidths[size_t(col)]);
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
