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

// An empty array with room for capacity values, its memory advised before
// anything is written to it.
template <class T>
std::vector<T> FreshInHugePages(std::size_t capacity) {
    std::vector<T> values;
    values.reserve(capacity);
    AdviseHugePages(values.data(), values.capacity() * sizeof(T));
    return values;
}

// Room for capacity values; a move to more room goes to fresh memory
// advised before the old values are copied into it.
template <class T>
void ReserveInHugePages(std::vector<T>& values, std::size_t capacity) {
    if (capacity <= values.capacity()) return;
    std::vector<T> grown = FreshInHugePages<T>(capacity);
    grown.assign(values.begin(), values.end());
    values.swap(grown);
}

// Resizes the values to n, the new ones the fill. Growing beyond the room
// doubles it at least, as ReserveInHugePages moves it.
template <class T>
void ResizeInHugePages(std::vector<T>& values, std::size_t n, const T& fill) {
    if (n > values.capacity()) ReserveInHugePages(values, std::max(n, 2 * values.capacity()));
    values.resize(n, fill);
}
