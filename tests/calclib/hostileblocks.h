#pragma once
// Keyed blocks whose counts claim far more records than they have keys, of
// every kind a ride carries, and curve marks stored in falling order in both
// forms of the curve block: each written into a ride and opened as the user
// opens a ride. The tests check what the data set answers; bench_blockloads
// times the same loads.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "calclib/plan/curvelist.h"
#include "common/ridewriter.h"

namespace hostileblocks {

struct Kind {
    // A short name for a benchmark line.
    const char* name;
    const char* what;
    // The code whose load reads the block; the a-priori data are read by Open.
    std::int32_t code;
    // Writes the block of n records into the ride.
    std::function<void(calctest::RideWriter& ride, std::uint64_t n)> write;
    // The records of the smaller block; the larger one has four times as many.
    std::uint64_t n;
    // Empty when the block loads; the status of the refusal (the a-priori
    // data's message) otherwise.
    std::wstring refusal;
};

// Every kind. A new curve takes its instruction from the options: the caller
// sets "INSTRUCTION" before it loads curve marks.
const std::vector<Kind>& Kinds();

// Writes a ride of 4n + 2 samples with the kind's block of n records.
void WriteRide(const std::string& path, const Kind& kind, std::uint64_t n);

struct Outcome {
    bool loaded = false;
    std::wstring error;
    std::vector<VCurve> curves;
};

// Opens the ride in a new data set and loads the kind's code.
Outcome Load(const std::string& path, const Kind& kind);

}  // namespace hostileblocks
