// A grid's rows to a delimited-text file and back, and the find command.
#include <wx/fdrepdlg.h>

#include "baselib/text.h"
#include "common/test_support.h"
#include "dblib/database.h"
#include "grid_test_support.h"
#include "uilib/exportimporttextfile.h"

namespace {

using Texts = std::vector<std::wstring>;

using testing_support::Utf8;

class GridFiles : public gridtest::GridTest {
protected:
    // This hides the base class's static function, so it has to call it, and first, since Run
    // needs the database. IMP gets the rows (1, 'n1') to (5, 'n5'); the counts in the tests below
    // assume that each test starts with just these five.
    static void SetUpTestSuite() {
        GridTest::SetUpTestSuite();
        Run("create table IMP (ID integer not null primary key, NAME varchar(20))");
        for (int id = 1; id <= 5; ++id) Run("insert into IMP values (" + std::to_string(id) + ", 'n" + std::to_string(id) + "')");
    }

    void SetUp() override {
        GridTest::SetUp();
        grid_ = MakeGrid(Shared());
    }

    void LoadImp() {
        // The numbers in the markers are column positions of the select: #0 is ID and #1 is NAME.
        // The "order by" keeps row numbers predictable for the checks on screen order.
        grid_->SetQueries(L"select ID, NAME from IMP order by ID", L"insert into IMP values ('$NEW_#0', '$NEW_#1')",
                          L"", L"delete from IMP where ID='$OLD_#0'");
    }

    // A file with the grid's header line and these lines, in the list
    // separator's form.
    std::wstring File(const std::vector<std::string>& lines) {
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
    grid_->SaveToFile(path);
    const std::string bytes = testing_support::ReadBytes(folder_.File("out.csv"));
    // A find result of 0 means that the file begins with the UTF-8 byte order mark, followed by
    // the first two captions.
    EXPECT_EQ(bytes.find("\xEF\xBB\xBF" + Utf8(L"Код") + Sep() + Utf8(L"Название") + Sep()), 0u);

    VExportImportTextFile file(path, 1, L"");
    std::vector<std::wstring> captions;
    for (int col = 0; col < grid_->GetNumberCols(); ++col) captions.push_back(grid_->GetColLabelValue(col).ToStdWstring());
    // The reader gets the grid's own captions as its header, and the cells are then compared with
    // the grid, so quoting and separators are checked by a round trip. Note that GetCell takes the
    // column first and GetCellText the row first.
    file.SetHeader(captions);
    ASSERT_TRUE(file.Read());
    ASSERT_EQ(file.GetRowCount(), 3);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 6; ++col) EXPECT_EQ(file.GetCell(col, row), grid_->GetCellText(row, col)) << row << " " << col;
}

TEST_F(GridFiles, ImportOverwritesTheFirstRowsOnScreenAndInsertsEachRecord) {
    LoadImp();
    const std::string s = Sep();
    // The second record's quoted field holds an apostrophe, which would end an SQL text, and the
    // separator, which would split the field; both must survive. The third line has one field for
    // two columns and is the one counted as skipped. The fourth has nothing after the separator
    // and is stored as null.
    const std::wstring path = File({"11" + s + "a", "12" + s + "\"b'c" + s + "d\"", "only one field", "13" + s});
    ui_testing::ModalAnswers().Answer(wxID_OK);
    grid_->LoadFromFile(path);
    const auto dialogs = TakeDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].message,
              L"Пропущено строк файла: 1 (число полей не совпадает с числом столбцов).");
    EXPECT_EQ(Stored(L"select ID, NAME from IMP where ID > 10 order by ID"),
              (Texts{L"11|a", L"12|b'c" + GetListSeparator() + L"d", L"13|<null>"}));
    // The three accepted records cover rows 0 to 2, which showed 1, 2 and 3, while 4 and 5 stay as
    // they were. After Reload the grid has the five old rows and the three new ones, 8 in all.
    EXPECT_EQ(Column(0), (Texts{L"11", L"12", L"13", L"4", L"5"})) << "no reload: the old rows are only covered";
    EXPECT_EQ(grid_->GetMode(), VDBGrid::MODE_BROWSE);
    grid_->Reload();
    EXPECT_EQ(grid_->GetNumberRows(), 8);
}

TEST_F(GridFiles, ImportStopsAtTheFirstFailedRowWhichDeleteThenRemovesFromTheGridOnly) {
    LoadImp();
    const std::string s = Sep();
    ui_testing::ModalAnswers().Answer(wxID_OK);
    // ID 1 already exists, so the second record breaks the primary key. By then 21 is stored and
    // stays stored; 22 is not tried. The failed record remains on screen in row 1, with the grid
    // still in insert mode.
    grid_->LoadFromFile(File({"21" + s + "x", "1" + s + "duplicate", "22" + s + "y"}));
    ASSERT_EQ(TakeDialogs().size(), 1u);
    EXPECT_EQ(grid_->GetMode(), VDBGrid::MODE_INSERT);
    EXPECT_EQ(Column(1), (Texts{L"x", L"duplicate", L"n3", L"n4", L"n5"}));
    EXPECT_EQ(Stored(L"select ID from IMP where ID > 10"), Texts{L"21"});

    ui_testing::ModalAnswers().Answer(wxID_YES);
    grid_->DeleteRecords();
    // The one dialog is the question answered with Yes; an error box would make it two.
    EXPECT_EQ(TakeDialogs().size(), 1u) << "no statement, no error";
    EXPECT_EQ(grid_->GetMode(), VDBGrid::MODE_BROWSE);
    // Five original rows and the imported 21 make 6, so deleting the unsaved row took nothing from
    // the table.
    EXPECT_EQ(Stored(L"select count(*) from IMP"), Texts{L"6"});
    EXPECT_EQ(Column(0), (Texts{L"1", L"2", L"3", L"4", L"5", L"21"}));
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
    // The path of a folder is given as the file name, so it cannot be opened for writing.
    grid_->SaveToFile(StringToWString(folder_.Path()));
    dialogs = TakeDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].message.find(L"Не удалось записать файл ("), 0u);

    // The captions are the right ones in the wrong order. The file is passed over without a
    // message, and the table keeps its five rows.
    testing_support::WriteBytes(folder_.File("other.csv"), "NAME" + Sep() + "ID\r\n1" + Sep() + "2\r\n");
    grid_->LoadFromFile(StringToWString(folder_.File("other.csv")));
    EXPECT_TRUE(TakeDialogs().empty());
    EXPECT_EQ(Stored(L"select count(*) from IMP"), Texts{L"5"});
}

TEST_F(GridFiles, FindMovesTheCursorAndSaysWhenNothingIsFound) {
    grid_->SetQueries(gridtest::ItemsSelect, L"", L"", L"");
    grid_->SetGridCursor(0, 0);
    // Sends the event that a find window would send, without opening one. ProcessEvent handles it
    // before it returns, so the cursor can be checked right after.
    auto request = [&](wxEventType type, int flags, const wxString& text) {
        wxFindDialogEvent event(type, wxID_ANY);
        event.SetFlags(flags);
        event.SetFindString(text);
        grid_->GetEventHandler()->ProcessEvent(event);
    };
    // The flags lack wxFR_MATCHCASE, so the upper-case text may match whatever the case of the
    // cell.
    request(wxEVT_FIND, wxFR_DOWN, L"МОСТ");
    EXPECT_EQ(grid_->GetGridCursorRow(), 2);
    EXPECT_EQ(grid_->GetGridCursorCol(), 1);
    EXPECT_EQ(grid_->GetSelectedRowValue(0), L"3");
    // Without wxFR_DOWN the search goes upwards, from row 2 back to row 0.
    request(wxEVT_FIND_NEXT, 0, L"кривая");
    EXPECT_EQ(grid_->GetGridCursorRow(), 0);

    ui_testing::ModalAnswers().Answer(wxID_OK);
    request(wxEVT_FIND_NEXT, wxFR_DOWN | wxFR_WHOLEWORD, L"Кривая");
    const auto dialogs = TakeDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].message, L"Поиск завершён");
    EXPECT_EQ(dialogs[0].caption, L"");
    EXPECT_EQ(grid_->GetGridCursorRow(), 0) << "the cursor stays";

    // A second opening replaces the window; what was entered stays.
    grid_->OnFindCommand();
    wxFindReplaceDialog* first = grid_->GetFindWindow();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetTitle(), L"Поиск");
    grid_->GetFindSettings().SetFindString(L"мост");
    grid_->GetFindSettings().SetFlags(wxFR_DOWN | wxFR_MATCHCASE);
    grid_->OnFindCommand();
    ui_testing::PumpEvents(2);
    // The window is asked for again here because the pointer in "first" belongs to the replaced
    // window and must not be used any more.
    EXPECT_NE(grid_->GetFindWindow(), nullptr);
    EXPECT_EQ(grid_->GetFindWindow()->GetData()->GetFindString(), L"мост");
    EXPECT_EQ(grid_->GetFindWindow()->GetData()->GetFlags(), wxFR_DOWN | wxFR_MATCHCASE);
}

}  // namespace
