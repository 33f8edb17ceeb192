/*
 * Checks the colour tables, the rule that turns a tuning value into a light or dark appearance,
 * and what the theme calls do to a small tree of real windows. The table test passes in a fixed
 * foreground and background, so the desktop's own colours do not matter to it. The window tests
 * share a fixture with a frame, a panel and two controls: one records the windows' state and
 * expects the calls to leave it alone, the other takes the expected colours, paints and compares.
 * SameColour serves both the table and the painting test, so a mismatch prints both colours.
 */
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/stattext.h>

#include <cmath>
#include <limits>
#include <vector>

#include "uilib/dialogs/theme.h"

namespace {

::testing::AssertionResult SameColour(const wxColour& actual, const wxColour& expected) {
    // Validity is tested first, because an unset colour has no channels to compare or print.
    if (!actual.IsOk()) return ::testing::AssertionFailure() << "colour not set";
    if (actual.Alpha() != wxALPHA_OPAQUE) return ::testing::AssertionFailure() << "not opaque";
    if (actual == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.GetAsString(wxC2S_HTML_SYNTAX) << " instead of "
                                         << expected.GetAsString(wxC2S_HTML_SYNTAX);
}

// A toolkit colour name that the colour database knows.
wxColour Named(const char* name) {
    // Find returns an invalid colour for an unknown name. Checking here reports the name itself
    // rather than a puzzling mismatch later. The check is an EXPECT because an ASSERT can only be
    // used in a function returning void.
    wxColour colour = wxTheColourDatabase->Find(name);
    EXPECT_TRUE(colour.IsOk()) << name;
    return colour;
}

}  // namespace

TEST(ThemeColours, TableOfPlacesForBothAppearances) {
    // The two colours differ in every channel, so a table that swapped foreground and background
    // would fail.
    const wxColour foreground(10, 20, 30);
    const wxColour background(200, 210, 220);
    struct Place {
        const char* name;
        // A pointer to member lets one loop read the same field from both tables, so a new colour
        // needs only one more row below.
        wxColour VThemeColours::*member;
        wxColour light;
        wxColour dark;
    };
    // The passed foreground and background appear only in the light table, as text and background;
    // the dark table has its own values for both. Red, blue, grey and mid grey are the same in
    // both appearances.
    const std::vector<Place> places = {
        {"red", &VThemeColours::red, wxColour(192, 0, 0), wxColour(192, 0, 0)},
        {"blue", &VThemeColours::blue, wxColour(0, 0, 255), wxColour(0, 0, 255)},
        {"grey", &VThemeColours::grey, wxColour(128, 128, 128), wxColour(128, 128, 128)},
        {"text", &VThemeColours::text, foreground, Named("white")},
        {"accent text", &VThemeColours::accentText, Named("navy"), Named("light blue")},
        {"background", &VThemeColours::background, background, Named("dark grey")},
        {"red background", &VThemeColours::redBackground, wxColour(255, 192, 192), wxColour(92, 0, 0)},
        {"blue background", &VThemeColours::blueBackground, wxColour(192, 192, 255), wxColour(0, 0, 92)},
        {"light grey", &VThemeColours::lightGrey, Named("light grey"), Named("dim grey")},
        {"mid grey", &VThemeColours::midGrey, Named("grey"), Named("grey")},
    };
    const VThemeColours light = MakeThemeColours(false, foreground, background);
    const VThemeColours dark = MakeThemeColours(true, foreground, background);
    for (const Place& place : places) {
        EXPECT_TRUE(SameColour(light.*place.member, place.light)) << place.name << " (light)";
        EXPECT_TRUE(SameColour(dark.*place.member, place.dark)) << place.name << " (dark)";
    }
    // The dark background really is dark and its text light.
    EXPECT_LT(dark.background.GetLuminance(), 0.5);
    // Luminance runs from 0 for black to 1 for white, so 0.5 is the middle.
    EXPECT_GT(dark.text.GetLuminance(), 0.5);
}

TEST(ThemeColours, TuningValueRule) {
    struct Case {
        double value;
        bool dark;
    };
    // Any value that differs from zero means dark. NaN compares unequal to everything and so
    // counts as dark, while -0.0 equals 0.0 and stays light.
    for (const Case& c : {Case{0.0, false}, Case{-0.0, false}, Case{1.0, true}, Case{0.5, true}, Case{-2.0, true},
                          Case{std::numeric_limits<double>::quiet_NaN(), true},
                          Case{std::numeric_limits<double>::infinity(), true}}) {
        EXPECT_EQ(IsDarkTheme(c.value), c.dark) << c.value;
    }
    // The run's home folder has no tuning file: the default 0 holds.
    EXPECT_FALSE(IsDarkTheme());
}

// Builds the window tree anew for each test. The pointers do not own the windows: each child
// belongs to its parent.
class ThemeWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "theme");
        panel = new wxPanel(frame);
        label = new wxStaticText(panel, wxID_ANY, "label");
        button = new wxButton(panel, wxID_OK, "OK");
        // The same order is used for the values the tests record, so index i refers to the same
        // window in every vector.
        windows = {frame, panel, label, button};
    }
    // Destroying the frame takes the panel, label and button with it, so they must not be deleted
    // separately.
    void TearDown() override { frame->Destroy(); }

    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
    wxStaticText* label = nullptr;
    wxButton* button = nullptr;
    std::vector<wxWindow*> windows;
};

TEST_F(ThemeWindowTest, ApplyThemeWithTuningValueZeroChangesNothing) {
    // Three lists parallel to windows hold the state before the calls; the two flags tell whether
    // a window has colours of its own or inherits them.
    std::vector<wxBackgroundStyle> styles;
    std::vector<bool> ownBackground, ownForeground;
    for (wxWindow* w : windows) {
        styles.push_back(w->GetBackgroundStyle());
        ownBackground.push_back(w->UseBgCol());
        ownForeground.push_back(w->UseForegroundColour());
    }
    // One call gets the frame and the other the panel, yet all four windows are compared, so a
    // change that spread to a child would be noticed too.
    ApplyTheme(frame);
    ApplyThemeColours(panel);
    for (size_t i = 0; i < windows.size(); ++i) {
        EXPECT_EQ(windows[i]->GetBackgroundStyle(), styles[i]) << windows[i]->GetName();
        EXPECT_EQ(windows[i]->UseBgCol(), ownBackground[i]) << windows[i]->GetName();
        EXPECT_EQ(windows[i]->UseForegroundColour(), ownForeground[i]) << windows[i]->GetName();
    }
}

TEST_F(ThemeWindowTest, PaintingGivesEveryWindowItsThemeColours) {
    std::vector<VThemeColours> expected;
    // The expected colours are taken before painting, so the painted ones cannot influence what
    // they are compared with.
    for (wxWindow* w : windows) expected.push_back(GetThemeColours(w));
    // Painting is called directly and takes effect even with tuning value 0. It gets only the
    // frame and must reach the children by itself.
    PaintThemeColours(frame);
    for (size_t i = 0; i < windows.size(); ++i) {
        wxWindow* w = windows[i];
        SCOPED_TRACE(w->GetName().utf8_string());
        EXPECT_EQ(w->GetBackgroundStyle(), wxBG_STYLE_COLOUR);
        EXPECT_TRUE(SameColour(w->GetBackgroundColour(), expected[i].background));
        EXPECT_TRUE(SameColour(w->GetForegroundColour(), expected[i].text));
    }
}
