/*
 * Computes low-pass filter taps as a sinc curve, shaped by a Blackman window and then scaled.
 */
#include "baselib/fft.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "baselib/exceptions.h"

double VBlackmanWindowFunction::GetValue(std::uint64_t n, std::uint64_t N) const {
    const double a = 2 * std::numbers::pi * static_cast<double>(n) / (static_cast<double>(N) - 1);
    return 0.42 - 0.5 * std::cos(a) + 0.08 * std::cos(2 * a);
}

void ApplyBlackmanWindow(std::vector<double>& taps) {
    const VBlackmanWindowFunction window;
    for (std::size_t i = 0; i < taps.size(); ++i) taps[i] *= window.GetValue(i, taps.size());
}

std::vector<double> MakeLowPassSinc(std::uint64_t n, double x) {
    if (n % 2 != 0) throw V_RUNTIME_ERROR(std::string("Odd value expected"));
    std::vector<double> taps(n + 1);
    const double half = static_cast<double>(n / 2);
    for (std::uint64_t i = 0; i <= n; ++i) {
        const double a = static_cast<double>(i) - half;
        // The middle tap would divide zero by zero, so it takes the limit of the sinc there, pi
        // times x.
        taps[i] = a != 0 ? std::sin(std::numbers::pi * x * a) / a : x * 0.5 * 2 * std::numbers::pi;
    }
    ApplyBlackmanWindow(taps);
    // Summed after windowing, because the window changes the sum; dividing by it makes the taps
    // add up to 1.
    double sum = 0;
    for (double t : taps) sum += t;
    for (double& t : taps) t /= sum;
    return taps;
}
