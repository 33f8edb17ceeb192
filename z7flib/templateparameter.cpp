#include "z7flib/templateparameter.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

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
bool VTemplateParameter<T>::ReadBlock(VBaseDataFile& file, std::uint32_t blockType, bool acceptEmpty) {
    Unload();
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
    }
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
    if (!ReadBlock(file, blockType, false)) return false;
    corrupt_->Resize(values_.size());
    EmptyNonFiniteSamples();
    this->loaded_ = true;
    return true;
}

template <class T>
void VTemplateParameter<T>::EmptyNonFiniteSamples() {
    if constexpr (std::is_same_v<T, float>) {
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
