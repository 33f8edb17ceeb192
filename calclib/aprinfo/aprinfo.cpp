/*
 * Builds an empty container: one constructor fetches the tuning value and delegates to the other,
 * which sets the kilometre length and prepares the control-section lists.
 */
#include "calclib/aprinfo/aprinfo.h"

#include <cmath>
#include <limits>

const wchar_t kAprinfoNotLoaded[] = L"Загрузка не производилась";
const wchar_t kOutsideDirection[] = L"Выход за пределы направления";

namespace {

// The tuning value cut towards zero; one that does not fit an int32 keeps 1000.
std::int32_t KmLengthOf(const DEFAULT_KM_LENGTH& option) {
    const double value = std::trunc(option.GetValue());
    // NaN fails both comparisons and so gives 1000 too; 2147483647.9, already cut, still fits.
    const bool fits = value >= std::numeric_limits<std::int32_t>::min() &&
                      value <= std::numeric_limits<std::int32_t>::max();
    return fits ? static_cast<std::int32_t>(value) : 1000;
}

}  // namespace

VAprinfo::VAprinfo(std::int32_t paramCode_) : VAprinfo(paramCode_, GetDebugOption<DEFAULT_KM_LENGTH>()) {}

VAprinfo::VAprinfo(std::int32_t paramCode_, const DEFAULT_KM_LENGTH& kmLength)
    : defaultKmLength(KmLengthOf(kmLength)), paramCode(paramCode_) {
    // The types go in first, because the next call makes lists from that set.
    AddDefaultCheckSectionTypes();
    EnsureCheckSectionLists();
}
