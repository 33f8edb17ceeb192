#include "implib/passportcsv/passportcsvconditions.h"

#include <locale>
#include <sstream>

namespace {

std::string Metres(float m) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << m;
    return text.str();
}

std::string CoordCondition(const std::string& km, const std::string& m, const VWayCoord& coord, const char* beyond) {
    const std::string k = std::to_string(coord.km);
    const std::string metres = Metres(coord.m);
    return "(" + km + " " + beyond + " " + k + " or (" + km + " = " + k + " and " + m + " " + beyond + " " + metres +
           ") or (" + km + " = " + k + " and " + m + " = " + metres + "))";
}

template <class Condition>
std::string Ranges(const std::vector<VKmRange>& ranges, Condition condition) {
    std::string text;
    for (const VKmRange& range : ranges) {
        if (!text.empty()) text += " or ";
        text += "(" + condition(range) + ")";
    }
    return ranges.size() > 1 ? "(" + text + ")" : text;
}

}  // namespace

std::string BuildFromCoordCondition(const std::string& km, const std::string& m, const VWayCoord& coord) {
    return CoordCondition(km, m, coord, ">");
}

std::string BuildUpToCoordCondition(const std::string& km, const std::string& m, const VWayCoord& coord) {
    return CoordCondition(km, m, coord, "<");
}

std::string BuildKmMRangeCondition(const std::string& km, const std::string& m, const VKmRange& range) {
    return "(" + BuildFromCoordCondition(km, m, range.start) + " and " + BuildUpToCoordCondition(km, m, range.end) +
           ")";
}

std::string BuildKmRangeCondition(const std::string& km, const VKmRange& range) {
    const std::string start = std::to_string(range.start.km);
    const std::string end = std::to_string(range.end.km);
    std::string text = "(" + km + " > " + start + " or " + km + " = " + start + ") and (" + km + " < " + end;
    if (range.end.m > 0) text += " or " + km + " = " + end;
    return text + ")";
}

std::string BuildKmMRangesCondition(const std::string& km, const std::string& m, const std::vector<VKmRange>& ranges) {
    return Ranges(ranges, [&](const VKmRange& range) { return BuildKmMRangeCondition(km, m, range); });
}

std::string BuildKmRangesCondition(const std::string& km, const std::vector<VKmRange>& ranges) {
    return Ranges(ranges, [&](const VKmRange& range) { return BuildKmRangeCondition(km, range); });
}
