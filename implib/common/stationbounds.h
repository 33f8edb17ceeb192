#pragma once
// What the EKASUI and the KVL-P package imports share of the station bounds:
// the extents of each station's switches by way, the ends of a section, and
// the inserts of a missing station into ADM_STATION and of a station's
// section on one way into TPL_STATION_SECTION.
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "baselib/waycoord.h"

class VIBStatement;
struct VImportStation;

// Whether `a` lies before `b`: a lower kilometre, or the same and a lower metre.
bool CoordBefore(const VWayCoord& a, const VWayCoord& b);

// The lowest and the highest switch of a station on one way.
struct VSwitchExtent {
    VWayCoord lowest;
    VWayCoord highest;
};
// Station code to (direction code, way code) to the extent of its switches there.
using VSwitchExtents = std::map<std::int32_t, std::map<std::pair<std::wstring, std::wstring>, VSwitchExtent>>;

// Widens the station's extent on the way to take in the switch `at`.
void AddSwitch(VSwitchExtents& extents, std::int32_t station, const std::wstring& direction, const std::wstring& way,
               const VWayCoord& at);

// The ends of a section; metres rounded half away from zero.
void SetBounds(VImportStation& section, const VWayCoord& start, const VWayCoord& end);

// The columns of the two inserts, declared.
void DeclareStationColumns(VIBStatement& insert);
void DeclareSectionColumns(VIBStatement& insert, bool withRowIds);

// Binds the columns of an ADM_STATION insert: the road, its default unit and
// the station type 1 once for all rows, the code and the name for each row,
// and the new id out.
void PrepareStationInsert(VIBStatement& insert, std::int32_t roadId, std::int32_t nodId);

// Binds the columns of a TPL_STATION_SECTION insert: the point object type
// 100 once for all rows, and for each row those that SetSectionColumns sets;
// `withRowIds` adds the package row's ROWSTAMP and BPD_ID, both nullable.
void PrepareSectionInsert(VIBStatement& insert, bool withRowIds);

// The section's station, period, ends and axis.
void SetSectionColumns(VIBStatement& insert, const VImportStation& section);
