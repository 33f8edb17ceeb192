#pragma once
// Chart template files, without windows: the file of a new chart and the
// filter words of a chart.
#include <string>

#include "baselib/filepath.h"

// The name a new chart gets, and its file when the chart has no name.
extern const wchar_t* const kNewChartName;  // "График"

// The file of a new chart: the folder and the chart's name with ".xml"; the
// characters a file name may not hold become "_" ("a/b" gives "a_b.xml").
// A chart without a name is written as "График.xml", never as ".xml".
VFilePath NewChartFilePath(const std::wstring& folder, const std::wstring& chartName);

// Whether one of the chart's filter words, split at ";" and "," and trimmed
// of white space, equals the filter exactly.
bool ChartFilterMatches(const std::wstring& chartFilter, const std::wstring& filter);
