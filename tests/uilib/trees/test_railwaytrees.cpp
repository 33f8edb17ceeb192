// The railway trees on a passport database with a small railway: what each
// level loads on first use, what a selection prepares, fills that fail, and
// the section-list tree, which runs no query of its own.
#include <wx/panel.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/dbfixture.h"
#include "common/test_support.h"
#include "uilib/railway_fixture.h"
#include "uilib/trees/directiontree.h"
#include "uilib/trees/roadtree.h"
#include "uilib/trees/sectionlisttree.h"
#include "uilib/trees/stationtree.h"

namespace {

using Texts = std::vector<std::wstring>;

// Collects the direct children only, in tree order; an item without children gives an empty
// vector. The cookie holds the state of the walk, so GetNextChild must get the same one that
// GetFirstChild filled.
Texts Labels(const wxTreeCtrl& tree, const wxTreeItemId& item) {
    Texts labels;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk(); child = tree.GetNextChild(item, cookie))
        labels.push_back(tree.GetItemText(child).ToStdWstring());
    return labels;
}

// Counts from 0 among the direct children: index 2 takes the first child and steps twice. Past the
// last child the loop stops and an item that is not IsOk() comes back, so check the level's labels
// or count before using the result.
wxTreeItemId Child(const wxTreeCtrl& tree, const wxTreeItemId& item, size_t index) {
    wxTreeItemIdValue cookie;
    wxTreeItemId child = tree.GetFirstChild(item, cookie);
    for (size_t i = 0; i < index && child.IsOk(); ++i) child = tree.GetNextChild(item, cookie);
    return child;
}

// An item the host makes, with an expand button.
wxTreeItemId Add(wxTreeCtrl& tree, const wxTreeItemId& parent, const wxString& label, wxTreeItemData* data) {
    const wxTreeItemId item = tree.AppendItem(parent, label, -1, -1, data);
    // The new item has no children yet and would show no button. The flag gives it one, so that
    // Expand() has something to open and the tree can fill the level.
    tree.SetItemHasChildren(item, true);
    return item;
}

// "direction/way/start km/start m-end km/end m" of every data source.
Texts Sources(const VDataSourceList& list) {
    Texts keys;
    for (size_t i = 0; i < list.GetCount(); ++i) {
        const VDataSourceEntry& e = list.GetEntry(i);
        // The casts cut the metres down to whole numbers, so a start of 120 km 125.7 m reads
        // "120/125". Two sources that differ only in the fraction of a metre look the same here.
        keys.push_back(e.direction_code + L"/" + e.way_code + L"/" + std::to_wstring(e.range.start.km) + L"/" +
                       std::to_wstring(int(e.range.start.m)) + L"-" + std::to_wstring(e.range.end.km) + L"/" +
                       std::to_wstring(int(e.range.end.m)));
    }
    return keys;
}

// Compares both queries and the caption, but not the data source list. Tests that care about the
// list check it separately, through Sources(), its count or its selection.
void ExpectQueries(const VRailwayTree& tree, const VRailwayQueries& expected) {
    EXPECT_EQ(tree.GetSectionQuery(), expected.section);
    EXPECT_EQ(tree.GetRideQuery(), expected.ride);
    EXPECT_EQ(tree.GetCaption(), expected.caption);
}

// ---------------------------------------------------------------------------
// Road tree

class RailwayTreesRoad : public RailwayTrees {
protected:
    void SetUp() override {
        RailwayTrees::SetUp();
        tree_ = MakeTree<VRoadTree>();
        // Only the roads are put in by hand, as a host would do it; the distances and sections
        // below them have to come from the database. The second road's code, 9', holds an
        // apostrophe, so each query made for it carries one too.
        october_ = Add(*tree_, tree_->GetRootItem(), L"Октябрьская", new VRoadTree::VRoadItemData(L"10", L"Октябрьская"));
        north_ = Add(*tree_, tree_->GetRootItem(), L"Северная", new VRoadTree::VRoadItemData(L"9'", L"Северная"));
    }

    VRoadTree* tree_ = nullptr;
    wxTreeItemId october_;
    wxTreeItemId north_;
};

TEST_F(RailwayTreesRoad, LevelsLoadOnFirstExpansion) {
    tree_->Expand(october_);
    EXPECT_EQ(Labels(*tree_, october_), (Texts{L"1 - Бологое", L"2 - Тверь", L"3 - Пустая"}));
    const wxTreeItemId first = Child(*tree_, october_, 0);
    EXPECT_TRUE(tree_->ItemHasChildren(first));

    // Only the latest period of each way: not the old 90 km - 300 km section.
    tree_->Expand(first);
    // One distance can hold ways of several directions, so a label starts with the direction code,
    // then the way, then the range. The sections come ordered by direction and way: 24601 before
    // 77.
    EXPECT_EQ(Labels(*tree_, first), (Texts{L"24601 - 1 - 100 км 0 м : 150 км 500 м",
                                            L"24601 - 2 - 120 км 0 м : 130 км 250 м", L"77 - П'1 - 1 км 0 м : 2 км 0 м"}));
    // Sections are the last level of this tree, so they get no expand button.
    EXPECT_FALSE(tree_->ItemHasChildren(Child(*tree_, first, 0)));

    // A distance without sections loses its expand button.
    const wxTreeItemId empty = Child(*tree_, october_, 2);
    tree_->Expand(empty);
    EXPECT_EQ(tree_->GetChildrenCount(empty), 0u);
    EXPECT_FALSE(tree_->ItemHasChildren(empty));

    // Codes with apostrophes go into the SQL as data.
    tree_->Expand(north_);
    EXPECT_EQ(Labels(*tree_, north_), Texts{L"5' - Ап'остроф"});
    const wxTreeItemId apostrophe = Child(*tree_, north_, 0);
    tree_->Expand(apostrophe);
    EXPECT_EQ(Labels(*tree_, apostrophe), Texts{L"24601 - 10 - 5 км 0 м : 6 км 0 м"});

    // Expanding again reads nothing again.
    tree_->Collapse(october_);
    tree_->Expand(october_);
    // The id from the first load must still name the same distance, with its three sections below
    // it. Had the second expansion deleted and refilled the road's level, this id would no longer
    // be valid.
    EXPECT_EQ(tree_->GetChildrenCount(first, false), 3u);
}

TEST_F(RailwayTreesRoad, ASelectionPreparesTheChartsTexts) {
    tree_->SelectItem(october_);
    ExpectQueries(*tree_, RoadQueries(L"10", L"Октябрьская"));
    // A road gets its queries and caption, but no data sources are listed at this level.
    EXPECT_EQ(tree_->GetDataSourceList().GetCount(), 0u);

    // A distance whose sections are not loaded yet loads them and lists them sorted.
    tree_->Expand(october_);
    const wxTreeItemId first = Child(*tree_, october_, 0);
    // The distance has not been expanded at this point. Its three sections checked below can only
    // come from the selection, which fills the level by itself and then builds the list from it.
    tree_->SelectItem(first);
    ExpectQueries(*tree_, RoadDistantionQueries(L"10", L"Октябрьская", L"ПЧ", L"1"));
    EXPECT_EQ(tree_->GetChildrenCount(first, false), 3u);
    EXPECT_EQ(Sources(tree_->GetDataSourceList()),
              (Texts{L"24601/1/100/0-150/500", L"24601/2/120/0-130/250", L"77/П'1/1/0-2/0"}));
    EXPECT_EQ(tree_->GetCaption(), L"Октябрьская ПЧ-1");

    const wxTreeItemId section = Child(*tree_, first, 1);
    tree_->SelectItem(section);
    VDataSourceEntry entry;
    entry.direction_code = L"24601";
    entry.way_code = L"2";
    // The arguments are start km, start m, end km and end m: 120 km 0 m to 130 km 250 m, the
    // second section under the distance. The entry is built by hand so that the expected texts
    // don't depend on what the tree stored.
    entry.range = VKmRange(120, 0, 130, 250);
    ExpectQueries(*tree_, RoadDistantionSectionQueries(L"Октябрьская", L"ПЧ", L"1", entry));
    EXPECT_EQ(Sources(tree_->GetDataSourceList()), Texts{L"24601/2/120/0-130/250"});

    // A distance without sections keeps the texts and an empty list.
    const wxTreeItemId empty = Child(*tree_, october_, 2);
    // This distance has not been expanded either, so the selection runs the fill, finds no rows
    // and takes the expand button away, just as an expansion does.
    tree_->SelectItem(empty);
    EXPECT_EQ(tree_->GetCaption(), L"Октябрьская ПЧ-3");
    EXPECT_EQ(tree_->GetDataSourceList().GetCount(), 0u);
    EXPECT_FALSE(tree_->ItemHasChildren(empty));

    tree_->SelectItem(tree_->GetRootItem());
    ExpectQueries(*tree_, WholeDatabaseQueries());
    EXPECT_EQ(tree_->GetDataSourceList().GetSelection(), -1);
}

// ---------------------------------------------------------------------------
// Direction tree

class RailwayTreesDirection : public RailwayTrees {
protected:
    void SetUp() override {
        RailwayTrees::SetUp();
        tree_ = MakeTree<VDirectionTree>();
        // The number is the way kind, and a direction item repeats the kind of its parent. The
        // tests need both kinds because the same level builds different texts for 0 and for 2.
        main_ = Add(*tree_, tree_->GetRootItem(), L"Главные пути", new VDirectionTree::VWayKindItemData(0));
        stations_ = Add(*tree_, tree_->GetRootItem(), L"Станционные пути", new VDirectionTree::VWayKindItemData(2));
        direction_ = Add(*tree_, main_, L"24601", new VDirectionTree::VDirectionItemData(L"24601", 0));
        park_ = Add(*tree_, stations_, L"77", new VDirectionTree::VDirectionItemData(L"77", 2));
    }
    // Ways and the distance sections below them carry the same data type, so this serves both
    // levels. For an item with other data the cast gives null, hence the ASSERT_TRUE before the
    // result is used.
    const VDirectionTree::VWaySectionItemData* WayData(const wxTreeItemId& item) const {
        return dynamic_cast<VDirectionTree::VWaySectionItemData*>(tree_->GetItemData(item));
    }

    VDirectionTree* tree_ = nullptr;
    wxTreeItemId main_, stations_, direction_, park_;
};

// The order is that of text, not of numbers: way 10 stands between 1 and 2. Way 1 appears once for
// each of its two periods, the older first, unlike in the road tree. The space at the end belongs
// to each label. Tests use these positions: 0 is the old period, 1 the latest, 2 is way 10 and 3
// is way 2.
const Texts kWayLabels = {L"1 - 90 км 0 м : 300 км 0 м ", L"1 - 100 км 0 м : 200 км 0 м ", L"10 - 5 км 0 м : 6 км 0 м ",
                          L"2 - 120 км 0 м : 130 км 250 м "};

TEST_F(RailwayTreesDirection, WaysAndTheirDistanceSectionsLoadInEitherLocale) {
    // The Russian locale last: without it the test ends there as skipped.
    for (const char* locale : {"C.UTF-8", "ru_RU.UTF-8"}) {
        SCOPED_TRACE(locale);
        // Declared inside the loop, so it is destroyed at the end of each pass, before the next
        // locale is set.
        const testing_support::ScopedUserLocale user(locale);
        // GTEST_SKIP returns from the whole test, not just from this pass, so nothing after it
        // runs.
        if (!user.Installed()) GTEST_SKIP() << locale << " is not installed";
        // Puts the direction back to its unloaded state for the second pass. Without the children
        // deleted, the button restored and the item collapsed, Expand() would not fill the level
        // again and the second locale would go untested.
        tree_->DeleteChildren(direction_);
        tree_->SetItemHasChildren(direction_, true);
        tree_->Collapse(direction_);
        tree_->Expand(direction_);
        EXPECT_EQ(Labels(*tree_, direction_), kWayLabels);

        const wxTreeItemId latest = Child(*tree_, direction_, 1);
        ASSERT_TRUE(WayData(latest));
        // The period is kept as text in day.month.year form here, and that exact form is checked
        // under the Russian locale only.
        if (std::string(locale) == "ru_RU.UTF-8") {
            EXPECT_EQ(WayData(latest)->period_start, L"01.01.2010");
            EXPECT_EQ(WayData(latest)->period_end, L"31.12.9999");
        }
        // The distance sections of the periods inside the way's period only.
        tree_->Expand(latest);
        // The latest period of way 1, 100 km to 200 km, is split between two distances at 150 km
        // 500 m. The old period, 90 km to 300 km, belongs to one distance as a whole. A fill that
        // ignored periods would mix the three rows under both items.
        EXPECT_EQ(Labels(*tree_, latest),
                  (Texts{L"ПЧ-1 (Бологое) - 100 км 0 м : 150 км 500 м", L"ИЧ-2 (Тверь) - 150 км 500 м : 200 км 0 м"}));
        const wxTreeItemId old = Child(*tree_, direction_, 0);
        tree_->Expand(old);
        EXPECT_EQ(Labels(*tree_, old), Texts{L"ПЧ-1 (Бологое) - 90 км 0 м : 300 км 0 м"});
        // A child keeps its way and the way's period, with its own section.
        const auto* inner = WayData(Child(*tree_, latest, 1));
        ASSERT_TRUE(inner);
        EXPECT_EQ(inner->way, L"1");
        EXPECT_EQ(inner->range.start.km, 150);
        // An exact comparison of floats works here because 500 has an exact float value.
        EXPECT_EQ(inner->range.start.m, 500.0f);
        EXPECT_EQ(inner->period_start, WayData(latest)->period_start);
    }
}

TEST_F(RailwayTreesDirection, ARoadFilterKeepsTheWaysOfThatRoad) {
    // The filter is set before the expansion because it takes part in the fill. Way 10 drops out,
    // which leaves positions 0, 1 and 3 of kWayLabels; the latest period of way 1 is still child
    // 1.
    tree_->SetRoadFilter(L"Октябрьская");
    tree_->Expand(direction_);
    EXPECT_EQ(Labels(*tree_, direction_), (Texts{kWayLabels[0], kWayLabels[1], kWayLabels[3]}));
    const wxTreeItemId latest = Child(*tree_, direction_, 1);
    tree_->Expand(latest);
    EXPECT_EQ(tree_->GetChildrenCount(latest, false), 2u);

    // A way section without distance sections of that road loses its button.
    tree_->SetRoadFilter(L"Северная");
    // Position 2 counts in the filtered level, so this is way 2, not way 10. Its distance sections
    // are read only now, under the new filter, and none belongs to that road.
    const wxTreeItemId other = Child(*tree_, direction_, 2);
    tree_->Expand(other);
    EXPECT_EQ(tree_->GetChildrenCount(other), 0u);
    EXPECT_FALSE(tree_->ItemHasChildren(other));

    // Apostrophes in the way code and the road filter.
    tree_->SetRoadFilter(L"Дорога д'Артаньяна");
    tree_->Expand(park_);
    EXPECT_FALSE(tree_->ItemHasChildren(park_));
    tree_->SetRoadFilter(kAllRoads);
    // The fill under the previous filter found nothing and removed the button. The item must be
    // collapsed and get its button back before a second Expand() can load it.
    tree_->Collapse(park_);
    tree_->SetItemHasChildren(park_, true);
    tree_->Expand(park_);
    ASSERT_EQ(Labels(*tree_, park_), Texts{L"П'1 - 1 км 0 м : 2 км 0 м "});
    tree_->Expand(Child(*tree_, park_, 0));
    EXPECT_EQ(Labels(*tree_, Child(*tree_, park_, 0)), Texts{L"ПЧ-1 (Бологое) - 1 км 0 м : 2 км 0 м"});
}

TEST_F(RailwayTreesDirection, ASelectionPreparesTheChartsTexts) {
    tree_->SelectItem(main_);
    ExpectQueries(*tree_, WayKindQueries(0));
    EXPECT_EQ(tree_->GetDataSourceList().GetSelection(), 0);

    // Kind 2: main ways at the kind's own level, station ways below it.
    tree_->SelectItem(stations_);
    ExpectQueries(*tree_, WayKindQueries(2));
    EXPECT_EQ(tree_->GetCaption(), L"Главные пути");
    // The list's selection carries the way kind: 2 here, 0 for the main ways and for the items
    // below them.
    EXPECT_EQ(tree_->GetDataSourceList().GetSelection(), 2);
    tree_->SelectItem(park_);
    ExpectQueries(*tree_, DirectionQueries(L"77", 2));
    // ExpectQueries compares with the result of DirectionQueries, so a mistake inside that
    // function could go unnoticed. Searching for the literal text pins the condition itself; the
    // two spaces before "order by" are part of it.
    EXPECT_NE(tree_->GetSectionQuery().text.find(L"and d.enu_dir_type_id > 0  order by"), std::wstring::npos);

    // A direction not loaded yet loads its ways: one data source per way section.
    tree_->SelectItem(direction_);
    ExpectQueries(*tree_, DirectionQueries(L"24601", 0));
    EXPECT_EQ(Labels(*tree_, direction_), kWayLabels);
    // One entry for each way section, in the order of the labels, so way 1 is listed twice, once
    // for each period.
    EXPECT_EQ(Sources(tree_->GetDataSourceList()), (Texts{L"24601/1/90/0-300/0", L"24601/1/100/0-200/0",
                                                          L"24601/10/5/0-6/0", L"24601/2/120/0-130/250"}));
    EXPECT_EQ(tree_->GetDataSourceList().GetSelection(), 0);

    const wxTreeItemId way = Child(*tree_, direction_, 1);
    // Selecting a way loads its distance sections as children, but the data source list holds the
    // way section itself, as one entry from 100 km to 200 km.
    tree_->SelectItem(way);
    EXPECT_EQ(tree_->GetChildrenCount(way, false), 2u);
    EXPECT_EQ(tree_->GetCaption(), L"24601-1 100 км 0 м - 200 км 0 м");
    EXPECT_EQ(Sources(tree_->GetDataSourceList()), Texts{L"24601/1/100/0-200/0"});

    tree_->SelectItem(Child(*tree_, way, 1));
    VDataSourceEntry section;
    section.direction_code = L"24601";
    section.way_code = L"1";
    // The second distance section of the way: from 150 km 500 m, where the first one ends, to 200
    // km. The data source narrows to this range while the direction and way codes stay those of
    // the parent.
    section.range = VKmRange(150, 500, 200, 0);
    ExpectQueries(*tree_, DirectionDistantionSectionQueries(0, section));
    EXPECT_EQ(Sources(tree_->GetDataSourceList()), Texts{L"24601/1/150/500-200/0"});
    EXPECT_EQ(tree_->GetDataSourceList().GetSelection(), 0);

    tree_->SelectItem(tree_->GetRootItem());
    ExpectQueries(*tree_, WholeDatabaseQueries());
}

// ---------------------------------------------------------------------------
// On screen

TEST_F(RailwayTrees, LoadedLevelsShowOnScreen) {
    // The road tree on the left, the direction tree on the right, both opened
    // down to their distance sections.
    const wxSize half(panel_->GetClientSize().GetWidth() / 2, panel_->GetClientSize().GetHeight());
    auto* roads = MakeTree<VRoadTree>();
    roads->SetSize(wxRect(wxPoint(0, 0), half));
    const wxTreeItemId road =
        Add(*roads, roads->GetRootItem(), L"Октябрьская", new VRoadTree::VRoadItemData(L"10", L"Октябрьская"));
    // An item is visible only when all its ancestors are open, so the root is expanded too,
    // although the loading itself does not need it.
    roads->Expand(roads->GetRootItem());
    roads->Expand(road);
    roads->Expand(Child(*roads, road, 0));
    roads->SelectItem(Child(*roads, road, 0));

    auto* directions = MakeTree<VDirectionTree>();
    directions->SetSize(wxRect(wxPoint(half.GetWidth(), 0), half));
    const wxTreeItemId kind = Add(*directions, directions->GetRootItem(), L"Главные пути",
                                  new VDirectionTree::VWayKindItemData(0));
    const wxTreeItemId direction =
        Add(*directions, kind, L"24601", new VDirectionTree::VDirectionItemData(L"24601", 0));
    directions->Expand(directions->GetRootItem());
    directions->Expand(kind);
    directions->Expand(direction);
    directions->Expand(Child(*directions, direction, 1));
    // Stops the test before the screenshot if the distance sections did not load; the picture is
    // meant to show them.
    ASSERT_EQ(directions->GetChildrenCount(Child(*directions, direction, 1), false), 2u);

    const std::string path = testing_support::ArtifactFolder() + "/railway_trees.png";
    // Labels in black on white give many shades; an empty panel gives one.
    EXPECT_GT(ui_testing::SaveScreenshotOnceDrawn(panel_, path, 20), 20) << path;
    std::cout << "captured: " << path << "\n";
    // wxWidgets windows are removed with Destroy(), here only after the picture has been taken.
    roads->Destroy();
    directions->Destroy();
}

// ---------------------------------------------------------------------------
// Fills that fail

TEST_F(RailwayTrees, AFailingFillShowsItsErrorAndEndsItsTransaction) {
    // A database without the passport's tables: every fill query fails.
    dbtest::ServerFolder folder;
    const std::string path = folder.File("bare.fdb");
    dbtest::CreateEmptyDatabase(path);
    std::shared_ptr<VIBDatabase> bare = dbtest::AttachDatabase("", path);

    auto* roads = MakeTree<VRoadTree>(bare);
    const wxTreeItemId road = Add(*roads, roads->GetRootItem(), L"r", new VRoadTree::VRoadItemData(L"1", L"r"));
    auto* directions = MakeTree<VDirectionTree>(bare);
    const wxTreeItemId kind = Add(*directions, directions->GetRootItem(), L"k", new VDirectionTree::VWayKindItemData(0));
    const wxTreeItemId direction =
        Add(*directions, kind, L"d", new VDirectionTree::VDirectionItemData(L"1", 0));
    auto* stations = MakeTree<VStationTree>(bare);
    const wxTreeItemId station =
        Add(*stations, stations->GetRootItem(), L"s", new VStationTree::VStationItemData(L"S1"));

    // Each fill ends its transaction: rolled back, or by a tried commit for the ways.
    const struct {
        const char* what;
        // The lambdas capture the trees and items by reference, which is fine as they run only
        // within this test.
        std::function<void()> act;
    } fills[] = {
        {"distances", [&] { roads->Expand(road); }},
        {"ways", [&] { directions->Expand(direction); }},
        {"ways of a selected direction", [&] { directions->SelectItem(direction); }},
        {"parks", [&] { stations->SelectItem(station); }},
    };
    // The second and third cases use the same direction. The failed expansion leaves it unloaded,
    // so selecting it runs the fill again and shows an error of its own.
    for (const auto& fill : fills) {
        SCOPED_TRACE(fill.what);
        // The answer has to be set before the action: the error box is modal, and without a
        // prepared answer the fill would wait for a user.
        ui_testing::ModalAnswers().Answer(wxID_OK);
        fill.act();
        const auto shown = ui_testing::ModalAnswers().TakeSeen();
        // Exactly one box for each fill. It is an ASSERT because the next lines read shown[0].
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].caption, L"Ошибка");
        // Firebird reports a missing table as "Table unknown". The message is lowered first, so
        // the check doesn't depend on its case.
        EXPECT_NE(shown[0].message.Lower().find(L"unknown"), wxString::npos) << shown[0].message;
        // Checked after each fill, so a transaction left open is reported under the name of the
        // fill that left it.
        EXPECT_EQ(bare->GetOpenTransactionCount(), 0u);
    }
    // The selection went on with what the item has.
    ExpectQueries(*directions, DirectionQueries(L"1", 0));
    EXPECT_EQ(directions->GetDataSourceList().GetCount(), 0u);
    // The trees go before the local connection pointer and the server folder, which are destroyed
    // in reverse order of declaration when the test returns.
    roads->Destroy();
    directions->Destroy();
    stations->Destroy();
}

TEST(RailwayTree, NeedsAConnection) {
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, L"");
    // The constructor throws before a tree exists, and unwinding destroys the parts already built.
    // The frame is a separate object and still has to be destroyed.
    EXPECT_THROW(VRoadTree(frame, wxID_ANY, nullptr), std::runtime_error);
    frame->Destroy();
}

// ---------------------------------------------------------------------------
// Station tree

TEST_F(RailwayTrees, StationTreeLoadsParksAndWays) {
    auto* tree = MakeTree<VStationTree>();
    const wxTreeItemId s1 = Add(*tree, tree->GetRootItem(), L"S1", new VStationTree::VStationItemData(L"S1"));
    const wxTreeItemId s2 = Add(*tree, tree->GetRootItem(), L"S'2", new VStationTree::VStationItemData(L"S'2"));

    // Selecting a station loads its parks; the list holds one empty entry.
    tree->SelectItem(s1);
    EXPECT_EQ(Labels(*tree, s1), (Texts{L"Парк А", L"Парк Б"}));
    // The one entry has empty direction and way codes and a range of zeros. Together with the
    // empty section query below, it means that a station selects no stretch of track.
    EXPECT_EQ(Sources(tree->GetDataSourceList()), Texts{L"//0/0-0/0"});
    EXPECT_EQ(tree->GetSectionQuery().text, L"");
    EXPECT_EQ(tree->GetItemImage(Child(*tree, s1, 0)), 1);

    const wxTreeItemId parkA = Child(*tree, s1, 0);
    tree->Expand(parkA);
    Texts ways = Labels(*tree, parkA);
    std::sort(ways.begin(), ways.end());  // the query has no order
    EXPECT_EQ(ways, (Texts{L"1п", L"2п"}));
    // Ways are the last level of this tree and have no button.
    EXPECT_FALSE(tree->ItemHasChildren(Child(*tree, parkA, 0)));

    const wxTreeItemId parkB = Child(*tree, s1, 1);
    // This park has no ways, so the fill finds no rows and the button goes.
    tree->Expand(parkB);
    EXPECT_FALSE(tree->ItemHasChildren(parkB));

    // This station is loaded by expanding it, the first one was loaded by selecting it; both
    // routes must fill the level. The station code, the park and the way all hold apostrophes.
    tree->Expand(s2);
    ASSERT_EQ(Labels(*tree, s2), Texts{L"П'арк"});
    tree->SelectItem(Child(*tree, s2, 0));
    EXPECT_EQ(Labels(*tree, Child(*tree, s2, 0)), Texts{L"3'"});
    EXPECT_EQ(tree->GetDataSourceList().GetCount(), 1u);
}

// ---------------------------------------------------------------------------
// Section-list tree

TEST_F(RailwayTrees, SectionListTreeTurnsListsIntoQueries) {
    auto* tree = MakeTree<VSectionListTree>();
    VDataSourceList empty;
    empty.SetName(L"Пустой");
    VDataSourceList three;
    three.SetName(L"Три участка");
    three.SetSelection(1);
    const struct {
        const wchar_t* direction;
        const wchar_t* way;
        int km;
    } sections[] = {{L"9", L"1", 5}, {L"24601", L"2", 120}, {L"24601", L"1", 100}};
    for (const auto& section : sections) {
        VDataSourceEntry entry;
        entry.direction_code = section.direction;
        entry.way_code = section.way;
        // Each section runs from 125.7 m in its own kilometre to the start of the next one: 120 km
        // 125.7 m to 121 km 0 m for the second.
        entry.range = VKmRange(section.km, 125.7f, section.km + 1, 0);
        three.Add(entry);
    }
    // The lists are copied into the tree, so later changes to the local ones would not reach it.
    // They must be in place before a selection, because the items hold only positions.
    tree->GetLists() = {empty, three};
    const wxTreeItemId emptyItem =
        tree->AppendItem(tree->GetRootItem(), L"Пустой", -1, -1, new VSectionListTree::VPositionItemData(0));
    const wxTreeItemId threeItem =
        tree->AppendItem(tree->GetRootItem(), L"Три", -1, -1, new VSectionListTree::VPositionItemData(1));
    // What a position means depends on the level. Under the root it picks a list, below a list
    // item it picks an entry: this item is entry 1 of list 1, way 2 of direction 24601 from 120
    // km.
    const wxTreeItemId second =
        tree->AppendItem(threeItem, L"второй", -1, -1, new VSectionListTree::VPositionItemData(1));
    // Position 7 is out of range, as there are only two lists.
    const wxTreeItemId broken =
        tree->AppendItem(tree->GetRootItem(), L"нет", -1, -1, new VSectionListTree::VPositionItemData(7));

    tree->SelectItem(emptyItem);
    ExpectQueries(*tree, SectionListQueries(empty));
    // An empty list still gives a complete query; the condition is always false, so it returns no
    // rows.
    EXPECT_NE(tree->GetSectionQuery().text.find(L"where 1<0 "), std::wstring::npos);
    EXPECT_EQ(tree->GetCaption(), L"Пустой");

    tree->SelectItem(threeItem);
    ExpectQueries(*tree, SectionListQueries(three));
    EXPECT_EQ(tree->GetDataSourceList().GetName(), L"Три участка");
    EXPECT_EQ(tree->GetDataSourceList().GetSelection(), 1);
    // Direction codes are ordered as text, so "24601" comes before "9" although 9 was added first
    // and is the smaller number.
    EXPECT_EQ(Sources(tree->GetDataSourceList()),
              (Texts{L"24601/1/100/125-101/0", L"24601/2/120/125-121/0", L"9/1/5/125-6/0"}));

    tree->SelectItem(second);
    ExpectQueries(*tree, SectionListEntryQueries(L"Три участка", three.GetEntry(1)));
    EXPECT_EQ(Sources(tree->GetDataSourceList()), Texts{L"24601/2/120/125-121/0"});

    tree->SelectItem(tree->GetRootItem());
    // The parts are checked one by one because the root's caption is empty in this tree, so
    // ExpectQueries with WholeDatabaseQueries() is not used.
    EXPECT_EQ(tree->GetSectionQuery(), WholeDatabaseQueries().section);
    EXPECT_EQ(tree->GetCaption(), L"");

    // Called directly and not through a selection, so the exception comes straight to the test
    // without passing through wxWidgets event handling.
    EXPECT_THROW(tree->BuildQueries(broken), std::out_of_range);
}

TEST_F(RailwayTrees, SectionListTreeHandsKeysAndClicksToItsHost) {
    auto* tree = MakeTree<VSectionListTree>();
    int keys = 0;
    int clicks = 0;
    // Key and mouse events do not travel up to parent windows by themselves, as command events do.
    // The frame's handlers run only if the tree passes the events on.
    frame_->Bind(wxEVT_KEY_DOWN, [&](wxKeyEvent&) { ++keys; });
    frame_->Bind(wxEVT_RIGHT_DOWN, [&](wxMouseEvent&) { ++clicks; });
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = WXK_DELETE;
    key.SetEventObject(tree);
    // ProcessEvent runs the handlers before it returns, so the counters can be checked without an
    // event loop. A count of exactly 1 also rules out that an event is handed on twice.
    tree->GetEventHandler()->ProcessEvent(key);
    wxMouseEvent click(wxEVT_RIGHT_DOWN);
    click.SetEventObject(tree);
    tree->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(keys, 1);
    EXPECT_EQ(clicks, 1);
}

}  // namespace
