/*
 * Builds SQL text and its marker values together, from one coordinate up to a list of ranges.
 * CoordCondition makes one bound, two bounds make a kilometre-metre range, and Ranges joins the
 * ranges of either form with "or". Each Add call ties a fragment to the value of its marker, so
 * text and value must be moved together.
 */
#include "implib/passportcsv/passportcsvconditions.h"

#include <locale>
#include <sstream>

namespace {

// The metre as the stream writes it, read back: the value the condition has
// always compared with.
double CsvConditionMetres(float m) {
    // The float 12.3 widened directly is about 12.3000002 and would not equal a stored 12.3; read
    // back from its text it is the double nearest to 12.3.
    std::wistringstream text(VBoundSql::ValueText(double(m)));
    text.imbue(std::locale::classic());
    double metres = 0;
    text >> metres;
    return metres;
}

VBoundSql CoordCondition(const std::string& km, const std::string& m, const VWayCoord& coord, const char* beyond) {
    const std::int64_t k = coord.km;
    const double metres = CsvConditionMetres(coord.m);
    const std::string b = std::string(" ") + beyond + " ?";
    VBoundSql condition;
    // For 12 km 500 m and ">", a row at 13/0 passes the first branch, 12/700 the second and 12/500
    // the last, which makes the bound inclusive.
    condition.Add("(" + km + b, k);
    condition.Add(" or (" + km + " = ?", k);
    condition.Add(" and " + m + b, metres);
    condition.Add(") or (" + km + " = ?", k);
    condition.Add(" and " + m + " = ?", metres);
    condition += "))";
    return condition;
}

template <class Condition>
VBoundSql Ranges(const std::vector<VKmRange>& ranges, Condition condition) {
    VBoundSql text;
    for (const VKmRange& range : ranges) {
        if (!text.empty()) text += " or ";
        text += "(";
        text += condition(range);
        text += ")";
    }
    // Without the outer pair, an "and" next to this text would bind to one range only, since "and"
    // binds tighter than "or".
    if (ranges.size() <= 1) return text;
    VBoundSql whole("(");
    whole += text;
    whole += ")";
    return whole;
}

}  // namespace

VBoundSql BuildFromCoordCondition(const std::string& km, const std::string& m, const VWayCoord& coord) {
    return CoordCondition(km, m, coord, ">");
}

VBoundSql BuildUpToCoordCondition(const std::string& km, const std::string& m, const VWayCoord& coord) {
    return CoordCondition(km, m, coord, "<");
}

VBoundSql BuildKmMRangeCondition(const std::string& km, const std::string& m, const VKmRange& range) {
    VBoundSql text("(");
    text += BuildFromCoordCondition(km, m, range.start);
    text += " and ";
    text += BuildUpToCoordCondition(km, m, range.end);
    text += ")";
    return text;
}

VBoundSql BuildKmRangeCondition(const std::string& km, const VKmRange& range) {
    const std::int64_t start = range.start.km, end = range.end.km;
    VBoundSql text;
    text.Add("(" + km + " > ?", start);
    text.Add(" or " + km + " = ?", start);
    text.Add(") and (" + km + " < ?", end);
    // From 5 km 300 m to 8 km 0 m this takes kilometres 5, 6 and 7; an end at 8 km 200 m adds 8.
    // The start metre plays no part.
    if (range.end.m > 0) text.Add(" or " + km + " = ?", end);
    text += ")";
    return text;
}

VBoundSql BuildKmMRangesCondition(const std::string& km, const std::string& m, const std::vector<VKmRange>& ranges) {
    return Ranges(ranges, [&](const VKmRange& range) { return BuildKmMRangeCondition(km, m, range); });
}

VBoundSql BuildKmRangesCondition(const std::string& km, const std::vector<VKmRange>& ranges) {
    return Ranges(ranges, [&](const VKmRange& range) { return BuildKmRangeCondition(km, range); });
}
