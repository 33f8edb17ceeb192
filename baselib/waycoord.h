#pragma once
// A point on a railway way: kilometre and metres into that kilometre.
#include <cstdint>
#include <string>

class VWayCoord {
public:
    std::int32_t km = 0;
    float m = 0.0f;

    VWayCoord() = default;
    VWayCoord(std::int32_t km_, float m_) : km(km_), m(m_) {}

    // "<km> км <m> м", the metres rounded half away from zero.
    std::wstring Format() const;
    // "<km>:<m>".
    std::wstring FormatShort() const;
};

// The size field of a kilometre range as the stored forms carry it.
constexpr std::int32_t kKmRangeSize = 20;

// The way coordinates of the start and end of a section.
struct VKmRange {
    VKmRange() = default;
    VKmRange(std::int32_t startKm, float startM, std::int32_t endKm, float endM)
        : start(startKm, startM), end(endKm, endM) {}

    std::int32_t size = kKmRangeSize;
    VWayCoord start;
    VWayCoord end;

    // The short forms of start and end joined by "-".
    std::wstring Format() const;
};
