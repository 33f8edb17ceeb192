// Every computed code of the ride data set loaded on a generated ride: the
// result of each request, the texts it leaves, and what it loads first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "baselib/text.h"
#include "calclib/coderows/coderows.h"
#include "calclib/dataset/dataset.h"
#include "common/ridegenerator.h"
#include "common/test_support.h"
#include "calclib/overstepsupport.h"
#include "calclib/profilefixture.h"
#include "z7flib/parameterregistry.h"
#include "calclib/dataset/coordinatescorrection.h"
#include "calclib/oversteps/overstepresults.h"
#include "calclib/plan/anp.h"
#include "calclib/profile/profileslopes.h"
#include "calclib/track/bodyacceleration.h"
#include "calclib/track/joints.h"
#include "calclib/track/railswitches.h"

using calctest::CalcOption;
using calctest::DetectOption;
using testing_support::GeneratedRideContent;

namespace {

// Long enough for two curve periods, the switch, the bridge and the check
// section.
constexpr double kLength = 3500;

// The options every code reads, set here whatever an earlier test left.
struct Options {
    DetectOption instruction{L"INSTRUCTION", L"ЦДИ-436/р"};
    DetectOption width{L"WIDTH_SOURCE", L"стандарт"};
    DetectOption gaps{L"ZAZOR_SOURCE", L"стандарт"};
    DetectOption wear{L"WEAR_SOURCE", L"ППР по рабочей грани"};
    CalcOption impulses{L"IMPULSE_SOURCE", L"БК"};
    calctest::UnboundProfileOptions profile;
};

GeneratedRideContent Without(std::set<std::int32_t> codes) {
    GeneratedRideContent content;
    content.without = std::move(codes);
    return content;
}

struct CodesRide {
    explicit CodesRide(GeneratedRideContent content = {}, double length = kLength) {
        content.everyCode = true;
        testing_support::WriteGeneratedRide(path, length, content);
    }
    // A new data set on the ride, open for reading (without a-priori data
    // the open answers false with the text of their load, the file open).
    VDataSet& Open() {
        data.emplace();
        data->Open(VFilePath(StringToWString(path)), 1);
        EXPECT_TRUE(data->GetFile().IsOpen());
        return *data;
    }

    testing_support::TempFolder folder;
    std::string path = folder.File("ride.z7f");
    std::optional<VDataSet> data;
};

std::wstring NotLoaded(std::int32_t code, const std::wstring& status) { return VDataSet::FormatLoadError(code, status); }

const wchar_t kNoBlock[] = L"Отсутствует блок данных в файле";

using testing_support::Contains;

// What a request answers: its result, whether the code is in the loaded set
// afterwards, and the last error text of a failure.
struct CodeOutcome {
    bool result = true;
    bool loaded = true;
    std::wstring text;
};

// The answer of every computed code on the generated ride, with the options
// above. The codes of the alias and deviation rows never enter the loaded
// set.
std::map<std::int32_t, CodeOutcome> Expected() {
    std::map<std::int32_t, CodeOutcome> expected;
    for (std::int32_t code = 78; code <= 155; ++code) expected[code] = {};
    for (std::int32_t code : {3, 171, 174, 175, 176, 177, 179, 180, 181, 182, 183, 184, 185, 198, 199, 200, 201, 202,
                              203, 204, 205, 206, 207, 208, 240, 256})
        expected[code] = {};
    expected[149] = {false, false, L""};
    expected[262] = {false, false, L""};
    expected[263] = {false, false, L""};
    expected[265] = {true, false, L""};
    expected[266] = {true, false, L""};
    return expected;
}

// One request on a data set: its outcome. A failure that sets no text of
// its own leaves the text of an unknown code.
CodeOutcome Request(VDataSet& data, std::int32_t code, std::uint16_t category = 0) {
    data.Load(0);
    CodeOutcome outcome;
    outcome.result = data.Load(code, category);
    outcome.loaded = data.IsLoaded(code);
    const std::wstring before = NotLoaded(0, L"Неизвестный параметр");
    if (!outcome.result && data.GetErrorText() != before) outcome.text = data.GetErrorText();
    return outcome;
}

void ExpectOutcome(const CodeOutcome& actual, const CodeOutcome& expected) {
    EXPECT_EQ(actual.result, expected.result);
    EXPECT_EQ(actual.loaded, expected.loaded);
    EXPECT_EQ(WStringToUTF8(actual.text), WStringToUTF8(expected.text));
}

// What a code's member holds, as text to compare: the values of a
// parameter array bit for bit with its corrupt samples, the oversteps of a
// result list by their descriptions, the elements of a slope list, the
// switches of a ride; empty for the other members.
std::string Fingerprint(VDataSet& data, std::int32_t code) {
    std::ostringstream out;
    auto floats = [&](const VParameter& p) {
        out << p.IsLoaded() << ':' << p.GetCount() << ':';
        for (float v : p.GetValues()) {
            std::uint32_t bits;
            std::memcpy(&bits, &v, sizeof bits);
            out << std::hex << bits << ',';
        }
        out << std::dec << ':' << (p.GetCount() ? p.GetCorruptCount(0, p.GetCount() - 1) : 0);
    };
    if (const std::optional<calctest::OverstepTexts> list = calctest::OverstepDescriptions(data, code)) {
        out << list->loaded << ':' << list->descriptions.size();
        for (const std::wstring& text : list->descriptions) out << '|' << WStringToUTF8(text);
        return out.str();
    }
    switch (code) {
        case 171:
            out << data.GetRailSwitches().GetSwitches().size() << ':' << data.GetRailSwitches().GetEntries().size();
            break;
        default:
            if (code >= 105 && code <= 109) {
                for (const VSlope& slope : data.GetSlopeList(code).GetItems())
                    out << slope.startIndex << '-' << slope.endIndex << ':' << slope.startValue << ','
                        << slope.endValue << ';';
            } else {
                try {
                    floats(data.GetParameter(code));
                } catch (const VSimpleException&) {
                }
            }
    }
    return out.str();
}

// Loads the code, which reads the one source channel and not the other.
void ExpectSource(VDataSet& data, std::int32_t code, std::int32_t read, std::int32_t unread) {
    ASSERT_TRUE(data.Load(code)) << WStringToUTF8(data.GetErrorText());
    EXPECT_TRUE(data.IsLoaded(read));
    EXPECT_FALSE(data.IsLoaded(unread));
}

// Each code on a data set of its own, and then all of them in turn on one
// data set, by ascending and by descending code: the answers and what the
// members hold agree bit for bit, whatever was loaded before.
TEST(EveryComputedCode, LoadsOnAGeneratedRide) {
    Options options;
    CodesRide ride;
    const std::map<std::int32_t, CodeOutcome> expected = Expected();
    std::map<std::int32_t, std::string> alone;
    for (const auto& [code, outcome] : expected) {
        SCOPED_TRACE(code);
        VDataSet& data = ride.Open();
        ExpectOutcome(Request(data, code), outcome);
        alone[code] = Fingerprint(data, code);
        // What the code must have first is loaded.
        if (outcome.loaded) {
            for (std::int32_t must : FindCodeRow(code)->must) {
                if (FindCodeRow(must)->entersLoadedSet) {
                    EXPECT_TRUE(data.IsLoaded(must)) << must;
                }
            }
        }
    }
    std::vector<std::int32_t> order;
    for (const auto& entry : expected) order.push_back(entry.first);
    for (const bool descending : {false, true}) {
        if (descending) std::reverse(order.begin(), order.end());
        VDataSet& shared = ride.Open();
        for (std::int32_t code : order) {
            SCOPED_TRACE((descending ? "descending " : "ascending ") + std::to_string(code));
            ExpectOutcome(Request(shared, code), expected.at(code));
        }
        // Every member as its code alone left it, after all the others.
        for (std::int32_t code : order) EXPECT_EQ(Fingerprint(shared, code), alone.at(code)) << code;
    }
    VDataSet& shared = *ride.data;
    // The per-category codes, for categories 0 and 1, each its own entry.
    for (std::int32_t code : {99, 100, 147})
        for (std::uint16_t category : {0, 1}) {
            SCOPED_TRACE(std::to_string(code) + " category " + std::to_string(category));
            EXPECT_TRUE(shared.Load(code, category)) << WStringToUTF8(shared.GetErrorText());
            if (code == 100) EXPECT_TRUE(shared.GetAnpModel(category).IsLoaded());
            else EXPECT_TRUE(shared.GetParameter(code, category).IsLoaded());
        }
    EXPECT_ANY_THROW(shared.GetParameter(99, 2));
    // What the ride holds reaches the members: kilometre posts among the
    // markers, the stored joints in the assessment, the switch of the
    // a-priori data, the fiction slopes between the profile marks, the
    // ballast arm's oversteps with their speeds.
    const auto& markers = shared.GetWayMarkers().markers;
    EXPECT_TRUE(std::any_of(markers.begin(), markers.end(), [](const VWayMarker& m) { return m.type == 1; }));
    EXPECT_FALSE(shared.GetJointAssessment().GetJoints().empty());
    EXPECT_EQ(shared.GetRailSwitches().GetSwitches().size(), 1u);
    EXPECT_NE(shared.GetSlopeList(109).GetCount(), 0u);
    EXPECT_EQ(shared.GetParameter(78).GetCount(), testing_support::GeneratedRide::SampleCount(kLength));
}

// The course codes fail with their own texts, without brackets; the ideal
// course keeps the text of the course it needs.
TEST(EveryComputedCode, CourseTexts) {
    Options options;
    CodesRide ride(Without({26, 38, 39}));
    const std::pair<std::int32_t, std::wstring> cases[] = {
        {114, L"Не удалось загрузить скорректированный курс"},
        {115, L"Не удалось загрузить курс по левой рихтовке"},
        {116, L"Не удалось загрузить курс по  правой рихтовке"},
        {117, L"Не удалось загрузить скорректированный курс"},
        {118, L"Не удалось загрузить скорректированный курс"},
    };
    for (const auto& [code, text] : cases) {
        SCOPED_TRACE(code);
        VDataSet& data = ride.Open();
        ExpectOutcome(Request(data, code), {false, false, text});
    }
}

// On a ride without a-priori data every code answers, and each failure
// leaves its exact text.
TEST(EveryComputedCode, WithoutAprioriData) {
    Options options;
    CodesRide ride(Without({1}));
    std::map<std::int32_t, CodeOutcome> expected = Expected();
    const std::wstring noAprinfo = NotLoaded(1, kNoBlock);
    // The codes that must have the a-priori data, the situation among them.
    for (std::int32_t code : {3, 91, 104, 105, 106, 107, 108, 109, 120, 121, 122, 123, 130, 142, 143, 144, 145, 149})
        expected[code] = {false, false, noAprinfo};
    // The plan elements, the profile marks and the straights read them.
    const std::wstring missing = L"Необходимый параметр не загружен";
    for (std::int32_t code : {93, 94, 97, 99, 101, 112, 127, 128, 147})
        expected[code] = {false, false, NotLoaded(94, missing)};
    for (std::int32_t code : {96, 98, 110, 129}) expected[code] = {false, false, NotLoaded(98, missing)};
    for (std::int32_t code : {95, 113}) expected[code] = {false, false, NotLoaded(24, missing)};
    expected[111] = {false, false, NotLoaded(111, missing)};
    // The curve sections need the AWMA of the curvature.
    expected[139] = {false, false, NotLoaded(139, missing)};
    expected[117] = {false, false, L"Не удалось загрузить скорректированный курс"};
    // The ballast state fails without a text of its own: the description alone.
    expected[177] = {false, false, L"Не загружен параметр: Состояние балласта"};
    expected[256] = {false, false, NotLoaded(256, L"Не загружены исходные данные для расчёта")};
    for (const auto& [code, outcome] : expected) {
        SCOPED_TRACE(code);
        VDataSet& data = ride.Open();
        ExpectOutcome(Request(data, code), outcome);
    }
}

// A code whose input the ride lacks fails with the text its row gives; the
// rails of a thread are computed without gaps and rail lengths.
TEST(EveryComputedCode, MissingInputs) {
    Options options;
    struct Case {
        std::set<std::int32_t> without;
        std::int32_t code;
        CodeOutcome outcome;
    };
    const std::wstring missing = L"Необходимый параметр не загружен";
    const Case cases[] = {
        {{237, 238}, 256, {false, false, NotLoaded(256, L"Не загружены исходные данные для расчёта")}},
        {{22}, 124, {false, false, NotLoaded(22, kNoBlock)}},
        {{192}, 198, {false, false, NotLoaded(192, kNoBlock)}},
        {{244}, 144, {false, false, NotLoaded(244, kNoBlock)}},
        {{74}, 171, {false, false, NotLoaded(74, kNoBlock)}},
        {{176}, 176, {false, false, NotLoaded(176, L"В файле отсутствует комплексная оценка стыка")}},
        {{239}, 177, {false, false, L"Не загружен параметр: Состояние балласта"}},
        {{49}, 181, {false, false, NotLoaded(181, missing)}},
        {{42, 172}, 174, {true, true, L""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        CodesRide ride(Without(c.without));
        ExpectOutcome(Request(ride.Open(), c.code), c.outcome);
    }
}

// Without the curve marking the level's zero line warns and is computed
// from the a-priori data alone.
TEST(EveryComputedCode, LevelZeroLineWithoutCurveMarks) {
    Options options;
    CodesRide ride(Without({22}));
    VDataSet& data = ride.Open();
    testing_support::LogCapture log;
    ASSERT_TRUE(data.Load(104)) << WStringToUTF8(data.GetErrorText());
    EXPECT_TRUE(Contains(log.Lines(2), L"В файле отсутствует разметка кривых"));
}

// Every served code is read or computed: none answers that this program
// does not carry it.
TEST(EveryComputedCode, EveryServedCodeIsReadOrComputed) {
    Options options;
    CodesRide ride;
    VDataSet& data = ride.Open();
    for (std::int32_t code = 1; code <= 266; ++code) {
        data.Load(code);
        EXPECT_EQ(data.GetErrorText().find(L"в этой версии программы"), std::wstring::npos) << code;
    }
}

// 149 is computed on every request and answers false without a text.
TEST(EveryComputedCode, MarkerDeviationsAreComputedEveryTime) {
    Options options;
    CodesRide ride;
    VDataSet& data = ride.Open();
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        data.GetCoordinatesCorrection().Clear();
        const CodeOutcome outcome = Request(data, 149);
        EXPECT_FALSE(outcome.result);
        EXPECT_FALSE(outcome.loaded);
        EXPECT_EQ(outcome.text, L"");
        EXPECT_FALSE(data.GetCoordinatesCorrection().GetDeviations().empty());
    }
}

// 262 answers false though the chosen channel loaded; 265 answers its load.
TEST(EveryComputedCode, GapAliasesLoadTheChosenChannel) {
    Options options;
    CodesRide ride;
    VDataSet& data = ride.Open();
    EXPECT_FALSE(data.Load(262));
    EXPECT_TRUE(data.IsLoaded(42));
    EXPECT_FALSE(data.IsLoaded(262));
    EXPECT_TRUE(data.Load(266));
    EXPECT_TRUE(data.IsLoaded(43));
    EXPECT_FALSE(data.IsLoaded(266));

    CodesRide without(Without({42}));
    VDataSet& none = without.Open();
    EXPECT_FALSE(none.Load(265));
    // A gap list whose block is missing keeps its status.
    EXPECT_EQ(none.GetErrorText(), NotLoaded(42, L"Загрузка не производилась"));
    EXPECT_FALSE(none.IsLoaded(265));
}

// The statistics go on without the left versine and with the spare gauge,
// logging both at level 2, and step through their progress lines.
TEST(EveryComputedCode, StatisticsWithoutLeftVersineAndGauge) {
    Options options;
    CodesRide ride(Without({38, 31}));
    VDataSet& data = ride.Open();
    testing_support::LogCapture log;
    ASSERT_TRUE(data.Load(91)) << WStringToUTF8(data.GetErrorText());
    EXPECT_TRUE(data.IsLoaded(91));
    const std::vector<std::wstring> warnings = log.Lines(2);
    EXPECT_TRUE(Contains(warnings, NotLoaded(38, kNoBlock)));
    EXPECT_TRUE(Contains(warnings, NotLoaded(31, kNoBlock)));
    EXPECT_TRUE(Contains(warnings, std::wstring(L"Для оценки ШК использован параметр ") + GetParameterDescription(65)));
    std::vector<std::wstring> progress;
    for (const std::wstring& line : log.Lines(4))
        if (line.rfind(L"DataSet: ", 0) == 0) progress.push_back(line);
    const std::vector<std::wstring> steps = {
        L"DataSet: BASE",  L"DataSet: LEVEL", L"DataSet: ZLINE",
        L"DataSet: PIT",   L"DataSet: RICH",  std::wstring(L"DataSet: WIDTH(") + GetParameterDescription(31),
        L"DataSet: PPR",   L"DataSet: BALLAST", L"DataSet: SIDEWAYS",
        L"DataSet: STATISTICS"};
    EXPECT_EQ(progress, steps);
}

// The impulse source follows the calculation option; without the chosen
// channels the impulse and short-irregularity codes fail.
TEST(EveryComputedCode, ImpulseSourceByOption) {
    Options options;
    CodesRide ride;
    ExpectSource(ride.Open(), 203, 163, 217);
    CalcOption ppr(L"IMPULSE_SOURCE", L"ППР");
    VDataSet& data = ride.Open();
    EXPECT_FALSE(data.Load(203));
    EXPECT_EQ(data.GetErrorText(), NotLoaded(217, kNoBlock));
    EXPECT_FALSE(data.IsLoaded(163));
    EXPECT_FALSE(data.IsLoaded(203));
    // The short irregularities per kilometre read those channels too; their
    // failure names the code without a status.
    EXPECT_FALSE(data.Load(208));
    EXPECT_EQ(data.GetErrorText(), L"Не загружен параметр: Покилометровые характеристики коротких неровностей");
}

// The sleeper boxes' filling reads both channels when the ride has both,
// the right one alone when the left is missing, and without both it fails
// with the text of the right one.
TEST(EveryComputedCode, BallastDepthReadsBothChannels) {
    Options options;
    CodesRide ride;
    VDataSet& both = ride.Open();
    ASSERT_TRUE(both.Load(138)) << WStringToUTF8(both.GetErrorText());
    EXPECT_TRUE(both.IsLoaded(231));
    EXPECT_TRUE(both.IsLoaded(232));

    CodesRide right(Without({231}));
    ExpectSource(right.Open(), 138, 232, 231);

    CodesRide without(Without({231, 232}));
    VDataSet& none = without.Open();
    EXPECT_FALSE(none.Load(138));
    EXPECT_EQ(none.GetErrorText(), NotLoaded(232, kNoBlock));
    EXPECT_FALSE(none.IsLoaded(138));
}

// The shortest ride that holds a whole curve (the first runs from 800 to
// 1400 m), short enough to try every pair of codes.
constexpr double kShortLength = 1500;

// What a request leaves: its answer and what the code's member holds.
struct CodeResult {
    CodeOutcome outcome;
    std::string member;
};

bool operator==(const CodeResult& a, const CodeResult& b) {
    return a.outcome.result == b.outcome.result && a.outcome.loaded == b.outcome.loaded &&
           a.outcome.text == b.outcome.text && a.member == b.member;
}

CodeResult RequestResult(VDataSet& data, std::int32_t code) {
    CodeResult result;
    result.outcome = Request(data, code);
    result.member = Fingerprint(data, code);
    return result;
}

// Every computed code, after any single other code loaded first, answers as
// it does alone, with the same text, and its member holds the same, bit for
// bit: alone on a fresh data set, the pairs on one data set kept open (a
// file opened anew for each pair would cost more than the loads), every
// code unloaded between two pairs.
TEST(EveryCodeAfterAnother, AnswersAsAlone) {
    Options options;
    CodesRide ride({}, kShortLength);
    VDataSet shared;
    shared.Open(VFilePath(StringToWString(ride.path)), 1);
    for (const auto& entry : Expected()) {
        const std::int32_t code = entry.first;
        SCOPED_TRACE(code);
        const CodeResult alone = RequestResult(ride.Open(), code);
        // Alone, every code answers as on the long ride.
        ExpectOutcome(alone.outcome, entry.second);
        for (const VCodeRow* prior : GetCodeRows()) {
            if (prior->code == code) continue;
            VDataSet& data = shared;
            data.Unload(VDataSet::kAllCodes);
            Request(data, prior->code);
            if (!(RequestResult(data, code) == alone))
                ADD_FAILURE() << code << " after " << prior->code << " differs from " << code << " alone";
        }
    }
}

// Every code that a load asks the data set for while it runs is one its row
// declares: the code itself, ABS_COORD (which every load reads first), one
// of its prerequisites, or one of the inputs its calculation loads itself.
// Each code is loaded on a data set of its own, so that the loads of its
// whole chain run, with the options at either of their channel choices, on
// the ride that reaches every calculation.
TEST(CodeRowInputs, EveryAskedCodeIsDeclared) {
    Options options;
    CodesRide ride;
    std::map<std::int32_t, std::set<std::int32_t>> asked;
    for (const bool alternative : {false, true}) {
        std::optional<DetectOption> width, gaps;
        std::optional<CalcOption> impulses;
        if (alternative) {
            width.emplace(L"WIDTH_SOURCE", L"ППР");
            gaps.emplace(L"ZAZOR_SOURCE", L"ППР");
            impulses.emplace(L"IMPULSE_SOURCE", L"ППР");
        }
        for (const VCodeRow* row : GetCodeRows()) {
            VDataSet& data = ride.Open();
            data.SetAskRecorder([&](std::int32_t loading, std::int32_t code) { asked[loading].insert(code); });
            data.Load(row->code);
        }
    }
    ASSERT_FALSE(asked.empty());
    for (const auto& [code, codes] : asked) {
        const VCodeRow* found = FindCodeRow(code);
        ASSERT_NE(found, nullptr) << code;
        const VCodeRow& row = *found;
        for (std::int32_t input : codes) {
            auto in = [input](const std::vector<std::int32_t>& list) {
                return std::find(list.begin(), list.end(), input) != list.end();
            };
            const bool declared = input == code || input == 4 || in(row.must) || in(row.also) || in(row.ownLoads);
            EXPECT_TRUE(declared) << code << " asks for " << input << ", which its row does not declare";
        }
    }
}

// A load reads or computes again no input that is loaded. Each computed
// code is loaded, its member alone emptied, and loaded again with everything
// else kept: the recorder hears what each load running inside asks for, so a
// load of a kept code that ran again (176's analysis of the joints under
// 200, a course's own load of its channel) shows by its asks. The member
// holds again what the first load gave, bit for bit.
TEST(CodeRowInputs, NoLoadedInputLoadsAgain) {
    Options options;
    CodesRide ride({}, kShortLength);
    for (const VCodeRow* row : GetCodeRows()) {
        if (!row->calculate) continue;
        const std::int32_t code = row->code;
        SCOPED_TRACE(code);
        VDataSet& data = ride.Open();
        const CodeResult first = RequestResult(data, code);
        data.Unload(code);
        const std::set<std::int32_t> kept = data.GetLoadedCodes();
        std::set<std::int32_t> ran;
        data.SetAskRecorder([&](std::int32_t loading, std::int32_t) { ran.insert(loading); });
        const CodeResult again = RequestResult(data, code);
        for (std::int32_t input : ran)
            EXPECT_EQ(kept.count(input), 0u) << code << " loads " << input << " again, which was loaded";
        EXPECT_TRUE(again == first) << code << " loaded again differs from its first load";
    }
}

// The unbalanced acceleration and its rate of change are kept per speed
// category: one category loaded is no input of another. The rate of change
// of category 1 after the acceleration of category 0 alone loads that of
// category 1 and answers as on a data set of its own.
TEST(CodeRowInputs, PerCategoryInputOfAnotherCategoryLoads) {
    Options options;
    CodesRide ride({}, kShortLength);
    VDataSet& alone = ride.Open();
    ASSERT_TRUE(alone.Load(147, 1)) << WStringToUTF8(alone.GetErrorText());
    std::ostringstream expected;
    for (float v : alone.GetParameter(147, 1).GetValues()) expected << v << ',';

    VDataSet& data = ride.Open();
    ASSERT_TRUE(data.Load(99, 0)) << WStringToUTF8(data.GetErrorText());
    ASSERT_TRUE(data.Load(147, 1)) << WStringToUTF8(data.GetErrorText());
    EXPECT_TRUE(data.GetParameter(99, 1).IsLoaded());
    std::ostringstream actual;
    for (float v : data.GetParameter(147, 1).GetValues()) actual << v << ',';
    EXPECT_EQ(actual.str(), expected.str());
}

}  // namespace

