#pragma once
// The scale table of one axis: world units per centimetre of the page.
#include <cstddef>
#include <set>

class VScaleSteps {
public:
    // The 63 standard steps from 0.01 to 1000, the smallest current.
    VScaleSteps();

    size_t GetCount() const { return steps_.size(); }
    // The n-th step in ascending order; the fallback 10 past the end.
    double GetStep(size_t n) const;
    // The fallback when the table is empty.
    double GetCurrent() const;
    // Inserts the value when it is not in the table yet and makes it current.
    void SetCurrent(double step);

private:
    std::set<double> steps_;
    double current_ = 0;
    double fallback_ = 10;
};
