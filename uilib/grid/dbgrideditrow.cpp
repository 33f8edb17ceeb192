/*
 * Copies the grid's current row into a one-column editor grid, where editor row i stands for grid
 * column i, and stores it back when the user moves on or closes. FillRows loads the texts and, for
 * a change, has the grid make its working UPDATE; typing sets changed_. Both arrows and «Закрыть»
 * go through WriteBackAndSave, which writes the texts into the grid row and calls SaveUpdate or
 * SaveInsert. If the store fails, the dialog stays open on the same row. The grid's current row
 * and mode are shared state: they decide which row is shown and whether it takes typing.
 */
#include "uilib/grid/dbgrideditrow.h"

#include <wx/button.h>
#include <wx/generic/gridctrl.h>
#include <wx/generic/grideditors.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include "dblib/dblib.h"
#include "uilib/grid/celltext.h"
#include "uilib/grid/gridstatements.h"
#include "uilib/dialogs/ids.h"

namespace {

const int EditorColumnWidth = 400;
const int EditorMargin = 20;

}  // namespace

wxBEGIN_EVENT_TABLE(VDBGrid::VDBGridEditRow, VBaseDialog)
    EVT_BUTTON(ID_ROW_EDITOR_PREVIOUS, VDBGrid::VDBGridEditRow::OnPrevious)
    EVT_BUTTON(ID_ROW_EDITOR_NEXT, VDBGrid::VDBGridEditRow::OnNext)
    EVT_BUTTON(wxID_OK, VDBGrid::VDBGridEditRow::OnClose)
    EVT_GRID_SELECT_CELL(VDBGrid::VDBGridEditRow::OnSelectCell)
    EVT_GRID_CELL_CHANGED(VDBGrid::VDBGridEditRow::OnCellChanged)
wxEND_EVENT_TABLE()

VDBGrid::VDBGridEditRow::VDBGridEditRow(VDBGrid* grid, const wxString& title, int adding)
    : VBaseDialog(grid, wxID_ANY, title), grid_(grid), adding_(adding) {
    editor_ = new wxGrid(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS);
    editor_->CreateGrid(grid_->GetNumberCols(), 1);
    // The editor grid hands every key to the dialog first.
    editor_->Bind(wxEVT_KEY_DOWN, &VDBGridEditRow::OnKeyDown, this);
    FillRows();
    editor_->SetColLabelSize(0);
    editor_->SetMargins(EditorMargin, EditorMargin);
    // The automatic width is measured from the labels present now, so FillRows must have set the
    // captions before.
    editor_->SetRowLabelSize(wxGRID_AUTOSIZE);
    editor_->SetColSize(0, EditorColumnWidth);

    mainSizer_ = new wxBoxSizer(wxVERTICAL);
    buttonSizer_ = new wxBoxSizer(wxHORIZONTAL);
    const int border = wxSizerFlags::GetDefaultBorder();
    // The boxes of a refused store name "Закрыть" and "Отмена" as shown here.
    for (wxButton* button : {MakeButton(ID_ROW_EDITOR_PREVIOUS, L"<<<"), MakeButton(ID_ROW_EDITOR_NEXT, L">>>"),
                             MakeButton(wxID_OK, L"Закрыть"), MakeButton(wxID_CANCEL, L"Отмена")})
        buttonSizer_->Add(button, 0, wxALL, border);
    mainSizer_->Add(editor_, 1, wxEXPAND | wxALL, border);
    mainSizer_->Add(buttonSizer_, 0, wxALIGN_RIGHT);
    FinishLayout(mainSizer_);
}

void VDBGrid::VDBGridEditRow::FillRows() {
    const wxString datePattern(GetCellDatePattern());
    const int row = grid_->GetCurrentRow();
    for (int i = 0; i < editor_->GetNumberRows(); ++i) {
        const std::int16_t type = grid_->GetColumnType(i);
        if (type == VSQL_TIMESTAMP) {
            editor_->SetCellEditor(i, 0, new wxGridCellDateEditor());
            editor_->SetCellRenderer(i, 0, new wxGridCellDateTimeRenderer());
        } else if (type == VSQL_TYPE_DATE) {
            // The cells' own date form, so that the editor reads their texts.
            editor_->SetCellEditor(i, 0, new wxGridCellDateEditor(datePattern));
            editor_->SetCellRenderer(i, 0, new wxGridCellDateRenderer(datePattern));
        }
        editor_->SetRowLabelValue(i, grid_->GetColLabelValue(i));
        // SetCellValue raises no cell-changed event, so filling the editor does not set changed_.
        editor_->SetCellValue(i, 0, grid_->GetCellText(row, i));
    }
    // Nothing is typed on the row just shown. An added row, once stored,
    // keeps the mark: «Закрыть» then leaves it where it was added.
    if (!adding_) {
        // Must run while the grid row still holds the texts as read: they become the OLD values
        // that find the record, and WriteBackAndSave later overwrites them in the grid.
        grid_->MakeWorkingUpdate();
        changed_ = false;
    }
    UpdateEditing();
}

void VDBGrid::VDBGridEditRow::CommitTyping() {
    // Accepting the open cell raises the cell-changed event, which sets the mark.
    if (editor_->IsCellEditControlEnabled()) editor_->DisableCellEditControl();
}

bool VDBGrid::VDBGridEditRow::StoresShownRow() const {
    // When adding, with the new record at row 5, moving up to row 4 gives false and the cells turn
    // grey and read-only.
    return !adding_ || (grid_->GetMode() == MODE_INSERT && grid_->GetCurrentRow() == grid_->insertRow_);
}

void VDBGrid::VDBGridEditRow::UpdateEditing() {
    const bool editable = StoresShownRow();
    // A new wxGrid is editable, so the first call for a row to be stored ends here and keeps the
    // default colours.
    if (editor_->IsEditable() == editable) return;
    editor_->EnableEditing(editable);
    editor_->SetDefaultCellTextColour(
        wxSystemSettings::GetColour(editable ? wxSYS_COLOUR_WINDOWTEXT : wxSYS_COLOUR_GRAYTEXT));
    editor_->Refresh();
}

void VDBGrid::VDBGridEditRow::UpdateChoices(int row) {
    const auto& queries = grid_->GetLookupQueries();
    const auto found = queries.find(unsigned(row));
    // A row of -1 turns into a very large key in the search above; the test for row < 0 rejects it
    // whatever was found.
    if (row < 0 || found == queries.end()) return;
    std::vector<std::wstring> fields;
    // The texts come from the editor, not from the grid row, so the list follows values typed but
    // not yet stored.
    for (int i = 0; i < editor_->GetNumberRows(); ++i) fields.push_back(editor_->GetCellValue(i, 0).ToStdWstring());
    wxArrayString choices;
    for (const auto& value : grid_->LoadChoices(FillLookupQuery(found->second, fields))) choices.Add(value);
    // With false the user can only pick from the list, not type another value.
    editor_->SetCellEditor(row, 0, new wxGridCellChoiceEditor(choices, false));
}

bool VDBGrid::VDBGridEditRow::WriteBackAndSave() {
    CommitTyping();
    // True here means that nothing stands in the way: the caller may move or close.
    if (!changed_ || !StoresShownRow()) return true;
    const int row = grid_->GetCurrentRow();
    for (int i = 0; i < editor_->GetNumberRows(); ++i) {
        std::wstring text = editor_->GetCellValue(i, 0).ToStdWstring();
        if (grid_->GetColumnType(i) == VSQL_TYPE_DATE) text = EditorDateToCellText(text);
        // The grid row takes the texts before the store, because the save methods read them from
        // there.
        grid_->SetCellValue(row, i, text);
    }
    if (!adding_) return grid_->SaveUpdate();
    if (!grid_->SaveInsert()) return false;
    // The new record is stored: nothing typed from now on would be.
    UpdateEditing();
    return true;
}

void VDBGrid::VDBGridEditRow::Move(bool down) {
    // The store comes before the cursor moves, since it works on the grid's current row; FillRows
    // comes after, since it reads the new one. At the first or last row the cursor does not move
    // and the editor keeps its texts.
    if (!WriteBackAndSave()) return;
    const bool moved = down ? grid_->MoveCursorDown(false) : grid_->MoveCursorUp(false);
    if (moved) FillRows();
}

void VDBGrid::VDBGridEditRow::OnPrevious(wxCommandEvent&) { Move(false); }

void VDBGrid::VDBGridEditRow::OnNext(wxCommandEvent&) { Move(true); }

void VDBGrid::VDBGridEditRow::OnClose(wxCommandEvent&) {
    CommitTyping();
    if (!changed_) {
        Finish(wxID_CANCEL);
        return;
    }
    // After an added row was stored, changed_ is still set; WriteBackAndSave then returns true
    // without a second INSERT and the dialog ends with wxID_OK.
    if (WriteBackAndSave()) Finish(wxID_OK);
}

void VDBGrid::VDBGridEditRow::OnKeyDown(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    const int row = editor_->GetGridCursorRow();
    const int rows = editor_->GetNumberRows();
    if (key == WXK_TAB) {
        const bool back = event.ShiftDown();
        if (back ? row > 0 : row + 1 < rows) {
            editor_->SetGridCursor(row + (back ? -1 : 1), 0);
            return;
        }
        editor_->Navigate(back ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward);
        editor_->SetGridCursor(0, 0);
        event.Skip();
        return;
    }
    if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
        // Accepts the open cell. The event is not skipped, as wxGrid would otherwise move the
        // cursor down on Enter.
        editor_->DisableCellEditControl();
        return;
    }
    event.Skip();
}

void VDBGrid::VDBGridEditRow::OnSelectCell(wxGridEvent& event) {
    // Runs the lookup query anew at each selection, since other lines may have changed since the
    // last one.
    UpdateChoices(event.GetRow());
    event.Skip();
}

void VDBGrid::VDBGridEditRow::OnCellChanged(wxGridEvent& event) {
    // Typing the former text back in does not clear the mark; the row is still stored.
    changed_ = true;
    event.Skip();
}
