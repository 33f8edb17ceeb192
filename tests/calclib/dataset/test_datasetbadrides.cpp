// Rides that a damaged disk or a foreign writer left, loaded code by code
// through the data set: no load throws, a failure answers false with its
// text, and the data set stays usable. Run under the sanitizers as well.
#include <gtest/gtest.h>

#include <cfloat>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "baselib/text.h"
#include "calclib/aprinfobytes.h"
#include "calclib/aprinfofixture.h"
#include "calclib/coderows/coderows.h"
#include "calclib/dataset/dataset.h"
#include "calclib/deadline.h"
#include "calclib/kernels/paramprocessing.h"
#include "calclib/profile/profileslopes.h"
#include "calclib/track/trackstatistics.h"
#include "common/ridegenerator.h"
#include "common/test_support.h"
#include "calclib/overstepsupport.h"
#include "calclib/profilefixture.h"
#include "z7flib/parametercodes.h"
#include "z7flib/parameterregistry.h"
#include "z7flib/z7support.h"

namespace {

struct BadRideOptions {
    calctest::DetectOption instruction{L"INSTRUCTION", L"ЦДИ-436/р"};
    calctest::DetectOption width{L"WIDTH_SOURCE", L"стандарт"};
    calctest::DetectOption gaps{L"ZAZOR_SOURCE", L"стандарт"};
    calctest::UnboundProfileOptions profile;
};

constexpr double kBadRideLength = 1000;

// A generated ride with every block, which the spoiling writes again in
// part.
struct BadRide {
    using Spoil = std::function<void(VMainFile& file, std::size_t samples)>;

    explicit BadRide(const Spoil& spoil, double length = kBadRideLength, std::set<std::int32_t> without = {}) {
        testing_support::GeneratedRideContent content;
        content.everyCode = true;
        content.without = std::move(without);
        testing_support::WriteGeneratedRide(path, length, content);
        if (!spoil) return;
        VMainFile file;
        file.Open(StringToWString(path), 2);
        EXPECT_TRUE(file.IsOpen());
        spoil(file, testing_support::GeneratedRide::SampleCount(length));
        file.Close();
    }
    VDataSet& Open() {
        EXPECT_TRUE(data.Open(VFilePath(StringToWString(path)), 1)) << WStringToUTF8(data.GetErrorText());
        return data;
    }

    testing_support::TempFolder folder;
    std::string path = folder.File("ride.z7f");
    VDataSet data;
};

// The blocks given written again with the first half of their samples only.
BadRide::Spoil Halved(std::vector<std::uint32_t> blocks) {
    return [blocks](VMainFile& file, std::size_t samples) {
        const std::size_t half = samples / 2;
        for (std::uint32_t block : blocks) {
            if (block == 13) {
                VTemplateParameter<std::uint32_t> words;
                EXPECT_TRUE(words.Load(file, block));
                words.SetValues(std::vector<std::uint32_t>(words.GetValues().begin(), words.GetValues().begin() + half));
                EXPECT_TRUE(words.Save(file, block));
            } else {
                VParameter channel;
                EXPECT_TRUE(channel.Load(file, block));
                channel.SetValues(std::vector<float>(channel.GetValues().begin(), channel.GetValues().begin() + half));
                EXPECT_TRUE(channel.Save(file, block));
            }
        }
    };
}

// Every code of the data set, in turn: none throws, and each that answers
// false leaves a text.
void ExpectEveryCodeAnswers(VDataSet& data) {
    for (std::int32_t code = 1; code <= 266; ++code) {
        bool loaded = false;
        EXPECT_NO_THROW(loaded = data.Load(code)) << code;
        if (!loaded && FindCodeRow(code) && FindCodeRow(code)->IsServed()) {
            const bool aliasOrEveryTime = !FindCodeRow(code)->entersLoadedSet;
            if (!aliasOrEveryTime) {
                EXPECT_FALSE(data.GetErrorText().empty()) << code;
            }
        }
    }
}

// A corrupt-sample block shorter than the coordinates: the samples past it
// count as corrupt, and every code answers.
TEST(DamagedRides, CorruptBlockShorterThanTheCoordinates) {
    BadRideOptions options;
    BadRide ride(Halved({13}));
    VDataSet& data = ride.Open();
    ASSERT_TRUE(data.Load(pcode::LEVEL)) << WStringToUTF8(data.GetErrorText());
    const VParameter& level = data.GetParameter(pcode::LEVEL);
    const std::size_t n = level.GetCount(), half = n / 2;
    ASSERT_EQ(n, testing_support::GeneratedRide::SampleCount(kBadRideLength));
    EXPECT_FALSE(level.IsCorrupt(half - 1));
    EXPECT_TRUE(level.IsCorrupt(half));
    EXPECT_TRUE(level.IsCorrupt(n - 1));
    EXPECT_EQ(level.GetCorruptCount(0, n - 1), n - half);
    ExpectEveryCodeAnswers(data);
    // Among them those that read the masks over the whole ride.
    for (std::int32_t code : {pcode::STATISTICS, pcode::AWMA_LEVEL, pcode::EXT_WEAR_LEFT_OVERSTEPS,
                              pcode::RAIL_SWITCHES, pcode::ACTIVE_WIDTH})
        EXPECT_TRUE(data.IsLoaded(code)) << code << " " << WStringToUTF8(data.GetErrorText());
}

// A channel shorter than the coordinates: the means of it answer false with
// the mismatch text, their members stay empty, and asking again answers
// the same; the rest of the ride loads.
TEST(DamagedRides, ChannelShorterThanTheCoordinates) {
    BadRideOptions options;
    BadRide ride(Halved({static_cast<std::uint32_t>(GetParameterBlockType(pcode::LEVEL)),
                         static_cast<std::uint32_t>(GetParameterBlockType(pcode::WIDTH))}));
    VDataSet& data = ride.Open();
    for (std::int32_t code : {pcode::MID_LEVEL, pcode::MID_WIDTH, pcode::AWMA_LEVEL}) {
        SCOPED_TRACE(code);
        for (int pass = 0; pass < 2; ++pass) {
            EXPECT_FALSE(data.Load(code));
            EXPECT_EQ(WStringToUTF8(data.GetErrorText()),
                      WStringToUTF8(VDataSet::FormatLoadError(code, kCalcSizeMismatchText)));
            EXPECT_FALSE(data.IsLoaded(code));
            EXPECT_FALSE(data.GetParameter(code).IsLoaded());
        }
    }
    bool anp = true;
    EXPECT_NO_THROW(anp = data.Load(pcode::ANP_REAL));
    EXPECT_FALSE(anp);
    EXPECT_TRUE(data.Load(pcode::MID_CURV)) << WStringToUTF8(data.GetErrorText());
    ExpectEveryCodeAnswers(data);
}

// A ride of two samples (too short to hold a joint): every code answers,
// and the data set goes on.
TEST(DamagedRides, RideOfTwoSamples) {
    BadRideOptions options;
    BadRide ride(nullptr, 0.25, {pcode::COMPLEX_JOINTS});
    VDataSet& data = ride.Open();
    ASSERT_EQ(data.GetKadrCount(), 2u);
    ExpectEveryCodeAnswers(data);
    data.Unload(VDataSet::kAllCodes);
    EXPECT_TRUE(data.Load(pcode::LEVEL)) << WStringToUTF8(data.GetErrorText());
    EXPECT_EQ(data.GetParameter(pcode::LEVEL).GetCount(), 2u);
}

constexpr double kInf = std::numeric_limits<double>::infinity();

// Loading every code of a bad ride may take a while under the sanitizers; a
// load that runs on without end ends the process with a message instead.
constexpr std::chrono::seconds kEveryCodeLimit{300};

// The coordinate of one sample, the middle one or the last, written as the
// value.
BadRide::Spoil CoordinateAt(bool last, double value) {
    return [last, value](VMainFile& file, std::size_t samples) {
        VTemplateParameter<double> coordinates;
        ASSERT_TRUE(coordinates.Load(file, kAbsCoordBlockType));
        std::vector<double> x = coordinates.GetValues();
        x[last ? samples - 1 : samples / 2] = value;
        coordinates.SetValues(std::move(x));
        ASSERT_TRUE(coordinates.Save(file, kAbsCoordBlockType));
    };
}

// One coordinate that is no number refuses the channel with the
// damaged-record text, and every code, the plan and profile irregularities
// among them, fails with that text instead of running.
TEST(DamagedRides, CoordinateThatIsNotANumberIsRefused) {
    BadRideOptions options;
    const std::wstring refused = VDataSet::FormatLoadError(pcode::ABS_COORD, kBadRecordText);
    for (const double value : {std::nan(""), kInf, -kInf}) {
        for (const bool last : {false, true}) {
            SCOPED_TRACE(testing::Message() << value << (last ? " at the end" : " in the middle"));
            BadRide ride(CoordinateAt(last, value));
            VDataSet& data = ride.Open();
            const calctest::Deadline deadline(kEveryCodeLimit, "codes of a ride with a coordinate that is no number");
            EXPECT_FALSE(data.Load(pcode::ABS_COORD));
            EXPECT_EQ(WStringToUTF8(data.GetErrorText()), WStringToUTF8(refused));
            EXPECT_FALSE(data.GetAbsCoord().IsLoaded());
            EXPECT_EQ(data.GetAbsCoord().GetCount(), 0u);
            for (std::int32_t code : {pcode::JAGGY_ACCELERATION_HORIZONTAL, pcode::JAGGY_ACCELERATION_VERTICAL,
                                      pcode::JAGGY_PROFILE, pcode::LEVEL}) {
                EXPECT_FALSE(data.Load(code)) << code;
                EXPECT_EQ(WStringToUTF8(data.GetErrorText()), WStringToUTF8(refused)) << code;
            }
            ExpectEveryCodeAnswers(data);
        }
    }
}

// Coordinates far out but finite load: with one at 1e300 in the middle of
// the ride, or at its end, the plan and profile irregularities are computed
// and every code answers.
TEST(DamagedRides, CoordinateFarOutLoadsAndEveryCodeAnswers) {
    BadRideOptions options;
    for (const bool last : {false, true}) {
        SCOPED_TRACE(last ? "at the end" : "in the middle");
        BadRide ride(CoordinateAt(last, 1e300));
        VDataSet& data = ride.Open();
        const calctest::Deadline deadline(kEveryCodeLimit, "codes of a ride with a coordinate far out");
        ASSERT_TRUE(data.Load(pcode::ABS_COORD)) << WStringToUTF8(data.GetErrorText());
        for (std::int32_t code :
             {pcode::JAGGY_ACCELERATION_HORIZONTAL, pcode::JAGGY_ACCELERATION_VERTICAL, pcode::JAGGY_PROFILE})
            EXPECT_TRUE(data.Load(code)) << code << " " << WStringToUTF8(data.GetErrorText());
        ExpectEveryCodeAnswers(data);
    }
}

// A-priori data whose second picket of the first kilometre reaches 1e30 m,
// far past the ride and beyond where a step of 50 m moves the coordinate:
// the half pickets and the statistics windows of that picket end with as
// many as the longest kilometre holds, and every code answers.
TEST(DamagedRides, PicketFarOutEndsItsHalfPicketsAndWindows) {
    BadRideOptions options;
    const auto aprinfo = [](VMainFile& file, std::size_t) {
        const double start = testing_support::GeneratedRide::kStart;
        std::vector<VAprinfoPkRecord> pickets;
        for (std::int32_t pk = 1; pk <= 10; ++pk) {
            VAprinfoPkRecord picket = calctest::Picket(100, pk, 100);
            picket.base = start + 100 * (pk - 1);
            picket.end = pk == 2 ? 1e30 : picket.base + 100;
            pickets.push_back(picket);
        }
        const std::string bytes =
            calctest::Bytes::Version(2)
                .Item(0xAC7FF01, std::vector{calctest::KmOver(100, start, start + 1000, 1000)})
                .Item(0xAC7FF31, pickets)
                .Item(0xAC7FF09, std::vector{calctest::SpeedOver(start, start + 1000, {{0, 120}})})
                .End()
                .Get();
        ASSERT_TRUE(z7test::SaveRecords(file, 10, 10, bytes, 1, 1));
    };
    BadRide ride(aprinfo);
    VDataSet& data = ride.Open();
    const calctest::Deadline deadline(kEveryCodeLimit, "codes of a ride with a picket far out");
    ASSERT_TRUE(data.Load(pcode::PROFILE_SLOPE_HPK)) << WStringToUTF8(data.GetErrorText());
    // Two halves of every other picket, the far one's at most 100 and its
    // rest.
    EXPECT_LE(data.GetSlopeList(pcode::PROFILE_SLOPE_HPK).GetItems().size(), 9u * 2 + 100 + 1);
    ASSERT_TRUE(data.Load(pcode::STATISTICS)) << WStringToUTF8(data.GetErrorText());
    for (const VStatData& picket : data.GetStatistics().GetPickets().GetItems())
        EXPECT_LE(picket.windows, 5000 / 20 + 1) << picket.pk;
    ExpectEveryCodeAnswers(data);
}

// Every float of a statistics record.
std::vector<float> RecordNumbers(const VStatData& r) {
    std::vector<float> numbers = {
        r.assessment,    r.speed,       r.assessmentCopy, r.speedCopy,         r.deviationMax,    r.deviationMin,
        r.lengthOver4,   r.lengthOver6, r.ballastLeftMin, r.ballastLeftLength, r.ballastRightMin, r.ballastRightLength,
        r.range.start.m, r.range.end.m};
    for (const VStatMoments& m : {r.width, r.levelDeviation, r.levelNoise, r.pitLeft, r.pitRight, r.richLeft,
                                  r.richRight, r.inclinationLeft, r.inclinationRight, r.tiltLeft, r.tiltRight})
        numbers.insert(numbers.end(), {m.mean, m.sd});
    numbers.insert(numbers.end(), r.inclinationLeftShares.begin(), r.inclinationLeftShares.end());
    numbers.insert(numbers.end(), r.inclinationRightShares.begin(), r.inclinationRightShares.end());
    return numbers;
}

// Changes the samples of every float channel of the ride that has one per
// sample, each block once, and saves it; the codes changed.
std::vector<std::int32_t> ChangeEveryChannel(VMainFile& file, std::size_t samples,
                                             const std::function<void(std::vector<float>&)>& change) {
    std::vector<std::int32_t> changed;
    std::set<std::int32_t> blocks;
    for (std::int32_t code : VDataSet::kFloatCodes) {
        const std::int32_t block = GetParameterBlockType(code);
        VParameter channel;
        if (block <= 0 || !blocks.insert(block).second || !channel.Load(file, static_cast<std::uint32_t>(block)))
            continue;
        std::vector<float> values = channel.GetValues();
        if (values.size() != samples) continue;
        change(values);
        channel.SetValues(std::move(values));
        EXPECT_TRUE(channel.Save(file, static_cast<std::uint32_t>(block))) << code;
        changed.push_back(code);
    }
    return changed;
}

// NaN, +Inf and -Inf in every float channel of the ride, at a quarter, the
// half and three quarters of it: each channel loads with them as samples
// without a value (0 and corrupt, in the shared mask of the channels that
// have one), and no overstep description and no statistic shows "nan" or
// "inf".
TEST(DamagedRides, ChannelSamplesThatAreNotNumbers) {
    BadRideOptions options;
    // The impulse oversteps read the channels of the ride's short
    // irregularities (БК).
    const calctest::CalcOption impulses(L"IMPULSE_SOURCE", L"БК");
    std::vector<std::int32_t> spoiled;
    const auto spoil = [&](VMainFile& file, std::size_t samples) {
        spoiled = ChangeEveryChannel(file, samples, [](std::vector<float>& values) {
            const std::size_t samples = values.size();
            values[samples / 4] = std::numeric_limits<float>::quiet_NaN();
            values[samples / 2] = std::numeric_limits<float>::infinity();
            values[3 * samples / 4] = -std::numeric_limits<float>::infinity();
        });
    };
    BadRide ride(spoil);
    ASSERT_GT(spoiled.size(), 20u);
    VDataSet& data = ride.Open();
    const std::size_t n = testing_support::GeneratedRide::SampleCount(kBadRideLength);
    for (std::int32_t code : spoiled) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(data.Load(code)) << WStringToUTF8(data.GetErrorText());
        const VParameter& channel = data.GetParameter(code);
        for (std::size_t i : {n / 4, n / 2, 3 * n / 4}) {
            EXPECT_EQ(channel.At(i), 0.0f) << i;
            EXPECT_TRUE(channel.IsCorrupt(i)) << i;
        }
        EXPECT_FALSE(channel.IsCorrupt(n / 4 + 1));
    }
    ExpectEveryCodeAnswers(data);

    std::size_t descriptions = 0;
    for (std::int32_t code = 1; code < VDataSet::kAllCodes; ++code) {
        const std::optional<calctest::OverstepTexts> list = calctest::OverstepDescriptions(data, code);
        if (!list) continue;
        descriptions += list->descriptions.size();
        for (const std::wstring& text : list->descriptions)
            EXPECT_FALSE(calctest::ShowsNotANumber(text)) << code << ": " << WStringToUTF8(text);
    }
    EXPECT_GT(descriptions, 0u);
    ASSERT_TRUE(data.IsLoaded(pcode::STATISTICS)) << WStringToUTF8(data.GetErrorText());
    const VStatistics& statistics = data.GetStatistics();
    ASSERT_FALSE(statistics.GetPickets().GetItems().empty());
    for (const VStatList* list : {&statistics.GetKms(), &statistics.GetPickets()})
        for (const VStatData& record : list->GetItems())
            for (float x : RecordNumbers(record)) EXPECT_TRUE(std::isfinite(x)) << record.km << " km " << record.pk;
}

// Finite samples of any size in every float channel, 12 in a row each: 1e20
// at a quarter of the ride, the largest float at the half and its negative
// at three quarters. Every code answers; the summary acceleration of the
// 1e20 run is a number and its overstep shows it, that of the largest
// floats has no value (0 and corrupt); no overstep description shows "nan"
// or "inf".
TEST(DamagedRides, ChannelSamplesOfAnyFiniteSize) {
    BadRideOptions options;
    const calctest::CalcOption impulses(L"IMPULSE_SOURCE", L"БК");
    const auto spoil = [&](VMainFile& file, std::size_t samples) {
        ChangeEveryChannel(file, samples, [](std::vector<float>& values) {
            const std::size_t samples = values.size();
            for (std::size_t k = 0; k < 12; ++k) {
                values[samples / 4 + k] = 1e20f;
                values[samples / 2 + k] = FLT_MAX;
                values[3 * samples / 4 + k] = -FLT_MAX;
            }
        });
    };
    BadRide ride(spoil);
    VDataSet& data = ride.Open();
    ExpectEveryCodeAnswers(data);
    const std::size_t n = testing_support::GeneratedRide::SampleCount(kBadRideLength);
    ASSERT_TRUE(data.IsLoaded(pcode::USK_SUMMARY));
    const VParameter& summary = data.GetParameter(pcode::USK_SUMMARY);
    EXPECT_FLOAT_EQ(summary.At(n / 4), 1.41421356e20f);
    for (std::size_t i : {n / 2, 3 * n / 4}) {
        EXPECT_EQ(summary.At(i), 0) << i;
        EXPECT_TRUE(summary.IsCorrupt(i)) << i;
    }
    std::size_t huge = 0;
    for (std::int32_t code = 1; code < VDataSet::kAllCodes; ++code) {
        const std::optional<calctest::OverstepTexts> list = calctest::OverstepDescriptions(data, code);
        if (!list) continue;
        for (const std::wstring& text : list->descriptions) {
            EXPECT_FALSE(calctest::ShowsNotANumber(text)) << code << ": " << WStringToUTF8(text);
            if (code == pcode::SUMMARY_ACCELERATION_OVERSTEPS && text.find(L" МСУ 4 1.41421e+20 ") != std::wstring::npos)
                ++huge;
        }
    }
    EXPECT_EQ(huge, 1u);
}

}  // namespace

