#pragma once
// The short text of a way marker type, used in the notes of coordinate
// bindings. Filled before main and only read afterwards.
#include <cstdint>
#include <map>
#include <string>

// Types 0 to 8; any other type has no entry.
extern const std::map<std::int32_t, std::wstring> MARKER_TYPE_SHORT_NAMES;
