// Kind 3: bridges, tunnels and level crossings, each given by its axis and
// its length and placed on the section's kilometre grid half the length back
// and half forward. Kind 5: separation points, read and left without effect.
#include "baselib/log.h"
#include "dblib/dblib.h"
#include "implib/passportcsv/passportcsvcells.h"
#include "implib/passportcsv/passportcsvkinds.h"

namespace {

enum class Target { None, Bridge, Tunnel, Crossing };

struct StructureType {
    const wchar_t* cell;
    Target target;
    const wchar_t* nameWord;
    const wchar_t* descriptionWord;
};

// Cell texts are compared whole. Two spellings lead to each bridge variant: "б/б" and
// "безбалластный" give the same entry values, as do "б" and "балластный".
const StructureType kTypes[] = {
    {L"б/б", Target::Bridge, L" мост б/б ", L" мост "},
    {L"безбалластный", Target::Bridge, L" мост б/б ", L" мост "},
    {L"б", Target::Bridge, L" мост б ", L" мост "},
    {L"балластный", Target::Bridge, L" мост б ", L" мост "},
    {L"тоннель", Target::Tunnel, L" тоннель ", L" туннель "},
    {L"переезд", Target::Crossing, L" переезд ", L" переезд "},
};

// The names that differ between the three kinds of structure, so one loop and one insert can serve
// them all.
struct PassportStructureTable {
    const char* table;
    const char* periodColumn;
    const char* periodTable;
};

const PassportStructureTable kBridgeTables{"bld_bridge_section", "bld_bridge_section_period_id", "bld_bridge_section_period"};
const PassportStructureTable kTunnelTables{"bld_tunnel_section", "bld_tunnel_section_period_id", "bld_tunnel_section_period"};
const PassportStructureTable kCrossingTables{"apr_crossings", "apr_crossings_period_id", "apr_crossings_period"};

}  // namespace

// Places a structure on the grid before any work is added: the line must have the right shape, a
// section and both ends inside the grid. The type is looked up last, after the deletions and
// periods.
void CSV_ImportStructures(VPassportCsvImport& run, const VCsvTable&, const VCsvRow& cells) {
    if (!run.HasPch()) return;
    // The size is tested first, so the cells read after it exist.
    if (cells.size() != 7 || !CellsAreDigits(cells, 2, 4) || cells[5].empty()) {
        run.ReportBadFormat(
            L": Неизвестный формат таблицы CSV с мостами и тоннелями. Просьба предоставить файл разработчику: ");
        return;
    }
    if (!cells[1].empty()) run.m_wayNumber = cells[1];
    VPchSection* section = run.FindSection();
    if (!section) return;

    // With at least one known length the gaps are simply filled with 1000 m. With none known, the
    // first call changes nothing and gives false, the database is asked, and the forced call fills
    // what it did not supply. The grid is then complete, so later structures of the section skip
    // the query.
    if (!section->AllKmLengthsKnown() && !section->FillMissingKmLengths(false)) {
        VLogStream(2) << run.Describe(*section) << L": заполнение км сетки из базы данных";
        section->LoadNonStandardKmLengths(run.m_today);
        section->FillMissingKmLengths(true);
    }

    const VWayCoord axis = CellCoord(cells[2], cells[3]);
    const int length = CellToInt(cells[4]);
    // Integer division drops the odd metre on both sides: a length of 25 gives -12 and 12, so an
    // axis at 10 km 500 m, in a kilometre of 1000 m, yields 488 m to 512 m.
    const std::optional<VWayCoord> start = section->ShiftCoord(axis, length / -2);
    const std::optional<VWayCoord> end = section->ShiftCoord(axis, length / 2);
    // Either end may fall outside the grid, or the axis kilometre may be missing from it. Leaving
    // here keeps such a line from adding deletions or periods.
    if (!start || !end) {
        run.LeaveOut(run.Describe(*section) + L": сооружение " + cells[5] + L" с осью " + axis.FormatShort() +
                     L" и длиной " + cells[4] + L" выходит за пределы км сетки участка и не занесено");
        return;
    }

    // Asked once before the loop, so that the three tables act on the same answer for their common
    // key.
    const bool newDeletions = run.IsNewDeletion(*section, "structures");
    // Each structure line covers all three tables whatever its own type, so even one whose type
    // turns out to be unknown below has registered their periods.
    for (const PassportStructureTable* table : {&kBridgeTables, &kTunnelTables, &kCrossingTables}) {
        if (newDeletions)
            run.AddDeletion(table->table, table->periodColumn, run.PeriodReference(*section, table->periodTable),
                            run.RangesCondition(*section, "start_km", "start_m") + " and " +
                                run.RangesCondition(*section, "end_km", "end_m"));
        run.RegisterPeriod(table->periodTable, *section);
    }

    const StructureType* type = nullptr;
    for (const StructureType& candidate : kTypes)
        if (cells[5] == candidate.cell) type = &candidate;
    if (!type) {
        run.LeaveOut(run.Describe(*section) + L": неизвестный тип сооружения «" + cells[5] + L"», оно не занесено");
        return;
    }
    // The last branch takes whatever is neither bridge nor tunnel, which for the entries of kTypes
    // is a crossing; a new target needs a branch here.
    const PassportStructureTable& table = type->target == Target::Bridge   ? kBridgeTables
                                  : type->target == Target::Tunnel ? kTunnelTables
                                                                   : kCrossingTables;

    VInsertRow row =
        VPassportCsvImport::StartRow(table.table, table.periodColumn, run.PeriodReference(*section, table.periodTable));
    // The name uses the kilometre of the axis, not of the start: direction 110, way 1 and a "б"
    // bridge at kilometre 25 give "110_1 мост б 25 км".
    row.SetString("name", WStringToDbText(section->directionCode + L"_" + section->wayNumber + type->nameWord +
                                          std::to_wstring(axis.km) + L" км"));
    row.SetInt64("start_km", start->km);
    row.SetDouble("start_m", start->m, 6);
    row.SetInt64("end_km", end->km);
    row.SetDouble("end_m", end->m, 6);
    // Bridges of both variants get the same two ids, so the variant shows in the name and not in
    // these columns. A tunnel takes neither branch and has only the common columns.
    if (type->target == Target::Bridge) {
        row.SetInt64("enu_bridge_type_id", 1);
        row.SetInt64("enu_point_object_type_id", 37);
    } else if (type->target == Target::Crossing) {
        row.SetInt64("enu_point_object_type_id", 41);
        // The full length from the cell, including an odd metre that the halves above lose.
        row.SetInt64("len", length);
        row.SetInt64("enu_side_id", 0);
    }
    run.AddInsert(std::move(row), run.Describe(*section) + type->descriptionWord + axis.FormatShort() + L" L=" +
                                      cells[4] + L" " + cells[5]);
}

// Has the same parameters as the other import functions, unnamed because none of them is read.
void CSV_ImportStations(VPassportCsvImport&, const VCsvTable&, const VCsvRow&) {
    // A separation point line (six cells: number, name, kind, kilometre and
    // metre) adds no work, and neither does any other line.
}
