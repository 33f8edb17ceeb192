#pragma once
// The area arithmetic of the chart settings tree, without windows: new areas
// and graphs with their defaults, where an added area starts, and the
// sharing of the free space among empty areas.
#include <optional>
#include <string>

#include "grlib/graphsettings.h"

// The messages of "Добавить пустые области".
extern const wchar_t* const kNoRoomForAreas;   // "Недостаточно места для добавления областей"
extern const wchar_t* const kBadAreaCount;     // "Необходимо ввести целое положительное число"
// The most empty areas one command adds.
constexpr int kMaxEmptyAreas = 100;

// An area "Область" whose axes part is named "Область" too.
VAreaSettings MakeNewArea();
// A graph "График" with the defaults of a new graph.
VAreaGraphSettings MakeNewGraph();

// Where the last area ends (rel_pos + rel_size); 0 without areas.
int UsedAreaSpace(const VGraphSettings& settings);
// Appends a new area where the last one ends; its index.
int AppendNewArea(VGraphSettings& settings);
// Inserts a new area after area k, starting where area k ends; later areas
// keep their positions. Its index (k + 1).
int InsertNewAreaAfter(VGraphSettings& settings, int k);
// The count typed into the empty-areas question: an optional sign and
// decimal digits, at least 0 and at most kMaxEmptyAreas; nothing otherwise.
std::optional<int> ParseAreaCount(const std::wstring& text);
// Appends `count` new areas that share the free space after the last area
// equally (integer division); all show the y scale, only the last the x
// scale and x coordinates. The index of the first new area.
int AppendEmptyAreas(VGraphSettings& settings, int count);
