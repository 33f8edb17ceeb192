// The complex joint assessment and the joint defects through the ride data
// set: pairing of the two rails' gaps, one-sided joints, stored pit and gap
// oversteps by DPP, operator marks, the stored assessment and the defects
// written and read back, and the failures.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "calclib/dataset/dataset.h"
#include "common/test_support.h"
#include "calclib/overstepsupport.h"
#include "calclib/ridewriter.h"
#include "z7flib/bytes.h"
#include "z7flib/datablock.h"
#include "z7flib/parameterregistry.h"
#include "z7flib/z7support.h"
#include "calclib/dataset/marklists.h"
#include "calclib/track/jointdefects.h"
#include "calclib/track/joints.h"
#include "calclib/track/zazorlist.h"

using namespace z7test;
using calctest::DetectOption;
using calctest::RideWriter;

namespace {

// 50 m of samples 1 cm apart: sample i lies at i / 100 m, its DPP is i.
constexpr std::size_t kJointSamples = 5001;

VZazorList Gaps(std::initializer_list<std::uint64_t> indexes) {
    VZazorList list;
    for (std::uint64_t i : indexes) list.Add(VZazor{i, 5, false});
    return list;
}

class JointRide {
public:
    // Left gaps at 10.00, 20.00, 30.00, 30.50 and 40.00 m; right gaps at
    // 9.98 (2 cm from the first), 22.00 (2 m from the second), 30.30 (nearer
    // the fourth, taken by the third) and 41.99 m (1.99 m from the fifth).
    explicit JointRide(const std::function<void(RideWriter&)>& more = {}, bool withDpp = true) {
        RideWriter ride(path);
        ride.Coordinates(calctest::CoordinatesFrom(0, kJointSamples, 0.01));
        ride.Values<std::uint32_t>(13, std::vector<std::uint32_t>(kJointSamples, 0));
        std::vector<std::uint32_t> dpp(kJointSamples, 0);
        if (withDpp)
            for (std::size_t i = 0; i < kJointSamples; ++i) dpp[i] = static_cast<std::uint32_t>(i);
        ride.Values<std::uint32_t>(211, dpp);
        std::vector<float> temperature(kJointSamples);
        for (std::size_t i = 0; i < kJointSamples; ++i) temperature[i] = static_cast<float>(i) / 1000;
        ride.Values<float>(GetParameterBlockType(41), temperature);
        VZazorList left = Gaps({1000, 2000, 3000, 3050, 4000}), right = Gaps({998, 2200, 3030, 4199});
        ride.List(left, 113).List(right, 117);
        if (more) more(ride);
    }
    VDataSet& Open(int mode = 1) {
        data.Open(VFilePath(W(path)), mode);
        return data;
    }
    testing_support::TempFolder folder;
    std::string path = folder.File("ride.z7f");
    VDataSet data;
};

// A stored assessment of one joint at DPP 998: a left side with its own
// values and steps, the right side absent.
void StoredAssessment(RideWriter& ride) {
    VJointSide left;
    left.gap = VZazor{1000, 5, false};
    left.dpp = 998;
    left.jointType = 1;
    left.valueA = 7;
    left.valueB = 8;
    left.stepVertical = 2;
    left.stepHorizontal = 3;
    VJointAssessmentList stored;
    stored.GetJoints().emplace_back(left, VJointSide(), VAprinfo(1));
    stored.GetJoints().back().sleeperValue = 9;
    EXPECT_TRUE(stored.Save(ride.File()));
}

VOverstepAnalysis Stored(std::uint32_t type, std::int32_t startDpp, std::int32_t endDpp, std::int32_t dpp,
                         double coord, std::uint64_t hash) {
    VOverstepAnalysis o;
    o.type = type;
    o.start_dpp = startDpp;
    o.end_dpp = endDpp;
    o.dpp = dpp;
    o.start = o.end = o.absCoord = coord;
    o.hash = hash;
    return o;
}

TEST(JointAssessment, PairingOneSidedJointsAndStoredOversteps) {
    const DetectOption gaps(L"ZAZOR_SOURCE", L"стандарт");
    JointRide ride([](RideWriter& r) {
        StoredAssessment(r);
        calctest::SavePlain(r.File(), 210,
                            calctest::KeyedStore({Stored(5, 1005, 990, 0, 10, 1), Stored(21, 0, 0, 2000, 20, 2),
                                                  Stored(21, 0, 0, 2000, 20.5, 3)}));
        VOpMarkList marks;
        VOpMark mark;
        mark.index = 998;
        mark.Unpack(1u << 15);
        marks.Add(mark);
        r.List(marks, 21);
    });
    VDataSet& data = ride.Open();
    ASSERT_TRUE(data.Load(176)) << data.GetErrorText();
    const auto& joints = data.GetJointAssessment().GetJoints();
    ASSERT_EQ(joints.size(), 6u);
    const struct {
        double coord;
        bool left, right;
        std::uint32_t dpp;
    } expected[] = {{9.99, true, true, 998},     {20, true, false, 2000}, {22, false, true, 2200},
                    {30.15, true, true, 3000},   {30.5, true, false, 3050}, {40.995, true, true, 4000}};
    // Sorted by coordinate; the 1.99 m pair is the last joint.
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(joints[i].GetCoord(), expected[i].coord, 1e-9) << i;
        EXPECT_EQ(joints[i].left.IsPresent(), expected[i].left) << i;
        EXPECT_EQ(joints[i].right.IsPresent(), expected[i].right) << i;
        EXPECT_EQ(joints[i].GetDPP(), expected[i].dpp) << i;
    }
    // 2.0 m apart: two one-sided joints; the filler takes the present side's
    // place and its own rail's temperature but stays absent.
    const VJoint& oneSided = joints[1];
    EXPECT_EQ(oneSided.right.gap.index, 2000u);
    EXPECT_EQ(oneSided.right.dpp, 2000u);
    EXPECT_DOUBLE_EQ(oneSided.right.absCoord, 20);
    EXPECT_FLOAT_EQ(oneSided.right.temperature, 2);
    EXPECT_FALSE(oneSided.right.hasTemperature);
    EXPECT_EQ(oneSided.GetIndex(), 2000u);

    // DPP 998 lies in the pit from 1005 to 990.
    ASSERT_EQ(joints[0].pits.count(-1), 1u);
    EXPECT_EQ(joints[0].pits.at(-1).type, 5u);
    EXPECT_EQ(joints[0].pits.count(1), 0u);
    // The first gap overstep of the left DPP wins.
    ASSERT_EQ(joints[1].gapOversteps.count(-1), 1u);
    EXPECT_DOUBLE_EQ(joints[1].gapOversteps.at(-1).absCoord, 20);
    EXPECT_EQ(joints[1].gapOverstepPositions.at(-1), 1u);
    // The operator mark of the right gap's sample, from bit 15.
    EXPECT_EQ(joints[0].operatorMarks, (std::map<int, bool>{{1, true}}));

    // The stored record of DPP 998: the left values, steps on both sides,
    // the right integers (12345678) left as they were.
    EXPECT_EQ(joints[0].sleeperValue, 9);
    EXPECT_EQ(joints[0].left.jointType, 1);
    EXPECT_EQ(joints[0].left.valueA, 7);
    EXPECT_EQ(joints[0].left.valueB, 8);
    EXPECT_EQ(joints[0].left.stepHorizontal, 3);
    EXPECT_EQ(joints[0].right.jointType, 0);
    EXPECT_EQ(joints[0].right.valueA, 2);
    EXPECT_EQ(joints[0].right.stepVertical, -1);

    // A second run reads the stored records anew, no duplicates.
    ASSERT_TRUE(data.Load(176));
    EXPECT_EQ(data.GetJointAssessment().GetRecords().size(), 1u);
    EXPECT_TRUE(data.GetJointAssessment().IsJointNear(25));
    EXPECT_FALSE(data.GetJointAssessment().IsJointNear(47.0));
}

// Pit channels shaped by linear pieces between sample indexes.
std::vector<float> PiecewiseValues(std::size_t n, std::initializer_list<std::pair<std::size_t, float>> corners) {
    std::vector<float> values(n);
    auto it = corners.begin();
    for (std::size_t i = 0; i < n; ++i) {
        while (std::next(it) != corners.end() && i >= std::next(it)->first) ++it;
        const auto next = std::next(it);
        if (i <= it->first || next == corners.end()) {
            values[i] = it->second;
        } else {
            const float share = static_cast<float>(i - it->first) / static_cast<float>(next->first - it->first);
            values[i] = it->second + share * (next->second - it->second);
        }
    }
    return values;
}

TEST(JointAssessment, PitsFromThePitChannelWhereNoneIsStored) {
    const DetectOption gaps(L"ZAZOR_SOURCE", L"стандарт");
    JointRide ride([](RideWriter& r) {
        StoredAssessment(r);
        calctest::SavePlain(r.File(), 210, calctest::KeyedStore({Stored(5, 1005, 990, 0, 10, 1)}));
        // Left: a dip of 6 mm from 18 m to 20 m, back up by 5 mm at 22 m.
        r.Values<float>(GetParameterBlockType(34), PiecewiseValues(kJointSamples, {{0, 0}, {1800, 0}, {2000, -6}, {2200, -1}}));
        // Right, 30.40 m long: a dip of 8 mm from 26 m to 30 m.
        r.Values<float>(GetParameterBlockType(35), PiecewiseValues(3040, {{0, 0}, {2600, 0}, {3000, -8}, {3039, -7}}));
    });
    VDataSet& data = ride.Open();
    ASSERT_TRUE(data.Load(35));
    data.GetParameter(35).GetCorrupt()->Set(2800, true);
    testing_support::LogCapture log;
    ASSERT_TRUE(data.Load(176)) << data.GetErrorText();
    const auto& joints = data.GetJointAssessment().GetJoints();
    ASSERT_EQ(joints.size(), 6u);

    // The stored pit stays; the right rail of that joint has no wave: a pit
    // at the joint's coordinate alone.
    EXPECT_DOUBLE_EQ(joints[0].pits.at(-1).start, 10);
    const VOverstepAnalysis& flat = joints[0].pits.at(1);
    EXPECT_EQ(flat.type, 6u);
    EXPECT_DOUBLE_EQ(flat.start, joints[0].GetCoord());
    EXPECT_DOUBLE_EQ(flat.end, joints[0].GetCoord());
    EXPECT_EQ(flat.value, 0);

    // The largest wave near the joint at 20 m.
    const VOverstepAnalysis& dip = joints[1].pits.at(-1);
    EXPECT_EQ(dip.type, 5u);
    EXPECT_NEAR(dip.start, 18, 1e-9);
    EXPECT_NEAR(dip.end, 20, 1e-9);
    EXPECT_EQ(dip.value, 6);
    EXPECT_EQ(dip.group, 1);

    // A corrupt sample inside the wave: the coordinate alone.
    EXPECT_NEAR(joints[3].GetCoord(), 30.15, 1e-9);
    EXPECT_DOUBLE_EQ(joints[3].pits.at(1).start, joints[3].GetCoord());
    EXPECT_EQ(joints[3].pits.at(1).value, 0);

    // Joints past the end of the right pit channel get no right pit.
    EXPECT_EQ(joints[4].pits.count(1), 0u);
    EXPECT_EQ(joints[5].pits.count(1), 0u);
    std::vector<std::wstring> warnings;
    for (const std::wstring& line : log.Lines(2))
        if (line.rfind(L"Некорректная координата стыка: ", 0) == 0) warnings.push_back(line);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0], L"Некорректная координата стыка: 30.50 м");
}

TEST(JointAssessment, SavedAndReadBack) {
    const DetectOption gaps(L"ZAZOR_SOURCE", L"стандарт");
    JointRide ride(StoredAssessment);
    VDataSet& data = ride.Open(2);
    ASSERT_TRUE(data.Load(176)) << data.GetErrorText();
    VJointAssessmentList& list = data.GetJointAssessment();
    ASSERT_TRUE(list.Save(data.GetFile()));
    VJointAssessmentList read;
    ASSERT_TRUE(read.Load(data.GetFile()));
    ASSERT_EQ(read.GetRecords().size(), 6u);
    // The one-sided joint at 20 m: its absent right side as 12345678.
    const VJointAssessmentRecord& r = read.GetRecords()[1];
    EXPECT_EQ(r.dpp, 2000u);
    EXPECT_EQ(r.leftValueB, 3);
    EXPECT_EQ(r.rightType, kAbsentJointValue);
    EXPECT_EQ(r.rightValueA, kAbsentJointValue);
    EXPECT_EQ(r.rightValueB, kAbsentJointValue);
    EXPECT_EQ(r.rightStepVertical, -1);
    // Without joints the loaded records go back unchanged.
    ASSERT_TRUE(read.Save(data.GetFile()));
    VJointAssessmentList again;
    ASSERT_TRUE(again.Load(data.GetFile()));
    EXPECT_EQ(again.GetRecords().size(), 6u);
    VJointAssessmentList empty;
    EXPECT_FALSE(empty.Save(data.GetFile()));
    EXPECT_EQ(empty.GetErrorText(), L"Список стыков пуст");
}

TEST(JointAssessment, FailedWriteIsNoSave) {
    const DetectOption gaps(L"ZAZOR_SOURCE", L"стандарт");
    JointRide ride(StoredAssessment);
    VDataSet& data = ride.Open(1);
    ASSERT_TRUE(data.Load(176)) << data.GetErrorText();
    EXPECT_FALSE(data.GetJointAssessment().Save(data.GetFile()));
    EXPECT_EQ(data.GetJointAssessment().GetErrorText(), L"Не удалось записать блок в файл");
    data.GetJointDefects().GetItems().push_back(VJointDefect());
    EXPECT_FALSE(data.GetJointDefects().Save(data.GetFile()));
    EXPECT_EQ(data.GetJointDefects().GetErrorText(), L"Не удалось записать блок в файл");
}

TEST(JointAssessment, Failures) {
    const DetectOption gaps(L"ZAZOR_SOURCE", L"стандарт");
    const struct {
        const char* what;
        std::function<void(RideWriter&)> more;
        bool withDpp;
        std::wstring text;
    } cases[] = {
        {"no stored assessment", {}, true, L"В файле отсутствует комплексная оценка стыка"},
        {"no DPP", StoredAssessment, false, L"Отсутствуют корректные данные ДПП"},
    };
    for (const auto& c : cases) {
        JointRide ride(c.more, c.withDpp);
        VDataSet& data = ride.Open();
        EXPECT_FALSE(data.Load(176)) << c.what;
        EXPECT_EQ(data.GetErrorText(), L"Не загружен параметр: Комплексная оценка стыка (" + c.text + L")") << c.what;
    }
    // Neither gap list: the right gap list is chosen from another channel.
    const DetectOption other(L"ZAZOR_SOURCE", L"ППР");
    JointRide ride(StoredAssessment);
    VDataSet& data = ride.Open();
    EXPECT_FALSE(data.Load(176));
    EXPECT_EQ(data.GetErrorText(), L"Не загружен параметр: Комплексная оценка стыка (Необходимый параметр не "
                                   L"загружен: Зазор левый, Зазор правый)");
}

TEST(JointDefects, LastMatchWinsAndSideZeroNeverMatches) {
    const DetectOption gaps(L"ZAZOR_SOURCE", L"стандарт");
    JointRide ride([](RideWriter& r) {
        StoredAssessment(r);
        VJointDefectList defects;
        auto defect = [](std::int64_t index, std::int32_t side, std::int32_t first) {
            VJointDefect d;
            d.index = index;
            d.side = side;
            d.values[0] = first;
            return d;
        };
        defects.GetItems() = {defect(1000, -1, 11), defect(1000, -1, 12), defect(998, 0, 13),
                              defect(4294967295, 1, 14), defect(2200, -1, 15)};
        EXPECT_TRUE(defects.Save(r.File()));
    });
    VDataSet& data = ride.Open();
    ASSERT_TRUE(data.Load(190));
    ASSERT_EQ(data.GetJointDefects().GetItems().size(), 5u);
    EXPECT_EQ(data.GetJointDefects().GetItems()[3].index, 4294967295);
    ASSERT_TRUE(data.Load(176)) << data.GetErrorText();
    const auto& joints = data.GetJointAssessment().GetJoints();
    EXPECT_EQ(joints[0].leftDefect.values[0], 12);
    EXPECT_EQ(joints[0].leftDefect.index, 1000);
    EXPECT_EQ(joints[0].rightDefect.values[0], 0);
    EXPECT_EQ(joints[0].rightDefect.values[1], 1);
    // The absent left side of the joint at 22 m takes nothing.
    EXPECT_EQ(joints[2].leftDefect.values[0], 0);
    EXPECT_EQ(joints[2].leftDefect.index, -1);
}

}  // namespace

namespace {

// A block of the type with the record size and count given, the records
// filled with the marker.
void WriteBlock(VBaseDataFile& file, std::uint32_t type, std::uint32_t marker, std::uint64_t recordSize,
                std::uint64_t records, std::uint64_t dataRecords) {
    VDataBlock block;
    ASSERT_TRUE(block.Create(type, kStructuredElements, dataRecords * recordSize, records, recordSize, 1, false, false));
    std::memset(block.GetData(), 0, dataRecords * recordSize);
    for (std::uint64_t i = 0; i < dataRecords; ++i) StoreU32(block.GetData() + i * recordSize, marker);
    ASSERT_TRUE(block.TrySave(file));
}

TEST(JointRecords, DamagedBlocksReadNothingPastTheirData) {
    const struct {
        const char* what;
        std::uint32_t marker;
        std::uint64_t recordSize, records, dataRecords;
        bool loads;
        std::size_t kept;
    } assessment[] = {
        {"good", VJointAssessmentRecord::kMarker, 128, 2, 2, true, 2},
        {"count beyond the data", VJointAssessmentRecord::kMarker, 128, 1000, 2, false, 0},
        {"other record size", VJointAssessmentRecord::kMarker, 64, 2, 4, false, 0},
        {"bad marker", 0x12345678, 128, 2, 2, false, 0},
    };
    for (const auto& c : assessment) {
        testing_support::TempFolder folder;
        VMainFile file;
        file.Open(W(folder.File("ride.z7f")), 3);
        WriteBlock(file, 237, c.marker, c.recordSize, c.records, c.dataRecords);
        VJointAssessmentList list;
        EXPECT_EQ(list.Load(file), c.loads) << c.what;
        EXPECT_EQ(list.GetRecords().size(), c.kept) << c.what;
        if (!c.loads) { EXPECT_EQ(list.GetErrorText(), L"Ошибка чтения записи комплексной оценки стыка") << c.what; }
        file.Close();
    }
    const struct {
        const char* what;
        std::uint64_t recordSize, records, dataRecords;
        bool loads;
    } defects[] = {
        {"good", 76, 3, 3, true},
        {"count beyond the data", 76, 3000, 3, false},
        {"other record size", 80, 3, 3, false},
    };
    for (const auto& c : defects) {
        testing_support::TempFolder folder;
        VMainFile file;
        file.Open(W(folder.File("ride.z7f")), 3);
        WriteBlock(file, 238, VJointDefectList::kMarker, c.recordSize, c.records, c.dataRecords);
        VJointDefectList list;
        EXPECT_EQ(list.Load(file), c.loads) << c.what;
        EXPECT_EQ(list.GetItems().size(), c.loads ? 3u : 0u) << c.what;
        file.Close();
    }
}

}  // namespace
