/*
 * Defines constant groups of the speed category codes 0 to 13.
 */
#include "calclib/norms/speedsets.h"

const VSpeedCategorySet ALL_SPEED_CATEGORIES = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
const VSpeedCategorySet SPEED_CATEGORIES_NO_EMPTY = {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
const VSpeedCategorySet HIGH_SPEED_CATEGORIES = {4, 5, 6, 7, 8, 9, 10, 13};
const VSpeedCategorySet BASIC_SPEED_CATEGORIES = {0, 1, 11, 12};
// Shares no code with the freight set; 2 and 3 are in neither.
const VSpeedCategorySet PASSENGER_SPEED_CATEGORIES = {0, 4, 5, 6, 7, 8, 9, 10, 13};
const VSpeedCategorySet FREIGHT_SPEED_CATEGORIES = {1, 11, 12};
