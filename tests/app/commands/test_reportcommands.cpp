// The main window's report, XML export, XML command-file and a-priori curve
// commands on a passport database of the local server, their dialogs
// answered through the modal hook.
#include <glib.h>
#include <gtest/gtest.h>

#include <set>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/listctrl.h>
#include <wx/webview.h>

#include <sys/stat.h>

#include <algorithm>
#include <boost/filesystem.hpp>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "app/commands/aprcurvecommands.h"
#include "app/mainwindow/mainframe.h"
#include "app/commands/reportcommands.h"
#include "app/server_database.h"
#include "app/startup/startup.h"
#include "app/startup/termination.h"
#include "app/toolkit_support.h"
#include "baselib/exportoptions.h"
#include "baselib/filepath.h"
#include "baselib/folders.h"
#include "baselib/progress.h"
#include "baselib/systemoptions.h"
#include "baselib/text.h"
#include "common/test_support.h"
#include "common/waits.h"
#include "dblib/dblib.h"
#include "replib/reportbuilder.h"
#include "uilib/rides/aprcurveresultsdialog.h"
#include "uilib/grid/dbgrid.h"
#include "uilib/dialogs/ids.h"
#include "uilib/reports/documentopening.h"
#include "uilib/reports/reportselectdialog.h"
#include "uilib/reports/reporttemplatetree.h"
#include "uilib/reports/reportview.h"
#include "uilib/ui_test_support.h"

namespace {

namespace fs = boost::filesystem;
using ui_testing::ModalAnswers;
using Lines = std::vector<std::string>;

// Does two jobs in one call: it creates the folder with its missing parents and returns the UTF-8
// path for the byte-based file helpers. create_directories accepts a folder that already exists,
// so callers may use this merely to get the path.
std::string Folder(const VFilePath& folder) {
    const std::string path = WStringToUTF8(folder.GetFullPath());
    fs::create_directories(path);
    return path;
}

using app_testing::SendCommand;

// Runs the event loop until done; false when the wait's bound passed first.
[[nodiscard]] bool RunEventsUntil(const std::function<bool()>& done) {
    // The condition is checked before events are dispatched, so one that already holds returns at
    // once with no event handled. Yield(true) makes a nested call return quietly where wxWidgets
    // would otherwise complain about a recursive yield. Conditions run many times and should
    // therefore have no side effects that matter.
    return testing_support::WaitUntil([&] {
        if (done()) return true;
        wxTheApp->Yield(true);
        return false;
    }, std::chrono::milliseconds(20));
}

// A report template: an XSLT whose description is the report element and
// whose HTML lists the built document's rows.
std::string ReportTemplate(const std::string& report, const std::string& data) {
    // Both arguments are spliced in as raw markup. The report text must be attributes that fit
    // inside the report element, and data must be well-formed XML; nothing is escaped here. The
    // HTML part reads the built document through //img, //values and //road, so data that lacks
    // one of these leaves its place in the page empty.
    return "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
           "<xsl:output method='html' encoding='UTF-8'/>"
           "<xsl:variable name='description'><report " + report + "/></xsl:variable>"
           "<xsl:template match='/'><html><head><title>Дороги</title></head><body><xsl:copy-of select='//img'/>"
           "<p id='sql'><xsl:value-of select='//values/@sql'/></p>"
           "<p id='values'><xsl:value-of select='//values/@part'/>|<xsl:value-of select='//values/@description'/>|"
           "<xsl:value-of select='//values/@start'/>|<xsl:value-of select='//values/@end'/></p>"
           "<xsl:for-each select='//road'><p class='road'><xsl:value-of select='@code'/>|"
           "<xsl:value-of select='@name'/></p></xsl:for-each></body></html></xsl:template>"
           "<xsl:variable name='data'>" + data + "</xsl:variable></xsl:stylesheet>";
}

// The placeholders are filled when the report is built. The template prints sql in a paragraph of
// its own and joins the other four in the order part, description, start, end, which gives a line
// such as "|БД|1970-01-01|9999-12-31" when part is empty.
const char* const kValues =
    "<values part='%PART_NUMBER%' sql='%SQL_WAY_SECTIONS%' description='%WAY_SECTIONS_DESCRIPTION%' "
    "start='%START_DATE%' end='%END_DATE%'/>";
// The sql attribute is in double quotes because the query holds single-quoted literals. Each row
// gives one road element, and the order by keeps 01 ahead of 02. Several tests use this as the
// smallest query that succeeds.
const char* const kRoads =
    "<QUERY sql=\"select code, name from ADM_ROAD where code in ('01', '02') order by code\">"
    "<road code='%code%' name='%name%'/></QUERY>";
// The graph needs no seeded data: each select from the one-row table rdb$database gives one point,
// so the line runs through (1,2), (2,5) and (3,3). The img takes the finished picture from
// %chart%, and the template copies that element into the page.
const char* const kChart =
    "<CHART width='600' height='300' title='Кривая'>"
    "<graph sql='select 1 as x, 2 as y from rdb$database union all select 2, 5 from rdb$database "
    "union all select 3, 3 from rdb$database' type='LINE' legend='линия' color='0xFF0000FF'/>"
    "<img src='%chart%'/></CHART>";

// An xdg-open of the test's own: its folder goes first on PATH once it has a
// script; PATH is as before when the object goes.
class TestOpener {
public:
    // The value is copied into a string because a later setenv may invalidate the pointer that
    // getenv returned. A PATH that was not set is remembered as empty.
    TestOpener() {
        const char* path = std::getenv("PATH");
        savedPath_ = path ? path : "";
        fs::create_directories(folder_.File("bin"));
    }
    ~TestOpener() { setenv("PATH", savedPath_.c_str(), 1); }
    TestOpener(const TestOpener&) = delete;
    TestOpener& operator=(const TestOpener&) = delete;

    // The opener's script, the lines after "#!/bin/sh".
    void Script(const std::string& lines) {
        // PATH is rebuilt from the saved value and not from the current one, so calling this again
        // does not pile up folders, and calling it after None() brings the normal tools back. The
        // mode 0755 is needed because the script is started as a program. A later call replaces
        // the earlier script.
        testing_support::WriteBytes(folder_.File("bin/xdg-open"), "#!/bin/sh\n" + lines);
        chmod(folder_.File("bin/xdg-open").c_str(), 0755);
        setenv("PATH", (folder_.File("bin") + ":" + savedPath_).c_str(), 1);
    }
    // PATH names no folder that holds an opener.
    void None() { setenv("PATH", folder_.File("nothing-here").c_str(), 1); }
    // Only builds a path; the file need not exist. Tests use this to name files that their script
    // will create later, and wait for them to appear.
    std::string File(const std::string& name) const { return folder_.File(name); }

private:
    testing_support::TempFolder folder_{"trelvik-opener"};
    std::string savedPath_;
};

// The progress windows of the commands: silent, the n-th reports a cancel.
class CancellingProgress : public VProgressInterface {
public:
    // The answer is fixed for the life of the object. Which window cancels is decided by the
    // factory that creates them, by counting its calls.
    explicit CancellingProgress(bool cancelled) : cancelled_(cancelled) {}
    void SetRange(uint64_t, uint64_t) override {}
    void SetPosition(uint64_t, uint64_t) override {}
    void Step(uint64_t) override {}
    void SetMessage(uint64_t, const wchar_t*) override {}
    void SetTitle(const wchar_t*) override {}
    bool IsCancelled() override { return cancelled_; }
    void Update() override {}

private:
    bool cancelled_;
};

// The database is created once for the suite and shared by its tests, while options, folders and
// windows are set up anew for each test. Tests count on the seeded rows, for example exactly two
// roads, so a test that changes data must leave it uncommitted or roll it back.
class ReportCommands : public app_testing::WindowSuite {
protected:
    static void SetUpTestSuite() {
        WindowSuite::SetUpTestSuite();
        // Without the toolkit no database is made and path_ stays empty. TearDown leaves early on
        // the same condition.
        if (!toolkit_) return;
        folder_ = std::make_unique<testing_support::TempFolder>("trelvik-app-reports");
        // The ways are inserted without an id, so other rows reach way 1 through the direction's
        // and the way's codes. The text is a bracketed scalar subquery, usable wherever a
        // statement needs the way's id.
        const std::string way = "(select w.id from ADM_WAY w join ADM_DIRECTION d on d.id = w.adm_direction_id "
                                "where d.code = '100' and w.code = '1')";
        // The three ways of direction 100 are three cases for the curve commands: way 1 has period
        // 901 and the rides, way 2 has period 902 but no rides, way 3 has no period. Statement
        // order matters, since later rows look up or refer to earlier ones. Period 901 starts with
        // one curve at km 5 that has no element rows, so its width reads as 0.
        std::vector<std::string> seeds = {
            "insert into ADM_ROAD (id, code, name) values (901, '01', 'Северная')",
            "insert into ADM_ROAD (id, code, name) values (902, '02', 'Южная')",
            "insert into ADM_DIRECTION (id, code, name, enu_dir_type_id) values (901, '100', 'Москва - Тверь', 0)",
            "insert into ADM_WAY (adm_direction_id, code) values (901, '1')",
            "insert into ADM_WAY (adm_direction_id, code) values (901, '2')",
            "insert into ADM_WAY (adm_direction_id, code) values (901, '3')",
            "insert into APR_CURVE_PERIOD (id, adm_way_id, start_date, end_date) select 902, w.id, '2020-01-01', "
            "'9999-12-31' from ADM_WAY w where w.adm_direction_id = 901 and w.code = '2'",
            "insert into APR_CURVE_PERIOD (id, adm_way_id, start_date, end_date) select 901, " + way +
                ", '2020-01-01', '9999-12-31' from rdb$database",
            "insert into APR_CURVE (apr_curve_period_id, enu_side_id, angle, crv_start_km, crv_start_m, crv_end_km, "
            "crv_end_m) values (901, 1, 0.1, 5, 0, 5, 500)",
            "update srv_version set last_check = current_date, last_backup = current_date"};
        // Rides 12, 15, 20 and 40 with one curve model each at km 100, 110,
        // 130 and 120; ride 50 without models.
        const struct {
            int id, km;
            const char* date;
        } rides[] = {{12, 100, "2020-01-01"}, {15, 110, "2021-01-01"}, {20, 130, "2022-01-01"}, {40, 120, "2023-01-01"}};
        // Positions are in metres from the kilometre: ride 12 at km 100 gets abs 100000, a plan
        // element from 100000 to 100500 and a curve part of length 300 starting at 100100. The id
        // of the ride is reused for its element and its curve model, which keeps the joins easy to
        // follow. The width 1535 differs from 1520 on purpose of telling the two gauge sources
        // apart in the results.
        for (const auto& r : rides) {
            const std::string id = std::to_string(r.id), abs = std::to_string(r.km * 1000);
            seeds.push_back("insert into MSR_TRAIL (id, filename, date_trail, adm_way_id, start_km, start_m, end_km, "
                            "end_m) select " + id + ", 'ride" + id + ".z7f', '" + r.date + " 10:00:00', " + way +
                            ", 90, 0, 140, 0 from rdb$database");
            seeds.push_back("insert into MSR_PLAN_ELEM_MODEL (id, msr_trail_id, enu_elem_type_id, start_abs, end_abs) "
                            "values (" + id + ", " + id + ", 3, " + abs + ", " + abs + " + 500)");
            seeds.push_back("insert into MSR_CURVE_MODEL (id, msr_plan_elem_model_id, enu_side_id, angle) values (" +
                            id + ", " + id + ", 1, 0.2)");
            seeds.push_back("insert into MSR_ELCURVE_MODEL (msr_curve_model_id, start_abs, crv_len, radius, lvl, wear, "
                            "width) values (" + id + ", " + abs + " + 100, 300, 600, 80, 2, 1535)");
        }
        // This ride is on the same way but has no element or curve model, so the ride dialog,
        // which is expected to list four rides, must leave it out.
        seeds.push_back("insert into MSR_TRAIL (id, filename, date_trail, adm_way_id) select 50, 'ride50.z7f', "
                        "'2024-01-01 10:00:00', " + way + " from rdb$database");
        path_ = app_testing::CreateServerDatabase(folder_->Path(), seeds);
    }
    static void TearDownTestSuite() {
        folder_.reset();
        WindowSuite::TearDownTestSuite();
    }

    void SetUp() override {
        WindowSuite::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it has to be checked
        // here before the rest runs without a toolkit or database.
        if (IsSkipped()) return;
        // WebKit's compositing needs a GPU that the virtual X server lacks.
        setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
        ASSERT_FALSE(path_.empty());
        const VFolders& folders = VFolders::Instance();
        const std::string config = Folder(folders.GetConfigFolder());
        Folder(folders.GetLogFolder());
        // The list of databases is rewritten for each test and names just the suite's database on
        // localhost. It has to be in place before a main window is opened.
        testing_support::WriteBytes(config + "/.databases", "Database=Отчеты;localhost;" + path_ + ";;7;30\n");
        // A file left by an earlier test goes before the option sets are loaded, so its contents
        // cannot carry over; the options are then reset as well. fs::remove does not fail when the
        // file is absent.
        fs::remove(config + "/.trelvik");
        LoadOptionSets();
        GetSystemOptions().ResetToDefaults();
        // The three folders are emptied and made again. Tests take the presence or absence of a
        // report file as proof of what a command did, which holds only if no earlier test's output
        // is left there.
        for (const VFilePath* folder : {&folders.GetUserTemplateFolder(), &folders.GetUserExportFolder(),
                                        &folders.GetReportFolder()}) {
            fs::remove_all(WStringToUTF8(folder->GetFullPath()));
            Folder(*folder);
        }
        ModalAnswers().Clear();
        ASSERT_TRUE(StartTerminationWatch());
    }
    void TearDown() override {
        if (!toolkit_) return;
        // The factory set by a test may hold references to that test's local variables, which are
        // gone by now, so it is taken out before anything else can ask for a progress window.
        SetProgressWindowFactory({});
        GetSystemOptions().ResetToDefaults();
        StopTerminationWatch();
        // An answer still queued means that a dialog the test expected never appeared, so this
        // fails the test even if its own checks passed. The queue is then cleared to keep the
        // answer from reaching the next test's dialogs.
        EXPECT_EQ(ModalAnswers().PendingAnswers(), 0u);
        ModalAnswers().Clear();
        // Close(true) does not let a window refuse. wxWidgets deletes top-level windows later,
        // from the event loop, so the list empties only while events run, and the wait below is
        // needed before the next test starts.
        for (wxWindow* window : wxTopLevelWindows) window->Close(true);
        EXPECT_TRUE(RunEventsUntil([] { return wxTopLevelWindows.empty(); })) << "windows left open";
    }

    static VTrelvikMainFrame* OpenMainWindow() {
        // The window belongs to wxWidgets and is destroyed after it is closed. Callers must not
        // delete it; they close it at the end of the test, and TearDown closes it if a failed
        // assertion ended the test early.
        auto* frame = new VTrelvikMainFrame(nullptr, wxID_ANY, wxS("Редактор БД"), wxDefaultPosition, wxDefaultSize,
                                            wxDEFAULT_FRAME_STYLE);
        frame->Show(true);
        ui_testing::PumpEvents();
        return frame;
    }

    static void WriteTemplate(const VFilePath& folder, const std::string& name, const std::string& text) {
        testing_support::WriteBytes(Folder(folder) + "/" + name, text);
    }
    // The report views open now.
    static std::vector<VReportView*> ReportViews() {
        // Walks the global list of top-level windows, to which new windows are appended, so the
        // view opened last comes last. A view that was told to destroy itself can stay in the list
        // until events have run.
        std::vector<VReportView*> found;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* view = dynamic_cast<VReportView*>(window)) found.push_back(view);
        return found;
    }
    // Gives the expected path without creating anything. The same string is compared with the path
    // that the viewer, the opener script and the messages receive.
    static std::string ReportFile(const std::string& name) {
        return WStringToUTF8(VFolders::Instance().GetReportFolder().GetFullPath()) + "/" + name;
    }

    // The next selection dialog ticks every template whose name is given and
    // answers with the id.
    static void AnswerSelection(std::vector<std::wstring> names, int answer = wxID_OK) {
        // The answer is only queued here and runs when the dialog is shown, after this function
        // has returned, hence the captures by value. If a dialog of another type comes first it is
        // cancelled, and the test then fails on its missing results.
        ModalAnswers().Answer([names, answer](wxDialog* shown) {
            auto* dialog = dynamic_cast<VReportSelectDialog*>(shown);
            if (!dialog) return int(wxID_CANCEL);
            VReportTemplateTree* tree = dialog->GetTree();
            wxTreeItemIdValue groups, items;
            // The tree has two levels, groups and the templates in them. Each level needs its own
            // cookie, because GetNextChild continues from the state kept there.
            for (wxTreeItemId g = tree->GetFirstChild(tree->GetRootId(), groups); g.IsOk();
                 g = tree->GetNextChild(tree->GetRootId(), groups)) {
                for (wxTreeItemId t = tree->GetFirstChild(g, items); t.IsOk(); t = tree->GetNextChild(g, items)) {
                    // Templates are matched by their visible label, and the tick is set in the
                    // item's data without a click. A name that is not in the tree is passed over
                    // silently, so a wrong name shows up only as a report that was not made.
                    if (std::find(names.begin(), names.end(), tree->GetItemText(t).ToStdWstring()) != names.end())
                        tree->GetReportData(t)->ticked = true;
                }
            }
            return answer;
        });
    }

    // The rows of a query in the window's UI transaction, a line each, values joined by "|".
    static Lines UiRows(VTrelvikMainFrame& frame, const std::string& sql) {
        // Reading through the window's own transaction makes its uncommitted changes visible,
        // which is what the command tests need to check. A row with the values 01 and Северная
        // becomes "01|Северная"; a query without rows gives an empty list.
        VIBDataHandlerParameter rows;
        frame.GetDatabase()->Query(*frame.GetTransaction(), sql.c_str(), rows);
        Lines lines;
        for (size_t r = 0; r < rows.GetRowCount(); ++r) {
            std::string line;
            for (size_t c = 0; c < rows.GetColumnCount(); ++c)
                line += (c ? "|" : "") + WStringToUTF8(rows.GetValue(r, c).AsString());
            lines.push_back(line);
        }
        return lines;
    }

    static std::unique_ptr<testing_support::TempFolder> folder_;
    static std::string path_;
};

std::unique_ptr<testing_support::TempFolder> ReportCommands::folder_;
std::string ReportCommands::path_;

// The command runs twice. The first dialog is inspected and cancelled, which must write nothing;
// the second ticks one template, and the resulting page is then checked both as a file and in the
// viewer.
TEST_F(ReportCommands, AReportIsWrittenAsHtmlWithTheSystemValuesAndShownInTheViewer) {
    WriteTemplate(VFolders::Instance().GetUserTemplateFolder(), "roads.xml",
                  ReportTemplate("name='Дороги' group='Тесты' filter='database' out_file='roads.xml'",
                                 std::string(kValues) + kRoads + kChart));
    // This template differs in its filter, so it must be missing from the list that the database
    // report command shows.
    WriteTemplate(VFolders::Instance().GetUserTemplateFolder(), "station.xml",
                  ReportTemplate("name='Станции' filter='station' out_file='station.xml'", kValues));
    GetSystemOptions().GetOption(L"OPEN_MODE").SetValue(L"Встроенный просмотр");
    VTrelvikMainFrame* frame = OpenMainWindow();

    ModalAnswers().Answer([](wxDialog* shown) {
        auto* dialog = dynamic_cast<VReportSelectDialog*>(shown);
        if (!dialog) return int(wxID_CANCEL);
        EXPECT_EQ(dialog->GetTitle(), wxS("Отчеты"));
        // Only the templates for the database are listed, the shipped ones
        // beside the user's.
        VReportTemplateTree* tree = dialog->GetTree();
        std::set<std::wstring> listed;
        wxTreeItemIdValue groups, items;
        for (wxTreeItemId g = tree->GetFirstChild(tree->GetRootId(), groups); g.IsOk();
             g = tree->GetNextChild(tree->GetRootId(), groups))
            for (wxTreeItemId t = tree->GetFirstChild(g, items); t.IsOk(); t = tree->GetNextChild(g, items))
                listed.insert(tree->GetItemText(t).ToStdWstring());
        EXPECT_TRUE(listed.count(L"Дороги"));
        EXPECT_FALSE(listed.count(L"Станции"));
        // SetUp emptied the user's template folder and this test writes no template of that name,
        // so finding it shows that the list also draws on another source.
        EXPECT_TRUE(listed.count(L"Паспорт главного пути"));
        return int(wxID_CANCEL);
    });
    SendCommand(*frame, ID_REPORTS);
    EXPECT_FALSE(fs::exists(ReportFile("roads.html")));

    AnswerSelection({L"Дороги"});
    SendCommand(*frame, ID_REPORTS);
    // The template's out_file is roads.xml, but the report is written as roads.html: the extension
    // follows the output format.
    const std::string html = testing_support::ReadBytes(ReportFile("roads.html"));
    // Returns the text from the first occurrence of the opening mark to the next closing mark.
    // With the paragraph "values" this gives "|БД|1970-01-01|9999-12-31". A missing opening mark
    // gives "(missing)", so the comparison fails with a readable value and not with an exception.
    auto between = [&](const std::string& from, const std::string& to) {
        const size_t start = html.find(from);
        if (start == std::string::npos) return std::string("(missing)");
        return html.substr(start + from.size(), html.find(to, start) - start - from.size());
    };
    // The mark uses double quotes although the template has single ones, because the check is on
    // the serialized HTML and not on the template's text.
    EXPECT_EQ(between("<p id=\"sql\">", "</p>"), WStringToUTF8(SQL_WAY_SECTIONS));
    EXPECT_EQ(between("<p id=\"values\">", "</p>"), "|БД|1970-01-01|9999-12-31");
    EXPECT_NE(html.find("<p class=\"road\">01|Северная</p>"), std::string::npos) << html;
    EXPECT_NE(html.find("<p class=\"road\">02|Южная</p>"), std::string::npos);
    // The chart is embedded in the page as base64 data, so the report is one file that does not
    // depend on a picture beside it.
    EXPECT_NE(html.find(" src=\"data:image/png;base64,"), std::string::npos);

    const std::vector<VReportView*> views = ReportViews();
    VReportView* view = views.empty() ? nullptr : views.back();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetTitle(), wxS("Дороги"));
    EXPECT_EQ(view->GetPath(), UTF8ToWString(ReportFile("roads.html")));
    bool loaded = false;
    // The web view loads its page asynchronously, so the source may be read only after the loaded
    // event. The handler is bound straight after the command, before this test runs the event loop
    // again.
    view->GetWebView()->Bind(wxEVT_WEBVIEW_LOADED, [&](wxWebViewEvent&) { loaded = true; });
    ASSERT_TRUE(RunEventsUntil([&] { return loaded; }));
    EXPECT_TRUE(view->GetWebView()->GetPageSource().Contains(wxS("Северная")))
        << view->GetWebView()->GetPageSource().utf8_string().substr(0, 300);
    // Without a window manager nothing maximises the frame.
    view->SetSize(900, 700);
    const std::string shot = testing_support::ArtifactFolder() + "/report_view.png";
    EXPECT_GT(ui_testing::SaveScreenshotOnceDrawn(view, shot, 20), 20) << shot;
    frame->Close(true);
}

// Five ticked templates: a cancel in the third leaves two written; a
// template that fails is shown once and the next is built.
TEST_F(ReportCommands, ACancelEndsTheCommandAFailureOnlyItsTemplate) {
    std::vector<std::wstring> names;
    for (int i = 1; i <= 5; ++i) {
        const std::string n = std::to_string(i);
        // Only the fourth template is broken, by a column that does not exist. It fails when its
        // query runs, which lets the second half show that template 5 is still built after it.
        const std::string query = i == 4 ? "<QUERY sql='select no_such_column from rdb$database'><r/></QUERY>" : kRoads;
        WriteTemplate(VFolders::Instance().GetUserTemplateFolder(), "t" + n + ".xml",
                      ReportTemplate("name='Шаблон " + n + "' out_file='t" + n + ".xml'", query));
        names.push_back(L"Шаблон " + std::to_wstring(i));
    }
    // Opened by a program that does nothing.
    GetSystemOptions().GetOption(L"OPEN_MODE").SetValue(L"Произвольная команда");
    GetSystemOptions().GetOption(L"OPEN_COMMAND").SetValue(L"true %f");
    VTrelvikMainFrame* frame = OpenMainWindow();

    int made = 0;
    // The factory counts the windows it hands out, one per template. The third call makes ++made
    // == 3 true, so that window reports a cancel; templates 4 and 5 never ask for a window and
    // made stays at 3.
    SetProgressWindowFactory([&](uint64_t, const wchar_t*, bool) { return new CancellingProgress(++made == 3); });
    testing_support::LogCapture log;
    AnswerSelection(names);
    SendCommand(*frame, ID_REPORTS);
    EXPECT_EQ(made, 3);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(fs::exists(ReportFile("t" + std::to_string(i) + ".html")), i <= 2) << i;
    EXPECT_EQ(log.Lines(3), std::vector<std::wstring>{L"Построение ведомости прервано пользователем"});
    // The selection dialog is the only one seen: a cancel by the user goes to the log and raises
    // no message box.
    EXPECT_TRUE(ModalAnswers().TakeSeen().size() == 1);

    SetProgressWindowFactory([&](uint64_t, const wchar_t*, bool) { return new CancellingProgress(false); });
    // The files of the first run are removed, so the checks below see only what the second run
    // wrote.
    for (int i = 1; i <= 5; ++i) fs::remove(ReportFile("t" + std::to_string(i) + ".html"));
    AnswerSelection(names);
    // This answers the error box for template 4. Answers are used in the order in which they were
    // queued, so it must follow the one for the selection dialog.
    ModalAnswers().Answer(wxID_OK);
    SendCommand(*frame, ID_REPORTS);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(fs::exists(ReportFile("t" + std::to_string(i) + ".html")), i != 4) << i;
    const auto seen = ModalAnswers().TakeSeen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].caption, wxS("Ошибка"));
    frame->Close(true);
}

TEST_F(ReportCommands, ExportWritesXmlAndOffersTheDialogAgain) {
    // The filter is station, the value that hides a template from the database report list, yet
    // the template can be ticked here: the export dialog does not narrow its list in that way.
    WriteTemplate(VFolders::Instance().GetUserExportFolder(), "export.xml",
                  ReportTemplate("name='Выгрузка' filter='station' out_file='roads-export.xml'", kRoads));
    // The report format is set to HTML to show that the export pays no attention to it: the output
    // must be XML and no HTML file may appear.
    GetSystemOptions().GetOption(L"REPORT_FILE_FORMAT").SetValue(L"HTML");
    VTrelvikMainFrame* frame = OpenMainWindow();
    testing_support::LogCapture log;
    // Three dialogs are expected in this order: the selection, the message box, and the selection
    // again. The cancel in the third ends the command, so without that answer the loop would not
    // finish as planned.
    AnswerSelection({L"Выгрузка"});
    ModalAnswers().Answer(wxID_OK);  // the box that names the file
    ModalAnswers().Answer([](wxDialog* shown) {
        auto* dialog = dynamic_cast<VReportSelectDialog*>(shown);
        EXPECT_TRUE(dialog && dialog->GetTitle() == wxS("Экспорт"));
        // The ticks stay.
        EXPECT_TRUE(dialog && dialog->GetSelectedReports().size() == 1);
        return int(wxID_CANCEL);
    });
    SendCommand(*frame, ID_EXPORT_XML);
    const std::string xml = testing_support::ReadBytes(ReportFile("roads-export.xml"));
    // rfind with position 0 can match only at the start of the text, so this checks for a leading
    // XML declaration.
    EXPECT_EQ(xml.rfind("<?xml", 0), 0u) << xml.substr(0, 80);
    // The road element itself is in the file, not the HTML paragraph that the template would make
    // from it: the export writes the built document.
    EXPECT_NE(xml.find("<road code=\"01\" name=\"Северная\"/>"), std::string::npos);
    EXPECT_FALSE(fs::exists(ReportFile("roads-export.html")));
    EXPECT_TRUE(ReportViews().empty());
    // The box and the log name the file written.
    const std::wstring written = UTF8ToWString(ReportFile("roads-export.xml"));
    const auto seen = ModalAnswers().TakeSeen();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].caption, wxS("Экспорт в XML"));
    EXPECT_EQ(seen[1].message, wxString(L"Экспорт записан в файл:\n" + written));
    const auto lines = log.Lines(3);
    EXPECT_NE(std::find(lines.begin(), lines.end(), L"Экспорт записан в файл: " + written), lines.end());
    frame->Close(true);
}

// A machine set up by the README opens reports with xdg-open, the command
// of the option's default; where it is missing or fails the report view
// shows them, and the user is told why the first time only.
TEST_F(ReportCommands, ReportsOpenTheSystemWayOrInTheViewerSayingOnceWhy) {
    WriteTemplate(VFolders::Instance().GetUserTemplateFolder(), "roads.xml",
                  ReportTemplate("name='Дороги' out_file='roads.xml'", kRoads));
    TestOpener opener;
    VTrelvikMainFrame* frame = OpenMainWindow();
    // The one report view open shows the report; it is closed.
    const auto closeTheView = [&] {
        EXPECT_TRUE(RunEventsUntil([&] { return !ReportViews().empty(); })) << "no report view opened";
        const std::vector<VReportView*> shown = ReportViews();
        // A fatal assertion inside this lambda leaves only the lambda. The calls are therefore
        // wrapped in ASSERT_NO_FATAL_FAILURE, which ends the test as well.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0]->GetPath(), UTF8ToWString(ReportFile("roads.html")));
        // The view must be really gone before the next run, which expects to find exactly one;
        // Destroy only schedules the deletion and the pumped events carry it out.
        shown[0]->Destroy();
        ui_testing::PumpEvents();
    };

    // The script writes its argument to opened.part and then renames it. The test waits for the
    // file opened to exist, and because the rename comes last, it finds the whole path there and
    // never a half-written one.
    opener.Script("printf '%s' \"$1\" > '" + opener.File("opened.part") + "'\nmv '" + opener.File("opened.part") +
                  "' '" + opener.File("opened") + "'\n");
    AnswerSelection({L"Дороги"});
    SendCommand(*frame, ID_REPORTS);
    EXPECT_TRUE(RunEventsUntil([&] { return fs::exists(opener.File("opened")); }));
    EXPECT_EQ(testing_support::ReadBytes(opener.File("opened")), ReportFile("roads.html"));
    EXPECT_TRUE(ReportViews().empty());
    EXPECT_EQ(ModalAnswers().TakeSeen().size(), 1u) << "the selection alone";

    opener.None();
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        AnswerSelection({L"Дороги"});
        // Only the first run queues an answer for the explaining box. In the second run no box may
        // come, and an answer queued for it would be reported as pending in TearDown.
        if (run == 0) ModalAnswers().Answer(wxID_OK);
        SendCommand(*frame, ID_REPORTS);
        ASSERT_NO_FATAL_FAILURE(closeTheView());
        const auto seen = ModalAnswers().TakeSeen();
        ASSERT_EQ(seen.size(), run == 0 ? 2u : 1u);
        if (run == 0) {
            EXPECT_EQ(seen[1].caption, wxString(NO_OPENER_CAPTION));
        }
    }

    // An xdg-open that finds no method ends with status 3: the view shows the
    // report, and the user, told once already, is not asked again.
    opener.Script("exit 3\n");
    AnswerSelection({L"Дороги"});
    SendCommand(*frame, ID_REPORTS);
    ASSERT_NO_FATAL_FAILURE(closeTheView());
    EXPECT_EQ(ModalAnswers().TakeSeen().size(), 1u) << "the selection alone";
    frame->Close(true);
}

// The system's opener that takes its time to fail, as xdg-open does probing
// for browsers where there are none: when it ends with status 3, more than
// five seconds after it started, the report view shows the report and the
// user is told why.
TEST_F(ReportCommands, AnOpenerThatFailsLateStillGivesTheReportView) {
    WriteTemplate(VFolders::Instance().GetUserTemplateFolder(), "roads.xml",
                  ReportTemplate("name='Дороги' out_file='roads.xml'", kRoads));
    TestOpener opener;
    const std::string started = opener.File("started"), release = opener.File("release");
    // The script records its argument, sleeps five seconds and then polls for the release file
    // before it ends with status 3. The sleep guarantees the minimum run time; the release file
    // lets the test decide when the failure happens, so the checks made in between do not depend
    // on timing.
    opener.Script("printf '%s' \"$1\" > '" + started + "'\nsleep 5\nwhile [ ! -e '" + release +
                  "' ]; do sleep 0.05; done\nexit 3\n");
    VTrelvikMainFrame* frame = OpenMainWindow();

    AnswerSelection({L"Дороги"});
    // Queued before the command although the box comes only after the opener has failed. It stays
    // in the queue through the checks in between and is used once the release file is written.
    ModalAnswers().Answer(wxID_OK);
    SendCommand(*frame, ID_REPORTS);
    // The opener runs until the test lets it end: nothing is shown meanwhile.
    EXPECT_TRUE(RunEventsUntil([&] { return fs::exists(started); }));
    EXPECT_EQ(testing_support::ReadBytes(started), ReportFile("roads.html"));
    EXPECT_TRUE(ReportViews().empty());
    // Taking the seen dialogs also empties the record, so the count after the release covers the
    // explaining box alone.
    EXPECT_EQ(ModalAnswers().TakeSeen().size(), 1u) << "the selection alone";

    // An empty file is enough, since the script tests only whether it exists.
    testing_support::WriteBytes(release, "");
    ASSERT_TRUE(RunEventsUntil([&] { return !ReportViews().empty(); }));
    const std::vector<VReportView*> shown = ReportViews();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->GetPath(), UTF8ToWString(ReportFile("roads.html")));
    const auto seen = ModalAnswers().TakeSeen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, wxString(NO_OPENER_CAPTION));
    EXPECT_EQ(seen[0].message, wxS("Программа, которая открывает отчеты (xdg-open), завершилась с ошибкой (код 3). "
                                   "Отчеты будут показаны во встроенном просмотре."));
    frame->Close(true);
}

// The commands of a file run in the UI transaction, a closed one opened
// first, and stay uncommitted; a file that does not load runs nothing.
TEST_F(ReportCommands, ImportRunsTheCommandsUncommittedAndReloads) {
    const std::string good = folder_->File("commands.xml"), broken = folder_->File("broken.xml");
    // The three commands cover three outcomes: the first is confirmed and runs, the second asks
    // nothing and fails on a missing table, the third is refused by the user. A failure must not
    // stop the ones after it.
    testing_support::WriteBytes(good,
                                "<commands><command confirm='Добавить дорогу?' sql=\"insert into ADM_ROAD (code, name) "
                                "values ('77', 'Новая')\"/><command sql='insert into no_such_table values (1)'/>"
                                "<command confirm='Ещё одну?' sql=\"insert into ADM_ROAD (code, name) values ('78', "
                                "'Лишняя')\"/></commands>");
    // The elements are never closed, so the file does not parse. The command inside would empty
    // the road table, which makes any partial run visible in the row count.
    testing_support::WriteBytes(broken, "<commands><command sql='delete from ADM_ROAD'>");
    VTrelvikMainFrame* frame = OpenMainWindow();
    VIBTransaction& transaction = *frame->GetTransaction();
    // Closing the transaction first makes the command open one by itself.
    if (transaction.IsActive()) frame->GetDatabase()->Rollback(transaction);

    // The chooser allows several files: it gives its choice as a list.
    auto chooseFile = [](const std::string& path) {
        ModalAnswers().Answer([path](wxDialog* shown) {
            auto* files = static_cast<wxFileDialog*>(shown);
            EXPECT_TRUE(files->HasFlag(wxFD_MULTIPLE));
            files->SetPath(wxString::FromUTF8(path));
            wxArrayString paths;
            // The file chooser takes the path over only while events are processed, so a GetPaths
            // called straight after SetPath can still be empty. The loop yields until the choice
            // is there and only then accepts the dialog.
            EXPECT_TRUE(testing_support::WaitUntil([&] {
                wxYield();
                files->GetPaths(paths);
                return !paths.empty();
            })) << "the file dialog took no path";
            return int(wxID_OK);
        });
    };
    chooseFile(broken);
    // The load error is expected to reach the caller of the command as an exception. If none
    // comes, ADD_FAILURE marks the test as failed and it goes on.
    try {
        SendCommand(*frame, ID_IMPORT_XML);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        // Only the beginning of the message is compared, since the parser's own details follow the
        // file name.
        EXPECT_EQ(std::string(e.what()).rfind("Ошибка при загрузке XML: " + broken, 0), 0u) << e.what();
    }
    EXPECT_FALSE(transaction.changed);
    EXPECT_EQ(UiRows(*frame, "select count(*) from ADM_ROAD"), Lines{"2"});
    // Drops the record of the first file dialog, so that the indexes into the next list start at
    // the second import.
    ModalAnswers().TakeSeen();

    chooseFile(good);
    ModalAnswers().Answer(wxID_YES);
    ModalAnswers().Answer(wxID_NO);
    ModalAnswers().Answer(wxID_OK);
    SendCommand(*frame, ID_IMPORT_XML);
    // The four dialogs are the file chooser, the confirmation of the first command, the
    // confirmation of the third, and the closing message. The failed command had no confirmation
    // and so has no entry.
    const auto seen = ModalAnswers().TakeSeen();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[1].caption, wxS("Подтверждение"));
    EXPECT_EQ(seen[1].message, wxS("Добавить дорогу?"));
    EXPECT_TRUE(seen[1].style & wxYES_NO);
    // The count is 1: the failed insert is counted, the command that the user refused is not.
    EXPECT_EQ(seen[3].message, wxS("Не выполнено команд: 1. Подробности в журнале."));
    EXPECT_EQ(UiRows(*frame, "select code from ADM_ROAD order by code"), (Lines{"01", "02", "77"}));
    EXPECT_TRUE(transaction.changed);
    VDBGrid* roads = frame->GetGrid(ID_ROADS_GRID);
    // The third row appears although nothing was committed, so the grid was reloaded within the
    // same transaction.
    ASSERT_EQ(roads->GetNumberRows(), 3);
    EXPECT_EQ(roads->GetCellText(2, 0), L"77");
    // Takes road 77 back, leaving the shared database with its two seeded roads.
    frame->GetDatabase()->Rollback(transaction);
    frame->Close(true);
}

// The procedures' texts keep their wording, a marker in place of each value.
TEST(AprCurveStatements, ValuesGoInThroughMarkers) {
    // The markers are bound by position, so their order is part of the contract: start date, way
    // code and direction code inside the subquery, then the procedure's three remaining arguments.
    // Moving one in the text requires the same change where the values are supplied.
    EXPECT_EQ(FILL_APR_CURVES_STATEMENT,
              L"execute procedure set_apr_crv((select p.id from apr_curve_period p inner join adm_way w on "
              L"p.adm_way_id=w.id inner join adm_direction d on w.adm_direction_id=d.id where "
              L"p.start_date=? and w.code=? and d.code=?),?, ?, ?)");
    EXPECT_EQ(UPDATE_APR_CURVE_WEAR_STATEMENT,
              L"execute procedure SET_APR_IZNOS((select p.id from apr_curve_period p inner join adm_way w on "
              L"p.adm_way_id=w.id inner join adm_direction d on w.adm_direction_id=d.id where "
              L"p.start_date=? and w.code=? and d.code=?),?)");
    // No period is involved here: the two markers are the way code and the direction code. That is
    // why this command also works on a way without periods.
    EXPECT_EQ(CONVERT_APR_CURVES_STATEMENT,
              L"execute procedure CONVERT_FROM_APR_CRV_TO_POINTS(select w.id from adm_way w inner join adm_direction d "
              L"on d.id=w.adm_direction_id where w.code=? and d.code=?)");
}

// The curve commands on the schema's procedures: the rides picked in the
// dialog, the two options, the confirmations, the reloads.
TEST_F(ReportCommands, AprioriCurveCommandsRunTheProceduresUncommitted) {
    VTrelvikMainFrame* frame = OpenMainWindow();
    // The grids of pages that are not open query nothing.
    frame->RestoreNotebookPages(
        wxS("'Кривые ЗЕМТ-7';'Точки излома кривых (план)';'Точки излома кривых (уровень)';"));
    ui_testing::PumpEvents(10);
    VDBGrid* ways = frame->GetGrid(ID_MAIN_WAYS_GRID);
    VDBGrid* periods = frame->GetGrid(185);
    // The cursor goes to another row and back, so that arriving at row 0 is a real move and raises
    // the selection event that loads the way's periods, even if the cursor stood there from the
    // start.
    ways->SetGridCursor(1, 0);
    ways->SetGridCursor(0, 0);
    ASSERT_TRUE(RunEventsUntil([&] { return periods->GetNumberRows() == 1; }));
    VIBTransaction& transaction = *frame->GetTransaction();
    // The dates are kept as the grid shows them, because the confirmation texts checked below must
    // contain them in that form.
    const wxString period = wxString(periods->GetCellText(0, 0)), end = wxString(periods->GetCellText(0, 1));
    // Gives one line per starting kilometre with the largest width among the curve's elements. The
    // left join and coalesce keep a curve without elements: the seeded one reads "5|0". If a
    // second curve were added at the same kilometre, a larger width of its own would show through
    // the max.
    const std::string curves =
        "select c.crv_start_km || '|' || coalesce(cast(max(e.width) as integer), 0) from APR_CURVE c left join APR_ELCURVE e on "
        "e.apr_curve_id = c.id where c.apr_curve_period_id = 901 group by c.crv_start_km order by c.crv_start_km";

    // No: nothing runs. The transaction was closed: the command opens it.
    frame->GetDatabase()->Rollback(transaction);
    ModalAnswers().Answer([](wxDialog* shown) {
        auto* dialog = dynamic_cast<VAprCurveResultsDialog*>(shown);
        if (!dialog) return int(wxID_CANCEL);
        wxListCtrl* list = dialog->GetList();
        // Five rides are on the way, but ride 50 has no curve model and is not offered. Row 0 is
        // ride 12 and row 2 is ride 20, which the later step relies on when it deselects by row
        // number.
        EXPECT_EQ(list->GetItemCount(), 4);
        EXPECT_EQ(list->GetColumnCount(), 7);
        EXPECT_EQ(list->GetItemText(0, 1), wxS("ride12.z7f"));
        return int(wxID_OK);
    });
    ModalAnswers().Answer(wxID_NO);
    SendCommand(*frame, ID_FILL_APR_CURVES);
    auto seen = ModalAnswers().TakeSeen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].caption, wxS("Выберите поездки"));
    EXPECT_EQ(seen[1].caption, wxS("Внимание"));
    EXPECT_EQ(seen[1].message, wxString::Format(wxS("Сейчас будет произведен перенос данных из таблиц паспортных "
                                                    "кривых в таблицы априорных кривых.\nНаправление 100 путь 1. "
                                                    "Период действия c %s по %s.\nПродолжить?"),
                                                period, end));
    EXPECT_EQ(seen[1].style & (wxYES_NO | wxICON_WARNING), wxYES_NO | wxICON_WARNING);
    EXPECT_EQ(UiRows(*frame, curves), Lines{"5|0"});
    EXPECT_FALSE(transaction.changed);

    // Every ride deselected: nothing runs.
    ModalAnswers().Answer([](wxDialog* shown) {
        auto* dialog = static_cast<VAprCurveResultsDialog*>(shown);
        // The dialog opens with the rides selected, so an empty choice has to be made by clearing
        // each row.
        for (long row = 0; row < dialog->GetList()->GetItemCount(); ++row)
            dialog->GetList()->SetItemState(row, 0, wxLIST_STATE_SELECTED);
        return int(wxID_OK);
    });
    ModalAnswers().Answer(wxID_OK);
    SendCommand(*frame, ID_FILL_APR_CURVES);
    seen = ModalAnswers().TakeSeen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].message, wxS("Необходимо выбрать хотя бы одну поездку"));

    // Rides 12, 15 and 40 (20 deselected), both options: the period's old
    // curve goes, the rides' curves come with the gauge 1520; the grid reloads.
    frame->GetDatabase()->ExecuteImmediate(
        transaction, "insert into APR_CURVE_PERIOD (adm_way_id, start_date, end_date) select adm_way_id, "
                     "'1990-01-01', '2000-01-01' from APR_CURVE_PERIOD where id = 901");
    ModalAnswers().Answer([](wxDialog* shown) {
        auto* dialog = static_cast<VAprCurveResultsDialog*>(shown);
        // Row 2 is ride 20, the one with its curve at km 130, so that kilometre must be missing
        // from the result.
        dialog->GetList()->SetItemState(2, 0, wxLIST_STATE_SELECTED);
        dialog->GetDeleteExistingBox()->SetValue(true);
        dialog->GetFillNormWidthBox()->SetValue(true);
        return int(wxID_OK);
    });
    ModalAnswers().Answer(wxID_YES);
    SendCommand(*frame, ID_FILL_APR_CURVES);
    EXPECT_EQ(ModalAnswers().TakeSeen().size(), 2u);
    // The old curve at km 5 is gone because of the first option. The widths are 1520 and not the
    // models' 1535 because of the second. Km 130 is missing with the deselected ride.
    EXPECT_EQ(UiRows(*frame, curves), (Lines{"100|1520", "110|1520", "120|1520"}));
    EXPECT_TRUE(transaction.changed);
    // The second period was inserted directly in the database above, without the grid being told.
    // Two rows therefore show that the command reloaded it.
    EXPECT_EQ(periods->GetNumberRows(), 2);

    // Options off: the curves stay, the models' gauge is taken.
    frame->GetDatabase()->ExecuteImmediate(transaction, "delete from APR_CURVE where crv_start_km = 110");
    ModalAnswers().Answer(wxID_OK);
    ModalAnswers().Answer(wxID_YES);
    SendCommand(*frame, ID_FILL_APR_CURVES);
    ModalAnswers().TakeSeen();
    // All four rides are selected now and the options are off. Km 110, deleted just before, comes
    // back with the model's 1535, and km 130 is new with 1535. Km 100 and 120 still read 1520; a
    // second curve from the models there would have raised the maximum to 1535.
    EXPECT_EQ(UiRows(*frame, curves), (Lines{"100|1520", "110|1535", "120|1520", "130|1535"}));

    // The break points of the zero line from the curves.
    ModalAnswers().Answer(wxID_NO);
    SendCommand(*frame, ID_CONVERT_APR_CURVES_TO_POINTS);
    seen = ModalAnswers().TakeSeen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, wxS("Сейчас будет произведен перенос данных из таблиц априорных кривых\nв формате "
                                   "ЗЕМТ-7 в таблицы точек перелома нулевых лини ЕК АСУИ.\nСуществующие данные будут "
                                   "удалены.\nНаправление 100 путь 1.\nПродолжить?"));
    // After the answer No the table must still be empty, which also makes the count after the Yes
    // below meaningful.
    EXPECT_EQ(UiRows(*frame, "select count(*) from APR_CRV_POINTS"), Lines{"0"});
    ModalAnswers().Answer(wxID_YES);
    SendCommand(*frame, ID_CONVERT_APR_CURVES_TO_POINTS);
    ModalAnswers().TakeSeen();
    EXPECT_NE(UiRows(*frame, "select count(*) from APR_CRV_POINTS where ptype = 0"), Lines{"0"});
    EXPECT_EQ(frame->GetGrid(230)->GetNumberRows() > 0, true);

    ModalAnswers().Answer(wxID_YES);
    SendCommand(*frame, ID_UPDATE_APR_CURVE_WEAR);
    seen = ModalAnswers().TakeSeen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, wxString::Format(wxS("Сейчас будет произведено обновление износа априорных кривых.\n"
                                                    "Направление 100 путь 1. Период действия c %s по %s.\nПродолжить?"),
                                                period, end));

    // A way without rides: a warning and no dialog.
    frame->GetDatabase()->Rollback(transaction);
    // Row 1 is way 2, which has a period but no rides. The rollback has undone the curves, points
    // and extra period made for way 1.
    ways->SetGridCursor(1, 0);
    ASSERT_TRUE(RunEventsUntil([&] { return periods->GetNumberRows() == 1; }));
    ModalAnswers().Answer(wxID_OK);
    SendCommand(*frame, ID_FILL_APR_CURVES);
    seen = ModalAnswers().TakeSeen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, wxS("В базе данных не обнаружены паспортные кривые на пути 2 направления 100"));
    EXPECT_EQ(seen[0].caption, wxS("Внимание"));

    // A way without periods: 57 and 82 refuse, 91 needs none.
    ways->SetGridCursor(2, 0);
    ASSERT_TRUE(RunEventsUntil([&] { return periods->GetNumberRows() == 0; }));
    // Both commands work on a period, so with none selected they stop at an error box, before any
    // confirmation or ride dialog.
    for (const int id : {ID_FILL_APR_CURVES, ID_UPDATE_APR_CURVE_WEAR}) {
        ModalAnswers().Answer(wxID_OK);
        SendCommand(*frame, id);
        seen = ModalAnswers().TakeSeen();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].message, wxS("Необходимо выделить направление, путь и период действия"));
        EXPECT_EQ(seen[0].caption, wxS("Ошибка"));
        EXPECT_TRUE(seen[0].style & wxICON_ERROR);
    }
    // The conversion needs only a direction and a way, so it gets as far as its confirmation,
    // which names way 3. The answer No keeps it from running.
    ModalAnswers().Answer(wxID_NO);
    SendCommand(*frame, ID_CONVERT_APR_CURVES_TO_POINTS);
    seen = ModalAnswers().TakeSeen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].message.Find(wxS("путь 3.")), wxNOT_FOUND);
    frame->Close(true);
}

}  // namespace
