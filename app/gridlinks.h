#pragma once
// The SQL texts of the main window's grids that it sets itself: the fixed
// texts of the two root grids (roads and directions) and the texts that the
// root grids' selection handlers give their child grids. The family of child
// texts keys a row by its code within its parent.
#include <string>

struct VGridQueries {
    std::wstring select;
    std::wstring insert;
    std::wstring update;
    std::wstring remove;
};

// The roads grid (94) and the directions grid (98).
const VGridQueries& GetRoadsQueries();
const VGridQueries& GetDirectionsQueries();
// The lookup query of the directions grid's type column (column 2).
extern const wchar_t* const DIRECTION_TYPE_LOOKUP;  // "select name from ENU_DIR_TYPE"
constexpr unsigned DIRECTION_TYPE_COLUMN = 2;

// A child table whose rows are keyed by code below one parent row: the table,
// its foreign-key column, the parent subquery (with a "%s" slot for each
// key), the select list, the insert columns and values and the set list.
struct VChildTableTexts {
    const wchar_t* table;
    const wchar_t* foreignKey;
    const wchar_t* parent;
    const wchar_t* selectList;
    const wchar_t* insertColumns;
    const wchar_t* insertValues;
    const wchar_t* setList;
};
// The four texts of such a table with the parent keys filled in, in order;
// each key goes in with its apostrophes doubled.
VGridQueries MakeChildQueries(const VChildTableTexts& texts, const std::wstring& key);

// The regional units (ADM_NOD) of a road and the main ways (ADM_WAY) of a direction.
extern const VChildTableTexts NOD_TEXTS;
extern const VChildTableTexts MAIN_WAY_TEXTS;
// The stations of a road, their minimal column widths and the lookup queries
// of their type (column 2) and NOD (column 3) columns.
VGridQueries MakeStationQueries(const std::wstring& roadCode);
extern const int STATION_MINIMAL_WIDTHS[4];
extern const wchar_t* const STATION_TYPE_LOOKUP;
std::wstring MakeStationNodLookup(const std::wstring& roadCode);

// Whether the grid of that window id drives other grids: the main window
// binds its selection handler for each such id.
bool IsLinkParent(int gridId);
