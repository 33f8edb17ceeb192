#pragma once
// The row editor: the grid's current row turned on its side, one line per
// column with the column's caption, a date editor for date columns and a
// choice list for columns with a lookup query. Its buttons write the texts
// back into the grid row and store it; the arrows then move to the previous
// or next row.
#include <wx/grid.h>

#include "uilib/dialogs/basedialog.h"
#include "uilib/grid/dbgrid.h"

class wxBoxSizer;
class wxButton;

class VDBGrid::VDBGridEditRow : public VBaseDialog {
public:
    // adding: 1 for a new record (stored by SaveInsert), 0 for a change
    // (stored by SaveUpdate). Ends with wxID_OK only from "Закрыть" after a
    // successful store.
    VDBGridEditRow(VDBGrid* grid, const wxString& title, int adding);

    wxGrid* GetEditorGrid() const { return editor_; }
    bool IsChanged() const { return changed_; }

    // Shows the grid's current row; when changing, makes the working UPDATE
    // statement from it.
    void FillRows();
    // The choice list of an editor row with a lookup query, filled from the
    // other rows' texts.
    void UpdateChoices(int row);

private:
    // Ends the typing in an open cell, so that its text counts as entered
    // before the change mark is looked at.
    void CommitTyping();
    // Whether the row shown is one the dialog stores: any row when changing;
    // when adding, only the new row, and only until it is stored.
    bool StoresShownRow() const;
    // The cells take typing only on a row the dialog stores.
    void UpdateEditing();
    // Writes the texts back and stores the row (nothing while unchanged or
    // when the row shown is not one to store); false when storing failed.
    bool WriteBackAndSave();
    void Move(bool down);

    void OnPrevious(wxCommandEvent& event);
    void OnNext(wxCommandEvent& event);
    void OnClose(wxCommandEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnSelectCell(wxGridEvent& event);
    void OnCellChanged(wxGridEvent& event);

    wxBoxSizer* mainSizer_ = nullptr;
    wxBoxSizer* buttonSizer_ = nullptr;
    VDBGrid* grid_;
    wxGrid* editor_ = nullptr;
    int adding_;
    bool changed_ = false;

    wxDECLARE_EVENT_TABLE();
};
