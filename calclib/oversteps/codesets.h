#pragma once
// Sets of overstep type words, one kind of overstep (or a few related kinds)
// each, with their flagged words; and a few further code sets. Members are
// full type words: a full word finds flagged members, a bare code only the
// unflagged ones. Filled before main and only read afterwards; nothing in
// the program reads these sets yet.
#include "calclib/oversteps/overstepcodes.h"

extern const VOverstepCodeSet GAUGE_OVERSTEP_CODES;
extern const VOverstepCodeSet WEAR_OVERSTEP_CODES;
extern const VOverstepCodeSet GAP_OVERSTEP_CODES;
extern const VOverstepCodeSet LEVEL_OVERSTEP_CODES;
extern const VOverstepCodeSet TWIST_OVERSTEP_CODES;
extern const VOverstepCodeSet ALIGNMENT_OVERSTEP_CODES;
extern const VOverstepCodeSet LEFT_DIP_OVERSTEP_CODES;
extern const VOverstepCodeSet RIGHT_DIP_OVERSTEP_CODES;
// The left and the right dips together.
extern const VOverstepCodeSet DIP_OVERSTEP_CODES;
// The dip words that carry the flag 0x2000000.
extern const VOverstepCodeSet DIP_IS_FLAG_OVERSTEP_CODES;
extern const VOverstepCodeSet CANTING_OVERSTEP_CODES;
extern const VOverstepCodeSet CANTING_STAR_OVERSTEP_CODES;
extern const VOverstepCodeSet NPK_OVERSTEP_CODES;
extern const VOverstepCodeSet NPK_STAR_OVERSTEP_CODES;

extern const VOverstepCodeSet CODE_SET_1_2_7;
extern const VOverstepCodeSet OVERSTEP_CODE_SET_A;
extern const VOverstepCodeSet OVERSTEP_CODE_SET_B;
// The members of GAUGE_OVERSTEP_CODES, as a set of its own.
extern const VOverstepCodeSet OVERSTEP_CODE_SET_C;
extern const VOverstepCodeSet OVERSTEP_CODE_SET_D;

inline constexpr double CONSTANT_DOUBLE_LIST[] = {0, 50, 30, 40, 60, 20, 500, 10};
