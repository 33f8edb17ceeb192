// The chart template tree over graphics folders made by the test: what its
// fill lists, logs and leaves out, and its new, edit, delete, export and
// import commands with their questions.
#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <boost/filesystem.hpp>
#include <string>
#include <vector>

#include "baselib/text.h"
#include "common/test_support.h"
#include "grlib/graphsettings.h"
#include "uilib/charts/graphsetupdialog.h"
#include "uilib/charts/graphtreectrl.h"
#include "uilib/ui_test_support.h"

namespace {

namespace fs = boost::filesystem;
using testing_support::TempFolder;
using ui_testing::ModalAnswers;

// The parent folder is created first, so a test can place a chart in a subfolder. Everything
// except name, group and filter keeps its default.
void WriteChart(const std::string& path, const std::wstring& name, const std::wstring& group, const std::wstring& filter) {
    fs::create_directories(fs::path(path).parent_path());
    VGraphSettings chart;
    chart.name = name;
    chart.group = group;
    chart.filter = filter;
    chart.Save(UTF8ToWString(path));
}

// A template whose second area holds a value that does not convert.
void Broken(const std::string& path) {
    // The filter matches the tree's, so the chart is left out for its bad value and not for its
    // filter. The first area reads well, so the failure comes in the middle of the file.
    testing_support::WriteBytes(path, "<graphics name=\"broken\" filter=\"station\"><area/>"
                                      "<area rel_size=\"abc\"/></graphics>");
}

// Holds a tree over two temporary folders, one for program charts and one for the user's. Tests
// write chart files, call Update and compare the items; commands get their answers from a queue
// filled beforehand.
class GraphTree : public testing::Test {
protected:
    void SetUp() override {
        ModalAnswers().Clear();
        // The frame is the tree's parent and owns it, so the tree is never deleted here.
        tree_ = new VGraphTreeCtrl(frame_, wxID_ANY, L"station");
        tree_->SetFolders(UTF8ToWString(program_.Path()), UTF8ToWString(user_.Path()));
    }
    void TearDown() override {
        EXPECT_EQ(ModalAnswers().PendingAnswers(), 0u);
        ModalAnswers().Clear();
        // Top-level windows are closed with Destroy, not delete, and the tree goes with its frame.
        frame_->Destroy();
    }

    // "group/name:image" in tree order.
    std::vector<std::string> Items() const {
        // The image number tells where a chart comes from: 1 for the program folder, 2 for the
        // user folder.
        std::vector<std::string> items;
        // The loops are nested, so groups and charts each need a cookie of their own.
        wxTreeItemIdValue groups, charts;
        const wxTreeItemId root = tree_->GetRootId();
        for (wxTreeItemId g = tree_->GetFirstChild(root, groups); g.IsOk(); g = tree_->GetNextChild(root, groups))
            for (wxTreeItemId c = tree_->GetFirstChild(g, charts); c.IsOk(); c = tree_->GetNextChild(g, charts))
                items.push_back(tree_->GetItemText(g).utf8_string() + "/" + tree_->GetItemText(c).utf8_string() +
                                ":" + std::to_string(tree_->GetItemImage(c)));
        return items;
    }
    // An empty name asks for the group item itself. When nothing matches, the returned item is
    // invalid.
    wxTreeItemId Find(const wxString& group, const wxString& name) const {
        wxTreeItemIdValue groups, charts;
        const wxTreeItemId root = tree_->GetRootId();
        for (wxTreeItemId g = tree_->GetFirstChild(root, groups); g.IsOk(); g = tree_->GetNextChild(root, groups)) {
            if (tree_->GetItemText(g) != group) continue;
            if (name.empty()) return g;
            for (wxTreeItemId c = tree_->GetFirstChild(g, charts); c.IsOk(); c = tree_->GetNextChild(g, charts))
                if (tree_->GetItemText(c) == name) return c;
        }
        return wxTreeItemId();
    }
    // Gives group and name of the selected chart, or an empty string when nothing is selected.
    std::string Selected() const {
        const wxTreeItemId item = tree_->GetSelection();
        if (!item.IsOk()) return "";
        return tree_->GetItemText(tree_->GetItemParent(item)).utf8_string() + "/" +
               tree_->GetItemText(item).utf8_string();
    }
    static std::vector<std::string> Questions() {
        std::vector<std::string> seen;
        for (const auto& s : ModalAnswers().TakeSeen())
            if (!s.message.empty()) seen.push_back(s.caption.utf8_string() + "|" + s.message.utf8_string());
        return seen;
    }
    // The next chart settings dialog gets the name and group and OK.
    static void AnswerSetup(const wxString& name, const wxString& group) {
        // The answer runs later, when the dialog opens, so the strings are captured by value.
        ModalAnswers().Answer([name, group](wxDialog* dialog) {
            auto* setup = dynamic_cast<VGraphSetupDialog*>(dialog);
            EXPECT_NE(setup, nullptr);
            // If some other dialog comes up, the expectation above fails and Cancel lets the test
            // go on instead of crashing on a null pointer.
            if (!setup) return int(wxID_CANCEL);
            setup->ChartNameText->SetValue(name);
            setup->ChartGroupText->SetValue(group);
            // OK is pressed as a user would, so the dialog does its own saving, and its return
            // code tells whether it accepted.
            wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
            setup->OkButton->GetEventHandler()->ProcessEvent(ok);
            return setup->GetReturnCode();
        });
    }
    static void AnswerFile(const std::string& path) {
        ModalAnswers().Answer([path](wxDialog* dialog) {
            // The cast is unchecked, so this answer may be queued only where the next dialog is a
            // file dialog.
            ui_testing::ChooseFilePath(*static_cast<wxFileDialog*>(dialog), wxString::FromUTF8(path));
            return int(wxID_OK);
        });
    }

    TempFolder program_{"trelvik-graphics-program"};
    TempFolder user_{"trelvik-graphics-user"};
    wxFrame* frame_ = new wxFrame(nullptr, wxID_ANY, wxS("charts"));
    VGraphTreeCtrl* tree_ = nullptr;
};

// Each file tests one rule. A matches one word of its filter, B has no group, C no filter, D
// differs in case, the text file has the wrong extension, the second A lies in a subfolder with a
// comma in its filter, and H is a hidden file.
TEST_F(GraphTree, FillsByFilterWordsUnderGroupsAndLogsWhatItLeavesOut) {
    WriteChart(program_.File("a.xml"), L"A", L"Группа", L"main; station");
    WriteChart(program_.File("b.xml"), L"B", L"", L"station");
    WriteChart(program_.File("c.xml"), L"C", L"Группа", L"");
    WriteChart(program_.File("d.xml"), L"D", L"Группа", L"Station");
    WriteChart(program_.File("notes.txt"), L"T", L"Группа", L"station");
    WriteChart(user_.File("sub/e.xml"), L"A", L"Другая", L"x, station");
    WriteChart(user_.File(".hidden.xml"), L"H", L"Группа", L"station");
    Broken(user_.File("broken.xml"));
    // The capture has to exist before Update, as it is there to collect what the fill logs.
    testing_support::LogCapture log;
    tree_->Update();
    EXPECT_EQ(tree_->GetItemText(tree_->GetRootId()), wxS("Графики"));
    // The chart without a group appears under a group of its own, and the second A is listed
    // although its name is reported as a duplicate.
    EXPECT_EQ(Items(), (std::vector<std::string>{"Группа/A:1", "Группа/H:2", "Другая/A:2", "Прочие/B:1"}));
    const auto errors = log.Lines(1);
    ASSERT_EQ(errors.size(), 2u);
    // In the user folder a file that fails to load costs one log line and the fill goes on.
    EXPECT_EQ(WStringToUTF8(errors[0]), "bad lexical cast: source type value could not be interpreted as target");
    EXPECT_EQ(WStringToUTF8(errors[1]), "Дублируются названия графиков: A (" + user_.File("sub/e.xml") + ")");

    // Case counts; an empty filter shows nothing; Update always refills.
    tree_->SetFilter(L"main");
    // Only the first chart has main among its filter words.
    tree_->Update();
    EXPECT_EQ(Items(), (std::vector<std::string>{"Группа/A:1"}));
    tree_->SetFilter(L"");
    tree_->Update();
    EXPECT_TRUE(Items().empty());
}

// Unlike in the user folder, a bad file here makes Update throw. What was added before it stays,
// and the user's chart is never reached.
TEST_F(GraphTree, ABrokenProgramFileEndsTheFill) {
    WriteChart(program_.File("a.xml"), L"A", L"G", L"station");
    Broken(program_.File("z.xml"));
    WriteChart(user_.File("u.xml"), L"U", L"G", L"station");
    EXPECT_THROW(tree_->Update(), std::exception);
    EXPECT_EQ(Items(), (std::vector<std::string>{"G/A:1"}));
}

TEST_F(GraphTree, OnlyChartsCanBeSelected) {
    WriteChart(program_.File("a.xml"), L"A", L"G", L"station");
    tree_->Update();
    tree_->SelectItem(Find(wxS("G"), wxS("A")));
    EXPECT_TRUE(tree_->IsGraphSelected());
    // Selecting a group is refused and the old selection stays, so the commands keep a chart to
    // work on.
    tree_->SelectItem(Find(wxS("G"), wxEmptyString));
    EXPECT_EQ(Selected(), "G/A");
    tree_->SelectItem(tree_->GetRootId());
    EXPECT_TRUE(tree_->IsGraphSelected());
}

TEST_F(GraphTree, NewAndEditSaveInTheUserFolderAndReselectTheChart) {
    WriteChart(program_.File("a.xml"), L"A", L"G", L"station");
    tree_->Update();
    // The answer is queued first because NewGraph does not return until its dialog has closed.
    AnswerSetup(wxS("Новый"), wxS("G2"));
    tree_->NewGraph();
    const std::string created = user_.File("Новый.xml");
    ASSERT_TRUE(fs::exists(created));
    VGraphSettings read;
    read.Load(UTF8ToWString(created));
    // The new chart takes the tree's filter; otherwise it would not show up in the tree that made
    // it.
    EXPECT_EQ(read.filter, L"station");
    EXPECT_EQ(Items(), (std::vector<std::string>{"G/A:1", "G2/Новый:2"}));
    EXPECT_EQ(Selected(), "G2/Новый");

    // Edit writes over the chart's own file, even when it is renamed.
    AnswerSetup(wxS("Другое имя"), wxS(""));
    tree_->EditGraph();
    EXPECT_EQ(Items(), (std::vector<std::string>{"G/A:1", "Прочие/Другое имя:2"}));
    EXPECT_EQ(Selected(), "Прочие/Другое имя");
    EXPECT_FALSE(fs::exists(user_.File("Другое имя.xml")));

    // Cancel changes nothing.
    ModalAnswers().Answer(wxID_CANCEL);
    tree_->EditGraph();
    EXPECT_EQ(Selected(), "Прочие/Другое имя");
}

TEST_F(GraphTree, DeleteExportAndImportAsk) {
    WriteChart(user_.File("u.xml"), L"U", L"G", L"station");
    tree_->Update();
    tree_->SelectItem(Find(wxS("G"), wxS("U")));

    // Each command reads its answers in the order they were queued, so they are set up just before
    // it.
    ModalAnswers().Answer(wxID_NO);
    ConfirmDeleteGraph(tree_);
    EXPECT_TRUE(fs::exists(user_.File("u.xml")));

    // Export: an existing target is replaced only on Yes.
    TempFolder elsewhere;
    testing_support::WriteBytes(elsewhere.File("out.xml"), "old");
    // Two answers are needed: one chooses the file, the next replies to the replace question.
    AnswerFile(elsewhere.File("out.xml"));
    ModalAnswers().Answer(wxID_NO);
    tree_->ExportGraph();
    EXPECT_EQ(testing_support::ReadBytes(elsewhere.File("out.xml")), "old");
    AnswerFile(elsewhere.File("out.xml"));
    ModalAnswers().Answer(wxID_YES);
    tree_->ExportGraph();
    // The exported file is compared byte for byte with the user's own.
    EXPECT_EQ(testing_support::ReadBytes(elsewhere.File("out.xml")), testing_support::ReadBytes(user_.File("u.xml")));

    // Import into the user folder: a file of that name is replaced only on Yes.
    WriteChart(elsewhere.File("u.xml"), L"Imported", L"G", L"station");
    AnswerFile(elsewhere.File("u.xml"));
    ModalAnswers().Answer(wxID_NO);
    tree_->ImportGraph();
    EXPECT_EQ(Items(), (std::vector<std::string>{"G/U:2"}));
    AnswerFile(elsewhere.File("u.xml"));
    ModalAnswers().Answer(wxID_YES);
    tree_->ImportGraph();
    EXPECT_EQ(Items(), (std::vector<std::string>{"G/Imported:2"}));

    // The import refilled the tree, so the chart is looked up again; items from before the refill
    // must not be reused.
    tree_->SelectItem(Find(wxS("G"), wxS("Imported")));
    ModalAnswers().Answer(wxID_YES);
    ConfirmDeleteGraph(tree_);
    EXPECT_FALSE(fs::exists(user_.File("u.xml")));
    EXPECT_TRUE(Items().empty());

    // One question for each delete, export and import, whether answered No or Yes. Choosing a file
    // adds nothing to this list.
    EXPECT_EQ(Questions(), (std::vector<std::string>{
                               "Удаление|Удалить файл графика?",
                               "Экспорт графика|Файл графика с таким именем уже существует. Заменить?",
                               "Экспорт графика|Файл графика с таким именем уже существует. Заменить?",
                               "Импорт графика|Файл графика с таким именем уже существует. Заменить на импортируемый?",
                               "Импорт графика|Файл графика с таким именем уже существует. Заменить на импортируемый?",
                               "Удаление|Удалить файл графика?"}));
}

}  // namespace
