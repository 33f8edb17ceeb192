/*
 * Checks the long and short texts of a coordinate given in kilometres and metres. Metres are
 * rounded to a whole number, with -2.5 going to -3, and then shown with six significant digits, so
 * 999999.5 becomes 1e+06.
 */
#include <gtest/gtest.h>

#include "baselib/waycoord.h"

TEST(WayCoord, LongAndShortTexts) {
    struct Case {
        int km;
        float m;
        const wchar_t* text;
        const wchar_t* shortText;
    } cases[] = {
        {712, 345.5f, L"712 км 346 м", L"712:346"},
        {712, 345.49f, L"712 км 345 м", L"712:345"},
        {5, -2.5f, L"5 км -3 м", L"5:-3"},
        {0, 0.0f, L"0 км 0 м", L"0:0"},
        {-12, 0.4f, L"-12 км 0 м", L"-12:0"},
        {1, 1234567.0f, L"1 км 1.23457e+06 м", L"1:1.23457e+06"},
        {1, 999999.5f, L"1 км 1e+06 м", L"1:1e+06"},
    };
    for (const auto& c : cases) {
        VWayCoord coord(c.km, c.m);
        EXPECT_EQ(coord.Format(), c.text);
        EXPECT_EQ(coord.FormatShort(), c.shortText);
    }
}
