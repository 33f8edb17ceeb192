// The row editor: date cells, choice lists, keys, its buttons and what it
// leaves in the grid.
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/textctrl.h>
#include <wx/grid.h>
#include <wx/generic/grideditors.h>

#include "dblib/dblib.h"
#include "uilib/grid_test_support.h"
#include "uilib/grid/dbgrideditrow.h"
#include "uilib/dialogs/ids.h"

namespace {

using gridtest::CellDate;
using gridtest::Key;
using gridtest::Press;
using gridtest::Type;
using Editor = VDBGrid::VDBGridEditRow;
using Texts = std::vector<std::wstring>;

// These tests open the row editor over a row of the grid and compare what its cells show, what the
// table stores and what the grid shows afterwards. The editor stands the record on end: column N
// of the grid is row N of a one-column grid. All but one test queue a callback first and then call
// EditRecord or AddRecord; the callback plays the user while the dialog is open and returns its
// result code. The numbers in the placeholders are column positions in this select, so reordering
// it means changing the templates and the row numbers in the tests too.
const wchar_t* const DatesSelect =
    L"select ID as \"Код\", D as \"Дата\", DN as \"Дата или пусто\", TS as \"Время\", NAME as \"Имя\", "
    L"GRP as \"Группа\" from DATES order by ID";
// ID appears only as the old value in the key, so this statement cannot renumber a record.
const wchar_t* const DatesUpdate =
    L"update DATES set D='$NEW_#1', DN='$NEW_#2', TS='$NEW_#3', NAME='$NEW_#4', GRP='$NEW_#5' where ID='$OLD_#0'";

class RowEditor : public gridtest::GridTest {
protected:
    // The tables are filled once for the whole suite. One test writes 2024-03-05 into the first
    // row and a later one expects 2024-01-15 there, so the tests rely on no change outlasting its
    // test.
    static void SetUpTestSuite() {
        GridTest::SetUpTestSuite();
        Run("create table DATES (ID integer not null primary key, D date not null, DN date, TS timestamp not null, "
            "NAME varchar(20), GRP varchar(5))");
        // The dates are picked to break careless conversions: a year that two digits would make
        // ambiguous, a leap day, a time of exactly midnight and nulls in the nullable column.
        RunTexts({L"insert into DATES values (1, '2024-01-15', '2024-01-16', '2024-01-17 08:09:10', 'один', 'x')",
                  L"insert into DATES values (2, '2099-12-31', null, '2099-12-31 23:59:58', 'два', 'y')",
                  L"insert into DATES values (3, '2000-02-29', null, '2000-02-29 00:00:00', 'три', 'x')"});
        Run("create table CHOICES (GRP varchar(5), NAME varchar(10))");
        // x2 goes in before x1, so a list in the right order shows that the lookup's own ordering
        // was kept.
        Run("insert into CHOICES values ('x', 'x2')");
        Run("insert into CHOICES values ('x', 'x1')");
        Run("insert into CHOICES values ('y', 'y1')");
    }

    void SetUp() override {
        GridTest::SetUp();
        grid_ = MakeGrid(Shared());
        // The insert template leaves out DN and GRP, so a record added through it has nulls there.
        grid_->SetQueries(DatesSelect, L"insert into DATES (ID, D, TS, NAME) values ('$NEW_#0', '$NEW_#1', '$NEW_#3', '$NEW_#4')",
                          DatesUpdate, L"");
    }

    // The items of the choice editor of an editor row, as its drop-down shows them.
    static Texts Choices(Editor& editor, int row) {
        wxGrid* grid = editor.GetEditorGrid();
        grid->SetGridCursor(row, 0);
        grid->EnableCellEditControl();
        Texts items;
        // GetCellEditor hands out a counted reference; the smart pointer gives it back at the end
        // of the scope.
        const wxGridCellEditorPtr cellEditor(grid->GetCellEditor(row, 0));
        if (dynamic_cast<wxGridCellChoiceEditor*>(cellEditor.get())) {
            if (auto* box = dynamic_cast<wxComboBox*>(cellEditor->GetControl()))
                for (unsigned i = 0; i < box->GetCount(); ++i) items.push_back(box->GetString(i).ToStdWstring());
        }
        grid->DisableCellEditControl();
        return items;
    }
};

TEST_F(RowEditor, DateCellsGoBackInTheFormsTheServerReads) {
    grid_->SetGridCursor(0, 0);
    AnswerRowEditor([&](Editor& editor) {
        wxGrid* cells = editor.GetEditorGrid();
        // Tells the editor's kind by its class. Only the two columns declared not null, D and TS,
        // are expected to get the date editor.
        auto isDateEditor = [&](int row) {
            const wxGridCellEditorPtr cellEditor(cells->GetCellEditor(row, 0));
            return dynamic_cast<wxGridCellDateEditor*>(cellEditor.get()) != nullptr;
        };
        EXPECT_TRUE(isDateEditor(1));
        EXPECT_FALSE(isDateEditor(2)) << "nullable date";
        EXPECT_TRUE(isDateEditor(3));
        EXPECT_EQ(cells->GetCellValue(1, 0), CellDate(2024, 1, 15));

        // The date editor reads the cell's date and gives an ISO date back.
        cells->SetGridCursor(1, 0);
        cells->EnableCellEditControl();
        const wxGridCellEditorPtr dateEditor(cells->GetCellEditor(1, 0));
        auto* picker = dynamic_cast<wxDatePickerCtrl*>(dateEditor->GetControl());
        EXPECT_NE(picker, nullptr);
        if (picker) {
            EXPECT_EQ(picker->GetValue().FormatISODate(), L"2024-01-15");
            picker->SetValue(wxDateTime(5, wxDateTime::Mar, 2024));
        }
        cells->DisableCellEditControl();
        // The cell held the date in the display form before; after the picker it holds the ISO
        // form, which is what goes to the server.
        EXPECT_EQ(cells->GetCellValue(1, 0), L"2024-03-05");
        EXPECT_TRUE(editor.IsChanged());
        // The nullable date has a plain text cell, so its ISO text is typed by hand.
        Type(editor, 2, L"2024-02-01");
        Press(editor, wxID_OK);
        return editor.GetReturnCode();
    });
    grid_->EditRecord();
    EXPECT_TRUE(TakeDialogs().size() == 1);
    // Only the not-null date column is rewritten; the others go as shown.
    EXPECT_EQ(grid_->GetCellText(0, 1), L"05.03.2024");
    // This text stays just as typed, while the date in column 1 was turned back into the display
    // form.
    EXPECT_EQ(grid_->GetCellText(0, 2), L"2024-02-01");
    EXPECT_EQ(grid_->GetCellText(0, 3), CellDate(2024, 1, 17) + L" 08:09:10");
    // TS was not touched, yet the template sends it too, in the form the cell shows. The stored
    // value proves that neither the day nor the time was lost on the way.
    EXPECT_EQ(Stored(L"select cast(D as varchar(10)), cast(DN as varchar(10)), cast(TS as varchar(24)) from DATES "
                     L"where ID = 1"),
              Texts{L"2024-03-05|2024-02-01|2024-01-17 08:09:10.0000"});
}

TEST_F(RowEditor, DatesOfAnotherCenturySurviveAsKeys) {
    // The row is found by its dates instead of its ID. If 2099 lost its century between the grid
    // and the statement, the condition would match no row.
    grid_->SetQueries(DatesSelect, L"", L"update DATES set NAME='$NEW_#4' where D='$OLD_#1' and TS='$OLD_#3'", L"");
    grid_->SetGridCursor(1, 0);
    AnswerRowEditor([&](Editor& editor) {
        Type(editor, 4, L"двадцать");
        Press(editor, wxID_OK);
        return editor.GetReturnCode();
    });
    grid_->EditRecord();
    EXPECT_EQ(TakeDialogs().size(), 1u) << "no error: the key found its row";
    EXPECT_EQ(Stored(L"select NAME from DATES where ID = 2"), Texts{L"двадцать"});
}

TEST_F(RowEditor, ChoiceListsTakeTheOtherRowsTexts) {
    // A caption that is a select turns the cell into a choice list. %5 is replaced by the text in
    // editor row 5, the group, so the list depends on another cell.
    grid_->SetColumnCaption(4, L"select NAME from CHOICES where GRP='%5' order by NAME");
    grid_->SetColumnCaption(0, L"select NAME from NO_SUCH_TABLE");
    grid_->SetGridCursor(0, 0);
    // The callback is given the plain dialog here, so it casts it to the editor and shows it
    // itself before opening any cell.
    ui_testing::ModalAnswers().Answer([&](wxDialog* dialog) {
        auto& editor = dynamic_cast<Editor&>(*dialog);
        editor.Show();
        EXPECT_EQ(Choices(editor, 4), (Texts{L"x1", L"x2"}));
        Type(editor, 5, L"y");
        // The list follows the text typed into row 5 at once, before anything is stored.
        EXPECT_EQ(Choices(editor, 4), (Texts{L"y1"}));
        // An apostrophe in the other text is doubled: no rows, no error.
        Type(editor, 5, L"x'");
        EXPECT_EQ(Choices(editor, 4), Texts{});
        // A failing lookup shows its error; the list is empty.
        ui_testing::ModalAnswers().Answer(wxID_OK);
        EXPECT_EQ(Choices(editor, 0), Texts{});
        return int(wxID_CANCEL);
    });
    grid_->EditRecord();
    const auto dialogs = TakeDialogs();
    // The editor, then one error box for each selection of row 0: the one at
    // construction and the one above.
    ASSERT_GE(dialogs.size(), 2u);
    // Entry 0 is the editor itself, so the error boxes start at 1.
    for (size_t i = 1; i < dialogs.size(); ++i) EXPECT_EQ(dialogs[i].caption, L"Ошибка");
}

TEST_F(RowEditor, TabShiftTabAndEnter) {
    // Built directly and shown without a modal loop, so the test can send keys to it step by step.
    Editor editor(grid_, L"Изменение записи", 0);
    editor.Show();
    wxGrid& cells = *editor.GetEditorGrid();
    cells.SetGridCursor(0, 0);
    // The event goes straight to the grid's handler, so the result does not depend on which window
    // has the focus.
    auto press = [&](int key, bool shift = false) {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = key;
        event.m_shiftDown = shift;
        cells.GetEventHandler()->ProcessEvent(event);
    };
    press(WXK_TAB);
    EXPECT_EQ(cells.GetGridCursorRow(), 1);
    // Four more presses lead from row 1 to row 5, the last of the six.
    for (int row = 2; row < 6; ++row) press(WXK_TAB);
    EXPECT_EQ(cells.GetGridCursorRow(), 5);
    // On the last row the focus leaves the cells, which start again at the top.
    press(WXK_TAB);
    EXPECT_EQ(cells.GetGridCursorRow(), 0);

    cells.SetGridCursor(2, 0);
    press(WXK_TAB, true);
    EXPECT_EQ(cells.GetGridCursorRow(), 1);
    press(WXK_TAB, true);
    // The press before this one reached row 0; this one has nowhere to go, and the cursor stays
    // there.
    press(WXK_TAB, true);
    EXPECT_EQ(cells.GetGridCursorRow(), 0);

    // Enter ends the typing in a cell, keeps the text and stays on the row.
    cells.SetGridCursor(4, 0);
    cells.EnableCellEditControl();
    ASSERT_TRUE(cells.IsCellEditControlEnabled());
    const wxGridCellEditorPtr cellEditor(cells.GetCellEditor(4, 0));
    if (auto* text = dynamic_cast<wxTextCtrl*>(cellEditor->GetControl())) text->SetValue(L"введено");
    press(WXK_RETURN);
    EXPECT_FALSE(cells.IsCellEditControlEnabled());
    EXPECT_EQ(cells.GetGridCursorRow(), 4);
    EXPECT_EQ(cells.GetCellValue(4, 0), L"введено");
    EXPECT_TRUE(editor.IsChanged());
    editor.Hide();
}

TEST_F(RowEditor, ArrowsStoreAndMoveWhenChanging) {
    grid_->SetGridCursor(0, 0);
    AnswerRowEditor([&](Editor& editor) {
        Press(editor, ID_ROW_EDITOR_NEXT);  // unchanged: moves without storing
        EXPECT_EQ(grid_->GetCurrentRow(), 1);
        EXPECT_EQ(editor.GetEditorGrid()->GetCellValue(4, 0), L"два");
        Type(editor, 4, L"второй");
        Press(editor, ID_ROW_EDITOR_NEXT);
        EXPECT_EQ(grid_->GetCurrentRow(), 2);
        EXPECT_EQ(editor.GetEditorGrid()->GetCellValue(4, 0), L"три");
        // On the last row the arrow stores and stays.
        Type(editor, 4, L"третий");
        // There is no next row, but the text must still be stored: the query after the dialog
        // expects it.
        Press(editor, ID_ROW_EDITOR_NEXT);
        EXPECT_EQ(grid_->GetCurrentRow(), 2);
        Press(editor, ID_ROW_EDITOR_PREVIOUS);
        EXPECT_EQ(grid_->GetCurrentRow(), 1);
        Press(editor, wxID_CANCEL);
        return int(wxID_CANCEL);
    });
    grid_->EditRecord();
    // Both texts are in the table although the dialog ended with wxID_CANCEL: an arrow stores at
    // once, and cancelling later does not take that back.
    EXPECT_EQ(Stored(L"select NAME from DATES order by ID"), (Texts{L"один", L"второй", L"третий"}));
    EXPECT_EQ(Column(4), (Texts{L"один", L"второй", L"третий"})) << "the reload after Отмена shows the stored rows";
    EXPECT_EQ(grid_->GetMode(), VDBGrid::MODE_BROWSE);
}

TEST_F(RowEditor, AddingStoresOneRecordAndLeavesNoUnstoredTexts) {
    // The new row takes the place of the current one, so it becomes row 0 and the record with ID 1
    // moves down to row 1.
    grid_->SetGridCursor(0, 0);
    AnswerRowEditor([&](Editor& editor) {
        Type(editor, 0, L"7");
        Type(editor, 1, L"2024-05-06");
        Type(editor, 3, L"2024-05-06 07:08:09");
        Type(editor, 4, L"новый");
        EXPECT_TRUE(editor.GetEditorGrid()->IsEditable()) << "the new row";
        Press(editor, ID_ROW_EDITOR_NEXT);
        EXPECT_EQ(grid_->GetMode(), VDBGrid::MODE_BROWSE) << "stored";
        EXPECT_EQ(grid_->GetCurrentRow(), 1);
        EXPECT_EQ(editor.GetEditorGrid()->GetCellValue(4, 0), L"один");
        // A record this dialog never stores takes no typing.
        EXPECT_FALSE(editor.GetEditorGrid()->IsEditable());
        Press(editor, ID_ROW_EDITOR_PREVIOUS);
        EXPECT_EQ(editor.GetEditorGrid()->GetCellValue(4, 0), L"новый");
        EXPECT_FALSE(editor.GetEditorGrid()->IsEditable()) << "the new record is stored";
        Press(editor, wxID_OK);
        return editor.GetReturnCode();
    });
    grid_->AddRecord();
    EXPECT_EQ(TakeDialogs().size(), 1u);
    EXPECT_EQ(Stored(L"select ID, NAME, cast(D as varchar(10)) from DATES order by ID"),
              (Texts{L"1|один|2024-01-15", L"2|два|2099-12-31", L"3|три|2000-02-29", L"7|новый|2024-05-06"}));
    // The select orders by ID and would put 7 last, so this order shows the grid as the dialog
    // left it, not a fresh load.
    EXPECT_EQ(Column(4), (Texts{L"новый", L"один", L"два", L"три"})) << "the stored record where it was added";
}

// "Закрыть" pressed while a cell is still being typed into stores the text.
TEST_F(RowEditor, CloseTakesTheTextOfTheOpenCell) {
    grid_->SetGridCursor(0, 0);
    AnswerRowEditor([&](Editor& editor) {
        wxGrid& cells = *editor.GetEditorGrid();
        cells.SetGridCursor(4, 0);
        cells.EnableCellEditControl();
        const wxGridCellEditorPtr cellEditor(cells.GetCellEditor(4, 0));
        auto* text = dynamic_cast<wxTextCtrl*>(cellEditor->GetControl());
        EXPECT_NE(text, nullptr);
        // Until the cell editor ends, the text is in this control only and the cell still holds
        // the old one. The button has to end the editing before it looks for changes.
        if (text) text->SetValue(L"в ячейке");
        Press(editor, wxID_OK);
        return editor.GetReturnCode();
    });
    grid_->EditRecord();
    EXPECT_EQ(TakeDialogs().size(), 1u);
    EXPECT_EQ(Stored(L"select NAME from DATES where ID = 1"), Texts{L"в ячейке"});
}

TEST_F(RowEditor, CloseWithoutChangeIsCancel) {
    grid_->SetGridCursor(0, 0);
    AnswerRowEditor([&](Editor& editor) {
        Press(editor, wxID_OK);
        EXPECT_FALSE(editor.IsShown());
        // wxID_OK was pressed, but with nothing changed the dialog answers wxID_CANCEL; the reload
        // counted below follows from that.
        return editor.GetReturnCode();
    });
    selections_ = 0;
    grid_->EditRecord();
    EXPECT_EQ(selections_, 2) << "the reload after wxID_CANCEL and the cursor placement";
    EXPECT_FALSE(transaction_->changed);
}

// A row another program holds: "Закрыть" waits no longer than the lock
// timeout, then says in Russian that another user changes the row; the
// dialog stays with what was typed, and once the row is free "Закрыть"
// stores it.
TEST_F(RowEditor, ARowHeldElsewhereIsToldAndTheTypedTextStays) {
    // A second connection to the same file, with a transaction of its own, plays the other
    // program.
    auto other = dbtest::AttachDatabase("", folder_->File("shared.fdb"));
    VIBTransaction holds = other->StartTransaction();
    // Not committed, so the server keeps the row locked for everyone else until the rollback
    // below.
    other->ExecuteImmediate(holds, "update DATES set NAME = 'other' where ID = 1");
    grid_->SetGridCursor(0, 0);
    AnswerRowEditor([&](Editor& editor) {
        Type(editor, 4, L"мой текст");
        ui_testing::ModalAnswers().Answer(wxID_OK);
        Press(editor, wxID_OK);
        EXPECT_TRUE(editor.IsShown()) << "the dialog stays";
        EXPECT_EQ(editor.GetEditorGrid()->GetCellValue(4, 0), L"мой текст");
        // A rollback frees the row and drops 'other', so the second press meets the name as it was
        // before.
        other->Rollback(holds);
        Press(editor, wxID_OK);
        EXPECT_FALSE(editor.IsShown());
        return editor.GetReturnCode();
    });
    grid_->EditRecord();
    const auto dialogs = TakeDialogs();
    // The editor and one message: the second press opened no further box.
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[1].caption, L"Ошибка");
    EXPECT_TRUE(dialogs[1].message.Contains(
        L"Эту запись сейчас изменяет другой пользователь. Попробуйте ещё раз немного позже."))
        << dialogs[1].message;
    // The server's own wording of the conflict must not reach the user next to the Russian text.
    EXPECT_FALSE(dialogs[1].message.Contains(L"deadlock")) << dialogs[1].message;
    EXPECT_EQ(Stored(L"select NAME from DATES where ID = 1"), Texts{L"мой текст"});
    EXPECT_EQ(Column(4).front(), L"мой текст");
}

}  // namespace
