/*
 * Selecting a road or a direction rewrites the SQL of the grids below it. OnGridSelect routes the
 * event by grid id; the link methods read the code in column 0 of the selected row and hand each
 * child grid its select, insert, update and delete texts. The parent's code is filled into the
 * "%s" slots as the texts are built, while the $NEW_#n and $OLD_#n marks stay in them for the
 * grid's own cell values. Selecting a main way changes no texts and just refreshes the way
 * information.
 */
#include "app/gridlinks.h"

#include <wx/grid.h>

#include "app/mainframe.h"
#include "dblib/sqltext.h"
#include "uilib/dbgrid.h"
#include "uilib/ids.h"

namespace {

// Fills every "%s" of a text with the key, apostrophes doubled.
std::wstring FillKey(const std::wstring& format, const std::wstring& key) {
    // The slots stand inside quotes in the SQL, so a key such as A'B must go in as A''B or it
    // would end the literal early.
    const std::wstring literal = DoubleApostrophes(key);
    std::wstring text;
    size_t from = 0;
    // In "code='%s'" the slot is found at 6 and the search goes on from 8, leaving the closing
    // quote for the final append. The search runs over the format and not over the result, so a
    // key that itself contains "%s" is not filled again.
    for (size_t slot = format.find(L"%s"); slot != std::wstring::npos; slot = format.find(L"%s", from)) {
        text.append(format, from, slot - from).append(literal);
        from = slot + 2;
    }
    // Adds what follows the last slot; a format without slots comes back unchanged.
    return text.append(format, from, std::wstring::npos);
}

// The selection of a root grid's row counts while the grid browses.
bool IsValidRootRow(const VDBGrid& grid, int row) {
    // The row comes from a grid event and may be negative or past the end, so it is checked before
    // a cell is read.
    if (row < 0 || row >= grid.GetNumberRows()) return false;
    return grid.GetMode() == VDBGrid::MODE_BROWSE || (grid.GetMode() == VDBGrid::MODE_EDIT && grid.IsEditable());
}

void Empty(VDBGrid* grid) {
    // The texts go as well as the rows, so the grid does not keep SQL for a parent that is no
    // longer selected.
    grid->SetQueries(L"", L"", L"", L"");
    grid->Clear();
}

void Give(VDBGrid* grid, const VGridQueries& queries) {
    grid->SetQueries(queries.select, queries.insert, queries.update, queries.remove);
}

}  // namespace

const VGridQueries& GetRoadsQueries() {
    // Built on the first call and kept, so the returned reference stays valid. The number in a
    // mark is the column's place in the select list, and rows are found by $OLD_#0 so that an
    // update can change the code itself.
    static const VGridQueries queries{
        L"select code as \"Код\", name as \"Название\" from ADM_ROAD order by code;",
        L"insert into ADM_ROAD (code, name) values ('$NEW_#0', '$NEW_#1')",
        L"update ADM_ROAD set code='$NEW_#0', name='$NEW_#1' where code='$OLD_#0'",
        L"delete from ADM_ROAD where code='$OLD_#0'",
    };
    return queries;
}

const VGridQueries& GetDirectionsQueries() {
    // The grid shows the type's name while the table stores its id, so insert and update look the
    // id up by name. A name missing from ENU_DIR_TYPE makes that subquery null.
    static const VGridQueries queries{
        L"select d.code as \"Код\", d.name as \"Название\", e.name as \"Тип\" from ADM_DIRECTION d inner join "
        L"ENU_DIR_TYPE e on e.id = d.enu_dir_type_id order by d.code",
        L"insert into ADM_DIRECTION (code, name, ENU_DIR_TYPE_ID) values ('$NEW_#0', '$NEW_#1', (select id from "
        L"ENU_DIR_TYPE where name='$NEW_#2'))",
        L"update ADM_DIRECTION set code='$NEW_#0', name='$NEW_#1', ENU_DIR_TYPE_ID=(select id from ENU_DIR_TYPE "
        L"where name='$NEW_#2') where code='$OLD_#0'",
        L"delete from ADM_DIRECTION where code='$OLD_#0'",
    };
    return queries;
}

// Offers the same names that the insert and update subqueries turn back into ids.
const wchar_t* const DIRECTION_TYPE_LOOKUP = L"select name from ENU_DIR_TYPE";

// With NOD_TEXTS and key 01 the delete text becomes: delete from ADM_NOD where ADM_ROAD_ID=(select
// id from ADM_ROAD where code='01') and code='$OLD_#0'. The parent condition matters in update and
// delete, because a code identifies a row just within its parent.
VGridQueries MakeChildQueries(const VChildTableTexts& texts, const std::wstring& key) {
    // Copied into strings because two wchar_t pointers cannot be joined with +.
    const std::wstring table = texts.table, foreignKey = texts.foreignKey, parent = texts.parent;
    return {
        FillKey(L"select " + std::wstring(texts.selectList) + L" from " + table + L" where " + foreignKey + L"=(" +
                    parent + L") order by code",
                key),
        FillKey(L"insert into " + table + L" (" + foreignKey + L", " + texts.insertColumns + L") values ((" +
                    parent + L"), " + texts.insertValues + L")",
                key),
        FillKey(L"update " + table + L" set " + texts.setList + L" where code='$OLD_#0' and " + foreignKey + L"=(" +
                    parent + L")",
                key),
        FillKey(L"delete from " + table + L" where " + foreignKey + L"=(" + parent + L") and code='$OLD_#0'", key),
    };
}

// The select list, insert values and set list must keep the same column order: code is column 0
// and name is column 1 in all of them.
const VChildTableTexts NOD_TEXTS{L"ADM_NOD",
                                 L"ADM_ROAD_ID",
                                 L"select id from ADM_ROAD where code='%s'",
                                 L"code as \"Код\", name as \"Название\"",
                                 L"code, name",
                                 L"'$NEW_#0', '$NEW_#1'",
                                 L"code='$NEW_#0', name='$NEW_#1'"};

// The way grid has a single column, so $NEW_#0 is the one new value its texts use.
const VChildTableTexts MAIN_WAY_TEXTS{L"ADM_WAY",       L"ADM_DIRECTION_ID", L"select id from ADM_DIRECTION where code='%s'",
                                      L"code as \"Код\"", L"code",           L"'$NEW_#0'",
                                      L"code='$NEW_#0'"};

// Written out in full because type and NOD are shown by name but stored as ids. The NOD is looked
// up within the same road, so an equal name under another road is not taken; a name that is not
// found gives null. Insert and update hold two slots for the road code, and FillKey fills both.
VGridQueries MakeStationQueries(const std::wstring& roadCode) {
    return {
        FillKey(L"select s.code as \"Код\", s.name as \"Название\", st.stype as \"Тип\", (select name from adm_nod "
                L"where id=s.adm_nod_id and adm_nod.adm_road_id=s.adm_road_id) as \"НОД\" from ADM_STATION s inner "
                L"join ENU_STATION_TYPE st on st.id=s.ENU_STATION_TYPE_ID where s.ADM_ROAD_ID=(select id from "
                L"ADM_ROAD where code='%s') order by name",
                roadCode),
        FillKey(L"insert into ADM_STATION (ADM_ROAD_ID, adm_nod_id, code, name, ENU_STATION_TYPE_ID) values ((select "
                L"id from ADM_ROAD where code='%s'), (select id from adm_nod where name='$NEW_#3' and "
                L"adm_road_id=(select id from ADM_ROAD where code='%s')), '$NEW_#0', '$NEW_#1', (select id from "
                L"ENU_STATION_TYPE where stype='$NEW_#2'))",
                roadCode),
        FillKey(L"update ADM_STATION set code='$NEW_#0', name='$NEW_#1', ENU_STATION_TYPE_ID=(select id from "
                L"ENU_STATION_TYPE where stype='$NEW_#2'), adm_nod_id=(select id from adm_nod where name='$NEW_#3' "
                L"and adm_road_id=(select id from ADM_ROAD where code='%s')) where code='$OLD_#0' and "
                L"ADM_ROAD_ID=(select id from ADM_ROAD where code='%s')",
                roadCode),
        FillKey(L"delete from ADM_STATION where ADM_ROAD_ID=(select id from ADM_ROAD where code='%s') and "
                L"code='$OLD_#0'",
                roadCode),
    };
}

// In the order of the station select: code, name, type, NOD.
const int STATION_MINIMAL_WIDTHS[4] = {50, 140, 90, 140};
const wchar_t* const STATION_TYPE_LOOKUP = L"select stype from ENU_STATION_TYPE";

// Limited to the road's own NODs, the same set in which the station insert and update look a name
// up.
std::wstring MakeStationNodLookup(const std::wstring& roadCode) {
    return FillKey(L"select name from ADM_NOD where adm_road_id=(select id from adm_road where code='%s')", roadCode);
}

bool IsLinkParent(int gridId) {
    static const int parents[] = {
        // The panes.
        94, 95, 96, 203, 204, 98, 99, 97, 190, 191, 192, 193,
        // The period grids above the pages' lower grids.
        128, 236, 239, 207, 131, 100, 103, 133, 107, 110, 113, 225, 116, 119, 122, 125, 136, 139, 142, 145, 150,
        161, 164, 167, 170, 173, 176, 179, 182, 215, 196, 218, 185, 211, 200, 221, 227,
        // Lower grids with grids of their own below them.
        186, 232};
    // An id that is not in the table gives false.
    for (const int parent : parents) {
        if (parent == gridId) return true;
    }
    return false;
}

void VTrelvikMainFrame::OnGridSelect(wxGridEvent& event) {
    switch (event.GetId()) {
        case ID_ROADS_GRID:
            LinkRoads(event);
            break;
        case ID_DIRECTIONS_GRID:
            LinkDirections(event);
            break;
        case ID_MAIN_WAYS_GRID: {
            const VDBGrid* ways = GetGrid(ID_MAIN_WAYS_GRID);
            // A selection outside the present rows is ignored, so the way information is not
            // refreshed from a missing row.
            if (event.GetRow() >= 0 && event.GetRow() < ways->GetNumberRows()) UpdateWayInfo();
            break;
        }
        default:
            // The texts of the other grids come from their own selection
            // handlers, which are not part of this program yet.
            break;
    }
    // Lets wxWidgets carry on with the event after this handler; without it the grid's own
    // handling of the selection would be cut off.
    event.Skip();
}

void VTrelvikMainFrame::LinkRoads(wxGridEvent& event) {
    VDBGrid* roads = GetGrid(ID_ROADS_GRID);
    VDBGrid* nods = GetGrid(ID_NOD_GRID);
    VDBGrid* stations = GetGrid(ID_STATIONS_GRID);
    if (!IsValidRootRow(*roads, event.GetRow())) {
        Empty(nods);
        return;
    }
    // Column 0 is the road's code, the value that the parent subqueries compare with
    // ADM_ROAD.code.
    const std::wstring road = roads->GetCellText(event.GetRow(), 0);
    Give(nods, MakeChildQueries(NOD_TEXTS, road));
    for (int column = 0; column < 4; ++column) stations->SetColMinimalWidth(column, STATION_MINIMAL_WIDTHS[column]);
    Give(stations, MakeStationQueries(road));
    // Despite the method's name, the second argument here is a lookup query and not a heading. The
    // type query is fixed, but the NOD query below contains the road code and has to be given
    // again at each selection.
    stations->SetColumnCaption(2, STATION_TYPE_LOOKUP);
    stations->SetColumnCaption(3, MakeStationNodLookup(road));
}

void VTrelvikMainFrame::LinkDirections(wxGridEvent& event) {
    VDBGrid* directions = GetGrid(ID_DIRECTIONS_GRID);
    VDBGrid* ways = GetGrid(ID_MAIN_WAYS_GRID);
    if (!IsValidRootRow(*directions, event.GetRow())) {
        Empty(ways);
        return;
    }
    // Column 0 holds the direction's code, which the parent subquery of MAIN_WAY_TEXTS looks up.
    Give(ways, MakeChildQueries(MAIN_WAY_TEXTS, directions->GetCellText(event.GetRow(), 0)));
}
