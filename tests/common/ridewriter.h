#pragma once
// Ride data files for the tests, written through the program's own writers:
// the data file, its ride header record, the parameter arrays and the lists'
// own Save. A block that is not written throws std::runtime_error.
#include <cstdint>
#include <string>
#include <vector>

#include "calclib/dataset/mainfile.h"
#include "calclib/dataset/rideheader.h"
#include "z7flib/templateparameter.h"

namespace calctest {

// Creates a ride data file and keeps it open for writing. Its ride header
// record has the value at 881 set, so that the file is a data set's file
// without a-priori data; the record is written into the file on Close.
class RideWriter {
public:
    explicit RideWriter(const std::string& path);
    // Closes the file when it is open.
    ~RideWriter();
    RideWriter(const RideWriter&) = delete;
    RideWriter& operator=(const RideWriter&) = delete;

    VMainFile& File() { return file_; }
    VRideHeader& Header() { return header_; }

    // The absolute coordinates (block 11).
    RideWriter& Coordinates(const std::vector<double>& x);
    // An array of values as a block of the type, written by the parameter
    // array's own Save.
    template <class T>
    RideWriter& Values(std::uint32_t blockType, const std::vector<T>& values) {
        VTemplateParameter<T> parameter;
        parameter.SetValues(values);
        Check(parameter.Save(file_, blockType), blockType);
        return *this;
    }
    // Saves anything with Save(file, block type), as the lists have.
    template <class L>
    RideWriter& List(L& list, std::uint32_t blockType) {
        Check(list.Save(file_, blockType), blockType);
        return *this;
    }
    // Writes the header record and closes the file.
    void Close();

private:
    void Check(bool saved, std::uint32_t blockType);

    VMainFile file_;
    VRideHeader header_;
};

// n coordinates from start at the step, in metres.
std::vector<double> CoordinatesFrom(double start, std::size_t n, double step = 1);

}  // namespace calctest
