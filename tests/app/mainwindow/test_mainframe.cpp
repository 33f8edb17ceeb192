// The main window in this process, connected to a passport database on the
// local server: its layout, menus and toolbar, the connection commands, and
// how each kind of close settles an uncommitted edit.
#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <wx/app.h>
#include <wx/aui/auibook.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/dialog.h>
#include <wx/fswatcher.h>
#include <wx/textctrl.h>
#include <wx/init.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/display.h>
#include <wx/utils.h>
#include <wx/button.h>

#include <algorithm>
#include <boost/filesystem.hpp>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/mainwindow/mainframe.h"
#include "app/mainwindow/mainlayout.h"
#include "app/option_files.h"
#include "app/mainwindow/pagelist.h"
#include "app/mainwindow/querywindow.h"
#include "app/startup/startup.h"
#include "app/mainwindow/wayinfo.h"
#include "app/mainwindow/xmenuchooser.h"
#include "app/program_runner.h"
#include "app/toolkit_support.h"
#include "app/server_database.h"
#include "app/startup/termination.h"
#include "baselib/exceptions.h"
#include "baselib/filepath.h"
#include "baselib/folders.h"
#include "baselib/calcoptions.h"
#include "baselib/detectoptions.h"
#include "baselib/exportoptions.h"
#include "baselib/log.h"
#include "baselib/systemoptions.h"
#include "baselib/text.h"
#include "common/test_support.h"
#include "common/waits.h"
#include "dblib/dblib.h"
#include "dblib/services.h"
#include "app/option_files.h"
#include "uilib/grid/dbgrid.h"
#include "uilib/real_input.h"
#include "uilib/grid/dbgrideditrow.h"
#include "uilib/grid_test_support.h"
#include "uilib/grid/gridfinddialog.h"
#include "uilib/dialogs/ids.h"
#include "uilib/dialogs/logviewer.h"
#include "uilib/database/openbasedialog.h"
#include "uilib/dialogs/optionsdialog.h"
#include "uilib/dialogs/optionsgrid.h"
#include "uilib/ui_test_support.h"

namespace {

namespace fs = boost::filesystem;
using app_testing::RunUntilNoWindowIsLeft;
using ui_testing::ModalAnswers;

using app_testing::ConfigFile;

class MainWindow : public app_testing::WindowSuite {
protected:
    static void SetUpTestSuite() {
        WindowSuite::SetUpTestSuite();
        if (!toolkit_) return;
        folder_ = std::make_unique<testing_support::TempFolder>("trelvik-app-close");
        path_ = app_testing::CreateServerDatabase(
            folder_->Path(),
            {"create table edits (id integer)",
             "insert into ADM_ROAD (id, code, name) values (901, '01', 'Северная')",
             "insert into ADM_ROAD (id, code, name) values (902, '02', 'Южная')",
             "insert into ADM_NOD (id, adm_road_id, code, name) values (901, 901, '11', 'НОД-1')",
             "insert into ADM_NOD (id, adm_road_id, code, name) values (902, 901, '12', 'НОД-2')",
             "insert into ADM_NOD (id, adm_road_id, code, name) values (903, 902, '21', 'НОД-3')",
             "insert into ADM_STATION (adm_road_id, adm_nod_id, code, name, enu_station_type_id) "
             "values (901, 901, 'S1', 'Анино', 1)",
             "insert into ADM_STATION (adm_road_id, adm_nod_id, code, name, enu_station_type_id) "
             "values (902, 903, 'S2', 'Борки', 1)",
             "insert into ADM_DIRECTION (id, code, name, enu_dir_type_id) values (901, '100', 'Москва - Тверь', 0)",
             "insert into ADM_WAY (adm_direction_id, code) values (901, '1')",
             "insert into ADM_WAY (adm_direction_id, code) values (901, '2')",
             // A distance with its ПЧУ, the EKASUI version, the distance
             // sections of way 1 and two periods of its categories.
             "insert into ADM_DISTANTION (id, adm_road_id, adm_nod_id, code, name, enu_dist_name_id) "
             "values (901, 901, 901, '05', 'ПЧ-5', 1)",
             "insert into ADM_PCHU (adm_distantion_id, code, fio) values (901, '1', 'Иванов')",
             "insert into SRV_EKASUI (adm_road_id, entity, ekasui_ver) values (901, 'Way', '2.5')",
             "insert into TPL_DIST_SECTION_PERIOD (id, adm_way_id, start_date, end_date) "
             "select 901, id, '2000-01-01', '2099-12-31' from ADM_WAY where code = '1'",
             "insert into TPL_DIST_SECTION (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, end_km, "
             "end_m) values (901, 901, 100, 0, 180, 500)",
             // A later period of way 1's distance sections valid today, and
             // one that ended.
             "insert into TPL_DIST_SECTION_PERIOD (id, adm_way_id, start_date, end_date) "
             "select 902, id, '2010-01-01', '9999-12-31' from ADM_WAY where code = '1'",
             "insert into TPL_DIST_SECTION_PERIOD (id, adm_way_id, start_date, end_date) "
             "select 903, id, '1990-01-01', '1999-12-31' from ADM_WAY where code = '1'",
             "insert into TPL_DIST_SECTION (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, end_km, "
             "end_m) values (902, 901, 20, 0, 21, 0)",
             "insert into TPL_DIST_SECTION (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, end_km, "
             "end_m) values (903, 901, 1, 0, 2, 0)",
             "insert into APR_WAYCAT_PERIOD (id, adm_way_id, start_date, end_date) "
             "select 901, id, '2019-01-01', '2020-01-01' from ADM_WAY where code = '1'",
             "insert into APR_WAYCAT_PERIOD (id, adm_way_id, start_date, end_date) "
             "select 902, id, '2020-01-01', '2099-12-31' from ADM_WAY where code = '1'",
             "insert into APR_WAYCAT (apr_waycat_period_id, start_km, start_m, end_km, end_m, enu_waycat_id) "
             "values (901, 100, 0, 180, 500, 3)",
             "insert into APR_WAYCAT (apr_waycat_period_id, start_km, start_m, end_km, end_m, enu_waycat_id) "
             "values (902, 100, 0, 150, 0, 1)",
             "insert into APR_WAYCAT (apr_waycat_period_id, start_km, start_m, end_km, end_m, enu_waycat_id) "
             "values (902, 150, 0, 180, 500, 2)",
             // Way 1's curves with their elementary curves, its speeds, and
             // two bridges that share their four coordinates.
             "insert into APR_CURVE_PERIOD (id, adm_way_id, start_date, end_date) "
             "select 901, id, '2020-01-01', '2099-12-31' from ADM_WAY where code = '1'",
             "insert into APR_CURVE (id, apr_curve_period_id, enu_side_id, angle, crv_start_km, crv_start_m, "
             "crv_end_km, crv_end_m, lvl_start_km, lvl_start_m, lvl_end_km, lvl_end_m) "
             "values (901, 901, -1, 0, 120, 0, 121, 500, 119, 900, 121, 600)",
             "insert into APR_CURVE (id, apr_curve_period_id, enu_side_id, angle, crv_start_km, crv_start_m, "
             "crv_end_km, crv_end_m, lvl_start_km, lvl_start_m, lvl_end_km, lvl_end_m) "
             "values (902, 901, 1, 0, 150, 200, 151, 100, 150, 100, 151, 200)",
             "insert into APR_ELCURVE (apr_curve_id, radius_number, radius, lvl, wear, width, crv_start_km, "
             "crv_start_m, crv_len, lvl_start_km, lvl_start_m, lvl_len) "
             "values (901, 0, 650.5, 80, 0.35, 1520, 120, 100, 800, 119, 900, 200)",
             "insert into APR_ELCURVE (apr_curve_id, radius_number, radius, lvl, wear, width, crv_start_km, "
             "crv_start_m, crv_len, lvl_start_km, lvl_start_m, lvl_len) "
             "values (901, 0, 800, 60, 0.1, 1520, 120, 900, 400.5, 120, 800, 100)",
             "insert into APR_ELCURVE (apr_curve_id, radius_number, radius, lvl, wear, width, crv_start_km, "
             "crv_start_m, crv_len, lvl_start_km, lvl_start_m, lvl_len) "
             "values (902, 0, 1200, 40, 0, 1524, 150, 300, 700, 150, 200, 100)",
             "insert into APR_SPEED_PERIOD (id, adm_way_id, start_date, end_date) "
             "select 901, id, '2020-01-01', '2099-12-31' from ADM_WAY where code = '1'",
             "insert into APR_SPEED (apr_speed_period_id, start_km, start_m, end_km, end_m, speed1, speed2, speed3) "
             "values (901, 100, 0, 120, 0, 120, 80, 60)",
             "insert into APR_SPEED (apr_speed_period_id, start_km, start_m, end_km, end_m, speed1, speed2, speed3) "
             "values (901, 120, 0, 151, 500, 100, 70, 60)",
             "insert into APR_SPEED (apr_speed_period_id, start_km, start_m, end_km, end_m, speed1, speed2, speed3) "
             "values (901, 151, 500, 180, 500, 140, 90, 80)",
             "insert into BLD_BRIDGE_SECTION_PERIOD (id, adm_way_id, start_date, end_date) "
             "select 901, id, '2020-01-01', '2099-12-31' from ADM_WAY where code = '1'",
             "insert into BLD_BRIDGE_SECTION (bld_bridge_section_period_id, name, start_km, start_m, end_km, end_m, "
             "axis_km, axis_m, enu_point_object_type_id, enu_bridge_type_id) "
             "values (901, 'Мост 1', 130, 0, 130, 200, 130, 100, 33, 1)",
             "insert into BLD_BRIDGE_SECTION (bld_bridge_section_period_id, name, start_km, start_m, end_km, end_m, "
             "axis_km, axis_m, enu_point_object_type_id, enu_bridge_type_id) "
             "values (901, 'Мост 1а', 130, 0, 130, 200, 130, 110, 33, 1)",
             // Checked today: the window opens without a check reminder.
             "update srv_version set last_check = current_date"});
    }
    static void TearDownTestSuite() {
        folder_.reset();
        WindowSuite::TearDownTestSuite();
    }

    void SetUp() override {
        WindowSuite::SetUp();
        if (IsSkipped()) return;
        ASSERT_FALSE(path_.empty());
        fs::create_directories(fs::path(ConfigFile(L".databases")).parent_path());
        fs::create_directories(WStringToString(VFilePath(VFolders::Instance().GetLogFolder(), L"").GetFullPath()));
        testing_support::WriteBytes(ConfigFile(L".databases"), "Database=Правка;localhost;" + path_ + ";;7;30\n");
        // Every window starts from the default layout.
        fs::remove(ConfigFile(L".trelvik"));
        ModalAnswers().Clear();
        // As the program does: before the main window makes its attachments.
        ASSERT_TRUE(StartTerminationWatch());
    }
    void TearDown() override {
        StopTerminationWatch();
        // A window that a failed case left open goes without questions.
        for (wxWindow* window : wxTopLevelWindows) window->Close(true);
        EXPECT_TRUE(RunUntilNoWindowIsLeft());
    }

    // The main window as the program opens it, connected to the test database.
    static VTrelvikMainFrame* OpenMainWindow() {
        auto* frame = new VTrelvikMainFrame(nullptr, wxID_ANY, wxS("Редактор БД"), wxDefaultPosition,
                                            wxDefaultSize, wxDEFAULT_FRAME_STYLE);
        frame->Show(true);
        return frame;
    }

    // An insert in the window's UI transaction, left uncommitted.
    static void EditWithoutCommit(VTrelvikMainFrame& frame, int id) {
        VIBDatabase& db = *frame.GetDatabase();
        VIBTransaction& transaction = *frame.GetTransaction();
        ASSERT_TRUE(db.IsConnected());
        transaction = db.StartTransaction();
        db.ExecuteImmediate(transaction, ("insert into edits (id) values (" + std::to_string(id) + ")").c_str());
        ASSERT_TRUE(transaction.changed);
    }

    // Whether the row is in the database, asked through a connection of its own.
    static bool RowIsStored(int id) {
        VIBDatabase db;
        db.Open("localhost", path_.c_str(), DefaultAdminUser, DefaultAdminPassword, true);
        VIBTransaction transaction = db.StartTransaction();
        VIBDataHandlerParameter rows;
        db.Query(transaction, ("select count(*) from edits where id = " + std::to_string(id)).c_str(), rows);
        db.Commit(transaction);
        return rows.GetValue(0, 0).AsInt64() > 0;
    }

    static std::unique_ptr<testing_support::TempFolder> folder_;
    static std::string path_;
};

std::unique_ptr<testing_support::TempFolder> MainWindow::folder_;
std::string MainWindow::path_;

TEST_F(MainWindow, EachCloseSettlesTheUncommittedEditAsItShould) {
    struct Case {
        const char* name;
        std::function<void(VTrelvikMainFrame&)> close;
        int answer;  // to "Есть незакрытые транзакции. Подтвердить?"; 0: not asked
        bool stays;
        bool stored;
    };
    const Case cases[] = {
        {"close box, Yes", [](VTrelvikMainFrame& f) { f.Close(false); }, wxID_YES, false, true},
        {"close box, No", [](VTrelvikMainFrame& f) { f.Close(false); }, wxID_NO, false, false},
        {"close box, Cancel", [](VTrelvikMainFrame& f) { f.Close(false); }, wxID_CANCEL, true, false},
        {"close that cannot be vetoed", [](VTrelvikMainFrame& f) { f.Close(true); }, 0, false, false},
        {"SIGTERM", [](VTrelvikMainFrame&) { raise(SIGTERM); }, 0, false, false},
        {"SIGINT", [](VTrelvikMainFrame&) { raise(SIGINT); }, 0, false, false},
    };
    int id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++id;
        VTrelvikMainFrame* frame = OpenMainWindow();
        const std::shared_ptr<VIBDatabase> db = frame->GetDatabase();
        const std::shared_ptr<VIBTransaction> transaction = frame->GetTransaction();
        EditWithoutCommit(*frame, id);
        if (c.answer != 0) ModalAnswers().Answer(c.answer);

        c.close(*frame);
        // A window that stays is given a second to go.
        if (c.stays) {
            EXPECT_FALSE(RunUntilNoWindowIsLeft(1));
        } else {
            EXPECT_TRUE(RunUntilNoWindowIsLeft());
        }
        const auto asked = ModalAnswers().TakeSeen();
        ASSERT_EQ(asked.size(), c.answer != 0 ? 1u : 0u);
        if (c.answer != 0) {
            EXPECT_EQ(asked[0].message, wxS("Есть незакрытые транзакции. Подтвердить?"));
            EXPECT_EQ(asked[0].caption, wxS("Отключение БД"));
        }
        if (c.stays) {
            // Connected, with the edit still open.
            EXPECT_TRUE(db->IsConnected());
            EXPECT_TRUE(transaction->changed);
            frame->Close(true);
            EXPECT_TRUE(RunUntilNoWindowIsLeft());
        }
        EXPECT_FALSE(db->IsConnected());
        EXPECT_EQ(transaction->GetHandle(), 0u);
        EXPECT_EQ(RowIsStored(id), c.stored);
        ModalAnswers().Clear();
        // A watch sees one signal only; the program ends after it.
        StopTerminationWatch();
        ASSERT_TRUE(StartTerminationWatch());
    }
}

TEST_F(MainWindow, ASignalDuringAModalDialogClosesOnceTheDialogIsAnswered) {
    VTrelvikMainFrame* frame = OpenMainWindow();
    const std::shared_ptr<VIBDatabase> db = frame->GetDatabase();
    EditWithoutCommit(*frame, 100);

    // A real modal dialog, which no hook answers.
    ModalAnswers().Unregister();
    auto* dialog = new wxDialog(frame, wxID_ANY, wxS("Вопрос"));
    bool connectedDuringDialog = false;
    wxTimer answer;
    answer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        connectedDuringDialog = db->IsConnected();
        dialog->EndModal(wxID_CANCEL);
    });
    dialog->CallAfter([&] {
        raise(SIGTERM);
        answer.StartOnce(500);
    });
    dialog->ShowModal();
    dialog->Destroy();
    ModalAnswers().Register();

    EXPECT_TRUE(connectedDuringDialog);
    EXPECT_TRUE(RunUntilNoWindowIsLeft());
    EXPECT_FALSE(db->IsConnected());
    EXPECT_FALSE(RowIsStored(100));
}

TEST_F(MainWindow, ASignalDuringALongOperationClosesOnceItIsDone) {
    VTrelvikMainFrame* frame = OpenMainWindow();
    const std::shared_ptr<VIBDatabase> db = frame->GetDatabase();
    EditWithoutCommit(*frame, 150);
    // An operation on the connection that lets the events through to show
    // its progress, as the progress window does.
    bool connectedAfterYields = false;
    frame->CallAfter([&] {
        raise(SIGTERM);
        for (int i = 0; i < 20; ++i) {
            wxSafeYield(nullptr, true);
            wxMilliSleep(10);
        }
        connectedAfterYields = db->IsConnected();
    });
    EXPECT_TRUE(RunUntilNoWindowIsLeft());
    EXPECT_TRUE(connectedAfterYields);
    EXPECT_FALSE(db->IsConnected());
    EXPECT_FALSE(RowIsStored(150));
}

TEST_F(MainWindow, ASignalWithABrokenConnectionAsksNothingAndLogsTheFailure) {
    VTrelvikMainFrame* frame = OpenMainWindow();
    const std::shared_ptr<VIBDatabase> db = frame->GetDatabase();
    EditWithoutCommit(*frame, 200);
    // The server ends the window's attachment.
    VIBDataHandlerParameter own;
    db->Query(*frame->GetTransaction(), "select current_connection from rdb$database", own);
    {
        VIBDatabase admin;
        admin.Open("localhost", path_.c_str(), DefaultAdminUser, DefaultAdminPassword, true);
        VIBTransaction transaction = admin.StartTransaction();
        admin.ExecuteImmediate(transaction, ("delete from mon$attachments where mon$attachment_id = " +
                                             std::to_string(own.GetValue(0, 0).AsInt64()))
                                                .c_str());
        admin.Commit(transaction);
    }
    const size_t logged = GetLog().GetRecordCount();

    raise(SIGTERM);
    EXPECT_TRUE(RunUntilNoWindowIsLeft());
    // No box held up the end (the hook fails the test on any); the log has it.
    EXPECT_TRUE(ModalAnswers().TakeSeen().empty());
    size_t errors = 0;
    for (size_t i = logged; i < GetLog().GetRecordCount(); ++i) errors += GetLog().GetRecord(i).GetLevel() == 1;
    EXPECT_GT(errors, 0u);
    EXPECT_FALSE(RowIsStored(200));
}

// The rows of a grid, each as its cells joined by "|".
std::vector<std::string> RowTexts(const VDBGrid& grid) {
    std::vector<std::string> rows;
    for (int row = 0; row < grid.GetNumberRows(); ++row) {
        std::string line;
        for (int col = 0; col < grid.GetNumberCols(); ++col) {
            if (col > 0) line += "|";
            line += WStringToUTF8(grid.GetCellText(row, col));
        }
        rows.push_back(line);
    }
    return rows;
}

using Lines = std::vector<std::string>;

using app_testing::SendCommand;

// The enabled state of a toolbar tool and of the menu item of one id, after
// the update-UI handlers ran; both must agree.
bool CommandEnabled(VTrelvikMainFrame& frame, int id) {
    frame.UpdateWindowUI(wxUPDATE_UI_RECURSE);
    const bool menu = frame.GetMenuBar()->IsEnabled(id);
    EXPECT_EQ(frame.GetToolBar()->GetToolEnabled(id), menu) << id;
    return menu;
}

std::vector<wxString> ShownPanes(VTrelvikMainFrame& frame) {
    std::vector<wxString> shown;
    wxAuiPaneInfoArray& panes = frame.GetLayoutManager().GetAllPanes();
    for (size_t i = 0; i < panes.GetCount(); ++i) {
        if (panes.Item(i).IsShown()) shown.push_back(panes.Item(i).name);
    }
    return shown;
}

TEST_F(MainWindow, StartsConnectedWithTheTopGridsFilledAndARoadFillsItsChildren) {
    VTrelvikMainFrame* frame = OpenMainWindow();
    // Clear of the top left corner, where the chart frame test takes its
    // picture when the tests run side by side on one display.
    frame->SetSize(820, 0, 1100, 1000);
    ui_testing::PumpEvents(30);
    EXPECT_EQ(frame->GetTitle(), wxS("Редактор БД 3.77[2026-04-21] [Правка]"));
    VDBGrid* roads = frame->GetGrid(ID_ROADS_GRID);
    EXPECT_EQ(roads->GetColLabelValue(0), wxS("Код"));
    EXPECT_EQ(RowTexts(*roads), (Lines{"01|Северная", "02|Южная"}));
    EXPECT_EQ(RowTexts(*frame->GetGrid(ID_DIRECTIONS_GRID)), (Lines{"100|Москва - Тверь|Направление"}));
    EXPECT_EQ(frame->GetGrid(ID_DIRECTIONS_GRID)->GetLookupQueries().at(2), L"select name from ENU_DIR_TYPE");
    // The first road and the first direction are selected by their loading.
    EXPECT_EQ(RowTexts(*frame->GetGrid(ID_NOD_GRID)), (Lines{"11|НОД-1", "12|НОД-2"}));
    EXPECT_EQ(RowTexts(*frame->GetGrid(ID_MAIN_WAYS_GRID)), (Lines{"1", "2"}));
    EXPECT_EQ(ShownPanes(*frame).size(), 10u);
    EXPECT_TRUE(ui_testing::SaveWindowScreenshot(frame, testing_support::ArtifactFolder() + "/mainwindow-main-ways.png"));

    roads->SetGridCursor(1, 0);
    EXPECT_EQ(RowTexts(*frame->GetGrid(ID_NOD_GRID)), (Lines{"21|НОД-3"}));
    // The stations pane is hidden in this perspective: its grid fills when shown.
    VDBGrid* stations = frame->GetGrid(ID_STATIONS_GRID);
    EXPECT_FALSE(stations->IsShown());
    frame->SwitchPerspective(1);
    ui_testing::PumpEvents(30);
    EXPECT_EQ(RowTexts(*stations), (Lines{"S2|Борки|Станция|НОД-3"}));
    EXPECT_EQ(stations->GetLookupQueries().at(2), L"select stype from ENU_STATION_TYPE");
    EXPECT_EQ(ShownPanes(*frame),
              (std::vector<wxString>{wxS("Дороги"), wxS("НОД"), wxS("Станции"), wxS("Парки"), wxS("Объекты ст. путей"),
                                     wxS("Станционные пути"), wxS("Нестандартные пикеты"),
                                     wxS("Привязки объектов ст. путей"), wxS("Функции привязки"), wxS("Журнал")}));
    EXPECT_TRUE(
        ui_testing::SaveWindowScreenshot(frame, testing_support::ArtifactFolder() + "/mainwindow-station-ways.png"));
    // The road's selection after a reload with nothing valid empties its regional units.
    frame->Disconnect();
    roads->Reload();
    EXPECT_TRUE(RowTexts(*frame->GetGrid(ID_NOD_GRID)).empty());
    frame->Close(true);
}

// A road whose code holds an apostrophe, SQL or a marker, chosen in the
// roads grid, fills its regional units like any other.
TEST_F(MainWindow, ARoadCodeThatLooksLikeSqlFillsTheLinkedGrids) {
    VTrelvikMainFrame* frame = OpenMainWindow();
    ui_testing::PumpEvents(10);
    VIBTransaction& transaction = *frame->GetTransaction();
    const std::wstring codes[] = {L"O'Brien", L"1' or '1'='1", L"?", L"%s'); --"};
    for (size_t n = 0; n < std::size(codes); ++n) {
        const std::wstring id = std::to_wstring(950 + n);
        VIBSqlStatement road(frame->GetDatabase(), transaction, L"insert into ADM_ROAD (id, code, name) values (?, ?, ?)");
        road.SetAll(std::int32_t(950 + n), codes[n], std::wstring(L"Дорога ") + id);
        road.Execute();
        VIBSqlStatement nod(frame->GetDatabase(), transaction,
                            L"insert into ADM_NOD (adm_road_id, code, name) values (?, ?, ?)");
        nod.SetAll(std::int32_t(950 + n), id, std::wstring(L"НОД ") + id);
        nod.Execute();
    }
    VDBGrid* roads = frame->GetGrid(ID_ROADS_GRID);
    roads->Reload();
    for (size_t n = 0; n < std::size(codes); ++n) {
        SCOPED_TRACE(wxString(codes[n]).utf8_string());
        int row = 0;
        while (row < roads->GetNumberRows() && roads->GetCellText(row, 0) != codes[n]) ++row;
        ASSERT_LT(row, roads->GetNumberRows());
        roads->SetGridCursor(row, 0);
        const std::string id = std::to_string(950 + n);
        EXPECT_EQ(RowTexts(*frame->GetGrid(ID_NOD_GRID)), (Lines{id + "|НОД " + id}));
    }
    frame->GetDatabase()->Rollback(transaction);
    frame->Close(true);
}

using ui_testing::RealInput;

// Ctrl+F pressed over the roads grid of the running window, and the find
// item of the grid's context menu, open the find window; the text typed into
// it and its "Найти", clicked, move the grid's cursor to the match.
TEST_F(MainWindow, FindThroughTheKeyOrTheMenuAndTheButtonMovesTheCursor) {
    VTrelvikMainFrame* frame = OpenMainWindow();
    frame->SetSize(820, 0, 1100, 1000);
    frame->Raise();
    ui_testing::PumpEvents(30);
    VDBGrid* roads = frame->GetGrid(ID_ROADS_GRID);
    ASSERT_EQ(RowTexts(*roads), (Lines{"01|Северная", "02|Южная"}));
    RealInput input;
    const auto cellOnScreen = [&](int row, int col) {
        const wxRect cell = roads->CellToRect(row, col);
        return roads->GetGridWindow()->ClientToScreen(
            roads->CalcScrolledPosition(cell.GetPosition() + wxPoint(cell.width / 2, cell.height / 2)));
    };
    const struct {
        const char* name;
        std::function<void()> open;
        // Whether the find text has the keys at once: after a popup menu,
        // without a window manager, the toolkit keeps them where they were.
        bool textTakesTheKeys;
    } ways[] = {
        {"Ctrl+F", [&] { input.Key('F', wxMOD_CONTROL); }, true},
        {"the context menu",
         [&] {
             // The popup menu runs its own loop: the clicks and keys come
             // from another thread while the toolkit waits in it.
             const wxPoint point = cellOnScreen(0, 1);
             VXMenuChooser chooser(point.x, point.y);
             EXPECT_TRUE(RealInput::Until([&] { return roads->GetFindWindow() && roads->GetFindWindow()->IsShown(); }))
                 << "the menu's command opened no find window";
             const std::string failure = chooser.Finish();
             EXPECT_EQ(failure, "");
         },
         false},
    };
    for (const auto& way : ways) {
        // The find window of the way before stands over the grid.
        if (VGridFindDialog* shown = roads->GetFindWindow()) shown->Hide();
        ui_testing::PumpEvents(10);
        roads->SetGridCursor(0, 0);
        input.ClickCell(*roads, 0, 0);
        ASSERT_TRUE(RealInput::Until([&] { return roads->GetGridWindow()->HasFocus(); }))
            << way.name << ": the click gives the grid the keys";
        const VGridFindDialog* before = roads->GetFindWindow();
        way.open();
        ASSERT_TRUE(RealInput::Until([&] {
            return roads->GetFindWindow() && roads->GetFindWindow() != before && roads->GetFindWindow()->IsShown();
        })) << way.name << " opens the find window";
        VGridFindDialog* window = roads->GetFindWindow();
        if (way.textTakesTheKeys) {
            ASSERT_TRUE(RealInput::Until([&] { return window->GetFindText()->HasFocus(); })) << way.name;
        }
        // Without a window manager nobody hands the new window the keys: the
        // test does what one would.
        window->Raise();
        input.ClickWindow(*window->GetFindText());
        // The window keeps the text of the find before: it is typed over.
        input.Key('A', wxMOD_CONTROL);
        for (const char letter : std::string("02")) input.Key(letter);
        ASSERT_TRUE(RealInput::Until([&] { return window->GetFindText()->GetValue() == wxS("02"); }))
            << way.name << ": " << window->GetFindText()->GetValue();
        input.ClickWindow(*window->FindWindow(wxID_FIND));
        EXPECT_TRUE(RealInput::Until([&] { return roads->GetGridCursorRow() == 1; }))
            << way.name << ": \"Найти\" moves the cursor";
        EXPECT_TRUE(ModalAnswers().TakeSeen().empty()) << way.name << ": the text is found";
        // The cursor row comes last: the next request goes round to the same row.
        input.ClickWindow(*window->FindWindow(wxID_FIND));
        ui_testing::PumpEvents(20);
        EXPECT_EQ(roads->GetGridCursorRow(), 1) << way.name;
    }

    frame->Close(true);
}

// The row editor opened by its keys over the running window's grids, F2 on a
// road and Ins on the ways of a direction that has none: the text typed into
// a cell is stored by a click on "Закрыть" while the cell is still open.
TEST_F(MainWindow, TheRowEditorStoresTheTextStillBeingTypedIntoACell) {
    VTrelvikMainFrame* frame = OpenMainWindow();
    frame->SetSize(820, 0, 1100, 1000);
    frame->Raise();
    ui_testing::PumpEvents(30);
    VIBTransaction& transaction = *frame->GetTransaction();
    const auto stored = [&](const std::string& sql) {
        VIBDataHandlerParameter rows;
        frame->GetDatabase()->Query(transaction, sql.c_str(), rows);
        Lines texts;
        for (size_t row = 0; row < rows.GetRowCount(); ++row)
            texts.push_back(WStringToUTF8(rows.GetValue(row, 0).AsString()));
        return texts;
    };
    VDBGrid* roads = frame->GetGrid(ID_ROADS_GRID);
    VDBGrid* directions = frame->GetGrid(ID_DIRECTIONS_GRID);
    VDBGrid* ways = frame->GetGrid(ID_MAIN_WAYS_GRID);
    transaction = frame->GetDatabase()->StartTransaction();
    frame->GetDatabase()->ExecuteImmediate(
        transaction, "insert into ADM_DIRECTION (id, code, name, enu_dir_type_id) values (902, '200', 'Клин', 0)");
    // Read in the transaction moved in, as the window does after beginning one.
    frame->ReloadTopGrids();
    RealInput input;

    const struct {
        const char* name;
        VDBGrid* grid;
        std::function<void()> select;
        int key;
        int cell;
        const char* typed;
        std::string sql;
    } cases[] = {
        {"F2 on a road", roads, [&] { roads->SetGridCursor(0, 0); }, WXK_F2, 1, "sever",
         "select name from ADM_ROAD where id = 901"},
        {"Ins on the ways of a direction without any", ways,
         [&] {
             directions->SetGridCursor(1, 0);
             ASSERT_EQ(directions->GetCellText(1, 0), L"200");
         },
         WXK_INSERT, 0, "7", "select code from ADM_WAY where adm_direction_id = 902"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.select();
        ui_testing::PumpEvents(10);
        input.ClickWindow(*c.grid->GetGridWindow());
        ASSERT_TRUE(RealInput::Until([&] { return c.grid->GetGridWindow()->HasFocus(); }));
        gridtest::AnswerRowEditor([&](VDBGrid::VDBGridEditRow& editor) {
            wxGrid& cells = *editor.GetEditorGrid();
            input.ClickCell(cells, c.cell, 0);
            input.Text(c.typed);
            EXPECT_TRUE(RealInput::Until([&] { return cells.IsCellEditControlEnabled(); })) << "the cell is open";
            input.QuickClickWindow(*editor.FindWindow(wxID_OK));
            EXPECT_TRUE(RealInput::Until([&] { return !editor.IsShown(); })) << "\"Закрыть\" ends the dialog";
            return editor.GetReturnCode();
        });
        input.Key(c.key);
        EXPECT_TRUE(RealInput::Until([&] { return ModalAnswers().PendingAnswers() == 0; })) << "the row editor opens";
        EXPECT_EQ(ModalAnswers().TakeSeen().size(), 1u) << "no message";
        EXPECT_EQ(stored(c.sql), Lines{c.typed});
        const int row = c.grid->GetGridCursorRow();
        ASSERT_GE(row, 0);
        EXPECT_EQ(c.grid->GetCellText(row, c.cell), wxString(c.typed).ToStdWstring());
    }
    frame->GetDatabase()->Rollback(transaction);
    frame->Close(true);
}

TEST_F(MainWindow, ARoadAWayAndAPeriodFillTheGridsBelowThemAndTheWayInformation) {
    VTrelvikMainFrame* frame = OpenMainWindow();
    frame->SetSize(820, 0, 1100, 1000);
    frame->RestoreNotebookPages(wxS("'Категория';"));
    // Top panes tall enough for their rows in the picture.
    for (const auto& pane : GetPaneSpecs()) {
        wxAuiPaneInfo& info = frame->GetLayoutManager().GetPane(pane.name);
        if (pane.dock == VPaneDock::Top && info.IsOk()) info.MinSize(wxSize(150, 110));
    }
    frame->GetLayoutManager().Update();
    ui_testing::PumpEvents(30);
    VDBGrid* roads = frame->GetGrid(ID_ROADS_GRID);
    VDBGrid* ways = frame->GetGrid(ID_MAIN_WAYS_GRID);
    VDBGrid* periods = frame->GetGrid(113);
    VDBGrid* categories = frame->GetGrid(114);

    roads->SetGridCursor(1, 0);
    roads->SetGridCursor(0, 1);
    EXPECT_EQ(RowTexts(*frame->GetGrid(ID_NOD_GRID)), (Lines{"11|НОД-1", "12|НОД-2"}));
    EXPECT_EQ(RowTexts(*frame->GetGrid(96)), (Lines{"05|ПЧ-5|ПЧ"}));
    EXPECT_EQ(RowTexts(*frame->GetGrid(203)), (Lines{"1|Иванов"}));

    ways->SetGridCursor(1, 0);
    EXPECT_EQ(periods->GetNumberRows(), 0);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(1), wxS("Направление 100 путь 2 - "));
    ways->SetGridCursor(0, 0);
    ASSERT_EQ(periods->GetNumberRows(), 2);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), wxS("ЕК АСУИ: 2.5"));
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(1), wxS("Направление 100 путь 1 - 100 км 0 м : 180 км 500 м 20 км 0 м : 21 км 0 м "));
    // The newest period first, and its rows below it.
    EXPECT_EQ(RowTexts(*categories), (Lines{"100|0|150|0|1", "150|0|180|500|2"}));
    periods->SetGridCursor(1, 0);
    EXPECT_EQ(RowTexts(*categories), (Lines{"100|0|180|500|3"}));
    EXPECT_EQ(categories->GetLookupQueries().at(4), L"select name from ENU_WAYCAT");
    ui_testing::PumpEvents(10);
    EXPECT_TRUE(ui_testing::SaveWindowScreenshot(frame, testing_support::ArtifactFolder() + "/mainwindow-way-period.png"));
    EXPECT_TRUE(ui_testing::SaveWindowScreenshot(frame->GetStatusBar(),
                                                 testing_support::ArtifactFolder() + "/mainwindow-way-period-status.png"));

    // A grid of a page that is not open keeps its texts and queries nothing.
    VDBGrid* classes = frame->GetGrid(225);
    EXPECT_FALSE(classes->IsShown());
    EXPECT_EQ(classes->GetNumberRows(), 0);
    frame->Close(true);
}

TEST_F(MainWindow, EveryLayoutWindowHasItsIdParentAndStyle) {
    // Pages in the objects notebook are its children: none is open here.
    testing_support::WriteBytes(ConfigFile(L".trelvik"), "Notebook=\n");
    VTrelvikMainFrame* frame = OpenMainWindow();
    struct Container {
        int id;
        int parent;  // 0: the main window
        bool notebook;
        bool border3D;
        bool vertical;
    };
    const Container containers[] = {
        {127, 0, false, false, false}, {148, 0, false, true, false},  {149, 148, true, false, false},
        {157, 0, false, false, false}, {158, 157, true, false, false}, {234, 158, false, false, true},
        {188, 0, false, true, false},  {189, 188, false, true, false}, {210, 0, false, true, false},
        {212, 210, false, true, false}, {229, 0, false, false, false},
    };
    for (const auto& c : containers) {
        SCOPED_TRACE(c.id);
        wxWindow* window = frame->FindWindow(c.id);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->GetParent(), c.parent == 0 ? static_cast<wxWindow*>(frame) : frame->FindWindow(c.parent));
        if (c.notebook) {
            EXPECT_NE(dynamic_cast<wxAuiNotebook*>(window), nullptr);
            continue;
        }
        auto* splitter = dynamic_cast<wxSplitterWindow*>(window);
        ASSERT_NE(splitter, nullptr);
        EXPECT_EQ(splitter->GetName(), wxS("splitter"));
        EXPECT_EQ(splitter->HasFlag(wxSP_3DBORDER), c.border3D);
        EXPECT_EQ(splitter->GetMinimumPaneSize(), 100);
        EXPECT_EQ(splitter->GetSplitMode(), c.vertical ? wxSPLIT_VERTICAL : wxSPLIT_HORIZONTAL);
    }
    // Grids and their parents: above and below in the splitters, the pages of the inner notebooks.
    const std::pair<int, int> grids[] = {{128, 127}, {129, 127}, {145, 148}, {150, 157}, {151, 158}, {232, 234},
                                         {233, 234}, {152, 158}, {156, 158}, {185, 188}, {186, 189}, {187, 189},
                                         {211, 210}, {213, 212}, {214, 212}, {199, 0},   {230, 0},   {231, 0},
                                         {94, 0},    {209, 0},   {193, 0}};
    for (const auto& [id, parent] : grids) {
        SCOPED_TRACE(id);
        VDBGrid* grid = frame->GetGrid(id);
        ASSERT_NE(grid, nullptr);
        if (parent == 0) {
            EXPECT_EQ(grid->GetParent(), frame);
        } else {
            EXPECT_EQ(grid->GetParent()->GetId(), parent);
        }
    }
    EXPECT_EQ(frame->GetAllGrids().size(), 102u);
    // The two rail grids share 146 and are the two pages of notebook 149.
    auto* rails = dynamic_cast<wxAuiNotebook*>(frame->FindWindow(ID_LONG_RAILS_NOTEBOOK));
    ASSERT_EQ(rails->GetPageCount(), 2u);
    EXPECT_EQ(rails->GetPage(0)->GetId(), 146);
    EXPECT_EQ(rails->GetPage(1)->GetId(), 146);
    EXPECT_NE(rails->GetPage(0), rails->GetPage(1));
    EXPECT_EQ(rails->GetPageText(1), wxS("Правая нить"));

    // The seventeen panes in creation order, their docks and positions.
    wxAuiPaneInfoArray& panes = frame->GetLayoutManager().GetAllPanes();
    const auto& specs = GetPaneSpecs();
    ASSERT_EQ(panes.GetCount(), 17u);
    const int directions[] = {wxAUI_DOCK_TOP, wxAUI_DOCK_LEFT, wxAUI_DOCK_CENTRE, wxAUI_DOCK_BOTTOM};
    for (size_t i = 0; i < panes.GetCount(); ++i) {
        const wxAuiPaneInfo& pane = panes.Item(i);
        SCOPED_TRACE(pane.name.utf8_string());
        EXPECT_EQ(pane.name, wxString(specs[i].name));
        EXPECT_EQ(pane.caption, pane.name);
        EXPECT_EQ(pane.dock_direction, directions[int(specs[i].dock)]);
        EXPECT_EQ(pane.dock_pos, specs[i].position);
        EXPECT_FALSE(pane.IsFloatable());
        EXPECT_FALSE(pane.HasCloseButton());
        EXPECT_TRUE(pane.IsMovable());
    }
    EXPECT_EQ(panes.Item(6).name, wxS("Направления"));
    EXPECT_EQ(panes.Item(8).window->GetId(), ID_OBJECTS_NOTEBOOK);
    EXPECT_EQ(panes.Item(16).name, wxS("Журнал"));
    frame->Close(true);
}

TEST_F(MainWindow, MenusHoldTheirCommandsInOrder) {
    VTrelvikMainFrame* frame = OpenMainWindow();
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_EQ(bar->GetMenuCount(), 5u);
    const wxString titles[] = {wxS("Файл"), wxS("Вид"), wxS("Инструменты"), wxS("Настройки"), wxS("Справка")};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(bar->GetMenuLabelText(i), titles[i]);
    auto ids = [](wxMenu* menu) {
        std::vector<int> list;
        for (wxMenuItem* item : menu->GetMenuItems()) list.push_back(item->IsSeparator() ? -1 : item->GetId());
        return list;
    };
    EXPECT_EQ(ids(bar->GetMenu(0)), (std::vector<int>{2, 0, 1, 3, -1, 62, 72, -1, 6, 7, -1, 76, 77, -1, 4}));
    EXPECT_EQ(ids(bar->GetMenu(1)), (std::vector<int>{8, 9, -1, 11, -1, 54}));
    EXPECT_EQ(ids(bar->GetMenu(2)), (std::vector<int>{63, -1, 55, 56, -1, 57, 82, 91, -1, 67, 66, 83, -1, 90, 68,
                                                      69, -1, 70, -1, 71, -1, 60, 61, -1, 84, 85, 86, -1, 87, 88, 89}));
    EXPECT_EQ(ids(bar->GetMenu(3)), (std::vector<int>{74}));
    EXPECT_EQ(ids(bar->GetMenu(4)), (std::vector<int>{92}));
    std::vector<int> pages{12, 13, -1, 14, 15, 16, 17, 18, 19, 20, 29};
    for (int id = 21; id <= 28; ++id) pages.push_back(id);
    for (int id = 30; id <= 53; ++id) pages.push_back(id);
    EXPECT_EQ(ids(frame->GetObjectsMenu()), pages);
    for (const int id : {8, 9, 54, 14, 29, 53}) EXPECT_TRUE(bar->FindItem(id)->IsCheckable()) << id;
    for (const int id : {2, 6, 12, 57}) EXPECT_FALSE(bar->FindItem(id)->IsCheckable()) << id;
    EXPECT_EQ(bar->GetLabel(47), wxS("Кривые ЗЕМТ-7"));
    EXPECT_EQ(bar->GetLabel(91),
              wxS("Перенести данные из таблицы априорных кривых в таблицу точек перелома нулевой линии"));
    EXPECT_EQ(frame->GetToolBar()->GetToolShortHelp(ID_COMMIT), wxS("Сохранить изменения"));
    EXPECT_EQ(frame->GetToolBar()->GetToolShortHelp(ID_ROLLBACK), wxS("Отменить изменения"));

    // The update-UI rules of the view items and of the perspective-bound tools.
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(bar->IsChecked(ID_MAIN_WAYS_VIEW));
    EXPECT_FALSE(bar->IsChecked(ID_STATION_WAYS_VIEW));
    EXPECT_TRUE(bar->IsChecked(ID_TOGGLE_LOG));
    EXPECT_TRUE(bar->IsEnabled(ID_FILL_APR_CURVES));
    SendCommand(*frame, ID_STATION_WAYS_VIEW);
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(bar->IsChecked(ID_STATION_WAYS_VIEW));
    EXPECT_FALSE(bar->IsEnabled(ID_FILL_APR_CURVES));
    EXPECT_FALSE(bar->IsEnabled(ID_UPDATE_APR_CURVE_WEAR));
    EXPECT_FALSE(bar->IsEnabled(ID_OBJECTS_SUBMENU));
    // A page restored from the saved list is checked; the others are not.
    frame->RestoreNotebookPages(wxS("'Стрелки';'Участки ПЧУ';"));
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(bar->IsChecked(41));
    EXPECT_TRUE(bar->IsChecked(15));
    EXPECT_FALSE(bar->IsChecked(14));
    EXPECT_EQ(frame->GetNotebookPageList(), wxS("'Участки ПЧУ';'Стрелки';"));

    frame->Close(true);
}

TEST_F(MainWindow, SaveAndUndoFollowTheTransactionAndReloadTheTopGrids) {
    VTrelvikMainFrame* frame = OpenMainWindow();
    ui_testing::PumpEvents();
    // The loading grids opened the transaction; nothing is changed yet.
    EXPECT_NE(frame->GetTransaction()->GetHandle(), 0u);
    EXPECT_FALSE(CommandEnabled(*frame, ID_COMMIT));
    EXPECT_FALSE(CommandEnabled(*frame, ID_ROLLBACK));

    struct Case {
        int command;
        bool stored;
    };
    int id = 300;
    for (const auto& c : {Case{ID_COMMIT, true}, Case{ID_ROLLBACK, false}}) {
        SCOPED_TRACE(c.command);
        ++id;
        EditWithoutCommit(*frame, id);
        // The edit also adds a road, which the top grids show only after the reload.
        try {
            frame->GetDatabase()->ExecuteImmediate(
                *frame->GetTransaction(), L"insert into ADM_ROAD (code, name) values ('" + std::to_wstring(id) + L"', 'Новая')");
        } catch (const VException& e) {
            FAIL() << WStringToUTF8(e.GetFullText());
        }
        EXPECT_TRUE(CommandEnabled(*frame, ID_COMMIT));
        EXPECT_TRUE(CommandEnabled(*frame, ID_ROLLBACK));
        SendCommand(*frame, c.command);
        EXPECT_FALSE(CommandEnabled(*frame, ID_COMMIT));
        EXPECT_FALSE(CommandEnabled(*frame, ID_ROLLBACK));
        EXPECT_EQ(RowIsStored(id), c.stored);
        EXPECT_EQ(RowTexts(*frame->GetGrid(ID_ROADS_GRID)).size(), 3u);
    }
    frame->Close(true);
}

TEST_F(MainWindow, ConnectAsksAboutChangesThenOpensTheChosenEntryAndDisconnectEmptiesTheGrids) {
    testing_support::WriteBytes(ConfigFile(L".databases"), "Database=Правка;localhost;" + path_ +
                                                               ";;7;30\nDatabase1=Вторая;localhost;" + path_ + ";/r\n");
    VTrelvikMainFrame* frame = OpenMainWindow();
    EditWithoutCommit(*frame, 400);

    // Cancel: no dialog, nothing changes.
    ModalAnswers().Answer(wxID_CANCEL);
    SendCommand(*frame, ID_CONNECT_DATABASE);
    EXPECT_EQ(ModalAnswers().TakeSeen().size(), 1u);
    EXPECT_TRUE(frame->GetTransaction()->changed);

    // No rolls back before the dialog, even when the dialog is then cancelled.
    ModalAnswers().Answer(wxID_NO);
    ModalAnswers().Answer(wxID_CANCEL);
    SendCommand(*frame, ID_CONNECT_DATABASE);
    auto seen = ModalAnswers().TakeSeen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].caption, wxS("Открыть БД"));
    EXPECT_FALSE(RowIsStored(400));
    EXPECT_EQ(frame->GetTitle(), wxS("Редактор БД 3.77[2026-04-21] [Правка]"));

    // "Открыть" on the list's entry: stored as the current entry, connected, titled.
    ModalAnswers().Answer([](wxDialog* dialog) {
        auto* open = dynamic_cast<VOpenBaseDialog*>(dialog);
        if (!open) return int(wxID_CANCEL);
        open->GetList()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        wxCommandEvent click(wxEVT_BUTTON, wxID_OPEN);
        dialog->ProcessWindowEvent(click);
        return dialog->GetReturnCode();
    });
    SendCommand(*frame, ID_CONNECT_DATABASE);
    ModalAnswers().TakeSeen();
    EXPECT_EQ(frame->GetTitle(), wxS("Редактор БД 3.77[2026-04-21] [Вторая]"));
    EXPECT_TRUE(frame->GetDatabase()->IsConnected());
    EXPECT_EQ(frame->GetCurrentDatabase().ToString(), StringToWString("Вторая;localhost;" + path_ + ";/r;7;2147483647"));
    EXPECT_NE(testing_support::ReadBytes(ConfigFile(L".databases")).find("Database=Вторая;localhost;" + path_ +
                                                                         ";/r;7;2147483647\n"),
              std::string::npos);
    ASSERT_FALSE(RowTexts(*frame->GetGrid(ID_ROADS_GRID)).empty());
    EXPECT_EQ(RowTexts(*frame->GetGrid(ID_ROADS_GRID))[0], "01|Северная");

    SendCommand(*frame, ID_DISCONNECT_DATABASE);
    EXPECT_FALSE(frame->GetDatabase()->IsConnected());
    EXPECT_EQ(frame->GetTitle(), wxS("Редактор БД 3.77[2026-04-21]"));
    EXPECT_TRUE(RowTexts(*frame->GetGrid(ID_ROADS_GRID)).empty());
    EXPECT_TRUE(RowTexts(*frame->GetGrid(ID_NOD_GRID)).empty());
    frame->Close(true);
}

// Runs the toolkit's main loop, calling first() inside it, until done() holds
// or the wait's bound passes (tests/common/waits.h); with a number of
// milliseconds, for no longer. False when the time ran out.
constexpr int kEventWaitBound = 0;
[[nodiscard]] bool RunLoopUntil(const std::function<bool()>& done, int milliseconds = kEventWaitBound,
                  const std::function<void()>& first = {}) {
    const gint64 bound = milliseconds > 0 ? gint64(milliseconds) : gint64(testing_support::EventWaitBound().count());
    struct State {
        std::function<bool()> done;
        gint64 end;
        bool met;
        bool over;
    } state{done, g_get_monotonic_time() + bound * 1000, false, false};
    if (first) wxTheApp->CallAfter(first);
    const guint check = g_timeout_add(
        20,
        [](gpointer data) -> gboolean {
            auto* s = static_cast<State*>(data);
            s->met = s->done();
            if (!s->met && g_get_monotonic_time() < s->end) return G_SOURCE_CONTINUE;
            s->over = true;
            wxTheApp->ExitMainLoop();
            return G_SOURCE_REMOVE;
        },
        &state);
    wxTheApp->OnRun();
    if (!state.over) g_source_remove(check);
    return state.met;
}

void PressAlt(VTrelvikMainFrame& frame, int key) {
    wxKeyEvent press(wxEVT_KEY_DOWN);
    press.m_keyCode = key;
    press.SetAltDown(true);
    press.SetEventObject(&frame);
    frame.ProcessWindowEvent(press);
}

size_t PageCount(VTrelvikMainFrame& frame) { return frame.GetObjectsNotebook()->GetPageCount(); }

TEST_F(MainWindow, PerspectiveLayoutsRoundTripAndAltDOnlyStoresTheLayout) {
    VTrelvikMainFrame* frame = OpenMainWindow();
    EXPECT_EQ(frame->GetCurrentPerspective(), 0);
    wxAuiManager& layout = frame->GetLayoutManager();
    layout.GetPane(wxS("НОД")).Hide();
    layout.Update();
    // The text is refreshed only on leaving or saving.
    EXPECT_EQ(frame->GetPerspectiveLayout(0), wxString());
    const auto shown = ShownPanes(*frame);
    PressAlt(*frame, 'D');
    EXPECT_EQ(frame->GetCurrentPerspective(), 0);
    EXPECT_EQ(ShownPanes(*frame), shown);
    EXPECT_EQ(frame->GetPerspectiveLayout(0), layout.SavePerspective());
    EXPECT_EQ(frame->GetPerspectiveLayout(1), wxString());

    PressAlt(*frame, 'S');
    EXPECT_EQ(frame->GetCurrentPerspective(), 1);
    EXPECT_EQ(ShownPanes(*frame).size(), 10u);
    PressAlt(*frame, 'A');
    EXPECT_EQ(ShownPanes(*frame), shown);
    EXPECT_EQ(shown.size(), 9u);

    // Closed in the station-ways perspective: it opens there next time, and
    // the main-ways layout comes back with its hidden pane.
    SendCommand(*frame, ID_STATION_WAYS_VIEW);
    const auto stationPanes = ShownPanes(*frame);
    frame->Close(true);
    ASSERT_TRUE(RunUntilNoWindowIsLeft());
    const std::string saved = testing_support::ReadBytes(ConfigFile(L".trelvik"));
    EXPECT_NE(saved.find("CurPerspective=1"), std::string::npos) << saved;
    EXPECT_NE(saved.find("MainWaysPerspective_3_1_7=layout2|name=Дороги"), std::string::npos) << saved;
    EXPECT_NE(saved.find("StWaysPerspective_3_2_0=layout2|"), std::string::npos) << saved;

    frame = OpenMainWindow();
    EXPECT_EQ(frame->GetCurrentPerspective(), 1);
    EXPECT_EQ(ShownPanes(*frame), stationPanes);
    SendCommand(*frame, ID_MAIN_WAYS_VIEW);
    EXPECT_EQ(ShownPanes(*frame), shown);
    frame->Close(true);
}

// What a docked grid shows: the rows that fit under its header.
int VisibleRows(wxGrid& grid) { return grid.GetGridWindow()->GetClientSize().GetHeight() / grid.GetDefaultRowSize(); }

// The window as the screen shows it, kept in the build's artifacts for a
// person to look at.
void KeepScreenshot(wxWindow& window, const std::string& name) {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    const wxSize size = window.GetClientSize();
    wxBitmap picture(size);
    {
        wxClientDC screen(&window);
        wxMemoryDC memory(picture);
        memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
    }
    picture.SaveFile(wxString::FromUTF8(testing_support::ArtifactFolder() + "/" + name), wxBITMAP_TYPE_PNG);
}

// A new user's first window covers most of the screen, and every docked grid
// and the log show at least five rows, the objects notebook its pages; a
// layout the user saved still decides the sizes.
TEST_F(MainWindow, ANewUsersFirstWindowShowsRowsAndASavedLayoutWins) {
    VTrelvikMainFrame* frame = OpenMainWindow();
    ui_testing::PumpEvents(20);
    KeepScreenshot(*frame, "first-start.png");
    const wxRect area = wxGetClientDisplayRect();
    EXPECT_GE(frame->GetSize().GetWidth(), area.width * 8 / 10);
    EXPECT_GE(frame->GetSize().GetHeight(), area.height * 8 / 10);
    wxAuiPaneInfoArray& panes = frame->GetLayoutManager().GetAllPanes();
    int grids = 0;
    for (size_t i = 0; i < panes.GetCount(); ++i) {
        const wxAuiPaneInfo& pane = panes.Item(i);
        auto* grid = dynamic_cast<VDBGrid*>(pane.window);
        if (!pane.IsShown() || !grid) continue;
        ++grids;
        EXPECT_GE(VisibleRows(*grid), 5) << pane.name.utf8_string() << " " << grid->GetSize().GetHeight();
    }
    EXPECT_EQ(grids, 8);
    EXPECT_GE(frame->GetLogViewer()->GetCountPerPage(), 5);
    wxAuiNotebook* notebook = frame->GetObjectsNotebook();
    EXPECT_EQ(frame->GetNotebookPageList().ToStdWstring(), MakeShowAllPageList());
    ASSERT_GE(notebook->GetSelection(), 0);
    // The selected page's two grids share what the notebook has.
    for (const int id : {128, 129}) EXPECT_GE(VisibleRows(*frame->GetGrid(id)), 5) << id;

    // The user makes the log small; the saved layout brings it back small.
    const int newUsersLog = frame->GetLogViewer()->GetSize().GetHeight();
    frame->Close(true);
    ASSERT_TRUE(RunUntilNoWindowIsLeft());
    std::string saved = testing_support::ReadBytes(ConfigFile(L".trelvik"));
    const size_t dock = saved.find("dock_size(3,0,0)=");
    ASSERT_NE(dock, std::string::npos) << saved;
    const size_t value = dock + std::string("dock_size(3,0,0)=").size();
    saved.replace(value, saved.find('|', value) - value, "60");
    testing_support::WriteBytes(ConfigFile(L".trelvik"), saved);
    frame = OpenMainWindow();
    ui_testing::PumpEvents(20);
    EXPECT_LT(frame->GetLogViewer()->GetSize().GetHeight(), newUsersLog / 2);
    frame->Close(true);
}

TEST_F(MainWindow, AnUnknownPerspectiveIsNotAppliedAndItsLayoutKeysAreNotWritten) {
    testing_support::WriteBytes(ConfigFile(L".trelvik"),
                                "CurPerspective=7\nMainWaysPerspective_3_1_7=keep-me\nNotebook='Стрелки';\n");
    VTrelvikMainFrame* frame = OpenMainWindow();
    EXPECT_EQ(frame->GetCurrentPerspective(), -1);
    EXPECT_EQ(ShownPanes(*frame).size(), 17u);
    EXPECT_EQ(frame->GetNotebookPageList(), wxS("'Стрелки';"));
    SendCommand(*frame, ID_HIDE_ALL_PAGES);
    frame->Close(true);
    ASSERT_TRUE(RunUntilNoWindowIsLeft());
    const std::string saved = testing_support::ReadBytes(ConfigFile(L".trelvik"));
    EXPECT_NE(saved.find("CurPerspective=7"), std::string::npos) << saved;
    EXPECT_NE(saved.find("MainWaysPerspective_3_1_7=keep-me"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("StWaysPerspective_3_2_0"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Notebook=\n"), std::string::npos) << saved;
}

TEST_F(MainWindow, PageTogglesShowAllAndHideAllFollowTheFixedOrder) {
    VTrelvikMainFrame* frame = OpenMainWindow();
    wxAuiNotebook* notebook = frame->GetObjectsNotebook();
    SendCommand(*frame, ID_HIDE_ALL_PAGES);
    EXPECT_EQ(PageCount(*frame), 0u);

    // A toggle appends its page without selecting it; the second closes it.
    SendCommand(*frame, 41);
    SendCommand(*frame, 14);
    EXPECT_EQ(frame->GetNotebookPageList(), wxS("'Стрелки';'Участки дистанций';"));
    EXPECT_EQ(notebook->GetSelection(), 0);
    EXPECT_TRUE(frame->GetGrid(177)->IsShown());
    SendCommand(*frame, 41);
    EXPECT_EQ(frame->GetNotebookPageList(), wxS("'Участки дистанций';"));
    EXPECT_FALSE(frame->GetGrid(176)->IsShown());
    EXPECT_FALSE(frame->GetGrid(177)->IsShown());

    // "Показать все" keeps open pages, appends the others in the fixed order
    // and closes "Глухие пересечения".
    frame->RestoreNotebookPages(wxS("'Глухие пересечения';"));
    EXPECT_EQ(frame->GetNotebookPageList(), wxS("'Глухие пересечения';"));
    SendCommand(*frame, ID_SHOW_ALL_PAGES);
    EXPECT_EQ(PageCount(*frame), 39u);
    EXPECT_EQ(frame->GetNotebookPageList().ToStdWstring(), MakeShowAllPageList());
    EXPECT_FALSE(frame->GetGrid(180)->IsShown());

    // A page toggle shows the objects pane again.
    frame->GetLayoutManager().GetPane(wxS("Объекты главных путей")).Hide();
    frame->GetLayoutManager().Update();
    SendCommand(*frame, 41);
    EXPECT_TRUE(frame->GetLayoutManager().GetPane(wxS("Объекты главных путей")).IsShown());
    SendCommand(*frame, ID_HIDE_ALL_PAGES);
    EXPECT_EQ(PageCount(*frame), 0u);
    EXPECT_TRUE(frame->GetLayoutManager().GetPane(wxS("Объекты главных путей")).IsShown());

    // "Ремонты" comes back with the inner tab it had, everything in it shown.
    auto* repairs = dynamic_cast<wxAuiNotebook*>(frame->FindWindow(ID_REPAIRS_NOTEBOOK));
    ASSERT_NE(repairs, nullptr);
    SendCommand(*frame, 34);
    repairs->SetSelection(1);
    SendCommand(*frame, 34);
    EXPECT_FALSE(frame->GetGrid(150)->IsShown());
    EXPECT_FALSE(frame->GetGrid(232)->IsShown());
    SendCommand(*frame, 34);
    EXPECT_EQ(repairs->GetSelection(), 1);
    for (const int id : {150, 232, 233}) EXPECT_TRUE(frame->GetGrid(id)->IsShown()) << id;
    EXPECT_TRUE(frame->FindWindow(234)->IsShown());
    EXPECT_FALSE(frame->GetGrid(151)->IsShown());
    // Its tab bar is still there.
    for (wxWindow* child : repairs->GetChildren()) {
        if (dynamic_cast<wxAuiTabCtrl*>(child)) {
            EXPECT_TRUE(child->IsShown());
        }
    }
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(frame->GetMenuBar()->IsChecked(34));
    EXPECT_FALSE(frame->GetMenuBar()->IsChecked(41));
    frame->Close(true);
}

TEST_F(MainWindow, ATabsCloseButtonRemovesThePageWithoutDestroyingIt) {
    VTrelvikMainFrame* frame = OpenMainWindow();
    wxAuiNotebook* notebook = frame->GetObjectsNotebook();
    frame->RestoreNotebookPages(wxS("'Стрелки';'Участки ПЧУ';"));
    notebook->SetSelection(1);
    wxAuiTabCtrl* tabs = nullptr;
    for (wxWindow* child : notebook->GetChildren()) {
        if ((tabs = dynamic_cast<wxAuiTabCtrl*>(child))) break;
    }
    ASSERT_NE(tabs, nullptr);
    // The toolkit would complain here if it were left to delete the page.
    static int assertions = 0;
    assertions = 0;
    wxAssertHandler_t previous =
        wxSetAssertHandler([](const wxString&, int, const wxString&, const wxString&, const wxString&) { ++assertions; });
    wxAuiNotebookEvent button(wxEVT_AUINOTEBOOK_BUTTON, tabs->GetId());
    button.SetInt(wxAUI_BUTTON_CLOSE);
    button.SetSelection(-1);
    button.SetEventObject(tabs);
    tabs->GetEventHandler()->ProcessEvent(button);
    ui_testing::PumpEvents();
    wxSetAssertHandler(previous);
    EXPECT_EQ(assertions, 0);
    EXPECT_EQ(frame->GetNotebookPageList(), wxS("'Участки ПЧУ';"));
    EXPECT_FALSE(frame->GetGrid(176)->IsShown());
    // The page's window lives on and comes back with the toggle.
    ASSERT_NE(frame->FindWindow(178), nullptr);
    SendCommand(*frame, 41);
    EXPECT_EQ(frame->GetNotebookPageList(), wxS("'Участки ПЧУ';'Стрелки';"));
    EXPECT_TRUE(frame->GetGrid(176)->IsShown());
    frame->Close(true);
}

TEST_F(MainWindow, TheLogPaneIsTheLogViewerAndItsMenuItemTogglesIt) {
    VTrelvikMainFrame* frame = OpenMainWindow();
    wxAuiPaneInfo& pane = frame->GetLayoutManager().GetPane(wxS("Журнал"));
    EXPECT_EQ(pane.window, static_cast<wxWindow*>(frame->GetLogViewer()));
    EXPECT_NE(dynamic_cast<VLogViewer*>(pane.window), nullptr);
    GetLog().Write(VLogRecord(L"строка для журнала", 3));
    frame->GetLogViewer()->Update();
    const long rows = frame->GetLogViewer()->GetItemCount();
    ASSERT_GT(rows, 0);
    EXPECT_EQ(frame->GetLogViewer()->GetItemText(rows - 1, 2), wxS("строка для журнала"));
    SendCommand(*frame, ID_TOGGLE_LOG);
    EXPECT_FALSE(frame->GetLayoutManager().GetPane(wxS("Журнал")).IsShown());
    SendCommand(*frame, ID_TOGGLE_LOG);
    EXPECT_TRUE(frame->GetLayoutManager().GetPane(wxS("Журнал")).IsShown());
    frame->Close(true);
}

TEST_F(MainWindow, WayInformationShowsTheSelectedWaysRangesValidToday) {
    VTrelvikMainFrame* frame = OpenMainWindow();
    ui_testing::PumpEvents();
    wxStatusBar* status = frame->GetStatusBar();
    EXPECT_EQ(status->GetStatusText(0), wxS("ЕК АСУИ: 2.5"));
    EXPECT_EQ(status->GetStatusText(1), wxS("Направление 100 путь 1 - 100 км 0 м : 180 км 500 м 20 км 0 м : 21 км 0 м "));
    SendCommand(*frame, ID_STATION_WAYS_VIEW);
    EXPECT_EQ(status->GetStatusText(1), wxString());
    SendCommand(*frame, ID_MAIN_WAYS_VIEW);
    ui_testing::PumpEvents();
    EXPECT_EQ(status->GetStatusText(1), wxS("Направление 100 путь 1 - 100 км 0 м : 180 км 500 м 20 км 0 м : 21 км 0 м "));
    frame->GetGrid(ID_MAIN_WAYS_GRID)->SetGridCursor(1, 0);
    EXPECT_EQ(status->GetStatusText(1), wxS("Направление 100 путь 2 - "));
    // Codes with apostrophes go into the query quoted.
    EXPECT_EQ(QueryWayInfo(frame->GetDatabase(), *frame->GetTransaction(), L"1'00", L"1' or '1'='1"),
              L"Направление 1'00 путь 1' or '1'='1 - ");
    frame->Close(true);
}

using app_testing::SetOptionInFile;

std::wstring CalcOption(const wchar_t* key) { return GetCalcOptions().GetOption(key).GetValue(); }

TEST_F(MainWindow, TheConfigWatcherReloadsOnWritesAndIsQuietWhileTheSettingsCommandRuns) {
    LoadOptionSets();
    VTrelvikMainFrame* frame = OpenMainWindow();
    // The watcher's events as the window logs them.
    testing_support::LogCapture events;
    auto heard = [&] {
        std::string lines;
        for (const auto& line : events.Lines(4)) lines += WStringToUTF8(line) + "\n";
        return lines;
    };
    ASSERT_TRUE(RunLoopUntil([&] { return frame->GetConfigWatcher() != nullptr; }, kEventWaitBound,
                             [&] { frame->StartConfigWatcher(); }));
    wxFileSystemWatcher* watcher = frame->GetConfigWatcher();
    frame->StartConfigWatcher();
    EXPECT_EQ(frame->GetConfigWatcher(), watcher);

    // Written in place: the three sets reload, the export set does not.
    const std::wstring saveFolder = GetExportOptions().GetOption(L"SAVE_FOLDER").GetValue();
    SetOptionInFile(L".exportoptions", "SAVE_FOLDER", WStringToString(saveFolder) + "/elsewhere");
    SetOptionInFile(L".calcoptions", "MIN_CURVE_ANGLE", "42");
    EXPECT_TRUE(RunLoopUntil([] { return CalcOption(L"MIN_CURVE_ANGLE") == L"42"; }));
    EXPECT_EQ(GetExportOptions().GetOption(L"SAVE_FOLDER").GetValue(), saveFolder);
    // Saved by rename, as many editors do.
    SetOptionInFile(L".detectoptions", "LST_ANP_NORMA", "0.9", true);
    EXPECT_TRUE(RunLoopUntil([] { return GetDetectOptions().GetOption(L"LST_ANP_NORMA").GetValue() == L"0.9"; }))
        << heard();

    // The settings dialog writes a file and fails: the write goes
    // unheard, and later changes are heard again.
    ModalAnswers().Answer([&](wxDialog*) -> int {
        SetOptionInFile(L".calcoptions", "MIN_CURVE_ANGLE", "43");
        throw std::runtime_error("the dialog failed");
    });
    std::string failure;
    // The loop runs a second and a half: the command's box and what follows it.
    static_cast<void>(RunLoopUntil([] { return false; }, 1500, [&] {
        try {
            SendCommand(*frame, ID_OPTIONS);
        } catch (const std::exception& e) {
            failure = e.what();
        }
    }));
    const auto seen = ModalAnswers().TakeSeen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, wxS("Настройка системы"));
    EXPECT_EQ(failure, "the dialog failed");
    EXPECT_EQ(watcher->GetOwner(), static_cast<wxEvtHandler*>(frame));
    EXPECT_EQ(CalcOption(L"MIN_CURVE_ANGLE"), L"42");
    SetOptionInFile(L".reportoptions", "OPEN_COMMAND", "xdg-open");
    EXPECT_TRUE(RunLoopUntil([] { return GetSystemOptions().GetOption(L"OPEN_COMMAND").GetValue() == L"xdg-open"; }));
    EXPECT_EQ(CalcOption(L"MIN_CURVE_ANGLE"), L"43");

    // The dialog edits the system set itself.
    ModalAnswers().Answer([](wxDialog* shown) {
        auto* dialog = dynamic_cast<VOptionsDialog*>(shown);
        if (!dialog) return int(wxID_CANCEL);
        dialog->GetGrid()->SetPropertyValueString(wxS("OPEN_COMMAND"), wxS("from the dialog"));
        return dialog->Apply() ? int(wxID_OK) : int(wxID_CANCEL);
    });
    SendCommand(*frame, ID_OPTIONS);
    EXPECT_EQ(GetSystemOptions().GetOption(L"OPEN_COMMAND").GetValue(), L"from the dialog");
    frame->Close(true);
}

TEST_F(MainWindow, TheFreeSqlWindowWorksInTheUITransactionAndKeepsItsHistory) {
    VTrelvikMainFrame* frame = OpenMainWindow();
    ui_testing::PumpEvents();
    VQueryWindow* window = frame->GetQueryWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->IsShown());
    EXPECT_EQ(window->GetTitle(), wxS("Произвольный запрос"));
    SendCommand(*frame, ID_SHOW_QUERY_WINDOW);
    ui_testing::PumpEvents();
    EXPECT_TRUE(window->IsShown());
    wxToolBar* tools = window->GetTools();
    EXPECT_FALSE(tools->GetToolEnabled(ID_QUERY_PREVIOUS));
    EXPECT_FALSE(tools->GetToolEnabled(ID_QUERY_NEXT));

    auto run = [&](const wxString& text) {
        window->GetEditor()->SetValue(text);
        wxCommandEvent tool(wxEVT_MENU, ID_QUERY_EXECUTE);
        tool.SetEventObject(tools);
        tools->GetEventHandler()->ProcessEvent(tool);
    };
    // A SELECT shows its rows and changes nothing.
    run(wxS("select code from ADM_ROAD where code in ('01', '02') order by code"));
    EXPECT_EQ(RowTexts(*window->GetResultGrid()), (Lines{"01", "02"}));
    EXPECT_FALSE(CommandEnabled(*frame, ID_COMMIT));

    // Changes are committed and rolled back with the main window's commands.
    struct Case {
        int command;
        int id;
        bool stored;
    };
    for (const auto& c : {Case{ID_ROLLBACK, 601, false}, Case{ID_COMMIT, 602, true}}) {
        SCOPED_TRACE(c.command);
        run(wxString::Format("insert into edits (id) values (%d)", c.id));
        EXPECT_TRUE(CommandEnabled(*frame, ID_COMMIT));
        EXPECT_FALSE(RowIsStored(c.id));
        SendCommand(*frame, c.command);
        EXPECT_EQ(RowIsStored(c.id), c.stored);
    }
    EXPECT_TRUE(tools->GetToolEnabled(ID_QUERY_PREVIOUS));
    EXPECT_FALSE(tools->GetToolEnabled(ID_QUERY_NEXT));
    window->GetEditor()->SetValue(wxS("select code, name from ADM_ROAD where code in ('01', '02') order by code"));
    window->Execute();
    ui_testing::PumpEvents(30);
    EXPECT_TRUE(ui_testing::SaveWindowScreenshot(window, testing_support::ArtifactFolder() + "/query-window.png"));

    // F9 runs the text too and sets the tools after it.
    VQueryWindow second(frame->GetDatabase(), frame->GetTransaction(), frame);
    second.Show();
    second.GetEditor()->SetValue(wxS("select 1 from rdb$database"));
    wxCommandEvent tool(wxEVT_MENU, ID_QUERY_EXECUTE);
    second.GetTools()->GetEventHandler()->ProcessEvent(tool);
    EXPECT_FALSE(second.GetTools()->GetToolEnabled(ID_QUERY_PREVIOUS));
    second.GetEditor()->SetValue(wxS("select 2 from rdb$database"));
    wxKeyEvent f9(wxEVT_KEY_DOWN);
    f9.m_keyCode = WXK_F9;
    f9.SetId(ID_QUERY_EDITOR);
    f9.SetEventObject(second.GetEditor());
    second.GetEditor()->GetEventHandler()->ProcessEvent(f9);
    EXPECT_EQ(second.GetHistory().GetEntries(),
              (std::vector<std::wstring>{L"select 1 from rdb$database", L"select 2 from rdb$database"}));
    EXPECT_EQ(RowTexts(*second.GetResultGrid()), Lines{"2"});
    EXPECT_TRUE(second.GetTools()->GetToolEnabled(ID_QUERY_PREVIOUS));
    wxCommandEvent previous(wxEVT_MENU, ID_QUERY_PREVIOUS);
    second.GetTools()->GetEventHandler()->ProcessEvent(previous);
    EXPECT_EQ(second.GetEditor()->GetValue(), wxS("select 1 from rdb$database"));
    EXPECT_FALSE(second.GetTools()->GetToolEnabled(ID_QUERY_PREVIOUS));
    EXPECT_TRUE(second.GetTools()->GetToolEnabled(ID_QUERY_NEXT));
    second.GetTools()->GetEventHandler()->ProcessEvent(previous);
    EXPECT_EQ(second.GetHistory().GetIndex(), 0u);

    // Closing only hides the window.
    window->Close();
    ui_testing::PumpEvents();
    EXPECT_FALSE(window->IsShown());
    EXPECT_EQ(frame->GetQueryWindow(), window);
    EXPECT_EQ(window->GetHistory().GetEntries().size(), 4u);
    frame->Close(true);
}

// The free SQL window shows the server's words for a text it refuses; a
// COMMIT typed in it ends the main window's transaction.
TEST_F(MainWindow, TheFreeSqlWindowSaysWhyATextFailsAndACommitInItEndsTheWork) {
    VTrelvikMainFrame* frame = OpenMainWindow();
    ui_testing::PumpEvents();
    SendCommand(*frame, ID_SHOW_QUERY_WINDOW);
    ui_testing::PumpEvents();
    VQueryWindow* window = frame->GetQueryWindow();
    auto run = [&](const wxString& text) {
        window->GetEditor()->SetValue(text);
        wxCommandEvent tool(wxEVT_MENU, ID_QUERY_EXECUTE);
        tool.SetEventObject(window->GetTools());
        window->GetTools()->GetEventHandler()->ProcessEvent(tool);
    };
    ModalAnswers().Answer(wxID_OK);
    run(wxS("select no_such_column from ADM_ROAD"));
    const auto seen = ModalAnswers().TakeSeen();
    ASSERT_EQ(seen.size(), 1u);
    const std::wstring shown = seen[0].message.ToStdWstring();
    EXPECT_NE(shown.find(L"NO_SUCH_COLUMN"), std::wstring::npos) << WStringToUTF8(shown);
    EXPECT_EQ(RowTexts(*window->GetResultGrid()), Lines{});

    run(wxS("insert into edits (id) values (603)"));
    EXPECT_TRUE(CommandEnabled(*frame, ID_COMMIT));
    run(wxS("commit"));
    EXPECT_TRUE(ModalAnswers().TakeSeen().empty());
    EXPECT_TRUE(RowIsStored(603));
    // The grids are then read again, in a new transaction: the ended one is
    // the only one gone.
    EXPECT_FALSE(frame->GetTransaction()->changed);
    EXPECT_FALSE(CommandEnabled(*frame, ID_COMMIT));
    EXPECT_EQ(frame->GetDatabase()->GetOpenTransactionCount(), 1u);
    frame->Close(true);
}

// A statement of the free SQL window that saves, drops or changes rows, by
// the tool button or by F9, is followed by the roads grid read again: a road
// the clerk added and the statement dropped is no longer shown (so it is not
// told later as another user's doing), one saved stays, and a road the
// statement deleted goes.
TEST_F(MainWindow, TheRoadsGridShowsWhatAFreeSqlStatementLeft) {
    VTrelvikMainFrame* frame = OpenMainWindow();
    ui_testing::PumpEvents();
    SendCommand(*frame, ID_SHOW_QUERY_WINDOW);
    ui_testing::PumpEvents();
    VQueryWindow* window = frame->GetQueryWindow();
    VDBGrid* roads = frame->GetGrid(ID_ROADS_GRID);
    const auto codes = [&] {
        std::vector<std::wstring> found;
        for (int row = 0; row < roads->GetNumberRows(); ++row) found.push_back(roads->GetCellText(row, 0));
        return found;
    };
    const auto run = [&](const wxString& text, bool byKey) {
        window->GetEditor()->SetValue(text);
        if (byKey) {
            wxKeyEvent f9(wxEVT_KEY_DOWN);
            f9.m_keyCode = WXK_F9;
            f9.SetId(ID_QUERY_EDITOR);
            f9.SetEventObject(window->GetEditor());
            window->GetEditor()->GetEventHandler()->ProcessEvent(f9);
        } else {
            wxCommandEvent tool(wxEVT_MENU, ID_QUERY_EXECUTE);
            tool.SetEventObject(window->GetTools());
            window->GetTools()->GetEventHandler()->ProcessEvent(tool);
        }
    };
    const std::vector<std::wstring> before = codes();
    ASSERT_FALSE(before.empty());
    std::vector<std::wstring> added = before;
    added.push_back(L"05");
    std::sort(added.begin(), added.end());
    const int addedRow = int(std::find(added.begin(), added.end(), L"05") - added.begin());
    const struct {
        const char* statement;
        bool kept;
    } cases[] = {{"rollback", false}, {"rollback retain", false}, {"commit", true}, {"commit retain", true}};
    for (const auto& c : cases) {
        for (const bool byKey : {false, true}) {
            SCOPED_TRACE(std::string(c.statement) + (byKey ? ", F9" : ", button"));
            run(wxS("insert into ADM_ROAD (id, code, name) values (905, '05', 'Новая')"), byKey);
            EXPECT_EQ(codes(), added);
            run(wxString::FromUTF8(c.statement), byKey);
            EXPECT_EQ(codes(), c.kept ? added : before);
            if (c.kept) {
                // The saved road is the clerk's to change, without a box.
                roads->SetGridCursor(addedRow, 0);
                gridtest::AnswerRowEditor([](VDBGrid::VDBGridEditRow& editor) {
                    gridtest::Type(editor, 1, wxS("Своя"));
                    gridtest::Press(editor, wxID_OK);
                    return editor.GetReturnCode();
                });
                roads->EditRecord();
                EXPECT_EQ(ModalAnswers().TakeSeen().size(), 1u) << "the row editor alone";
                run(wxS("delete from ADM_ROAD where id = 905"), byKey);
                EXPECT_EQ(codes(), before) << "a deletion in the window's transaction";
                run(wxS("commit"), byKey);
            }
            EXPECT_TRUE(ModalAnswers().TakeSeen().empty());
            EXPECT_FALSE(frame->GetTransaction()->changed);
        }
    }
    frame->Close(true);
}

// Esc in the free SQL window's result grid, or the window shown again, does
// not run its last statement again: a «commit» there saves nothing the clerk
// typed since, a «rollback» drops nothing, and the roads grid still shows it.
TEST_F(MainWindow, EscInTheFreeSqlResultGridRunsNothing) {
    VTrelvikMainFrame* frame = OpenMainWindow();
    ui_testing::PumpEvents();
    SendCommand(*frame, ID_SHOW_QUERY_WINDOW);
    ui_testing::PumpEvents();
    VQueryWindow* window = frame->GetQueryWindow();
    VDBGrid* roads = frame->GetGrid(ID_ROADS_GRID);
    VDBGrid* result = window->GetResultGrid();
    for (const char* statement : {"commit", "rollback"}) {
        SCOPED_TRACE(statement);
        window->GetEditor()->SetValue(wxString::FromUTF8(statement));
        window->Execute();
        ASSERT_FALSE(frame->GetTransaction()->changed);
        // The clerk's own road, unsaved, by the roads grid.
        roads->SetGridCursor(0, 0);
        gridtest::AnswerRowEditor([](VDBGrid::VDBGridEditRow& editor) {
            gridtest::Type(editor, 0, wxS("05"));
            gridtest::Type(editor, 1, wxS("Несохранённая"));
            gridtest::Press(editor, wxID_OK);
            return editor.GetReturnCode();
        });
        roads->AddRecord();
        ASSERT_TRUE(frame->GetTransaction()->changed);
        gridtest::Key(*result, WXK_ESCAPE);
        window->Hide();
        SendCommand(*frame, ID_SHOW_QUERY_WINDOW);
        ui_testing::PumpEvents();
        EXPECT_EQ(ModalAnswers().TakeSeen().size(), 1u) << "the row editor alone";
        EXPECT_TRUE(frame->GetTransaction()->changed) << "the clerk's road is still unsaved";
        bool shown = false;
        for (int row = 0; row < roads->GetNumberRows(); ++row) shown = shown || roads->GetCellText(row, 0) == L"05";
        EXPECT_TRUE(shown);
        VIBDatabase other;
        other.Open("localhost", path_.c_str(), DefaultAdminUser, DefaultAdminPassword, true);
        VIBTransaction read = other.StartTransaction();
        VIBDataHandlerParameter found;
        other.Query(read, "select count(*) from ADM_ROAD where code = '05'", found);
        other.Commit(read);
        const bool stored = found.GetValue(0, 0).AsInt64() > 0;
        EXPECT_FALSE(stored) << "saved by the Esc";
        SendCommand(*frame, ID_ROLLBACK);
        ModalAnswers().TakeSeen();
    }
    frame->Close(true);
}

TEST_F(MainWindow, TheSqlFileCommandRunsAScriptInTheUITransaction) {
    VTrelvikMainFrame* frame = OpenMainWindow();
    ui_testing::PumpEvents();
    VIBDatabase& db = *frame->GetDatabase();
    VIBTransaction& transaction = *frame->GetTransaction();
    testing_support::TempFolder folder("trelvik-script");

    // No transaction open: the command starts one, and commits nothing.
    const size_t roads = RowTexts(*frame->GetGrid(ID_ROADS_GRID)).size();
    if (transaction.IsActive()) db.Commit(transaction);
    const std::string script = folder.File("правка.sql");
    testing_support::WriteBytes(script, "insert into edits (id) values (701);\ninsert into edits (id) values (702);\n");
    frame->RunSqlFile(wxString::FromUTF8(script));
    EXPECT_TRUE(transaction.IsActive());
    EXPECT_TRUE(transaction.changed);
    EXPECT_FALSE(RowIsStored(701));
    // The top grids reloaded in the transaction the command started.
    EXPECT_EQ(RowTexts(*frame->GetGrid(ID_ROADS_GRID)).size(), roads);
    SendCommand(*frame, ID_COMMIT);
    EXPECT_TRUE(RowIsStored(701));
    EXPECT_TRUE(RowIsStored(702));

    // A failing statement is shown; the ones before it stay in the transaction.
    const std::string failing = folder.File("failing.sql");
    testing_support::WriteBytes(failing, "insert into edits (id) values (703);\ninsert into missing_table values (1);\n");
    ModalAnswers().Answer(wxID_OK);
    frame->RunSqlFile(wxString::FromUTF8(failing));
    const auto seen = ModalAnswers().TakeSeen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, wxS("Ошибка"));
    EXPECT_TRUE(transaction.changed);
    SendCommand(*frame, ID_ROLLBACK);
    EXPECT_FALSE(RowIsStored(703));

    // The script's own COMMIT is its own.
    const std::string committing = folder.File("commit.sql");
    testing_support::WriteBytes(committing,
                                "insert into edits (id) values (704);\ncommit;\ninsert into edits (id) values (705);\n");
    frame->RunSqlFile(wxString::FromUTF8(committing));
    EXPECT_TRUE(RowIsStored(704));
    EXPECT_FALSE(RowIsStored(705));
    SendCommand(*frame, ID_ROLLBACK);
    EXPECT_FALSE(RowIsStored(705));

    // The file dialog cancelled: nothing runs.
    ModalAnswers().Answer(wxID_CANCEL);
    SendCommand(*frame, ID_RUN_SQL_FILE);
    EXPECT_EQ(ModalAnswers().TakeSeen().size(), 1u);
    frame->Close(true);
}

TEST_F(MainWindow, AboutShowsTheVersionsBox) {
    VTrelvikMainFrame* frame = OpenMainWindow();
    ModalAnswers().Answer(wxID_OK);
    SendCommand(*frame, ID_ABOUT);
    const auto seen = ModalAnswers().TakeSeen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, wxS("О программе"));
    EXPECT_TRUE(seen[0].message.StartsWith(wxS("Редактор БД\n\nРевизия 3.77.29218\n")));
    frame->Close(true);
}

// Shows a page of the objects notebook by its caption; false when there is none.
bool ShowNotebookPage(VTrelvikMainFrame& frame, const wxString& caption) {
    wxAuiNotebook* notebook = frame.GetObjectsNotebook();
    for (size_t page = 0; page < notebook->GetPageCount(); ++page) {
        if (notebook->GetPageText(page) != caption) continue;
        notebook->SetSelection(page);
        return true;
    }
    return false;
}

TEST_F(MainWindow, AWayPeriodShowsItsCurvesWithTheirElementsAndItsSpeeds) {
    VTrelvikMainFrame* frame = OpenMainWindow();
    frame->SetSize(0, 0, 1900, 1000);
    frame->RestoreNotebookPages(wxS("'Скорости по приказу';'Кривые ЗЕМТ-7';"));
    ui_testing::PumpEvents(30);
    VDBGrid* curves = frame->GetGrid(186);
    VDBGrid* elements = frame->GetGrid(187);
    // Way 1 and its period are selected as the window opens.
    ASSERT_EQ(frame->GetGrid(185)->GetNumberRows(), 1);
    EXPECT_EQ(RowTexts(*curves), (Lines{"Левая|120|0|121|500|119|900|121|600", "Правая|150|200|151|100|150|100|151|200"}));
    // The measures as stored, not rounded to whole metres or millimetres.
    EXPECT_EQ(RowTexts(*elements),
              (Lines{"650.5|80|0.35|1520|120|100|800|119|900|200", "800|60|0.1|1520|120|900|400.5|120|800|100"}));
    curves->SetGridCursor(1, 0);
    EXPECT_EQ(RowTexts(*elements), (Lines{"1200|40|0|1524|150|300|700|150|200|100"}));
    curves->SetGridCursor(0, 0);
    EXPECT_EQ(elements->GetNumberRows(), 2);
    EXPECT_EQ(RowTexts(*frame->GetGrid(101)),
              (Lines{"100|0|120|0|120|80|60", "120|0|151|500|100|70|60", "151|500|180|500|140|90|80"}));

    // Both pages side by side in the picture.
    ASSERT_TRUE(ShowNotebookPage(*frame, wxS("Скорости по приказу")));
    wxAuiNotebook* notebook = frame->GetObjectsNotebook();
    notebook->Split(size_t(notebook->GetSelection()), wxRIGHT);
    ASSERT_TRUE(ShowNotebookPage(*frame, wxS("Кривые ЗЕМТ-7")));
    ui_testing::PumpEvents(10);
    const std::string path = testing_support::ArtifactFolder() + "/way-period-curves-speeds.png";
    EXPECT_GT(ui_testing::SaveScreenshotOnceDrawn(frame, path, 20), 20) << path;
    frame->Close(true);
}

// Two bridges that share their four coordinates are one row for the texts
// of their grid: the grid refuses a change or a deletion that would touch
// both, and both stay as they were.
TEST_F(MainWindow, AnEditThatWouldTouchBothBridgesOfOneKeyIsRefused) {
    VTrelvikMainFrame* frame = OpenMainWindow();
    frame->RestoreNotebookPages(wxS("'Участки мостов';"));
    ui_testing::PumpEvents(10);
    VDBGrid* bridges = frame->GetGrid(162);
    ASSERT_EQ(RowTexts(*bridges), (Lines{"Мост 1|130|0|130|200|Мост, вид 33", "Мост 1а|130|0|130|200|Мост, вид 33"}));
    auto stored = [frame] {
        VIBDataHandlerParameter rows;
        frame->GetDatabase()->Query(*frame->GetTransaction(),
                                    "select name, end_m from BLD_BRIDGE_SECTION order by axis_m", rows);
        std::string text;
        for (size_t row = 0; row < rows.GetRowCount(); ++row)
            text += WStringToUTF8(rows.GetValue(row, 0).AsString()) + "/" +
                    std::to_string(rows.GetValue(row, 1).AsInt64()) + ";";
        return text;
    };
    const std::string before = "Мост 1/200;Мост 1а/200;";
    ASSERT_EQ(stored(), before);

    // The row editor stores a new end: the guard refuses it, the editor stays
    // open and is cancelled.
    bridges->SetGridCursor(0, 0);
    gridtest::AnswerRowEditor([](VDBGrid::VDBGridEditRow& editor) {
        gridtest::Type(editor, 4, wxS("250"));
        gridtest::Press(editor, wxID_OK);
        EXPECT_TRUE(editor.IsShown()) << "the editor stays open after the refused change";
        return int(wxID_CANCEL);
    });
    ModalAnswers().Answer(wxID_OK);
    bridges->EditRecord();
    auto seen = ModalAnswers().TakeSeen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].message, wxS("Изменение отменено: оператор изменил бы записей: 2 вместо одной."));
    EXPECT_EQ(stored(), before);

    // A deletion of the first row alone.
    bridges->SetGridCursor(0, 0);
    ModalAnswers().Answer(wxID_YES);
    ModalAnswers().Answer(wxID_OK);
    bridges->DeleteRecords();
    seen = ModalAnswers().TakeSeen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].message, wxS("Удаление отменено: оператор удалил бы записей: 2 вместо одной."));
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(bridges->GetNumberRows(), 2);
    EXPECT_FALSE(frame->GetTransaction()->changed);
    frame->Close(true);
}

}  // namespace
