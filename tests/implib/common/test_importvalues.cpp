/*
 * Checks the functions that turn import texts into numbers, days and SQL literals, and the not-set
 * values of a new station record. The number and date tests run a table of texts through the
 * readers and compare the results; an empty optional or a false return means that the text was
 * refused. Failed table rows print their text, so the broken case shows in the test output. The
 * tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

#include "implib/common/importrecords.h"
#include "implib/common/importvalues.h"

TEST(ImportValues, IntegersAreWholeBaseTenTextsThatFit) {
    // One text is read at two widths, so a row can be good for 64 bits and refused for 32.
    // 2147483648 is one past the int32 maximum: the first column holds the number, the second
    // nullopt.
    struct Case {
        const wchar_t* text;
        std::optional<std::int64_t> int64;
        std::optional<std::int32_t> int32;
    } cases[] = {
        {L"-5", -5, -5},
        {L"12", 12, 12},
        {L"+7", 7, 7},
        {L"12a", std::nullopt, std::nullopt},
        {L" 12", std::nullopt, std::nullopt},
        {L"12 ", std::nullopt, std::nullopt},
        {L"1.5", std::nullopt, std::nullopt},
        {L"", std::nullopt, std::nullopt},
        {L"NULL", std::nullopt, std::nullopt},
        {L"2147483648", 2147483648LL, std::nullopt},
        {L"-2147483648", -2147483648LL, std::numeric_limits<std::int32_t>::min()},
        {L"9223372036854775807", std::numeric_limits<std::int64_t>::max(), std::nullopt},
        {L"9223372036854775808", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadInt64(c.text), c.int64) << c.text;
        EXPECT_EQ(ReadInteger<std::int32_t>(c.text), c.int32) << c.text;
    }
    // The 16-bit range is not symmetric: 32768 is one past the maximum of 32767, while -32768 is
    // the minimum itself and must be taken.
    EXPECT_EQ(ReadInteger<std::int16_t>(L"32768"), std::nullopt);
    EXPECT_EQ(ReadInteger<std::int16_t>(L"-32768"), std::int16_t(-32768));
}

// What every import reads as a kilometre, a speed or a length (a count) and
// as a metre (any whole number).
TEST(ImportValues, CountsAreDigitsAloneAndMetresWholeNumbers) {
    // The sign separates the two columns: -105 and +5 are refused as counts but read as the metres
    // -105 and 5. Leading zeros are decimal, so 007 is 7 in both.
    const struct {
        const wchar_t* text;
        std::optional<std::int32_t> count;
        std::optional<std::int32_t> metre;
    } cases[] = {
        {L"105", 105, 105},
        {L"007", 7, 7},
        {L"-105", std::nullopt, -105},
        {L"+5", std::nullopt, 5},
        {L"1O0", std::nullopt, std::nullopt},
        {L"12a", std::nullopt, std::nullopt},
        {L" 5", std::nullopt, std::nullopt},
        {L"", std::nullopt, std::nullopt},
        {L"2147483647", 2147483647, 2147483647},
        {L"2147483648", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadCount(c.text), c.count) << c.text;
        EXPECT_EQ(ReadBound(c.text, true), c.count) << c.text;
        EXPECT_EQ(ReadBound(c.text, false), c.metre) << c.text;
    }
    // ReadCount gives nullopt for a malformed text and for a number too large alike; this call
    // tells them apart. 2147483648 is digits alone but past int32, while -1 is no count at all and
    // so not one past the range.
    EXPECT_TRUE(IsCountPastRange(L"2147483648"));
    EXPECT_FALSE(IsCountPastRange(L"-1"));
}

TEST(ImportValues, FirstCommaOnlyAndSqlLiterals) {
    EXPECT_EQ(ReplaceFirstComma(L"1,5"), L"1.5");
    EXPECT_EQ(ReplaceFirstComma(L"1,234,5"), L"1.234,5");
    EXPECT_EQ(ReplaceFirstComma(L"NULL"), L"NULL");
    // Each apostrophe is doubled by itself, even where two already stand together, so the pair
    // becomes four. The function must therefore be applied to a raw text once only.
    EXPECT_EQ(DoubleApostrophes(L"O'Brien''s"), L"O''Brien''''s");
    EXPECT_EQ(SqlTextLiteral(L"it's"), L"'it''s'");
    EXPECT_EQ(SqlTextLiteral(L""), L"''");
}

// The day is counted from 1858-11-17 and is negative before it. 2024-02-29 is 60369, and
// 2024-03-05, five days later, is 60374.
TEST(ImportValues, ParseIscDateReadsFixedPositions) {
    struct Case {
        const wchar_t* text;
        bool parsed;
        std::int32_t day;
    } cases[] = {
        {L"2024-03-05", true, 60374},
        {L"2024-03-05T10:00:00", true, 60374},  // what follows the day is not read
        {L"2024/03/05", true, 60374},           // nor are the separators
        {L"1858-11-17", true, 0},               // day 0 of the Firebird calendar
        {L"2000-01-01", true, 51544},
        {L"2024-02-29", true, 60369},
        {L"0001-01-01", true, -678575},
        {L"9999-12-31", true, 2973483},
        {L"2024-3-5", false, 0},   // day and month positions do not hold numbers
        {L"2024-03-0", false, 0},  // too short
        {L"", false, 0},
        {L"2024-03-+5", false, 0},  // digits only
        {L"2023-02-30", false, 0},  // impossible dates are refused
        {L"2023-02-29", false, 0},
        {L"1900-02-29", false, 0},
        {L"2024-13-01", false, 0},
        {L"2024-00-10", false, 0},
        {L"2024-01-00", false, 0},
        {L"0000-01-01", false, 0},
    };
    for (const auto& c : cases) {
        // No row expects 12345, so the check below can tell an untouched output from one that a
        // failed parse set to 0.
        std::int32_t day = 12345;
        EXPECT_EQ(ParseIscDate(c.text, day), c.parsed) << c.text;
        EXPECT_EQ(day, c.parsed ? c.day : 12345) << c.text << ": a failed parse leaves the output untouched";
    }
}

TEST(ImportRecords, NewStationHoldsItsNotSetValues) {
    const VImportStation kvlp;
    const VEKASUIImportStation ekasui;
    // The cast gives both pointers one type, which the braced list needs, and sends the derived
    // record through the same checks as its base.
    for (const VImportStation* station : {&kvlp, static_cast<const VImportStation*>(&ekasui)}) {
        EXPECT_TRUE(station->stationCode.empty());
        EXPECT_TRUE(station->directionCode.empty());
        EXPECT_TRUE(station->wayCode.empty());
        for (std::int32_t value : {station->stationId, station->periodId, station->startKm, station->startM,
                                   station->endKm, station->endM, station->axisKm, station->axisM})
            EXPECT_EQ(value, -1);
    }
    // These two fields use the minimum of their type as not set, unlike the -1 of the fields
    // above.
    EXPECT_EQ(ekasui.rowstamp, std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(ekasui.rowId, std::numeric_limits<std::int32_t>::min());
}
