#include "calclib/windowsums.h"

#include <stdexcept>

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

VWindowSums::VWindowSums(VParameter& parameter, int queries)
    : parameter_(parameter),
      first_(parameter.GetFirstNonZero()),
      last_(parameter.GetLastNonZero()),
      queries_(queries) {
    const std::size_t n = parameter.GetCount();
    if (queries_ & kMeans) {
        high_.assign(n + 1, 0.0);
        low_.assign(n + 1, 0.0);
        double high = 0, low = 0;
        for (std::size_t k = 0; k < n; ++k) {
            double sum, error;
            TwoSum(high, parameter.At(k), sum, error);
            low += error;
            TwoSum(sum, low, high, low);
            high_[k + 1] = high;
            low_[k + 1] = low;
        }
    }
    const bool masked = parameter.GetCorrupt() && !parameter.GetCorrupt()->IsEmpty();
    if ((queries_ & kCorruptCounts) && masked) {
        corrupt_.assign(n + 1, 0);
        for (std::size_t k = 0; k < n; ++k) corrupt_[k + 1] = corrupt_[k] + (parameter.IsCorrupt(k) ? 1 : 0);
    }
}

double VWindowSums::Mean(std::size_t a, std::size_t b) const {
    if (!(queries_ & kMeans)) throw std::logic_error("VWindowSums: the means were not built");
    const std::size_t n = parameter_.GetCount();
    if (!(a < b && b < n)) return 0;
    if (!(a >= static_cast<std::uint64_t>(first_) && b <= static_cast<std::uint64_t>(last_))) return 0;
    const double sum = (high_[b + 1] - high_[a]) + (low_[b + 1] - low_[a]);
    return sum / static_cast<double>(b - a + 1);
}

std::uint64_t VWindowSums::CorruptCount(std::size_t a, std::size_t b) const {
    if (!(queries_ & kCorruptCounts)) throw std::logic_error("VWindowSums: the corrupt counts were not built");
    if (!(a <= b && b < parameter_.GetCount()) || corrupt_.empty()) return 0;
    return corrupt_[b + 1] - corrupt_[a];
}

double VWindowSums::DeviationFromWindowMean(std::size_t i, double length, const VAbsCoordData& coords) const {
    const double x = coords.At(i);
    const auto a = static_cast<std::size_t>(coords.FindIndex(x - length / 2, false));
    const auto b = static_cast<std::size_t>(coords.FindIndex(x + length / 2, false));
    const double mean = Mean(a, b);
    return mean != 0 ? parameter_.At(i) - mean : 0;
}

std::uint64_t VWindowSums::WindowCorruptCount(std::size_t i, double length, const VAbsCoordData& coords) const {
    const double x = coords.At(i);
    return CorruptCount(static_cast<std::size_t>(coords.FindIndex(x - length / 2, true)),
                        static_cast<std::size_t>(coords.FindIndex(x + length / 2, true)));
}

bool VCorruptWindow::Any(std::size_t a, std::size_t b) {
    const VParameterCorrupt& mask = *parameter_.GetCorrupt();
    if (!(a <= b && b < parameter_.GetCount()) || mask.IsEmpty()) return false;
    // A window past the mask: the parameter's own refusal.
    if (b >= mask.GetSize()) return parameter_.GetCorruptCount(a, b) > 0;
    if (!(from_ <= a && a <= next_)) {
        from_ = a;
        next_ = mask.FindSet(a);
    }
    return next_ <= b;
}
