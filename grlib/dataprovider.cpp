/*
 * Expands a pair of bounds into the stored list of selected indexes.
 */
#include "grlib/dataprovider.h"

void VDataProvider::SelectRange(std::uint64_t first, std::uint64_t last) {
    selectedRange_.clear();
    for (std::uint64_t i = first; i <= last; ++i) {
        selectedRange_.push_back(i);
        // Leaves before ++i could wrap past the largest 64-bit value.
        if (i == last) break;
    }
}
