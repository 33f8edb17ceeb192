// The log viewer over the program log: the rows it shows, following the
// newest record, the debug switch, the level colours and the message width.
#include <gtest/gtest.h>
#include <wx/frame.h>

#include <memory>
#include <string>

#include "baselib/log.h"
#include "uilib/dialogs/ids.h"
#include "uilib/dialogs/logviewer.h"
#include "uilib/dialogs/theme.h"
#include "uilib/ui_test_support.h"

namespace {

// The viewer's attributes as the list asks for them.
class Viewer : public VLogViewer {
public:
    using VLogViewer::VLogViewer;
    using VLogViewer::OnGetItemAttr;
    using VLogViewer::OnGetItemText;
};

class LogViewer : public testing::Test {
protected:
    void SetUp() override {
        level_ = GetLog().GetLevel();
        GetLog().SetLevel(3);
        frame_ = new wxFrame(nullptr, wxID_ANY, wxS("Журнал"), wxDefaultPosition, wxSize(900, 400));
        viewer_ = new Viewer(frame_, wxID_ANY);
        frame_->Show();
        viewer_->Update();
    }
    void TearDown() override {
        frame_->Destroy();
        ui_testing::PumpEvents(2);
        GetLog().SetLevel(level_);
    }

    static void Write(const std::wstring& text, int level = 3) { GetLog().Write(VLogRecord(text, level)); }
    std::wstring Text(long row, long column = 2) const { return viewer_->GetItemText(row, column).ToStdWstring(); }
    long Last() const { return viewer_->GetItemCount() - 1; }
    long Focused() const { return viewer_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED); }
    void Focus(long row) { viewer_->SetItemState(row, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED); }

    int level_ = 3;
    wxFrame* frame_ = nullptr;
    Viewer* viewer_ = nullptr;
};

TEST_F(LogViewer, FollowsTheNewestRowOnlyWhileTheLastRowHasTheFocus) {
    Write(L"первая");
    viewer_->Update();
    EXPECT_EQ(viewer_->GetItemCount(), long(GetLog().GetRecordCount()));
    EXPECT_EQ(Focused(), Last());
    EXPECT_EQ(Text(Last()), L"первая");

    // The user reads an older row: the rows grow, the focus stays.
    Write(L"вторая");
    viewer_->Update();
    const long reading = Last() - 1;
    Focus(reading);
    for (int i = 0; i < 5; ++i) Write(L"ещё " + std::to_wstring(i));
    viewer_->Update();
    EXPECT_EQ(viewer_->GetItemCount(), long(GetLog().GetRecordCount()));
    EXPECT_EQ(Focused(), reading);
    EXPECT_EQ(Text(Last()), L"ещё 4");

    // Back on the last row: following resumes.
    Focus(Last());
    Write(L"последняя");
    viewer_->Update();
    EXPECT_EQ(Focused(), Last());
    EXPECT_EQ(Text(Last()), L"последняя");
}

TEST_F(LogViewer, ShowsTimeLevelAndTextWithTheLevelsColours) {
    const VThemeColours colours = GetThemeColours(viewer_);
    struct Case {
        int level;
        const wchar_t* name;
        wxColour colour;  // none for the list's own
    };
    GetLog().SetLevel(100);
    const Case cases[] = {{1, L"error", colours.red},   {2, L"warn", colours.blue}, {3, L"info", colours.text},
                          {4, L"debug", colours.grey}, {7, L"", wxNullColour},     {100, L"", wxNullColour}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        Write(L"запись уровня " + std::to_wstring(c.level), c.level);
        viewer_->Update();
        EXPECT_EQ(Text(Last()), L"запись уровня " + std::to_wstring(c.level));
        EXPECT_EQ(Text(Last(), 1), c.name);
        // "dd.mm.yyyy hh:mm:ss:mmm", local time.
        EXPECT_EQ(Text(Last(), 0), GetLog().GetRecord(size_t(Last())).GetTime().LocalDateTimeWString(3));
        EXPECT_EQ(Text(Last(), 0).size(), 23u);
        EXPECT_EQ(viewer_->OnGetItemText(Last(), 3), wxString());
        const wxItemAttr* attr = viewer_->OnGetItemAttr(Last());
        if (!c.colour.IsOk()) {
            EXPECT_EQ(attr, nullptr);
            continue;
        }
        ASSERT_NE(attr, nullptr);
        EXPECT_EQ(attr->GetTextColour(), c.colour);
        EXPECT_FALSE(attr->HasBackgroundColour());
        EXPECT_FALSE(attr->HasFont());
    }
}

TEST_F(LogViewer, TheDebugSwitchChangesTheRowsAtOnce) {
    Write(L"отладка до переключения", 4);
    Write(L"сведения", 3);
    viewer_->Update();
    auto rowsOfLevel = [&](const wchar_t* name) {
        int found = 0;
        for (long row = 0; row < viewer_->GetItemCount(); ++row) found += Text(row, 1) == name;
        return found;
    };
    EXPECT_EQ(rowsOfLevel(L"debug"), 0);
    const long withoutDebug = viewer_->GetItemCount();

    viewer_->ToggleDebugMessages();
    EXPECT_EQ(GetLog().GetLevel(), 4);
    EXPECT_GT(viewer_->GetItemCount(), withoutDebug);
    EXPECT_GE(rowsOfLevel(L"debug"), 1);
    EXPECT_EQ(viewer_->GetItemCount(), long(GetLog().GetRecordCount()));

    viewer_->ToggleDebugMessages();
    EXPECT_EQ(GetLog().GetLevel(), 3);
    EXPECT_EQ(viewer_->GetItemCount(), withoutDebug);
    EXPECT_EQ(rowsOfLevel(L"debug"), 0);

    // The right click's check mark and the menu's items.
    wxMenu& menu = viewer_->GetContextMenu();
    ASSERT_EQ(menu.GetMenuItemCount(), 5u);
    EXPECT_EQ(menu.GetLabel(ID_LOG_DEBUG_MESSAGES), wxS("Выводить в журнал отладочные сообщения"));
    EXPECT_TRUE(menu.FindItemByPosition(1)->IsSeparator());
    EXPECT_EQ(menu.GetLabel(ID_LOG_ARCHIVE_ALL), wxS("Архивировать журналы (все)"));
}

TEST_F(LogViewer, FollowsAFullLogWhoseCountNoLongerGrows) {
    // Records as large as a tenth of the list's budget fill it within a few
    // writes; from then on every new record pushes old ones out.
    const std::wstring bulk(VLog::kListBudget / sizeof(wchar_t) / 10, L'x');
    for (int i = 0; i < 14; ++i) Write(bulk + std::to_wstring(i));
    viewer_->Update();
    const long full = viewer_->GetItemCount();
    ASSERT_EQ(full, long(GetLog().GetRecordCount()));

    Write(bulk + L"новая");
    viewer_->Update();
    EXPECT_EQ(viewer_->GetItemCount(), long(GetLog().GetRecordCount()));
    EXPECT_EQ(viewer_->GetItemCount(), full);
    EXPECT_EQ(Focused(), Last());
    EXPECT_EQ(Text(Last()).substr(bulk.size()), L"новая");
    // A row beyond the log's list reads as empty, never as an error.
    EXPECT_EQ(viewer_->OnGetItemText(full + 5, 2), wxString());
    EXPECT_EQ(viewer_->OnGetItemAttr(full + 5), nullptr);
    // Small records again, so that the other tests' lists are not full.
    for (int i = 0; i < 20; ++i) Write(L"малая");
}

TEST_F(LogViewer, TheMessageColumnTakesTheWindowWidthLess400OrIs400InANarrowWindow) {
    struct Case {
        int width;
        int message;
    };
    for (const Case& c : {Case{1200, 800}, Case{600, 200}, Case{400, 400}, Case{300, 400}}) {
        SCOPED_TRACE(c.width);
        frame_->SetSize(c.width, 400);
        viewer_->Update();
        EXPECT_EQ(viewer_->GetColumnWidth(2), c.message);
    }
    EXPECT_EQ(viewer_->GetColumnCount(), 3);
    wxListItem column;
    column.SetMask(wxLIST_MASK_TEXT);
    viewer_->GetColumn(1, column);
    EXPECT_EQ(column.GetText(), wxS("Уровень"));
}

}  // namespace
