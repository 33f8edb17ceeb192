// The export settings confirmation over ride data files written by the ride
// libraries, and the export dialog's OK and check-all buttons around it.
#include <gtest/gtest.h>
#include <wx/checklst.h>
#include <wx/grid.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/text.h"
#include "common/test_support.h"
#include "uilib/exportsettings_support.h"
#include "uilib/importdialog_support.h"
#include "uilib/rides/sdmiexportdialog.h"
#include "uilib/ui_test_support.h"

using namespace export_testing;
using namespace import_dialog_testing;
using Confirmation = VSDMI_ExportDialog::VSettingsConfirmationDialog;

namespace {

// The predicate accepts whichever wxGrid Find offers first, so this suits a dialog that holds a
// single grid.
wxGrid* Grid(wxWindow* dialog) {
    return Find<wxGrid>(dialog, [](wxGrid*) { return true; });
}

// The result has one element per grid column, left to right, so comparing it with an expected
// vector checks the number and order of the columns as well as their texts.
std::vector<std::wstring> GridRow(wxGrid* grid, int row) {
    std::vector<std::wstring> cells;
    for (int column = 0; column < grid->GetNumberCols(); ++column)
        cells.push_back(grid->GetCellValue(row, column).ToStdWstring());
    return cells;
}

class ExportConfirmation : public testing::Test {
protected:
    // ModalAnswers() is shared by the tests of the process; an answer left by an earlier test
    // would be taken by the first dialog opened here.
    void SetUp() override { ui_testing::ModalAnswers().Clear(); }
    // A queued answer that nobody took means that an expected dialog did not open. The count has
    // to be read before Clear, which then keeps the leftover from reaching the next test.
    void TearDown() override {
        EXPECT_EQ(ui_testing::ModalAnswers().PendingAnswers(), 0u) << "unused answers";
        ui_testing::ModalAnswers().Clear();
    }
    std::wstring File(const std::string& name) { return UTF8ToWString(folder_.File(name)); }

    // Fixture members are built before SetUp, so each test starts with this scope in place. The
    // tests that need options that are not loaded set the initialized flag to false themselves.
    DetectOptionsScope options_{true};
    testing_support::TempFolder folder_{"trelvik-export"};
};

// The fields are written in one order and shown in another: VPS_VENDOR goes to column 1, VPS to
// column 2 and VPS_EKASUI to column 3. The second file has just the car id, so its vendor and name
// show the fallback texts; the third has no file behind it and falls back for the car id too.
TEST_F(ExportConfirmation, OneRowPerFileWithARedCellForACyrillicCarId) {
    WriteRide(folder_.File("ride1.z7f"), {{L"VPS", L"ЦНИИ-4"}, {L"VPS_EKASUI", L"ДС17"}, {L"VPS_VENDOR", L"ВЕЛОРН"}});
    WriteRide(folder_.File("ride2.z7f"), {{L"VPS_EKASUI", L"X42"}});
    const std::vector<std::wstring> files = {File("ride1.z7f"), File("ride2.z7f"), File("missing.z7f")};
    Confirmation dialog(nullptr, files);
    EXPECT_EQ(dialog.GetTitle(), wxString(L"Подтвердите настройки экспорта"));
    EXPECT_FALSE(dialog.HasFlag(wxRESIZE_BORDER));
    wxGrid* grid = Grid(&dialog);
    ASSERT_NE(grid, nullptr);
    // Both sizes are asserted, not just expected, because the reads below use fixed row and column
    // numbers.
    ASSERT_EQ(grid->GetNumberRows(), 3);
    ASSERT_EQ(grid->GetNumberCols(), 7);
    std::vector<std::wstring> labels;
    for (int column = 0; column < 7; ++column) labels.push_back(grid->GetColLabelValue(column).ToStdWstring());
    EXPECT_EQ(labels, (std::vector<std::wstring>{L"Имя файла", L"Производитель", L"Название ВПС", L"ID вагона",
                                                 L"Источник ШК", L"Источник зазоров", L"Источник температуры"}));
    EXPECT_EQ(GridRow(grid, 0), (std::vector<std::wstring>{L"ride1.z7f", L"ВЕЛОРН", L"ЦНИИ-4", L"ДС17", L"спереди", L"ППР",
                                                       L"Радиоавионика"}));
    EXPECT_EQ(GridRow(grid, 1), (std::vector<std::wstring>{L"ride2.z7f", L"РАДИОАВИОНИКА", L"ЭРА-2", L"X42", L"спереди",
                                                       L"ППР", L"Радиоавионика"}));
    EXPECT_EQ(GridRow(grid, 2), (std::vector<std::wstring>{L"missing.z7f", L"РАДИОАВИОНИКА", L"ЭРА-2", L"7781",
                                                       L"спереди", L"ППР", L"Радиоавионика"}));
    // The red mark belongs to the Cyrillic car id "ДС17" in row 0. "X42" and "7781" in the same
    // column stay unmarked, and so does the Cyrillic "ЦНИИ-4" in column 2, so Cyrillic text in the
    // name column does not bring the mark.
    EXPECT_EQ(grid->GetCellBackgroundColour(0, 3), wxColour(255, 0, 0));
    for (auto [row, column] : {std::pair{1, 3}, {2, 3}, {0, 2}})
        EXPECT_NE(grid->GetCellBackgroundColour(row, column), wxColour(255, 0, 0)) << row << "," << column;
    EXPECT_FALSE(grid->IsEditable());
    EXPECT_EQ(grid->GetSelectionMode(), wxGrid::wxGridSelectRows);
    EXPECT_EQ(grid->GetRowLabelSize(), 0);
    EXPECT_EQ(grid->GetCellHighlightPenWidth(), 0);

    dialog.Show();
    ui_testing::PumpEvents(20);
    const std::string shot = testing_support::ArtifactFolder() + "/stationfiles-confirmation.png";
    EXPECT_GT(ui_testing::SaveScreenshotOnceDrawn(&dialog, shot, 10), 10) << shot;
    dialog.Hide();
    // The window was shown without a modal loop for the screenshot and is hidden again before the
    // modal run, in which the click on Yes must end the dialog with that id.
    EXPECT_EQ(RunModal(dialog, {}, [&] { Click(&dialog, wxID_YES); }), wxID_YES);
}

// No rows, and both buttons and the close box still end the dialog.
TEST_F(ExportConfirmation, AnEmptyFileListStillShowsTheDialog) {
    const std::vector<std::wstring> none;
    Confirmation dialog(nullptr, none);
    EXPECT_EQ(Grid(&dialog)->GetNumberRows(), 0);
    EXPECT_EQ(Grid(&dialog)->GetNumberCols(), 7);
    // One dialog object is run three times, so ending a run must leave it fit for the next.
    // Close() has to count as Cancel.
    EXPECT_EQ(RunModal(dialog, {}, [&] { Click(&dialog, wxID_YES); }), wxID_YES);
    EXPECT_EQ(RunModal(dialog, {}, [&] { Click(&dialog, wxID_CANCEL); }), wxID_CANCEL);
    EXPECT_EQ(RunModal(dialog, {}, [&] { dialog.Close(); }), wxID_CANCEL);
}

TEST_F(ExportConfirmation, AnOptionSetNotLoadedLeavesTheConstructor) {
    // The flag is cleared before the dialog is built. With no files in the list, the exception
    // cannot come from reading a ride.
    GetOptionsInstance<VDetectOptions>().initialized = false;
    const std::vector<std::wstring> none;
    try {
        Confirmation dialog(nullptr, none);
        FAIL() << "built without loaded options";
    } catch (const std::runtime_error& e) {
        // rfind with position 0 can match at index 0 alone, so this is a "starts with" test: the
        // wording is compared letter for letter, while text after it is free.
        EXPECT_EQ(std::string(e.what()).rfind("Object class VDetectOptions is not initialaized.", 0), 0u) << e.what();
    }
}

// OK shows the confirmation over the export dialog's files: confirmed gives
// OK, "Отмена" or the close box of the confirmation gives Cancel.
TEST_F(ExportConfirmation, ExportDialogEndsAsTheConfirmationAnswered) {
    WriteRide(folder_.File("ride.z7f"), {{L"VPS_EKASUI", L"A1"}});
    // other.z7f is never written, yet it must be listed in the confirmation like the file that
    // exists.
    const std::vector<std::wstring> files = {File("ride.z7f"), File("other.z7f")};
    VSDMI_ExportDialog dialog(nullptr, files);
    for (int answer : {int(wxID_YES), int(wxID_CANCEL)}) {
        std::vector<std::wstring> shown;
        const int ended = ui_testing::RunModal(dialog, [&] {
            // The answer is queued before the click because OK opens the confirmation at once. The
            // callback gets that open dialog, copies the file name from column 0 of each row and
            // returns the id that ends it. Without a grid the loop is skipped, and the comparison
            // of the names fails instead of the program crashing.
            ui_testing::ModalAnswers().Answer([&shown, answer](wxDialog* confirmation) {
                wxGrid* grid = Grid(confirmation);
                for (int row = 0; grid && row < grid->GetNumberRows(); ++row) shown.push_back(GridRow(grid, row)[0]);
                return answer;
            });
            Click(&dialog, wxID_OK);
        });
        EXPECT_EQ(ended, answer == wxID_YES ? wxID_OK : wxID_CANCEL);
        EXPECT_EQ(shown, (std::vector<std::wstring>{L"ride.z7f", L"other.z7f"}));
    }

    wxCheckListBox* list = Kinds(&dialog);
    ASSERT_NE(list, nullptr);
    // One item is checked beforehand, so a button that merely toggled the items would leave this
    // one unchecked and fail.
    list->Check(1);
    Click(&dialog, wxID_SELECTALL);
    EXPECT_EQ(Checks(list), (std::vector<bool>{true, true}));

    dialog.Show();
    ui_testing::PumpEvents(20);
    const std::string shot = testing_support::ArtifactFolder() + "/stationfiles-export.png";
    EXPECT_GT(ui_testing::SaveScreenshotOnceDrawn(&dialog, shot, 10), 10) << shot;
    dialog.Hide();
}

// A confirmation that cannot be built is shown; the export dialog stays open.
TEST_F(ExportConfirmation, ExportDialogShowsAConfirmationThatFails) {
    const std::vector<std::wstring> files = {File("ride.z7f")};
    VSDMI_ExportDialog dialog(nullptr, files);
    // The options are switched off after the export dialog is built, so the failure arises when OK
    // builds the confirmation.
    GetOptionsInstance<VDetectOptions>().initialized = false;
    ui_testing::ModalAnswers().Answer(wxID_OK);
    dialog.Show();
    // The dialog is shown without a modal loop, so control comes back here once the error box is
    // answered, and IsShown can tell whether OK closed it.
    Click(&dialog, wxID_OK);
    const std::vector<ui_testing::ModalSeen> seen = ui_testing::ModalAnswers().TakeSeen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, wxString(L"Ошибка"));
    EXPECT_TRUE(seen[0].message.Contains(L"VDetectOptions is not initialaized")) << seen[0].message.utf8_string();
    EXPECT_TRUE(dialog.IsShown());
    dialog.Hide();
}

}  // namespace
