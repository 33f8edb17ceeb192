/*
 * Lists ride files and, on OK, opens a second modal dialog with a read-only table of the export
 * settings read from them. The answer of the inner dialog decides how the outer one ends: wxID_YES
 * becomes wxID_OK and any other answer wxID_CANCEL. The inner dialog keeps just a pointer to the
 * outer one's m_files; this holds because it is a local of OnOK and is gone before the outer
 * dialog.
 */
#include "uilib/rides/sdmiexportdialog.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/grid.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <algorithm>
#include <exception>

#include "baselib/exceptions.h"
#include "uilib/rides/exportsettings.h"
#include "uilib/dialogs/messages.h"

namespace {

const wxColour kBadCarId(255, 0, 0);
// Ties the build to these id values: a wxWidgets with other numbers stops the compilation here
// instead of quietly changing the buttons' ids.
static_assert(wxID_OK == 5100 && wxID_CANCEL == 5101 && wxID_YES == 5103 && wxID_SELECTALL == 5037,
              "the export dialogs' button ids");

}  // namespace

// The cancel button has no entry because wxDialog itself ends a modal dialog with wxID_CANCEL.
wxBEGIN_EVENT_TABLE(VSDMI_ExportDialog::VSettingsConfirmationDialog, VBaseDialog)
    EVT_BUTTON(wxID_YES, VSDMI_ExportDialog::VSettingsConfirmationDialog::OnConfirm)
wxEND_EVENT_TABLE()

VSDMI_ExportDialog::VSettingsConfirmationDialog::VSettingsConfirmationDialog(wxWindow* parent,
                                                                            const std::vector<std::wstring>& files)
    : VBaseDialog(parent, wxID_ANY, L"Подтвердите настройки экспорта", wxDEFAULT_DIALOG_STYLE), m_files(&files) {
    SetSize(wxSize(100, 100));
    auto* confirm = new wxButton(this, wxID_YES, L"Подтвердить");
    auto* cancel = new wxButton(this, wxID_CANCEL, L"Отмена");
    // May throw when the detection options are not loaded; the exception leaves the constructor
    // and is shown by OnOK's ShowFailureOf.
    const VExportOptionValues options = ReadExportOptionValues();

    m_grid = new wxGrid(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS);
    // The grid gets its full size here, one row per file and one column per label. The filling
    // loops below add no rows or columns, so the rows read must not exceed these counts.
    m_grid->CreateGrid(static_cast<int>(m_files->size()), static_cast<int>(kExportSettingsLabels.size()),
                       wxGrid::wxGridSelectRows);
    m_grid->EnableEditing(false);
    m_grid->EnableDragCell(false);
    m_grid->EnableDragColMove(false);
    m_grid->EnableDragColSize(false);
    m_grid->EnableDragRowSize(false);
    m_grid->EnableDragGridSize(false);
    // With both pens at zero width the current cell gets no frame, and the selected row is the one
    // highlight left.
    m_grid->SetCellHighlightPenWidth(0);
    m_grid->SetCellHighlightROPenWidth(0);
    m_grid->SetSelectionBackground(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
    m_grid->SetSelectionForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
    m_grid->SetGridLineColour(wxSystemSettings::GetColour(wxSYS_COLOUR_3DSHADOW));
    m_grid->SetLabelBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    for (size_t column = 0; column < kExportSettingsLabels.size(); ++column)
        m_grid->SetColLabelValue(static_cast<int>(column), kExportSettingsLabels[column]);

    const std::vector<VExportSettingsRow> rows = ReadExportSettingsRows(*m_files, options);
    for (size_t row = 0; row < rows.size(); ++row) {
        for (size_t column = 0; column < rows[row].cells.size(); ++column)
            m_grid->SetCellValue(static_cast<int>(row), static_cast<int>(column), rows[row].cells[column]);
        if (rows[row].badCarId) m_grid->SetCellBackgroundColour(static_cast<int>(row), kExportCarIdColumn, kBadCarId);
    }
    // Must follow the filling, as it fits the cells to their contents, and come before the spacer
    // below, which uses the resulting width.
    m_grid->AutoSize();
    m_grid->HideRowLabels();

    m_buttonSizer = new wxBoxSizer(wxHORIZONTAL);
    // Indents the buttons by a third of the grid less the border: a grid 600 pixels wide gives 200
    // minus the border. For a grid narrower than three borders the difference is negative, and max
    // turns it into 0.
    m_buttonSizer->AddSpacer(std::max(0, m_grid->GetSize().GetWidth() / 3 - kImportDialogBorder));
    m_buttonSizer->Add(confirm, 1, wxEXPAND | wxTOP, kImportDialogBorder);
    m_buttonSizer->AddSpacer(kImportDialogBorder);
    m_buttonSizer->Add(cancel, 1, wxEXPAND | wxTOP, kImportDialogBorder);
    m_mainSizer = new wxBoxSizer(wxVERTICAL);
    // Proportion 1 gives the grid the spare height; the button row, with 0, keeps its own.
    m_mainSizer->Add(m_grid, 1, wxALL | wxEXPAND, kImportDialogBorder);
    m_mainSizer->Add(m_buttonSizer, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, kImportDialogBorder);
    FinishLayout(m_mainSizer);
}

VSDMI_ExportDialog::VSettingsConfirmationDialog::~VSettingsConfirmationDialog() = default;

void VSDMI_ExportDialog::VSettingsConfirmationDialog::OnConfirm(wxCommandEvent&) { Finish(wxID_YES); }

wxBEGIN_EVENT_TABLE(VSDMI_ExportDialog, VBaseDialog)
    EVT_BUTTON(wxID_OK, VSDMI_ExportDialog::OnOK)
    EVT_BUTTON(wxID_SELECTALL, VSDMI_ExportDialog::OnCheckAll)
wxEND_EVENT_TABLE()

VSDMI_ExportDialog::VSDMI_ExportDialog(wxWindow* parent, const std::vector<std::wstring>& files)
    : VBaseDialog(parent, wxID_ANY, L"Экспорт"), m_files(files) {
    m_fileList = new wxCheckListBox(this, wxID_ANY, wxDefaultPosition, wxSize(400, 200));
    // Items are appended in the order of m_files, so item n stands for file n.
    for (const std::wstring& file : m_files) m_fileList->Append(file);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_SELECTALL, L"Выбрать все"), 0, wxALL, kImportDialogBorder);
    buttons->Add(new wxButton(this, wxID_OK, L"OK"), 0, wxALL, kImportDialogBorder);
    buttons->Add(new wxButton(this, wxID_CANCEL, L"Отмена"), 0, wxALL, kImportDialogBorder);
    auto* box = new wxBoxSizer(wxVERTICAL);
    box->Add(m_fileList, 1, wxALL | wxEXPAND, kImportDialogBorder);
    box->Add(buttons, 0, wxALIGN_RIGHT);
    FinishLayout(box);
}

VSDMI_ExportDialog::~VSDMI_ExportDialog() = default;

void VSDMI_ExportDialog::OnOK(wxCommandEvent&) {
    int answer = wxID_CANCEL;
    const bool shown = ShowFailureOf(
        [&] {
            // Built inside the lambda so that an exception from its constructor is caught as well,
            // not just one from ShowModal.
            VSettingsConfirmationDialog confirmation(this, m_files);
            answer = confirmation.ShowModal();
        },
        this);
    if (!shown) return;
    Finish(answer == wxID_YES ? wxID_OK : wxID_CANCEL);
}

void VSDMI_ExportDialog::OnCheckAll(wxCommandEvent&) {
    for (unsigned int item = 0; item < m_fileList->GetCount(); ++item) m_fileList->Check(item);
}
