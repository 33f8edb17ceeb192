#pragma once
// A list of items of a ride each attached to a sample index (gaps, pictures,
// curves), with the number of samples of the ride it was loaded for.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "z7flib/parameterproto.h"

template <class T>
class VIndexList : public VParameterProto<T> {
public:
    std::size_t GetCount() const final { return items_.size(); }
    const T& At(std::size_t index) const final {
        if (index >= items_.size()) ThrowInvalidSubscript();
        return items_[index];
    }
    T& At(std::size_t index) final {
        if (index >= items_.size()) ThrowInvalidSubscript();
        return items_[index];
    }
    const std::vector<T>& GetItems() const { return items_; }
    // Appends an item and marks the list loaded, as a load does.
    void Add(const T& item) {
        items_.push_back(item);
        this->loaded_ = true;
        this->status_.clear();
    }
    // No items, frame count 0, not loaded.
    void Unload() {
        items_.clear();
        frameCount_ = 0;
        this->loaded_ = false;
        this->status_ = kNotLoadedText;
    }

    // The position of the first item whose sample index equals the given
    // one (a search for the first not below it, then a scan; the items in
    // index order); -1 when none. For items with an `index` field.
    std::int64_t FindSample(std::uint64_t sampleIndex) const {
        auto it = std::lower_bound(items_.begin(), items_.end(), sampleIndex,
                                   [](const T& item, std::uint64_t index) { return item.index < index; });
        for (; it != items_.end(); ++it)
            if (it->index == sampleIndex) return it - items_.begin();
        return -1;
    }

    std::int64_t GetFrameCount() const { return frameCount_; }
    void SetFrameCount(std::int64_t count) { frameCount_ = count; }

protected:
    std::int64_t frameCount_ = 0;
    std::vector<T> items_;
};
