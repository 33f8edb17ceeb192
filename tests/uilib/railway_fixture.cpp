/*
 * Builds the railway database for the tree suites and gives each test a fresh window to put its
 * tree in. The rows are inserted parents first: roads before distances and stations, directions
 * before ways, periods before the sections that refer to them by ID. A suite takes the connection
 * once and its tests share it, while the frame and panel are made and destroyed around each test.
 * Because the connection outlives a test, the teardown checks that no transaction stays open on
 * it.
 */
#include "railway_fixture.h"

std::shared_ptr<VIBDatabase> RailwayTrees::database_;

namespace {

// Made once for the suites of the trees, which only read it.
dbtest::PassportDatabaseWithRows railway("railway.fdb", {
    L"insert into ADM_ROAD (ID, CODE, NAME) values (1, '10', 'Октябрьская')",
    L"insert into ADM_ROAD (ID, CODE, NAME) values (2, '9''', 'Северная')",
    L"insert into ADM_DISTANTION (ID, ADM_ROAD_ID, CODE, NAME, ENU_DIST_NAME_ID) values (1, 1, '1', 'Бологое', 1)",
    L"insert into ADM_DISTANTION (ID, ADM_ROAD_ID, CODE, NAME, ENU_DIST_NAME_ID) values (2, 1, '2', 'Тверь', 2)",
    L"insert into ADM_DISTANTION (ID, ADM_ROAD_ID, CODE, NAME, ENU_DIST_NAME_ID) values (3, 1, '3', 'Пустая', 1)",
    L"insert into ADM_DISTANTION (ID, ADM_ROAD_ID, CODE, NAME, ENU_DIST_NAME_ID) "
    L"values (4, 2, '5''', 'Ап''остроф', 1)",
    L"insert into ADM_DIRECTION (ID, CODE, NAME, ENU_DIR_TYPE_ID) values (1, '24601', 'Москва - Петербург', 0)",
    L"insert into ADM_DIRECTION (ID, CODE, NAME, ENU_DIR_TYPE_ID) values (2, '77', 'Парковое', 2)",
    L"insert into ADM_WAY (ID, ADM_DIRECTION_ID, CODE) values (1, 1, '1')",
    L"insert into ADM_WAY (ID, ADM_DIRECTION_ID, CODE) values (2, 1, '2')",
    L"insert into ADM_WAY (ID, ADM_DIRECTION_ID, CODE) values (3, 1, '10')",
    L"insert into ADM_WAY (ID, ADM_DIRECTION_ID, CODE) values (4, 2, 'П''1')",
    L"insert into TPL_DIST_SECTION_PERIOD (ID, ADM_WAY_ID, START_DATE, END_DATE) "
    L"values (1, 1, '2000-01-01', '2010-01-01')",
    L"insert into TPL_DIST_SECTION_PERIOD (ID, ADM_WAY_ID, START_DATE, END_DATE) "
    L"values (2, 1, '2010-01-01', '9999-12-31')",
    L"insert into TPL_DIST_SECTION_PERIOD (ID, ADM_WAY_ID, START_DATE, END_DATE) "
    L"values (3, 2, '1970-01-01', '9999-12-31')",
    L"insert into TPL_DIST_SECTION_PERIOD (ID, ADM_WAY_ID, START_DATE, END_DATE) "
    L"values (4, 3, '1970-01-01', '9999-12-31')",
    L"insert into TPL_DIST_SECTION_PERIOD (ID, ADM_WAY_ID, START_DATE, END_DATE) "
    L"values (5, 4, '1970-01-01', '9999-12-31')",
    L"insert into TPL_DIST_SECTION (TPL_DIST_SECTION_PERIOD_ID, ADM_DISTANTION_ID, START_KM, START_M, END_KM, END_M) "
    L"values (1, 1, 90, 0, 300, 0)",
    L"insert into TPL_DIST_SECTION (TPL_DIST_SECTION_PERIOD_ID, ADM_DISTANTION_ID, START_KM, START_M, END_KM, END_M) "
    L"values (2, 2, 150, 500, 200, 0)",
    L"insert into TPL_DIST_SECTION (TPL_DIST_SECTION_PERIOD_ID, ADM_DISTANTION_ID, START_KM, START_M, END_KM, END_M) "
    L"values (2, 1, 100, 0, 150, 500)",
    L"insert into TPL_DIST_SECTION (TPL_DIST_SECTION_PERIOD_ID, ADM_DISTANTION_ID, START_KM, START_M, END_KM, END_M) "
    L"values (3, 1, 120, 0, 130, 250)",
    L"insert into TPL_DIST_SECTION (TPL_DIST_SECTION_PERIOD_ID, ADM_DISTANTION_ID, START_KM, START_M, END_KM, END_M) "
    L"values (4, 4, 5, 0, 6, 0)",
    L"insert into TPL_DIST_SECTION (TPL_DIST_SECTION_PERIOD_ID, ADM_DISTANTION_ID, START_KM, START_M, END_KM, END_M) "
    L"values (5, 1, 1, 0, 2, 0)",
    L"insert into ADM_STATION (ID, ADM_ROAD_ID, CODE, NAME) values (1, 1, 'S1', 'Бологое')",
    L"insert into ADM_STATION (ID, ADM_ROAD_ID, CODE, NAME) values (2, 1, 'S''2', 'Ап''ост')",
    L"insert into STW_PARK (ID, ADM_STATION_ID, NAME, ENU_PARK_TYPE_ID) values (1, 1, 'Парк А', 3)",
    L"insert into STW_PARK (ID, ADM_STATION_ID, NAME, ENU_PARK_TYPE_ID) values (2, 1, 'Парк Б', 3)",
    L"insert into STW_PARK (ID, ADM_STATION_ID, NAME, ENU_PARK_TYPE_ID) values (3, 2, 'П''арк', 3)",
    L"insert into STW_WAY (STW_PARK_ID, CODE, ENU_WAY_TYPE_ID) values (1, '1п', 2)",
    L"insert into STW_WAY (STW_PARK_ID, CODE, ENU_WAY_TYPE_ID) values (1, '2п', 2)",
    L"insert into STW_WAY (STW_PARK_ID, CODE, ENU_WAY_TYPE_ID) values (3, '3''', 2)",
    L"insert into MSR_TRAIL (FILENAME, DATE_TRAIL, NVPS, ADM_WAY_ID, START_ABS, END_ABS) "
    L"values ('ride1', '2024-05-01 10:00:00', 'N1', 1, 120000, 130000)",
});

}  // namespace

// The suite holds the connection in the static pointer, which MakeTree also uses as its default
// argument; TearDownTestSuite drops the suite's share of it.
void RailwayTrees::SetUpTestSuite() { database_ = railway.Get(); }

void RailwayTrees::SetUp() {
    ASSERT_TRUE(database_) << "no passport database";
    // The scripted dialog answers are shared by the tests of the run, so leftovers from an earlier
    // test must not answer a dialog of this one.
    ui_testing::ModalAnswers().Clear();
    frame_ = new wxFrame(nullptr, wxID_ANY, L"Железная дорога", wxPoint(20, 20), wxSize(600, 500));
    panel_ = new wxPanel(frame_);
    // MakeTree sizes its tree to the panel's client area. Showing the frame and pumping events
    // first lets the frame lay out the panel, its only child, so that the tree gets a real size.
    frame_->Show();
    ui_testing::PumpEvents(3);
}

void RailwayTrees::TearDown() {
    // The frame owns the panel and, through it, the trees a test made, so this one call disposes
    // of them all and tests must not delete a tree themselves. A top-level window is not deleted
    // at once but queued, and the pumping that follows lets the deletion happen.
    frame_->Destroy();
    ui_testing::PumpEvents(2);
    // Checked only after the windows have been disposed of, so work that a tree ends in its
    // destructor is counted as ended.
    EXPECT_EQ(database_->GetOpenTransactionCount(), 0u) << "a fill left its transaction open";
    EXPECT_EQ(ui_testing::ModalAnswers().PendingAnswers(), 0u);
    ui_testing::ModalAnswers().Clear();
}
