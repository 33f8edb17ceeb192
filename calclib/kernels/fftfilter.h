#pragma once
// FIR filters applied in the frequency domain (FFTW, double precision): the
// filter design with its frequency response, the band-pass windowed-sinc
// design and the streaming overlap-save filter of points. FFTW planning is
// not thread-safe; every plan made or destroyed here goes through one lock.
#include <boost/shared_ptr.hpp>
#include <complex>
#include <cstdint>
#include <vector>

#include "z7flib/dataprocessor.h"
#include "z7flib/point.h"

// The unnormalised DFT of the taps zero-padded to M = (K - 1) + (K - 1) / 4
// values, or M = K when that is not more than K (7 taps or fewer).
std::vector<std::complex<double>> GetFrequencyResponse(const std::vector<double>& taps);

class VFIRFilter {
public:
    VFIRFilter() = default;
    virtual ~VFIRFilter() = default;
    // K, the number of taps.
    virtual std::uint64_t GetCount() const { return taps_.size(); }
    // M, the block length of a filter that uses it.
    virtual std::uint64_t GetSize() const { return response_.size(); }
    // Throws std::out_of_range for i at or beyond M.
    virtual std::complex<double> GetResponse(std::uint64_t i) const { return response_.at(i); }
    const std::vector<double>& GetTaps() const { return taps_; }

protected:
    std::vector<double> taps_;
    std::vector<std::complex<double>> response_;
};

// The band between f1 and f2 (fractions of the Nyquist frequency, both
// positive) as the difference of two low-pass kernels of the even order
// nearest to 4 / min(f1, f2); with f1 > f2 the same band with the opposite sign.
class VBandPassSinc : public VFIRFilter {
public:
    VBandPassSinc(double f1, double f2);
};

// Overlap-save filtering of a stream of points: each block of M points gives
// M - K filtered points, output j being the kernel applied to inputs j .. j +
// K - 1 with the coordinate of input j + K / 2; a corrupt point marks its
// whole block. Flush hands on the points still queued, unchanged.
class VFFTFilter : public VDataProcessor<VPoint, VPoint> {
public:
    explicit VFFTFilter(boost::shared_ptr<VFIRFilter> filter);
    ~VFFTFilter() override;
    VFFTFilter(const VFFTFilter&) = delete;
    VFFTFilter& operator=(const VFFTFilter&) = delete;

    void Put(const VPoint& point) override;
    void Flush() override;

private:
    void ProcessBlock();

    boost::shared_ptr<VFIRFilter> filter_;
    // The points queued are those from head_ on; the ones before it are
    // done with and dropped now and then.
    std::vector<VPoint> input_;
    std::size_t head_ = 0;
    std::size_t size_;
    std::size_t taps_;
    // The filter's response at the bins of the half spectrum, read once:
    // the real and imaginary part of each bin in turn.
    std::vector<double> halfResponse_;
    double* realIn_;
    void* spectrum_;
    double* realOut_;
    void* forward_;
    void* inverse_;
};
