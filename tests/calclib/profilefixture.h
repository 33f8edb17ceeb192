#pragma once
// Rides of the profile tests: a way of kilometres with one speed record per
// given stretch, and a ride data file with coordinates, a speed (moving
// forward), the corrupt-sample words, a gradient and that way, opened by a
// data set.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "calclib/aprinfo/aprinfo.h"
#include "calclib/dataset/dataset.h"
#include "common/test_support.h"
#include "overstepsupport.h"
#include "ridewriter.h"

namespace calctest {

// The profile options for a test: the gradient, no binding (pinned to the
// marks when one is switched on), the centre line.
struct UnboundProfileOptions {
    CalcOption pitch{L"USE_TANGAGE", L"Нет"};
    CalcOption gps{L"USE_GPS_ALTITUDE", L"Нет"};
    CalcOption gnss{L"USE_GNSS_ALTITUDE", L"Нет"};
    CalcOption marks{L"USE_PROFILE_REFERENCE_POINTS", L"Нет"};
    CalcOption bind{L"BIND_PROFILE", L"Да"};
    CalcOption type{L"PROFILE_TYPE", L"по средней линии"};
};

struct SpeedStretch {
    double from, to;
    int speed;  // km/h of category 0
};

// Kilometres of 1000 m from km 1 at 0 up to 20 km and the stretches'
// speeds.
VAprinfo ProfileWay(std::initializer_list<SpeedStretch> speeds);

class ProfileRide {
public:
    // Samples at x with the gradient (per mille) at each coordinate; more
    // writes whatever else the test needs.
    ProfileRide(const std::vector<double>& x, const std::function<float(double)>& gradient, const VAprinfo& way,
                const std::function<void(RideWriter&)>& more = {});
    // Opened for reading; the a-priori data are read with it.
    VDataSet& Open();

    testing_support::TempFolder folder;
    std::string path = folder.File("ride.z7f");
    VDataSet data;
};

}  // namespace calctest
