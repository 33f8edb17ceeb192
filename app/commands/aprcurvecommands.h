#pragma once
// The statements of the main window's a-priori curve commands. Codes, dates,
// the two options and the ride list go in through the markers.
#include <string>

#include "dblib/dblib.h"

// The rides of the way that have curve models, oldest first: the way code
// and the direction code.
extern const std::wstring APR_CURVE_RIDES_QUERY;
// The period is named by its start date, the way code and the direction
// code; then 1 or 0 for deleting the curves there are, the ride list
// (",id,id,...,") and 1 or 0 for filling the norm gauge.
extern const std::wstring FILL_APR_CURVES_STATEMENT;
// The period as above, then the constant 50.
extern const std::wstring UPDATE_APR_CURVE_WEAR_STATEMENT;
// The way code and the direction code.
extern const std::wstring CONVERT_APR_CURVES_STATEMENT;

VSqlTexts AprCurveStatementTexts();
