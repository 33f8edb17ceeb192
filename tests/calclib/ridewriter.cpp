/*
 * Writes ride files for the tests block by block: the constructor opens the file, the Values and
 * List calls add blocks, and Close puts the header in and ends the writing, at the latest when the
 * writer is destroyed.
 */
#include "ridewriter.h"

#include <gtest/gtest.h>

#include "aprinfofixture.h"
#include "z7flib/bytes.h"
#include "z7flib/parameterregistry.h"
#include "z7flib/z7support.h"

namespace calctest {

RideWriter::RideWriter(const std::string& path) {
    Z7_NO_THROW(file_.Open(z7test::W(path), 3));
    // This changes only the header in memory; it reaches the file in Close.
    StoreU32(header_.GetBytes() + VRideHeader::kValidityC, 1);
}

RideWriter::~RideWriter() {
    // A test may call Close itself to read the file early; the check then keeps the destructor
    // from writing the header again.
    if (file_.IsOpen()) Close();
}

RideWriter& RideWriter::Coordinates(const std::vector<double>& x) { return Values<double>(11, x); }

void RideWriter::Check(bool saved, std::uint32_t blockType) {
    EXPECT_TRUE(saved) << "block " << blockType << " not written";
}

void RideWriter::Close() {
    EXPECT_TRUE(header_.CopyTo(file_));
    file_.Close();
}

std::vector<double> CoordinatesFrom(double start, std::size_t n, double step) {
    std::vector<double> x(n);
    // Each coordinate is computed from the start, not from its neighbour, so rounding does not
    // pile up: start 100 and step 0.25 give 100.75 at i = 3.
    for (std::size_t i = 0; i < n; ++i) x[i] = start + static_cast<double>(i) * step;
    return x;
}

void WriteChannel(RideWriter& ride, std::int32_t code, const std::vector<float>& values) {
    ride.Values<float>(static_cast<std::uint32_t>(GetParameterBlockType(code)), values);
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
    if (parameter.GetCorrupt()->GetSize() < parameter.GetCount()) parameter.GetCorrupt()->Resize(parameter.GetCount());
    parameter.GetCorrupt()->Set(i, true);
}

}  // namespace calctest
