// The extremum and wave searches that the parameters chain together, and the
// run search with its conditions.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <optional>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

#include "common/test_support.h"
#include "z7flib/abscoord.h"
#include "z7flib/excess.h"
#include "z7flib/extremum.h"
#include "z7flib/parameter.h"
#include "z7flib/wave.h"

using testing_support::LogCapture;

namespace {

using Extrema = std::vector<std::pair<double, int>>;

// Samples at 1..30 m through a search of radius 2.5 m (two neighbours a
// side) and half window 5 m; the extrema found, by coordinate and kind.
Extrema FindExtrema(const std::function<double(int)>& value, int corrupt = 0) {
    VFindExtremum search(2.5, 5);
    for (int x = 1; x <= 30; ++x) search.Put(VPoint(x, value(x), x == corrupt));
    search.FlushInput();
    search.Flush();
    Extrema found;
    for (; search.IsReady(); search.Pop()) found.emplace_back(search.Front()->GetPoint().GetCoord(), search.Front()->GetKind());
    return found;
}

TEST(ExtremumSearch, PeaksPlateausAndCorruptSamples) {
    auto peak = [](int x) { return -double(x - 15) * (x - 15); };
    auto trough = [](int x) { return double(x - 15) * (x - 15); };
    // 10 at the top samples, one less per metre away from them.
    auto top = [](int first, int last) {
        return [=](int x) { return 10.0 - (x < first ? first - x : x > last ? x - last : 0); };
    };
    EXPECT_EQ(FindExtrema(peak), (Extrema{{15, 1}}));
    EXPECT_EQ(FindExtrema(trough), (Extrema{{15, -1}}));
    // Each end of a flat top has its equal neighbour on one side only.
    EXPECT_EQ(FindExtrema(top(15, 16)), (Extrema{{15, 1}, {16, 1}}));
    EXPECT_EQ(FindExtrema(top(15, 17)), (Extrema{{15, 1}, {17, 1}}));
    EXPECT_EQ(FindExtrema(peak, 14), Extrema{});
    EXPECT_EQ(FindExtrema(peak, 15), Extrema{});
    // The first and last samples lack neighbours.
    EXPECT_EQ(FindExtrema([](int x) { return double(x); }), Extrema{});
}

// At 0.25 m steps and a half window of 7.5 m the candidate trails the newest
// sample by 7.5 m; the window, cut back to 15 m after every sample, holds
// one sample more when the search copies it.
TEST(ExtremumSearch, CandidateTrailsByTheHalfWindow) {
    VFindExtremum search(1, 7.5);
    double newest = 0;
    for (int i = 1; i <= 200 && search.IsEmpty(); ++i) {
        newest = i * 0.25;
        search.Put(VPoint(newest, -std::fabs(newest - 20)));
    }
    ASSERT_TRUE(search.IsReady());
    const boost::shared_ptr<VExtremum> found = search.Front();
    EXPECT_EQ(found->GetPoint().GetCoord(), 20.0);
    EXPECT_EQ(newest, 27.75);
    const std::span<const VPoint> window = found->GetPoints();
    EXPECT_EQ(window.front().GetCoord(), 12.5);
    EXPECT_EQ(window.back().GetCoord(), 27.75);
    search.Pop();
    search.FlushInput();
}

boost::shared_ptr<VExtremum> Extremum(double x, double value, int kind, std::vector<VPoint> window = {}) {
    return boost::shared_ptr<VExtremum>(new VExtremum(VPoint(x, value), kind, std::move(window)));
}

// The waves emitted by each Put, as start and end coordinates.
using Waves = std::vector<std::pair<double, double>>;
Waves Drain(VFindWave& search) {
    Waves waves;
    for (; search.IsReady(); search.Pop())
        waves.emplace_back(search.Front()->GetStart().GetCoord(), search.Front()->GetEnd().GetCoord());
    return waves;
}

TEST(WaveSearch, PairsOppositeExtremaNearestFirst) {
    std::vector<VPoint> window;
    for (int x = 3; x <= 8; ++x) window.emplace_back(x, 5);
    const auto M1 = Extremum(0, 10, 1), m = Extremum(2, 0, -1), M2 = Extremum(4, 12, 1),
               m2 = Extremum(6, 1, -1, window);
    VFindWave banded(20, 0, VFindWave::kInsideBand);
    banded.Put(M1);
    EXPECT_EQ(Drain(banded), Waves{});
    banded.Put(m);
    EXPECT_EQ(Drain(banded), (Waves{{0, 2}}));
    banded.Put(M2);
    EXPECT_EQ(Drain(banded), (Waves{{2, 4}}));
    banded.Put(m2);
    // (M1, m2) fails the band: m lies below [1, 10].
    ASSERT_TRUE(banded.IsReady());
    const boost::shared_ptr<VWave> wave = banded.Front();
    EXPECT_EQ(Drain(banded), (Waves{{4, 6}}));
    EXPECT_EQ(wave->GetAmplitude(), 11.0);
    EXPECT_EQ(wave->GetLength(), 2.0);
    ASSERT_EQ(wave->GetPoints().size(), 5u);  // the window of m2 within a metre: 3 to 7
    EXPECT_EQ(wave->GetPoints().front().GetCoord(), 3.0);
    EXPECT_EQ(wave->GetMiddlePoint().GetCoord(), 5.0);
    EXPECT_TRUE(wave->IsComplete());
    EXPECT_TRUE(wave->IsValid());
    banded.FlushInput();

    VFindWave free(20, 0, 0);
    for (const auto& e : {M1, m, M2}) free.Put(e);
    Drain(free);
    free.Put(m2);
    EXPECT_EQ(Drain(free), (Waves{{4, 6}, {0, 6}}));
    free.FlushInput();
}

TEST(WaveSearch, RefusedPairs) {
    struct Case {
        const char* what;
        std::vector<boost::shared_ptr<VExtremum>> extrema;
        double maxLength, minAmplitude;
    };
    const std::vector<Case> cases = {
        {"two maxima", {Extremum(0, 10, 1), Extremum(3, 12, 1)}, 10, 0},
        {"too far apart", {Extremum(0, 10, 1), Extremum(12, 0, -1)}, 10, 0},
        {"maximum below the minimum", {Extremum(0, 1, 1), Extremum(3, 5, -1)}, 10, 0},
        {"too small", {Extremum(0, 1, 1), Extremum(3, 0.5, -1)}, 10, 1},
    };
    for (const Case& c : cases) {
        VFindWave search(c.maxLength, c.minAmplitude, 0);
        for (const auto& e : c.extrema) search.Put(e);
        EXPECT_TRUE(search.IsEmpty()) << c.what;
        search.FlushInput();
    }
    VFindWave search(10, 0, 0);
    const auto excluded = Extremum(3, 0, -1);
    excluded->SetExcluded(true);
    search.Put(Extremum(0, 10, 1));
    search.Put(excluded);
    EXPECT_TRUE(search.IsEmpty());
    search.FlushInput();
}

// The point at exactly the radius counts on the left and not on the right:
// a peak with two samples a side only thanks to it is found on the left, the
// mirrored peak is not.
TEST(ExtremumSearch, PointAtTheRadiusJoinsTheLeftOnly) {
    auto peakAt10 = [](const std::vector<double>& coords) {
        VFindExtremum search(2, 4);
        for (double x : coords) search.Put(VPoint(x, x == 10 ? 5.0 : 0.0));
        search.FlushInput();
        Extrema found;
        for (; search.IsReady(); search.Pop()) found.emplace_back(search.Front()->GetPoint().GetCoord(), search.Front()->GetKind());
        return found;
    };
    EXPECT_EQ(peakAt10({4, 5, 6, 7, 8, 9, 10, 10.5, 11.5, 12, 13, 14, 15, 16}), (Extrema{{10, 1}}));
    EXPECT_EQ(peakAt10({4, 5, 6, 7, 7.5, 8.5, 9.5, 10, 11, 12, 13, 14, 15, 16}), Extrema{});
}

TEST(Processors, DataLeftBehindIsLogged) {
    LogCapture log;
    {
        VFindExtremum search(1, 5);
        search.Put(VPoint(1, 1));
    }
    {
        VFindWave search(10, 0, 0);
        search.Put(Extremum(0, 10, 1));
        search.Put(Extremum(2, 0, -1));
        search.FlushInput();
    }
    EXPECT_EQ(log.Lines(1), (std::vector<std::wstring>{L"VFindExtremum: input buffer is not empty",
                                                       L"VFindWave: output buffer is not empty"}));
}

// Both checks run: a search holding samples and undrained extrema writes
// both lines, the input one first.
TEST(Processors, BothLinesWhenBothBuffersHoldData) {
    LogCapture log;
    {
        VFindExtremum search(2.5, 5);
        for (int x = 1; x <= 25; ++x) search.Put(VPoint(x, -std::fabs(x - 10.0)));
        ASSERT_TRUE(search.IsReady());
    }
    {
        VFindWave search(10, 0, 0);
        search.Put(Extremum(0, 10, 1));
        search.Put(Extremum(2, 0, -1));
    }
    EXPECT_EQ(log.Lines(1), (std::vector<std::wstring>{
                                L"VFindExtremum: input buffer is not empty", L"VFindExtremum: output buffer is not empty",
                                L"VFindWave: input buffer is not empty", L"VFindWave: output buffer is not empty"}));
}

// Accepts values above 5 whatever the length.
const VRangeCondition kAboveFive({{5, false}, {DBL_MAX, false}}, {{-DBL_MAX, true}, {DBL_MAX, true}});

std::vector<std::vector<double>> DrainRuns(VFindExcess& search) {
    std::vector<std::vector<double>> runs;
    for (; search.IsReady(); search.Pop()) {
        std::vector<double> values;
        for (const VPoint& p : search.Front()->GetPoints()) values.push_back(p.GetValue());
        runs.push_back(values);
    }
    return runs;
}

TEST(RunSearch, RefusedSampleEndsTheRunAndFlushEndsTheLast) {
    VFindExcess search;
    const double values[] = {1, 6, 7, 2, 8};
    for (int i = 0; i < 5; ++i) search.Put(VPoint(i, values[i]), kAboveFive);
    EXPECT_EQ(DrainRuns(search), (std::vector<std::vector<double>>{{6, 7}}));
    search.Flush();
    EXPECT_EQ(DrainRuns(search), (std::vector<std::vector<double>>{{8}}));
    search.Flush();
    EXPECT_TRUE(search.IsEmpty());
}

// Extra points go with the next run; a flush without a run keeps them.
TEST(RunSearch, ExtraPointsGoWithTheNextRun) {
    VFindExcess search;
    search.GetExtraPoints().push_back(VPoint(100, 1));
    search.Flush();
    EXPECT_EQ(search.GetExtraPoints().size(), 1u);
    search.Put(VPoint(1, 6), kAboveFive);
    search.Put(VPoint(2, 1), kAboveFive);
    ASSERT_TRUE(search.IsReady());
    EXPECT_EQ(search.Front()->GetExtraPoints().size(), 1u);
    EXPECT_TRUE(search.GetExtraPoints().empty());
    search.Pop();
    search.Put(VPoint(3, 6), kAboveFive);
    search.Flush();
    ASSERT_TRUE(search.IsReady());
    EXPECT_TRUE(search.Front()->GetExtraPoints().empty());
}

// The run length handed to the condition is the distance from the run's
// first point.
TEST(RunSearch, LengthFromTheFirstPointOfTheRun) {
    const VRangeCondition shortRuns({{5, false}, {DBL_MAX, false}}, {{0, true}, {2, true}});
    VFindExcess search;
    for (int x = 10; x >= 5; --x) search.Put(VPoint(x, 9), shortRuns);
    search.Flush();
    std::vector<std::pair<double, double>> runs;
    for (; search.IsReady(); search.Pop()) runs.emplace_back(search.Front()->GetStart(), search.Front()->GetEnd());
    // 10, 9, 8 make a run; 7 lies 3 m from its start and is dropped; 6, 5
    // make the next.
    EXPECT_EQ(runs, (std::vector<std::pair<double, double>>{{10, 8}, {6, 5}}));
}

// Bit for bit, NaN equal to NaN of the same bits.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The summary search against the full one over the same points: the same
// runs, and of each the same ends, length, extremes and mean, bit for bit.
// Random values and coordinates with the awkward ones mixed in: -0, NaN,
// infinities, tiny and huge values, corrupt points, coordinates that go back.
TEST(RunSearch, SummaryAnswersAsTheFullRun) {
    const double odd[] = {0.0, -0.0, std::nan(""), INFINITY, -INFINITY, DBL_MIN, DBL_TRUE_MIN, DBL_MAX, -DBL_MAX, 1e-300};
    const VRangeCondition conditions[] = {
        VRangeCondition({{0, true}, {400, false}}, {{0, true}, {DBL_MAX, true}}),
        VRangeCondition({{-DBL_MAX, true}, {DBL_MAX, true}}, {{0, true}, {3, false}}),
        VRangeCondition({{5, false}, {DBL_MAX, false}}, {{-DBL_MAX, true}, {DBL_MAX, true}}),
    };
    std::mt19937_64 random(43);
    std::uniform_real_distribution<double> value(-10, 20), step(-0.5, 1.5), pick(0, 1);
    for (int round = 0; round < 200; ++round) {
        const VRangeCondition& condition = conditions[round % 3];
        VFindExcess full;
        VFindRunSummary summary;
        auto compare = [&](const char* when) {
            for (; full.IsReady() && summary.IsReady(); full.Pop(), summary.Pop()) {
                const VExcess& a = *full.Front();
                const VRunSummary& b = summary.Front();
                EXPECT_TRUE(SameBits(a.GetFirstPoint().GetCoord(), b.GetFirstPoint().GetCoord())) << when;
                EXPECT_TRUE(SameBits(a.GetLastPoint().GetCoord(), b.GetLastPoint().GetCoord())) << when;
                EXPECT_TRUE(SameBits(a.GetFirstPoint().GetValue(), b.GetFirstPoint().GetValue())) << when;
                EXPECT_TRUE(SameBits(a.GetLastPoint().GetValue(), b.GetLastPoint().GetValue())) << when;
                EXPECT_TRUE(SameBits(a.GetLength(), b.GetLength())) << when;
                EXPECT_TRUE(SameBits(a.GetMaxValue(), b.GetMaxValue())) << when;
                EXPECT_TRUE(SameBits(a.GetMinValue(), b.GetMinValue())) << when;
                EXPECT_TRUE(SameBits(a.GetMeanValue(), b.GetMeanValue())) << when << " " << a.GetMeanValue();
            }
            EXPECT_EQ(full.IsReady(), summary.IsReady()) << when;
        };
        double x = pick(random) < 0.1 ? -0.0 : 0.0;
        const int n = round % 7 == 0 ? round % 3 : 300;
        for (int i = 0; i < n; ++i) {
            x += step(random);
            double v = value(random);
            const double p = pick(random);
            if (p < 0.05) v = odd[static_cast<std::size_t>(pick(random) * std::size(odd))];
            const double at = p > 0.99 ? std::nan("") : x;
            const VPoint point(at, v, pick(random) < 0.1);
            full.Put(point, condition);
            summary.Put(point, condition);
            compare("put");
            if (pick(random) < 0.02) {
                full.Flush();
                summary.Flush();
                compare("flush");
            }
        }
        full.Flush();
        summary.Flush();
        compare("end");
    }
}

// A run whose every point is corrupt has no mean; one that starts at -0 sums
// from +0 as the full run does.
TEST(RunSearch, SummaryMeanEdges) {
    const VRangeCondition any({{-DBL_MAX, true}, {DBL_MAX, true}}, {{0, true}, {DBL_MAX, true}});
    VRunSummary corrupt(VPoint(0, 5, true));
    corrupt.Add(VPoint(1, 7, true));
    EXPECT_TRUE(std::isnan(corrupt.GetMeanValue()));
    EXPECT_EQ(corrupt.GetMaxValue(), 7);
    VRunSummary negativeZero(VPoint(0, -0.0));
    EXPECT_FALSE(std::signbit(negativeZero.GetMeanValue()));
    VFindExcess full;
    full.Put(VPoint(0, -0.0), any);
    full.Flush();
    EXPECT_TRUE(SameBits(full.Front()->GetMeanValue(), negativeZero.GetMeanValue()));
}

TEST(RangeCondition, Bounds) {
    struct Case {
        const char* what;
        VRange values;
        double value;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"inclusive lower at the limit", {{5, true}, {DBL_MAX, false}}, 5, true},
        {"inclusive lower below the limit", {{5, true}, {DBL_MAX, false}}, 4.999, false},
        {"exclusive lower at the limit", {{5, false}, {DBL_MAX, false}}, 5, false},
        {"exclusive upper at the limit", {{0, true}, {10, false}}, 10, false},
        {"inclusive upper at the limit", {{0, true}, {10, true}}, 10, true},
        {"inside", {{0, false}, {10, false}}, 3, true},
        {"not a number", {{-DBL_MAX, true}, {DBL_MAX, true}}, NAN, false},
    };
    const VRange anyLength{{-DBL_MAX, true}, {DBL_MAX, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(VRangeCondition(c.values, anyLength).Check(c.value, 1), c.accepted) << c.what;
        // The same bounds on the length.
        EXPECT_EQ(VRangeCondition(anyLength, c.values).Check(1, c.value), c.accepted) << c.what << " (length)";
    }
}

TEST(Excess, Accessors) {
    // Values 3, 9, 1, 9, 1 at 0, 1, 2, 3, 4 (the sample at 2 corrupt).
    std::deque<VPoint> points;
    const double values[] = {3, 9, 1, 9, 1};
    for (int i = 0; i < 5; ++i) points.push_back(VPoint(i, values[i], i == 2));
    const VExcess run(points);
    EXPECT_EQ(run.GetStart(), 0.0);
    EXPECT_EQ(run.GetEnd(), 4.0);
    EXPECT_EQ(run.GetLength(), 4.0);
    EXPECT_EQ(run.GetMiddleCoord(), 2.0);
    EXPECT_EQ(run.GetMiddlePoint().GetCoord(), 2.0);
    EXPECT_EQ(run.GetMaxValue(), 9.0);
    EXPECT_EQ(run.GetMaxCoord(), 1.0);  // the earlier of the two nines
    EXPECT_EQ(run.GetMinValue(), 1.0);
    EXPECT_EQ(run.GetMeanValue(), 5.5);  // 3, 9, 9, 1 without the corrupt one
    EXPECT_TRUE(run.HasCorrupt());
    // Of two equally near points the earlier is the middle one.
    const VExcess even(std::deque<VPoint>{VPoint(0, 1), VPoint(1, 2), VPoint(2, 3), VPoint(3, 4)});
    EXPECT_EQ(even.GetMiddlePoint().GetCoord(), 1.0);
    EXPECT_FALSE(even.HasCorrupt());
    // Backwards along the coordinate the length stays positive.
    const VExcess backwards(std::deque<VPoint>{VPoint(7, 1), VPoint(4, 1)});
    EXPECT_EQ(backwards.GetLength(), 3.0);

    const VExcess corrupt(std::deque<VPoint>{VPoint(0, 1, true), VPoint(1, 2, true)});
    EXPECT_TRUE(std::isnan(corrupt.GetMeanValue()));
    EXPECT_EQ(corrupt.GetSKO(), 0.0);
    EXPECT_EQ(VExcess(std::deque<VPoint>{VPoint(0, 4)}).GetSKO(), 0.0);
}

// The one-pass deviation agrees with the two-pass population deviation of
// the samples that are not corrupt.
TEST(Excess, OnePassDeviationMatchesTwoPasses) {
    std::mt19937 random(7);
    std::normal_distribution<double> value(1500, 30);
    for (int n : {2, 3, 10, 1000}) {
        std::deque<VPoint> points;
        std::vector<double> valid;
        for (int i = 0; i < n + n / 4; ++i) {
            const bool corrupt = i % 5 == 4;
            const double v = value(random);
            points.push_back(VPoint(i * 0.25, v, corrupt));
            if (!corrupt) valid.push_back(v);
        }
        double mean = 0;
        for (double v : valid) mean += v;
        mean /= valid.size();
        double squares = 0;
        for (double v : valid) squares += (v - mean) * (v - mean);
        const double reference = std::sqrt(squares / valid.size());
        const VExcess run(points);
        EXPECT_NEAR(run.GetSKO(), reference, reference * 1e-9) << n;
        EXPECT_NEAR(run.GetMeanValue(), mean, 1e-9) << n;
    }
}

// The coordinates and values of a window as bits, NaN included.
template <class Points>
std::vector<std::uint64_t> WindowBits(const Points& window) {
    std::vector<std::uint64_t> bits;
    for (const VPoint& p : window) {
        const double both[] = {p.GetCoord(), p.GetValue()};
        for (double d : both) bits.push_back(std::bit_cast<std::uint64_t>(d));
        bits.push_back(p.IsCorrupt());
    }
    return bits;
}

// The search as it was written first: each examination scans the window
// from its front for the first sample outside the range examined so far.
struct LiteralExtremumSearch {
    double radius, halfWindow;
    std::deque<VPoint> window;
    std::optional<double> low, high;
    std::vector<std::tuple<double, int, std::vector<std::uint64_t>>> found;  // coordinate, kind, window bits
    struct Copy {
        VPoint point;
        int kind;
        std::deque<VPoint> window;
    };
    std::vector<Copy> copies;  // the extrema with a copy of their window

    double Span() const { return std::fabs(window.back().GetCoord() - window.front().GetCoord()); }
    void Put(const VPoint& p) {
        window.push_back(p);
        if (Span() > halfWindow) Search();
        while (!window.empty() && Span() > 2 * halfWindow) window.pop_front();
    }
    void FlushInput() {
        while (!window.empty()) {
            if (Span() > radius) Search();
            window.pop_front();
        }
    }
    void Search() {
        const double from = low && high ? std::min(*low, *high) : 0;
        const double to = low && high ? std::max(*low, *high) : 0;
        std::size_t c = 0;
        while (c < window.size() && window[c].GetCoord() >= from && window[c].GetCoord() <= to) ++c;
        if (c == window.size()) return;
        const double x = window[c].GetCoord();
        if (!low || x < *low) low = x;
        if (!high || x > *high) high = x;
        const int kind = Classify(c);
        if (kind != 0) {
            found.emplace_back(x, kind, WindowBits(window));
            copies.push_back({window[c], kind, window});
        }
    }
    int Classify(std::size_t c) const {
        const double x = window[c].GetCoord(), v = window[c].GetValue();
        std::size_t nl = 0, nr = 0;
        bool bad = window[c].IsCorrupt(), leastL = true, aboveL = true, mostL = true, belowL = true;
        bool leastR = true, aboveR = true, mostR = true, belowR = true;
        for (std::size_t k = c; k-- > 0;) {
            const double d = std::fabs(x - window[k].GetCoord()), w = window[k].GetValue();
            if (d <= radius) {
                ++nl, bad = bad || window[k].IsCorrupt();
                leastL = leastL && w >= v, aboveL = aboveL && w > v, mostL = mostL && w <= v, belowL = belowL && w < v;
            }
            if (!(d < radius)) break;
        }
        for (std::size_t k = c + 1; k < window.size(); ++k) {
            const double d = std::fabs(window[k].GetCoord() - x), w = window[k].GetValue();
            if (!(d < radius)) break;
            ++nr, bad = bad || window[k].IsCorrupt();
            leastR = leastR && w >= v, aboveR = aboveR && w > v, mostR = mostR && w <= v, belowR = belowR && w < v;
        }
        if (nl < 2 || nr < 2 || bad) return 0;
        if ((leastL && aboveR) || (aboveL && leastR)) return VExtremum::kMinimum;
        if ((mostL && belowR) || (belowL && mostR)) return VExtremum::kMaximum;
        return 0;
    }
};

TEST(ExtremumSearch, FindsWhatTheLiteralScanFinds) {
    std::mt19937 random(43);
    std::uniform_int_distribution<int> level(-3, 3), step(0, 4), coin(0, 9);
    // Rides from 0 m (the range counts as the coordinate 0 until it is
    // set), with repeated coordinates, coordinates that step back, plateaus,
    // corrupt samples and a NaN coordinate; both search shapes in use.
    for (int ride = 0; ride < 60; ++ride) {
        std::vector<VPoint> points;
        double x = ride % 3 == 0 ? 0 : -3;
        for (int k = 0; k < 400; ++k) {
            const int s = step(random);
            x += s == 0 ? 0 : s == 4 && ride % 4 == 1 ? -0.5 : 0.25 * s;
            const double coord = ride % 10 == 7 && k == 200 ? std::nan("") : x;
            points.emplace_back(coord, coin(random) < 3 ? 1.0 : level(random), coin(random) == 0);
        }
        for (const auto& [radius, half] : {std::pair{1.0, 7.5}, std::pair{2.5, 5.0}}) {
            VFindExtremum search(radius, half);
            LiteralExtremumSearch literal{radius, half, {}, {}, {}, {}, {}};
            for (const VPoint& p : points) {
                search.Put(p);
                literal.Put(p);
            }
            search.FlushInput();
            literal.FlushInput();
            search.Flush();
            std::vector<std::tuple<double, int, std::vector<std::uint64_t>>> found;
            for (; !search.IsEmpty(); search.Pop()) {
                const VExtremum& e = *search.Front();
                found.emplace_back(e.GetPoint().GetCoord(), e.GetKind(), WindowBits(e.GetPoints()));
            }
            ASSERT_EQ(found, literal.found) << ride << " " << radius;
        }
    }
}

// The largest wave of a window as the parameters found it first: the
// extrema of the literal scan with copies of their windows, paired as the
// wave search pairs them (values inside the band, no least amplitude), each
// wave with a copy of the later window's points within a metre of it.
struct LiteralWave {
    VPoint start, end;
    std::deque<VPoint> points;
};

std::optional<LiteralWave> LiteralLargestWave(const VParameter& p, std::size_t i, double length,
                                              const VAbsCoordData& coords, double radius, double maxLength) {
    const double x = coords.At(i);
    const std::int64_t s = coords.FindIndex(x - length / 2, true);
    const std::int64_t e = std::min(coords.FindIndex(x + length / 2, true), static_cast<std::int64_t>(p.GetCount()) - 1);
    LiteralExtremumSearch literal{radius, length / 2, {}, {}, {}, {}, {}};
    for (std::int64_t j = s; j <= e; ++j) literal.Put(VPoint(coords.At(j), p.At(j), p.IsCorrupt(j)));
    literal.FlushInput();
    std::optional<LiteralWave> best;
    std::deque<const LiteralExtremumSearch::Copy*> input;
    for (const LiteralExtremumSearch::Copy& last : literal.copies) {
        input.push_back(&last);
        const double lastValue = last.point.GetValue();
        for (std::size_t k = input.size(); k-- > 0;) {
            const LiteralExtremumSearch::Copy& from = *input[k];
            const double value = from.point.GetValue();
            const bool opposite = (from.kind == VExtremum::kMaximum && last.kind == VExtremum::kMinimum && value > lastValue) ||
                                  (from.kind == VExtremum::kMinimum && last.kind == VExtremum::kMaximum && lastValue > value);
            if (!opposite || !(std::fabs(last.point.GetCoord() - from.point.GetCoord()) <= maxLength)) continue;
            if (!(std::fabs(lastValue - value) >= 0)) continue;
            const double low = std::min(value, lastValue), high = std::max(value, lastValue);
            bool inside = true;
            for (std::size_t j = k + 1; j < input.size() && inside; ++j)
                inside = input[j]->point.GetValue() >= low && input[j]->point.GetValue() <= high;
            if (!inside) continue;
            LiteralWave wave{from.point, last.point, {}};
            const double a = std::min(from.point.GetCoord(), last.point.GetCoord()) - 1;
            const double b = std::max(from.point.GetCoord(), last.point.GetCoord()) + 1;
            for (const VPoint& q : last.window)
                if (q.GetCoord() >= a && q.GetCoord() <= b) wave.points.push_back(q);
            const double amplitude = std::fabs(wave.end.GetValue() - wave.start.GetValue());
            if (!best || amplitude > std::fabs(best->end.GetValue() - best->start.GetValue())) best = wave;
        }
        while (!input.empty() && std::fabs(input.back()->point.GetCoord() - input.front()->point.GetCoord()) > maxLength)
            input.pop_front();
    }
    return best;
}

struct WaveCoords : VAbsCoordData {
    explicit WaveCoords(std::vector<double> values) { SetValues(std::move(values)); }
};

// GetWave gives the wave of the copying search, to the bit, over coordinates
// in steps, with repeats, jumps back and a NaN, over values with plateaus,
// NaN, signed zeros, infinities, huge values and corrupt runs, at the ends
// of the ride and past the parameter's last sample; each wave is held while
// the next is searched now and then.
TEST(WaveSearch, LargestWaveIsThatOfTheCopyingSearch) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> step(0, 9), level(-4, 4), coin(0, 19);
    const float special[] = {std::nanf(""), 0.0f, -0.0f, INFINITY, -INFINITY, 3e38f, -3e38f, 1e-40f};
    std::size_t waves = 0, throws = 0;
    for (int ride = 0; ride < 80; ++ride) {
        const std::size_t n = 40 + static_cast<std::size_t>(ride) * 4;
        std::vector<double> c(n);
        double x = 100;
        for (double& v : c) {
            const int s = step(random);
            x += ride % 4 == 0 ? 0.25 : s == 0 ? 0.0 : s == 1 && ride % 4 == 1 ? -0.75 : 0.25 + 0.05 * (s % 3);
            v = x;
        }
        if (ride % 8 == 3) c[n / 2] = std::nan("");
        const WaveCoords coords(c);
        std::vector<float> values(ride % 5 == 2 ? n - 9 : n);
        for (float& v : values) v = coin(random) < 4 ? 1.0f : static_cast<float>(level(random)) * (ride % 6 == 5 ? 1e37f : 1.0f);
        if (ride % 3 == 1)
            for (int k = 0; k < 6; ++k) values[random() % values.size()] = special[random() % 8];
        VParameter p;
        p.SetValues(values);
        if (ride % 2 == 1) {
            const std::size_t from = random() % values.size();
            for (std::size_t k = from; k < std::min(values.size(), from + 5); ++k) p.GetCorrupt()->Set(k, true);
        }
        boost::shared_ptr<VWave> held;
        for (std::size_t i = 0; i < values.size(); ++i) {
            for (const auto& [length, radius, maxLength] : {std::tuple{15.0, 1.0, 10.0}, std::tuple{6.0, 0.5, 3.0}}) {
                SCOPED_TRACE(testing::Message() << "ride " << ride << " sample " << i << " length " << length);
                // A NaN coordinate at the sample finds no window start: both throw.
                boost::shared_ptr<VWave> wave;
                std::optional<LiteralWave> literal;
                bool threw = false, literalThrew = false;
                try {
                    wave = p.GetWave(i, length, coords, radius, maxLength);
                } catch (const std::exception&) {
                    threw = true;
                }
                try {
                    literal = LiteralLargestWave(p, i, length, coords, radius, maxLength);
                } catch (const std::exception&) {
                    literalThrew = true;
                }
                ASSERT_EQ(threw, literalThrew);
                throws += threw;
                ASSERT_EQ(bool(wave), bool(literal));
                if (coin(random) < 5) held = wave;
                if (!wave) continue;
                ++waves;
                EXPECT_EQ(WindowBits(std::vector<VPoint>{wave->GetStart(), wave->GetEnd()}),
                          WindowBits(std::vector<VPoint>{literal->start, literal->end}));
                ASSERT_EQ(WindowBits(wave->GetPoints()), WindowBits(literal->points));
            }
        }
    }
    EXPECT_GT(waves, 1000u);
    EXPECT_GT(throws, 0u);
}

}  // namespace
