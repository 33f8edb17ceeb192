/*
 * Builds the file path of a new chart and tests a chart's filter words against one filter.
 */
#include "uilib/charts/charttemplatefiles.h"

#include <boost/algorithm/string/split.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <vector>

const wchar_t* const kNewChartName = L"График";

VFilePath NewChartFilePath(const std::wstring& folder, const std::wstring& chartName) {
    VFilePath path;
    path.SetFolder(folder);
    path.SetName((chartName.empty() ? std::wstring(kNewChartName) : chartName) + L".xml");
    return path;
}

bool ChartFilterMatches(const std::wstring& chartFilter, const std::wstring& filter) {
    std::vector<std::wstring> words;
    boost::algorithm::split(words, chartFilter, [](wchar_t c) { return c == L';' || c == L','; });
    for (std::wstring& word : words) {
        boost::algorithm::trim(word);
        // Case counts, and only the chart's words are trimmed: "a; b" matches "b" but not " b".
        // Skipping empty words means an empty filter matches no chart.
        if (!word.empty() && word == filter) return true;
    }
    return false;
}
