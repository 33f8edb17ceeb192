#pragma once
// SQL conditions that keep a statement of the passport CSV import inside
// the kilometre ranges of a PCH section. Column names are inserted as they
// are given; kilometres print as signed integers, metres in the default
// stream form (up to six significant digits, "." as separator: 500, 12.5).
#include <string>
#include <vector>

#include "baselib/waycoord.h"

// The row lies at or after the coordinate:
// "(K > k or (K = k and M > m) or (K = k and M = m))".
std::string BuildFromCoordCondition(const std::string& km, const std::string& m, const VWayCoord& coord);
// The row lies at or before it: "(K < k or (K = k and M < m) or (K = k and M = m))".
std::string BuildUpToCoordCondition(const std::string& km, const std::string& m, const VWayCoord& coord);
// "(" from the start " and " up to the end ")": both ends included.
std::string BuildKmMRangeCondition(const std::string& km, const std::string& m, const VKmRange& range);
// The kilometre column alone: "(K > sk or K = sk) and (K < ek[ or K = ek])",
// the end kilometre included only when the range goes past its metre 0.
std::string BuildKmRangeCondition(const std::string& km, const VKmRange& range);
// Each range's condition in parentheses, joined by " or ", the whole in one
// more pair of parentheses when there is more than one; empty for no range.
std::string BuildKmMRangesCondition(const std::string& km, const std::string& m, const std::vector<VKmRange>& ranges);
std::string BuildKmRangesCondition(const std::string& km, const std::vector<VKmRange>& ranges);
