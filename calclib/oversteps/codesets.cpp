/*
 * Defines the constant sets of overstep type words, grouped by kind of overstep, plus several
 * mixed selections. A flagged variant is a separate member, so a lookup must use the word in the
 * same form as the set lists it.
 */
#include "calclib/oversteps/codesets.h"

const VOverstepCodeSet GAUGE_OVERSTEP_CODES = {1, 2};
const VOverstepCodeSet WEAR_OVERSTEP_CODES = {4};
const VOverstepCodeSet GAP_OVERSTEP_CODES = {21, 22};
const VOverstepCodeSet LEVEL_OVERSTEP_CODES = {9, 0x1000009};
// 0xB is code 11, so the flagged words here are code 11 with 0x1000000, with 0x4000000 and with
// both.
const VOverstepCodeSet TWIST_OVERSTEP_CODES = {11, 0x100000B, 0x400000B, 0x500000B};
const VOverstepCodeSet ALIGNMENT_OVERSTEP_CODES = {13, 14, 0x100000D, 0x100000E, 92};
const VOverstepCodeSet LEFT_DIP_OVERSTEP_CODES = {5, 0x1000005, 0x2000005, 0x3000005};
const VOverstepCodeSet RIGHT_DIP_OVERSTEP_CODES = {6, 0x1000006, 0x2000006, 0x3000006};
// The union of the left and right dip sets, written out by hand: a word added to one of those must
// be added here too.
const VOverstepCodeSet DIP_OVERSTEP_CODES = {5,         6,         0x1000005, 0x1000006,
                                             0x2000005, 0x2000006, 0x3000005, 0x3000006};
const VOverstepCodeSet DIP_IS_FLAG_OVERSTEP_CODES = {0x2000005, 0x2000006, 0x3000005, 0x3000006};
const VOverstepCodeSet CANTING_OVERSTEP_CODES = {79, 80, 1079, 1080};
const VOverstepCodeSet CANTING_STAR_OVERSTEP_CODES = {10039, 10040, 10041, 10042};
const VOverstepCodeSet NPK_OVERSTEP_CODES = {106, 107, 1106, 1107};
const VOverstepCodeSet NPK_STAR_OVERSTEP_CODES = {10076, 10077, 10078, 10079};

const VOverstepCodeSet CODE_SET_1_2_7 = {1, 2, 7};

// The defining lists, repeats included; a set holds each code once.
const VOverstepCodeSet OVERSTEP_CODE_SET_A = {5, 6, 9, 11, 13, 14, 92, 1, 2, 0, 0, 0};
// Set A without codes 1 and 2.
const VOverstepCodeSet OVERSTEP_CODE_SET_B = {5, 6, 9, 11, 13, 14, 92, 0};
const VOverstepCodeSet OVERSTEP_CODE_SET_C = {1, 2};
// Code 77 is listed twice, so the set has one member fewer than the list.
const VOverstepCodeSet OVERSTEP_CODE_SET_D = {1,  2,  5,  6,  9,  11, 13, 14, 92, 17, 18, 37,
                                              38, 7,  8,  74, 19, 59, 54, 55, 53, 3,  77, 75,
                                              76, 10, 94, 56, 57, 58, 77, 85, 84, 81};
