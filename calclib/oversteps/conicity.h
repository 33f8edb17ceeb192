#pragma once
// Equivalent conicity oversteps (code 144): runs of the equivalent conicity
// (244) above EQUIVALENT_CONICITY_THRESHOLD inside a track distance that are
// longer than EQUIVALENT_CONICITY_LENGTH.
class VDataSet;

// Fills the data set's conicity list once. A sample outside every track
// distance closes the current run; a run open at the last sample is judged
// too.
bool CalculateConicityOversteps(VDataSet& data);
