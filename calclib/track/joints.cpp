/*
 * Finds the rail joints of a ride by pairing the gaps of its two rails, and keeps their assessment
 * as block 237. Analyse clears joints_, builds and pairs the sides, sorts the joints by
 * coordinate, then attaches pits, gap oversteps, marks, steps and pictures. ApplyRecords runs last
 * and lays the records_ read by Load over the result, so an earlier assessment carries over when
 * Load comes before Analyse. Save writes joints_, or records_ when there are no joints.
 * MergeDefects and the two nearness queries work on the joints of the last Analyse.
 */
#include "calclib/track/joints.h"

#include <algorithm>
#include <boost/make_shared.hpp>
#include <cmath>
#include <cstring>
#include <numeric>
#include <set>
#include <vector>

#include "baselib/debugoptions.h"
#include "baselib/log.h"
#include "baselib/rounding.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/aprinfo/situation.h"
#include "calclib/dataset/dataset.h"
#include "calclib/oversteps/runoversteps.h"
#include "z7flib/abscoord.h"
#include "z7flib/bytes.h"
#include "z7flib/datablock.h"
#include "z7flib/datafile.h"
#include "z7flib/parameter.h"
#include "z7flib/parameterregistry.h"
#include "z7flib/wave.h"
#include "z7flib/parametercodes.h"
#include "calclib/dataset/marklists.h"
#include "calclib/oversteps/oversteplist.h"

namespace {

constexpr std::uint32_t kPitLeftOverstep = 5, kPitRightOverstep = 6, kGapLeftOverstep = 21, kGapRightOverstep = 22;
// The pit at a joint: the largest wave within 7.5 m of it, of extrema within
// 1 m and no longer than 10 m.
constexpr double kPitWindow = 15, kPitExtremumRadius = 1.0, kPitWaveLength = 10.0;
// A left and a right gap closer than this form one joint.
constexpr double kGapPairDistance = 2.0;

double DetectionRange() { return GetDebugOption<JOINT_DETECTION_RANGE>().GetValue(); }

}  // namespace

// The negative gap value is what makes IsPresent false; the index is the largest 64-bit number, so
// a check against a sample count rejects it.
VJointSide::VJointSide() {
    gap.index = static_cast<std::uint64_t>(-1);
    gap.value = -1;
    gap.corrupt = false;
}

// Looks up the data at the gap's sample. After the early return for an index outside the
// coordinates, the gap, flag, type and values given by the caller are set, while counter and
// coordinate stay 0.
VJointSide::VJointSide(const VZazor& gap_, const VTemplateParameter<std::uint32_t>& dppArray,
                       const VAbsCoordData& coords, const VAprinfo& aprinfo, const VParameter& temperature_,
                       bool flag_, std::int32_t jointType_, std::int32_t valueA_, std::int32_t valueB_)
    : gap(gap_), flag(flag_), jointType(jointType_), valueA(valueA_), valueB(valueB_) {
    const std::uint64_t i = gap.index;
    if (i >= coords.GetCount()) return;
    dpp = i < dppArray.GetCount() ? dppArray.At(i) : 0;
    absCoord = coords.At(i);
    hasTemperature = temperature_.IsLoaded();
    temperature = hasTemperature && i < temperature_.GetCount() ? temperature_.At(i) : 0;
    wayCoord = aprinfo.GetWayCoord(absCoord);
    // A label near this side's own coordinate overrides the type passed in: Analyse passes 0,
    // which becomes 1 here.
    if (aprinfo.IsInsJointNear(absCoord, DetectionRange())) jointType = 1;
}

VJoint::VJoint(const VJointSide& left_, const VJointSide& right_, const VAprinfo& aprinfo)
    : left(left_), right(right_) {
    FillAprinfo(aprinfo);
}

// Works at the joint's coordinate, the middle for two sides, so the sides must be set first. A
// further call overwrites a sleeper value that came from a stored record.
void VJoint::FillAprinfo(const VAprinfo& aprinfo) {
    const double c = GetCoord();
    const double range = DetectionRange();
    wayCoord = aprinfo.GetWayCoord(c);
    speeds = aprinfo.GetSpeeds(c);
    const bool labelNear = aprinfo.IsInsJointNear(c, range);
    for (VJointSide* side : {&left, &right})
        if (side->IsPresent() && side->jointType == -1) side->jointType = labelNear ? 1 : -1;
    insJointWayCoord = labelNear ? aprinfo.FindInsJointNear(c, range) : VWayCoord();
    sleeperValue = aprinfo.GetSpalaOriginalType(c);
    holeDiameter = aprinfo.GetHoleDiameter(c);
    // Sample index and side form the key by which MergeDefects finds a stored defect. A missing
    // rail keeps the key -1 and 0 and is skipped there.
    if (left.IsPresent()) {
        leftDefect.index = static_cast<std::int64_t>(left.gap.index);
        leftDefect.side = -1;
    }
    if (right.IsPresent()) {
        rightDefect.index = static_cast<std::int64_t>(right.gap.index);
        rightDefect.side = 1;
    }
}

// Leaves gap.value negative, so GetCoord, GetIndex and GetDPP go on using the present rail alone.
// The temperature passed must be the channel of the absent rail, not of the present one.
void VJoint::FillAbsentSide(VJointSide& absent, const VJointSide& present, const VParameter& temperature) {
    absent.dpp = present.dpp;
    absent.absCoord = present.absCoord;
    absent.wayCoord = present.wayCoord;
    absent.gap.index = present.gap.index;
    if (present.gap.index < temperature.GetCount()) absent.temperature = temperature.At(present.gap.index);
}

// Both maps ignore a second entry for a side, so the overstep and its position stay a matching
// pair.
void VJoint::AddGapOverstep(const VOverstepAnalysis& overstep, std::size_t position, int side) {
    gapOversteps.emplace(side, overstep);
    gapOverstepPositions.emplace(side, position);
}

double VJoint::GetCoord() const {
    if (left.IsPresent() && right.IsPresent()) return (right.absCoord + left.absCoord) * 0.5;
    if (left.IsPresent()) return left.absCoord;
    if (right.IsPresent()) return right.absCoord;
    return 0;
}

// The halved sum rounds down: samples 1000 and 1003 give 1001, which need not be the sample of
// either gap. MeasureSteps and FindPictures reject the value for no sides.
std::uint64_t VJoint::GetIndex() const {
    if (left.IsPresent() && right.IsPresent()) return (left.gap.index + right.gap.index) >> 1;
    if (left.IsPresent()) return left.gap.index;
    if (right.IsPresent()) return right.gap.index;
    return static_cast<std::uint64_t>(-1);
}

// The smaller counter stands for the joint, 500 for sides at 500 and 502. Records are saved and
// found again by this number, so another choice would no longer match assessments already stored.
std::uint32_t VJoint::GetDPP() const {
    if (left.IsPresent() && right.IsPresent()) return std::min(left.dpp, right.dpp);
    if (left.IsPresent()) return left.dpp;
    if (right.IsPresent()) return right.dpp;
    return 0;
}

VJointAssessmentRecord VJointAssessmentRecord::FromJoint(const VJoint& joint) {
    VJointAssessmentRecord r;
    r.dpp = joint.GetDPP();
    r.sleeperValue = joint.sleeperValue;
    // The order is type, b, a, as in the calls below and in ApplyRecords; all are plain integers,
    // so a swap would still compile.
    auto fill = [](const VJointSide& side, std::int32_t& type, std::int32_t& b, std::int32_t& a) {
        const bool present = side.IsPresent();
        type = present ? side.jointType : kAbsentJointValue;
        b = present ? side.valueB : kAbsentJointValue;
        a = present ? side.valueA : kAbsentJointValue;
    };
    fill(joint.left, r.leftType, r.leftValueB, r.leftValueA);
    fill(joint.right, r.rightType, r.rightValueB, r.rightValueA);
    r.leftStepVertical = joint.left.stepVertical;
    r.leftStepHorizontal = joint.left.stepHorizontal;
    r.rightStepVertical = joint.right.stepVertical;
    r.rightStepHorizontal = joint.right.stepHorizontal;
    return r;
}

// Needs kSize writable bytes at p. The marker is at 0, the counter at 4, seven integers at 8 to 35
// and four floats at 36 to 51. Read uses the same offsets and field order, so the two must change
// together.
void VJointAssessmentRecord::Write(std::uint8_t* p) const {
    // Bytes 52 to 127 get no value below; clearing them keeps leftover memory out of the file.
    std::memset(p, 0, kSize);
    StoreU32(p, kMarker);
    StoreU32(p + 4, dpp);
    const std::int32_t ints[] = {sleeperValue, leftType, rightType, leftValueB, rightValueB, leftValueA, rightValueA};
    for (std::size_t i = 0; i < 7; ++i) StoreU32(p + 8 + 4 * i, static_cast<std::uint32_t>(ints[i]));
    StoreF32(p + 36, leftStepVertical);
    StoreF32(p + 40, leftStepHorizontal);
    StoreF32(p + 44, rightStepVertical);
    StoreF32(p + 48, rightStepHorizontal);
}

VJointAssessmentRecord VJointAssessmentRecord::Read(const std::uint8_t* p) {
    VJointAssessmentRecord r;
    r.dpp = LoadU32(p + 4);
    std::int32_t* ints[] = {&r.sleeperValue, &r.leftType,    &r.rightType,  &r.leftValueB,
                            &r.rightValueB,  &r.leftValueA, &r.rightValueA};
    for (std::size_t i = 0; i < 7; ++i) *ints[i] = static_cast<std::int32_t>(LoadU32(p + 8 + 4 * i));
    r.leftStepVertical = LoadF32(p + 36);
    r.leftStepHorizontal = LoadF32(p + 40);
    r.rightStepVertical = LoadF32(p + 44);
    r.rightStepHorizontal = LoadF32(p + 48);
    return r;
}

// Returns false so that callers can set the text and leave in one statement. A later success does
// not clear the text, so go by the return value.
bool VJointAssessmentList::Fail(const std::wstring& text) {
    errorText_ = text;
    return false;
}

const std::wstring& VJointAssessmentList::GetErrorText() {
    if (errorText_.empty()) errorText_ = L"Ошибка при загрузке комплексной оценки стыка";
    return errorText_;
}

bool VJointAssessmentList::Load(VBaseDataFile& file) {
    records_.clear();
    if (file.FindBlock(kBlockType, 0) < 0) return Fail(L"В файле отсутствует комплексная оценка стыка");
    const wchar_t kBadRecord[] = L"Ошибка чтения записи комплексной оценки стыка";
    VDataBlock block;
    if (!block.TryLoad(file, kBlockType, false)) return Fail(kBadRecord);
    const std::uint64_t count = block.GetRecordCount();
    // Dividing the data size avoids the overflow that multiplying a corrupt count by 128 could
    // cause: 300 bytes hold 300 / 128 = 2 whole records, so a count of 3 is refused. Null data is
    // accepted for a count of 0.
    bool ok = block.GetRecordSize() == VJointAssessmentRecord::kSize &&
              block.GetDataSize() / VJointAssessmentRecord::kSize >= count && (count == 0 || block.GetData());
    // A wrong marker ends the loop through ok instead of returning, so that the two block calls
    // below still run.
    for (std::uint64_t i = 0; ok && i < count; ++i) {
        const std::uint8_t* p = block.GetData() + i * VJointAssessmentRecord::kSize;
        if (LoadU32(p) != VJointAssessmentRecord::kMarker) ok = false;
        else records_.push_back(VJointAssessmentRecord::Read(p));
    }
    block.Clear();
    VDataBlock::Unload(file, kBlockType);
    if (!ok) {
        records_.clear();
        return Fail(kBadRecord);
    }
    return true;
}

// With joints present, loaded records that matched none of them are not written. Saving leaves
// records_ as it was, so a further Analyse applies the records of the last Load, not those just
// written.
bool VJointAssessmentList::Save(VBaseDataFile& file) {
    std::vector<VJointAssessmentRecord> out;
    if (!joints_.empty()) {
        for (const VJoint& joint : joints_) out.push_back(VJointAssessmentRecord::FromJoint(joint));
    } else {
        out.assign(records_.begin(), records_.end());
    }
    if (out.empty()) return Fail(L"Список стыков пуст");
    const std::uint64_t size = VJointAssessmentRecord::kSize;
    VDataBlock block;
    bool written = block.Create(kBlockType, kStructuredElements, out.size() * size, out.size(), size, 1, false, false);
    for (std::size_t i = 0; written && i < out.size(); ++i) out[i].Write(block.GetData() + i * size);
    if (!written || !block.TrySave(file)) return Fail(kNotWrittenText);
    return true;
}

bool VJointAssessmentList::Analyse(VDataSet& data) {
    joints_.clear();
    const VTemplateParameter<std::uint32_t>& dpp = data.GetUlongParameter(pcode::DPP);
    // The sum is 64 bits wide because a 32-bit one could wrap to 0 on nonzero counters, as
    // 2147483648 added twice does.
    std::uint64_t dppSum = 0;
    for (std::uint32_t v : dpp.GetValues()) dppSum += v;
    if (dpp.GetCount() == 0 || dppSum == 0) return Fail(L"Отсутствуют корректные данные ДПП");
    const std::int32_t leftCode = GetZazorParameterCode(-1), rightCode = GetZazorParameterCode(1);
    GetLog().Write(VLogRecord(std::wstring(L"Используются каналы зазоров: ") + GetParameterDescription(leftCode) +
                                  L" / " + GetParameterDescription(rightCode),
                              3));
    const VZazorList& leftGaps = data.GetChosenZazorList(-1);
    const VZazorList& rightGaps = data.GetChosenZazorList(1);
    const bool hasLeft = leftGaps.IsLoaded() && leftGaps.GetCount() > 0;
    const bool hasRight = rightGaps.IsLoaded() && rightGaps.GetCount() > 0;
    if (!hasLeft && !hasRight)
        return Fail(std::wstring(L"Необходимый параметр не загружен") + L": " + GetParameterDescription(42) + L", " +
                    GetParameterDescription(43));

    const VAbsCoordData& coords = data.GetAbsCoord();
    const VAprinfo& aprinfo = data.GetAprinfo();
    const VParameter& tempLeft = data.GetParameter(pcode::TEMP_LEFT);
    const VParameter& tempRight = data.GetParameter(pcode::TEMP_RIGHT);
    std::vector<VJointSide> lefts, rights;
    // Type 0 is a starting value that the constructor turns into 1 near a label; 2 and 3 become
    // valueA and valueB until a stored record replaces them.
    if (hasLeft)
        for (const VZazor& gap : leftGaps.GetItems())
            lefts.emplace_back(gap, dpp, coords, aprinfo, tempLeft, gap.corrupt, 0, 2, 3);
    if (hasRight)
        for (const VZazor& gap : rightGaps.GetItems())
            rights.emplace_back(gap, dpp, coords, aprinfo, tempRight, gap.corrupt, 0, 2, 3);

    // The right pool by coordinate, pool order breaking ties: the nearest
    // right gap of each left one, the earlier in the pool on equal distances.
    std::set<std::pair<double, std::size_t>> pool;
    for (std::size_t r = 0; r < rights.size(); ++r) pool.emplace(rights[r].absCoord, r);
    std::vector<bool> taken(rights.size(), false);
    // Left gaps choose in list order, so an earlier one can take a right gap that lies nearer to a
    // later one: with lefts at 100 and 101.5 and a right at 101.6, the first pairs at distance 1.6
    // and the second stays alone.
    for (const VJointSide& left : lefts) {
        const double x = left.absCoord;
        auto best = pool.end();
        double bestDistance = 0;
        auto consider = [&](std::set<std::pair<double, std::size_t>>::iterator it) {
            const double distance = std::fabs(it->first - x);
            if (best == pool.end() || distance < bestDistance ||
                (distance == bestDistance && it->second < best->second)) {
                best = it;
                bestDistance = distance;
            }
        };
        // The nearest right gap is either the first at or above x or one at the closest coordinate
        // below, so two candidates suffice.
        const auto after = pool.lower_bound({x, 0});
        if (after != pool.end()) consider(after);
        if (after != pool.begin()) {
            // The earliest in the pool of the nearest coordinate below x.
            const double below = std::prev(after)->first;
            // std::prev alone gives the last position at that coordinate. For a left at 100 and a
            // pool of (99.5, 0), (99.5, 3) and (100.5, 1) it lands on position 3; searching again
            // yields position 0, which wins the tie at 0.5 over position 1.
            consider(pool.lower_bound({below, 0}));
        }
        if (best != pool.end() && bestDistance < kGapPairDistance) {
            // best is read here and in the next line because the erase invalidates it; erasing
            // keeps a right gap out of a second joint.
            taken[best->second] = true;
            joints_.emplace_back(left, rights[best->second], aprinfo);
            pool.erase(best);
        } else {
            joints_.emplace_back(left, VJointSide(), aprinfo);
            VJoint::FillAbsentSide(joints_.back().right, joints_.back().left, tempRight);
        }
    }
    for (std::size_t r = 0; r < rights.size(); ++r) {
        if (taken[r]) continue;
        joints_.emplace_back(VJointSide(), rights[r], aprinfo);
        VJoint::FillAbsentSide(joints_.back().left, joints_.back().right, tempLeft);
    }
    // The nearness queries search by bisection and need this order. Joints at equal coordinates
    // keep their order of creation, those with a left gap first.
    std::stable_sort(joints_.begin(), joints_.end(),
                     [](const VJoint& a, const VJoint& b) { return a.GetCoord() < b.GetCoord(); });

    // The active stored oversteps (correction kind 0), in stored order.
    std::deque<const VOverstepAnalysis*> active;
    // The pointers lead into the data set's records, so the queue must not outlive them. Positions
    // passed to AddGapOverstep count the entries of this queue, not those of the stored list.
    for (const auto& record : data.GetStoredOversteps().GetRecords())
        if (record && record->correction_kind == 0) active.push_back(record.get());
    FindPits(data, active);
    FindGapOversteps(active);
    FindOperatorMarks(data);
    MeasureSteps(data);
    FindPictures(data);
    // Has to follow MeasureSteps, because the steps of a stored record replace the fresh ones.
    ApplyRecords();
    return true;
}

// Stored oversteps claim joints first, then rails left without a pit are measured. Positions are
// sorted here instead of joints_, which must stay ordered by coordinate.
void VJointAssessmentList::FindPits(VDataSet& data, const std::deque<const VOverstepAnalysis*>& active) {
    // Joints by DPP; each overstep in stored order takes the joints in its
    // DPP range that have no pit of its side yet, skipping those that have.
    std::vector<std::size_t> order(joints_.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [this](std::size_t a, std::size_t b) { return joints_[a].GetDPP() < joints_[b].GetDPP(); });
    std::vector<std::uint32_t> dpps;
    for (std::size_t i : order) dpps.push_back(joints_[i].GetDPP());
    for (const int side : {-1, 1}) {
        const std::uint32_t code = side < 0 ? kPitLeftOverstep : kPitRightOverstep;
        // next[k]: the first position at or after k whose joint has no pit.
        std::vector<std::size_t> next(order.size() + 1);
        std::iota(next.begin(), next.end(), 0);
        // Follows the links to the next free position, then points the visited ones straight at
        // it, so long runs of taken joints are not walked again. The extra last element links to
        // itself and means none is left.
        auto find = [&next](std::size_t k) {
            std::size_t root = k;
            while (next[root] != root) root = next[root];
            while (next[k] != root) k = std::exchange(next[k], root);
            return root;
        };
        for (const VOverstepAnalysis* overstep : active) {
            if (overstep->type != code) continue;
            const auto a = static_cast<std::uint32_t>(overstep->GetStartDPP());
            const auto b = static_cast<std::uint32_t>(overstep->GetEndDPP());
            const std::uint32_t low = std::min(a, b), high = std::max(a, b);
            std::size_t k = find(static_cast<std::size_t>(std::lower_bound(dpps.begin(), dpps.end(), low) - dpps.begin()));
            // For joints at DPP 10, 20 and 30, an overstep over 10 to 20 takes positions 0 and 1.
            // A later one over 5 to 30 starts at position 0, is led on to 2 and takes that joint
            // alone.
            for (; k < order.size() && dpps[k] <= high; k = find(k)) {
                joints_[order[k]].AddPitOverstep(*overstep, side);
                // Marks k as taken; without this, find would return k again and the loop would not
                // end.
                next[k] = k + 1;
            }
        }
    }
    // A rail without a stored pit gets one from its pit channel.
    const VAbsCoordData& coords = data.GetAbsCoord();
    const VSituation& situation = data.GetSituation();
    for (VJoint& joint : joints_) {
        for (const int side : {-1, 1}) {
            if (joint.pits.count(side) != 0) continue;
            const VParameter& pit = data.GetParameter(side < 0 ? pcode::PIT_LEFT : pcode::PIT_RIGHT);
            const double coord = joint.GetCoord();
            const auto index = static_cast<std::uint64_t>(coords.FindIndex(coord, false));
            // Also true when the pit channel ends before the joint. The rail then stays without a
            // pit, so readers of pits must expect a missing side.
            if (index >= pit.GetCount()) {
                VLogStream(2) << L"Некорректная координата стыка: " << coord << L" м";
                continue;
            }
            const boost::shared_ptr<VWave> wave =
                pit.GetWave(index, kPitWindow, coords, kPitExtremumRadius, kPitWaveLength);
            boost::shared_ptr<VBasicOverstep> overstep;
            if (wave && wave->IsValid())
                overstep = boost::make_shared<VPitExpressOverstep>(*wave, side, situation);
            else
                overstep = boost::make_shared<VPitExpressOverstep>(coord, side, situation);
            joint.AddPitOverstep(overstep, side);
        }
    }
}

// Compares the DPP of each rail's own gap, not the joint's GetDPP, and needs an exact match,
// unlike the ranges in FindPits.
void VJointAssessmentList::FindGapOversteps(const std::deque<const VOverstepAnalysis*>& active) {
    // The first active gap overstep of each side and DPP.
    std::map<std::uint32_t, std::size_t> firstLeft, firstRight;
    for (std::size_t p = 0; p < active.size(); ++p) {
        const auto dpp = static_cast<std::uint32_t>(active[p]->GetDPP());
        if (active[p]->type == kGapLeftOverstep) firstLeft.emplace(dpp, p);
        else if (active[p]->type == kGapRightOverstep) firstRight.emplace(dpp, p);
    }
    for (VJoint& joint : joints_) {
        if (joint.left.IsPresent())
            if (const auto it = firstLeft.find(joint.left.dpp); it != firstLeft.end())
                joint.AddGapOverstep(*active[it->second], it->second, -1);
        if (joint.right.IsPresent())
            if (const auto it = firstRight.find(joint.right.dpp); it != firstRight.end())
                joint.AddGapOverstep(*active[it->second], it->second, 1);
    }
}

// One mark word serves both rails: bit 14 is the left one's and bit 15 the right one's, so 0x4000
// gives true on the left and false on the right. A rail whose sample has no mark gets no entry,
// which differs from false.
void VJointAssessmentList::FindOperatorMarks(VDataSet& data) {
    const VOpMarkList& marks = data.GetOpMarks();
    if (!marks.IsLoaded()) return;
    // Sample index -> the first mark of that index.
    std::map<std::uint64_t, std::uint32_t> words;
    for (const VOpMark& mark : marks.GetItems()) words.emplace(mark.index, mark.Pack());
    for (VJoint& joint : joints_) {
        if (joint.left.IsPresent())
            if (const auto it = words.find(joint.left.gap.index); it != words.end())
                joint.SetOperatorMark((it->second >> 14) & 1u, -1);
        if (joint.right.IsPresent())
            if (const auto it = words.find(joint.right.gap.index); it != words.end())
                joint.SetOperatorMark((it->second >> 15) & 1u, 1);
    }
}

// A rail is measured when both its channels are loaded, otherwise its steps stay -1. An absent
// rail is measured too, at the joint's common index.
void VJointAssessmentList::MeasureSteps(VDataSet& data) {
    const VAbsCoordData& coords = data.GetAbsCoord();
    const bool leftSteps = data.IsLoaded(pcode::STEP_VERTICAL_LEFT) && data.IsLoaded(pcode::STEP_HORIZONTAL_LEFT);
    const bool rightSteps = data.IsLoaded(pcode::STEP_VERTICAL_RIGHT) && data.IsLoaded(pcode::STEP_HORIZONTAL_RIGHT);
    auto stepAt = [&](std::int32_t code, std::uint64_t i) {
        const VParameter& p = data.GetParameter(code);
        return i < p.GetCount() ? static_cast<float>(Round(p.GetWindowMax(i, 10, coords))) : -1.0f;
    };
    for (VJoint& joint : joints_) {
        const std::uint64_t i = joint.GetIndex();
        if (i >= coords.GetCount()) continue;
        if (leftSteps) {
            joint.left.stepVertical = stepAt(pcode::STEP_VERTICAL_LEFT, i);
            joint.left.stepHorizontal = stepAt(pcode::STEP_HORIZONTAL_LEFT, i);
        }
        if (rightSteps) {
            joint.right.stepVertical = stepAt(pcode::STEP_VERTICAL_RIGHT, i);
            joint.right.stepHorizontal = stepAt(pcode::STEP_HORIZONTAL_RIGHT, i);
        }
    }
}

void VJointAssessmentList::FindPictures(VDataSet& data) {
    const std::int32_t code = GetPictureParameterCode();
    const VPictureList& pictures = data.GetPictureList(code);
    // (sample index, camera) -> the first picture.
    std::map<std::pair<std::uint32_t, std::int32_t>, std::size_t> first;
    for (std::size_t i = 0; i < pictures.GetCount(); ++i)
        first.emplace(std::pair{pictures.At(i).sampleIndex, pictures.At(i).camera}, i);
    for (VJoint& joint : joints_) {
        const std::uint64_t index = joint.GetIndex();
        // The cast below would cut a larger index down to one that belongs to another sample. A
        // match needs the exact joint index, so a picture one sample away is not found.
        if (index > 0xFFFFFFFFu) continue;
        for (const auto& [camera, side] : {std::pair{1, -1}, std::pair{2, 1}})
            if (const auto it = first.find({static_cast<std::uint32_t>(index), camera}); it != first.end())
                joint.SetPicture(pictures.At(it->second), side);
    }
}

// Joins records to joints by DPP. The first record of a DPP counts, and joints sharing that DPP
// all receive it; a joint without a record keeps what Analyse found.
void VJointAssessmentList::ApplyRecords() {
    std::map<std::uint32_t, const VJointAssessmentRecord*> byDpp;
    for (const VJointAssessmentRecord& record : records_) byDpp.emplace(record.dpp, &record);
    // The integers of a present side unless stored as absent; the steps always.
    auto apply = [](VJointSide& side, std::int32_t type, std::int32_t b, std::int32_t a, float vertical,
                    float horizontal) {
        if (side.IsPresent()) {
            if (type != kAbsentJointValue) side.jointType = type;
            if (b != kAbsentJointValue) side.valueB = b;
            if (a != kAbsentJointValue) side.valueA = a;
        }
        side.stepVertical = vertical;
        side.stepHorizontal = horizontal;
    };
    for (VJoint& joint : joints_) {
        const auto it = byDpp.find(joint.GetDPP());
        if (it == byDpp.end()) continue;
        const VJointAssessmentRecord& r = *it->second;
        joint.sleeperValue = r.sleeperValue;
        apply(joint.left, r.leftType, r.leftValueB, r.leftValueA, r.leftStepVertical, r.leftStepHorizontal);
        apply(joint.right, r.rightType, r.rightValueB, r.rightValueA, r.rightStepVertical, r.rightStepHorizontal);
    }
}

// Must run after Analyse, which builds the joints with their defect keys and drops values merged
// before. Joint sides without a matching defect keep the values they have.
void VJointAssessmentList::MergeDefects(const VJointDefectList& defects) {
    std::map<std::pair<std::int64_t, std::int32_t>, const VJointDefect*> last;
    for (const VJointDefect& defect : defects.GetItems()) last[{defect.index, defect.side}] = &defect;
    for (VJoint& joint : joints_) {
        for (const auto& [present, part] :
             {std::pair{joint.left.IsPresent(), &joint.leftDefect}, std::pair{joint.right.IsPresent(), &joint.rightDefect}}) {
            if (!present) continue;
            if (const auto it = last.find({part->index, part->side}); it != last.end()) part->values = it->second->values;
        }
    }
}

// The search passes over joints at or below x - range and stops at the lowest one left. If that
// one is too far, the later ones are as well: for x = 100 and a range of 5, a first candidate at
// 106 rules out the rest.
bool VJointAssessmentList::IsJointNear(double x) const {
    const double range = DetectionRange();
    // The joints are sorted by coordinate after a run.
    const auto it = std::lower_bound(joints_.begin(), joints_.end(), x - range,
                                     [](const VJoint& j, double c) { return j.GetCoord() <= c; });
    return it != joints_.end() && std::fabs(x - it->GetCoord()) < range;
}

// Unlike IsJointNear it has to walk on, since the first joint in range may not be welded on this
// rail. A side other than -1 means the right rail.
bool VJointAssessmentList::IsWeldedJointNear(double x, int side) const {
    const double range = DetectionRange();
    auto it = std::lower_bound(joints_.begin(), joints_.end(), x - range,
                               [](const VJoint& j, double c) { return j.GetCoord() <= c; });
    for (; it != joints_.end() && it->GetCoord() < x + range; ++it) {
        const std::int32_t type = side == -1 ? it->left.jointType : it->right.jointType;
        if (type == 2 && std::fabs(x - it->GetCoord()) < range) return true;
    }
    return false;
}
