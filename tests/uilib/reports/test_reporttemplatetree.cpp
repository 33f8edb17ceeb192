// The report template tree over template folders made by the test: what it
// loads, logs and leaves out, its order and filter, and what clicks and keys
// do to ticks, selection and groups; the selection dialog over it.
#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/grid.h>

#include <wx/imaglist.h>

#include <boost/filesystem.hpp>
#include <set>

#include "baselib/folders.h"
#include "baselib/text.h"
#include "common/test_support.h"
#include "replib/reportbuilder.h"
#include "uilib/reports/reportparametersgrid.h"
#include "uilib/reports/reportselectdialog.h"
#include "uilib/reports/reporttemplatetree.h"
#include "uilib/ui_test_support.h"

namespace {

namespace fs = boost::filesystem;
using testing_support::TempFolder;

// The attributes and parameters go into the XML unchanged, so the values must carry their own
// single quotes and be valid XML. With no parameters the result is an empty report element inside
// the variable, which still counts as a template.
std::string Template(const std::string& attributes, const std::string& parameters = "") {
    return "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
           "<xsl:variable name='d'><report " + attributes + ">" + parameters +
           "</report></xsl:variable></xsl:stylesheet>";
}

// The name may contain folders: "sub/deep/a.xml" first gets its missing parents created. For a
// plain name the parent is the folder itself, and create_directories accepts one that already
// exists.
void Write(const std::string& folder, const std::string& name, const std::string& text) {
    fs::create_directories(fs::path(folder + "/" + name).parent_path());
    testing_support::WriteBytes(folder + "/" + name, text);
}

// The tree as "group/name" lines, groups and templates in tree order.
std::vector<std::string> TreeItems(const VReportTemplateTree& tree) {
    std::vector<std::string> items;
    // Each level of the walk needs its own cookie. Sharing one would make the inner loop lose the
    // outer loop's place among the groups.
    wxTreeItemIdValue groups, names;
    // The walk goes by parent and child, not by what is on screen, so templates in collapsed
    // groups are listed too. A group without templates adds no line.
    for (wxTreeItemId g = tree.GetFirstChild(tree.GetRootId(), groups); g.IsOk();
         g = tree.GetNextChild(tree.GetRootId(), groups)) {
        for (wxTreeItemId t = tree.GetFirstChild(g, names); t.IsOk(); t = tree.GetNextChild(g, names))
            items.push_back(tree.GetItemText(g).utf8_string() + "/" + tree.GetItemText(t).utf8_string());
    }
    return items;
}

// Returns the first exact match in tree order, testing a group before its templates, or an invalid
// id when nothing matches. Names used with it should differ within a test, because a later item
// with the same text can't be reached.
wxTreeItemId FindItem(const VReportTemplateTree& tree, const wxString& text) {
    wxTreeItemIdValue groups, names;
    for (wxTreeItemId g = tree.GetFirstChild(tree.GetRootId(), groups); g.IsOk();
         g = tree.GetNextChild(tree.GetRootId(), groups)) {
        if (tree.GetItemText(g) == text) return g;
        for (wxTreeItemId t = tree.GetFirstChild(g, names); t.IsOk(); t = tree.GetNextChild(g, names))
            if (tree.GetItemText(t) == text) return t;
    }
    return wxTreeItemId();
}

// A left click as the mouse gives it: on the item's icon or on its label.
void ClickItem(VReportTemplateTree& tree, const wxTreeItemId& item, bool onIcon) {
    wxRect label;
    // The last argument asks for the rectangle of the text alone, without the icon. The result is
    // ignored, so the item must be visible: expand its group before clicking a template.
    tree.GetBoundingRect(item, label, true);
    // The icon lies just left of the text. For a label at x 40, y 20 and height 16, the icon click
    // lands at (32, 28) and the label click at (44, 28).
    const wxPoint at = onIcon ? wxPoint(label.x - 8, label.y + label.height / 2)
                              : wxPoint(label.x + 4, label.y + label.height / 2);
    // Press and release go straight to the tree's handler, one after the other, so the outcome
    // doesn't depend on the real pointer.
    for (const wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent click(type);
        click.SetPosition(at);
        click.SetEventObject(&tree);
        tree.GetEventHandler()->ProcessEvent(click);
    }
    ui_testing::PumpEvents(2);
}

// Gives each test a program folder and a user folder of its own. The tests fill them with Write
// before they load a tree or build a dialog.
class TemplateFolders : public testing::Test {
protected:
    std::string Program() const { return program_.Path(); }
    std::string User() const { return user_.Path(); }

    TempFolder program_{"trelvik-templates"};
    TempFolder user_{"trelvik-user-templates"};
};

TEST_F(TemplateFolders, LoadsBothFoldersInOrderAndLogsWhatItLeavesOut) {
    Write(Program(), "b.xml", Template("name='Бета' short_name='Б' group='Группа'"));
    // Lies two folders down, and is expected in the tree: subfolders are searched.
    Write(Program(), "sub/deep/a.xml", Template("name='Альфа' group='Группа'"));
    // A leading dot doesn't keep a file out. This one even comes first in the expected order, as Ё
    // (U+0401) sorts before А (U+0410).
    Write(Program(), ".hidden.xml", Template("name='Скрытый' group='Ёлки'"));
    // The extension is matched in any case but the group name is not: "группа" becomes a group
    // apart from "Группа".
    Write(Program(), "UPPER.XML", Template("name='Заглавный' group='группа'"));
    // This file fails in the parser, while the next one is well formed but holds no report. They
    // lead to two different messages.
    Write(Program(), "broken.xml", "<xsl:stylesheet");
    Write(Program(), "plain.xml", "<data/>");
    // The content is a valid template, so the extension alone leaves it out, and no message is
    // expected for it.
    Write(Program(), "notes.txt", Template("name='Текст'"));
    // Repeats both names of b.xml in another group. A duplicate is still loaded and listed, but
    // the name and the short name are each logged.
    Write(User(), "user.xml", Template("name='Бета' short_name='Б' group='Другая'"));
    // A template without a group is put under "Остальные".
    Write(User(), "nogroup.xml", Template("name='Без группы'"));

    // Must exist before Load, whose messages it collects.
    testing_support::LogCapture log;
    wxFrame frame(nullptr, wxID_ANY, wxS("tree"));
    // The frame owns the tree as its child window and deletes it when it goes out of scope, so the
    // test must not.
    auto* tree = new VReportTemplateTree(&frame, wxID_ANY);
    tree->Load(UTF8ToWString(Program()), UTF8ToWString(User()), L"", false);

    // By group, then name, in UTF-16 code units: Ё before А, capitals first.
    EXPECT_EQ(TreeItems(*tree), (std::vector<std::string>{"Ёлки/Скрытый", "Группа/Альфа", "Группа/Бета", "Другая/Бета",
                                                      "Остальные/Без группы", "группа/Заглавный"}));
    // The parser's own messages about the broken file come first.
    auto errors = log.Lines(1);
    // Stops the test here if there are fewer than four lines, since the next statement steps back
    // four from the end.
    ASSERT_GE(errors.size(), 4u);
    errors.erase(errors.begin(), errors.end() - 4);
    // A result of 0 from rfind with start 0 means that the line begins with this text. What
    // follows the bracket is left open.
    EXPECT_EQ(WStringToUTF8(errors[0]).rfind("Ошибка загрузки XML: " + Program() + "/broken.xml [", 0), 0u);
    EXPECT_EQ(WStringToUTF8(errors[1]).rfind("Файл не является шаблоном ведомости: " + Program() + "/plain.xml [", 0),
              0u);
    // The path is that of the user's file: the program folder is loaded first, so the second
    // occurrence is the one reported.
    EXPECT_EQ(WStringToUTF8(errors[2]), "Дублируются названия отчетных форм: Бета (" + User() + "/user.xml)");
    EXPECT_EQ(WStringToUTF8(errors[3]), "Дублируются короткие названия отчетных форм: Б (" + User() + "/user.xml)");
    // Nine files were written; the broken one, the plain one and the text file drop out, which
    // leaves six.
    EXPECT_EQ(tree->GetTemplates().size(), 6u);
    EXPECT_FALSE(tree->HasCheckedReports());
    EXPECT_TRUE(tree->GetCheckedReports().empty());
    EXPECT_EQ(tree->GetCurrentReport(), nullptr);

    // 13 x 13 boxes framed in #1C5180; the tick in #21A121.
    wxImageList* images = tree->GetImageList();
    ASSERT_EQ(images->GetImageCount(), 5);
    // Checks the size and the corner pixel of one image and returns the set of its colours, each
    // packed as 0xRRGGBB. Red 1C, green 51 and blue 80 give 0x1C5180.
    auto pixels = [&](int index) {
        const wxImage image = images->GetBitmap(index).ConvertToImage();
        std::set<unsigned long> colours;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                colours.insert((unsigned long)image.GetRed(x, y) << 16 | image.GetGreen(x, y) << 8 | image.GetBlue(x, y));
        EXPECT_EQ(image.GetSize(), wxSize(13, 13));
        EXPECT_EQ((unsigned long)image.GetRed(0, 0) << 16 | image.GetGreen(0, 0) << 8 | image.GetBlue(0, 0), 0x1C5180ul);
        return colours;
    };
    // The colours are in a set, so a count of 1 means that the colour occurs somewhere in the
    // image, not that a single pixel has it.
    EXPECT_EQ(pixels(VReportTemplateTree::IMAGE_TICKED).count(0x21A121), 1u);
    EXPECT_EQ(pixels(VReportTemplateTree::IMAGE_UNTICKED).count(0x21A121), 0u);
    EXPECT_EQ(pixels(VReportTemplateTree::IMAGE_COLLAPSED).count(0x000000), 1u);
}

TEST_F(TemplateFolders, TheFilterIsASubstringInAnyCase) {
    Write(Program(), "a.xml", Template("name='Станции' filter='main;station'"));
    Write(Program(), "b.xml", Template("name='База' filter='DATABASE'"));
    // Has no filter attribute, and is therefore expected under every filter below.
    Write(Program(), "c.xml", Template("name='Всё'"));
    wxFrame frame(nullptr, wxID_ANY, wxS("tree"));
    auto* tree = new VReportTemplateTree(&frame, wxID_ANY);
    const struct {
        const wchar_t* filter;
        // Exact contents after the load. "data" finds DATABASE but not "main;station", and
        // "STATION" finds the latter despite its case.
        std::vector<std::string> items;
    } cases[] = {{L"database", {"Остальные/База", "Остальные/Всё"}},
                 {L"data", {"Остальные/База", "Остальные/Всё"}},
                 {L"STATION", {"Остальные/Всё", "Остальные/Станции"}},
                 {L"", {"Остальные/База", "Остальные/Всё", "Остальные/Станции"}}};
    for (const auto& c : cases) {
        // The same tree is loaded again for each case. The exact comparison also shows that no
        // items of the previous load remain.
        tree->Load(UTF8ToWString(Program()), L"", c.filter, false);
        EXPECT_EQ(TreeItems(*tree), c.items) << WStringToUTF8(c.filter);
        // The filter limits the items shown, not the templates held: all three stay loaded in each
        // case.
        EXPECT_EQ(tree->GetTemplates().size(), 3u);
    }
}

// Only a click on a template's check box ticks it; a group is never selected.
TEST_F(TemplateFolders, ClicksTickTemplatesAndToggleGroups) {
    Write(Program(), "a.xml", Template("name='Первый' group='Г1'"));
    Write(Program(), "b.xml", Template("name='Второй' group='Г1'"));
    Write(Program(), "c.xml", Template("name='Третий' group='Г2'"));
    wxFrame frame(nullptr, wxID_ANY, wxS("tree"), wxDefaultPosition, wxSize(400, 400));
    auto* tree = new VReportTemplateTree(&frame, wxID_ANY);
    tree->Load(UTF8ToWString(Program()), L"", L"", false);
    // The clicks are aimed at item rectangles, so the frame is shown at a size that has room for
    // all the items.
    frame.Show();
    // The ids stay usable to the end of the test because the tree isn't loaded again.
    const wxTreeItemId group = FindItem(*tree, wxS("Г1")), first = FindItem(*tree, wxS("Первый")),
                       second = FindItem(*tree, wxS("Второй"));

    // The group's icon opens and closes it; its label does nothing.
    EXPECT_FALSE(tree->IsExpanded(group));
    ClickItem(*tree, group, false);
    EXPECT_FALSE(tree->IsExpanded(group));
    // Passes both with no selection and with another item selected; only the group itself being
    // selected fails it.
    EXPECT_FALSE(tree->GetSelection().IsOk() && tree->GetSelection() == group);
    // Also needed by the steps below: the templates can be clicked only once their group is open.
    ClickItem(*tree, group, true);
    EXPECT_TRUE(tree->IsExpanded(group));
    EXPECT_EQ(tree->GetItemImage(group), VReportTemplateTree::IMAGE_EXPANDED);
    EXPECT_FALSE(tree->GetSelection().IsOk() && tree->GetSelection() == group);

    // The label selects without ticking; the check box ticks and selects.
    ClickItem(*tree, first, false);
    EXPECT_EQ(tree->GetSelection(), first);
    EXPECT_EQ(tree->GetCurrentReport()->GetName(), L"Первый");
    EXPECT_FALSE(tree->HasCheckedReports());
    ClickItem(*tree, second, true);
    EXPECT_EQ(tree->GetItemImage(second), VReportTemplateTree::IMAGE_TICKED);
    EXPECT_EQ(tree->GetCurrentReport()->GetName(), L"Второй");
    ASSERT_EQ(tree->GetCheckedReports().size(), 1u);
    EXPECT_EQ(tree->GetCheckedReports()[0]->GetName(), L"Второй");
    // A second click on the box takes the tick away but leaves the selection, so the current
    // report is still the second one.
    ClickItem(*tree, second, true);
    EXPECT_EQ(tree->GetItemImage(second), VReportTemplateTree::IMAGE_UNTICKED);
    EXPECT_FALSE(tree->HasCheckedReports());
    EXPECT_EQ(tree->GetCurrentReport()->GetName(), L"Второй");

    // Keys move the selection between templates only, and tick nothing.
    tree->SelectItem(first);
    // Selecting the group from code is refused as well, and the earlier selection stays in place.
    tree->SelectItem(group);
    EXPECT_EQ(tree->GetSelection(), first);
    // The space is sent with a template selected, where a tick could have been the result.
    wxKeyEvent space(wxEVT_CHAR);
    space.m_keyCode = WXK_SPACE;
    tree->GetEventHandler()->ProcessEvent(space);
    EXPECT_FALSE(tree->HasCheckedReports());

    ClickItem(*tree, group, true);
    EXPECT_FALSE(tree->IsExpanded(group));
    EXPECT_EQ(tree->GetItemImage(group), VReportTemplateTree::IMAGE_COLLAPSED);
}

// The layout keys of the main window reach the tree's ancestors.
TEST_F(TemplateFolders, LayoutKeysGoToTheAncestors) {
    wxFrame frame(nullptr, wxID_ANY, wxS("tree"));
    // Puts a window between the tree and the frame, so a key heard by the frame has passed more
    // than the direct parent.
    auto* panel = new wxPanel(&frame);
    auto* tree = new VReportTemplateTree(panel, wxID_ANY);
    std::vector<int> heard;
    // Key events don't travel up to parent windows by themselves in wxWidgets, so the frame hears
    // one only if the tree hands it on.
    frame.Bind(wxEVT_KEY_DOWN, [&](wxKeyEvent& event) { heard.push_back(event.GetKeyCode()); });
    const struct {
        int key;
        int modifiers;
        // Key and modifier must both match: Alt+A passes but A alone doesn't, and Ctrl+R passes
        // but Alt+R doesn't.
        bool passed;
    } keys[] = {{'A', wxMOD_ALT, true},      {'S', wxMOD_ALT, true},  {'D', wxMOD_ALT, true},
                {'R', wxMOD_CONTROL, true},  {'A', wxMOD_NONE, false}, {'R', wxMOD_ALT, false},
                {WXK_DOWN, wxMOD_NONE, false}};
    for (const auto& k : keys) {
        heard.clear();
        wxKeyEvent press(wxEVT_KEY_DOWN);
        press.m_keyCode = k.key;
        press.m_altDown = (k.modifiers & wxMOD_ALT) != 0;
        press.m_controlDown = (k.modifiers & wxMOD_CONTROL) != 0;
        press.SetEventObject(tree);
        tree->GetEventHandler()->ProcessEvent(press);
        // Counts exactly one arrival, so a key delivered twice to the frame would fail too.
        EXPECT_EQ(heard.size(), k.passed ? 1u : 0u) << k.key << " " << k.modifiers;
    }
}

// Adds nothing to the fixture; it gives the dialog tests a suite name of their own over the same
// folders.
class ReportSelection : public TemplateFolders {};

TEST_F(ReportSelection, ExecuteFollowsTheTicksAndValuesSurviveSwitching) {
    // The first parameter has a list of choices with stray spaces around "два", which must be
    // trimmed for the checks below. The second has no list and is free text.
    Write(Program(), "a.xml",
          Template("name='Первый'", "<parameter name='KIND' description='Вид' value='два' avail_list='один; два ;три'/>"
                                    "<parameter name='NOTE' description='Примечание' value='—'/>"));
    Write(Program(), "b.xml", Template("name='Второй'"));
    VReportSelectDialog dialog(nullptr, wxS("Отчеты"), UTF8ToWString(Program()), UTF8ToWString(User()), nullptr, L"",
                               false);
    dialog.Show();
    VReportTemplateTree* tree = dialog.GetTree();
    VReportParametersGrid* grid = dialog.GetParametersGrid();
    wxWindow* execute = dialog.FindWindow(wxID_OK);
    // The button's state is set by update events, which normally come in idle time. Sending them
    // here first keeps the check from reading an old state.
    auto updated = [&] {
        dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE);
        return execute->IsEnabled();
    };
    EXPECT_FALSE(updated());
    const wxTreeItemId first = FindItem(*tree, wxS("Первый")), second = FindItem(*tree, wxS("Второй"));
    // Both templates have no group and so share one parent. It has to be open before ClickItem can
    // find their rows.
    tree->Expand(tree->GetItemParent(first));

    tree->SelectItem(first);
    ASSERT_EQ(grid->GetNumberRows(), 2);
    EXPECT_EQ(grid->GetRowLabelValue(0), wxS("Вид"));
    EXPECT_EQ(grid->GetCellValue(0, 0), wxS("два"));
    EXPECT_EQ(grid->GetCellValue(1, 0), wxS("—"));
    // Three choices and no free text.
    grid->SetGridCursor(0, 0);
    // The editor's control is created when editing starts; asking for it earlier would give null.
    grid->EnableCellEditControl();
    wxGridCellEditor* editor = grid->GetCellEditor(0, 0);
    auto* box = dynamic_cast<wxComboBox*>(editor->GetControl());
    // GetCellEditor returns a counted reference, which the caller has to give back.
    editor->DecRef();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetCount(), 3u);
    EXPECT_EQ(box->GetString(1), wxS("два"));
    EXPECT_TRUE(box->HasFlag(wxCB_READONLY));
    box->SetSelection(2);
    // Ending the edit writes the chosen value to the cell. Index 2 is the third choice, "три".
    grid->DisableCellEditControl();
    EXPECT_EQ(grid->GetCellValue(0, 0), wxS("три"));
    // The text cell keeps the plain editor.
    editor = grid->GetCellEditor(1, 0);
    EXPECT_NE(dynamic_cast<wxGridCellTextEditor*>(editor), nullptr);
    editor->DecRef();

    tree->SelectItem(second);
    EXPECT_EQ(grid->GetNumberRows(), 0);
    tree->SelectItem(first);
    // The edited value comes back, not the "два" of the file: it is kept in the report object, as
    // the next check shows.
    EXPECT_EQ(grid->GetCellValue(0, 0), wxS("три"));
    EXPECT_EQ(tree->GetCurrentReport()->GetParameterValue(0), L"три");

    ClickItem(*tree, second, true);
    EXPECT_TRUE(updated());
    // Unticking disables the button again although the template is still selected: ticks count
    // here, not the selection.
    ClickItem(*tree, second, true);
    EXPECT_FALSE(updated());
    ClickItem(*tree, first, true);
    ASSERT_EQ(dialog.GetSelectedReports().size(), 1u);
    EXPECT_EQ(dialog.GetSelectedReports()[0]->GetName(), L"Первый");
    // The dialog was shown modeless until now, and is hidden before it is run as a modal one.
    dialog.Hide();

    // The close box gives cancel, as "Закрыть" does.
    EXPECT_EQ(ui_testing::RunModal(dialog, [&] { dialog.Close(); }), wxID_CANCEL);
    ui_testing::ModalAnswers().TakeSeen();
}

// A fresh install: the templates shipped beside the program and an empty
// user folder. The dialogs of the reports and the export commands, opened as
// those commands open them, list the shipped templates and log no error.
TEST(ShippedTemplates, FillTheTreesOfAFreshInstall) {
    const VFolders& folders = VFolders::Instance();
    const struct {
        const wchar_t* title;
        const VFilePath& program;
        const VFilePath& user;
        const wchar_t* filter;
        bool protect;
        // The whole expected list in tree order. A template that is added, renamed or moved to
        // another group in the shipped folders, and passes the filter, needs a change here.
        std::vector<std::string> items;
    } cases[] = {
        {L"Отчеты", folders.GetProgramTemplateFolder(), folders.GetUserTemplateFolder(), L"database", true,
         {"Паспорт/Паспорт главного пути", "Паспорт/Структура дороги"}},
        {L"Экспорт", folders.GetProgramExportFolder(), folders.GetUserExportFolder(), L"", false,
         {"Паспорт/Паспорт главного пути (команды XML)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(WStringToUTF8(c.title));
        // Opened before the dialog, so that messages from loading the templates are caught.
        const testing_support::LogCapture log;
        VReportSelectDialog dialog(nullptr, c.title, c.program.GetFullPath(), c.user.GetFullPath(), nullptr, c.filter,
                                   c.protect);
        dialog.Show();
        ui_testing::PumpEvents(2);
        EXPECT_EQ(TreeItems(*dialog.GetTree()), c.items);
        // The text after << is evaluated only when the check fails, so front() isn't called on an
        // empty list.
        EXPECT_TRUE(log.Lines(1).empty()) << WStringToUTF8(log.Lines(1).front());
        // Goes over the loaded templates, including those that the filter keeps out of the tree.
        for (const auto& report : dialog.GetTree()->GetTemplates())
            EXPECT_GT(report->GetParameterCount(), 0u) << WStringToUTF8(report->GetName());
        dialog.Hide();
    }
}

}  // namespace
