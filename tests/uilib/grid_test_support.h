#pragma once
// A table editor grid in a frame on a fresh embedded database, for the grid
// tests: the selection events that reach the frame are counted, every modal
// dialog is answered by the script, and each test's changes are rolled back.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/dbfixture.h"
#include "dblib/dblib.h"
#include "uilib/grid/dbgrid.h"
#include "uilib/ui_test_support.h"

namespace gridtest {

// The SELECT of the ITEMS table that every grid suite creates: ID, NAME,
// PRICE (numeric), MADE (date), STAMP (timestamp), NOTE (text blob).
extern const wchar_t* const ItemsSelect;

// The short date text the cells show for a day, in the cell date pattern.
std::wstring CellDate(int year, int month, int day);

class GridTest : public dbtest::SharedDatabase {
protected:
    // Creates ITEMS with three rows.
    static void SetUpTestSuite();
    // Runs statements with texts of any letters in a transaction of their own.
    static void RunTexts(const std::vector<std::wstring>& statements);
    void SetUp() override;
    void TearDown() override;

    // A grid on the shared connection and the test's transaction, in a
    // shown frame (with a panel between them).
    VDBGrid* MakeGrid(std::shared_ptr<VIBDatabase> database);

    // The texts of a grid column, top to bottom.
    std::vector<std::wstring> Column(int col) const;
    // What the database holds, seen by the grid's transaction.
    std::vector<std::wstring> Stored(const std::wstring& sql);
    // Answers the next modal dialog with the id, and returns the dialogs shown.
    std::vector<ui_testing::ModalSeen> TakeDialogs() { return ui_testing::ModalAnswers().TakeSeen(); }
    // The row editor the next modal run opens, acted on by the script.
    void AnswerRowEditor(std::function<int(VDBGrid::VDBGridEditRow&)> script);

    wxFrame* frame_ = nullptr;
    wxPanel* panel_ = nullptr;
    VDBGrid* grid_ = nullptr;
    std::shared_ptr<VIBTransaction> transaction_;
    int selections_ = 0;
};

// The row editor the next modal run opens, shown and acted on by the script,
// whose answer ShowModal gives.
void AnswerRowEditor(std::function<int(VDBGrid::VDBGridEditRow&)> script);
// Types a text into a cell of the row editor as the user would: the cell
// changes and the editor hears of it.
void Type(VDBGrid::VDBGridEditRow& editor, int row, const wxString& text);
// Presses a button of a dialog.
void Press(wxWindow& dialog, int id);
// Sends a key to a grid as its grid window gets it.
void Key(wxGrid& grid, int key, int modifiers = wxMOD_NONE);

}  // namespace gridtest
