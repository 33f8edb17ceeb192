// The signal filters: the windowed-sinc kernels against their formula, the
// band-pass design and its response, and the streaming FFT filter against a
// direct correlation with the kernel.
#include <gtest/gtest.h>

#include <fftw3.h>

#include <boost/make_shared.hpp>
#include <cmath>
#include <complex>
#include <cstring>
#include <deque>
#include <random>
#include <numbers>
#include <numeric>
#include <stdexcept>
#include <string>

#include "baselib/fft.h"
#include "calclib/kernels/fftfilter.h"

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

namespace {

// The filter as it was first written, a queue of points and the design's
// response asked bin by bin, for the bit-for-bit comparison below.
class ReferenceFilter {
public:
    explicit ReferenceFilter(boost::shared_ptr<VFIRFilter> filter) : filter_(std::move(filter)) {
        size_ = filter_->GetSize();
        const std::size_t m = std::max<std::size_t>(size_, 1);
        in_ = static_cast<double*>(fftw_malloc(sizeof(double) * m));
        spectrum_ = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * m));
        out_ = static_cast<double*>(fftw_malloc(sizeof(double) * m));
        if (size_ > 0) {
            forward_ = fftw_plan_dft_r2c_1d(static_cast<int>(size_), in_, spectrum_, FFTW_ESTIMATE);
            inverse_ = fftw_plan_dft_c2r_1d(static_cast<int>(size_), spectrum_, out_, FFTW_ESTIMATE);
        }
    }
    ~ReferenceFilter() {
        if (forward_) fftw_destroy_plan(forward_);
        if (inverse_) fftw_destroy_plan(inverse_);
        fftw_free(in_);
        fftw_free(spectrum_);
        fftw_free(out_);
    }
    void Put(const VPoint& point) {
        input_.push_back(point);
        if (size_ > 0 && input_.size() == size_) Block();
    }
    void Flush() {
        for (const VPoint& p : input_) output.push_back(p);
        input_.clear();
    }
    std::vector<VPoint> output;

private:
    void Block() {
        const std::size_t m = size_, k = filter_->GetCount();
        bool corrupt = false;
        for (std::size_t i = 0; i < m; ++i) {
            in_[i] = input_[i].GetValue();
            corrupt = corrupt || input_[i].IsCorrupt();
        }
        fftw_execute(forward_);
        for (std::size_t i = 0; i < m / 2 + 1; ++i) {
            const std::complex<double> r = filter_->GetResponse(i);
            const double re = spectrum_[i][0], im = spectrum_[i][1];
            spectrum_[i][0] = re * r.real() + im * r.imag();
            spectrum_[i][1] = im * r.real() - re * r.imag();
        }
        fftw_execute(inverse_);
        if (m != k) {
            const double n = static_cast<double>(input_.size());
            for (std::size_t j = 0; j + k < m; ++j)
                output.push_back(VPoint(input_[j + k / 2].GetCoord(), out_[j] / n, corrupt));
        }
        while (input_.size() > k) input_.pop_front();
    }

    boost::shared_ptr<VFIRFilter> filter_;
    std::deque<VPoint> input_;
    std::size_t size_ = 0;
    double* in_ = nullptr;
    fftw_complex* spectrum_ = nullptr;
    double* out_ = nullptr;
    fftw_plan forward_ = nullptr;
    fftw_plan inverse_ = nullptr;
};

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The same value to the bit, a NaN for a NaN: which NaN a product of two
// comes out as (its sign) follows the order of the operands, which is the
// compiler's choice at each level of optimisation; the filter promises none.
bool SameValue(double a, double b) { return std::isnan(a) ? std::isnan(b) : SameBits(a, b); }

// Random values with zeros, -0, NaN, infinities, tiny and huge values and
// corrupt points; flushed at a few points of the stream and at its end.
TEST(FFTFilter, BitForBitAsTheQueueOfPointsGaveIt) {
    std::mt19937 random(43);
    std::uniform_real_distribution<double> uniform(-50, 50);
    const std::vector<double> specials = {0.0, -0.0, std::nan(""), HUGE_VAL, -HUGE_VAL, 1e-310, -4e-320, 1e300, -3e307};
    std::vector<VPoint> points;
    for (int i = 0; i < 3000; ++i) {
        double v = uniform(random);
        const int pick = static_cast<int>(random() % 400);
        if (pick < static_cast<int>(specials.size())) v = specials[pick];
        // A stretch with only finite values, so that not every block is NaN.
        if (i >= 2000) v = uniform(random) * (i % 3 == 0 ? 1e-30 : 1e20);
        points.emplace_back(100 + 0.25 * i + (i % 7 == 0 ? -0.0 : 0.0), v, random() % 97 == 0);
    }
    const std::vector<boost::shared_ptr<VFIRFilter>> designs = {
        boost::make_shared<VBandPassSinc>(0.25 / 9, 0.25 / 6), boost::make_shared<VBandPassSinc>(0.1, 0.2),
        boost::make_shared<VBandPassSinc>(0.4, 0.3), boost::make_shared<ShortFilter>(),
        boost::make_shared<VFIRFilter>()};
    for (const auto& design : designs) {
        for (const std::size_t flushAt : {std::size_t{0}, std::size_t{177}, std::size_t{2500}}) {
            VFFTFilter filter(design);
            ReferenceFilter reference(design);
            std::vector<VPoint> out;
            for (std::size_t i = 0; i < points.size(); ++i) {
                filter.Put(points[i]);
                reference.Put(points[i]);
                if (i + 1 == flushAt) {
                    filter.Flush();
                    reference.Flush();
                }
                for (; filter.IsReady(); filter.Pop()) out.push_back(filter.Front());
            }
            filter.Flush();
            reference.Flush();
            for (; filter.IsReady(); filter.Pop()) out.push_back(filter.Front());
            ASSERT_EQ(out.size(), reference.output.size()) << design->GetCount() << " " << flushAt;
            for (std::size_t j = 0; j < out.size(); ++j) {
                const VPoint &a = out[j], &b = reference.output[j];
                ASSERT_TRUE(SameValue(a.GetValue(), b.GetValue()) && SameBits(a.GetCoord(), b.GetCoord()) &&
                            a.IsCorrupt() == b.IsCorrupt())
                    << design->GetCount() << " " << flushAt << " output " << j;
            }
        }
    }
}

}  // namespace
