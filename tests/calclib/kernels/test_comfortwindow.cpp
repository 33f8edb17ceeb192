// The comfort indicator (184) against the window it was first computed
// with: a sliding sum until the first window that moves back or a NaN, then
// prefix sums and block extremes over the whole ride. Every sample must keep
// its bits, over rides that move forward only, fall fast, jitter, stand,
// hold NaN, zeros, infinities and huge values, or are a few samples long.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "calclib/dataset/dataset.h"
#include "calclib/kernels/windowsum.h"
#include "calclib/rangeextremes.h"
#include "calclib/ridefixture.h"
#include "calclib/ridewriter.h"
#include "z7flib/abscoord.h"

using calctest::FillParameter;

namespace {

// The reference window: as VComfortWindow reads, a sliding form while the
// window moves forward, then whole-ride prefix sums and VRangeExtremes.
class VReferenceWindow {
public:
    explicit VReferenceWindow(const std::vector<float>& values) : v_(values) {
        if (std::any_of(v_.begin(), v_.end(), [](float x) { return std::isnan(x); })) MakeWhole();
    }
    void Move(std::size_t a, std::size_t b) {
        if (!whole_ && (a < from_ || b < to_)) MakeWhole();
        if (whole_) {
            a_ = a, b_ = b;
            return;
        }
        if (a >= to_) {
            sum_ = VWindowSum();
            maxima_.clear(), minima_.clear();
            from_ = to_ = a;
        }
        for (; to_ < b; ++to_) {
            sum_.PushBack(v_[to_]);
            while (!maxima_.empty() && v_[maxima_.back()] <= v_[to_]) maxima_.pop_back();
            maxima_.push_back(to_);
            while (!minima_.empty() && v_[minima_.back()] >= v_[to_]) minima_.pop_back();
            minima_.push_back(to_);
        }
        for (; from_ < a; ++from_) sum_.PopFront();
        while (maxima_.front() < a) maxima_.pop_front();
        while (minima_.front() < a) minima_.pop_front();
        a_ = a, b_ = b;
    }
    double Sum() const {
        if (whole_) return prefix_[b_ + 1] - prefix_[a_];
        return sum_.total + v_[b_];
    }
    double Range() const {
        if (whole_) return double(extremes_->Max(a_, b_)) - double(extremes_->Min(a_, b_));
        return double(v_[maxima_.front()]) - double(v_[minima_.front()]);
    }

private:
    void MakeWhole() {
        whole_ = true;
        prefix_.assign(1, 0.0);
        VWindowSum running;
        for (float x : v_) {
            running.PushBack(x);
            running.values.clear();
            prefix_.push_back(running.total);
        }
        extremes_ = std::make_unique<VRangeExtremes>(v_);
    }

    const std::vector<float>& v_;
    bool whole_ = false;
    std::size_t a_ = 0, b_ = 0, from_ = 0, to_ = 0;
    VWindowSum sum_;
    std::deque<std::size_t> maxima_, minima_;
    std::vector<double> prefix_;
    std::unique_ptr<VRangeExtremes> extremes_;
};

// The comfort window's distance in seconds of travel.
constexpr double kSeconds = 2;

// VComfortIndicatorDiscrete::Load's loop over the reference window.
std::vector<float> ReferenceComfort(const VAbsCoordData& coords, const VParameter& speed, VParameter& acceleration) {
    const std::size_t n = coords.GetCount();
    std::vector<float> out(n, 0);
    VReferenceWindow window(acceleration.GetValues());
    const std::int64_t first = acceleration.GetFirstNonZero(), last = acceleration.GetLastNonZero();
    const auto count = static_cast<std::int64_t>(n);
    std::size_t startHint = 0, endHint = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double c = coords.At(i);
        const double half = std::fabs(speed.At(i) * kSeconds * 1000 / 3600) / 2;
        const std::int64_t a = coords.FindIndexNear(c - half, false, startHint);
        const std::int64_t b = coords.FindIndexNear(c + half, false, endHint);
        if (!(a >= 0 && b >= 0 && a < count && b < count && a < b)) continue;
        window.Move(static_cast<std::size_t>(a), static_cast<std::size_t>(b));
        const double mean =
            first >= 0 && a >= first && b <= last ? window.Sum() / static_cast<double>(b - a + 1) : 0;
        out[i] = 100.0f * std::max<float>(0, 0.0846 * window.Range() + 0.1305 * std::fabs(mean));
    }
    return out;
}

struct VComfortRide {
    std::string name;
    std::vector<double> coords;
    std::vector<float> speed;
    std::vector<float> acceleration;
};

const float kFloatNaN = std::numeric_limits<float>::quiet_NaN();
const float kFloatInf = std::numeric_limits<float>::infinity();

std::vector<float> RandomValues(std::size_t n, std::uint32_t seed, float low, float high) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(low, high);
    std::vector<float> v(n);
    for (float& x : v) x = value(random);
    return v;
}

// A wave with noise, as a car body's acceleration reads.
std::vector<float> Acceleration(std::size_t n, std::uint32_t seed) {
    std::vector<float> v = RandomValues(n, seed, -0.05f, 0.05f);
    for (std::size_t i = 0; i < n; ++i) v[i] += static_cast<float>(0.5 + 0.4 * std::sin(double(i) / 20));
    return v;
}

std::vector<VComfortRide> Rides() {
    std::vector<VComfortRide> rides;
    auto add = [&](std::string name, std::vector<double> coords, std::vector<float> speed, std::vector<float> values) {
        rides.push_back({std::move(name), std::move(coords), std::move(speed), std::move(values)});
    };
    auto even = [](std::size_t n) { return calctest::CoordinatesFrom(12000, n, 0.25); };
    const std::size_t n = 3000;

    add("forward only", even(n), std::vector<float>(n, 80), Acceleration(n, 1));
    // Saw teeth: the speed falls 1.5 km/h a sample (the window's end moves
    // back), then jumps up (its start moves back).
    std::vector<float> saw(n);
    for (std::size_t i = 0; i < n; ++i) saw[i] = 150 - static_cast<float>(i % 90) * 1.5f;
    add("speed falling fast", even(n), saw, Acceleration(n, 2));
    std::vector<float> jitter = RandomValues(n, 3, 75, 85);
    add("jittering speed", even(n), jitter, Acceleration(n, 3));
    // Far from the ride's start, where a window's ends fall on samples.
    const std::size_t far = 100000;
    add("jittering speed, long", even(far), RandomValues(far, 16, 75, 85), Acceleration(far, 16));
    // Forward for two blocks of totals, then one fall.
    const std::size_t late = 12000;
    std::vector<float> fall(late, 120);
    std::fill(fall.begin() + 10000, fall.end(), 40);
    add("late fall", even(late), fall, Acceleration(late, 4));

    // Zeros at both ends, so that windows leaving the non-zero span read
    // their range alone; a NaN or an infinity spoils every later total.
    auto zeroEnds = [&](std::vector<float> v) {
        std::fill(v.begin(), v.begin() + 500, 0.0f);
        std::fill(v.begin() + 2300, v.end(), 0.0f);
        return v;
    };
    std::vector<float> gaps = zeroEnds(Acceleration(n, 5));
    for (std::size_t i : {700, 2000, 2001, 2100}) gaps[i] = kFloatNaN;
    std::vector<float> fastSaw(n);
    for (std::size_t i = 0; i < n; ++i) fastSaw[i] = 300 - static_cast<float>(i % 90) * 3;
    add("NaN values", even(n), fastSaw, gaps);
    add("NaN values, forward only", even(n), std::vector<float>(n, 300), gaps);
    std::vector<float> wild = zeroEnds(Acceleration(n, 6));
    wild[2000] = kFloatInf, wild[2200] = -kFloatInf, wild[1200] = 3e38f, wild[1201] = 3e38f, wild[1500] = -1e30f;
    wild[1800] = 1e-40f;
    add("infinities and huge values", even(n), jitter, wild);
    add("infinities, forward only", even(n), std::vector<float>(n, 300), wild);
    // Zeros of both signs at the ends and in between: the mean is 0 where the
    // window leaves the non-zero samples.
    std::vector<float> zeros = Acceleration(n, 7);
    for (std::size_t i = 0; i < 400; ++i) zeros[i] = i % 2 ? -0.0f : 0.0f;
    for (std::size_t i = 1000; i < 1100; ++i) zeros[i] = i % 3 ? -0.0f : 0.0f;
    for (std::size_t i = 2800; i < n; ++i) zeros[i] = 0;
    add("zeros of both signs", even(n), saw, zeros);
    add("zeros, forward only", even(n), std::vector<float>(n, 80), zeros);
    add("all zero", even(n), jitter, std::vector<float>(n, 0));

    add("standing", even(n), std::vector<float>(n, 0), Acceleration(n, 8));
    // Stops, crawls (empty spans), negative speeds, windows that leave the ride.
    std::vector<float> stops = RandomValues(n, 9, -150, 150);
    for (std::size_t i = 0; i < n; ++i)
        if ((i / 200) % 3 == 0) stops[i] = (i / 200) % 2 ? 0.5f : 0;
    add("stops and crawls", even(n), stops, Acceleration(n, 9));
    std::vector<float> random = RandomValues(n, 10, 0, 300);
    add("random speeds", even(n), random, RandomValues(n, 11, -5, 5));
    // Samples 0.05 to 1 m apart.
    std::vector<double> uneven(n);
    std::mt19937 steps(12);
    std::uniform_real_distribution<double> step(0.05, 1);
    uneven[0] = 12000;
    for (std::size_t i = 1; i < n; ++i) uneven[i] = uneven[i - 1] + step(steps);
    add("uneven samples", uneven, random, Acceleration(n, 12));
    // Windows wider than a block of totals, then narrow again.
    const std::size_t wide = 20000;
    std::vector<float> fast(wide, 4000);
    for (std::size_t i = 8000; i < wide; ++i) fast[i] = i % 5000 < 2500 ? 3000 - float(i % 2500) : 60;
    add("windows wider than a block", even(wide), fast, Acceleration(wide, 13));

    for (std::size_t m : {1, 2, 3, 5}) {
        add("short ride of " + std::to_string(m), even(m), std::vector<float>(m, 20), RandomValues(m, 14, 1, 2));
        add("short fast ride of " + std::to_string(m), even(m), std::vector<float>(m, 300), RandomValues(m, 15, 1, 2));
    }
    return rides;
}

// A parameter of the data set set by hand, as if computed.

TEST(ComfortWindow, EverySampleKeepsTheBitsOfTheWholeRideForm) {
    for (const VComfortRide& ride : Rides()) {
        SCOPED_TRACE(ride.name);
        calctest::RideFixture fixture(ride.coords, [](calctest::RideWriter&, VAprinfo&) {});
        VDataSet& data = fixture.Open();
        FillParameter(data, 7, ride.speed);
        FillParameter(data, 183, ride.acceleration);
        ASSERT_TRUE(data.Load(184)) << data.GetErrorText();
        const std::vector<float> expected =
            ReferenceComfort(data.GetAbsCoord(), data.GetParameter(7), data.GetParameter(183));
        const VParameter& comfort = data.GetParameter(184);
        ASSERT_EQ(comfort.GetCount(), expected.size());
        std::size_t differ = 0, nonZero = 0, beyond = 0;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            if (expected[i] != 0) ++nonZero;
            // An indicator beyond a float's range is a sample without a
            // value: 0 and corrupt.
            const bool noValue = std::isinf(expected[i]);
            beyond += noValue;
            const float want = noValue ? 0 : expected[i];
            if (std::bit_cast<std::uint32_t>(comfort.At(i)) == std::bit_cast<std::uint32_t>(want) &&
                comfort.IsCorrupt(i) == noValue)
                continue;
            if (differ++ < 5)
                ADD_FAILURE() << "sample " << i << ": " << comfort.At(i) << (comfort.IsCorrupt(i) ? " corrupt" : "")
                              << ", expected " << expected[i];
        }
        EXPECT_EQ(differ, 0u);
        // The rides of huge values have such samples.
        if (ride.name.find("infinities") != std::string::npos) {
            EXPECT_GT(beyond, 0u);
        }
        // The rides that move have windows with a value.
        if (ride.name.find("standing") == std::string::npos && ride.name.find("all zero") == std::string::npos &&
            ride.coords.size() > 5) {
            EXPECT_GT(nonZero, ride.coords.size() / 10);
        }
    }
}

}  // namespace
