/*
 * Holds the grid's texts in memory as rows of strings beside a list of column captions, whose
 * length sets the width of new rows. Changes to rows or columns alter the stored data first and
 * then tell the attached view, so that its counts follow. Rows can also be queued out of the
 * view's sight and added in one batch with a single message.
 */
#include "uilib/grid/dbgridtable.h"

#include <algorithm>

namespace {
// GetText returns a reference, so a cell out of range needs a string that outlives the call.
const std::wstring Empty;
}  // namespace

wxString VDBGridTable::GetValue(int row, int col) { return wxString(GetText(row, col)); }

// The reference points into the stored row: changing the cell, or adding or removing rows or
// columns, may alter or invalidate it.
const std::wstring& VDBGridTable::GetText(int row, int col) const {
    if (row < 0 || col < 0 || size_t(row) >= rows_.size() || size_t(col) >= rows_[size_t(row)].size()) return Empty;
    return rows_[size_t(row)][size_t(col)];
}

void VDBGridTable::SetValue(int row, int col, const wxString& value) {
    if (row < 0 || col < 0 || size_t(row) >= rows_.size() || size_t(col) >= captions_.size()) return;
    rows_[size_t(row)][size_t(col)] = value.ToStdWstring();
}

bool VDBGridTable::IsEmptyCell(int row, int col) { return GetText(row, col).empty(); }

void VDBGridTable::Notify(int message, size_t first, size_t count) {
    if (!GetView()) return;
    // Append messages carry only a count; the others need the position too.
    if (message == wxGRIDTABLE_NOTIFY_ROWS_APPENDED || message == wxGRIDTABLE_NOTIFY_COLS_APPENDED) {
        wxGridTableMessage msg(this, message, int(count));
        GetView()->ProcessTableMessage(msg);
    } else {
        wxGridTableMessage msg(this, message, int(first), int(count));
        GetView()->ProcessTableMessage(msg);
    }
}

bool VDBGridTable::InsertRows(size_t pos, size_t count) {
    // A position past the end appends: 9 in a table of 5 rows becomes 5.
    pos = std::min(pos, rows_.size());
    rows_.insert(rows_.begin() + std::ptrdiff_t(pos), count, std::vector<std::wstring>(captions_.size()));
    Notify(wxGRIDTABLE_NOTIFY_ROWS_INSERTED, pos, count);
    return true;
}

bool VDBGridTable::AppendRows(size_t count) {
    rows_.resize(rows_.size() + count, std::vector<std::wstring>(captions_.size()));
    Notify(wxGRIDTABLE_NOTIFY_ROWS_APPENDED, 0, count);
    return true;
}

bool VDBGridTable::DeleteRows(size_t pos, size_t count) {
    if (pos >= rows_.size()) return false;
    // With 5 rows, position 3 and count 10, only 2 rows go; the check above keeps the subtraction
    // from wrapping.
    count = std::min(count, rows_.size() - pos);
    rows_.erase(rows_.begin() + std::ptrdiff_t(pos), rows_.begin() + std::ptrdiff_t(pos + count));
    Notify(wxGRIDTABLE_NOTIFY_ROWS_DELETED, pos, count);
    return true;
}

bool VDBGridTable::InsertCols(size_t pos, size_t count) {
    pos = std::min(pos, captions_.size());
    captions_.insert(captions_.begin() + std::ptrdiff_t(pos), count, std::wstring());
    // Each stored row changes at the same position as the captions, which keeps cells under their
    // columns.
    for (auto& row : rows_) row.insert(row.begin() + std::ptrdiff_t(pos), count, std::wstring());
    Notify(wxGRIDTABLE_NOTIFY_COLS_INSERTED, pos, count);
    return true;
}

bool VDBGridTable::AppendCols(size_t count) {
    captions_.resize(captions_.size() + count);
    for (auto& row : rows_) row.resize(captions_.size());
    Notify(wxGRIDTABLE_NOTIFY_COLS_APPENDED, 0, count);
    return true;
}

bool VDBGridTable::DeleteCols(size_t pos, size_t count) {
    if (pos >= captions_.size()) return false;
    count = std::min(count, captions_.size() - pos);
    const auto first = std::ptrdiff_t(pos), last = std::ptrdiff_t(pos + count);
    captions_.erase(captions_.begin() + first, captions_.begin() + last);
    for (auto& row : rows_) row.erase(row.begin() + first, row.begin() + last);
    Notify(wxGRIDTABLE_NOTIFY_COLS_DELETED, pos, count);
    return true;
}

wxString VDBGridTable::GetColLabelValue(int col) {
    return col >= 0 && size_t(col) < captions_.size() ? wxString(captions_[size_t(col)]) : wxString();
}

void VDBGridTable::SetColLabelValue(int col, const wxString& label) {
    if (col >= 0 && size_t(col) < captions_.size()) captions_[size_t(col)] = label.ToStdWstring();
}

void VDBGridTable::AddPendingRow(std::vector<std::wstring>&& texts) {
    // Short rows are padded with empty texts and long ones cut. Column changes do not reach queued
    // rows, so the columns must be settled before queuing.
    texts.resize(captions_.size());
    pending_.push_back(std::move(texts));
}

size_t VDBGridTable::AppendPendingRows() {
    const size_t count = pending_.size();
    if (count == 0) return 0;
    // The strings are moved, not copied; count was taken beforehand because the queue is cleared
    // before the view is told.
    rows_.insert(rows_.end(), std::make_move_iterator(pending_.begin()), std::make_move_iterator(pending_.end()));
    pending_.clear();
    Notify(wxGRIDTABLE_NOTIFY_ROWS_APPENDED, 0, count);
    return count;
}
