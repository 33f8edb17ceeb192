#pragma once
// The heading of the track along the ride, radians, one value per sample:
// the measured heading with the convergence of meridians (COURSE), the
// integral of the curvature of an alignment (COURSE_LEFT, COURSE_RIGHT), and
// the curvature derived from the course (CURV_FROM_KURS, 50000/R).
#include <cmath>
#include <cstddef>
#include <vector>

#include "calclib/dataset/computedparameter.h"

class VDataSet;
class VAbsCoordData;

class VCourse : public VComputedParameter {
public:
    // KURS plus the convergence of meridians between its first and last
    // non-zero samples, then single spikes of more than pi/2 against both
    // neighbours replaced by their mean. False when KURS does not load.
    bool Load(VDataSet& data);
};

class VCourseRich : public VComputedParameter {
public:
    // side -1 RICH_LEFT, 1 RICH_RIGHT: KURS[0] (or 0) plus the compensated
    // trapezoidal sum of curvature / 50000 along the coordinate.
    bool Load(VDataSet& data, int side);
};

class VCurvFromKurs : public VComputedParameter {
public:
    // The least-squares slope of the course over 20 m times 50000.
    bool Load(VParameter& course, const VAbsCoordData& absCoord);
};

// Replaces, in increasing order, every sample of first..last (with both
// neighbours inside the array) that differs by more than pi/2 from both of
// them by their mean; a replaced value is the left neighbour of the next test.
void RemoveCourseSpikes(std::vector<float>& course, std::size_t first, std::size_t last);

// The course from the starting value, one value per coordinate, into
// course: Neumaier's compensated sum of the trapezoidal steps
// (k[i-1] + k[i]) * (x[i] - x[i-1]) / 100000 of the curvature k (50000/R)
// over the coordinates x. curvatureAt(i) gives k[i], asked once for each i
// in order, so that no array of the curvature is needed.
template <class F>
void IntegrateCurvature(std::vector<float>& course, const std::vector<double>& x, double start, F curvatureAt) {
    course.assign(x.size(), 0.0f);
    if (x.empty()) return;
    course[0] = static_cast<float>(start);
    double s = course[0], c = 0;
    double previous = curvatureAt(std::size_t{0});
    for (std::size_t i = 1; i < x.size(); ++i) {
        const double k = curvatureAt(i);
        const double g = (previous + k) * (x[i] - x[i - 1]) / 100000;
        const double t = s + g;
        if (std::fabs(s) >= std::fabs(g))
            c += (s - t) + g;
        else
            c += (g - t) + s;
        s = t;
        course[i] = static_cast<float>(s + c);
        previous = k;
    }
}

// sin(phi) * (lambda - zone meridian) at the sample when USE_CONVERGENCE is
// "Да" and a position pair is loaded (GPS first, then the float pair); else 0,
// and 0 at a sample whose position is no finite number.
double GetMeridianConvergence(VDataSet& data, std::size_t index);
// The same for every sample of a pass: the option and the position pair are
// looked up once, when it is made; they must not change while it is used.
class VMeridianConvergence {
public:
    explicit VMeridianConvergence(VDataSet& data);
    double At(std::size_t index) const;

private:
    VDataSet& data_;
    // The pair in use: the GPS one, else the float one; none gives 0.
    const VTemplateParameter<double>* gpsLatitude_ = nullptr;
    const VTemplateParameter<double>* gpsLongitude_ = nullptr;
    const VParameter* latitude_ = nullptr;
    const VParameter* longitude_ = nullptr;
};
// The ride's central meridian when it is not 0, else the middle of the
// 6-degree zone that holds lambda.
double GetZoneMeridian(VDataSet& data, double lambda);
