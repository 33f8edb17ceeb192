// The texts of an overstep: its description line, type, degree, value,
// speeds, restriction, comments, time and place.
#include <charconv>
#include <string>
#include <type_traits>

#include "baselib/detectoptions.h"
#include "baselib/vtime.h"
#include "calclib/oversteps/overstep.h"
#include "calclib/oversteps/overstepnames.h"

namespace {

// A number as a classic-locale stream writes it, whatever the program's
// locale (the descriptions are hashed and must match those of older files):
// integers in decimal, a double as "%.6g" by default or "%.Nf" when fixed.
// std::to_chars gives printf's digits in the C locale without a stream.
void AppendNumber(std::wstring& text, double value, std::chars_format format, int precision) {
    // The buffer must hold the longest result, since ptr is used without looking at the error
    // code.
    char digits[400];  // "%.2f" of the largest double: 309 digits and the point
    const char* end = std::to_chars(digits, digits + sizeof digits, value, format, precision).ptr;
    // A range of char appended to a wstring widens each character, which is enough for digits,
    // sign, point and exponent. The cast gives both iterators the same type, as append requires.
    text.append(static_cast<const char*>(digits), end);
}

template <class T>
void AppendNumber(std::wstring& text, const T& value) {
    // One-byte types are refused because a stream writes a char as a character, not as a number.
    static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool> && sizeof(T) > 1);
    if constexpr (std::is_floating_point_v<T>) {
        // Six significant digits, trailing zeros dropped: 12.50 gives "12.5" and 1234567.0 gives
        // "1.23457e+06".
        AppendNumber(text, static_cast<double>(value), std::chars_format::general, 6);
    } else {
        // A 64-bit integer needs at most 20 characters, sign included.
        char digits[24];
        const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        text.append(static_cast<const char*>(digits), end);
    }
}

// "%1%": the default stream form of the value.
template <class T>
std::wstring Plain(const T& value) {
    std::wstring text;
    AppendNumber(text, value);
    return text;
}

}  // namespace

// The option set picks between the two speed layouts in one place, so that FormatSpeeds,
// FormatRestriction and the gauge difference description agree.
std::wstring FormatSpeedSet(const VSpeeds& speeds) {
    return GetDetectOptions().IsCDI436() ? speeds.FormatShort() : speeds.FormatShortFull();
}

std::wstring VBasicOverstep::GetDescription() const {
    // "%d км %0.0f м (%0.2f) %s %s %s %s %s %s %s" in the classic locale.
    std::wstring text;
    AppendNumber(text, GetWayCoord().km);
    text += L" км ";
    AppendNumber(text, static_cast<double>(GetWayCoord().m), std::chars_format::fixed, 0);
    text += L" м (";
    AppendNumber(text, GetAbsCoord(), std::chars_format::fixed, 2);
    text += L')';
    // The space is added even before an empty part, as the format string in the comment above
    // would do. A record without a degree therefore has two spaces between type and value, and
    // dropping one would change the hashed text.
    for (const std::wstring& part : {FormatPrefixedType(), FormatDegree(), FormatValue(), FormatLength(),
                                     FormatSpare(), FormatRestriction(), FormatComments()}) {
        text += L' ';
        text += part;
    }
    return text;
}

// Fixed with no decimals, the same call as for the metre in GetDescription, so both texts agree.
std::wstring VBasicOverstep::FormatM() const {
    std::wstring text;
    AppendNumber(text, static_cast<double>(GetWayCoord().m), std::chars_format::fixed, 0);
    return text;
}

// The prefix is joined without a separator, and the name is looked up by GetCode(), whereas
// FormatType looks it up by GetType().
std::wstring VBasicOverstep::FormatPrefixedType() const { return GetPrefix() + GetOverstepName(GetCode()); }

std::wstring VBasicOverstep::FormatType() const {
    return GetOverstepName(GetType()) + L" " + GetOverstepFlagText(GetType());
}

// Degree 0 and excluded records give an empty text, not "0". FormatPenalty follows the same rule.
std::wstring VBasicOverstep::FormatDegree() const {
    if (GetDegree() == 0 || IsExcluded()) return std::wstring();
    return Plain(GetDegree());
}

std::wstring VBasicOverstep::FormatValue() const { return Plain(GetValue()); }
std::wstring VBasicOverstep::FormatLength() const { return Plain(GetLength()); }
std::wstring VBasicOverstep::FormatSpare() const { return std::wstring(); }

std::wstring VBasicOverstep::FormatPenalty() const {
    if (GetPenalty() == 0 || IsExcluded()) return std::wstring();
    return Plain(GetPenalty());
}

// Has is asked first, so a category without a speed shows "-" and not a number.
std::wstring VBasicOverstep::FormatSpeedsPrk(std::uint16_t category) const {
    return GetSpeedsPrk().Has(category) ? Plain(GetSpeedsPrk().Get(category)) : L"-";
}

std::wstring VBasicOverstep::FormatSpeeds() const { return FormatSpeedSet(GetSpeedsPrk()); }

// Shows a restriction only when it is lower than the passport speed of the same category. With a
// passport speed of 80, a restriction of 60 gives "60" and one of 80 gives "-".
std::wstring VBasicOverstep::FormatSpeedsRestriction(std::uint16_t category) const {
    const VSpeeds& passport = GetSpeedsPrk();
    const std::int32_t restriction = GetSpeedsRestriction().Get(category);
    return passport.Has(category) && restriction < passport.Get(category) ? Plain(restriction) : L"-";
}

// Empty unless there is a restriction and the record is not excluded. The set printed is built
// from both the passport and the restricted speeds, not from the restricted ones alone.
std::wstring VBasicOverstep::FormatRestriction() const {
    if (!HasSpeedRestriction() || IsExcluded()) return std::wstring();
    return FormatSpeedSet(MakeRestriction(GetSpeedsPrk(), GetSpeedsRestriction()));
}

std::wstring VBasicOverstep::FormatComments() const { return GetComments(); }
std::wstring VBasicOverstep::GetPrefix() const { return GetPrefixText(); }
std::wstring VBasicOverstep::FormatTime() const { return VTime::FromSeconds(GetTime()).LocalDateTimeWString(3); }
std::wstring VBasicOverstep::GetPchName() const { return pchName; }
std::wstring VBasicOverstep::GetPchNumber() const { return pchNumber; }
std::wstring VBasicOverstep::GetDirCode() const { return dirCode; }
std::wstring VBasicOverstep::FormatSparePlace() const { return std::wstring(); }
std::wstring VBasicOverstep::FormatLocationIndex() const { return Plain(GetLocationIndex()); }
std::wstring VBasicOverstep::GetSituationName() const { return situationName; }
std::wstring VBasicOverstep::GetWayName() const { return wayName; }
std::wstring VBasicOverstep::GetPchNum() const { return pchNum; }
std::wstring VBasicOverstep::FormatKm() const { return Plain(GetWayCoord().km); }
std::wstring VBasicOverstep::FormatMetre() const { return FormatM(); }

// A radius below 1, or at or above kNoCurveRadius, counts as no curve and shows "-". A radius that
// is no number fails both comparisons and shows "-" too.
std::wstring VBasicOverstep::FormatBPDRadius() const {
    const double radius = GetBPDRadius();
    return radius >= 1 && radius < kNoCurveRadius ? Plain(radius) : L"-";
}

std::wstring VBasicOverstep::FormatBPDLevel() const { return GetBPDLevel() != 0 ? Plain(GetBPDLevel()) : L"-"; }
std::wstring VBasicOverstep::FormatOnSwitch() const { return IsOnSwitch() ? L"+" : L"-"; }

// Only degree 1 depends on the option, which is not read for other degrees; degree 0 is shown.
bool VBasicOverstep::IsShown() const {
    return GetDegree() != 1 || GetDetectOptions().GetOption(L"SHOW_DEGREE1_GEOMETRY").IsYes();
}

// The qualified call bypasses virtual dispatch: a class that overrides IsShown alone leaves
// IsListed unchanged and must override both, as VCantingOverstep does.
bool VBasicOverstep::IsListed() const { return VBasicOverstep::IsShown(); }
