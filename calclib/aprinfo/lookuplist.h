#pragma once
// A list of a-priori records searched from several threads at once, with
// the position of the last hit remembered: a search first tests the record
// found last time, then the records from the first on. Callers ask sample
// after sample in coordinate order, so a search mostly costs one test; where
// two records match (a shared boundary), the one found last time wins. The
// records change only in Reset, which must not run during searches.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

template <class T>
class VLookupList {
public:
    // All bits set: nothing found.
    static constexpr std::uint64_t kNotFound = ~std::uint64_t{0};

    VLookupList() = default;
    VLookupList(const VLookupList&) = delete;
    VLookupList& operator=(const VLookupList&) = delete;

    // New records; no last hit, a fresh not-found record.
    void Reset(std::vector<T> records) {
        records_ = std::move(records);
        lastHit_ = records_.size();
        notFound_ = T();
    }
    const std::vector<T>& GetRecords() const { return records_; }

    // The index of the record the predicate accepts, kNotFound when none.
    template <class P>
    std::uint64_t FindIndex(P accepts) const {
        std::lock_guard<std::mutex> lock(mutex_);
        if (lastHit_ < records_.size() && accepts(records_[lastHit_])) return lastHit_;
        for (lastHit_ = 0; lastHit_ < records_.size(); ++lastHit_)
            if (accepts(records_[lastHit_])) return lastHit_;
        return kNotFound;
    }
    // The record the predicate accepts, or a default record of the class.
    template <class P>
    const T& Find(P accepts) const {
        const std::uint64_t i = FindIndex(accepts);
        return i == kNotFound ? notFound_ : records_[static_cast<std::size_t>(i)];
    }

private:
    std::vector<T> records_;
    // records_.size() when there is none.
    mutable std::size_t lastHit_ = 0;
    T notFound_;
    mutable std::mutex mutex_;
};
