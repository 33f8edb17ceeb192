/*
 * Gives grid tests a table with edge-case rows, a shown frame to hold a grid, and helpers that
 * drive controls by handing events straight to their handlers. The suite setup creates and fills
 * the table once; each test then gets its own transaction object, rolled back at the end if it is
 * active. MakeGrid passes that same transaction to the grid, so Stored can read changes not yet
 * committed. Dialog scripts are queued before the action that opens the dialog, and one left
 * unused fails the test.
 */
#include "grid_test_support.h"

#include <wx/button.h>

#include <ctime>
#include <iomanip>
#include <sstream>

#include "dblib/dblib.h"
#include "uilib/grid/celltext.h"
#include "uilib/grid/dbgrideditrow.h"

namespace gridtest {

const wchar_t* const ItemsSelect =
    L"select ID as \"Код\", NAME as \"Название\", PRICE as \"Цена\", MADE as \"Дата\", STAMP as \"Время\", "
    L"NOTE as \"Примечание\" from ITEMS order by ID";

// Builds the expected text from the grid's own date pattern, so tests don't hard-code a format.
// std::tm counts years from 1900 and months from 0: 2024, 3, 5 becomes 124, 2, 5.
std::wstring CellDate(int year, int month, int day) {
    std::tm time{};
    time.tm_year = year - 1900;
    time.tm_mon = month - 1;
    time.tm_mday = day;
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::put_time(&time, GetCellDatePattern().c_str());
    return wxString(out.str()).ToStdWstring();
}

void GridTest::SetUpTestSuite() {
    SharedDatabase::SetUpTestSuite();
    Run("create table ITEMS (ID integer not null primary key, NAME varchar(40), PRICE numeric(9,2), MADE date, "
        "STAMP timestamp, NOTE blob sub_type text)");
    // Row 2 is null except for its ID and a 7000-letter note; row 3 has price 0, which must stay
    // distinct from null.
    RunTexts({L"insert into ITEMS values (1, 'Кривая 5', 12.5, '2024-03-05', '2024-03-05 10:20:30', null)",
              L"insert into ITEMS values (2, null, null, null, null, '" + std::wstring(7000, L'ж') + L"')",
              L"insert into ITEMS values (3, 'мост', 0, '2099-12-31', null, 'note')"});
}

void GridTest::RunTexts(const std::vector<std::wstring>& statements) {
    VIBTransaction t = Db().StartTransaction();
    for (const auto& sql : statements) Db().ExecuteImmediate(t, sql);
    Db().Commit(t);
}

void GridTest::SetUp() {
    ui_testing::ModalAnswers().Clear();
    transaction_ = std::make_shared<VIBTransaction>();
    frame_ = new wxFrame(nullptr, wxID_ANY, L"grid", wxPoint(20, 20), wxSize(900, 600));
    panel_ = new wxPanel(frame_);
    frame_->Bind(wxEVT_GRID_SELECT_CELL, [this](wxGridEvent& event) {
        // Counts the event, then skips it so that handling goes on as if this handler were absent.
        ++selections_;
        event.Skip();
    });
    frame_->Show();
    ui_testing::PumpEvents(3);
}

void GridTest::TearDown() {
    if (frame_) frame_->Destroy();
    // Destroy on a frame only schedules deletion; pumping lets the grid go before its transaction
    // is rolled back.
    ui_testing::PumpEvents(2);
    if (transaction_ && transaction_->IsActive()) Db().Rollback(*transaction_);
    EXPECT_EQ(ui_testing::ModalAnswers().PendingAnswers(), 0u) << "scripted answers left over";
    ui_testing::ModalAnswers().Clear();
}

// The panel owns the grid. The result is only returned, so a test must store it in grid_ before
// calling Column.
VDBGrid* GridTest::MakeGrid(std::shared_ptr<VIBDatabase> database) {
    auto* grid = new VDBGrid(database, transaction_, panel_, 5000, wxPoint(0, 0), wxSize(880, 560));
    ui_testing::PumpEvents(2);
    return grid;
}

std::vector<std::wstring> GridTest::Column(int col) const {
    std::vector<std::wstring> texts;
    for (int row = 0; row < grid_->GetNumberRows(); ++row) texts.push_back(grid_->GetCellText(row, col));
    return texts;
}

std::vector<std::wstring> GridTest::Stored(const std::wstring& sql) {
    VIBTransaction own;
    // An active grid transaction is reused and left open; otherwise a temporary one is started and
    // rolled back after the query.
    VIBTransaction& t = transaction_->IsActive() ? *transaction_ : own;
    if (!t.IsActive()) t = Db().StartTransaction();
    VIBDataHandlerParameter rows;
    Db().Query(t, sql, rows);
    if (own.IsActive()) Db().Rollback(own);
    std::vector<std::wstring> texts;
    for (size_t row = 0; row < rows.GetRowCount(); ++row) {
        std::wstring line;
        for (size_t col = 0; col < rows.GetColumnCount(); ++col) {
            if (col > 0) line += L"|";
            line += rows.GetValue(row, col).IsNull() ? L"<null>" : rows.GetValue(row, col).AsString();
        }
        texts.push_back(line);
    }
    return texts;
}

void GridTest::AnswerRowEditor(std::function<int(VDBGrid::VDBGridEditRow&)> script) {
    gridtest::AnswerRowEditor(std::move(script));
}

void AnswerRowEditor(std::function<int(VDBGrid::VDBGridEditRow&)> script) {
    // The script is captured by value because it runs after this function has returned.
    ui_testing::ModalAnswers().Answer([script](wxDialog* dialog) {
        auto* editor = dynamic_cast<VDBGrid::VDBGridEditRow*>(dialog);
        if (!editor) {
            ADD_FAILURE() << "the modal dialog is not the row editor";
            return int(wxID_CANCEL);
        }
        editor->Show();
        ui_testing::PumpEvents(2);
        const int result = script(*editor);
        editor->Hide();
        return result;
    });
}

void Type(VDBGrid::VDBGridEditRow& editor, int row, const wxString& text) {
    wxGrid* grid = editor.GetEditorGrid();
    grid->SetCellValue(row, 0, text);
    // SetCellValue changes the cell without sending an event, so the change event is sent by hand.
    wxGridEvent changed(grid->GetId(), wxEVT_GRID_CELL_CHANGED, grid, row, 0);
    grid->GetEventHandler()->ProcessEvent(changed);
}

void Press(wxWindow& dialog, int id) {
    wxWindow* button = dialog.FindWindow(id);
    ASSERT_NE(button, nullptr) << "no button " << id;
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

// Takes wxMOD_ flags, which may be combined, and sets the matching key states on the event.
void Key(wxGrid& grid, int key, int modifiers) {
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = key;
    event.m_controlDown = (modifiers & wxMOD_CONTROL) != 0;
    event.m_shiftDown = (modifiers & wxMOD_SHIFT) != 0;
    event.m_altDown = (modifiers & wxMOD_ALT) != 0;
    event.SetEventObject(grid.GetGridWindow());
    grid.GetGridWindow()->GetEventHandler()->ProcessEvent(event);
}

}  // namespace gridtest
