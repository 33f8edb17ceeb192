#pragma once
// The codes that the ride data set computes rather than reads: one row per
// code with what must load first, what else is loaded, the calculation and
// the failure text. VDataSet::Load runs a row: each code of the must list in
// turn (the first that fails ends the load, its text kept), each code of the
// also list (results not used), then the calculation.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class VDataSet;

struct VComputedCode {
    std::int32_t code;
    std::vector<std::int32_t> must;
    std::vector<std::int32_t> also;
    // Fills the code's member from the data set; the result is the load's.
    bool (*calculate)(VDataSet& data, std::int32_t code, std::uint16_t category);
    // The last error text of a failed calculation; none keeps the text as
    // the calculation left it.
    std::optional<std::wstring> (*failure)(VDataSet& data, std::int32_t code);
    // Whether a successful load puts the code into the loaded set.
    bool entersLoadedSet;
};

// The row of the code; none when the data set does not compute it.
const VComputedCode* FindComputedCode(std::int32_t code);
