#pragma once
// Ways and their periods for the rows of an EKASUI package: found on the
// context's connection in the caller's transaction, or created when missing.
// Directions, ways and periods are shared by every import of the database:
// a missing one is created in a short transaction of its own, committed at
// once, waiting (the context's patience) for another import that holds the
// same row and finding a row another import stored meanwhile; the caller's
// transaction is then committed and begun again in the same object, so that
// it sees the row. Server errors (VException) reach the caller unless a
// function says otherwise.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "baselib/waycoord.h"
#include "implib/common/mirrorcoord.h"
#include "dblib/dblib.h"

class VEKASUIImportContext;

// Whether the rows of the direction load: the import holds it (the
// directions of the package's WAY.xml), else the results and the log tell
// the direction once for each kind that met it, and the database did not
// refuse to create it (told once with its ways). The functions below find
// and create nothing of a direction whose rows do not load.
bool HeldDirection(VEKASUIImportContext& context, const std::wstring& directionCode);
// Why the rows of a road do not load, its code being one no road may have
// (RoadRowsNotLoadedText), told in the results and the log once for each
// kind that met it, as a direction's are; none for a code a road may have.
std::optional<std::wstring> RefusedRoad(VEKASUIImportContext& context, const std::wstring& roadCode);

// The ADM_WAY id (as the query gave it) of the direction and way codes,
// creating the direction (from the package's name and type of the code) and
// the way when they are missing; a way the caller's transaction did not see
// enters the context's direction-way list. False, logged, for an empty code, a direction the
// package gives no name for, or a failure of the first query (a code longer
// than the column is named with its start, length and limit). A direction
// the database refuses is told once in the results and the log, with the
// reason, and stays refused for the rest of the import.
bool AdmWayProcessing(VEKASUIImportContext& context, std::wstring& wayId, const std::wstring& directionCode,
                      const std::wstring& wayCode, VIBTransaction& transaction);

// The id of the way's current period (first and last day included) in the
// period table or speed key `key` (see ResolvePeriodKey). Without one a
// period is created from the day after the latest one that ended before
// today (or from 1970-01-01) to 9999-12-31. False when the way cannot be
// resolved, the period cannot be created, or the way has more than one
// current period (logged; nothing is created then).
bool FindOrCreateWayPeriod(VEKASUIImportContext& context, std::wstring& periodId,
                           const std::wstring& directionCode, const std::wstring& wayCode, const std::wstring& key,
                           VIBTransaction& transaction);

// The id of the way's period with exactly these dates, created when missing.
bool FindOrCreateDatedPeriod(VEKASUIImportContext& context, std::wstring& periodId,
                             const std::wstring& directionCode, const std::wstring& wayCode,
                             const std::wstring& table, const std::wstring& startDate, const std::wstring& endDate,
                             VIBTransaction& transaction);

// MirrorWayCoord (implib/common/mirrorcoord.h) on the way of the direction
// and way codes, resolved or created as AdmWayProcessing does it.
void GetMirrorCoord(VEKASUIImportContext& context, VWayCoord& result, VIBTransaction& transaction,
                    const std::wstring& directionCode, const std::wstring& wayCode, const VWayCoord& a,
                    const VWayCoord& b);

// The coordinate of the way, today, half the length (rounded toward zero)
// beyond the start. Throws VSimpleException "AdmWayProcessing error" when the
// way cannot be resolved; conversion errors reach the caller.
void GetSectionMidCoord(VEKASUIImportContext& context, VWayCoord& result, VIBTransaction& transaction,
                        std::int32_t length, const std::wstring& directionCode, const std::wstring& wayCode,
                        const VWayCoord& start, const VWayCoord& end);
