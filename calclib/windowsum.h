#pragma once
// The sum of the values inside a window that slides along a ride: a value
// enters at the back, the oldest leaves at the front. Compensated
// (Neumaier) summation keeps many additions and removals free of drift.
#include <deque>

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

private:
    void Add(double y);
};
