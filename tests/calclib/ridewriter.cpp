#include "ridewriter.h"

#include <gtest/gtest.h>

#include "z7flib/bytes.h"
#include "z7flib/z7support.h"

namespace calctest {

RideWriter::RideWriter(const std::string& path) {
    Z7_NO_THROW(file_.Open(z7test::W(path), 3));
    StoreU32(header_.GetBytes() + VRideHeader::kValidityC, 1);
}

RideWriter::~RideWriter() {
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
    for (std::size_t i = 0; i < n; ++i) x[i] = start + static_cast<double>(i) * step;
    return x;
}

}  // namespace calctest
