#pragma once
// The control-section results of a ride (code 155): for each watched
// parameter, its samples inside the present check sections of its kind are
// collected and, when the ride leaves a section with more than 10 good
// samples collected, evaluated into a mean result and a deviation result.
class VDataSet;

// Fills the data set's control-section list once, after loading the
// a-priori data (code 1) when they are not; a parameter that is not loaded
// is not watched. A section that a ride leaves with too few good
// samples is evaluated together with the next one of its kind; a section
// still open at the last sample is evaluated by the same rule.
bool CalculateControlSectionOversteps(VDataSet& data);
