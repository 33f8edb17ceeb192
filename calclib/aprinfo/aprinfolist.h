#pragma once
// The list of one kind of a-priori record, kept by value, and the operations
// the queries are built from: range copies, the record at a coordinate and
// access with a bounds test. The queries expect the records sorted by base,
// then end, with the ends not decreasing; a record covers [base, end).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "calclib/kernels/betweenbounds.h"
#include "z7flib/tagstore.h"

// Access failures name the list template and a line, as the system's
// texts have it: "Выход за пределы массива" and "Список пуст".
constexpr int kListAtLine = 146;
constexpr int kListBackLine = 153;
constexpr int kReadListAtLine = 163;
constexpr int kReadListBackLine = 170;
[[noreturn]] void ThrowListIndexError(int line);
[[noreturn]] void ThrowListEmptyError(int line);

// The number of records or entries a stored count key stands for: none when
// it is missing, 0 or less, and never more than the store has keys.
std::uint64_t GetStoredCount(const VTagStore& store, const std::wstring& key);

// Filters of the range copies.
struct VAnyRecord {
    template <class T>
    bool operator()(const T&) const { return true; }
};
struct VPresentRecord {
    template <class T>
    bool operator()(const T& record) const { return record.IsPresent(); }
};

template <class T>
class VAprinfoList {
public:
    std::vector<T> records;
    // The list holds a default made by the normalisation, not source data.
    bool isDefault = false;

    std::size_t Size() const { return records.size(); }
    bool IsEmpty() const { return records.empty(); }
    // Appends a copy; the list holds source data again.
    void Add(const T& record) {
        records.push_back(record);
        isDefault = false;
    }
    void Clear() { records.clear(); }

    // The keyed form under a prefix P: P.recCount, P.isDefault and record i
    // under P and i. Both always give true; the records' results are not
    // looked at.
    bool SaveTags(VTagStore& store, const std::wstring& prefix) const {
        store.SetInt64(prefix + L".recCount", static_cast<std::int64_t>(records.size()));
        store.SetBool(prefix + L".isDefault", isDefault);
        for (std::size_t i = 0; i < records.size(); ++i) records[i].SaveTags(store, prefix, i);
        return true;
    }
    // Replaces the records and isDefault by those stored under the prefix;
    // missing keys give an empty list that is not a default.
    bool LoadTags(const VTagStore& store, const std::wstring& prefix) {
        records.clear();
        const std::uint64_t count = GetStoredCount(store, prefix + L".recCount");
        for (std::uint64_t i = 0; i < count; ++i) {
            T record;
            record.LoadTags(store, prefix, i);
            records.push_back(std::move(record));
        }
        isDefault = store.GetBool(prefix + L".isDefault", false);
        return true;
    }

    const T& At(std::int64_t i) const {
        if (i < 0 || static_cast<std::uint64_t>(i) >= records.size()) ThrowListIndexError(kListAtLine);
        return records[static_cast<std::size_t>(i)];
    }
    T& At(std::int64_t i) { return const_cast<T&>(static_cast<const VAprinfoList&>(*this).At(i)); }
    const T& Back() const {
        if (records.empty()) ThrowListEmptyError(kListBackLine);
        return records.back();
    }
    T& Back() { return const_cast<T&>(static_cast<const VAprinfoList&>(*this).Back()); }

    // Copies of the records with base < b and end > a that pass the filter,
    // in list order; with clip a copy is cut to [a, b].
    template <class F>
    std::vector<T> GetInRange(double a, double b, F filter, bool clip) const {
        std::vector<T> found;
        for (const T& record : records) {
            if (!(record.base < b && record.end > a) || !filter(record)) continue;
            found.push_back(record);
            if (!clip) continue;
            if (found.back().end > b) found.back().end = b;
            if (found.back().base < a) found.back().base = a;
        }
        return found;
    }
    std::vector<T> GetInRange(double a, double b, bool clip) const { return GetInRange(a, b, VAnyRecord(), clip); }

    // Copies of the labels with a <= coord <= b, in list order.
    std::vector<T> GetLabelsInRange(double a, double b) const {
        std::vector<T> found;
        for (const T& label : records)
            if (a <= label.coord && label.coord <= b) found.push_back(label);
        return found;
    }

    // The index of the record with base <= x < end, -1 when none (and for
    // NaN): a binary search for the first record whose end is not below x,
    // then a scan that ends at the first record beginning after x. Of two
    // touching records the later one holds the common point.
    std::int64_t FindIndex(double x) const {
        if (std::isnan(x)) return -1;
        std::size_t low = 0, high = records.size();
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (records[middle].end < x)
                low = middle + 1;
            else
                high = middle;
        }
        for (std::size_t i = low; i < records.size() && records[i].base <= x; ++i)
            if (x < records[i].end) return static_cast<std::int64_t>(i);
        return -1;
    }
    // The record that holds x, or none.
    const T* Find(double x) const {
        const std::int64_t i = FindIndex(x);
        return i < 0 ? nullptr : &records[static_cast<std::size_t>(i)];
    }
};

// FindIndex for a pass that asks sample by sample, the same index. Every
// test of the search compares x with a base or an end, so the cursor answers
// x between the same two neighbouring bounds as its last search without one.
// The list must not change while the cursor is used.
template <class T>
class VAprinfoListCursor {
public:
    explicit VAprinfoListCursor(const VAprinfoList<T>& list) : list_(list) {
        for (const T& record : list.records) {
            gap_.Add(record.base);
            gap_.Add(record.end);
        }
        gap_.Sort();
    }

    std::int64_t FindIndex(double x) {
        if (gap_.Holds(x)) return found_;
        found_ = list_.FindIndex(x);
        gap_.Keep(x);
        return found_;
    }
    const T* Find(double x) {
        const std::int64_t i = FindIndex(x);
        return i < 0 ? nullptr : &list_.records[static_cast<std::size_t>(i)];
    }

private:
    const VAprinfoList<T>& list_;
    VBetweenBounds gap_;
    std::int64_t found_ = -1;
};

// Read-only access to records inside the curve-set building.
template <class T>
class VAprinfoReadList {
public:
    explicit VAprinfoReadList(const std::vector<T>& records) : records_(records) {}

    std::size_t Size() const { return records_.size(); }
    const T& At(std::int64_t i) const {
        if (i < 0 || static_cast<std::uint64_t>(i) >= records_.size()) ThrowListIndexError(kReadListAtLine);
        return records_[static_cast<std::size_t>(i)];
    }
    const T& Back() const {
        if (records_.empty()) ThrowListEmptyError(kReadListBackLine);
        return records_.back();
    }

private:
    const std::vector<T>& records_;
};
