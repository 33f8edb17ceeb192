// Profile marks in block 17 (both layouts, damaged blocks), the slope lists
// built from marks, kilometres and pickets, the heights the elements give,
// the ideal profile with its smoothed joints and the deviations from it.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>
#include <functional>
#include <vector>

#include "calclib/aprinfofixture.h"
#include "calclib/dataset/dataset.h"
#include "calclib/profile/profileslopes.h"
#include "common/test_support.h"
#include "calclib/overstepsupport.h"
#include "calclib/profilefixture.h"
#include "calclib/ridewriter.h"
#include "z7flib/abscoord.h"
#include "z7flib/bytes.h"
#include "z7flib/datablock.h"

using calctest::ProfileRide;
using calctest::RideWriter;

namespace {

constexpr std::uint32_t kMarksBlock = 17;

VProfileMark SlopeMark(std::uint64_t index, double value, bool arc = false) {
    return VProfileMark{index, static_cast<double>(index), value, arc};
}

// Samples 1 m apart from 0, the profile given per coordinate.
struct Profile {
    VAbsCoordData x;
    VParameter p;
    VAprinfo way = calctest::ProfileWay({});

    Profile(std::size_t n, const std::function<double(double)>& height) {
        std::vector<double> coords;
        std::vector<float> values;
        for (std::size_t i = 0; i < n; ++i) {
            coords.push_back(double(i));
            values.push_back(float(height(double(i))));
        }
        x.SetValues(coords);
        p.SetValues(values);
    }
    VSlopeList Slopes(std::int32_t code, const std::vector<VProfileMark>& marks = {}) {
        VProfileMarkList list;
        for (const VProfileMark& m : marks) list.Add(m);
        VSlopeList slopes;
        EXPECT_TRUE(slopes.Load(p, list, x, way, code));
        return slopes;
    }
};

// A block of profile marks written by hand: the layout's user value and
// record size, a record count that may claim more than the bytes hold.
struct HandBlock {
    std::uint32_t userValue;
    std::uint64_t recordSize;
    std::uint64_t claimed;
    std::vector<std::vector<std::uint8_t>> records;

    void SaveInto(VMainFile& file) const {
        VDataBlock block;
        const std::uint64_t size = recordSize * records.size();
        ASSERT_TRUE(block.Create(kMarksBlock, 10, size, claimed, recordSize, userValue, false, false));
        for (std::size_t i = 0; i < records.size(); ++i)
            std::copy(records[i].begin(), records[i].end(), block.GetData() + i * recordSize);
        ASSERT_TRUE(block.TrySave(file));
    }
};

std::vector<std::uint8_t> Current(std::uint32_t index, std::uint32_t kind, float height) {
    std::vector<std::uint8_t> r(64, 0);
    StoreU32(r.data(), index);
    StoreU32(r.data() + 4, kind);
    StoreF32(r.data() + 8, height);
    return r;
}

std::vector<std::uint8_t> Older(std::int32_t km, float m, double height) {
    std::vector<std::uint8_t> r(16, 0);
    StoreU32(r.data(), static_cast<std::uint32_t>(km));
    StoreF32(r.data() + 4, m);
    StoreF64(r.data() + 8, height);
    return r;
}

ProfileRide RideWith(const std::function<void(RideWriter&)>& more) {
    return ProfileRide(calctest::CoordinatesFrom(1000, 501), [](double) { return 0.0f; }, calctest::ProfileWay({}),
                       more);
}

}  // namespace

TEST(ProfileMarks, CurrentLayoutRoundTripAndEmptyListDeletesTheBlock) {
    ProfileRide ride(calctest::CoordinatesFrom(1000, 501), [](double) { return 0.0f; }, calctest::ProfileWay({}),
                     [](RideWriter& r) {
                         VAbsCoordData x;
                         x.SetValues(calctest::CoordinatesFrom(1000, 501));
                         VProfileMarkList empty;
                         VProfileMarkList marks;
                         marks.Add({10, 0, 12.25, false});
                         marks.Add({200, 0, -3.1, true});
                         marks.Add({500, 0, 7, false});
                         EXPECT_TRUE(marks.Save(r.File(), kMarksBlock, x));
                         EXPECT_GE(r.File().FindBlock(kMarksBlock, 0), 0);
                         EXPECT_TRUE(empty.Save(r.File(), kMarksBlock, x));
                         EXPECT_LT(r.File().FindBlock(kMarksBlock, 0), 0);
                         EXPECT_FALSE(marks.Save(r.File(), kMarksBlock, VAbsCoordData()));
                         EXPECT_TRUE(marks.Save(r.File(), kMarksBlock, x));
                     });
    VDataSet& data = ride.Open();
    ASSERT_TRUE(data.Load(24)) << data.GetErrorText();
    const std::vector<VProfileMark> expected = {
        {10, 1010, 12.25, false}, {200, 1200, double(-3.1f), true}, {500, 1500, 7, false}};
    EXPECT_EQ(data.GetProfileMarks().GetItems(), expected);
}

TEST(ProfileMarks, OlderLayoutByWayCoordinate) {
    ProfileRide ride = RideWith([](RideWriter& r) {
        HandBlock{1, 16, 3, {Older(2, 150, 4.5), Older(2, 400, -1), Older(9, 0, 3)}}.SaveInto(r.File());
    });
    VDataSet& data = ride.Open();
    ASSERT_TRUE(data.Load(24)) << data.GetErrorText();
    const std::vector<VProfileMark> expected = {
        {150, 1150, 4.5, false}, {400, 1400, -1, false}, {500, 8000, 3, false}};
    EXPECT_EQ(data.GetProfileMarks().GetItems(), expected);
}

// What a block of marks that is damaged or holds other records gives.
TEST(ProfileMarks, OddBlocks) {
    struct Case {
        const char* name;
        HandBlock block;
        bool loads;
        std::wstring text;
        std::vector<std::uint64_t> indexes;
    };
    const Case cases[] = {
        {"a kind other than 1 or 2", {2, 64, 2, {Current(3, 1, 0), Current(4, 3, 0)}}, false,
         L"Не загружен параметр: Метки профиля (Некорректная запись в файле)", {}},
        {"an index past the ride is dropped", {2, 64, 3, {Current(3, 1, 0), Current(501, 1, 0), Current(9, 2, 1)}},
         true, L"", {3, 9}},
        {"more current records claimed than held", {2, 64, 3, {Current(3, 1, 0)}}, false,
         L"Не загружен параметр: Метки профиля (Неожиданный конец блока)", {}},
        {"more older records claimed than held", {0, 16, 1000000000, {Older(1, 0, 0)}}, false,
         L"Не загружен параметр: Метки профиля (Неожиданный конец блока)", {}},
        {"another layout", {3, 64, 1, {Current(3, 1, 0)}}, true, L"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProfileRide ride = RideWith([&](RideWriter& r) { c.block.SaveInto(r.File()); });
        VDataSet& data = ride.Open();
        EXPECT_EQ(data.Load(24), c.loads);
        if (!c.loads) {
            EXPECT_EQ(data.GetErrorText(), c.text);
            EXPECT_FALSE(data.GetProfileMarks().IsLoaded());
            continue;
        }
        std::vector<std::uint64_t> indexes;
        for (const VProfileMark& m : data.GetProfileMarks().GetItems()) indexes.push_back(m.index);
        EXPECT_EQ(indexes, c.indexes);
    }
    // No block at all: the block's own status.
    const calctest::UnboundProfileOptions options;
    ProfileRide bare = RideWith({});
    VDataSet& data = bare.Open();
    EXPECT_FALSE(data.Load(24));
    EXPECT_FALSE(data.Load(105));
    EXPECT_FALSE(data.Load(113));
}

TEST(SlopeLists, StraightBetweenMarksAndSharedEnds) {
    Profile ride(301, [](double) { return 0; });
    VSlopeList slopes = ride.Slopes(105, {SlopeMark(100, 10.4), SlopeMark(300, 30.6)});
    ASSERT_EQ(slopes.GetCount(), 1u);
    EXPECT_EQ(slopes.At(0).startValue, 10);
    EXPECT_EQ(slopes.At(0).endValue, 31);
    EXPECT_DOUBLE_EQ(slopes.GetValue(200), 20.5);
    EXPECT_EQ(slopes.GetValue(99.9), 0);
    EXPECT_EQ(slopes.GetValue(300.1), 0);
    // Fewer than two marks: no element and not loaded, yet a success.
    VSlopeList none = ride.Slopes(105, {SlopeMark(100, 1)});
    EXPECT_EQ(none.GetCount(), 0u);
    EXPECT_FALSE(none.IsLoaded());

    // At a coordinate two elements share: the first on a fresh look-up, the
    // second when walking forward from inside the first.
    VSlope a, b;
    a.startCoord = 0, a.endCoord = 100, a.startValue = 0, a.endValue = 10;
    b.startCoord = 100, b.endCoord = 200, b.startValue = 20, b.endValue = 30;
    VSlopeList fresh, walked;
    for (VSlopeList* list : {&fresh, &walked}) list->Add(a), list->Add(b);
    EXPECT_EQ(fresh.GetValue(100), 10);
    EXPECT_EQ(walked.GetValue(50), 5);
    EXPECT_EQ(walked.GetValue(100), 20);
    EXPECT_EQ(walked.FindElement(100), 0);
    EXPECT_EQ(walked.FindElement(250), -1);
}

TEST(SlopeLists, KilometresPicketsAndHalfPickets) {
    // Kilometres of 976, 977 and 1031 m: their last pickets (from metre 1)
    // are 75, 76 and 130 m long.
    Profile ride(3001, [](double x) { return x / 10; });
    ride.way.kmList.Clear();
    ride.way.kmList.Add(calctest::KmOver(1, 0, 976, 976));
    ride.way.kmList.Add(calctest::KmOver(2, 976, 1953, 977));
    ride.way.kmList.Add(calctest::KmOver(3, 1953, 2984, 1031));
    ride.way.kmList.Add(calctest::KmOver(4, 2984, 3984, 1000));
    using Spans = std::vector<std::pair<double, double>>;
    const auto spans = [](const VSlopeList& list, double from, double to) {
        Spans found;
        for (const VSlope& s : list.GetItems())
            if (s.startCoord >= from && s.endCoord <= to) found.emplace_back(s.startCoord, s.endCoord);
        return found;
    };
    VSlopeList km = ride.Slopes(106);
    EXPECT_EQ(spans(km, 0, 3000), (Spans{{0, 976}, {976, 1953}, {1953, 2984}, {2984, 3000}}));
    EXPECT_EQ(km.At(1).startValue, 98);  // 97.6
    VSlopeList pk = ride.Slopes(107);
    EXPECT_EQ(pk.GetCount(), 10u + 10u + 10u + 1u);
    // A picket of 75 m stays whole, 76 m gives 50 + 26, 130 m 50 + 50 + 30,
    // 100 m 50 + 50.
    VSlopeList half = ride.Slopes(108);
    std::map<int, std::vector<double>> byLength;
    for (const VAprinfoPkRange& picket : ride.way.SplitByKm(0, 3000, true)) {
        std::vector<double> pieces;
        for (const auto& [from, to] : spans(half, picket.base, picket.end)) pieces.push_back(to - from);
        byLength[int(std::lround(picket.end - picket.base))] = pieces;
    }
    EXPECT_EQ(byLength[75], (std::vector<double>{75}));
    EXPECT_EQ(byLength[76], (std::vector<double>{50, 26}));
    EXPECT_EQ(byLength[130], (std::vector<double>{50, 50, 30}));
    EXPECT_EQ(byLength[100], (std::vector<double>{50, 50}));
}

// Vertical curves of the marks joined by straights; the breaks between
// plain marks dropped, a closing element of no length after a last curve.
TEST(SlopeLists, FictionKeepsTheCurves) {
    Profile ride(601, [](double x) { return -(x - 300) * (x - 300) / 2000; });
    VSlopeList fiction = ride.Slopes(109, {SlopeMark(0, 0), SlopeMark(100, 0, true), SlopeMark(200, 0), SlopeMark(300, 0),
                                           SlopeMark(400, 0, true), SlopeMark(500, 0)});
    std::vector<std::tuple<std::uint64_t, std::uint64_t, bool>> elements;
    for (const VSlope& s : fiction.GetItems()) elements.emplace_back(s.startIndex, s.endIndex, s.isArc);
    const std::vector<std::tuple<std::uint64_t, std::uint64_t, bool>> expected = {
        {0, 100, false}, {100, 200, true}, {200, 400, false}, {400, 500, true}, {500, 500, false}};
    EXPECT_EQ(elements, expected);
}

TEST(SlopeLists, VerticalCurves) {
    // A circle of R = 10000.25 m through heights 0 at 1000 and 1200 m: 50 cm
    // up in the middle.
    const double r = 10000.25;
    Profile ride(1301, [r](double x) {
        return 100 * (std::sqrt(r * r - (x - 1100) * (x - 1100)) - std::sqrt(r * r - 100 * 100));
    });
    VSlopeList arc = ride.Slopes(105, {SlopeMark(1000, 0, true), SlopeMark(1200, 0)});
    ASSERT_EQ(arc.GetCount(), 1u);
    ASSERT_TRUE(arc.At(0).isArc);
    EXPECT_NEAR(arc.At(0).GetRadius(), r, 1e-6 * r);
    EXPECT_NEAR(arc.At(0).centreX, 1100, 1e-6);
    EXPECT_NEAR(arc.GetValue(1100), 50, 1e-3);
    EXPECT_NEAR(arc.GetValue(1050), ride.p.At(1050), 1e-3);
    // tan(a/2) R, a the angle at the centre: about half the chord.
    EXPECT_NEAR(arc.At(0).tangent, 100, 0.01);

    // Three marks on one line make a straight element, not an exception.
    Profile line(301, [](double x) { return x / 10; });
    VSlopeList straight = line.Slopes(105, {SlopeMark(0, 0, true), SlopeMark(300, 30)});
    ASSERT_EQ(straight.GetCount(), 1u);
    EXPECT_FALSE(straight.At(0).isArc);
    EXPECT_EQ(straight.At(0).GetRadius(), 0);
    EXPECT_DOUBLE_EQ(straight.GetValue(150), 15);

    // A coordinate beyond the circle's reach gives the centre's height, not
    // NaN.
    VSlope wide;
    wide.isArc = true;
    wide.startCoord = 0, wide.endCoord = 101, wide.startValue = 0, wide.centreX = 0, wide.centreY = 10000;
    VSlopeList beyond;
    beyond.Add(wide);
    EXPECT_DOUBLE_EQ(beyond.GetValue(100.5), 10000);
}

// Joints smoothed by a quadratic Bézier curve from g to h, whose control
// heights are the slopes' at g, at the joint and at h.
TEST(IdealProfile, JointsAreSmoothed) {
    struct Case {
        const char* name;
        std::vector<VProfileMark> marks;
        std::size_t g, joint, h;
        double atJoint, atMiddle;  // t = 1/2 at the middle
    };
    const Case cases[] = {
        {"200 m and 100 m", {SlopeMark(0, 0), SlopeMark(200, 200), SlopeMark(300, 200)}, 165, 200, 235, 191.25, 191.25},
        {"40 m and 20 m", {SlopeMark(0, 0), SlopeMark(40, 40), SlopeMark(60, 40)}, 20, 40, 50, 340.0 / 9, 35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Profile ride(301, [](double) { return 0; });
        VSlopeList slopes = ride.Slopes(105, c.marks);
        VAproxProfile ideal;
        ASSERT_TRUE(ideal.Load(ride.p, ride.x, slopes));
        const double top = c.marks[1].value;
        EXPECT_FLOAT_EQ(ideal.At(c.g - 1), float(c.g - 1));
        EXPECT_FLOAT_EQ(ideal.At(c.g), float(c.g));
        EXPECT_NEAR(ideal.At(c.joint), c.atJoint, 1e-4);
        if ((c.g + c.h) % 2 == 0) {
            EXPECT_NEAR(ideal.At((c.g + c.h) / 2), c.atMiddle, 1e-4);
        }
        EXPECT_FLOAT_EQ(ideal.At(c.h), float(top));
        EXPECT_FLOAT_EQ(ideal.At(c.h + 1), float(top));
    }
}

TEST(IdealProfile, DegenerateJointsAndDeviations) {
    Profile ride(301, [](double x) { return x == 150 ? 7.5 : 3; });
    // Three marks at one sample make two elements of no length in a row:
    // nothing to smooth between them, no NaN.
    VSlopeList slopes = ride.Slopes(105, {SlopeMark(100, 2), SlopeMark(100, 2), SlopeMark(100, 2), SlopeMark(200, 2)});
    VAproxProfile ideal;
    ASSERT_TRUE(ideal.Load(ride.p, ride.x, slopes));
    for (float v : ideal.GetValues()) ASSERT_FALSE(std::isnan(v));
    // Deviations only over the ideal profile's non-zero span.
    VDiffProfile diff;
    ASSERT_TRUE(diff.Load(ride.p, ideal));
    EXPECT_EQ(diff.At(99), 0);
    EXPECT_FLOAT_EQ(diff.At(100), 10);
    EXPECT_FLOAT_EQ(diff.At(150), 55);
    EXPECT_FLOAT_EQ(diff.At(200), 10);
    EXPECT_EQ(diff.At(201), 0);
    // Inputs not loaded.
    VDiffProfile none;
    VAproxProfile empty;
    EXPECT_FALSE(none.Load(ride.p, empty));
    EXPECT_EQ(none.GetStatus(), L"Необходимый параметр не загружен");
    VSlopeList unloaded;
    EXPECT_FALSE(empty.Load(ride.p, ride.x, unloaded));
}

// The ideal profile and the deviations through the data set: the profile of
// the gradient, the element slopes of the stored marks.
TEST(IdealProfile, ThroughTheDataSet) {
    const calctest::UnboundProfileOptions options;
    // 10 per mille: 1 cm per metre.
    ProfileRide ride(calctest::CoordinatesFrom(0, 401), [](double) { return 10.0f; }, calctest::ProfileWay({}),
                     [](RideWriter& r) {
                         HandBlock{2, 64, 2, {Current(100, 1, 100), Current(300, 1, 310)}}.SaveInto(r.File());
                     });
    VDataSet& data = ride.Open();
    ASSERT_TRUE(data.Load(95)) << data.GetErrorText();
    for (std::int32_t code : {83, 24, 105, 113, 95}) EXPECT_TRUE(data.IsLoaded(code)) << code;
    EXPECT_FLOAT_EQ(data.GetParameter(83).At(200), 200);
    EXPECT_FLOAT_EQ(data.GetParameter(113).At(100), 100);
    EXPECT_FLOAT_EQ(data.GetParameter(113).At(300), 310);
    EXPECT_FLOAT_EQ(data.GetParameter(95).At(300), -100);
    EXPECT_EQ(data.GetParameter(95).At(50), 0);
    ASSERT_TRUE(data.Load(106));
    EXPECT_EQ(data.GetSlopeList(106).GetCount(), 1u);
    EXPECT_THROW(data.GetSlopeList(110), VSimpleException);
}
