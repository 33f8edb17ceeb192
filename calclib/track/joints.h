#pragma once
// The complex assessment of the rail joints of a ride (block 237): every
// joint found from the two rail-gap lists, with each rail's gap, counter,
// coordinates and temperature, the joint type, the pit and gap oversteps of
// the ride's stored list, operator marks, steps, pictures, the a-priori data
// at the joint and the values of an earlier stored assessment.
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>

#include "baselib/waycoord.h"
#include "calclib/track/jointdefects.h"
#include "calclib/oversteps/overstepanalysis.h"
#include "calclib/track/zazorlist.h"
#include "z7flib/picture.h"
#include "z7flib/speeds.h"
#include "z7flib/templateparameter.h"

class VAbsCoordData;
class VAprinfo;
class VBaseDataFile;
class VDataSet;
class VParameter;

// Written for the integers of an absent side; read back, it changes nothing.
constexpr std::int32_t kAbsentJointValue = 12345678;

// One rail's gap at a joint. A side is present when its gap is not negative.
struct VJointSide {
    VZazor gap;
    bool flag = true;
    std::uint32_t dpp = 0;
    double absCoord = 0;
    bool hasTemperature = false;
    double temperature = 0;
    VWayCoord wayCoord;
    // 1 insulating, 0 bolted, 2 welded, -1 undefined.
    std::int32_t jointType = -1;
    std::int32_t valueA = -1;
    std::int32_t valueB = 3;
    float stepVertical = -1;
    float stepHorizontal = -1;

    // The filler of the missing rail of a one-sided joint.
    VJointSide();
    // The side of a gap element: counter, coordinate, temperature and way
    // coordinate at its sample (none for an index past the ride), insulating
    // when an insulated-joint label lies within JOINT_DETECTION_RANGE.
    VJointSide(const VZazor& gap, const VTemplateParameter<std::uint32_t>& dpp, const VAbsCoordData& coords,
               const VAprinfo& aprinfo, const VParameter& temperature, bool flag, std::int32_t jointType,
               std::int32_t valueA, std::int32_t valueB);

    bool IsPresent() const { return gap.value >= 0; }
};

class VJoint {
public:
    VJointSide left;
    VJointSide right;
    VJointDefect leftDefect;
    VJointDefect rightDefect;
    // By side (-1, 1). All keep the first value stored under a side but the
    // pictures, which keep the last.
    std::map<int, VOverstepAnalysis> pits;
    std::map<int, VOverstepAnalysis> gapOversteps;
    std::map<int, std::size_t> gapOverstepPositions;
    std::map<int, VPicture> pictures;
    std::map<int, bool> operatorMarks;
    VWayCoord wayCoord;
    // Of the first insulated-joint label within range; 0 when none.
    VWayCoord insJointWayCoord;
    VSpeeds speeds;
    std::int32_t sleeperValue = 2;
    std::int32_t holeDiameter = 36;

    VJoint(const VJointSide& left_, const VJointSide& right_, const VAprinfo& aprinfo);
    void FillAprinfo(const VAprinfo& aprinfo);
    // The absent side takes the present one's counter, coordinates and
    // index, and its own rail's temperature there; it stays absent.
    static void FillAbsentSide(VJointSide& absent, const VJointSide& present, const VParameter& temperature);

    void AddPitOverstep(const VOverstepAnalysis& overstep, int side) { pits.emplace(side, overstep); }
    // The stored form made in place from the overstep.
    void AddPitOverstep(const boost::shared_ptr<VBasicOverstep>& overstep, int side) {
        pits.try_emplace(side, overstep);
    }
    void AddGapOverstep(const VOverstepAnalysis& overstep, std::size_t position, int side);
    void SetOperatorMark(bool mark, int side) { operatorMarks.emplace(side, mark); }
    void SetPicture(const VPicture& picture, int side) { pictures[side] = picture; }

    // Both sides: the middle; one side: its own; none: 0, the largest index, 0.
    double GetCoord() const;
    std::uint64_t GetIndex() const;
    std::uint32_t GetDPP() const;
};

// The stored form of one joint's assessment: 128 bytes.
struct VJointAssessmentRecord {
    static constexpr std::uint32_t kMarker = 0xABECAE08;
    static constexpr std::uint64_t kSize = 128;

    std::uint32_t dpp = 0;
    std::int32_t sleeperValue = 0;
    std::int32_t leftType = 0, rightType = 0;
    std::int32_t leftValueB = 0, rightValueB = 0;
    std::int32_t leftValueA = 0, rightValueA = 0;
    float leftStepVertical = 0, leftStepHorizontal = 0, rightStepVertical = 0, rightStepHorizontal = 0;

    static VJointAssessmentRecord FromJoint(const VJoint& joint);
    void Write(std::uint8_t* p) const;
    static VJointAssessmentRecord Read(const std::uint8_t* p);
};

class VJointAssessmentList {
public:
    static constexpr std::uint32_t kBlockType = 237;

    // Replaces the loaded records by those of block 237. "В файле отсутствует
    // комплексная оценка стыка" without the block; "Ошибка чтения записи
    // комплексной оценки стыка", no records kept, for a record without its
    // marker or records that do not fit the block's data.
    bool Load(VBaseDataFile& file);
    // The joints (or, without joints, the loaded records unchanged) as block
    // 237. "Список стыков пуст" with neither; "Не удалось записать блок в
    // файл" when the file refuses the block.
    bool Save(VBaseDataFile& file);
    // Finds the joints of the ride anew and gathers what is known of them.
    // A rail without a stored pit overstep over the joint gets a pit from its
    // pit channel: the largest wave there, or the joint's coordinate alone.
    bool Analyse(VDataSet& data);
    // The values of the last record of each joint side's index and side.
    void MergeDefects(const VJointDefectList& defects);

    bool IsJointNear(double x) const;
    bool IsWeldedJointNear(double x, int side) const;

    // The last error; "Ошибка при загрузке комплексной оценки стыка" when
    // there was none.
    const std::wstring& GetErrorText();
    const std::deque<VJoint>& GetJoints() const { return joints_; }
    std::deque<VJoint>& GetJoints() { return joints_; }
    const std::deque<VJointAssessmentRecord>& GetRecords() const { return records_; }

private:
    bool Fail(const std::wstring& text);
    void FindPits(VDataSet& data, const std::deque<const VOverstepAnalysis*>& active);
    void FindGapOversteps(const std::deque<const VOverstepAnalysis*>& active);
    void FindOperatorMarks(VDataSet& data);
    void MeasureSteps(VDataSet& data);
    void FindPictures(VDataSet& data);
    void ApplyRecords();

    std::deque<VJointAssessmentRecord> records_;
    std::deque<VJoint> joints_;
    std::wstring errorText_;
};
