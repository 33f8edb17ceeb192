#pragma once
// The way markers of a ride (148) and their offsets from the a-priori
// markers (149) as computed codes of the data set.
#include <cstdint>

class VDataSet;

// 148: the marker search over the ride; true.
bool LoadWayMarkers(VDataSet& data, std::int32_t code, std::uint16_t category);
// 149: the correction started afresh for the a-priori data, every marker of
// the ride's list bound in list order, and finished. False every time, so
// that the code never enters the loaded set and each request computes it.
bool LoadMarkerDeviations(VDataSet& data, std::int32_t code, std::uint16_t category);
