/*
 * Drives the EKASUI import dialog the way a user would: a test builds it over a prepared folder
 * and database, runs it modally with a lambda that sets controls and sends commands, then reads
 * the result code and the context the dialog filled in. Message boxes are answered from the queue
 * in ui_testing::ModalAnswers(), which must be loaded before a box appears and which also records
 * what was shown. Several tests run one dialog more than once and rely on the control state that
 * the previous run left behind.
 */
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/combobox.h>
#include <wx/msgdlg.h>

#include <functional>
#include <memory>
#include <vector>

#include "baselib/text.h"
#include "common/dbsupport.h"
#include "uilib/imports/ekasuiimportdialog.h"
#include "uilib/dialogs/ids.h"
#include "uilib/ui_test_support.h"
#include "uilib/importdialog_support.h"

namespace {

using namespace import_dialog_testing;

// The dialog over a package folder with Way.xml and a passport database with
// ways, both made once for the suite and only read by the tests.
class EKASUIImportDialog : public testing::Test {
protected:
    // The pairs are picked against each other: the database holds 10/1 and 2/10, the file 10/1 and
    // 2/1. One pair is in both sources and each source has one of its own, so the list is right
    // only if the two are merged.
    static void SetUpTestSuite() {
        folder_ = std::make_unique<dbtest::ServerFolder>();
        db_ = dbtest::NewPassportDatabase("", folder_->File("passport.fdb"));
        VIBTransaction t = db_->StartTransaction();
        for (const char* sql : {
                 "insert into ADM_DIRECTION(code, name, enu_dir_type_id) values('10', 'Главное', 0)",
                 "insert into ADM_DIRECTION(code, name, enu_dir_type_id) values('2', 'Станция', 1)",
                 "insert into ADM_WAY(code, adm_direction_id) select '1', id from ADM_DIRECTION where code = '10'",
                 "insert into ADM_WAY(code, adm_direction_id) select '10', id from ADM_DIRECTION where code = '2'",
             })
            db_->ExecuteImmediate(t, sql);
        db_->Commit(t);
        package_ = std::make_unique<testing_support::TempFolder>("trelvik-package");
        testing_support::WriteBytes(package_->File("Way.xml"),
                                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<WAY_result>\n"
                                    "  <way UP_NOM=\"10\" NOM=\"1\"/>\n  <way UP_NOM=\"2\" NOM=\"1\"/>\n"
                                    "</WAY_result>\n");
    }
    static void TearDownTestSuite() {
        // The database is released before the folder that holds its file. The members are static
        // and would otherwise live until the program ends.
        db_.reset();
        folder_.reset();
        package_.reset();
    }
    void SetUp() override { ui_testing::ModalAnswers().Clear(); }
    void TearDown() override { EXPECT_EQ(ui_testing::ModalAnswers().PendingAnswers(), 0u) << "unused answers"; }

    // The default arguments are evaluated at each call, so db_ is read after SetUpTestSuite has
    // filled it. An empty folder name stands for the suite's package; a test passes its own
    // arguments to get a dialog without a connection or without Way.xml.
    std::unique_ptr<VImportFromEKASUIDialog> Make(std::shared_ptr<VIBDatabase> database = db_,
                                                  std::string folder = "") {
        return std::make_unique<VImportFromEKASUIDialog>(
            nullptr, database, std::make_shared<VIBTransaction>(),
            StringToWString(folder.empty() ? package_->Path() : folder), L"bpd_17_test");
    }

    static std::unique_ptr<dbtest::ServerFolder> folder_;
    static std::shared_ptr<VIBDatabase> db_;
    static std::unique_ptr<testing_support::TempFolder> package_;
};

std::unique_ptr<dbtest::ServerFolder> EKASUIImportDialog::folder_;
std::shared_ptr<VIBDatabase> EKASUIImportDialog::db_;
std::unique_ptr<testing_support::TempFolder> EKASUIImportDialog::package_;

const wchar_t* const kNoKind = L"Необходимо выбрать типы загружаемых данных.";

}  // namespace

TEST_F(EKASUIImportDialog, ControlsAndWhatTheyOffer) {
    auto dialog = Make();
    EXPECT_EQ(dialog->GetTitle(), wxString(L"Импорт из ЕКАСУИ"));
    EXPECT_TRUE(dialog->HasFlag(wxRESIZE_BORDER));
    const struct {
        int id;
        const wchar_t* label;
    } buttons[] = {{5000, L"XML-FULL"},
                   {5123, L"XML-UPDATE"},
                   {5037, L"Инвертировать выделение"},
                   {5101, L"Отмена"},
                   {5117, L"Игнорировать даты при обновлении"}};
    for (const auto& b : buttons) {
        wxWindow* control = dialog->FindWindow(b.id);
        ASSERT_NE(control, nullptr) << b.id;
        EXPECT_EQ(control->GetLabel(), wxString(b.label));
    }
    // The web import has no button, although its command still ends the dialog with this number;
    // see OtherEndings.
    EXPECT_EQ(dialog->FindWindow(5152), nullptr);

    wxCheckListBox* kinds = Kinds(dialog.get());
    ASSERT_NE(kinds, nullptr);
    const std::vector<std::wstring> captions = Items(kinds);
    ASSERT_EQ(captions.size(), 27u);
    EXPECT_EQ(captions.front(), L"Нестандартные километры");
    EXPECT_EQ(captions[13], L"Категория пути");
    EXPECT_EQ(captions.back(), L"Парки");
    EXPECT_EQ(Checks(kinds), std::vector<bool>(27, true));

    ASSERT_NE(LengthChoice(dialog.get()), nullptr);
    EXPECT_EQ(Items(LengthChoice(dialog.get())), (std::vector<std::wstring>{L"0", L"1000"}));
    EXPECT_EQ(LengthChoice(dialog.get())->GetStringSelection(), wxString(L"1000"));
    wxComboBox* ways = WayChoice(dialog.get());
    ASSERT_NE(ways, nullptr);
    // A pair of both Way.xml and the database is listed once; "10" sorts before "2".
    EXPECT_EQ(Items(ways), (std::vector<std::wstring>{L"Все направления-пути", L"Только главные",
                                                      L"Только станционные", L"10 - 1", L"2 - 1", L"2 - 10"}));
    EXPECT_EQ(ways->GetSelection(), 0);

    dialog->Show();
    ui_testing::PumpEvents(20);
    const std::string shot = testing_support::ArtifactFolder() + "/ekasui_import_dialog.png";
    EXPECT_GT(ui_testing::SaveScreenshotOnceDrawn(dialog.get(), shot, 10), 10) << shot;
    dialog->Hide();
}

TEST_F(EKASUIImportDialog, ImportModesFromTheWayChoice) {
    auto dialog = Make();
    const struct {
        int item;
        std::int32_t mode;
        const wchar_t* direction;
        const wchar_t* way;
    } cases[] = {{0, 0, L"", L""}, {1, 1, L"", L""}, {2, 2, L"", L""}, {3, 3, L"10", L"1"}, {5, 3, L"2", L"10"}};
    // One dialog serves all the cases, so each run has to overwrite the choice left in the
    // context. Items 0 to 2 give modes 0 to 2 with no pair. A listed pair gives mode 3 and is
    // split: item 5, "2 - 10", becomes direction 2 and way 10.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        const int result = RunModal(*dialog, {}, [&] {
            WayChoice(dialog.get())->SetSelection(c.item);
            Click(dialog.get(), ID_EKASUI_IMPORT_FULL);
        });
        EXPECT_EQ(result, 5000);
        const VEKASUIImportContext& context = dialog->GetContext();
        EXPECT_EQ(context.m_wayMode, c.mode);
        EXPECT_EQ(context.m_chosenDirection, c.direction);
        EXPECT_EQ(context.m_chosenWay, c.way);
        EXPECT_FALSE(context.m_updateMode);
    }
}

TEST_F(EKASUIImportDialog, InvertingTheKindsAndImportsWithoutAKind) {
    auto dialog = Make();
    wxCheckListBox* kinds = Kinds(dialog.get());
    // With one kind off, the state is neither all checked nor all unchecked, so a real inversion
    // differs from checking or clearing the whole list.
    kinds->Check(4, false);
    std::vector<bool> expected(27, true);
    expected[4] = false;
    std::vector<bool> once, twice;
    const int result = RunModal(*dialog, {wxID_OK, wxID_OK}, [&] {
        Click(dialog.get(), ID_EKASUI_INVERT_SELECTION);
        once = Checks(kinds);
        Click(dialog.get(), ID_EKASUI_INVERT_SELECTION);
        twice = Checks(kinds);
        for (unsigned int i = 0; i < kinds->GetCount(); ++i) kinds->Check(i, false);
        Click(dialog.get(), ID_EKASUI_IMPORT_FULL);
        Click(dialog.get(), ID_EKASUI_IMPORT_UPDATE);
        EXPECT_TRUE(dialog->IsModal()) << "the dialog stays open";
        Click(dialog.get(), wxID_CANCEL);
    });
    EXPECT_EQ(result, wxID_CANCEL);
    std::vector<bool> inverted(27, false);
    inverted[4] = true;
    EXPECT_EQ(once, inverted);
    EXPECT_EQ(twice, expected);
    const auto seen = ui_testing::ModalAnswers().TakeSeen();
    // Two boxes give three records: the first is the modal run of the dialog itself, so the loop
    // starts at 1.
    ASSERT_EQ(seen.size(), 3u);
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(seen[i].message.ToStdWstring(), kNoKind);
        // The mask keeps just the button bits, so icon flags don't matter and a Yes/No box would
        // fail.
        EXPECT_EQ(seen[i].style & (wxOK | wxYES_NO), wxOK);
    }

    // Chosen kinds reach the context.
    const int chosen = RunModal(*dialog, {}, [&] {
        // The run before left every kind unchecked, so these two are the whole selection: the
        // first and the last of the 27.
        kinds->Check(0);
        kinds->Check(26);
        Click(dialog.get(), ID_EKASUI_IMPORT_UPDATE);
    });
    EXPECT_EQ(chosen, 5000);
    std::vector<bool> only(27);
    only[0] = only[26] = true;
    EXPECT_EQ(dialog->GetContext().m_dataKinds, only);
    EXPECT_TRUE(dialog->GetContext().m_updateMode);
    EXPECT_EQ(dialog->GetContext().m_defaultKmLength, L"1000");
}

TEST_F(EKASUIImportDialog, IgnoringTheDatesIsAskedAndOnlyUpdatesTakeIt) {
    auto dialog = Make();
    auto* box = dynamic_cast<wxCheckBox*>(dialog->FindWindow(ID_EKASUI_IGNORE_HRONODATE));
    ASSERT_NE(box, nullptr);
    // SetValue changes the box without sending wxEVT_CHECKBOX, so the event that a user's click
    // would cause is sent separately.
    auto check = [&] {
        box->SetValue(true);
        Send(dialog.get(), wxEVT_CHECKBOX, ID_EKASUI_IGNORE_HRONODATE, 1);
    };
    // Both start with the opposite of what is expected, so a lambda that never ran would fail.
    bool afterNo = true, afterYes = false;
    // The answers are used in order: No for the first tick, which has to take the check mark off
    // again, Yes for the second, which leaves it on.
    int result = RunModal(*dialog, {wxID_NO, wxID_YES}, [&] {
        check();
        afterNo = box->GetValue();
        check();
        afterYes = box->GetValue();
        box->SetValue(false);
        Send(dialog.get(), wxEVT_CHECKBOX, ID_EKASUI_IGNORE_HRONODATE, 0);  // unchecking asks nothing
        // No event goes with this one, so the box is on again without a third question.
        box->SetValue(true);
        Click(dialog.get(), ID_EKASUI_IMPORT_FULL);
    });
    EXPECT_EQ(result, 5000);
    EXPECT_FALSE(afterNo);
    EXPECT_TRUE(afterYes);
    const auto seen = ui_testing::ModalAnswers().TakeSeen();
    // Two questions and the dialog's own run; a question on unchecking would have made it four.
    ASSERT_EQ(seen.size(), 3u);
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(seen[i].caption, wxString(L"Вы уверены?"));
        EXPECT_EQ(seen[i].message.ToStdWstring(),
                  L"Вы точно уверены, что хотите игнорировать HRONODATE при обновлении БПД ЕКАСУИ?\n"
                  L"Эта настройка - экспериментальная!");
        EXPECT_EQ(seen[i].style & (wxYES_NO | wxNO_DEFAULT | wxICON_WARNING),
                  wxYES_NO | wxNO_DEFAULT | wxICON_WARNING);
    }
    EXPECT_FALSE(dialog->GetContext().m_ignoreHronoDate) << "XML-FULL never takes the box";
    EXPECT_FALSE(dialog->GetContext().m_updateMode);

    // The box is still checked from the run above, so the other button alone changes what the
    // context gets. No answer is queued, as the question belongs to the tick and not to the
    // import.
    result = RunModal(*dialog, {}, [&] { Click(dialog.get(), ID_EKASUI_IMPORT_UPDATE); });
    EXPECT_EQ(result, 5000);
    EXPECT_TRUE(dialog->GetContext().m_ignoreHronoDate);
    EXPECT_TRUE(dialog->GetContext().m_updateMode);
}

TEST_F(EKASUIImportDialog, OtherEndings) {
    auto dialog = Make();
    EXPECT_EQ(RunModal(*dialog, {}, [&] { Click(dialog.get(), ID_EKASUI_IMPORT_WEB); }), 5152);
    EXPECT_EQ(RunModal(*dialog, {}, [&] { Click(dialog.get(), wxID_CANCEL); }), 5101);
    // Closing the window counts as Cancel: both give 5101, which is wxID_CANCEL.
    EXPECT_EQ(RunModal(*dialog, {}, [&] { dialog->Close(); }), 5101);
}

TEST_F(EKASUIImportDialog, DatabaseErrorsAreShownAndTheDialogOpens) {
    testing_support::TempFolder noWayFile("trelvik-package");
    // Both answers must be queued before Make, because the constructor itself shows the boxes.
    ui_testing::ModalAnswers().Answer(wxID_OK);
    ui_testing::ModalAnswers().Answer(wxID_OK);
    // A database object that was never connected, over a folder without Way.xml: neither source
    // can supply a pair.
    auto dialog = Make(std::make_shared<VIBDatabase>(), noWayFile.Path());
    const auto seen = ui_testing::ModalAnswers().TakeSeen();
    ASSERT_EQ(seen.size(), 2u);
    for (const auto& box : seen) {
        EXPECT_EQ(box.caption, wxString(L"Ошибка"));
        EXPECT_EQ(box.message.ToStdWstring(), L"Нет соединения с базой данных. ");
    }
    EXPECT_EQ(Items(WayChoice(dialog.get())),
              (std::vector<std::wstring>{L"Все направления-пути", L"Только главные", L"Только станционные"}));
    EXPECT_EQ(LengthChoice(dialog.get())->GetStringSelection(), wxString(L"1000"));
}
