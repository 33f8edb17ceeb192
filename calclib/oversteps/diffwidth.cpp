/*
 * Derives three channels from means over a window of 5 m to each side of a sample. Two of them
 * compare the gauge channels with each other and share one pass, Fill, which takes the window rule
 * and the way of combining the means as parameters. The third combines four rail sensors and then
 * centres the result on its own mean. Each calculation returns at once if its member is loaded,
 * and marks samples corrupt in the member's mask as it goes.
 */
#include "calclib/oversteps/diffwidth.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "baselib/calcoptions.h"
#include "calclib/dataset/dataset.h"
#include "calclib/kernels/windowsums.h"
#include "z7flib/parametercodes.h"

namespace {

// Half the window, metres.
constexpr double kDiffWidthHalfWindow = 5;

// Three gauge channels, and a fourth when the option is \"Да\". Listing a channel does not mean it
// is loaded; Fill checks that.
std::vector<std::int32_t> WidthChannels() {
    std::vector<std::int32_t> codes = {pcode::WIDTH, pcode::WIDTH_FRONT, pcode::WIDTH_BACK};
    if (RequireInitialized(GetCalcOptions()).GetOption(L"DIFF_WIDTH_USE_PPR").ValueIs(L"Да"))
        codes.push_back(pcode::PPR_WIDTH);
    return codes;
}

// A loaded gauge channel and the corrupt-sample cursor of its mask; none
// when the member shares that mask, whose bits the pass sets as it goes.
struct WidthChannel {
    // Points into the data set, which owns the parameter.
    VParameter* parameter;
    std::optional<VCorruptWindow> corrupt;
};

// Appends the window means of the channels without corrupt samples in a..b.
void WindowMeans(std::vector<WidthChannel>& channels, std::size_t a, std::size_t b, std::vector<double>& means) {
    for (WidthChannel& channel : channels) {
        VParameter& p = *channel.parameter;
        // The corrupt test runs only for a window that lies within the channel. One corrupt sample
        // in it drops the channel for this window, while the other channels still count.
        if (a <= b && b < p.GetCount() &&
            (channel.corrupt ? channel.corrupt->Any(a, b) : p.GetCorruptCount(a, b) > 0))
            continue;
        means.push_back(p.GetMean(a, b));
    }
}

// Fills the member of the code from the means of each sample's window.
template <class Window, class Combine>
bool Fill(VDataSet& data, std::int32_t code, Window window, Combine combine) {
    // The window callback turns a coordinate into the index range a..b, and combine turns two or
    // more means into the sample's value.
    VParameter& member = data.GetParameter(code);
    if (member.IsLoaded()) return true;
    const VAbsCoordData& coords = data.GetAbsCoord();
    const std::size_t n = coords.GetCount();
    // Samples start at 0, which is what those without enough means keep.
    member.Create(n, 0, 0);
    const std::vector<std::int32_t> codes = WidthChannels();
    std::vector<WidthChannel> channels;
    for (std::int32_t c : codes) {
        VParameter& p = data.GetParameter(c);
        // Neighbouring windows overlap heavily, so the mean cache is switched on for the pass and
        // off again after it.
        p.SetMeanCache(true);
        if (!p.IsLoaded()) continue;
        channels.push_back({&p, std::nullopt});
        // A cursor is used only for a mask that stays unchanged during the pass. Where the mask is
        // the member's own, Set below alters it, so the corrupt samples are counted anew for each
        // window.
        if (p.GetCorrupt() != member.GetCorrupt()) channels.back().corrupt.emplace(p);
    }
    std::vector<double> means;
    means.reserve(channels.size());
    // The coordinate searches receive these hints on each call, one for each end of the window, so
    // that the two ends do not disturb each other.
    std::size_t startHint = 0, endHint = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = coords.At(i);
        // -1 stands for an end that was not found; the sample then gets no means and becomes
        // corrupt.
        std::int64_t a = -1, b = -1;
        window(coords, x, a, b, startHint, endHint);
        means.clear();
        if (a >= 0 && b >= 0) WindowMeans(channels, static_cast<std::size_t>(a), static_cast<std::size_t>(b), means);
        // A difference needs two channels. With fewer than two loaded, each sample ends up
        // corrupt, and the function still returns true.
        if (means.size() < 2) {
            member.GetCorrupt()->Set(i, true);
            continue;
        }
        member.At(i) = static_cast<float>(combine(means));
    }
    // Goes over the codes and not the loaded channels, because the cache was switched on before
    // the loaded check.
    for (std::int32_t c : codes) data.GetParameter(c).SetMeanCache(false);
    member.ResetCache();
    return true;
}

}  // namespace

bool CalcDiffWidth(VDataSet& data) {
    return Fill(
        data, pcode::DIFF_WIDTH,
        [](const VAbsCoordData& coords, double x, std::int64_t& a, std::int64_t& b, std::size_t& startHint,
           std::size_t& endHint) {
            // The window ends are searched from the inside: at x = 100 the start is looked for
            // after 95 and the end before 105.
            a = coords.FindIndexAfterNear(x - kDiffWidthHalfWindow, true, startHint);
            b = coords.FindIndexBeforeNear(x + kDiffWidthHalfWindow, true, endHint);
        },
        [](const std::vector<double>& means) {
            // Means of 1520, 1523 and 1521 give 3. Fill guarantees at least two values, so the
            // iterators can be dereferenced.
            const auto [low, high] = std::minmax_element(means.begin(), means.end());
            return *high - *low;
        });
}

bool CalcNshabSDMI(VDataSet& data) {
    return Fill(
        data, pcode::NSHAB_SDMI,
        [](const VAbsCoordData& coords, double x, std::int64_t& a, std::int64_t& b, std::size_t& startHint,
           std::size_t& endHint) {
            // Takes the nearest samples, unlike CalcDiffWidth, and passes false, so an end may
            // come back as not found and Fill marks the sample corrupt.
            a = coords.FindIndexNear(x - kDiffWidthHalfWindow, false, startHint);
            b = coords.FindIndexNear(x + kDiffWidthHalfWindow, false, endHint);
        },
        [](const std::vector<double>& means) {
            // Mean and variance one value at a time, as the runs do.
            double mean = 0, variance = 0;
            // Means 2, 4 and 6: after 4 the mean is 3 and the variance 1; after 6 the mean is 4
            // and the variance 1 * 2/3 + 4/2 = 2.67, which is the sum of squares 8 divided by 3.
            // The term uses the already updated mean, so the mean must be computed first.
            for (std::size_t k = 1; k <= means.size(); ++k) {
                const double x = means[k - 1];
                mean = (mean * static_cast<double>(k - 1) + x) / static_cast<double>(k);
                if (k >= 2)
                    variance = variance * static_cast<double>(k - 1) / static_cast<double>(k) +
                               (x - mean) * (x - mean) / static_cast<double>(k - 1);
            }
            return std::sqrt(variance);
        });
}

bool CalcZshpSDMI(VDataSet& data) {
    VParameter& member = data.GetParameter(pcode::ZSHP_SDMI);
    if (member.IsLoaded()) return true;
    const std::int32_t sensors[] = {pcode::RKV_LEFT, pcode::RKV_RIGHT, pcode::BK_LEFT, pcode::BK_RIGHT};
    const std::int32_t checks[] = {pcode::RICH_LEFT, pcode::RICH_RIGHT, pcode::PIT_LEFT, pcode::PIT_RIGHT};
    // Both input checks come before Create, so a missing input leaves the member as it was.
    for (std::int32_t code : sensors)
        if (!data.GetParameter(code).IsLoaded()) return false;
    for (std::int32_t code : checks)
        if (!data.GetParameter(code).IsLoaded()) return false;
    const VAbsCoordData& coords = data.GetAbsCoord();
    const std::size_t n = coords.GetCount();
    member.Create(n, 0, 0);
    VParameter* sensor[4];
    double total[4];
    for (int s = 0; s < 4; ++s) {
        sensor[s] = &data.GetParameter(sensors[s]);
        // The mean over the whole channel, taken once before the pass.
        total[s] = sensor[s]->GetMean();
    }
    // The member's mask changes as the pass goes: a check that shares it is
    // counted each time.
    std::vector<std::pair<const VParameter*, VCorruptWindow>> corruptChecks;
    for (std::int32_t code : checks) {
        const VParameter& p = data.GetParameter(code);
        // A null pointer selects the window cursor; a set pointer selects a fresh count on the
        // shared mask.
        corruptChecks.emplace_back(p.GetCorrupt() == member.GetCorrupt() ? &p : nullptr, VCorruptWindow(p));
    }
    std::size_t startHint = 0, endHint = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = coords.At(i);
        const auto a = static_cast<std::size_t>(coords.FindIndexNear(x - kDiffWidthHalfWindow, true, startHint));
        const auto b = static_cast<std::size_t>(coords.FindIndexNear(x + kDiffWidthHalfWindow, true, endHint));
        double m[4];
        // Fetches the means of the four sensors over the same window in one call, in the order of
        // the sensors array.
        VParameter::GetMeans(sensor, a, b, m);
        member.At(i) = static_cast<float>(0.5 * ((m[0] - total[0]) + (m[1] - total[1]) - m[2] - total[2] - m[3] - total[3]));
        bool corrupt = false;
        for (auto& [shared, window] : corruptChecks)
            corrupt = corrupt || (shared ? shared->GetCorruptCount(a, b) > 0 : window.Any(a, b));
        // The value is stored even when the sample is corrupt; only the mask tells them apart.
        member.GetCorrupt()->Set(i, corrupt);
    }
    // Values and mask were written directly, so cached results are dropped before the mean is
    // taken, and again after the values are shifted.
    member.ResetCache();
    const double mean = member.GetMean();
    for (std::size_t i = 0; i < n; ++i) member.At(i) = static_cast<float>(member.At(i) - mean);
    member.ResetCache();
    return true;
}
