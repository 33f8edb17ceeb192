// The table editor grid: loading, the cursor after a reload, selection,
// keys, the context menu and showing.
#include <wx/menu.h>

#include "baselib/exceptions.h"
#include "dblib/dblib.h"
#include "uilib/grid_test_support.h"
#include "uilib/dialogs/ids.h"

namespace {

using gridtest::CellDate;
using gridtest::ItemsSelect;
using gridtest::Key;

// The tests here load a table editor grid from the ITEMS table and check what a load, a cursor
// move, a key or a menu request leaves in it. Each test makes its own grid with MakeGrid;
// SetQueries then takes the select followed by the insert, update and delete templates, and loads
// at once if the grid is shown. Selection events are counted in selections_, which a test zeroes
// just before the step it measures. Message boxes are gathered by TakeDialogs, and an expected box
// needs its answer queued before the step that opens it.
class GridLoad : public gridtest::GridTest {};

TEST_F(GridLoad, RowsWithTheirCellTextsAndOneSelectionEvent) {
    grid_ = MakeGrid(Shared());
    // Zeroed after MakeGrid, so that nothing raised while the grid was built is counted with the
    // load.
    selections_ = 0;
    grid_->SetQueries(ItemsSelect, L"", L"", L"");
    EXPECT_EQ(selections_, 1) << "the loaded rows raise no selection; the cursor placement one";
    ASSERT_EQ(grid_->GetNumberRows(), 3);
    ASSERT_EQ(grid_->GetNumberCols(), 6);
    EXPECT_EQ(grid_->GetColLabelValue(1), L"Название");
    EXPECT_EQ(Column(0), (std::vector<std::wstring>{L"1", L"2", L"3"}));
    // NULL shows as an empty cell; numbers with a point; dates in the cell form.
    EXPECT_EQ(Column(1), (std::vector<std::wstring>{L"Кривая 5", L"", L"мост"}));
    EXPECT_EQ(Column(2), (std::vector<std::wstring>{L"12.50", L"", L"0.00"}));
    EXPECT_EQ(Column(3), (std::vector<std::wstring>{CellDate(2024, 3, 5), L"", CellDate(2099, 12, 31)}));
    EXPECT_EQ(grid_->GetCellText(0, 4), CellDate(2024, 3, 5) + L" 10:20:30");
    // A text blob of 7000 bytes shows its first 6000.
    EXPECT_EQ(grid_->GetCellText(1, 5), std::wstring(6000, L'ж'));
    EXPECT_EQ(grid_->GetCellText(2, 5), L"note");
    EXPECT_EQ(grid_->GetColumnType(3), 571);
    EXPECT_EQ(grid_->GetColumnType(4), 511);
    EXPECT_EQ(grid_->GetColumnType(5), 521);
    // Row 0 is current and cached.
    EXPECT_EQ(grid_->GetCurrentRow(), 0);
    EXPECT_EQ(grid_->GetSelectedRowValue(1), L"Кривая 5");
    // The select has six columns, so index 6 is one past the end: it reads as an empty text and
    // does not fail.
    EXPECT_EQ(grid_->GetSelectedRowValue(6), L"");
    EXPECT_TRUE(transaction_->IsActive()) << "the grid starts the shared transaction";
    EXPECT_TRUE(TakeDialogs().empty());
}

TEST_F(GridLoad, CursorAfterReload) {
    grid_ = MakeGrid(Shared());
    grid_->SetQueries(ItemsSelect, L"", L"", L"");
    // Column 4 is chosen so that the two-column select further down cannot keep it.
    grid_->SetGridCursor(2, 4);
    EXPECT_EQ(grid_->GetCurrentRow(), 2);

    selections_ = 0;
    grid_->Reload();
    EXPECT_EQ(selections_, 1);
    EXPECT_EQ(grid_->GetGridCursorRow(), 2);
    EXPECT_EQ(grid_->GetGridCursorCol(), 4);
    EXPECT_EQ(grid_->GetSelectedRowValue(0), L"3");

    // Fewer columns: the remembered column is clamped to the last one.
    grid_->SetQueries(L"select ID, NAME from ITEMS order by ID", L"", L"", L"");
    // Three rows still come back, so row 2 is kept, while column 4 is past the last index and
    // becomes 1.
    EXPECT_EQ(grid_->GetGridCursorRow(), 2);
    EXPECT_EQ(grid_->GetGridCursorCol(), 1);

    // Fewer rows than the remembered row: row 0, not the last row, column 0.
    grid_->SetQueries(L"select ID, NAME from ITEMS where ID < 3 order by ID", L"", L"", L"");
    // Two rows come back, so the remembered row 2 is gone. Column 1 would still fit, but it is
    // given up together with the row.
    EXPECT_EQ(grid_->GetGridCursorRow(), 0);
    EXPECT_EQ(grid_->GetGridCursorCol(), 0);
    EXPECT_EQ(grid_->GetCurrentRow(), 0);
    EXPECT_EQ(grid_->GetSelectedRowValue(0), L"1");

    // An empty SELECT empties the grid and still raises the selection event;
    // the cached texts stay.
    selections_ = 0;
    grid_->SetQueries(L"", L"", L"", L"");
    EXPECT_EQ(selections_, 1);
    EXPECT_EQ(grid_->GetNumberRows(), 0);
    EXPECT_EQ(grid_->GetNumberCols(), 0);
    // This text comes from the row cached at the last selection, not from a cell, so a value here
    // does not prove that the grid has a row.
    EXPECT_EQ(grid_->GetSelectedRowValue(0), L"1");
}

TEST_F(GridLoad, ClosedConnectionGivesAnEmptyGridWithoutMessage) {
    // This database object is never attached, which is what makes the connection a closed one.
    grid_ = MakeGrid(std::make_shared<VIBDatabase>());
    selections_ = 0;
    grid_->SetQueries(ItemsSelect, L"", L"", L"");
    EXPECT_EQ(grid_->GetNumberRows(), 0);
    EXPECT_EQ(selections_, 1);
    EXPECT_FALSE(transaction_->IsActive());
    EXPECT_TRUE(TakeDialogs().empty());

    // Keys are swallowed: Escape reloads nothing, other keys reach no parent.
    int parentKeys = 0;
    // The handler sits on the grid's parent, so the counter rises only if the grid passes a key
    // upwards.
    panel_->Bind(wxEVT_KEY_DOWN, [&](wxKeyEvent&) { ++parentKeys; });
    selections_ = 0;
    Key(*grid_, WXK_ESCAPE);
    Key(*grid_, 'A');
    EXPECT_EQ(selections_, 0);
    EXPECT_EQ(parentKeys, 0);
}

TEST_F(GridLoad, ErrorWhileLoadingKeepsTheRowsBeforeItAndShowsOneMessage) {
    grid_ = MakeGrid(Shared());
    // The box opens inside SetQueries, so its answer has to be waiting before that call.
    ui_testing::ModalAnswers().Answer(wxID_OK);
    selections_ = 0;
    // The divisor is 2 for ID 1, 1 for ID 2 and 0 for ID 3, so the server fails on the third row,
    // after two good ones.
    grid_->SetQueries(L"select ID, 10 / (3 - ID) from ITEMS order by ID", L"", L"", L"");
    const auto dialogs = TakeDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].caption, L"Ошибка");
    EXPECT_EQ(Column(0), (std::vector<std::wstring>{L"1", L"2"}));
    EXPECT_EQ(selections_, 1);
    EXPECT_TRUE(transaction_->IsActive()) << "the transaction is neither committed nor rolled back";
}

TEST_F(GridLoad, SetQueriesReloadsBeforeStoringTheTemplatesAndAHiddenGridKeepsItsRows) {
    grid_ = MakeGrid(Shared());
    const std::wstring update = L"update ITEMS set NAME='$new_#1' where ID='$OLD_#0'";
    std::vector<bool> editableDuringReload;
    // The handler runs in the middle of a reload, so what IsColumnEditable answers here tells
    // which update template is in force at that moment.
    frame_->Bind(wxEVT_GRID_SELECT_CELL, [&](wxGridEvent& event) {
        editableDuringReload.push_back(grid_->IsColumnEditable(1));
        event.Skip();
    });
    grid_->SetQueries(ItemsSelect, L"", L"", L"");
    grid_->SetQueries(ItemsSelect, L"", update, L"");
    // The second false is the point: the new template makes column 1 editable, but the reload
    // inside that SetQueries still ran with the empty one.
    EXPECT_EQ(editableDuringReload, (std::vector<bool>{false, false}));
    // The placeholder is compared without regard to case.
    EXPECT_TRUE(grid_->IsColumnEditable(1));
    // Column 0 stands in the template only as '$OLD_#0', the key, and that does not make it
    // editable.
    EXPECT_FALSE(grid_->IsColumnEditable(0));
    // There is no column 11 and no placeholder for it; matching only the first digit of the number
    // would confuse it with #1.
    EXPECT_FALSE(grid_->IsColumnEditable(11));

    grid_->Hide();
    grid_->SetQueries(L"select ID from ITEMS where ID = 2", L"", update, L"");
    EXPECT_EQ(grid_->GetNumberRows(), 3) << "a hidden grid keeps its rows";
    // Showing the grid makes up for the load that was put off: the row of the last select appears
    // without another SetQueries.
    grid_->Show();
    EXPECT_EQ(Column(0), (std::vector<std::wstring>{L"2"}));
}

TEST_F(GridLoad, SelectionCachesTheRowAndMarksReadOnlyCells) {
    grid_ = MakeGrid(Shared());
    grid_->SetQueries(ItemsSelect, L"", L"update ITEMS set NAME='$NEW_#1' where ID='$OLD_#0'", L"");
    selections_ = 0;
    grid_->SetGridCursor(2, 1);
    EXPECT_EQ(selections_, 1);
    EXPECT_EQ(grid_->GetCurrentRow(), 2);
    EXPECT_EQ(grid_->GetSelectedRowValue(1), L"мост");
    EXPECT_EQ(grid_->GetSelectedRows(), (std::vector<int>{2}));
    // Both read-only checks are made on the cell the cursor has just reached. Column 1 has a
    // '$NEW_' placeholder and stays writable; column 2 has none.
    EXPECT_FALSE(grid_->IsReadOnly(2, 1));
    grid_->SetGridCursor(1, 2);
    EXPECT_TRUE(grid_->IsReadOnly(1, 2));
    EXPECT_FALSE(grid_->IsEditable()) << "cells are never edited in place";
}

TEST_F(GridLoad, KeysOfTheGridAndKeysForItsAncestors) {
    grid_ = MakeGrid(Shared());
    grid_->SetQueries(ItemsSelect, L"", L"", L"");
    int panelKeys = 0, frameKeys = 0;
    // Skip lets the key travel on from the panel; without it the frame's counter would stay at 0.
    panel_->Bind(wxEVT_KEY_DOWN, [&](wxKeyEvent& event) {
        ++panelKeys;
        event.Skip();
    });
    frame_->Bind(wxEVT_KEY_DOWN, [&](wxKeyEvent&) { ++frameKeys; });

    // A and F without Ctrl go to every ancestor, and the cursor keys still move.
    Key(*grid_, 'A');
    Key(*grid_, 'F');
    Key(*grid_, WXK_DOWN);
    EXPECT_EQ(panelKeys, 3);
    EXPECT_EQ(frameKeys, 3);
    EXPECT_EQ(grid_->GetGridCursorRow(), 1);
    EXPECT_EQ(grid_->GetCurrentRow(), 1);

    Key(*grid_, 'A', wxMOD_CONTROL);
    EXPECT_EQ(grid_->GetSelectedRows(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(panelKeys, 3) << "the grid's own keys stay with it";

    // With empty templates Insert, F2 and Delete do nothing.
    for (int key : {WXK_INSERT, WXK_NUMPAD_INSERT, WXK_F2, WXK_DELETE, WXK_NUMPAD_DELETE}) Key(*grid_, key);
    EXPECT_EQ(grid_->GetNumberRows(), 3);
    EXPECT_EQ(grid_->GetMode(), VDBGrid::MODE_BROWSE);

    // Escape reloads (one selection event) and keeps the cursor.
    selections_ = 0;
    Key(*grid_, WXK_ESCAPE);
    EXPECT_EQ(selections_, 1);
    EXPECT_EQ(grid_->GetGridCursorRow(), 1);
    EXPECT_TRUE(TakeDialogs().empty());
}

TEST_F(GridLoad, ContextMenuEnablesItsItemsByTheSelectedRows) {
    grid_ = MakeGrid(Shared());
    struct State {
        bool add, edit, remove, load;
    };
    // Row -1 stands for a click that hits no cell. Saving and finding are expected to be enabled
    // in every state, even with no rows.
    auto state = [&](int row) {
        wxMenu& menu = grid_->PrepareContextMenu(row, 0);
        EXPECT_TRUE(menu.IsEnabled(ID_GRID_SAVE_AS));
        EXPECT_TRUE(menu.IsEnabled(ID_GRID_FIND));
        return State{menu.IsEnabled(ID_GRID_ADD_RECORD), menu.IsEnabled(ID_GRID_EDIT_RECORD),
                     menu.IsEnabled(ID_GRID_DELETE_RECORDS), menu.IsEnabled(ID_GRID_LOAD)};
    };
    // No rows: nothing to change or delete.
    State s = state(-1);
    EXPECT_FALSE(s.add || s.edit || s.remove || s.load);

    // The menu only needs the templates to be non-empty; these words are no valid statements and
    // are never run.
    grid_->SetQueries(ItemsSelect, L"insert", L"update", L"delete");
    s = state(-1);
    // Changing is enabled because the load has left exactly one row selected.
    EXPECT_TRUE(s.add && s.edit && s.remove && s.load);

    // A right click on a cell outside the selection moves the cursor there.
    s = state(2);
    EXPECT_EQ(grid_->GetGridCursorRow(), 2);
    EXPECT_EQ(grid_->GetSelectedRows(), (std::vector<int>{2}));

    // Two rows: no change, delete on.
    grid_->SelectRow(0, true);
    s = state(-1);
    EXPECT_FALSE(s.edit);
    EXPECT_TRUE(s.remove);
    EXPECT_EQ(grid_->GetGridCursorRow(), 2) << "a click on a label moves nothing";

    grid_->SetQueries(ItemsSelect, L"", L"", L"");
    s = state(0);
    // A row is selected here, but with empty templates that is not enough to enable the four
    // items.
    EXPECT_FALSE(s.add || s.edit || s.remove || s.load);
}

TEST_F(GridLoad, ALinkThatThrowsLeavesTheGridRepainting) {
    grid_ = MakeGrid(Shared());
    // The handler throws from inside the cursor placement, so the exception passes out through
    // SetQueries.
    frame_->Bind(wxEVT_GRID_SELECT_CELL, [](wxGridEvent&) { throw std::runtime_error("link failed"); });
    EXPECT_THROW(grid_->SetQueries(ItemsSelect, L"", L"", L""), std::runtime_error);
    // wxGrid does not repaint while its batch count is above zero, so a batch left open would
    // freeze the display for good.
    EXPECT_EQ(grid_->GetBatchCount(), 0) << "the reload's batch ended with the exception";
    // The rows were already in place when the selection event was raised, so the exception does
    // not cost them.
    EXPECT_EQ(grid_->GetNumberRows(), 3);
}

TEST_F(GridLoad, FitsColumnsAndRowsAsTheToolkitsOwnSizingDoes) {
    grid_ = MakeGrid(Shared());
    // Kerned pairs, digits of every kind, lines of several lines, empty cells.
    grid_->SetQueries(L"select ID, NAME, PRICE, MADE, STAMP, NOTE, 'первая' || ascii_char(10) || 'и вторая строка' || "
                      L"ascii_char(10) as \"Две строки\", '' as \"Пусто\", case ID when 1 then 'AVAWAY Те.Г.' "
                      L"when 2 then 'WAVE 1111' else 'Ъ 8888' end as \"Пары\", cast(ID * 1111 as varchar(12)) || '.' || ID as \"Числа\" "
                      L"from ITEMS order by ID",
                      L"", L"", L"");
    // Set between two loads, so that the sizing done by the next Reload has to respect it.
    grid_->SetColMinimalWidth(0, 130);
    grid_->Reload();
    // The sizes are copied first, because the toolkit's own sizing below overwrites them in the
    // grid.
    std::vector<int> widths, heights;
    for (int col = 0; col < grid_->GetNumberCols(); ++col) widths.push_back(grid_->GetColSize(col));
    for (int row = 0; row < grid_->GetNumberRows(); ++row) heights.push_back(grid_->GetRowSize(row));
    ASSERT_EQ(widths.size(), 10u);
    ASSERT_EQ(heights.size(), 3u);
    EXPECT_EQ(widths[0], 130) << "a minimal width holds";

    // False keeps the computed sizes from becoming the new minimal sizes.
    grid_->AutoSizeColumns(false);
    grid_->AutoSizeRows(false);
    for (int col = 0; col < grid_->GetNumberCols(); ++col) EXPECT_EQ(widths[size_t(col)], grid_->GetColSize(col)) << col;
    for (int row = 0; row < grid_->GetNumberRows(); ++row) EXPECT_EQ(heights[size_t(row)], grid_->GetRowSize(row)) << row;
}

TEST_F(GridLoad, MissingErrorTableFallsBackToTheGeneralBoxWithTheOriginalError) {
    grid_ = MakeGrid(Shared());
    grid_->SetQueries(ItemsSelect, L"", L"", L"");
    // Capturing starts after the load, so only what ReportError logs is looked at.
    dbtest::LogCapture log;
    ui_testing::ModalAnswers().Answer(wxID_OK);
    grid_->ReportError(VSimpleException(L"Не удалось выполнить запрос.", L"UNQ_ANY_NAME"));
    const auto dialogs = TakeDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].caption, L"Ошибка");
    EXPECT_EQ(dialogs[0].message, L"Не удалось выполнить запрос. UNQ_ANY_NAME");
    const auto warnings = log.Lines(2);
    ASSERT_EQ(warnings.size(), 1u);
    // Position 0 means the line begins with this prefix; the text after it is not checked.
    EXPECT_EQ(warnings[0].find(L"SRV_ERROR_TYPES: "), 0u);
}

}  // namespace
