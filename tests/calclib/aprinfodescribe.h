#pragma once
// Every field of the a-priori records and of the container as one text, so
// that a test compares whole records: floats exact (hexadecimal), texts,
// dates, speeds and inner lists element by element. The tests list the
// fields here on their own, not through the stored forms they check.
#include <string>

#include "calclib/aprinfo/aprinfo.h"

namespace calctest {

std::wstring Describe(const VAprinfoBasicRecord& r);
std::wstring Describe(const VAprinfoObjectRecord& r);
std::wstring Describe(const VAprinfoIndexRecord& r);
std::wstring Describe(const VAprinfoSpalaRecord& r);
std::wstring Describe(const VAprinfoChamJointRecord& r);
std::wstring Describe(const VAprinfoIndexDescrRecord& r);
std::wstring Describe(const VAprinfoObjectDescrRecord& r);
std::wstring Describe(const VAprinfoRailRecord& r);
std::wstring Describe(const VAprinfoPkRecord& r);
std::wstring Describe(const VAprinfoKmRecord& r);
std::wstring Describe(const VAprinfoSpeedRecord& r);
std::wstring Describe(const VAprinfoTempSpeedRecord& r);
std::wstring Describe(const VAprinfoDistRecord& r);
std::wstring Describe(const VAprinfoDivisionRecord& r);
std::wstring Describe(const VAprinfoWobRecord& r);
std::wstring Describe(const VAprinfoPntRecord& r);
std::wstring Describe(const VAprinfoSwitchRecord& r);
std::wstring Describe(const VAprinfoBaseCurve& r);
std::wstring Describe(const VAprinfoPlanCurve& r);
std::wstring Describe(const VAprinfoLevelCurve& r);
std::wstring Describe(const VAprinfoZLRecord& r);
std::wstring Describe(const VAprinfoWidthRecord& r);
std::wstring Describe(const VAprinfoCheckSectionRecord& r);
std::wstring Describe(const VAprinfoRepairRecord& r);
std::wstring Describe(const VAprinfoTestrunRecord& r);
std::wstring Describe(const VAprinfoTrafficRecord& r);
std::wstring Describe(const VAprinfoLineClassRecord& r);
std::wstring Describe(const VAprinfoControlAreaRecord& r);
std::wstring Describe(const VAprinfoBasicLabel& r);
std::wstring Describe(const VAprinfoWobLabel& r);
std::wstring Describe(const VAprinfoCrvLabel& r);
std::wstring Describe(const VAprinfoProfLabel& r);
std::wstring Describe(const VAprinfoCrossing& r);
std::wstring Describe(const VAprinfoRFID& r);
std::wstring Describe(const VAprinfoGNSSLabel& r);
std::wstring Describe(const VAprinfoPlanRadius& r);
std::wstring Describe(const VAprinfoLevelRadius& r);
std::wstring Describe(const VWayMarkerList& markers);
std::wstring Describe(const VAprinfoCurveSet& curves);
// The container field by field, one line per member ("name: ..."), lists
// one record a line; members outside the stored forms (paramCode) too.
std::wstring Describe(const VAprinfo& a);

}  // namespace calctest
