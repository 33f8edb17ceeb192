// A grid's rows to a delimited-text file and back, and the find command.
#include <wx/checkbox.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>

#include "baselib/text.h"
#include "common/test_support.h"
#include "dblib/dblib.h"
#include "uilib/grid_test_support.h"
#include "uilib/grid/exportimporttextfile.h"
#include "uilib/grid/gridfinddialog.h"
#include "uilib/dialogs/ids.h"

namespace {

using Texts = std::vector<std::wstring>;

using testing_support::Utf8;

// Drives a live grid against a shared database table and files in a temporary folder. The suite
// setup creates the table once, and each test then gets its own grid on the shared connection. An
// import test writes a file, queues answers for the message boxes the load will raise, loads, and
// then compares the boxes, the grid's cells and the stored rows. The export test reads the saved
// file back through the text-file class, and the last test works the find window through its
// controls.
class GridFiles : public gridtest::GridTest {
protected:
    // Expected counts and id lists in the tests start from these five rows, ids 1 to 5 with names
    // n1 to n5. Another row here would change them.
    static void SetUpTestSuite() {
        GridTest::SetUpTestSuite();
        Run("create table IMP (ID integer not null primary key, NAME varchar(20))");
        for (int id = 1; id <= 5; ++id) Run("insert into IMP values (" + std::to_string(id) + ", 'n" + std::to_string(id) + "')");
    }

    void SetUp() override {
        GridTest::SetUp();
        grid_ = MakeGrid(Shared());
    }

    // The column numbers in the templates follow the select's order: #0 is ID, #1 is NAME. The
    // third statement is left empty, so only an insert and a delete are given to the grid.
    void LoadImp() {
        grid_->SetQueries(L"select ID, NAME from IMP order by ID", L"insert into IMP values ('$NEW_#0', '$NEW_#1')",
                          L"", L"delete from IMP where ID='$OLD_#0'");
    }

    // A file with the grid's header line and these lines, in the list
    // separator's form.
    std::wstring File(const std::vector<std::string>& lines) {
        // The header is the two column names of LoadImp's select, since a file with another header
        // loads nothing. Every call rewrites the same in.csv, so a returned path is good only
        // until the next call.
        const std::string sep = Utf8(GetListSeparator());
        std::string bytes = "\xEF\xBB\xBF" "ID" + sep + "NAME\r\n";
        for (const auto& line : lines) bytes += line + "\r\n";
        testing_support::WriteBytes(folder_.File("in.csv"), bytes);
        return StringToWString(folder_.File("in.csv"));
    }

    std::string Sep() const { return Utf8(GetListSeparator()); }

    testing_support::TempFolder folder_;
};

TEST_F(GridFiles, ExportWritesTheTextsAsTheGridShowsThem) {
    grid_->SetQueries(gridtest::ItemsSelect, L"", L"", L"");
    const std::wstring path = StringToWString(folder_.File("out.csv"));
    // SaveToFile raises no box on success, so no answer is queued before it.
    grid_->SaveToFile(path);
    const std::string bytes = testing_support::ReadBytes(folder_.File("out.csv"));
    // A find result of 0 means the file begins with these bytes: the byte-order mark, then the
    // first two captions, each followed by the separator because more columns come after.
    EXPECT_EQ(bytes.find("\xEF\xBB\xBF" + Utf8(L"Код") + Sep() + Utf8(L"Название") + Sep()), 0u);

    VExportImportTextFile file(path, 1, L"");
    std::vector<std::wstring> captions;
    // Read accepts the file only when its header equals the given captions, so they are taken from
    // the grid's own labels and set before Read.
    for (int col = 0; col < grid_->GetNumberCols(); ++col) captions.push_back(grid_->GetColLabelValue(col).ToStdWstring());
    file.SetHeader(captions);
    ASSERT_TRUE(file.Read());
    ASSERT_EQ(file.GetRowCount(), 3);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 6; ++col) EXPECT_EQ(file.GetCell(col, row), grid_->GetCellText(row, col)) << row << " " << col;
}

TEST_F(GridFiles, ImportOverwritesTheFirstRowsOnScreenAndInsertsEachRecord) {
    LoadImp();
    const std::string s = Sep();
    // Four lines for two columns: the second has a separator inside quotes and still counts as two
    // fields, the third has one field and is skipped, and the last ends in a separator, which
    // gives an empty NAME that is stored as null.
    const std::wstring path = File({"11" + s + "a", "12" + s + "\"b'c" + s + "d\"", "only one field", "13" + s});
    // The box is modal and opens inside LoadFromFile, so its answer must be queued before the
    // call.
    ui_testing::ModalAnswers().Answer(wxID_OK);
    grid_->LoadFromFile(path);
    const auto dialogs = TakeDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].message,
              L"Пропущено строк файла: 1 (число полей не совпадает с числом столбцов).");
    EXPECT_EQ(Stored(L"select ID, NAME from IMP where ID > 10 order by ID"),
              (Texts{L"11|a", L"12|b'c" + GetListSeparator() + L"d", L"13|<null>"}));
    // Three records were loaded, so rows 1 to 3 show 11, 12 and 13, while rows 4 and 5 keep their
    // old ids.
    EXPECT_EQ(Column(0), (Texts{L"11", L"12", L"13", L"4", L"5"})) << "no reload: the old rows are only covered";
    EXPECT_EQ(grid_->GetMode(), VDBGrid::MODE_BROWSE);
    grid_->Reload();
    // The five rows of the setup and the three inserted ones: 5 + 3 = 8.
    EXPECT_EQ(grid_->GetNumberRows(), 8);
}

// A load that stops names the file's line and the reason, and the grid then
// shows the stored rows, the ones loaded before the line among them.
TEST_F(GridFiles, ImportStopsAtTheFirstRefusedLineNamesItAndShowsTheStoredRows) {
    LoadImp();
    const std::string s = Sep();
    // The cases run in order on one table, so each list of ids includes what the case before it
    // stored. Id 21 from the first case is still there in the second.
    struct Case {
        std::vector<std::string> lines;
        const wchar_t* start;   // the message's beginning
        const wchar_t* reason;  // a piece of its reason
        Texts ids;              // the grid's first column afterwards
        int boxes;              // the skipped lines' warning follows
    };
    const Case cases[] = {
        // The server's refusal: a repeated key on line 3.
        {{"21" + s + "x", "1" + s + "duplicate", "22" + s + "y"}, L"Загрузка остановлена на строке 3 файла: ",
         L"PRIMARY", {L"1", L"2", L"3", L"4", L"5", L"21"}, 1},
        // A refusal of this side, after a skipped line: file line 4.
        {{"23" + s + "z", "only one field", "x1" + s + "y", "24" + s + "w"},
         L"Загрузка остановлена на строке 4 файла: Запись не сохранена. В столбце \"ID\" должно быть число, а не \"x1\".",
         L"", {L"1", L"2", L"3", L"4", L"5", L"21", L"23"}, 2},
    };
    for (const Case& c : cases) {
        // One answer for each expected box: the stop message, and in the second case the warning
        // about the skipped line as well.
        for (int i = 0; i < c.boxes; ++i) ui_testing::ModalAnswers().Answer(wxID_OK);
        grid_->LoadFromFile(File(c.lines));
        const auto dialogs = TakeDialogs();
        ASSERT_EQ(dialogs.size(), size_t(c.boxes));
        // The stop message comes first and the warning after it, so the first box is the one to
        // examine in both cases.
        const std::wstring message = dialogs[0].message.ToStdWstring();
        EXPECT_EQ(message.find(c.start), 0u) << message;
        EXPECT_NE(message.find(c.reason), std::wstring::npos) << message;
        EXPECT_EQ(grid_->GetMode(), VDBGrid::MODE_BROWSE);
        EXPECT_EQ(Column(0), c.ids) << "the stored rows, not the file's texts";
        // The count shows that the rows before the refused line stay stored: 6 after the first
        // case, 7 after the second.
        EXPECT_EQ(Stored(L"select count(*) from IMP"), Texts{std::to_wstring(c.ids.size())});
    }
}

TEST_F(GridFiles, FilesThatCannotBeReadOrWrittenAreErrorsAndOtherHeadersDoNothing) {
    LoadImp();
    ui_testing::ModalAnswers().Answer(wxID_OK);
    grid_->LoadFromFile(StringToWString(folder_.File("missing.csv")));
    auto dialogs = TakeDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].caption, L"Ошибка");
    EXPECT_EQ(dialogs[0].message.find(L"Не удалось открыть файл ("), 0u);

    ui_testing::ModalAnswers().Answer(wxID_OK);
    // The folder itself is given as the file's path, which cannot be opened for writing.
    grid_->SaveToFile(StringToWString(folder_.Path()));
    dialogs = TakeDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].message.find(L"Не удалось записать файл ("), 0u);

    // The same two captions in the other order. The load ends without a box and without an insert,
    // so no answer is queued and the count stays 5.
    testing_support::WriteBytes(folder_.File("other.csv"), "NAME" + Sep() + "ID\r\n1" + Sep() + "2\r\n");
    grid_->LoadFromFile(StringToWString(folder_.File("other.csv")));
    EXPECT_TRUE(TakeDialogs().empty());
    EXPECT_EQ(Stored(L"select count(*) from IMP"), Texts{L"5"});
}

// The find window as the user reaches it: Ctrl+F or the context menu's item,
// the text typed, the flags ticked and "Найти" pressed.
TEST_F(GridFiles, FindWindowFromTheKeyAndTheMenuMovesTheCursor) {
    grid_->SetQueries(gridtest::ItemsSelect, L"", L"", L"");
    grid_->SetGridCursor(0, 0);
    gridtest::Key(*grid_, 'F', wxMOD_CONTROL);
    VGridFindDialog* window = grid_->GetFindWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsShown());
    // Its own texts are Russian.
    EXPECT_EQ(window->GetTitle(), L"Поиск");
    EXPECT_EQ(window->FindWindow(wxID_FIND)->GetLabel(), L"Найти");
    EXPECT_EQ(window->FindWindow(wxID_CANCEL)->GetLabel(), L"Закрыть");
    EXPECT_EQ(window->GetMatchCaseBox()->GetLabel(), L"С учётом регистра");
    EXPECT_EQ(window->GetDirectionBox()->GetString(1), L"Вниз");

    // Sets every control before each search, so no flag carries over from the previous one. In the
    // direction box 1 is down and 0 is up. The window is captured by reference, and the lambda
    // serves only the first window.
    auto find = [&](const wxString& text, bool down, bool wholeCell = false, bool matchCase = false) {
        window->GetFindText()->SetValue(text);
        window->GetDirectionBox()->SetSelection(down ? 1 : 0);
        window->GetWholeCellBox()->SetValue(wholeCell);
        window->GetMatchCaseBox()->SetValue(matchCase);
        gridtest::Press(*window, wxID_FIND);
    };
    // Capitals typed, match case off: the search goes down from row 0 and stops at row 2, column
    // 1.
    find(L"МОСТ", true);
    EXPECT_EQ(grid_->GetGridCursorRow(), 2);
    EXPECT_EQ(grid_->GetGridCursorCol(), 1);
    EXPECT_EQ(grid_->GetSelectedRowValue(0), L"3");
    // Up from row 2, the same text again: the next match, wrapping.
    find(L"кривая", false);
    EXPECT_EQ(grid_->GetGridCursorRow(), 0);
    // With match case on, the search passes rows 1 and 2 and wraps back to row 0, where it
    // started.
    find(L"Кривая", true, false, true);
    EXPECT_EQ(grid_->GetGridCursorRow(), 0) << "the only match is the cursor row, visited last";

    // The text is only a part of its cell, so the whole-cell search finds nothing and ends with a
    // box, which needs an answer ready.
    ui_testing::ModalAnswers().Answer(wxID_OK);
    find(L"Кривая", true, true);
    auto dialogs = TakeDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].message, L"Поиск завершён");
    EXPECT_EQ(dialogs[0].caption, L"");
    EXPECT_EQ(grid_->GetGridCursorRow(), 0) << "the cursor stays";

    // The context menu's item replaces the window; what was entered stays.
    grid_->PrepareContextMenu(1, 0);
    // Sends the command the menu item would send, so the menu itself need not be opened.
    wxCommandEvent item(wxEVT_MENU, ID_GRID_FIND);
    grid_->GetEventHandler()->ProcessEvent(item);
    ui_testing::PumpEvents(2);
    // The pointer has to be fetched again: the first window has been replaced and must not be used
    // from this point.
    VGridFindDialog* second = grid_->GetFindWindow();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetFindText()->GetValue(), L"Кривая");
    EXPECT_TRUE(second->GetWholeCellBox()->GetValue());
    EXPECT_FALSE(second->GetMatchCaseBox()->GetValue());
    EXPECT_EQ(second->GetDirectionBox()->GetSelection(), 1);
    // Only the text and the whole-cell flag change; the direction kept from the last search is
    // still down, so the search runs from row 0 to row 2.
    second->GetFindText()->SetValue(L"мост");
    second->GetWholeCellBox()->SetValue(false);
    gridtest::Press(*second, wxID_FIND);
    EXPECT_EQ(grid_->GetGridCursorRow(), 2);
    EXPECT_TRUE(TakeDialogs().empty());
}

}  // namespace
