/*
 * Defines the kind sets that the plan build and its queries test against.
 */
#include "calclib/plan/plankinds.h"

const VPlanKindSet STRAIGHT_ELEMENT_KINDS = {0, 1, 2};
const VPlanKindSet CURVE_ELEMENT_KINDS = {3, 6, 7};
const VPlanKindSet EXCLUDED_ELEMENT_KINDS = {5, 4};
const VPlanKindSet SIDEWAY_PLAN_TYPES = {1, 2};
