/*
 * Fills a float parameter in one of three ways: from a block with a shared mask, from 16-bit
 * samples, or by integrating speed over distance. The last two go through Create, which drops the
 * old contents and sizes values_ before the samples are written.
 */
#include "z7flib/parameter.h"

#include <cmath>

#include "z7flib/abscoord.h"
#include "z7flib/bytes.h"
#include "z7flib/datablock.h"

namespace {
constexpr std::int32_t kInt16Elements = 8;
}  // namespace

bool VParameter::LoadWithMask(VBaseDataFile& file, std::uint32_t blockType,
                              const boost::shared_ptr<VParameterCorrupt>& mask) {
    if (loaded_) return true;
    bool nonFinite = false;
    if (!ReadBlock(file, blockType, true, &nonFinite)) return false;
    // The mask is taken before EmptyNonFiniteSamples runs, so that the bits it sets land in the
    // shared one.
    if (mask) corrupt_ = mask;
    if (nonFinite) EmptyNonFiniteSamples();
    loaded_ = true;
    return true;
}

bool VParameter::LoadOrConvert(VBaseDataFile& file, std::uint32_t blockType) {
    if (Load(file, blockType)) return true;
    VDataBlock block;
    if (!block.TryLoad(file, blockType, false)) {
        status_ = L"Блок данных в файле недоступен";
        return false;
    }
    const std::uint64_t n = block.GetRecordCount();
    // The data must be exactly two bytes for each record, which keeps the conversion loop inside
    // the block.
    const bool samples = block.GetElementType() == kInt16Elements && block.GetRecordSize() == 2 &&
                         block.GetDataSize() % 2 == 0 && block.GetDataSize() / 2 == n;
    if (samples) {
        Create(static_cast<std::size_t>(n), 1, 0);
        const std::uint8_t* data = block.GetData();
        for (std::size_t i = 0; i < values_.size(); ++i)
            values_[i] = static_cast<std::int16_t>(LoadU16(data + 2 * i));
    }
    block.Clear();
    VDataBlock::Unload(file, blockType);
    if (!samples) {
        status_ = L"Некорректный блок данных";
        return false;
    }
    return true;
}

bool VParameter::Create(std::size_t n, std::int32_t tag, float fill) {
    Unload();
    tag_ = tag;
    SetValues(MakeValues(n, fill));
    return true;
}

bool VParameter::CalcTimeFromSpeed(const VParameter& speed, const VAbsCoordData& coords) {
    if (loaded_) return true;
    const std::size_t n = speed.GetCount();
    if (!speed.IsLoaded() || !coords.IsLoaded() || coords.GetCount() != n) {
        status_ = L"Необходимый параметр не загружен";
        loaded_ = false;
        return false;
    }
    Create(n, 0, 0);
    const std::vector<float>& v = speed.GetValues();
    const std::vector<double>& x = coords.GetValues();
    for (std::size_t i = 1; i < n; ++i) {
        // The mean speed of the step in metres per second.
        const double mean = std::fabs(double(v[i - 1]) + v[i]) * 0.5 * 1000 / 3600;
        // Speeds of 30 and 42 km/h average 10 m/s, so a step of 5 m adds 0.5 s. The first sample
        // keeps the 0 from Create.
        const double step = mean != 0 ? std::fabs(x[i] - x[i - 1]) / mean : 0;
        values_[i] = static_cast<float>(values_[i - 1] + step);
    }
    return true;
}

// The -2 marks indexes not looked up yet, unlike -1, which means that no sample differs from 0.
void VParameter::ResetCache() {
    sum_ = 0;
    sumStart_ = sumEnd_ = -1;
    firstNonZero_ = lastNonZero_ = -2;
}
