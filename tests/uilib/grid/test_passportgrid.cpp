// The grid on a passport database made by the program's creation path: the
// database's own error texts, a lookup list of an enumeration, and a picture
// of a grid with its row editor open.
#include <wx/combobox.h>
#include <wx/grid.h>
#include <wx/generic/grideditors.h>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "dblib/dblib.h"
#include "uilib/grid_test_support.h"
#include "uilib/grid/dberror.h"
#include "uilib/grid/dbgrideditrow.h"

namespace {

using Texts = std::vector<std::wstring>;

// Has to stay in bare upper-case form, since that is what the lookup accepts. The first test
// repeats it as a narrow literal for std::runtime_error, so a change here must be made there too.
const wchar_t* const KnownName = L"UNQ_GRID_TEST";
const wchar_t* const KnownText = L"Такая запись уже есть в таблице";

// One database serves the whole suite, while each test gets its own transaction, frame and grid.
// What a test changes in that transaction is rolled back in TearDown, so the next test starts from
// the same rows.
class PassportGrid : public testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = std::make_unique<dbtest::ServerFolder>();
        database_ = dbtest::NewPassportDatabase("", folder_->File("passport.fdb"));
        // The row goes in under its own transaction and is committed, because the transactions the
        // tests begin later would not see it otherwise.
        VIBTransaction t = database_->StartTransaction();
        // Both constants are pasted into quoted SQL literals, so neither may contain an
        // apostrophe.
        database_->ExecuteImmediate(t, std::wstring(L"insert into SRV_ERROR_TYPES (CONSTR_NAME, DESCRIPTION) values ('") +
                                           KnownName + L"', '" + KnownText + L"')");
        database_->Commit(t);
    }
    static void TearDownTestSuite() {
        // The database file lies in the folder, so the suite's hold on the database is dropped
        // first.
        database_.reset();
        folder_.reset();
    }

    void SetUp() override {
        ui_testing::ModalAnswers().Clear();
        transaction_ = std::make_shared<VIBTransaction>(database_->StartTransaction());
        frame_ = new wxFrame(nullptr, wxID_ANY, L"Типы объектов", wxPoint(20, 20), wxSize(900, 600));
        // The frame is the grid's parent and deletes it, so the fixture keeps only a plain
        // pointer.
        grid_ = new VDBGrid(database_, transaction_, frame_, 5000);
        frame_->Show();
        ui_testing::PumpEvents(3);
    }
    void TearDown() override {
        // Destroy only schedules a frame's deletion; the events pumped next carry it out, taking
        // the grid along before its transaction is rolled back.
        frame_->Destroy();
        ui_testing::PumpEvents(2);
        if (transaction_->IsActive()) database_->Rollback(*transaction_);
        // An answer still queued means that a box the test expected never came.
        EXPECT_EQ(ui_testing::ModalAnswers().PendingAnswers(), 0u);
        ui_testing::ModalAnswers().Clear();
    }

    // Shows the error the way a grid command does and gives the boxes shown.
    std::vector<ui_testing::ModalSeen> Shown(bool expectBox, const std::function<bool()>& show, bool* shown = nullptr) {
        // The answer must be queued before the call, which does not return while its box is open.
        // With expectBox false nothing is queued.
        if (expectBox) ui_testing::ModalAnswers().Answer(wxID_OK);
        const bool result = show();
        if (shown) *shown = result;
        return ui_testing::ModalAnswers().TakeSeen();
    }

    static std::unique_ptr<dbtest::ServerFolder> folder_;
    static std::shared_ptr<VIBDatabase> database_;
    std::shared_ptr<VIBTransaction> transaction_;
    wxFrame* frame_ = nullptr;
    VDBGrid* grid_ = nullptr;
};
std::unique_ptr<dbtest::ServerFolder> PassportGrid::folder_;
std::shared_ptr<VIBDatabase> PassportGrid::database_;

TEST_F(PassportGrid, BareErrorNameShowsTheDatabasesText) {
    dbtest::LogCapture log;
    const VSimpleException error(L"Не удалось выполнить запрос.", KnownName, "query.cpp", 77);
    bool shown = false;
    auto boxes = Shown(true, [&] { return ShowDatabaseError(database_, transaction_.get(), error, nullptr); }, &shown);
    EXPECT_TRUE(shown);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, L"Ошибка");
    EXPECT_EQ(boxes[0].message, std::wstring(L"Не удалось выполнить запрос. ") + KnownText);
    // The mask lets other style bits be set, but requires both of these.
    EXPECT_EQ(boxes[0].style & (wxOK | wxICON_ERROR), wxOK | wxICON_ERROR);
    EXPECT_EQ(log.Lines(1), Texts{std::wstring(L"Не удалось выполнить запрос. ") + KnownText + L" query.cpp:77"});

    // The standard form takes the exception's text as name and message.
    boxes = Shown(true, [&] {
        return ShowDatabaseError(database_, transaction_.get(), std::runtime_error("UNQ_GRID_TEST"), nullptr);
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].message, std::wstring(KnownName) + L" " + KnownText);

    // No lookup for anything but a bare upper-case name; no text for an unknown one.
    for (const wchar_t* description : {L"unq_grid_test", L"UNQ_GRID_TEST ", L"UNQ_UNKNOWN", L"UNQ.GRID"}) {
        const VSimpleException other(L"m", description);
        // False with no box means the error is left to the caller to report.
        EXPECT_TRUE(Shown(false, [&] { return ShowDatabaseError(database_, transaction_.get(), other, nullptr); }, &shown)
                        .empty());
        EXPECT_FALSE(shown);
    }
    // The location after the name makes the text more than a bare name, so the stored row is not
    // used.
    const std::runtime_error located("UNQ_GRID_TEST [query.cpp:12]");
    EXPECT_FALSE(ShowDatabaseError(database_, transaction_.get(), located, nullptr));

    // A lookup that cannot run (no transaction) gives the caller the error back.
    VIBTransaction none;
    // The same error was shown above with a live transaction, so only the transaction makes the
    // difference here.
    EXPECT_FALSE(ShowDatabaseError(database_, &none, error, nullptr));
    EXPECT_FALSE(log.Lines(2).empty());
}

TEST_F(PassportGrid, GridReportsAKnownNameOnceAndOtherErrorsInTheGeneralBox) {
    auto boxes = Shown(true, [&] {
        // One box means the general one does not follow once the database's text has been shown.
        grid_->ReportError(VSimpleException(L"Не удалось выполнить запрос.", KnownName));
        return true;
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].message, std::wstring(L"Не удалось выполнить запрос. ") + KnownText);

    boxes = Shown(true, [&] {
        grid_->ReportError(VSimpleException(L"Не удалось выполнить запрос.", L"lower_case"));
        return true;
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].message, L"Не удалось выполнить запрос. lower_case");

    // A duplicate through the grid: the server's text in the general box.
    grid_->SetQueries(L"select ID as \"Код\", NAME as \"Название\" from ENU_REPAIR_TYPE order by ID",
                      L"insert into ENU_REPAIR_TYPE (ID, NAME) values ('$NEW_#0', '$NEW_#1')", L"", L"");
    // A name read from the table is certain to be a repeat, whatever rows the creation path put
    // there.
    const std::wstring taken = grid_->GetCellText(0, 1);
    // The editor shows each query column as a row: row 0 fills $NEW_#0 and row 1 fills $NEW_#1.
    // Pressing OK brings the error box while this answer is still running, so that box takes the
    // second answer, queued below. The insert having failed, the editor is then left with Cancel.
    ui_testing::ModalAnswers().Answer([&](wxDialog* dialog) {
        auto& editor = dynamic_cast<VDBGrid::VDBGridEditRow&>(*dialog);
        gridtest::Type(editor, 0, L"1000");
        gridtest::Type(editor, 1, taken);
        gridtest::Press(editor, wxID_OK);
        return int(wxID_CANCEL);
    });
    ui_testing::ModalAnswers().Answer(wxID_OK);
    grid_->AddRecord();
    boxes = ui_testing::ModalAnswers().TakeSeen();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].caption, L"Ошибка");
    // Only the table's name is looked for, so the test does not depend on the rest of the server's
    // wording.
    EXPECT_NE(boxes[1].message.find(L"ENU_REPAIR_TYPE"), std::wstring::npos) << boxes[1].message;
}

TEST_F(PassportGrid, LookupListHoldsExactlyTheQueryRows) {
    grid_->SetQueries(L"select ID, NUMBER, STYPE, ID as ID2, STYPE as STYPE2 from ENU_POINT_OBJECT_TYPE order by 1", L"", L"", L"");
    // Columns count from 0, so 4 is STYPE2, which appears as row 4 of the editor below. The text
    // given is a query, and its rows become the cell's list.
    grid_->SetColumnCaption(4, L"select name from ENU_WAYCAT");
    std::vector<std::wstring> expected;
    QueryColumn(database_, *transaction_, std::wstring(L"select name from ENU_WAYCAT"), expected);
    // Without this, an empty list would match an empty result and prove nothing.
    ASSERT_FALSE(expected.empty());

    // Shown without a modal loop, so the test can work on the cells itself and needs no scripted
    // answer.
    VDBGrid::VDBGridEditRow editor(grid_, L"Изменение записи", 0);
    editor.Show();
    wxGrid& cells = *editor.GetEditorGrid();
    // EnableCellEditControl acts on the cell under the cursor, so the cursor is moved first.
    cells.SetGridCursor(4, 0);
    cells.EnableCellEditControl();
    // GetCellEditor hands over a counted reference, which the smart pointer releases.
    const wxGridCellEditorPtr cellEditor(cells.GetCellEditor(4, 0));
    ASSERT_NE(dynamic_cast<wxGridCellChoiceEditor*>(cellEditor.get()), nullptr);
    auto* box = dynamic_cast<wxComboBox*>(cellEditor->GetControl());
    ASSERT_NE(box, nullptr);
    Texts items;
    for (unsigned i = 0; i < box->GetCount(); ++i) items.push_back(box->GetString(i).ToStdWstring());
    // Compares order as well as content: a sorted, shortened or padded list fails.
    EXPECT_EQ(items, expected);
    cells.DisableCellEditControl();
    editor.Hide();
}

TEST_F(PassportGrid, PictureOfAGridWithItsRowEditorOpen) {
    grid_->SetQueries(L"select ID as \"Код\", NUMBER as \"Номер\", STYPE as \"Отображать как\" from "
                      L"ENU_POINT_OBJECT_TYPE order by NUMBER",
                      L"insert", L"update ENU_POINT_OBJECT_TYPE set STYPE='$NEW_#2' where ID='$OLD_#0'", L"");
    grid_->SetColumnCaption(2, L"select STYPE from ENU_POINT_OBJECT_TYPE order by NUMBER");
    // Row 3 is the fourth object type, so the table needs at least four rows.
    grid_->SetGridCursor(3, 0);
    VDBGrid::VDBGridEditRow editor(grid_, L"Изменение записи", 0);
    editor.Show();
    editor.GetEditorGrid()->SetGridCursor(2, 0);
    // Lets both windows paint before the picture is taken.
    ui_testing::PumpEvents(20);
    const std::string path = testing_support::ArtifactFolder() + "/grid_row_editor.png";
    EXPECT_GT(ui_testing::SaveScreenshotOnceDrawn(frame_, path, 20), 20)
        << "the picture shows the grid and the editor, not an empty window";
    std::printf("screenshot: %s\n", path.c_str());
    editor.Hide();
}

}  // namespace
