/*
 * Computes channels sample by sample into the data set's own parameters, from inputs that must be
 * loaded beforehand.
 */
#include "calclib/coderows/samplecodes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "calclib/coderows/coderows.h"
#include "calclib/coderows/datasetmembers.h"
#include "calclib/dataset/dataset.h"
#include "z7flib/parametercodes.h"

bool LoadAxleBoxSum(VDataSet& data, std::int32_t code, std::uint16_t) {
    if (data.IsLoaded(code)) return true;
    // The X, Y and Z channels of the side, as the row lists them.
    const std::vector<std::int32_t>& axes = FindCodeRow(code)->must;
    const VParameter& ax = data.GetParameter(axes.at(0));
    const VParameter& ay = data.GetParameter(axes.at(1));
    const VParameter& az = data.GetParameter(axes.at(2));
    const std::size_t n = data.GetAbsCoord().GetCount();
    VParameter& sum = data.GetParameter(code);
    sum.Create(n, 1, 0);
    // The channels may differ in length: with 100 coordinates and 98 Z samples, 98 sums are
    // computed and the last two stay as Create left them.
    const std::size_t filled = std::min({n, ax.GetCount(), ay.GetCount(), az.GetCount()});
    for (std::size_t i = 0; i < filled; ++i) {
        const double x = ax.At(i), y = ay.At(i), z = az.At(i);
        // The length of the vector, worked out in double and then narrowed: 3, 4 and 12 give 13.
        sum.At(i) = static_cast<float>(std::sqrt(x * x + y * y + z * z));
    }
    sum.ResetCache();
    return true;
}

bool LoadTimestamps(VDataSet& data, std::int32_t code, std::uint16_t) {
    return data.GetParameter(code).CalcTimeFromSpeed(data.GetParameter(pcode::SPEED), data.GetAbsCoord());
}
