// The grid links without a window, over stand-ins for the grids: when a
// selection counts, which grids a link fills or empties and in which order,
// where its keys come from, what a hidden child does, the empty start date of
// a period, and the way information.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "app/gridlinks/gridlinks.h"
#include "app/gridlinks/link_test_support.h"
#include "uilib/grid/gridstatements.h"

namespace {

using linktest::Host;
using linktest::Rows;
using linktest::Texts;

// The way link's forty grids in the order it fills and empties them.
const std::vector<int> WayGridIds{128, 236, 239, 207, 131, 100, 103, 133, 107, 110, 113, 225, 116, 119,
                                  122, 125, 136, 139, 142, 145, 150, 199, 161, 164, 167, 170, 173, 176,
                                  179, 182, 215, 196, 218, 200, 221, 227, 185, 211, 230, 231};

// Only the id is set in each reference, so the second number keeps its default. Grids that share
// an id, such as 146 with 0 and 1, have to be written out in braces where a test names them.
std::vector<VGridRef> Refs(const std::vector<int>& ids) {
    std::vector<VGridRef> refs;
    for (int id : ids) refs.push_back({id});
    return refs;
}

// Throws instead of handing back null, so a mistyped parent id ends the test with that id in the
// message. The reference is to the link FindGridLink returned, not to a copy.
const VGridLink& Link(int parent) {
    const VGridLink* link = FindGridLink(parent);
    if (!link) throw std::runtime_error("no link for grid " + std::to_string(parent));
    return *link;
}

// Rows of a parent grid: a code, a name and a date in each.
Rows SomeRows(int count) {
    Rows rows;
    // Row 0 is K0 with 01.01.2020, row 1 is K1 with 02.01.2020, so the row a key came from can be
    // told by its text. The fixed "0" before the day gives a two-digit day only up to nine rows.
    for (int i = 0; i < count; ++i)
        rows.push_back({L"K" + std::to_wstring(i), L"Имя " + std::to_wstring(i), L"0" + std::to_wstring(i + 1) + L".01.2020"});
    return rows;
}

// A host whose link children are hidden, so that a link's own work is all
// that happens.
Host& HideChildren(Host& host, const VGridLink& link) {
    // At makes a grid on first use, so the grids can be hidden before the link touches them. A
    // hidden grid does not reload inside SetQueries, so it raises no selection and no link further
    // down runs. Both lists are covered because a valid selection works on the children and an
    // invalid one on the emptied grids.
    for (const auto& child : link.children) host.At(child.grid).shown = false;
    for (const auto& ref : link.emptied) host.At(ref).shown = false;
    return host;
}

bool ContainsText(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }
// A text with its values as the server reads it.
bool ContainsText(const VBoundSql& sql, const std::wstring& part) { return ContainsText(linktest::AsRead(sql), part); }

// The grids among those named that carried out an operation, in order.
std::vector<VGridRef> Among(const std::vector<VGridRef>& grids, const std::vector<int>& ids) {
    // The order kept is that of the grids passed in, and a grid that occurs twice there stays
    // twice, so a repeated operation shows up in a comparison. Only ids are compared: two grids
    // that share an id both match.
    std::vector<VGridRef> among;
    for (const auto& ref : grids)
        if (std::find(ids.begin(), ids.end(), ref.id) != ids.end()) among.push_back(ref);
    return among;
}

// The administrative grids below a road.
const std::vector<int> RoadGridIds{95, 96, 203, 204, 205, 97};

// One selection and the state it meets. The row of the event and the parent's current row are set
// independently, since the rules differ in which of them they test; `fills` is expected both of
// IsValidSelection and of what the link then does to its first child.
struct FormCase {
    const char* what;
    int parent;
    int row;
    int rows;
    int current;
    // 1 is browse, 2 edit and 3 insert, as the names of the cases pair them. Edit mode counts in
    // the root, ancestors and period cases only together with `editable`.
    int mode;
    bool editable;
    // Ancestors that differ from a loaded grid with its first row current:
    // id, row count, current row.
    std::vector<std::tuple<int, int, int>> ancestors;
    bool fills;
};

// The prefix of a case names the rule its link follows. Root tests the event's row against the
// parent's rows; ancestors tests the current row of the road instead, and only its upper bound, so
// -1 of 2 rows passes and 2 of 2 fails; way also needs the direction loaded; any mode ignores the
// mode but not the row; period tests the event's row and the current row. With in-place editing
// the ancestors are not tested: road 94 without rows still fills.
TEST(GridLinkSelection, CountsByTheFormOfTheLinksTest) {
    const FormCase cases[] = {
        {"root: a row in browse mode", 94, 0, 2, 0, 1, false, {}, true},
        {"root: row -1", 94, -1, 2, 0, 1, false, {}, false},
        {"root: a row past the last", 94, 2, 2, 0, 1, false, {}, false},
        {"root: edit mode", 94, 1, 2, 1, 2, false, {}, false},
        {"root: edit mode with in-place editing", 94, 1, 2, 1, 2, true, {}, true},
        {"root: insert mode", 94, 0, 2, 0, 3, false, {}, false},
        {"ancestors: the road's current row within", 95, 1, 2, 1, 1, false, {{94, 3, 2}}, true},
        {"ancestors: the road's current row at its row count", 95, 0, 2, 0, 1, false, {{94, 2, 2}}, false},
        {"ancestors: a road grid never loaded", 95, 0, 2, 0, 1, false, {{94, 0, 0}}, false},
        {"ancestors: only the road's upper bound counts", 95, 0, 2, 0, 1, false, {{94, 2, -1}}, true},
        {"ancestors: the parent's own current row is not tested", 95, 0, 2, 5, 1, false, {}, true},
        {"ancestors: insert mode", 95, 0, 2, 0, 3, false, {}, false},
        {"ancestors: edit mode with in-place editing", 95, 0, 2, 0, 2, true, {{94, 0, 0}}, true},
        {"way: direction and road loaded", 99, 1, 2, 1, 1, false, {}, true},
        {"way: a road grid never loaded", 99, 0, 2, 0, 1, false, {{94, 0, 0}}, false},
        {"way: the direction's current row past its rows", 99, 0, 2, 0, 1, false, {{98, 1, 1}}, false},
        {"way: edit mode", 99, 0, 2, 0, 2, false, {}, false},
        {"any mode: edit mode", 203, 0, 2, 0, 2, false, {}, true},
        {"any mode: insert mode", 203, 1, 2, 1, 3, false, {}, true},
        {"any mode: a row past the last", 203, 2, 2, 1, 1, false, {}, false},
        {"any mode: row -1", 203, -1, 2, 0, 1, false, {}, false},
        {"period: a row in browse mode", 113, 1, 2, 1, 1, false, {}, true},
        {"period: current row -1", 113, 0, 2, -1, 1, false, {}, false},
        {"period: current row at the row count", 113, 0, 2, 2, 1, false, {}, false},
        {"period: edit mode", 113, 0, 2, 0, 2, false, {}, false},
        {"period: edit mode with in-place editing", 113, 0, 2, 1, 2, true, {}, true},
        {"period: insert mode", 113, 0, 2, 0, 3, false, {}, false},
        {"period: a row past the last", 113, 2, 2, 1, 1, false, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const VGridLink& link = Link(c.parent);
        Host host;
        // A shown child would add "reload" and "selected" to its operations, and the exact list
        // expected below for an invalid selection would no longer match.
        HideChildren(host, link);
        auto& parent = host.At(c.parent);
        parent.rows = SomeRows(c.rows);
        parent.currentRow = c.current;
        parent.mode = c.mode;
        parent.editable = c.editable;
        // Road, direction and way start out loaded with one row each, so a case fails only through
        // what it sets itself. The parent under test is skipped, or its own rows and current row
        // would be overwritten. SetCurrent fills the cache as well, from which some links read
        // their keys.
        for (int id : {94, 98, 99}) {
            if (id == c.parent) continue;
            host.At(id).rows = SomeRows(1);
            host.At(id).SetCurrent(0);
        }
        // Runs after the loaded state is set up, since it overrides it. Zero rows with current row
        // 0 is a grid that was not loaded: 0 is not below 0, so the bound fails.
        for (const auto& [id, rows, current] : c.ancestors) {
            host.At(id).rows = SomeRows(rows);
            host.At(id).currentRow = current;
        }
        // Asked before the link runs, while the grids are still as the case set them. The link is
        // then run with the same row, which ties the answer to the effect.
        EXPECT_EQ(IsValidSelection(link, host, c.row), c.fills);
        RunGridLink(link, host, c.row);
        const auto& child = host.At(link.children.front().grid);
        if (c.fills) {
            EXPECT_FALSE(child.queries.select.empty());
            EXPECT_FALSE(child.queries.remove.empty());
        } else {
            // Emptying is a fixed sequence: an empty SELECT, then the other empty texts, then the
            // clearing of the rows. The exact list also shows that no widths and no lookups are
            // set on the way.
            EXPECT_EQ(host.OpsOf(link.children.front().grid), (std::vector<std::string>{"select", "texts", "clear"}));
            EXPECT_TRUE(child.queries.select.empty() && child.queries.insert.empty() &&
                        child.queries.update.empty() && child.queries.remove.empty());
        }
    }
}

// The whole list of cleared grids is compared, so a grid cleared in addition, twice or out of
// order fails the case just like a missing one. The children are hidden, which keeps the list to
// the work of the one link.
TEST(GridLinkSelection, AnInvalidSelectionEmptiesTheGridsOfTheLinkInOrder) {
    struct Case {
        int parent;
        std::vector<VGridRef> emptied;
    };
    const Case cases[] = {
        // The road link empties the NOD grid only, the NOD link the distances and the stations.
        {94, Refs({95})},
        {95, Refs({96, 97})},
        {96, Refs({203})},
        {203, Refs({204})},
        {204, Refs({205})},
        {98, Refs({99})},
        {99, Refs(WayGridIds)},
        {113, Refs({114})},
        {145, {{146, 0}, {146, 1}}},
        {190, Refs({191, 192})},
        {191, Refs({193, 209})},
        {150, Refs({151, 232, 152, 153, 154, 155, 156})},
        {211, Refs({213, 214})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parent);
        Host host;
        HideChildren(host, Link(c.parent));
        host.At(c.parent).rows = SomeRows(2);
        // The parent has two rows and is in browse mode, so row -1 is the only thing that makes
        // the selection invalid, whichever rule the link follows.
        RunGridLink(Link(c.parent), host, -1);
        EXPECT_EQ(host.GridsThat("clear"), c.emptied);
        for (const auto& ref : c.emptied)
            EXPECT_EQ(host.OpsOf(ref), (std::vector<std::string>{"select", "texts", "clear"}));
        EXPECT_EQ(host.wayInfoUpdates, 0);
    }
}

TEST(GridLinkSelection, EmptinessRunsDownThroughShownGrids) {
    // A road grid reloaded without rows: its selection of row 0 empties the
    // NOD grid, whose reload empties the distances and then the stations.
    Host host;
    // The road grid has no rows, so row 0 is already past its end and the selection is invalid.
    host.Select({94}, 0);
    // The two orders differ because a grid reloads, and so runs its own link, between taking its
    // SELECT and being cleared. Going down, 95 takes its SELECT, then 96, 203, 204 and 205; coming
    // back, 205 is cleared first, then 204, 203 and 96. After that the link of 95 goes on to 97,
    // and 95 itself is cleared last.
    EXPECT_EQ(Among(host.GridsThat("select"), RoadGridIds), Refs({95, 96, 203, 204, 205, 97}));
    EXPECT_EQ(Among(host.GridsThat("clear"), RoadGridIds), Refs({205, 204, 203, 96, 97, 95}));
}

TEST(GridLinkSelection, AValidSelectionFillsTheGridsInOrderEachWholeSubtreeFirst) {
    Host host;
    host.data[{94}] = {{L"01", L"Северная"}};
    host.data[{95}] = {{L"11", L"НОД-1"}};
    host.data[{96}] = {{L"05", L"ПЧ-5", L"ПЧ"}};
    // The rows in `data` arrive only through a reload. Nothing reloads the road grid here, so its
    // rows are put in by hand.
    host.At(94).rows = host.data[{94}];
    host.Select({94}, 0);
    // Stations 97 come last because the reload of 95 runs the whole chain below it before the road
    // link reaches its second child. Grid 203 is filled but `data` holds no rows for it, so its
    // selection empties 204, and that in turn 205; both still take a SELECT and stay in the list.
    // A valid NOD selection does not touch 97, which would otherwise appear twice.
    EXPECT_EQ(Among(host.GridsThat("select"), RoadGridIds), Refs({95, 96, 203, 204, 205, 97}));
    // Widths come before the SELECT, because the SELECT reloads a shown grid at once. The
    // selection is raised inside that reload, before the other texts and the lookups arrive, and
    // it is raised for row 0 even though the grid has no rows.
    EXPECT_EQ(host.OpsOf({97}), (std::vector<std::string>{"width 0 50", "width 1 140", "width 2 90", "width 3 140",
                                                          "select", "reload", "selected 0", "texts", "lookup 2",
                                                          "lookup 3"}));

    Host way;
    way.At(94).rows = SomeRows(1);
    way.At(98).rows = SomeRows(1);
    way.At(98).SetCurrent(0);
    way.At(99).rows = SomeRows(2);
    // All forty are hidden and only 150 is shown again, so one reload can be watched amid grids
    // that merely store their texts.
    for (int id : WayGridIds) way.At(id).shown = false;
    auto& repairs = way.At(150);
    repairs.shown = true;
    // A marker for the order of steps: the "reload" operation records the INSERT held at that
    // moment, so finding this text there shows that the reload came before the new INSERT was
    // stored.
    repairs.queries.insert = L"прежний INSERT";
    way.Select({99}, 1);
    // Grid 150 reloads without rows, so its link empties its own children in the middle of the
    // run. Those children are not among the forty ids and Among drops them, which leaves the order
    // of the way link alone.
    EXPECT_EQ(Among(way.GridsThat("select"), WayGridIds), Refs(WayGridIds));
    EXPECT_EQ(way.OpsOf({150}), (std::vector<std::string>{"width 0 220", "width 3 120", "select", "reload",
                                                          "selected 0", "texts", "lookup 0", "lookup 3", "lookup 4",
                                                          "lookup 6"}));
    // The reload still had the INSERT of before.
    const auto reload = std::find_if(way.ops.begin(), way.ops.end(),
                                     [](const linktest::Op& op) { return op.what == "reload" && op.grid.id == 150; });
    ASSERT_NE(reload, way.ops.end());
    EXPECT_EQ(reload->text, L"прежний INSERT");
    EXPECT_NE(repairs.queries.insert, L"прежний INSERT");
    // Hidden grids stored their texts and queried nothing.
    for (int id : WayGridIds) {
        if (id == 150) continue;
        EXPECT_EQ(way.At(id).reloads, 0) << id;
        EXPECT_FALSE(way.At(id).queries.update.empty()) << id;
    }
}

// Hiding a grid cuts the chain at that grid and nowhere else: its siblings still reload, while the
// grids below it stay untouched until it is shown and raises its first selection.
TEST(GridLinkSelection, AHiddenChildStoresItsTextsAndQueriesWhenShown) {
    Host host;
    host.data[{95}] = {{L"11", L"НОД-1"}};
    host.data[{96}] = {{L"05", L"ПЧ-5", L"ПЧ"}};
    host.At(94).rows = {{L"01", L"Северная"}};
    auto& nods = host.At(95);
    nods.shown = false;
    host.Select({94}, 0);
    EXPECT_EQ(nods.reloads, 0);
    EXPECT_TRUE(nods.rows.empty());
    EXPECT_TRUE(ContainsText(nods.queries.select, L"code='01'"));
    EXPECT_TRUE(ContainsText(nods.queries.insert, L"code='01'"));
    EXPECT_EQ(host.OpsOf({95}), (std::vector<std::string>{"select", "texts"}));
    EXPECT_TRUE(host.OpsOf({96}).empty());
    // The stations, shown, reloaded all the same.
    EXPECT_EQ(host.At(97).reloads, 1);

    // Showing the grid runs the stored SELECT. The row it gives, code 11, becomes current and is
    // raised as a selection, and the link of 95 then fills 96 with that code.
    nods.Show();
    EXPECT_EQ(nods.GetNumberRows(), 1);
    EXPECT_TRUE(ContainsText(host.At(96).queries.select, L"code='11'"));
    EXPECT_EQ(host.At(96).GetNumberRows(), 1);
}

// With `substitute` an empty start date goes into the texts as 1970-01-01; without it the link
// leaves the child exactly as it was, neither refilled nor emptied. Both kinds are also run with a
// real date, where each child must be filled.
TEST(GridLinkSelection, AnEmptyPeriodStartIsLeftOrTakenAs1970) {
    struct Case {
        int period;
        std::vector<VGridRef> children;
        bool substitute;
    };
    const Case cases[] = {
        {113, Refs({114}), false}, {225, Refs({226}), false}, {107, Refs({108}), false},
        {110, Refs({111}), false}, {125, Refs({126}), false}, {136, Refs({137}), false},
        {139, Refs({140}), false}, {142, Refs({143}), false}, {167, Refs({168}), true},
        {170, Refs({171}), true},  {173, Refs({174}), true},  {182, Refs({183}), true},
        {221, Refs({222}), true},  {145, {{146, 0}, {146, 1}}, true},
        {128, Refs({129}), true},  {236, Refs({237}), true},  {239, Refs({240}), true},
        {207, Refs({208}), true},  {131, Refs({132}), true},  {116, Refs({117}), false},
        {176, Refs({177}), true},  {179, Refs({180}), true},  {161, Refs({162}), true},
        {164, Refs({165}), true},  {185, Refs({186}), true},  {211, Refs({213, 214}), true},
        {119, Refs({120}), false}, {215, Refs({216}), true},  {218, Refs({219}), true},
        {200, Refs({201}), true},  {227, Refs({228}), true},  {100, Refs({101}), false},
        {103, Refs({104}), false}, {196, Refs({197}), true},  {122, Refs({123}), false},
    };
    // Every link that reads the start date from column 0 of its own period grid.
    ASSERT_EQ(std::count_if(GetGridLinks().begin(), GetGridLinks().end(),
                            [](const VGridLink& link) {
                                // Guards the table of cases: a link added with an empty-start rule
                                // that reads column 0 of its own grid changes this count, and the
                                // test stops until a case for it is listed. Links that take their
                                // period start from another grid are not counted.
                                return link.emptyStart != VEmptyStart::None &&
                                       std::any_of(link.keys.begin(), link.keys.end(), [&link](const VKeyRead& read) {
                                           return read.key == VLinkKey::PeriodStart && read.grid == link.parent &&
                                                  read.column == 0;
                                       });
                            }),
              std::size(cases));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.period);
        for (const std::wstring start : {L"", L"15.03.2021"}) {
            Host host;
            host.At(98).rows = {{L"100"}};
            host.At(98).SetCurrent(0);
            host.At(99).rows = {{L"1"}};
            host.At(99).SetCurrent(0);
            auto& period = host.At(c.period);
            // The event's row differs from the current row: the date is the current row's.
            period.rows = {{start, L"31.12.2099"}, {L"01.01.2000", L"31.12.2020"}};
            period.SetCurrent(0);
            for (const auto& ref : c.children) {
                host.At(ref).shown = false;
                // An old text to recognise an untouched child by. An emptied child would have an
                // empty SELECT instead, so the two outcomes cannot be confused.
                host.At(ref).queries.select = L"прежний SELECT";
            }
            RunGridLink(Link(c.period), host, 1);
            for (size_t n = 0; n < c.children.size(); ++n) {
                const auto& ref = c.children[n];
                const auto& child = host.At(ref);
                if (start.empty() && !c.substitute) {
                    EXPECT_TRUE(host.OpsOf(ref).empty());
                    EXPECT_EQ(child.queries.select, L"прежний SELECT");
                    continue;
                }
                // The substitute is written year first, while a date from the grid goes in as the
                // cell shows it. For the empty start the text must hold '1970-01-01', for the
                // other one '15.03.2021'.
                const std::wstring date = L"'" + (start.empty() ? L"1970-01-01" : start) + L"'";
                EXPECT_TRUE(ContainsText(child.queries.select, date)) << child.queries.select;
                EXPECT_TRUE(ContainsText(child.queries.insert, date));
                EXPECT_TRUE(ContainsText(child.queries.select, L"code='1'"));
                EXPECT_TRUE(ContainsText(child.queries.select, L"code='100'"));
                // The year 2000 occurs only in row 1, the row of the event. Finding it would mean
                // that the date was read from the event's row and not from the current one.
                EXPECT_FALSE(ContainsText(child.queries.select, L"2000"));
                // The index pairs each child of the case with the child at the same place in the
                // link, so the children of a case have to be listed in the link's order.
                EXPECT_EQ(child.lookups.size(), Link(c.period).children.at(n).lookups.size());
            }
        }
    }
}

// A missing start or end kilometre, or a missing variant name, stops the link without emptying
// anything. A missing start date does not: that case still fills. For the trains (232) the
// kilometres are those of project 150 one level up, so an empty key there holds back the children
// of 232 as well.
TEST(GridLinkSelection, AnEmptyProjectKeyLeavesTheChildrenAsTheyAre) {
    struct Case {
        const char* what;
        int parent;
        std::function<void(Host&)> prepare;
        std::vector<VGridRef> children;
        bool fills;
    };
    // A repair project: type, dates, ..., start kilometre (8) and end kilometre (10).
    auto project = [](const wchar_t* startKm, const wchar_t* endKm, const wchar_t* date) {
        return Texts{L"Тип", date, L"01.02.2030", L"1", L"2", L"80", L"Уклон", L"ПМС", startKm, L"0", endKm, L"0"};
    };
    const std::vector<VGridRef> repairChildren = Refs({151, 232, 152, 153, 154, 155, 156});
    const Case cases[] = {
        {"repair project with both kilometres", 150,
         [&](Host& h) { h.At(150).rows = {project(L"100", L"101", L"01.01.2030")}; }, repairChildren, true},
        {"repair project without its start kilometre", 150,
         [&](Host& h) { h.At(150).rows = {project(L"", L"101", L"01.01.2030")}; }, repairChildren, false},
        {"repair project without its end kilometre", 150,
         [&](Host& h) { h.At(150).rows = {project(L"100", L"", L"01.01.2030")}; }, repairChildren, false},
        {"repair project without its start date", 150,
         [&](Host& h) { h.At(150).rows = {project(L"100", L"101", L"")}; }, repairChildren, true},
        {"train of a project with both kilometres", 232,
         [&](Host& h) {
             h.At(150).rows = {project(L"100", L"101", L"01.01.2030")};
             h.At(150).SetCurrent(0);
             h.At(232).rows = {{L"Сапсан"}};
         },
         Refs({233}), true},
        {"train of a project without its end kilometre", 232,
         [&](Host& h) {
             h.At(150).rows = {project(L"100", L"", L"01.01.2030")};
             h.At(150).SetCurrent(0);
             h.At(232).rows = {{L"Сапсан"}};
         },
         Refs({233}), false},
        {"speed variant with a name", 133, [](Host& h) { h.At(133).rows = {{L"Вариант 1"}}; }, Refs({134}), true},
        {"speed variant without a name", 133, [](Host& h) { h.At(133).rows = {{L""}}; }, Refs({134}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Host host;
        host.At(98).rows = {{L"100"}};
        host.At(98).SetCurrent(0);
        host.At(99).rows = {{L"1"}};
        host.At(99).SetCurrent(0);
        c.prepare(host);
        // Comes after the case has put its rows in, because SetCurrent also fills the cached row,
        // and that has to be the row just prepared.
        host.At(c.parent).SetCurrent(0);
        for (const auto& ref : c.children) {
            host.At(ref).shown = false;
            host.At(ref).queries.select = L"прежний SELECT";
        }
        RunGridLink(Link(c.parent), host, 0);
        for (const auto& ref : c.children) {
            if (!c.fills) {
                EXPECT_TRUE(host.OpsOf(ref).empty()) << ref.id;
                EXPECT_EQ(host.At(ref).queries.select, L"прежний SELECT");
                continue;
            }
            EXPECT_TRUE(ContainsText(host.At(ref).queries.select, L"code='1'")) << ref.id;
            // A kilometre that slipped through empty would show as this comparison with an empty
            // text in the INSERT.
            EXPECT_FALSE(ContainsText(host.At(ref).queries.insert, L"start_km=''")) << ref.id;
        }
    }
}

// The link of the objects differs from the others here: it hands the bindings no texts but reloads
// them with the ones they hold, even when they are hidden, and in insert mode as in browse mode.
TEST(GridLinkSelection, ASelectedStationObjectReloadsTheBindingsShownOrNot) {
    for (const int mode : {1, 3}) {
        SCOPED_TRACE(mode);
        Host host;
        host.data[{193}] = {{L"1", L"50", L"Н1 Светофор", L"Вид", L"Левая", L""}};
        auto& objects = host.At(192);
        objects.rows = {{L"Н1", L"Светофор", L""}};
        objects.mode = mode;
        auto& bindings = host.At(193);
        bindings.shown = false;
        // Must not be empty: a reload with an empty SELECT gives no rows, and the bindings would
        // then have no row to select.
        bindings.queries.select = L"SELECT привязок";
        host.Select({192}, 0);
        // Reloaded with the texts it held, and its own link ran on its rows.
        EXPECT_EQ(bindings.reloads, 1);
        EXPECT_EQ(bindings.GetNumberRows(), 1);
        EXPECT_EQ(bindings.queries.select, L"SELECT привязок");
        // Only 194 takes a SELECT, and it comes from the link of the bindings, run by the
        // selection their reload raised. If the object link set texts on 193, that grid would be
        // listed too.
        EXPECT_EQ(host.GridsThat("select"), Refs({194}));
        // Also a second selection of the same row.
        host.Select({192}, 0);
        EXPECT_EQ(bindings.reloads, 2);
    }
}

TEST(GridLinkSelection, TheWayInformationFollowsOnlyAValidWaySelection) {
    struct Case {
        const char* what;
        int row;
        int mode;
        int roads;
        int calls;
    };
    const Case cases[] = {
        {"a way in browse mode", 1, 1, 1, 1},
        {"row past the last", 2, 1, 1, 0},
        {"insert mode", 1, 3, 1, 0},
        {"edit mode", 1, 2, 1, 0},
        {"no road loaded", 1, 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Host host;
        HideChildren(host, Link(99));
        host.At(94).rows = SomeRows(c.roads);
        host.At(98).rows = SomeRows(1);
        host.At(98).SetCurrent(0);
        auto& ways = host.At(99);
        ways.rows = SomeRows(2);
        ways.mode = c.mode;
        // The current row is held to the last of the two rows, so for event row 2 it is 1 and only
        // the event's row is out of range.
        ways.SetCurrent(std::min(c.row, 1));
        RunGridLink(Link(99), host, c.row);
        EXPECT_EQ(host.wayInfoUpdates, c.calls);
        if (c.calls) {
            // Refreshed before the first grid gets its texts.
            ASSERT_GE(host.ops.size(), 2u);
            EXPECT_EQ(host.ops[0].what, "way info");
            EXPECT_EQ(host.ops[1].grid, VGridRef{128});
        }
    }
}

// Wherever a key could come from several places, those places hold different values, so a key
// taken from the wrong one gives another text. In the first case the event's row 1 gives code 06
// while the current row 0 gives the name ПЧ-5. Each expected part is one unbroken piece of the
// SELECT, which also fixes the order of the conditions.
TEST(GridLinkKeys, EachKeyComesFromTheRowItsLinkNames) {
    struct Case {
        const char* what;
        int parent;
        int row;
        std::function<void(Host&)> prepare;
        VGridRef child;
        std::wstring part;
    };
    const Case cases[] = {
        {"distance code from the event's row, its name from the current row", 96, 1,
         [](Host& h) {
             h.At(96).rows = {{L"05", L"ПЧ-5"}, {L"06", L"ПЧ-6"}};
             h.At(96).currentRow = 0;
             h.At(95).rows = {{L"11", L"НОД-1"}, {L"12", L"НОД-2"}};
             h.At(95).currentRow = 1;
             h.At(94).rows = {{L"01"}};
         },
         {203}, L"d.code='06' and d.name='ПЧ-5' and n.code='12' and r.code='01'"},
        {"ПЧУ code from the event's row in insert mode", 203, 1,
         [](Host& h) {
             h.At(203).rows = {{L"1"}, {L"2"}};
             h.At(203).mode = 3;
             h.At(203).currentRow = 0;
             h.At(96).rows = {{L"05", L"ПЧ-5"}};
             h.At(95).rows = {{L"11"}};
             h.At(94).rows = {{L"01"}};
         },
         {204}, L"u.code='2' and d.code='05' and d.name='ПЧ-5' and n.code='11' and r.code='01'"},
        {"ПД and ПЧУ codes", 204, 0,
         [](Host& h) {
             h.At(204).rows = {{L"7"}};
             h.At(203).rows = {{L"1"}, {L"2"}};
             h.At(203).currentRow = 1;
             h.At(96).rows = {{L"05", L"ПЧ-5"}};
             h.At(95).rows = {{L"11"}};
             h.At(94).rows = {{L"01"}};
         },
         {205}, L"p.code='7' and u.code='2' and d.code='05'"},
        {"NOD code from the event's row, road code from the road's current row", 95, 1,
         [](Host& h) {
             h.At(95).rows = {{L"11"}, {L"12"}};
             h.At(94).rows = {{L"01"}, {L"02"}};
             h.At(94).currentRow = 1;
         },
         {96}, L"code='12' and ADM_ROAD_ID=(select id from ADM_ROAD where code='02')"},
        {"way and direction from the cached selected rows", 99, 0,
         [](Host& h) {
             // The rows of road, direction and way are needed for the selection to count at all.
             // The cached rows hold other codes, 100 against 200 and 1 against 2, and the expected
             // text has those of the cache.
             h.At(94).rows = {{L"01"}};
             h.At(98).rows = {{L"200"}};
             h.At(98).cached = {L"100"};
             h.At(99).rows = {{L"2"}};
             h.At(99).cached = {L"1"};
         },
         {113}, L"code='1' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='100')"},
        {"period start from the period grid's current row", 113, 1,
         [](Host& h) {
             // Direction and way have a cached row but no rows here: the period rule looks only at
             // the period grid, and the keys of the two come from their caches.
             h.At(113).rows = {{L"01.01.2021"}, {L"01.01.2019"}};
             h.At(113).currentRow = 0;
             h.At(98).cached = {L"100"};
             h.At(99).cached = {L"1"};
         },
         {114}, L"start_date='01.01.2021' and ADM_WAY_ID=(select id from ADM_WAY where code='1'"},
        {"curve start from the event's row, period start from the period grid's current row", 186, 1,
         [](Host& h) {
             h.At(186).rows = {{L"Левая", L"100", L"0"}, {L"Правая", L"120", L"350"}};
             h.At(186).currentRow = 0;
             h.At(185).rows = {{L"01.01.2021"}, {L"01.01.2019"}};
             h.At(185).currentRow = 1;
             h.At(98).rows = {{L"100"}};
             h.At(98).SetCurrent(0);
             h.At(99).rows = {{L"1"}};
             h.At(99).SetCurrent(0);
         },
         {187}, L"c.crv_start_km='120' and c.crv_start_m='350' and cast(p.start_date as date)='01.01.2019' and "
                L"w.code='1' and d.code='100'"},
        {"repair kilometres from the event's row, its start from the current row", 150, 1,
         [](Host& h) {
             // Takes the date first and the kilometre second, unlike the helper of the same name
             // in the project key test, which starts with the kilometres. All the parameters have
             // one type, so swapped arguments would still compile.
             auto project = [](const wchar_t* date, const wchar_t* startKm) {
                 return Texts{L"", date, L"", L"", L"", L"", L"", L"", startKm, L"0", L"110", L"0"};
             };
             h.At(150).rows = {project(L"01.01.2030", L"100"), project(L"01.01.2031", L"105")};
             h.At(150).currentRow = 0;
             h.At(98).cached = {L"100"};
             h.At(99).cached = {L"1"};
         },
         {151}, L"r.start_km='105' and r.end_km='110' and r.start_date='01.01.2030' and r.ADM_WAY_ID=(select id "
                L"from ADM_WAY where code='1'"},
        {"train type from its current row, the project's kilometres from its current row and its start from its "
         "selected row",
         232, 0,
         [](Host& h) {
             h.At(232).rows = {{L"Сапсан"}, {L"Стриж"}};
             h.At(232).currentRow = 1;
             h.At(150).rows = {{L"", L"01.01.2031", L"", L"", L"", L"", L"", L"", L"105", L"0", L"110", L"0"}};
             h.At(150).currentRow = 0;
             // The cached row has a start date of its own, 2030 against 2031 in the rows, and
             // stops after column 1. The kilometres in columns 8 and 10 can therefore come only
             // from the rows.
             h.At(150).cached = {L"", L"01.01.2030"};
             h.At(98).cached = {L"100"};
             h.At(99).cached = {L"1"};
         },
         {233}, L"name='Стриж') and r.start_km='105' and r.end_km='110' and r.start_date='01.01.2030'"},
        {"train type from column 2 of the period's current row", 196, 0,
         [](Host& h) {
             // Both rows have the same dates, so only the train type in column 2 tells them apart:
             // the event is on Сапсан, the current row on Стриж.
             h.At(196).rows = {{L"01.01.2021", L"01.01.2030", L"Сапсан"}, {L"01.01.2021", L"01.01.2030", L"Стриж"}};
             h.At(196).currentRow = 1;
             h.At(98).cached = {L"100"};
             h.At(99).cached = {L"1"};
         },
         {197}, L"start_date='01.01.2021' and enu_type_train_id = (select id from enu_type_train where name = "
                L"'Стриж') and ADM_WAY_ID"},
        {"tag period start from the period grid's cached selected row", 218, 0,
         [](Host& h) {
             h.At(218).rows = {{L"01.01.2021"}, {L"01.01.2019"}};
             h.At(218).currentRow = 0;
             h.At(218).cached = {L"01.01.2019"};
             h.At(98).rows = {{L"100"}};
             h.At(98).SetCurrent(0);
             h.At(99).rows = {{L"1"}};
             h.At(99).SetCurrent(0);
         },
         {219}, L"rp.start_date='01.01.2019'"},
        {"object text, way, park and station from the current rows", 193, 1,
         [](Host& h) {
             h.At(193).rows = {{L"1", L"0", L"Н1 Светофор"}, {L"1", L"0", L"Ч2 Стрелка"}};
             h.At(193).currentRow = 1;
             h.At(191).rows = {{L"3"}, {L"4"}};
             h.At(191).currentRow = 1;
             h.At(190).rows = {{L"Главный"}};
             h.At(97).rows = {{L"S1"}};
             h.At(95).rows = {{L"11"}};
             h.At(94).rows = {{L"01"}};
         },
         {194}, L"(so.name || ' ' || ot.stype)='Ч2 Стрелка' and sw.code='4' and so.STW_PARK_ID=sw.STW_PARK_ID and "
                L"sw.STW_PARK_ID=(select id from STW_PARK where name='Главный' and ADM_STATION_ID=(select id from "
                L"ADM_STATION where code='S1'))"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Host host;
        HideChildren(host, Link(c.parent));
        c.prepare(host);
        RunGridLink(Link(c.parent), host, c.row);
        EXPECT_TRUE(ContainsText(host.At(c.child).queries.select, c.part)) << host.At(c.child).queries.select;
    }
}

TEST(GridLinkKeys, KeysGoInAsValuesNeverIntoTheText) {
    // Keys that would alter a statement if they were pasted into it: apostrophes, percent signs, a
    // question mark like the one that marks a value, and the empty text.
    const std::wstring keys[] = {L"O'Brien", L"%s", L"7%1", L"$NEW_#0", L"x'$OLD_#1'", L"?", L"1' or '1'='1", L""};
    const VLinkChild& stations = Link(94).children.at(1);
    for (const std::wstring& key : keys) {
        // Cuts each wide character down to a char, which is enough for a trace message because
        // these keys are plain ASCII. A Cyrillic key would come out garbled.
        SCOPED_TRACE(std::string(key.begin(), key.end()));
        const std::map<VLinkKey, std::wstring> values{{VLinkKey::Road, key}};
        // The apostrophes around %s go away together with it: code='%s' becomes code=? and the key
        // O'Brien stands unchanged in the list of values.
        EXPECT_EQ(FormatLinkText({L"code='%s'", {VLinkKey::Road}}, values), VBoundSql(L"code=?", {key}));
        // What stands beside %s inside the apostrophes moves into the value, so '%s%' with the key
        // 7%1 gives the value 7%1%. A key that is named twice is bound twice, in the order of the
        // markers.
        EXPECT_EQ(FormatLinkText({L"name like '%s%' or code='%s'", {VLinkKey::Road, VLinkKey::Road}}, values),
                  VBoundSql(L"name like ? or code=?", {key + L"%", key}));
        // What the grid and its row editor make of the texts leaves the key alone.
        const Texts fields{L"S9", L"Вязьма", L"Станция", L"НОД-1"};
        VRowStatementTexts statement;
        statement.newTexts = &fields;
        statement.oldTexts = &fields;
        // The link fills in the road key first and the row's fields follow, yet the values end up
        // in the order of their markers: the key, НОД-1 from column 3, the key again, then columns
        // 0 to 2. A key that looks like a marker must come through this second step unchanged.
        const VBoundSql insert = FillRowStatement(FormatLinkText(stations.insert, values), statement);
        EXPECT_EQ(insert.text.find(L"'"), std::wstring::npos) << insert;
        EXPECT_EQ(insert.values, (std::vector<VSqlValue>{key, L"НОД-1", key, L"S9", L"Вязьма", L"Станция"})) << insert;
        // Switched on only after the INSERT is filled, for the DELETE alone. Its condition on the
        // code then takes column 0 of the old row, S9, as a second value after the road key.
        statement.bareOld = true;
        const VBoundSql remove = FillRowStatement(FormatLinkText(stations.remove, values), statement);
        EXPECT_EQ(remove, VBoundSql(L"delete from ADM_STATION where ADM_ROAD_ID=(select id from ADM_ROAD where "
                                    L"code=?) and code=?",
                                    {key, std::wstring(L"S9")}));
        // The fields are passed in as well, but this query uses none of them: the road key stays
        // its only value.
        const VBoundSql lookup = FillLookupQuery(FormatLinkText(stations.lookups.at(1).query, values), fields);
        EXPECT_EQ(lookup, VBoundSql(L"select name from ADM_NOD where adm_road_id=(select id from adm_road where code=?)",
                                    {key}));
    }
}

}  // namespace
