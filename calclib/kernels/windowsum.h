#pragma once
// The sum of the values inside a window that slides along a ride: a value
// enters at the back, the oldest leaves at the front. Compensated
// (Neumaier) summation keeps many additions and removals free of drift.
// VRunningTotals: the same sums of an array from its start, read anywhere.
#include <cstddef>
#include <deque>
#include <vector>

#include "calclib/kernels/blockprefixes.h"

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

    // One compensated addition of y to sum and compensation.
    static void AddCompensated(double& sum, double& compensation, double y);

private:
    void Add(double y);
};

// At(k): the total of a VWindowSum after the first k values of the array were
// pushed (0 for k = 0), the same sums as one pass over the array, summed a
// block at a time without an array as long as it (VBlockPrefixes).
class VRunningTotals {
public:
    explicit VRunningTotals(const std::vector<float>& values) : prefixes_(values, VAddValue{}) {}

    // k <= the array's size.
    double At(std::size_t k) const { return prefixes_[k].total; }

private:
    // A VWindowSum's running state, without its window.
    struct VState {
        double sum = 0;
        double compensation = 0;
        double total = 0;
    };
    struct VAddValue {
        VState operator()(VState state, float value) const;
    };
    VBlockPrefixes<VState, VAddValue> prefixes_;
};
