// The extremum and wave searches that the parameters chain together.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "common/test_support.h"
#include "z7flib/extremum.h"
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
    const std::deque<VPoint>& window = found->GetPoints();
    EXPECT_EQ(window.front().GetCoord(), 12.5);
    EXPECT_EQ(window.back().GetCoord(), 27.75);
    search.Pop();
    search.FlushInput();
}

boost::shared_ptr<VExtremum> Extremum(double x, double value, int kind, std::deque<VPoint> window = {}) {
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
    std::deque<VPoint> window;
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

}  // namespace
