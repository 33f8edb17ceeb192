#pragma once
// The system variables that every report build substitutes into the whole
// document, in their order.
#include <string>
#include <utility>
#include <vector>

#include "baselib/vtime.h"

// The report style sheets.
extern const wchar_t* const kDefaultCss;
extern const wchar_t* const kPrintLandscapeCss;

using VReportVariables = std::vector<std::pair<std::wstring, std::wstring>>;

// The nineteen variables for a report of that name and short name built at
// that local time (its date and POSTFIX, the seconds of that time in base
// 36). The detection options are read from the process-wide set, which must
// have been loaded ("Object %1% is not initialaized." otherwise); folder
// variables end with the path separator.
VReportVariables GetReportVariables(const VTime& now, const std::wstring& reportName, const std::wstring& shortName);
