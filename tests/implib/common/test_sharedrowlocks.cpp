// Rows that the imports of several directions of a road share (the road's
// administrative structure with its default node and sections, its stations
// and their parks, the curves and section periods a full load replaces on the
// directions it holds): packages at once end with the rows of one order, or
// the later one waits; the KVL-P clearing deletes only the directions it
// holds; a direction code that cannot be a direction's is refused alone, and
// a road code that cannot be a road's is told before any statement meets it;
// and a package refused whole says so and why the direction held concerns it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "baselib/progress.h"
#include "baselib/text.h"
#include "common/waits.h"
#include "dblib/dblib.h"
#include "implib/common/directionlock.h"
#include "implib/common/importprompt.h"
#include "implib/ekasui/ekasuidriver.h"
#include "implib/kvlp/kvlpdriver.h"
#include "implib/kvlp/kvlpkinds.h"
#include "implib/importfixture.h"
#include "implib/kvlpfixture.h"
#include "implib/progresslog.h"

namespace sharedrowlocks {

using implibtest::PackageFileXml;
using implibtest::PackageRow;
using implibtest::Timeless;
using Table = std::vector<std::vector<std::wstring>>;
using namespace std::chrono_literals;

// Answers every question yes (a road to make, a database of several roads)
// and keeps every box; one prompt an import.
class YesPrompt : public VImportPrompt {
public:
    void ShowError(const std::wstring& text) override { boxes.push_back("error: " + WStringToUTF8(text)); }
    void ShowInformation(const std::wstring& text, const std::wstring& caption) override {
        boxes.push_back("info " + WStringToUTF8(caption) + ": " + WStringToUTF8(text));
    }
    bool Ask(const std::wstring&, const std::wstring&, bool) override { return true; }

    std::vector<std::string> boxes;
};

// While it lives, every progress window made writes down the messages it
// is given, from whatever thread: an import that waits for another shows
// "…; ожидание" on its waiting window.
class MessageWatch {
public:
    MessageWatch() {
        SetProgressWindowFactory([state = state_](uint64_t, const wchar_t*, bool) { return new Window(state); });
    }
    ~MessageWatch() { SetProgressWindowFactory(nullptr); }
    MessageWatch(const MessageWatch&) = delete;
    MessageWatch& operator=(const MessageWatch&) = delete;

    // A waiting message, one that holds `about` where given.
    bool SawWaiting(const std::string& about = "") const {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return std::any_of(state_->messages.begin(), state_->messages.end(), [&](const std::string& message) {
            return message.find("; ожидание") != std::string::npos && message.find(about) != std::string::npos;
        });
    }
    std::vector<std::string> Messages() const {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->messages;
    }

private:
    struct State {
        mutable std::mutex mutex;
        std::vector<std::string> messages;
    };
    class Window : public VProgressInterface {
    public:
        explicit Window(std::shared_ptr<State> state) : state_(std::move(state)) {}
        void SetRange(uint64_t, uint64_t) override {}
        void SetPosition(uint64_t, uint64_t) override {}
        void Step(uint64_t) override {}
        void SetMessage(uint64_t, const wchar_t* text) override {
            std::lock_guard<std::mutex> lock(state_->mutex);
            state_->messages.push_back(WStringToUTF8(text));
        }
        void SetTitle(const wchar_t*) override {}
        bool IsCancelled() override { return false; }
        void Update() override {}

    private:
        std::shared_ptr<State> state_;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// A kind that holds its import, once it holds what it writes and before it
// writes the kinds after it, until the test opens it: the interleaving a test
// needs happens because the test lets it, not by a clock.
struct Gate {
    std::atomic<bool> entered{false};
    std::atomic<bool> open{false};

    void Pass() {
        entered = true;
        if (!testing_support::WaitUntil([this] { return open.load(); }))
            ADD_FAILURE() << "the test never opened the gate of its import";
    }
};

// The gate of each import's context (the KVL-P one's under null).
std::mutex g_gatesMutex;
std::map<const void*, Gate*> g_gates;

void PassGate(const void* context) {
    Gate* gate = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_gatesMutex);
        const auto found = g_gates.find(context);
        if (found != g_gates.end()) gate = found->second;
    }
    if (gate) gate->Pass();
}

// Registers the gate of an import while it lives.
class GateOf {
public:
    GateOf(const void* context, Gate& gate) : context_(context) {
        std::lock_guard<std::mutex> lock(g_gatesMutex);
        g_gates[context_] = &gate;
    }
    ~GateOf() {
        std::lock_guard<std::mutex> lock(g_gatesMutex);
        g_gates.erase(context_);
    }
    GateOf(const GateOf&) = delete;
    GateOf& operator=(const GateOf&) = delete;

private:
    const void* context_;
};

void GateWorker(VEKASUIImportContext* context) {
    if (EnterWorker(*context)) PassGate(context);
    LeaveWorker(*context);
}

// The KVL-P directions, run once the gate is open.
void GatedKvlpDirections(VKVLPImportContext& context, VKVLPWorkerCells& cells) {
    PassGate(nullptr);
    KVLPKinds()[kKVLPDirectionKind].worker(context, cells);
}

size_t EkasuiKind(const wchar_t* title) {
    const VEKASUIKindTable& kinds = EKASUIKinds();
    const auto found = std::find_if(kinds.begin(), kinds.end(),
                                    [&](const VEKASUIKind& kind) { return kind.title == std::wstring(title); });
    EXPECT_NE(found, kinds.end()) << WStringToUTF8(title);
    return size_t(found - kinds.begin());
}

// An EKASUI package of one direction of a road in a folder of its own.
struct EkasuiPackage {
    implibtest::PackageFolder folder;
    std::string road;
    std::string direction;

    void Write(const std::string& stem, const std::vector<PackageRow>& rows) const {
        folder.Write(stem + ".xml", PackageFileXml(stem, rows));
    }
    PackageRow Row(const PackageRow& given) const { return implibtest::Merged({{"SITEID", road}}, given); }
    // Kilometre 5 of way 1 of the direction, 1000 m long, a row of KM.xml.
    PackageRow Kilometre(const std::string& id, const std::string& of) const {
        return Row({{"KMID", id},
                    {"UP_NOM", of},
                    {"PUT_NOM", "1"},
                    {"KM", "5"},
                    {"LENGTH", "1000"},
                    {"BEGIN_M", "0"},
                    {"END_M", "1000"},
                    {"ROWSTAMP", id}});
    }

    // The direction, its ways 1 and 2 with their identifiers.
    void WriteWays() const {
        Write("UP", {Row({{"UP_NOM", direction}, {"NAME", "Направление " + direction}, {"TYPE", "Направление"}})});
        Write("WAY", {Row({{"WAYID", direction + "1"},
                           {"UP_NOM", direction},
                           {"NOM", "1"},
                           {"ASSETNUM", "A-" + direction + "-1"},
                           {"ROWSTAMP", "1"}}),
                      Row({{"WAYID", direction + "2"},
                           {"UP_NOM", direction},
                           {"NOM", "2"},
                           {"ASSETNUM", "A-" + direction + "-2"},
                           {"ROWSTAMP", "2"}})});
    }
    // The road's whole administrative structure, as every package of the
    // road carries it (ИЧ 10, ПЧ 20, its ПЧУ, ПД and ПДБ 1), with a boundary
    // of each unit on way 1 of the direction: a full load.
    void WriteStructure() const {
        const auto unit = [&](const std::string& type, const std::string& id, const std::string& number,
                              const std::string& parent) {
            PackageRow row = Row({{"TYPE", type},
                                  {"ID", id},
                                  {"NUM", number},
                                  {"CLIMATE", "1"},
                                  {"CHIEF_NAME", "Иванов"},
                                  {"PODRID", "5" + id},
                                  {"ROWSTAMP", "4" + id}});
            if (!parent.empty()) row.emplace_back("PARENT_ID", parent);
            return row;
        };
        Write("PODR", {unit("ИЧ", "1", "10", ""), unit("ПЧ", "2", "20", ""), unit("ПЧУ", "11", "1", "2"),
                       unit("ПД", "21", "1", "11"), unit("ПДБ", "31", "1", "21")});
        const auto bound = [&](const std::string& type, const std::string& id, const std::string& row) {
            return Row({{"TYPE", type},
                        {"ID", id},
                        {"UP_NOM", direction},
                        {"PUT_NOM", "1"},
                        {"BEGIN_KM", "10"},
                        {"BEGIN_M", "0"},
                        {"END_KM", "11"},
                        {"END_M", "500"},
                        {"PODRGRID", direction + row},
                        {"ROWSTAMP", "6" + row}});
        };
        Write("PODRGR", {bound("ИЧ", "1", "1"), bound("ПЧ", "2", "2"), bound("ПЧУ", "11", "3"), bound("ПД", "21", "4"),
                         bound("ПДБ", "31", "5")});
    }
    // Three curves on the identifier of way 1.
    void WriteCurves() const {
        std::vector<PackageRow> curves;
        for (int i = 1; i <= 3; ++i)
            curves.push_back(Row({{"CURVEID", "C" + direction + "-" + std::to_string(i)},
                                  {"ASSETNUM", "A-" + direction + "-1"},
                                  {"KMN", std::to_string(i)},
                                  {"MN", "100"},
                                  {"KMK", std::to_string(i)},
                                  {"MK", "900"},
                                  {"L", "800"},
                                  {"R", "650"},
                                  {"NAPR", "1"},
                                  {"CHANGEDATE", "2023-05-01"},
                                  {"ROWSTAMP", std::to_string(i)}}));
        Write("CURVES", curves);
    }
};

// One import of a package on a connection of its own, as another clerk's
// program runs it.
struct EkasuiRun {
    std::shared_ptr<VIBDatabase> database;
    std::shared_ptr<VIBTransaction> ui;
    std::unique_ptr<VEKASUIImportContext> context;
    YesPrompt prompt;
    VEKASUIKindTable kinds = EKASUIKinds();

    EkasuiRun(std::shared_ptr<VIBDatabase> connection, const EkasuiPackage& package, const std::vector<size_t>& chosen)
        : database(std::move(connection)), ui(std::make_shared<VIBTransaction>(database->StartTransaction())) {
        context = std::make_unique<VEKASUIImportContext>(database, ui, package.folder.WFolder(),
                                                         UTF8ToWString("bpd_" + package.road + "_" + package.direction +
                                                                       ".zip"));
        std::fill(context->m_dataKinds.begin(), context->m_dataKinds.end(), false);
        for (size_t kind : chosen) context->m_dataKinds[kind] = true;
        context->m_defaultKmLength = L"1000";
        // Far above what the imports it may wait for take on a loaded machine.
        context->m_heldPatience = 20min;
    }
    // A kind in front of the kind at `position` that holds the import at
    // its gate.
    void GateBefore(size_t position, Gate& gate) {
        kinds.insert(kinds.begin() + long(position),
                     {L"Задержка", VEKASUIKindRole::Uncounted, {{L"Задержка...", L"", GateWorker}}});
        context->m_dataKinds.insert(context->m_dataKinds.begin() + long(position), true);
        gateOf = std::make_unique<GateOf>(context.get(), gate);
    }
    std::unique_ptr<GateOf> gateOf;
    void Run() { ImportEKASUIPackage(*context, prompt, kinds); }
    void End() {
        if (ui->IsActive()) database->Commit(*ui);
        gateOf.reset();
        context.reset();
        database->Disconnect();
    }
};

// The lines of a box that tell a row or a file not loaded, or the server's
// words: none in a box of a sound package. A file the package does not have
// is no refusal.
std::vector<std::string> Refusals(const std::string& box) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < box.size()) {
        size_t end = box.find('\n', start);
        if (end == std::string::npos) end = box.size();
        const std::string line = box.substr(start, end - start);
        if (line.find("(файла нет в пакете)") != std::string::npos) {
            start = end + 1;
            continue;
        }
        for (const char* word : {"не загруж", "другие значения", "не найден", "violation", "constraint", "deadlock",
                                 "conflict", "Пакет не загружен"})
            if (line.find(word) != std::string::npos) {
                lines.push_back(line);
                break;
            }
        start = end + 1;
    }
    return lines;
}

class SharedRoadRows : public implibtest::ImportTest {
protected:
    // The directions whose ways hold sections of the road's units, each with
    // its count of sections, of all four levels.
    Table SectionDirections(const std::string& road) {
        std::wstring sql;
        for (const wchar_t* level : {L"dist", L"pchu", L"pd", L"pdb"}) {
            const std::wstring unit = std::wstring(level) == L"dist"   ? L"s.adm_distantion_id"
                                      : std::wstring(level) == L"pchu" ? L"(select adm_distantion_id from adm_pchu "
                                                                         L"where id = s.adm_pchu_id)"
                                      : std::wstring(level) == L"pd"
                                          ? L"(select u.adm_distantion_id from adm_pd x join adm_pchu u on u.id = "
                                            L"x.adm_pchu_id where x.id = s.adm_pd_id)"
                                          : L"(select u.adm_distantion_id from adm_pdb b join adm_pd x on x.id = "
                                            L"b.adm_pd_id join adm_pchu u on u.id = x.adm_pchu_id where b.id = "
                                            L"s.adm_pdb_id)";
            sql += (sql.empty() ? L"" : L" union all ") + std::wstring(L"select d.code from tpl_") + level +
                   L"_section s join tpl_" + level + L"_section_period p on p.id = s.tpl_" + level +
                   L"_section_period_id join adm_way w on w.id = p.adm_way_id join adm_direction d on d.id = "
                   L"w.adm_direction_id join adm_distantion u on u.id = " +
                   unit + L" join adm_road r on r.id = u.adm_road_id where r.code = '" + UTF8ToWString(road) + L"'";
        }
        return Rows(L"select code, count(*) from (" + sql + L") group by code order by code");
    }
    // The section periods of every level that hold no section.
    std::wstring EmptySectionPeriods() {
        std::wstring sql = L"select ";
        for (const wchar_t* level : {L"dist", L"pchu", L"pd", L"pdb"})
            sql += std::wstring(level == std::wstring(L"dist") ? L"" : L" + ") + L"(select count(*) from tpl_" + level +
                   L"_section_period p where not exists (select 1 from tpl_" + level + L"_section s where s.tpl_" +
                   level + L"_section_period_id = p.id))";
        return Value(sql + L" from rdb$database");
    }
    Table Units(const std::string& road) {
        return Rows(
            L"select (select count(*) from adm_nod n join adm_road r on r.id = n.adm_road_id where r.code = '" +
            UTF8ToWString(road) +
            L"'), (select count(*) from adm_distantion d join adm_road r on r.id = d.adm_road_id where r.code = "
            L"'" +
            UTF8ToWString(road) +
            L"'), (select count(*) from adm_pchu), (select count(*) from adm_pd), "
            L"(select count(*) from adm_pdb) from rdb$database");
    }
};

// Twenty clerks load twenty packages of twenty directions of one road at
// once, each with the road's whole administrative structure over every way:
// on a database without the road, then on one that has it. Each full load
// replaces the road's units, their sections on every way and the section
// periods left empty: the imports keep apart and end as one after another.
// Every box tells its package whole, none the server's words; the road has
// one default node, one set of units, the sections of one package's
// direction, and no empty section period.
TEST_F(SharedRoadRows, TwentyPackagesOfOneRoadWithItsWholeStructureAtOnceEndAsOneAfterAnother) {
    const size_t adm = EkasuiKind(L"Административная структура");
    for (const std::string road : {"58", "17"}) {
        SCOPED_TRACE("road " + road + (road == "17" ? " in the database" : " not in the database"));
        if (road == "17") Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
        std::vector<std::unique_ptr<EkasuiPackage>> packages;
        std::vector<std::unique_ptr<EkasuiRun>> runs;
        for (int i = 1; i <= 20; ++i) {
            auto package = std::make_unique<EkasuiPackage>();
            package->road = road;
            package->direction = road + std::to_string(100 + i);
            package->WriteWays();
            package->WriteStructure();
            runs.push_back(std::make_unique<EkasuiRun>(OtherConnection(), *package, std::vector<size_t>{adm}));
            packages.push_back(std::move(package));
        }
        std::vector<std::thread> threads;
        for (auto& run : runs) threads.emplace_back([&run] { run->Run(); });
        for (std::thread& thread : threads) thread.join();

        const std::string whole = "info Результаты импорта: Импортировано:\n\n • Элементов адм. структуры:\n"
                                  "     • ИЧ: 1 из 1 (границ 1 из 1)\n     • ПЧ: 1 из 1 (границ 1 из 1)\n"
                                  "     • ПЧУ: 1 из 1 (границ 1 из 1)\n     • ПД: 1 из 1 (границ 1 из 1)\n"
                                  "     • ПДБ: 1 из 1 (границ 1 из 1)\n\n\nИмпорт выполнен за ЧЧ:ММ:СС";
        for (size_t i = 0; i < runs.size(); ++i)
            EXPECT_EQ(Timeless(runs[i]->prompt.boxes), std::vector<std::string>{whole}) << "package " << i + 1;
        for (auto& run : runs) run->End();
        EXPECT_EQ(Units(road), (Table{{L"1", L"2", L"1", L"1", L"1"}})) << "one node, one set of units";
        const Table sections = SectionDirections(road);
        ASSERT_EQ(sections.size(), 1u) << "the sections of one package's direction: "
                                       << testing::PrintToString(sections);
        EXPECT_EQ(sections[0][1], L"5") << "its five boundaries";
        EXPECT_EQ(EmptySectionPeriods(), L"0");
        // The next road's count starts from nothing.
        Exec(L"delete from adm_distantion");
        for (const wchar_t* level : {L"dist", L"pchu", L"pd", L"pdb"})
            Exec(std::wstring(L"delete from tpl_") + level + L"_section_period");
    }
}

// Two clerks load packages of two directions of road 17, each with the road's
// whole administrative structure, the ways' identifiers and three curves of
// its way 1 in full. The first, once it holds what it writes, is held at a
// gate; the second comes while it waits. Whichever order they take, the
// later full load holds the earlier one's direction too (its ways have
// sections of the units it replaces): it replaces that direction's curves
// and drops its emptied section periods. So the road ends with the curves
// and sections of one direction and no empty section period.
TEST_F(SharedRoadRows, TwoFullStructureAndCurvePackagesOfOneRoadEndAsOneAfterAnother) {
    Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
    const std::vector<size_t> kinds = {EkasuiKind(L"Административная структура"),
                                       EkasuiKind(L"Идентификаторы путей ЕКАСУИ"), EkasuiKind(L"Кривые")};
    EkasuiPackage first{{}, "17", "1001"};
    EkasuiPackage second{{}, "17", "2002"};
    for (const EkasuiPackage* package : {&first, &second}) {
        package->WriteWays();
        package->WriteStructure();
        package->WriteCurves();
    }
    Gate gate;
    MessageWatch watch;
    EkasuiRun held(OtherConnection(), first, kinds);
    held.GateBefore(0, gate);
    EkasuiRun later(OtherConnection(), second, kinds);
    std::thread heldThread([&] { held.Run(); });
    ASSERT_TRUE(testing_support::WaitUntil([&] { return gate.entered.load(); }))
        << "the first import never reached its gate";
    std::atomic<bool> laterDone{false};
    std::thread laterThread([&] {
        later.Run();
        laterDone = true;
    });
    // The second import waits for the first, or (where nothing keeps them
    // apart) runs to its end meanwhile.
    const bool met = testing_support::WaitUntil([&] { return laterDone.load() || watch.SawWaiting(); });
    gate.open = true;
    heldThread.join();
    laterThread.join();
    ASSERT_TRUE(met) << "the second import neither waited nor ended: " << testing::PrintToString(watch.Messages());

    for (const EkasuiRun* run : {&held, &later}) {
        ASSERT_EQ(run->prompt.boxes.size(), 1u) << testing::PrintToString(run->prompt.boxes);
        EXPECT_EQ(Refusals(run->prompt.boxes[0]), std::vector<std::string>{}) << run->prompt.boxes[0];
        EXPECT_NE(run->prompt.boxes[0].find(" • кривых ЕКАСУИ: 3 из 3\n"), std::string::npos) << run->prompt.boxes[0];
    }
    held.End();
    later.End();
    const Table curves = Rows(L"select distinct d.code from APR_EKASUI_CURVE k join ADM_EKASUI_CODE c on c.id = "
                              L"k.adm_ekasui_code_id join ADM_WAY w on w.id = c.adm_way_id join ADM_DIRECTION d on "
                              L"d.id = w.adm_direction_id");
    ASSERT_EQ(curves.size(), 1u) << "the curves of one direction: " << testing::PrintToString(curves);
    EXPECT_EQ(Value(L"select count(*) from APR_EKASUI_CURVE"), L"3");
    EXPECT_EQ(SectionDirections("17"), (Table{{curves[0][0], L"5"}})) << "the sections of the same direction";
    EXPECT_EQ(EmptySectionPeriods(), L"0");
}

// An EKASUI package of a road's direction with its kilometres, two
// stations, their ways, a switch, a joint and a structure on station ways:
// the stations come from the station bounds, their fictitious parks and the
// station ways from the parks.
struct StationPackage : EkasuiPackage {
    std::string stations[2];

    void WriteAll() const {
        std::vector<PackageRow> kilometres;
        for (int km = 5; km <= 25; ++km)
            kilometres.push_back(Row({{"KMID", std::to_string(km)},
                                      {"UP_NOM", direction},
                                      {"PUT_NOM", "1"},
                                      {"KM", std::to_string(km)},
                                      {"LENGTH", "1000"},
                                      {"BEGIN_M", "0"},
                                      {"END_M", "1000"},
                                      {"ROWSTAMP", "9" + std::to_string(km)}}));
        Write("KM", kilometres);
        Write("UP", {Row({{"UP_NOM", direction}, {"NAME", "Направление " + direction}, {"TYPE", "Направление"}}),
                     Row({{"UP_NOM", stations[0]}, {"NAME", "Станция " + stations[0]}, {"TYPE", "Станция"}}),
                     Row({{"UP_NOM", stations[1]}, {"NAME", "Станция " + stations[1]}, {"TYPE", "Станция"}})});
        std::vector<PackageRow> ways = {Row({{"UP_NOM", direction}, {"NOM", "1"}, {"ROWSTAMP", "1"}})};
        for (int way = 1; way <= 3; ++way)
            ways.push_back(Row({{"UP_NOM", stations[0]},
                                {"NOM", std::to_string(way)},
                                {"TYPE", "Приемо-отп."},
                                {"ROWSTAMP", "1" + std::to_string(way)}}));
        for (int way = 1; way <= 2; ++way)
            ways.push_back(Row({{"UP_NOM", stations[1]},
                                {"NOM", std::to_string(way)},
                                {"TYPE", "Приемо-отп."},
                                {"ROWSTAMP", "2" + std::to_string(way)}}));
        Write("WAY", ways);
        std::vector<PackageRow> bounds, switches;
        for (int i = 0; i < 2; ++i) {
            const std::string km = std::to_string(10 + 10 * i);
            bounds.push_back(Row({{"STANKMID", std::to_string(i + 1)},
                                  {"CODE", stations[i]},
                                  {"UP_NOM", direction},
                                  {"PUT_NOM", "1"},
                                  {"KM", km},
                                  {"M", "500"},
                                  {"ROWSTAMP", "7" + std::to_string(i)}}));
            for (const auto& [id, m, side] : {std::tuple{"1", "200", "1"}, std::tuple{"2", "800", "-1"}})
                switches.push_back(Row({{"STRID", std::to_string(i) + id},
                                        {"ST_KOD", stations[i]},
                                        {"UP_NOM", direction},
                                        {"PUT_NOM", "1"},
                                        {"KM", km},
                                        {"M", m},
                                        {"NOM", std::to_string(i) + id},
                                        {"OTB", side},
                                        {"POSH", "2"},
                                        {"TYPE", "4"},
                                        {"ROWSTAMP", "8" + std::to_string(i) + id}}));
        }
        switches.push_back(Row({{"STRID", "9"},
                                {"ST_KOD", stations[0]},
                                {"UP_NOM", stations[0]},
                                {"PUT_NOM", "1"},
                                {"KM", "10"},
                                {"M", "100"},
                                {"NOM", "9"},
                                {"OTB", "3"},
                                {"POSH", "2"},
                                {"TYPE", "4"},
                                {"HRONODATE", "2024-03-01 10:00"},
                                {"ROWSTAMP", "89"}}));
        Write("STANKM", bounds);
        Write("STR", switches);
        Write("ISO", {Row({{"UP_NOM", stations[0]},
                           {"PUT_NOM", "2"},
                           {"ISOID", "21"},
                           {"KM", "10"},
                           {"M", "200"},
                           {"ROWSTAMP", "41"}})});
        Write("ISSOEXT", {Row({{"UP_NOM", stations[0]},
                               {"PUT_NOM", "3"},
                               {"ISSOEXTID", "77"},
                               {"TYPE", "4"},
                               {"BEGIN_KM", "10"},
                               {"BEGIN_M", "100"},
                               {"END_KM", "10"},
                               {"END_M", "300"},
                               {"ROWSTAMP", "51"}})});
    }
};

// Clerks of sixteen roads each load two packages of two directions of their
// road at once, every kind but the administrative structure chosen, on a
// database of the roads and their default units only: each package makes its
// stations and the fictitious park of every station of the road, and puts its
// station ways, a switch, a joint and a structure into its stations' parks.
// Each package is held before its parks until both of its road have made
// their stations, or one waits for the other: then both go on at once. The
// two packages of a road keep apart: no park is refused for another's
// values, every station way and object is stored.
TEST_F(SharedRoadRows, TwoPackagesOfARoadsStationsAtOnceKeepEveryStationWay) {
    // Every kind the import dialog offers but the structure: the kinds
    // between the stations and the parks find no file.
    std::vector<size_t> kinds;
    for (size_t kind = 0; kind < EKASUIKinds().size(); ++kind)
        if (kind != EkasuiKind(L"Административная структура")) kinds.push_back(kind);
    const std::vector<std::string> roads = {"1",  "10", "17", "24", "28", "51", "58", "61",
                                            "63", "76", "80", "83", "88", "92", "94", "96"};
    for (const std::string& road : roads) {
        Exec(L"insert into ADM_ROAD(code, name) values('" + UTF8ToWString(road) + L"', 'Дорога " + UTF8ToWString(road) +
             L"')");
        Exec(L"insert into ADM_NOD(code, name, adm_road_id) select code, 'По умолчанию', id from ADM_ROAD where code = "
             L"'" +
             UTF8ToWString(road) + L"'");
    }
    const size_t parks = EkasuiKind(L"Парки");
    std::vector<std::unique_ptr<StationPackage>> packages;
    std::vector<std::unique_ptr<EkasuiRun>> runs;
    std::vector<Gate> gates(2 * roads.size());
    int number = 0;
    for (const std::string& road : roads)
        for (int side = 0; side < 2; ++side) {
            ++number;
            auto package = std::make_unique<StationPackage>();
            package->road = road;
            package->direction = std::to_string(9000 + number);
            package->stations[0] = std::to_string(800000 + 10 * number + 1);
            package->stations[1] = std::to_string(800000 + 10 * number + 2);
            package->WriteAll();
            runs.push_back(std::make_unique<EkasuiRun>(OtherConnection(), *package, kinds));
            runs.back()->GateBefore(parks, gates[runs.size() - 1]);
            packages.push_back(std::move(package));
        }
    MessageWatch watch;
    std::vector<std::thread> threads;
    for (auto& run : runs) threads.emplace_back([&run] { run->Run(); });
    // Both of a road at their gates, or one at its gate and the other waiting
    // for the road: both gates open.
    const bool released = testing_support::WaitUntil([&] {
        bool all = true;
        for (size_t road = 0; road < roads.size(); ++road) {
            Gate& first = gates[2 * road];
            Gate& second = gates[2 * road + 1];
            if (first.open) continue;
            const size_t entered = size_t(first.entered.load()) + size_t(second.entered.load());
            if (entered == 2 || (entered == 1 && watch.SawWaiting("дороги " + roads[road] + " ")))
                first.open = second.open = true;
            else
                all = false;
        }
        return all;
    });
    for (Gate& gate : gates) gate.open = true;
    for (std::thread& thread : threads) thread.join();
    ASSERT_TRUE(released) << "not every road's packages reached their parks: "
                          << testing::PrintToString(watch.Messages());

    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE("road " + packages[i]->road + ", direction " + packages[i]->direction);
        ASSERT_EQ(runs[i]->prompt.boxes.size(), 1u) << testing::PrintToString(runs[i]->prompt.boxes);
        const std::string& box = runs[i]->prompt.boxes[0];
        EXPECT_EQ(Refusals(box), std::vector<std::string>{}) << box;
        for (const char* line :
             {"путей: 5 из 5", "стрелок: 1 из 1", "изостыков: 1 из 1", "искусственных сооружений: 1 из 1"})
            EXPECT_NE(box.find(line), std::string::npos) << line << " in " << box;
    }
    for (auto& run : runs) run->End();
    for (const std::string& road : roads)
        EXPECT_EQ(Rows(L"select (select count(*) from STW_PARK p join ADM_STATION s on s.id = p.adm_station_id join "
                       L"ADM_ROAD r on r.id = s.adm_road_id where r.code = '" +
                       UTF8ToWString(road) +
                       L"'), (select count(*) from STW_WAY w join STW_PARK p on p.id = w.stw_park_id join ADM_STATION "
                       L"s on s.id = p.adm_station_id join ADM_ROAD r on r.id = s.adm_road_id where r.code = '" +
                       UTF8ToWString(road) + L"') from rdb$database"),
                  (Table{{L"4", L"10"}}))
            << "road " << road << ": a park for each of its four stations, ten station ways";
    EXPECT_EQ(Value(L"select count(*) from STW_POINT_TO_OBJECT"), std::to_wstring(3 * runs.size()));
}

// The kilometres stored, by direction.
const wchar_t* const kKilometresSql =
    L"select d.code, k.km from TPL_NST_KM k join TPL_NST_KM_PERIOD p on p.id = k.tpl_nst_km_period_id join ADM_WAY w "
    L"on w.id = p.adm_way_id join ADM_DIRECTION d on d.id = w.adm_direction_id";

// Direction codes that cannot be a direction's, with how the box names
// each and why: longer than ADM_DIRECTION.CODE holds (50 letters, 20 held),
// and with a letter the database's code page lacks.
struct UnusableDirection {
    const char* name;
    std::string code;
    std::string shown;
    std::string why;
};
const UnusableDirection kUnusableDirections[] = {
    {"too long", std::string(50, 'D'), std::string(40, 'D') + "…",
     "Поле «код направления»: значение «" + std::string(40, 'D') +
         "…» длиннее допустимого: 50 знаков при допустимых 20"},
    {"a letter outside the code page", "17101é", "17101é",
     "Поле «код направления»: значение «17101é» не записано: в базе данных оно стало бы «17101e», в кодировке базы "
     "данных нет знаков U+00E9"},
};

// The box and the kilometres of a package of direction 1001's kilometre 5
// and a kilometre of a code that cannot be a direction's: the package is not
// refused, the code's rows are told with why, and 1001's kilometre is stored.
void ExpectRefusedAlone(const std::string& shown, const UnusableDirection& direction, const Table& kilometres) {
    const std::string box = Timeless(shown);
    EXPECT_EQ(box.find("Пакет не загружен"), std::string::npos) << box;
    EXPECT_NE(box.find("строки направления " + direction.shown + " не загружены: " + direction.why + "\n"),
              std::string::npos)
        << box;
    EXPECT_EQ(kilometres, (Table{{L"1001", L"5"}}));
}

class KvlpSharedRows : public implibtest::KvlpImportTest {
protected:
    std::unique_ptr<VKVLPImportContext> Choose(std::initializer_list<size_t> kinds) {
        auto context = MakeKvlpContext();
        // A worker held at a gate is not waited for in a burst of debug lines.
        context->m_startWaitInterval = 500ms;
        std::fill(context->m_dataKinds.begin(), context->m_dataKinds.end(), false);
        for (size_t kind : kinds) context->m_dataKinds[kind] = true;
        return context;
    }
    YesPrompt prompt_;
};

// A KVL-P package that clears the directions and ways holds the directions
// the database has when it begins (an old 1001 without ways). Another import
// of a new direction, 3003, holds it meanwhile and commits its way, on which
// it goes on to write its kilometres: the clearing deletes the directions and
// ways it holds only, so 3003 and its way stay and its kilometres' period is
// written.
TEST_F(KvlpSharedRows, TheClearingDeletesOnlyTheDirectionsItHolds) {
    Exec(L"insert into ADM_DIRECTION(code, name) values('1001', 'Старое')");
    WriteTable("UP", {{{"up_nom", "1001"}, {"type", "Направление"}, {"name", "Москва - Тверь"}}});
    WriteTable("WAY", {{{"up_nom", "1001"}, {"nom", "1"}}});
    auto context = Choose({kKVLPDirectionKind, 1});
    context->m_clearDirectionsAndWays = true;
    context->m_heldPatience = 20min;
    VKVLPKindTable kinds = KVLPKinds();
    kinds[kKVLPDirectionKind].worker = GatedKvlpDirections;
    Gate gate;
    const GateOf gateOf(nullptr, gate);
    std::thread clearing([&] { KVLP_ImportPackage(*context, prompt_, kinds); });
    if (!testing_support::WaitUntil([&] { return gate.entered.load(); })) {
        gate.open = true;
        clearing.join();
        FAIL() << "the KVL-P import never reached its gate: " << testing::PrintToString(prompt_.boxes);
    }

    // The other import, as a package of the new direction does it: the
    // direction held, its direction and way made and committed at once.
    const auto other = OtherConnection();
    VPackageDirectionLock holder(other, {L"импорт пакета ЕКАСУИ bpd_17_3003.zip"});
    const std::optional<VDirectionRefusal> refused = holder.Take({L"3003"});
    EXPECT_FALSE(refused.has_value()) << WStringToUTF8(refused->Sentence());
    RunInOwnTransaction(*other, [&](VIBTransaction& transaction) {
        ExecuteBound(other, transaction, L"insert into ADM_DIRECTION(code, name) values(?, ?)", L"3003", L"Новое");
        ExecuteBound(other, transaction,
                     L"insert into ADM_WAY(code, adm_direction_id) select '1', id from ADM_DIRECTION where code = ?",
                     L"3003");
    });
    gate.open = true;
    clearing.join();
    // Its kilometres' period on the way it made.
    std::wstring period;
    try {
        RunInOwnTransaction(*other, [&](VIBTransaction& transaction) {
            ExecuteBound(other, transaction,
                         L"insert into TPL_NST_KM_PERIOD(adm_way_id, start_date, end_date) select w.id, '1970-01-01', "
                         L"'9999-12-31' from ADM_WAY w join ADM_DIRECTION d on d.id = w.adm_direction_id where d.code "
                         L"= ? and w.code = '1'",
                         L"3003");
        });
    } catch (const VException& e) {
        ADD_FAILURE() << WStringToUTF8(e.GetFullText());
    }
    holder.Release();
    other->Disconnect();

    ASSERT_EQ(prompt_.boxes.size(), 1u) << testing::PrintToString(prompt_.boxes);
    EXPECT_EQ(Timeless(prompt_.boxes[0]), "info Результаты импорта: Импортировано:\n\n • направлений: 1 из 1\n"
                                          " • путей: 1 из 1\n\n\nИмпорт выполнен за ЧЧ:ММ:СС");
    EXPECT_EQ(Rows(L"select d.code, d.name, w.code from ADM_WAY w join ADM_DIRECTION d on d.id = w.adm_direction_id "
                   L"order by 1, 2"),
              (Table{{L"1001", L"Москва - Тверь", L"1"}, {L"3003", L"Новое", L"1"}}))
        << "1001 cleared and loaded anew, 3003 and its way kept";
    EXPECT_EQ(Value(L"select count(*) from TPL_NST_KM_PERIOD"), L"1");
}

// A KVL-P package of direction 24820 whose administrative structure replaces
// the units of road 17, whose sections lie on a way of 24810 too; another
// clerk's passport CSV of 24810, not yet saved in the window, holds 24810.
// The package waits out its patience and loads nothing, and its box says
// that the package was not loaded and why 24810 concerns it.
TEST_F(KvlpSharedRows, APackageRefusedWholeSaysSoAndWhyTheHeldDirectionConcernsIt) {
    AddRoadSection(L"17", L"24810", L"1");
    WriteTable("UP", {{{"up_nom", "24820"}, {"type", "Направление"}, {"name", "Новое"}}});
    WriteTable("WAY", {{{"up_nom", "24820"}, {"nom", "1"}}});
    WriteUnits("24820");
    const auto other = OtherConnection();
    VIBTransaction window = other->StartTransaction();
    ASSERT_TRUE(LockDirectionsInTransaction(other, window, {L"24810"},
                                            {L"импорт паспортных данных КВЛП (CSV)", VDirectionsHeld::UntilSaved})
                    .empty());
    auto context = Choose({kKVLPDirectionKind, 1, kKVLPAdmKind});
    context->m_heldPatience = 1s;
    KVLP_ImportPackage(*context, prompt_);
    other->Rollback(window);
    other->Disconnect();

    ASSERT_EQ(prompt_.boxes.size(), 1u) << testing::PrintToString(prompt_.boxes);
    const std::string box = Timeless(prompt_.boxes[0]);
    EXPECT_EQ(box.rfind("info Результаты импорта: Импортировано:\n\n • Пакет не загружен, ничего из него не записано: "
                        "направление 24810 дольше 1 с держит импорт паспортных данных КВЛП (CSV) пользователя ",
                        0),
              0u)
        << box;
    EXPECT_NE(box.find(", загруженный в окне программы и не сохранённый; повторите импорт, когда тот сохранят или "
                       "отменят. Административная структура пакета заменяет подразделения дороги 17, а на путях "
                       "направления 24810 есть их участки.\n\n\nИмпорт выполнен за ЧЧ:ММ:СС"),
              std::string::npos)
        << box;
    EXPECT_EQ(Value(L"select count(*) from ADM_DIRECTION where code = '24820'"), L"0") << "nothing of the package";
    EXPECT_EQ(Value(L"select count(*) from TPL_DIST_SECTION"), L"1") << "24810's section stays";
}

// A direction code that cannot be a direction's: in any table of a KVL-P
// package its rows are refused and told, and the package's other directions
// load.
TEST_F(KvlpSharedRows, ARowOfADirectionCodeNoDirectionMayHaveIsRefusedAloneAndTold) {
    for (const UnusableDirection& c : kUnusableDirections) {
        SCOPED_TRACE(c.name);
        UseFreshDatabase("", std::string(c.name) + ".fdb");
        Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
        WriteTable("UP", {{{"up_nom", "1001"}, {"type", "Направление"}, {"name", "Москва - Тверь"}}});
        WriteTable("WAY", {{{"up_nom", "1001"}, {"nom", "1"}}});
        WriteTable("KM", {{{"up_nom", "1001"}, {"put_nom", "1"}, {"km", "5"}, {"begin_m", "0"}, {"end_m", "1000"}},
                          {{"up_nom", c.code}, {"put_nom", "1"}, {"km", "6"}, {"begin_m", "0"}, {"end_m", "1000"}}});
        YesPrompt prompt;
        auto context = Choose({kKVLPDirectionKind, 1, 2});
        KVLP_ImportPackage(*context, prompt);
        ASSERT_EQ(prompt.boxes.size(), 1u) << testing::PrintToString(prompt.boxes);
        EXPECT_NE(prompt.boxes[0].find(" • направлений: 1 из 1\n • путей: 1 из 1\n"), std::string::npos)
            << prompt.boxes[0];
        ExpectRefusedAlone(prompt.boxes[0], c, Rows(kKilometresSql));
    }
}

// The same for WAY.xml of an EKASUI package: a way of such a direction code
// is refused with its rows, and the other direction loads.
TEST_F(SharedRoadRows, AnEkasuiWayOfADirectionCodeNoDirectionMayHaveIsRefusedAloneAndTold) {
    for (const UnusableDirection& c : kUnusableDirections) {
        SCOPED_TRACE(c.name);
        UseFreshDatabase("", std::string(c.name) + ".fdb");
        Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
        EkasuiPackage package{{}, "17", "1001"};
        package.Write("UP", {package.Row({{"UP_NOM", "1001"}, {"NAME", "Москва - Тверь"}, {"TYPE", "Направление"}})});
        package.Write("WAY", {package.Row({{"UP_NOM", "1001"}, {"NOM", "1"}}),
                              package.Row({{"UP_NOM", c.code}, {"NOM", "1"}})});
        package.Write("KM", {package.Kilometre("1", "1001"), package.Kilometre("2", c.code)});
        EkasuiRun run(db_, package, {EkasuiKind(L"Нестандартные километры")});
        run.Run();
        ASSERT_EQ(run.prompt.boxes.size(), 1u) << testing::PrintToString(run.prompt.boxes);
        ExpectRefusedAlone(run.prompt.boxes[0], c, Rows(kKilometresSql));
    }
}

// Road codes that cannot be a road's (ADM_ROAD.CODE), with why the box
// names: longer than the column holds, and with a letter the database's code
// page lacks.
struct UnusableRoad {
    const char* name;
    std::string code;
    std::string why;
};
const UnusableRoad kUnusableRoads[] = {
    {"too long", "777777777777777777777",
     "Поле «код дороги»: значение «777777777777777777777» длиннее допустимого: 21 знаков при допустимых 20"},
    {"a letter outside the code page", "17é",
     "Поле «код дороги»: значение «17é» не записано: в базе данных оно стало бы «17e», в кодировке базы данных нет "
     "знаков U+00E9"},
};

// Each code embedded and through the local server, where the server, not the
// client, refuses a text longer than the parameter it is bound to.
class UnusableRoadCodes : public implibtest::KvlpImportTest {
protected:
    // `check` for every code on a database of its own with road 17.
    void ForEachCase(const std::function<void(const UnusableRoad&)>& check) {
        int number = 0;
        for (const char* server : {"", "localhost"})
            for (const UnusableRoad& c : kUnusableRoads) {
                SCOPED_TRACE(std::string(c.name) + (*server ? ", through the server" : ", embedded"));
                UseFreshDatabase(server, "road" + std::to_string(++number) + ".fdb");
                Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
                check(c);
            }
    }
};

// An EKASUI package of road 17 whose administrative structure names such a
// road: the structure's rows are refused, the box names the code and why,
// no statement meets it, and the package's kilometres load.
TEST_F(UnusableRoadCodes, AnEkasuiStructureOfSuchARoadIsRefusedAloneAndTold) {
    ForEachCase([&](const UnusableRoad& c) {
        EkasuiPackage package{{}, "17", "1001"};
        package.WriteWays();
        package.Write("KM", {package.Kilometre("1", "1001")});
        package.road = c.code;
        package.WriteStructure();
        EkasuiRun run(db_, package,
                      {EkasuiKind(L"Нестандартные километры"), EkasuiKind(L"Административная структура")});
        run.Run();
        EXPECT_EQ(Timeless(run.prompt.boxes),
                  std::vector<std::string>{"info Результаты импорта: Импортировано:\n\n • нестандартных километров: 1 "
                                           "из 1\n • Административная структура: строки дороги " +
                                           c.code + " не загружены: " + c.why + "\n\n\nИмпорт выполнен за ЧЧ:ММ:СС"});
        EXPECT_TRUE(run.context->m_loaded);
        EXPECT_EQ(Rows(kKilometresSql), (Table{{L"1001", L"5"}}));
        EXPECT_EQ(Value(L"select count(*) from ADM_DISTANTION"), L"0");
    });
}

// An EKASUI package whose own road (UP.xml's SITEID, its name giving none)
// is such a road is refused whole: the error box names the code and why, and
// nothing is written.
TEST_F(UnusableRoadCodes, AnEkasuiPackageOfSuchARoadIsRefusedWholeAndTold) {
    ForEachCase([&](const UnusableRoad& c) {
        EkasuiPackage package{{}, c.code, "1001"};
        package.WriteWays();
        EkasuiRun run(db_, package, {EkasuiKind(L"Идентификаторы путей ЕКАСУИ")});
        run.Run();
        EXPECT_EQ(run.prompt.boxes, std::vector<std::string>{"error: Код дороги пакета непригоден: " + c.why +
                                                             ". Импорт БПД невозможен."});
        EXPECT_FALSE(run.context->m_loaded);
        EXPECT_EQ(Rows(L"select code from ADM_ROAD"), (Table{{L"17"}}));
        EXPECT_EQ(Value(L"select count(*) from ADM_DIRECTION"), L"0");
    });
}

// A KVL-P package whose tables name such a road: no statement meets it, the
// box names the code and why, and nothing loads, its first kind stopped as
// for a road the database lacks.
TEST_F(UnusableRoadCodes, AKvlpPackageOfSuchARoadIsToldAndNotLoaded) {
    ForEachCase([&](const UnusableRoad& c) {
        implibtest::KvlpParts parts;
        parts.road = c.code;
        WriteTable("UP", {{{"up_nom", "1001"}, {"type", "Направление"}, {"name", "Москва - Тверь"}}}, parts);
        WriteTable("WAY", {{{"up_nom", "1001"}, {"nom", "1"}}}, parts);
        WriteUnits("1001", parts);
        auto context = MakeKvlpContext();
        std::fill(context->m_dataKinds.begin(), context->m_dataKinds.end(), false);
        for (size_t kind : {kKVLPDirectionKind, size_t(1), kKVLPAdmKind}) context->m_dataKinds[kind] = true;
        YesPrompt prompt;
        KVLP_ImportPackage(*context, prompt);
        EXPECT_EQ(Timeless(prompt.boxes),
                  std::vector<std::string>{
                      "info Результаты импорта: Импортировано:\n\n • строки дороги " + c.code +
                      " не загружены: " + c.why +
                      "\n\nВид данных \"Направления\" не загружен: поточная функция импорта остановлена при попытке "
                      "запуска. Импорт прерван, следующие виды данных не загружались.\n\n\nИмпорт выполнен за "
                      "ЧЧ:ММ:СС"});
        EXPECT_FALSE(context->m_loaded);
        EXPECT_EQ(Value(L"select count(*) from ADM_DIRECTION"), L"0");
    });
}

}  // namespace sharedrowlocks
