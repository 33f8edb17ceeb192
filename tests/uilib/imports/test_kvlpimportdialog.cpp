// The KVL-P package import dialog, and an import under the progress window.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/combobox.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "baselib/text.h"
#include "common/dbsupport.h"
#include "common/waits.h"
#include "implib/kvlp/kvlpdriver.h"
#include "uilib/dialogs/ids.h"
#include "uilib/imports/kvlpimportdialog.h"
#include "uilib/dialogs/messageboxprompt.h"
#include "uilib/dialogs/progresswindow.h"
#include "uilib/ui_test_support.h"
#include "uilib/importdialog_support.h"

namespace {

using namespace import_dialog_testing;

// A WAY table of two parts that repeats its pairs, within a part and across them.
std::string WayPart(int number, const std::string& rows) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<objects version_bpd=\"1\" dor=\"17\" package_num=\"" +
           std::to_string(number) + "\" package_count=\"2\">\n" + rows + "</objects>\n";
}

// The dialog over such a package folder and a passport database made once
// for the suite.
class KVLPImportDialog : public testing::Test {
protected:
    // The two names differ in case, Way.00.xml and WAY.01.xml, and both have to be found as parts
    // of one table. In part 1 the pair 2/1 repeats; part 2 repeats 10/1 from part 1, adds 2/10 and
    // has a row without nom. Six rows thus leave three pairs. No ways are added to the database,
    // so the list comes from the files alone.
    static void SetUpTestSuite() {
        folder_ = std::make_unique<dbtest::ServerFolder>();
        db_ = dbtest::NewPassportDatabase("", folder_->File("passport.fdb"));
        package_ = std::make_unique<testing_support::TempFolder>("trelvik-package");
        testing_support::WriteBytes(package_->File("Way.00.xml"),
                                    WayPart(1, "  <way up_nom=\"2\" nom=\"1\"/>\n  <way up_nom=\"10\" nom=\"1\"/>\n"
                                               "  <way up_nom=\"2\" nom=\"1\"/>\n"));
        testing_support::WriteBytes(package_->File("WAY.01.xml"),
                                    WayPart(2, "  <way up_nom=\"10\" nom=\"1\"/>\n  <way up_nom=\"2\" nom=\"10\"/>\n"
                                               "  <way up_nom=\"3\"/>\n"));
    }
    static void TearDownTestSuite() {
        db_.reset();
        folder_.reset();
        package_.reset();
    }
    void SetUp() override { ui_testing::ModalAnswers().Clear(); }
    void TearDown() override { EXPECT_EQ(ui_testing::ModalAnswers().PendingAnswers(), 0u) << "unused answers"; }

    std::unique_ptr<VImportFromBPDKVLP> Make() {
        return std::make_unique<VImportFromBPDKVLP>(nullptr, db_, std::make_shared<VIBTransaction>(),
                                                    StringToWString(package_->Path()));
    }
    // Commits at once, since the dialogs read through other transactions and would not see pending
    // changes. The database serves the whole suite, so a test has to put back what it changes.
    void Exec(const char* sql) {
        VIBTransaction t = db_->StartTransaction();
        db_->ExecuteImmediate(t, sql);
        db_->Commit(t);
    }

    static std::unique_ptr<dbtest::ServerFolder> folder_;
    static std::shared_ptr<VIBDatabase> db_;
    static std::unique_ptr<testing_support::TempFolder> package_;
};

std::unique_ptr<dbtest::ServerFolder> KVLPImportDialog::folder_;
std::shared_ptr<VIBDatabase> KVLPImportDialog::db_;
std::unique_ptr<testing_support::TempFolder> KVLPImportDialog::package_;

TEST_F(KVLPImportDialog, ControlsAndWhatTheyOffer) {
    auto dialog = Make();
    EXPECT_EQ(dialog->GetTitle(), wxString(L"Импорт из ЕКАСУИ"));
    EXPECT_TRUE(dialog->HasFlag(wxRESIZE_BORDER));
    const struct {
        int id;
        const wchar_t* label;
    } controls[] = {{5000, L"Импорт"},
                    {5037, L"Инвертировать выделение"},
                    {5101, L"Отмена"},
                    {5111, L"Очищать направления-пути перед импортом"},
                    {5034, L"Очищать данные перед импортом"}};
    for (const auto& c : controls) {
        wxWindow* control = dialog->FindWindow(c.id);
        ASSERT_NE(control, nullptr) << c.id;
        EXPECT_EQ(control->GetLabel(), wxString(c.label));
    }
    EXPECT_FALSE(dynamic_cast<wxCheckBox*>(dialog->FindWindow(5111))->GetValue());
    EXPECT_TRUE(dynamic_cast<wxCheckBox*>(dialog->FindWindow(5034))->GetValue());

    wxCheckListBox* kinds = Kinds(dialog.get());
    ASSERT_NE(kinds, nullptr);
    const std::vector<std::wstring> captions = Items(kinds);
    ASSERT_EQ(captions.size(), 17u);
    EXPECT_EQ(captions.front(), L"Направления");
    EXPECT_EQ(captions[12], L"Диаметр отверстий в рельсах");
    EXPECT_EQ(captions.back(), L"Точки излома кривых");
    EXPECT_EQ(Checks(kinds), std::vector<bool>(17, true));
    EXPECT_EQ(Items(LengthChoice(dialog.get())), (std::vector<std::wstring>{L"0", L"1000"}));
    EXPECT_EQ(LengthChoice(dialog.get())->GetStringSelection(), wxString(L"1000"));
    // Each pair once, over both parts; "10" sorts before "2"; a row without a way code is left out.
    EXPECT_EQ(Items(WayChoice(dialog.get())),
              (std::vector<std::wstring>{L"Все направления-пути", L"Только главные", L"Только станционные", L"10 - 1",
                                         L"2 - 1", L"2 - 10"}));
    EXPECT_EQ(WayChoice(dialog.get())->GetSelection(), 0);

    dialog->Show();
    ui_testing::PumpEvents(20);
    const std::string shot = testing_support::ArtifactFolder() + "/kvlp_import_dialog.png";
    EXPECT_GT(ui_testing::SaveScreenshotOnceDrawn(dialog.get(), shot, 10), 10) << shot;
    dialog->Hide();
}

TEST_F(KVLPImportDialog, TheStoredKilometreLength) {
    Exec("update SRV_OPTIONS set DEFAULT_KM_LENGTH = 0");
    // The temporary dialog lives until the end of the full expression, so its control is still
    // there when the text is read.
    EXPECT_EQ(LengthChoice(Make().get())->GetStringSelection(), wxString(L"0"));

    Exec("delete from SRV_OPTIONS");
    dbtest::LogCapture log;
    auto dialog = Make();
    // Put back right after the constructor has met the missing row, so that other tests find a
    // length of 1000 again, also in place of the 0 set above.
    Exec("insert into SRV_OPTIONS(DEFAULT_KM_LENGTH) values(1000)");
    EXPECT_EQ(LengthChoice(dialog.get())->GetStringSelection(), wxString(L"1000"));
    EXPECT_EQ(log.Lines(1), (std::vector<std::wstring>{L"В настройках БД отсутствует длина километра по-умолчанию. "
                                                       L"Установлено значение 1000 м."}));
}

TEST_F(KVLPImportDialog, TheChoicesReachTheContext) {
    auto dialog = Make();
    const struct {
        int item;
        std::int32_t mode;
        const wchar_t* direction;
        const wchar_t* way;
    } cases[] = {{0, 0, L"", L""}, {1, 1, L"", L""}, {2, 2, L"", L""}, {3, 3, L"10", L"1"}, {5, 3, L"2", L"10"}};
    // One dialog is run five times, so every run must overwrite the earlier choice. A listed pair
    // gives mode 3 and is split in two: item 3, "10 - 1", becomes direction 10 and way 1. The
    // clearing flags follow the untouched boxes each time.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        const int result = RunModal(*dialog, {}, [&] {
            WayChoice(dialog.get())->SetSelection(c.item);
            Click(dialog.get(), ID_KVLP_IMPORT);
        });
        EXPECT_EQ(result, 5000);
        const VKVLPImportContext& context = dialog->GetContext();
        EXPECT_EQ(context.m_wayMode, c.mode);
        EXPECT_EQ(context.m_chosenDirection, c.direction);
        EXPECT_EQ(context.m_chosenWay, c.way);
        EXPECT_FALSE(context.m_clearDirectionsAndWays);
        EXPECT_TRUE(context.m_clearData);
    }

    // Each run above left a record of its own, so they are dropped here and the count below covers
    // one run alone.
    ui_testing::ModalAnswers().TakeSeen();
    wxCheckListBox* kinds = Kinds(dialog.get());
    kinds->Check(4, false);
    std::vector<bool> once, twice;
    const int cancelled = RunModal(*dialog, {wxID_OK}, [&] {
        Click(dialog.get(), ID_KVLP_INVERT_SELECTION);
        once = Checks(kinds);
        Click(dialog.get(), ID_KVLP_INVERT_SELECTION);
        twice = Checks(kinds);
        for (unsigned int i = 0; i < kinds->GetCount(); ++i) kinds->Check(i, false);
        Click(dialog.get(), ID_KVLP_IMPORT);
        EXPECT_TRUE(dialog->IsModal()) << "the dialog stays open";
        Click(dialog.get(), wxID_CANCEL);
    });
    EXPECT_EQ(cancelled, 5101);
    std::vector<bool> expected(17, true);
    expected[4] = false;
    EXPECT_EQ(twice, expected);
    std::vector<bool> inverted(17, false);
    inverted[4] = true;
    EXPECT_EQ(once, inverted);
    const auto seen = ui_testing::ModalAnswers().TakeSeen();
    // Record 0 is the modal run of the dialog, record 1 the refusal.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].message.ToStdWstring(), L"Необходимо выбрать типы загружаемых данных.");

    // Every option is moved away from its starting value, so none can pass by keeping a default.
    // All kinds were cleared in the run before, which leaves just the first and the last checked.
    const int chosen = RunModal(*dialog, {}, [&] {
        kinds->Check(0);
        kinds->Check(16);
        dynamic_cast<wxCheckBox*>(dialog->FindWindow(ID_KVLP_CLEAR_WAYS))->SetValue(true);
        dynamic_cast<wxCheckBox*>(dialog->FindWindow(ID_KVLP_CLEAR_DATA))->SetValue(false);
        LengthChoice(dialog.get())->SetSelection(0);
        Click(dialog.get(), ID_KVLP_IMPORT);
    });
    EXPECT_EQ(chosen, 5000);
    std::vector<bool> only(17);
    only[0] = only[16] = true;
    const VKVLPImportContext& context = dialog->GetContext();
    EXPECT_EQ(context.m_dataKinds, only);
    EXPECT_TRUE(context.m_clearDirectionsAndWays);
    EXPECT_FALSE(context.m_clearData);
    EXPECT_EQ(context.m_defaultKmLength, L"0");
}

// The import's speeds worker stands still, counted, until the screen shows
// its progress window.
std::atomic<bool> g_shotTaken{false};

void StandingWorker(VKVLPImportContext& context, VKVLPWorkerCells& cells) {
    // Counts first, then the start mark, so they are in place once the worker is reported as
    // started.
    cells.total = 2500;
    cells.processed = 1000;
    cells.MarkStarted();
    // Past the bound the worker goes on: the test then fails on its missing shot.
    if (!testing_support::WaitUntil([] { return g_shotTaken.load(); }, std::chrono::milliseconds(1)))
        ADD_FAILURE() << "the progress window was never shot";
    // The summary is shared in the context, so it is written under its mutex, and before MarkDone,
    // so the text is there when the import sees the worker finished. MarkDone is reached after a
    // timed-out wait as well; without it the worker would never report its end.
    std::lock_guard<std::mutex> lock(context.m_summaryMutex);
    context.m_importSummary += L" • скоростей: 1000 из 2500\n";
    cells.MarkDone();
}

TEST_F(KVLPImportDialog, AnImportUnderTheProgressWindow) {
    auto dialog = Make();
    // The context is filled by hand here and the dialog is not run, so kind 7 is the one kind
    // imported.
    VKVLPImportContext& context = dialog->GetContext();
    std::fill(context.m_dataKinds.begin(), context.m_dataKinds.end(), false);
    context.m_dataKinds[7] = true;
    // A copy of the table, so the replaced worker stays inside this test.
    VKVLPKindTable kinds = KVLPKinds();
    kinds[7].worker = StandingWorker;

    // Between the driver's polls: a picture of the progress window, once the
    // screen has had a second to show the worker's counts.
    const std::string shot = testing_support::ArtifactFolder() + "/kvlp_import_progress.png";
    g_shotTaken = false;
    int colours = 0, ticks = 0;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* window : wxTopLevelWindows) {
            // The order of the conditions matters: ticks goes up only when a shown window has the
            // right title. The first four such ticks are skipped, and the fifth, at 200 ms each,
            // comes about a second after the window appeared.
            if (!window->IsShown() || window->GetLabel() != L"Импорт данных из БПД КВЛП" || ++ticks < 5) continue;
            // Refresh only marks the window; Update paints it at once, so the picture has the
            // current counts.
            window->Refresh();
            window->Update();
            // A picture with 20 colours or fewer counts as not drawn yet, and the next tick tries
            // again. Colours are counted only when the file was saved.
            if (ui_testing::SaveWindowScreenshot(window, shot) && (colours = ui_testing::CountColours(shot)) > 20) {
                g_shotTaken = true;
                timer.Stop();
            }
        }
    });
    timer.Start(200);
    // The factory is global and is set just for this import: it is in place before the call and
    // cleared after it, so later tests don't get it by accident.
    RegisterProgressWindowFactory();
    ui_testing::ModalAnswers().Answer(wxID_OK);
    VMessageBoxPrompt prompt(dialog.get());
    KVLP_ImportPackage(context, prompt, kinds);
    SetProgressWindowFactory(nullptr);
    timer.Stop();

    EXPECT_TRUE(g_shotTaken) << shot << " has " << colours << " colours";
    const auto seen = ui_testing::ModalAnswers().TakeSeen();
    // No dialog was run modally here, so the results box is the only record and sits at index 0.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, wxString(L"Результаты импорта"));
    // rfind with position 0 gives 0 only if the message starts with the text. The elapsed time
    // behind it differs from run to run, so the rest is not compared.
    EXPECT_EQ(seen[0].message.ToStdWstring().rfind(L"Импортировано:\n\n • скоростей: 1000 из 2500\n\n\nИмпорт "
                                                   L"выполнен за ",
                                                   0),
              0u);
}

}  // namespace
