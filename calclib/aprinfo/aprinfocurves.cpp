/*
 * Returns plan and level curves to an empty state by zeroing their extents and clearing the label
 * and radius vectors.
 */
#include "calclib/aprinfo/aprinfocurves.h"

void VAprinfoPlanCurve::Reset() {
    base = end = 0;
    isThere = false;
    id = -1;
    orientation = 0;
    latStart = latEnd = longStart = longEnd = angle = 0;
    label.clear();
    radius.clear();
}

void VAprinfoLevelCurve::Reset() {
    base = end = 0;
    isThere = false;
    label.clear();
    radius.clear();
}
