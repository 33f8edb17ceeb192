// Overstep texts: the description line, type and degree texts, speeds and
// restrictions under both instructions, place texts, time, and whether the
// overstep is shown.
#include <gtest/gtest.h>

#include <boost/format.hpp>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <limits>
#include <locale>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "calclib/oversteps/overstep.h"
#include "calclib/oversteps/overstepanalysis.h"
#include "calclib/overstepsupport.h"

using calctest::DetectOption;

namespace {

// The overstep of the description example.
VBasicOverstep ExampleOverstep() {
    // The fractional 456.6 and 812.4 make the rounding visible in the texts: the metres print as
    // 457 and the absolute coordinate as 812.00.
    VBasicOverstep overstep;
    overstep.wayCoord = VWayCoord(123, 456.6f);
    overstep.absCoord = 812.4;
    overstep.type = 5;
    overstep.degree = 2;
    overstep.value = 15;
    overstep.length = 7.5;
    overstep.AddComment(L"дз");
    return overstep;
}

// The local time zone for the test's scope.
class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        // The old value is copied into a string before setenv runs, since the pointer from getenv
        // need not survive a change of the variable.
        if (const char* old = std::getenv("TZ")) before_ = old;
        setenv("TZ", zone, 1);
        // The C library keeps its own copy of the zone, so tzset must follow each change of TZ for
        // local time conversion to pick it up. The variable belongs to the whole process, not to
        // the thread.
        tzset();
    }
    ~TimeZone() {
        // An unset variable is restored by unsetting it; putting back an empty string would leave
        // TZ defined, which is a different state.
        if (before_)
            setenv("TZ", before_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Holds nothing when TZ was not set at construction, as distinct from set but empty.
    std::optional<std::string> before_;
};

TEST(OverstepTexts, Description) {
    DetectOption instruction(L"INSTRUCTION", L"ЦДИ-436/р");
    VBasicOverstep overstep = ExampleOverstep();
    // The three spaces before the comment are the separators around two empty fields, the spare
    // text and the restriction. Dropping the blank fields together with their separators would
    // break the layout.
    EXPECT_EQ(overstep.GetDescription(), L"123 км 457 м (812.00) Пр.лв 2 15 7.5   дз");
    EXPECT_EQ(overstep.FormatM(), L"457");
    EXPECT_EQ(overstep.FormatMetre(), L"457");
    EXPECT_EQ(overstep.FormatKm(), L"123");

    // This is code 5 with a flag bit above it.
    overstep.type = 0x1000005;
    overstep.AddPrefix(L"[мост]");
    overstep.value = 12.25;
    overstep.length = 1234567;
    overstep.spdPrk = MakeSpeeds(120, 80);
    // Only the first speed goes below the passport's 120/80, so 60/80 prints as 60/-, the equal
    // one becoming a dash.
    overstep.SetSpeedsRestriction(MakeSpeeds(60, 80));
    overstep.AddComment(L"?");
    // The code's name without flags after the prefixes; six digits at most.
    EXPECT_EQ(overstep.GetDescription(), L"123 км 457 м (812.00) [мост]Пр.лв 2 12.25 1.23457e+06  60/- дз ?");
}

TEST(OverstepTexts, TypeDegreeAndPenalty) {
    VBasicOverstep overstep = ExampleOverstep();
    overstep.type = 0x1000005;
    EXPECT_EQ(overstep.FormatType(), L"Пр.лв. м ");
    overstep.type = 5;
    EXPECT_EQ(overstep.FormatType(), L"Пр.лв ");
    // FormatType looks up the value with its flags and falls back to a general text, while
    // FormatPrefixedType drops the flags and still finds the name of code 5.
    overstep.type = 0x4000005;  // a flag combination without a name
    EXPECT_EQ(overstep.FormatType(), L" гр ");
    EXPECT_EQ(overstep.FormatPrefixedType(), L"Пр.лв");
    EXPECT_EQ(overstep.FormatDegree(), L"2");
    EXPECT_EQ(overstep.FormatPenalty(), L"");  // no points in the base class

    overstep.degree = 3;
    overstep.spdPrk = MakeSpeeds(120, 80);
    overstep.SetSpeedsRestriction(MakeSpeeds(60, 80));
    EXPECT_EQ(overstep.FormatRestriction(), L"60/-");
    // Exclusion blanks both the degree and the restriction, though the degree 3 and the speeds
    // stay set.
    overstep.Exclude(L"причина");
    EXPECT_EQ(overstep.FormatDegree(), L"");
    EXPECT_EQ(overstep.FormatRestriction(), L"");
    overstep.ClearExclusion();
    // The exclusion is gone by now, so the blank text comes from degree zero alone.
    overstep.degree = 0;
    EXPECT_EQ(overstep.FormatDegree(), L"");
}

TEST(OverstepTexts, SpeedsUnderEitherInstruction) {
    VBasicOverstep overstep;
    // The third speed is there to tell the instructions apart: the first prints two speeds, the
    // second prints three.
    overstep.spdPrk = MakeSpeeds(120, 80, 70);
    overstep.SetSpeedsRestriction(MakeSpeeds(60, 80, 40));
    {
        DetectOption instruction(L"INSTRUCTION", L"ЦДИ-436/р");
        EXPECT_EQ(overstep.FormatSpeeds(), L"120/80");
        EXPECT_EQ(overstep.FormatRestriction(), L"60/-");
    }
    {
        DetectOption instruction(L"INSTRUCTION", L"ЦП-617");
        EXPECT_EQ(overstep.FormatSpeeds(), L"120/80/70");
        EXPECT_EQ(overstep.FormatRestriction(), L"60/-/40");
    }
    EXPECT_EQ(overstep.FormatSpeedsPrk(0), L"120");
    EXPECT_EQ(overstep.FormatSpeedsPrk(4), L"-");
    EXPECT_EQ(overstep.FormatSpeedsRestriction(0), L"60");
    EXPECT_EQ(overstep.FormatSpeedsRestriction(1), L"-");  // equal to the passport speed
    EXPECT_EQ(overstep.FormatSpeedsRestriction(4), L"-");  // no passport speed
    // The -1 differs from the passport's 80, so it is written as a number and not as a dash.
    overstep.SetSpeedsRestriction(MakeSpeeds(60, -1));
    EXPECT_EQ(overstep.FormatSpeedsRestriction(1), L"-1");  // absent counts as -1
}

TEST(OverstepTexts, PlaceTexts) {
    // A radius prints as a number from 1 up to but not including 50000; the values on and just
    // inside both limits pin that range down.
    const struct {
        double radius;
        const wchar_t* text;
    } radii[] = {{0, L"-"}, {0.5, L"-"}, {50000, L"-"}, {650, L"650"}, {1, L"1"}, {49999.5, L"49999.5"}};
    VBasicOverstep overstep;
    for (const auto& r : radii) {
        overstep.bpd_radius = r.radius;
        EXPECT_EQ(overstep.FormatBPDRadius(), r.text) << r.radius;
    }
    EXPECT_EQ(overstep.FormatBPDLevel(), L"-");
    overstep.bpd_level = -45;
    EXPECT_EQ(overstep.FormatBPDLevel(), L"-45");
    EXPECT_EQ(overstep.FormatOnSwitch(), L"-");
    overstep.on_switch = true;
    EXPECT_EQ(overstep.FormatOnSwitch(), L"+");
    // A negative index has no dash form, unlike the level and the switch mark above.
    overstep.locationIndex = -1;
    EXPECT_EQ(overstep.FormatLocationIndex(), L"-1");
    EXPECT_EQ(overstep.FormatSpare(), L"");
    EXPECT_EQ(overstep.FormatSparePlace(), L"");
}

TEST(OverstepTexts, TimeInTheLocalZone) {
    // In the POSIX form the sign counts westwards, so MSK-3 lies three hours ahead of UTC and
    // 22:13:20 becomes 01:13:20 on the next day.
    TimeZone zone("MSK-3");
    VBasicOverstep overstep;
    overstep.time = 1700000000.25;  // 2023-11-14 22:13:20.25 UTC
    EXPECT_EQ(overstep.FormatTime(), L"15.11.2023 01:13:20:250");
}

TEST(OverstepTexts, DegreeOneShownByOption) {
    VBasicOverstep overstep;
    for (const wchar_t* shown : {L"Нет", L"Да"}) {
        DetectOption option(L"SHOW_DEGREE1_GEOMETRY", shown);
        const bool yes = std::wstring(shown) == L"Да";
        for (std::size_t degree : {0, 1, 2, 4}) {
            overstep.degree = degree;
            // Only degree 1 depends on the option; degrees 0, 2 and 4 are shown under both
            // settings.
            EXPECT_EQ(overstep.IsShown(), degree != 1 || yes) << degree;
            EXPECT_EQ(overstep.IsListed(), overstep.IsShown()) << degree;
        }
    }
}

// The boost::format forms the texts were made with, in the classic locale.
template <class T>
std::wstring StreamForm(const wchar_t* format, const T& value) {
    // Naming the classic locale keeps digit grouping and decimal commas of the global locale out
    // of the expected text.
    return (boost::wformat(format, std::locale::classic()) % value).str();
}

TEST(OverstepTexts, NumbersAsTheClassicStreamFormatWrites) {
    DetectOption instruction(L"INSTRUCTION", L"ЦДИ-436/р");
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    // Chosen for the hard spots of number output: ties such as 0.5 and 2.5, negative zero, the
    // smallest subnormal, infinities and NaN, and 999999.5, which at six digits turns into 1e+06.
    std::vector<double> values = {0.0, -0.0, 0.5, 1.5, 2.5, -0.5, 0.125, 0.375, 0.005, 0.015, 1e-7, -2.5e-300,
                                  4.9e-324, 999999.5, 9999995, 123456.5, 1234567, 1e21, -1e21, 1.7976931348623157e308,
                                  inf, -inf, nan, -nan, 812.4, 15, 7.5, 12.25};
    // The fixed seed makes a failing index repeatable with the same standard library.
    std::mt19937 random(43);
    std::uniform_real_distribution<double> mantissa(-10, 10);
    std::uniform_int_distribution<int> exponent(-12, 25);
    // Scaling by powers of two from -12 to 25 spreads the magnitudes, so both the plain and the
    // exponent notation occur.
    for (int k = 0; k < 3000; ++k) values.push_back(std::ldexp(mantissa(random), exponent(random)));
    const std::int32_t kms[] = {0, -1, 123, std::numeric_limits<std::int32_t>::max(),
                                std::numeric_limits<std::int32_t>::min()};
    for (std::size_t k = 0; k < values.size(); ++k) {
        const double v = values[k];
        VOverstepAnalysis o;  // the penalty of its own
        o.wayCoord = VWayCoord(kms[k % std::size(kms)], static_cast<float>(v));
        o.absCoord = v;
        o.value = v;
        // Length is read from the opposite end of the list, so a swap of value and length would
        // show.
        o.length = values[values.size() - 1 - k];
        // The degree takes the largest std::size_t, 1 and 2 in turn; the first catches any
        // narrowing to a smaller integer.
        o.degree = k % 3 == 0 ? std::numeric_limits<std::size_t>::max() : k % 3;
        o.penalty = kms[k % std::size(kms)];
        o.bpd_radius = o.bpd_level = v;
        o.locationIndex = kms[(k + 1) % std::size(kms)];
        // The percent sign must come through as plain text and not be read as a format directive.
        if (k % 5 == 0) o.AddComment(L"100% дз");
        // Degree, value and length are turned into text first and inserted as strings. The type,
        // restriction and comments come from the object itself, so this checks the numbers and the
        // layout, not those texts.
        const std::wstring expected =
            (boost::wformat(L"%d км %0.0f м (%0.2f) %s %s %s %s %s %s %s", std::locale::classic()) %
             o.GetWayCoord().km % static_cast<double>(o.GetWayCoord().m) % o.GetAbsCoord() % o.FormatPrefixedType() %
             StreamForm(L"%1%", o.GetDegree()) % StreamForm(L"%1%", o.GetValue()) % StreamForm(L"%1%", o.GetLength()) %
             o.FormatSpare() % o.FormatRestriction() % o.FormatComments())
                .str();
        ASSERT_EQ(o.GetDescription(), expected) << k;
        ASSERT_EQ(o.FormatM(), StreamForm(L"%0.0f", static_cast<double>(o.GetWayCoord().m))) << k;
        ASSERT_EQ(o.FormatKm(), StreamForm(L"%1%", o.GetWayCoord().km)) << k;
        ASSERT_EQ(o.FormatPenalty(), o.penalty == 0 ? L"" : StreamForm(L"%1%", o.penalty)) << k;
        ASSERT_EQ(o.FormatLocationIndex(), StreamForm(L"%1%", o.locationIndex)) << k;
        // Zero prints as a dash and is left out, negative zero with it. NaN compares unequal to
        // zero, so its text is checked too.
        if (v != 0) { ASSERT_EQ(o.FormatBPDLevel(), StreamForm(L"%1%", v)) << k; }
        // Outside this range the radius is a dash; NaN and the infinities fail the comparison as
        // well.
        if (v >= 1 && v < 50000) { ASSERT_EQ(o.FormatBPDRadius(), StreamForm(L"%1%", v)) << k; }
    }
}

}  // namespace
