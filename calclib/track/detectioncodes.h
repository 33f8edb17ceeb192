#pragma once
// The ride data set's loads of the ride-wide detections, for the table of
// computed codes: body accelerations and comfort (180 to 185), impulse
// oversteps (200 to 207) and the per-kilometre short irregularities (208).
#include <cstdint>
#include <optional>
#include <string>

class VDataSet;

// 180, 181, 183, 184: the derived parameter of the code.
bool LoadBodyParameter(VDataSet& data, std::int32_t code, std::uint16_t category);
// 182 and 185.
bool LoadBodyOversteps(VDataSet& data, std::int32_t code, std::uint16_t category);
// "Ошибка при загрузке" in the load error of the code.
std::optional<std::wstring> BodyOverstepsText(VDataSet& data, std::int32_t code);
// 200 to 207: the source channel of IMPULSE_SOURCE first (base 1.0 m takes
// the 0.2 m one), then the list of the code's side and base.
bool LoadImpulseOversteps(VDataSet& data, std::int32_t code, std::uint16_t category);
// The source channel's own text when it did not load; else the load error of
// the code without a status.
std::optional<std::wstring> ImpulseOverstepsText(VDataSet& data, std::int32_t code);
// 208.
bool LoadRailJaggyKmList(VDataSet& data, std::int32_t code, std::uint16_t category);
