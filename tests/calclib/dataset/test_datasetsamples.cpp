// What a ride data set answers of its members: the typed getters and their
// refusals, the sample point, the way section, the channel choices and the
// digit reading.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <stdexcept>

#include "calclib/aprinfofixture.h"
#include "calclib/track/ballast.h"
#include "calclib/track/bodyacceleration.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/sidewaylist.h"
#include "common/test_support.h"
#include "calclib/overstepsupport.h"
#include "calclib/ridewriter.h"
#include "z7flib/bytes.h"
#include "z7flib/parameterregistry.h"
#include "z7flib/z7support.h"

using namespace z7test;
using calctest::RideWriter;

namespace {

// A ride with the coordinates and what the test writes besides, opened.
struct OpenRide {
    // The writer sits in its own scope so that it is destroyed before the data set opens the file
    // it was writing. Open's result is ignored on purpose: a ride without a-priori data answers
    // false and still stays open, and most rides here have none.
    explicit OpenRide(const std::vector<double>& coordinates, const std::function<void(RideWriter&)>& more = {}) {
        {
            RideWriter ride(path);
            ride.Coordinates(coordinates);
            // An empty std::function tests false; calling one would throw std::bad_function_call.
            if (more) more(ride);
        }
        data.Open(VFilePath(W(path)), 1);
    }
    // The order of the three members matters. The path is built from the folder, so the folder
    // comes first; the data set comes last, so it is destroyed first, before the folder goes.
    testing_support::TempFolder folder;
    std::string path = folder.File("ride.z7f");
    VDataSet data;
};

std::wstring Name(std::int32_t code) { return GetParameterName(code); }

// The data set is not opened here, so the refusals depend on the code asked for and not on what a
// file holds.
TEST(DataSetGetters, RefusedCodes) {
    VDataSet data;
    const struct {
        const char* what;
        std::function<void()> call;
        std::wstring message;
    } cases[] = {
        {"coordinates as a float", [&] { data.GetParameter(4); },
         L"Параметр ABS_COORD не может быть возвращен как VParameter"},
        {"an unknown code", [&] { data.GetParameter(5000); }, L"Параметр  не может быть возвращен как VParameter"},
        {"a float as a double", [&] { data.GetDoubleParameter(29); },
         L"Параметр LEVEL не может быть возвращен как VDoubleParameter"},
        {"a short as unsigned", [&] { data.GetUlongParameter(178); },
         L"Параметр GPS_STATUS не может быть возвращен как VUlongParameter"},
        {"a mark list as gaps", [&] { data.GetZazorList(15); },
         L"Параметр MAG_ZAZOR не может быть возвращен как VZazorList"},
        {"a channel as pictures", [&] { data.GetPictureList(165); },
         L"Параметр " + Name(165) + L" не может быть возвращен как VPictureList"},
        {"sleeper tags as value marks", [&] { data.GetUgonList(18); },
         L"Параметр RFID не может быть возвращен как VUgonList"},
        {"a category never loaded", [&] { data.GetParameter(99, 1); }, L"Некорректный код параметра"},
    };
    // Messages are compared whole. An unknown code has an empty name, which is why the text for
    // 5000 has two spaces in a row.
    for (const auto& c : cases) EXPECT_EQ(ThrownMessage(c.call), c.message) << c.what;
    // The failure line is needed because a call that does not throw would otherwise skip the catch
    // and pass unnoticed.
    try {
        data.GetParameter(147, 0);
        ADD_FAILURE() << "a category never loaded";
    } catch (const VSimpleException& e) {
        EXPECT_EQ(e.GetDescription(), L"Скорость нарастания Анп для скорости пасс");
    }
    // No failure line here: the table above already requires the same call, 99 with category 1, to
    // throw. This block adds the check of the description, which names the quantity that the
    // general message leaves out.
    try {
        data.GetParameter(99, 1);
    } catch (const VSimpleException& e) {
        EXPECT_EQ(e.GetDescription(), L"Фактическое Анп для скорости груз");
    }
    // The lists as the program holds them: no gap, 147 twice among the
    // fixed members, no code twice among the channels.
    const std::set<std::int32_t> floats(std::begin(VDataSet::kFloatCodes), std::end(VDataSet::kFloatCodes));
    // A set drops repeats, so its size counts distinct codes. Together with the check of index 83
    // below it pins the length and the end of the list.
    EXPECT_EQ(floats.size(), 84u);
    EXPECT_EQ(floats.count(0), 0u);
    // Counted over the array itself, since a set would hide the second 147.
    EXPECT_EQ(std::count(std::begin(VDataSet::kFixedFloatCodes), std::end(VDataSet::kFixedFloatCodes), 147), 2);
    EXPECT_EQ(std::count(std::begin(VDataSet::kFixedFloatCodes), std::end(VDataSet::kFixedFloatCodes), 0), 0);
    EXPECT_EQ(VDataSet::kFixedFloatCodes[57], 240);
    EXPECT_EQ(VDataSet::kFloatCodes[83], 63);
    // Every code of the lists has its member.
    for (std::int32_t code : VDataSet::kFloatCodes) EXPECT_NO_THROW(data.GetParameter(code)) << code;
    // 99 and 147 are skipped because without a valid category they have no single member to
    // return.
    for (std::int32_t code : VDataSet::kFixedFloatCodes)
        if (code != 99 && code != 147) {
            EXPECT_NO_THROW(data.GetParameter(code)) << code;
        }
    for (std::int32_t code : VDataSet::kUnsignedCodes) EXPECT_NO_THROW(data.GetUlongParameter(code)) << code;
    // Related codes must not share storage, or loading one would overwrite the other.
    EXPECT_NE(&data.GetParameter(7), &data.GetParameter(179));
    EXPECT_NE(&data.GetParameter(26), &data.GetParameter(27));
}

// The float members by code: exactly the codes of the two lists (99 and 147
// by category only), one member each, the same one every time; codes outside
// the table, negative ones among them, are refused.
TEST(DataSetGetters, FloatMemberByCode) {
    VDataSet data;
    // The expected answer is built from the two code lists, so a code added to a list without a
    // member of its own fails below.
    std::set<std::int32_t> served(std::begin(VDataSet::kFloatCodes), std::end(VDataSet::kFloatCodes));
    served.insert(std::begin(VDataSet::kFixedFloatCodes), std::end(VDataSet::kFixedFloatCodes));
    served.erase(99);
    served.erase(147);
    std::set<const VParameter*> members;
    // The smallest 32-bit integer is written as a subtraction because 2147483648 does not fit an
    // int, and the list needs one type throughout. kAllCodes itself is the first code past the
    // table, where an off-by-one bound would show.
    for (std::int32_t code : {-2147483647 - 1, -1, VDataSet::kAllCodes, VDataSet::kAllCodes + 1, 100000})
        EXPECT_EQ(ThrownMessage([&] { data.GetParameter(code); }),
                  L"Параметр " + Name(code) + L" не может быть возвращен как VParameter")
            << code;
    for (std::int32_t code = 0; code < VDataSet::kAllCodes; ++code) {
        if (code == 99 || code == 147) continue;
        if (!served.count(code)) {
            EXPECT_THROW(data.GetParameter(code), VSimpleException) << code;
            continue;
        }
        VParameter& member = data.GetParameter(code);
        // For codes other than 99 and 147 the category is ignored: asking with 3 gives the very
        // same object.
        EXPECT_EQ(&member, &data.GetParameter(code, 3)) << code;
        // The insertion reports false when the address is already in the set, that is, when two
        // codes lead to one member.
        EXPECT_TRUE(members.insert(&member).second) << code;
    }
    // Catches a served code outside 0 to kAllCodes - 1: the loop would not visit it, and the set
    // of members would come out smaller.
    EXPECT_EQ(members.size(), served.size());
    // The getter returns a base reference, so the casts check that these two codes are held as
    // their derived types.
    EXPECT_NE(dynamic_cast<VBallastDepthPercent*>(&data.GetParameter(138)), nullptr);
    EXPECT_NE(dynamic_cast<VComfortIndicatorDiscrete*>(&data.GetParameter(184)), nullptr);
}

TEST(DataSetGetters, SamplePoint) {
    // Coordinates are checked before the parameter, so an unopened data set complains of them and
    // not of LEVEL.
    VDataSet none;
    EXPECT_EQ(ThrownMessage([&] { none.GetPoint(29, 0); }), L"Координта не загружена");
    OpenRide ride({100, 100.5, 101, 101.5}, [](RideWriter& r) {
        // Bit 2 is set for sample 1 alone, so sample 1 is corrupt and sample 2 is not.
        r.Values<std::uint32_t>(13, {0, 1u << 2, 0, 0});
        r.Values<float>(GetParameterBlockType(29), {1, 2, 3, 4});
        // In this block and the next two the tens tell the block and the units the sample: at
        // sample 2 they hold 12, 22 and 32, so a mixed-up block or index shows in the value.
        r.Values<std::uint32_t>(211, {10, 11, 12, 13});
        r.Values<std::uint32_t>(230, {20, 21, 22, 23});
        r.Values<std::uint32_t>(231, {30, 31, 32, 33});
        // Each block gets its own constant, 50.5, 50.25 and 50.75, exact in binary, so swapped
        // latitude, longitude or altitude would fail an exact comparison.
        for (std::uint32_t block : {202, 201, 203}) r.Values<double>(block, std::vector<double>(4, block / 4.0));
        VSidewayList sideways;
        // This entry covers samples 2 to 3 with kind 1, the next one sample 0 with kind 2.
        sideways.Add({2, 3, 1});
        sideways.Add({0, 0, 2});
        r.List(sideways, 131);
    });
    VDataSet& data = ride.data;
    // Open has loaded the coordinates, so the check now reaches the parameter itself, which still
    // needs its own Load.
    EXPECT_EQ(ThrownMessage([&] { data.GetPoint(29, 0); }), L"Параметр LEVEL не загружен");
    EXPECT_EQ(ThrownMessage([&] { data.GetPoint(4, 0); }), L"Параметр ABS_COORD не может быть возвращен как VParameter");
    ASSERT_TRUE(data.Load(29));
    // Nothing else loaded: zeros.
    VPoint bare = data.GetPoint(29, 1);
    EXPECT_EQ(bare.GetCoord(), 100.5);
    EXPECT_EQ(bare.GetValue(), 2.0);
    EXPECT_TRUE(bare.IsCorrupt());
    EXPECT_FALSE(bare.IsSideway());
    EXPECT_EQ(bare.GetDPP(), 0);
    EXPECT_EQ(bare.GetPPRKadrCode(), 0);
    EXPECT_EQ(bare.GetPPRFileCode(), 0);
    EXPECT_EQ(bare.GetLatitude(), 0.0);
    EXPECT_EQ(bare.GetTime(), 0.0);
    // ASSERT stops the test at a failed load, since the values below would then be zeros and
    // mislead.
    for (std::int32_t code : {10, 168, 169, 58, 59, 60, 20}) ASSERT_TRUE(data.Load(code)) << code;
    const VPoint full = data.GetPoint(29, 2);
    EXPECT_FALSE(full.IsCorrupt());
    EXPECT_TRUE(full.IsSideway());
    EXPECT_EQ(full.GetDPP(), 12);
    EXPECT_EQ(full.GetPPRKadrCode(), 32);
    EXPECT_EQ(full.GetPPRFileCode(), 22);
    EXPECT_EQ(full.GetLatitude(), 202 / 4.0);
    EXPECT_EQ(full.GetLongitude(), 201 / 4.0);
    EXPECT_EQ(full.GetAltitude(), 203 / 4.0);
    // A side way of another kind does not count.
    EXPECT_FALSE(data.GetPoint(29, 0).IsSideway());
    // Four samples have indexes 0 to 3, so 4 is the first one out of range.
    EXPECT_THROW(data.GetPoint(29, 4), std::out_of_range);
}

TEST(DataSetGetters, WaySection) {
    struct Case {
        const char* what;
        std::vector<double> coordinates;
        VKmRange expected;
    };
    auto range = [](std::int32_t km1, float m1, std::int32_t km2, float m2) {
        VKmRange r;
        r.start = VWayCoord(km1, m1);
        r.end = VWayCoord(km2, m2);
        return r;
    };
    // The first and last coordinates make the section; the 0 in the middle of the whole-kilometre
    // case has no effect. 12345.5 splits into kilometre 12 and metre 345.5. Division truncates:
    // -1500.25 gives -1 and -500.25, where rounding down would give -2 and 499.75. An end outside
    // the limits, or NaN, empties the whole section, not just that end.
    const std::vector<Case> cases = {
        {"both ends 0", {0, 5, 0}, VKmRange()},
        {"beyond 30000000", {1000, 30000000.5}, VKmRange()},
        {"below -500000", {-500000.5, 0}, VKmRange()},
        {"not a number", {1000, NAN}, VKmRange()},
        {"whole kilometres", {12345.5, 0, 14000.25}, range(12, 345.5f, 14, 0.25f)},
        {"towards zero", {-1500.25, -20}, range(-1, -500.25f, 0, -20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenRide ride(c.coordinates);
        const VKmRange section = ride.data.GetWaySection();
        // The size field stays 20 even when the section is empty.
        EXPECT_EQ(section.size, 20);
        EXPECT_EQ(section.start.km, c.expected.start.km);
        EXPECT_EQ(section.start.m, c.expected.start.m);
        EXPECT_EQ(section.end.km, c.expected.end.km);
        EXPECT_EQ(section.end.m, c.expected.end.m);
    }
    // With a-priori data, their kilometres.
    OpenRide way({10500.5, 12100}, [](RideWriter& r) {
        VAprinfo aprinfo = calctest::MakeWay();
        r.List(aprinfo, 10);
    });
    // Dividing by 1000 would give the same numbers for this ride, so this check is what shows that
    // the a-priori data were there to be used.
    ASSERT_TRUE(way.data.GetStoredAprinfo().IsLoaded());
    const VKmRange section = way.data.GetWaySection();
    EXPECT_EQ(section.start.km, 10);
    EXPECT_EQ(section.start.m, 500.5f);
    EXPECT_EQ(section.end.km, 12);
    EXPECT_EQ(section.end.m, 100.f);
    VDataSet closed;
    EXPECT_EQ(closed.GetWaySection().start.km, 0);
}

// The double field wins over the float even as NaN; the float answers in the second ride, where
// the double was not written.
TEST(DataSetGetters, CentralMeridianAndSampleCount) {
    OpenRide ride({1, 2, 3}, [](RideWriter& r) {
        StoreF32(r.Header().GetBytes() + VRideHeader::kMeridianFloat, 33.f);
        StoreF64(r.Header().GetBytes() + VRideHeader::kMeridian, NAN);
    });
    EXPECT_TRUE(std::isnan(ride.data.GetCentralMeridian()));
    EXPECT_EQ(ride.data.GetKadrCount(), 3u);
    OpenRide floatOnly({1, 2}, [](RideWriter& r) { StoreF32(r.Header().GetBytes() + VRideHeader::kMeridianFloat, 33.f); });
    EXPECT_EQ(floatOnly.data.GetCentralMeridian(), 33.0);
    VDataSet closed;
    EXPECT_EQ(closed.GetKadrCount(), 0u);
}

// A named source fixes the code whatever the speed. The automatic one follows the movement
// direction: 33 forward, 32 backward, 31 standing.
TEST(DataSetGetters, WidthChoice) {
    const struct {
        const wchar_t* source;
        float speed;
        std::int32_t code;
    } cases[] = {
        {L"ППР", -5, 65},  {L"спереди", 5, 32}, {L"сзади", -5, 33}, {L"стандарт", 5, 31},
        {L"авто", 5, 33},  {L"авто", -5, 32},   {L"авто", 0, 31},
    };
    for (const auto& c : cases) {
        calctest::DetectOption source(L"WIDTH_SOURCE", c.source);
        OpenRide ride({1, 2}, [&](RideWriter& r) { r.Values<float>(100, {c.speed, c.speed}); });
        EXPECT_EQ(ride.data.GetWidthParameterCode(), c.code) << WStringToUTF8(c.source) << " " << c.speed;
    }
}

// The first of 65, 32, 33 whose block the file holds; never 31.
TEST(DataSetGetters, SpareWidth) {
    // The order of preference decides, not the order of writing: 33 written before 32 still gives
    // 32. A file holding just 31 gives 0, the answer for no spare.
    const struct {
        std::vector<std::int32_t> held;
        std::int32_t code;
    } cases[] = {
        {{}, 0}, {{31}, 0}, {{31, 33}, 33}, {{33, 32}, 32}, {{33, 65}, 65},
    };
    for (const auto& c : cases) {
        OpenRide ride({1, 2}, [&](RideWriter& r) {
            for (std::int32_t code : c.held) r.Values<float>(GetParameterBlockType(code), {1, 1});
        });
        EXPECT_EQ(ride.data.GetSpareWidthParameterCode(), c.code);
        // HasBlock looks in the file, so it answers true here without any Load.
        for (std::int32_t code : c.held) EXPECT_TRUE(ride.data.HasBlock(code));
    }
    VDataSet closed;
    EXPECT_FALSE(closed.HasBlock(31));
    EXPECT_EQ(closed.GetSpareWidthParameterCode(), 0);
}

// Each option lives in its own scope, so the first is gone before the second is set.
TEST(DataSetGetters, PictureChoiceAndDigits) {
    {
        calctest::DetectOption source(L"PICTURE_SOURCE", L"стандарт");
        EXPECT_EQ(GetPictureParameterCode(), 166);
    }
    {
        calctest::DetectOption source(L"PICTURE_SOURCE", L"Радиоавионика");
        EXPECT_EQ(GetPictureParameterCode(), 261);
    }
    // The first character alone decides: "7 км" gives 7, while a sign, a leading space, a letter
    // or an empty text gives -1. So "-1" yields -1 as a refusal, not as a number read.
    const struct {
        const char* text;
        int digit;
    } digits[] = {{"7 км", 7}, {"0", 0}, {"9", 9}, {"-1", -1}, {"+3", -1}, {"", -1}, {"a1", -1}, {" 5", -1}};
    for (const auto& d : digits) EXPECT_EQ(ParseDigit(d.text), d.digit) << d.text;
}

}  // namespace
