// Curves of a ride: marks and their checks, values between marks, the
// bounding marks of a part, the curve detector, and the curve blocks in both
// forms, damaged ones included.
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

#include "calclib/aprinfobytes.h"
#include "baselib/text.h"
#include "baselib/trackunits.h"
#include "calclib/aprinfo/aprinfolist.h"
#include "calclib/plan/curvelist.h"
#include "calclib/plan/findcurve.h"
#include "calclib/overstepsupport.h"
#include "calclib/ridewriter.h"
#include "z7flib/tagstore.h"
#include "z7flib/z7support.h"

using calctest::Bytes;

namespace {

// Goes through the curve's own Add methods, so marks may be listed in any order; leaving out the
// level list gives a curve with plan marks only.
VCurve CurveWith(std::initializer_list<std::pair<std::uint64_t, double>> plan,
                 std::initializer_list<std::pair<std::uint64_t, double>> level = {}) {
    VCurve curve;
    for (const auto& [index, value] : plan) curve.AddPlanMark(index, value);
    for (const auto& [index, value] : level) curve.AddLevelMark(index, value);
    return curve;
}

class Curves : public testing::Test {
protected:
    // Sample i lies at 1000 + i metres, so an expected mark index is the coordinate less 1000; the
    // last sample is 399.
    Curves() { absCoord.SetValues(calctest::CoordinatesFrom(1000, 400)); }

    // Being a member, the option is set before a test body starts and put back when the fixture is
    // destroyed; gtest builds a new fixture for each test.
    calctest::DetectOption instruction{L"INSTRUCTION", L"ЦДИ-436/р"};
    // Samples 1 m apart from 1000 m.
    VAbsCoordData absCoord;
};

// One mark of a record: kind, value, coordinate.
struct RecordMark {
    // 0 makes a plan mark and 1 a level mark, as ValidMarks uses them.
    std::uint32_t kind;
    float value;
    double coord;
};

// A curve record of the record form: header, model fields, one group of
// the marks, the comment when given.
Bytes CurveRecord(const Bytes& model, const std::vector<RecordMark>& marks, const std::string* comment = nullptr) {
    // The header takes 32 bytes with the group count at byte 8. The model fields follow, then a
    // 32-byte group header with the mark count at its byte 12, then 28 bytes per mark. With an
    // empty model and the nine marks of ValidMarks that is 32 + 32 + 9 * 28 = 316 bytes.
    // DamagedBlocksStop patches and cuts records by these offsets, so a change of layout must be
    // carried over there.
    Bytes b;
    b.Zeros(8).U32(1).Zeros(20).Raw(model.Get());
    b.Zeros(12).U32(static_cast<std::uint32_t>(marks.size())).Zeros(16);
    for (const RecordMark& m : marks) b.U32(0).U32(m.kind).Zeros(8).F32(m.value).F64(m.coord);
    // A null pointer leaves the field out altogether, which is not the same as an empty comment:
    // the record ends right after its marks.
    if (comment) b.Field(*comment, 260);
    return b;
}

// A valid curve from 1100 to 1300 m: samples 100, 150, 250, 300.
std::vector<RecordMark> ValidMarks() {
    std::vector<RecordMark> marks;
    const double coords[] = {1100, 1150, 1250, 1300};
    const float plan[] = {0, 40, 40, 0}, level[] = {0, 60, 60, 0};
    for (int i = 0; i < 4; ++i) marks.push_back({0, plan[i], coords[i]});
    for (int i = 0; i < 4; ++i) marks.push_back({1, level[i], coords[i]});
    marks.push_back({2, 99, 1200});  // another kind: passed over
    return marks;
}

bool SaveKeyedGarbage(VBaseDataFile& file, std::uint32_t type) {
    VDataBlock block;
    // The literal has no zero byte inside, so the string takes all eight bytes; a zero would end
    // it early.
    const std::string data = "\x13\xAE\xEC\xAB\xFF\xFF\xFF\x7F";
    std::uint64_t position = 0;
    // The chain stops at the first failure, so a false result means that the block did not reach
    // the file.
    return block.Create(type, 10, data.size(), 1, 1, 0, true, false) &&
           block.PutBytes(data.data(), data.size(), position) && block.Save(file);
}

}  // namespace

TEST_F(Curves, MarkChecks) {
    struct Case {
        const char* what;
        VCurve curve;
        // Expected results of CheckPlanMarks(false), CheckPlanMarks(true) and CheckMarks(true), in
        // that order.
        bool planLoose, planStrict, marks;
    };
    // The rows sit on the borders of the rules. A direct change from +30 to -25 passes only the
    // loose check, while a 0 between them satisfies the strict one too. Without marks the plan
    // checks pass but CheckMarks fails. A level of 150 is accepted and 151 refused; a level of -20
    // beside a plan of +40 is refused, as are four plan marks without level marks.
    const Case cases[] = {
        {"no marks", CurveWith({}), true, true, false},
        {"two plan marks", CurveWith({{1, 0}, {2, 5}}), false, false, false},
        {"five plan marks", CurveWith({{1, 0}, {2, 5}, {3, 5}, {4, 5}, {5, 0}}), false, false, false},
        {"+30, 0, -25", CurveWith({{1, 30}, {2, 0}, {3, -25}, {4, -25}}), true, true, false},
        {"+30, -25", CurveWith({{1, 0}, {2, 30}, {3, -25}, {4, 0}}), true, false, false},
        {"valid", CurveWith({{1, 0}, {2, 40}, {3, 40}, {4, 0}}, {{1, 0}, {2, 150}, {3, 0}, {4, 0}}), true, true, true},
        {"level 151", CurveWith({{1, 0}, {2, 40}, {3, 40}, {4, 0}}, {{1, 0}, {2, 151}, {3, 60}, {4, 0}}), true, true,
         false},
        {"level against the plan", CurveWith({{1, 0}, {2, 40}, {3, 40}, {4, 0}}, {{1, 0}, {2, -20}, {3, 0}, {4, 0}}),
         true, true, false},
        {"counts differ", CurveWith({{1, 0}, {2, 40}, {3, 40}, {4, 0}}, {}), true, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.curve.CheckPlanMarks(false), c.planLoose) << c.what;
        EXPECT_EQ(c.curve.CheckPlanMarks(true), c.planStrict) << c.what;
        EXPECT_EQ(c.curve.CheckMarks(true), c.marks) << c.what;
    }
    // A second mark at an index is ignored; the list stays sorted.
    VCurve curve = CurveWith({{30, 1}, {10, 2}, {30, 3}, {20, 4}});
    // Sorted, the marks stand at 10, 20 and 30, and index 30 keeps its first value 1, not the
    // later 3.
    ASSERT_EQ(curve.planMark.size(), 3u);
    EXPECT_EQ(curve.GetPlanMark(0).index, 10u);
    EXPECT_EQ(curve.GetPlanMark(2).value, 1);
    EXPECT_THROW(curve.GetPlanMark(3), std::out_of_range);
    // No level marks were added, so even index 0 is out of range.
    EXPECT_THROW(curve.GetLevelMark(0), std::out_of_range);
}

TEST_F(Curves, ValuesBetweenMarks) {
    const VCurve curve = CurveWith({{100, 0}, {150, 40}, {250, 40}, {300, 0}}, {{100, 0}, {150, 60}, {250, 60}, {300, 0}});
    // Sample 125 is halfway from 0 at 100 to 40 at 150, which gives 20. Likewise level 275 is
    // halfway from 60 down to 0, which gives 30.
    EXPECT_DOUBLE_EQ(curve.GetPlanValue(125, absCoord), 20);
    EXPECT_DOUBLE_EQ(curve.GetLevelValue(275, absCoord), 30);
    EXPECT_DOUBLE_EQ(curve.GetLevelValue(50, absCoord), 0);
    EXPECT_DOUBLE_EQ(curve.GetLevelValue(150, absCoord), 60);
    EXPECT_DOUBLE_EQ(curve.GetPlanValue(400, absCoord), 0);  // past the ride
    // The radius is 50000 divided by the plan value of the circular part: 50000 / 40 = 1250.
    // Sample 120 lies on the transition, where the plan value is only 16, and still gets 1250.
    // Outside the curve, and for a curve of only two marks, the answer is 50000.
    EXPECT_DOUBLE_EQ(curve.GetRadius(120, absCoord), 1250);
    EXPECT_DOUBLE_EQ(curve.GetRadius(200, absCoord), 1250);
    EXPECT_DOUBLE_EQ(curve.GetRadius(50, absCoord), 50000);
    EXPECT_DOUBLE_EQ(CurveWith({{100, 40}, {150, 40}}).GetRadius(120, absCoord), 50000);
    EXPECT_EQ(curve.GetOrientation(), 1);
    EXPECT_EQ(CurveWith({{1, 0}, {2, -5}}).GetOrientation(), -1);
    EXPECT_EQ(CurveWith({}).GetOrientation(), 0);
    // The answer is -1 before the first mark, 0 from the first to the last mark inclusive and 1
    // after it. A curve without marks answers 0 for the sample asked.
    EXPECT_EQ(curve.ComparePlanRange(99), -1);
    EXPECT_EQ(curve.ComparePlanRange(300), 0);
    EXPECT_EQ(curve.CompareLevelRange(301), 1);
    EXPECT_EQ(CurveWith({}).ComparePlanRange(5), 0);

    // Two marks on one coordinate give their mean.
    VAbsCoordData standing;
    standing.SetValues({0, 1, 2, 2, 2, 3, 4});
    const VCurve still = CurveWith({{0, 0}, {2, 10}, {4, 30}, {6, 0}});
    // Marks 2 and 4 both lie at coordinate 2, so there is no length to interpolate over; (10 + 30)
    // / 2 = 20.
    EXPECT_DOUBLE_EQ(still.GetPlanValue(3, standing), 20);

    // The unbalanced acceleration at every mark, for the curve's own speed.
    VCurve fast = curve;
    fast.spd = VSpeeds();
    fast.spd.Set(0, 100);
    std::vector<std::pair<std::uint64_t, double>> anp;
    fast.GetAnpAtMarks(anp, absCoord, 0);
    // Four plan and four level marks give eight entries ordered by sample, two for each index:
    // 100, 100, 150, 150 and so on. Entry 2 is therefore the first one at 150, where the plan is
    // 40 and the level 60.
    ASSERT_EQ(anp.size(), 8u);
    EXPECT_EQ(anp[2].first, 150u);
    EXPECT_DOUBLE_EQ(anp[2].second, CalcAnp(100, 40, 60));
    // No speed is set under key 1, so the call must also clear the entries left by the call
    // before.
    fast.GetAnpAtMarks(anp, absCoord, 1);
    EXPECT_TRUE(anp.empty());
}

TEST_F(Curves, BoundingMarksOfParts) {
    // Three circular parts; marks 4 and 5 tie in magnitude.
    const VCurve curve = CurveWith({{0, 0}, {1, 40}, {2, 40}, {3, 30}, {4, 30}, {5, -30}, {6, 50}, {7, 0}});
    struct Case {
        std::uint32_t part;
        int kind;
        std::uint32_t mark;
    };
    // Kinds 0 to 3 ask for the outer start, the start and end of the circular part, and the outer
    // end. For part 0 these are marks 0, 1, 2 and 3; for part 1 the outer marks fall together with
    // the inner ones, 3 and 4. An unknown kind such as 9 gives mark 0.
    const Case cases[] = {
        {kWholeCurve, 0, 0}, {kWholeCurve, 1, 1}, {kWholeCurve, 2, 6}, {kWholeCurve, 3, 7},
        {0, 0, 0},           {0, 1, 1},           {0, 2, 2},           {0, 3, 3},
        {1, 0, 3},           {1, 1, 3},           {1, 2, 4},           {1, 3, 4},
        {2, 0, 4},           {2, 1, 5},           {2, 2, 6},           {2, 3, 7},
        {1, 9, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(curve.GetMarkIndex(c.part, c.kind), c.mark) << c.part << "/" << c.kind;
    // The parts count from 0, so 3 is the first number beyond the three parts.
    EXPECT_THROW(curve.GetMarkIndex(3, 2), std::out_of_range);
    // One circular part: every part is the whole curve.
    EXPECT_EQ(CurveWith({{0, 0}, {1, 9}, {2, 9}, {3, 0}}).GetMarkIndex(5, 2), 2u);
    // Without marks there is nothing to point at, so even the whole curve throws.
    EXPECT_THROW(CurveWith({}).GetMarkIndex(kWholeCurve, 0), std::out_of_range);
}

TEST(CurveDetector, RunsBeyondTheThreshold) {
    const auto detect = [](std::initializer_list<double> values) {
        // The threshold is 2, and the samples get the coordinates 0, 1, 2 and so on. Flush comes
        // after the last Put, before the finished runs are taken from the front one by one.
        VFindCurve finder(2);
        std::vector<std::pair<double, std::size_t>> found;  // first value, length
        double x = 0;
        for (double v : values) finder.Put(VPoint(x++, v));
        finder.Flush();
        for (; finder.IsReady(); finder.Pop())
            found.emplace_back(finder.Front().points.front().GetValue(), finder.Front().points.size());
        return found;
    };
    using Found = std::vector<std::pair<double, std::size_t>>;
    // The change of sign ends one run and starts the next, though no value between them lies
    // within the threshold.
    EXPECT_EQ(detect({0, 3, 3, -3, -3, 0}), (Found{{3, 2}, {-3, 2}}));
    // A run still open when the values end is not reported, even after Flush.
    EXPECT_EQ(detect({0, 3, 3}), Found{});
    // Values of exactly 2 and -2 do not exceed the threshold and start no run.
    EXPECT_EQ(detect({2, -2, 0}), Found{});
    // The lower bound 1 belongs to the condition and the upper bound 2 does not.
    EXPECT_TRUE(VCurveCondition(1, true, 2, false).Check(1, 0));
    EXPECT_FALSE(VCurveCondition(1, true, 2, false).Check(2, 0));
}

// Both lists in the keyed form: written and read back field by field.
TEST_F(Curves, KeyedListsRoundTrip) {
    z7test::RideFile ride;
    for (std::uint32_t type : {15u, 154u}) {
        VCurveList list;
        // Two level marks against four plan marks would fail CheckMarks, yet the keyed form must
        // bring them back as they are, and the curve without marks added below as well.
        VCurve curve = CurveWith({{100, 0}, {150, -40}, {250, -40}, {300, 0}}, {{100, 0}, {150, -60}});
        curve.status = 4;
        // Cyrillic letters, a number sign and quotes must all survive the store's text form.
        curve.comment = L"кривая \"№1\"";
        curve.isModel = type == 154;
        curve.instruction = 3;
        curve.spd.Set(7, 200);
        list.Add(curve);
        list.Add(CurveWith({}));
        ASSERT_TRUE(list.Save(ride.file, type)) << type;

        VCurveList loaded;
        ASSERT_TRUE(loaded.Load(ride.file, type, absCoord)) << type;
        EXPECT_EQ(loaded.GetStatus(), L"");
        ASSERT_EQ(loaded.GetCount(), 2u);
        const VCurve& back = loaded.At(0);
        EXPECT_EQ(back.status, 4);
        EXPECT_EQ(back.comment, curve.comment);
        EXPECT_TRUE(back.spd == curve.spd);
        EXPECT_EQ(back.isModel, type == 154);
        EXPECT_EQ(back.instruction, 3);
        ASSERT_EQ(back.planMark.size(), 4u);
        EXPECT_EQ(back.planMark[1].index, 150u);
        EXPECT_EQ(back.planMark[1].value, -40);
        ASSERT_EQ(back.levelMark.size(), 2u);
        EXPECT_TRUE(loaded.At(1).planMark.empty());
        // The second curve has no marks and so reaches sample 200 too; the first match in list
        // order wins.
        EXPECT_EQ(loaded.FindByPlanMarks(200), 0);
        EXPECT_EQ(loaded.GetOrientationAt(200), -1);
    }
}

// The ranges answer as the walk of the list does, caches included: curves
// that overlap, a curve without marks (it reaches every sample), one whose
// marks run backwards (it reaches none), samples in order, at random, at the
// ends of the index range and backwards.
TEST_F(Curves, RangesAnswerAsTheWalkOfTheList) {
    // The fixed seed gives the same curves and samples in each run, so a failing round and sample
    // can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        VCurveList walked;
        const int count = 1 + round % 9;
        for (int c = 0; c < count; ++c) {
            VCurve curve;
            const int kind = static_cast<int>(random() % 8);
            // A curve without marks covers every sample, so it is added only in rounds divisible
            // by 3; in the other rounds kind 0 gives an ordinary curve.
            if (kind == 0 && round % 3 == 0) {
                walked.Add(curve);
                continue;
            }
            const std::uint64_t from = random() % 300, length = random() % 80;
            for (std::uint64_t k = 0; k < 4; ++k) {
                // The added k keeps the four indices apart even for length 0, since a second mark
                // at an index would be ignored. With from 100 and length 9 the plan marks stand at
                // 100, 104, 108 and 112.
                curve.AddPlanMark(from + k * length / 3 + k, 10.0 * (c + 1));
                // Dividing by 4 ends the level marks sooner, at 100, 103, 106 and 109 in the same
                // example, so a mix-up of plan and level ranges shows.
                curve.AddLevelMark(from + k * length / 4 + k, 5.0);
            }
            // The swap works on the vector itself, because AddLevelMark would sort the marks
            // again.
            if (kind == 1) std::swap(curve.levelMark.front(), curve.levelMark.back());
            walked.Add(curve);
        }
        // The searches with ranges run on a copy, so they and the plain walk do not work on the
        // same list object. The ranges are taken once, after the last curve is added.
        VCurveList searched = walked;
        const VCurveRanges plan = searched.GetPlanRanges(), level = searched.GetLevelRanges();
        std::vector<std::uint64_t> samples;
        // The last possible mark is 299 + 79 + 3 = 381, so the samples from 382 to 419 lie behind
        // all curves that have marks.
        for (std::uint64_t i = 0; i < 420; ++i) samples.push_back(i);
        for (int i = 0; i < 400; ++i) samples.push_back(random() % 420);
        for (std::uint64_t index : {std::uint64_t{419}, UINT64_MAX, std::uint64_t{0}, UINT64_MAX - 1})
            samples.push_back(index);
        // Testing before the decrement lets the unsigned counter run from 419 down to 0 and stop
        // there.
        for (std::uint64_t i = 420; i-- > 0;) samples.push_back(i);
        for (std::uint64_t index : samples) {
            ASSERT_EQ(searched.FindByPlanMarks(index, &plan), walked.FindByPlanMarks(index))
                << "round " << round << ", sample " << index;
            ASSERT_EQ(searched.FindByLevelMarks(index, &level), walked.FindByLevelMarks(index))
                << "round " << round << ", sample " << index;
        }
    }
}

TEST_F(Curves, SavingAndItsRefusals) {
    z7test::RideFile ride;
    VCurveList list;
    EXPECT_FALSE(list.Save(ride.file, 15));
    EXPECT_EQ(list.GetStatus(), L"Загрузка не производилась");
    // Adding a curve is enough for the list to count as loaded. Saving does not ask for complete
    // marks, as this one has a single plan mark; type 16 is refused because it is no curve block.
    list.Add(CurveWith({{1, 0}}));
    EXPECT_FALSE(list.Save(ride.file, 16));
    ASSERT_TRUE(list.Save(ride.file, 15));
    ASSERT_GE(ride.file.FindBlock(15, 0), 0);
    // An empty loaded list deletes the block, again and again.
    list.Unload();
    // Unload alone would make Save refuse as at the start. Reading an empty store gives a list
    // that is loaded and has no curves.
    VTagStore empty;
    list.LoadTags(empty);
    EXPECT_TRUE(list.IsLoaded());
    EXPECT_TRUE(list.Save(ride.file, 15));
    EXPECT_LT(ride.file.FindBlock(15, 0), 0);
    // The block is already gone here, and deleting nothing still counts as success.
    EXPECT_TRUE(list.Save(ride.file, 15));
    EXPECT_EQ(list.GetStatus(), L"");

    VCurveList unread;
    VAbsCoordData none;
    // The block is missing as well, but the missing coordinates are reported first. With
    // coordinates given, the absent block is named, and once the file is closed, that takes
    // precedence.
    EXPECT_FALSE(unread.Load(ride.file, 15, none));
    EXPECT_EQ(unread.GetStatus(), L"Необходимый параметр не загружен");
    EXPECT_FALSE(unread.Load(ride.file, 15, absCoord));
    EXPECT_EQ(unread.GetStatus(), L"Отсутствует блок данных в файле");
    ride.file.Close();
    EXPECT_FALSE(unread.Load(ride.file, 15, absCoord));
    EXPECT_EQ(unread.GetStatus(), L"Файл данных не загружен");
}

// Older files: fixed records, their model fields by the version of block 154.
TEST_F(Curves, RecordFormVersions) {
    VSpeeds packed;
    packed.Set(0, 110);
    packed.Set(2, 90);
    const std::string comment = WStringToCP1251(L"Кривая №5 (пк 3)");
    struct Case {
        std::uint32_t type, version;
        Bytes model;
        const std::string* comment;
        // Speeds by key, compared as a whole map, so a speed too many fails as well as one
        // missing.
        std::map<std::uint16_t, std::int32_t> speeds;
        std::int32_t status;
    };
    const std::map<std::uint16_t, std::int32_t> defaults = {{0, 100}, {1, 80}, {3, 60}};
    // Type 15 has no model fields, whatever its version. Versions 2 and 4 of type 154 hold three
    // 16-bit speeds for keys 0, 1 and 3, and version 4 puts the status before them. Version 5 has
    // 32-bit speeds; the negative ones are left out and not replaced by defaults. In version 6 the
    // packed speeds 110 and 90 overlay the defaults, so keys 1 and 3 keep 80 and 60. Version 9 has
    // only the status here, and the defaults stand.
    const Case cases[] = {
        {15, 5, Bytes(), nullptr, defaults, 0},
        {154, 1, Bytes(), nullptr, defaults, 0},
        {154, 2, Bytes().U16(120).U16(90).U16(70).Zeros(2), nullptr, {{0, 120}, {1, 90}, {3, 70}}, 0},
        {154, 4, Bytes().I32(2).U16(120).U16(90).U16(70).Zeros(2), &comment, {{0, 120}, {1, 90}, {3, 70}}, 2},
        {154, 5, Bytes().I32(3).I32(200).I32(-1).I32(140).I32(-7).I32(80).Zeros(4), &comment,
         {{0, 140}, {3, 80}, {7, 200}}, 3},
        {154, 6, Bytes().I32(5).Packed(packed), &comment, {{0, 110}, {1, 80}, {2, 90}, {3, 60}}, 5},
        {154, 9, Bytes().I32(-4), &comment, defaults, -4},
    };
    for (const Case& c : cases) {
        // A new file for each case, so that no block of an earlier version can be the one loaded.
        z7test::RideFile ride;
        const Bytes record = CurveRecord(c.model, ValidMarks(), c.comment);
        ASSERT_TRUE(z7test::SaveRecords(ride.file, c.type, 10, record.Get(), 1, record.Size(), c.version));
        VCurveList list;
        ASSERT_TRUE(list.Load(ride.file, c.type, absCoord)) << c.type << "/" << c.version;
        ASSERT_EQ(list.GetCount(), 1u) << c.version;
        const VCurve& curve = list.At(0);
        EXPECT_EQ(curve.isModel, c.type == 154) << c.version;
        EXPECT_EQ(curve.status, c.status) << c.version;
        EXPECT_EQ(curve.spd.GetSpeeds(), c.speeds) << c.version;
        EXPECT_EQ(curve.comment, c.comment ? L"Кривая №5 (пк 3)" : L"") << c.version;
        // Four marks, not five: the ninth mark of the record, of kind 2, went into neither list.
        ASSERT_EQ(curve.planMark.size(), 4u);
        EXPECT_EQ(curve.planMark[1].index, 150u);
        EXPECT_EQ(curve.levelMark[2].value, 60);
    }
}

// A curve with invalid marks is dropped and named; the others stay.
TEST_F(Curves, InvalidRecordSkipped) {
    z7test::RideFile ride;
    std::vector<RecordMark> two = {{0, 0, 1100}, {0, 40, 1150}};
    // The records differ in length, 316, 120 and 316 bytes, so the reader can find the third only
    // by working out the size of the refused second one from its mark count.
    const Bytes records = Bytes(CurveRecord(Bytes(), ValidMarks()).Get())
                              .Raw(CurveRecord(Bytes(), two).Get())
                              .Raw(CurveRecord(Bytes(), ValidMarks()).Get());
    ASSERT_TRUE(z7test::SaveRecords(ride.file, 15, 10, records.Get(), 3, 1));
    VCurveList list;
    EXPECT_TRUE(list.Load(ride.file, 15, absCoord));
    EXPECT_TRUE(list.IsLoaded());
    EXPECT_EQ(list.GetCount(), 2u);
    // The number counts records in the block from 1, not places in the resulting list. The load
    // still succeeds, and the status carries the message.
    EXPECT_EQ(list.GetStatus(), L"Кривая 2 пропущена: некорректная разметка\n");
}

// Records that run past the data stop the read; nothing of the block is
// taken. A keyed block that does not parse is refused; a block without data
// gives an empty list.
TEST_F(Curves, DamagedBlocksStop) {
    const std::string valid = CurveRecord(Bytes(), ValidMarks()).Get();
    std::string manyGroups = valid;
    // Byte 8 belongs to the group count. With no model fields the group header starts at byte 32
    // and its mark count at 44, so the byte patched below is the last of that count.
    manyGroups[8] = '\x7F';
    std::string manyMarks = valid;
    manyMarks[32 + 12 + 3] = '\x7F';
    struct Case {
        const char* what;
        std::uint32_t type, version;
        std::string data;
        std::uint64_t records;
    };
    // In the first row the one complete record is dropped together with the missing second. The
    // cut of 5 bytes ends inside the last mark's coordinate. Version 4 gets its 12 bytes of model
    // fields but no comment field, and 40 bytes leave only 8 after the header, where version 6
    // needs 4 for the status and 36 for the speeds.
    const Case cases[] = {
        {"more records than data", 15, 0, valid, 2},
        {"a huge record count", 15, 0, valid, 0xFFFFFFFFull},
        {"a huge group count", 15, 0, manyGroups, 1},
        {"a huge mark count", 15, 0, manyMarks, 1},
        {"a record cut in its marks", 15, 0, valid.substr(0, valid.size() - 5), 1},
        {"no room for the comment", 154, 4, CurveRecord(Bytes().Zeros(12), ValidMarks()).Get(), 1},
        {"no room for the model fields", 154, 6, valid.substr(0, 40), 1},
    };
    for (const Case& c : cases) {
        z7test::RideFile ride;
        ASSERT_TRUE(z7test::SaveRecords(ride.file, c.type, 10, c.data, c.records, 1, c.version)) << c.what;
        VCurveList list;
        EXPECT_FALSE(list.Load(ride.file, c.type, absCoord)) << c.what;
        EXPECT_FALSE(list.IsLoaded()) << c.what;
        EXPECT_EQ(list.GetCount(), 0u) << c.what;
        EXPECT_EQ(list.GetStatus(), L"Неожиданный конец блока") << c.what;
    }

    z7test::RideFile ride;
    // The data is refused as a faulty record, with another status than the unexpected end of the
    // cases above.
    ASSERT_TRUE(SaveKeyedGarbage(ride.file, 154));
    VCurveList keyed;
    EXPECT_FALSE(keyed.Load(ride.file, 154, absCoord));
    EXPECT_EQ(keyed.GetStatus(), L"Некорректная запись в файле");

    VDataBlock nothing;
    VCurveList empty;
    // Success and a status text go together here: the list counts as loaded, and the text tells
    // that the block held nothing.
    EXPECT_TRUE(empty.ReadBlock(nothing, absCoord));
    EXPECT_TRUE(empty.IsLoaded());
    EXPECT_EQ(empty.GetStatus(), L"Неожиданный конец блока");
}

// The counts of a keyed list never reach past the keys of its store.
TEST_F(Curves, KeyedCountsBounded) {
    VTagStore store;
    // Taken at its word, the count would ask for a million million curves; the same holds for the
    // two mark counts below.
    store.SetInt64(L"recCount", 1000000000000LL);
    store.SetInt64(L"0.planMark.recCount", 1000000000000LL);
    store.SetInt64(L"0.levelMark.recCount", 1000000000000LL);
    store.SetInt64(L"0.planMark.0.index", 7);
    VCurveList list;
    EXPECT_TRUE(list.LoadTags(store));
    // The curve count is cut down to the store's own count, though only curve 0 has any keys, so
    // the limit bounds the work and does not prove that each curve was stored.
    EXPECT_EQ(list.GetCount(), store.GetCount());
    EXPECT_LE(list.At(0).planMark.size(), store.GetCount());
    EXPECT_LE(list.At(0).levelMark.size(), store.GetCount());
}
