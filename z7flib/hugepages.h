#pragma once
// The arrays of a long ride hold tens of megabytes: their fresh pages are
// taken two megabytes at a time where the system allows it, not one page
// fault every four kilobytes.
#include <cstddef>

// Asks for huge pages on the whole two-megabyte pages inside the memory,
// before it is first written; nothing for a smaller one.
void AdviseHugePages(const void* start, std::size_t bytes);
