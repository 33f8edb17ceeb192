/*
 * Shows a map as grid rows and, on OK, writes the cells back by row label. The map is held by
 * reference and only OnOK changes it.
 */
#include "uilib/grid/keyvaluegriddialog.h"

#include <wx/grid.h>

wxBEGIN_EVENT_TABLE(VKeyValueGridDialog, VBaseDialog)
    EVT_BUTTON(wxID_OK, VKeyValueGridDialog::OnOK)
wxEND_EVENT_TABLE()

VKeyValueGridDialog::VKeyValueGridDialog(wxWindow* parent, std::map<std::wstring, std::wstring>& values)
    : VBaseDialog(parent, wxID_ANY, L"Параметры"), values_(values) {
    grid_ = new wxGrid(this, wxID_ANY);
    grid_->CreateGrid(int(values_.size()), 1);
    grid_->SetColLabelValue(0, L"Значение");
    int row = 0;
    // The map yields its keys in sorted order, which becomes the row order.
    for (const auto& [key, value] : values_) {
        grid_->SetRowLabelValue(row, key);
        grid_->SetCellValue(row, 0, value);
        ++row;
    }
    grid_->AutoSize();
    FinishWithOkCancel(grid_);
}

VKeyValueGridDialog::~VKeyValueGridDialog() = default;

void VKeyValueGridDialog::OnOK(wxCommandEvent&) {
    // A cell still being edited counts with its edited text.
    grid_->SaveEditControlValue();
    // The label is the key, so it must stay as the constructor set it; another label would add an
    // entry.
    for (int row = 0; row < grid_->GetNumberRows(); ++row)
        values_[grid_->GetRowLabelValue(row).ToStdWstring()] = grid_->GetCellValue(row, 0).ToStdWstring();
    Finish(wxID_OK);
}
