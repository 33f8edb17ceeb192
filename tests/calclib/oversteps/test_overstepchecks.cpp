// Severity of an overstep, its mark close to the limit, and the checks of the
// points a caller hands to it, with their log records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calclib/oversteps/overstep.h"
#include "common/test_support.h"
#include "calclib/overstepsupport.h"

using calctest::DetectOption;
using testing_support::LogCapture;

namespace {

// The restriction lowers the passenger speed from 120 to 60 and leaves freight at 80, so
// restricting means one category is reduced. The place, value and length are fixed because they
// appear in the expected log text.
VBasicOverstep WithDegree(std::size_t degree, bool restricting) {
    VBasicOverstep overstep;
    overstep.wayCoord = VWayCoord(123, 456.6f);
    overstep.absCoord = 812.4;
    overstep.type = 5;
    overstep.degree = degree;
    overstep.value = 15;
    overstep.length = 7.5;
    overstep.spdPrk = MakeSpeeds(120, 80);
    if (restricting) overstep.SetSpeedsRestriction(MakeSpeeds(60, 80));
    return overstep;
}

TEST(OverstepChecks, Severity) {
    // Exclusion comes first and gives 0 even for a restricting third degree. Otherwise a speed
    // restriction, a degree of 3 or more, or a second degree close to the upper limit gives 4. The
    // remaining cases give 3, degree 0 included.
    const struct {
        std::size_t degree;
        bool restricting, closeToUpper, excluded;
        std::int32_t severity;
    } cases[] = {
        {3, true, false, true, 0},  {1, true, false, false, 4},  {2, false, false, false, 3},
        {2, false, true, false, 4}, {0, false, false, false, 3}, {1, false, false, false, 3},
        {3, false, false, false, 4}, {4, false, false, false, 4},
    };
    for (const auto& c : cases) {
        VBasicOverstep overstep = WithDegree(c.degree, c.restricting);
        overstep.closeToUpper = c.closeToUpper;
        if (c.excluded) overstep.Exclude(L"причина");
        EXPECT_EQ(overstep.GetSeverity(), c.severity) << c.degree << c.restricting << c.closeToUpper << c.excluded;
    }
}

TEST(OverstepChecks, CloseToTheLimit) {
    VBasicOverstep kept;
    kept.AddComment(L"?");
    // The question mark is already there and is not doubled. With false the overstep is only
    // marked, while true also excludes it with a fixed reason.
    kept.MarkCloseToLimit(false);
    EXPECT_TRUE(kept.IsCloseToUnsafe());
    EXPECT_EQ(kept.GetComments(), L"?");
    EXPECT_FALSE(kept.IsExcluded());
    VBasicOverstep excluded;
    excluded.MarkCloseToLimit(true);
    EXPECT_EQ(excluded.GetComments(), L"?");
    EXPECT_TRUE(excluded.IsExcluded());
    EXPECT_EQ(excluded.GetExclReason(), L"Близкое к предельному");
}

TEST(OverstepChecks, ScoreErrors) {
    DetectOption instruction(L"INSTRUCTION", L"ЦДИ-436/р");
    // The points are checked against degree and restriction. A first degree with 5 points is an
    // error and is reset to 0. A restricting overstep with only 50 is an error as well but keeps
    // its points, while 150 is accepted.
    const struct {
        std::size_t degree;
        bool restricting;
        std::int32_t points, after;
        bool error;
    } cases[] = {
        {1, false, 5, 0, true},      {3, false, 0, 0, true},  {3, true, 150, 150, false},
        {3, true, 50, 50, true},     {2, false, 40, 40, false}, {0, false, 0, 0, false},
        {1, true, 5, 0, true},       {1, false, -5, -5, false}, {2, true, -5, -5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.degree << " " << c.restricting << " " << c.points);
        const VBasicOverstep overstep = WithDegree(c.degree, c.restricting);
        LogCapture log;
        // The method may change the points through its argument, so it works on a copy and the
        // table row stays intact.
        std::int32_t points = c.points;
        EXPECT_EQ(overstep.ReportScoreError(points), c.error);
        EXPECT_EQ(points, c.after);
        // An error leaves exactly one record, built from the description, and an accepted score
        // leaves none.
        const std::vector<std::wstring> expected =
            c.error ? std::vector<std::wstring>{L"Ошибка вычисления баллов: " + overstep.GetDescription()}
                    : std::vector<std::wstring>{};
        EXPECT_EQ(log.Lines(4), expected);
    }
}

TEST(OverstepChecks, PenaltyTableRecord) {
    DetectOption instruction(L"INSTRUCTION", L"ЦДИ-436/р");
    const VBasicOverstep overstep = WithDegree(1, false);
    // The head is the description followed by the passport speeds. It is the same in each case,
    // and only the tail depends on the arguments.
    const std::wstring head =
        L"Penalty table verification warning: 123 км 457 м (812.00) Пр.лв 1 15 7.5     Прк 120/80 ";
    // Parts that say nothing are left out of the record: a zero norm or wear, and a radius of 0 or
    // as large as 50000. A negative radius is still written.
    const struct {
        std::int32_t norm, radius, wear;
        std::wstring tail;
    } cases[] = {
        {1520, 650, 6, L"Норма 1520 R 650 Изн 6 Балл 5"},
        {0, 50000, 0, L"Балл 5"},
        {0, 0, 0, L"Балл 5"},
        {10, 70000, 0, L"Норма 10 Балл 5"},
        {0, -30, 0, L"R -30 Балл 5"},
    };
    for (const auto& c : cases) {
        LogCapture log;
        // Set anew for each case, because the call resets the points to 0. The record still shows
        // 5, the number before the reset.
        std::int32_t points = 5;
        EXPECT_TRUE(overstep.VerifyPenaltyTable(points, c.norm, c.radius, c.wear));
        EXPECT_EQ(points, 0);
        EXPECT_EQ(log.Lines(4), std::vector<std::wstring>{head + c.tail});
    }
    LogCapture quiet;
    // Zero points fit a first degree, so nothing is reported or logged.
    std::int32_t fitting = 0;
    EXPECT_FALSE(overstep.VerifyPenaltyTable(fitting, 1520, 650, 6));
    EXPECT_TRUE(quiet.Lines().empty());
}

TEST(OverstepChecks, NoPenaltyTableUnderAnotherInstruction) {
    DetectOption instruction(L"INSTRUCTION", L"ЦП-617");
    LogCapture log;
    std::int32_t points = 5;
    // These are the same overstep and arguments that are reported under the other instruction.
    // Here the check does not apply, so the points stay at 5 and the log stays empty.
    EXPECT_FALSE(WithDegree(1, false).VerifyPenaltyTable(points, 1520, 650, 6));
    EXPECT_EQ(points, 5);
    EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
