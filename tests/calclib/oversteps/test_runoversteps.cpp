// The overstep kinds built from runs: cant, gauge difference, conicity, pits
// at joints and accelerations; what each takes from the run and the
// situation, its own answers and texts, and its stored form.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <deque>
#include <string>
#include <tuple>
#include <vector>

#include "baselib/text.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/oversteps/overstepanalysis.h"
#include "calclib/oversteps/runoversteps.h"
#include "calclib/aprinfofixture.h"
#include "calclib/overstepsupport.h"
#include "z7flib/extremum.h"
#include "z7flib/wave.h"

using calctest::CalcOption;
using calctest::DetectOption;
using calctest::FilledSituation;
using calctest::SampleRun;
using calctest::Sample;

namespace {

using Texts = std::vector<std::wstring>;

std::tuple<double, double, double, double, double, double> EndsOf(const VBasicOverstep& o) {
    // The fixture numbers its samples, and each number shows in the coordinates: sample 4 has
    // latitude 4.1 and altitude 4.3. A wrong sample at either end is therefore visible in the
    // tuple.
    return {o.start, o.end, o.start_latitude, o.start_longitude, o.end_latitude, o.end_altitude};
}

std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, double, double, double, double>
ReferenceOf(const VBasicOverstep& o) {
    // The same numbering marks the reference sample: sample 3 carries codes 203 and 103, position
    // 3.1, 3.2, 3.3 and time 1003. All zeros mean that no sample was taken.
    return {o.dpp, o.start_dpp, o.end_dpp, o.pprFileCode, o.pprKadrCode, o.latitude, o.longitude, o.altitude, o.time};
}

FilledSituation MakeSituation() {
    FilledSituation situation;
    situation.name = L"поездка";
    // The situation gives this way coordinate whatever point is asked for, so the tests check the
    // question separately through the recorded requests.
    situation.wayCoord = VWayCoord(10, 101.4f);
    situation.speeds = MakeSpeeds(120, 80);
    return situation;
}

TEST(CantOversteps, ValueNormAndTypeBySideAndLevel) {
    DetectOption instruction(L"INSTRUCTION", L"ЦДИ-436/р");
    // Neither sample exceeds 100/11, about 9.09, so the smaller one, 2.0, becomes the value. In
    // the first case below 9.5 exceeds it, and the largest sample is taken with the norm 100/12.
    const VExcess flat = SampleRun({{100, 3.0}, {110, 2.0}});
    // For the gentler runs the norm is 100/60 above a level of 85 and 100/30 up to and including
    // it. The inner types 10041 and 10042 need a level above 85 and a raised rail on the opposite
    // side; otherwise the side gives 10039 or 10040, and no side gives 10006.
    const struct {
        const char* what;
        VExcess run;
        std::int32_t side, raisedRail;
        double level;
        double value, norma;
        std::uint32_t type;
        Texts comments;
    } cases[] = {
        {"steeper than 1:11", SampleRun({{100, 9.5}, {101, 8.0}, {102, 7.0}}), -1, 1, 100, 9.5, 100.0 / 12, 10041,
         {L"?", L">85 мм"}},
        {"left rail, inner", flat, -1, 1, 100, 2.0, 100.0 / 60, 10041, {L"?", L">85 мм"}},
        {"left rail, on the curve side", flat, -1, -1, 100, 2.0, 100.0 / 60, 10039, {L"?"}},
        {"right rail, inner", flat, 1, -1, 100, 2.0, 100.0 / 60, 10042, {L"?", L">85 мм"}},
        {"right rail, on the curve side", flat, 1, 1, 100, 2.0, 100.0 / 60, 10040, {L"?"}},
        {"left rail, level 85", flat, -1, 1, 85, 2.0, 100.0 / 30, 10039, {L"?"}},
        {"no side", flat, 0, 1, 100, 2.0, 100.0 / 60, 10006, {L"?", L">85 мм"}},
        {"flat to hundredths", SampleRun({{100, 1.234}, {101, 1.5}}), 1, 0, 0, 1.23, 100.0 / 30, 10040, {L"?"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FilledSituation situation = MakeSituation();
        // The level and raised rail must be set before the overstep is built, because the
        // constructor asks the situation for them.
        situation.normLevel = c.level;
        situation.raisedRailSide = c.raisedRail;
        const VCantingOverstep cant(c.run, c.side, situation);
        EXPECT_DOUBLE_EQ(cant.GetValue(), c.value);
        EXPECT_EQ(cant.GetNorma(), c.norma);
        EXPECT_EQ(cant.GetType(), c.type);
        EXPECT_EQ(cant.GetSide(), c.side);
        EXPECT_EQ(cant.curveLevel, c.level);
        EXPECT_EQ(Texts(cant.comments.begin(), cant.comments.end()), c.comments);
        // Being excluded goes with degree and severity zero here, whatever the slope of the run.
        EXPECT_TRUE(cant.IsExcluded());
        EXPECT_EQ(cant.GetExclReason(), L"Близкое к предельному");
        EXPECT_TRUE(cant.IsCloseToUnsafe());
        EXPECT_EQ(cant.GetDegree(), 0u);
        EXPECT_EQ(cant.GetSeverity(), 0);
        EXPECT_EQ(cant.GetGroup(), 2);
    }
}

TEST(CantOversteps, RunPlaceAndWhatItAsks) {
    DetectOption instruction(L"INSTRUCTION", L"ЦДИ-436/р");
    FilledSituation situation = MakeSituation();
    situation.normLevel = 100;
    // The ends give a middle of 105.4. The sample at 102.4 is 3.0 away, against 4.0 for 101.4 and
    // 5.2 for 110.6, so it becomes the reference.
    const VExcess run = SampleRun({{100.2, 3.0}, {101.4, 2.0}, {102.4, 2.5}, {110.6, 2.2}});
    const VCantingOverstep cant(run, -1, situation);
    // The middle sample is the one nearest to 105.4, the third.
    EXPECT_EQ(EndsOf(cant), std::make_tuple(100.2, 110.6, 1.1, 1.2, 4.1, 4.3));
    EXPECT_EQ(ReferenceOf(cant), std::make_tuple(3, 1, 4, 203, 103, 3.1, 3.2, 3.3, 1003.0));
    EXPECT_EQ(cant.GetExactAbsCoord(), 102.4);
    EXPECT_EQ(cant.GetWayCoord().m, 101.4f);
    EXPECT_EQ(cant.GetMaxValue(), 3.0);
    EXPECT_EQ(cant.GetMinValue(), 2.0);
    // The mean is 9.7 / 4 and is kept unrounded, unlike the value.
    EXPECT_DOUBLE_EQ(cant.GetMeanValue(), 2.425);
    // The ends are 10.4 m apart, rounded to the nearest metre.
    EXPECT_EQ(cant.GetLength(), 10);
    EXPECT_EQ(cant.GetAmount(), 3u);  // 10 m count 2.5, halves away from zero
    EXPECT_EQ(cant.GetSpeedsPrk().FormatShort(), situation.speeds.FormatShort());
    EXPECT_FALSE(cant.HasSpeedRestriction());
    EXPECT_EQ(cant.GetSituationName(), L"поездка");
    // Every place lookup at the rounded reference point, the level and the
    // raised rail after the situation's own texts.
    EXPECT_EQ(situation.Asked(L"GetWayCoord"), Texts{L"GetWayCoord 102"});
    EXPECT_EQ(situation.Asked(L"GetNormLevel"), Texts{L"GetNormLevel 102"});
    EXPECT_EQ(situation.Asked(L"GetRaisedRailSide"), Texts{L"GetRaisedRailSide 102"});
    EXPECT_EQ(situation.Asked(L"GetSpeeds"), Texts{L"GetSpeeds 102"});
    // The switch is looked up over the whole run, with its ends rounded from 100.2 and 110.6, not
    // at the reference point.
    EXPECT_EQ(situation.Asked(L"IsOnSwitch"), Texts{L"IsOnSwitch [100 111]"});

    // The amount is the length divided by four: 2 m gives 0.5 and counts 1, 6 m gives 1.5 and
    // counts 2. Rounding halves to even would already fail at 2 m.
    const struct {
        double length;
        std::uint64_t amount;
    } amounts[] = {{1, 0}, {2, 1}, {6, 2}, {14, 4}};
    // A changed length shows at once in the copy, so the amount is worked out on each call and not
    // kept from construction.
    VCantingOverstep counted = cant;
    for (const auto& a : amounts) {
        counted.length = a.length;
        EXPECT_EQ(counted.GetAmount(), a.amount) << a.length;
    }
}

TEST(CantOversteps, SubgradeCommentUnderItsInstructionOnly) {
    // With the situation's level left unset, the comment about 85 mm stays away and only the
    // subgrade one can vary.
    const VExcess run = SampleRun({{100, 3.0}, {110, 2.0}});
    const struct {
        const wchar_t* instruction;
        bool subgrade;
        Texts comments;
    } cases[] = {
        {L"ЦДИ-436/р", true, {L"?", L"дз"}},
        {L"ЦП-617", true, {L"?"}},
        {L"ЦДИ-436/р", false, {L"?"}},
    };
    for (const auto& c : cases) {
        // The instruction has to be in force before construction, since the comments are gathered
        // there.
        DetectOption instruction(L"INSTRUCTION", c.instruction);
        FilledSituation situation = MakeSituation();
        situation.subgrade = c.subgrade;
        const VCantingOverstep cant(run, 1, situation);
        EXPECT_EQ(Texts(cant.comments.begin(), cant.comments.end()), c.comments) << c.subgrade;
    }
}

TEST(CantOversteps, TextsAndStoredForm) {
    DetectOption instruction(L"INSTRUCTION", L"ЦДИ-436/р");
    DetectOption degreeOne(L"SHOW_DEGREE1_GEOMETRY", L"Нет");
    FilledSituation situation = MakeSituation();
    situation.normLevel = 100;
    situation.raisedRailSide = 1;
    // Held by a shared pointer because the stored record further down is built from one.
    const auto cant = boost::make_shared<VCantingOverstep>(SampleRun({{100, 3.0}, {110, 2.0}}), -1, situation);
    // Both samples lie 5 m from the middle: the earlier one is the reference.
    EXPECT_EQ(cant->GetDescription(), L"10 км 101 м (100.00) Пу.л*  1/50 10   ? >85 мм");
    VCantingOverstep slope = *cant;
    // The value is a percentage shown as 1/n with n = 100 / value rounded: 3 gives 33.3 and so
    // 1/33. A negative value keeps its sign in front, and a magnitude of 1 is written as plain 0.
    const std::pair<double, const wchar_t*> slopes[] = {
        {5, L"1/20"}, {-2, L"-1/50"}, {1, L"0"}, {-1, L"0"}, {3, L"1/33"}};
    for (const auto& [value, text] : slopes) {
        slope.value = value;
        EXPECT_EQ(slope.FormatValue(), text) << value;
    }
    // The option hides a basic overstep of degree 1, but this kind stays shown and listed.
    slope.degree = 1;
    EXPECT_TRUE(slope.IsShown());
    EXPECT_TRUE(slope.IsListed());

    // Frozen into the stored record: its amount and group stay, the hash is
    // that of the plain description with the value as a number.
    const VOverstepAnalysis stored(cant);
    EXPECT_EQ(stored.GetAmount(), 3u);
    EXPECT_EQ(stored.GetGroup(), 2);
    EXPECT_EQ(stored.GetDescription(), L"10 км 101 м (100.00) Пу.л*  2 10   ? >85 мм");
    EXPECT_EQ(stored.hash, HashFNV1a(stored.GetDescription()));
    EXPECT_NE(stored.hash, HashFNV1a(cant->GetDescription()));
}

TEST(DiffWidthAndConicityOversteps, PeakValueAndPlace) {
    DetectOption instruction(L"INSTRUCTION", L"ЦДИ-436/р");
    CalcOption threshold(L"EQUIVALENT_CONICITY_THRESHOLD", L"0.4");
    FilledSituation situation = MakeSituation();
    // The value goes by magnitude, |-7.6| rounded to 8, while the reference point goes by the
    // signed maximum, 6.0 at 100.6. The middle is 101.8, nearest to the third sample, so the point
    // and the reference sample differ on purpose.
    const VExcess widths = SampleRun({{100.2, 2.0}, {100.6, 6.0}, {101.1, -7.6}, {103.4, 1.0}});
    const VDiffWidthOverstep width(widths, situation);
    EXPECT_EQ(width.GetValue(), 8);
    EXPECT_EQ(width.GetMaxValue(), 6.0);
    EXPECT_EQ(width.GetMinValue(), -7.6);
    // The reference point is the largest value's, the way coordinate taken
    // there unrounded; the reference sample stays the middle one.
    EXPECT_EQ(width.GetExactAbsCoord(), 100.6);
    EXPECT_EQ(EndsOf(width), std::make_tuple(100.2, 103.4, 1.1, 1.2, 4.1, 4.3));
    EXPECT_EQ(ReferenceOf(width), std::make_tuple(3, 1, 4, 203, 103, 3.1, 3.2, 3.3, 1003.0));
    EXPECT_EQ(width.GetLength(), 3);
    EXPECT_EQ(width.GetType(), 83u);
    EXPECT_EQ(width.GetNorma(), 0);
    EXPECT_EQ(width.GetGroup(), 2);
    EXPECT_EQ(situation.Asked(L"GetWayCoord"), Texts{L"GetWayCoord 100.6"});
    // Speeds are asked for at the rounded point 101, though the way coordinate was asked for at
    // 100.6.
    EXPECT_EQ(situation.Asked(L"GetSpeeds"), Texts{L"GetSpeeds 101"});
    EXPECT_EQ(situation.Asked(L"GetName").size(), 1u);  // bound to its place
    EXPECT_EQ(width.GetSituationName(), L"поездка");
    // This kind has a short text of its own: the value with one decimal, then the restriction. The
    // trailing space stays when there is no restriction.
    EXPECT_EQ(width.GetDescription(), L"НШ 8.0 ");
    VDiffWidthOverstep restricted = width;
    restricted.SetSpeedsRestriction(MakeSpeeds(60, 80));
    // The second speed is printed as 80 here, not replaced by a dash.
    EXPECT_EQ(restricted.GetDescription(), L"НШ 8.0 60/80");

    // The log is emptied so that the exact lists below count only what the conicity asks.
    situation.asked.clear();
    // The value 0.4549 is rounded to hundredths, and the norm is the threshold option read as a
    // number. The samples are only 0.4 m apart, which would round to zero, so the length is raised
    // to 1.
    const VEquivalentConicityOverstep conicity(SampleRun({{200.4, 0.4549}, {200.8, -0.3}}), situation);
    EXPECT_EQ(conicity.GetValue(), 0.45);
    EXPECT_EQ(conicity.GetNorma(), 0.4);
    EXPECT_EQ(conicity.GetType(), 10081u);
    EXPECT_EQ(conicity.GetGroup(), 2);
    EXPECT_EQ(conicity.GetLength(), 1);  // at least a metre
    EXPECT_EQ(situation.Asked(L"GetWayCoord"), Texts{L"GetWayCoord 200.4"});
    EXPECT_EQ(situation.Asked(L"GetSpeeds"), Texts{L"GetSpeeds 200"});
    EXPECT_TRUE(situation.Asked(L"GetName").empty());  // no place texts
    EXPECT_EQ(conicity.GetSituationName(), L"");
    EXPECT_EQ(conicity.GetSpeedsPrk().FormatShort(), situation.speeds.FormatShort());
}

TEST(DiffWidthAndConicityOversteps, ThresholdThatIsNoNumber) {
    CalcOption threshold(L"EQUIVALENT_CONICITY_THRESHOLD", L"-");
    const FilledSituation situation = MakeSituation();
    // The exception leaves the constructor, so a threshold that cannot be read yields no object at
    // all instead of one with a made-up norm.
    EXPECT_THROW(VEquivalentConicityOverstep(SampleRun({{1, 0.5}}), situation), std::runtime_error);
}

// An extremum at the point with the search window around it.
VExtremum Extremum(const VPoint& point, std::int32_t kind, double windowFrom, double windowTo) {
    std::vector<VPoint> window;
    // Window samples are numbered from 10, apart from the extrema's 1 and 2, so the reference
    // number tells which of them it came from.
    std::int32_t n = 10;
    // The small allowance keeps the last point in the window when repeated steps of 0.5 from a
    // value like 199.7 overshoot the end slightly. All window values are zero, so they cannot be
    // the source of a pit's depth.
    for (double x = windowFrom; x <= windowTo + 1e-9; x += 0.5) window.push_back(Sample(x, 0, n++));
    return VExtremum(point, kind, window);
}

TEST(PitOversteps, FromAWaveOrACoordinate) {
    FilledSituation situation = MakeSituation();
    // The depth is 3.0 - (-1.2) = 4.2, rounded to 4 for the value. Largest and smallest both hold
    // the unrounded depth.
    const VPoint top = Sample(200, 3.0, 1), bottom = Sample(202.2, -1.2, 2);
    // The second window starts at 199.7 with number 10, which puts number 13 at 201.2, next to the
    // wave's middle of 201.1.
    const VWave wave(Extremum(top, VExtremum::kMaximum, 199, 201),
                     Extremum(bottom, VExtremum::kMinimum, 199.7, 202.7));
    const VPitExpressOverstep pit(wave, -1, situation);
    EXPECT_EQ(EndsOf(pit), std::make_tuple(200.0, 202.2, 1.1, 1.2, 2.1, 2.3));
    // The window sample nearest to 201.1 is the one at 201.2.
    EXPECT_EQ(ReferenceOf(pit), std::make_tuple(13, 1, 2, 213, 113, 13.1, 13.2, 13.3, 1013.0));
    EXPECT_DOUBLE_EQ(pit.GetExactAbsCoord(), 201.1);
    EXPECT_DOUBLE_EQ(pit.GetMaxValue(), 4.2);
    EXPECT_DOUBLE_EQ(pit.GetMinValue(), 4.2);
    EXPECT_EQ(pit.GetValue(), 4);
    // Rounding to the nearest metre would give 2, so this result shows that the length is rounded
    // up.
    EXPECT_EQ(pit.GetLength(), 3);  // 2.2 m upwards
    EXPECT_EQ(pit.GetType(), 5u);
    EXPECT_EQ(pit.GetSide(), -1);
    EXPECT_EQ(pit.GetGroup(), 1);
    EXPECT_EQ(situation.Asked(L"GetWayCoord"), Texts{L"GetWayCoord 201"});
    EXPECT_EQ(situation.asked.size(), 1u);  // nothing else, no place texts

    // A window that does not reach back to the first extremum gives no
    // reference sample.
    const VWave partial(Extremum(top, VExtremum::kMaximum, 199, 201),
                        Extremum(bottom, VExtremum::kMinimum, 201.2, 202.7));
    const VPitExpressOverstep without(partial, 1, situation);
    // The end numbers 1 and 2 come from the extrema themselves, so they remain when the reference
    // sample is lacking.
    EXPECT_EQ(ReferenceOf(without), std::make_tuple(0, 1, 2, 0, 0, 0.0, 0.0, 0.0, 0.0));
    EXPECT_EQ(without.GetType(), 6u);

    situation.asked.clear();
    // Built from one coordinate, the pit has both ends and the reference point there and no size;
    // the side still decides the type.
    const VPitExpressOverstep atJoint(300.6, 1, situation);
    EXPECT_EQ(std::make_tuple(atJoint.start, atJoint.end, atJoint.GetExactAbsCoord()),
              std::make_tuple(300.6, 300.6, 300.6));
    EXPECT_EQ(std::make_tuple(atJoint.GetValue(), atJoint.GetLength(), atJoint.GetMaxValue(), atJoint.GetMinValue()),
              std::make_tuple(0.0, 0.0, 0.0, 0.0));
    EXPECT_EQ(atJoint.GetType(), 6u);
    EXPECT_EQ(atJoint.GetSide(), 1);
    EXPECT_EQ(situation.asked, Texts{L"GetWayCoord 301"});
}

TEST(AccelerationOversteps, ValueLengthAndTexts) {
    DetectOption instruction(L"INSTRUCTION", L"ЦДИ-436/р");
    VAprinfo way(1);
    way.kmList.Add(calctest::KmOver(10, 0, 1000, 1000));
    // The sample with the larger magnitude wins and keeps its sign, rounded to hundredths, so
    // 0.456 gives 0.46. The length is the distance between the ends to the nearest metre: 2.9
    // gives 3, and a single sample gives 0 with no minimum applied.
    const struct {
        const char* what;
        VExcess run;
        double value, length;
    } cases[] = {
        {"the larger magnitude below zero", SampleRun({{100.2, 0.25}, {101.2, -0.31}, {103.1, 0.1}}), -0.31, 3},
        {"a tie takes the minimum", SampleRun({{100.2, 0.31}, {101.2, -0.31}, {103.1, 0.1}}), -0.31, 3},
        {"the larger magnitude above zero", SampleRun({{100.2, 0.456}, {101.2, -0.31}}), 0.46, 1},
        {"one sample has no length", SampleRun({{100.2, 0.3}}), 0.3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const VAccelerationHorizontalOverstep horizontal(c.run, way);
        const VAccelerationVerticalOverstep vertical(c.run, way);
        // Both kinds are checked through their common base, as they differ only in the type code
        // here; the casts give the list one element type.
        for (const VAccelerationOverstep* o : {static_cast<const VAccelerationOverstep*>(&horizontal),
                                               static_cast<const VAccelerationOverstep*>(&vertical)}) {
            EXPECT_DOUBLE_EQ(o->GetValue(), c.value);
            EXPECT_EQ(o->GetLength(), c.length);
            EXPECT_EQ(o->GetGroup(), 2);
        }
        EXPECT_EQ(horizontal.GetType(), 20100u);
        EXPECT_EQ(vertical.GetType(), 20101u);
    }

    // The largest magnitude is -0.31 at 101.6, which makes that the reference point.
    VAccelerationVerticalOverstep o(SampleRun({{100.2, 0.25}, {101.6, -0.31}, {103.1, 0.1}}), way);
    // Only the ends, the reference point and the way coordinate there
    // unrounded; no sample data.
    EXPECT_EQ(std::make_tuple(o.start, o.end, o.GetExactAbsCoord()), std::make_tuple(100.2, 103.1, 101.6));
    EXPECT_EQ(o.GetWayCoord().km, 10);
    EXPECT_FLOAT_EQ(o.GetWayCoord().m, 101.6f);
    EXPECT_EQ(ReferenceOf(o), std::make_tuple(0, 0, 0, 0, 0, 0.0, 0.0, 0.0, 0.0));
    // Degree and comment are set only to show that this kind leaves both out of its texts.
    o.degree = 2;
    o.AddComment(L"?");
    EXPECT_EQ(o.FormatDegree(), L"");
    EXPECT_EQ(o.FormatComments(), L"");
    // The line has no absolute coordinate in brackets. The double space surrounds the blank
    // degree, and the three at the end separate the empty spare, restriction and comment fields.
    EXPECT_EQ(o.GetDescription(), L"10 км 102 м УДНв  -0.31 3   ");
}

}  // namespace
