#pragma once
// One sample of a parameter as the data processors see it: its coordinate
// and value with the corrupt and side-way flags and what else the ride knows
// at that sample.
#include <cstdint>

class VPoint {
public:
    VPoint(double coord, double value) : coord_(coord), value_(value) {}
    VPoint(double coord, double value, bool corrupt) : coord_(coord), value_(value), corrupt_(corrupt) {}
    VPoint(double coord, double value, bool corrupt, bool sideway, std::int32_t dpp, std::int32_t pprKadrCode,
           std::int32_t pprFileCode, double latitude, double longitude, double altitude, double time)
        : coord_(coord), value_(value), corrupt_(corrupt), sideway_(sideway), dpp_(dpp), pprKadrCode_(pprKadrCode),
          pprFileCode_(pprFileCode), latitude_(latitude), longitude_(longitude), altitude_(altitude), time_(time) {}

    // Absolute coordinate, metres.
    double GetCoord() const { return coord_; }
    double GetValue() const { return value_; }
    const bool& IsCorrupt() const { return corrupt_; }
    bool& IsCorrupt() { return corrupt_; }
    bool IsSideway() const { return sideway_; }
    std::int32_t GetDPP() const { return dpp_; }
    std::int32_t GetPPRKadrCode() const { return pprKadrCode_; }
    std::int32_t GetPPRFileCode() const { return pprFileCode_; }
    double GetLatitude() const { return latitude_; }
    double GetLongitude() const { return longitude_; }
    double GetAltitude() const { return altitude_; }
    // Seconds.
    double GetTime() const { return time_; }
    // Neither corrupt nor on a side way.
    bool IsValid() const { return !corrupt_ && !sideway_; }

private:
    double coord_;
    double value_;
    bool corrupt_ = false;
    bool sideway_ = false;
    std::int32_t dpp_ = 0;
    std::int32_t pprKadrCode_ = 0;
    std::int32_t pprFileCode_ = 0;
    double latitude_ = 0;
    double longitude_ = 0;
    double altitude_ = 0;
    double time_ = 0;
};
