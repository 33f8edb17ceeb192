#pragma once
// Colours of the program's own windows for the trial dark look, switched on by
// the tuning value DEBUG_DARK_THEME.
#include <wx/colour.h>

class wxWindow;
class wxTopLevelWindow;

// Ten colours for one window, in this order.
struct VThemeColours {
    wxColour red;
    wxColour blue;
    wxColour grey;
    wxColour text;
    wxColour accentText;
    wxColour background;
    wxColour redBackground;
    wxColour blueBackground;
    wxColour lightGrey;
    wxColour midGrey;
};

// True when DEBUG_DARK_THEME is not 0 (a value that is not a number counts as set).
bool IsDarkTheme();
// The same rule for a given tuning value.
bool IsDarkTheme(double tuningValue);

// The colours for a window; dark means IsDarkTheme and a dark toolkit appearance.
VThemeColours GetThemeColours(wxWindow* window);

// The colour table itself: dark or not, with the window's own foreground and
// background colours for the light case.
VThemeColours MakeThemeColours(bool dark, const wxColour& foreground, const wxColour& background);

// With IsDarkTheme: PaintThemeColours. Otherwise does nothing.
void ApplyThemeColours(wxWindow* window);

// Colours every child (children first, in the order of the child list), then
// the window itself: the plain-colour background style, the background and
// the text colour of the window's theme colours. A colour the toolkit refuses
// is logged at debug level.
void PaintThemeColours(wxWindow* window);

// ApplyThemeColours on a top-level window. The dark window frame that some
// window managers offer has no counterpart here and is left out.
void ApplyTheme(wxTopLevelWindow* window);
