#pragma once
// The way sections a chart draws from: a named list of entries (direction,
// way, kilometre range), kept sorted.
#include <string>
#include <vector>

#include "baselib/waycoord.h"

struct VDataSourceEntry {
    std::wstring direction_code;
    std::wstring way_code;
    VKmRange range;
    // Written false by the railway trees; nothing reads it.
    bool flag = false;
};

class VDataSourceList {
public:
    // Appends a copy, then sorts stably: entries of equal keys keep the order
    // in which they came.
    void Add(const VDataSourceEntry& entry);
    // Removes the entries; the selection becomes -1, the name stays.
    void Clear();
    size_t GetCount() const { return entries_.size(); }
    // Throws std::out_of_range ("invalid vector subscript") at or past the count.
    VDataSourceEntry& GetEntry(size_t index);
    const VDataSourceEntry& GetEntry(size_t index) const;
    // The railway trees keep the way kind of the selected node here.
    void SetSelection(int selection) { selection_ = selection; }
    int GetSelection() const { return selection_; }
    const std::wstring& GetName() const { return name_; }
    void SetName(const std::wstring& name) { name_ = name; }

    // By direction code, way code (both by UTF-16 code units, a prefix
    // first), start kilometre and start metre.
    static bool EntryLess(const VDataSourceEntry& a, const VDataSourceEntry& b);

private:
    std::wstring name_;
    std::vector<VDataSourceEntry> entries_;
    int selection_ = -1;
};
