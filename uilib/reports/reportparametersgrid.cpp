/*
 * Binds one report template to the grid and keeps the two in step. SetReport rebuilds the rows so
 * that row i is parameter i, and OnCellChanged uses the row number as the parameter index, so
 * nothing may reorder or insert rows in between. The template is shared with its other holders,
 * who therefore see an edit at once.
 */
#include "uilib/reports/reportparametersgrid.h"

#include "baselib/exceptions.h"
#include "replib/reportbuilder.h"

wxBEGIN_EVENT_TABLE(VReportParametersGrid, wxGrid)
    EVT_GRID_CELL_CHANGED(VReportParametersGrid::OnCellChanged)
wxEND_EVENT_TABLE()

VReportParametersGrid::VReportParametersGrid(wxWindow* parent, wxWindowID id)
    : wxGrid(parent, id, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS) {
    CreateGrid(0, 1, wxGridSelectCells);
    SetColMinimalWidth(0, 150);
    SetColSize(0, 150);
    SetColLabelSize(0);
    SetMargins(20, 20);
}

VReportParametersGrid::~VReportParametersGrid() = default;

void VReportParametersGrid::SetReport(std::shared_ptr<VXMLReportBuilder> report,
                                      std::shared_ptr<VIBDatabase> database) {
    // The editor may stand over a row that is deleted below.
    if (IsCellEditControlShown()) HideCellEditControl();
    // Checked before the fields and rows change, so the previous template stays shown and bound.
    if (!report) throw V_NULL_POINTER();
    report_ = std::move(report);
    database_ = std::move(database);
    if (GetNumberRows() > 0) DeleteRows(0, GetNumberRows());
    AppendRows(int(report_->GetParameterCount()));
    for (size_t i = 0; i < report_->GetParameterCount(); ++i) {
        const int row = int(i);
        SetRowLabelValue(row, wxString(report_->GetParameterDescription(i)));
        const std::vector<std::wstring> choices = report_->GetParameterChoices(i, database_);
        if (!choices.empty()) {
            wxArrayString items;
            for (const std::wstring& choice : choices) items.Add(wxString(choice));
            // The grid takes over the editor, so it is not deleted here.
            SetCellEditor(row, 0, new wxGridCellChoiceEditor(items, false));
        }
        // Setting a value from code sends no cell-changed event, so filling the grid writes
        // nothing back.
        SetCellValue(row, 0, wxString(report_->GetParameterValue(i)));
    }
    SetRowLabelSize(wxGRID_AUTOSIZE);
}

void VReportParametersGrid::OnCellChanged(wxGridEvent& event) {
    if (report_) report_->SetParameterValueAt(size_t(event.GetRow()), GetCellValue(event.GetRow(), 0).ToStdWstring());
}
