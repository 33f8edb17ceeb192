#pragma once
// The overstep codes of control-section results: the mean of a measured
// quantity over a section ("МО ...") and its standard deviation ("СКО ..."),
// paired quantity by quantity, and both together with the wheel diameter.
// Filled before main and only read afterwards.
#include "calclib/oversteps/overstepcodes.h"

extern const VOverstepCodeSet CONTROL_MEAN_OVERSTEP_CODES;
extern const VOverstepCodeSet CONTROL_DEVIATION_OVERSTEP_CODES;
// The two sets above and 10038 "диаметр колеса". Nothing reads it.
extern const VOverstepCodeSet CONTROL_SECTION_OVERSTEP_CODES;
