#include "implib/passportcsv/passportcsvconditions.h"

#include <locale>
#include <sstream>

namespace {

// The metre as the stream writes it, read back: the value the condition has
// always compared with.
double CsvConditionMetres(float m) {
    std::istringstream text(VNarrowBoundSql::ValueText(double(m)));
    text.imbue(std::locale::classic());
    double metres = 0;
    text >> metres;
    return metres;
}

VNarrowBoundSql CoordCondition(const std::string& km, const std::string& m, const VWayCoord& coord, const char* beyond) {
    const std::int64_t k = coord.km;
    const double metres = CsvConditionMetres(coord.m);
    const std::string b = std::string(" ") + beyond + " ?";
    VNarrowBoundSql condition;
    condition.Add("(" + km + b, k);
    condition.Add(" or (" + km + " = ?", k);
    condition.Add(" and " + m + b, metres);
    condition.Add(") or (" + km + " = ?", k);
    condition.Add(" and " + m + " = ?", metres);
    condition += "))";
    return condition;
}

template <class Condition>
VNarrowBoundSql Ranges(const std::vector<VKmRange>& ranges, Condition condition) {
    VNarrowBoundSql text;
    for (const VKmRange& range : ranges) {
        if (!text.GetText().empty()) text += " or ";
        text += "(";
        text += condition(range);
        text += ")";
    }
    if (ranges.size() <= 1) return text;
    VNarrowBoundSql whole("(");
    whole += text;
    whole += ")";
    return whole;
}

}  // namespace

VNarrowBoundSql BuildFromCoordCondition(const std::string& km, const std::string& m, const VWayCoord& coord) {
    return CoordCondition(km, m, coord, ">");
}

VNarrowBoundSql BuildUpToCoordCondition(const std::string& km, const std::string& m, const VWayCoord& coord) {
    return CoordCondition(km, m, coord, "<");
}

VNarrowBoundSql BuildKmMRangeCondition(const std::string& km, const std::string& m, const VKmRange& range) {
    VNarrowBoundSql text("(");
    text += BuildFromCoordCondition(km, m, range.start);
    text += " and ";
    text += BuildUpToCoordCondition(km, m, range.end);
    text += ")";
    return text;
}

VNarrowBoundSql BuildKmRangeCondition(const std::string& km, const VKmRange& range) {
    const std::int64_t start = range.start.km, end = range.end.km;
    VNarrowBoundSql text;
    text.Add("(" + km + " > ?", start);
    text.Add(" or " + km + " = ?", start);
    text.Add(") and (" + km + " < ?", end);
    if (range.end.m > 0) text.Add(" or " + km + " = ?", end);
    text += ")";
    return text;
}

VNarrowBoundSql BuildKmMRangesCondition(const std::string& km, const std::string& m, const std::vector<VKmRange>& ranges) {
    return Ranges(ranges, [&](const VKmRange& range) { return BuildKmMRangeCondition(km, m, range); });
}

VNarrowBoundSql BuildKmRangesCondition(const std::string& km, const std::vector<VKmRange>& ranges) {
    return Ranges(ranges, [&](const VKmRange& range) { return BuildKmRangeCondition(km, range); });
}
