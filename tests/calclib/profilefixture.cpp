/*
 * Builds a way of twenty kilometres and writes a ride file in the constructor; Open then reads
 * that file through the data set. The writer is a local of the constructor, so it is gone before
 * Open can run.
 */
#include "profilefixture.h"

#include <gtest/gtest.h>

#include "aprinfofixture.h"
#include "z7flib/parameterregistry.h"
#include "z7flib/z7support.h"

namespace calctest {

VAprinfo ProfileWay(std::initializer_list<SpeedStretch> speeds) {
    VAprinfo way(1);
    way.dirCode = L"10301";
    way.wayName = L"1";
    way.absCoordBase = 0;
    way.absCoordEnd = 20000;
    // Kilometre 3, for example, runs from 2000 to 3000, and the twentieth ends at absCoordEnd.
    for (int km = 1; km <= 20; ++km) way.kmList.Add(KmOver(km, (km - 1) * 1000.0, km * 1000.0, 1000));
    for (const SpeedStretch& s : speeds) way.speedList.Add(SpeedOver(s.from, s.to, {{0, s.speed}}));
    return way;
}

ProfileRide::ProfileRide(const std::vector<double>& x, const std::function<float(double)>& gradient,
                         const VAprinfo& way, const std::function<void(RideWriter&)>& more) {
    RideWriter ride(path);
    ride.Coordinates(x);
    ride.Values<std::uint32_t>(13, std::vector<std::uint32_t>(x.size(), 0));
    ride.Values<float>(GetParameterBlockType(7), std::vector<float>(x.size(), 60));
    std::vector<float> g;
    for (double c : x) g.push_back(gradient(c));
    ride.Values<float>(GetParameterBlockType(28), g);
    VAprinfo copy = way;
    ride.List(copy, 10);
    // Calling an empty std::function would throw, and the default argument is empty.
    if (more) more(ride);
}

VDataSet& ProfileRide::Open() {
    EXPECT_TRUE(data.Open(VFilePath(z7test::W(path)), 1)) << data.GetErrorText();
    return data;
}

}  // namespace calctest
