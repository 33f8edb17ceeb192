/*
 * Fills an output parameter from one or more inputs and calls ResetCache on it once the values are
 * written. The mean and the slope slide a window with running sums, so their coordinates must not
 * decrease; the variable mean asks VExactWindowMeans and VCorruptWindow about each window instead.
 * These three read input samples again after earlier outputs are written, so the output must be a
 * different parameter from the input. The magnitudes and the curvature treat each sample on its
 * own.
 */
#include "calclib/kernels/paramprocessing.h"

#include <cfloat>
#include <cmath>
#include <deque>
#include <limits>
#include <stdexcept>

#include "baselib/exceptions.h"
#include "calclib/kernels/exactwindowmeans.h"
#include "calclib/kernels/fftfilter.h"
#include "calclib/kernels/windowsums.h"
#include "z7flib/abscoord.h"
#include "z7flib/parameter.h"

const wchar_t kCalcSizeMismatchText[] =
    L"Не удалось выполнить расчет параметра. Не совпадают размеры входного и выходного массивов.";

namespace {

const wchar_t kNotLoaded[] = L"Не удалось выполнить расчет параметра. Исходные данные не загружены.";
const wchar_t* const kSizeMismatch = kCalcSizeMismatchText;

#define REQUIRE_LOADED(cond) \
    if (!(cond)) throw V_RUNTIME_ERROR(std::wstring(kNotLoaded))
#define REQUIRE_SAME_SIZE(cond) \
    if (!(cond)) throw V_RUNTIME_ERROR(std::wstring(kSizeMismatch))

// A flag beyond the end of the mask is dropped; the mask is not grown.
void SetCorrupt(VParameter& p, std::size_t i, bool corrupt) {
    if (i < p.GetCorrupt()->GetSize()) p.GetCorrupt()->Set(i, corrupt);
}

// Neumaier-compensated running sum.
struct VCompensatedSum {
    double sum = 0;
    double compensation = 0;
    void Add(double x) {
        const double t = sum + x;
        // The smaller operand loses its low digits, so the error is recovered from the larger one
        // first. With sum = 1e16 and x = 1, t stays 1e16 and the lost 1 goes to compensation.
        if (std::fabs(sum) >= std::fabs(x)) compensation += (sum - t) + x;
        else compensation += (x - t) + sum;
        sum = t;
    }
    double Get() const { return sum + compensation; }
};

// sqrt(x² + y²) in single precision, the digits the stored magnitudes have.
// Squares beyond a float's range are taken in double; a magnitude beyond
// that range is an infinity.
float Magnitude(float x, float y) {
    // For (3e19, 0) the square overflows a float, and the double path below returns 3e19. An
    // infinite input keeps its infinity, and a NaN is returned as it is.
    const float m = std::sqrt(x * x + y * y);
    if (!std::isinf(m) || std::isinf(x) || std::isinf(y)) return m;
    const double wide = std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y);
    return wide <= FLT_MAX ? static_cast<float>(wide) : std::numeric_limits<float>::infinity();
}

// A magnitude that is no finite float is a sample without a value, as in a
// loaded channel: 0 and corrupt.
void PutMagnitude(VParameter& output, std::size_t i, float m, bool corrupt) {
    const bool finite = std::isfinite(m);
    output.At(i) = finite ? m : 0;
    SetCorrupt(output, i, corrupt || !finite);
}

// The non-zero span [first, last] of a parameter; false when it has none.
bool NonZeroSpan(VParameter& p, std::size_t& first, std::size_t& last) {
    // A negative index means there is no non-zero sample; first and last then stay as the caller
    // set them.
    const std::int64_t a = p.GetFirstNonZero(), b = p.GetLastNonZero();
    if (a < 0 || b < 0) return false;
    first = static_cast<std::size_t>(a);
    last = static_cast<std::size_t>(b);
    return true;
}

}  // namespace

void CalcParameterMean(const VParameter& input, VParameter& output, const VAbsCoordData& coords, double base) {
    REQUIRE_LOADED(input.IsLoaded() && coords.IsLoaded());
    REQUIRE_SAME_SIZE(output.GetCount() == input.GetCount());
    // Output samples past the end of the coordinates keep their values.
    const std::size_t n = std::min(input.GetCount(), coords.GetCount());
    double sum = 0;
    std::size_t head = 0, tail = 0;  // the window is [tail, head)
    for (std::size_t k = 0; k < n; ++k) {
        // With coordinates 0, 1, 2, 3 and base 2, the window at x = 2 is [1, 3) and averages
        // samples 1 and 2. A leaving sample is read anew to be subtracted, so the input must still
        // hold the value that was added.
        const double x = coords.At(k);
        while (head < n && coords.At(head) < x + base / 2) sum += input.At(head++);
        while (tail < head && coords.At(tail) < x - base / 2) sum -= input.At(tail++);
        // A base of 0 leaves the window empty, which gives 0 instead of a division by zero.
        output.At(k) = static_cast<float>(head > tail ? sum / static_cast<double>(head - tail) : 0.0);
    }
    output.ResetCache();
}

void CalcParameterVariableMean(VParameter& input, VParameter& output, const VAbsCoordData& coords,
                               const std::function<double(double)>& baseAt) {
    REQUIRE_LOADED(input.IsLoaded());
    REQUIRE_SAME_SIZE(output.GetCount() == input.GetCount());
    std::size_t first = 0, last = 0;
    if (!NonZeroSpan(input, first, last)) return;
    // last is an exclusive bound in this function, so clipping it to the coordinate count keeps
    // coords.At(c) in range.
    last = std::min(last, coords.GetCount());
    const VExactWindowMeans means(input);
    VCorruptWindow corrupt(input);
    // The window's ends move a little from sample to sample.
    std::size_t startHint = 0, endHint = 0;
    for (std::size_t c = first; c < last; ++c) {
        const double x = coords.At(c);
        const double base = baseAt(x);
        const std::int64_t m = coords.FindIndexNear(x - base / 2, false, startHint);
        const std::int64_t o = coords.FindIndexNear(x + base / 2, false, endHint);
        // Tested before the casts, which would turn a negative index into a huge one.
        if (m < 0 || o < 0) {
            output.At(c) = 0;
            continue;
        }
        const auto a = static_cast<std::size_t>(m), b = static_cast<std::size_t>(o);
        output.At(c) = static_cast<float>(means.Mean(a, b));
        SetCorrupt(output, c, corrupt.Any(a, b));
    }
    output.ResetCache();
}

void CalcParameterSlope(VParameter& input, VParameter& output, const VAbsCoordData& coords, double base) {
    REQUIRE_LOADED(input.IsLoaded());
    REQUIRE_SAME_SIZE(output.GetCount() == input.GetCount());
    std::size_t first = 0, last = 0;
    if (!NonZeroSpan(input, first, last)) return;
    if (coords.GetCount() == 0) return;
    // last is inclusive here; the zero check before it keeps the count minus 1 from wrapping
    // round.
    last = std::min(last, coords.GetCount() - 1);
    VCompensatedSum sw, sv, svv, swv;
    std::size_t corrupt = 0;
    std::size_t left = first, right = first;  // the window is [left, right)
    // Entering and leaving share one path, so a sample is taken off with the same products it was
    // added with. corrupt is a count, not a flag, so that a corrupt sample's effect ends when it
    // leaves.
    auto enter = [&](std::size_t i, double sign) {
        const double w = input.At(i), v = coords.At(i);
        sw.Add(sign * w);
        sv.Add(sign * v);
        svv.Add(sign * v * v);
        swv.Add(sign * w * v);
        if (input.IsCorrupt(i)) sign > 0 ? ++corrupt : --corrupt;
    };
    for (std::size_t j = first; j <= last; ++j) {
        const double x = coords.At(j);
        while (left < right && x - coords.At(left) > base / 2) enter(left++, -1);
        while (right <= last && coords.At(right) - x < base / 2) {
            // Only an empty window meets a sample too far behind: skip it.
            if (x - coords.At(right) > base / 2) {
                left = ++right;
                continue;
            }
            enter(right++, 1);
        }
        // With a positive base sample j itself is in the window, so n is at least 1.
        const double n = static_cast<double>(right - left);
        // Both a and b / -1 are the usual least-squares terms. For the points (0, 1) and (1, 3), a
        // = 2 * 3 - 1 * 4 = 2 and b = 1 - 2 * 1 = -1, so -a / b gives the slope 2.
        const double a = n * swv.Get() - sv.Get() * sw.Get();
        double b = sv.Get() * sv.Get() - n * svv.Get();
        // A single sample makes a and b both 0; the tiny divisor then gives a slope of 0 instead
        // of a NaN.
        if (b == 0) b = DBL_EPSILON;
        output.At(j) = static_cast<float>(-a / b);
        SetCorrupt(output, j, corrupt > 0);
    }
    output.ResetCache();
}

void CalcParameterFFT(const VParameter& input, VParameter& output, const VAbsCoordData& coords,
                      const boost::shared_ptr<VFIRFilter>& filter) {
    VFFTFilter fft(filter);
    const std::size_t n = std::min(input.GetCount(), coords.GetCount());
    const std::size_t count = output.GetCount();
    // The first output belongs to input K / 2. With 201 taps, M = 250 and 300 samples, two blocks
    // write outputs 100 to 197, so 0 to 99 and 198 to 299 end up corrupt.
    std::size_t d = static_cast<std::size_t>(filter->GetCount() / 2);
    const std::size_t firstWritten = d;
    for (std::size_t i = 0; i < n; ++i) {
        fft.Put(VPoint(coords.At(i), input.At(i), input.IsCorrupt(i)));
        // The queue is drained after each Put. Flush is not called, as it would queue raw points
        // that this loop would store as filtered ones.
        while (fft.IsReady()) {
            if (d < count) {
                output.At(d) = static_cast<float>(fft.Front().GetValue());
                SetCorrupt(output, d, fft.Front().IsCorrupt());
            }
            fft.Pop();
            ++d;
        }
    }
    // What the filter never reached has no filtered value.
    for (std::size_t i = 0; i < count; ++i)
        if (i < firstWritten || i >= d) SetCorrupt(output, i, true);
    output.ResetCache();
}

void CalcModule3(const VParameter& a, const VParameter& b, const VParameter& c, VParameter& output) {
    if (!a.IsLoaded() || !b.IsLoaded() || !c.IsLoaded()) return;
    const std::size_t n = output.GetCount();
    REQUIRE_SAME_SIZE(a.GetCount() == n && b.GetCount() == n && c.GetCount() == n);
    for (std::size_t i = 0; i < n; ++i) {
        // The inner result is rounded to a float before a joins, so regrouping the inputs can
        // change the last bits.
        PutMagnitude(output, i, Magnitude(Magnitude(b.At(i), c.At(i)), a.At(i)),
                     a.IsCorrupt(i) || b.IsCorrupt(i) || c.IsCorrupt(i));
    }
    output.ResetCache();
}

void CalcModule2(const VParameter& a, const VParameter& b, VParameter& output) {
    if (!a.IsLoaded() || !b.IsLoaded()) return;
    const std::size_t n = output.GetCount();
    REQUIRE_SAME_SIZE(a.GetCount() == n && b.GetCount() == n);
    for (std::size_t i = 0; i < n; ++i) {
        // Values 3 and 4 store 5; a NaN in either input gives a NaN magnitude, stored as 0 and
        // corrupt.
        PutMagnitude(output, i, Magnitude(a.At(i), b.At(i)), a.IsCorrupt(i) || b.IsCorrupt(i));
    }
    output.ResetCache();
}

void CalcCurvatureFromRich(VParameter& input, VParameter& output) {
    REQUIRE_LOADED(input.IsLoaded());
    REQUIRE_SAME_SIZE(output.GetCount() == input.GetCount());
    std::size_t first = 0, last = 0;
    if (!NonZeroSpan(input, first, last)) return;
    for (std::size_t i = first; i <= last; ++i) {
        const double a = input.At(i);
        // Values between -1 and 1 keep this positive radius whatever their sign, which gives 1 /
        // 50000 = 0.00002 and avoids dividing by a y of 0.
        double radius = 50000;
        if (std::fabs(a) >= 1) {
            const double y = a / 1000;
            // For a = 100, y is 0.1 and the root is taken of 0.01 + 319.57 + 508940, so the radius
            // is about 356.8 and the output about 0.0028. Squaring loses the sign, so it is put
            // back afterwards.
            radius = 0.5 * std::sqrt(y * y + 319.57 + 5089.4 / (y * y));
            if (a < 0) radius = -radius;
        }
        output.At(i) = static_cast<float>(1 / radius);
        SetCorrupt(output, i, input.IsCorrupt(i));
    }
    output.ResetCache();
}

#undef REQUIRE_SAME_SIZE
#undef REQUIRE_LOADED
