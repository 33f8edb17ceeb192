// The overstep record: rounded ends and ranges, distances between runs,
// comments and prefixes, speed restrictions, exclusion, and the binding to
// the track situation.
#include <gtest/gtest.h>

#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "calclib/oversteps/overstep.h"
#include "calclib/overstepsupport.h"

using calctest::FilledSituation;

namespace {

// Places absCoord at the midpoint of the two ends, whichever is larger, so 115 and 130 give 122.5.
// GetDistance works on this point, while the minimum and maximum distances work on the ends, so
// the expected distances below depend on the midpoint.
VBasicOverstep MakeRun(double start, double end) {
    VBasicOverstep overstep;
    overstep.start = start;
    overstep.end = end;
    overstep.absCoord = (start + end) / 2;
    return overstep;
}

TEST(Oversteps, RoundedEndsAndRange) {
    // The same run is given forwards and backwards, and both must yield the range 1000 to 1011
    // with both bounds included. The ends are rounded (1000.4 to 1000, 1010.6 to 1011) and put in
    // ascending order.
    for (const VBasicOverstep& run : {MakeRun(1000.4, 1010.6), MakeRun(1010.6, 1000.4)}) {
        const VInterval range = run.GetRange();
        EXPECT_EQ(std::make_tuple(range.from, range.to, range.fromInclusive, range.toInclusive),
                  std::make_tuple(1000.0, 1011.0, true, true));
    }
    VBasicOverstep run = MakeRun(1000.4, 1010.6);
    EXPECT_EQ(run.GetStart(), 1000);
    EXPECT_EQ(run.GetEnd(), 1011);
    run.absCoord = -2.5;  // halves go up, also below zero
    EXPECT_EQ(run.GetAbsCoord(), -2);
    EXPECT_EQ(run.GetExactAbsCoord(), -2.5);
    // A run whose ends coincide still has length 1, not 0. A difference of 2.6 counts as 3
    // whichever end comes first.
    EXPECT_EQ(GetRunLength(5, 5), 1);
    EXPECT_EQ(GetRunLength(10.0, 12.6), 3);
    EXPECT_EQ(GetRunLength(12.6, 10.0), 3);
}

TEST(Oversteps, DistancesUseTheStoredEnds) {
    // Stands for an unknown end in the last two checks of this test.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* what;
        VBasicOverstep a, b;
        bool intersect;
        double minimum, maximum, distance;
    } cases[] = {
        {"touching", MakeRun(100, 110), MakeRun(110, 120), true, 0, 0, 0},
        {"apart", MakeRun(100, 110), MakeRun(115, 130), false, 5, 30, 18},
        {"apart, ends given backwards", MakeRun(110, 100), MakeRun(130, 115), false, 5, 30, 18},
        {"apart by less than a metre", MakeRun(100, 110.4), MakeRun(110.6, 120), false, 0.2, 20, 10},
        {"one inside the other", MakeRun(100, 130), MakeRun(110, 120), true, 0, 0, 0},
    };
    // Intersection is asked both ways because it must be symmetric. The three distances are asked
    // from a to b only.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.a.Intersects(c.b), c.intersect);
        EXPECT_EQ(c.b.Intersects(c.a), c.intersect);
        // The gap is taken from the unrounded ends: 110.6 - 110.4 gives 0.2, while rounded ends
        // would give 111 - 110 = 1. The tolerance is needed because 0.2 is not exact in binary.
        EXPECT_NEAR(c.a.GetMinDistance(c.b), c.minimum, 1e-9);
        // The maximum spans the outermost ends, 130 - 100 = 30 for the runs that lie apart, but it
        // drops to 0 as soon as the runs intersect.
        EXPECT_NEAR(c.a.GetMaxDistance(c.b), c.maximum, 1e-9);
        // The distance lies between the rounded midpoints: 105 and 122.5 become 105 and 123, hence
        // 18. Runs that intersect give 0 even though their midpoints differ, as 105 and 115 do in
        // the touching case.
        EXPECT_NEAR(c.a.GetDistance(c.b), c.distance, 1e-9);
    }
    const VBasicOverstep a = MakeRun(100, 110), b = MakeRun(115, 130);
    EXPECT_FALSE(a.IsNear(b));  // WAVE_SELECTOR_DISTANCE is 4
    // The gap is 113 - 110 = 3, inside the selector distance, whereas the gap of 5 above is
    // outside it.
    EXPECT_TRUE(a.IsNear(MakeRun(113, 120)));
    // The limit itself is included: a gap of 5 is within 5 but not within 4.9.
    EXPECT_TRUE(a.IsWithinDistance(b, 5));
    EXPECT_FALSE(a.IsWithinDistance(b, 4.9));
    // Ordered comparisons with NaN are false, so a run with an unknown end must not count as
    // intersecting, whether it is the object or the argument.
    EXPECT_FALSE(MakeRun(nan, 110).Intersects(a));
    EXPECT_FALSE(a.Intersects(MakeRun(105, nan)));
}

TEST(Oversteps, CommentsAndPrefixes) {
    VBasicOverstep overstep;
    EXPECT_EQ(overstep.GetComments(), L"");
    // The second x is dropped, so a comment appears once and keeps the place where it was first
    // added.
    for (const wchar_t* text : {L"x", L"y", L"x", L"z"}) overstep.AddComment(text);
    EXPECT_EQ(overstep.GetComments(), L"x y z");
    // The three getters join the same list and differ only in the separator: a space, a tab, or
    // the text the caller passes.
    EXPECT_EQ(overstep.GetComment(), L"x\ty\tz");
    EXPECT_EQ(overstep.JoinComments(L", "), L"x, y, z");
    // Unlike comments, prefixes are not checked for duplicates, so adding the same one twice shows
    // it twice. They are joined without a separator.
    overstep.AddPrefix(L"[мост]");
    overstep.AddPrefix(L"[мост]");
    EXPECT_EQ(overstep.GetPrefixText(), L"[мост][мост]");

    VBasicOverstep marked;
    marked.AddComment(L"дз 5");
    // With the flag false the text is compared literally and as a whole, so a mere beginning of
    // the comment is not enough.
    EXPECT_FALSE(marked.HasComment(L"дз", false));
    EXPECT_TRUE(marked.HasComment(L"дз 5", false));
    EXPECT_TRUE(marked.HasComment(L"дз.*", true));
    EXPECT_FALSE(marked.HasComment(L"дз", true));  // the whole comment must match
    EXPECT_TRUE(marked.HasComment(L"[а-я]+ \\d", true));
    // FindComment takes its argument as a pattern and returns the comment that matches it. An
    // empty result means that no comment matched as a whole.
    EXPECT_EQ(marked.FindComment(L"дз \\d"), L"дз 5");
    EXPECT_EQ(marked.FindComment(L"дз"), L"");
    // A malformed pattern, here an unclosed group, is not treated as a mismatch: the exception
    // reaches the caller, from FindComment too.
    EXPECT_THROW(marked.HasComment(L"дз(", true), std::regex_error);
    EXPECT_THROW(marked.FindComment(L"[дз"), std::regex_error);
}

TEST(Oversteps, SpeedRestrictions) {
    const VSpeeds passport = MakeSpeeds(120, 80);
    // Index 0 is the passenger speed and index 1 the freight speed. A category is restricted when
    // its restriction lies below the passport speed, so 60 against 120 counts, while 90 against 80
    // does not.
    const struct {
        const char* what;
        VSpeeds restriction;
        bool restricts, passenger, freight;
    } cases[] = {
        // Every passport category counts as restricted to -1.
        {"none", VSpeeds(), false, true, true},
        {"equal or higher everywhere", MakeSpeeds(120, 90), false, false, false},
        {"lower for passengers", MakeSpeeds(60, 80), true, true, false},
        {"freight absent counts as -1", MakeSpeeds(120, -1), true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VBasicOverstep overstep;
        overstep.spdPrk = passport;
        overstep.SetSpeedsRestriction(c.restriction);
        // This answer and the per-category ones can disagree. With no restriction set at all it is
        // false, yet both passport categories report true, so one cannot stand in for the other.
        EXPECT_EQ(overstep.HasSpeedRestriction(), c.restricts);
        EXPECT_EQ(overstep.IsSpeedRestricted(0), c.passenger);
        EXPECT_EQ(overstep.IsSpeedRestricted(1), c.freight);
        EXPECT_FALSE(overstep.IsSpeedRestricted(2));  // the passport has none
        // Exclusion overrides the speeds: the categories that were restricted a moment ago no
        // longer are, although the restriction itself has not been touched.
        overstep.Exclude(L"причина");
        EXPECT_FALSE(overstep.IsSpeedRestricted(0));
        EXPECT_FALSE(overstep.IsSpeedRestricted(1));
    }

    VBasicOverstep overstep;
    overstep.spdPrk = passport;
    overstep.SetSpeedsRestriction(MakeSpeeds(60, 80));
    EXPECT_FALSE(overstep.HasTempSpeeds());
    EXPECT_FALSE(overstep.HasTempSpeedRestriction());
    // The restriction 60/80 adds nothing to a temporary 50/50, because neither 60 nor 80 is below
    // 50.
    overstep.spdTemp = MakeSpeeds(50, 50);  // the temporary speed is lower already
    EXPECT_TRUE(overstep.HasTempSpeeds());
    EXPECT_FALSE(overstep.HasTempSpeedRestriction());
    // Now 60 is below the temporary passenger speed of 70. One category is enough, even though
    // freight stays at 80 against 50.
    overstep.spdTemp = MakeSpeeds(70, 50);
    EXPECT_TRUE(overstep.HasTempSpeedRestriction());
}

TEST(Oversteps, Exclusion) {
    VBasicOverstep overstep;
    EXPECT_FALSE(overstep.IsExcluded());
    overstep.Exclude(L"первая");
    // A second exclusion replaces the reason and does not append to it. A single ClearExclusion
    // then removes both the mark and the reason.
    overstep.Exclude(L"вторая");
    EXPECT_TRUE(overstep.IsExcluded());
    EXPECT_EQ(overstep.GetExclReason(), L"вторая");
    overstep.ClearExclusion();
    EXPECT_FALSE(overstep.IsExcluded());
    EXPECT_EQ(overstep.GetExclReason(), L"");
    // A plain overstep counts as one and carries no penalty. Derived classes override these
    // results.
    EXPECT_EQ(overstep.GetAmount(), 1u);
    EXPECT_EQ(overstep.GetPenalty(), 0);
    // The type carries more than the code: 0x1000005 has the code 5 and a further bit above it.
    // HasCode compares with the code alone, so passing the full type does not match.
    overstep.type = 0x1000005;
    EXPECT_EQ(overstep.GetCode(), 5u);
    EXPECT_TRUE(overstep.HasCode(5));
    EXPECT_FALSE(overstep.HasCode(0x1000005));
    EXPECT_EQ(overstep.GetType(), 0x1000005u);
}

// The situation logs each question with its coordinate, which lets the test check what is asked,
// where and in which order. Adding, dropping or reordering a question in SetSituation breaks the
// comparison.
TEST(Oversteps, SetSituationAsksInOrder) {
    FilledSituation situation;
    situation.name = L"Поездка";
    situation.roadName = L"Выход за пределы направления";
    situation.roadCode = L"Выход за пределы направления";
    situation.dirCode = L"10101";
    situation.wayName = L"1";
    situation.pchNum = L"ПЧ-7";
    situation.radius = 650;
    situation.level = 45;
    situation.onSwitch = true;
    situation.locationIndex = 3;
    situation.subgrade = true;
    // The index uses both 32-bit halves, 2 above and 7 below. Passing it through a 32-bit value
    // would lose the upper half and leave just 7.
    situation.divisionIndex = (std::uint64_t{2} << 32) | 7;

    // The ends are given backwards on purpose: the switch question must still receive the ordered,
    // rounded range [811 831].
    VBasicOverstep overstep = MakeRun(830.6, 811.2);
    // Replaces the midpoint 820.9 set by MakeRun. The point questions at 812 therefore show that
    // absCoord is used, rounded, and not the middle of the run.
    overstep.absCoord = 812.4;
    // The return value is the division index, the same one that GetDivisionIndex gives afterwards.
    EXPECT_EQ(overstep.SetSituation(situation), (std::size_t{2} << 32) | 7);
    const std::vector<std::wstring> asked = {L"GetName",
                                             L"GetRoadName 812",
                                             L"GetRoadCode 812",
                                             L"GetDirCode",
                                             L"GetWayName",
                                             L"GetPchNum 812",
                                             L"GetBPDRadius 812",
                                             L"GetBPDLevel 812",
                                             L"IsOnSwitch [811 831]",
                                             L"GetLocationIndex 812",
                                             L"IsSubgradeDeformation 812",
                                             L"GetDivisionIndex 812"};
    EXPECT_EQ(situation.asked, asked);
    EXPECT_EQ(overstep.GetSituationName(), L"Поездка");
    // The road name and road code of the situation end up in GetPchName and GetPchNumber, while
    // its pchNum is kept apart in GetPchNum.
    EXPECT_EQ(overstep.GetPchName(), L"Выход за пределы направления");
    EXPECT_EQ(overstep.GetPchNumber(), L"Выход за пределы направления");
    EXPECT_EQ(overstep.GetDirCode(), L"10101");
    EXPECT_EQ(overstep.GetWayName(), L"1");
    EXPECT_EQ(overstep.GetPchNum(), L"ПЧ-7");
    EXPECT_EQ(overstep.GetBPDRadius(), 650);
    EXPECT_EQ(overstep.GetBPDLevel(), 45);
    EXPECT_TRUE(overstep.IsOnSwitch());
    EXPECT_EQ(overstep.GetLocationIndex(), 3);
    EXPECT_TRUE(overstep.onSubgradeSection);
    EXPECT_EQ(overstep.GetDivisionIndex(), (std::size_t{2} << 32) | 7);
}

}  // namespace
