#pragma once
// The arrays of a long ride hold tens of megabytes: their fresh pages are
// taken two megabytes at a time where the system allows it, not one page
// fault every four kilobytes.
#include <algorithm>
#include <cstddef>
#include <vector>

// Asks for huge pages on the whole two-megabyte pages inside the memory,
// before it is first written; nothing for a smaller one.
void AdviseHugePages(const void* start, std::size_t bytes);

// Resizes the values to n, the new ones the fill. Growing beyond the room
// doubles it at least, in fresh memory advised before the old values are
// copied into it.
template <class T>
void ResizeInHugePages(std::vector<T>& values, std::size_t n, const T& fill) {
    if (n > values.capacity()) {
        std::vector<T> grown;
        grown.reserve(std::max(n, 2 * values.capacity()));
        AdviseHugePages(grown.data(), grown.capacity() * sizeof(T));
        grown.assign(values.begin(), values.end());
        values.swap(grown);
    }
    values.resize(n, fill);
}
