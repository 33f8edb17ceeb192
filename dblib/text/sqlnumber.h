#pragma once
// Numbers that stand in an SQL text without quotes.
#include <string>

// An optional sign, digits with at most one decimal point, an optional
// exponent: a text that may stand in an SQL text without quotes.
bool IsSqlNumber(const std::wstring& text);
