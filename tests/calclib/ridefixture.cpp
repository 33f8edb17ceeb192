/*
 * Writes a temporary ride file through a RideWriter that is destroyed at the constructor's end, so
 * that Open later reads a finished file from the same path, and alters loaded parameters in place
 * for the tests.
 */
#include "ridefixture.h"

#include "aprinfofixture.h"
#include "z7flib/parameterregistry.h"
#include "z7flib/z7support.h"

namespace calctest {

void WriteChannel(RideWriter& ride, std::int32_t code, const std::vector<float>& values) {
    ride.Values<float>(static_cast<std::uint32_t>(GetParameterBlockType(code)), values);
}

void FillParameter(VDataSet& data, std::int32_t code, const std::vector<float>& values) {
    VParameter& parameter = data.GetParameter(code);
    parameter.Create(values.size(), 0, 0);
    for (std::size_t i = 0; i < values.size(); ++i) parameter.At(i) = values[i];
}

RideFixture::RideFixture(const std::vector<double>& coords, const std::function<void(RideWriter&, VAprinfo&)>& more) {
    RideWriter ride(path);
    ride.Coordinates(coords);
    ride.Values<std::uint32_t>(13, std::vector<std::uint32_t>(coords.size(), 0));
    VAprinfo way = MakeWay();
    more(ride, way);
    ride.List(way, 10);
}

VDataSet& RideFixture::Open() {
    data.Open(VFilePath(z7test::W(path)), 1);
    return data;
}

void MarkCorrupt(VParameter& parameter, std::size_t i) {
    // A mask shorter than the samples, an empty one included, is grown before the bit is set; one
    // already long enough keeps its size.
    if (parameter.GetCorrupt()->GetSize() < parameter.GetCount()) parameter.GetCorrupt()->Resize(parameter.GetCount());
    parameter.GetCorrupt()->Set(i, true);
}

}  // namespace calctest
