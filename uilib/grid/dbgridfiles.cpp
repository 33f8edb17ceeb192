// The grid's delimited-text export and import.
#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include <boost/format.hpp>

#include "baselib/log.h"
#include "uilib/grid/dbgrid.h"
#include "uilib/grid/dberror.h"
#include "uilib/grid/dbgridtable.h"
#include "uilib/grid/exportimporttextfile.h"
#include "uilib/dialogs/messages.h"

namespace {

const wchar_t* const Wildcard = L"Файлы csv|*.csv";

std::vector<std::wstring> Captions(wxGrid& grid) {
    std::vector<std::wstring> captions;
    for (int col = 0; col < grid.GetNumberCols(); ++col) captions.push_back(grid.GetColLabelValue(col).ToStdWstring());
    return captions;
}

}  // namespace

void VDBGrid::OnSaveAs(wxCommandEvent&) {
    // The question about replacing a file is asked by this dialog only; SaveToFile called directly
    // does not ask.
    wxFileDialog dialog(this, L"Сохранить как...", wxString(), wxString(), Wildcard, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK) return;
    SaveToFile(dialog.GetPath().ToStdWstring());
}

void VDBGrid::OnLoad(wxCommandEvent&) {
    wxFileDialog dialog(this, L"Загрузить...", wxString(), wxString(), Wildcard, wxFD_OPEN);
    if (dialog.ShowModal() != wxID_OK) return;
    LoadFromFile(dialog.GetPath().ToStdWstring());
}

void VDBGrid::SaveToFile(const std::wstring& path) {
    try {
        // LoadFromFile opens its file with the same arguments; change both together, so that an
        // exported file can be read back.
        VExportImportTextFile file(path, 1, L"");
        file.SetHeader(Captions(*this));
        for (int row = 0; row < GetNumberRows(); ++row) file.AddRow(Table().GetRow(row));
        file.Write();
    } catch (const std::exception& e) {
        ShowStdException(e, nullptr);
    }
}

void VDBGrid::LoadFromFile(const std::wstring& path) {
    wxGridUpdateLocker batch(this);
    VExportImportTextFile file(path, 1, L"");
    try {
        file.SetHeader(Captions(*this));
        // A false result ends the import without a message, the grid untouched.
        if (!file.Read()) return;
    } catch (const std::exception& e) {
        ShowStdException(e, nullptr);
        return;
    }
    // One INSERT prepared for all rows of the file.
    VKeepRowStatement keep(*this);
    for (int row = 0; row < file.GetRowCount(); ++row) {
        // File row n goes into grid row n, and a grid row is added only where none exists. With 3
        // grid rows and 5 file rows, rows 0 to 2 take the file's texts on screen and rows 3 and 4
        // are inserted.
        if (GetNumberRows() < row + 1) ChangeRows([&] { InsertRows(row); });
        for (int col = 0; col < file.GetColumnCount(); ++col) SetCellValue(row, col, file.GetCell(col, row));
        // Row and mode are set by hand, because InsertCurrentRow stores the current row and does
        // so in insert mode.
        currentRow_ = insertRow_ = row;
        mode_ = MODE_INSERT;
        HideCellEditControl();
        try {
            // Throws instead of showing its error, unlike SaveInsert, so that the one message
            // below can name the file's line.
            InsertCurrentRow();
        } catch (...) {
            // The reason is taken before Reload runs the SELECT on the same connection.
            const std::wstring reason = DatabaseErrorText(database_, transaction_.get(), std::current_exception());
            // The zero-based row is also the count of rows inserted before it: a failure at row 4
            // means that rows 0 to 3 went in. The line number comes from the file object, since
            // skipped lines make it differ from the row index.
            const std::wstring text =
                (boost::wformat(L"Загрузка остановлена на строке %1% файла: %2%\nСохранено строк: %3%.") %
                 file.GetLineNumber(row) % reason % row)
                    .str();
            GetLog().Write(VLogRecord(text + L" " + path, 1));
            // The rows on screen are the file's texts up to here: the stored
            // ones take their place again.
            mode_ = MODE_BROWSE;
            Reload();
            wxMessageBox(text, L"Загрузить...", wxOK | wxICON_ERROR, this);
            // Leaves only the loop, so the notice about skipped lines still follows a stopped
            // import.
            break;
        }
    }
    if (file.GetSkippedCount() > 0) {
        const std::wstring text =
            (boost::wformat(L"Пропущено строк файла: %1% (число полей не совпадает с числом столбцов).") %
             file.GetSkippedCount())
                .str();
        GetLog().Write(VLogRecord(text + L" " + path, 2));
        wxMessageBox(text, L"Загрузить...", wxOK | wxICON_WARNING, this);
    }
}
