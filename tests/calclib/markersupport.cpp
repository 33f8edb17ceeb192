/*
 * Builds a way marker for tests by overriding four fields of a default-initialised marker and
 * returning it.
 */
#include "markersupport.h"

namespace calctest {

VWayMarker WayMarker(std::int32_t type, std::int64_t id, double abscoord, const wchar_t* source) {
    VWayMarker marker;
    marker.type = type;
    marker.id = id;
    marker.abscoord = abscoord;
    marker.source = source;
    return marker;
}

}  // namespace calctest
