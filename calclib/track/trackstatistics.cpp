/*
 * Computes track statistics for each picket and kilometre from overlapping windows about 100 m
 * long. Load checks the inputs, derives the level deviation and noise arrays, and gathers
 * everything the pickets share in one Context. ProcessPicket then slides the windows along a
 * picket, AddWindow adds the means, SDs, index and speed of each to a Sums, and Store divides by
 * the number of valid windows. The kilometre record merges the sums of its pickets, while its
 * inclination shares are counted afresh from the samples. Finished results are kept until Unload.
 */
#include "calclib/track/trackstatistics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "baselib/debugoptions.h"
#include "baselib/geometry.h"
#include "baselib/log.h"
#include "baselib/rounding.h"
#include "baselib/trackquality.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/plan/planelements.h"
#include "calclib/track/samplefilters.h"
#include "calclib/dataset/sidewaylist.h"
#include "z7flib/abscoord.h"
#include "z7flib/parameter.h"

namespace {

const wchar_t kMissingInput[] = L"Необходимый параметр не загружен";

// Window centres lie 10, 30, 50, 70 and 90 m into a 100 m picket, which makes five windows; the
// next centre, 110, is past the end.
constexpr double kFirstCentre = 10;
constexpr double kCentreStep = 20;
// The windows of a picket: no more than the longest kilometre holds.
constexpr std::int64_t kMaxWindows = static_cast<std::int64_t>(kMaxKmMetres / kCentreStep) + 1;
constexpr double kStatisticsHalfWindow = 50;
// A window must reach more than this far to both sides of its centre. The metre less than the half
// window leaves room for the spacing of the samples.
constexpr double kValidReach = 49;
constexpr double kBallastLimit = 400;

// The class bounds of the rail inclination.
const range_t kInclinationClasses[5] = {
    {-std::numeric_limits<double>::max(), true, 100.0 / 61, false},
    {100.0 / 61, true, 100.0 / 31, false},
    {100.0 / 31, true, 100.0 / 15, true},
    {100.0 / 15, false, 100.0 / 11, true},
    {100.0 / 11, false, std::numeric_limits<double>::max(), true},
};

// The channels whose window mean and SD the records carry, in the order of
// Sums::moments.
enum Channel { kWidth, kDeviation, kNoise, kPitLeft, kPitRight, kRichLeft, kRichRight, kChannels };
enum RailChannel { kInclinationLeft, kInclinationRight, kTiltLeft, kTiltRight, kRailChannels };

// Window sums of one picket or one kilometre.
struct Sums {
    std::int64_t valid = 0;
    double mean[kChannels] = {};
    // Adds up the SDs of single windows, so the stored value is a mean of window SDs and not the
    // SD over the whole picket or kilometre.
    double sd[kChannels] = {};
    double railMean[kRailChannels] = {};
    double railSd[kRailChannels] = {};
    double assessment = 0;
    double speed = 0;

    void Add(const Sums& other) {
        valid += other.valid;
        for (int i = 0; i < kChannels; ++i) mean[i] += other.mean[i], sd[i] += other.sd[i];
        for (int i = 0; i < kRailChannels; ++i) railMean[i] += other.railMean[i], railSd[i] += other.railSd[i];
        assessment += other.assessment;
        speed += other.speed;
    }

    // The means of the sums over the valid windows into the record.
    void Store(VStatData& record) const {
        // Without a valid window the record keeps its initial values, and nothing is divided by
        // zero.
        if (valid == 0) return;
        const double n = static_cast<double>(valid);
        VStatMoments* moments[kChannels] = {&record.width,   &record.levelDeviation, &record.levelNoise,
                                            &record.pitLeft, &record.pitRight,       &record.richLeft,
                                            &record.richRight};
        for (int i = 0; i < kChannels; ++i)
            *moments[i] = {static_cast<float>(mean[i] / n), static_cast<float>(sd[i] / n)};
        VStatMoments* rail[kRailChannels] = {&record.inclinationLeft, &record.inclinationRight, &record.tiltLeft,
                                             &record.tiltRight};
        for (int i = 0; i < kRailChannels; ++i)
            *rail[i] = {static_cast<float>(railMean[i] / n), static_cast<float>(railSd[i] / n)};
        record.assessment = record.assessmentCopy = static_cast<float>(assessment / n);
        record.speed = record.speedCopy = static_cast<float>(speed / n);
    }
};

// What every picket of the ride reads.
struct Context {
    const VAprinfo& aprinfo;
    const VAbsCoordData& absCoord;
    const std::vector<double>& c;
    // The loaded channels, read side by side, and their places in the sums.
    std::vector<const VParameter*> channels;
    // Runs parallel to channels: entry j says which place in the sums channel j belongs to.
    std::vector<Channel> places;
    const VParameter* rail[kRailChannels];
    bool railData;
    VParameter& ballastLeft;
    VParameter& ballastRight;
    // The smoothed level less the zero line.
    const std::vector<float>& deviation;
    const std::vector<std::uint8_t>& onSwitch;
    // The side-track elements by start, with the largest end up to each.
    std::vector<double> sideStarts;
    std::vector<double> sideEndsUpTo;
    bool experiment;

    // Callers use the result as an index without testing it, so FindIndex called with true has to
    // give a sample of the ride even for an x beyond its ends.
    std::size_t Index(double x) const { return static_cast<std::size_t>(absCoord.FindIndex(x, true)); }

    // Whether a side-track element has absStart < to and absEnd > from.
    bool TouchesSideway(double from, double to) const {
        // k counts the elements that start before to, and the largest end among them settles the
        // question. With elements 0..500 and 100..150 and a window of 300..400, k is 2 and the
        // largest end is 500, so the window touches, although the element that starts last ended
        // at 150.
        const std::size_t k = std::lower_bound(sideStarts.begin(), sideStarts.end(), to) - sideStarts.begin();
        return k > 0 && sideEndsUpTo[k - 1] > from;
    }
};

// One window over the samples l..r into the sums.
void AddWindow(const Context& ctx, std::size_t l, std::size_t r, Sums& sums) {
    const std::size_t m = ctx.channels.size();
    double mean[kChannels], sd[kChannels];
    VParameter::GetValidMeans(ctx.channels, l, r, {mean, m});
    // Takes the means just computed, so the two calls must stay in this order and over the same
    // samples.
    VParameter::GetStdDevs(ctx.channels, l, r, {mean, m}, {sd, m});
    // The SD of each channel by its place, 0 for one not loaded.
    double placedSd[kChannels] = {};
    for (std::size_t j = 0; j < m; ++j) {
        // The place differs from j once an optional channel is left out: without the left
        // alignment, the right one is at j = 5 but belongs at place 6.
        const Channel i = ctx.places[j];
        sums.mean[i] += mean[j];
        sums.sd[i] += sd[j];
        placedSd[i] = sd[j];
    }
    if (ctx.railData) {
        VParameterMoments moments[kRailChannels];
        // Samples on switches are left out of the rail moments, whereas the channels above use
        // them too.
        VParameter::GetValidMoments(ctx.rail, l, r, ctx.onSwitch, moments);
        for (int i = 0; i < kRailChannels; ++i) {
            const VParameterMoments& s = moments[i];
            if (s.count == 0) continue;
            sums.railMean[i] += s.mean;
            sums.railSd[i] += std::sqrt(s.variance);
        }
    }
    // Only the SDs of both pits, the noise and the deviation enter the index. The gauge and the
    // alignments are averaged for the record but do not affect the assessment or the speed.
    const auto f = [&](int i) { return static_cast<float>(placedSd[i]); };
    const float index = ctx.experiment
                            ? SsspIndexExperimental(f(kPitLeft), f(kPitRight), f(kNoise), f(kDeviation), 1, 1, 1, 1)
                            : SsspIndex(f(kPitLeft), f(kPitRight), f(kNoise), f(kDeviation), 1, 1, 1, 1);
    sums.assessment += index;
    sums.speed += SsspSpeed(index);
    ++sums.valid;
}

// The shares of the inclination classes of a..b, the samples not excluded.
std::array<float, 5> Shares(const VParameter& p, std::size_t a, std::size_t b,
                            const std::vector<std::uint8_t>& excluded) {
    double percents[5];
    p.GetPercentsInRanges(a, b, kInclinationClasses, excluded, percents);
    std::array<float, 5> shares{};
    for (int i = 0; i < 5; ++i) shares[i] = static_cast<float>(percents[i]);
    return shares;
}

// The debug line of shares that do not add up to 100.
void CheckShares(const std::array<float, 5>& shares, const wchar_t* side, const VStatData& record, bool picket) {
    double sum = 0;
    for (float share : shares) sum += share;
    // Shares that are all zero, as when no sample was counted, are not reported. The comparison
    // with 100 is exact, so even a small rounding loss is logged.
    if (!(sum > 0) || sum == 100) return;
    VLogStream log(4);
    log << L"Потеря точности при расчете статистики подуклонки (" << side << L"): " << record.km << L" км";
    if (picket) log << record.pk << L" пк";
    log << L" [" << sum << L"]";
}

// A picket from J to K: its record and its window sums.
VStatData ProcessPicket(const Context& ctx, const VAprinfoPkRange& piece, Sums& sums) {
    VStatData record;
    const double J = piece.base, K = piece.end;
    record.absStart = J;
    record.absEnd = K;
    record.range = piece.range;
    record.km = static_cast<std::int16_t>(piece.km);
    record.pk = static_cast<std::int16_t>(piece.pk);
    record.railData = ctx.railData;
    const std::size_t n = ctx.c.size();
    for (std::int64_t w = 0; w < kMaxWindows; ++w) {
        const double P = J + kFirstCentre + kCentreStep * static_cast<double>(w);
        if (!(P <= K)) break;
        ++record.windows;
        std::size_t l = ctx.Index(P - kStatisticsHalfWindow);
        // The left edge moves on by one sample, unless that would run past the last one.
        if (l + 1 < n) ++l;
        const std::size_t r = ctx.Index(P + kStatisticsHalfWindow);
        const double R = ctx.c[l], T = ctx.c[r];
        // Counted before the reach test, so sidewayWindows can include windows that validWindows
        // does not.
        if (ctx.TouchesSideway(R, T)) ++record.sidewayWindows;
        // Near the ends of the ride the window is cut short. One centred 30 m after the first
        // sample reaches back less than 49 m and is skipped, though record.windows has already
        // counted it.
        if (!(P - R > kValidReach && T - P > kValidReach)) continue;
        AddWindow(ctx, l, r, sums);
    }
    record.validWindows = sums.valid;
    sums.Store(record);

    const std::size_t a = ctx.Index(J), b = ctx.Index(K);
    // The picket's samples; a picket whose ends fall on one sample has none.
    const double samples = b > a ? static_cast<double>(b - a) : 0;
    VLogStream(4) << L"Статистика: Отклонения от нулевой";
    std::size_t over4 = 0, over6 = 0;
    // The sample at b is left out, so that neighbouring pickets do not both count the one on their
    // border.
    for (std::size_t k = a; k < b; ++k) {
        const float v = ctx.deviation[k];
        record.deviationMax = std::max(record.deviationMax, v);
        record.deviationMin = std::min(record.deviationMin, v);
        // A value beyond 6 counts in both lengths, so lengthOver4 includes lengthOver6.
        if (std::fabs(v) > 4) ++over4;
        if (std::fabs(v) > 6) ++over6;
    }
    if (samples > 0) {
        // Turns a share of samples into metres: 30 of 200 samples in a 100 m picket give 15 m.
        record.lengthOver4 = static_cast<float>(static_cast<double>(over4) * (K - J) / samples);
        record.lengthOver6 = static_cast<float>(static_cast<double>(over6) * (K - J) / samples);
    }
    VLogStream(4) << L"Статистика: Плечо балластной призмы";
    const auto ballast = [&](VParameter& p, float& minimum, float& length) {
        if (!p.IsLoaded()) return;
        // The minimum is taken only when the channel reaches as far as b; otherwise the record
        // keeps its initial value.
        if (b <= p.GetCount()) minimum = static_cast<float>(Round(p.GetMin(a, b)));
        const double valid = p.CountIf(a, b, [&p](std::size_t k) {
            // A sample counts towards the length only when it is not corrupt and lies strictly
            // between the two limits.
            return !p.IsCorrupt(k) && p.At(k) > -kBallastLimit && p.At(k) < kBallastLimit;
        });
        // The added 1 keeps the divisor above zero when both ends of the picket fall on one
        // sample.
        length = static_cast<float>(Round(valid * (K - J) / static_cast<double>(b - a + 1)));
    };
    ballast(ctx.ballastLeft, record.ballastLeftMin, record.ballastLeftLength);
    ballast(ctx.ballastRight, record.ballastRightMin, record.ballastRightLength);
    VLogStream(4) << L"Статистика: Подуклонка";
    // A picket leaves out only the samples on switches. The kilometre shares leave out side ways
    // as well, so they need not equal the average of the picket shares.
    record.inclinationLeftShares = Shares(*ctx.rail[kInclinationLeft], a, b, ctx.onSwitch);
    record.inclinationRightShares = Shares(*ctx.rail[kInclinationRight], a, b, ctx.onSwitch);
    CheckShares(record.inclinationLeftShares, L"левая", record, true);
    CheckShares(record.inclinationRightShares, L"правая", record, true);
    return record;
}

// The sample standard deviation (divisor m - 1) of the values, m > 1.
double SampleSD(const std::vector<double>& values) {
    double mean = 0;
    for (double v : values) mean += v;
    mean /= static_cast<double>(values.size());
    double sum = 0;
    for (double v : values) sum += (v - mean) * (v - mean);
    return std::sqrt(sum / static_cast<double>(values.size() - 1));
}

}  // namespace

int GetInclinationClass(double value) {
    // Neighbouring classes share a bound, and just one of the two includes it, so no value fits
    // two classes. A value of 5 lies between 100/31 (about 3.2) and 100/15 (about 6.7) and gives
    // class 3. A value that no class contains gives 5.
    for (int i = 0; i < 5; ++i)
        if (kInclinationClasses[i].Contains(value)) return i + 1;
    return 5;
}

void VStatistics::Unload() {
    // Emptying the lists is what makes the next Load calculate again.
    pickets_.Unload();
    kms_.Unload();
    status_ = L"Загрузка не производилась";
}

bool VStatistics::Load(const VAprinfo& aprinfo, const VAbsCoordData& absCoord, VParameter& level,
                       VParameter& zeroLine, VParameter& pitLeft, VParameter& pitRight, VParameter& width,
                       VParameter& richLeft, VParameter& richRight, VParameter& inclinationLeft,
                       VParameter& inclinationRight, VParameter& tiltLeft, VParameter& tiltRight,
                       VParameter& ballastLeft, VParameter& ballastRight, const VPlanElemList& planElements,
                       const VSidewayList& sideways) {
    // Once both lists are filled, the call returns at once and ignores its arguments, so Unload
    // must come before a load with other inputs. If no kilometre had a valid window, the lists
    // stay empty and every call calculates anew.
    if (pickets_.GetCount() > 0 && kms_.GetCount() > 0) return true;
    const std::size_t n = absCoord.GetCount();
    // The level and its zero line are read sample by sample: they must match
    // the coordinates.
    const bool required = aprinfo.IsLoaded() && absCoord.IsLoaded() && n > 0 && level.IsLoaded() &&
                          level.GetCount() == n && zeroLine.IsLoaded() && zeroLine.GetCount() == n &&
                          pitLeft.IsLoaded() && pitRight.IsLoaded() && width.IsLoaded() && planElements.IsLoaded();
    if (!required) {
        status_ = kMissingInput;
        return false;
    }
    pickets_.Unload();
    kms_.Unload();

    // The smoothed level and the three level arrays.
    const bool experiment = GetDebugOption<SSSP_LEVEL_EXPERIMENT>().GetValue();
    const double base = GetDebugOption<MEAN_PARAMETER_BASE>().GetValue();
    VParameter deviationA, noise, smoothDeviation;
    deviationA.Create(n, 0, 0);
    noise.Create(n, 0, 0);
    smoothDeviation.Create(n, 0, 0);
    // The cache serves this loop alone. It is switched off and reset afterwards because level
    // belongs to the caller.
    level.SetMeanCache(true);
    for (std::size_t k = 0; k < n; ++k) {
        const float L = level.At(k), Z = zeroLine.At(k);
        const float S = static_cast<float>(level.GetWindowMean(k, base, absCoord));
        // With L = 12, S = 10 and Z = 7, the noise is 2 and the smoothed deviation 3, while this
        // array gets 5, or 3 in the experiment. It feeds the window means and SDs; the smoothed
        // deviation feeds the picket's extremes and the lengths over 4 and 6.
        deviationA.At(k) = experiment ? S - Z : L - Z;
        noise.At(k) = L - S;
        smoothDeviation.At(k) = S - Z;
    }
    level.SetMeanCache(false);
    level.ResetCache();

    const std::vector<std::uint8_t> onSwitch = MarkSwitchSamples(aprinfo, absCoord);
    // The samples a kilometre's inclination shares leave out: on a side way
    // or on a switch.
    std::vector<std::uint8_t> offKmShares = MarkSidewaySamples(sideways, n);
    for (std::size_t k = 0; k < n; ++k) offKmShares[k] |= onSwitch[k];
    // The fields are filled in the order of their declaration. Several are references, among them
    // the one to the local onSwitch, so these objects must live as long as ctx.
    Context ctx{aprinfo,
                absCoord,
                absCoord.GetValues(),
                {},
                {},
                {&inclinationLeft, &inclinationRight, &tiltLeft, &tiltRight},
                inclinationLeft.IsLoaded() && inclinationRight.IsLoaded() && tiltLeft.IsLoaded() &&
                    tiltRight.IsLoaded(),
                ballastLeft,
                ballastRight,
                smoothDeviation.GetValues(),
                onSwitch,
                {},
                {},
                experiment};
    // The order must match the Channel enum, since the index i becomes the place in the sums, and
    // Store relies on the same order for the record's fields.
    const VParameter* channels[kChannels] = {&width, &deviationA, &noise, &pitLeft, &pitRight, &richLeft, &richRight};
    for (int i = 0; i < kChannels; ++i) {
        // The alignments are optional.
        if ((i == kRichLeft || i == kRichRight) && !channels[i]->IsLoaded()) continue;
        ctx.channels.push_back(channels[i]);
        ctx.places.push_back(static_cast<Channel>(i));
    }
    std::vector<std::pair<double, double>> sides;
    for (const VPlanElement& e : planElements.GetItems())
        if (e.type == kPlanIncompleteCurve || e.type == kPlanSideway) sides.emplace_back(e.absStart, e.absEnd);
    // TouchesSideway searches the starts by bisection, so they must ascend. The largest end so far
    // is stored beside each start because a long element can outlast those that begin after it.
    std::sort(sides.begin(), sides.end());
    for (const auto& [start, end] : sides) {
        ctx.sideStarts.push_back(start);
        ctx.sideEndsUpTo.push_back(ctx.sideEndsUpTo.empty() ? end : std::max(end, ctx.sideEndsUpTo.back()));
    }

    for (const VAprinfoKmRecord& km : aprinfo.GetKmList(ctx.c.front(), ctx.c.back(), false)) {
        VStatData kmRecord;
        kmRecord.absStart = km.base;
        kmRecord.absEnd = km.end;
        kmRecord.range = aprinfo.GetKmRange(VAbsRange(km.base, km.end));
        kmRecord.km = static_cast<std::int16_t>(km.km);
        Sums kmSums;
        std::vector<VStatData> pickets;
        std::vector<double> picketSpeeds;
        bool first = true;
        for (const VAprinfoPkRange& piece : aprinfo.SplitByKm(km.base, km.end, true)) {
            if (piece.base == piece.end) continue;
            Sums sums;
            VStatData picket = ProcessPicket(ctx, piece, sums);
            // Merging sums gives every window the same weight. Five windows averaging 4 and one of
            // 10 make 30 / 6 = 5 for the kilometre, where averaging the two pickets would give 7.
            kmSums.Add(sums);
            kmRecord.windows += picket.windows;
            kmRecord.validWindows += picket.validWindows;
            kmRecord.sidewayWindows += picket.sidewayWindows;
            const bool valid = picket.validWindows > 0;
            // The window counts above take in every picket, but extremes, lengths and speeds come
            // only from pickets with a valid window, and only those pickets are kept.
            if (valid) {
                picketSpeeds.push_back(picket.speed);
                kmRecord.railData = picket.railData;
                if (first) {
                    // The first picket's values start the combination.
                    kmRecord.deviationMax = picket.deviationMax;
                    kmRecord.deviationMin = picket.deviationMin;
                    kmRecord.ballastLeftMin = picket.ballastLeftMin;
                    kmRecord.ballastRightMin = picket.ballastRightMin;
                    kmRecord.lengthOver4 = picket.lengthOver4;
                    kmRecord.lengthOver6 = picket.lengthOver6;
                    kmRecord.ballastLeftLength = picket.ballastLeftLength;
                    kmRecord.ballastRightLength = picket.ballastRightLength;
                } else {
                    kmRecord.deviationMax = std::max(kmRecord.deviationMax, picket.deviationMax);
                    kmRecord.deviationMin = std::min(kmRecord.deviationMin, picket.deviationMin);
                    kmRecord.ballastLeftMin = std::min(kmRecord.ballastLeftMin, picket.ballastLeftMin);
                    kmRecord.ballastRightMin = std::min(kmRecord.ballastRightMin, picket.ballastRightMin);
                    kmRecord.lengthOver4 += picket.lengthOver4;
                    kmRecord.lengthOver6 += picket.lengthOver6;
                    kmRecord.ballastLeftLength += picket.ballastLeftLength;
                    kmRecord.ballastRightLength += picket.ballastRightLength;
                }
                pickets.push_back(picket);
            }
            first = false;
        }
        // No valid window means that no picket was kept either, so the kilometre is left out as a
        // whole.
        if (kmSums.valid == 0) continue;
        kmSums.Store(kmRecord);
        if (picketSpeeds.size() > 1) {
            // Replaces the speed that Store has just written, so it must come after it. An uneven
            // kilometre gets a lower speed: two pickets of 60 and 80 with equally many windows
            // have a mean of 70 and an SD of about 14.1, which gives about 62.9. A single picket
            // has no SD and keeps the plain mean.
            kmRecord.speed = kmRecord.speedCopy =
                static_cast<float>(kmSums.speed / static_cast<double>(kmSums.valid) - 0.5 * SampleSD(picketSpeeds));
        }
        const std::size_t a = ctx.Index(km.base), b = ctx.Index(km.end);
        kmRecord.inclinationLeftShares = Shares(inclinationLeft, a, b, offKmShares);
        kmRecord.inclinationRightShares = Shares(inclinationRight, a, b, offKmShares);
        CheckShares(kmRecord.inclinationLeftShares, L"левая", kmRecord, false);
        CheckShares(kmRecord.inclinationRightShares, L"правая", kmRecord, false);
        kms_.Add(kmRecord);
        for (const VStatData& picket : pickets) pickets_.Add(picket);
    }
    // An empty status stands for success, even when no kilometre could be assessed.
    status_.clear();
    return true;
}
