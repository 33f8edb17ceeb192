#pragma once
// The short text of a way marker type, used in the notes of coordinate
// bindings. Filled before main and only read afterwards.
#include <cstdint>
#include <map>
#include <string>

// The types the program itself makes or tells apart.
constexpr std::int32_t kKmPost = 1, kCurveStart = 2, kCurveEnd = 3, kRfid = 5, kGnssPoint = 8;

// Types 0 to 8; any other type has no entry.
extern const std::map<std::int32_t, std::wstring> MARKER_TYPE_SHORT_NAMES;
