// The comparison with an EKASUI package from its dialog: the dialog, the run
// and its waiting, the result page through the program's template, the
// failures, the preview and the saved file.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>

#include <algorithm>
#include <boost/filesystem.hpp>
#include <functional>
#include <memory>
#include <set>

#include "baselib/text.h"
#include "common/dbsupport.h"
#include "common/test_support.h"
#include "implib/ekasui/ekasuicomparator.h"
#include "uilib/imports/compareekasuidialog.h"
#include "uilib/imports/comparisonpreview.h"
#include "uilib/imports/comparisonresult.h"
#include "uilib/ui_test_support.h"

namespace {

using testing_support::LogCapture;
using testing_support::ReadBytes;
using testing_support::WriteBytes;
using ui_testing::ModalAnswers;

// The comparison XML the engine's own tests hold as golden.
std::string GoldenXml() { return ReadBytes(testing_support::DataFolder() + "/../../implib/data/ekasui_comparison.xml"); }

// Lets a file saved with CRLF line ends be compared with the LF page the preview received.
std::string WithoutCarriageReturns(std::string text) {
    std::erase(text, '\r');
    return text;
}

// Remembers what the preview was given and answers as told.
struct PreviewSpy {
    int answer = wxID_OK;
    int calls = 0;
    std::string page;
    wxString title;
    // The returned callback holds a pointer to this spy, so the spy must outlive each run that
    // uses it. It reads answer when called, so a test can change the answer between runs.
    VComparisonPreview Preview() {
        return [this](wxWindow*, const std::string& shown, const wxString& caption) {
            ++calls;
            page = shown;
            title = caption;
            return answer;
        };
    }
};

// One passport database with two ways of direction 12, one kilometre and the
// road 17, and a package folder; made once for the suite.
class CompareEKASUI : public testing::Test {
protected:
    // The inserts depend on their order: ways look up the direction, the period looks up way 1,
    // and the kilometre is created once per period. Only way 1 gets a period, so the database ends
    // up with a single kilometre, number 5, running from 0 to 900 with length 900. Tests compare
    // their package rows with these values.
    static void SetUpTestSuite() {
        folder_ = std::make_unique<dbtest::ServerFolder>();
        db_ = dbtest::NewPassportDatabase("", folder_->File("passport.fdb"));
        VIBTransaction t = db_->StartTransaction();
        for (const char* sql : {
                 "insert into ADM_ROAD(code, name) values('17', 'Московская')",
                 "insert into ADM_DIRECTION(code, name, enu_dir_type_id) values('12', 'Главное', 0)",
                 "insert into ADM_WAY(code, adm_direction_id) select '1', id from ADM_DIRECTION where code = '12'",
                 "insert into ADM_WAY(code, adm_direction_id) select '2', id from ADM_DIRECTION where code = '12'",
                 "insert into TPL_NST_KM_PERIOD(adm_way_id, start_date, end_date) select w.id, '2000-01-01', "
                 "'2099-12-31' from ADM_WAY w where w.code = '1'",
                 "insert into TPL_NST_KM(tpl_nst_km_period_id, km, start_m, end_m, len) select id, 5, 0, 900, 900 "
                 "from TPL_NST_KM_PERIOD",
             })
            db_->ExecuteImmediate(t, sql);
        db_->Commit(t);
    }
    static void TearDownTestSuite() {
        // The database is released before the folder that holds its file.
        db_.reset();
        folder_.reset();
    }
    // Answers and seen dialogs live in a shared object, so leftovers of an earlier test are
    // dropped here.
    void SetUp() override { ModalAnswers().Clear(); }
    void TearDown() override { EXPECT_EQ(ModalAnswers().PendingAnswers(), 0u) << "unused answers"; }

    // The constructor already fills the way list from the package folder, so Way.xml has to be
    // written before this call. Each dialog gets a fresh transaction object but shares the suite's
    // database.
    std::unique_ptr<VCompareEKASUIDialog> Make() {
        return std::make_unique<VCompareEKASUIDialog>(nullptr, db_, std::make_shared<VIBTransaction>(),
                                                      StringToWString(package_.Path()));
    }
    // Replaces the whole KM.xml; the caller passes only the km elements, and the root element is
    // added here.
    void WriteKm(const std::string& rows) {
        WriteBytes(package_.File("KM.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KM_result>" + rows +
                                                "</KM_result>\n");
    }
    // Returns the first combo box among the direct children, or null when there is none.
    static wxComboBox* WayChoice(wxWindow* dialog) {
        for (wxWindow* child : dialog->GetChildren())
            if (auto* box = dynamic_cast<wxComboBox*>(child)) return box;
        return nullptr;
    }
    // The id must belong to a control of the dialog, because the event is sent through that
    // control.
    static void Click(wxWindow* dialog, int id) {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(dialog->FindWindow(id));
        dialog->FindWindow(id)->GetEventHandler()->ProcessEvent(event);
    }
    // Shows the dialog modally and runs the steps inside its modal loop.
    static int RunModal(wxDialog& dialog, const std::vector<int>& answers, std::function<void()> steps) {
        return ui_testing::RunModal(dialog, answers, std::move(steps));
    }

    // The database is shared by the whole suite, while package_ is a new folder for each test, so
    // package files never carry over from one test to the next.
    static std::unique_ptr<dbtest::ServerFolder> folder_;
    static std::shared_ptr<VIBDatabase> db_;
    testing_support::TempFolder package_{"trelvik-compare"};
};

std::unique_ptr<dbtest::ServerFolder> CompareEKASUI::folder_;
std::shared_ptr<VIBDatabase> CompareEKASUI::db_;

TEST_F(CompareEKASUI, TheDialogListsTheStepsAndTheWaysAndRefusesNoStep) {
    WriteBytes(package_.File("Way.xml"), "<WAY_result><way UP_NOM=\"12\" NOM=\"1\"/><way UP_NOM=\"7\" NOM=\"3\"/>"
                                         "</WAY_result>");
    auto dialog = Make();
    EXPECT_EQ(dialog->GetTitle(), wxString(L"Сравнение БД ЗЕМТ-7 с БПД ЕКАСУИ"));
    EXPECT_TRUE(dialog->HasFlag(wxRESIZE_BORDER));
    EXPECT_EQ(dialog->FindWindow(wxID_OK)->GetLabel(), wxString(L"Сравнить"));
    EXPECT_EQ(dialog->FindWindow(wxID_CANCEL)->GetLabel(), wxString(L"Отмена"));
    wxCheckListBox* steps = dialog->GetStepList();
    ASSERT_EQ(steps->GetCount(), 1u);
    EXPECT_EQ(steps->GetString(0), wxString(L"Нестандартные километры"));
    EXPECT_TRUE(steps->IsChecked(0));
    wxComboBox* ways = WayChoice(dialog.get());
    ASSERT_NE(ways, nullptr);
    const wxArrayString strings = ways->GetStrings();
    const std::vector<wxString> items(strings.begin(), strings.end());
    // Three general choices come first, then the two ways of the database, then the pair found
    // only in Way.xml. The pair 12 - 1 is in both sources but is listed once.
    EXPECT_EQ(items, (std::vector<wxString>{L"Все направления-пути", L"Только главные", L"Только станционные",
                                            L"12 - 1", L"12 - 2", L"7 - 3"}));
    EXPECT_EQ(ways->GetSelection(), 0);
    EXPECT_EQ(dialog->GetKnownWays().directionKinds.at(L"12"), 0);

    // Nothing checked: the message, and the dialog stays open.
    bool stillOpen = false;
    // The single answer is for the message box that the first click opens. The second click, with
    // the step checked again and item 4 (12 - 2) selected, closes the dialog with OK.
    int result = RunModal(*dialog, {wxID_OK}, [&] {
        steps->Check(0, false);
        Click(dialog.get(), wxID_OK);
        stillOpen = dialog->IsModal();
        steps->Check(0);
        ways->SetSelection(4);
        Click(dialog.get(), wxID_OK);
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(result, wxID_OK);
    const auto seen = ModalAnswers().TakeSeen();
    // The first entry is the compare dialog itself, the second the message box.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].message, wxString(L"Необходимо выбрать типы данных для сравнения."));
    EXPECT_EQ(dialog->GetWayChoice().mode, 3);
    EXPECT_EQ(dialog->GetWayChoice().direction, L"12");
    EXPECT_EQ(dialog->GetWayChoice().way, L"2");

    dialog->Show();
    ui_testing::PumpEvents(20);
    const std::string shot = testing_support::ArtifactFolder() + "/compare_ekasui_dialog.png";
    EXPECT_GT(ui_testing::SaveScreenshotOnceDrawn(dialog.get(), shot, 10), 10) << shot;
    dialog->Hide();

    // Cancel ends it with 5101, and a closed connection is only shown.
    result = RunModal(*dialog, {}, [&] { Click(dialog.get(), wxID_CANCEL); });
    EXPECT_EQ(result, wxID_CANCEL);
    // Drops the dialog just run, so the count below covers only the message about the closed
    // connection. The answer is queued before the constructor runs because that message opens
    // inside it.
    ModalAnswers().TakeSeen();
    ModalAnswers().Answer(wxID_OK);
    VCompareEKASUIDialog closed(nullptr, std::make_shared<VIBDatabase>(), nullptr, StringToWString(package_.Path()));
    EXPECT_EQ(ModalAnswers().TakeSeen().size(), 1u);
    // Three general choices plus the two pairs of the package make 5; without a connection the
    // database adds no ways.
    EXPECT_EQ(WayChoice(&closed)->GetCount(), 5u) << "the pairs of Way.xml";
}

// Besides the golden page, checks that both an empty text and XML cut off in the middle of a tag
// give an empty page instead of an error.
TEST_F(CompareEKASUI, TheTemplateTurnsTheGoldenXmlIntoTheGoldenHtml) {
    const std::string html = MakeComparisonHtml(UTF8ToWString(GoldenXml()), GetComparisonTemplatePath());
    EXPECT_EQ(html, ReadBytes(testing_support::DataFolder() + "/ekasui_comparison.html"));
    EXPECT_EQ(MakeComparisonHtml(L"", GetComparisonTemplatePath()), "");
    EXPECT_EQ(MakeComparisonHtml(L"<result><kms", GetComparisonTemplatePath()), "");
}

TEST_F(CompareEKASUI, ARunShowsItsDifferencesAndSavesThemAsAWindowsTextFile) {
    // Differs from the database only in the length: 25 here against 900 there, for kilometre 5 of
    // way 12-1.
    WriteKm("<km UP_NOM=\"12\" PUT_NOM=\"1\" KM=\"5\" BEGIN_M=\"0\" END_M=\"900\" LENGTH=\"25\" SITEID=\"17\"/>");
    auto dialog = Make();
    // The modal run only collects the choices; the comparison itself is made later by
    // CompareWithEKASUI, from the same dialog object.
    ASSERT_EQ(RunModal(*dialog, {}, [&] { Click(dialog.get(), wxID_OK); }), wxID_OK);
    // Forgets the compare dialog, so that the later count of one stands for the file dialog alone.
    ModalAnswers().TakeSeen();

    PreviewSpy preview;
    const std::string saved = package_.File("result.htm");
    // Runs when the save dialog opens, which happens because the spy answers the preview with OK.
    // Any other kind of dialog is cancelled, and then no file is written for the checks below.
    ModalAnswers().Answer([&](wxDialog* chooser) {
        auto* files = dynamic_cast<wxFileDialog*>(chooser);
        if (!files) return int(wxID_CANCEL);
        EXPECT_EQ(files->GetMessage(), wxString(L"Сохранить результат сравнения в HTML"));
        EXPECT_EQ(files->GetFilename(), wxString(L"zemt7_ekasui.htm"));
        EXPECT_EQ(files->GetWildcard(), wxString(L"Файлы HTM (*.htm)|*.htm|Все файлы (*.*)|*.*"));
        EXPECT_TRUE(files->HasFlag(wxFD_SAVE) && files->HasFlag(wxFD_OVERWRITE_PROMPT));
        ui_testing::ChooseFilePath(*files, wxString::FromUTF8(saved));
        return int(wxID_OK);
    });
    CompareWithEKASUI(*dialog, preview.Preview());
    EXPECT_EQ(dialog->m_chosenSteps, std::set<std::int32_t>{0});
    EXPECT_EQ(dialog->m_slotCount, 1u);
    EXPECT_EQ(preview.calls, 1);
    EXPECT_EQ(preview.title, wxString(L"Результат сравнения"));
    EXPECT_NE(preview.page.find("<td>12-1</td>"), std::string::npos) << preview.page;
    EXPECT_NE(preview.page.find("<td class=\"number\">25</td>"), std::string::npos);
    EXPECT_EQ(ModalAnswers().TakeSeen().size(), 1u) << "the file dialog";

    const std::string bytes = ReadBytes(saved);
    EXPECT_EQ(WithoutCarriageReturns(bytes), preview.page);
    // Equal counts would also hold for a file without line ends, 0 and 0, so the next check asks
    // for at least one CRLF pair.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\r'), std::count(bytes.begin(), bytes.end(), '\n'));
    EXPECT_NE(bytes.find("\r\n"), std::string::npos);
}

TEST_F(CompareEKASUI, AStepThatEndedEarlyIsAFailureNotAnEmptyPage) {
    // No KM.xml in the folder.
    auto dialog = Make();
    PreviewSpy preview;
    ModalAnswers().Answer(wxID_OK);
    LogCapture log;
    // The dialog is never shown here: its step is checked from the start, so the comparison can
    // run on it as constructed.
    CompareWithEKASUI(*dialog, preview.Preview());
    EXPECT_EQ(preview.calls, 0);
    const auto seen = ModalAnswers().TakeSeen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, wxString(L"Ошибка"));
    // The box puts a general line in front of the step's own error text, while the log holds the
    // step's text alone.
    EXPECT_EQ(seen[0].message, wxString(L"Сравнение не выполнено:\nФайл KM.xml не существует."));
    EXPECT_EQ(log.Lines(1), std::vector<std::wstring>{L"Файл KM.xml не существует."}) << "logged once, by the step";

    // Nothing differs: the empty page (no document to transform), saved empty.
    WriteKm("<km UP_NOM=\"12\" PUT_NOM=\"1\" KM=\"5\" BEGIN_M=\"0\" END_M=\"900\" LENGTH=\"900\" SITEID=\"17\"/>");
    auto again = Make();
    preview.answer = wxID_CANCEL;
    CompareWithEKASUI(*again, preview.Preview());
    // The spy's page starts out empty, so only the call count proves that an empty page was really
    // handed to the preview.
    EXPECT_EQ(preview.calls, 1);
    EXPECT_EQ(preview.page, "");
    EXPECT_TRUE(ModalAnswers().TakeSeen().empty()) << "cancelled: no file dialog";
}

TEST_F(CompareEKASUI, WithoutTheTemplateOnlyTheBoxIsShown) {
    PreviewSpy preview;
    ModalAnswers().Answer(wxID_OK);
    LogCapture log;
    // Only the path is made here; the file does not exist until the second half of the test writes
    // it.
    const std::wstring missing = StringToWString(package_.File("ekasui_comparison.xsl"));
    ShowComparisonResult(nullptr, UTF8ToWString(GoldenXml()), preview.Preview(), missing);
    EXPECT_EQ(preview.calls, 0);
    const auto seen = ModalAnswers().TakeSeen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, wxString(L"Ошибка"));
    EXPECT_EQ(seen[0].message, wxString(L"Файл XSL не найден!"));
    EXPECT_TRUE(seen[0].style & wxICON_ERROR);
    EXPECT_EQ(log.Lines(1), std::vector<std::wstring>{L"Файл XSL не найден! " + missing});

    // A template that does not compile: the XML itself is shown.
    WriteBytes(package_.File("EKASUI_comparison.xsl"), "<xsl:stylesheet");
    // Cancelling the preview ends the run before a save dialog, for which no answer is queued.
    preview.answer = wxID_CANCEL;
    ShowComparisonResult(nullptr, UTF8ToWString(GoldenXml()), preview.Preview(), missing);
    EXPECT_EQ(preview.calls, 1) << "found in another letter case";
    EXPECT_EQ(preview.page, GoldenXml());
}

TEST_F(CompareEKASUI, ThePreviewShowsThePageAndAnswersWithItsButtons) {
    VComparisonPreviewDialog preview(nullptr, "<html><body><p>Страница</p></body></html>", L"Результат сравнения");
    EXPECT_EQ(preview.GetTitle(), wxString(L"Результат сравнения"));
    EXPECT_EQ(preview.FindWindow(wxID_OK)->GetLabel(), wxString(L"Продолжить"));
    EXPECT_EQ(preview.FindWindow(wxID_CANCEL)->GetLabel(), wxString(L"Отмена"));
    EXPECT_TRUE(preview.HasFlag(wxRESIZE_BORDER));
    // One dialog object is run modally twice, so it must stay usable after its first modal loop
    // ends.
    for (int id : {wxID_OK, wxID_CANCEL}) {
        const int result = RunModal(preview, {}, [&] { Click(&preview, id); });
        EXPECT_EQ(result, id);
    }
}

// Needs no database, so it stands outside the fixture and uses a folder of its own.
TEST(ComparisonPage, SavedAsTextWithCrLfAndAnUnwritableFileIsLogged) {
    testing_support::TempFolder folder("trelvik-page");
    EXPECT_TRUE(SaveComparisonPage(StringToWString(folder.File("page.htm")), "a\nб\n"));
    // Each LF became CRLF and the two-byte UTF-8 letter was kept as it was: 5 bytes in, 7 bytes
    // out.
    EXPECT_EQ(ReadBytes(folder.File("page.htm")), "a\r\nб\r\n");
    LogCapture log;
    // The parent folders don't exist, so the file can't be created; the caller gets false and the
    // log one line.
    EXPECT_FALSE(SaveComparisonPage(StringToWString(folder.File("no/such/folder.htm")), "a"));
    EXPECT_EQ(log.Lines(1), std::vector<std::wstring>{L"Не удалось сохранить результат в файл."});
}

}  // namespace
