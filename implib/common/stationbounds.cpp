/*
 * Gathers how far a station's switches reach along each way and fills the inserts that store
 * stations and their sections. Both Prepare functions keep one order: declare the columns, call
 * Init, then bind the values that stay the same for all rows. The remaining columns are bound
 * afterwards, row by row.
 */
#include "implib/common/stationbounds.h"

#include <cmath>

#include "dblib/dblib.h"
#include "implib/common/importrecords.h"

bool CoordBefore(const VWayCoord& a, const VWayCoord& b) { return a.km < b.km || (a.km == b.km && a.m < b.m); }

// The first switch on a way becomes both ends, and later ones only push an end outwards, so the
// order of calls does not matter. Switches at 12 km 300 m, 12 km 900 m and 11 km 950 m leave 11 km
// 950 m and 12 km 900 m.
void AddSwitch(VSwitchExtents& extents, std::int32_t station, const std::wstring& direction, const std::wstring& way,
               const VWayCoord& at) {
    // An extent already there is left untouched by try_emplace, so it can be compared below.
    const auto [entry, added] = extents[station].try_emplace({direction, way}, VSwitchExtent{at, at});
    if (added) return;
    if (CoordBefore(at, entry->second.lowest)) entry->second.lowest = at;
    if (CoordBefore(entry->second.highest, at)) entry->second.highest = at;
}

void SetBounds(VImportStation& section, const VWayCoord& start, const VWayCoord& end) {
    section.startKm = start.km;
    section.startM = std::int32_t(std::lround(start.m));
    section.endKm = end.km;
    section.endM = std::int32_t(std::lround(end.m));
}

void DeclareStationColumns(VIBStatement& insert) {
    insert.AddLongParam("adm_road_id", VIBStatement::Input);
    insert.AddLongParam("adm_nod_id", VIBStatement::NullableInput);
    insert.AddLongParam("enu_station_type_id", VIBStatement::Input);
    insert.AddVarcharParam("code", VIBStatement::Input, 255);
    insert.AddVarcharParam("name", VIBStatement::Input, 255);
    insert.AddLongParam("id", VIBStatement::Output);
}

void PrepareStationInsert(VIBStatement& insert, std::int32_t roadId, std::int32_t nodId) {
    DeclareStationColumns(insert);
    insert.Init();
    insert.SetLong("adm_road_id", roadId);
    insert.SetLong("adm_nod_id", nodId);
    insert.SetLong("enu_station_type_id", 1);
}

// SetSectionColumns does not touch the two row id columns, so a caller that asks for them binds
// them itself.
void DeclareSectionColumns(VIBStatement& insert, bool withRowIds) {
    for (const char* column : {"enu_point_object_type_id", "adm_station_id", "tpl_station_section_period_id",
                               "start_km", "start_m", "end_km", "end_m", "axis_km", "axis_m"})
        insert.AddLongParam(column, VIBStatement::Input);
    if (withRowIds) {
        insert.AddInt64Param("rowstamp", VIBStatement::NullableInput);
        insert.AddLongParam("bpd_id", VIBStatement::NullableInput);
    }
}

void PrepareSectionInsert(VIBStatement& insert, bool withRowIds) {
    DeclareSectionColumns(insert, withRowIds);
    insert.Init();
    insert.SetLong("enu_point_object_type_id", 100);
}

// The axis comes from the record as it stands; SetBounds fills only the ends.
void SetSectionColumns(VIBStatement& insert, const VImportStation& section) {
    insert.SetLong("adm_station_id", section.stationId);
    insert.SetLong("tpl_station_section_period_id", section.periodId);
    insert.SetLong("start_km", section.startKm);
    insert.SetLong("start_m", section.startM);
    insert.SetLong("end_km", section.endKm);
    insert.SetLong("end_m", section.endM);
    insert.SetLong("axis_km", section.axisKm);
    insert.SetLong("axis_m", section.axisM);
}
