#pragma once
// A table of texts as a delimited text file: a header line with the column
// captions, then one line per row, the fields separated by the user's list
// separator, UTF-8 after a byte-order mark, CR LF line ends. A field that
// holds the separator, a quote, a line break or white space at either end is
// written between quotes, its quotes doubled, and read back as it was.
#include <string>
#include <vector>

class VExportImportTextFile {
public:
    // Format 1 delimited text, 2 the start of an HTML page with the title.
    VExportImportTextFile(const std::wstring& path, int format, const std::wstring& title);

    // Throws std::runtime_error "Заголовки столбцов должны быть уникальны
    // [<text>]" (with the source location) when a text repeats; of several,
    // the first in sorted order is named.
    void SetHeader(const std::vector<std::wstring>& headers);
    // One text per header, in header order; another number throws
    // std::runtime_error.
    void AddRow(const std::vector<std::wstring>& texts);

    // Creates or replaces the file. One that cannot be written throws
    // std::runtime_error "Не удалось записать файл (<path>)".
    void Write();
    // Reads a delimited file whose first line equals the headers (same texts,
    // same order, same case) and appends every further line with as many
    // fields as headers; other lines are skipped and counted. False, with
    // nothing stored, when the first line differs or the file is empty. A
    // file that cannot be opened throws std::runtime_error
    // "Не удалось открыть файл (<path>)".
    bool Read();

    int GetColumnCount() const { return int(headers_.size()); }
    int GetRowCount() const { return columns_.empty() ? 0 : int(columns_.front().size()); }
    // Throws std::out_of_range outside the table.
    const std::wstring& GetCell(int column, int row) const;
    // The lines the last Read skipped.
    int GetSkippedCount() const { return skipped_; }
    // The line of the file, from 1 for the header line, on which a row read
    // by Read begins; 0 for a row that AddRow added.
    int GetLineNumber(int row) const { return row >= 0 && size_t(row) < lines_.size() ? lines_[size_t(row)] : 0; }

private:
    std::wstring separator_;
    std::wstring path_;
    std::wstring title_;
    int format_;
    std::vector<std::wstring> headers_;
    std::vector<std::vector<std::wstring>> columns_;
    int skipped_ = 0;
    std::vector<int> lines_;
};
