#pragma once
// Small ride data files for the tests of the ride data set, written through
// the program's own writers: the data file, its ride header record, the
// parameter arrays and the lists' own Save.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "calclib/dataset.h"
#include "common/test_support.h"

#include "calclib/mainfile.h"
#include "calclib/rideheader.h"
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

// Marks sample i of a loaded parameter corrupt, sizing a mask it lacks.
void MarkCorrupt(VParameter& parameter, std::size_t i);

}  // namespace calctest
