/*
 * Interpolates linearly along a zero-line piece, giving the change already made or still ahead.
 */
#include "calclib/aprinfo/aprinforecords.h"

double VAprinfoZLRecord::GetRamp(double x, bool fromStart) const {
    const double change = value_end - value_base;
    const double length = end - base;
    return fromStart ? change * (x - base) / length : change * (end - x) / length;
}
