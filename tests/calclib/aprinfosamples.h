#pragma once
// A-priori containers of the ride-file tests.
#include "calclib/aprinfo/aprinfo.h"

namespace calctest {

// The way of MakeWay with every other member set as well: every list holds
// records (texts in Cyrillic, floats that are not round), the header, maps,
// sets, marker lists and both curve sets are filled, a control-section type
// beyond 0 to 10 has its list.
VAprinfo MakeFullWay();

// What reading the keyed form of the container gives: loaded, marker lists
// loaded, switches with their extents recomputed.
VAprinfo AsReadFromKeys(const VAprinfo& a);

}  // namespace calctest
