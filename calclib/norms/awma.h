#pragma once
// The sliding mean of a parameter over a base chosen by the a-priori speeds
// around each sample.
class VAbsCoordData;
class VAprinfo;
class VParameter;

// The speed a speed-dependent base is chosen by.
enum class VAwmaSpeed { kPassenger = 0, kHighest = 1 };

// From the first up to the last non-zero input sample (excluded): the mean
// over a base of 30, 50 or 70 m by the speed around the sample (the mean of
// the bases of the 21 metres from x - 10 to x + 10 where they change), with
// the corrupt flag of any sample of the window; 0, the flag untouched, where
// the window leaves the coordinates.
void CalcParameterAWMA(VParameter& input, VParameter& output, const VAbsCoordData& coords, const VAprinfo& aprinfo,
                       VAwmaSpeed speed);
