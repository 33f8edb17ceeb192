// The row editor driven as a user drives it, with real keys and clicks: a
// text typed into a cell whose editor is still open, then a button pressed
// without leaving the cell. Nothing typed is lost: it is stored, or the
// dialog stays on the row with the message.
#include <wx/button.h>
#include <wx/grid.h>
#include <wx/textctrl.h>

#include <functional>
#include <iterator>
#include <string>

#include "uilib/dialogs/ids.h"
#include "uilib/grid/dbgrideditrow.h"
#include "uilib/grid_test_support.h"
#include "uilib/real_input.h"

// Named: the unity build puts the test files together.
namespace rowedittyping {
namespace {

using ui_testing::RealInput;
using Editor = VDBGrid::VDBGridEditRow;
using Texts = std::vector<std::wstring>;

const wchar_t* const Select = L"select ID as \"Код\", NAME as \"Имя\", N as \"Число\" from TYPED order by ID";
const wchar_t* const Insert = L"insert into TYPED (ID, NAME, N) values ('$NEW_#0', '$NEW_#1', '$NEW_#2')";
const wchar_t* const Update = L"update TYPED set NAME='$NEW_#1', N='$NEW_#2' where ID='$OLD_#0'";
const wchar_t* const Rows = L"select ID, NAME, N from TYPED order by ID";

const int NameRow = 1;
const int NumberRow = 2;

// A way of pressing a button of the dialog while a cell is being typed into.
struct Press {
    const char* name;
    std::function<void(RealInput&, wxButton&)> press;
};

void PressKeyOnButton(RealInput& input, wxButton& button, int key) {
    button.SetFocus();
    input.Key(key);
}

const Press Presses[] = {
    {"a click", [](RealInput& input, wxButton& button) { input.ClickWindow(button); }},
    {"a quick click", [](RealInput& input, wxButton& button) { input.QuickClickWindow(button); }},
    {"Enter on the button", [](RealInput& input, wxButton& button) { PressKeyOnButton(input, button, WXK_RETURN); }},
    {"Space on the button", [](RealInput& input, wxButton& button) { PressKeyOnButton(input, button, WXK_SPACE); }},
};

class RowEditorTyping : public gridtest::GridTest {
protected:
    static void SetUpTestSuite() {
        GridTest::SetUpTestSuite();
        Run("create table TYPED (ID integer not null primary key, NAME varchar(20), "
            "N integer check (N is null or N < 100))");
        Run("insert into TYPED values (1, 'a', 1)");
        Run("insert into TYPED values (2, 'b', 2)");
        Run("insert into TYPED values (3, 'c', 3)");
    }

    void SetUp() override {
        GridTest::SetUp();
        grid_ = MakeGrid(Shared());
        grid_->SetQueries(Select, Insert, Update, L"");
        ASSERT_EQ(grid_->GetNumberRows(), 3);
    }

    // The text in the open cell editor of the editor grid; empty when none is open.
    static wxString OpenText(wxGrid& cells) {
        if (!cells.IsCellEditControlEnabled()) return wxString();
        const wxGridCellEditorPtr editor(cells.GetCellEditor(cells.GetGridCursorRow(), 0));
        auto* text = dynamic_cast<wxTextCtrl*>(editor->GetControl());
        return text ? text->GetValue() : wxString();
    }

    // Clicks an editor cell and types over its text; the cell editor stays
    // open and the cell itself still holds its text from before.
    void TypeInto(Editor& editor, int row, const char* text) {
        wxGrid& cells = *editor.GetEditorGrid();
        const wxString before = cells.GetCellValue(row, 0);
        input_.ClickCell(cells, row, 0);
        // A click on the cell under the cursor opens its editor with the old
        // text, which the typing then replaces; a click on another cell
        // gives the grid the keys.
        ASSERT_TRUE(RealInput::Until([&] {
            return cells.GetGridCursorRow() == row &&
                   (cells.IsCellEditControlEnabled() || cells.GetGridWindow()->HasFocus());
        })) << "the click puts the cursor on row " << row;
        ui_testing::PumpEvents(5);
        if (cells.IsCellEditControlEnabled()) input_.Key('A', wxMOD_CONTROL);
        input_.Text(text);
        ASSERT_TRUE(RealInput::Until([&] { return OpenText(cells) == text; }))
            << "typed: " << OpenText(cells).utf8_string();
        ASSERT_EQ(cells.GetCellValue(row, 0), before) << "the text is still in the open cell editor only";
    }

    wxButton& Button(Editor& editor, int id) {
        auto* button = dynamic_cast<wxButton*>(editor.FindWindow(id));
        EXPECT_NE(button, nullptr) << "button " << id;
        return *button;
    }

    // A quick click, the press and the release handled together.
    void Click(Editor& editor, int id) { input_.QuickClickWindow(Button(editor, id)); }

    RealInput input_;
};

TEST_F(RowEditorTyping, CloseStoresTheTextStillBeingTyped) {
    for (int n = 0; n < int(std::size(Presses)); ++n) {
        const Press& way = Presses[n];
        SCOPED_TRACE(way.name);
        const int row = n % grid_->GetNumberRows();
        const std::string typed = "typed" + std::to_string(n);
        grid_->SetGridCursor(row, 0);
        int result = wxID_NONE;
        AnswerRowEditor([&](Editor& editor) {
            TypeInto(editor, NameRow, typed.c_str());
            way.press(input_, Button(editor, wxID_OK));
            EXPECT_TRUE(RealInput::Until([&] { return !editor.IsShown(); })) << "the dialog ends";
            result = editor.GetReturnCode();
            return result;
        });
        grid_->EditRecord();
        EXPECT_EQ(result, wxID_OK);
        EXPECT_EQ(TakeDialogs().size(), 1u) << "no message";
        const std::wstring id = std::to_wstring(row + 1);
        EXPECT_EQ(Stored(L"select NAME from TYPED where ID = " + id), Texts{wxString(typed).ToStdWstring()});
        EXPECT_EQ(grid_->GetCellText(row, 1), wxString(typed).ToStdWstring());
    }
}

TEST_F(RowEditorTyping, ArrowsStoreTheTextStillBeingTypedAndMove) {
    grid_->SetGridCursor(1, 0);
    AnswerRowEditor([&](Editor& editor) {
        TypeInto(editor, NameRow, "second");
        Click(editor, ID_ROW_EDITOR_NEXT);
        EXPECT_TRUE(RealInput::Until([&] { return grid_->GetCurrentRow() == 2; })) << ">>> moves on";
        EXPECT_EQ(editor.GetEditorGrid()->GetCellValue(NameRow, 0), L"c");
        EXPECT_EQ(Stored(Rows), (Texts{L"1|a|1", L"2|second|2", L"3|c|3"})) << ">>> stored the row it left";

        TypeInto(editor, NumberRow, "33");
        PressKeyOnButton(input_, Button(editor, ID_ROW_EDITOR_PREVIOUS), WXK_RETURN);
        EXPECT_TRUE(RealInput::Until([&] { return grid_->GetCurrentRow() == 1; })) << "<<< moves back";
        EXPECT_EQ(editor.GetEditorGrid()->GetCellValue(NameRow, 0), L"second");
        EXPECT_EQ(Stored(Rows), (Texts{L"1|a|1", L"2|second|2", L"3|c|33"})) << "<<< stored the row it left";

        Click(editor, wxID_CANCEL);
        EXPECT_TRUE(RealInput::Until([&] { return !editor.IsShown(); }));
        return int(wxID_CANCEL);
    });
    grid_->EditRecord();
    EXPECT_EQ(TakeDialogs().size(), 1u) << "no message";
    EXPECT_EQ(Column(1), (Texts{L"a", L"second", L"c"}));
    EXPECT_EQ(Column(2), (Texts{L"1", L"2", L"33"}));
}

// A dialog for adding takes typing only on its new row while that is not
// yet stored: the rows its arrows show are existing records it never stores.
TEST_F(RowEditorTyping, AddingStoresTheNewRowAndTakesNoTypingOnOtherRows) {
    grid_->SetGridCursor(1, 0);
    AnswerRowEditor([&](Editor& editor) {
        wxGrid& cells = *editor.GetEditorGrid();
        // An arrow to a row the dialog does not store: typing there does nothing.
        auto moveToUntypable = [&](int arrow, int row, const wchar_t* name) {
            Click(editor, arrow);
            EXPECT_TRUE(RealInput::Until([&] { return grid_->GetCurrentRow() == row; })) << "moves to row " << row;
            EXPECT_EQ(cells.GetCellValue(NameRow, 0), name);
            EXPECT_FALSE(cells.IsEditable());
            input_.ClickCell(cells, NameRow, 0);
            input_.Text("zz");
            EXPECT_FALSE(cells.IsCellEditControlEnabled());
            EXPECT_EQ(cells.GetCellValue(NameRow, 0), name);
        };
        // Away from the empty new row, an existing record, and back before
        // anything is typed.
        moveToUntypable(ID_ROW_EDITOR_NEXT, 2, L"b");
        Click(editor, ID_ROW_EDITOR_PREVIOUS);
        EXPECT_TRUE(RealInput::Until([&] { return grid_->GetCurrentRow() == 1; }));
        EXPECT_TRUE(cells.IsEditable()) << "the new row again";
        EXPECT_EQ(grid_->GetMode(), VDBGrid::MODE_INSERT);

        TypeInto(editor, 0, "7");
        TypeInto(editor, NameRow, "new");
        moveToUntypable(ID_ROW_EDITOR_NEXT, 2, L"b");
        EXPECT_EQ(grid_->GetMode(), VDBGrid::MODE_BROWSE) << "stored";
        // The new record is stored: typing into it would be lost.
        moveToUntypable(ID_ROW_EDITOR_PREVIOUS, 1, L"new");
        Click(editor, wxID_OK);
        EXPECT_TRUE(RealInput::Until([&] { return !editor.IsShown(); }));
        return editor.GetReturnCode();
    });
    grid_->AddRecord();
    EXPECT_EQ(TakeDialogs().size(), 1u) << "no message";
    EXPECT_EQ(Stored(Rows), (Texts{L"1|a|1", L"2|b|2", L"3|c|3", L"7|new|<null>"}));
    EXPECT_EQ(Column(1), (Texts{L"a", L"new", L"b", L"c"})) << "the stored record where it was added";
    EXPECT_EQ(grid_->GetMode(), VDBGrid::MODE_BROWSE);
}

// The server refuses the number (a check constraint): the message, and the
// dialog stays on the row with the typed texts for a fix.
TEST_F(RowEditorTyping, ARefusedRowKeepsTheDialogOnItWithTheTypedTexts) {
    const struct {
        const char* name;
        bool adding;
        const wchar_t* id;
    } cases[] = {
        {"changing", false, L"2"},
        {"adding", true, L"8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        grid_->SetGridCursor(1, 0);
        AnswerRowEditor([&](Editor& editor) {
            wxGrid& cells = *editor.GetEditorGrid();
            if (c.adding) TypeInto(editor, 0, "8");
            TypeInto(editor, NumberRow, "500");
            ui_testing::ModalAnswers().Answer(wxID_OK);
            Click(editor, wxID_OK);
            EXPECT_TRUE(RealInput::Until([&] { return ui_testing::ModalAnswers().PendingAnswers() == 0; }))
                << "the message";
            ui_testing::PumpEvents(10);
            EXPECT_TRUE(editor.IsShown()) << "the dialog stays";
            EXPECT_EQ(grid_->GetCurrentRow(), 1);
            EXPECT_EQ(cells.GetCellValue(0, 0), c.id);
            EXPECT_EQ(cells.GetCellValue(NumberRow, 0), L"500");

            TypeInto(editor, NumberRow, "50");
            Click(editor, wxID_OK);
            EXPECT_TRUE(RealInput::Until([&] { return !editor.IsShown(); }));
            return editor.GetReturnCode();
        });
        if (c.adding)
            grid_->AddRecord();
        else
            grid_->EditRecord();
        const auto dialogs = TakeDialogs();
        ASSERT_EQ(dialogs.size(), 2u);
        EXPECT_EQ(dialogs[1].caption, L"Ошибка");
        EXPECT_EQ(Stored(std::wstring(L"select NAME, N from TYPED where ID = ") + c.id),
                  Texts{c.adding ? L"<null>|50" : L"b|50"});
        EXPECT_EQ(grid_->GetCellText(1, 0), c.id);
        EXPECT_EQ(grid_->GetCellText(1, 2), L"50");
    }
}

}  // namespace
}  // namespace rowedittyping
