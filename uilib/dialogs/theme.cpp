/*
 * Picks a colour table for a window and paints a window with everything inside it. ApplyTheme and
 * ApplyThemeColours look at the tuning switch first; PaintThemeColours does not, so a direct call
 * paints in either look. The dark table needs the switch and a dark toolkit appearance together,
 * so with the switch alone a window is painted in its own colours.
 */
#include "uilib/dialogs/theme.h"

#include <wx/settings.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include "baselib/debugoptions.h"
#include "baselib/log.h"

// Minus zero equals 0.0 and counts as off; 0.5 or -1 turns the look on.
bool IsDarkTheme(double tuningValue) { return tuningValue != 0.0; }  // NaN counts as set

bool IsDarkTheme() { return IsDarkTheme(GetDebugOption<DEBUG_DARK_THEME>().GetValue()); }

namespace {

// A colour of the toolkit's own colour table (not the platform's colour names,
// which give other values to names such as "dark grey").
wxColour Named(const char* name) { return wxTheColourDatabase->Find(name); }

}  // namespace

VThemeColours MakeThemeColours(bool dark, const wxColour& foreground, const wxColour& background) {
    VThemeColours colours;
    colours.red = wxColour(192, 0, 0);
    colours.blue = wxColour(0, 0, 255);
    colours.grey = wxColour(128, 128, 128);
    // In the light look text and background stay the window's own; red, blue, grey and midGrey do
    // not depend on the look.
    colours.text = dark ? Named("white") : foreground;
    colours.accentText = dark ? Named("light blue") : Named("navy");
    colours.background = dark ? Named("dark grey") : background;
    colours.redBackground = dark ? wxColour(92, 0, 0) : wxColour(255, 192, 192);
    colours.blueBackground = dark ? wxColour(0, 0, 92) : wxColour(192, 192, 255);
    colours.lightGrey = dark ? Named("dim grey") : Named("light grey");
    colours.midGrey = Named("grey");
    return colours;
}

VThemeColours GetThemeColours(wxWindow* window) {
    const bool dark = IsDarkTheme() && wxSystemSettings::GetAppearance().IsDark();
    return MakeThemeColours(dark, window->GetForegroundColour(), window->GetBackgroundColour());
}

void PaintThemeColours(wxWindow* window) {
    if (!window) return;
    const VThemeColours colours = GetThemeColours(window);
    for (wxWindow* child : window->GetChildren()) PaintThemeColours(child);
    window->SetBackgroundStyle(wxBG_STYLE_COLOUR);
    // The setter also returns false when the window already has this colour, so the message can
    // follow a repeated painting.
    if (!window->SetBackgroundColour(colours.background))
        VLogStream(4) << L"Не удалось установить цвет фона [" << window->GetName().ToStdWstring() << L"]";
    if (!window->SetForegroundColour(colours.text))
        VLogStream(4) << L"Не удалось установить цвет текста [" << window->GetName().ToStdWstring() << L"]";
}

void ApplyThemeColours(wxWindow* window) {
    if (!IsDarkTheme()) return;
    PaintThemeColours(window);
}

void ApplyTheme(wxTopLevelWindow* window) { ApplyThemeColours(window); }
