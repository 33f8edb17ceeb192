// Rides that a damaged disk or a foreign writer left, loaded code by code
// through the data set: no load throws, a failure answers false with its
// text, and the data set stays usable. Run under the sanitizers as well.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "baselib/text.h"
#include "calclib/coderows/coderows.h"
#include "calclib/dataset/dataset.h"
#include "calclib/kernels/paramprocessing.h"
#include "common/ridegenerator.h"
#include "common/test_support.h"
#include "calclib/overstepsupport.h"
#include "calclib/profilefixture.h"
#include "z7flib/parametercodes.h"
#include "z7flib/parameterregistry.h"

namespace {

struct BadRideOptions {
    calctest::DetectOption instruction{L"INSTRUCTION", L"ЦДИ-436/р"};
    calctest::DetectOption width{L"WIDTH_SOURCE", L"стандарт"};
    calctest::DetectOption gaps{L"ZAZOR_SOURCE", L"стандарт"};
    calctest::UnboundProfileOptions profile;
};

constexpr double kBadRideLength = 1000;

// A generated ride with every block; the blocks of the codes given are
// written again with the first half of their samples only.
struct ShortenedRide {
    explicit ShortenedRide(const std::vector<std::uint32_t>& halvedBlocks, double length = kBadRideLength,
                           std::set<std::int32_t> without = {}) {
        testing_support::GeneratedRideContent content;
        content.everyCode = true;
        content.without = std::move(without);
        testing_support::WriteGeneratedRide(path, length, content);
        if (halvedBlocks.empty()) return;
        VMainFile file;
        file.Open(StringToWString(path), 2);
        EXPECT_TRUE(file.IsOpen());
        const std::size_t half = testing_support::GeneratedRide::SampleCount(length) / 2;
        for (std::uint32_t block : halvedBlocks) {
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
    ShortenedRide ride({13});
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
    ShortenedRide ride({static_cast<std::uint32_t>(GetParameterBlockType(pcode::LEVEL)),
                        static_cast<std::uint32_t>(GetParameterBlockType(pcode::WIDTH))});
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
    ShortenedRide ride({}, 0.25, {pcode::COMPLEX_JOINTS});
    VDataSet& data = ride.Open();
    ASSERT_EQ(data.GetKadrCount(), 2u);
    ExpectEveryCodeAnswers(data);
    data.Unload(VDataSet::kAllCodes);
    EXPECT_TRUE(data.Load(pcode::LEVEL)) << WStringToUTF8(data.GetErrorText());
    EXPECT_EQ(data.GetParameter(pcode::LEVEL).GetCount(), 2u);
}

}  // namespace
