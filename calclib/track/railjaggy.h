#pragma once
// The per-kilometre statistics of the short irregularities of the rail
// running surface (code 208): for every kilometre of the ride and each of the
// six channels, the largest value, mean, standard deviation and share of the
// samples that lie strictly inside the channel's impulse norm, away from
// switches, joints and side ways.
#include <cstdint>
#include <deque>
#include <string>

class VDataSet;
struct VRailJaggyContext;

// Running statistics of one channel.
struct VRailJaggyAccumulator {
    std::uint64_t count = 0;
    double max = -1.7976931348623157e308;
    double sum = 0;
    // The population variance so far.
    double variance = 0;

    void Add(double v);
};

// One channel of one kilometre.
struct VRailJaggyStat {
    double maxValue = 0;
    double mean = 0;
    double sko = 0;
    // Counted samples over the samples of the kilometre, a fraction.
    double share = 0;
    std::int32_t baseCode = 0;
    std::int32_t side = 0;
};

class VRailJaggyKm {
public:
    // The kilometre number as text.
    std::wstring name;
    // The coordinates of its first and last sample.
    double start = 0;
    double end = 0;
    // (2, left), (2, right), (7, left), (7, right), (15, left), (15, right).
    std::deque<VRailJaggyStat> stats;

    // Over the samples from s to e (indexes clamped to the ride); the
    // channels, a-priori data, joints, marks and side ways of the data set.
    VRailJaggyKm(const std::wstring& name_, VDataSet& data, double s, double e);
    // The same with the channels, options and per-sample lookups of the
    // whole ride, made once for every kilometre of a calculation.
    VRailJaggyKm(const std::wstring& name_, const VRailJaggyContext& context, double s, double e);
};

class VRailJaggyKmList {
public:
    bool loaded = false;
    std::deque<VRailJaggyKm> kilometres;

    // True at once when loaded. Loads the coordinates, gaps, joints, the six
    // channels of IMPULSE_SOURCE and the side ways; false, not loaded, when
    // the coordinates or a channel do not load.
    bool Load(VDataSet& data);
    // A record per a-priori kilometre over the ride's coordinates.
    void Calculate(VDataSet& data);
};
