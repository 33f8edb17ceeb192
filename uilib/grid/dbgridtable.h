#pragma once
// The cell texts of a table editor grid, kept as wide texts row by row. Rows
// fetched by a query are collected apart and handed to the grid at once.
#include <wx/grid.h>

#include <string>
#include <vector>

class VDBGridTable : public wxGridTableBase {
public:
    int GetNumberRows() override { return int(rows_.size()); }
    int GetNumberCols() override { return int(captions_.size()); }
    wxString GetValue(int row, int col) override;
    void SetValue(int row, int col, const wxString& value) override;
    bool IsEmptyCell(int row, int col) override;

    bool InsertRows(size_t pos, size_t count) override;
    bool AppendRows(size_t count) override;
    bool DeleteRows(size_t pos, size_t count) override;
    bool InsertCols(size_t pos, size_t count) override;
    bool AppendCols(size_t count) override;
    bool DeleteCols(size_t pos, size_t count) override;

    wxString GetColLabelValue(int col) override;
    void SetColLabelValue(int col, const wxString& label) override;

    // The text of a cell; an empty one outside the table.
    const std::wstring& GetText(int row, int col) const;
    const std::vector<std::wstring>& GetRow(int row) const { return rows_.at(size_t(row)); }

    // Keeps a fetched row, one text per column, until AppendPendingRows.
    void AddPendingRow(std::vector<std::wstring>&& texts);
    // Appends the kept rows and tells the grid in one message; the number appended.
    size_t AppendPendingRows();

private:
    void Notify(int message, size_t first, size_t count);

    std::vector<std::wstring> captions_;
    std::vector<std::vector<std::wstring>> rows_;
    std::vector<std::vector<std::wstring>> pending_;
};
