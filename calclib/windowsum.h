#pragma once
// The sum of the values inside a window that slides along a ride: a value
// enters at the back, the oldest leaves at the front. Compensated
// (Neumaier) summation keeps many additions and removals free of drift.
// VRunningTotals: the same sums of an array from its start, read anywhere.
#include <cstddef>
#include <deque>
#include <memory>
#include <vector>

class VWindowSum {
public:
    // The values now inside the window, oldest first.
    std::deque<double> values;
    double sum = 0;
    // The accumulated low-order error.
    double compensation = 0;
    // sum + compensation: the value callers read.
    double total = 0;

    void PushBack(double x);
    // Removes and subtracts the oldest value; nothing on an empty window.
    void PopFront();
    // Adds x for good, as PushBack does, without keeping it for PopFront.
    void Accumulate(double x) { Add(x); }

private:
    void Add(double y);
};

// At(k): the total of a VWindowSum after the first k values of the array were
// pushed (0 for k = 0). The totals are summed a block at a time when first
// read, from the state saved where the block starts: the same sums as one
// pass over the array, without an array as long as it. Reads that move
// forward, the two ends of a window narrower than a block, stay in the two
// blocks kept; one further back sums its block again.
class VRunningTotals {
public:
    explicit VRunningTotals(const std::vector<float>& values);

    // k <= the array's size.
    double At(std::size_t k);

private:
    static constexpr std::size_t kBlock = 4096;
    struct VState {
        double sum;
        double compensation;
    };
    struct VBlock {
        std::size_t block = static_cast<std::size_t>(-1);
        // The totals after from, from + 1, ..., from + kBlock values.
        std::unique_ptr<double[]> totals;
    };
    const double* Block(std::size_t block);

    const std::vector<float>& values_;
    // The state where each block summed so far starts.
    std::vector<VState> starts_;
    // The block read last in front.
    VBlock blocks_[2];
};
