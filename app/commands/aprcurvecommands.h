#pragma once
// The statements of the main window's a-priori curve commands. Codes, dates
// and the ride list go in as SQL text literals, apostrophes doubled.
#include <string>

// The rides of the way that have curve models, oldest first.
std::wstring MakeAprCurveRidesQuery(const std::wstring& way, const std::wstring& direction);
// The period is named by its start date; `rides` is ",id,id,...,".
std::wstring MakeFillAprCurvesStatement(const std::wstring& start, const std::wstring& way,
                                        const std::wstring& direction, bool deleteExisting,
                                        const std::wstring& rides, bool fillNormWidth);
std::wstring MakeUpdateAprCurveWearStatement(const std::wstring& start, const std::wstring& way,
                                             const std::wstring& direction);
std::wstring MakeConvertAprCurvesStatement(const std::wstring& way, const std::wstring& direction);
