/*
 * Keeps a compensated sum as values come and go, with one shared addition step for the sliding
 * window and the prefix totals.
 */
#include "calclib/kernels/windowsum.h"

#include <algorithm>
#include <cmath>
#include <utility>

void VWindowSum::AddCompensated(double& sum, double& compensation, double y) {
    const double t = sum + y;
    if (std::fabs(sum) >= std::fabs(y))
        compensation += (sum - t) + y;
    else
        compensation += (y - t) + sum;
    sum = t;
}

void VWindowSum::Add(double y) {
    AddCompensated(sum, compensation, y);
    total = sum + compensation;
}

void VWindowSum::PushBack(double x) {
    values.push_back(x);
    Add(x);
}

void VWindowSum::PopFront() {
    if (values.empty()) return;
    const double oldest = values.front();
    values.pop_front();
    // Removal adds the negated value, so its rounding error is compensated too; sum and
    // compensation are not reset when the window empties.
    Add(-oldest);
}

VRunningTotals::VState VRunningTotals::VAddValue::operator()(VState state, float value) const {
    VWindowSum::AddCompensated(state.sum, state.compensation, value);
    state.total = state.sum + state.compensation;
    return state;
}
