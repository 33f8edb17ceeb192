// The overstep searches of a ride data set over its samples: weakened
// fastenings from the gauge difference (with the check on straight track),
// equivalent conicity, rail canting with the median on switches, and the
// control-section results. Runs end where a sample does not count and are
// judged when open at the last sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "calclib/aprinfofixture.h"
#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "calclib/dataset/dataset.h"
#include "common/test_support.h"
#include "calclib/overstepsupport.h"
#include "calclib/ridewriter.h"
#include "z7flib/parameterregistry.h"
#include "z7flib/z7support.h"
#include "calclib/oversteps/overstepresults.h"
#include "calclib/plan/curvelist.h"

using calctest::CalcOption;
using calctest::DetectOption;
using calctest::RideWriter;
using calctest::WriteChannel;
using testing_support::LogCapture;

namespace {

using Values = std::vector<float>;

// A ride of n samples at the step from 10000 m on the way given, read with
// the rules of ЦДИ-436/р.
class SearchRide {
public:
    SearchRide(std::size_t n, double step, const VAprinfo& way, const std::function<void(RideWriter&)>& more = {})
        : samples(n) {
        RideWriter ride(path);
        ride.Coordinates(calctest::CoordinatesFrom(10000, n, step));
        ride.Values<std::uint32_t>(13, std::vector<std::uint32_t>(n, 0));
        VAprinfo copy = way;
        ride.List(copy, 10);
        if (more) more(ride);
    }
    VDataSet& Open() {
        data.Open(VFilePath(z7test::W(path)), 1);
        EXPECT_TRUE(data.GetFile().IsOpen());
        return data;
    }
    // A channel of the ride: every sample the default, runs of samples
    // [first, last] the value given.
    Values Channel(float fallback, std::initializer_list<std::tuple<std::size_t, std::size_t, float>> runs) const {
        Values values(samples, fallback);
        for (const auto& [first, last, value] : runs) std::fill(values.begin() + first, values.begin() + last + 1, value);
        return values;
    }

    std::size_t samples;
    DetectOption instruction{L"INSTRUCTION", L"ЦДИ-436/р"};
    testing_support::TempFolder folder;
    std::string path = folder.File("ride.z7f");
    VDataSet data;
};

// The fixture's way with its track distance broken at [10150, 10152).
VAprinfo WayWithDistanceGap() {
    VAprinfo way = calctest::MakeWay();
    way.pchList.Clear();
    for (const auto& [base, end] : {std::pair{10000.0, 10150.0}, std::pair{10152.0, 14000.0}})
        way.pchList.Add(RecordOver<VAprinfoDistRecord>(base, end));
    return way;
}

// The starts and ends of the oversteps, in order.
std::vector<std::pair<double, double>> Ends(const std::deque<boost::shared_ptr<VBasicOverstep>>& oversteps) {
    std::vector<std::pair<double, double>> ends;
    for (const auto& o : oversteps) ends.emplace_back(o->start, o->end);
    return ends;
}

using Spans = std::vector<std::pair<double, double>>;

// The lines of a level that begin with the text.
std::vector<std::wstring> LinesFrom(const LogCapture& log, int level, const std::wstring& start) {
    std::vector<std::wstring> lines;
    for (const std::wstring& line : log.Lines(level))
        if (line.rfind(start, 0) == 0) lines.push_back(line);
    return lines;
}

// --- Weakened fastenings (130) ------------------------------------------

// Curves marked at sample indexes: plan values 100 (radius 500 m) and 40
// (1250 m); the third runs on past the ride's last sample.
VCurve MarkedCurve(std::initializer_list<std::pair<std::uint64_t, double>> marks) {
    VCurve curve;
    for (const auto& [index, value] : marks) {
        curve.AddPlanMark(index, value);
        curve.AddLevelMark(index, 0);
    }
    return curve;
}

void WriteCurveMarks(RideWriter& ride, std::initializer_list<VCurve> list) {
    VCurveList curves;
    for (const VCurve& c : list) curves.Add(c);
    ride.List(curves, 15);
}

// 400 samples 1 m apart: a curve of 500 m over the samples 101 to 199
// (with the distance gap at 150 and 151), one of 1250 m over 251 to 349 and
// one of 500 m from 371 to the end.
class FasteningRide : public SearchRide {
public:
    FasteningRide() : SearchRide(400, 1, WayWithDistanceGap(), [](RideWriter& r) {
        WriteCurveMarks(r, {MarkedCurve({{100, 0}, {110, 100}, {190, 100}, {200, 0}}),
                            MarkedCurve({{250, 0}, {260, 40}, {340, 40}, {350, 0}}),
                            MarkedCurve({{370, 0}, {375, 100}, {420, 100}, {430, 0}})});
    }) {}

    // Loads 130 over the gauge differences given.
    VDiffWidthOverstepList& Load(const Values& diff) {
        VDataSet& d = Open();
        EXPECT_TRUE(d.Load(4));
        VParameter& member = d.GetParameter(131);
        member.Create(samples, 0, 0);
        for (std::size_t i = 0; i < samples; ++i) member.At(i) = diff[i];
        EXPECT_TRUE(d.Load(130)) << WStringToUTF8(d.GetErrorText());
        return d.GetDiffWidthOversteps();
    }
};

TEST(WeakenedFastenings, RunsByTheOptionsLimits) {
    const FasteningRide shape;
    const Values diff = shape.Channel(1, {{101, 199, 0},
                                          {120, 126, 5.5f},   // 6 m
                                          {130, 134, 5.5f},   // 4 m
                                          {140, 140, 5.49f},  // one sample just below 6 mm
                                          {145, 157, 6},      // across the distance gap
                                          {251, 349, 0},
                                          {300, 303, 4},  // on the curve of 1250 m
                                          {371, 399, 0},
                                          {390, 399, 6}});  // open at the last sample
    const struct {
        const wchar_t* option;
        Spans expected;
    } cases[] = {
        // 650 m and more than 5 m; the gap ends the run on both of its sides.
        {L"ЦДИ-436/р", {{10120, 10126}, {10390, 10399}}},
        // Every curve, above 3 mm, any length but 0.
        {L"3",
         {{10120, 10126}, {10130, 10134}, {10145, 10149}, {10152, 10157}, {10300, 10303}, {10390, 10399}}},
    };
    for (const auto& c : cases) {
        const CalcOption limit(L"MAX_DIFF_WIDTH", c.option);
        FasteningRide ride;
        LogCapture log;
        const VDiffWidthOverstepList& list = ride.Load(diff);
        EXPECT_EQ(Ends(list.oversteps), c.expected) << WStringToUTF8(c.option);
        ASSERT_FALSE(list.oversteps.empty());
        EXPECT_EQ(list.oversteps[0]->type, 83u);
        EXPECT_EQ(list.oversteps[0]->value, 6);
        // The straight track's mean of 1 mm passes.
        EXPECT_TRUE(list.checkPassed);
        EXPECT_TRUE(list.message.empty());
        EXPECT_EQ(LinesFrom(log, 4, L"Средние"), std::vector<std::wstring>{L"Средние отжатия на прямых участках [1.0 мм]"});
    }
}

TEST(WeakenedFastenings, StraightTrackCheck) {
    const CalcOption limit(L"MAX_DIFF_WIDTH", L"ЦДИ-436/р");
    FasteningRide ride;
    LogCapture log;
    const VDiffWidthOverstepList& list = ride.Load(ride.Channel(3, {{101, 199, 0}, {251, 349, 0}, {371, 399, 0}}));
    const std::wstring warning =
        L"Средние отжатия на прямых участках больше порога. Требуется проверка аппаратуры. [3.0 мм]";
    EXPECT_FALSE(list.checkPassed);
    EXPECT_EQ(list.message, warning);
    EXPECT_EQ(LinesFrom(log, 2, L"Средние"), std::vector<std::wstring>{warning});

    // No sample on straight track: no mean, no check, no line.
    SearchRide curved(20, 1, WayWithDistanceGap(), [](RideWriter& r) {
        WriteCurveMarks(r, {MarkedCurve({{0, 100}, {5, 100}, {15, 100}, {30, 100}})});
    });
    VDataSet& data = curved.Open();
    ASSERT_TRUE(data.Load(4));
    data.GetParameter(131).Create(20, 0, 0);
    LogCapture none;
    ASSERT_TRUE(data.Load(130)) << WStringToUTF8(data.GetErrorText());
    EXPECT_TRUE(data.GetDiffWidthOversteps().checkPassed);
    EXPECT_TRUE(LinesFrom(none, 0, L"Средние").empty());
}

// --- Equivalent conicity (144) -------------------------------------------

TEST(EquivalentConicity, RunsAboveTheThresholdInsideTrackDistances) {
    const CalcOption threshold(L"EQUIVALENT_CONICITY_THRESHOLD", L"0.4");
    const CalcOption length(L"EQUIVALENT_CONICITY_LENGTH", L"5");
    SearchRide ride(400, 1, WayWithDistanceGap(), [](RideWriter& r) {
        Values values(400, 0.3f);
        auto set = [&values](std::size_t first, std::size_t last, float v) {
            std::fill(values.begin() + first, values.begin() + last + 1, v);
        };
        set(10, 16, 0.406f);  // 0.41: above, 6 m
        set(20, 30, 0.404f);  // 0.40: not above
        set(40, 45, 0.5f);    // exactly 5 m
        set(146, 154, 0.5f);  // 3 m and 2 m either side of the distance gap
        set(393, 399, 0.5f);  // open at the last sample
        WriteChannel(r, 244, values);
    });
    VDataSet& data = ride.Open();
    ASSERT_TRUE(data.Load(144)) << WStringToUTF8(data.GetErrorText());
    const auto& oversteps = data.GetConicityOversteps().oversteps;
    EXPECT_EQ(Ends(oversteps), (Spans{{10010, 10016}, {10393, 10399}}));
    ASSERT_EQ(oversteps.size(), 2u);
    EXPECT_DOUBLE_EQ(oversteps[0]->value, 0.41);
    EXPECT_EQ(oversteps[0]->type, 10081u);
    EXPECT_DOUBLE_EQ(oversteps[0]->norma, 0.4);
}

// --- Rail canting (142, 143) ----------------------------------------------

// The fixture's way with a passport curve of orientation 1 (its side, the
// negated orientation, the left rail) over [10030, 10110), passport levels of 90 mm over
// [10040, 10060) and 80 mm over [10080, 10100), and one switch from about
// 10147 m to 10181 m.
VAprinfo CantingWay() {
    VAprinfo way = calctest::MakeWay();
    way.switchList.Clear();
    VAprinfoSwitchRecord sw(1, 1, 10150, L"1", L"1/11", 1);
    sw.UpdateGeometry();
    way.switchList.Add(sw);
    way.crvPassport.curvePlanList.Clear();
    auto curve = RecordOver<VAprinfoPlanCurve>(10030, 10110);
    curve.isThere = true;
    curve.orientation = 1;
    for (double coord : {10030, 10040, 10100, 10110}) curve.label.push_back(calctest::Mark(coord, 0));
    curve.radius = {calctest::Radius(800)};
    way.crvPassport.curvePlanList.Add(curve);
    way.crvPassport.zlLevelList.Clear();
    for (const auto& [base, end, level] : {std::tuple{10040.0, 10060.0, 90.0f}, std::tuple{10080.0, 10100.0, 80.0f}}) {
        auto record = RecordOver<VAprinfoZLRecord>(base, end);
        record.value_base = record.value_end = level;
        way.crvPassport.zlLevelList.Add(record);
    }
    return way;
}

TEST(RailCanting, RunsOutsideTheNormAndTheMedianOnSwitches) {
    // 800 samples 0.25 m apart from 10000 m; the normal canting is 5 (1/20).
    SearchRide shape(800, 0.25, CantingWay());
    const Values left = shape.Channel(5, {{40, 56, 10},     // 4 m steeper than 1/11
                                          {80, 97, 10},     // 4.25 m
                                          {180, 200, 3},    // 90 mm, but the raised rail's side
                                          {340, 360, 3},    // 80 mm
                                          {760, 784, 10}});  // corrupt in its middle
    const Values right = shape.Channel(5, {{180, 200, 3},     // 90 mm on the inner rail: below 1/31
                                           {340, 360, 3},     // 80 mm: not below 1/61
                                           {608, 632, 12}});  // on the switch
    SearchRide ride(800, 0.25, CantingWay(), [&](RideWriter& r) {
        WriteChannel(r, 68, left);
        WriteChannel(r, 69, right);
    });
    VDataSet& data = ride.Open();
    ASSERT_TRUE(data.Load(68));
    VParameter& leftChannel = data.GetParameter(68);
    leftChannel.At(772) = 5;
    leftChannel.GetCorrupt()->Set(772, true);
    LogCapture log;
    ASSERT_TRUE(data.Load(142)) << WStringToUTF8(data.GetErrorText());
    ASSERT_TRUE(data.Load(143)) << WStringToUTF8(data.GetErrorText());

    const VCantingOverstepList& leftList = data.GetCantingOversteps(142);
    EXPECT_EQ(Ends(leftList.oversteps), (Spans{{10020, 10024.25}, {10190, 10196}}));
    ASSERT_EQ(leftList.oversteps.size(), 2u);
    EXPECT_EQ(leftList.oversteps[0]->type, 10039u);
    EXPECT_EQ(leftList.oversteps[0]->side, -1);
    EXPECT_TRUE(leftList.switchPoints.empty());

    const VCantingOverstepList& rightList = data.GetCantingOversteps(143);
    EXPECT_EQ(Ends(rightList.oversteps), (Spans{{10045, 10050}}));
    ASSERT_EQ(rightList.switchPoints.size(), 25u);
    EXPECT_EQ(rightList.switchPoints.front().GetValue(), 12);

    EXPECT_EQ(LinesFrom(log, 4, L"Подуклонка"), std::vector<std::wstring>{L"Подуклонка на стрелках [левая0] в норме"});
    EXPECT_EQ(LinesFrom(log, 2, L"Подуклонка"),
              std::vector<std::wstring>{L"Подуклонка на стрелках [правая1/8] требуется проверка"});
    EXPECT_THROW(data.GetCantingOversteps(144), VSimpleException);
}

// --- Control sections (155) -----------------------------------------------

// Gauge sections (kind 1) of 30 m, 2 m, 10 m and one open at the ride's end,
// and a level section (kind 0) ending where the third gauge section ends.
VAprinfo SectionWay() {
    VAprinfo way = calctest::MakeWay();
    way.checkSections[1].Clear();
    auto section = [](double base, double end, float mo, float sko) {
        auto record = RecordOver<VAprinfoControlAreaRecord>(base, end);
        record.isThere = true;
        record.mo = mo;
        record.sko = sko;
        return record;
    };
    way.checkSections[1].Add(section(10010, 10040, 1520, 0.5f));
    way.checkSections[1].Add(section(10050, 10052, 1520, 0));
    way.checkSections[1].Add(section(10060, 10070, 1520, 0));
    way.checkSections[1].Add(section(10090, 10200, 1520, 0));
    way.checkSections[0].Clear();
    way.checkSections[0].Add(section(10060, 10070, 10, 0));
    return way;
}

TEST(ControlSectionResults, SectionsEvaluatedWhenTheRideLeavesThem) {
    const DetectOption source(L"WIDTH_SOURCE", L"стандарт");
    // 400 samples 0.25 m apart from 10000 m.
    SearchRide ride(400, 0.25, SectionWay(), [](RideWriter& r) {
        WriteChannel(r, 31, Values(400, 1520));
        WriteChannel(r, 29, Values(400, 10));
    });
    VDataSet& data = ride.Open();
    ASSERT_TRUE(data.Load(155)) << WStringToUTF8(data.GetErrorText());
    const auto& results = data.GetControlSectionOversteps().oversteps;
    const struct {
        std::uint32_t type;
        double start;
    } expected[] = {
        // 30 m: the chosen gauge and the standard one, each with its
        // deviation (a norm that is not 0).
        {29, 10010}, {44, 10010}, {10036, 10010}, {10037, 10010},
        // 2 m, 8 samples, carried over to the section of 10 m; the level
        // section ending there comes after the gauge rows.
        {29, 10050}, {10036, 10050}, {30, 10060},
        // Open at the last sample.
        {29, 10090}, {10036, 10090}};
    ASSERT_EQ(results.size(), std::size(expected));
    for (std::size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(results[i]->type, expected[i].type) << i;
        EXPECT_DOUBLE_EQ(results[i]->start, expected[i].start) << i;
    }
    EXPECT_DOUBLE_EQ(results[0]->end, 10039.75);
    EXPECT_DOUBLE_EQ(results[0]->value, 1520);
    // A second load adds nothing.
    ASSERT_TRUE(data.Load(155));
    EXPECT_EQ(results.size(), std::size(expected));
}

}  // namespace
