#pragma once
// The grid links of the main window: when a row of a parent grid becomes
// selected, its link reads key texts of the selected rows above, binds them
// to the four SQL texts of each child grid and hands them over with the
// child's minimal column widths and lookup queries. A child that is shown
// reloads at once, and the selection its reload makes runs the child's own
// link, so that one selection cascades down to the leaf grids.
//
// A link is data (VGridLink); RunGridLink carries it out on grids reached
// through VGridLinkHost, so that the whole cascade runs without a window as
// well as in the main window.
#include <compare>
#include <map>
#include <string>
#include <vector>

#include "dblib/dblib.h"

// The four texts of a grid, in the order the grid takes them, each with the
// values of its markers.
struct VGridQueries {
    VBoundSql select;
    VBoundSql insert;
    VBoundSql update;
    VBoundSql remove;
};

// A grid of the main window: its window id, and 1 for the second of two grids
// that share one id (the right rail's grid of the long rails).
struct VGridRef {
    int id = 0;
    int twin = 0;
    auto operator<=>(const VGridRef&) const = default;
};

// The key texts the links read.
enum class VLinkKey {
    Road,            // road code
    Nod,             // NOD code
    DistanceCode,    // track distance code
    DistanceName,    // track distance name
    Pchu,            // ПЧУ code
    Pd,              // ПД code
    Direction,       // direction code
    Way,             // main way code
    PeriodStart,     // start date of the selected period (or repair project)
    Station,         // station code
    Park,            // park name
    StationWay,      // station way code
    ObjectText,      // station object: its name, a blank and its type
    Variant,         // speed project variant name
    ProjectStartKm,  // repair project start kilometre
    ProjectEndKm,    // repair project end kilometre
    TrainType,       // train type name
    CurveStartKm,    // curve start kilometre
    CurveStartM,     // curve start metre
};

// A text of a link: a format whose only conversions are "%s", each inside a
// literal ('%s'), and the key that fills each of them, in order.
struct VLinkText {
    std::wstring format;
    std::vector<VLinkKey> slots;
};

struct VLinkWidth {
    int column;
    int width;
};

struct VLinkLookup {
    unsigned column;
    VLinkText query;
};

// One child grid of a link: its minimal widths (set before the texts), its
// four texts and its lookup queries (stored after the texts).
struct VLinkChild {
    VGridRef grid;
    // The table the grid shows; "/" and the page where two grids show one
    // table ("APR_LONG_RAILS/right").
    std::string name;
    std::vector<VLinkWidth> widths;
    VLinkText select;
    VLinkText insert;
    VLinkText update;
    VLinkText remove;
    std::vector<VLinkLookup> lookups;
};

// When a selection counts (r: the event's row, P: the parent grid):
//   Period:    0 <= r < rows(P), and 0 <= cur(P) < rows(P) in browse mode
//   Ancestors: 0 <= r < rows(P), and cur(G) < rows(G) for each ancestor G in browse mode
//   Root:      0 <= r < rows(P), in browse mode
//   AnyMode:   0 <= r < rows(P)
//   Always:    every selection
// where "in browse mode" also holds in edit mode with in-place editing on.
enum class VLinkTest { Period, Ancestors, Root, AnyMode, Always };

// What a period link does when the period's start date is empty: leave the
// child as it is, or take "1970-01-01".
enum class VEmptyStart { None, Leave, Substitute };

// The row a key is read from: the event's row of the parent, a grid's current
// row, or the texts a grid cached of its selected row.
enum class VKeyRow { Event, Current, Selected };

struct VKeyRead {
    VLinkKey key;
    int grid;
    unsigned column;
    VKeyRow row;
};

struct VGridLink {
    int parent = {};
    std::string name = {};
    VLinkTest test = {};
    // The grids whose current rows the Ancestors test compares.
    std::vector<int> ancestors = {};
    // The keys, in the order they are read.
    std::vector<VKeyRead> keys = {};
    VEmptyStart emptyStart = VEmptyStart::None;
    // Keys whose empty text ends the link at once, leaving its children as
    // they are.
    std::vector<VLinkKey> required = {};
    // Whether a valid selection refreshes the way information first.
    bool updatesWayInfo = false;
    std::vector<VLinkChild> children = {};
    // The grids emptied on an invalid selection, in order; none: the children.
    std::vector<VGridRef> emptied = {};
    // Grids that a valid selection reloads with the texts they hold, shown
    // or not, after the children.
    std::vector<VGridRef> reloaded = {};
};

// What a link reads of a grid and does to it.
class VLinkedGrid {
public:
    virtual ~VLinkedGrid() = default;
    virtual int GetMode() const = 0;
    virtual int GetCurrentRow() const = 0;
    virtual int GetNumberRows() const = 0;
    virtual bool IsEditable() const = 0;
    // Empty outside the grid.
    virtual std::wstring GetCellValue(int row, int col) const = 0;
    virtual std::wstring GetSelectedRowValue(unsigned col) const = 0;
    virtual void SetColMinimalWidth(int col, int width) = 0;
    // Stores the SELECT, reloads when shown, then stores the other three.
    virtual void SetQueries(const VGridQueries& queries) = 0;
    // Stores the lookup query of a column.
    virtual void SetColumnCaption(unsigned col, const VBoundSql& query) = 0;
    virtual void Clear() = 0;
    // Runs the SELECT it holds, shown or not.
    virtual void Reload() = 0;
};

// The grids a link works on, and the way information it refreshes.
class VGridLinkHost {
public:
    virtual ~VGridLinkHost() = default;
    // nullptr when there is no such grid.
    virtual VLinkedGrid* FindGrid(VGridRef grid) = 0;
    virtual void UpdateWayInfo() = 0;
};

// The start date a period link takes when the period's is empty.
extern const wchar_t* const EMPTY_PERIOD_START;  // "1970-01-01"

// Every link of the main window, and the link of a parent grid (nullptr for
// a grid without one).
const std::vector<VGridLink>& GetGridLinks();
const VGridLink* FindGridLink(int parentId);

// The text as the server gets it: each literal that holds "%s" slots becomes
// a "?" marker whose value is the literal's text with the keys of its slots
// in their places (a slot outside literals: a marker with its key). A key the
// map lacks fills its slot with an empty text. No key is ever part of the
// SQL, so neither the grid's placeholders nor the row editor's lookup fields
// can be read into one.
VBoundSql FormatLinkText(const VLinkText& text, const std::map<VLinkKey, std::wstring>& keys);

// Whether the selection of the event's row counts under the link's test.
bool IsValidSelection(const VGridLink& link, VGridLinkHost& host, int row);
// Runs the link for a selection of the event's row: fills the children, or
// empties them when the selection does not count.
void RunGridLink(const VGridLink& link, VGridLinkHost& host, int row);

// The tables of links, one group each (gridlinks_*.cpp).
void AddAdministrativeLinks(std::vector<VGridLink>& links);
void AddWayLink(std::vector<VGridLink>& links);
void AddSectionLinks(std::vector<VGridLink>& links);
void AddStationWayLinks(std::vector<VGridLink>& links);
void AddTopologyLinks(std::vector<VGridLink>& links);
void AddProjectLinks(std::vector<VGridLink>& links);
void AddCurveLinks(std::vector<VGridLink>& links);
void AddPointLinks(std::vector<VGridLink>& links);
void AddSpeedLinks(std::vector<VGridLink>& links);

// The fixed texts of the two root grids, the roads grid (94) and the
// directions grid (98), which the main window sets itself.
const VGridQueries& GetRoadsQueries();
const VGridQueries& GetDirectionsQueries();
// The lookup query of the directions grid's type column (column 2).
extern const wchar_t* const DIRECTION_TYPE_LOOKUP;  // "select name from ENU_DIR_TYPE"
constexpr unsigned DIRECTION_TYPE_COLUMN = 2;

// Whether the grid of that window id has a link: the main window binds its
// selection handler for each such id.
bool IsLinkParent(int gridId);
