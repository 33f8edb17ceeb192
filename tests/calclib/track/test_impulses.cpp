// Impulse oversteps and the per-kilometre short irregularities through the
// ride data set: the channel choice, runs near plain and welded joints, on
// switches, across corrupt and side-way samples; the statistics per
// kilometre with their norms, operator marks and joints; and the loads that
// fail for a missing channel and are tried again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <boost/make_shared.hpp>
#include <random>
#include <utility>
#include <vector>

#include "calclib/aprinfofixture.h"
#include "baselib/calcoptions.h"
#include "baselib/rounding.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/dataset/dataset.h"
#include "calclib/track/impulses.h"
#include "calclib/track/samplelookups.h"
#include "common/test_support.h"
#include "calclib/overstepsupport.h"
#include "calclib/ridewriter.h"
#include "z7flib/excess.h"
#include "z7flib/parameterregistry.h"
#include "z7flib/z7support.h"
#include "calclib/aprinfo/aprinfolabels.h"
#include "calclib/dataset/marklists.h"
#include "calclib/dataset/sidewaylist.h"
#include "calclib/oversteps/overstepresults.h"
#include "calclib/plan/course.h"
#include "calclib/track/joints.h"
#include "calclib/track/railjaggy.h"
#include "calclib/track/zazorlist.h"

using namespace z7test;
using calctest::CalcOption;
using calctest::DetectOption;
using calctest::WriteChannel;
using calctest::MarkCorrupt;
using calctest::RideWriter;
using Ride = calctest::RideFixture;

namespace {

// Joints of the left rail at the gap samples (the standard gap channel), the
// counter i + 1 at sample i, and a stored assessment that makes the joint at
// the welded sample welded on the left (or one unrelated record).
void Joints(RideWriter& ride, std::size_t n, std::initializer_list<std::uint64_t> gaps,
            std::optional<std::uint64_t> welded) {
    std::vector<std::uint32_t> dpp(n);
    // The counter starts at 1, so a record that refers to sample i must carry DPP i + 1. The
    // welded joint at sample 400 is stored under DPP 401.
    for (std::size_t i = 0; i < n; ++i) dpp[i] = static_cast<std::uint32_t>(i + 1);
    ride.Values<std::uint32_t>(211, dpp);
    VZazorList left;
    for (std::uint64_t i : gaps) left.Add(VZazor{i, 5, false});
    ride.List(left, 113);
    VJointSide side;
    side.gap = VZazor{welded.value_or(0), 5, false};
    // Without a welded sample the record still has to exist, so it gets DPP 999999, above every
    // counter written here (at most 1601). It then matches no joint, and the joints of the ride
    // stay plain.
    side.dpp = welded ? static_cast<std::uint32_t>(*welded + 1) : 999999;
    side.jointType = 2;
    VJointAssessmentList stored;
    stored.GetJoints().emplace_back(side, VJointSide(), VAprinfo(1));
    EXPECT_TRUE(stored.Save(ride.File()));
}

TEST(ImpulseChannels, BySourceBaseSideAndTuningValue) {
    // Only base 10 is shown with all three values of range10, and there each picks another
    // channel: 1 gives 161, 2 gives 163 and 3 gives 165 on the right rail. Base 2 with range10 3
    // still gives 160, and base 15 with range10 1 gives 165, so other bases go by their own
    // length.
    const struct {
        bool ppr;
        std::int32_t base;
        int side;
        int range10;
        std::int32_t code;
    } cases[] = {
        {false, 10, 1, 3, 165}, {false, 10, 1, 1, 161}, {false, 10, 1, 2, 163}, {true, 10, 1, 3, 219},
        {true, 10, -1, 1, 214}, {true, 7, -1, 3, 216},  {false, 2, -1, 3, 160}, {false, 15, 1, 1, 165},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImpulseChannelCode(c.ppr, c.base, c.side, c.range10), c.code)
            << c.ppr << " " << c.base << " " << c.side << " " << c.range10;
    // The channel loaded before a list: the 0.2 m one for base 1.0 m.
    const CalcOption car(L"IMPULSE_SOURCE", L"БК");
    EXPECT_EQ(GetImpulseSourceCode(205), 161);
    EXPECT_EQ(GetImpulseSourceCode(203), 163);
    EXPECT_EQ(GetImpulseSourceCode(206), 164);
    // Without the tuning file the 1.0 m base reads the 1.5 m channel.
    EXPECT_EQ(GetImpulseChannelCode(10, 1), 165);
}

// 400 m from 12500 at 0.25 m (120 km/h): left joints at 12550, 12600
// (welded) and 12650; a switch over 12800 to 12840; runs of 3 mm at the
// 1.5 m channels of both rails around 12555, 12605, 12656, 12701.5 (a
// corrupt sample of 0 inside), 12751.5 (a side-way stretch of 0 inside),
// 12820 (on the switch) and a value of 2.04 at 12850.
class ImpulseRide : public ::testing::Test {
protected:
    // 400 m at four samples per metre, plus one so that both ends have a sample: index 1600 lies
    // at 12900.
    static constexpr std::size_t kCount = 1601;
    // Exact for multiples of 0.25 m from 12500 on, for example At(12550) = 200. Other coordinates
    // are cut down to the sample before them.
    static std::size_t At(double x) { return static_cast<std::size_t>((x - 12500) * 4); }

    ImpulseRide()
        : ride(calctest::CoordinatesFrom(12500, kCount, 0.25), [](RideWriter& r, VAprinfo& way) {
              VAprinfoSwitchRecord onSwitch;
              onSwitch.o = onSwitch.base = 12800;
              onSwitch.x = onSwitch.end = 12840;
              onSwitch.isThere = true;
              way.switchList.Add(onSwitch);
              std::vector<float> values(kCount, 0);
              const std::pair<double, double> runs[] = {{12554, 12556}, {12604, 12606}, {12655, 12657},
                                                        {12700, 12703}, {12750, 12753}, {12818, 12822}};
              // Both ends of a run are filled, so 12554 to 12556 takes nine samples and its length
              // comes out as exactly 2 m.
              for (const auto& [from, to] : runs)
                  for (std::size_t i = At(from); i <= At(to); ++i) values[i] = 3;
              // This 0 and the next would each cut a run in two if they were evaluated. The
              // corrupt mark from Open() and the side-way stretch below take them out, so each run
              // has to come back whole.
              values[At(12701.5)] = 0;
              values[At(12751.5)] = 0;
              // Rounded to one decimal this is 2.0, which is not above the norm of 2, so it must
              // give no overstep. Compared unrounded, it would add a fifth one to the left list.
              values[At(12850)] = 2.04f;
              for (std::int32_t code : {214, 215, 216, 217}) WriteChannel(r, code, std::vector<float>(kCount, 0));
              WriteChannel(r, 218, values);
              WriteChannel(r, 219, values);
              Joints(r, kCount, {At(12550), At(12600), At(12650)}, At(12600));
              VSidewayList sideways;
              // Samples 1005 to 1007; the 0 written at 12751.5 is sample 1006, in the middle.
              sideways.Add(VSideway{At(12751.25), At(12751.75), 1});
              r.List(sideways, 131);
          }) {}

    VDataSet& Open() {
        VDataSet& data = ride.Open();
        // The corrupt mark is set on the channel in memory, so the channel must be loaded first,
        // and marked before an overstep list is computed from it.
        for (std::int32_t code : {218, 219}) {
            EXPECT_TRUE(data.Load(code));
            MarkCorrupt(data.GetParameter(code), At(12701.5));
        }
        return data;
    }

    // Members are built in the order of declaration, so both options are set before the ride is
    // built and outlive it. Keep them above ride.
    const CalcOption source{L"IMPULSE_SOURCE", L"ППР"};
    const DetectOption gaps{L"ZAZOR_SOURCE", L"стандарт"};
    Ride ride;
};

TEST_F(ImpulseRide, RunsAwayFromPlainJointsAndSwitches) {
    VDataSet& data = Open();
    ASSERT_TRUE(data.Load(204)) << data.GetErrorText();
    ASSERT_TRUE(data.IsLoaded(176)) << "the joints were not assessed";
    const auto& left = data.GetImpulseOversteps(204).oversteps;
    // 12555: 5 m from a plain joint; 12820: on a switch.
    ASSERT_EQ(left.size(), 4u);
    // The joint distance is taken from the middle of the run. 12605 is 5 m from the welded joint
    // and stays with a comment, while 12656 is 6 m from the plain joint at 12650 and stays without
    // one. The run around 12555, 5 m from a plain joint, is gone.
    const struct {
        double start, end;
        const wchar_t* comments;
    } expected[] = {{12604, 12606, L"свар.ст."}, {12655, 12657, L""}, {12700, 12703, L""}, {12750, 12753, L""}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(left[i]->start, expected[i].start) << i;
        EXPECT_DOUBLE_EQ(left[i]->end, expected[i].end) << i;
        EXPECT_EQ(left[i]->GetComments(), expected[i].comments) << i;
    }
    // The list holds pointers to the base class. A cast to a reference throws when the element is
    // of another type, so a wrong type fails the test here.
    const auto& welded = dynamic_cast<const VImpulseOverstep&>(*left[0]);
    EXPECT_EQ(welded.impulseSide, -1);
    EXPECT_EQ(welded.baseCode, 10);
    // The rail is told by impulseSide alone; side stays 0 for these oversteps, so code that needs
    // the rail must not read side.
    EXPECT_EQ(welded.side, 0);
    EXPECT_EQ(welded.type, 0u);
    EXPECT_EQ(welded.value, 3);
    EXPECT_EQ(welded.norma, 2);
    EXPECT_EQ(welded.length, 2);
    EXPECT_EQ(welded.GetGroup(), 2);
    // The overstep is placed at the middle of its run, (12604 + 12606) / 2 = 12605, which is metre
    // 605 of kilometre 12.
    EXPECT_DOUBLE_EQ(welded.absCoord, 12605);
    EXPECT_EQ(welded.wayCoord.km, 12);
    EXPECT_FLOAT_EQ(welded.wayCoord.m, 605);
    EXPECT_EQ(welded.spdPrk.GetMax(), 120);

    // The right rail has no welded joint at 12600: only the three far runs.
    ASSERT_TRUE(data.Load(205)) << data.GetErrorText();
    const auto& right = data.GetImpulseOversteps(205).oversteps;
    // Both rails carry the same values, but the welded assessment belongs to the left one. On the
    // right the joint at 12600 counts as plain and removes the run around 12605, leaving 12656,
    // 12701.5 and 12751.5.
    ASSERT_EQ(right.size(), 3u);
    EXPECT_DOUBLE_EQ(right[0]->start, 12655);
    EXPECT_EQ(right[0]->GetComments(), L"");
}

TEST_F(ImpulseRide, OtherBasesLoadEmpty) {
    VDataSet& data = Open();
    // Channels 218 and 219 hold the 3 mm runs here too, yet every list except the 1.0 m ones must
    // come out empty. Empty is a valid result: the load succeeds and the list counts as loaded.
    for (std::int32_t code : {200, 201, 202, 203, 206, 207}) {
        ASSERT_TRUE(data.Load(code)) << code << " " << data.GetErrorText();
        EXPECT_TRUE(data.GetImpulseOversteps(code).oversteps.empty()) << code;
        EXPECT_TRUE(data.IsLoaded(code)) << code;
    }
}

// The oversteps of the 1.0 m base as first computed: every run of the ride
// gathered, then each one checked.
std::vector<boost::shared_ptr<VImpulseOverstep>> ReferenceImpulses(VDataSet& data, int side) {
    struct VAbove : public VOverstepCondition {
        double threshold = 0;
        // Strictly above: a value equal to the threshold does not belong to a run. The second
        // argument plays no part.
        bool Check(double value, double) const override { return value > threshold; }
    } condition;
    condition.threshold = RequireInitialized(GetCalcOptions()).GetOption(L"IMPULSE_THRESHOLD10").GetDouble();
    const VParameter& channel = data.GetParameter(GetImpulseChannelCode(10, side));
    const VAbsCoordData& coords = data.GetAbsCoord();
    const VAprinfo& aprinfo = data.GetAprinfo();
    const VJointAssessmentList& joints = data.GetJointAssessment();
    // A channel may be shorter or longer than the coordinates; only samples that have both are
    // looked at.
    const std::size_t n = std::min(channel.GetCount(), coords.GetCount());
    const VSidewayMask sideways(data.GetSideways(), n);
    VFindExcess search;
    for (std::size_t i = 0; i < n; ++i) {
        // Skipped samples are not put into the search at all, rather than put as zeros. The
        // samples on either side then stay neighbours and 12700 to 12703 remains one run.
        if (channel.IsCorrupt(i) || sideways.IsOnSideway(i)) continue;
        search.Put(VPoint(coords.At(i), RoundTo(channel.At(i), 1), false), condition);
    }
    // Closes a run that is still open at the last sample; without it the run ending at 12900 would
    // be lost.
    search.Flush();
    std::vector<boost::shared_ptr<VImpulseOverstep>> found;
    // The pop stands in the loop header so that a continue below still moves on to the next run.
    // The reference to the front run is used only before that pop.
    for (; search.IsReady(); search.Pop()) {
        const VExcess& run = *search.Front();
        const double middle = run.GetMiddleCoord();
        if (run.HasCorrupt() || aprinfo.IsSwitch(middle)) continue;
        // The welded check asks for one rail, the plain one below for the joint as a whole. A
        // joint welded on this rail is therefore near in both, and the welded answer has to win
        // for the run to be kept.
        const bool welded = joints.IsWeldedJointNear(middle, side);
        if (joints.IsJointNear(middle) && !welded) continue;
        found.push_back(boost::make_shared<VImpulseOverstep>(run, side, welded, 10, aprinfo));
    }
    return found;
}

TEST_F(ImpulseRide, SameOverstepsAsGatheringEveryRunFirst) {
    VDataSet& data = Open();
    // Random runs over the fixture's own, one open at the last sample.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> value(-1, 4);
    for (std::int32_t code : {218, 219}) {
        VParameter& channel = data.GetParameter(code);
        // The step depends on i and visits 0, 1, 3, 7, 8, 10, 14 and so on, so random values form
        // runs of at most two neighbouring samples with zeros between them. Samples 200 to 1440
        // are left alone and keep the fixture's joints, switch and runs.
        for (std::size_t i = 0; i < kCount; i += 1 + i % 7)
            if (i < At(12550) || i > At(12860)) channel.At(i) = value(random);
        channel.At(kCount - 1) = 3;
        channel.At(kCount - 2) = 3;
        MarkCorrupt(channel, 40);
    }
    // ReferenceImpulses loads nothing itself and takes the data set as it stands, so its inputs
    // must be loaded before it is called.
    data.Load(20);
    data.Load(176);
    for (const auto& [code, side] : {std::pair{204, -1}, std::pair{205, 1}}) {
        const auto expected = ReferenceImpulses(data, side);
        ASSERT_TRUE(data.Load(code)) << data.GetErrorText();
        const auto& found = data.GetImpulseOversteps(code).oversteps;
        ASSERT_EQ(found.size(), expected.size()) << code;
        // Guards against an agreement that means nothing because both lists are nearly empty.
        EXPECT_GT(found.size(), 10u) << code;
        for (std::size_t k = 0; k < found.size(); ++k) {
            const auto& a = dynamic_cast<const VImpulseOverstep&>(*found[k]);
            const VImpulseOverstep& b = *expected[k];
            // Exact comparison on purpose: both ways must do the same arithmetic on the same
            // samples, so even a difference in the last bit counts.
            EXPECT_TRUE(a.start == b.start && a.end == b.end && a.absCoord == b.absCoord && a.value == b.value &&
                        a.maxValue == b.maxValue && a.minValue == b.minValue && a.length == b.length &&
                        a.norma == b.norma && a.impulseSide == b.impulseSide &&
                        a.GetComments() == b.GetComments())
                << code << " overstep " << k << " at " << a.start;
        }
        EXPECT_DOUBLE_EQ(found.back()->end, 12900) << code;
    }
}

TEST(ImpulseOversteps, CarChannelsAndMissingOnes) {
    const CalcOption car(L"IMPULSE_SOURCE", L"БК");
    const DetectOption gaps(L"ZAZOR_SOURCE", L"стандарт");
    const std::size_t n = 41;
    std::vector<float> run(n, 0);
    for (std::size_t i = 10; i < 20; ++i) run[i] = 2.5f;
    // Only 161, the channel loaded first, is in the file, and it is all zeros. The overstep of 2.5
    // found later can therefore come only from 165.
    Ride ride(calctest::CoordinatesFrom(12500, n, 0.25),
              [&](RideWriter& r, VAprinfo&) { WriteChannel(r, 161, std::vector<float>(n, 0)); });
    VDataSet& data = ride.Open();
    // 165 is not in the file: no empty result, and another try later.
    EXPECT_FALSE(data.Load(205));
    EXPECT_EQ(data.GetErrorText(), VDataSet::FormatLoadError(205, L""));
    EXPECT_FALSE(data.GetImpulseOversteps(205).loaded);
    EXPECT_FALSE(data.IsLoaded(205));
    // The channel is supplied in memory after the failed load. The second Load(205) works only
    // because the failure left the list unloaded; a list marked as loaded and empty would hide the
    // run.
    VParameter& channel = data.GetParameter(165);
    channel.Create(n, 0, 0);
    for (std::size_t i = 0; i < n; ++i) channel.At(i) = run[i];
    ASSERT_TRUE(data.Load(205)) << data.GetErrorText();
    ASSERT_EQ(data.GetImpulseOversteps(205).oversteps.size(), 1u);
    EXPECT_DOUBLE_EQ(data.GetImpulseOversteps(205).oversteps[0]->value, 2.5);

    // The source channel of the left lists is missing: its own text.
    EXPECT_FALSE(data.Load(200));
    // Here the load stops one step earlier, at the source channel 160 itself, so the text names
    // that channel and the reason instead of the list.
    EXPECT_EQ(data.GetErrorText(), std::wstring(L"Не загружен параметр: ") + GetParameterDescription(160) +
                                       L" (Отсутствует блок данных в файле)");
    EXPECT_FALSE(data.GetImpulseOversteps(200).loaded);
}

TEST(ImpulseOversteps, NoCoordinatesNoResult) {
    const CalcOption source(L"IMPULSE_SOURCE", L"ППР");
    const DetectOption gaps(L"ZAZOR_SOURCE", L"стандарт");
    // The data set is never opened, so it has no coordinates. Both loads must report failure and
    // leave loaded false rather than pass for an empty result.
    VDataSet data;
    VSideOverstepList impulses(1, 10);
    EXPECT_FALSE(impulses.LoadImpulses(data));
    EXPECT_FALSE(impulses.loaded);
    VRailJaggyKmList perKm;
    EXPECT_FALSE(perKm.Load(data));
    EXPECT_FALSE(perKm.loaded);
    // The other bases find nothing, with or without their input.
    VSideOverstepList mid(-1, 7);
    EXPECT_TRUE(mid.LoadImpulses(data));
    EXPECT_TRUE(mid.oversteps.empty());
}

// Statistics over 11990 to 12010 (1 m apart, one sample moved to 12007.1):
// kilometre 11 at 100 km/h to 12000, kilometre 12 at 120 km/h; an operator
// mark at 12001.
class JaggyRide {
public:
    static std::vector<double> Coords() {
        std::vector<double> x = calctest::CoordinatesFrom(11990, 21, 1);
        // The mark lies at 12001 and its range is closed at 6 m. At 12007 the sample would be
        // skipped; at 12007.1 it is 6.1 m away and counts.
        x[17] = 12007.1;
        return x;
    }
    explicit JaggyRide(std::optional<std::uint64_t> joint = std::nullopt)
        : ride(Coords(), [joint](RideWriter& r, VAprinfo&) {
              std::vector<float> shortLeft(21, 0), midLeft(21, 0);
              // At 100 km/h the 0.2 m norm is (0.04, 0.5).
              shortLeft[0] = 0.5f;
              shortLeft[1] = 0.25f;
              shortLeft[2] = 0.375f;
              shortLeft[3] = 0.125f;
              shortLeft[5] = 0.25f;
              // At 120 km/h the 0.7 m norm is (0.1, 0.8).
              midLeft[12] = 0.5f;
              midLeft[17] = 0.5f;
              midLeft[18] = 0.8f;
              midLeft[19] = 0.75f;
              WriteChannel(r, 214, shortLeft);
              WriteChannel(r, 216, midLeft);
              for (std::int32_t code : {215, 217, 218, 219}) WriteChannel(r, code, std::vector<float>(21, 0));
              VOpMarkList marks;
              VOpMark mark;
              // Sample 11 lies at 11990 + 11 = 12001.
              mark.index = 11;
              marks.Add(mark);
              r.List(marks, 21);
              if (joint) Joints(r, 21, {*joint}, std::nullopt);
          }) {}
    Ride ride;
};

TEST(RailJaggyKm, StatisticsPerKilometreAwayFromMarks) {
    const CalcOption source(L"IMPULSE_SOURCE", L"ППР");
    const CalcOption joints(L"JOINT_COORDINATE_SOURCE", L"накладки");
    const DetectOption gaps(L"ZAZOR_SOURCE", L"стандарт");
    JaggyRide jaggy;
    VDataSet& data = jaggy.ride.Open();
    ASSERT_TRUE(data.Load(208)) << data.GetErrorText();
    const auto& kilometres = data.GetRailJaggyKmList().kilometres;
    ASSERT_EQ(kilometres.size(), 2u);
    EXPECT_EQ(kilometres[0].name, L"11");
    EXPECT_DOUBLE_EQ(kilometres[0].start, 11990);
    EXPECT_DOUBLE_EQ(kilometres[0].end, 12000);
    EXPECT_EQ(kilometres[1].name, L"12");
    EXPECT_DOUBLE_EQ(kilometres[1].start, 12000);
    EXPECT_DOUBLE_EQ(kilometres[1].end, 12010);
    const std::pair<std::int32_t, int> order[] = {{2, -1}, {2, 1}, {7, -1}, {7, 1}, {15, -1}, {15, 1}};
    for (const VRailJaggyKm& km : kilometres) {
        // Each kilometre carries all six entries, base by base with the left rail first, even
        // where nothing was counted. Index 0 is thus 0.2 m left and index 2 is 0.7 m left.
        ASSERT_EQ(km.stats.size(), 6u);
        for (std::size_t c = 0; c < 6; ++c) {
            EXPECT_EQ(km.stats[c].baseCode, order[c].first);
            EXPECT_EQ(km.stats[c].side, order[c].second);
        }
    }
    // Kilometre 11: 0.5 is on the norm's open end, 12005 (6.0 m from the
    // mark) is skipped; 0.25, 0.375 and 0.125 of 11 samples count.
    const VRailJaggyStat& shortLeft = kilometres[0].stats[0];
    EXPECT_DOUBLE_EQ(shortLeft.maxValue, 0.375);
    EXPECT_DOUBLE_EQ(shortLeft.mean, 0.25);
    // The deviations from 0.25 are 0, 0.125 and -0.125, with squares summing to 0.03125. The sum
    // is divided by the count of 3, not by 2.
    EXPECT_NEAR(shortLeft.sko, std::sqrt(0.03125 / 3), 1e-12);
    // The share is taken of all samples of the kilometre, skipped ones included. The sample at
    // 12000 belongs to both kilometres, which gives 11 in each out of 21 samples.
    EXPECT_DOUBLE_EQ(shortLeft.share, 3.0 / 11);
    // Kilometre 12: 12002 lies near the mark, 12007.1 (6.1 m) counts, 0.8
    // does not.
    const VRailJaggyStat& midLeft = kilometres[1].stats[2];
    EXPECT_DOUBLE_EQ(midLeft.maxValue, 0.75);
    EXPECT_DOUBLE_EQ(midLeft.mean, 0.625);
    EXPECT_DOUBLE_EQ(midLeft.share, 2.0 / 11);
    // Nothing counted: zeros.
    for (std::size_t c : {1, 3, 4, 5}) {
        // With no counted value the mean must be a plain 0, not the result of dividing by zero.
        const VRailJaggyStat& s = kilometres[1].stats[c];
        EXPECT_EQ(s.maxValue, 0) << c;
        EXPECT_EQ(s.mean, 0) << c;
        EXPECT_EQ(s.sko, 0) << c;
        EXPECT_EQ(s.share, 0) << c;
    }
    EXPECT_EQ(kilometres[0].stats[2].share, 0);
}

// The norms follow the speed from sample to sample inside a kilometre, back
// again after a change: 11992 lies at 60 km/h, (0.05, 0.6) for the 0.2 m
// base, its neighbours at 100 km/h, (0.04, 0.5). 11995 and on lie near the
// mark at 12001.
TEST(RailJaggyKm, NormsFollowTheSpeedInsideAKilometre) {
    const CalcOption source(L"IMPULSE_SOURCE", L"ППР");
    const CalcOption joints(L"JOINT_COORDINATE_SOURCE", L"накладки");
    const DetectOption gaps(L"ZAZOR_SOURCE", L"стандарт");
    Ride ride(calctest::CoordinatesFrom(11990, 21, 1), [](RideWriter& r, VAprinfo& way) {
        auto& speeds = way.speedList.records;
        // The new records go in where the old one was, which keeps the list in order of coordinate
        // without a gap. Where two records meet the later one applies: 11992 takes 60 km/h and
        // 11993 takes 100 km/h again.
        speeds.erase(speeds.begin() + 1);
        speeds.insert(speeds.begin() + 1, {calctest::SpeedOver(11000, 11992, {{0, 100}}),
                                           calctest::SpeedOver(11992, 11993, {{0, 60}}),
                                           calctest::SpeedOver(11993, 12000, {{0, 100}})});
        std::vector<float> shortLeft(21, 0);
        // Samples 11990 to 11994. 0.55 at 11991 is above the 100 km/h norm and drops out; the same
        // value at 11992 fits the 60 km/h one. The three 0.045 lie at 100 km/h and count, making
        // four values.
        const float values[] = {0.045f, 0.55f, 0.55f, 0.045f, 0.045f};
        std::copy(std::begin(values), std::end(values), shortLeft.begin());
        WriteChannel(r, 214, shortLeft);
        for (std::int32_t code : {215, 216, 217, 218, 219}) WriteChannel(r, code, std::vector<float>(21, 0));
        VOpMarkList marks;
        VOpMark mark;
        mark.index = 11;
        marks.Add(mark);
        r.List(marks, 21);
    });
    VDataSet& data = ride.Open();
    ASSERT_TRUE(data.Load(208)) << data.GetErrorText();
    const auto& kilometres = data.GetRailJaggyKmList().kilometres;
    ASSERT_EQ(kilometres.size(), 2u);
    // 0.045 counts at 100 km/h only, 0.55 at 60 km/h only.
    const VRailJaggyStat& shortLeft = kilometres[0].stats[0];
    // The channel stores floats, so the expected numbers are widened from floats as well; the
    // double 0.55 would not be equal.
    EXPECT_EQ(shortLeft.maxValue, double(0.55f));
    EXPECT_EQ(shortLeft.mean, (double(0.045f) + double(0.55f) + double(0.045f) + double(0.045f)) / 4);
    EXPECT_EQ(shortLeft.share, 4.0 / 11);
}

TEST(RailJaggyKm, JointsOfTheAssessmentInPlaceOfMarks) {
    const CalcOption source(L"IMPULSE_SOURCE", L"ППР");
    const CalcOption joints(L"JOINT_COORDINATE_SOURCE", L"КОС");
    const DetectOption gaps(L"ZAZOR_SOURCE", L"стандарт");
    // A joint at 11993: 11988 < x < 11999 is skipped.
    JaggyRide jaggy(3);
    VDataSet& data = jaggy.ride.Open();
    ASSERT_TRUE(data.Load(208)) << data.GetErrorText();
    ASSERT_TRUE(data.IsLoaded(176));
    const auto& kilometres = data.GetRailJaggyKmList().kilometres;
    ASSERT_EQ(kilometres.size(), 2u);
    // The values written for this base lie at 11990 to 11995, all inside the range around the
    // joint, so none is left to count.
    EXPECT_EQ(kilometres[0].stats[0].share, 0);
    // The mark is not asked: 12002 counts.
    EXPECT_DOUBLE_EQ(kilometres[1].stats[2].share, 3.0 / 11);
}

TEST(RailJaggyKm, MissingChannelIsNoResult) {
    const CalcOption source(L"IMPULSE_SOURCE", L"БК");
    const CalcOption joints(L"JOINT_COORDINATE_SOURCE", L"накладки");
    const DetectOption gaps(L"ZAZOR_SOURCE", L"стандарт");
    JaggyRide jaggy;
    VDataSet& data = jaggy.ride.Open();
    EXPECT_FALSE(data.Load(208));
    EXPECT_EQ(data.GetErrorText(), VDataSet::FormatLoadError(208, L""));
    EXPECT_FALSE(data.GetRailJaggyKmList().loaded);
    // The file has only channels 214 to 219, while this source reads 160 to 165. Once these exist
    // in memory the repeated load succeeds, and kilometres are listed although every value is 0.
    for (std::int32_t code = 160; code <= 165; ++code) data.GetParameter(code).Create(21, 0, 0);
    ASSERT_TRUE(data.Load(208)) << data.GetErrorText();
    EXPECT_EQ(data.GetRailJaggyKmList().kilometres.size(), 2u);
}

TEST(NearbyCoordinates, ClosedAndOpenRangesInAnyOrderOfQuestions) {
    const VNearbyCoordinates few({30, 10, 24});
    // The coordinates are given unsorted. 16 is exactly 6 from 10, so the closed range takes it
    // and the open one does not; 15.9 is 5.9 away and fits both.
    EXPECT_TRUE(few.IsWithin(16, 6));
    EXPECT_FALSE(few.IsStrictlyWithin(16, 6));
    EXPECT_TRUE(few.IsStrictlyWithin(15.9, 6));
    EXPECT_FALSE(few.IsWithin(-100, 1));
    EXPECT_TRUE(few.IsWithin(36, 6));
    EXPECT_FALSE(few.IsWithin(36.5, 6));

    std::mt19937 random(5);
    std::uniform_real_distribution<double> place(0, 10000);
    std::vector<double> coords(2000);
    // Whole numbers make distances of exactly 3 common, the only place where the closed and open
    // answers differ.
    for (double& c : coords) c = std::floor(place(random));
    const VNearbyCoordinates many(coords);
    // Questions along the ride, then anywhere.
    std::vector<double> questions;
    for (double x = 0; x < 10000; x += 0.5) questions.push_back(x);
    for (int k = 0; k < 2000; ++k) questions.push_back(std::floor(place(random)));
    for (double x : questions) {
        bool closed = false, open = false;
        // The plain search over all coordinates is the reference: slow, but independent of the
        // order in which the questions come.
        for (double c : coords) closed = closed || std::fabs(c - x) <= 3, open = open || std::fabs(c - x) < 3;
        ASSERT_EQ(many.IsWithin(x, 3), closed) << x;
        ASSERT_EQ(many.IsStrictlyWithin(x, 3), open) << x;
    }
}

TEST(RailJaggyAccumulator, RunningVarianceEqualsTwoPasses) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> value(-3, 7);
    std::vector<double> values(500);
    VRailJaggyAccumulator accumulator;
    // The assignment inside the call stores the value as well, so the two passes below work on the
    // same numbers as the accumulator.
    for (double& v : values) accumulator.Add(v = value(random));
    double mean = 0;
    for (double v : values) mean += v;
    mean /= static_cast<double>(values.size());
    double variance = 0;
    for (double v : values) variance += (v - mean) * (v - mean);
    variance /= static_cast<double>(values.size());
    EXPECT_EQ(accumulator.count, 500u);
    // The running update rounds differently from two passes, so the variance is compared with a
    // relative tolerance, while the maximum must match exactly.
    EXPECT_NEAR(accumulator.variance, variance, variance * 1e-12);
    EXPECT_EQ(accumulator.max, *std::max_element(values.begin(), values.end()));
    VRailJaggyAccumulator one;
    // A single negative value shows that the maximum starts from the first value and not from 0.
    one.Add(-5);
    EXPECT_EQ(one.max, -5);
    EXPECT_EQ(one.variance, 0);
}

}  // namespace
