#include "calclib/windowsum.h"

#include <cmath>

void VWindowSum::Add(double y) {
    const double t = sum + y;
    if (std::fabs(sum) >= std::fabs(y))
        compensation += (sum - t) + y;
    else
        compensation += (y - t) + sum;
    sum = t;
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
    Add(-oldest);
}
