// The signal filters: the windowed-sinc kernels against their formula, the
// band-pass design and its response, and the streaming FFT filter against a
// direct correlation with the kernel.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <cmath>
#include <numbers>
#include <numeric>
#include <stdexcept>
#include <string>

#include "baselib/fft.h"
#include "calclib/fftfilter.h"

namespace {

TEST(LowPassSinc, OrderFourAgainstTheFormula) {
    const std::vector<double> taps = MakeLowPassSinc(4, 0.5);
    ASSERT_EQ(taps.size(), 5u);
    const VBlackmanWindowFunction window;
    std::vector<double> expected(5);
    for (int i = 0; i <= 4; ++i) {
        const double a = i - 2;
        const double sinc = a != 0 ? std::sin(std::numbers::pi * 0.5 * a) / a : 0.5 * 0.5 * 2 * std::numbers::pi;
        expected[i] = sinc * window.GetValue(i, 5);
    }
    const double sum = std::accumulate(expected.begin(), expected.end(), 0.0);
    for (int i = 0; i <= 4; ++i) EXPECT_NEAR(taps[i], expected[i] / sum, 1e-15) << i;
    EXPECT_NEAR(std::accumulate(taps.begin(), taps.end(), 0.0), 1.0, 1e-15);
    EXPECT_DOUBLE_EQ(taps[0], taps[4]);
    EXPECT_DOUBLE_EQ(taps[1], taps[3]);
    // The window's ends weigh 0, so the outer taps vanish.
    EXPECT_NEAR(taps[0], 0, 1e-16);
}

TEST(LowPassSinc, OddOrderThrows) {
    try {
        MakeLowPassSinc(5, 0.5);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Odd value expected [fft.cpp:", 0), 0u) << e.what();
    }
}

TEST(BandPassSinc, TapsResponseAndSwappedEdges) {
    const VBandPassSinc band(0.1, 0.2);
    EXPECT_EQ(band.GetCount(), 41u);
    EXPECT_EQ(band.GetSize(), 50u);
    const std::vector<double>& taps = band.GetTaps();
    EXPECT_NEAR(std::accumulate(taps.begin(), taps.end(), 0.0), 0.0, 1e-12);
    // The response is the plain DFT of the padded taps.
    for (std::uint64_t k : {0u, 3u, 7u, 49u}) {
        std::complex<double> sum;
        for (std::size_t j = 0; j < taps.size(); ++j)
            sum += taps[j] * std::polar(1.0, -2 * std::numbers::pi * double(j * k) / 50);
        EXPECT_NEAR(std::abs(band.GetResponse(k) - sum), 0, 1e-12) << k;
    }
    // Bin k lies at 2k/50 of the Nyquist frequency: no gain at zero
    // frequency, the short kernel's peak inside the band, nothing far above it.
    EXPECT_NEAR(std::abs(band.GetResponse(0)), 0, 1e-12);
    double peak = 0;
    for (std::uint64_t k = 2; k <= 5; ++k) peak = std::max(peak, std::abs(band.GetResponse(k)));
    EXPECT_GT(peak, 0.6);
    EXPECT_LT(std::abs(band.GetResponse(20)), 0.01);
    EXPECT_THROW(band.GetResponse(50), std::out_of_range);

    const VBandPassSinc swapped(0.2, 0.1);
    ASSERT_EQ(swapped.GetCount(), 41u);
    for (std::size_t i = 0; i < 41; ++i) EXPECT_DOUBLE_EQ(swapped.GetTaps()[i], -taps[i]);
}

// Puts the points and collects what the filter gives after each put, with
// the put number (1-based) of the first output.
struct FilterRun {
    std::vector<VPoint> out;
    std::size_t firstAt = 0;
};

FilterRun Feed(VFFTFilter& filter, const std::vector<VPoint>& points) {
    FilterRun run;
    for (std::size_t i = 0; i < points.size(); ++i) {
        filter.Put(points[i]);
        while (filter.IsReady()) {
            if (run.out.empty()) run.firstAt = i + 1;
            run.out.push_back(filter.Front());
            filter.Pop();
        }
    }
    return run;
}

TEST(FFTFilter, EqualsDirectCorrelationBlockAfterBlock) {
    auto band = boost::make_shared<VBandPassSinc>(0.1, 0.2);
    VFFTFilter filter(band);
    std::vector<VPoint> points;
    for (int i = 0; i < 140; ++i) points.emplace_back(100 + 0.25 * i, std::sin(i * 0.37) * 10 + i % 7);
    const FilterRun run = Feed(filter, points);
    EXPECT_EQ(run.firstAt, 50u);
    // Blocks at 50, 59, 68, ...: (140 - 50) / 9 + 1 blocks of 9 outputs.
    ASSERT_EQ(run.out.size(), 11u * 9);
    const std::vector<double>& taps = band->GetTaps();
    for (std::size_t j = 0; j < run.out.size(); ++j) {
        double direct = 0;
        for (std::size_t t = 0; t < taps.size(); ++t) direct += taps[t] * points[j + t].GetValue();
        EXPECT_NEAR(run.out[j].GetValue(), direct, 1e-12) << j;
        EXPECT_EQ(run.out[j].GetCoord(), points[j + 20].GetCoord()) << j;
        EXPECT_FALSE(run.out[j].IsCorrupt());
    }
    // Flush hands on the 41 overlap points and the ones put since, unchanged.
    filter.Flush();
    std::vector<VPoint> tail;
    while (filter.IsReady()) {
        tail.push_back(filter.Front());
        filter.Pop();
    }
    ASSERT_EQ(tail.size(), 140u - 99);
    for (std::size_t i = 0; i < tail.size(); ++i) EXPECT_EQ(tail[i].GetValue(), points[99 + i].GetValue());
    filter.Flush();
    EXPECT_TRUE(filter.IsEmpty());
}

TEST(FFTFilter, CorruptPointMarksItsBlocks) {
    VFFTFilter filter(boost::make_shared<VBandPassSinc>(0.1, 0.2));
    std::vector<VPoint> points;
    for (int i = 0; i < 68; ++i) points.emplace_back(i, 1.0, i == 55);
    const FilterRun run = Feed(filter, points);
    ASSERT_EQ(run.out.size(), 27u);
    // Point 55 lies in the second block (9..58) and the third (18..67), not the first.
    for (std::size_t j = 0; j < 27; ++j) EXPECT_EQ(run.out[j].IsCorrupt(), j >= 9) << j;
}

// A kernel of seven taps: M equals K, nothing is emitted before Flush.
class ShortFilter : public VFIRFilter {
public:
    ShortFilter() {
        taps_ = MakeLowPassSinc(6, 0.5);
        response_ = GetFrequencyResponse(taps_);
    }
};

TEST(FFTFilter, SevenTapsOrFewerEmitOnlyOnFlush) {
    auto kernel = boost::make_shared<ShortFilter>();
    ASSERT_EQ(kernel->GetSize(), 7u);
    VFFTFilter filter(kernel);
    std::vector<VPoint> points;
    for (int i = 0; i < 20; ++i) points.emplace_back(i, i * 1.5);
    EXPECT_TRUE(Feed(filter, points).out.empty());
    filter.Flush();
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(filter.IsReady());
        EXPECT_EQ(filter.Front().GetValue(), i * 1.5);
        filter.Pop();
    }
    EXPECT_TRUE(filter.IsEmpty());
}

}  // namespace

namespace {

TEST(FFTFilter, EmptyDesignOnlyQueues) {
    VFFTFilter filter(boost::make_shared<VFIRFilter>());
    filter.Put(VPoint(1, 2));
    EXPECT_TRUE(filter.IsEmpty());
    filter.Flush();
    ASSERT_TRUE(filter.IsReady());
    EXPECT_EQ(filter.Front().GetValue(), 2);
}

}  // namespace
