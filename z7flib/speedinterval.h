#pragma once
// A band of train speeds in whole km/h, each end included or not.
#include <cstdint>

struct VSpeedInterval {
    std::int32_t from = 0;
    bool fromInclusive = false;
    std::int32_t to = 0;
    bool toInclusive = false;

    bool Contains(std::int32_t speed) const {
        const bool low = (fromInclusive && from == speed) || from < speed;
        return low && ((toInclusive && to == speed) || speed < to);
    }
};
