#pragma once
// The value texts of chart template files, written and read by explicit rules
// (the point as decimal separator whatever the locale).
#include <string>
#include <typeinfo>

// A value text that does not convert; its text is the one template readers
// have always reported.
class VBadSettingsValue : public std::bad_cast {
public:
    const char* what() const noexcept override;
};

// Reals with 17 significant digits ("%.17g": 15 gives "15", 0.2 gives
// "0.20000000000000001"); "nan", "-nan", "inf" and "-inf" by sign.
std::wstring FormatSettingsReal(double value);
std::wstring FormatSettingsInt(int value);
// "1" or "0".
std::wstring FormatSettingsBool(bool value);
// "1" for clipping to the whole area, "0" for any other flags.
std::wstring FormatSettingsClip(int clip);

// A decimal number ("+" or "-", digits with an optional fraction and
// exponent), or "inf", "infinity" or "nan" in any case after an optional sign.
double ParseSettingsReal(const std::wstring& text);
// An optional sign and decimal digits within a 32-bit signed integer.
int ParseSettingsInt(const std::wstring& text);
// The last character "0" or "1" gives the value; before it only zeros, after
// one leading "+", or after one leading "-" when the value is 0: 1, 0, 01, +1
// and -0 are read, true, 2, -1 and "" are not.
bool ParseSettingsBool(const std::wstring& text);
// A boolean: clip to the whole area (15) or left and right only (12).
int ParseSettingsClip(const std::wstring& text);
