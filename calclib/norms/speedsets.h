#pragma once
// Fixed sets of speed categories (the category codes of VSpeeds), ascending.
// They are filled before main and only read afterwards.
#include <cstdint>
#include <set>

using VSpeedCategorySet = std::set<std::uint16_t>;

// Every category, 0 to 13: the walk of speed-set comparison, packing,
// unpacking, combination and range collection.
extern const VSpeedCategorySet ALL_SPEED_CATEGORIES;
// Every category but 2. Nothing reads it.
extern const VSpeedCategorySet SPEED_CATEGORIES_NO_EMPTY;
// Categories whose unbalanced acceleration is computed from AWMA_CURV and
// AWMA_LEVEL; every other category reads the _LOW pair.
extern const VSpeedCategorySet HIGH_SPEED_CATEGORIES;
// Nothing reads the three below.
extern const VSpeedCategorySet BASIC_SPEED_CATEGORIES;
extern const VSpeedCategorySet PASSENGER_SPEED_CATEGORIES;
extern const VSpeedCategorySet FREIGHT_SPEED_CATEGORIES;
