#pragma once
// What the benchmark programs share: timing a piece of work and printing a
// goal line.
#include <functional>

// How often Best runs the work.
constexpr int kBenchRuns = 3;

// Wall-clock seconds of one run of the work (a monotonic clock).
double Seconds(const std::function<void()>& work);
// The shortest of kBenchRuns runs.
double Best(const std::function<void()>& work);
// "ratio NAME VALUE goal OP BOUND", the line scripts/bench.sh collects.
void Ratio(const char* name, double value, const char* op, double bound);
