#pragma once
// A band of train speeds in whole km/h, each end included or not.
#include <cstdint>

struct VSpeedInterval {
    std::int32_t from = -1;
    bool fromInclusive = false;
    std::int32_t to = -1;
    bool toInclusive = false;

    // The undefined band, -1 exclusive to -1 exclusive: it holds no speed.
    constexpr VSpeedInterval() = default;
    // Both ends included.
    constexpr VSpeedInterval(std::int32_t from_, std::int32_t to_)
        : from(from_), fromInclusive(true), to(to_), toInclusive(true) {}
    constexpr VSpeedInterval(std::int32_t from_, bool fromInclusive_, std::int32_t to_, bool toInclusive_)
        : from(from_), fromInclusive(fromInclusive_), to(to_), toInclusive(toInclusive_) {}

    bool Contains(std::int32_t speed) const {
        const bool low = (fromInclusive && from == speed) || from < speed;
        return low && ((toInclusive && to == speed) || speed < to);
    }
};
