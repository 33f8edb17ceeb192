#pragma once
// Gauge difference under load: the spread of the gauge channels' 10 m window
// means (DIFF_WIDTH, code 131), their standard deviation (NSHAB_SDMI, 132),
// and the Zshp value of the rail sensors (ZSHP_SDMI, 133). Each fills the
// data set's member of its code once.
class VDataSet;

// Largest minus smallest mean of the loaded gauge channels without corrupt
// samples in the window (PPR_WIDTH with DIFF_WIDTH_USE_PPR "Да"); 0 and
// corrupt with fewer than two means.
bool CalcDiffWidth(VDataSet& data);
// The population standard deviation of those means, over the window found
// without clamping.
bool CalcNshabSDMI(VDataSet& data);
// False, the member untouched, when one of its eight inputs is missing.
bool CalcZshpSDMI(VDataSet& data);
