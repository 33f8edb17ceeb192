#pragma once
// Windowed-sinc kernels of the signal filters: the Blackman window and the
// low-pass kernel. The transforms that apply them live with the filters.
#include <cstdint>
#include <vector>

class VWindowFunction {
public:
    virtual ~VWindowFunction() = default;
    // The weight of tap n of a window of N taps.
    virtual double GetValue(std::uint64_t n, std::uint64_t N) const = 0;
};

class VBlackmanWindowFunction : public VWindowFunction {
public:
    double GetValue(std::uint64_t n, std::uint64_t N) const override;
};

// Multiplies tap i of the n taps by the Blackman weight of i in a window of n.
void ApplyBlackmanWindow(std::vector<double>& taps);

// The n + 1 taps of the low-pass kernel of even order n with the cutoff x (a
// fraction of the Nyquist frequency: a wavelength of L metres on samples s
// metres apart is 2s/L), Blackman-windowed and scaled to a gain of 1 at zero
// frequency. An odd order throws std::runtime_error "Odd value expected".
std::vector<double> MakeLowPassSinc(std::uint64_t n, double x);
