/*
 * Turns filter taps into a frequency response and streams points through it in overlapping blocks
 * of M. The filter's constructor copies half of the response and makes its two plans once. After
 * that Put queues points and hands each full block to ProcessBlock, which appends filtered points
 * to output_ and keeps the last K inputs as history for the next block. The plans are bound to the
 * buffers they were made with, so both live until the destructor. Transforms run outside the
 * planning lock.
 */
#include "calclib/kernels/fftfilter.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "baselib/fft.h"
#include "baselib/rounding.h"

namespace {

std::mutex& PlanMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

std::vector<std::complex<double>> GetFrequencyResponse(const std::vector<double>& taps) {
    std::vector<double> padded = taps;
    // k is one less than the number of taps: 9 taps give k = 8 and are padded to 8 + 2 = 10
    // values, 201 taps to 200 + 50 = 250.
    const std::size_t k = taps.empty() ? 0 : taps.size() - 1;
    while (padded.size() < k + k / 4) padded.push_back(0);
    const std::size_t m = padded.size();
    std::vector<std::complex<double>> response(m);
    if (m == 0) return response;
    auto* in = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * m));
    auto* out = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * m));
    fftw_plan plan;
    {
        std::lock_guard<std::mutex> lock(PlanMutex());
        plan = fftw_plan_dft_1d(static_cast<int>(m), in, out, FFTW_FORWARD, FFTW_ESTIMATE);
    }
    // Filled only after planning, because an FFTW planner may overwrite its arrays under flags
    // other than FFTW_ESTIMATE.
    for (std::size_t i = 0; i < m; ++i) {
        in[i][0] = padded[i];
        in[i][1] = 0;
    }
    fftw_execute(plan);
    for (std::size_t i = 0; i < m; ++i) response[i] = {out[i][0], out[i][1]};
    {
        std::lock_guard<std::mutex> lock(PlanMutex());
        fftw_destroy_plan(plan);
    }
    fftw_free(in);
    fftw_free(out);
    return response;
}

VBandPassSinc::VBandPassSinc(double f1, double f2) {
    // Both kernels share one order, so they line up tap by tap in the subtraction. For f1 = 0.02
    // and f2 = 0.1 the order is 4 / 0.02 = 200, which makes 201 taps.
    const auto order = static_cast<std::uint64_t>(RoundToStep(4 / std::min(f1, f2), 2));
    const std::vector<double> low = MakeLowPassSinc(order, f1);
    const std::vector<double> high = MakeLowPassSinc(order, f2);
    taps_.resize(order + 1);
    for (std::size_t i = 0; i <= order; ++i) taps_[i] = high[i] - low[i];
    response_ = GetFrequencyResponse(taps_);
}

// filter_ is declared before size_ and taps_, so it already holds the filter when they are read
// from it.
VFFTFilter::VFFTFilter(boost::shared_ptr<VFIRFilter> filter)
    : filter_(std::move(filter)), size_(filter_->GetSize()), taps_(filter_->GetCount()) {
    // Only the first m / 2 + 1 values exist in the half spectrum of a real
    // transform, and only those are read by the inverse one.
    for (std::size_t i = 0; size_ > 0 && i < size_ / 2 + 1; ++i) {
        const std::complex<double> r = filter_->GetResponse(i);
        halfResponse_.push_back(r.real());
        halfResponse_.push_back(r.imag());
    }
    const std::size_t m = std::max<std::size_t>(size_, 1);
    realIn_ = static_cast<double*>(fftw_malloc(sizeof(double) * m));
    spectrum_ = fftw_malloc(sizeof(fftw_complex) * m);
    realOut_ = static_cast<double*>(fftw_malloc(sizeof(double) * m));
    // Null plans let the destructor run after the early return below.
    forward_ = inverse_ = nullptr;
    // A filter without a response never completes a block.
    if (size_ == 0) return;
    std::lock_guard<std::mutex> lock(PlanMutex());
    forward_ = fftw_plan_dft_r2c_1d(static_cast<int>(size_), realIn_, static_cast<fftw_complex*>(spectrum_),
                                    FFTW_ESTIMATE);
    inverse_ = fftw_plan_dft_c2r_1d(static_cast<int>(size_), static_cast<fftw_complex*>(spectrum_), realOut_,
                                    FFTW_ESTIMATE);
}

VFFTFilter::~VFFTFilter() {
    {
        std::lock_guard<std::mutex> lock(PlanMutex());
        if (forward_) fftw_destroy_plan(static_cast<fftw_plan>(forward_));
        if (inverse_) fftw_destroy_plan(static_cast<fftw_plan>(inverse_));
    }
    fftw_free(realIn_);
    fftw_free(spectrum_);
    fftw_free(realOut_);
}

void VFFTFilter::Put(const VPoint& point) {
    input_.push_back(point);
    // With 201 taps and M = 250 the first block runs at point 250, later ones after every 49
    // further points.
    if (size_ > 0 && input_.size() - head_ == size_) ProcessBlock();
}

void VFFTFilter::ProcessBlock() {
    const std::size_t m = size_;
    const std::size_t k = taps_;
    const VPoint* block = input_.data() + head_;
    bool corrupt = false;
    for (std::size_t i = 0; i < m; ++i) {
        realIn_[i] = block[i].GetValue();
        corrupt = corrupt || block[i].IsCorrupt();
    }
    fftw_execute(static_cast<fftw_plan>(forward_));
    auto* spectrum = static_cast<fftw_complex*>(spectrum_);
    for (std::size_t i = 0; i < halfResponse_.size() / 2; ++i) {
        const double rr = halfResponse_[2 * i], ri = halfResponse_[2 * i + 1];
        const double re = spectrum[i][0], im = spectrum[i][1];
        // The product with the conjugate of the response makes this a correlation: output j sums
        // tap t times input j + t. A plain product would apply the taps in reverse.
        spectrum[i][0] = re * rr + im * ri;
        spectrum[i][1] = im * rr - re * ri;
    }
    fftw_execute(static_cast<fftw_plan>(inverse_));
    if (m != k) {
        // Past j = m - k the circular sums wrap to the start of the block, so only the first m - k
        // are taken. Dividing by n undoes the scale of FFTW's unnormalised forward and inverse
        // pair.
        const double n = static_cast<double>(m);
        for (std::size_t j = 0; j + k < m; ++j)
            output_.push_back(VPoint(block[j + k / 2].GetCoord(), realOut_[j] / n, corrupt));
    }
    // The last k points stay for the next block.
    if (m > k) head_ += m - k;
    // After a step k points remain queued, so waiting for head_ >= k means an erase never moves
    // more points than it drops.
    if (head_ > 0 && head_ >= k) {
        input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
    }
}

void VFFTFilter::Flush() {
    for (std::size_t i = head_; i < input_.size(); ++i) output_.push_back(input_[i]);
    input_.clear();
    head_ = 0;
}
