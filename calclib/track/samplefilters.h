#pragma once
// Per-sample flags that several calculations filter their samples by, made
// once per calculation so that a long ride is not searched sample by sample.
#include <cstdint>
#include <vector>

class VAbsCoordData;
class VAprinfo;
class VSidewayList;

// 1 for every sample whose coordinate lies on a switch (VAprinfo::IsSwitch).
std::vector<std::uint8_t> MarkSwitchSamples(const VAprinfo& aprinfo, const VAbsCoordData& absCoord);
// 1 for every one of n samples that a side way of kind 1 holds
// (VSidewayList::IsOnSideway); all 0 for a list not loaded.
std::vector<std::uint8_t> MarkSidewaySamples(const VSidewayList& sideways, std::size_t n);
