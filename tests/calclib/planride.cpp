/*
 * Generates a synthetic ride with one curve and stores it as a ride data file for tests to load.
 * The curvature is the source: cant and heading are derived from it sample by sample, and the same
 * breakpoints reappear as curve marks. The file is complete once the PlanRideFile constructor
 * returns, and Open then reads it through the data set.
 */
#include "planride.h"

#include <cmath>

#include "aprinfofixture.h"
#include "baselib/trackunits.h"
#include "calclib/plan/curvelist.h"
#include "z7flib/parameterregistry.h"
#include "z7flib/z7support.h"

namespace calctest {

namespace {

double CurvatureAt(double s) {
    if (s < 200) return 0;
    if (s < 300) return 50 * (s - 200) / 100;
    if (s < 600) return 50;
    if (s < 700) return 50 * (700 - s) / 100;
    return 0;
}

}  // namespace

PlanRide::PlanRide() {
    // The extra one keeps both ends: 900 / 0.25 + 1 = 3601 samples.
    const std::size_t n = static_cast<std::size_t>(900 / kPlanRideStep) + 1;
    for (std::size_t i = 0; i < n; ++i) {
        const double s = i * kPlanRideStep;
        x.push_back(kPlanRideStart + s);
        curvature.push_back(CurvatureAt(s));
        // Curvature 50 gives the 100 mm that the level marks below repeat, so change them
        // together.
        cant.push_back(2 * curvature.back());
        // The trapezoids are exact: the curvature is linear between samples.
        course.push_back(i == 0 ? 0.3
                                : course.back() + (curvature[i - 1] + curvature[i]) * kPlanRideStep / 2 / 50000);
    }
}

// There is no range check: s must lie within 0 to 900, or the index misses the samples.
std::size_t PlanRide::At(double s) const { return static_cast<std::size_t>(std::lround(s / kPlanRideStep)); }

std::vector<float> PlanRide::Floats(const std::vector<double>& values) const {
    return std::vector<float>(values.begin(), values.end());
}

VAprinfo PlanRideAprinfo(int passengerSpeed, int freightSpeed) {
    VAprinfo way(1);
    way.dirCode = L"10301";
    way.wayName = L"1";
    way.absCoordBase = 100000;
    way.absCoordEnd = 101000;
    way.kmList.Add(KmOver(100, 100000, 101000, 1000));
    way.speedList.Add(SpeedOver(100000, 101000, {{0, passengerSpeed}, {1, freightSpeed}}));
    return way;
}

PlanRideFile::PlanRideFile(int passengerSpeed, int freightSpeed,
                           const std::function<void(RideWriter&, const PlanRide&)>& more) {
    RideWriter writer(path);
    writer.Coordinates(ride.x);
    writer.Values<std::uint32_t>(13, std::vector<std::uint32_t>(ride.x.size(), 0));
    writer.Values<float>(GetParameterBlockType(26), ride.Floats(ride.course));
    writer.Values<float>(GetParameterBlockType(29), ride.Floats(ride.cant));
    writer.Values<float>(GetParameterBlockType(30), ride.Floats(ride.curvature));
    std::vector<float> alignment;
    for (double k : ride.curvature) alignment.push_back(static_cast<float>(CurvatureToVersine(k)));
    writer.Values<float>(GetParameterBlockType(38), alignment);
    VAprinfo way = PlanRideAprinfo(passengerSpeed, freightSpeed);
    writer.List(way, 10);
    VCurve curve;
    // Marks are placed by sample index, not metres: 200 m becomes sample 800. The values must
    // agree with CurvatureAt and the cant at these points.
    const double at[] = {200, 300, 600, 700}, plan[] = {0, 50, 50, 0}, level[] = {0, 100, 100, 0};
    for (int i = 0; i < 4; ++i) {
        curve.AddPlanMark(ride.At(at[i]), plan[i]);
        curve.AddLevelMark(ride.At(at[i]), level[i]);
    }
    VCurveList curves;
    curves.Add(curve);
    writer.List(curves, 15);
    writer.List(curves, 154);
    // An empty function would throw if called. Running last, it finds the standard blocks already
    // written.
    if (more) more(writer, ride);
}

VDataSet& PlanRideFile::Open() {
    data.Open(VFilePath(z7test::W(path)), 1);
    return data;
}

}  // namespace calctest
