/*
 * Keeps the ride header in memory while blocks are written and copies it into the file last, so
 * changes made through Header() before Close() still reach it.
 */
#include "common/ridewriter.h"

#include <stdexcept>

#include "baselib/text.h"
#include "z7flib/bytes.h"

namespace calctest {

RideWriter::RideWriter(const std::string& path) {
    file_.Open(StringToWString(path), 3);
    StoreU32(header_.GetBytes() + VRideHeader::kValidityC, 1);
}

RideWriter::~RideWriter() {
    if (file_.IsOpen()) {
        // The result is ignored here, as a destructor must not throw; Close() reports a failure as
        // block 0.
        header_.CopyTo(file_);
        file_.Close();
    }
}

RideWriter& RideWriter::Coordinates(const std::vector<double>& x) { return Values<double>(11, x); }

void RideWriter::Check(bool saved, std::uint32_t blockType) {
    if (!saved) throw std::runtime_error("block " + std::to_string(blockType) + " not written");
}

void RideWriter::Close() {
    Check(header_.CopyTo(file_), 0);
    file_.Close();
}

std::vector<double> CoordinatesFrom(double start, std::size_t n, double step) {
    std::vector<double> x(n);
    // Multiplying, rather than adding up steps, keeps rounding errors from accumulating.
    for (std::size_t i = 0; i < n; ++i) x[i] = start + static_cast<double>(i) * step;
    return x;
}

}  // namespace calctest
