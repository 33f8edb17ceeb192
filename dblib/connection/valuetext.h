#pragma once
// The text form of column values and of floating-point numbers.
#include <locale>
#include <string>

class VIBValue;

std::wstring VIBValueToString(const VIBValue& value, const std::locale& locale);

// Fixed notation with six decimals in the locale, trailing zeros trimmed.
std::wstring FormatFixed(float number, const std::locale& locale);
std::wstring FormatFixed(double number, const std::locale& locale);
std::wstring FormatFixed(long double number, const std::locale& locale);

// Removes trailing '0' and then trailing decimal points, when the text holds
// the locale's decimal point at all.
std::wstring TrimTrailingZeros(const std::wstring& text, const std::locale& locale);
