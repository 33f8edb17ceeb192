// Control sections: the code sets of their results, the collector, the mean
// and deviation results with their norms, verdicts and log lines, and the
// tolerance of every code.
#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>
#include <cmath>
#include <deque>
#include <limits>
#include <string>
#include <vector>

#include "baselib/exceptions.h"
#include "calclib/track/controlsection.h"
#include "calclib/track/controlsectioncodes.h"
#include "common/test_support.h"
#include "calclib/overstepsupport.h"

using calctest::DetectOption;
using calctest::FilledSituation;
using calctest::Sample;
using calctest::SampleRun;
using testing_support::LogCapture;
using testing_support::TempFolder;
using testing_support::WriteBytes;

namespace {

using Texts = std::vector<std::wstring>;
using Results = std::deque<boost::shared_ptr<VBasicOverstep>>;

// n samples of one value, 0.25 m apart from 100 m on.
VControlSectionData Collected(std::int32_t parameter, std::int32_t mean, std::int32_t deviation,
                              std::vector<double> values) {
    VControlSectionData data(parameter, mean, deviation);
    double x = 100;
    // The step is added before the sample is made, so the first one lies at 100.25 m and the
    // eleventh at 102.75 m, not at 100 m. The run ends checked in MeanAndDeviationResults rest on
    // this.
    for (double v : values) data.AddPoint(Sample(x += 0.25, v));
    return data;
}

std::vector<double> Repeated(std::size_t n, double value) { return std::vector<double>(n, value); }

// The norms are kept as floats, which is why expected values elsewhere are written as a float
// widened to double. The place is fixed at 10 km 101.4 m whatever point is asked for, and the log
// lines show it as 10 км 101 м.
FilledSituation Norms(float mean, float deviation) {
    FilledSituation situation;
    situation.wayCoord = VWayCoord(10, 101.4f);
    situation.meanNorm = mean;
    situation.deviationNorm = deviation;
    return situation;
}

// A tuning file of the test's own.
FORCE_CONTROL_SECTION_SKO ForceDeviation(const TempFolder& folder, bool force) {
    // The file has to exist before the option is built from its path. Calls with the same folder
    // rewrite the same file, so DeviationWithoutNormDropped can switch the flag off, on and off
    // again.
    WriteBytes(folder.File(".debug"), force ? "FORCE_CONTROL_SECTION_SKO=1\n" : "FORCE_CONTROL_SECTION_SKO=0\n");
    return FORCE_CONTROL_SECTION_SKO(folder.File(".debug"));
}

TEST(ControlSectionCodes, MeanAndDeviationSets) {
    EXPECT_EQ(CONTROL_MEAN_OVERSTEP_CODES.size(), 19u);
    EXPECT_EQ(CONTROL_DEVIATION_OVERSTEP_CODES.size(), 19u);
    VOverstepCodeSet both = CONTROL_MEAN_OVERSTEP_CODES;
    // A code already present makes insert return false, so this loop proves that no code is both a
    // mean and a deviation code.
    for (std::int32_t code : CONTROL_DEVIATION_OVERSTEP_CODES) EXPECT_TRUE(both.insert(code).second) << code;
    // 10038 is added by hand because the full set holds it besides the two groups; the comparison
    // below is exact, so a code too many or too few fails.
    both.insert(10038);
    EXPECT_EQ(CONTROL_SECTION_OVERSTEP_CODES, both);
    for (std::int32_t code : {10059, 10060, 10061, 10062})
        EXPECT_EQ(CONTROL_SECTION_OVERSTEP_CODES.count(code), 0u) << code;
}

// Eleven good samples are enough and ten are not. Corrupt samples stay in the section but are left
// out of this count.
TEST(ControlSections, EnoughPoints) {
    VControlSectionData data = Collected(31, 29, 44, Repeated(11, 1520));
    EXPECT_TRUE(data.HasEnoughPoints());
    // Marking a stored point corrupt changes the answer at once, so the count follows the present
    // state of the points and not the number of AddPoint calls.
    data.points[4].IsCorrupt() = true;
    EXPECT_FALSE(data.HasEnoughPoints());  // 10 good ones
    // Twelve points are now stored, eleven of them good, which is just enough again.
    data.AddPoint(Sample(200, 1520));
    EXPECT_TRUE(data.HasEnoughPoints());
    data.Clear();
    EXPECT_FALSE(data.HasEnoughPoints());
    EXPECT_TRUE(data.Evaluate(Norms(1520, 1)).empty());  // nothing to evaluate
}

TEST(ControlSections, MeanAndDeviationResults) {
    DetectOption values(L"SHOW_CONTROL_SECTION_VALUES", L"Да");
    TempFolder folder;
    // A gauge section: the mean 1520.6 against 1520, the deviation 0.1
    // against 0.5; a corrupt sample counts in neither.
    std::vector<double> gauge = Repeated(12, 1520.6);
    // The two outliers lie 0.3 below and 0.3 above the rest, so the mean stays 1520.6. Their
    // squares add up to 0.18, over 12 samples that is 0.015, and its root of about 0.12 is
    // reported as 0.1.
    gauge[0] = 1520.3, gauge[1] = 1520.9;
    VControlSectionData data = Collected(31, 29, 44, gauge);
    // The corrupt sample is left out of the mean and the deviation only. It still sets the maximum
    // of 1600 and the end of the run at 104 m.
    data.AddPoint(Sample(104, 1600, 0, true));
    FilledSituation situation = Norms(1520, 0.5f);
    LogCapture log;
    // The mean result comes first and the deviation second; the checks below rely on that order.
    // The tuning flag is off, so the deviation is there because its norm is not 0.
    const Results results = data.Evaluate(situation, ForceDeviation(folder, false));
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(data.points.size(), 13u);  // the points stay

    const VBasicOverstep& mean = *results[0];
    EXPECT_EQ(mean.GetType(), 29u);
    EXPECT_DOUBLE_EQ(mean.GetValue(), 1520.6);
    EXPECT_EQ(mean.GetNorma(), 1520);
    EXPECT_EQ(mean.GetMaxValue(), 1600);
    EXPECT_EQ(mean.GetMinValue(), 1520.3);
    EXPECT_EQ(Texts(mean.comments.begin(), mean.comments.end()), (Texts{L"в норме!", L"(1520.6/1520)"}));
    EXPECT_EQ(mean.GetSeverity(), 3);
    EXPECT_EQ(mean.FormatPrefixedType(), L"МО шаблон в норме! (1520.6/1520)");
    const VBasicOverstep& deviation = *results[1];
    EXPECT_EQ(deviation.GetType(), 44u);
    EXPECT_DOUBLE_EQ(deviation.GetValue(), 0.1);
    EXPECT_EQ(deviation.GetNorma(), static_cast<double>(0.5f));
    EXPECT_EQ(deviation.FormatPrefixedType(), L"СКО шаблон не в норме! (0.1/0.5)");
    // The tolerance works both ways: 0.1 is far below the norm of 0.5, and a deviation that much
    // smaller than its norm is judged out of norm just like a larger one. Severity 4 stands for
    // out of norm, 3 for in norm.
    EXPECT_EQ(deviation.GetSeverity(), 4);
    EXPECT_EQ(log.Lines(4), (Texts{L"10 км 101 м МО шаблон в норме! (1520.6/1520) 1520.60/1520.00",
                                   L"10 км 101 м СКО шаблон не в норме! (0.1/0.5) 0.10/0.50"}));

    // The run: its ends, its middle sample as the reference (102 and 102.25
    // lie equally near 102.125: the earlier one), its length.
    EXPECT_EQ(std::make_tuple(mean.start, mean.end, mean.GetExactAbsCoord(), mean.GetLength()),
              std::make_tuple(100.25, 104.0, 102.0, 4.0));
    // The norms of the gauge's section type (1) at the rounded reference
    // point, then the place texts.
    EXPECT_EQ(situation.Asked(L"GetCheckSection"),
              (Texts{L"GetCheckSectionMoWidth 1 102", L"GetCheckSectionSkoWidth 1 102"}));
    // One question for each of the two results, both at the reference point of 102 m.
    EXPECT_EQ(situation.Asked(L"GetWayCoord"), (Texts{L"GetWayCoord 102", L"GetWayCoord 102"}));
    EXPECT_EQ(situation.Asked(L"GetName").size(), 2u);
    for (const auto& result : results) {
        SCOPED_TRACE(result->GetType());
        EXPECT_EQ(result->GetGroup(), 8);
        EXPECT_FALSE(result->IsListed());
        // Joining the four texts and comparing them with an empty one shows that each of them is
        // empty.
        EXPECT_EQ(result->FormatValue() + result->FormatLength() + result->FormatRestriction() +
                      result->FormatComments(),
                  L"");
        EXPECT_EQ(result->GetDegree(), 0u);
        EXPECT_FALSE(result->GetSpeedsPrk().HasAny());
    }
}

// A deviation norm of 0 counts as no norm: the deviation result is left out unless the tuning flag
// forces it. The mean result is there either way.
TEST(ControlSections, DeviationWithoutNormDropped) {
    DetectOption values(L"SHOW_CONTROL_SECTION_VALUES", L"Да");
    TempFolder folder;
    // Six samples of 12 and five of 14 have a mean of about 12.9 and a deviation of about 1.0, so
    // there is a real deviation to drop or to keep.
    const VControlSectionData data = Collected(29, 30, 45, {12, 12, 12, 12, 12, 12, 14, 14, 14, 14, 14});
    const FilledSituation noDeviationNorm = Norms(10, 0);
    EXPECT_EQ(data.Evaluate(noDeviationNorm, ForceDeviation(folder, false)).size(), 1u);
    // The config folder has no tuning file: the value is false.
    EXPECT_EQ(data.Evaluate(noDeviationNorm).size(), 1u);
    const Results forced = data.Evaluate(noDeviationNorm, ForceDeviation(folder, true));
    ASSERT_EQ(forced.size(), 2u);
    EXPECT_EQ(forced[1]->GetType(), 45u);
    EXPECT_EQ(forced[1]->GetSeverity(), 4);  // a deviation against the norm 0
    // With a norm other than 0 the deviation is kept without the flag.
    EXPECT_EQ(data.Evaluate(Norms(10, 1), ForceDeviation(folder, false)).size(), 2u);
}

TEST(ControlSections, VerdictAndValueTexts) {
    // Each row gives eleven equal samples and the mean norm. The expected text is the one with the
    // values shown; the loop below cuts it down for the other setting.
    const struct {
        const char* what;
        std::int32_t parameter, mean, deviation;
        std::vector<double> values;
        float norm;
        double value;
        const wchar_t* type;
        std::int32_t severity;
    } cases[] = {
        {"gauge 1520.6 against 1520", 31, 29, 44, Repeated(11, 1520.6), 1520, 1520.6,
         L"МО шаблон в норме! (1520.6/1520)", 3},
        {"gauge 1521.2 against 1520", 31, 29, 44, Repeated(11, 1521.2), 1520, 1521.2,
         L"МО шаблон не в норме! (1521.2/1520)", 4},
        {"level 12 against 10", 29, 30, 45, Repeated(11, 12), 10, 12, L"МО уровень в норме! (12/10)", 3},
        {"level 14 against 10", 29, 30, 45, Repeated(11, 14), 10, 14, L"МО уровень не в норме! (14/10)", 4},
        // Head width from wear: the mean to tenths plus 72.5; the norm to tenths.
        {"head width from a wear of 3.04", 46, 10055, 10070, Repeated(11, 3.04), 75.46f, 75.5,
         L"МО ШГР СТД лв. в норме! (75.5/75.5)", 3},
        // Cant in radians: the mean over 100 to hundredths, the norm too.
        {"cant mean 4.96", 68, 10051, 10053, Repeated(11, 4.96), 0.054f, 0.05, L"МО Пу.лв. в норме! (0.05/0.05)", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const wchar_t* show : {L"Да", L"Нет"}) {
            DetectOption values(L"SHOW_CONTROL_SECTION_VALUES", show);
            // The deviation norm of 0 leaves the mean result alone. The section and the situation
            // are temporaries that end with this statement, so the results must not depend on them
            // in the checks that follow.
            const Results results = Collected(c.parameter, c.mean, c.deviation, c.values).Evaluate(Norms(c.norm, 0));
            ASSERT_EQ(results.size(), 1u);
            EXPECT_DOUBLE_EQ(results[0]->GetValue(), c.value);
            EXPECT_EQ(results[0]->GetSeverity(), c.severity);
            std::wstring expected = c.type;
            // With the values hidden, the bracketed pair goes together with the space before it,
            // and the text ends at the verdict, as in "МО шаблон в норме!". Comparing with a
            // wstring compares the characters, not the pointers.
            if (show == std::wstring(L"Нет")) expected.erase(expected.rfind(L" ("));
            EXPECT_EQ(results[0]->FormatPrefixedType(), expected);
        }
    }
}

TEST(ControlSections, DeviationValuesAndNormPrecision) {
    DetectOption values(L"SHOW_CONTROL_SECTION_VALUES", L"Нет");
    // A cant deviation of 12.3 (radians x 100) is 0.12; its norm to hundredths.
    const VControlSectionOverstep cant(SampleRun({{100, 0}, {101, 24.6}}), Norms(0, 0.123f), 10053, 68);
    // The samples 0 and 24.6 each lie 12.3 from their mean. The squares are divided by the number
    // of samples, not by one less, which would give about 17.4; 12.3 over 100 is 0.123, rounded to
    // 0.12.
    EXPECT_DOUBLE_EQ(cant.GetValue(), 0.12);
    EXPECT_EQ(cant.GetNorma(), static_cast<double>(0.12f));
    EXPECT_TRUE(cant.IsInNorm());
    // Other deviations to tenths, norm too; never shown.
    const VControlSectionOverstep gauge(SampleRun({{100, 1519}, {101, 1521.46}}), Norms(0, 1.26f), 10037, 31);
    // The mean is 1520.23 and each sample lies 1.23 from it, which gives 1.2. The norm 1.26
    // becomes 1.3, rounded as a float, hence the cast below.
    EXPECT_DOUBLE_EQ(gauge.GetValue(), 1.2);
    EXPECT_EQ(gauge.GetNorma(), static_cast<double>(1.3f));
    EXPECT_FALSE(gauge.IsShown());
    // A one-sample run is a metre long, a mean of 0 a value of 0.
    const VControlSectionOverstep single(SampleRun({{100.4, 0}}), Norms(0, 0), 10074, 138);
    // Start and end are the same point, so the distance alone would be 0.
    EXPECT_EQ(single.GetLength(), 1);
    EXPECT_EQ(single.GetValue(), 0);
}

TEST(ControlSections, ParameterWithoutSectionType) {
    DetectOption values(L"SHOW_CONTROL_SECTION_VALUES", L"Да");
    const FilledSituation situation = Norms(1, 1);
    try {
        // The section type is looked up while the result is being built: parameter 30 has none, so
        // the constructor throws and the next line is not reached.
        VControlSectionOverstep(SampleRun({{100, 1}}), situation, 29, 30);
        ADD_FAILURE() << "no exception";
    } catch (const VSimpleException& e) {
        // The three texts are joined with bars so that one comparison covers them all; the bar at
        // the end shows that the location is empty.
        EXPECT_EQ(e.GetMessage() + L"|" + e.GetDescription() + L"|" + e.GetLocation(),
                  L"неверный тип контрольной секции|имя типа контрольной секции|");
    }
    // There are enough points here, so it is parameter 7 alone that makes Evaluate fail. The
    // exception passes through to the caller, and no partial result is returned.
    const VControlSectionData data = Collected(7, 29, 44, Repeated(11, 1));
    EXPECT_THROW(data.Evaluate(situation), VSimpleException);
}

TEST(ControlSections, ToleranceOfEveryCode) {
    DetectOption values(L"SHOW_CONTROL_SECTION_VALUES", L"Нет");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // One valid result is built and its fields are then overwritten for each row. This bypasses
    // the rounding and the norm lookup of the constructor, so the limits are tested with the exact
    // numbers of the table.
    VControlSectionOverstep result(SampleRun({{100, 1}}), Norms(0, 0), 29, 31);
    // Rows mostly come in pairs on either side of a limit. Gauge means may differ by 1, so 1521
    // passes against 1520 and 1521.1 does not. Code 44 allows 15 % of the norm both ways, code 45
    // allows 25 %, code 10043 10 %. The level mean (30) is not purely relative: 2 still passes
    // against 0. Code 10075 accepts 1000 against 1 and yet rejects a value that is no number.
    const struct {
        std::uint32_t code;
        double value, norm;
        bool inNorm;
    } cases[] = {
        {29, 1521, 1520, true},      {29, 1518.9, 1520, false},   {10016, 1519, 1520, true},
        {10017, 1521.1, 1520, false}, {10018, 1521, 1520, true},   {10036, 1521.1, 1520, false},
        {30, 12.3, 10, true},        {30, 12.5, 10, false},       {30, -12.3, -10, true},
        {30, 2, 0, true},            {30, 2.1, 0, false},
        {44, 1.15, 1.0, true},       {44, 1.16, 1.0, false},      {44, 0.85, 1.0, true},
        {10037, 1.16, 1.0, false},   {10019, 1.15, 1.0, true},    {10020, 1.16, 1.0, false},
        {10021, 1.16, 1.0, false},   {10049, 1.16, 1.0, false},   {10050, 1.15, 1.0, true},
        {10061, 1.16, 1.0, false},   {10062, 1.16, 1.0, false},   {10068, 1.16, 1.0, false},
        {10069, 1.16, 1.0, false},
        {45, 1.25, 1.0, true},       {45, 1.26, 1.0, false},
        {10043, 11, 10, true},       {10044, 11.1, 10, false},    {10047, 8.9, 10, false},
        {10048, 9, 10, true},        {10055, 11.1, 10, false},    {10056, 11.1, 10, false},
        {10057, 11.1, 10, false},    {10058, 11.1, 10, false},    {10059, 11.1, 10, false},
        {10060, 11, 10, true},
        {10051, 0.06, 0.05, true},   {10052, 1.06, 0.05, false},
        {10053, 11.5, 10, true},     {10054, 11.6, 10, false},
        {10066, 30, 10, true},       {10067, -10.1, 10, false},
        {10074, 20, 10, true},       {10074, 20.1, 10, false},
        {10075, 1000, 1, true},      {10038, 1000, 1, true},      {10070, 1000, 1, true},
        // Against the norm 0 only 0 passes a relative tolerance.
        {44, 0, 0, true},            {44, 0.1, 0, false},         {45, 0.1, 0, false},
        {10053, 0, 0, true},         {10053, 0.1, 0, false},
        // A value that is no number lies within no norm but 0.
        {29, nan, 1520, false},      {30, nan, 10, false},        {44, nan, 1, false},
        {45, nan, 1, false},         {10043, nan, 10, false},     {10051, nan, 1, false},
        {10053, nan, 1, false},      {10066, nan, 10, false},     {10074, nan, 10, false},
        {10075, nan, 1, false},      {44, nan, 0, true},
    };
    for (const auto& c : cases) {
        result.type = c.code;
        result.value = c.value;
        result.norma = c.norm;
        // The verdict is worked out from the present type, value and norm on every call; a verdict
        // stored at construction would fail here. The severity follows it in the same way.
        EXPECT_EQ(result.IsInNorm(), c.inNorm) << c.code << ": " << c.value << " against " << c.norm;
        EXPECT_EQ(result.GetSeverity(), c.inNorm ? 3 : 4) << c.code;
    }
}

TEST(ControlSections, NotANumberMeanIsNotInNorm) {
    DetectOption values(L"SHOW_CONTROL_SECTION_VALUES", L"Да");
    // Every sample corrupt: the mean is no number.
    VControlSectionData data(31, 29, 44);
    // Two corrupt samples are far from enough, yet Evaluate still gives a result: it does not
    // apply HasEnoughPoints itself, so a caller that needs the minimum has to ask first.
    for (double x : {100.0, 100.25}) data.AddPoint(Sample(x, 1520, 0, true));
    const Results results = data.Evaluate(Norms(1520, 0));
    ASSERT_EQ(results.size(), 1u);
    // A NaN is unequal even to itself, so it needs isnan rather than a comparison.
    EXPECT_TRUE(std::isnan(results[0]->GetValue()));
    EXPECT_EQ(results[0]->GetSeverity(), 4);
    EXPECT_EQ(results[0]->FormatPrefixedType(), L"МО шаблон не в норме! (nan/1520)");
}

TEST(ControlSections, ShownByCode) {
    DetectOption values(L"SHOW_CONTROL_SECTION_VALUES", L"Да");
    VControlSectionOverstep result(SampleRun({{100, 1}}), Norms(0, 0), 29, 31);
    for (const wchar_t* show : {L"Да", L"Нет"}) {
        // The option is set after the result was built and still takes effect, so IsShown reads it
        // when called.
        DetectOption deviations(L"SHOW_CONTROL_SECTION_SKO", show);
        const bool shown = show == std::wstring(L"Да");
        const std::pair<std::uint32_t, bool> codes[] = {{29, true},   {30, true},   {44, shown},  {45, shown},
                                                        {10016, false}, {10037, false}, {10074, false}};
        // The means 29 and 30 are shown under both settings, the deviations 44 and 45 follow the
        // option, and the other three codes stay hidden. Being shown does not make a result
        // listed.
        for (const auto& [code, expected] : codes) {
            result.type = code;
            EXPECT_EQ(result.IsShown(), expected) << code << " with " << shown;
            EXPECT_FALSE(result.IsListed());
        }
    }
}

}  // namespace
