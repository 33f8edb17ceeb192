/*
 * Keeps an ascending set of scale steps, filled with a standard table and extended by SetCurrent,
 * whose value becomes the current step.
 */
#include "grlib/scalesteps.h"

#include <iterator>

VScaleSteps::VScaleSteps() {
    // Accumulated exactly so: the rounding of the running sums is part of the
    // table (0.060000000000000005, 0.09999999999999999 beside 0.1, no 1).
    struct Run {
        double from, increment, limit;
        bool inclusive;
    };
    const Run runs[] = {
        {0.01, 0.01, 0.1, false}, {0.1, 0.1, 1.0, false}, {2.0, 1.0, 10.0, false},
        {15.0, 5.0, 100.0, false}, {150.0, 50.0, 1000.0, true},
    };
    // The limit is tested after adding, so the run from 2 inserts 2 to 9 but not 10, while the
    // inclusive last run does reach 1000.
    for (const Run& run : runs) {
        double x = run.from;
        do {
            steps_.insert(x);
            x = x + run.increment;
        } while (run.inclusive ? x <= run.limit : x < run.limit);
    }
    current_ = *steps_.begin();
}

double VScaleSteps::GetStep(size_t n) const {
    if (n >= steps_.size()) return fallback_;
    return *std::next(steps_.begin(), static_cast<std::ptrdiff_t>(n));
}

double VScaleSteps::GetCurrent() const { return steps_.empty() ? fallback_ : current_; }

void VScaleSteps::SetCurrent(double step) {
    // A new value shifts the GetStep index of every larger step.
    steps_.insert(step);
    current_ = step;
}
