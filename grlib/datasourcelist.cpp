/*
 * Keeps the entries in key order by sorting again after each insertion, and checks the index on
 * every access.
 */
#include "grlib/datasourcelist.h"

#include <algorithm>
#include <stdexcept>

#include "baselib/text.h"

void VDataSourceList::Add(const VDataSourceEntry& entry) {
    entries_.push_back(entry);
    // The push and the sort move entries, so a reference taken from GetEntry earlier must not be
    // used afterwards.
    std::stable_sort(entries_.begin(), entries_.end(), EntryLess);
}

void VDataSourceList::Clear() {
    entries_.clear();
    selection_ = -1;
}

VDataSourceEntry& VDataSourceList::GetEntry(size_t index) {
    if (index >= entries_.size()) throw std::out_of_range("invalid vector subscript");
    return entries_[index];
}

const VDataSourceEntry& VDataSourceList::GetEntry(size_t index) const {
    if (index >= entries_.size()) throw std::out_of_range("invalid vector subscript");
    return entries_[index];
}

bool VDataSourceList::EntryLess(const VDataSourceEntry& a, const VDataSourceEntry& b) {
    // The first key that differs decides, so kilometre 5 metre 900 comes before kilometre 6 metre
    // 100.
    const VUTF16Less less;
    if (a.direction_code != b.direction_code) return less(a.direction_code, b.direction_code);
    if (a.way_code != b.way_code) return less(a.way_code, b.way_code);
    if (a.range.start.km != b.range.start.km) return a.range.start.km < b.range.start.km;
    return a.range.start.m < b.range.start.m;
}
