#pragma once
// The main window's layout as data: the docked panes with their windows and
// the pages of the objects notebook with the grids inside them, each with its
// fixed window id. The window code builds from these tables; the View menu
// takes the page captions from them.
#include <vector>

#include "uilib/dialogs/ids.h"

enum class VPaneDock { Top, Left, Centre, Bottom };

struct VPaneSpec {
    // Name and caption alike.
    const wchar_t* name;
    // The grid's window id; the objects notebook's id; 0 for the log viewer.
    int window;
    VPaneDock dock;
    int position;
    // Whether the pane is a default pane of the main-ways and of the
    // station-ways perspective.
    bool mainWays;
    bool stationWays;
};

// The seventeen panes in creation order.
const std::vector<VPaneSpec>& GetPaneSpecs();
// The default panes of a perspective (0 main ways, 1 station ways), in
// table order.
std::vector<const wchar_t*> GetDefaultPaneNames(int perspective);

// One window inside a page: a grid, a splitter of two windows or a notebook
// of captioned windows.
struct VPageWindowSpec {
    enum Kind { Grid, Splitter, Notebook };
    Kind kind = Grid;
    int id = 0;
    // Splitter: the two windows, above and below (left and right when
    // vertical). Notebook: its pages.
    std::vector<VPageWindowSpec> children;
    // Notebook pages: the caption of each child, in order.
    std::vector<const wchar_t*> captions;
    bool vertical = false;
};

struct VPageSpec {
    // The View menu's toggle id (14 to 53).
    int menuId;
    const wchar_t* caption;
    VPageWindowSpec window;
};

// The forty pages of the objects notebook in their fixed order (the order of
// the View menu's items and of creation).
const std::vector<VPageSpec>& GetPageSpecs();

// Splitters with the 3-D border and sash; every other splitter has no border.
bool HasSplitter3DStyle(int splitterId);
// The minimum pane size of every splitter, in pixels.
constexpr int SPLITTER_MINIMUM_PANE_SIZE = 100;

// A new user's window, before any layout is saved: the share of the screen's
// work area it covers, centred in it; the rows every grid pane and the log
// show at least; the width of the left dock's grids.
constexpr double kNewWindowScreenShare = 0.9;
constexpr int kNewPaneRows = 6;
constexpr int kNewLeftDockWidth = 360;

struct VScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
VScreenRect NewMainWindowRect(const VScreenRect& workArea);

// The height a pane window needs to show the rows of that height under its
// header, with room for a horizontal scroll bar.
int PaneHeightForRows(int rows, int rowHeight, int headerHeight, int scrollBarHeight);
