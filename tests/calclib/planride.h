#pragma once
// A generated ride for the plan calculations: x from 100 000 m every 0.25 m
// over 900 m; heading 0.3 rad; 200 m straight, a 100 m clothoid from 0 to
// curvature 50 (R 1000 m), 300 m of circle, a 100 m clothoid back and 200 m
// straight; the cant follows the curvature up to 100 mm. It is written as a
// ride data file with the heading, the alignment, the curvature and the cant,
// no corrupt samples, the curve marked and as the model, and a-priori data whose one speed record covers the ride.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calclib/dataset/dataset.h"
#include "common/test_support.h"
#include "overstepsupport.h"
#include "ridewriter.h"

namespace calctest {

constexpr double kPlanRideStart = 100000;
constexpr double kPlanRideStep = 0.25;

struct PlanRide {
    std::vector<double> x;
    // Curvature 50000/R, heading (rad) and cant (mm) per sample.
    std::vector<double> curvature;
    std::vector<double> course;
    std::vector<double> cant;

    PlanRide();
    // The sample at s metres from the start.
    std::size_t At(double s) const;
    std::vector<float> Floats(const std::vector<double>& values) const;
};

// The ride as a file in its own folder, with the speeds of categories 0 and 1
// over it, opened by a data set.
class PlanRideFile {
public:
    // Anything more is written by `more` before the file closes.
    explicit PlanRideFile(int passengerSpeed = 100, int freightSpeed = 80,
                          const std::function<void(RideWriter&, const PlanRide&)>& more = {});
    VDataSet& Open();

    PlanRide ride;
    testing_support::TempFolder folder;
    std::string path = folder.File("plan.z7f");
    VDataSet data;
};

// The options the plan calculations read: the instruction of the curves,
// no convergence of meridians, no irregularities computed on curves.
class PlanRideTest : public testing::Test {
protected:
    DetectOption instruction{L"INSTRUCTION", L"ЦДИ-436/р"};
    DetectOption onCurves{L"JAGGY_PLAN_ON_CURVES", L"Нет"};
    CalcOption convergence{L"USE_CONVERGENCE", L"Нет"};
};

// The a-priori data of the ride: kilometre 100 over [100000, 101000) and one
// speed record.
VAprinfo PlanRideAprinfo(int passengerSpeed, int freightSpeed);

}  // namespace calctest
