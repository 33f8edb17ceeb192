#pragma once
// The computed codes of the track statistics, the rail cant areas, the rail
// creep and the switches of a ride, as rows of the computed-code table call
// them: each fills its member from the data set, and the text function gives
// the last error text of a failure.
#include <cstdint>
#include <optional>
#include <string>

class VDataSet;

// 91: the statistics sequence. Its required inputs load in turn, with
// progress lines in the log at level 4; a missing alignment or the gauge
// channel of the options (replaced by the spare one) only warn at level 2.
bool LoadStatistics(VDataSet& data, std::int32_t code, std::uint16_t category);
// The load error of the statistics; none when an input of the sequence
// failed (its own text stays).
std::optional<std::wstring> StatisticsText(VDataSet& data, std::int32_t code);
// 145.
bool LoadPrNgrAreas(VDataSet& data, std::int32_t code, std::uint16_t category);
std::optional<std::wstring> PrNgrAreasText(VDataSet& data, std::int32_t code);
// 256.
bool LoadRailMovement(VDataSet& data, std::int32_t code, std::uint16_t category);
std::optional<std::wstring> RailMovementText(VDataSet& data, std::int32_t code);
// 171: the switches with the header text at offset 33 as the name, read as
// UTF-8 when it is well-formed, else as Windows-1251.
bool LoadRailSwitches(VDataSet& data, std::int32_t code, std::uint16_t category);
std::optional<std::wstring> RailSwitchesText(VDataSet& data, std::int32_t code);
