#include "z7flib/templateparameter.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "baselib/debugoptions.h"
#include "z7flib/bytes.h"
#include "z7flib/datablock.h"
#include "baselib/hugepages.h"

namespace {

// Little-endian values of the block, whatever the byte order of the host.
template <class T>
void CopyFromBlock(std::vector<T>& values, const std::uint8_t* data) {
    if constexpr (std::endian::native == std::endian::little) {
        if (!values.empty()) std::memcpy(values.data(), data, values.size() * sizeof(T));
    } else {
        for (std::size_t i = 0; i < values.size(); ++i, data += sizeof(T)) {
            if constexpr (sizeof(T) == 2) values[i] = LoadU16(data);
            else if constexpr (std::is_same_v<T, float>) values[i] = LoadF32(data);
            else if constexpr (std::is_same_v<T, double>) values[i] = LoadF64(data);
            else values[i] = LoadU32(data);
        }
    }
}

template <class T>
void CopyToBlock(const std::vector<T>& values, std::uint8_t* data) {
    if constexpr (std::endian::native == std::endian::little) {
        if (!values.empty()) std::memcpy(data, values.data(), values.size() * sizeof(T));
    } else {
        for (std::size_t i = 0; i < values.size(); ++i, data += sizeof(T)) {
            if constexpr (sizeof(T) == 2) StoreU16(data, values[i]);
            else if constexpr (std::is_same_v<T, float>) StoreF32(data, values[i]);
            else if constexpr (std::is_same_v<T, double>) StoreF64(data, values[i]);
            else StoreU32(data, values[i]);
        }
    }
}

// Whether a float or double of the n values is NaN or infinite, its
// exponent all ones: the bits without the sign plus one step of the
// exponent then carry into the sign bit. Sixteen bytes at a time, so that
// the scan costs no more than the memory it reads.
template <class T>
bool AnyNonFinite(const T* values, std::size_t n) {
    using Bits = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
    typedef Bits Lanes __attribute__((vector_size(16)));
    constexpr std::size_t kLanes = 16 / sizeof(T);
    constexpr Bits kSign = Bits{1} << (8 * sizeof(T) - 1);
    constexpr Bits kExponentStep = Bits{1} << (std::numeric_limits<T>::digits - 1);
    const std::size_t whole = n - n % kLanes;
    Lanes found = {};
    for (std::size_t i = 0; i < whole; i += kLanes) {
        Lanes bits;
        std::memcpy(&bits, values + i, sizeof bits);
        found |= (bits & ~kSign) + kExponentStep;
    }
    Bits any = 0;
    for (std::size_t k = 0; k < kLanes; ++k) any |= found[k];
    for (std::size_t i = whole; i < n; ++i) {
        Bits bits;
        std::memcpy(&bits, values + i, sizeof bits);
        any |= (bits & ~kSign) + kExponentStep;
    }
    return (any & kSign) != 0;
}

}  // namespace

template <class T>
VTemplateParameter<T>::VTemplateParameter() : corrupt_(new VParameterCorrupt) {}

template <class T>
void VTemplateParameter<T>::Unload() {
    values_.clear();
    values_.shrink_to_fit();
    tag_ = 0;
    this->status_ = kNotLoadedText;
    this->loaded_ = false;
}

template <class T>
void VTemplateParameter<T>::SetValues(std::vector<T> values) {
    values_ = std::move(values);
    corrupt_->Resize(values_.size());
    this->loaded_ = true;
    this->status_.clear();
}

template <class T>
std::vector<T> VTemplateParameter<T>::MakeValues(std::size_t n, T fill) {
    std::vector<T> values = FreshInHugePages<T>(n);
    values.assign(n, fill);
    return values;
}

template <class T>
bool VTemplateParameter<T>::ReadBlock(VBaseDataFile& file, std::uint32_t blockType, bool acceptEmpty,
                                      bool* nonFinite) {
    Unload();
    // The samples read and not yet scanned for numbers that are none: each
    // piece is scanned when the next is placed, while it is in the cache.
    std::size_t scanned = 0;
    auto scan = [&] {
        if constexpr (std::is_floating_point_v<T>) {
            if (nonFinite && AnyNonFinite(values_.data() + scanned, values_.size() - scanned)) *nonFinite = true;
        }
        scanned = values_.size();
    };
    auto accepts = [acceptEmpty](const VDataBlock& block) {
        const std::uint64_t n = block.GetRecordCount();
        const std::uint64_t size = block.GetDataSize();
        return (n != 0 || acceptEmpty) && block.GetRecordSize() == sizeof(T) && size % sizeof(T) == 0 &&
               size / sizeof(T) == n;
    };
    auto reserve = [this](std::uint64_t n) { ReserveInHugePages(values_, static_cast<std::size_t>(n)); };
    // Little-endian records of an accepted block are read from the file
    // straight into the values, which grow with every piece (inside the
    // reserved room, so that they stay where they are); anything else is
    // copied from the block.
    auto place = [&](const VDataBlock& block, std::uint64_t length) -> std::uint8_t* {
        if (std::endian::native != std::endian::little || !accepts(block) || length % sizeof(T) != 0)
            return nullptr;
        if (values_.empty()) reserve(block.GetRecordCount());
        scan();
        values_.resize(static_cast<std::size_t>(length / sizeof(T)));
        return reinterpret_cast<std::uint8_t*>(values_.data());
    };
    VDataBlock block;
    bool loaded = false;
    try {
        loaded = block.LoadInto(file, blockType, place);
    } catch (...) {
        // The values hold what the reads gave before the file failed them.
        Unload();
        throw;
    }
    if (!loaded) {
        Unload();
        this->status_ = block.GetStatus();
        return false;
    }
    const bool accepted = accepts(block);
    if (accepted && block.GetData() != reinterpret_cast<const std::uint8_t*>(values_.data())) {
        reserve(block.GetRecordCount());
        values_.resize(static_cast<std::size_t>(block.GetRecordCount()));
        CopyFromBlock(values_, block.GetData());
        scanned = 0;
    }
    scan();
    block.Clear();
    VDataBlock::Unload(file, blockType);
    if (!accepted) {
        this->status_ = kBadRecordText;
        return false;
    }
    this->status_.clear();
    return true;
}

template <class T>
bool VTemplateParameter<T>::Load(VBaseDataFile& file, std::uint32_t blockType) {
    if (this->loaded_) return true;
    bool nonFinite = false;
    if (!ReadBlock(file, blockType, false, std::is_same_v<T, float> ? &nonFinite : nullptr)) return false;
    corrupt_->Resize(values_.size());
    if (nonFinite) EmptyNonFiniteSamples();
    this->loaded_ = true;
    return true;
}

template <class T>
void VTemplateParameter<T>::EmptyNonFiniteSamples() {
    if constexpr (std::is_floating_point_v<T>) {
        // A bit past the mask's end would count as corrupt already, and one
        // set in an empty mask would size it.
        const std::size_t bits = corrupt_->GetSize();
        for (std::size_t i = 0; i < values_.size(); ++i) {
            if (std::isfinite(values_[i])) continue;
            values_[i] = 0;
            if (i < bits) corrupt_->Set(i, true);
        }
    }
}

template <class T>
bool VTemplateParameter<T>::Save(VBaseDataFile& file, std::uint32_t blockType) const {
    const bool zipped = GetDebugOption<ZIPPED_PARAMETER>().GetValue();
    VDataBlock block;
    const std::uint64_t n = values_.size();
    if (!block.Create(blockType, ElementTypeCode<T>(), n * sizeof(T), n, sizeof(T), static_cast<std::uint32_t>(tag_),
                      false, zipped))
        return false;
    CopyToBlock(values_, block.GetData());
    return block.TrySave(file);
}

template class VTemplateParameter<std::uint16_t>;
template class VTemplateParameter<std::uint32_t>;
template class VTemplateParameter<float>;
template class VTemplateParameter<double>;
