#pragma once
// Way markers of the marker and correction tests.
#include <cstdint>

#include "calclib/aprinfo/waymarkers.h"

namespace calctest {

// A marker of the type, id and coordinate from the source, every other
// field as a fresh marker has it.
VWayMarker WayMarker(std::int32_t type, std::int64_t id, double abscoord, const wchar_t* source = L"");

}  // namespace calctest
