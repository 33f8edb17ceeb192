// The chart settings dialog under a virtual X server, over chart files made
// by the test: every kind of control driven by its event as the toolkit
// sends it, OK pressed inside the modal run and the saved file read back;
// colours, the naming of new charts with the replace question, the last-area
// check, the tab kept across levels, and what it does with damaged files,
// failed saves and stale indexes.
#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clrpicker.h>
#include <wx/combobox.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <boost/filesystem.hpp>
#include <functional>
#include <string>

#include "baselib/text.h"
#include "common/test_support.h"
#include "grlib/graphsettings.h"
#include "grlib/graphsettings_compare.h"
#include "uilib/charts/graphicstree.h"
#include "uilib/charts/graphsetupdialog.h"
#include "uilib/dialogs/ids.h"
#include "uilib/ui_test_support.h"

namespace {

namespace fs = boost::filesystem;
using testing_support::ReadBytes;
using testing_support::TempFolder;
using ui_testing::ModalAnswers;

// What a user does to a control, with the event the toolkit sends for it.
void SendTo(wxWindow* control, wxCommandEvent& event) {
    // Handlers may ask the event which control sent it, so the object and the id are filled in
    // before ProcessEvent. The handlers run inside that call, so a test can check the result on
    // its next line.
    event.SetEventObject(control);
    event.SetId(control->GetId());
    control->GetEventHandler()->ProcessEvent(event);
}
// wxTextCtrl::SetValue sends wxEVT_TEXT itself, unlike ChangeValue, so no event is built here.
// Sending one as well would run the dialog's handler twice.
void Type(wxTextCtrl* text, const wxString& value) { text->SetValue(value); }
void Spin(wxSpinCtrl* spin, int value) {
    // The new number goes in before the event, so a handler that reads the control back sees it.
    // The same order holds in the helpers below.
    spin->SetValue(value);
    wxCommandEvent event(wxEVT_TEXT);
    SendTo(spin, event);
}
void ChooseItem(wxComboBox* combo, int item) {
    // SetSelection sends no event, so the choice reaches the dialog only through the one built
    // here, which carries the item index as its integer.
    combo->SetSelection(item);
    wxCommandEvent event(wxEVT_COMBOBOX);
    event.SetInt(item);
    SendTo(combo, event);
}
void Tick(wxCheckBox* box, bool on) {
    // wxCheckBox::SetValue is silent too; without the event the box would look ticked while the
    // dialog knew nothing of it.
    box->SetValue(on);
    wxCommandEvent event(wxEVT_CHECKBOX);
    event.SetInt(on);
    SendTo(box, event);
}
void Pick(wxRadioButton* radio) {
    // Setting a radio button clears the others in its group without an event for them, so handlers
    // hear only of the button picked.
    radio->SetValue(true);
    wxCommandEvent event(wxEVT_RADIOBUTTON);
    event.SetInt(1);
    SendTo(radio, event);
}
void PressButton(wxButton* button) {
    wxCommandEvent event(wxEVT_BUTTON);
    SendTo(button, event);
}
void Colour(wxColourPickerCtrl* picker, const wxColour& colour) {
    // SetColour alone only changes what the picker shows. The colour test uses that to whiten
    // pickers behind the dialog's back.
    picker->SetColour(colour);
    wxColourPickerEvent event(picker, picker->GetId(), colour);
    SendTo(picker, event);
}
void Slide(wxSlider* slider, int value) {
    slider->SetValue(value);
    // wxEVT_SCROLL_CHANGED is the event that ends a slider movement, so one call stands for one
    // finished drag and not for its steps.
    wxScrollEvent event(wxEVT_SCROLL_CHANGED, slider->GetId(), value);
    SendTo(slider, event);
}

// Position and size are percentages of the chart's height. The name goes into both the area and
// its axes, because renaming an area in the dialog is expected to change both.
VAreaSettings FixtureArea(const std::wstring& name, int pos, int size) {
    VAreaSettings area(name);
    area.axes.name = name;
    area.rel_pos = pos;
    area.rel_size = size;
    return area;
}

// Two areas; the first with an automatic minimum, a maximum of 5 and two
// graphs (a listed width parameter of width 0.256, and a free code).
VGraphSettings FixtureChart() {
    // The areas take 0 to 50 and 50 to 100, so the last one ends at 50 + 50 = 100 and OK accepts
    // the chart unless a test moves it.
    VGraphSettings chart;
    chart.name = L"Профиль";
    chart.group = L"Группа";
    chart.filter = L"main; station";
    VAreaSettings top = FixtureArea(L"Верх", 0, 50);
    // Only the maximum gets a number. The minimum keeps its default, which the dialog must show as
    // automatic.
    top.axes.max_y = L"5";
    VAreaGraphSettings width(L"Ширина");
    // Three decimals are chosen because the dialog shows two: if the shown text were ever stored
    // back, 0.256 would turn into 0.26 and the comparisons would notice.
    width.width = 0.256;
    VAreaGraphSettings free(L"Свободный");
    // Neither this code nor the type below is in the dialog's lists, which forces the free code
    // mode and an empty type label.
    free.data_type = L"CUSTOM(1)";
    free.type = L"UNKNOWN";
    // Each entry is red, green, blue and alpha, two hex digits apiece: 0x11223344 is red 0x11,
    // green 0x22, blue 0x33, alpha 0x44. There are three entries for ten pickers, so the short
    // list is covered as well.
    free.SetColor(L"0x11223344;0x55667788;0x99aabbcc");
    top.axes.graphs = {width, free};
    VAreaSettings bottom = FixtureArea(L"Низ", 50, 50);
    bottom.axes.graphs = {VAreaGraphSettings(L"Уровень")};
    chart.areas = {top, bottom};
    return chart;
}

// Gives each test its own temporary folder and a clean queue of answers for the boxes that the
// dialog opens. Tests save a fixture chart, drive the dialog's controls inside Run, and then read
// the file back or look at the boxes recorded.
class GraphSetupDialog : public testing::Test {
protected:
    void SetUp() override { ModalAnswers().Clear(); }
    void TearDown() override {
        // An answer left in the queue means that a box the test expected never came up. Clearing
        // afterwards keeps it from answering a box in the next test.
        EXPECT_EQ(ModalAnswers().PendingAnswers(), 0u);
        ModalAnswers().Clear();
    }

    // Returns the UTF-8 path, which the tests turn into a wxString for the dialog and a
    // std::wstring for Load and Save.
    std::string Fixture(const VGraphSettings& chart, const std::string& name = "profile.xml") {
        const std::string path = folder_.File(name);
        chart.Save(UTF8ToWString(path));
        return path;
    }
    // Loads into a fresh object, so the checks see what reached the disk and not what the dialog
    // holds in memory.
    static VGraphSettings Read(const std::string& path) {
        VGraphSettings read;
        read.Load(UTF8ToWString(path));
        return read;
    }
    // n counts from zero. The cookie carries the position from GetFirstChild to GetNextChild, so
    // both must use the same one. With too few children the loop stops and the invalid item is
    // returned.
    static wxTreeItemId Child(VGraphicsTree* tree, const wxTreeItemId& parent, size_t n) {
        wxTreeItemIdValue cookie;
        wxTreeItemId item = tree->GetFirstChild(parent, cookie);
        for (size_t i = 0; i < n && item.IsOk(); ++i) item = tree->GetNextChild(parent, cookie);
        return item;
    }
    // The root item stands for the chart, its children for the areas and their children for the
    // graphs, in the order of the settings. Selecting an item makes the dialog change its pages.
    static void SelectArea(VGraphSetupDialog& d, size_t area) {
        d.GraphicsTree->SelectItem(Child(d.GraphicsTree, d.GraphicsTree->GetRootId(), area));
        ui_testing::PumpEvents(3);
    }
    static void SelectGraph(VGraphSetupDialog& d, size_t area, size_t graph) {
        const wxTreeItemId areaItem = Child(d.GraphicsTree, d.GraphicsTree->GetRootId(), area);
        // The area has to exist, since GetFirstChild may not be given an invalid parent item.
        d.GraphicsTree->SelectItem(Child(d.GraphicsTree, areaItem, graph));
        // Pages are laid out before the user types into them.
        ui_testing::PumpEvents(3);
    }
    // The dialog shown for real; the steps run inside its modal loop, and a
    // dialog still open afterwards is cancelled.
    int Run(VGraphSetupDialog& dialog, const std::function<void(VGraphSetupDialog&)>& steps) {
        // The dialog is captured by reference, which holds because RunModal returns only after the
        // modal loop has ended.
        return ui_testing::RunModal(dialog, [&dialog, steps] {
            steps(dialog);
            // A step that pressed OK successfully has already ended the loop, and EndModal must
            // not be called twice. When OK was refused, this is what makes Run return wxID_CANCEL
            // instead of hanging.
            if (dialog.IsModal()) dialog.EndModal(wxID_CANCEL);
        });
    }
    // Caption and text of the boxes shown since the last call.
    static std::vector<std::string> Seen() {
        // The modal run of the dialog is recorded too, but without a message, so dropping empty
        // messages leaves just the boxes. TakeSeen empties the record, so a second call starts
        // afresh.
        std::vector<std::string> seen;
        for (const auto& s : ModalAnswers().TakeSeen())
            if (!s.message.empty()) seen.push_back(s.caption.utf8_string() + "|" + s.message.utf8_string());
        return seen;
    }

    TempFolder folder_;
};

// The expected chart is the fixture changed field by field, and whole charts are compared at the
// end. A control that writes into the wrong field therefore fails as surely as one that writes
// nothing.
TEST_F(GraphSetupDialog, EveryControlWritesIntoTheChartThatOkSaves) {
    const std::string path = Fixture(FixtureChart());
    VGraphSettings expected = FixtureChart();
    VGraphSetupDialog dialog(nullptr, wxString::FromUTF8(folder_.Path()), wxString::FromUTF8(path), wxS("x"));
    EXPECT_EQ(dialog.OkButton->GetLabel().utf8_string(), "\xD0\x9E\xD0\x9A");
    EXPECT_EQ(dialog.GetTitle(), wxS("Свойства графика"));
    const int result = Run(dialog, [&](VGraphSetupDialog& d) {
        d.GraphicsTree->SelectItem(d.GraphicsTree->GetRootId());
        EXPECT_EQ(d.ChartNameText->GetValue(), wxS("Профиль"));
        Type(d.ChartNameText, wxS("Профиль 2"));
        // The root item follows the name while it is typed, not only after OK.
        EXPECT_EQ(d.GraphicsTree->GetItemText(d.GraphicsTree->GetRootId()), wxS("Профиль 2"));
        Type(d.ChartGroupText, wxS("Г2"));
        Spin(d.LeftMarginSpin, 20);
        Spin(d.BottomMarginSpin, 3);
        // The choices on this page are stored as item numbers: item 1 here ends as aprinfo_source
        // 1, item 1 of WayBoundsCombo as abscoord_margins 1 and item 0 of DateCombo as actual_date
        // 0.
        ChooseItem(d.AprinfoSourceCombo, 1);
        // Typing into the editable combo box changes nothing.
        d.AprinfoSourceCombo->SetValue(wxS("База данных"));
        Type(d.ScaleXText, wxS("200"));
        ChooseItem(d.WayBoundsCombo, 1);
        ChooseItem(d.DateCombo, 0);

        SelectArea(d, 0);
        // Level 1 is an area and level 2 a graph.
        EXPECT_EQ(d.GetCurrentLevel(), 1);
        // Automatic minimum: box empty and disabled; the maximum shows 5.
        EXPECT_TRUE(d.MinYAutoCheck->IsChecked());
        EXPECT_FALSE(d.MinYText->IsEnabled());
        EXPECT_EQ(d.MinYText->GetValue(), wxS(""));
        EXPECT_TRUE(d.MaxYText->IsEnabled());
        EXPECT_EQ(d.MaxYText->GetValue(), wxS("5"));
        // The limits and the scale exclude each other: with limits chosen, the relative option is
        // disabled and each limit box follows its own automatic tick.
        EXPECT_TRUE(d.LimitsRadio->GetValue());
        EXPECT_FALSE(d.RelativeCheck->IsEnabled());
        Type(d.AreaNameText, wxS("Верх 2"));
        Spin(d.AreaSizeSpin, 40);
        Spin(d.AreaPositionSpin, 5);
        Type(d.LegendYText, wxS("мм"));
        // Unticking opens the box for typing, and the text -3 becomes min_y. Ticking the maximum
        // stores the word auto in place of the 5.
        Tick(d.MinYAutoCheck, false);
        EXPECT_TRUE(d.MinYText->IsEnabled());
        Type(d.MinYText, wxS("-3"));
        Tick(d.MaxYAutoCheck, true);
        EXPECT_FALSE(d.MaxYText->IsEnabled());
        // Scale mode disables the limit boxes whatever their ticks say. Going back to limits must
        // restore each box from its tick: the minimum opens, the maximum does not.
        Pick(d.ScaleRadio);
        EXPECT_FALSE(d.MinYText->IsEnabled());
        EXPECT_TRUE(d.RelativeCheck->IsEnabled());
        Pick(d.LimitsRadio);
        EXPECT_TRUE(d.MinYText->IsEnabled());
        EXPECT_FALSE(d.MaxYText->IsEnabled());  // its box stays ticked
        // Scale mode is left chosen, so it is what gets saved. The typed minimum is still expected
        // in the file, since changing the mode does not erase it.
        Pick(d.ScaleRadio);
        Tick(d.RelativeCheck, true);
        Type(d.AvailScalesText, wxS("1/2/3"));
        Type(d.ScaleYText, wxS("2"));
        Tick(d.ShowFrameCheck, false);
        Tick(d.ShowNameCheck, true);
        Tick(d.ShowXScaleCheck, true);
        Tick(d.ShowLocatorCheck, false);

        SelectGraph(d, 0, 0);
        EXPECT_EQ(d.GetCurrentLevel(), 2);
        // The stored 0.256 is rounded for display only.
        EXPECT_EQ(d.LineWidthText->GetValue(), wxS("0.26"));
        EXPECT_TRUE(d.DataSourceRadio->GetValue());
        // The fixture gives this graph no code of its own, so its default is found in the list and
        // shown by its label, while the code box stays disabled.
        EXPECT_EQ(d.DataSourceCombo->GetValue(), wxS("ШК (стандарт) [мм]"));
        EXPECT_FALSE(d.DataTypeText->IsEnabled());
        EXPECT_EQ(d.GraphTypeCombo->GetValue(), wxS("Линия"));
        EXPECT_FALSE(d.ClipCheck->IsChecked());
        Type(d.GraphNameText, wxS("Ш2"));
        Type(d.GraphLegendText, wxS("L"));
        // Switching to a typed code swaps the two controls: the code box opens and the list
        // closes.
        Pick(d.DataEditRadio);
        EXPECT_TRUE(d.DataTypeText->IsEnabled());
        EXPECT_FALSE(d.DataSourceCombo->IsEnabled());
        Type(d.DataTypeText, wxS("QUERY(X)"));
        Type(d.LineWidthText, wxS("1,5"));  // a decimal comma is ignored
        Type(d.LineWidthText, wxS("1.5"));
        // The type is stored as a code word, not as an index or a label: item 4 is expected in the
        // file as POINT.
        ChooseItem(d.GraphTypeCombo, 4);
        // Changes the third colour only. The slider then gives all ten colours the alpha 128,
        // which is 0x80, while the fill colours keep theirs.
        Colour(d.ColorPickers[2], wxColour(0, 0, 255));
        Slide(d.ColorAlphaSlider, 128);
        PressButton(d.DefaultFillButton);
        Tick(d.ClipCheck, true);
        Tick(d.ShowLabelsCheck, true);
        Tick(d.TrackMouseCheck, false);
        Tick(d.ShowGraphLegendCheck, false);

        // The bottom area's graph: a choice from the list reaches data_type.
        SelectGraph(d, 1, 0);
        // Area and graph indexes count from zero, so the bottom area is 1.
        EXPECT_EQ(d.GetCurrentArea(), 1);
        // Choosing from the list also fills the disabled code box, which shows the code that will
        // be stored for the chosen label.
        ChooseItem(d.DataSourceCombo, 5);
        EXPECT_EQ(d.DataTypeText->GetValue(), wxS("PARAMETER(LEVEL)"));
        // A successful OK ends the modal loop, so Run skips its own cancel and passes on wxID_OK.
        PressButton(d.OkButton);
    });
    EXPECT_EQ(result, wxID_OK);
    // Writing an opened chart over its own file must raise no replace question and no error.
    EXPECT_TRUE(Seen().empty());

    expected.name = L"Профиль 2";
    expected.group = L"Г2";
    expected.left_margin = 20;
    expected.bottom_margin = 3;
    expected.aprinfo_source = 1;
    expected.scale_x = L"200";
    expected.abscoord_margins = 1;
    expected.actual_date = 0;
    VAreaSettings& top = expected.areas[0];
    // One text box feeds two fields here, the name of the area and that of its axes.
    top.name = top.axes.name = L"Верх 2";
    top.rel_size = 40;
    top.rel_pos = 5;
    top.axes.legend_y = L"мм";
    top.axes.min_y = L"-3";
    top.axes.max_y = L"auto";
    top.axes.scale_method = L"Масштаб";
    top.axes.relative = true;
    top.axes.avail_scale_y = L"1/2/3";
    top.axes.scale_y = L"2";
    top.show_frame = false;
    top.show_name = true;
    top.axes.show_x_scale = true;
    top.axes.show_locator = false;
    VAreaGraphSettings& graph = top.axes.graphs[0];
    graph.name = L"Ш2";
    graph.legend = L"L";
    graph.data_type = L"QUERY(X)";
    graph.width = 1.5;
    graph.type = L"POINT";
    // The default colours with alpha 0x80, except the third: blue from the picker (0, 0, 255) and
    // the slider's 128 give 0x0000ff80.
    graph.SetColor(L"0x3333ff80;0x00800080;0x0000ff80;0xffcc3380;0x99990080;0x3399cc80;0xff00ff80;0x33993380;"
                   L"0x33ffff80;0x00000080");
    graph.SetFillColor(L"0xffffffff;0xffffffff;0xffffffff;0xffffffff;0xffffffff;0xffffffff;0xffffffff;"
                       L"0xffffffff;0xffffffff;0xffffffff");
    // The tick is stored as 15, not as 1, so the field must not be treated as a plain flag.
    graph.clip = 15;
    graph.show_labels = true;
    graph.track_mouse = false;
    graph.show_legend = false;
    expected.areas[1].axes.graphs[0].data_type = L"PARAMETER(LEVEL)";
    // An existing chart is written over its own file, whatever its name.
    ExpectSameSettings(Read(path), expected);
    EXPECT_EQ(fs::directory_iterator(folder_.Path())->path().filename().string(), "profile.xml");
}

// An empty file path makes the chart a new one, and the last constructor argument becomes its
// filter.
TEST_F(GraphSetupDialog, ANewChartStartsFromTheDefaultsAndIsSavedUnderItsName) {
    VGraphSetupDialog dialog(nullptr, wxString::FromUTF8(folder_.Path()), wxEmptyString, wxS("station"));
    EXPECT_EQ(Run(dialog, [](VGraphSetupDialog& d) {
                  EXPECT_EQ(d.GraphicsTree->GetItemText(d.GraphicsTree->GetRootId()), wxS("График"));
                  EXPECT_EQ(d.ChartNameText->GetValue(), wxS("График"));
                  EXPECT_EQ(d.ChartGroupText->GetValue(), wxS(""));
                  EXPECT_EQ(d.LeftMarginSpin->GetValue(), 15);
                  EXPECT_EQ(d.TopMarginSpin->GetValue(), 10);
                  EXPECT_EQ(d.RightMarginSpin->GetValue(), 0);
                  EXPECT_EQ(d.AprinfoSourceCombo->GetValue(), wxS("База данных"));
                  EXPECT_EQ(d.ScaleXText->GetValue(), wxS("100"));
                  EXPECT_EQ(d.WayBoundsCombo->GetValue(), wxS("По измерениям"));
                  EXPECT_EQ(d.DateCombo->GetValue(), wxS("Дата поездки"));
                  // The notebook has two tabs even at chart level, where the second page has no
                  // controls.
                  EXPECT_EQ(d.Notebook->GetPageCount(), 2u);
                  EXPECT_EQ(d.Notebook->GetPageText(0), wxS("Основные настройки"));
                  EXPECT_EQ(d.Notebook->GetPageText(1), wxS("Дополнительные настройки"));
                  EXPECT_TRUE(d.ChartExtraPage->GetChildren().empty());
                  // A slash cannot be part of a file name, so it becomes an underscore on disk,
                  // while the name stored inside the file keeps it.
                  Type(d.ChartNameText, wxS("a/b"));
                  PressButton(d.OkButton);
              }),
              wxID_OK);
    EXPECT_EQ(dialog.GetSettings().filter, L"station");
    const std::string saved = folder_.File("a_b.xml");
    // Stops the test here if the file is missing, as the reads below would have nothing to load.
    ASSERT_TRUE(fs::exists(saved));
    EXPECT_EQ(Read(saved).name, L"a/b");
    EXPECT_EQ(Read(saved).filter, L"station");
}

TEST_F(GraphSetupDialog, AnExistingFileIsReplacedOnlyWhenTheUserSaysYes) {
    // The content is no chart at all, so the question must depend on the file's existence alone,
    // and a write of any kind would show.
    testing_support::WriteBytes(folder_.File("x.xml"), "kept");
    VGraphSetupDialog dialog(nullptr, wxString::FromUTF8(folder_.Path()), wxEmptyString, wxS("main"));
    Run(dialog, [&](VGraphSetupDialog& d) {
        Type(d.ChartNameText, wxS("x"));
        // The answer is queued before the press because the question opens and is answered inside
        // PressButton.
        ModalAnswers().Answer(wxID_NO);
        PressButton(d.OkButton);
        EXPECT_TRUE(d.IsModal());
        EXPECT_EQ(ReadBytes(folder_.File("x.xml")), "kept");
        // Still new: OK asks again, and after renaming writes the new name.
        ModalAnswers().Answer(wxID_NO);
        PressButton(d.OkButton);
        EXPECT_TRUE(d.IsModal());
        // There is no y.xml, so this OK must save without asking. No answer is queued for it.
        Type(d.ChartNameText, wxS("y"));
        PressButton(d.OkButton);
        EXPECT_FALSE(d.IsModal());
    });
    EXPECT_EQ(Seen(), (std::vector<std::string>{"Сохранение графика|График с заданным именем уже существует. Заменить?",
                                                "Сохранение графика|График с заданным именем уже существует. Заменить?"}));
    EXPECT_EQ(ReadBytes(folder_.File("x.xml")), "kept");
    EXPECT_EQ(Read(folder_.File("y.xml")).name, L"y");

    // A second dialog on the same folder meets the untouched x.xml again, and this time Yes lets
    // it be written over.
    VGraphSetupDialog again(nullptr, wxString::FromUTF8(folder_.Path()), wxEmptyString, wxS("main"));
    EXPECT_EQ(Run(again,
                  [](VGraphSetupDialog& d) {
                      Type(d.ChartNameText, wxS("x"));
                      ModalAnswers().Answer(wxID_YES);
                      PressButton(d.OkButton);
                  }),
              wxID_OK);
    EXPECT_EQ(Read(folder_.File("x.xml")).name, L"x");
    EXPECT_EQ(Seen().size(), 1u);
}

// The first area ends at 80 + 50 = 130 and the last at 60 + 50 = 110, but OK complains about the
// last one only.
TEST_F(GraphSetupDialog, OnlyTheLastAreaIsCheckedAgainstTheBottom) {
    VGraphSettings chart = FixtureChart();
    chart.areas[0].rel_pos = 80;  // the first area overlaps: not examined
    chart.areas[1].rel_pos = 60;
    const std::string path = Fixture(chart);
    // The bytes are kept to show that a refused OK leaves the file exactly as it was.
    const std::string before = ReadBytes(path);
    VGraphSetupDialog dialog(nullptr, wxString::FromUTF8(folder_.Path()), wxString::FromUTF8(path), wxS(""));
    EXPECT_EQ(Run(dialog,
                  [&](VGraphSetupDialog& d) {
                      SelectArea(d, 1);
                      // This edit is made before the refusal and must still be there for the
                      // second OK, so a failed check may not throw changes away.
                      Type(d.AreaNameText, wxS("changed"));
                      ModalAnswers().Answer(wxID_OK);
                      PressButton(d.OkButton);
                      EXPECT_TRUE(d.IsModal());
                      EXPECT_EQ(ReadBytes(path), before);
                      Spin(d.AreaPositionSpin, 50);  // 50 + 50 = 100 passes
                      PressButton(d.OkButton);
                  }),
              wxID_OK);
    // Reads the raw record instead of calling Seen, so the entry for the modal run is counted as
    // well.
    const auto seen = ModalAnswers().TakeSeen();
    ASSERT_EQ(seen.size(), 2u);  // the modal run itself, then the message
    EXPECT_EQ(seen[1].caption, wxS("Ошибка"));
    EXPECT_EQ(seen[1].message.utf8_string(),
              "Некорректно задан относительный размер или положение области:\nОбласть не должна выходить за границы");
    EXPECT_EQ(Read(path).areas[1].name, L"changed");
    // The first area's position is saved as it was, neither corrected nor limited.
    EXPECT_EQ(Read(path).areas[0].rel_pos, 80);
}

// Each level has its own pair of pages in the same two tabs. The tests check that the chosen tab
// number survives a change of level while the page behind it is exchanged.
TEST_F(GraphSetupDialog, TheSecondTabStaysSelectedAcrossLevelsAndScreenshotsAreTaken) {
    const std::string path = Fixture(FixtureChart());
    VGraphSetupDialog dialog(nullptr, wxString::FromUTF8(folder_.Path()), wxString::FromUTF8(path), wxS(""));
    const std::string shots = testing_support::ArtifactFolder();
    Run(dialog, [&](VGraphSetupDialog& d) {
        d.GraphicsTree->SelectItem(d.GraphicsTree->GetRootId());
        // Lets the newly shown page be laid out and painted before it is captured.
        ui_testing::PumpEvents();
        EXPECT_GT(ui_testing::SaveScreenshotOnceDrawn(&d, shots + "/chartdlg-chart-page.png", 8), 0);
        SelectArea(d, 0);
        ui_testing::PumpEvents();
        EXPECT_GT(ui_testing::SaveScreenshotOnceDrawn(&d, shots + "/chartdlg-area-page.png", 8), 0);
        SelectGraph(d, 0, 1);
        ui_testing::PumpEvents();
        EXPECT_GT(ui_testing::SaveScreenshotOnceDrawn(&d, shots + "/chartdlg-graph-page.png", 8), 0);

        d.GraphicsTree->SelectItem(d.GraphicsTree->GetRootId());
        // Changing the selection from code sends the notebook's page events too, so the dialog
        // learns of the new tab as it would from a click.
        d.Notebook->SetSelection(1);
        EXPECT_EQ(d.GetCurrentPage(), 1);
        SelectArea(d, 0);
        EXPECT_EQ(d.Notebook->GetSelection(), 1);
        EXPECT_EQ(d.Notebook->GetPage(1), d.AreaExtraPage);
        SelectGraph(d, 0, 0);
        EXPECT_EQ(d.Notebook->GetSelection(), 1);
        EXPECT_EQ(d.Notebook->GetPage(1), d.GraphExtraPage);
        // The page taken out of the notebook has to be hidden, or it would stay visible over or
        // beside its successor.
        EXPECT_TRUE(d.GraphExtraPage->IsShown());
        EXPECT_FALSE(d.AreaExtraPage->IsShown());
        // The first tab gets the same check, so the dialog cannot simply stick to the second one.
        d.Notebook->SetSelection(0);
        SelectArea(d, 1);
        EXPECT_EQ(d.Notebook->GetSelection(), 0);
        EXPECT_EQ(d.Notebook->GetPage(0), d.AreaMainPage);
    });
}

TEST_F(GraphSetupDialog, ColoursFromSliderPickersDefaultsAndShift) {
    const std::string path = Fixture(FixtureChart());
    VGraphSetupDialog dialog(nullptr, wxString::FromUTF8(folder_.Path()), wxString::FromUTF8(path), wxS(""));
    Run(dialog, [&](VGraphSetupDialog& d) {
        // Three entries: three pickers coloured, seven white, the slider at
        // the third entry's alpha.
        SelectGraph(d, 0, 1);
        // GetRGB leaves alpha out, so the stored alpha 0x44 does not disturb the comparison with
        // an opaque colour.
        EXPECT_EQ(d.ColorPickers[0]->GetColour().GetRGB(), wxColour(0x11, 0x22, 0x33).GetRGB());
        EXPECT_EQ(d.ColorPickers[2]->GetColour().GetRGB(), wxColour(0x99, 0xaa, 0xbb).GetRGB());
        EXPECT_EQ(d.ColorPickers[3]->GetColour(), *wxWHITE);
        EXPECT_EQ(d.ColorAlphaSlider->GetValue(), 0xcc);
        // Though ten pickers are shown, the stored list must keep its three entries until the user
        // changes something.
        EXPECT_EQ(d.GetSettings().areas[0].axes.graphs[1].GetColor(), L"0x11223344;0x55667788;0x99aabbcc");
        // Unlisted code and type: edit mode, no type label.
        EXPECT_TRUE(d.DataEditRadio->GetValue());
        EXPECT_TRUE(d.DataTypeText->IsEnabled());
        EXPECT_EQ(d.DataTypeText->GetValue(), wxS("CUSTOM(1)"));
        EXPECT_EQ(d.GraphTypeCombo->GetValue(), wxS(""));

        // No event is sent here, so the stored colours stay as they are. The slider's event below
        // makes the dialog collect all ten pickers.
        for (wxColourPickerCtrl* picker : d.ColorPickers) picker->SetColour(*wxWHITE);
        Slide(d.ColorAlphaSlider, 128);
        Colour(d.ColorPickers[0], wxColour(255, 0, 0));
        const std::wstring color = d.GetSettings().areas[0].axes.graphs[1].GetColor();
        EXPECT_EQ(color.substr(0, 10), L"0xff000080");
        // Nine separators mean ten entries: after an edit the list is written in full.
        EXPECT_EQ(std::count(color.begin(), color.end(), L';'), 9);
        // An entry has 10 characters and its separator makes 11, so entries start at 0, 11 and so
        // on up to 99. The alpha digits are the last two, at offset 8.
        for (size_t at = 0; at < color.size(); at += 11) EXPECT_EQ(color.substr(at + 8, 2), L"80") << at;

        Slide(d.ColorAlphaSlider, 255);
        // Remembered to show that the default and shift buttons for colours leave the fill colours
        // alone.
        const std::wstring fill = d.GetSettings().areas[0].axes.graphs[1].GetFillColor();
        PressButton(d.DefaultColorButton);
        EXPECT_EQ(d.GetSettings().areas[0].axes.graphs[1].GetColor(),
                  L"0x3333ffff;0x33ff33ff;0xff00ffff;0x999900ff;0x3399ccff;0x993366ff;0xffcc33ff;0x339933ff;"
                  L"0x33ffffff;0x000000ff");
        // The shift moves every colour one place on and brings the last to the front: 0x000000ff
        // goes from tenth to first, and 0x3333ffff, which is (51, 51, 255), from first to second.
        // The pickers have to follow.
        PressButton(d.ColorShiftButton);
        EXPECT_EQ(d.ColorPickers[0]->GetColour().GetRGB(), wxColour(0, 0, 0).GetRGB());
        EXPECT_EQ(d.ColorPickers[1]->GetColour().GetRGB(), wxColour(51, 51, 255).GetRGB());
        EXPECT_EQ(d.GetSettings().areas[0].axes.graphs[1].GetColor(),
                  L"0x000000ff;0x3333ffff;0x33ff33ff;0xff00ffff;0x999900ff;0x3399ccff;0x993366ff;0xffcc33ff;"
                  L"0x339933ff;0x33ffffff");
        EXPECT_EQ(d.GetSettings().areas[0].axes.graphs[1].GetFillColor(), fill);
        // The last fill colour is marked so that the shift brings it to the front, where it shows
        // as 0x010203ff. The colours of the line must not move along with it.
        Colour(d.FillPickers[9], wxColour(1, 2, 3));
        PressButton(d.FillShiftButton);
        EXPECT_EQ(d.GetSettings().areas[0].axes.graphs[1].GetFillColor().substr(0, 11), L"0x010203ff;");
        EXPECT_EQ(d.GetSettings().areas[0].axes.graphs[1].GetColor().substr(0, 10), L"0x000000ff");
    });
}

// Filling text boxes with SetValue sends the same events as typing. Visiting every kind of page
// shows that the dialog does not take its own filling for edits.
TEST_F(GraphSetupDialog, ShowingAGraphChangesNothingInIt) {
    const std::string path = Fixture(FixtureChart());
    VGraphSetupDialog dialog(nullptr, wxString::FromUTF8(folder_.Path()), wxString::FromUTF8(path), wxS(""));
    Run(dialog, [&](VGraphSetupDialog& d) {
        SelectGraph(d, 0, 0);
        SelectGraph(d, 0, 1);
        SelectArea(d, 0);
        SelectArea(d, 1);
        d.GraphicsTree->SelectItem(d.GraphicsTree->GetRootId());
        ExpectSameSettings(d.GetSettings(), FixtureChart());
        // The exact comparison is meant: storing the displayed 0.26 would break it.
        EXPECT_EQ(d.GetSettings().areas[0].axes.graphs[0].width, 0.256);
    });
}

TEST_F(GraphSetupDialog, PagesFollowTheTreeAfterDeletionsAndStaleIndexesStoreNothing) {
    const std::string path = Fixture(FixtureChart());
    VGraphSetupDialog dialog(nullptr, wxString::FromUTF8(folder_.Path()), wxString::FromUTF8(path), wxS(""));
    Run(dialog, [&](VGraphSetupDialog& d) {
        SelectArea(d, 1);
        // Deleting asks first, so the Yes must be waiting before the command is sent.
        ModalAnswers().Answer(wxID_YES);
        // The command goes straight to the tree with the menu item's id, so no popup menu has to
        // be opened.
        wxCommandEvent remove(wxEVT_MENU, ID_GRAPHICS_DELETE_AREA);
        d.GraphicsTree->GetEventHandler()->ProcessEvent(remove);
        EXPECT_EQ(d.GetSettings().areas.size(), 1u);
        // With the second area gone, the dialog must move to the one that remains and show its
        // values, not keep index 1.
        EXPECT_EQ(d.GetCurrentLevel(), 1);
        EXPECT_EQ(d.GetCurrentArea(), 0);
        EXPECT_EQ(d.AreaNameText->GetValue(), wxS("Верх"));

        // A graph selected, then every area deleted from the root's menu:
        // the graph's index is stale and its controls store nothing.
        SelectGraph(d, 0, 1);
        // With nothing selected, the command below acts on the whole chart while the dialog still
        // remembers the graph shown last.
        d.GraphicsTree->Unselect();
        ModalAnswers().Answer(wxID_YES);
        wxCommandEvent clear(wxEVT_MENU, ID_GRAPHICS_DELETE_ALL_AREAS);
        d.GraphicsTree->GetEventHandler()->ProcessEvent(clear);
        EXPECT_TRUE(d.GetSettings().areas.empty());
        // The areas vector is empty now, so a handler that used the remembered indexes unchecked
        // would read past its end. Every kind of control on the graph and area pages is tried.
        Type(d.GraphNameText, wxS("gone"));
        Type(d.LineWidthText, wxS("2"));
        Colour(d.ColorPickers[0], wxColour(1, 1, 1));
        Colour(d.FillPickers[0], wxColour(1, 1, 1));
        Slide(d.ColorAlphaSlider, 3);
        PressButton(d.DefaultColorButton);
        PressButton(d.FillShiftButton);
        Type(d.AreaNameText, wxS("gone"));
        Tick(d.ShowFrameCheck, false);
        Pick(d.ScaleRadio);
        // Renaming with nothing selected in the tree.
        Type(d.ChartNameText, wxS("Без выбора"));
        EXPECT_EQ(d.GetSettings().name, L"Без выбора");
        EXPECT_TRUE(d.GetSettings().areas.empty());
    });
    // The questions are only dropped here; their number was already checked through the answers
    // used.
    ModalAnswers().TakeSeen();
}

// Reading stops at the first value that does not convert: area one is kept, two fails on its size,
// and three is never reached.
TEST_F(GraphSetupDialog, ADamagedFileIsNotWrittenOverUnasked) {
    // A bad value in the second area: the first is read, the error shown.
    const std::string damaged = folder_.File("damaged.xml");
    testing_support::WriteBytes(damaged,
                                "<graphics name=\"damaged\" group=\"g\"><area name=\"one\"/>"
                                "<area name=\"two\" rel_size=\"abc\"/><area name=\"three\"/></graphics>");
    const std::string before = ReadBytes(damaged);
    // The error box opens while the dialog is being constructed, so its answer is needed before
    // that line.
    ModalAnswers().Answer(wxID_OK);
    VGraphSetupDialog dialog(nullptr, wxString::FromUTF8(folder_.Path()), wxString::FromUTF8(damaged), wxS(""));
    ASSERT_EQ(ModalAnswers().TakeSeen().size(), 1u);
    EXPECT_EQ(dialog.GetSettings().areas.size(), 1u);
    // Without a file name the chart counts as new, and that is what makes OK ask before replacing
    // the damaged original.
    EXPECT_TRUE(dialog.GetFilePath().HasNoName());
    Run(dialog, [&](VGraphSetupDialog& d) {
        // Named from its name in the folder given: that is the damaged file,
        // so the user is asked first.
        ModalAnswers().Answer(wxID_NO);
        PressButton(d.OkButton);
        EXPECT_TRUE(d.IsModal());
        Type(d.ChartNameText, wxS("repaired"));
        PressButton(d.OkButton);
    });
    EXPECT_EQ(ReadBytes(damaged), before);
    // The new file holds just the one area that could be read.
    EXPECT_EQ(Read(folder_.File("repaired.xml")).areas.size(), 1u);

    // A file that gives no document: defaults, an empty name, a new file
    // "График.xml" beside it.
    const std::string garbage = folder_.File("garbage.xml");
    testing_support::WriteBytes(garbage, "not xml at all");
    VGraphSetupDialog second(nullptr, wxString::FromUTF8(folder_.Path()), wxString::FromUTF8(garbage), wxS(""));
    EXPECT_EQ(Run(second,
                  [](VGraphSetupDialog& d) {
                      // The tree shows the empty name as it is; only saving falls back to the
                      // default name.
                      EXPECT_EQ(d.GraphicsTree->GetItemText(d.GraphicsTree->GetRootId()), wxS(""));
                      EXPECT_EQ(d.GetSettings().filter, L"main");
                      PressButton(d.OkButton);
                  }),
              wxID_OK);
    EXPECT_EQ(ReadBytes(garbage), "not xml at all");
    EXPECT_TRUE(fs::exists(folder_.File("График.xml")));
    // An empty name must not end up as a file made of the extension alone.
    EXPECT_FALSE(fs::exists(folder_.File(".xml")));
    ModalAnswers().TakeSeen();
}

TEST_F(GraphSetupDialog, AFailedSaveIsShownAndTheDialogStaysOpen) {
    // The folder does not exist, so the write fails whatever the chart holds.
    const std::string missing = folder_.File("no/such/folder");
    VGraphSetupDialog dialog(nullptr, wxString::FromUTF8(missing), wxEmptyString, wxS(""));
    EXPECT_EQ(Run(dialog,
                  [](VGraphSetupDialog& d) {
                      ModalAnswers().Answer(wxID_OK);
                      PressButton(d.OkButton);
                      EXPECT_TRUE(d.IsModal());
                      // The path stays nameless after the failure, so the chart still counts as
                      // new at the next OK.
                      EXPECT_TRUE(d.GetFilePath().HasNoName());
                  }),
              wxID_CANCEL);
    const auto seen = ModalAnswers().TakeSeen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].caption, wxS("Ошибка"));
    // The message has to name the file that could not be written, here built from the default
    // chart name.
    EXPECT_NE(seen[1].message.Find(wxS("График.xml")), wxNOT_FOUND) << seen[1].message.utf8_string();
}

}  // namespace
