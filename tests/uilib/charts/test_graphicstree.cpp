// The areas and graphs tree of the chart settings dialog over a configuration
// made by the test: its items and their indexes, the commands of its context
// menu and keys with the questions they ask, and what a right click enables.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/textdlg.h>

#include <memory>
#include <string>
#include <vector>

#include "baselib/text.h"
#include "grlib/graphsettings.h"
#include "uilib/charts/graphicstree.h"
#include "uilib/dialogs/ids.h"
#include "uilib/ui_test_support.h"

namespace {

using ui_testing::ModalAnswers;

// Sends made-up menu and key events to the tree and checks both the items it shows and the
// settings behind them. Make copies a configuration into the fixture and builds the tree over that
// copy, so a command's effect can be read from settings_ and from Items. Dialogs are answered from
// a queue, which must be filled before the command that opens them. Afterwards CheckSeen, or the
// test itself, compares the dialogs shown with the expected ones.
VGraphSettings ChartOf(const std::vector<std::pair<int, int>>& layout, int graphsEach = 0) {
    VGraphSettings settings;
    settings.name = L"Диаграмма";
    for (const auto& [pos, size] : layout) {
        VAreaSettings area(L"a" + std::to_wstring(settings.areas.size()));
        area.rel_pos = pos;
        area.rel_size = size;
        for (int g = 0; g < graphsEach; ++g)
            area.axes.graphs.emplace_back(area.name + L"g" + std::to_wstring(g));
        settings.areas.push_back(area);
    }
    return settings;
}

// Holds the frame, the settings and the tree of one test. The queue of dialog answers is shared
// between tests, so it is cleared before and after each.
class GraphicsTree : public testing::Test {
protected:
    void SetUp() override { ModalAnswers().Clear(); }
    void TearDown() override {
        // An answer left over means that a question the test expected was never asked.
        EXPECT_EQ(ModalAnswers().PendingAnswers(), 0u);
        ModalAnswers().Clear();
        frame_->Destroy();
    }

    // The tree works on the address of settings_, so the copy comes first. A second call in one
    // test adds another tree to the same frame and moves tree_ to it; item ids and menu pointers
    // taken from the earlier tree must not be used with the new one.
    VGraphicsTree* Make(const VGraphSettings& settings) {
        settings_ = settings;
        tree_ = new VGraphicsTree(frame_, &settings_);
        tree_->Rebuild();
        return tree_;
    }

    // "text:index" of every area item, with its graphs after it as "-text:index".
    std::vector<std::string> Items() const {
        // A graph's entry also ends in "/" and its kind, so an area a0 with one graph gives "a0:0"
        // and "-a0g0:0/1". Index and kind come from the item data, not from the place in the tree,
        // which is how stale numbering shows up.
        std::vector<std::string> items;
        // The nested loops each need a cookie of their own, or the walk over graphs would disturb
        // the walk over areas.
        wxTreeItemIdValue areas, graphs;
        const wxTreeItemId root = tree_->GetRootId();
        for (wxTreeItemId a = tree_->GetFirstChild(root, areas); a.IsOk(); a = tree_->GetNextChild(root, areas)) {
            auto* data = dynamic_cast<VGraphicsTree::VAreaItemData*>(tree_->GetItemData(a));
            // Item data that is absent or of another type gives "?", so the comparison fails with
            // a readable text instead of a crash.
            items.push_back(tree_->GetItemText(a).utf8_string() + ":" + (data ? std::to_string(data->index) : "?"));
            for (wxTreeItemId g = tree_->GetFirstChild(a, graphs); g.IsOk(); g = tree_->GetNextChild(a, graphs)) {
                auto* gd = dynamic_cast<VGraphicsTree::VGraphicsItemData*>(tree_->GetItemData(g));
                items.push_back("-" + tree_->GetItemText(g).utf8_string() + ":" +
                                (gd ? std::to_string(gd->index) + "/" + std::to_string(gd->kind) : "?"));
            }
        }
        return items;
    }
    std::vector<std::string> AreaNames() const {
        std::vector<std::string> names;
        for (const VAreaSettings& area : settings_.areas) names.push_back(WStringToUTF8(area.name));
        return names;
    }
    // Counts items in display order, without regard to the index they store. Past the last area
    // the id is invalid, which callers can test with IsOk.
    wxTreeItemId Area(size_t n) const {
        wxTreeItemIdValue cookie;
        wxTreeItemId item = tree_->GetFirstChild(tree_->GetRootId(), cookie);
        for (size_t i = 0; i < n && item.IsOk(); ++i) item = tree_->GetNextChild(tree_->GetRootId(), cookie);
        return item;
    }
    wxTreeItemId Graph(size_t area, size_t n) const {
        wxTreeItemIdValue cookie;
        wxTreeItemId item = tree_->GetFirstChild(Area(area), cookie);
        for (size_t i = 0; i < n && item.IsOk(); ++i) item = tree_->GetNextChild(Area(area), cookie);
        return item;
    }
    // The handler has run by the time this returns, so tests check right away. The event goes
    // straight to the tree and does not ask whether the menu entry is enabled.
    void Menu(int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        tree_->GetEventHandler()->ProcessEvent(event);
    }
    void Key(int code) {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        // wxKeyEvent has no setter for the key code, so its public field is filled in directly.
        event.m_keyCode = code;
        event.SetEventObject(tree_);
        tree_->GetEventHandler()->ProcessEvent(event);
    }
    // The next question is answered with the button; its text is checked.
    void Expect(const std::string& caption, const std::string& message, int answer) {
        // Answers and expected texts are queued in the same order, so several questions can be
        // prepared before one CheckSeen. The texts are not compared until then.
        ModalAnswers().Answer(answer);
        expected_.push_back({caption, message});
    }
    // Taking the record of dialogs empties it, so each call covers the questions since the last
    // one. The number must match exactly: an unexpected dialog fails the check too.
    void CheckSeen() {
        const auto seen = ModalAnswers().TakeSeen();
        ASSERT_EQ(seen.size(), expected_.size());
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].caption.utf8_string(), expected_[i].first);
            EXPECT_EQ(seen[i].message.utf8_string(), expected_[i].second);
        }
        expected_.clear();
    }
    // The count question gets the text and OK.
    void AnswerCount(const wxString& text) {
        // The text is captured by value because the function runs later, when the dialog opens.
        // Nothing is added to expected_ for the count question, so a test that uses this cannot
        // rely on CheckSeen alone.
        ModalAnswers().Answer([text](wxDialog* dialog) {
            auto* entry = dynamic_cast<wxTextEntryDialog*>(dialog);
            EXPECT_NE(entry, nullptr);
            // Cancelling lets the command end normally after the failure has been reported.
            if (!entry) return int(wxID_CANCEL);
            EXPECT_EQ(entry->GetValue(), wxS("0"));
            EXPECT_EQ(entry->GetTitle(), wxS("Стандартные области"));
            entry->SetValue(text);
            return int(wxID_OK);
        });
    }

    // GoogleTest makes a new fixture object for each test, so each gets its own frame. TearDown
    // destroys it, and its child trees go with it.
    wxFrame* frame_ = new wxFrame(nullptr, wxID_ANY, wxS("tree"));
    VGraphSettings settings_;
    VGraphicsTree* tree_ = nullptr;
    std::vector<std::pair<std::string, std::string>> expected_;
};

TEST_F(GraphicsTree, ItemsFollowTheConfigurationWithLevelsAndIndexes) {
    Make(ChartOf({{0, 50}, {50, 50}}, 2));
    EXPECT_EQ(tree_->GetItemText(tree_->GetRootId()), wxS("Диаграмма"));
    // A graph's index counts within its own area, so it starts at 0 again under a1.
    EXPECT_EQ(Items(), (std::vector<std::string>{"a0:0", "-a0g0:0/1", "-a0g1:1/1", "a1:1", "-a1g0:0/1",
                                                 "-a1g1:1/1"}));
    // After a rebuild the areas are visible but their graphs stay folded.
    EXPECT_TRUE(tree_->IsExpanded(tree_->GetRootId()));
    EXPECT_FALSE(tree_->IsExpanded(Area(0)));
    EXPECT_EQ(tree_->GetItemLevel(tree_->GetRootId()), 0);
    EXPECT_EQ(tree_->GetItemLevel(Area(1)), 1);
    EXPECT_EQ(tree_->GetItemLevel(Graph(1, 1)), 2);
    // The root stands for no area and answers -1, so its index must not be used to address
    // settings_.areas.
    EXPECT_EQ(tree_->GetItemIndex(tree_->GetRootId()), -1);
    EXPECT_EQ(tree_->GetItemIndex(Area(1)), 1);
    EXPECT_EQ(tree_->GetItemIndex(Graph(1, 1)), 1);
    tree_->SelectItem(Graph(0, 1));
    EXPECT_EQ(tree_->GetSelectionKind(), 1);
    tree_->SelectItem(Area(0));
    EXPECT_EQ(tree_->GetSelectionKind(), 0);
}

TEST_F(GraphicsTree, AddAreaAppendsAfterTheRootOrInsertsAfterTheSelectedArea) {
    Make(ChartOf({{0, 30}, {30, 30}, {60, 40}}));
    tree_->SelectItem(Area(0));
    Menu(ID_GRAPHICS_ADD_AREA);
    // The new area takes index 1, and the stored indexes of a1 and a2 move up by one to match the
    // vector.
    EXPECT_EQ(Items(), (std::vector<std::string>{"a0:0", "Область:1", "a1:2", "a2:3"}));
    EXPECT_EQ(AreaNames(), (std::vector<std::string>{"a0", "Область", "a1", "a2"}));
    // Starts where a0 ends, 0 + 30.
    EXPECT_EQ(settings_.areas[1].rel_pos, 30);
    EXPECT_EQ(settings_.areas[1].axes.name, L"Область");
    // The new item is not selected.
    EXPECT_EQ(tree_->GetSelection(), Area(0));

    tree_->SelectItem(tree_->GetRootId());
    Key(WXK_INSERT);
    EXPECT_EQ(Items().back(), "Область:4");
    EXPECT_EQ(settings_.areas.back().rel_pos, 100);  // after a2 (60 + 40); not clipped
    EXPECT_EQ(settings_.areas.back().rel_size, 100);
}

TEST_F(GraphicsTree, GraphsAreAddedToTheSelectedAreaAndDeletedWithAQuestion) {
    Make(ChartOf({{0, 100}}, 2));
    tree_->SelectItem(Area(0));
    Menu(ID_GRAPHICS_ADD_GRAPH);
    // The area was folded after the rebuild; adding a graph opens it so that the new item can be
    // seen.
    EXPECT_TRUE(tree_->IsExpanded(Area(0)));
    EXPECT_EQ(Items(), (std::vector<std::string>{"a0:0", "-a0g0:0/1", "-a0g1:1/1", "-График:2/1"}));
    ASSERT_EQ(settings_.areas[0].axes.graphs.size(), 3u);
    EXPECT_EQ(settings_.areas[0].axes.graphs[2].name, L"График");
    // Insert on a graph adds another graph to its area.
    tree_->SelectItem(Graph(0, 0));
    Key(WXK_INSERT);
    EXPECT_EQ(settings_.areas[0].axes.graphs.size(), 4u);

    // No keeps it; Yes deletes the first graph and renumbers the others.
    Expect("Удаление", "Удалить график?", wxID_NO);
    // Adding a graph left the selection on the first one, so Delete applies to it. The refusal
    // must also keep it selected, since the next Delete relies on that.
    Key(WXK_DELETE);
    EXPECT_EQ(settings_.areas[0].axes.graphs.size(), 4u);
    Expect("Удаление", "Удалить график?", wxID_YES);
    Key(WXK_DELETE);
    CheckSeen();
    // Four graphs less the first leave three; a0g1 drops from index 1 to 0 and the two added ones
    // become 1 and 2.
    EXPECT_EQ(Items(), (std::vector<std::string>{"a0:0", "-a0g1:0/1", "-График:1/1", "-График:2/1"}));
    ASSERT_EQ(settings_.areas[0].axes.graphs.size(), 3u);
    EXPECT_EQ(settings_.areas[0].axes.graphs[0].name, L"a0g1");
    // The first graph had no previous sibling: its area is selected.
    EXPECT_EQ(tree_->GetSelection(), Area(0));
}

TEST_F(GraphicsTree, DeletingTheMiddleAreaRenumbersTheRest) {
    Make(ChartOf({{0, 30}, {30, 30}, {60, 40}}, 1));
    tree_->SelectItem(Area(1));
    Expect("Удаление", "Удалить область?", wxID_YES);
    Key(WXK_DELETE);
    CheckSeen();
    // a2 moves from index 2 to 1, while its graph keeps 0 because that index is relative to the
    // area.
    EXPECT_EQ(Items(), (std::vector<std::string>{"a0:0", "-a0g0:0/1", "a2:1", "-a2g0:0/1"}));
    EXPECT_EQ(AreaNames(), (std::vector<std::string>{"a0", "a2"}));
    // The selection goes to the previous sibling of the deleted area.
    EXPECT_EQ(tree_->GetSelection(), Area(0));

    // Delete on the root asks for all areas; No keeps them.
    tree_->SelectItem(tree_->GetRootId());
    Expect("Удаление", "Удалить все области?", wxID_NO);
    Key(WXK_DELETE);
    EXPECT_EQ(settings_.areas.size(), 2u);
    Expect("Удаление", "Удалить все области?", wxID_YES);
    Menu(ID_GRAPHICS_DELETE_ALL_AREAS);
    // Covers both questions at once, the refused one from the key and the accepted one from the
    // menu; their texts are the same.
    CheckSeen();
    EXPECT_TRUE(settings_.areas.empty());
    EXPECT_TRUE(Items().empty());
}

TEST_F(GraphicsTree, EmptyAreasShareTheFreeSpaceAfterTheLastArea) {
    Make(ChartOf({}));
    AnswerCount(wxS("3"));
    Menu(ID_GRAPHICS_ADD_EMPTY_AREAS);
    EXPECT_EQ(Items(), (std::vector<std::string>{"Область:0", "Область:1", "Область:2"}));
    ASSERT_EQ(settings_.areas.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // 100 / 3 = 33, so the areas start at 0, 33 and 66, and 99 of 100 is used.
        EXPECT_EQ(settings_.areas[i].rel_pos, int(33 * i));
        EXPECT_EQ(settings_.areas[i].rel_size, 33);
        EXPECT_EQ(settings_.areas[i].axes.show_x_scale, i == 2);
    }
    // 99 used: two more of size 0; whatever is selected, they go last.
    tree_->SelectItem(Area(0));
    AnswerCount(wxS("2"));
    Menu(ID_GRAPHICS_ADD_EMPTY_AREAS);
    ASSERT_EQ(settings_.areas.size(), 5u);
    EXPECT_EQ(settings_.areas[3].rel_size, 0);
    EXPECT_EQ(settings_.areas[4].rel_pos, 99);
    EXPECT_EQ(Items().back(), "Область:4");
    // Cancel adds nothing and says nothing.
    ModalAnswers().Answer(wxID_CANCEL);
    Menu(ID_GRAPHICS_ADD_EMPTY_AREAS);
    EXPECT_EQ(settings_.areas.size(), 5u);
    ModalAnswers().TakeSeen();
}

TEST_F(GraphicsTree, BadCountsAndAFullChartAreRefused) {
    // Half of the chart is free, so a refusal here can only be due to the typed count.
    Make(ChartOf({{0, 50}}));
    for (const wxString text : {wxS("-1"), wxS(""), wxS("+"), wxS("abc"), wxS("99999999999"), wxS("101")}) {
        SCOPED_TRACE(text.utf8_string());
        // The order matters: the count question takes the first answer and the error box the
        // second.
        AnswerCount(text);
        Expect("Ошибка", "Необходимо ввести целое положительное число", wxID_OK);
        Menu(ID_GRAPHICS_ADD_EMPTY_AREAS);
        EXPECT_EQ(settings_.areas.size(), 1u);
        auto seen = ModalAnswers().TakeSeen();
        // Two dialogs were shown, the count question and then the error; the second one's text and
        // icon are checked.
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[1].message.utf8_string(), expected_.back().second);
        EXPECT_TRUE(seen[1].style & wxICON_ERROR);
        expected_.clear();
    }
    // One area up to 100 (a single "Добавить область" on an empty chart): no room.
    Make(ChartOf({}));
    Menu(ID_GRAPHICS_ADD_AREA);
    // No count is queued: a full chart must be refused before the question is asked, and CheckSeen
    // accepts only this one dialog.
    Expect("Ошибка", "Недостаточно места для добавления областей", wxID_OK);
    Menu(ID_GRAPHICS_ADD_EMPTY_AREAS);
    CheckSeen();
    EXPECT_EQ(settings_.areas.size(), 1u);
}

TEST_F(GraphicsTree, RightClickEnablesTheCommandsOfTheHitItem) {
    Make(ChartOf({{0, 100}}, 1));
    wxMenu* menu = tree_->GetContextMenu();
    // wxMenu counts separators as items too, so this number may exceed the six commands listed
    // below.
    ASSERT_EQ(menu->GetMenuItemCount(), 7u);
    const int ids[] = {ID_GRAPHICS_ADD_AREA, ID_GRAPHICS_ADD_EMPTY_AREAS, ID_GRAPHICS_DELETE_AREA,
                       ID_GRAPHICS_DELETE_ALL_AREAS, ID_GRAPHICS_ADD_GRAPH, ID_GRAPHICS_DELETE_GRAPH};
    const char* texts[] = {"Добавить область", "Добавить пустые области", "Удалить область",
                           "Удалить все области", "Добавить график", "Удалить график"};
    for (size_t i = 0; i < std::size(ids); ++i) EXPECT_EQ(menu->GetLabelText(ids[i]).utf8_string(), texts[i]);
    // Gives one digit per command in the order of ids, so "110100" means that adding an area,
    // adding empty areas and deleting all areas are on. The menu and tree_ are read at the time of
    // the call, so the same lambda serves the second tree below.
    auto enabled = [&](const wxTreeItemId& hit) {
        tree_->EnableMenuFor(hit);
        std::string flags;
        for (int id : ids) flags += menu->IsEnabled(id) ? '1' : '0';
        return flags;
    };
    EXPECT_EQ(enabled(Area(0)), "111110");
    // On a graph only the two graph commands are on; the area commands are all off.
    EXPECT_EQ(enabled(Graph(0, 0)), "000011");
    EXPECT_EQ(enabled(tree_->GetRootId()), "110100");
    // An invalid id stands for a click beside the items and is treated like a click on the root.
    EXPECT_EQ(enabled(wxTreeItemId()), "110100");
    // Without areas "Удалить все области" stays off.
    Make(ChartOf({}));
    // The second Make built another tree with a menu of its own, so the pointer must be fetched
    // again.
    menu = tree_->GetContextMenu();
    EXPECT_EQ(enabled(wxTreeItemId()), "110000");
    EXPECT_EQ(enabled(tree_->GetRootId()), "110000");
}

TEST_F(GraphicsTree, KeysWithoutASelectionChangeNothing) {
    Make(ChartOf({{0, 100}}, 1));
    tree_->Unselect();
    ASSERT_FALSE(tree_->GetSelection().IsOk());
    Key(WXK_DELETE);
    Key(WXK_INSERT);
    // These events reach the handlers whatever the menu enables, so each handler has to cope with
    // an invalid selection itself.
    Menu(ID_GRAPHICS_DELETE_AREA);
    Menu(ID_GRAPHICS_ADD_GRAPH);
    Menu(ID_GRAPHICS_DELETE_GRAPH);
    EXPECT_EQ(Items(), (std::vector<std::string>{"a0:0", "-a0g0:0/1"}));
    EXPECT_EQ(settings_.areas.size(), 1u);
    // A graph selected: "Добавить область" from the menu appends.
    tree_->SelectItem(Graph(0, 0));
    // A right click on a graph turns this command off, yet the handler still carries it out when
    // the event arrives.
    Menu(ID_GRAPHICS_ADD_AREA);
    EXPECT_EQ(Items().back(), "Область:1");
}

}  // namespace
