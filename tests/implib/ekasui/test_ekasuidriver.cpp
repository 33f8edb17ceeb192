// The EKASUI import driver: package checks, the kinds on worker threads, the
// summary, and every way it ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <regex>
#include <thread>

#include "baselib/text.h"
#include "common/dbsupport.h"
#include "common/letgo.h"
#include "implib/ekasui/ekasuidriver.h"
#include "implib/common/importprompt.h"
#include "implib/common/kmtrigger.h"
#include "implib/common/directionlock.h"
#include "implib/common/progresstexts.h"
#include "implib/passportcsv/passportcsvimport.h"
#include "implib/importfixture.h"
#include "implib/kvlpconvert/kvlpconvertdriver.h"
#include "implib/kvlpconvertfixture.h"
#include "implib/progresslog.h"

namespace {

using implibtest::PackageRow;
using Table = std::vector<std::vector<std::wstring>>;

// Pins the rule by example: the code is what stands between a lower-case "bpd_" at the start and
// the next underscore, one or two characters long. "bpd_17.zip" gives nothing because no second
// underscore closes the code, and "bpd_123_x" nothing because three characters are too many. The
// characters need not be digits: "bpd_1'_x" yields "1'", so whoever puts the code into SQL text
// has to expect a quote in it.
TEST(EKASUIDriverTexts, RoadCodesOfPackageNames) {
    struct Case {
        const wchar_t* name;
        const wchar_t* code;
    } cases[] = {
        {L"bpd_17_2023.zip", L"17"},
        {L"bpd_5_x", L"5"},
        {L"bpd_17.zip", L""},
        {L"bpd_123_x", L""},
        {L"BPD_17_x", L""},
        {L"bpd__x", L""},
        {L"17_x", L""},
        {L"bpd_1'_x", L"1'"},
        {L"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(RoadCodeFromPackageName(c.name), c.code) << WStringToUTF8(c.name);
}

// Checks the three line builders without running an import. The context gets a database object
// that nothing here attaches and a null transaction, so these builders have to work from the
// context's fields and their arguments alone.
TEST(EKASUIDriverTexts, ModeElapsedAndStatisticsLines) {
    VEKASUIImportContext context(std::make_shared<VIBDatabase>(), nullptr, L"", L"");
    // The numbers are written out instead of the mode constants, so a renumbering of the constants
    // that left the texts behind would show up here.
    const std::pair<int, const wchar_t*> modes[] = {{0, L"Полный импорт"},
                                                    {1, L"Частичный импорт (только главные)"},
                                                    {2, L"Частичный импорт (только станционные)"}};
    for (const auto& [mode, text] : modes) {
        context.m_wayMode = mode;
        EXPECT_EQ(ImportModeText(context), text);
    }
    // The one-way mode stands outside the table because its text is put together from the chosen
    // direction and way, "1001" and "2" giving "1001 - 2" in the brackets.
    context.m_wayMode = ONE_WAY;
    context.m_chosenDirection = L"1001";
    context.m_chosenWay = L"2";
    EXPECT_EQ(ImportModeText(context), L"Частичный импорт (1001 - 2)");

    // Hours are padded to two digits but do not wrap at a day. 3 * 3600 + 25 * 60 + 7 is 12307
    // seconds and reads 03:25:07, while 120 hours stay 120:00:00 and do not become five days or
    // 00:00:00.
    EXPECT_EQ(ElapsedText(std::chrono::seconds(0)), L"Импорт выполнен за 00:00:00");
    EXPECT_EQ(ElapsedText(std::chrono::seconds(3 * 3600 + 25 * 60 + 7)), L"Импорт выполнен за 03:25:07");
    EXPECT_EQ(ElapsedText(std::chrono::seconds(120 * 3600)), L"Импорт выполнен за 120:00:00");
    // The four numbers go into the line as given, with no clamping: -1 used directions stays -1,
    // and 4000000000 used ways may exceed the 2 that are there. The third value is above
    // 2147483647, so a signed 32-bit count on the way to the text would spoil it.
    EXPECT_EQ(StatisticsText(-1, 3, 4000000000L, 2),
              L"Использовано направлений (включая станции и парки): -1 "
              L"из 3; путей: 4000000000 из 2");
}

// Answers the driver's questions from a list and writes down every box.
class ScriptedPrompt : public VImportPrompt {
public:
    // Answers are used up in the order they were queued, one for each question, so a test has to
    // queue them before the import starts and in the order the driver asks. An answer left over is
    // not reported as a failure.
    void Answer(bool yes) { answers_.push_back(yes); }
    // Hands out a copy, so a list taken before a second run keeps its length and can be compared
    // with the one taken afterwards.
    std::vector<std::string> Seen() const { return seen_; }

    // The prefixes "error", "info" and "ask" keep the three kinds of box apart in one list, which
    // lets a test check both their order and their kind with a single comparison.
    void ShowError(const std::wstring& text) override { seen_.push_back("error: " + WStringToUTF8(text)); }
    // The box is recorded before the action runs, so the action's own effects come after the entry
    // in time. The driver stays inside this call until the action returns, just as it would stay
    // inside a modal window.
    void ShowInformation(const std::wstring& text, const std::wstring& caption) override {
        seen_.push_back("info " + WStringToUTF8(caption) + ": " + WStringToUTF8(text));
        // Runs on the thread that shows the box. An empty function would throw when called, hence
        // the test for it; prompts without an action pass straight through.
        if (whileShown_) whileShown_();
    }
    // What happens while an information box waits for the clerk's OK.
    void WhileShown(std::function<void()> action) { whileShown_ = std::move(action); }
    // The default button goes into the recorded text as "(yes)" or "(no)", so a question that
    // changes its default fails a test even if its wording stays the same.
    bool Ask(const std::wstring& text, const std::wstring& caption, bool yesIsDefault) override {
        seen_.push_back("ask " + WStringToUTF8(caption) + (yesIsDefault ? " (yes): " : " (no): ") +
                        WStringToUTF8(text));
        // A question nobody prepared for fails the test without stopping it and is answered with
        // no. The import then ends by its refusal path instead of blocking, and the recorded
        // question appears in the failure message.
        if (answers_.empty()) {
            ADD_FAILURE() << "unexpected question: " << seen_.back();
            return false;
        }
        const bool answer = answers_.front();
        answers_.pop_front();
        return answer;
    }

private:
    // Nothing here is locked. Tests that run two imports at once give each import a prompt of its
    // own and read the records after the other thread has been joined or its call has returned.
    std::deque<bool> answers_;
    std::vector<std::string> seen_;
    std::function<void()> whileShown_;
};

// The elapsed time of a summary as "ЧЧ:ММ:СС".
using implibtest::Timeless;

// What a package asks in a database of more than one road.
const std::string kTwoRoadsQuestion =
    "ask Продолжить импорт? (no): В БД ЗЕМТ-7 более одной дороги.\nВы действительно хотите импортировать БПД ЕКАСУИ?";

// A kilometre of 1000 m of the way of direction 1001 on road 17.
PackageRow KmRow(const std::string& id, const std::string& way, const std::string& number) {
    // The length agrees with the metres, 0 to 1000, so a row built here is accepted as it stands.
    // KMID and ROWSTAMP share the id, which keeps rows with different ids distinct in both. Tests
    // that need another direction or an update row put the changed attributes over this one with
    // Merged.
    return PackageRow{{"KMID", id},   {"SITEID", "17"},   {"UP_NOM", "1001"}, {"PUT_NOM", way},
                      {"KM", number}, {"LENGTH", "1000"}, {"BEGIN_M", "0"},   {"END_M", "1000"},
                      {"ROWSTAMP", id}};
}

// Atomic because the worker counts on its own thread while the test reads on another. It outlives
// a test, so a test that uses it has to set it to zero first.
std::atomic<int> g_ranLater{0};

// A worker function that returns without reporting that it runs.
void SilentWorker(VEKASUIImportContext*) {}

// Counts a run only when EnterWorker lets it in, and leaves the worker state in both cases. A
// worker that returned without LeaveWorker would not report its end to the driver.
void LaterWorker(VEKASUIImportContext* context) {
    if (EnterWorker(*context)) ++g_ranLater;
    LeaveWorker(*context);
}

// Two workers that write down their turn and the row they reached.
std::vector<std::string> g_turns;
// The kind table stores workers as functions that take the context and nothing else, so the
// worker's number has to be part of its type. TurnWorker<1> and TurnWorker<2> are two functions
// with the same body.
template <int N>
void TurnWorker(VEKASUIImportContext* context) {
    if (EnterWorker(*context)) {
        // One lock covers both the global list and the summary text. The summary is shared between
        // the driver and its workers, and the order in which the two workers append to it is what
        // the test reads.
        std::lock_guard<std::mutex> lock(context->m_summaryMutex);
        g_turns.push_back("worker " + std::to_string(N));
        // The same shape as a real worker's line, a bullet, the text and a line end, so the
        // driver's closing lines follow it as they would after a real load.
        context->m_importSummary += L" • " + std::to_wstring(N) + L"\n";
    }
    LeaveWorker(*context);
}

// The common ground of the driver tests. A test writes package files into the fixture's folder,
// chooses kinds by their position in the kind table, runs the driver through Run and reads the
// database, the report table and the recorded boxes. The database, the window's transaction and
// the folder come from ImportTest; this class adds the two files a package cannot do without and
// the checks that hold after a run.
class EKASUIDriver : public implibtest::ImportTest {
protected:
    // Writes UP.xml with a direction 1001 that carries the road and a station 3001 that carries
    // none. That makes two entries, the "из 2" of the statistics line. The version is the file's
    // date, which the driver stores and compares with an earlier import's.
    void WriteUp(const std::string& siteId, PackageRow extra = {},
                 const std::string& version = "2024-03-01 10:00") {
        PackageRow row = {
            {"UP_NOM", "1001"}, {"NAME", "Москва - Тверь"}, {"TYPE", "Направление"}, {"SITEID", siteId}};
        // The extra attributes go to the direction's row and not to the station's. They are
        // appended, not merged, so they should be attributes the row does not have yet, such as
        // the ISDELETE that makes the package an update.
        row.insert(row.end(), extra.begin(), extra.end());
        WriteFile("UP", {row, {{"UP_NOM", "3001"}, {"NAME", "Клин"}, {"TYPE", "Станция"}}}, version);
    }
    // A way of WAY.xml with its EKASUI identifier.
    static PackageRow CodedWay(const std::string& id, const std::string& direction, const std::string& way,
                               const std::string& assetnum) {
        // WAYID and ROWSTAMP take the same id. ASSETNUM is the identifier that ends up beside the
        // way in ADM_EKASUI_CODE, so a test can tell by it which row of the file a stored way came
        // from.
        return {{"SITEID", "17"}, {"WAYID", id},          {"UP_NOM", direction},
                {"NOM", way},     {"ASSETNUM", assetnum}, {"ROWSTAMP", id}};
    }
    // Two ways of direction 1001 and none of station 3001, without road or identifier. Together
    // with WriteUp it gives the smallest package that passes the driver's checks of its key files.
    void WriteWay() { WriteFile("WAY", {{{"UP_NOM", "1001"}, {"NOM", "1"}}, {{"UP_NOM", "1001"}, {"NOM", "2"}}}); }
    // A context with only these kinds chosen.
    std::unique_ptr<VEKASUIImportContext> Choose(std::initializer_list<size_t> kinds,
                                                 const std::wstring& name = L"bpd_17_2023.zip") {
        // The default name yields road code 17. A test that wants the code to be undeterminable
        // passes "package", which fits no pattern of the road code.
        auto context = MakeContext(name);
        // Clears whatever MakeContext preselects before setting the chosen ones. The numbers are
        // positions in EKASUIKinds(), so they are right for that table as it is; a test that
        // inserts a kind has to shift its choices by itself.
        std::fill(context->m_dataKinds.begin(), context->m_dataKinds.end(), false);
        for (size_t kind : kinds) context->m_dataKinds[kind] = true;
        return context;
    }
    // Runs the driver and checks what every way out of it leaves.
    void Run(VEKASUIImportContext& context, const VEKASUIKindTable& kinds = EKASUIKinds()) {
        // The import runs on the calling thread and returns when it is finished, so the checks
        // below see its final state.
        ImportEKASUIPackage(context, prompt_, kinds);
        // A worker still marked as running after the return would mean that the driver left while
        // a thread could still use the context, which the test is about to destroy.
        EXPECT_FALSE(context.m_workerRunning);
        // The count is that of this connection. Transactions opened on a second connection do not
        // disturb it, but one the test itself opens on db_ does, so such a test has to call the
        // driver directly.
        EXPECT_EQ(db_->GetOpenTransactionCount(), 1u) << "only the user-interface transaction is open";
        // The driver may commit the window's transaction and begin it anew, but it has to hand it
        // back usable, on refusals as well as after a full load.
        EXPECT_TRUE(ui_->IsActive());
    }
    // The report table keeps growing over several runs in one test. The caller notes its size
    // first and gets back what was added since.
    std::vector<std::string> NewRows(size_t before) {
        const auto all = Report();
        // The start is held within the list: were the report shorter than before, the result would
        // be empty instead of an iterator past the end.
        return std::vector<std::string>(all.begin() + long(std::min(before, all.size())), all.end());
    }

    // One record for all runs of a test, so boxes add up. Tests with several runs look at the last
    // entry or remember the size before the run.
    ScriptedPrompt prompt_;
};

// Starts from a database without a road, which makes the run pass through the question, the
// creation of the road, the load of one kind with a bad row among good ones, the kilometre starts
// and the closing lines.
TEST_F(EKASUIDriver, AKilometrePackageFromEndToEnd) {
    WriteUp("17");
    WriteWay();
    // Four rows, of which the second has "x" for a kilometre number. The other three load, hence
    // "3 из 4, с ошибочным числом: 1". Rows of way 2 stand between those of way 1, so the loader
    // meets a way again after it has turned to another.
    WriteFile("KM",
              {
                  {{"KMID", "1"},
                   {"SITEID", "17"},
                   {"UP_NOM", "1001"},
                   {"PUT_NOM", "1"},
                   {"KM", "5"},
                   {"LENGTH", "900"},
                   {"BEGIN_M", "0"},
                   {"END_M", "900"},
                   {"ROWSTAMP", "1"}},
                  {{"KMID", "2"}, {"UP_NOM", "1001"}, {"PUT_NOM", "1"}, {"KM", "x"}, {"ROWSTAMP", "2"}},
                  {{"KMID", "3"},
                   {"UP_NOM", "1001"},
                   {"PUT_NOM", "2"},
                   {"KM", "3"},
                   {"LENGTH", "1100"},
                   {"BEGIN_M", "0"},
                   {"END_M", "1100"},
                   {"ROWSTAMP", "3"}},
                  {{"KMID", "4"},
                   {"UP_NOM", "1001"},
                   {"PUT_NOM", "1"},
                   {"KM", "6"},
                   {"LENGTH", "990"},
                   {"BEGIN_M", "0"},
                   {"END_M", "990"},
                   {"ROWSTAMP", "4"}},
              },
              "2024-02-01 00:00");
    auto context = Choose({0});
    // Differs from the 1000 that a fresh database holds, so the check of SRV_OPTIONS further down
    // proves that the driver wrote it.
    context->m_defaultKmLength = L"1200";
    // The one question expected is whether to create road 17. It has to be queued before the run,
    // because the prompt answers at once.
    prompt_.Answer(true);
    // Records the calls of the progress windows opened while it is in scope, so it has to exist
    // before the import begins.
    implibtest::ProgressWindows windows;
    Run(*context);

    // A line reads kind, code, text, place, kilometre, metre and one more field, separated by
    // bars. The row with "x" is reported at 5, the kilometre of the row before it, and the closing
    // line of the kind at 6, that of the last row. Line ends of the results box appear as
    // backslashes, and after "Импортировано:" there is one where the box has two line ends.
    EXPECT_EQ(Timeless(Report()),
              (std::vector<std::string>{
                  "I|-1|Полный импорт||||",
                  "I|-1|Нестандартные километры: полный импорт||||",
                  "E|-7|Ошибочный номер километра: x|1001 - 1|5|0|",
                  "I|-1|Импортировано нестандартных километров: 3 из 4, с ошибочным числом: 1||6|0|",
                  "I|-1|Импортировано:\\ • нестандартных километров: 3 из 4, с ошибочным числом: 1\\\\\\Импорт выполнен за ЧЧ:ММ:СС||||",
                  "I|-1|Использовано направлений (включая станции и парки): 1 из 2; путей: 2 из 2||||",
              }));
    // The report lines of one run share one import number, so the lines of the driver and those of
    // the worker belong to the same import.
    EXPECT_EQ(Value(L"select list(distinct import_num) from SRV_REPORT"), L"1");

    // The three good rows sit on the ways they name, each with its own length. The bad row left
    // nothing behind.
    EXPECT_EQ(Rows(L"select d.code || ' - ' || w.code, k.km, k.len from TPL_NST_KM k join TPL_NST_KM_PERIOD p on "
                   L"p.id = k.tpl_nst_km_period_id join ADM_WAY w on w.id = p.adm_way_id join ADM_DIRECTION d on "
                   L"d.id = w.adm_direction_id order by 1, 2"),
              (Table{{L"1001 - 1", L"5", L"900"}, {L"1001 - 1", L"6", L"990"}, {L"1001 - 2", L"3", L"1100"}}));
    // In Firebird's system table 0 means that the trigger is active, so the load has left it
    // switched on.
    EXPECT_EQ(Value(L"select rdb$trigger_inactive from rdb$triggers where rdb$trigger_name = "
                    L"'TRG_AFTERINS_NON_STD_KM'"),
              L"0");
    // Each file keeps its own date: the kilometres that of KM.xml, "up" that of UP.xml. A later
    // update is measured against these.
    EXPECT_EQ(Rows(L"select entity, ekasui_ver from SRV_EKASUI order by entity"),
              (Table{{L"km", L"2024-02-01 00:00"}, {L"up", L"2024-03-01 10:00"}}));
    // The package gives the number 17 and no name. The name comes from the program's own table of
    // roads, the same one the question quotes.
    EXPECT_EQ(Rows(L"select code, name from ADM_ROAD"), (Table{{L"17", L"Московская"}}));
    // Station 3001 is not created, because no loaded row uses it. That is why the statistics say 1
    // of 2 directions while both ways of direction 1001 are in use.
    EXPECT_EQ(Rows(L"select code, name, enu_dir_type_id from ADM_DIRECTION"),
              (Table{{L"1001", L"Москва - Тверь", L"0"}}));
    EXPECT_EQ(Value(L"select default_km_length from SRV_OPTIONS"), L"1200");
    EXPECT_EQ(Value(L"select count(*) from TPL_NST_KM where abs_start is null"), L"0")
        << "the absolute starts are computed after the administrative structure";

    // Two boxes in this order and no third. The question offers yes as the default, since an empty
    // database has no road that the new one could be confused with.
    EXPECT_EQ(Timeless(prompt_.Seen()),
              (std::vector<std::string>{
                  "ask Создать дорогу? (yes): Дорога с номером 17 (Московская) отсутствует в БД ЗЕМТ-7.\n"
                  "Создать её и продолжить импорт?",
                  "info Результаты импорта: Импортировано:\n\n • нестандартных километров: 3 из 4, с ошибочным числом: 1\n\n\n"
                  "Импорт выполнен за ЧЧ:ММ:СС",
              }));

    // The beginning is compared call by call, the rest by counts, because the calls between them
    // depend on how the worker reports its progress.
    const auto& calls = windows.Calls();
    // A fatal check, since the next statement takes the first four elements by iterator and would
    // run past a shorter list.
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 4),
              (std::vector<std::string>{"window 2 Импорт данных из ЕКАСУИ", "range 1 25", "message 1 Всего:",
                                        "message 0 Подготовка к загрузке нестандартных километров..."}));
    // One kind is chosen, yet the total moves 25 times, as far as "range 1 25" reaches. The kinds
    // not chosen therefore move the bar as well, and it ends full whatever the clerk picked.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "step 1"), 25);
    EXPECT_EQ(calls.back(), "closed");
}

// The statistics are counted by the driver, but the ways and directions are created in the
// workers' transactions. The test spreads the creation over two kinds so that a count in a stale
// view of the database would come out short.
TEST_F(EKASUIDriver, TheStatisticsCountWhatTheWorkersCommitted) {
    Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
    WriteUp("17");
    // Three ways in all, one of them on station 3001. With the two entries of UP.xml they give the
    // totals "из 2" and "из 3".
    WriteFile("WAY", {{{"UP_NOM", "1001"}, {"NOM", "1"}}, {{"UP_NOM", "1001"}, {"NOM", "2"}},
                      {{"UP_NOM", "3001"}, {"NOM", "1"}}});
    // The kilometres bring one direction and one way; the structures, after
    // the driver's transaction began anew, the station and two more ways.
    const PackageRow site = {{"SITEID", "17"}, {"ROWSTAMP", "1"}};
    // The kilometre kind runs first and creates direction 1001 with its way 1.
    WriteFile("KM", {implibtest::Merged(site, {{"KMID", "1"}, {"UP_NOM", "1001"}, {"PUT_NOM", "1"}, {"KM", "5"},
                                               {"LENGTH", "900"}, {"BEGIN_M", "0"}, {"END_M", "900"}})});
    // A stretch from kilometre 10, metre 0 to metre 500, shared by both structure rows. They
    // differ in id and way.
    const PackageRow section = {{"BEGIN_KM", "10"}, {"BEGIN_M", "0"}, {"END_KM", "10"}, {"END_M", "500"},
                                {"TYPE", "0"}};
    // The first structure adds way 2 of direction 1001, the second station 3001 with its way 1.
    // After both kinds there are two directions and three ways.
    WriteFile("ISSOEXT",
              {implibtest::Merged(implibtest::Merged(site, section),
                                  {{"ISSOEXTID", "1"}, {"UP_NOM", "1001"}, {"PUT_NOM", "2"}}),
               implibtest::Merged(implibtest::Merged(site, section),
                                  {{"ISSOEXTID", "2"}, {"UP_NOM", "3001"}, {"PUT_NOM", "1"}})});
    auto context = Choose({0, 2});
    Run(*context);
    // Reads the tables themselves first. If these numbers were wrong the fault would lie with the
    // loading and not with the statistics line checked next.
    EXPECT_EQ(Value(L"select count(*) from ADM_DIRECTION") + L" " + Value(L"select count(*) from ADM_WAY"), L"2 3");
    const auto report = Report();
    ASSERT_FALSE(report.empty());
    // The line is the last of the report. A view of the database from before the structures were
    // committed would miss the station and two of the ways.
    EXPECT_EQ(report.back(), "I|-1|Использовано направлений (включая станции и парки): 2 из 2; путей: 3 из 3||||");
}

// The context says which of the two buttons was pressed, and the ISDELETE attribute in UP.xml says
// what the package is. The two cases are the two ways they can disagree; both end with the same
// code, -24, and a text of their own.
TEST_F(EKASUIDriver, ThePackageKindMustMatchTheButton) {
    Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
    WriteWay();
    struct Case {
        // The first field is the mode the clerk chose, the second what is added to the direction's
        // row. Empty means a full package.
        bool update;
        PackageRow up;
        std::string text;
    } cases[] = {
        {true, {}, "Выбранные файлы являются файлами полного среза БПД (FULL)!"},
        {false, {{"ISDELETE", "0"}}, "Выбранные файлы являются файлами обновления БПД (UPDATE)!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        WriteUp("17", c.up);
        // Taken before each run, so the first case's lines do not count for the second.
        const size_t before = Report().size();
        auto context = Choose({0});
        context->m_updateMode = c.update;
        Run(*context);
        // The mode line is written before the check, so a refused package still leaves a trace of
        // what was attempted.
        EXPECT_EQ(NewRows(before),
                  (std::vector<std::string>{"I|-1|Полный импорт||||", "E|-24|" + c.text + "||||"}));
        EXPECT_EQ(prompt_.Seen().back(), "error: " + c.text);
    }
    // Refused in time: neither run stored a file version, which a later update would otherwise be
    // compared with.
    EXPECT_EQ(Value(L"select count(*) from SRV_EKASUI"), L"0");
}

// Goes through three states of the key files: UP.xml absent, UP.xml broken in a full import, and
// UP.xml broken in an update with WAY.xml absent. A missing file is told in the report without a
// box, a broken UP.xml in a full import with one.
TEST_F(EKASUIDriver, KeyFilesMissingOrUnreadable) {
    dbtest::LogCapture log;
    // No UP.xml, and a name without a road code: no box.
    auto context = Choose({0}, L"package");
    Run(*context);
    // The warning about the name and the missing file are independent: the first lets the import
    // go on, the second ends it.
    EXPECT_EQ(Report(), (std::vector<std::string>{
                            "I|-1|Полный импорт||||",
                            "W|-26|Ошибка определения номера дороги по имени ZIP. Импорт может быть завершен с "
                            "ошибками.||||",
                            "E|-2|Файл UP.xml не существует.||||",
                        }));
    EXPECT_TRUE(prompt_.Seen().empty());

    // A full import needs a readable UP.xml.
    package_.Write("UP.xml", "<UP_result><up");
    size_t before = Report().size();
    // With the default name the road code can be read, so no warning stands between the mode line
    // and the error, and the new rows are three.
    context = Choose({0});
    Run(*context);
    auto rows = NewRows(before);
    // The rows are indexed below, so a wrong count has to end the test here. The message prints
    // what did arrive.
    ASSERT_EQ(rows.size(), 3u) << testing::PrintToString(rows);
    EXPECT_EQ(rows[1], "E|-3|Не загружен критически важный файл UP.xml||||");
    // The detail line ends with the XML parser's own message. That wording belongs to the library,
    // so the start alone is compared, and the next check makes sure that something follows it.
    EXPECT_EQ(rows[2].rfind("D|-3|UP.xml wxLOG: ", 0), 0u) << rows[2];
    EXPECT_GT(rows[2].size(), std::string("D|-3|UP.xml wxLOG: ||||").size()) << "the parser's message";
    EXPECT_EQ(prompt_.Seen().back(), "error: Не загружен критически важный файл UP.xml\nИмпорт БПД невозможен.");

    // An update goes on without it; then WAY.xml is missing.
    before = Report().size();
    context = Choose({0});
    context->m_updateMode = true;
    Run(*context);
    // Neither an error about UP.xml nor a warning about the name appears, though the broken file
    // is still there. The missing WAY.xml is what ends this run.
    EXPECT_EQ(NewRows(before),
              (std::vector<std::string>{"I|-1|Полный импорт||||", "E|-2|Файл WAY.xml не существует.||||"}));
    EXPECT_EQ(context->m_roadCode, L"17") << "from the package name alone";
    // The names of directions come from UP.xml. With the file unreadable the map stays empty, and
    // an update has to manage without them.
    EXPECT_TRUE(context->m_directionNames.empty());
    // Still the single box of the second run, so the third added none.
    EXPECT_EQ(prompt_.Seen().size(), 1u);
}

// Varies the roads already in the database against the SITEID of the package. Every question here
// is answered with no, so the roads afterwards have to equal those before; what differs is whether
// a question is asked at all, which button is its default, and what the error says.
TEST_F(EKASUIDriver, RoadsAreCheckedAndCreatedOnlyFromTheTable) {
    WriteWay();
    struct Case {
        // A list of SQL literals, quotes included, which goes into the insert statements piece by
        // piece. An empty string stands for a database without roads.
        const wchar_t* roads;  // the database's roads before the import
        std::string siteId;
        // 0 is a no. The test compares with 1 for a yes, so a case that should agree to the road
        // would put 1 here.
        int answer;  // -1: no question expected
        std::string seen;
        std::wstring roadsAfter;
    } cases[] = {
        {L"'17', '10'", "17", 0,
         "ask Продолжить импорт? (no): В БД ЗЕМТ-7 более одной дороги.\nВы действительно хотите импортировать БПД "
         "ЕКАСУИ?",
         L"10,17"},
        {L"'10'", "17", 0,
         "ask Создать дорогу? (no): В БД ЗЕМТ-7 уже есть другая дорога.\nВы действительно хотите добавить дорогу "
         "17 (Московская) и импортировать БПД ЕКАСУИ?",
         L"10"},
        {L"'10'", "99", -1, "error: Перед импортом этой БПД ЕКАСУИ необходимо создать дорогу с номером 99", L"10"},
        // Only a whole number names a road of the table.
        {L"'10'", "17x", -1, "error: Перед импортом этой БПД ЕКАСУИ необходимо создать дорогу с номером 17x",
         L"10"},
        {L"'10'", "1'7", -1, "error: Перед импортом этой БПД ЕКАСУИ необходимо создать дорогу с номером 1'7",
         L"10"},
        // An empty or blank SITEID names no road at all.
        {L"'10'", "", -1, "error: Файл UP.xml: дорога не указана (нет SITEID). Импорт БПД невозможен.", L"10"},
        {L"'10'", " \t", -1, "error: Файл UP.xml: дорога не указана (нет SITEID). Импорт БПД невозможен.", L"10"},
        {L"", "17", 0,
         "ask Создать дорогу? (yes): Дорога с номером 17 (Московская) отсутствует в БД ЗЕМТ-7.\nСоздать её и "
         "продолжить импорт?",
         L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.siteId);
        // Each case begins from an empty road table, whatever the case before left in it.
        Exec(L"delete from ADM_ROAD");
        if (*c.roads) {
            std::wstring list = c.roads;
            // Cuts the list at its commas. For "'17', '10'" the first cut is at 4 and gives
            // "'17'", the next piece starts at 6 and runs to the end at 10, and the start then
            // becomes 12 and ends the loop.
            for (size_t start = 0; start < list.size();) {
                // Without a further comma find returns npos, which min turns into the end of the
                // text. The start computed from it then lies past the end instead of wrapping
                // round.
                const size_t end = std::min(list.find(L", ", start), list.size());
                Exec(L"insert into ADM_ROAD(code, name) values(" + list.substr(start, end - start) +
                     L", 'Дорога')");
                start = end + 2;
            }
        }
        WriteUp(c.siteId);
        // An answer is queued only where a question is expected. In the other cases a question
        // would find the queue empty and fail the test.
        if (c.answer >= 0) prompt_.Answer(c.answer == 1);
        const size_t before = Report().size();
        // A name without a road code leaves SITEID as the one source of the road, so the cases are
        // not mixed with the code from the name.
        auto context = Choose({0}, L"package");
        dbtest::LogCapture log;
        Run(*context);
        EXPECT_EQ(prompt_.Seen().back(), c.seen);
        // The refusal itself is not in the report. It goes to the box, and for the errors also to
        // the log, which is checked below.
        EXPECT_EQ(NewRows(before).size(), 2u) << "the mode line and the road code warning";
        // The inner select orders the codes before list joins them, and coalesce turns the null of
        // an empty table into the empty text the last case expects.
        EXPECT_EQ(Value(L"select coalesce(list(code, ','), '') from (select code from ADM_ROAD order by code)"),
                  c.roadsAfter);
        if (c.answer < 0) {
            const auto errors = log.Lines(1);
            // The log has two texts: one for a road that is not given, where there is no number to
            // name, and one that names the missing road. A tab and a space count as not given.
            const std::wstring logged = IsBlankText(UTF8ToWString(c.siteId))
                                            ? L"Файл UP.xml: дорога не указана (нет SITEID). Импорт БПД невозможен."
                                            : L"В БД ЗЕМТ-7 отсутствуют дорога с номером " + UTF8ToWString(c.siteId);
            EXPECT_NE(std::find(errors.begin(), errors.end(), logged), errors.end()) << WStringToUTF8(logged);
        }
    }
}

// The database holds version 2024-05-01 of "up" and the update brings 2024-04-01. No kinds are
// chosen, so the run consists of the checks and the closing lines, and the outcome depends on the
// dates alone.
TEST_F(EKASUIDriver, AnOlderUpdateIsRefusedUnlessItsDatesAreIgnored) {
    Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
    // Entered directly, in place of an earlier import. The single road of the table is the one the
    // version is tied to.
    Exec(
        L"insert into SRV_EKASUI(adm_road_id, entity, ekasui_ver) values((select id from ADM_ROAD), 'up', "
        L"'2024-05-01 00:00')");
    // ISDELETE makes the package an update. Without it the run would stop earlier, at the check of
    // the package kind.
    WriteUp("17", {{"ISDELETE", "0"}}, "2024-04-01 00:00");
    WriteWay();
    auto context = Choose({});
    context->m_updateMode = true;
    Run(*context);
    // The report has the sentence on one line and the box breaks it into three, with a last line
    // the report does not have. Both are fixed here, so a change of one does not silently change
    // the other.
    EXPECT_EQ(Report(), (std::vector<std::string>{"I|-1|Полный импорт||||",
                                                  "E|-25|Версия данного обновления БПД ЕКАСУИ более старая, чем "
                                                  "версия уже импортированной БПД.||||"}));
    EXPECT_EQ(prompt_.Seen(),
              std::vector<std::string>{"error: Версия данного обновления БПД ЕКАСУИ более старая,\n"
                                       "чем версия уже импортированной БПД.\nОбновление БПД "
                                       "невозможно."});

    context = Choose({});
    context->m_updateMode = true;
    // The same package and the same stored version. The flag alone decides that the older date is
    // no obstacle now.
    context->m_ignoreHronoDate = true;
    Run(*context);
    EXPECT_EQ(Timeless(prompt_.Seen().back()),
              "info Результаты импорта: Импортировано:\n\n\n\nИмпорт выполнен за ЧЧ:ММ:СС");
    EXPECT_EQ(Value(L"select ekasui_ver from SRV_EKASUI where entity = 'up'"), L"2024-05-01 00:00")
        << "without directions in the database the version stays";
}

// Runs thirteen kinds of one package in a single import and checks two things: the summary lines
// in the order of the kind table, and the number of rows in each target table. Kind 21 has two
// workers, so there are fourteen lines.
TEST_F(EKASUIDriver, EveryPointAndSectionKindFromEndToEnd) {
    Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
    Exec(L"insert into ADM_NOD(adm_road_id, code, name) select id, '1', 'По умолчанию' from ADM_ROAD");
    // Ends the transaction that may have written the road and the node, which makes them visible
    // to other transactions. The shared object then gets a new one, since the driver expects the
    // window's transaction to be active.
    db_->Commit(*ui_);
    *ui_ = db_->StartTransaction();
    WriteUp("17");
    WriteWay();
    // The attributes common to the rows of this test. They name one way, so the kinds all load
    // onto way 1 of direction 1001.
    const PackageRow way = {{"SITEID", "17"}, {"UP_NOM", "1001"}, {"PUT_NOM", "1"}, {"ROWSTAMP", "1"}};
    const PackageRow section = {{"BEGIN_KM", "10"}, {"BEGIN_M", "0"}, {"END_KM", "10"}, {"END_M", "500"}};
    // Puts a row together from the way, the stretch if the object has one, and the given
    // attributes. The given ones come last and win, which is how the second NAKL row moves to
    // kilometre 11. Point objects pass false and carry KM and M of their own.
    const auto row = [&](PackageRow given, bool isSection = true) {
        return implibtest::Merged(implibtest::Merged(way, isSection ? section : PackageRow{}), given);
    };
    // Two structures of different TYPE. They are counted together as "2 из 2", but they go to two
    // tables, one row each in BLD_BRIDGE_SECTION and APR_CROSSINGS.
    WriteFile("ISSOEXT", {row({{"ISSOEXTID", "1"}, {"TYPE", "0"}}), row({{"ISSOEXTID", "2"}, {"TYPE", "5"}})});
    WriteFile("STR", {row({{"STRID", "1"}, {"KM", "10"}, {"M", "5"}, {"OTB", "3"}, {"POSH", "2"}, {"TYPE", "4"}},
                          false)});
    WriteFile("UPSEXT", {row({{"UPSEXTID", "1"}})});
    // One row with two speeds. It counts as two, "скоростей: 2 из 2", and leaves one row each in
    // APR_SPEED and APR_SPEED_TR.
    WriteFile("VUS", {row({{"VUSID", "1"}, {"VPASS", "120"}, {"VSAPS", "200"}})});
    WriteFile("CTRLUCH", {row({{"CTRLUCHID", "1"}, {"SH_MO", "1520"}, {"UR_MO", "1"}, {"SH_SKO", "1"},
                               {"UR_SKO", "1"}})});
    WriteFile("WRN", {row({{"WRNID", "1"}, {"B_DATE", "2024-05-01"}, {"E_DATE", "2024-05-02"}, {"KOD", "440"},
                           {"SPEED", "40"}})});
    WriteFile("LRR", {row({{"LRRID", "1"}})});
    WriteFile("DZP", {row({{"DZPID", "1"}, {"NAME", "Пучина"}})});
    WriteFile("ISO", {row({{"ISOID", "1"}, {"KM", "10"}, {"M", "7"}}, false)});
    // Two kinds read this file. Each finds its own in one of the two rows, so both report 1 of 2,
    // and the second row has to lie on another kilometre to be told from the first.
    WriteFile("NAKL", {row({{"NAKLID", "1"}, {"TYPE", "0"}}),
                       row({{"NAKLID", "2"}, {"TYPE", "2"}, {"BEGIN_KM", "11"}, {"END_KM", "11"}})});
    WriteFile("REM", {row({{"REMID", "1"}, {"TYPE", "3"}, {"DATEREM", "2023-07-15"}})});
    // One point at metre 1 and four more from the loop at metres 10, 20, 30 and 40, five in all.
    // The four carry a level value as well, and the kind's second worker makes two level norms
    // from the file.
    std::vector<PackageRow> plan = {row({{"PLANID", "1"}, {"KM", "10"}, {"M", "1"}, {"TYPE", "0"}}, false)};
    for (int m = 10; m <= 40; m += 10)
        plan.push_back(row({{"PLANID", std::to_string(m)}, {"KM", "10"}, {"M", std::to_string(m)}, {"TYPE", "1"},
                            {"UROV", "6"}},
                           false));
    WriteFile("PLAN", plan);
    auto context = Choose({2, 4, 5, 6, 8, 9, 10, 11, 12, 15, 16, 18, 21});
    // A worker's report and its leaving wake the driver, the open gate the
    // worker: no kind sits out a wait. With waits of a day, one that ran out
    // would hold the run past the test runner's time limit.
    context->m_startWaitInterval = context->m_pollInterval = std::chrono::hours(24);
    implibtest::ProgressWindows windows;
    Run(*context);
    // One line per worker in the order of the kinds, then the driver's time line.
    const std::wstring& summary = context->m_importSummary;
    // Cuts off the driver's closing part. The last worker line ends where the first blank line
    // begins, so find points at its own line end; substr leaves that out and the added one puts it
    // back.
    EXPECT_EQ(summary.substr(0, summary.find(L"\n\n")) + L"\n",
              L" • искусственных сооружений: 2 из 2\n"
              L" • стрелок: 1 из 1\n"
              L" • уравнительных приборов: 1 из 1\n"
              L" • скоростей: 2 из 2\n"
              L" • контрольных участков: 1 из 1\n"
              L" • временных ограничений: 1 из 1\n"
              L" • участков с левой рихтовочной нитью: 1 из 1\n"
              L" • деформаций земляного полотна: 1 из 1\n"
              L" • изостыков: 1 из 1\n"
              L" • диаметров отверстий: 1 из 2\n"
              L" • бесстыковых путей: 1 из 2\n"
              L" • ремонтов: 1 из 1\n"
              L" • точек излома кривых: 5 из 5\n"
              L" • норм уровня: 2 из 2\n");
    // The rows in the database, set against the numbers the summary claims. A worker that counted
    // rows it did not store would pass the check above and fail here.
    const std::pair<const wchar_t*, const wchar_t*> counts[] = {
        {L"BLD_BRIDGE_SECTION", L"1"}, {L"APR_CROSSINGS", L"1"},   {L"TPL_SWITCH", L"1"},
        {L"APR_CHAM_JOINT", L"1"},     {L"APR_SPEED", L"1"},       {L"APR_SPEED_TR", L"1"},
        {L"APR_CHECK_SECTIONS", L"1"}, {L"APR_TEMPSPEED", L"1"},   {L"APR_STRAIGHT_SIDE", L"1"},
        {L"APR_DEFORM_SUBGRADE", L"1"}, {L"APR_INSULATED_JOINT", L"1"}, {L"APR_BOLTSLOT", L"1"},
        {L"APR_LONG_RAILS", L"2"},     {L"REPAIR_PROJECT", L"1"},  {L"APR_CRV_POINTS", L"5"},
        {L"APR_NORMA_LEVEL", L"2"},
    };
    for (const auto& [table, count] : counts)
        EXPECT_EQ(Value(std::wstring(L"select count(*) from ") + table), count) << WStringToUTF8(table);
}

// A package file that is missing, cut in half or no XML at all is named in
// the results box once, with why and every chosen kind not loaded from it.
TEST_F(EKASUIDriver, AnUnreadPackageFileIsNamedInTheResultsWithItsKinds) {
    Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
    Exec(L"insert into ADM_NOD(adm_road_id, code, name) select id, '1', 'По умолчанию' from ADM_ROAD");
    WriteUp("17");
    WriteWay();
    WriteFile("STANKM", {{{"SITEID", "17"}, {"CODE", "123456"}, {"UP_NOM", "1001"}, {"PUT_NOM", "1"}, {"KM", "30"},
                          {"M", "500"}, {"STANKMID", "1"}, {"ROWSTAMP", "1"}}});
    // Built in memory as a correct file first, so that cutting it is the one thing wrong with it.
    const std::string switches = implibtest::PackageFileXml(
        "STR", {{{"SITEID", "17"}, {"STRID", "1"}, {"UP_NOM", "1001"}, {"PUT_NOM", "1"}, {"KM", "10"}, {"M", "5"},
                 {"OTB", "3"}, {"POSH", "2"}, {"TYPE", "4"}, {"ROWSTAMP", "1"}}});
    // Half of the bytes: the start is sound XML and the root element is never closed, as after a
    // copy that broke off.
    package_.Write("STR.xml", switches.substr(0, switches.size() / 2));
    // Here nothing is cut off. The iso element is not closed before its root, which is no
    // well-formed XML either and gets the same explanation.
    package_.Write("ISO.xml", "<ISO_result><iso ISOID=\"1\"></ISO_result>");
    // Станции, Стрелки, Скорости (no VUS.xml), Изолирующие стыковые зазоры.
    auto context = Choose({3, 4, 6, 12});
    Run(*context);
    // The truncated and the badly nested file share this text. The missing VUS.xml has its own,
    // since there the clerk has to look for the file and not for the damage.
    const std::string broken = "файл повреждён или обрезан: это не правильный XML";
    // The files come in the order of their names, not of the kinds. STR.xml is named once with
    // both kinds that need it, so the stations are listed as not loaded although their own
    // STANKM.xml is sound.
    EXPECT_EQ(Timeless(prompt_.Seen()),
              (std::vector<std::string>{"info Результаты импорта: Импортировано:\n\n"
                                        " • Файл ISO.xml не прочитан (" + broken +
                                        "); не загружены данные: Изолирующие стыковые зазоры\n"
                                        " • Файл STR.xml не прочитан (" + broken +
                                        "); не загружены данные: Станции, Стрелки\n"
                                        " • Файл VUS.xml не прочитан (файла нет в пакете); не загружены данные: "
                                        "Скорости\n\n\nИмпорт выполнен за ЧЧ:ММ:СС"}));
}

// Another transaction holds the settings row the driver writes the default
// kilometre length to: the clerk is told in Russian, without the program's
// file names or the server's words, which go to the log's debug level.
TEST_F(EKASUIDriver, ASettingsRowHeldElsewhereIsToldWithoutTheProgramsPlace) {
    Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
    WriteUp("17");
    WriteWay();
    // Opened on the fixture's own connection. In Firebird an uncommitted update keeps the row from
    // being changed by other transactions, also those of the same connection.
    VIBTransaction other = db_->StartTransaction();
    db_->ExecuteImmediate(other, L"update SRV_OPTIONS set DEFAULT_KM_LENGTH = 990");
    auto context = Choose({3});
    // Held for the whole run: the wait for it ends at its bound.
    context->m_heldPatience = std::chrono::seconds(1);
    dbtest::LogCapture log;
    // Called directly and not through Run, because Run counts the open transactions of this
    // connection and would find the holder's among them.
    ImportEKASUIPackage(*context, prompt_);
    // Rolled back before the count below, so that what is left is the window's transaction, and
    // the settings row keeps its old value.
    db_->Rollback(other);
    const auto errors = log.Lines(1);
    // Exactly one error. A second one, such as the server's own message at the same level, would
    // break the promise that the clerk reads one sentence in Russian.
    ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
    EXPECT_EQ(errors[0], L"Длина километра по умолчанию не записана в настройки БД: Эту запись сейчас изменяет другой "
                         L"пользователь. Попробуйте ещё раз немного позже. Импорт не выполнен.");
    // The technical part is not lost. It has to be found at the debug level, where the place in
    // the sources is recognised by ".cpp:".
    const auto debug = log.Lines(4);
    EXPECT_TRUE(std::any_of(debug.begin(), debug.end(),
                            [](const std::wstring& line) { return line.find(L".cpp:") != std::wstring::npos; }))
        << "the program's place in the log: " << testing::PrintToString(debug);
    // What Run would have checked, repeated here because the driver was called without it.
    EXPECT_FALSE(context->m_workerRunning);
    EXPECT_EQ(db_->GetOpenTransactionCount(), 1u) << "only the user-interface transaction is open";
}

// A package file whose root holds no row is read, with nothing to load, not
// "not read"; a comment before the rows is no file without rows.
TEST_F(EKASUIDriver, AFileWithoutRowsIsReadAndACommentIsNoRow) {
    Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
    Exec(L"insert into ADM_NOD(adm_road_id, code, name) select id, '1', 'По умолчанию' from ADM_ROAD");
    WriteUp("17");
    WriteWay();
    WriteFile("STANKM", {{{"SITEID", "17"}, {"CODE", "123456"}, {"UP_NOM", "1001"}, {"PUT_NOM", "1"}, {"KM", "30"},
                          {"M", "500"}, {"STANKMID", "1"}, {"ROWSTAMP", "1"}}});
    // A sound file, to which the comment is added in the next step, so that the comment is the one
    // thing out of the ordinary.
    std::string switches = implibtest::PackageFileXml(
        "STR", {{{"SITEID", "17"}, {"STRID", "1"}, {"UP_NOM", "1001"}, {"PUT_NOM", "1"}, {"KM", "10"}, {"M", "5"},
                 {"OTB", "3"}, {"POSH", "2"}, {"TYPE", "4"}, {"ROWSTAMP", "1"}}});
    // Put in front of the first "<str ", which makes it the root's first child. Code that took the
    // first child for a row would find no attributes there, or take the file for empty.
    switches.insert(switches.find("<str "), "<!-- выгрузка ЕКАСУИ -->\n");
    package_.Write("STR.xml", switches);
    // The root holds a line end and nothing else. Blank text between the tags must not count as a
    // row, and its absence of rows must not count as damage.
    package_.Write("VUS.xml", "<?xml version=\"1.0\"?>\n<VUS_result VersionDate=\"2024-02-01 00:00\">\n</VUS_result>\n");
    // Станции, Стрелки, Скорости.
    auto context = Choose({3, 4, 6});
    Run(*context);
    // The next line takes the first box by index, so the count is checked fatally before it.
    ASSERT_EQ(prompt_.Seen().size(), 1u) << testing::PrintToString(prompt_.Seen());
    const std::string box = prompt_.Seen()[0];
    EXPECT_NE(box.find(" • Файл VUS.xml прочитан, строк в нём нет; Скорости: загружать нечего\n"), std::string::npos)
        << box;
    // Looked for without a file name, so it covers all three files of the run: none of them may be
    // told as unread.
    EXPECT_EQ(box.find("не прочитан"), std::string::npos) << box;
    // The switch behind the comment has been loaded, so the comment did not end the reading.
    EXPECT_EQ(Value(L"select count(*) from TPL_SWITCH"), L"1") << box;
}

// STR.xml and PODR.xml whose roots hold no row: each is told once, as read
// with nothing to load, with the kinds that read it, never also as not read;
// the administrative structure stored before stays.
TEST_F(EKASUIDriver, AnEmptySwitchOrUnitFileIsToldOnceAsReadWithNothingToLoad) {
    Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
    Exec(L"insert into ADM_NOD(adm_road_id, code, name) select id, '1', 'По умолчанию' from ADM_ROAD");
    // A unit from an earlier import. A full load replaces the structure, and a PODR.xml without
    // rows must not be taken as the order to replace it by nothing.
    Exec(L"insert into ADM_DISTANTION(adm_road_id, code, name, enu_dist_name_id) select id, '20', 'Не определено', 1 "
         L"from ADM_ROAD");
    WriteUp("17");
    WriteWay();
    WriteFile("STANKM", {{{"SITEID", "17"}, {"CODE", "123456"}, {"UP_NOM", "1001"}, {"PUT_NOM", "1"}, {"KM", "30"},
                          {"M", "500"}, {"STANKMID", "1"}, {"ROWSTAMP", "1"}}});
    // The boundary names unit 2, which the empty PODR.xml does not contain. The missing unit is no
    // reason to add another message about PODR.xml.
    WriteFile("PODRGR", {{{"SITEID", "17"}, {"TYPE", "ПЧ"}, {"ID", "2"}, {"UP_NOM", "1001"}, {"PUT_NOM", "1"},
                          {"BEGIN_KM", "1"}, {"BEGIN_M", "0"}, {"END_KM", "2"}, {"END_M", "0"}, {"PODRGRID", "9"},
                          {"ROWSTAMP", "9"}}});
    // Both files get a root with a version date and a line end inside, correct XML without a row.
    // The names of the root elements follow from the stem, as "STR_result".
    for (const char* stem : {"STR", "PODR"})
        package_.Write(std::string(stem) + ".xml", "<?xml version=\"1.0\"?>\n<" + std::string(stem) +
                                                     "_result VersionDate=\"2024-02-01 00:00\">\n</" + stem +
                                                     "_result>\n");
    // Административная структура, Станции, Стрелки, Парки.
    auto context = Choose({1, 3, 4, 26});
    Run(*context);
    ASSERT_EQ(prompt_.Seen().size(), 1u) << testing::PrintToString(prompt_.Seen());
    const std::string box = prompt_.Seen()[0];
    // Each file is tied to the kind whose rows it holds. The stations read STR.xml too, yet the
    // line names the switches alone.
    for (const std::string& line :
         {std::string(" • Файл PODR.xml прочитан, строк в нём нет; Административная структура: загружать нечего\n"),
          std::string(" • Файл STR.xml прочитан, строк в нём нет; Стрелки: загружать нечего\n")}) {
        EXPECT_NE(box.find(line), std::string::npos) << line << "\n" << box;
        // The first and the last place of the line in the box are the same exactly when it stands
        // there once.
        EXPECT_EQ(box.find(line), box.rfind(line)) << box;
    }
    // Wider than the check before it: a second mention of STR.xml as read in different words, for
    // the stations or the parks, would be found here.
    EXPECT_EQ(box.find("STR.xml прочитан"), box.rfind("STR.xml прочитан")) << "told once: " << box;
    for (const char* file : {"STR.xml не прочитан", "PODR.xml не прочитан"})
        EXPECT_EQ(box.find(file), std::string::npos) << box;
    EXPECT_EQ(Value(L"select count(*) from ADM_DISTANTION"), L"1") << "the stored structure stays";
}

// A direction whose name is longer than its column is not created: the
// results box names it once, with the reason, and says that its ways went
// with it; the other direction and its ways are stored.
TEST_F(EKASUIDriver, ARefusedDirectionIsNamedInTheResultsWithItsWays) {
    // The road exists, so no question is asked and the one box of the run is the results box.
    Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
    db_->Commit(*ui_);
    *ui_ = db_->StartTransaction();
    std::string name;
    // Four hundred Cyrillic letters, which take two bytes each in UTF-8. The message has to speak
    // of 400 characters and not of 800 bytes.
    for (int i = 0; i < 400; ++i) name += "д";
    WriteFile("UP", {{{"UP_NOM", "1001"}, {"NAME", "Москва - Тверь"}, {"TYPE", "Направление"}, {"SITEID", "17"}},
                     {{"UP_NOM", "2002"}, {"NAME", name}, {"TYPE", "Направление"}}});
    // One way for the sound direction and two for the refused one. The two would each bring the
    // refusal up again if it were not told just once.
    WriteFile("WAY", {CodedWay("1", "1001", "1", "A1"), CodedWay("2", "2002", "1", "B1"),
                      CodedWay("3", "2002", "2", "B2")});
    auto context = Choose({23});
    dbtest::LogCapture log;
    Run(*context);

    // The refused direction is not in the table under a shortened name either.
    EXPECT_EQ(Rows(L"select code from ADM_DIRECTION order by code"), (Table{{L"1001"}}));
    // Of the three identifiers A1 is left. B1 and B2 belong to ways whose direction does not
    // exist, so they have nothing to be attached to.
    EXPECT_EQ(Rows(L"select d.code, w.code, c.ekasui_id from ADM_EKASUI_CODE c join ADM_WAY w on w.id = c.adm_way_id "
                   L"join ADM_DIRECTION d on d.id = w.adm_direction_id"),
              (Table{{L"1001", L"1", L"A1"}}));
    // The sentence names the field with its file, quotes the first 40 letters followed by an
    // ellipsis, and gives both lengths: 400 where 257 are allowed. The reason and the loss of the
    // ways stand in one line.
    const std::wstring line = L"направление 2002 не загружено, а с ним его пути и всё, что на них: Поле «NAME (UP.xml)»: "
                              L"значение «" + std::wstring(40, L'д') +
                              L"…» длиннее допустимого: 400 знаков при допустимых 257";
    const std::wstring& summary = context->m_importSummary;
    EXPECT_NE(summary.find(L" • " + line + L"\n"), std::wstring::npos) << WStringToUTF8(summary);
    EXPECT_EQ(summary.find(line), summary.rfind(line)) << "told once for both ways";
    const auto seen = prompt_.Seen();
    ASSERT_FALSE(seen.empty());
    EXPECT_NE(seen.back().find(WStringToUTF8(line)), std::string::npos) << seen.back();
    const auto errors = log.Lines(1);
    // The log carries the same sentence once, without the bullet of the summary, so the count
    // compares whole lines.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), line), 1) << testing::PrintToString(errors);
}

// A way written "1" + U+0301 would reach the database as way 1: its rows are
// refused, each named by its file and attribute, and way 1 keeps its own
// speeds and its one EKASUI identifier.
TEST_F(EKASUIDriver, AWayCodeTheDatabaseWouldAlterIsRefusedAndTouchesNoOtherWay) {
    Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
    db_->Commit(*ui_);
    *ui_ = db_->StartTransaction();
    // The two bytes are the UTF-8 form of U+0301, a combining accent. It prints above the digit,
    // and Windows-1251 has no place for it, so a lossy conversion would leave a plain "1".
    const std::string marked = "1\xCC\x81";
    WriteUp("17");
    // Two ways that differ in the accent alone. Had the second been stored as way 1, A2 would have
    // replaced A1 or stood beside it.
    WriteFile("WAY", {CodedWay("1", "1001", "1", "A1"), CodedWay("2", "1001", marked, "A2")});
    const PackageRow section = {{"SITEID", "17"}, {"UP_NOM", "1001"}, {"BEGIN_KM", "10"},
                                {"BEGIN_M", "0"},  {"END_KM", "10"},   {"END_M", "500"}};
    // Both speeds lie on the same stretch, from kilometre 10, metre 0 to metre 500. If the accent
    // were dropped, the 50 of the second row would compete with the 120 of way 1.
    WriteFile("VUS", {implibtest::Merged(section, {{"PUT_NOM", "1"}, {"VUSID", "1"}, {"VPASS", "120"}, {"ROWSTAMP", "1"}}),
                      implibtest::Merged(section, {{"PUT_NOM", marked}, {"VUSID", "2"}, {"VPASS", "50"}, {"ROWSTAMP", "2"}})});
    auto context = Choose({6, 23});
    Run(*context);

    // One way is left, and no second one with the same printed look.
    EXPECT_EQ(Rows(L"select d.code, w.code from ADM_WAY w join ADM_DIRECTION d on d.id = w.adm_direction_id"),
              (Table{{L"1001", L"1"}}));
    EXPECT_EQ(Rows(L"select w.code, c.ekasui_id from ADM_EKASUI_CODE c join ADM_WAY w on w.id = c.adm_way_id"),
              (Table{{L"1", L"A1"}}));
    // The speed of way 1 is the one its own row gives.
    EXPECT_EQ(Rows(L"select w.code, s.speed1 from APR_SPEED s join APR_SPEED_PERIOD p on p.id = "
                   L"s.apr_speed_period_id join ADM_WAY w on w.id = p.adm_way_id"),
              (Table{{L"1", L"120"}}));
    // The report table holds Windows-1251: the value as read names its mark by its code.
    const std::string refused = "»: значение «1<U+0301>» не записано: в базе данных оно стало бы «1», в кодировке "
                                "базы данных нет знаков U+0301 Направление-путь: 1001 - 1<U+0301>|";
    // Each refused row has one line of its own, found by the attribute and file at its start. The
    // one from VUS.xml also tells the place, kilometre 10, metre 0. WAY.xml has no place to tell,
    // so those fields are empty; both end with 2, the id the two rows bear.
    const auto report = Report();
    for (const std::string& line : {"E|-7|Поле «PUT_NOM (VUS.xml)" + refused + "|10|0|2",
                                    "E|-7|Поле «NOM (WAY.xml)" + refused + "|||2"})
        EXPECT_EQ(std::count(report.begin(), report.end(), line), 1) << line << "\n" << testing::PrintToString(report);
}

// A way code longer than its column is named, with its start, length and
// limit, among the errors of the log; the other way is stored.
TEST_F(EKASUIDriver, AnOverLongWayCodeIsNamedInTheLog) {
    Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
    db_->Commit(*ui_);
    *ui_ = db_->StartTransaction();
    WriteUp("17");
    // The constructor with a count gives twenty-four sevens, not the text "24" and "7".
    const std::string longWay(24, '7');
    WriteFile("WAY", {CodedWay("1", "1001", "1", "A1"), CodedWay("2", "1001", longWay, "A2")});
    auto context = Choose({23});
    dbtest::LogCapture log;
    Run(*context);

    // The sound way and its identifier are stored although a row of the same file was refused.
    EXPECT_EQ(Rows(L"select w.code, c.ekasui_id from ADM_EKASUI_CODE c join ADM_WAY w on w.id = c.adm_way_id"),
              (Table{{L"1", L"A1"}}));
    // The text stops before the limit itself, which is why the lines are compared by their start.
    // The code is quoted in full here, as it is shorter than what a message would cut.
    const std::wstring told = L"Ошибка при обработке пути 1001-" + std::wstring(24, L'7') + L": Поле «код пути»: "
                              L"значение «" + std::wstring(24, L'7') + L"» длиннее допустимого: 24 знаков при допустимых ";
    const auto errors = log.Lines(1);
    // Exactly one line begins this way, so the error is neither swallowed nor repeated by a later
    // step that meets the same way.
    EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                            [&](const std::wstring& line) { return line.rfind(told, 0) == 0; }),
              1)
        << testing::PrintToString(errors);
}

// Combines three things that must not end an import: a kind whose worker is missing, a kind that
// the chosen mode rules out, and a default length that is no number.
TEST_F(EKASUIDriver, KindsWithoutAWorkerAreSkippedNotReported) {
    Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
    WriteUp("17");
    WriteWay();
    auto context = Choose({3, 26});
    context->m_wayMode = MAIN_WAYS;
    // An empty text is no whole number. The driver warns and leaves the setting as it is.
    context->m_defaultKmLength = L"";
    // A copy, so taking out a worker affects this run and not the table that other tests use.
    VEKASUIKindTable kinds = EKASUIKinds();
    // Kind 3, the stations, keeps its title and its texts for the progress window and loses what
    // would do the work.
    kinds[3].steps[0].worker = nullptr;
    implibtest::ProgressWindows windows;
    dbtest::LogCapture log;
    Run(*context, kinds);
    // The summary has no line between its heading and the elapsed time, and the missing worker is
    // not mentioned in the report. The statistics still come, with nothing used of the two
    // directions and two ways.
    EXPECT_EQ(Timeless(Report()),
              (std::vector<std::string>{
                  "I|-1|Частичный импорт (только главные)||||",
                  "W|-7|Длина километра по умолчанию не является целым числом: \"\". Значение в БД не "
                  "изменено.||||",
                  "I|-1|Импортировано:\\\\\\Импорт выполнен за ЧЧ:ММ:СС||||",
                  "I|-1|Использовано направлений (включая станции и парки): 0 из 2; путей: 0 из 2||||",
              }));
    // The value a fresh database starts with, untouched by the refused text.
    EXPECT_EQ(Value(L"select default_km_length from SRV_OPTIONS"), L"1000");
    EXPECT_EQ(Value(L"select count(*) from SRV_EKASUI"), L"0") << "no direction, no stored version";
    // The missing worker is a matter of the program and not of the package, so the log is where it
    // is told, and once.
    const auto errors = log.Lines(1);
    EXPECT_EQ(
        std::count(errors.begin(), errors.end(),
                   L"Импорт вида данных \"Станции\" отсутствует в программе: данные этого вида не загружены."),
        1);
    const auto& calls = windows.Calls();
    // The stations are announced before the driver finds that there is no worker. The parks are
    // left out earlier, before their announcement.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "message 0 Подготовка к загрузке границ станций..."), calls.end());
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "message 0 Подготовка к загрузке парков..."), calls.end())
        << "no parks in the main-ways mode";
    // Neither the kind without a worker nor the one that was ruled out may leave the total short.
    // It moves the same 25 times as in a full run.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "step 1"), 25);
    // The kilometres are not chosen here. The line in the log shows that the step that follows
    // them in the table is taken all the same.
    const auto info = log.Lines(3);
    EXPECT_NE(std::find(info.begin(), info.end(), L"Подтверждение транзакции"), info.end())
        << "the index statistics after the kilometres, whether they ran or not";
}

// A kind put in front of the others moves every number, not what the driver
// does for the kilometres, the parks and line 1 of the progress window.
TEST_F(EKASUIDriver, AKindInsertedInFrontShiftsNoOtherKindsRole) {
    // Guards against code that recognises a kind by its number. The roles are to come from the
    // kind table, so everything moves by one and the behaviour stays.
    Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
    WriteUp("17");
    WriteWay();
    VEKASUIKindTable kinds = EKASUIKinds();
    // The new kind has the role Counted and no worker. Its error line in the log proves that it
    // was reached at all.
    kinds.insert(kinds.begin(),
                 {L"Проба", VEKASUIKindRole::Counted, {{L"Подготовка к пробе...", L"Проба: ", nullptr}}});
    // Begins with no kind chosen and then adds a flag in front for the new one. The flags have to
    // grow with the table, or the choices would belong to the wrong kinds.
    auto context = Choose({});
    context->m_dataKinds.insert(context->m_dataKinds.begin(), true);
    // The last flag now stands for the parks, number 26 in the table as it was and 27 after the
    // insertion.
    context->m_dataKinds.back() = true;
    context->m_wayMode = MAIN_WAYS;
    implibtest::ProgressWindows windows;
    dbtest::LogCapture log;
    Run(*context, kinds);
    const auto errors = log.Lines(1);
    EXPECT_NE(std::find(errors.begin(), errors.end(),
                        L"Импорт вида данных \"Проба\" отсутствует в программе: данные этого вида не загружены."),
              errors.end());
    const auto& calls = windows.Calls();
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "message 0 Подготовка к загрузке парков..."), calls.end())
        << "no parks in the main-ways mode";
    // One more than the usual 25, because the inserted kind counts. The number of steps below has
    // to follow.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "range 1 26"), calls.end());
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "step 1"), 26);
    // The kilometres now have number 1 and are not chosen. The step after them still takes place.
    const auto info = log.Lines(3);
    EXPECT_NE(std::find(info.begin(), info.end(), L"Подтверждение транзакции"), info.end())
        << "the restart after the kilometres";
}

// Replaces the two workers of the kind by ones that note their turn, so the order can be seen
// without curve data in the package.
TEST_F(EKASUIDriver, TheCurvePointsKindRunsItsTwoWorkersInTurn) {
    Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
    WriteUp("17");
    WriteWay();
    VEKASUIKindTable kinds = EKASUIKinds();
    // The next lines write to the second step, which would be outside the vector if the kind had
    // one step.
    ASSERT_EQ(kinds[21].steps.size(), 2u);
    kinds[21].steps[0].worker = TurnWorker<1>;
    kinds[21].steps[1].worker = TurnWorker<2>;
    // The list is global and would carry over the turns of an earlier test or of a repeated run.
    g_turns.clear();
    auto context = Choose({21});
    implibtest::ProgressWindows windows;
    Run(*context, kinds);
    EXPECT_EQ(g_turns, (std::vector<std::string>{"worker 1", "worker 2"}));
    std::vector<std::string> preparing;
    for (const std::string& call : windows.Calls())
        if (call.rfind("message 0 ", 0) == 0) preparing.push_back(call);
    EXPECT_EQ(preparing, (std::vector<std::string>{"message 0 Подготовка к загрузке точек излома кривых...",
                                                   "message 0 Подготовка к загрузке норм уровня..."}));
    // Both workers have written to the same summary, and the second's line follows the first's.
    EXPECT_EQ(Timeless(prompt_.Seen()),
              std::vector<std::string>{"info Результаты импорта: Импортировано:\n\n • 1\n • 2\n\n\n"
                                       "Импорт выполнен за ЧЧ:ММ:СС"});
}

// A worker that returns without EnterWorker has not said that it runs. The driver has to notice
// that, stop, and name the kind, instead of waiting for a report that cannot come or going on with
// the next kind.
TEST_F(EKASUIDriver, AWorkerThatEndsBeforeItStartsEndsTheImportAndIsToldByItsKind) {
    Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
    WriteUp("17");
    WriteWay();
    VEKASUIKindTable kinds = EKASUIKinds();
    // Kind 0 gets the silent worker and the later kind 7 one that would count itself. With the
    // import ended after the first, the count has to stay zero.
    kinds[0].steps[0].worker = SilentWorker;
    kinds[7].steps[0].worker = LaterWorker;
    g_ranLater = 0;
    auto context = Choose({0, 7});
    // The worker's return wakes the driver: with a day's waits a wait that
    // ran out would hold the run past the test runner's time limit.
    context->m_startWaitInterval = context->m_pollInterval = std::chrono::hours(24);
    implibtest::ProgressWindows windows;
    dbtest::LogCapture log;
    Run(*context, kinds);
    EXPECT_EQ(g_ranLater, 0) << "no kind runs after it";
    // The title is taken from the table, so the message follows if the kind is renamed. It says
    // that the later kinds were not loaded, because a clerk cannot see that from the names alone.
    const std::string summary = "Вид данных \"" + WStringToUTF8(kinds[0].title) +
                                "\" не загружен: поточная функция импорта остановлена при попытке запуска. Импорт "
                                "прерван, следующие виды данных не загружались.\n\n\nИмпорт выполнен за ЧЧ:ММ:СС";
    EXPECT_EQ(Timeless(prompt_.Seen()),
              std::vector<std::string>{"info Результаты импорта: Импортировано:\n\n" + summary});
    // Builds the report line from the box: one break after the heading instead of two, and a
    // backslash for each line end.
    std::string recorded = "Импортировано:\\" + summary;
    std::replace(recorded.begin(), recorded.end(), '\n', '\\');
    const auto report = Report();
    // Two lines, the mode and the summary. The statistics line that closes a finished import is
    // missing after this one.
    ASSERT_EQ(report.size(), 2u);
    EXPECT_EQ(report[0], "I|-1|Полный импорт||||");
    EXPECT_EQ(Timeless(report[1]), "I|-1|" + recorded + "||||");
    // The progress window has to go on this path too, or it would stay open behind the results
    // box.
    EXPECT_EQ(windows.Calls().back(), "closed");
    const auto errors = log.Lines(1);
    EXPECT_NE(std::find(errors.begin(), errors.end(), L"Не удалось запустить поточную функцию импорта"),
              errors.end());
}

// The kilometre load switches no trigger for the database: another clerk's
// import that holds the trigger (a switch of an earlier build not yet
// committed) is no matter, and a trigger an earlier import left off is
// switched on. Every row is loaded, the box tells no switch, and the trigger
// is on afterwards.
TEST_F(EKASUIDriver, AKilometreLoadLeavesTheTriggerOnWhateverAnotherImportDoes) {
    Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
    WriteUp("17");
    WriteWay();
    // Three kilometres on two ways. The number is the same in both rounds, so the second shows
    // that a full load replaces the rows and does not add to them.
    WriteFile("KM", {KmRow("1", "1", "5"), KmRow("2", "1", "6"), KmRow("3", "2", "3")});
    const auto other = OtherConnection();
    // In the first round the other connection has an uncommitted change of the trigger, in the
    // second a committed one that leaves it inactive. The order matters little, since each round
    // ends with the trigger active.
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "held" : "left off");
        VIBTransaction holder = other->StartTransaction();
        other->ExecuteImmediate(holder, held ? L"ALTER TRIGGER TRG_AFTERINS_NON_STD_KM ACTIVE"
                                             : L"ALTER TRIGGER TRG_AFTERINS_NON_STD_KM INACTIVE");
        // Committed, the change is visible to the import; uncommitted, it merely holds the
        // trigger.
        if (!held) other->Commit(holder);
        auto context = Choose({0});
        // Two seconds, so a driver that waited for the trigger would give up and tell it in the
        // box, where the comparison would find it.
        context->m_heldPatience = std::chrono::seconds(2);
        const size_t seen = prompt_.Seen().size();
        Run(*context);
        // In the second round the transaction has ended with its commit, and rolling it back again
        // would be wrong.
        if (holder.IsActive()) other->Rollback(holder);

        const auto boxes = Timeless(prompt_.Seen());
        ASSERT_EQ(boxes.size(), seen + 1) << testing::PrintToString(boxes);
        EXPECT_EQ(boxes.back(), "info Результаты импорта: Импортировано:\n\n • нестандартных километров: 3 из 3\n\n\n"
                                "Импорт выполнен за ЧЧ:ММ:СС");
        EXPECT_EQ(Value(L"select count(*) from TPL_NST_KM"), L"3");
        // After the first round this shows that nothing was changed, after the second that the
        // import switched the trigger on again.
        EXPECT_EQ(Value(L"select rdb$trigger_inactive from rdb$triggers where rdb$trigger_name = "
                        L"'TRG_AFTERINS_NON_STD_KM'"),
                  L"0");
    }
    other->Disconnect();
}

// Two clerks import at the same moment, each the kilometres and RFID marks
// of a direction of its own, on connections of their own: the short steps
// both take (the settings row, the trigger, the kilometre starts, the
// statistics) are waited for, not fought over; both imports end with their
// results box and load every row.
TEST_F(EKASUIDriver, TwoImportsAtOnceBothLoadEveryRow) {
    // One road for both, committed before either connection needs it, so neither import has to ask
    // a question.
    Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
    // Builds a complete package for one direction as pairs of file name and content. The two
    // packages have the same ids and places and differ in the direction, so a mix-up would show in
    // the counts by direction.
    const auto rows = [](const std::string& direction) {
        const auto km = [&](const std::string& id, const std::string& way, const std::string& number) {
            return PackageRow{{"KMID", id},      {"SITEID", "17"},   {"UP_NOM", direction}, {"PUT_NOM", way},
                              {"KM", number},    {"LENGTH", "1000"}, {"BEGIN_M", "0"},      {"END_M", "1000"},
                              {"ROWSTAMP", id}};
        };
        return std::vector<std::pair<std::string, std::string>>{
            {"UP.xml", implibtest::PackageFileXml("UP", {{{"UP_NOM", direction},
                                                          {"NAME", "Направление " + direction},
                                                          {"TYPE", "Направление"},
                                                          {"SITEID", "17"}}})},
            {"WAY.xml", implibtest::PackageFileXml("WAY", {{{"UP_NOM", direction}, {"NOM", "1"}},
                                                            {{"UP_NOM", direction}, {"NOM", "2"}}})},
            {"KM.xml", implibtest::PackageFileXml("KM", {km("1", "1", "5"), km("2", "2", "6")})},
            {"RFID.xml", implibtest::PackageFileXml("RFID", {{{"RFIDID", "1"}, {"SITEID", "17"},
                                                              {"UP_NOM", direction}, {"PUT_NOM", "1"},
                                                              {"KM", "5"}, {"M", "10"}, {"ID", "M" + direction},
                                                              {"ROWSTAMP", "1"}}})},
        };
    };
    // The first package goes into the fixture's folder, the second into a folder of its own that
    // has to live until the second import is over.
    for (const auto& [name, bytes] : rows("1001")) package_.Write(name, bytes);
    implibtest::PackageFolder otherPackage;
    for (const auto& [name, bytes] : rows("2002")) otherPackage.Write(name, bytes);

    const auto other = OtherConnection();
    auto otherUi = std::make_shared<VIBTransaction>(other->StartTransaction());
    // Built by hand, since Choose makes contexts for the fixture's database and folder. The second
    // import needs its own connection, transaction, folder and prompt.
    VEKASUIImportContext otherContext(other, otherUi, otherPackage.WFolder(), L"bpd_17_other.zip");
    std::fill(otherContext.m_dataKinds.begin(), otherContext.m_dataKinds.end(), false);
    // The kilometres and the RFID marks. The first kind goes through the shared steps, the second
    // shows that the import goes on normally after them.
    otherContext.m_dataKinds[0] = otherContext.m_dataKinds[19] = true;
    otherContext.m_defaultKmLength = L"1000";
    ScriptedPrompt otherPrompt;
    auto context = Choose({0, 19});
    // The same length in both, so the settings row has the same value whichever import writes it
    // last.
    context->m_defaultKmLength = L"1000";

    // The thread uses the locals by reference, so it has to be joined before they go. No fatal
    // check may stand between here and the join: leaving the test with the thread still running
    // would end the program.
    std::thread second([&] { ImportEKASUIPackage(otherContext, otherPrompt); });
    Run(*context);
    second.join();
    // The driver hands back an active transaction, which has to be ended before the connection is
    // closed.
    if (otherUi->IsActive()) other->Commit(*otherUi);
    other->Disconnect();

    for (const auto* seen : {&prompt_, &otherPrompt}) {
        const auto boxes = Timeless(seen->Seen());
        ASSERT_EQ(boxes.size(), 1u) << testing::PrintToString(boxes);
        EXPECT_EQ(boxes[0], "info Результаты импорта: Импортировано:\n\n • нестандартных километров: 2 из 2\n"
                            " • RFID-меток: 1 из 1\n\n\nИмпорт выполнен за ЧЧ:ММ:СС");
    }
    // Two kilometres on either direction, so neither import cleared what the other had loaded.
    EXPECT_EQ(Rows(L"select d.code, count(*) from TPL_NST_KM k join TPL_NST_KM_PERIOD p on p.id = "
                   L"k.tpl_nst_km_period_id join ADM_WAY w on w.id = p.adm_way_id join ADM_DIRECTION d on d.id = "
                   L"w.adm_direction_id group by d.code order by d.code"),
              (Table{{L"1001", L"2"}, {L"2002", L"2"}}));
    EXPECT_EQ(Rows(L"select name from APR_RFID order by name"), (Table{{L"M1001"}, {L"M2002"}}));
    EXPECT_EQ(Value(L"select rdb$trigger_inactive from rdb$triggers where rdb$trigger_name = "
                    L"'TRG_AFTERINS_NON_STD_KM'"),
              L"0");
    // Whichever import ended last, the starts of both directions' kilometres have been computed.
    EXPECT_EQ(Value(L"select count(*) from TPL_NST_KM where abs_start is null"), L"0");
}

// Two clerks load the EKASUI curves of road 17 in full, each a package of a
// direction of its own: one after the other while the first's results box
// is open, and both at once. Each replaces the curves of its own direction's
// ways only, so both keep theirs.
TEST_F(EKASUIDriver, TwoFullCurvePackagesOfOneRoadKeepEachOthersCurves) {
    Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
    // The id is read back, because the database assigns it.
    const std::wstring road = Value(L"select id from ADM_ROAD where code = '17'");
    const std::vector<std::wstring> directions = {L"1001", L"2002"};
    // The curves name their way by ASSETNUM and not by direction and number. These rows tie
    // "A-1001" and "A-2002" to a way each, so both packages find theirs without loading the
    // identifiers.
    for (const std::wstring& direction : directions)
        Exec(L"insert into ADM_EKASUI_CODE(adm_way_id, adm_road_id, ekasui_id) values(" + AddWay(direction, L"1") +
             L", " + road + L", 'A-" + direction + L"')");
    // Finds the kind by its title. The iterators come from separate calls, which works because the
    // function hands out one and the same table.
    const auto curvesKind = size_t(std::find_if(EKASUIKinds().begin(), EKASUIKinds().end(),
                                                [](const VEKASUIKind& kind) { return kind.title == std::wstring(L"Кривые"); }) -
                                   EKASUIKinds().begin());
    // With the title not found the distance equals the size of the table, and using it as an index
    // would write past the flags.
    ASSERT_LT(curvesKind, EKASUIKinds().size());
    // The folder is passed in, so the same code fills the fixture's package and the second one.
    const auto writePackage = [](implibtest::PackageFolder& folder, const std::string& direction) {
        folder.Write("UP.xml", implibtest::PackageFileXml("UP", {{{"UP_NOM", direction},
                                                                  {"NAME", "Направление " + direction},
                                                                  {"TYPE", "Направление"},
                                                                  {"SITEID", "17"}}}));
        folder.Write("WAY.xml", implibtest::PackageFileXml("WAY", {{{"UP_NOM", direction}, {"NOM", "1"}}}));
        // Three curves from metre 100 to metre 900 of kilometres 1, 2 and 3. Their names begin
        // with the direction, as "C1001-1", which tells in the result whose they are.
        std::vector<PackageRow> curves;
        for (int i = 1; i <= 3; ++i)
            curves.push_back({{"SITEID", "17"},
                              {"CURVEID", "C" + direction + "-" + std::to_string(i)},
                              {"ASSETNUM", "A-" + direction},
                              {"KMN", std::to_string(i)},
                              {"MN", "100"},
                              {"KMK", std::to_string(i)},
                              {"MK", "900"},
                              {"L", "800"},
                              {"R", "650"},
                              {"NAPR", "1"},
                              {"CHANGEDATE", "2023-05-01"},
                              {"ROWSTAMP", std::to_string(i)}});
        folder.Write("CURVES.xml", implibtest::PackageFileXml("CURVES", curves));
    };
    writePackage(package_, "1001");
    implibtest::PackageFolder otherPackage;
    writePackage(otherPackage, "2002");

    const auto other = OtherConnection();
    // In the first round the second import runs inside the first's results box, on the same
    // thread. In the second round both run in parallel.
    for (const bool atOnce : {false, true}) {
        SCOPED_TRACE(atOnce ? "at once" : "the second while the first's box is open");
        Exec(L"delete from APR_EKASUI_CURVE");
        // One old curve for each direction. They have to disappear, each by the import of its own
        // direction, which shows that a full load still clears what it replaces.
        for (const std::wstring& direction : directions)
            Exec(L"insert into APR_EKASUI_CURVE(adm_ekasui_code_id, curve_id, start_km, start_m, end_km, end_m) "
                 L"values((select id from ADM_EKASUI_CODE where ekasui_id = 'A-" +
                 direction + L"'), 'OLD-" + direction + L"', 1, 0, 1, 10)");
        auto otherUi = std::make_shared<VIBTransaction>(other->StartTransaction());
        VEKASUIImportContext otherContext(other, otherUi, otherPackage.WFolder(), L"bpd_17_2002.zip");
        std::fill(otherContext.m_dataKinds.begin(), otherContext.m_dataKinds.end(), false);
        otherContext.m_dataKinds[curvesKind] = true;
        ScriptedPrompt otherPrompt;
        // A prompt for this round alone, because the action of the first round must not run again
        // in the second.
        ScriptedPrompt prompt;
        // Kept as a function object, so the same import can be handed to the thread or to the
        // prompt.
        const auto second = [&] { ImportEKASUIPackage(otherContext, otherPrompt); };
        std::thread thread;
        if (atOnce)
            thread = std::thread(second);
        else
            prompt.WhileShown(second);
        auto context = Choose({curvesKind});
        // Called directly, since Run uses the fixture's prompt and the box needs this one.
        ImportEKASUIPackage(*context, prompt);
        // In the first round no thread was started, and joining one that does not exist would
        // throw.
        if (thread.joinable()) thread.join();
        if (otherUi->IsActive()) other->Commit(*otherUi);

        for (const auto* seen : {&prompt, &otherPrompt}) {
            const auto boxes = Timeless(seen->Seen());
            ASSERT_EQ(boxes.size(), 1u) << testing::PrintToString(boxes);
            EXPECT_NE(boxes[0].find(" • кривых ЕКАСУИ: 3 из 3\n"), std::string::npos) << boxes[0];
        }
        // Six curves in all and none of the old ones. If the full load cleared by road and not by
        // the ways of its direction, the import that came second would have removed the other's
        // three.
        EXPECT_EQ(Rows(L"select d.code, k.curve_id from APR_EKASUI_CURVE k join ADM_EKASUI_CODE c on c.id = "
                       L"k.adm_ekasui_code_id join ADM_WAY w on w.id = c.adm_way_id join ADM_DIRECTION d on d.id = "
                       L"w.adm_direction_id order by 2"),
                  (Table{{L"1001", L"C1001-1"},
                         {L"1001", L"C1001-2"},
                         {L"1001", L"C1001-3"},
                         {L"2002", L"C2002-1"},
                         {L"2002", L"C2002-2"},
                         {L"2002", L"C2002-3"}}));
    }
    other->Disconnect();
}

// A kind's rows of a direction WAY.xml does not list, though the database
// has its way: the import does not hold the direction, so they are not
// loaded, and the box says so once with the kind; the listed direction loads.
TEST_F(EKASUIDriver, RowsOfADirectionWayXmlDoesNotListAreNotLoadedAndTold) {
    Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
    // Direction 2002 exists in the database with a way 1, so its rows could be stored. What keeps
    // them out is that WAY.xml is silent about it.
    AddWay(L"2002", L"1");
    WriteUp("17");
    WriteWay();
    // One row of the listed direction and two of the other. Two, so that a message for each row
    // would make the box differ from one for the direction.
    WriteFile("KM", {KmRow("1", "1", "5"), implibtest::Merged(KmRow("2", "1", "6"), {{"UP_NOM", "2002"}}),
                     implibtest::Merged(KmRow("3", "1", "7"), {{"UP_NOM", "2002"}})});
    // The context is a temporary and lives to the end of the statement, which is as long as the
    // run needs it.
    Run(*Choose({0}));
    const auto boxes = Timeless(prompt_.Seen());
    ASSERT_EQ(boxes.size(), 1u) << testing::PrintToString(boxes);
    EXPECT_NE(boxes[0].find(" • Нестандартные километры: строки направления 2002 не загружены: его путей нет в файле "
                            "WAY.xml пакета\n"),
              std::string::npos)
        << boxes[0];
    // One kilometre is left, number 5 of direction 1001. Numbers 6 and 7 went nowhere, not even to
    // the way of the same number in the listed direction.
    EXPECT_EQ(Rows(L"select d.code, k.km from TPL_NST_KM k join TPL_NST_KM_PERIOD p on p.id = k.tpl_nst_km_period_id "
                   L"join ADM_WAY w on w.id = p.adm_way_id join ADM_DIRECTION d on d.id = w.adm_direction_id"),
              (Table{{L"1001", L"5"}}));
}

// Another clerk's unsaved edit of a kilometre of another direction holds
// no package up: the package resets and recomputes the starts of its own
// directions' kilometres only, the box tells no failure, and the edited
// kilometre is the clerk's to save.
TEST_F(EKASUIDriver, AnUnsavedKilometreEditOfAnotherDirectionHoldsNoPackageUp) {
    Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
    // AddWay returns the id as text, ready to be put into the next statement.
    const std::wstring otherWay = AddWay(L"2002", L"1");
    Exec(L"insert into TPL_NST_KM_PERIOD(adm_way_id, start_date, end_date) values(" + otherWay +
         L", '2020-01-01', '9999-12-31')");
    Exec(L"insert into TPL_NST_KM(tpl_nst_km_period_id, km, start_m, end_m, len) values((select max(id) from "
         L"TPL_NST_KM_PERIOD), 3, 0, 1000, 1000)");
    // A start cached earlier (the trigger clears it at an insert).
    Exec(L"update TPL_NST_KM set abs_start = 3000 where km = 3");
    WriteUp("17");
    WriteWay();
    WriteFile("KM", {KmRow("1", "1", "5"), KmRow("2", "2", "6")});
    const auto other = OtherConnection();
    VIBTransaction clerk = other->StartTransaction();
    // An uncommitted change from another connection holds this one row. An import that reset the
    // starts of all kilometres would have to wait for it.
    other->ExecuteImmediate(clerk, L"update TPL_NST_KM set len = 1001 where km = 3");
    auto context = Choose({0});
    // Short, so that an import that does meet the row gives up in the test's time and tells it in
    // the box.
    context->m_heldPatience = std::chrono::seconds(2);
    Run(*context);
    // The clerk's transaction is still open after the run, and the commit that follows has to
    // succeed. Had the import changed the row, the two would have been in conflict.
    EXPECT_TRUE(clerk.IsActive());
    other->Commit(clerk);
    other->Disconnect();
    EXPECT_EQ(Timeless(prompt_.Seen()),
              std::vector<std::string>{"info Результаты импорта: Импортировано:\n\n • нестандартных километров: 2 из "
                                       "2\n\n\nИмпорт выполнен за ЧЧ:ММ:СС"});
    // The package's kilometres have their starts; the other direction's
    // kilometre keeps its own.
    EXPECT_EQ(Rows(L"select d.code, k.km, k.len, iif(d.code = '2002', cast(k.abs_start as integer), iif(k.abs_start "
                   L"is null, 'none', 'some')) from TPL_NST_KM k join TPL_NST_KM_PERIOD p on p.id = "
                   L"k.tpl_nst_km_period_id join ADM_WAY w on w.id = p.adm_way_id join ADM_DIRECTION d on d.id = "
                   L"w.adm_direction_id order by 1, 2"),
              (Table{{L"1001", L"5", L"1000", L"some"},
                     {L"1001", L"6", L"1000", L"some"},
                     {L"2002", L"3", L"1001", L"3000"}}));
}

// The clerk stops the wait for another import that holds the package's
// direction («Отменить» of the waiting window): the wait ends at once,
// nothing of the package is loaded, and the box says why.
TEST_F(EKASUIDriver, AWaitTheClerkCancelsLoadsNothingAndSaysSo) {
    Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
    WriteUp("17");
    WriteWay();
    WriteFile("KM", {KmRow("1", "1", "5")});
    const auto other = OtherConnection();
    // Plays the other import. The text given here is the name under which the waiting import will
    // find the holder.
    VPackageDirectionLock holder(other, {L"импорт пакета ЕКАСУИ bpd_17_другой.zip"});
    // Take returns a refusal or nothing. Nothing means the direction is held now, without which
    // the rest of the test would have no one to wait for.
    ASSERT_FALSE(holder.Take({L"1001"}).has_value());
    std::vector<std::string> windows;
    {
        implibtest::ProgressWindows progress;
        // Pressed in advance, so the waiting window finds the button pressed as soon as it looks.
        // No timing between threads is needed.
        progress.PressCancel();
        Run(*Choose({0}));
        // Copied out before the recorder goes at the end of the block.
        windows = progress.Calls();
    }
    holder.Release();
    other->Disconnect();
    // The waiting window is recognised by its call "window 1"; the import's main window opens with
    // "window 2".
    EXPECT_NE(std::find(windows.begin(), windows.end(), "window 1 Импорт данных из ЕКАСУИ"), windows.end())
        << testing::PrintToString(windows);
    const auto boxes = Timeless(prompt_.Seen());
    ASSERT_EQ(boxes.size(), 1u) << testing::PrintToString(boxes);
    // The message contains the name of the database user, which depends on where the test runs.
    // The text before and after it is therefore compared in two parts.
    EXPECT_EQ(boxes[0].rfind("info Результаты импорта: Импортировано:\n\n • Пакет не загружен, ничего из него не записано: "
                             "направление 1001 держит импорт пакета ЕКАСУИ bpd_17_другой.zip пользователя ",
                             0),
              0u)
        << boxes[0];
    EXPECT_NE(boxes[0].find("; ожидание его конца отменено. Пути направления 1001 есть в файле WAY.xml пакета.\n\n\n"
                            "Импорт выполнен за ЧЧ:ММ:СС"),
              std::string::npos)
        << boxes[0];
    EXPECT_EQ(Value(L"select count(*) from TPL_NST_KM"), L"0");
    // Not even the ways exist. The wait comes before the package writes its structure.
    EXPECT_EQ(Value(L"select count(*) from ADM_WAY"), L"0");
}

// Two clerks import packages of a road not in the database yet, at the same
// moment, a few times over. The same package: the second waits for the
// first, which holds its directions, and uses the road it made, asking
// nothing. Packages of two directions of the road: neither waits for the
// other; each clerk may be asked, and each finds the road the other made or
// makes it. The road is made once, with no clash, and both end with their box.
TEST_F(EKASUIDriver, APackageWhoseRoadIsNotThereYetTwiceAtOnceMakesTheRoadOnce) {
    WriteUp("17");
    WriteWay();
    WriteFile("KM", {KmRow("1", "1", "5")});
    // A second package with the same road and a direction of its own. The two share nothing but
    // the road, and that is what they can clash over.
    implibtest::PackageFolder otherDirection;
    otherDirection.Write("UP.xml", implibtest::PackageFileXml("UP", {{{"UP_NOM", "2002"},
                                                                      {"NAME", "Клин - Тверь"},
                                                                      {"TYPE", "Направление"},
                                                                      {"SITEID", "17"}}}));
    otherDirection.Write("WAY.xml", implibtest::PackageFileXml("WAY", {{{"UP_NOM", "2002"}, {"NOM", "1"}}}));
    otherDirection.Write("KM.xml", implibtest::PackageFileXml("KM", {implibtest::Merged(KmRow("1", "1", "5"),
                                                                                        {{"UP_NOM", "2002"}})}));
    const struct {
        const char* name;
        const implibtest::PackageFolder* folder;
        // With the same package the second import waits for the direction and then finds the road,
        // so one question is asked. With different directions both may look before either has made
        // the road.
        bool bothMayBeAsked;
    } cases[] = {
        {"the same package", &package_, false},
        {"a package of another direction", &otherDirection, true},
    };
    const std::string box = "info Результаты импорта: Импортировано:\n\n • нестандартных километров: 1 из 1\n\n\n"
                            "Импорт выполнен за ЧЧ:ММ:СС";
    // Tells the question apart from the results box by its start, whatever the default and the
    // text after it.
    const auto isAsk = [](const std::string& told) { return told.rfind("ask Создать дорогу?", 0) == 0; };
    const auto other = OtherConnection();
    for (const auto& c : cases) {
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round));
            // The kilometres' periods go first, then the road, so each round again begins without
            // a road.
            Exec(L"delete from TPL_NST_KM_PERIOD");
            Exec(L"delete from ADM_ROAD");
            auto otherUi = std::make_shared<VIBTransaction>(other->StartTransaction());
            VEKASUIImportContext otherContext(other, otherUi, c.folder->WFolder(), L"bpd_17_2023.zip");
            std::fill(otherContext.m_dataKinds.begin(), otherContext.m_dataKinds.end(), false);
            otherContext.m_dataKinds[0] = true;
            // Each clerk would have the road made.
            ScriptedPrompt otherPrompt;
            // Whether this answer is needed depends on the race. An unused one does no harm.
            otherPrompt.Answer(true);
            ScriptedPrompt prompt;
            prompt.Answer(true);
            auto context = Choose({0});

            std::thread second([&] { ImportEKASUIPackage(otherContext, otherPrompt); });
            ImportEKASUIPackage(*context, prompt);
            second.join();
            if (otherUi->IsActive()) other->Commit(*otherUi);

            // The boxes of both imports go into one list, since it is not decided which of the two
            // was asked.
            std::vector<std::string> boxes = Timeless(prompt.Seen());
            for (const std::string& told : Timeless(otherPrompt.Seen())) boxes.push_back(told);
            // Both imports end with the full count, the one that waited as well as the one that
            // went first.
            EXPECT_EQ(std::count(boxes.begin(), boxes.end(), box), 2) << testing::PrintToString(boxes);
            const auto asked = std::count_if(boxes.begin(), boxes.end(), isAsk);
            EXPECT_GE(asked, 1) << testing::PrintToString(boxes);
            EXPECT_LE(asked, c.bothMayBeAsked ? 2 : 1) << testing::PrintToString(boxes);
            // Two results boxes and the questions, nothing else. An error box about a road that
            // already exists would raise the number.
            EXPECT_EQ(boxes.size(), 2u + size_t(asked)) << testing::PrintToString(boxes);
            EXPECT_EQ(Value(L"select count(*) from ADM_ROAD where code = '17'"), L"1");
        }
    }
    other->Disconnect();
}

// The curve break points of one direction imported by two clerks at the
// same moment, a few times over, from the same package or from packages of
// two roads that both carry the direction: each way's points are one
// package's, never a second time beside the first's.
TEST_F(EKASUIDriver, TheSameCurvePointsTwiceAtOnceAreStoredOnceWhateverRoadEachPackageNames) {
    Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
    Exec(L"insert into ADM_ROAD(code, name) values('58', 'Юго-Восточная')");
    // The road is the parameter. Direction, ways and points are the same in both packages, so what
    // differs is the road they claim for the direction.
    const auto writePackage = [](implibtest::PackageFolder& folder, const std::string& road) {
        folder.Write("UP.xml", implibtest::PackageFileXml("UP", {{{"UP_NOM", "1001"},
                                                                  {"NAME", "Москва - Тверь"},
                                                                  {"TYPE", "Направление"},
                                                                  {"SITEID", road}}}));
        folder.Write("WAY.xml", implibtest::PackageFileXml("WAY", {{{"UP_NOM", "1001"}, {"NOM", "1"}},
                                                                   {{"UP_NOM", "1001"}, {"NOM", "2"}}}));
        std::vector<PackageRow> points;
        // Thirteen points on kilometre 12, at metres 10 to 130. The metres are all different,
        // which makes a doubled point easy to find.
        for (int i = 1; i <= 13; ++i)
            points.push_back({{"SITEID", road},
                              {"PLANID", std::to_string(i)},
                              {"UP_NOM", "1001"},
                              {"PUT_NOM", "1"},
                              {"KM", "12"},
                              {"M", std::to_string(i * 10)},
                              {"IZN", "5"},
                              {"RIHT", "600"},
                              {"SHAB", "1520"},
                              {"TYPE", "0"},
                              {"UROV", "85,5"},
                              {"ROWSTAMP", std::to_string(i)}});
        folder.Write("PLAN.xml", implibtest::PackageFileXml("PLAN", points));
    };
    writePackage(package_, "17");
    implibtest::PackageFolder road58;
    writePackage(road58, "58");
    // The package's name has to fit its road, as the code in the name and SITEID are both read.
    const struct {
        const char* name;
        const implibtest::PackageFolder* folder;
        const wchar_t* packageName;
    } cases[] = {
        {"the same package", &package_, L"bpd_17_2023.zip"},
        {"a package of road 58", &road58, L"bpd_58_2023.zip"},
    };
    const auto other = OtherConnection();
    for (const auto& c : cases) {
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round));
            auto otherUi = std::make_shared<VIBTransaction>(other->StartTransaction());
            VEKASUIImportContext otherContext(other, otherUi, c.folder->WFolder(), c.packageName);
            std::fill(otherContext.m_dataKinds.begin(), otherContext.m_dataKinds.end(), false);
            otherContext.m_dataKinds[21] = true;
            // A database of two roads: each clerk is asked whether to go on.
            ScriptedPrompt otherPrompt;
            // Asked in each run because of the two roads. The fixture's prompt lives through all
            // rounds, so it gets one more answer in every round.
            otherPrompt.Answer(true);
            prompt_.Answer(true);
            auto context = Choose({21});

            std::thread second([&] { ImportEKASUIPackage(otherContext, otherPrompt); });
            Run(*context);
            second.join();
            if (otherUi->IsActive()) other->Commit(*otherUi);

            // Thirteen rows and thirteen different metres together mean that each point is there
            // once. A doubled load would give 26 rows with the same 13 metres.
            EXPECT_EQ(Value(L"select count(*) from APR_CRV_POINTS"), L"13");
            EXPECT_EQ(Value(L"select count(distinct m) from APR_CRV_POINTS"), L"13");
            const auto boxes = Timeless(otherPrompt.Seen());
            ASSERT_EQ(boxes.size(), 2u) << testing::PrintToString(boxes);
            // The question comes first and the results second, and the count before it makes both
            // places exist.
            EXPECT_EQ(boxes[0], kTwoRoadsQuestion);
            EXPECT_NE(boxes[1].find(" • точек излома кривых: 13 из 13\n"), std::string::npos) << boxes[1];
        }
    }
    other->Disconnect();
}

// A clerk's passport CSV of ways that have no periods yet, by the tool or in
// the window's transaction, and another clerk's package of the same ways,
// named for road 17, loaded at the same moment, a few times over, either
// first, whatever road the ways' distance sections are on: the later one
// loads after the earlier, and every way ends with one current period of
// its kilometres, in which the later import's rows are.
TEST_F(EKASUIDriver, APassportCsvAndAPackageOfNewWaysAtOnceLeaveOnePeriodAWayWhateverRoadEachNames) {
    // Varies the road on which the ways' sections lie and how long the file's import keeps its
    // directions: until the window saves, or to its own end. The package names road 17 in every
    // case.
    const struct {
        const char* name;
        const wchar_t* sectionsRoad;
        VDirectionsHeld held;
    } cases[] = {
        {"the window's file, sections on the package's road", L"17", VDirectionsHeld::UntilSaved},
        {"the window's file, sections on road 58", L"58", VDirectionsHeld::UntilSaved},
        {"the tool's file, sections on road 58", L"58", VDirectionsHeld::ToTheEnd},
    };
    Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
    Exec(L"insert into ADM_ROAD(code, name) values('58', 'Юго-Восточная')");
    WriteUp("17");
    WriteWay();
    // Three kilometres, of which number 5 of way 1 and number 5 of way 2 are in the CSV too, with
    // other lengths.
    WriteFile("KM", {KmRow("1", "1", "5"), KmRow("2", "1", "6"), KmRow("3", "2", "5")});
    // The way is taken from the second column: the heading speaks of way 1, and the second row
    // still goes to way 2. Lengths of 1100 and 1200 set the file's rows apart from the package's
    // 1000.
    const std::string csv = package_.Write(
        "km.csv", "Нестандартные километры\r\n№ п/п;Путь;Километр;Длина, м;Примечание\r\nПЧ-7\r\n"
                  "Направление: Москва - Тверь (1001);Путь 1\r\n1;1;5;1100;\r\n2;2;5;1200;\r\n");
    // The two results that are allowed. Any mixture, such as kilometre 6 beside a length of 1100,
    // would mean that one import loaded into the middle of the other.
    const Table packageRows = {{L"1", L"5", L"1000"}, {L"1", L"6", L"1000"}, {L"2", L"5", L"1000"}};
    const Table csvRows = {{L"1", L"5", L"1100"}, {L"2", L"5", L"1200"}};
    const auto other = OtherConnection();
    for (const auto& c : cases) {
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round));
            // Emptied from the dependent tables to the ones they refer to: periods, units, ways
            // and then directions.
            Exec(L"delete from TPL_NST_KM_PERIOD");
            Exec(L"delete from TPL_DIST_SECTION_PERIOD");
            Exec(L"delete from ADM_DISTANTION");
            Exec(L"delete from ADM_WAY");
            Exec(L"delete from ADM_DIRECTION");
            // The ways exist and have no kilometre period. Both imports find that out and would
            // each create one if they did not take turns.
            for (const wchar_t* way : {L"1", L"2"}) AddWay(L"1001", way);
            Exec(L"insert into adm_distantion (adm_road_id, code, name) values ((select id from adm_road where code = "
                 L"'" +
                 std::wstring(c.sectionsRoad) + L"'), '7', 'ПЧ-7')");
            // The file's unit, ПЧ-7, covers kilometres 1 to 20 of both ways, so the file may
            // replace what lies there, including the package's kilometre 6.
            for (const wchar_t* way : {L"1", L"2"}) {
                Exec(L"insert into tpl_dist_section_period (adm_way_id, start_date, end_date) values ((select w.id "
                     L"from ADM_WAY w join ADM_DIRECTION d on d.id = w.adm_direction_id where d.code = '1001' and "
                     L"w.code = '" +
                     std::wstring(way) + L"'), '2020-01-01', '9999-12-31')");
                Exec(L"insert into tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, "
                     L"end_km, end_m) values ((select max(id) from tpl_dist_section_period), (select id from "
                     L"adm_distantion where code = '7'), 1, 0, 20, 0)");
            }
            // Another connection sees committed rows only. Without this the package would find
            // neither the ways nor their sections.
            db_->Commit(*ui_);
            *ui_ = db_->StartTransaction();

            auto otherUi = std::make_shared<VIBTransaction>(other->StartTransaction());
            VEKASUIImportContext otherContext(other, otherUi, package_.WFolder(), L"bpd_17_2023.zip");
            std::fill(otherContext.m_dataKinds.begin(), otherContext.m_dataKinds.end(), false);
            otherContext.m_dataKinds[0] = true;
            // A database of two roads: the clerk is asked whether to go on.
            ScriptedPrompt otherPrompt;
            otherPrompt.Answer(true);
            // The package runs on the thread, the passport file on the test's own, because it uses
            // the window's transaction.
            std::thread package([&] { ImportEKASUIPackage(otherContext, otherPrompt); });
            // The tool commits at its end; the clerk saves at once: a package
            // that waits for the window goes on then.
            ImportPassportCSV(db_, ui_, {UTF8ToWString(csv)}, c.held);
            db_->Commit(*ui_);
            *ui_ = db_->StartTransaction();
            package.join();
            if (otherUi->IsActive()) other->Commit(*otherUi);

            // The package loads its three rows in either order. If it came first, the file's
            // import replaces them afterwards; the box had been right when it was shown.
            EXPECT_EQ(Timeless(otherPrompt.Seen()),
                      (std::vector<std::string>{kTwoRoadsQuestion, "info Результаты импорта: Импортировано:\n\n • "
                                                                   "нестандартных километров: 3 из 3\n\n\nИмпорт "
                                                                   "выполнен за ЧЧ:ММ:СС"}));
            // Counts the periods that contain today. Two for a way would mean that both imports
            // created one.
            EXPECT_EQ(Rows(L"select w.code, count(*) from TPL_NST_KM_PERIOD p join ADM_WAY w on w.id = p.adm_way_id "
                           L"where p.start_date <= current_date and current_date <= p.end_date group by w.code "
                           L"order by 1"),
                      (Table{{L"1", L"1"}, {L"2", L"1"}}))
                << "one current period a way";
            const Table rows = Rows(L"select w.code, k.km, k.len from TPL_NST_KM k join TPL_NST_KM_PERIOD p on p.id = "
                                    L"k.tpl_nst_km_period_id join ADM_WAY w on w.id = p.adm_way_id order by 1, 2");
            // The order is left open by the race, so either complete set will do.
            EXPECT_TRUE(rows == packageRows || rows == csvRows) << testing::PrintToString(rows);
        }
    }
    other->Disconnect();
}

// The window's KVL-P table conversion of ways not in the database yet and
// another clerk's package of the same direction, at the same moment, a few
// times over: the later waits for the earlier (the window's until the clerk
// saves, at once here); neither tells the server's English, the direction is
// made once, and every way ends with one current period of its kilometres.
TEST_F(EKASUIDriver, TheWindowsTableConversionAndAPackageOfNewWaysAtOnceKeepApart) {
    Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
    WriteUp("17");
    WriteWay();
    WriteFile("KM", {KmRow("1", "1", "5"), KmRow("2", "1", "6"), KmRow("3", "2", "5")});
    // The tables of the other program's format, one main way and one kilometre. The way is way 1
    // of direction 1001, the same that the package is about to create.
    implibtest::PackageFolder tables;
    tables.Write("kv_putgl.xml", implibtest::RowsetXml({{{"PUTGL_ID", "100"},
                                                         {"NHAPR", "1001"},
                                                         {"NPUT", "1"},
                                                         {"NAME", "Москва - Тверь"},
                                                         {"H_PUT_TYPE", "Главный"}}}));
    // Kilometre 125 does not occur in the package, so the rows of the two imports can be told
    // apart by their number.
    tables.Write("kv_kmnest.xml", implibtest::RowsetXml({{{"PUTGL_ID", "100"}, {"KM", "125"}, {"L", "1080"}}}));
    // Looks for words of the server's messages, in the case the server writes them. "lock" covers
    // "deadlock" too; the list is checked with every line of the error level.
    const auto english = [](const std::wstring& text) {
        for (const wchar_t* word : {L"violation", L"unique", L"deadlock", L"conflict", L"lock", L"Attempt"})
            if (text.find(word) != std::wstring::npos) return true;
        return false;
    };
    const auto other = OtherConnection();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Neither direction nor ways are there at the start of a round, so both imports have to
        // create them.
        Exec(L"delete from TPL_NST_KM_PERIOD");
        Exec(L"delete from ADM_WAY");
        Exec(L"delete from ADM_DIRECTION");
        db_->Commit(*ui_);
        *ui_ = db_->StartTransaction();

        auto otherUi = std::make_shared<VIBTransaction>(other->StartTransaction());
        VEKASUIImportContext otherContext(other, otherUi, package_.WFolder(), L"bpd_17_2023.zip");
        std::fill(otherContext.m_dataKinds.begin(), otherContext.m_dataKinds.end(), false);
        otherContext.m_dataKinds[0] = true;
        ScriptedPrompt otherPrompt;
        VKVLPConvertContext conversion(db_, ui_, tables.WFolder());
        // The conversion works on the list of main ways it has read, so the reading comes before
        // the choice of ways and kinds.
        ASSERT_TRUE(conversion.ReadMainWays());
        conversion.m_chosenWay = kKVLPAllWays;
        // One kind alone, the one the package loads as well.
        conversion.m_kinds.fill(false);
        conversion.m_kinds[0] = true;
        dbtest::LogCapture log;
        std::thread package([&] { ImportEKASUIPackage(otherContext, otherPrompt); });
        // On the test's own thread, since it works in the window's transaction. The package on the
        // other thread may have to wait until that transaction is committed.
        KVLP_ConvertTables(conversion);
        // The clerk saves at once: a package that waits for the window goes on then.
        if (ui_->IsActive()) db_->Commit(*ui_);
        *ui_ = db_->StartTransaction();
        package.join();
        if (otherUi->IsActive()) other->Commit(*otherUi);

        // A clash that was solved by a retry would still leave the server's text here if it had
        // been logged as an error.
        for (const std::wstring& line : log.Lines(1)) EXPECT_FALSE(english(line)) << WStringToUTF8(line);
        EXPECT_EQ(Timeless(otherPrompt.Seen()),
                  std::vector<std::string>{"info Результаты импорта: Импортировано:\n\n • нестандартных километров: "
                                           "3 из 3\n\n\nИмпорт выполнен за ЧЧ:ММ:СС"});
        // Both had to make direction 1001. The one that came later has found it.
        EXPECT_EQ(Value(L"select count(*) from ADM_DIRECTION where code = '1001'"), L"1");
        EXPECT_EQ(Rows(L"select w.code, count(*) from TPL_NST_KM_PERIOD p join ADM_WAY w on w.id = p.adm_way_id "
                       L"where p.start_date <= current_date and current_date <= p.end_date group by w.code order by 1"),
                  (Table{{L"1", L"1"}, {L"2", L"1"}}))
            << "one current period a way";
        // Way 2 comes from the package alone; the race is about way 1. It holds either the
        // package's kilometres 5 and 6 or the table's 125, depending on which import came last.
        const Table wayOne = Rows(L"select k.km from TPL_NST_KM k join TPL_NST_KM_PERIOD p on p.id = "
                                  L"k.tpl_nst_km_period_id join ADM_WAY w on w.id = p.adm_way_id where w.code = '1' "
                                  L"order by 1");
        EXPECT_TRUE(wayOne == (Table{{L"5"}, {L"6"}}) || wayOne == (Table{{L"125"}})) << testing::PrintToString(wayOne);
    }
    other->Disconnect();
}

// A way an earlier build left with two current periods of its kilometres:
// none is chosen, and the results box names the way and the table and says
// what the clerk can do; the other way loads.
TEST_F(EKASUIDriver, AWayWithTwoCurrentPeriodsIsNamedInTheBox) {
    Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
    WriteUp("17");
    WriteWay();
    // Made before the import, so that the way can be given periods. The package then finds it and
    // does not create it.
    const std::wstring way = AddWay(L"1001", L"1");
    // Both periods end in 9999 and differ in their start, so today lies in both and neither is the
    // obvious one.
    for (const wchar_t* start : {L"1970-01-01", L"2020-01-01"})
        Exec(L"insert into TPL_NST_KM_PERIOD(adm_way_id, start_date, end_date) values(" + way + L", '" + start +
             L"', '9999-12-31')");
    // Two kilometres for the way in doubt and one for the other, so "1 из 3" tells which were left
    // out.
    WriteFile("KM", {KmRow("1", "1", "5"), KmRow("2", "1", "6"), KmRow("3", "2", "3")});
    Run(*Choose({0}));
    EXPECT_EQ(Timeless(prompt_.Seen()),
              std::vector<std::string>{
                  "info Результаты импорта: Импортировано:\n\n • Нестандартные километры: путь 1001-1: в таблице "
                  "TPL_NST_KM_PERIOD у него несколько текущих периодов, и данные этого пути в неё не загружены; "
                  "оставьте текущим один период (у лишних поставьте дату конца раньше сегодняшней или удалите их) и "
                  "повторите импорт\n • нестандартных километров: 1 из 3\n\n\nИмпорт выполнен за ЧЧ:ММ:СС"});
    // The one row of way 2. Nothing of way 1 was put into either of its two periods.
    EXPECT_EQ(Rows(L"select w.code, k.km from TPL_NST_KM k join TPL_NST_KM_PERIOD p on p.id = "
                   L"k.tpl_nst_km_period_id join ADM_WAY w on w.id = p.adm_way_id"),
              (Table{{L"2", L"3"}}));
    // The two that were there and the one created for way 2.
    EXPECT_EQ(Value(L"select count(*) from TPL_NST_KM_PERIOD"), L"3") << "no third period of way 1";
}

// The same package imported by two clerks at the same moment, a few times
// over: the second full load of a way's kilometres waits for the first, then
// clears and loads its own, so the rows afterwards are one package's rows and
// each box counts all it loaded, with no file loaded in part.
TEST_F(EKASUIDriver, TheSamePackageTwiceAtOnceEndsWithOnePackagesRows) {
    Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
    WriteUp("17");
    WriteWay();
    // The rows of the two ways alternate, so an import that cleared a way each time it came back
    // to it would lose rows.
    WriteFile("KM", {KmRow("1", "1", "5"), KmRow("2", "2", "3"), KmRow("3", "1", "6"), KmRow("4", "2", "4"),
                     KmRow("5", "1", "7")});
    const std::string box = "info Результаты импорта: Импортировано:\n\n • нестандартных километров: 5 из 5\n\n\n"
                            "Импорт выполнен за ЧЧ:ММ:СС";
    const auto other = OtherConnection();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto otherUi = std::make_shared<VIBTransaction>(other->StartTransaction());
        VEKASUIImportContext otherContext(other, otherUi, package_.WFolder(), L"bpd_17_2023.zip");
        std::fill(otherContext.m_dataKinds.begin(), otherContext.m_dataKinds.end(), false);
        otherContext.m_dataKinds[0] = true;
        ScriptedPrompt otherPrompt;
        auto context = Choose({0});
        // The fixture's prompt collects the boxes of all rounds, so the size before the run tells
        // which box is new.
        const size_t seen = prompt_.Seen().size();

        std::thread second([&] { ImportEKASUIPackage(otherContext, otherPrompt); });
        Run(*context);
        second.join();
        if (otherUi->IsActive()) other->Commit(*otherUi);

        EXPECT_EQ(Timeless(otherPrompt.Seen()), std::vector<std::string>{box});
        const auto boxes = Timeless(prompt_.Seen());
        ASSERT_EQ(boxes.size(), seen + 1) << testing::PrintToString(boxes);
        EXPECT_EQ(boxes.back(), box);
        // Five rows, the number of one package. Ten would be both packages, fewer would mean that
        // one cleared what the other was loading.
        EXPECT_EQ(Rows(L"select w.code, k.km from TPL_NST_KM k join TPL_NST_KM_PERIOD p on p.id = "
                       L"k.tpl_nst_km_period_id join ADM_WAY w on w.id = p.adm_way_id order by 1, 2"),
                  (Table{{L"1", L"5"}, {L"1", L"6"}, {L"1", L"7"}, {L"2", L"3"}, {L"2", L"4"}}));
        // One period for each of the two ways, used again in every round.
        EXPECT_EQ(Value(L"select count(*) from TPL_NST_KM_PERIOD"), L"2");
        EXPECT_EQ(Value(L"select count(*) from TPL_NST_KM where abs_start is null"), L"0");
    }

    // Another import that holds the road past the patience: nothing of the
    // package is loaded or cleared, and the box names that import.
    const Table before = Rows(L"select id, km from TPL_NST_KM order by 1");
    VPackageDirectionLock holder(other, {L"импорт пакета ЕКАСУИ bpd_17_другой.zip"});
    ASSERT_FALSE(holder.Take({L"1001"}).has_value());
    auto context = Choose({0});
    // The holder does not let go during the run, so the patience is what ends the wait. It also
    // appears in the message, as "дольше 2 с".
    context->m_heldPatience = std::chrono::seconds(2);
    const size_t seen = prompt_.Seen().size();
    Run(*context);
    holder.Release();
    other->Disconnect();
    const auto boxes = Timeless(prompt_.Seen());
    ASSERT_EQ(boxes.size(), seen + 1) << testing::PrintToString(boxes);
    const std::string& told = boxes.back();
    // The end of this text is where the user's name begins, which the test cannot know. What
    // follows the name is checked separately.
    EXPECT_EQ(
        told.rfind(
            "info Результаты импорта: Импортировано:\n\n • Пакет не загружен, ничего из него не записано: направление "
            "1001 дольше 2 с загружает импорт пакета ЕКАСУИ bpd_17_другой.zip пользователя ",
            0),
        0u)
        << told;
    EXPECT_NE(told.find("; повторите импорт, когда тот закончится. Пути направления 1001 есть в файле WAY.xml "
                        "пакета.\n\n\nИмпорт выполнен за ЧЧ:ММ:СС"),
              std::string::npos)
        << told;
    // A package that was kept out has no count to show, not even "0 из 5".
    EXPECT_EQ(told.find("нестандартных километров"), std::string::npos) << told;
    EXPECT_EQ(Rows(L"select id, km from TPL_NST_KM order by 1"), before);
}

// An update whose UP.xml does not read and whose name gives no road holds
// the directions its WAY.xml names: another import that holds one is waited
// for and, past the patience, nothing of the package is loaded.
TEST_F(EKASUIDriver, AnUpdateWithoutItsRoadsNameHoldsTheDirectionsOfItsWays) {
    Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
    // Broken off in the middle of a tag. An update goes on without the file, but it then has
    // neither the road nor the names of directions from it.
    package_.Write("UP.xml", "<UP_result><up");
    WriteFile("WAY", {{{"SITEID", "17"}, {"UP_NOM", "1001"}, {"NOM", "1"}}});
    WriteFile("KM",
              {implibtest::Merged(KmRow("1", "1", "5"), {{"ISDELETE", "0"}, {"HRONODATE", "2024-03-01 10:00"}})});
    const auto other = OtherConnection();
    VPackageDirectionLock holder(other, {L"импорт пакета ЕКАСУИ bpd_17_другой.zip"});
    ASSERT_FALSE(holder.Take({L"1001"}).has_value());
    // No road code in the name, so together with the broken UP.xml the package gives no road in
    // advance. WAY.xml is what is left to tell which directions it touches.
    auto context = Choose({0}, L"package");
    context->m_updateMode = true;
    context->m_heldPatience = std::chrono::seconds(2);
    Run(*context);
    holder.Release();
    other->Disconnect();
    const auto boxes = Timeless(prompt_.Seen());
    ASSERT_EQ(boxes.size(), 1u) << testing::PrintToString(boxes);
    // The same sentence as for a full package, which shows that the direction was found without
    // UP.xml.
    EXPECT_EQ(boxes[0].rfind("info Результаты импорта: Импортировано:\n\n • Пакет не загружен, ничего из него не "
                             "записано: направление 1001 дольше 2 с загружает импорт пакета ЕКАСУИ bpd_17_другой.zip",
                             0),
              0u)
        << boxes[0];
    EXPECT_EQ(Value(L"select count(*) from TPL_NST_KM"), L"0");
}

// The results box waits for the clerk's OK with the road let go and all the
// import wrote saved: another clerk's import of the road goes on meanwhile
// and sees every row, not told that this one still loads it.
TEST_F(EKASUIDriver, AnotherImportOfTheRoadGoesOnWhileTheResultsBoxIsOpen) {
    Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
    WriteUp("17");
    WriteWay();
    WriteFile("KM", {KmRow("1", "1", "5"), KmRow("2", "2", "3")});
    const auto other = OtherConnection();
    // A value that neither outcome can produce. If the box were never shown, the check below would
    // fail with this text instead of passing on an empty one.
    std::string refused = "(not shown)";
    std::wstring rows;
    prompt_.WhileShown([&] {
        // Waits one second at most. The import that shows the box cannot go on until this returns,
        // so a longer wait for it would achieve nothing.
        VPackageDirectionLock next(other, {L"импорт пакета ЕКАСУИ bpd_17_другой.zip"}, std::chrono::seconds(1));
        const std::optional<VDirectionRefusal> refusal = next.Take({L"1001"});
        // Empty for a direction that was given at once, otherwise the sentence a clerk would read.
        refused = refusal ? WStringToUTF8(refusal->Sentence()) : "";
        // Read on the other connection and in a new transaction, which sees what has been
        // committed by now and nothing else.
        RunInOwnTransaction(*other, [&](VIBTransaction& transaction) {
            rows = QueryBoundValue(other, transaction, L"select count(*) from TPL_NST_KM");
        });
    });
    Run(*Choose({0}));
    other->Disconnect();
    EXPECT_EQ(refused, "") << "the road is let go before the box";
    EXPECT_EQ(rows, L"2") << "every row saved before the box";
    EXPECT_EQ(Timeless(prompt_.Seen()),
              std::vector<std::string>{"info Результаты импорта: Импортировано:\n\n • нестандартных километров: 2 из "
                                       "2\n\n\nИмпорт выполнен за ЧЧ:ММ:СС"});
}

// Another import has inserted the package's direction and way and not yet
// committed them: this import waits for it and loads its kilometres on the
// rows stored then, or creates them itself when the other import rolls back.
// Its patience decides how long it waits, not a count of tries: the other
// commits only once this one has been refused three times.
// Held past the patience, the direction, a way or a period is told in the
// results box with its reason, the rest of the package loads; no kilometre
// is lost without a word.
TEST_F(EKASUIDriver, RowsAnotherImportInsertedAndHasNotCommittedAreWaitedFor) {
    Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
    WriteUp("17");
    WriteWay();
    WriteFile("KM", {KmRow("1", "1", "5"), KmRow("2", "1", "6"), KmRow("3", "2", "3")});
    const auto other = OtherConnection();
    enum class End { Commit, Rollback, Never };
    for (const End end : {End::Commit, End::Rollback, End::Never}) {
        SCOPED_TRACE(int(end));
        // From the kilometres up to the direction, so no row is deleted while another refers to
        // it.
        Exec(L"delete from TPL_NST_KM");
        Exec(L"delete from TPL_NST_KM_PERIOD");
        Exec(L"delete from ADM_WAY");
        Exec(L"delete from ADM_DIRECTION");
        VIBTransaction held = other->StartTransaction();
        // Inserted and not committed. The import cannot see the row, but its own insert of the
        // same direction runs into it.
        other->ExecuteImmediate(held, L"insert into ADM_DIRECTION(code, name, enu_dir_type_id) values('1001', "
                                      L"'Москва - Тверь', 0)");
        // The way refers to the direction inserted just before, which this transaction sees as its
        // own.
        other->ExecuteImmediate(held, L"insert into ADM_WAY(code, adm_direction_id) select '1', id from "
                                      L"ADM_DIRECTION where code = '1001'");
        // The other import ends once this one has met its rows.
        std::optional<testing_support::LetGoOnceMet> release;
        // In the third case nothing releases the rows, and the optional stays empty.
        if (end != End::Never)
            release.emplace(
                [&] {
                    if (end == End::Commit)
                        other->Commit(held);
                    else
                        other->Rollback(held);
                },
                end == End::Commit ? 3 : 1);
        auto context = Choose({0});
        // Three minutes where the rows will be let go, so a slow machine does not turn the wait
        // into a refusal, and two seconds where they will not. Both branches are converted to
        // milliseconds to give the expression one type.
        context->m_heldPatience = end == End::Never ? std::chrono::milliseconds(std::chrono::seconds(2))
                                                    : std::chrono::milliseconds(std::chrono::minutes(3));
        const size_t seen = prompt_.Seen().size();
        Run(*context);
        if (release) {
            // Proves that the import has really met the held rows. Without it the test would pass
            // as well if the import came too late or took another path.
            EXPECT_TRUE(release->Join()) << "the import never met the other's rows; the log:\n" << release->Seen();
        }
        // Still open in the case that never ends by itself, and the next part needs the rows gone.
        if (held.IsActive()) other->Rollback(held);

        const auto boxes = Timeless(prompt_.Seen());
        ASSERT_EQ(boxes.size(), seen + 1) << testing::PrintToString(boxes);
        const std::string& box = boxes.back();
        if (end != End::Never) {
            EXPECT_EQ(box, "info Результаты импорта: Импортировано:\n\n • нестандартных километров: 3 из 3\n\n\n"
                           "Импорт выполнен за ЧЧ:ММ:СС");
            EXPECT_EQ(Rows(L"select w.code, k.km from TPL_NST_KM k join TPL_NST_KM_PERIOD p on p.id = "
                           L"k.tpl_nst_km_period_id join ADM_WAY w on w.id = p.adm_way_id order by 1, 2"),
                      (Table{{L"1", L"5"}, {L"1", L"6"}, {L"2", L"3"}}));
            // After the commit the import has used the other's direction, after the rollback its
            // own. Either way there is one.
            EXPECT_EQ(Value(L"select count(*) from ADM_DIRECTION where code = '1001'"), L"1");
        } else {
            // The direction is not available, so the kilometre of way 2 is lost along with those
            // of way 1, and the count says 0 of 3.
            EXPECT_EQ(Value(L"select count(*) from TPL_NST_KM"), L"0");
            EXPECT_EQ(box, "info Результаты импорта: Импортировано:\n\n • направление 1001 не загружено, а с ним его "
                           "пути и всё, что на них: его дольше 2 с держит другой пользователь (другой импорт)\n"
                           " • нестандартных километров: 0 из 3\n\n\nИмпорт выполнен за ЧЧ:ММ:СС");
        }
    }

    // The direction is stored; the other import holds way 1, or way 1's
    // period, past the patience. Way 2 loads; way 1 is named with the reason.
    const struct {
        // The name for the trace, what is committed beforehand, what the other connection then
        // holds, and how the box begins its line. The first case holds the way, the second its
        // period.
        const char* held;
        const wchar_t* setup;
        const wchar_t* hold;
        const char* line;
    } holds[] = {
        {"way", L"",
         L"insert into ADM_WAY(code, adm_direction_id) select '1', id from ADM_DIRECTION where code = '1001'",
         "Нестандартные километры: путь 1001-1 не загружен, а с ним всё, что на нём"},
        {"period",
         L"insert into ADM_WAY(code, adm_direction_id) select '1', id from ADM_DIRECTION where code = '1001'",
         L"insert into TPL_NST_KM_PERIOD(adm_way_id, start_date, end_date) select w.id, '1970-01-01', '9999-12-31' "
         L"from ADM_WAY w join ADM_DIRECTION d on d.id = w.adm_direction_id where d.code = '1001' and w.code = '1'",
         "Нестандартные километры: период пути 1001-1 (TPL_NST_KM_PERIOD) не создан, а с ним не загружено ничего "
         "из того, что в нём"},
    };
    for (const auto& hold : holds) {
        SCOPED_TRACE(hold.held);
        Exec(L"delete from TPL_NST_KM");
        Exec(L"delete from TPL_NST_KM_PERIOD");
        Exec(L"delete from ADM_WAY");
        Exec(L"delete from ADM_DIRECTION");
        Exec(L"insert into ADM_DIRECTION(code, name, enu_dir_type_id) values('1001', 'Москва - Тверь', 0)");
        // Empty in the first case, where the way itself is what is held. An empty statement cannot
        // be executed.
        if (*hold.setup) Exec(hold.setup);
        VIBTransaction held = other->StartTransaction();
        other->ExecuteImmediate(held, hold.hold);
        auto context = Choose({0});
        context->m_heldPatience = std::chrono::seconds(2);
        const size_t seen = prompt_.Seen().size();
        Run(*context);
        other->Rollback(held);

        const auto boxes = Timeless(prompt_.Seen());
        ASSERT_EQ(boxes.size(), seen + 1) << testing::PrintToString(boxes);
        // Way 2 has one of the three kilometres, hence "1 из 3". The reason is the same in both
        // cases, what was not created differs.
        EXPECT_EQ(boxes.back(), std::string("info Результаты импорта: Импортировано:\n\n • ") + hold.line +
                                    ": его дольше 2 с держит другой пользователь (другой импорт)\n"
                                    " • нестандартных километров: 1 из 3\n\n\nИмпорт выполнен за ЧЧ:ММ:СС");
        EXPECT_EQ(Rows(L"select w.code, k.km from TPL_NST_KM k join TPL_NST_KM_PERIOD p on p.id = "
                       L"k.tpl_nst_km_period_id join ADM_WAY w on w.id = p.adm_way_id order by 1, 2"),
                  (Table{{L"2", L"3"}}));
    }
    other->Disconnect();
}

// White space around a code or a name is no part of it, a tab or a no-break
// space as a plain space: the package stores the direction, its name and the
// way as a sound package does, and its kilometres go to that way.
TEST_F(EKASUIDriver, WhiteSpaceAroundCodesAndNamesIsTakenOff) {
    Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
    // The white space before and after a value, with different characters on either side. The
    // first case has none and shows what the others have to equal.
    const struct {
        const char* around;
        std::string before;
        std::string after;
    } cases[] = {
        {"none", "", ""},
        {"spaces", " ", "  "},
        {"tab and no-break space", "\t", "\u00A0"},
        {"ideographic space and line end", "\u3000", "\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.around);
        // The direction and the way are deleted in each round, so they are created from the padded
        // values every time and not found from the round before.
        for (const wchar_t* table : {L"TPL_NST_KM", L"TPL_NST_KM_PERIOD", L"ADM_WAY", L"ADM_DIRECTION"})
            Exec(std::wstring(L"delete from ") + table);
        // Wraps a value in the current case's white space. It is used for codes, for the name and
        // for the kilometre number.
        const auto spaced = [&](const std::string& value) { return c.before + value + c.after; };
        WriteFile("UP", {{{"UP_NOM", spaced("1001")}, {"NAME", spaced("Москва - Тверь")}, {"TYPE", "Направление"},
                          {"SITEID", spaced("17")}}});
        WriteFile("WAY", {{{"UP_NOM", spaced("1001")}, {"NOM", spaced("1")}}});
        // LENGTH and the metres stay plain. The values that decide where the row goes are the
        // padded ones.
        WriteFile("KM", {{{"KMID", "1"}, {"SITEID", spaced("17")}, {"UP_NOM", spaced("1001")},
                          {"PUT_NOM", spaced("1")}, {"KM", spaced("5")}, {"LENGTH", "1000"}, {"BEGIN_M", "0"},
                          {"END_M", "1000"}, {"ROWSTAMP", "1"}}});
        auto context = Choose({0});
        const size_t seen = prompt_.Seen().size();
        Run(*context);
        const auto boxes = Timeless(prompt_.Seen());
        ASSERT_EQ(boxes.size(), seen + 1) << testing::PrintToString(boxes);
        EXPECT_EQ(boxes.back(), "info Результаты импорта: Импортировано:\n\n • нестандартных километров: 1 из 1\n\n\n"
                                "Импорт выполнен за ЧЧ:ММ:СС");
        // Compared exactly: nothing around the values, and the spaces inside the name are kept.
        EXPECT_EQ(Rows(L"select d.code, d.name, w.code, k.km from TPL_NST_KM k join TPL_NST_KM_PERIOD p on p.id = "
                       L"k.tpl_nst_km_period_id join ADM_WAY w on w.id = p.adm_way_id join ADM_DIRECTION d on d.id = "
                       L"w.adm_direction_id"),
                  (Table{{L"1001", L"Москва - Тверь", L"1", L"5"}}));
    }
}

// A sound package of the shapes EKASUI exports: a direction with its
// station, two ways with their EKASUI identifiers, kilometres, the
// administrative structure down to the ПДБ with a boundary each, a station
// bounded by its switches, and RFID marks. Imported in full it is told with
// no refusal and no warning, its box counts every row, and each row is where
// it belongs; the same package again finds its rows there.
TEST_F(EKASUIDriver, ASoundPackageImportsWithoutARefusal) {
    Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
    // The station's code 123456 returns in STANKM.xml and in the switches, which is how the three
    // files are joined.
    WriteFile("UP", {{{"UP_NOM", "1001"}, {"NAME", "Москва - Тверь"}, {"TYPE", "Направление"}, {"SITEID", "17"},
                      {"ROWSTAMP", "1"}},
                     {{"UP_NOM", "123456"}, {"NAME", "Лесная"}, {"TYPE", "Станция"}, {"SITEID", "17"},
                      {"ROWSTAMP", "2"}}});
    WriteFile("WAY", {CodedWay("11", "1001", "1", "A1"), CodedWay("12", "1001", "2", "A2")});
    // The stamps begin with a digit for each file, here 3, so no two rows of the package have the
    // same one.
    const auto km = [](const std::string& id, const std::string& way, const std::string& number,
                       const std::string& length) {
        return PackageRow{{"KMID", id},       {"SITEID", "17"},   {"UP_NOM", "1001"}, {"PUT_NOM", way},
                          {"KM", number},     {"LENGTH", length}, {"BEGIN_M", "0"},   {"END_M", length},
                          {"ROWSTAMP", "3" + id}};
    };
    WriteFile("KM", {km("1", "1", "10", "1000"), km("2", "1", "11", "1100"), km("3", "2", "10", "1000")});
    // A unit of the administrative structure. PODRID and ROWSTAMP are made from the id, so they
    // differ whenever the ids do.
    const auto unit = [](const std::string& type, const std::string& id, const std::string& number,
                         const std::string& parent) {
        PackageRow row = {{"SITEID", "17"}, {"TYPE", type},        {"ID", id},           {"NUM", number},
                          {"CLIMATE", "1"}, {"CHIEF_NAME", "Иванов"}, {"PODRID", "5" + id}, {"ROWSTAMP", "4" + id}};
        // The units at the top have no PARENT_ID at all, which is not the same as an empty one.
        if (!parent.empty()) row.emplace_back("PARENT_ID", parent);
        return row;
    };
    // The chain runs ПЧ 2, ПЧУ 11, ПД 21, ПДБ 31, each naming the one before as its parent. ИЧ 1
    // stands beside it.
    WriteFile("PODR", {unit("ИЧ", "1", "10", ""), unit("ПЧ", "2", "20", ""), unit("ПЧУ", "11", "1", "2"),
                       unit("ПД", "21", "1", "11"), unit("ПДБ", "31", "1", "21")});
    // The same stretch for every unit, from the start of kilometre 10 to metre 500 of kilometre
    // 11.
    const auto bound = [](const std::string& type, const std::string& id, const std::string& row) {
        return PackageRow{{"SITEID", "17"},  {"TYPE", type},   {"ID", id},        {"UP_NOM", "1001"},
                          {"PUT_NOM", "1"},  {"BEGIN_KM", "10"}, {"BEGIN_M", "0"}, {"END_KM", "11"},
                          {"END_M", "500"},  {"PODRGRID", row}, {"ROWSTAMP", "6" + row}};
    };
    WriteFile("PODRGR", {bound("ИЧ", "1", "1"), bound("ПЧ", "2", "2"), bound("ПЧУ", "11", "3"),
                         bound("ПД", "21", "4"), bound("ПДБ", "31", "5")});
    // The axis of the station at metre 500, between its two switches.
    WriteFile("STANKM", {{{"SITEID", "17"}, {"STANKMID", "1"}, {"CODE", "123456"}, {"UP_NOM", "1001"},
                          {"PUT_NOM", "1"}, {"KM", "10"}, {"M", "500"}, {"ROWSTAMP", "71"}}});
    const auto switchRow = [](const std::string& id, const std::string& m, const std::string& side) {
        return PackageRow{{"SITEID", "17"}, {"STRID", id},   {"ST_KOD", "123456"}, {"UP_NOM", "1001"},
                          {"PUT_NOM", "1"}, {"KM", "10"},    {"M", m},             {"NOM", id},
                          {"OTB", side},    {"POSH", "2"},   {"TYPE", "4"},        {"ROWSTAMP", "8" + id}};
    };
    // Switches at metres 200 and 800 that face in opposite directions. They become the limits of
    // the station.
    WriteFile("STR", {switchRow("1", "200", "1"), switchRow("2", "800", "-1")});
    // The decimal comma in "25,5" has to be read as 25.50 and not cut to 25, which the query
    // further down checks.
    WriteFile("RFID", {{{"SITEID", "17"}, {"RFIDID", "1"}, {"UP_NOM", "1001"}, {"PUT_NOM", "1"}, {"KM", "10"},
                        {"M", "25,5"}, {"ID", "E2003412"}, {"ROWSTAMP", "91"}},
                       {{"SITEID", "17"}, {"RFIDID", "2"}, {"UP_NOM", "1001"}, {"PUT_NOM", "2"}, {"KM", "10"},
                        {"M", "30"}, {"ID", "E2003413"}, {"ROWSTAMP", "92"}}});

    const std::string box =
        "info Результаты импорта: Импортировано:\n\n"
        " • нестандартных километров: 3 из 3\n"
        " • Элементов адм. структуры:\n"
        "     • ИЧ: 1 из 1 (границ 1 из 1)\n"
        "     • ПЧ: 1 из 1 (границ 1 из 1)\n"
        "     • ПЧУ: 1 из 1 (границ 1 из 1)\n"
        "     • ПД: 1 из 1 (границ 1 из 1)\n"
        "     • ПДБ: 1 из 1 (границ 1 из 1)\n"
        " • границ станций: 1 из 1\n"
        " • стрелок: 2 из 2\n"
        " • RFID-меток: 2 из 2\n"
        " • кодов пути ЕКАСУИ: 2 из 2\n"
        "\n\nИмпорт выполнен за ЧЧ:ММ:СС";
    auto context = Choose({0, 1, 3, 4, 19, 23});
    Run(*context);
    EXPECT_EQ(Timeless(prompt_.Seen()), std::vector<std::string>{box});
    for (const std::string& row : Report()) EXPECT_TRUE(row[0] == 'I' || row[0] == 'D') << "no problem: " << row;

    EXPECT_EQ(Rows(L"select d.code, w.code, c.ekasui_id from ADM_EKASUI_CODE c join ADM_WAY w on w.id = "
                   L"c.adm_way_id join ADM_DIRECTION d on d.id = w.adm_direction_id order by 2"),
              (Table{{L"1001", L"1", L"A1"}, {L"1001", L"2", L"A2"}}));
    EXPECT_EQ(Rows(L"select w.code, k.km, k.len from TPL_NST_KM k join TPL_NST_KM_PERIOD p on p.id = "
                   L"k.tpl_nst_km_period_id join ADM_WAY w on w.id = p.adm_way_id order by 1, 2"),
              (Table{{L"1", L"10", L"1000"}, {L"1", L"11", L"1100"}, {L"2", L"10", L"1000"}}));
    // Goes up from the ПДБ through its parents to the distance 20, so one row proves that every
    // link of the chain is right.
    EXPECT_EQ(Rows(L"select d.code, d.enu_dist_name_id, u.code, pd.code, b.code from ADM_PDB b join ADM_PD pd on "
                   L"pd.id = b.adm_pd_id join ADM_PCHU u on u.id = pd.adm_pchu_id join ADM_DISTANTION d on d.id = "
                   L"u.adm_distantion_id"),
              (Table{{L"20", L"1", L"1", L"1", L"1"}}));
    // The four section tables are built alike, so one query serves for them with the level put
    // into the names. The distances have two rows, because ИЧ and ПЧ are both stored as distances.
    for (const wchar_t* level : {L"dist", L"pchu", L"pd", L"pdb"})
        EXPECT_EQ(Rows(std::wstring(L"select w.code, s.start_km, s.end_km, s.end_m from tpl_") + level +
                       L"_section s join tpl_" + level + L"_section_period p on p.id = s.tpl_" + level +
                       L"_section_period_id join ADM_WAY w on w.id = p.adm_way_id order by 1"),
                  (level == std::wstring(L"dist") ? Table{{L"1", L"10", L"11", L"500"}, {L"1", L"10", L"11", L"500"}}
                                                  : Table{{L"1", L"10", L"11", L"500"}}))
            << WStringToUTF8(level);
    // Metres 200 to 800 come from the two switches. The position of the station itself gives one
    // point and no limits.
    EXPECT_EQ(Rows(L"select s.code, s.name, t.start_km, t.start_m, t.end_km, t.end_m from TPL_STATION_SECTION t "
                   L"join ADM_STATION s on s.id = t.adm_station_id"),
              (Table{{L"123456", L"Лесная", L"10", L"200", L"10", L"800"}}));
    EXPECT_EQ(Rows(L"select w.code, s.km, s.m from TPL_SWITCH s join TPL_SWITCH_PERIOD p on p.id = "
                   L"s.tpl_switch_period_id join ADM_WAY w on w.id = p.adm_way_id order by s.m"),
              (Table{{L"1", L"10", L"200"}, {L"1", L"10", L"800"}}));
    EXPECT_EQ(Rows(L"select w.code, r.km, r.m, r.name from APR_RFID r join APR_RFID_PERIOD p on p.id = "
                   L"r.apr_rfid_period_id join ADM_WAY w on w.id = p.adm_way_id order by 1"),
              (Table{{L"1", L"10", L"25.50", L"E2003412"}, {L"2", L"10", L"30.00", L"E2003413"}}));

    // Again: nothing doubled, nothing refused, every count adding up.
    const size_t reported = Report().size();
    // A new context, as the first one carries the summary and the state of its run.
    auto again = Choose({0, 1, 3, 4, 19, 23});
    Run(*again);
    for (const std::string& row : NewRows(reported))
        EXPECT_TRUE(row[0] == 'I' || row[0] == 'D') << "no problem the second time: " << row;
    // Checks the sums without fixing the text, since a second run may word its lines differently
    // from the first.
    EXPECT_EQ(implibtest::UncountedLines(WStringToUTF8(again->m_importSummary)), std::vector<std::string>{});
    // The numbers after two runs are those of one. ADM_DISTANTION has two rows for the ИЧ and the
    // ПЧ.
    const std::pair<const wchar_t*, const wchar_t*> counts[] = {
        {L"TPL_NST_KM", L"3"},  {L"ADM_DISTANTION", L"2"},      {L"ADM_PDB", L"1"},    {L"TPL_PDB_SECTION", L"1"},
        {L"ADM_STATION", L"1"}, {L"TPL_STATION_SECTION", L"1"}, {L"TPL_SWITCH", L"2"}, {L"APR_RFID", L"2"},
        {L"ADM_WAY", L"2"},     {L"ADM_EKASUI_CODE", L"2"},
    };
    for (const auto& [table, count] : counts)
        EXPECT_EQ(Value(std::wstring(L"select count(*) from ") + table), count) << WStringToUTF8(table);
}

}  // namespace

namespace {

// A clerk's passport CSV of kilometres imported in the window's transaction
// and not yet saved, and another clerk's package of the same way's
// kilometres loaded meanwhile: the package waits for the road, then loads
// nothing and names the unsaved import; once the clerk saved, the package
// loads over the file's rows in the way's one current period.
TEST_F(EKASUIDriver, APackagesKilometresBesideAnUnsavedPassportCsvOfTheSameWay) {
    Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
    WriteUp("17");
    WriteWay();
    const auto km = [](const std::string& id, const std::string& number) {
        return PackageRow{{"KMID", id},     {"SITEID", "17"},   {"UP_NOM", "1001"}, {"PUT_NOM", "1"},
                          {"KM", number},   {"LENGTH", "1000"}, {"BEGIN_M", "0"},   {"END_M", "1000"},
                          {"ROWSTAMP", id}};
    };
    WriteFile("KM", {km("1", "5"), km("2", "6"), km("3", "7")});
    // A first import of the package creates the direction, the way, its period and three
    // kilometres, which the later steps then compete for.
    Run(*Choose({0}));
    // The file speaks of ПЧ-7, so the unit and its section on way 1 have to exist. The section
    // runs from kilometre 1 to 20 and takes in the kilometres 5, 6 and 7.
    Exec(L"insert into adm_distantion (adm_road_id, code, name) values ((select id from adm_road where code = "
         L"'17'), '7', 'ПЧ-7')");
    Exec(L"insert into tpl_dist_section_period (adm_way_id, start_date, end_date) values ((select w.id from ADM_WAY w "
         L"join ADM_DIRECTION d on d.id = w.adm_direction_id where d.code = '1001' and w.code = '1'), '1980-01-01', "
         L"'9999-12-31')");
    Exec(L"insert into tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, end_km, "
         L"end_m) values ((select max(id) from tpl_dist_section_period), (select id from adm_distantion where code = "
         L"'7'), 1, 0, 20, 0)");
    const std::string csv = package_.Write(
        "km.csv", "Нестандартные километры\r\n№ п/п;Путь;Километр;Длина, м;Примечание\r\nПЧ-7\r\n"
                  "Направление: Москва - Тверь (1001);Путь 1\r\n1;1;5;1100;\r\n");
    // Commits what has been prepared, so that the next transaction contains the file's import and
    // nothing else.
    db_->Commit(*ui_);
    *ui_ = db_->StartTransaction();
    // Left uncommitted on purpose of the scenario: with UntilSaved the directions stay held until
    // the window's transaction ends.
    ImportPassportCSV(db_, ui_, {UTF8ToWString(csv)}, VDirectionsHeld::UntilSaved);

    const auto other = OtherConnection();
    // One run of the package by the other clerk, with its own transaction and prompt each time.
    // The patience is the parameter, since the first run is meant to give up and the second to
    // succeed.
    const auto runPackage = [&](std::chrono::milliseconds patience) {
        auto otherUi = std::make_shared<VIBTransaction>(other->StartTransaction());
        VEKASUIImportContext otherContext(other, otherUi, package_.WFolder(), L"bpd_17_2023.zip");
        std::fill(otherContext.m_dataKinds.begin(), otherContext.m_dataKinds.end(), false);
        otherContext.m_dataKinds[0] = true;
        otherContext.m_heldPatience = patience;
        ScriptedPrompt otherPrompt;
        ImportEKASUIPackage(otherContext, otherPrompt);
        if (otherUi->IsActive()) other->Commit(*otherUi);
        return Timeless(otherPrompt.Seen());
    };
    std::vector<std::string> boxes;
    std::vector<std::string> waited;
    {
        // The recorder lives in this block, so it hears the first run of the package alone.
        const implibtest::ProgressWindows windows;
        boxes = runPackage(std::chrono::seconds(2));
        waited = windows.Calls();
    }
    // Its progress window says for whom it waits.
    EXPECT_NE(std::find_if(waited.begin(), waited.end(),
                           [](const std::string& call) {
                               return call.rfind("message 0 Направление 1001 держит импорт паспортных данных КВЛП "
                                                 "(CSV) пользователя ",
                                                 0) == 0 &&
                                      call.find(", не сохранённый в окне программы; ожидание, пока его сохранят или "
                                                "отменят") != std::string::npos;
                           }),
              waited.end())
        << testing::PrintToString(waited);
    ASSERT_EQ(boxes.size(), 1u) << testing::PrintToString(boxes);
    // Says "держит" and not "загружает", because the other import has finished its work and waits
    // to be saved.
    EXPECT_EQ(
        boxes[0].rfind("info Результаты импорта: Импортировано:\n\n • Пакет не загружен, ничего из него не записано: "
                       "направление 1001 дольше 2 с держит импорт паспортных данных КВЛП (CSV) пользователя ",
                       0),
        0u)
        << boxes[0];
    EXPECT_NE(boxes[0].find(", загруженный в окне программы и не сохранённый; повторите импорт, когда тот сохранят или "
                            "отменят. Пути направления 1001 есть в файле WAY.xml пакета.\n\n\nИмпорт выполнен за "
                            "ЧЧ:ММ:СС"),
              std::string::npos)
        << boxes[0];
    const Table loaded = {{L"5", L"1000"}, {L"6", L"1000"}, {L"7", L"1000"}};
    // The committed state is still that of the package: its three kilometres with their old
    // lengths.
    EXPECT_EQ(Rows(L"select km, len from TPL_NST_KM order by 1"), loaded);
    // Saved, the clerk's file replaces the kilometres of its section.
    db_->Commit(*ui_);
    *ui_ = db_->StartTransaction();
    // The one row of the file has replaced all three, since kilometres 6 and 7 lie in the section
    // it covers.
    EXPECT_EQ(Rows(L"select km, len from TPL_NST_KM order by 1"), (Table{{L"5", L"1100"}}));
    // The package after it loads its own, in the way's one period.
    boxes = runPackage(std::chrono::seconds(90));
    EXPECT_EQ(boxes, std::vector<std::string>{"info Результаты импорта: Импортировано:\n\n • нестандартных километров: "
                                              "3 из 3\n\n\nИмпорт выполнен за ЧЧ:ММ:СС"});
    EXPECT_EQ(Rows(L"select km, len from TPL_NST_KM order by 1"), loaded);
    // The period made by the first import has served all three, so none of them added another
    // beside it.
    EXPECT_EQ(Value(L"select count(*) from TPL_NST_KM_PERIOD"), L"1");
    other->Disconnect();
}

}  // namespace

namespace {

// The database through the server, where clerks and their rights are.
class EKASUIDriverRights : public EKASUIDriver {
protected:
    // Sets up its own database over a server connection in place of the base fixture's. Users and
    // their grants are checked by the server, so the tests with a clerk's rights need one running
    // on this machine.
    void SetUp() override {
        folder_ = std::make_unique<dbtest::ServerFolder>();
        db_ = dbtest::NewPassportDatabase("localhost", folder_->File("passport.fdb"));
        ui_ = std::make_shared<VIBTransaction>(db_->StartTransaction());
        // The road, the key files and two kilometres are common to the tests of this class, which
        // differ in the clerk's rights.
        Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
        WriteUp("17");
        WriteWay();
        const auto km = [](const std::string& id, const std::string& way) {
            return PackageRow{{"KMID", id},      {"SITEID", "17"},   {"UP_NOM", "1001"}, {"PUT_NOM", way},
                              {"KM", "5"},       {"LENGTH", "1000"}, {"BEGIN_M", "0"},   {"END_M", "1000"},
                              {"ROWSTAMP", id}};
        };
        WriteFile("KM", {km("1", "1"), km("2", "2")});
    }
    // A clerk who may read and write every table and run every procedure of
    // the passport database but alter nothing of its structure; on
    // SRV_COMPLETE_FILL what `lockRows` grants.
    std::shared_ptr<VIBDatabase> Clerk(const dbtest::ServerUserName& user, const std::wstring& lockRows) {
        // Creates the user and gives out rights one table at a time. What is not granted stays
        // forbidden, and altering a trigger is not among the grants.
        Exec(L"create user " + user.WName() + L" password 'clerk'");
        // User tables only: the system flag leaves out Firebird's own tables and the empty view
        // definition leaves out the views.
        for (const auto& table : Rows(L"select trim(rdb$relation_name) from rdb$relations where rdb$system_flag = 0 "
                                      L"and rdb$view_blr is null"))
            Exec(L"grant " + (table[0] == L"SRV_COMPLETE_FILL" ? lockRows : L"select, insert, update, delete") +
                 L" on " + table[0] + L" to user " + user.WName());
        // The import runs stored procedures, and table rights do not include the right to execute
        // them.
        for (const auto& procedure :
             Rows(L"select trim(rdb$procedure_name) from rdb$procedures where rdb$system_flag = 0"))
            Exec(L"grant execute on procedure " + procedure[0] + L" to user " + user.WName());
        // A second connection to the same file under the clerk's name, so the server applies his
        // rights and not those of the owner.
        auto clerk = std::make_shared<VIBDatabase>(db_->GetServer().c_str(), db_->GetDatabasePath().c_str(),
                                                   user.Name().c_str(), "clerk");
        clerk->Attach(true);
        return clerk;
    }
    // The package's kilometres imported by the clerk: the results box.
    std::string ImportAs(const std::shared_ptr<VIBDatabase>& clerk) {
        // The import works in the clerk's name from the first transaction on, so every statement
        // of it is subject to his rights.
        auto ui = std::make_shared<VIBTransaction>(clerk->StartTransaction());
        VEKASUIImportContext context(clerk, ui, package_.WFolder(), L"bpd_17_2023.zip");
        std::fill(context.m_dataKinds.begin(), context.m_dataKinds.end(), false);
        context.m_dataKinds[0] = true;
        ScriptedPrompt prompt;
        ImportEKASUIPackage(context, prompt);
        if (ui->IsActive()) clerk->Commit(*ui);
        const auto boxes = Timeless(prompt.Seen());
        EXPECT_EQ(boxes.size(), 1u) << testing::PrintToString(boxes);
        // The check before it does not stop the function, so an empty list has to be caught here:
        // back() of an empty vector is undefined.
        return boxes.empty() ? std::string() : boxes.back();
    }
};

// A clerk who may use every table but may not alter the kilometre trigger of
// a database an earlier build made: every kilometre is loaded, and the box
// says in one Russian sentence what the right he lacks means.
TEST_F(EKASUIDriverRights, AClerkWhoMayNotAlterTheTriggerLoadsEveryKilometreAndIsToldInRussian) {
    // Puts the trigger back to its earlier form, which the import would replace if it were allowed
    // to.
    Exec(implibtest::kOldKmTriggerBody);
    const dbtest::ServerUserName user("TRELVIK_KMCLRK");
    // On the lock table he may do what an import needs. The one right he lacks is that to alter
    // the trigger.
    const auto clerk = Clerk(user, L"select, insert, update");
    // The message stands beside the full count, 2 of 2. It is a remark about the speed and not a
    // failure.
    EXPECT_EQ(ImportAs(clerk),
              "info Результаты импорта: Импортировано:\n\n • Триггер нестандартных километров TRG_AFTERINS_NON_STD_KM "
              "не обновлён, так как у пользователя нет права изменять триггеры базы: километры загружены, только "
              "медленнее (прежний триггер сбрасывает абсолютные начала километров пути при каждой строке, а импорт "
              "пересчитывает их в конце); обновит его импорт километров, выполненный администратором базы.\n"
              " • нестандартных километров: 2 из 2\n\n\nИмпорт выполнен за ЧЧ:ММ:СС");
    clerk->Disconnect();
    EXPECT_EQ(Value(L"select count(*) from TPL_NST_KM"), L"2");
}

// A clerk who may not add rows to SRV_COMPLETE_FILL, on a direction no
// import has loaded yet: nothing of the direction is loaded and the box says
// why in one Russian sentence, no file told as loaded in part; once the
// direction's row is there and he may lock it, his import loads.
TEST_F(EKASUIDriverRights, AClerkWhoMayNotAddTheDirectionsLockRowIsToldWhatThatMeans) {
    const dbtest::ServerUserName user("TRELVIK_LOCKER");
    // Reading alone is granted on the lock table, so he can look for the direction's row but
    // neither add nor lock it.
    const auto clerk = Clerk(user, L"select");
    const std::string box = ImportAs(clerk);
    EXPECT_EQ(box, "info Результаты импорта: Импортировано:\n\n • Пакет не загружен, ничего из него не записано: у "
                   "пользователя нет права изменять и добавлять строки таблицы SRV_COMPLETE_FILL, где импорт держит "
                   "блокировку загружаемого направления; попросите администратора базы дать это право. Пути "
                   "направления 1001 есть в файле WAY.xml пакета.\n\n\nИмпорт выполнен за ЧЧ:ММ:СС");
    // Nothing was begun, so the box must not speak of a file that was loaded in part.
    EXPECT_EQ(box.find("не до конца"), std::string::npos);
    EXPECT_EQ(Value(L"select count(*) from TPL_NST_KM"), L"0");

    // The owner adds the row that stands for direction 1001. Its text is the key under which an
    // import looks for the direction's lock.
    Exec(L"insert into SRV_COMPLETE_FILL(TABLE_NAME) values('ADM_DIRECTION 1001')");
    // Update and still no insert: with the row there, locking it is enough.
    Exec(L"grant update on SRV_COMPLETE_FILL to user " + user.WName());
    // The same connection as before, so the right granted in the meantime takes effect without a
    // new login.
    EXPECT_EQ(ImportAs(clerk), "info Результаты импорта: Импортировано:\n\n • нестандартных километров: 2 из 2\n\n\n"
                               "Импорт выполнен за ЧЧ:ММ:СС");
    clerk->Disconnect();
    EXPECT_EQ(Value(L"select count(*) from TPL_NST_KM"), L"2");
}

}  // namespace

// A full administrative structure over every way replaces the units of
// PODR.xml's road, and with them their sections on every way of the road:
// the package holds the directions whose ways have such sections too.
// Another package that holds direction 3003, with a section of road 17 this
// package does not name, keeps the whole package out past the patience; the
// box names the direction, and 3003's section stays under the import that
// holds it.
TEST_F(EKASUIDriver, AFullLoadOfTheRoadsUnitsHoldsTheDirectionsOfItsSections) {
    Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
    WriteUp("17");
    WriteWay();
    // One unit, ПЧ 20, with a boundary on direction 1001. Nothing in the package mentions
    // direction 3003.
    WriteFile("PODR", {{{"SITEID", "17"}, {"TYPE", "ПЧ"}, {"ID", "2"}, {"NUM", "20"}, {"CLIMATE", "1"},
                        {"PODRID", "52"}, {"ROWSTAMP", "42"}}});
    WriteFile("PODRGR", {{{"SITEID", "17"}, {"TYPE", "ПЧ"}, {"ID", "2"}, {"UP_NOM", "1001"}, {"PUT_NOM", "1"},
                          {"BEGIN_KM", "1"}, {"BEGIN_M", "0"}, {"END_KM", "2"}, {"END_M", "0"}, {"PODRGRID", "9"},
                          {"ROWSTAMP", "69"}}});
    // Adds a unit of road 17 with a section on way 1 of direction 3003. Replacing the road's units
    // would take this section with it.
    AddRoadSection(L"17", L"3003", L"1");
    const std::wstring sections = L"select d.code, s.start_km, s.end_km from TPL_DIST_SECTION s join ADM_DISTANTION d "
                                  L"on d.id = s.adm_distantion_id order by 1";
    const Table before = Rows(sections);
    // Shows what was prepared, unit 99 from kilometre 1 to 9, before anything depends on it.
    ASSERT_EQ(before, (Table{{L"99", L"1", L"9"}}));
    const auto other = OtherConnection();
    VPackageDirectionLock holder(other, {L"импорт пакета КВЛП kvlp_58"});
    // The holder takes 3003 and not 1001, so an import that held just the directions of its own
    // files would go ahead.
    ASSERT_FALSE(holder.Take({L"3003"}).has_value());
    auto context = Choose({1});
    // The units are replaced in this way when the structure is loaded for all ways, so the test
    // makes sure of the mode it relies on.
    ASSERT_EQ(context->m_wayMode, ALL_WAYS);
    context->m_heldPatience = std::chrono::seconds(2);
    Run(*context);
    holder.Release();
    other->Disconnect();
    const auto boxes = Timeless(prompt_.Seen());
    ASSERT_EQ(boxes.size(), 1u) << testing::PrintToString(boxes);
    EXPECT_EQ(boxes[0].rfind("info Результаты импорта: Импортировано:\n\n • Пакет не загружен, ничего из него не "
                             "записано: направление 3003 дольше 2 с загружает импорт пакета КВЛП kvlp_58 пользователя ",
                             0),
              0u)
        << boxes[0];
    // The usual ending explains a direction by WAY.xml. Here the package does not name it, so the
    // box has to say where it comes from: the road whose units are replaced.
    EXPECT_NE(boxes[0].find("; повторите импорт, когда тот закончится. Административная структура пакета заменяет "
                            "подразделения дороги 17, а на путях направления 3003 есть их участки.\n"),
              std::string::npos)
        << boxes[0];
    // Unit and section are as before, so the refusal came before anything was cleared.
    EXPECT_EQ(Rows(sections), before) << "the road's units and 3003's section stay";
    EXPECT_EQ(Value(L"select count(*) from ADM_PCHU"), L"0");
    EXPECT_EQ(Value(L"select count(*) from ADM_WAY w join ADM_DIRECTION d on d.id = w.adm_direction_id where "
                    L"d.code = '1001'"),
              L"0")
        << "nothing of the package";
}
