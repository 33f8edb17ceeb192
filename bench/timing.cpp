/*
 * Times a piece of work by the monotonic clock, repeats it for the shortest run, and prints a
 * ratio beside its goal.
 */
#include "timing.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Best(const std::function<void()>& work) {
    // 1e9 seconds is some 31 years, so the first run replaces it.
    double best = 1e9;
    for (int i = 0; i < kBenchRuns; ++i) best = std::min(best, Seconds(work));
    return best;
}

void Ratio(const char* name, double value, const char* op, double bound) {
    std::printf("ratio %s %.3f goal %s %g\n", name, value, op, bound);
}
