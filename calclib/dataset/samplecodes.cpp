/*
 * Computes parameters of the data set from other parameters: the length of a three-component
 * vector for each sample, and time stamps from the speed. Both functions fetch their inputs from
 * the data set and store the result under the requested code.
 */
#include "calclib/dataset/samplecodes.h"

#include <algorithm>
#include <cmath>

#include "calclib/dataset/dataset.h"

namespace {
constexpr std::int32_t kLeftSum = 198;
constexpr std::int32_t kSpeed = 7;
}  // namespace

bool LoadAxleBoxSum(VDataSet& data, std::int32_t code, std::uint16_t) {
    if (data.IsLoaded(code)) return true;
    // Code 198 combines 192, 193 and 194; any other code combines 195, 196 and 197.
    const std::int32_t first = code == kLeftSum ? 192 : 195;
    const VParameter& ax = data.GetParameter(first);
    const VParameter& ay = data.GetParameter(first + 1);
    const VParameter& az = data.GetParameter(first + 2);
    const std::size_t n = data.GetAbsCoord().GetCount();
    VParameter& sum = data.GetParameter(code);
    sum.Create(n, 1, 0);
    // The shortest input bounds the loop: with 1000 coordinates and 900 values in ay, only samples
    // 0 to 899 are computed.
    const std::size_t filled = std::min({n, ax.GetCount(), ay.GetCount(), az.GetCount()});
    for (std::size_t i = 0; i < filled; ++i) {
        const double x = ax.At(i), y = ay.At(i), z = az.At(i);
        sum.At(i) = static_cast<float>(std::sqrt(x * x + y * y + z * z));
    }
    sum.ResetCache();
    return true;
}

bool LoadTimestamps(VDataSet& data, std::int32_t code, std::uint16_t) {
    return data.GetParameter(code).CalcTimeFromSpeed(data.GetParameter(kSpeed), data.GetAbsCoord());
}
