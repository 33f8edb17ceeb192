#pragma once
// The ride data set's computed codes of the profile: the profile (83), its
// slope lists (105 to 109), the ideal profile (113) and the deviations from
// it (95), the profile's jaggedness (103) with its oversteps (126), and the
// vertical accelerations from it (102) with theirs (129). Each fills its
// member from the data set and gives the load's result.
#include <cstdint>
#include <optional>
#include <string>

class VDataSet;

bool LoadProfile(VDataSet& data, std::int32_t code, std::uint16_t category);
bool LoadSlopeList(VDataSet& data, std::int32_t code, std::uint16_t category);
bool LoadAproxProfile(VDataSet& data, std::int32_t code, std::uint16_t category);
bool LoadDiffProfile(VDataSet& data, std::int32_t code, std::uint16_t category);
bool LoadJaggyProfile(VDataSet& data, std::int32_t code, std::uint16_t category);
bool LoadAccelerationVertical(VDataSet& data, std::int32_t code, std::uint16_t category);
bool LoadJaggyProfileOverstepList(VDataSet& data, std::int32_t code, std::uint16_t category);
bool LoadAccelerationVerticalOverstepList(VDataSet& data, std::int32_t code, std::uint16_t category);
// The load error of a slope list with its status.
std::optional<std::wstring> SlopeListStatus(VDataSet& data, std::int32_t code);
