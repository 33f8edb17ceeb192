// The main window's workplace without a window: the saved page list, the
// free SQL window's history, the way information texts and the option sets
// that the config-folder watcher reloads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/mainwindow/configwatcher.h"
#include "app/mainwindow/mainlayout.h"
#include "app/option_files.h"
#include "app/mainwindow/pagelist.h"
#include "app/mainwindow/queryhistory.h"
#include "app/startup/startup.h"
#include "app/mainwindow/wayinfo.h"
#include "baselib/calcoptions.h"
#include "baselib/detectoptions.h"
#include "baselib/exportoptions.h"
#include "baselib/filepath.h"
#include "baselib/folders.h"
#include "baselib/systemoptions.h"
#include "baselib/text.h"
#include "common/test_support.h"

namespace {

// The stored form puts each caption in single quotes and a semicolon after it, the last one
// included, so lists join by plain appending. No captions give an empty string, not an empty pair
// of quotes.
TEST(NotebookPageList, IsBuiltFromCaptionsAndNamesWholeCaptionsOnly) {
    EXPECT_EQ(MakeNotebookPageList({}), L"");
    EXPECT_EQ(MakeNotebookPageList({L"Стрелки"}), L"'Стрелки';");
    EXPECT_EQ(MakeNotebookPageList({L"Участки ПЧУ", L"Стрелки"}), L"'Участки ПЧУ';'Стрелки';");

    // One call of IsPageListed(list, caption, compound) and the answer expected from it.
    struct Case {
        const wchar_t* list;
        const wchar_t* caption;
        bool compound;
        bool listed;
    };
    // With compound false the quotes take part in the match. That is why the short caption
    // "Скорости по приказу" is not found inside the longer one with "(скоростные поезда)", and why
    // a list without quotes names nothing. Letter case counts too. With compound true the bare
    // caption is enough, so the list "Ремонты" without quotes or semicolon still names its page.
    const Case cases[] = {
        {L"'Участки ПЧУ';'Стрелки';", L"Стрелки", false, true},
        {L"'Участки ПЧУ';'Стрелки';", L"Участки ПЧУ", false, true},
        {L"'Участки ПЧУ';'Стрелки';", L"Участки ПД", false, false},
        {L"'Скорости по приказу (скоростные поезда)';", L"Скорости по приказу", false, false},
        {L"'Скорости по приказу';", L"Скорости по приказу (скоростные поезда)", false, false},
        {L"'Скорости по приказу';'Скорости по приказу (скоростные поезда)';", L"Скорости по приказу", false, true},
        {L"'стрелки';", L"Стрелки", false, false},
        {L"Стрелки;", L"Стрелки", false, false},
        {L"", L"Стрелки", false, false},
        // The compound pages are found by their bare captions.
        {L"'Ремонты';", L"Ремонты", true, true},
        {L"Ремонты", L"Ремонты", true, true},
        {L"'Бесстыковые пути';", L"Бесстыковые пути", true, true},
        {L"'Стрелки';", L"Ремонты", true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsPageListed(c.list, c.caption, c.compound), c.listed)
            << WStringToUTF8(c.list) << " / " << WStringToUTF8(c.caption);
    }
}

TEST(NotebookPageList, ShowAllNamesThirtyNinePagesInTheirOrderWithoutTheCrossings) {
    const std::wstring list = MakeShowAllPageList();
    std::vector<std::wstring> captions;
    for (const auto& page : GetPageSpecs()) {
        // The expected list is rebuilt from the page specs in their own order, less the crossings
        // page, so the comparison below checks the order as well as the content.
        if (std::wstring(page.caption) != L"Глухие пересечения") captions.push_back(page.caption);
    }
    // A page added to or taken from the specs changes this number. The assertion stops the test
    // here, before a shifted list is compared.
    ASSERT_EQ(captions.size(), 39u);
    EXPECT_EQ(list, MakeNotebookPageList(captions));
    EXPECT_FALSE(IsPageListed(list, L"Глухие пересечения", false));
    EXPECT_TRUE(IsPageListed(list, L"Стрелки", false));
}

TEST(QueryHistory, TrimsRemovesRepeatsAndMovesARunTextToTheEnd) {
    VQueryHistory history;
    EXPECT_FALSE(history.CanGoBack());
    EXPECT_FALSE(history.CanGoForward());
    history.Add(L"select 1 from rdb$database");
    // Blanks, the line break and the tab at both ends are cut before the comparison, so this is
    // the same text as the one above and the history keeps one entry. With one entry there is
    // nowhere to go back to.
    history.Add(L"  select 1 from rdb$database \n\t");
    EXPECT_EQ(history.GetEntries(), std::vector<std::wstring>{L"select 1 from rdb$database"});
    EXPECT_FALSE(history.CanGoBack());

    history.Add(L"A");
    history.Add(L"B");
    history.Add(L"C");
    // The text stood first, before A, B and C. Running it again removes it there and appends it,
    // so the length stays 4 and the index points at the new last entry, 3.
    history.Add(L"select 1 from rdb$database");
    EXPECT_EQ(history.GetEntries(), (std::vector<std::wstring>{L"A", L"B", L"C", L"select 1 from rdb$database"}));
    EXPECT_EQ(history.GetIndex(), 3u);
    // Repeats compare exactly, letter case included.
    history.Add(L"a");
    EXPECT_EQ(history.GetEntries().size(), 5u);
}

TEST(QueryHistory, PreviousAndNextStayInsideTheHistory) {
    VQueryHistory history;
    // An empty history gives nothing and never fails.
    EXPECT_EQ(history.Previous(), L"");
    EXPECT_EQ(history.Next(), L"");
    // Each Add leaves the index on the entry just added, here 2 for C. The first Previous
    // therefore gives B, not C.
    for (const wchar_t* text : {L"A", L"B", L"C"}) history.Add(text);
    EXPECT_TRUE(history.CanGoBack());
    EXPECT_FALSE(history.CanGoForward());
    EXPECT_EQ(history.Previous(), L"B");
    EXPECT_EQ(history.Previous(), L"A");
    EXPECT_FALSE(history.CanGoBack());
    EXPECT_TRUE(history.CanGoForward());
    // At the first entry "Предыдущий" stays there.
    EXPECT_EQ(history.Previous(), L"A");
    EXPECT_EQ(history.GetIndex(), 0u);
    EXPECT_EQ(history.Next(), L"B");
    EXPECT_EQ(history.Next(), L"C");
    // The index is already at the last entry, 2, so Next returns that entry again and does not run
    // past the end.
    EXPECT_EQ(history.Next(), L"C");
    EXPECT_EQ(history.GetIndex(), 2u);
    EXPECT_FALSE(history.CanGoForward());
}

TEST(WayInformation, TextsHaveTheirFormsAndCodesGoInThroughMarkers) {
    EXPECT_EQ(MakeEkasuiVersionText(L"2.15"), L"ЕК АСУИ: 2.15");
    // An empty version keeps the label and the blank after its colon.
    EXPECT_EQ(MakeEkasuiVersionText(L""), L"ЕК АСУИ: ");
    // The direction code comes first, then the way code, then the periods as start and end. Each
    // period ends with a blank, the last one too, so the text without periods ends right after the
    // dash and its blank.
    EXPECT_EQ(FormatWayInfo(L"100", L"1", {{L"10", L"0", L"12", L"500"}, {L"20", L"0", L"21", L"0"}}),
              L"Направление 100 путь 1 - 10 км 0 м : 12 км 500 м 20 км 0 м : 21 км 0 м ");
    EXPECT_EQ(FormatWayInfo(L"100", L"1", {}), L"Направление 100 путь 1 - ");
    // The two markers are bound by position: the way code first, the direction code second, the
    // reverse of the order in FormatWayInfo. Both date comparisons are strict, so a period that
    // starts or ends today is not selected.
    EXPECT_EQ(std::wstring(WAY_PERIODS_QUERY),
              L"SELECT p.START_KM, p.START_M, p.END_KM, p.END_M FROM GET_WAY_COORD_DATE_PERIOD p inner join adm_way w "
              L"on w.ID=p.ADM_WAY_ID inner join ADM_DIRECTION d on d.ID=w.ADM_DIRECTION_ID where w.CODE=? and "
              L"d.CODE=? and p.START_DATE < CURRENT_DATE and CURRENT_DATE < p.END_DATE");
}

using app_testing::SetOptionInFile;

TEST(ConfigWatcher, ReloadsTheCalcDetectAndSystemSetsButNotTheExportSet) {
    LoadOptionSets();
    // The config folder is shared by the tests of this run: every file gets
    // the one of two values that its set does not hold yet.
    struct Case {
        // A reference to the live set, so the check after the reload reads what the set holds by
        // then.
        VOptions& set;
        const wchar_t* file;
        const wchar_t* key;
        const wchar_t* values[2];
        bool byRename;
        bool reloaded;
    };
    const Case cases[] = {
        {GetCalcOptions(), L".calcoptions", L"MIN_CURVE_ANGLE", {L"41", L"44"}, false, true},
        {GetDetectOptions(), L".detectoptions", L"LST_ANP_NORMA", {L"0.9", L"0.7"}, true, true},
        {GetSystemOptions(), L".reportoptions", L"OPEN_COMMAND", {L"xdg-open", L"gio open"}, false, true},
        {GetExportOptions(), L".exportoptions", L"SAVE_FOLDER", {L"/tmp/here", L"/tmp/there"}, false, false},
    };
    std::vector<std::wstring> before, written;
    for (const Case& c : cases) {
        before.push_back(c.set.GetOption(c.key).GetValue());
        // If MIN_CURVE_ANGLE holds 41 the file gets 44, and with any other value it gets 41. The
        // written value thus differs from the one held, and a set that was not reloaded can be
        // told from one that was.
        written.push_back(before.back() == c.values[0] ? c.values[1] : c.values[0]);
        SetOptionInFile(c.file, WStringToString(c.key), WStringToString(written.back()), c.byRename);
    }
    // All four files are changed before this single call, so the export set keeps its old value
    // although its file holds a new one.
    ReloadWatchedOptionSets();
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].set.GetOption(cases[i].key).GetValue(), cases[i].reloaded ? written[i] : before[i])
            << cases[i].file;
    }
}

}  // namespace
