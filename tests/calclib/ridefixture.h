#pragma once
// Ride files of the calculation tests: a channel by its registry code, a ride
// with coordinates, clear corrupt words and an a-priori way, and corrupt
// samples of a loaded parameter.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "calclib/dataset/dataset.h"
#include "common/ridewriter.h"
#include "common/test_support.h"

namespace calctest {

// A float channel of a registry code, in the code's block.
void WriteChannel(RideWriter& ride, std::int32_t code, const std::vector<float>& values);

// A ride file in a temporary folder with the coordinates, the corrupt-sample
// words (all clear), the way of MakeWay and what the steps add (they may
// change the way before it is written), and a data set to open it.
class RideFixture {
public:
    RideFixture(const std::vector<double>& coords, const std::function<void(RideWriter&, VAprinfo&)>& more);
    VDataSet& Open();

    testing_support::TempFolder folder;
    std::string path = folder.File("ride.z7f");
    VDataSet data;
};

// A parameter of n samples of one value.
struct Filled : VParameter {
    Filled(std::size_t n, float value) { Create(n, 0, value); }
};

// The data set's parameter of the code made anew with the values.
void FillParameter(VDataSet& data, std::int32_t code, const std::vector<float>& values);

// Marks sample i of a loaded parameter corrupt, sizing a mask it lacks.
void MarkCorrupt(VParameter& parameter, std::size_t i);

}  // namespace calctest
