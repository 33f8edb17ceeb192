// The KVL-P package import driver: import numbers, the steps between the
// kinds, the progress of a running worker, the summary, and every way it
// ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <regex>
#include <thread>

#include "baselib/text.h"
#include "common/dbsupport.h"
#include "common/waits.h"
#include "implib/common/progresstexts.h"
#include "implib/common/importprompt.h"
#include "implib/common/kmtrigger.h"
#include "implib/common/directionlock.h"
#include "implib/ekasui/ekasuidriver.h"
#include "implib/kvlp/kvlpdriver.h"
#include "implib/kvlpfixture.h"
#include "implib/progresslog.h"

namespace {

using implibtest::PackageRow;
using Table = std::vector<std::vector<std::wstring>>;

// Writes down every box; the KVL-P import asks nothing.
class RecordingPrompt : public VImportPrompt {
public:
    std::vector<std::string> seen;

    void ShowError(const std::wstring& text) override { seen.push_back("error: " + WStringToUTF8(text)); }
    // What happens while an information box waits for the clerk's OK.
    std::function<void()> whileShown;

    void ShowInformation(const std::wstring& text, const std::wstring& caption) override {
        seen.push_back("info " + WStringToUTF8(caption) + ": " + WStringToUTF8(text));
        if (whileShown) whileShown();
    }
    // Where set, every question is answered yes and written down (an EKASUI
    // import asks whether to go on in a database of several roads).
    bool answerYes = false;
    std::vector<std::string> asked;

    bool Ask(const std::wstring& text, const std::wstring&, bool) override {
        if (answerYes) {
            asked.push_back(WStringToUTF8(text));
            return true;
        }
        ADD_FAILURE() << "unexpected question: " << WStringToUTF8(text);
        return false;
    }
};

// The elapsed time of a summary as "ЧЧ:ММ:СС".
using implibtest::Timeless;

// A progress window whose calls a worker thread may wait for.
class WatchedProgress : public VProgressInterface {
public:
    static std::mutex mutex;
    static std::vector<std::string> calls;
    static std::atomic<bool> ranged;
    static std::atomic<std::uint32_t> shown;

    ~WatchedProgress() override { Add("closed"); }
    void SetRange(uint64_t line, uint64_t max) override {
        Add("range " + std::to_string(line) + " " + std::to_string(max));
        if (line == 0) ranged = true;
    }
    void SetPosition(uint64_t line, uint64_t position) override {
        Add("position " + std::to_string(line) + " " + std::to_string(position));
    }
    void Step(uint64_t line) override { Add("step " + std::to_string(line)); }
    // Lets the waiting worker know which count line 0 shows.
    void SetMessage(uint64_t line, const wchar_t* text) override {
        const std::string message = WStringToUTF8(text);
        Add("message " + std::to_string(line) + " " + message);
        const size_t open = message.find('(');
        if (line == 0 && open != std::string::npos) shown = std::uint32_t(std::stoul(message.substr(open + 1)));
    }
    void SetTitle(const wchar_t*) override {}
    bool IsCancelled() override { return false; }
    void Update() override {}

private:
    static void Add(const std::string& call) {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back(call);
    }
};
std::mutex WatchedProgress::mutex;
std::vector<std::string> WatchedProgress::calls;
std::atomic<bool> WatchedProgress::ranged{false};
std::atomic<std::uint32_t> WatchedProgress::shown{0};

// The driver shows every count in the end, however slowly; a failure when the
// wait's bound passed first.
void WaitFor(const std::function<bool()>& condition) {
    if (!testing_support::WaitUntil(condition, std::chrono::milliseconds(1)))
        ADD_FAILURE() << "the driver did not show the worker's progress";
}

// Stand-in workers.
std::atomic<bool> g_workerDone{false};
std::vector<std::string> g_seenByWorkers;

void SummaryWorker(VKVLPImportContext& context, VKVLPWorkerCells& cells) {
    cells.total = 2;
    cells.MarkStarted();
    cells.processed = 2;
    {
        std::lock_guard<std::mutex> lock(context.m_summaryMutex);
        context.m_importSummary += L" • направлений: 2 из 2\n";
    }
    cells.MarkDone();
}

// Writes down what the maps hold when it runs.
void MapsWorker(VKVLPImportContext& context, VKVLPWorkerCells& cells) {
    cells.MarkStarted();
    g_seenByWorkers.push_back("ways " + std::to_string(context.m_directionWays.size()) + ", types " +
                              std::to_string(context.m_directionKinds.size()) + ", names " +
                              std::to_string(context.m_directionNames.size()));
    cells.MarkDone();
}

void LargeWorker(VKVLPImportContext&, VKVLPWorkerCells& cells) {
    cells.total = 2500;
    cells.MarkStarted();
    WaitFor([] { return WatchedProgress::ranged.load(); });
    for (std::uint32_t processed : {1000u, 2600u}) {
        cells.processed = processed;
        WaitFor([processed] { return WatchedProgress::shown == processed; });
    }
    cells.MarkDone();
}

// The directions' worker, slow to start as on a busy machine or with a
// large table: it begins only once the driver has waited twice as many
// start-wait intervals as it once allowed (120), as the test's capture of
// the log shows.
const dbtest::LogCapture* g_kvlpDriverLog = nullptr;
void SlowDirectionsWorker(VKVLPImportContext& context, VKVLPWorkerCells& cells) {
    g_workerDone = implibtest::WaitForStartWaits(*g_kvlpDriverLog, 240);
    KVLPKinds()[0].worker(context, cells);
}

// Returns at once, without a mark of its own.
void SilentKVLPWorker(VKVLPImportContext&, VKVLPWorkerCells&) {}

class KVLPImportDriver : public implibtest::KvlpImportTest {
protected:
    void SetUp() override {
        KvlpImportTest::SetUp();
        g_workerDone = false;
        g_seenByWorkers.clear();
        std::lock_guard<std::mutex> lock(WatchedProgress::mutex);
        WatchedProgress::calls.clear();
        WatchedProgress::ranged = false;
        WatchedProgress::shown = 0;
    }

    // A context with only these kinds chosen.
    std::unique_ptr<VKVLPImportContext> Choose(std::initializer_list<size_t> kinds) {
        auto context = MakeKvlpContext();
        std::fill(context->m_dataKinds.begin(), context->m_dataKinds.end(), false);
        for (size_t kind : kinds) context->m_dataKinds[kind] = true;
        return context;
    }
    // A package with rows of every kind: a direction and a station, one way.
    void WritePackageOfEveryKind() {
        const PackageRow way = {{"up_nom", "1001"}, {"put_nom", "1"}};
        auto stretch = [&](const PackageRow& values) {
            return implibtest::Merged(
                implibtest::Merged(way, {{"begin_km", "3"}, {"begin_m", "0"}, {"end_km", "3"}, {"end_m", "500"}}),
                values);
        };
        WriteTable("UP", {{{"up_nom", "1001"}, {"type", "Направление"}, {"name", "Москва - Тверь"}},
                          {{"up_nom", "500"}, {"type", "Станция"}, {"name", "Кузьминка"}}});
        WriteTable("WAY", {{{"up_nom", "1001"}, {"nom", "1"}}});
        WriteTable("KM", {implibtest::Merged(way, {{"km", "5"}, {"begin_m", "0"}, {"end_m", "1100"}})});
        WriteTable("PODR", {{{"type", "ИЧ"}, {"num", "1"}, {"climate", "1"}, {"id", "1"}}});
        WriteTable("PODRGR", {{{"up_nom", "1001"}, {"type", "ИЧ"}, {"put_nom", "1"}, {"begin_km", "1"}, {"begin_m", "0"},
                               {"end_km", "9"}, {"end_m", "0"}, {"id", "1"}}});
        WriteTable("ISSOEXT", {stretch({{"type", "0"}})});
        WriteTable("STANKM", {{{"code", "500"}, {"up_nom", "1001"}, {"put_nom", "1"}, {"km", "10"}, {"m", "0"}}});
        WriteTable("STR", {implibtest::Merged(way, {{"st_kod", "500"}, {"otb", "0"}, {"posh", "1"}, {"type", "2"},
                                                    {"km", "9"}, {"m", "500"}, {"nom", "1"}}),
                           implibtest::Merged(way, {{"st_kod", "500"}, {"otb", "0"}, {"posh", "2"}, {"type", "2"},
                                                    {"km", "10"}, {"m", "500"}, {"nom", "2"}})});
        WriteTable("VUS", {stretch({{"vpass", "100"}, {"vgr", "80"}, {"vpor", "60"}, {"vsaps", ""}, {"vlast", ""},
                                    {"vstrij", ""}, {"vallegro", ""}, {"vallegro_nk", ""}})});
        WriteTable("GB", {stretch({{"type", "1"}})});
        WriteTable("LRR", {stretch({})});
        WriteTable("CAT", {stretch({{"cat", "2"}})});
        WriteTable("SCR", {stretch({{"type", "0"}})});
        WriteTable("NAKL", {stretch({{"type", "0"}}), stretch({{"type", "2"}})});
        WriteTable("RLT", {stretch({{"type", "0"}})});
        WriteTable("REM", {stretch({{"type", "1"}, {"daterem", "2021-06-15"}})});
        WriteTable("PLAN", {implibtest::Merged(way, {{"type", "0"}, {"km", "3"}, {"m", "100"}, {"izn", "1"}, {"riht", "2"},
                                                     {"shab", "3"}, {"urov", ""}})});
    }
    // Runs the driver while an EKASUI import of another connection holds the
    // direction past the context's patience, cut to 2 s.
    void RunWhileAnotherImportHolds(VKVLPImportContext& context, const std::wstring& direction) {
        const auto other = OtherConnection();
        VPackageDirectionLock holder(other, {L"импорт пакета ЕКАСУИ bpd_58_other.zip"});
        ASSERT_FALSE(holder.Take({direction}).has_value());
        context.m_heldPatience = std::chrono::seconds(2);
        Run(context);
        holder.Release();
        other->Disconnect();
    }
    // Runs the driver and checks what every way out of it leaves.
    void Run(VKVLPImportContext& context, const VKVLPKindTable& kinds = KVLPKinds()) {
        KVLP_ImportPackage(context, prompt_, kinds);
        EXPECT_EQ(db_->GetOpenTransactionCount(), 1u) << "only the user-interface transaction is open";
        EXPECT_TRUE(ui_->IsActive());
    }

    RecordingPrompt prompt_;
};

TEST_F(KVLPImportDriver, ImportNumbersCountDownFromTheSmallest) {
    const struct {
        const wchar_t* smallest;
        const wchar_t* number;
        bool logged;
    } cases[] = {{nullptr, L"-1", false}, {L"5", L"4", false}, {L"-3", L"-4", false}, {L"-32768", L"-32768", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        Exec(L"delete from SRV_REPORT");
        if (c.smallest)
            Exec(std::wstring(L"insert into SRV_REPORT(import_num, description, type_bug, code_bug, version_bd) "
                              L"values(") +
                 c.smallest + L", 'x', 'I', -1, '')");
        auto context = Choose({});
        dbtest::LogCapture log;
        Run(*context);
        EXPECT_EQ(Value(L"select list(distinct import_num) from SRV_REPORT where entity starting with 'import'"),
                  c.number);
        const auto errors = log.Lines(1);
        EXPECT_EQ(std::count(errors.begin(), errors.end(), L"VSrvReporter: Не удалось определить номер импорта."),
                  c.logged ? 1 : 0);
    }
}

TEST_F(KVLPImportDriver, AnImportFromStartToEnd) {
    // What the database holds before: a way and a kilometre, and an edit
    // the user has not saved yet. The package's station table, of a kind
    // chosen, names the way's direction, which the import holds.
    WriteTable("WAY", {{{"up_nom", "1001"}, {"nom", "1"}}});
    WriteTable("STANKM", {{{"code", "500"}, {"up_nom", "1001"}, {"put_nom", "1"}, {"km", "10"}, {"m", "0"}}});
    auto context = Choose({0, 5});
    const std::int32_t way = AddKvlpWay(*context, L"1001", L"1");
    context->m_directionWays.clear();
    context->m_directionKinds.clear();
    AddPeriod(L"TPL_NST_KM_PERIOD", way, L"1970-01-01", L"9999-12-31");
    Exec(L"insert into TPL_NST_KM(tpl_nst_km_period_id, km, start_m, end_m) select id, 5, 0, 1000 from "
         L"TPL_NST_KM_PERIOD");
    db_->ExecuteImmediate(*ui_, L"insert into ADM_DIRECTION(code, name, enu_dir_type_id) values('2001', 'Клин', 1)");
    context->m_wayMode = ONE_WAY;
    context->m_chosenDirection = L"1001";
    context->m_chosenWay = L"1";
    context->m_defaultKmLength = L"0";

    VKVLPKindTable kinds = KVLPKinds();
    kinds[0].worker = SummaryWorker;
    kinds[5].worker = MapsWorker;
    implibtest::ProgressWindows windows;
    Run(*context, kinds);

    EXPECT_EQ(g_seenByWorkers, (std::vector<std::string>{"ways 1, types 1, names 1"}))
        << "the maps are filled after the ways, which did not run, from what is committed";
    EXPECT_EQ(Value(L"select count(*) from ADM_DIRECTION"), L"2") << "the user's edit is committed";
    EXPECT_EQ(Value(L"select default_km_length from SRV_OPTIONS"), L"0");
    EXPECT_EQ(Value(L"select count(*) from TPL_NST_KM where abs_start is null"), L"0")
        << "the absolute starts are computed again after the administrative structure";

    const std::string summary = " • направлений: 2 из 2\n\n\nИмпорт выполнен за ЧЧ:ММ:СС";
    EXPECT_EQ(Timeless(prompt_.seen),
              (std::vector<std::string>{"info Результаты импорта: Импортировано:\n\n" + summary}));
    EXPECT_EQ(Timeless(Report()),
              (std::vector<std::string>{
                  "I|-1|Частичный импорт (1001 - 1)||||",
                  "I|-1|Импортировано:\\ • направлений: 2 из 2\\\\\\Импорт выполнен за ЧЧ:ММ:СС||||"}));
    EXPECT_EQ(Rows(L"select entity from SRV_REPORT order by id"), (Table{{L"import_kvlp"}, {L"import"}}));

    const auto& calls = windows.Calls();
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 4),
              (std::vector<std::string>{"window 2 Импорт данных из БПД КВЛП", "range 1 17", "message 1 Всего:",
                                        "message 0 Подготовка к загрузке направлений..."}));
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "step 1"), 17) << "line 1 ends at 17 of 17";
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "message 0 Подготовка к загрузке границ станций..."), 1);
    EXPECT_EQ(calls.back(), "closed");
    EXPECT_EQ(ElapsedText(std::chrono::seconds(3725)), L"Импорт выполнен за 01:02:05");
}

TEST_F(KVLPImportDriver, TheProgressOfARunningKind) {
    SetProgressWindowFactory([](uint64_t, const wchar_t*, bool) { return new WatchedProgress; });
    auto context = Choose({12});
    VKVLPKindTable kinds = KVLPKinds();
    kinds[12].worker = LargeWorker;
    Run(*context, kinds);
    SetProgressWindowFactory(nullptr);

    // Line 0 once each, without the passes before the first rows were processed.
    std::vector<std::string> line0;
    for (const std::string& call : WatchedProgress::calls)
        if (call.find(" 0 ") != std::string::npos && call.find("Подготовка") == std::string::npos &&
            call.find("(0 из") == std::string::npos && call != "position 0 0" &&
            std::find(line0.begin(), line0.end(), call) == line0.end())
            line0.push_back(call);
    EXPECT_EQ(line0, (std::vector<std::string>{
                         "range 0 625",
                         "message 0 Импорт диаметров отверстий в рельсах: 40% (1000 из 2500)",
                         "position 0 250",
                         "message 0 Импорт диаметров отверстий в рельсах: 104% (2600 из 2500)",
                         "position 0 625",
                     }))
        << "the gauge never passes its range";
}

// However long a worker takes to read its table, the driver waits for it
// while it is alive, and the kinds after it run.
TEST_F(KVLPImportDriver, AWorkerSlowToStartIsWaitedForAndTheImportCompletes) {
    WriteTable("UP", {{{"up_nom", "1001"}, {"type", "Направление"}, {"name", "Москва - Тверь"}}});
    WriteTable("WAY", {{{"up_nom", "1001"}, {"nom", "1"}}});
    auto context = Choose({0, 1});
    VKVLPKindTable kinds = KVLPKinds();
    kinds[0].worker = SlowDirectionsWorker;
    dbtest::LogCapture log;
    g_kvlpDriverLog = &log;
    implibtest::ProgressWindows windows;
    Run(*context, kinds);
    EXPECT_TRUE(g_workerDone) << "the driver gave the worker up";
    EXPECT_EQ(Timeless(prompt_.seen),
              (std::vector<std::string>{"info Результаты импорта: Импортировано:\n\n • направлений: 1 из 1\n"
                                        " • путей: 1 из 1\n\n\nИмпорт выполнен за ЧЧ:ММ:СС"}));
    EXPECT_EQ(log.Lines(1), std::vector<std::wstring>{});
    EXPECT_EQ(Value(L"select count(*) from ADM_WAY"), L"1");
    const auto& calls = windows.Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "step 1"), 17);
}

// A worker that ends before it started ends the import: the results box
// names its kind, the kinds before it keep their lines and no kind after it
// runs. The real directions' worker ends so without its table; a worker
// function that returns without a mark ends so too.
TEST_F(KVLPImportDriver, AWorkerThatEndsBeforeItStartedIsToldByItsKind) {
    const struct {
        const char* name;
        bool directionsTable;
        bool silentWays;
        std::string box;
        // A row the report holds besides the mode row and the results.
        std::string cause;
    } cases[] = {
        {"no table",
         false,
         false,
         "info Результаты импорта: Импортировано:\n\nВид данных \"Направления\" не загружен: поточная функция "
         "импорта остановлена при попытке запуска. Импорт прерван, следующие виды данных не загружались.\n\n\n"
         "Импорт выполнен за ЧЧ:ММ:СС",
         "E|-2|Файл UP.00.xml не существует.||||"},
        {"silent worker",
         true,
         true,
         "info Результаты импорта: Импортировано:\n\n • направлений: 1 из 1\n\nВид данных \"Пути\" не загружен: "
         "поточная функция импорта остановлена при попытке запуска. Импорт прерван, следующие виды данных не "
         "загружались.\n\n\nИмпорт выполнен за ЧЧ:ММ:СС",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Exec(L"delete from SRV_REPORT");
        prompt_.seen.clear();
        if (c.directionsTable)
            WriteTable("UP", {{{"up_nom", "1001"}, {"type", "Направление"}, {"name", "Москва - Тверь"}}});
        VKVLPKindTable kinds = KVLPKinds();
        if (c.silentWays) kinds[1].worker = SilentKVLPWorker;
        kinds[2].worker = MapsWorker;
        g_seenByWorkers.clear();
        auto context = Choose({0, 1, 2});
        dbtest::LogCapture log;
        implibtest::ProgressWindows windows;
        Run(*context, kinds);
        EXPECT_EQ(Timeless(prompt_.seen), std::vector<std::string>{c.box});
        EXPECT_TRUE(g_seenByWorkers.empty()) << "a later kind ran";
        // The box's summary on one line.
        const std::string head = "Импортировано:\n\n";
        std::string recorded = "I|-1|Импортировано:\\" + c.box.substr(c.box.find(head) + head.size()) + "||||";
        std::replace(recorded.begin(), recorded.end(), '\n', '\\');
        const std::vector<std::string> report = Report();
        ASSERT_FALSE(report.empty());
        EXPECT_EQ(report.front(), "I|-1|Полный импорт||||");
        EXPECT_EQ(Timeless(report.back()), recorded);
        if (!c.cause.empty()) {
            EXPECT_EQ(std::count(report.begin(), report.end(), c.cause), 1) << c.cause;
        }
        const auto errors = log.Lines(1);
        for (const wchar_t* line : {L"Поточная функция импорта остановлена при попытке запуска",
                                    L"Не удалось запустить поточную функцию импорта"})
            EXPECT_NE(std::find(errors.begin(), errors.end(), line), errors.end()) << WStringToUTF8(line);
        const auto& calls = windows.Calls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "step 1"), c.directionsTable ? 1 : 0);
        EXPECT_EQ(calls.back(), "closed");
    }
}

TEST_F(KVLPImportDriver, AKindWithNothingToWriteFinishesNormally) {
    WriteTable("NAKL", {{{"up_nom", "1001"}, {"put_nom", "1"}, {"type", "0"}, {"begin_km", "1"}, {"begin_m", "0"},
                         {"end_km", "1"}, {"end_m", "5"}}});
    auto context = Choose({13});
    context->m_defaultKmLength = L"";
    Run(*context);
    EXPECT_EQ(Timeless(prompt_.seen),
              (std::vector<std::string>{"info Результаты импорта: Импортировано:\n\n • бесстыковых путей: 0 из "
                                        "0\n\n\nИмпорт выполнен за ЧЧ:ММ:СС"}));
    const auto report = Report("import_kvlp");
    ASSERT_EQ(report.size(), 2u);
    EXPECT_EQ(report[1], "W|-7|Длина километра по умолчанию не является целым числом: \"\". Значение в БД не "
                         "изменено.||||");
    EXPECT_EQ(Value(L"select default_km_length from SRV_OPTIONS"), L"1000");
}

TEST_F(KVLPImportDriver, APackageOfEveryKind) {
    WritePackageOfEveryKind();
    auto context = MakeKvlpContext();
    // Each worker's start and end wake the driver: no kind sits out a wait.
    // With waits of a day, one that ran out would hold the run past the test
    // runner's time limit.
    context->m_startWaitInterval = context->m_pollInterval = std::chrono::hours(24);
    implibtest::ProgressWindows windows;
    Run(*context);

    const std::string summary =
        " • направлений: 2 из 2\n • путей: 1 из 1\n • нестандартных километров: 1 из 1\n"
        " • Элементов адм. структуры:\n     • ИЧ: 1 из 1 (границ 1 из 1)\n     • ПЧ: 0 из 0 (границ 0 из 0)\n"
        "     • ПЧУ: 0 из 0 (границ 0 из 0)\n     • ПД: 0 из 0 (границ 0 из 0)\n     • ПДБ: 0 из 0 (границ 0 из 0)\n"
        " • искусственных сооружений: 1 из 1\n • границ станций: 1 из 1\n • стрелок: 2 из 2\n"
        " • скоростей: 1 из 1\n • типов шпал: 1 из 1\n • участков с левой рихтовочной нитью: 1 из 1\n"
        " • категорий пути: 1 из 1\n • типов скреплений: 1 из 1\n • диаметров отверстий: 1 из 1\n"
        " • бесстыковых путей: 1 из 1\n • типов рельсов: 1 из 1\n • ремонтов: 1 из 1\n"
        " • точек излома кривых: 1 из 1\n\n\nИмпорт выполнен за ЧЧ:ММ:СС";
    EXPECT_EQ(Timeless(prompt_.seen),
              (std::vector<std::string>{"info Результаты импорта: Импортировано:\n\n" + summary}))
        << "the summary reaches the prompt";
    std::string joined = summary;
    std::replace(joined.begin(), joined.end(), '\n', '\\');
    const auto report = Report("import");
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(::Timeless(report.back()), "I|-1|Импортировано:\\" + joined + "||||");
    for (const std::string& row : Report()) EXPECT_TRUE(row[0] == 'I' || row[0] == 'D') << "no problem: " << row;
    const auto& calls = windows.Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "step 1"), 17) << "line 1 ends at 17 of 17";
    EXPECT_EQ(Value(L"select count(*) from TPL_STATION_SECTION"), L"1");
}

TEST_F(KVLPImportDriver, APackageImportedAgainHoldsOneCopyWhetherItsDataIsClearedOrKept) {
    const PackageRow way = {{"up_nom", "1001"}, {"put_nom", "1"}};
    WriteTable("UP", {{{"up_nom", "1001"}, {"type", "Направление"}, {"name", "Москва - Тверь"}}});
    WriteTable("WAY", {{{"up_nom", "1001"}, {"nom", "1"}}});
    std::vector<PackageRow> points;
    for (const char* km : {"3", "4", "5"})
        for (const char* type : {"0", "1"})
            points.push_back(implibtest::Merged(way, {{"type", type}, {"km", km}, {"m", "100"}, {"izn", "1"},
                                                      {"riht", "2"}, {"shab", "3"}, {"urov", "4,5"}}));
    WriteTable("PLAN", points);
    WriteTable("REM", {implibtest::Merged(way, {{"type", "1"}, {"daterem", "2021-06-15"}, {"begin_km", "3"},
                                                {"begin_m", "0"}, {"end_km", "3"}, {"end_m", "500"}})});
    // Another way's points are none of the package's business.
    auto context = Choose({});
    const std::int32_t other = AddKvlpWay(*context, L"2002", L"1");
    Exec(L"insert into APR_CRV_POINTS(adm_way_id, ptype, km, m) values(" + std::to_wstring(other) + L", 0, 9, 0)");

    const std::wstring pointsQuery = L"select d.code || ' - ' || w.code, p.km, p.ptype, p.urov from APR_CRV_POINTS p "
                                 L"join ADM_WAY w on w.id = p.adm_way_id join ADM_DIRECTION d on d.id = "
                                 L"w.adm_direction_id order by 1, 2, 3";
    Table first;
    for (const bool clear : {true, true, false}) {
        SCOPED_TRACE(clear ? "data cleared" : "data kept");
        context = Choose({0, 1, 15, 16});
        context->m_clearData = clear;
        Run(*context);
        if (first.empty()) {
            first = Rows(pointsQuery);
            ASSERT_EQ(first.size(), 7u);
            EXPECT_EQ(first.back(), (std::vector<std::wstring>{L"2002 - 1", L"9", L"0", L"NULL"}));
        } else if (clear) {
            EXPECT_EQ(Rows(pointsQuery), first) << "the way's points replaced, the other way's kept";
            EXPECT_EQ(Value(L"select count(*) from REPAIR_PROJECT"), L"1");
        } else {
            EXPECT_EQ(Rows(pointsQuery), first) << "with the data kept the points already there stay alone";
            EXPECT_EQ(Value(L"select count(*) from REPAIR_PROJECT"), L"1") << "the repair is refused by its key";
            EXPECT_NE(context->m_importSummary.find(L" • точек излома кривых: 0 из 6, уже были в базе: 6\n"),
                      std::wstring::npos)
                << WStringToUTF8(context->m_importSummary);
        }
    }
}

// A package imported again finds its directions and ways there, and with
// its data kept every other row too: each is counted as already there,
// none is told as refused, and the server's words reach neither the box nor
// the report.
TEST_F(KVLPImportDriver, APackageOfEveryKindImportedAgainCountsWhatIsAlreadyThere) {
    WritePackageOfEveryKind();
    // The error lines of a run, sorted.
    const auto errorsOf = [](const dbtest::LogCapture& log) {
        std::vector<std::wstring> lines = log.Lines(1);
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    std::vector<std::wstring> firstErrors;
    {
        dbtest::LogCapture log;
        Run(*MakeKvlpContext());
        firstErrors = errorsOf(log);
    }
    const std::wstring stored = L"select (select count(*) from ADM_DIRECTION), (select count(*) from ADM_WAY), "
                                L"(select count(*) from TPL_SWITCH), (select count(*) from REPAIR_PROJECT), "
                                L"(select count(*) from APR_SPEED) from RDB$DATABASE";
    const Table first = Rows(stored);
    for (const bool clear : {true, false}) {
        SCOPED_TRACE(clear ? "data cleared" : "data kept");
        prompt_.seen.clear();
        const size_t reported = Report().size();
        auto context = MakeKvlpContext();
        context->m_clearData = clear;
        dbtest::LogCapture log;
        Run(*context);
        std::vector<std::wstring> extra;
        const std::vector<std::wstring> errors = errorsOf(log);
        std::set_difference(errors.begin(), errors.end(), firstErrors.begin(), firstErrors.end(),
                            std::back_inserter(extra));
        EXPECT_EQ(extra, std::vector<std::wstring>{}) << "no error line the first import did not write";
        ASSERT_EQ(prompt_.seen.size(), 1u);
        const std::string& box = prompt_.seen.front();
        EXPECT_EQ(implibtest::UncountedLines(box), std::vector<std::string>{}) << box;
        EXPECT_NE(box.find(" • направлений: 0 из 2, уже были в базе: 2\n • путей: 0 из 1, уже были в базе: 1\n"),
                  std::string::npos)
            << box;
        EXPECT_EQ(box.find("не загружено"), std::string::npos) << box;
        EXPECT_EQ(box.find("violation"), std::string::npos) << box;
        if (!clear) {
            EXPECT_NE(box.find(" • ремонтов: 0 из 1, уже были в базе: 1\n"), std::string::npos) << box;
        }
        const auto report = Report();
        for (auto row = report.begin() + long(reported); row != report.end(); ++row)
            EXPECT_TRUE(row->rfind("E|", 0) != 0 && row->find("violation") == std::string::npos) << *row;
        EXPECT_EQ(Rows(stored), first) << "nothing stored twice";
    }
}

// A way written "1" + U+0301 would reach the database as way 1: it is
// refused with every row on it, each named by its file and attribute, and
// way 1's speeds stay as its own rows wrote them.
TEST_F(KVLPImportDriver, AWayCodeTheDatabaseWouldAlterIsRefusedAndTouchesNoOtherWay) {
    const std::string marked = "1\xCC\x81";
    auto speed = [](const std::string& way, const std::string& passenger) {
        return PackageRow{{"up_nom", "1001"}, {"put_nom", way},       {"begin_km", "3"},  {"begin_m", "0"},
                          {"end_km", "3"},    {"end_m", "500"},       {"vpass", passenger}, {"vgr", "80"},
                          {"vpor", "60"},     {"vsaps", ""},          {"vlast", ""},      {"vstrij", ""},
                          {"vallegro", ""},   {"vallegro_nk", ""}};
    };
    WriteTable("UP", {{{"up_nom", "1001"}, {"type", "Направление"}, {"name", "Москва - Тверь"}}});
    WriteTable("WAY", {{{"up_nom", "1001"}, {"nom", "1"}}, {{"up_nom", "1001"}, {"nom", marked}}});
    WriteTable("VUS", {speed("1", "100"), speed(marked, "50")});
    auto context = Choose({0, 1, 7});
    context->m_clearData = true;
    context->m_startWaitInterval = context->m_pollInterval = std::chrono::minutes(1);
    Run(*context);

    EXPECT_EQ(Rows(L"select d.code, w.code from ADM_WAY w join ADM_DIRECTION d on d.id = w.adm_direction_id"),
              (Table{{L"1001", L"1"}}));
    EXPECT_EQ(Rows(L"select w.code, s.speed1 from APR_SPEED s join APR_SPEED_PERIOD p on p.id = "
                   L"s.apr_speed_period_id join ADM_WAY w on w.id = p.adm_way_id"),
              (Table{{L"1", L"100"}}));
    const std::wstring& summary = context->m_importSummary;
    EXPECT_NE(summary.find(L" • путей: 1 из 2\n • скоростей: 1 из 2\n"), std::wstring::npos)
        << WStringToUTF8(summary);
    // The report table holds Windows-1251: the value as read names its mark by its code.
    const std::string refused = "»: значение «1<U+0301>» не записано: в базе данных оно стало бы «1», в кодировке "
                                "базы данных нет знаков U+0301";
    const auto report = Report();
    for (const std::string& line : {"E|-7|Поле «nom (WAY.00.xml)" + refused + "||||",
                                    "E|-7|Поле «put_nom (VUS.00.xml)" + refused + "||||"})
        EXPECT_EQ(std::count(report.begin(), report.end(), line), 1) << line << "\n" << testing::PrintToString(report);
}

TEST_F(KVLPImportDriver, ARefusedClearingOfDirectionsAndWaysIsToldAndChangesNothing) {
    // Data of the way: directions and ways cannot go.
    auto context = Choose({0, 1});
    const std::int32_t way = AddKvlpWay(*context, L"1001", L"1");
    AddPeriod(L"TPL_NST_KM_PERIOD", way, L"1970-01-01", L"9999-12-31");
    WriteTable("UP", {{{"up_nom", "1001"}, {"type", "Направление"}, {"name", "Москва - Тверь"}},
                      {{"up_nom", "2002"}, {"type", "Направление"}, {"name", "Клин - Тверь"}}});
    WriteTable("WAY", {{{"up_nom", "1001"}, {"nom", "1"}}, {{"up_nom", "1001"}, {"nom", "2"}}});
    const std::wstring all = L"select d.code, d.name, w.code from ADM_DIRECTION d left join ADM_WAY w on "
                             L"w.adm_direction_id = d.id order by 1, 3";
    const Table before = Rows(all);
    context->m_clearDirectionsAndWays = true;
    dbtest::LogCapture log;
    Run(*context);

    const std::string directions =
        "Направления не удалены: на них ссылаются данные таблицы ADM_WAY. Направления не загружены.";
    const std::string ways = "Пути не удалены: на них ссылаются данные таблицы TPL_NST_KM_PERIOD. Пути не загружены.";
    EXPECT_EQ(Timeless(prompt_.seen),
              (std::vector<std::string>{"info Результаты импорта: Импортировано:\n\n • " + directions +
                                        "\n • направлений: 0 из 2\n • " + ways +
                                        "\n • путей: 0 из 2\n\n\nИмпорт выполнен за ЧЧ:ММ:СС"}));
    EXPECT_EQ(Report("up"), (std::vector<std::string>{"E|-32766|" + directions + "||||",
                                                      "I|-1|Импортировано направлений: 0 из 2||||"}));
    EXPECT_EQ(Report("way"), (std::vector<std::string>{"E|-32766|" + ways + "||||",
                                                       "I|-1|Импортировано путей: 0 из 2||||"}));
    const auto errors = log.Lines(1);
    for (const std::string& text : {directions, ways})
        EXPECT_NE(std::find(errors.begin(), errors.end(), UTF8ToWString(text)), errors.end()) << text;
    EXPECT_EQ(Rows(all), before) << "the database as it was";
}

// White space around a code or a name is no part of it, a tab or a no-break
// space as a plain space: the direction, its name, the way and the kilometre
// are stored as a sound package stores them.
TEST_F(KVLPImportDriver, WhiteSpaceAroundCodesAndNamesIsTakenOff) {
    const struct {
        const char* around;
        std::string before;
        std::string after;
    } cases[] = {
        {"none", "", ""},
        {"spaces", " ", "  "},
        {"tab and no-break space", "\t", "\u00A0"},
        {"ideographic space", "\u3000", "\u2003"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.around);
        for (const wchar_t* table : {L"TPL_NST_KM", L"TPL_NST_KM_PERIOD", L"ADM_WAY", L"ADM_DIRECTION"})
            Exec(std::wstring(L"delete from ") + table);
        const auto spaced = [&](const std::string& value) { return c.before + value + c.after; };
        WriteTable("UP", {{{"up_nom", spaced("1001")}, {"type", "Направление"}, {"name", spaced("Москва - Тверь")}}});
        WriteTable("WAY", {{{"up_nom", spaced("1001")}, {"nom", spaced("1")}}});
        WriteTable("KM", {{{"up_nom", spaced("1001")}, {"put_nom", spaced("1")}, {"km", spaced("5")},
                           {"begin_m", "0"}, {"end_m", "1000"}}});
        auto context = Choose({0, 1, 2});
        const size_t seen = prompt_.seen.size();
        Run(*context);
        const auto boxes = Timeless(prompt_.seen);
        ASSERT_EQ(boxes.size(), seen + 1) << testing::PrintToString(boxes);
        EXPECT_EQ(boxes.back(), "info Результаты импорта: Импортировано:\n\n • направлений: 1 из 1\n"
                                " • путей: 1 из 1\n • нестандартных километров: 1 из 1\n\n\n"
                                "Импорт выполнен за ЧЧ:ММ:СС");
        EXPECT_EQ(Rows(L"select d.code, d.name, w.code, k.km from TPL_NST_KM k join TPL_NST_KM_PERIOD p on p.id = "
                       L"k.tpl_nst_km_period_id join ADM_WAY w on w.id = p.adm_way_id join ADM_DIRECTION d on d.id = "
                       L"w.adm_direction_id"),
                  (Table{{L"1001", L"Москва - Тверь", L"1", L"5"}}));
    }
}

// A KVL-P package and an EKASUI package imported at the same moment, on
// connections of their own, each with its own direction: both switch the
// kilometre trigger, write the settings row and renew the kilometre starts,
// waiting for each other instead of failing; both end with their results
// box and load every row.
TEST_F(KVLPImportDriver, AnEKASUIImportAtTheSameMomentLetsBothLoadEveryRow) {
    WriteTable("UP", {{{"up_nom", "1001"}, {"type", "Направление"}, {"name", "Москва - Тверь"}}});
    WriteTable("WAY", {{{"up_nom", "1001"}, {"nom", "1"}}});
    WriteTable("KM", {{{"up_nom", "1001"}, {"put_nom", "1"}, {"km", "5"}, {"begin_m", "0"}, {"end_m", "1100"}},
                      {{"up_nom", "1001"}, {"put_nom", "1"}, {"km", "6"}, {"begin_m", "0"}, {"end_m", "1000"}}});
    implibtest::PackageFolder ekasui;
    ekasui.Write("UP.xml", implibtest::PackageFileXml("UP", {{{"UP_NOM", "2002"}, {"NAME", "Клин - Тверь"},
                                                              {"TYPE", "Направление"}, {"SITEID", "17"}}}));
    ekasui.Write("WAY.xml", implibtest::PackageFileXml("WAY", {{{"UP_NOM", "2002"}, {"NOM", "1"}}}));
    const auto km = [](const std::string& id, const std::string& number) {
        return PackageRow{{"KMID", id},     {"SITEID", "17"},   {"UP_NOM", "2002"}, {"PUT_NOM", "1"},
                          {"KM", number},   {"LENGTH", "1000"}, {"BEGIN_M", "0"},   {"END_M", "1000"},
                          {"ROWSTAMP", id}};
    };
    ekasui.Write("KM.xml", implibtest::PackageFileXml("KM", {km("1", "7"), km("2", "8"), km("3", "9")}));

    const auto other = OtherConnection();
    auto otherUi = std::make_shared<VIBTransaction>(other->StartTransaction());
    VEKASUIImportContext ekasuiContext(other, otherUi, ekasui.WFolder(), L"bpd_17_other.zip");
    std::fill(ekasuiContext.m_dataKinds.begin(), ekasuiContext.m_dataKinds.end(), false);
    ekasuiContext.m_dataKinds[0] = true;
    ekasuiContext.m_defaultKmLength = L"1000";
    RecordingPrompt ekasuiPrompt;
    auto context = Choose({0, 1, 2});
    context->m_defaultKmLength = L"1000";

    std::thread second([&] { ImportEKASUIPackage(ekasuiContext, ekasuiPrompt); });
    Run(*context);
    second.join();
    if (otherUi->IsActive()) other->Commit(*otherUi);
    other->Disconnect();

    EXPECT_EQ(Timeless(prompt_.seen),
              (std::vector<std::string>{"info Результаты импорта: Импортировано:\n\n • направлений: 1 из 1\n"
                                        " • путей: 1 из 1\n • нестандартных километров: 2 из 2\n\n\n"
                                        "Импорт выполнен за ЧЧ:ММ:СС"}));
    EXPECT_EQ(Timeless(ekasuiPrompt.seen),
              (std::vector<std::string>{"info Результаты импорта: Импортировано:\n\n • нестандартных километров: 3 "
                                        "из 3\n\n\nИмпорт выполнен за ЧЧ:ММ:СС"}));
    EXPECT_EQ(Rows(L"select d.code, count(*) from TPL_NST_KM k join TPL_NST_KM_PERIOD p on p.id = "
                   L"k.tpl_nst_km_period_id join ADM_WAY w on w.id = p.adm_way_id join ADM_DIRECTION d on d.id = "
                   L"w.adm_direction_id group by d.code order by d.code"),
              (Table{{L"1001", L"2"}, {L"2002", L"3"}}));
    EXPECT_EQ(Value(L"select rdb$trigger_inactive from rdb$triggers where rdb$trigger_name = "
                    L"'TRG_AFTERINS_NON_STD_KM'"),
              L"0");
    EXPECT_EQ(Value(L"select count(*) from TPL_NST_KM where abs_start is null"), L"0");
}

// The results box waits for the clerk's OK with the package's roads let go
// and all the import wrote saved: another clerk's import of the road goes on
// meanwhile and sees every row.
TEST_F(KVLPImportDriver, AnotherImportOfTheRoadGoesOnWhileTheResultsBoxIsOpen) {
    WriteTable("UP", {{{"up_nom", "1001"}, {"type", "Направление"}, {"name", "Москва - Тверь"}}});
    WriteTable("WAY", {{{"up_nom", "1001"}, {"nom", "1"}}});
    WriteTable("KM", {{{"up_nom", "1001"}, {"put_nom", "1"}, {"km", "5"}, {"begin_m", "0"}, {"end_m", "1100"}},
                      {{"up_nom", "1001"}, {"put_nom", "1"}, {"km", "6"}, {"begin_m", "0"}, {"end_m", "1000"}}});
    const auto other = OtherConnection();
    std::string refused = "(not shown)";
    std::wstring rows;
    prompt_.whileShown = [&] {
        VPackageDirectionLock next(other, {L"импорт пакета ЕКАСУИ bpd_17_other.zip"}, std::chrono::seconds(1));
        const std::optional<VDirectionRefusal> refusal = next.Take({L"1001"});
        refused = refusal ? WStringToUTF8(refusal->Sentence()) : "";
        RunInOwnTransaction(*other, [&](VIBTransaction& transaction) {
            rows = QueryBoundValue(other, transaction, L"select count(*) from TPL_NST_KM");
        });
    };
    Run(*Choose({0, 1, 2}));
    other->Disconnect();
    EXPECT_EQ(refused, "") << "the road is let go before the box";
    EXPECT_EQ(rows, L"2") << "every row saved before the box";
    EXPECT_EQ(Timeless(prompt_.seen),
              (std::vector<std::string>{"info Результаты импорта: Импортировано:\n\n • направлений: 1 из 1\n"
                                        " • путей: 1 из 1\n • нестандартных километров: 2 из 2\n\n\n"
                                        "Импорт выполнен за ЧЧ:ММ:СС"}));
}

// A way an earlier build left with two current periods of its kilometres:
// none is chosen, and the results box names the way and the table and says
// what the clerk can do.
TEST_F(KVLPImportDriver, AWayWithTwoCurrentPeriodsIsNamedInTheBox) {
    WriteTable("KM", {{{"up_nom", "1001"}, {"put_nom", "1"}, {"km", "5"}, {"begin_m", "0"}, {"end_m", "1100"}}});
    auto context = Choose({2});
    const std::int32_t way = AddKvlpWay(*context, L"1001", L"1");
    AddPeriod(L"TPL_NST_KM_PERIOD", way, L"1970-01-01", L"9999-12-31");
    AddPeriod(L"TPL_NST_KM_PERIOD", way, L"2020-01-01", L"9999-12-31");
    Run(*context);
    const auto boxes = Timeless(prompt_.seen);
    ASSERT_EQ(boxes.size(), 1u) << testing::PrintToString(boxes);
    EXPECT_NE(boxes[0].find(" • путь 1001-1: в таблице TPL_NST_KM_PERIOD у него несколько текущих периодов, и данные "
                            "этого пути в неё не загружены; оставьте текущим один период (у лишних поставьте дату конца "
                            "раньше сегодняшней или удалите их) и повторите импорт\n"),
              std::string::npos)
        << boxes[0];
    EXPECT_EQ(Value(L"select count(*) from TPL_NST_KM"), L"0");
    EXPECT_EQ(Value(L"select count(*) from TPL_NST_KM_PERIOD"), L"2");
}

// A KVL-P package and an EKASUI package of the same way, whether named for
// the same road or another, both loading its kilometres in full at the same
// moment, a few times over: the second load waits for the first and then
// clears and loads its own, so the way ends with exactly one package's
// kilometres, and each box counts all it loaded with no file loaded in part.
TEST_F(KVLPImportDriver, AnEKASUIImportOfTheSameWaysAtOnceLeavesOnePackagesKilometres) {
    WriteTable("UP", {{{"up_nom", "1001"}, {"type", "Направление"}, {"name", "Москва - Тверь"}}});
    WriteTable("WAY", {{{"up_nom", "1001"}, {"nom", "1"}}});
    WriteTable("KM", {{{"up_nom", "1001"}, {"put_nom", "1"}, {"km", "5"}, {"begin_m", "0"}, {"end_m", "1100"}},
                      {{"up_nom", "1001"}, {"put_nom", "1"}, {"km", "6"}, {"begin_m", "0"}, {"end_m", "1000"}}});
    Exec(L"insert into ADM_ROAD(code, name) values('58', 'Юго-Восточная')");
    std::map<std::string, implibtest::PackageFolder> ekasui;
    for (const std::string road : {"17", "58"}) {
        implibtest::PackageFolder& folder = ekasui[road];
        folder.Write("UP.xml", implibtest::PackageFileXml("UP", {{{"UP_NOM", "1001"},
                                                                  {"NAME", "Москва - Тверь"},
                                                                  {"TYPE", "Направление"},
                                                                  {"SITEID", road}}}));
        folder.Write("WAY.xml", implibtest::PackageFileXml("WAY", {{{"UP_NOM", "1001"}, {"NOM", "1"}}}));
        const auto km = [&](const std::string& id, const std::string& number) {
            return PackageRow{{"KMID", id},     {"SITEID", road},  {"UP_NOM", "1001"},
                              {"PUT_NOM", "1"}, {"KM", number},    {"LENGTH", "1000"},
                              {"BEGIN_M", "0"}, {"END_M", "1000"}, {"ROWSTAMP", id}};
        };
        folder.Write("KM.xml", implibtest::PackageFileXml("KM", {km("1", "5"), km("2", "6"), km("3", "7")}));
    }
    // KVL-P leaves the length to the kilometre's metres.
    const Table kvlpRows = {{L"5", L"NULL"}, {L"6", L"NULL"}};
    const Table ekasuiRows = {{L"5", L"1000"}, {L"6", L"1000"}, {L"7", L"1000"}};

    const auto other = OtherConnection();
    for (int round = 0; round < 6; ++round) {
        // The EKASUI package is named for the KVL-P tables' road, then for another.
        const std::string road = round < 3 ? "17" : "58";
        SCOPED_TRACE("round " + std::to_string(round) + ", the EKASUI package of road " + road);
        auto otherUi = std::make_shared<VIBTransaction>(other->StartTransaction());
        VEKASUIImportContext ekasuiContext(other, otherUi, ekasui[road].WFolder(),
                                           UTF8ToWString("bpd_" + road + "_other.zip"));
        std::fill(ekasuiContext.m_dataKinds.begin(), ekasuiContext.m_dataKinds.end(), false);
        ekasuiContext.m_dataKinds[0] = true;
        ekasuiContext.m_defaultKmLength = L"1000";
        RecordingPrompt ekasuiPrompt;
        ekasuiPrompt.answerYes = true;
        auto context = Choose({0, 1, 2});
        context->m_defaultKmLength = L"1000";
        context->m_clearData = true;
        const size_t seen = prompt_.seen.size();

        std::thread second([&] { ImportEKASUIPackage(ekasuiContext, ekasuiPrompt); });
        Run(*context);
        second.join();
        if (otherUi->IsActive()) other->Commit(*otherUi);

        const auto boxes = Timeless(prompt_.seen);
        ASSERT_EQ(boxes.size(), seen + 1) << testing::PrintToString(boxes);
        // The direction and the way are stored by the first import of all.
        const std::string stored = round == 0 ? "1 из 1" : "0 из 1, уже были в базе: 1";
        if (round > 0) {
            EXPECT_EQ(boxes.back(), "info Результаты импорта: Импортировано:\n\n • направлений: " + stored +
                                        "\n • путей: " + stored + "\n • нестандартных километров: 2 из 2\n\n\n"
                                        "Импорт выполнен за ЧЧ:ММ:СС");
        }
        EXPECT_NE(boxes.back().find("\n • нестандартных километров: 2 из 2\n\n\n"), std::string::npos)
            << boxes.back();
        EXPECT_EQ(Timeless(ekasuiPrompt.seen),
                  (std::vector<std::string>{"info Результаты импорта: Импортировано:\n\n • нестандартных километров: "
                                            "3 из 3\n\n\nИмпорт выполнен за ЧЧ:ММ:СС"}));
        const Table rows = Rows(L"select k.km, k.len from TPL_NST_KM k order by 1");
        std::string seenRows;
        for (const auto& row : rows) seenRows += WStringToUTF8(row[0]) + ":" + WStringToUTF8(row[1]) + " ";
        EXPECT_TRUE(rows == kvlpRows || rows == ekasuiRows) << seenRows;
        EXPECT_EQ(Value(L"select count(*) from TPL_NST_KM_PERIOD"), L"1");
        EXPECT_EQ(Value(L"select count(*) from TPL_NST_KM where abs_start is null"), L"0");
    }

    // Another import that holds the road past the patience: nothing of the
    // package is loaded or cleared, and the box names that import.
    const Table before = Rows(L"select id, km from TPL_NST_KM order by 1");
    VPackageDirectionLock holder(other, {L"импорт пакета ЕКАСУИ bpd_17_other.zip"});
    ASSERT_FALSE(holder.Take({L"1001"}).has_value());
    auto context = Choose({2});
    context->m_clearData = true;
    context->m_heldPatience = std::chrono::seconds(2);
    const size_t seen = prompt_.seen.size();
    Run(*context);
    holder.Release();
    other->Disconnect();
    const auto boxes = Timeless(prompt_.seen);
    ASSERT_EQ(boxes.size(), seen + 1) << testing::PrintToString(boxes);
    const std::string& told = boxes.back();
    EXPECT_EQ(
        told.rfind(
            "info Результаты импорта: Импортировано:\n\n • Пакет не загружен, ничего из него не записано: направление "
            "1001 дольше 2 с загружает импорт пакета ЕКАСУИ bpd_17_other.zip пользователя ",
            0),
        0u)
        << told;
    EXPECT_NE(told.find("; повторите импорт, когда тот закончится. Направление 1001 названо в таблицах пакета.\n\n\n"
                        "Импорт выполнен за ЧЧ:ММ:СС"),
              std::string::npos)
        << told;
    EXPECT_EQ(told.find("нестандартных километров"), std::string::npos) << told;
    EXPECT_EQ(Rows(L"select id, km from TPL_NST_KM order by 1"), before);
}

// The window's unsaved import holds the direction the package loads: the
// package, run from the same window, loads nothing of it and leaves the clerk's
// unsaved work unsaved, his to save or cancel as its box says.
TEST_F(KVLPImportDriver, ARefusedDirectionLeavesTheWindowsUnsavedWorkUnsaved) {
    WriteTable("KM", {{{"up_nom", "1001"}, {"put_nom", "1"}, {"km", "5"}, {"begin_m", "0"}, {"end_m", "1100"}}});
    db_->Commit(*ui_);
    *ui_ = db_->StartTransaction();
    ASSERT_TRUE(LockDirectionsInTransaction(db_, *ui_, {L"1001"},
                                            {L"импорт паспортных данных КВЛП (CSV)", VDirectionsHeld::UntilSaved})
                    .empty());
    db_->ExecuteImmediate(*ui_, L"insert into ADM_DIRECTION(code, name, enu_dir_type_id) values('2001', 'Клин', 1)");
    auto context = Choose({2});
    context->m_heldPatience = std::chrono::seconds(2);
    Run(*context);
    const auto boxes = Timeless(prompt_.seen);
    ASSERT_EQ(boxes.size(), 1u) << testing::PrintToString(boxes);
    EXPECT_NE(boxes[0].find("загруженный в этом окне программы и не сохранённый; сохраните или отмените его и "
                            "повторите импорт."),
              std::string::npos)
        << boxes[0];
    const auto other = OtherConnection();
    std::wstring saved;
    RunInOwnTransaction(*other, [&](VIBTransaction& transaction) {
        saved = QueryBoundValue(other, transaction, L"select count(*) from ADM_DIRECTION where code = ?", L"2001");
    });
    other->Disconnect();
    EXPECT_EQ(saved, L"0") << "the clerk's unsaved work is not saved by the refused import";
    db_->Rollback(*ui_);
    *ui_ = db_->StartTransaction();
    EXPECT_EQ(Value(L"select count(*) from ADM_DIRECTION where code = '2001'"), L"0") << "cancelled";
    EXPECT_EQ(Value(L"select count(*) from TPL_NST_KM"), L"0");
}

// A clerk's unsaved edit of the road's row (its name changed in the editor,
// in the window's transaction or another clerk's) is no load of its
// kilometres: the load neither waits for it nor leaves its file unloaded,
// and the edit stays the clerk's to save.
TEST_F(KVLPImportDriver, AnUnsavedEditOfTheRoadsRowLeavesTheKilometresLoaded) {
    WriteTable("UP", {{{"up_nom", "1001"}, {"type", "Направление"}, {"name", "Москва - Тверь"}}});
    WriteTable("WAY", {{{"up_nom", "1001"}, {"nom", "1"}}});
    WriteTable("KM", {{{"up_nom", "1001"}, {"put_nom", "1"}, {"km", "5"}, {"begin_m", "0"}, {"end_m", "1100"}},
                      {{"up_nom", "1001"}, {"put_nom", "1"}, {"km", "6"}, {"begin_m", "0"}, {"end_m", "1000"}}});
    for (const bool ownWindow : {true, false}) {
        SCOPED_TRACE(ownWindow ? "the window's transaction" : "another clerk");
        const auto other = OtherConnection();
        VIBTransaction clerk = other->StartTransaction();
        VIBDatabase& editor = ownWindow ? *db_ : *other;
        VIBTransaction& edit = ownWindow ? *ui_ : clerk;
        // The window's transaction as a clerk who opened the roads has it.
        db_->Commit(*ui_);
        *ui_ = db_->StartTransaction();
        editor.ExecuteImmediate(edit, L"update ADM_ROAD set name = 'Московская ж.д.' where code = '17'");
        auto context = Choose({0, 1, 2});
        context->m_clearData = true;
        context->m_heldPatience = std::chrono::seconds(2);
        const size_t seen = prompt_.seen.size();
        Run(*context);
        const auto boxes = Timeless(prompt_.seen);
        ASSERT_EQ(boxes.size(), seen + 1) << testing::PrintToString(boxes);
        EXPECT_NE(boxes.back().find("\n • нестандартных километров: 2 из 2\n\n\n"), std::string::npos) << boxes.back();
        EXPECT_EQ(boxes.back().find("не загружен"), std::string::npos) << boxes.back();
        EXPECT_TRUE(edit.IsActive()) << "the clerk's edit is his to save";
        editor.Commit(edit);
        if (clerk.IsActive()) other->Rollback(clerk);
        other->Disconnect();
        if (!ui_->IsActive()) *ui_ = db_->StartTransaction();
        EXPECT_EQ(Value(L"select name from ADM_ROAD where code = '17'"), L"Московская ж.д.");
        EXPECT_EQ(Rows(L"select km from TPL_NST_KM order by 1"), (Table{{L"5"}, {L"6"}}));
        Exec(L"update ADM_ROAD set name = 'Московская' where code = '17'");
    }
}

// A package holds every direction its tables' rows name, those of a table
// without UP and WAY too: another import that holds one of them past the
// patience keeps the whole package out, and the box names the direction.
TEST_F(KVLPImportDriver, APackageHoldsEveryDirectionItsTablesName) {
    WriteTable("KM", {{{"up_nom", "1001"}, {"put_nom", "1"}, {"km", "5"}, {"begin_m", "0"}, {"end_m", "1100"}},
                      {{"up_nom", "2002"}, {"put_nom", "1"}, {"km", "6"}, {"begin_m", "0"}, {"end_m", "1000"}}});
    auto context = Choose({2});
    AddKvlpWay(*context, L"1001", L"1");
    AddKvlpWay(*context, L"2002", L"1");
    RunWhileAnotherImportHolds(*context, L"2002");
    EXPECT_EQ(context->m_directionCodes, (std::vector<std::wstring>{L"1001", L"2002"}));
    const auto boxes = Timeless(prompt_.seen);
    ASSERT_EQ(boxes.size(), 1u) << testing::PrintToString(boxes);
    EXPECT_EQ(
        boxes[0].rfind("info Результаты импорта: Импортировано:\n\n • Пакет не загружен, ничего из него не записано: "
                       "направление 2002 дольше 2 с загружает импорт пакета ЕКАСУИ bpd_58_other.zip пользователя ",
                       0),
        0u)
        << boxes[0];
    EXPECT_EQ(Value(L"select count(*) from TPL_NST_KM"), L"0");
}

// The directions are read once the kinds are chosen, from the tables those
// kinds read, not when the package is: a table the import leaves alone holds
// nothing up. Another import holds direction 2002 of the speeds past the
// patience; the kilometres of 1001 load all the same.
TEST_F(KVLPImportDriver, ATableOfAKindNotChosenHoldsNoDirection) {
    WriteTable("KM", {{{"up_nom", "1001"}, {"put_nom", "1"}, {"km", "5"}, {"begin_m", "0"}, {"end_m", "1100"}}});
    const PackageRow speed = {{"up_nom", "2002"}, {"put_nom", "1"}, {"begin_km", "1"}, {"begin_m", "0"},
                              {"end_km", "1"},    {"end_m", "500"}, {"vpass", "100"}};
    WriteTable("VUS", {speed});
    auto context = Choose({2});
    EXPECT_TRUE(context->m_directionCodes.empty()) << "choosing the package reads no table but WAY";
    AddKvlpWay(*context, L"1001", L"1");
    AddKvlpWay(*context, L"2002", L"1");
    RunWhileAnotherImportHolds(*context, L"2002");
    EXPECT_EQ(context->m_directionCodes, (std::vector<std::wstring>{L"1001"}));
    const auto boxes = Timeless(prompt_.seen);
    ASSERT_EQ(boxes.size(), 1u) << testing::PrintToString(boxes);
    EXPECT_NE(boxes[0].find(" • нестандартных километров: 1 из 1\n"), std::string::npos) << boxes[0];
    EXPECT_EQ(Rows(L"select km from TPL_NST_KM"), (Table{{L"5"}}));
}

// Emptying the directions or the ways writes every direction of the
// database: the package holds them all, not only its own. Another import
// holds direction 3003, which the package does not name, past the patience:
// nothing is emptied or loaded, and the box names the direction.
TEST_F(KVLPImportDriver, TheClearingHoldsEveryDirectionOfTheDatabase) {
    WriteTable("UP", {{{"up_nom", "1001"}, {"type", "Направление"}, {"name", "Москва - Тверь"}}});
    WriteTable("WAY", {{{"up_nom", "1001"}, {"nom", "1"}}});
    const std::wstring all = L"select d.code, w.code from ADM_DIRECTION d left join ADM_WAY w on "
                             L"w.adm_direction_id = d.id order by 1, 2";
    const auto other = OtherConnection();
    for (const size_t kind : {kKVLPDirectionKind, kKVLPWayKind}) {
        SCOPED_TRACE(kind == kKVLPDirectionKind ? "the directions" : "the ways");
        Exec(L"delete from ADM_WAY");
        Exec(L"delete from ADM_DIRECTION");
        // Directions without ways yet for the directions, which are emptied
        // only then; ways of both for the ways.
        for (const wchar_t* direction : {L"1001", L"3003"})
            if (kind == kKVLPDirectionKind)
                Exec(std::wstring(L"insert into ADM_DIRECTION(code, name, enu_dir_type_id) values('") + direction +
                     L"', 'Направление', 0)");
            else
                AddWay(direction, L"1");
        const Table before = Rows(all);
        auto context = Choose({kind});
        context->m_clearDirectionsAndWays = true;
        context->m_heldPatience = std::chrono::seconds(2);
        VPackageDirectionLock holder(other, {L"импорт пакета ЕКАСУИ bpd_58_other.zip"});
        ASSERT_FALSE(holder.Take({L"3003"}).has_value());
        RecordingPrompt prompt;
        KVLP_ImportPackage(*context, prompt);
        holder.Release();
        const auto boxes = Timeless(prompt.seen);
        ASSERT_EQ(boxes.size(), 1u) << testing::PrintToString(boxes);
        EXPECT_EQ(boxes[0].rfind("info Результаты импорта: Импортировано:\n\n • Пакет не загружен, ничего из него не "
                                 "записано: направление 3003 дольше 2 с загружает импорт пакета ЕКАСУИ bpd_58_other.zip "
                                 "пользователя ",
                                 0),
                  0u)
            << boxes[0];
        EXPECT_NE(boxes[0].find(" Пакет удаляет направления и пути базы данных, направление 3003 среди них.\n"),
                  std::string::npos)
            << boxes[0];
        EXPECT_EQ(Rows(all), before);
    }
    other->Disconnect();
}

// A kind whose direction or way is not in the database (not loaded with
// it): nothing of it is loaded, and the box says why beside the kind's count.
TEST_F(KVLPImportDriver, AKindLeftOutForWantOfItsDirectionOrWaySaysWhy) {
    WriteTable("UP", {{{"up_nom", "1001"}, {"type", "Направление"}, {"name", "Москва - Тверь"}}});
    WriteTable("WAY", {{{"up_nom", "1001"}, {"nom", "1"}}});
    const PackageRow stretch = {{"put_nom", "1"}, {"begin_km", "3"}, {"begin_m", "0"},
                                {"end_km", "3"},  {"end_m", "500"},  {"type", "0"}};
    WriteTable("SCR", {implibtest::Merged(stretch, {{"up_nom", "1001"}}),
                       implibtest::Merged(stretch, {{"up_nom", "1001"}, {"begin_km", "4"}, {"end_km", "4"}})});
    const struct {
        const char* name;
        bool directionThere;
        std::string told;
    } cases[] = {
        {"no direction", false, " • строки направления 1001 не загружены: направления нет в базе данных\n"},
        {"no way", true, ": пути нет в базе данных\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.directionThere) Exec(L"insert into ADM_DIRECTION(code, name) values('1001', 'Москва - Тверь')");
        const size_t seen = prompt_.seen.size();
        Run(*Choose({11}));
        const auto boxes = Timeless(prompt_.seen);
        ASSERT_EQ(boxes.size(), seen + 1) << testing::PrintToString(boxes);
        const size_t at = boxes.back().find(c.told);
        EXPECT_NE(at, std::string::npos) << boxes.back();
        EXPECT_EQ(boxes.back().find(c.told, at + 1), std::string::npos) << "told once: " << boxes.back();
        EXPECT_NE(boxes.back().find(" • типов скреплений: 0 из 2\n"), std::string::npos) << boxes.back();
        EXPECT_EQ(Value(L"select count(*) from ADM_WAY"), L"0");
    }
}

// Another clerk's unsaved edit of a kilometre of another direction holds
// no package up: the package resets and recomputes the starts of its own
// directions' kilometres only, the box tells no failure, and the edited
// kilometre is the clerk's to save.
TEST_F(KVLPImportDriver, AnUnsavedKilometreEditOfAnotherDirectionHoldsNoPackageUp) {
    WriteTable("UP", {{{"up_nom", "1001"}, {"type", "Направление"}, {"name", "Москва - Тверь"}}});
    WriteTable("WAY", {{{"up_nom", "1001"}, {"nom", "1"}}});
    WriteTable("KM", {{{"up_nom", "1001"}, {"put_nom", "1"}, {"km", "5"}, {"begin_m", "0"}, {"end_m", "1100"}},
                      {{"up_nom", "1001"}, {"put_nom", "1"}, {"km", "6"}, {"begin_m", "0"}, {"end_m", "1000"}}});
    auto context = Choose({0, 1, 2});
    const std::int32_t otherWay = AddKvlpWay(*context, L"2002", L"1");
    AddPeriod(L"TPL_NST_KM_PERIOD", otherWay, L"2020-01-01", L"9999-12-31");
    Exec(L"insert into TPL_NST_KM(tpl_nst_km_period_id, km, start_m, end_m, len) values((select max(id) from "
         L"TPL_NST_KM_PERIOD), 3, 0, 1000, 1000)");
    // A start cached earlier (the trigger clears it at an insert).
    Exec(L"update TPL_NST_KM set abs_start = 3000 where km = 3");
    const auto other = OtherConnection();
    VIBTransaction clerk = other->StartTransaction();
    other->ExecuteImmediate(clerk, L"update TPL_NST_KM set len = 1001 where km = 3");
    context->m_heldPatience = std::chrono::seconds(2);
    Run(*context);
    EXPECT_TRUE(clerk.IsActive());
    other->Commit(clerk);
    other->Disconnect();
    EXPECT_EQ(Timeless(prompt_.seen),
              (std::vector<std::string>{"info Результаты импорта: Импортировано:\n\n • направлений: 1 из 1\n"
                                        " • путей: 1 из 1\n • нестандартных километров: 2 из 2\n\n\n"
                                        "Импорт выполнен за ЧЧ:ММ:СС"}));
    // The package's kilometres have their starts; the other direction's
    // kilometre keeps its own.
    EXPECT_EQ(Rows(L"select d.code, k.km, k.len, iif(d.code = '2002', cast(k.abs_start as integer), iif(k.abs_start "
                   L"is null, 'none', 'some')) from TPL_NST_KM k join TPL_NST_KM_PERIOD p on p.id = "
                   L"k.tpl_nst_km_period_id join ADM_WAY w on w.id = p.adm_way_id join ADM_DIRECTION d on d.id = "
                   L"w.adm_direction_id order by 1, 2"),
              (Table{{L"1001", L"5", L"NULL", L"some"},
                     {L"1001", L"6", L"NULL", L"some"},
                     {L"2002", L"3", L"1001", L"3000"}}));
}

// The clerk stops the wait for another import that holds the package's
// direction («Отменить» of the waiting window): the wait ends at once,
// nothing of the package is loaded, and the box says why.
TEST_F(KVLPImportDriver, AWaitTheClerkCancelsLoadsNothingAndSaysSo) {
    WriteTable("UP", {{{"up_nom", "1001"}, {"type", "Направление"}, {"name", "Москва - Тверь"}}});
    WriteTable("WAY", {{{"up_nom", "1001"}, {"nom", "1"}}});
    WriteTable("KM", {{{"up_nom", "1001"}, {"put_nom", "1"}, {"km", "5"}, {"begin_m", "0"}, {"end_m", "1100"}}});
    const auto other = OtherConnection();
    VPackageDirectionLock holder(other, {L"импорт пакета ЕКАСУИ bpd_17_other.zip"});
    ASSERT_FALSE(holder.Take({L"1001"}).has_value());
    std::vector<std::string> windows;
    {
        implibtest::ProgressWindows progress;
        progress.PressCancel();
        Run(*Choose({0, 1, 2}));
        windows = progress.Calls();
    }
    holder.Release();
    other->Disconnect();
    EXPECT_NE(std::find(windows.begin(), windows.end(), "window 1 Импорт данных из БПД КВЛП"), windows.end())
        << testing::PrintToString(windows);
    const auto boxes = Timeless(prompt_.seen);
    ASSERT_EQ(boxes.size(), 1u) << testing::PrintToString(boxes);
    EXPECT_EQ(boxes[0].rfind("info Результаты импорта: Импортировано:\n\n • Пакет не загружен, ничего из него не "
                             "записано: направление 1001 держит импорт пакета ЕКАСУИ bpd_17_other.zip пользователя ",
                             0),
              0u)
        << boxes[0];
    EXPECT_NE(boxes[0].find("; ожидание его конца отменено. Направление 1001 названо в таблицах пакета.\n\n\nИмпорт "
                            "выполнен за ЧЧ:ММ:СС"),
              std::string::npos)
        << boxes[0];
    EXPECT_EQ(Value(L"select count(*) from ADM_DIRECTION"), L"0");
    EXPECT_EQ(Value(L"select count(*) from TPL_NST_KM"), L"0");
}

// The kilometre trigger held by another import past the wait: the KVL-P
// kilometres are loaded all the same, since the load switches no trigger for
// the database, and the box tells no switch.
TEST_F(KVLPImportDriver, AKilometreLoadGoesOnPastATriggerHeldElsewhere) {
    WriteTable("UP", {{{"up_nom", "1001"}, {"type", "Направление"}, {"name", "Москва - Тверь"}}});
    WriteTable("WAY", {{{"up_nom", "1001"}, {"nom", "1"}}});
    WriteTable("KM", {{{"up_nom", "1001"}, {"put_nom", "1"}, {"km", "5"}, {"begin_m", "0"}, {"end_m", "1100"}}});
    const auto other = OtherConnection();
    VIBTransaction held = other->StartTransaction();
    other->ExecuteImmediate(held, L"ALTER TRIGGER TRG_AFTERINS_NON_STD_KM ACTIVE");
    auto context = Choose({0, 1, 2});
    context->m_heldPatience = std::chrono::seconds(2);
    Run(*context);
    other->Rollback(held);
    other->Disconnect();
    EXPECT_EQ(Timeless(prompt_.seen),
              (std::vector<std::string>{
                  "info Результаты импорта: Импортировано:\n\n • направлений: 1 из 1\n • путей: 1 из 1\n"
                  " • нестандартных километров: 1 из 1\n\n\n"
                  "Импорт выполнен за ЧЧ:ММ:СС"}));
    EXPECT_EQ(Value(L"select count(*) from TPL_NST_KM"), L"1");
    EXPECT_EQ(Value(L"select rdb$trigger_inactive from rdb$triggers where rdb$trigger_name = "
                    L"'TRG_AFTERINS_NON_STD_KM'"),
              L"0");
}

}  // namespace

// A full load of the administrative structure replaces the road's units, and
// with them their sections on every way of the road: the package holds the
// directions whose ways have such sections too. The window's unsaved passport
// CSV import of direction 3003, with a section of road 17 the package does not
// name, keeps the whole package out past the patience; the box names the
// direction, and 3003's section stays under the import that holds it.
TEST_F(KVLPImportDriver, AFullLoadOfTheRoadsUnitsHoldsTheDirectionsOfItsSections) {
    WritePackageOfEveryKind();
    AddRoadSection(L"17", L"3003", L"1");
    const std::wstring sections = L"select d.code, s.start_km, s.end_km from TPL_DIST_SECTION s join ADM_DISTANTION d "
                                  L"on d.id = s.adm_distantion_id order by 1";
    const Table before = Rows(sections);
    ASSERT_EQ(before, (Table{{L"99", L"1", L"9"}}));
    const auto other = OtherConnection();
    VIBTransaction window = other->StartTransaction();
    ASSERT_TRUE(LockDirectionsInTransaction(other, window, {L"3003"},
                                            {L"импорт паспортных данных КВЛП (CSV)", VDirectionsHeld::UntilSaved})
                    .empty());
    auto context = Choose({kKVLPDirectionKind, kKVLPWayKind, kKVLPAdmKind});
    ASSERT_EQ(context->m_wayMode, ALL_WAYS);
    context->m_heldPatience = std::chrono::seconds(2);
    Run(*context);
    other->Rollback(window);
    other->Disconnect();
    const auto boxes = Timeless(prompt_.seen);
    ASSERT_EQ(boxes.size(), 1u) << testing::PrintToString(boxes);
    EXPECT_EQ(boxes[0].rfind("info Результаты импорта: Импортировано:\n\n • Пакет не загружен, ничего из него не "
                             "записано: направление 3003 дольше 2 с держит импорт паспортных данных КВЛП (CSV) "
                             "пользователя ",
                             0),
              0u)
        << boxes[0];
    EXPECT_NE(boxes[0].find("загруженный в окне программы и не сохранённый; повторите импорт, когда тот сохранят или "
                            "отменят."),
              std::string::npos)
        << boxes[0];
    EXPECT_EQ(Rows(sections), before) << "the road's units and 3003's section stay";
    EXPECT_EQ(Value(L"select count(*) from ADM_DIRECTION where code = '1001'"), L"0") << "nothing of the package";
}
