#pragma once
// A generated ride of any length, written through the program's own writers
// (RideWriter): samples every 0.25 m from 100 000 m, a pattern that repeats
// every 2 km (a curve of radius 800 m with its transitions, turning left and
// right by turns, its cant, versines and course), a profile, gauge, rail
// gaps, operator (kilometre post), beacon and sleeper-tag marks, satellite
// positions whose
// latitude crosses 56°, and a-priori data that match the ride: kilometres
// with pickets, speeds up to 160 km/h, a switch, a bridge and a check
// section. Its time is linear in the length.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

namespace testing_support {

struct GeneratedRide {
    static constexpr double kStart = 100000;
    static constexpr double kStep = 0.25;
    // The kilometre at the start; each kilometre is 1000 m.
    static constexpr std::int32_t kFirstKm = 100;
    // The curve of every 2 km period: transitions over [800, 900) and
    // [1300, 1400), the circular part between, curvature 50000/800.
    static constexpr double kPeriod = 2000;
    static constexpr double kCurvature = 62.5;
    static constexpr double kCant = 100;
    // Rail gaps on both threads every 25 m, at 12.5 m into each rail.
    static constexpr double kRailLength = 25;
    // Sleeper tags every 100 m from 50 m; beacons every 500 m.
    static constexpr double kTagStep = 100;
    static constexpr double kBeaconStep = 500;
    // Where the latitude crosses 56°.
    static constexpr double kDegreeCrossing = 101110;
    // The a-priori objects, within the first 5 km (shorter rides hold those
    // that fit).
    static constexpr double kSwitchStart = 101500, kSwitchEnd = 101530;
    static constexpr double kBridgeStart = 102500, kBridgeEnd = 102560;
    static constexpr double kCheckStart = 103000, kCheckEnd = 103200;

    // The number of samples of a ride of the length.
    static std::size_t SampleCount(double lengthMetres);
    // The curvature, cant and car speed (km/h) at a coordinate.
    static double Curvature(double x);
    static double Cant(double x);
    static double Speed(double x);
};

// What a ride holds beyond its coordinates: stored blocks left out, and
// the curve markings, whose curves read the process's detection options.
struct GeneratedRideContent {
    // Registry codes of stored channels and lists that the ride leaves out
    // (1 the a-priori data).
    std::set<std::int32_t> without;
    // What the computed codes read besides: rail temperatures, wear, rail
    // inclinations, short irregularities, body and axle-box accelerations,
    // the sensors of the gauge under load, ballast, conicity, rail lengths,
    // sleepers, profile marks, a stored joint assessment and the marked and
    // model curves (one a period; their curves read the detection option
    // "INSTRUCTION", which must be loaded).
    bool everyCode = false;
};

// Writes the ride (at least two samples) into a new file at the path;
// throws std::runtime_error when a block is not written.
void WriteGeneratedRide(const std::string& path, double lengthMetres);
void WriteGeneratedRide(const std::string& path, double lengthMetres, const GeneratedRideContent& content);

}  // namespace testing_support
