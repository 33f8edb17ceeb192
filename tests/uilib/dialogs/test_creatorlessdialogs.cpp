// The chart file list, ride comment, coordinate input and key-value grid
// dialogs, which nothing in the program opens: their buttons and what they
// change.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/grid.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <boost/filesystem.hpp>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "baselib/filepath.h"
#include "baselib/text.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/dataset/dataset.h"
#include "common/ridewriter.h"
#include "common/test_support.h"
#include "grlib/graphsettings.h"
#include "uilib/rides/coordinputdialog.h"
#include "uilib/charts/graphlistdialog.h"
#include "uilib/charts/graphtreectrl.h"
#include "uilib/dialogs/ids.h"
#include "uilib/grid/keyvaluegriddialog.h"
#include "uilib/rides/ridecommentdialog.h"
#include "uilib/importdialog_support.h"
#include "uilib/ui_test_support.h"

namespace {

using import_dialog_testing::Click;
using ui_testing::ModalAnswers;

// The tests queue the answers to modal boxes before the click that opens them, then read what was
// shown. Their files live in a temporary folder of the test's own.
class CreatorlessDialogs : public testing::Test {
protected:
    void SetUp() override { ModalAnswers().Clear(); }
    void TearDown() override {
        // An answer left over means that a box the test expected never opened.
        EXPECT_EQ(ModalAnswers().PendingAnswers(), 0u) << "unused answers";
        ModalAnswers().Clear();
    }

    // "caption|message" of the message boxes shown since the last call.
    static std::vector<std::wstring> Boxes() {
        std::vector<std::wstring> seen;
        // Entries without a message are dropped, so a test that expects such a dialog has to count
        // TakeSeen() itself.
        for (const auto& s : ModalAnswers().TakeSeen())
            if (!s.message.empty()) seen.push_back((s.caption + L"|" + s.message).ToStdWstring());
        return seen;
    }
    static void Screenshot(wxWindow* dialog, const std::string& path) {
        // The dialog is left shown afterwards; a test that goes on to run it modally must hide it
        // first.
        dialog->Show();
        ui_testing::PumpEvents(20);
        EXPECT_GT(ui_testing::SaveScreenshotOnceDrawn(dialog, path, 5), 5) << path;
    }

    testing_support::TempFolder folder_{"trelvik-creatorless"};
};

// The length may be negative, so the end is taken from its absolute value: base 0 and length -970
// give an end of 970.
VAprinfoKmRecord Km(std::int32_t km, double base, float len, float startM) {
    VAprinfoKmRecord record;
    record.km = km;
    record.base = base;
    record.end = base + std::fabs(len);
    record.len = len;
    record.start_m = startM;
    return record;
}

}  // namespace

TEST_F(CreatorlessDialogs, ChartListButtonsNeedAChartAndDeleteAsks) {
    VGraphSettings chart;
    chart.name = L"Профиль";
    chart.group = L"Станция";
    chart.filter = L"station";
    const std::string file = folder_.File("profile.xml");
    // The chart has to be on disk before the tree is given its folders and updated, or there would
    // be nothing to select.
    chart.Save(UTF8ToWString(file));

    VGraphListDialog dialog(nullptr, L"station");
    VGraphTreeCtrl* tree = dialog.GetTree();
    tree->SetFolders(UTF8ToWString(folder_.Path()), UTF8ToWString(folder_.Path() + "/user"));
    tree->Update();
    tree->ExpandAll();
    Screenshot(&dialog, testing_support::ArtifactFolder() + "/stationbind-chartlist.png");

    auto enabled = [&](int id) {
        // The buttons get their state from update events that normally come in idle time, so these
        // are sent now, down to the child windows, before the state is read.
        dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE);
        return dialog.FindWindow(id)->IsEnabled();
    };
    const int needChart[] = {ID_GRAPH_LIST_EXPORT, ID_GRAPH_LIST_EDIT, ID_GRAPH_LIST_DELETE, wxID_OK};
    tree->UnselectAll();
    for (int id : needChart) EXPECT_FALSE(enabled(id)) << id;
    EXPECT_TRUE(enabled(ID_GRAPH_LIST_NEW));
    EXPECT_TRUE(enabled(ID_GRAPH_LIST_IMPORT));
    tree->SelectGraph(L"Станция", L"Профиль");
    // Without a selection the checks on the enabled buttons below would mean nothing.
    ASSERT_TRUE(tree->IsGraphSelected());
    for (int id : needChart) EXPECT_TRUE(enabled(id)) << id;

    // No comes first, to show that the file outlives a refusal; the same click with Yes then
    // removes it and the selection.
    ModalAnswers().Answer(wxID_NO);
    Click(&dialog, ID_GRAPH_LIST_DELETE);
    EXPECT_EQ(Boxes(), (std::vector<std::wstring>{L"Удаление|Удалить файл графика?"}));
    EXPECT_TRUE(boost::filesystem::exists(file));
    ModalAnswers().Answer(wxID_YES);
    Click(&dialog, ID_GRAPH_LIST_DELETE);
    EXPECT_EQ(Boxes(), (std::vector<std::wstring>{L"Удаление|Удалить файл графика?"}));
    EXPECT_FALSE(boost::filesystem::exists(file));
    EXPECT_FALSE(tree->IsGraphSelected());

    // Import asks for a file; cancelled, nothing changes.
    ModalAnswers().Answer(wxID_CANCEL);
    Click(&dialog, ID_GRAPH_LIST_IMPORT);
    // The raw list is counted here, since Boxes() would leave out an entry without a message.
    EXPECT_EQ(ModalAnswers().TakeSeen().size(), 1u);

    Click(&dialog, wxID_CANCEL);
    EXPECT_EQ(dialog.GetReturnCode(), wxID_CANCEL);
    Click(&dialog, wxID_OK);
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
}

TEST_F(CreatorlessDialogs, RideCommentIsSavedIntoTheRideFile) {
    const std::string path = folder_.File("ride.z7f");
    {
        // The inner scope destroys the writer before the data set opens the same file.
        calctest::RideWriter writer(path);
        writer.Coordinates({0, 1, 2});
    }
    auto ride = std::make_shared<VDataSet>();
    // No a-priori data: Open says false, but the file is open.
    ride->Open(VFilePath(UTF8ToWString(path)), 1);
    ASSERT_TRUE(ride->GetFile().IsOpen());
    VRideCommentDialog dialog(nullptr, ride);
    EXPECT_EQ(dialog.GetText()->GetValue(), wxString());
    Screenshot(&dialog, testing_support::ArtifactFolder() + "/stationbind-ridecomment.png");
    // The apostrophes must come back unchanged, whatever quoting is used when the text is stored.
    dialog.GetText()->SetValue(L"Проезд 'утренний'");
    Click(&dialog, wxID_OK);
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    EXPECT_FALSE(dialog.IsShown());

    // A second data set reads the file again, so the comment is known to be on disk and not just
    // in the first one's memory.
    VDataSet reread;
    reread.Open(VFilePath(UTF8ToWString(path)), 1);
    ASSERT_TRUE(reread.Load(8));
    EXPECT_EQ(reread.GetComment().GetText(), L"Проезд 'утренний'");
}

TEST_F(CreatorlessDialogs, RideCommentThatCannotBeSavedKeepsTheDialogOpen) {
    // A data set without a file has nowhere to write.
    auto ride = std::make_shared<VDataSet>();
    VRideCommentDialog dialog(nullptr, ride);
    dialog.Show();
    // A known starting value, so that the check after the click shows whether OK set the return
    // code.
    dialog.SetReturnCode(0);
    dialog.GetText()->SetValue(L"Текст");
    ModalAnswers().Answer(wxID_OK);
    Click(&dialog, wxID_OK);
    // The brackets are empty because the data set has no file name to put there.
    EXPECT_EQ(Boxes(), (std::vector<std::wstring>{L"Ошибка|Не удалось создать файл(): не указано имя файла"}));
    EXPECT_TRUE(dialog.IsShown());
    EXPECT_NE(dialog.GetReturnCode(), wxID_OK);
    dialog.Hide();
}

TEST_F(CreatorlessDialogs, MetreRangeFollowsTheKilometre) {
    // The lower bound is rounded down and the upper one up, so the range covers the whole
    // kilometre. A start of 12.5 and a length of 250 end at 262.5, giving 12 to 263; a start of 30
    // and a length of -970 give 30 to 1000.
    const struct {
        float len, startM;
        int from, to;
    } cases[] = {{1000, 0, 0, 1000}, {1030.4f, 0, 0, 1031}, {-970, 30, 30, 1000}, {250, 12.5f, 12, 263}};
    for (const auto& c : cases) {
        EXPECT_EQ(MetreRange(Km(5, 0, c.len, c.startM)), std::make_pair(c.from, c.to)) << c.len << " " << c.startM;
    }

    auto ride = std::make_shared<VDataSet>();
    ride->GetAprinfo().kmList.Add(Km(10, 0, 1000, 0));
    // This kilometre is longer than the one before it, so the upper limit must change from 1000 to
    // 1030 when it is chosen.
    ride->GetAprinfo().kmList.Add(Km(11, 1000, 1030, 0));
    VCoordInputDialog dialog(nullptr, ride, VWayCoord(10, 400));
    EXPECT_EQ(dialog.GetM()->GetMax(), 1000);
    Screenshot(&dialog, testing_support::ArtifactFolder() + "/stationbind-coordinput.png");

    dialog.GetKm()->SetValue(11);
    // Setting the value from code sends no event, so the one a user's change would cause is sent
    // by hand.
    wxSpinEvent spin(wxEVT_SPINCTRL, dialog.GetKm()->GetId());
    spin.SetEventObject(dialog.GetKm());
    dialog.GetKm()->GetEventHandler()->ProcessEvent(spin);
    EXPECT_EQ(dialog.GetM()->GetMin(), 0);
    EXPECT_EQ(dialog.GetM()->GetMax(), 1030);
    // 1020 lies beyond the first kilometre's limit of 1000 and fits only if the range has followed
    // the change.
    dialog.GetM()->SetValue(1020);
    Click(&dialog, wxID_OK);
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    EXPECT_EQ(dialog.GetCoord().km, 11);
    EXPECT_EQ(dialog.GetCoord().m, 1020.0f);
}

TEST_F(CreatorlessDialogs, KeyValueGridWritesEveryRowBack) {
    // A map is ordered by key, so "VPS" is row 0 and "VPS_EKASUI" row 1.
    std::map<std::wstring, std::wstring> values{{L"VPS", L"ЦНИИ-4"}, {L"VPS_EKASUI", L"1234"}};
    VKeyValueGridDialog dialog(nullptr, values);
    wxGrid* grid = dialog.GetGrid();
    ASSERT_EQ(grid->GetNumberRows(), 2);
    EXPECT_EQ(grid->GetRowLabelValue(0), wxString(L"VPS"));
    EXPECT_EQ(grid->GetCellValue(0, 0), wxString(L"ЦНИИ-4"));
    Screenshot(&dialog, testing_support::ArtifactFolder() + "/stationbind-keyvalues.png");

    // The screenshot left the dialog shown, and it has to be hidden before it is run modally.
    dialog.Hide();
    grid->SetCellValue(1, 0, L"АБВ");
    // Cancel is the toolkit's own.
    EXPECT_EQ(ui_testing::RunModal(dialog, [&] { Click(&dialog, wxID_CANCEL); }), wxID_CANCEL);
    // The edit was in the grid alone; the caller's map is untouched after Cancel.
    EXPECT_EQ(values.at(L"VPS_EKASUI"), L"1234");

    dialog.Show();
    // The cell still holds the edit made before Cancel, and OK now writes it into the same map.
    Click(&dialog, wxID_OK);
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    EXPECT_EQ(values, (std::map<std::wstring, std::wstring>{{L"VPS", L"ЦНИИ-4"}, {L"VPS_EKASUI", L"АБВ"}}));
}
