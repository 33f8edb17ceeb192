// The station file chooser on a passport database: the cascading lists, the
// proposed file name, the INM file and the create button; texts with
// apostrophes; and, on a database that lacks tables, failing queries that
// are shown and rolled back.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/textctrl.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "common/dbfixture.h"
#include "common/test_support.h"
#include "uilib/importdialog_support.h"
#include "uilib/dialogs/ids.h"
#include "uilib/imports/stationfiledialog.h"
#include "uilib/imports/stationfilename.h"
#include "uilib/ui_test_support.h"

using namespace import_dialog_testing;
using Texts = std::vector<std::wstring>;

namespace {

wxComboBox* ComboList(wxWindow* dialog, int id) { return dynamic_cast<wxComboBox*>(dialog->FindWindow(id)); }

// The read-only text controls: the station file name first, the INM path second.
wxTextCtrl* Text(wxWindow* dialog, int index) {
    int seen = 0;
    for (wxWindow* child : dialog->GetChildren())
        if (auto* text = dynamic_cast<wxTextCtrl*>(child); text && seen++ == index) return text;
    return nullptr;
}

void ChooseEntry(wxWindow* dialog, int id, const std::wstring& entry) {
    wxComboBox* box = ComboList(dialog, id);
    ASSERT_NE(box, nullptr) << id;
    const int index = box->FindString(entry, true);
    ASSERT_NE(index, wxNOT_FOUND) << WStringToUTF8(entry);
    box->SetSelection(index);
    Send(dialog, wxEVT_COMBOBOX, id, index);
}

bool CreateEnabled(wxWindow* dialog) { return dialog->FindWindow(wxID_OK)->IsEnabled(); }

// Roads "11" Беспарковая (station S3 without parks), "10" Октябрьская
// (S1 Бологое with "Парк А" of ways "1п", "2п" and "Парк Б" without ways;
// S4 Депо with "Парк В" without ways; S6 Пустошь without parks) and "9'"
// Северная (S'2 Ап'ост with "П'арк" of way "3'").
dbtest::PassportDatabaseWithRows stations("stations.fdb", {
    L"insert into ADM_ROAD (ID, CODE, NAME) values (1, '10', 'Октябрьская')",
    L"insert into ADM_ROAD (ID, CODE, NAME) values (2, '9''', 'Северная')",
    L"insert into ADM_ROAD (ID, CODE, NAME) values (3, '11', 'Беспарковая')",
    L"insert into ADM_STATION (ID, ADM_ROAD_ID, CODE, NAME) values (1, 1, 'S1', 'Бологое')",
    L"insert into ADM_STATION (ID, ADM_ROAD_ID, CODE, NAME) values (2, 2, 'S''2', 'Ап''ост')",
    L"insert into ADM_STATION (ID, ADM_ROAD_ID, CODE, NAME) values (3, 3, 'S3', 'Глухая')",
    L"insert into ADM_STATION (ID, ADM_ROAD_ID, CODE, NAME) values (4, 1, 'S4', 'Депо')",
    L"insert into ADM_STATION (ID, ADM_ROAD_ID, CODE, NAME) values (6, 1, 'S6', 'Пустошь')",
    L"insert into STW_PARK (ID, ADM_STATION_ID, NAME, ENU_PARK_TYPE_ID) values (1, 1, 'Парк А', 3)",
    L"insert into STW_PARK (ID, ADM_STATION_ID, NAME, ENU_PARK_TYPE_ID) values (2, 1, 'Парк Б', 3)",
    L"insert into STW_PARK (ID, ADM_STATION_ID, NAME, ENU_PARK_TYPE_ID) values (3, 2, 'П''арк', 3)",
    L"insert into STW_PARK (ID, ADM_STATION_ID, NAME, ENU_PARK_TYPE_ID) values (4, 4, 'Парк В', 3)",
    L"insert into STW_WAY (STW_PARK_ID, CODE, ENU_WAY_TYPE_ID) values (1, '2п', 2)",
    L"insert into STW_WAY (STW_PARK_ID, CODE, ENU_WAY_TYPE_ID) values (1, '1п', 2)",
    L"insert into STW_WAY (STW_PARK_ID, CODE, ENU_WAY_TYPE_ID) values (3, '3''', 2)",
});

// The choosers on the stations database.
class StationFileDialog : public testing::Test {
protected:
    static void SetUpTestSuite() { database_ = stations.Get(); }
    static void TearDownTestSuite() { database_.reset(); }

    void SetUp() override {
        ASSERT_TRUE(database_) << "no passport database";
        ui_testing::ModalAnswers().Clear();
        stationFolder_ = UTF8ToWString(files_.Path());
        dialog_ = std::make_unique<VStationFileDialog>(nullptr, database_, stationFolder_, stationFolder_);
    }
    void TearDown() override {
        dialog_.reset();
        EXPECT_EQ(database_->GetOpenTransactionCount(), 0u) << "a list left its transaction open";
        EXPECT_EQ(ui_testing::ModalAnswers().PendingAnswers(), 0u) << "unused answers";
        ui_testing::ModalAnswers().Clear();
    }

    Texts Entries(int id) { return Items(ComboList(dialog_.get(), id)); }
    std::wstring FileNameText() { return Text(dialog_.get(), 0)->GetValue().ToStdWstring(); }
    const VStationFileName& Record() { return dialog_->GetStationFileName(); }
    // Answers the INM file dialog with the file (created) or cancels it
    // (empty name); what the dialog offered is checked.
    void AnswerInm(const std::string& name) {
        std::string path;
        if (!name.empty()) {
            path = files_.File(name);
            testing_support::WriteBytes(path, "inm");
        }
        const std::wstring folder = stationFolder_;
        ui_testing::ModalAnswers().Answer([path, folder](wxDialog* dialog) {
            auto* files = dynamic_cast<wxFileDialog*>(dialog);
            EXPECT_NE(files, nullptr);
            if (!files) return int(wxID_CANCEL);
            EXPECT_EQ(files->GetMessage(), wxString(L"Открыть"));
            EXPECT_EQ(files->GetWildcard(), wxString(L"Файлы INM (*.inm)|*.inm"));
            EXPECT_EQ(files->GetDirectory().ToStdWstring(), folder);
            EXPECT_TRUE(files->HasFlag(wxFD_OPEN) && files->HasFlag(wxFD_FILE_MUST_EXIST) &&
                        files->HasFlag(wxFD_CHANGE_DIR));
            if (path.empty()) return int(wxID_CANCEL);
            ui_testing::ChooseFilePath(*files, wxString::FromUTF8(path));
            return int(wxID_OK);
        });
        Click(dialog_.get(), ID_STATION_FILE_INM);
    }
    void ExpectNoName() {
        EXPECT_EQ(FileNameText(), L"");
        EXPECT_TRUE(Record().stationCode.empty() && Record().roadCode.empty() && Record().wayCode.empty());
        EXPECT_FALSE(CreateEnabled(dialog_.get()));
    }

    static std::shared_ptr<VIBDatabase> database_;
    testing_support::TempFolder files_{"trelvik-stations"};
    std::wstring stationFolder_;
    std::unique_ptr<VStationFileDialog> dialog_;
};

std::shared_ptr<VIBDatabase> StationFileDialog::database_;

TEST_F(StationFileDialog, ChoosingARoadFillsEveryListAndProposesAName) {
    EXPECT_EQ(Entries(ID_STATION_FILE_ROAD), (Texts{L"11 - Беспарковая", L"10 - Октябрьская", L"9' - Северная"}));
    for (int id : {ID_STATION_FILE_STATION, ID_STATION_FILE_PARK, ID_STATION_FILE_WAY}) {
        EXPECT_TRUE(Entries(id).empty());
        EXPECT_FALSE(ComboList(dialog_.get(), id)->IsEnabled());
    }
    ExpectNoName();

    ChooseEntry(dialog_.get(), ID_STATION_FILE_ROAD, L"10 - Октябрьская");
    // Only the stations that have parks; each list's first entry chosen.
    EXPECT_EQ(Entries(ID_STATION_FILE_STATION), (Texts{L"S1 - Бологое", L"S4 - Депо"}));
    EXPECT_EQ(Entries(ID_STATION_FILE_PARK), (Texts{L"Парк А", L"Парк Б"}));
    EXPECT_EQ(Entries(ID_STATION_FILE_WAY), (Texts{L"1п", L"2п"}));
    for (int id : {ID_STATION_FILE_STATION, ID_STATION_FILE_PARK, ID_STATION_FILE_WAY}) {
        EXPECT_TRUE(ComboList(dialog_.get(), id)->IsEnabled());
        EXPECT_EQ(ComboList(dialog_.get(), id)->GetSelection(), 0);
    }
    EXPECT_EQ(Record().roadCode, L"10");
    EXPECT_EQ(Record().stationCode, L"S1");
    EXPECT_EQ(Record().stationName, L"Бологое");
    EXPECT_EQ(Record().parkName, L"Парк А");
    EXPECT_EQ(Record().wayCode, L"1п");
    const std::wstring name = FileNameText();
    EXPECT_EQ(name.rfind(L"StS1_1п_", 0), 0u) << WStringToUTF8(name);
    EXPECT_EQ(Record().path.GetFullPath(), stationFolder_ + L"/" + name);
    EXPECT_FALSE(CreateEnabled(dialog_.get())) << "no INM file yet";

    ChooseEntry(dialog_.get(), ID_STATION_FILE_WAY, L"2п");
    EXPECT_EQ(FileNameText().rfind(L"StS1_2п_", 0), 0u);
    AnswerInm("source.inm");
    EXPECT_EQ(Text(dialog_.get(), 1)->GetValue().ToStdWstring(), stationFolder_ + L"/source.inm");
    EXPECT_EQ(dialog_->GetInmPath().GetFullPath(), stationFolder_ + L"/source.inm");
    EXPECT_TRUE(CreateEnabled(dialog_.get()));

    // Another station whose park has no ways: what lay below is emptied.
    ChooseEntry(dialog_.get(), ID_STATION_FILE_STATION, L"S4 - Депо");
    EXPECT_EQ(Entries(ID_STATION_FILE_PARK), (Texts{L"Парк В"}));
    EXPECT_TRUE(Entries(ID_STATION_FILE_WAY).empty());
    EXPECT_FALSE(ComboList(dialog_.get(), ID_STATION_FILE_WAY)->IsEnabled());
    ExpectNoName();
    // The first station again: a name, and with the INM file kept, "Создать".
    ChooseEntry(dialog_.get(), ID_STATION_FILE_STATION, L"S1 - Бологое");
    EXPECT_EQ(FileNameText().rfind(L"StS1_1п_", 0), 0u);
    EXPECT_TRUE(CreateEnabled(dialog_.get()));

    dialog_->Show();
    ui_testing::PumpEvents(20);
    const std::string shot = testing_support::ArtifactFolder() + "/stationfiles-stationfile.png";
    EXPECT_GT(ui_testing::SaveScreenshotOnceDrawn(dialog_.get(), shot, 10), 10) << shot;
    dialog_->Hide();
    EXPECT_EQ(RunModal(*dialog_, {}, [this] { Click(dialog_.get(), wxID_OK); }), wxID_OK);
}

// The road of the texts with apostrophes: every text goes into the
// statements quoted, so nothing fails and no error is shown.
TEST_F(StationFileDialog, TextsWithApostrophesAreQuoted) {
    ChooseEntry(dialog_.get(), ID_STATION_FILE_ROAD, L"9' - Северная");
    EXPECT_EQ(Entries(ID_STATION_FILE_STATION), (Texts{L"S'2 - Ап'ост"}));
    EXPECT_EQ(Entries(ID_STATION_FILE_PARK), (Texts{L"П'арк"}));
    EXPECT_EQ(Entries(ID_STATION_FILE_WAY), (Texts{L"3'"}));
    EXPECT_EQ(Record().roadCode, L"9'");
    EXPECT_EQ(Record().stationName, L"Ап'ост");
    EXPECT_EQ(FileNameText().rfind(L"StS'2_3'_", 0), 0u) << WStringToUTF8(FileNameText());
    EXPECT_TRUE(ui_testing::ModalAnswers().TakeSeen().empty()) << "an error was shown";
}

// The INM file first, then the name; a cancelled file dialog changes nothing.
TEST_F(StationFileDialog, CreateNeedsBothNamesInEitherOrder) {
    AnswerInm("");
    EXPECT_EQ(Text(dialog_.get(), 1)->GetValue(), wxString());
    AnswerInm("first.inm");
    EXPECT_FALSE(CreateEnabled(dialog_.get())) << "no station file name yet";
    ChooseEntry(dialog_.get(), ID_STATION_FILE_ROAD, L"10 - Октябрьская");
    EXPECT_TRUE(CreateEnabled(dialog_.get()));
    // A road whose stations have no parks: an empty, disabled station list.
    ChooseEntry(dialog_.get(), ID_STATION_FILE_ROAD, L"11 - Беспарковая");
    EXPECT_TRUE(Entries(ID_STATION_FILE_STATION).empty());
    EXPECT_FALSE(ComboList(dialog_.get(), ID_STATION_FILE_STATION)->IsEnabled());
    EXPECT_FALSE(ComboList(dialog_.get(), ID_STATION_FILE_PARK)->IsEnabled());
    ExpectNoName();
}

// A database with stations but no road, park or way tables: every query but
// the station's fails.
class StationFileErrors : public dbtest::SharedDatabase {
protected:
    static void SetUpTestSuite() {
        SharedDatabase::SetUpTestSuite();
        Run("create table ADM_STATION (ID integer, ADM_ROAD_ID integer, CODE varchar(32), NAME varchar(257))");
        Run("insert into ADM_STATION (ID, ADM_ROAD_ID, CODE, NAME) values (1, 1, 'S1', 'Bologoe')");
        Run("insert into ADM_STATION (ID, ADM_ROAD_ID, CODE, NAME) values (2, 1, 'S2', 'Tver')");
        Run("insert into ADM_STATION (ID, ADM_ROAD_ID, CODE, NAME) values (3, 1, 'S2', 'Tver')");
    }
    void SetUp() override { ui_testing::ModalAnswers().Clear(); }
    void TearDown() override {
        EXPECT_EQ(Db().GetOpenTransactionCount(), 0u) << "a failed query left its transaction open";
        EXPECT_EQ(ui_testing::ModalAnswers().PendingAnswers(), 0u) << "unused answers";
        ui_testing::ModalAnswers().Clear();
    }
};

TEST_F(StationFileErrors, AFailedQueryIsRolledBackAndReported) {
    std::vector<std::string> errors;
    auto sink = [&](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const VException& e) {
            errors.push_back(WStringToUTF8(e.GetText()));
        } catch (const std::exception& e) {
            errors.push_back(e.what());
        }
    };
    EXPECT_TRUE(ReadStationFileList(Db(), RoadsQuery(), sink).empty());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("ADM_ROAD"), std::string::npos) << errors[0];

    // The station is found, the road query fails: the record is reset.
    VStationFileName record;
    EXPECT_FALSE(
        BuildStationFileName(Db(), {L"10 - Октябрьская", L"S1 - Bologoe", L"Парк А", L"1п"}, L"/tmp", record, sink));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[1].find("ADM_ROAD"), std::string::npos) << errors[1];
    EXPECT_TRUE(record.stationCode.empty() && record.wayCode.empty());
    EXPECT_TRUE(record.path.GetName().empty());
    EXPECT_EQ(Db().GetOpenTransactionCount(), 0u);

    // A station text of two rows or of none ends quietly with the record reset.
    for (const wchar_t* station : {L"S2 - Tver", L"S9 - None"}) {
        EXPECT_FALSE(
            BuildStationFileName(Db(), {L"10 - Октябрьская", station, L"Парк А", L"1п"}, L"/tmp", record, sink));
        EXPECT_EQ(errors.size(), 2u) << WStringToUTF8(station);
        EXPECT_TRUE(record.stationCode.empty());
    }
}

TEST_F(StationFileErrors, TheDialogShowsAFailedRoadList) {
    ui_testing::ModalAnswers().Answer(wxID_OK);
    VStationFileDialog dialog(nullptr, Shared(), L"/tmp", L"/tmp");
    const std::vector<ui_testing::ModalSeen> seen = ui_testing::ModalAnswers().TakeSeen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, wxString(L"Ошибка"));
    EXPECT_TRUE(seen[0].message.Contains(L"ADM_ROAD")) << seen[0].message.utf8_string();
    EXPECT_TRUE(Items(ComboList(&dialog, ID_STATION_FILE_ROAD)).empty());
    EXPECT_FALSE(dialog.FindWindow(wxID_OK)->IsEnabled());
}

}  // namespace
