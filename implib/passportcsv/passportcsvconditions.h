#pragma once
// SQL conditions that keep a statement of the passport CSV import inside
// the kilometre ranges of a PCH section. Column names are inserted as they
// are given (the program's own); each kilometre and metre is a marker with
// its value: kilometres whole numbers, metres as the default stream form
// writes them (up to six significant digits: 500, 12.5, 1.23457e+06).
// The shapes below show the conditions with their values written in.
#include <string>
#include <vector>

#include "baselib/waycoord.h"
#include "dblib/dblib.h"

// The row lies at or after the coordinate:
// "(K > k or (K = k and M > m) or (K = k and M = m))".
VBoundSql BuildFromCoordCondition(const std::string& km, const std::string& m, const VWayCoord& coord);
// The row lies at or before it: "(K < k or (K = k and M < m) or (K = k and M = m))".
VBoundSql BuildUpToCoordCondition(const std::string& km, const std::string& m, const VWayCoord& coord);
// "(" from the start " and " up to the end ")": both ends included.
VBoundSql BuildKmMRangeCondition(const std::string& km, const std::string& m, const VKmRange& range);
// The kilometre column alone: "(K > sk or K = sk) and (K < ek[ or K = ek])",
// the end kilometre included only when the range goes past its metre 0.
VBoundSql BuildKmRangeCondition(const std::string& km, const VKmRange& range);
// Each range's condition in parentheses, joined by " or ", the whole in one
// more pair of parentheses when there is more than one; empty for no range.
VBoundSql BuildKmMRangesCondition(const std::string& km, const std::string& m, const std::vector<VKmRange>& ranges);
VBoundSql BuildKmRangesCondition(const std::string& km, const std::vector<VKmRange>& ranges);
