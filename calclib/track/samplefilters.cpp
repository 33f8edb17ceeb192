/*
 * Turns switch and side-way membership into one byte per sample, so that later loops test a flag
 * by index instead of searching again. Both functions return a vector as long as the samples, all
 * 0 when there is nothing to mark.
 */
#include "calclib/track/samplefilters.h"

#include <algorithm>

#include "calclib/aprinfo/aprinfo.h"
#include "calclib/dataset/sidewaylist.h"
#include "z7flib/abscoord.h"

std::vector<std::uint8_t> MarkSwitchSamples(const VAprinfo& aprinfo, const VAbsCoordData& absCoord) {
    const std::size_t n = absCoord.GetCount();
    std::vector<std::uint8_t> marks(n, 0);
    if (aprinfo.switchList.IsEmpty()) return marks;
    for (std::size_t i = 0; i < n; ++i) marks[i] = aprinfo.IsSwitch(absCoord.At(i)) ? 1 : 0;
    return marks;
}

std::vector<std::uint8_t> MarkSidewaySamples(const VSidewayList& sideways, std::size_t n) {
    std::vector<std::uint8_t> marks(n, 0);
    if (!sideways.IsLoaded()) return marks;
    for (const VSideway& range : sideways.GetItems()) {
        // With n = 0 every range is skipped here, so n - 1 below cannot wrap around.
        if (range.kind != 1 || range.startIndex >= n) continue;
        const std::uint64_t last = std::min<std::uint64_t>(range.endIndex, n - 1);
        std::fill(marks.begin() + static_cast<std::ptrdiff_t>(range.startIndex),
                  marks.begin() + static_cast<std::ptrdiff_t>(last) + 1, std::uint8_t{1});
    }
    return marks;
}
