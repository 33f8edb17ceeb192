/*
 * Answers window means and corrupt-sample queries without going through each window again. Means
 * come from differences of prefix sums held as a rounded high part and its error, and corrupt
 * queries reuse the last mask scan.
 */
#include "calclib/kernels/windowsums.h"

#include "z7flib/abscoord.h"
#include "z7flib/parameter.h"

namespace {

// The exact sum of a and b as a rounded sum and its error.
void TwoSum(double a, double b, double& sum, double& error) {
    sum = a + b;
    const double bb = sum - a;
    error = (a - (sum - bb)) + (b - bb);
}

}  // namespace

VWindowSums::VWindowSums(VParameter& parameter)
    : parameter_(parameter),
      first_(parameter.GetFirstNonZero()),
      last_(parameter.GetLastNonZero()),
      prefixes_(parameter.GetValues(), VAddValue{}) {}

VWindowSums::VPrefix VWindowSums::VAddValue::operator()(VPrefix prefix, float value) const {
    double sum, error;
    TwoSum(prefix.high, value, sum, error);
    double low = prefix.low + error, high;
    TwoSum(sum, low, high, low);
    return {high, low};
}

double VWindowSums::Mean(std::size_t a, std::size_t b) const {
    const std::size_t n = parameter_.GetCount();
    // A window of one sample gives 0 as well, since a < b is strict.
    if (!(a < b && b < n)) return 0;
    // Without a non-zero sample first_ is negative and casts to a huge number, so every window
    // gives 0.
    if (!(a >= static_cast<std::uint64_t>(first_) && b <= static_cast<std::uint64_t>(last_))) return 0;
    const VPrefix start = prefixes_[a], end = prefixes_[b + 1];
    const double sum = (end.high - start.high) + (end.low - start.low);
    return sum / static_cast<double>(b - a + 1);
}

double VWindowSums::DeviationFromWindowMean(std::size_t i, double length, const VAbsCoordData& coords) {
    const double x = coords.At(i);
    const auto a = static_cast<std::size_t>(coords.FindIndexNear(x - length / 2, false, startHint_));
    const auto b = static_cast<std::size_t>(coords.FindIndexNear(x + length / 2, false, endHint_));
    // A negative index from the search becomes huge in the cast, so Mean rejects it and the
    // deviation is 0.
    const double mean = Mean(a, b);
    return mean != 0 ? parameter_.At(i) - mean : 0;
}

bool VCorruptWindow::Any(std::size_t a, std::size_t b) {
    const VParameterCorrupt& mask = *parameter_.GetCorrupt();
    if (!(a <= b && b < parameter_.GetCount()) || mask.IsEmpty()) return false;
    // A window past the mask holds its corrupt tail.
    if (b >= mask.GetSize()) return true;
    // next_ is the first set flag at or after from_, and therefore also for an a between the two.
    // After a scan from 10 that found 40, the window 12..30 is answered no and 25..45 yes without
    // another scan, while a = 41 scans again.
    if (!(from_ <= a && a <= next_)) {
        from_ = a;
        next_ = mask.FindSet(a);
    }
    return next_ <= b;
}

bool VCorruptWindow::AnyInWindow(std::size_t i, double length, const VAbsCoordData& coords) {
    const double x = coords.At(i);
    return Any(static_cast<std::size_t>(coords.FindIndexNear(x - length / 2, true, startHint_)),
               static_cast<std::size_t>(coords.FindIndexNear(x + length / 2, true, endHint_)));
}
