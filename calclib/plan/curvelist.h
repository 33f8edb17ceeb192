#pragma once
// The curves of a ride: each curve as its plan marks (curvature, 50000/R,
// signed by the turn) and level marks (cant, mm) on sample indexes, a value
// changing linearly between two marks; a list of them per ride, the marked
// curves (block 15) and the model curves (block 154). A valid curve has an
// even number n >= 4 of plan marks: 0 and n-1 the ends of the outer
// transitions, 2a+1 and 2a+2 the start and end of circular part a.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "z7flib/abscoord.h"
#include "z7flib/indexlist.h"
#include "z7flib/speeds.h"

class VBaseDataFile;
class VDataBlock;
class VTagStore;

struct VCurveMark {
    std::uint64_t index = 0;
    double value = 0;
};

// The marks in the order read as a curve keeps them: sorted by index, of the
// marks at one index the first read. What AddPlanMark of each in turn makes
// of an empty list, in one sort instead of an insertion a mark.
std::vector<VCurveMark> SortedMarks(std::vector<VCurveMark> read);
// The work this thread has spent so far on keeping curve marks in order
// (SortedMarks, AddPlanMark, AddLevelMark): one for each comparison of two
// marks and for each mark moved aside by an insertion. It grows with the
// work, not with the machine's speed, for a check of how it grows.
std::uint64_t CurveMarkOrderingWork();

// The parts of a curve that GetMarkIndex bounds: the whole curve.
constexpr std::uint32_t kWholeCurve = 0xFFFFFFFF;

class VCurve {
public:
    // Speeds {0: 100, 1: 80, 3: 60}, not a model curve, the instruction of
    // the process's detection options ("INSTRUCTION"), which must be loaded.
    VCurve();

    // The status of a model curve, stored and given back.
    std::int32_t status = 0;
    std::wstring comment;
    VSpeeds spd;
    bool isModel = false;
    // 0 none, 1 "ЦП-515", 2 "ЦДИ-436/р", 3 "ЦП-617".
    std::int32_t instruction = 0;
    // Sorted by index, at most one mark an index (AddPlanMark, AddLevelMark).
    std::vector<VCurveMark> planMark;
    std::vector<VCurveMark> levelMark;

    // A mark at an index that has none; the list stays sorted.
    void AddPlanMark(std::uint64_t index, double value);
    void AddLevelMark(std::uint64_t index, double value);
    // std::out_of_range for a number beyond the list.
    const VCurveMark& GetPlanMark(std::size_t number) const;
    const VCurveMark& GetLevelMark(std::size_t number) const;

    // The marks' value at a sample: the first value up to the first mark,
    // the last from the last mark on, linear along the coordinate between
    // the marks that bracket it (their mean where the two share one
    // coordinate). 0 without coordinates, for a sample past them or with
    // fewer than 4 marks.
    double GetPlanValue(std::uint64_t index, const VAbsCoordData& absCoord) const;
    double GetLevelValue(std::uint64_t index, const VAbsCoordData& absCoord) const;
    // The radius in metres at a sample: of the larger |value| of the
    // bracketing marks (the earlier on a tie), of the end value outside
    // them; 50000 for curvature up to 1 and where GetPlanValue gives 0 for
    // want of data.
    double GetRadius(std::uint64_t index, const VAbsCoordData& absCoord) const;
    // The sign of the sum of the plan values; 0 without plan marks.
    int GetOrientation() const;
    // -1 before the first mark, +1 after the last, else 0 (also without marks).
    int ComparePlanRange(std::uint64_t index) const;
    int CompareLevelRange(std::uint64_t index) const;

    // A count of 0, or even and at least 4; indexes rising strictly; strict:
    // no neighbours of opposite signs (0 agrees with either).
    bool CheckPlanMarks(bool strict) const;
    bool CheckLevelMarks(bool strict) const;
    // Both lists pass, have one count other than 0, and every inner level
    // mark is 0 or of its plan mark's sign and at most 150 mm.
    bool CheckMarks(bool strict) const;
    // The number of the plan mark of kind 0 (start of the transition into
    // the part), 1 (start of the part), 2 (its end) or 3 (end of the
    // transition after it) of part a, or of the whole curve for kWholeCurve
    // or a curve of one circular part; 0 for other kinds. std::out_of_range
    // when that mark is not in the list.
    std::uint32_t GetMarkIndex(std::uint32_t part, int kind) const;
    // The unbalanced acceleration (m/s^2) at every mark for the curve's speed
    // of the category, sorted by index; empty when the curve has no speed
    // for it.
    void GetAnpAtMarks(std::vector<std::pair<std::uint64_t, double>>& result, const VAbsCoordData& absCoord,
                       std::uint16_t category) const;

    // The keys of curve number under the prefix ("N.model.status" ...
    // "N.levelMark.j.value" for an empty prefix). Reading bounds every count
    // by the store's number of keys and keeps the marks as SortedMarks does.
    void SaveTags(VTagStore& store, std::uint64_t number, const std::wstring& prefix) const;
    void LoadTags(const VTagStore& store, std::uint64_t number, const std::wstring& prefix);
};

// The first curve, in list order, whose plan or level marks reach a sample
// (VCurve::ComparePlanRange / CompareLevelRange 0), found by a search of
// the ranges instead of a walk of the list: for passes over every sample of
// a ride. Made from the curves as they are; a change of the list or of a
// curve's marks needs new ranges.
class VCurveRanges {
public:
    enum class Marks { kPlan, kLevel };
    VCurveRanges(const std::vector<VCurve>& curves, Marks marks);
    // -1 when no curve reaches the sample.
    std::int64_t First(std::uint64_t index) const;

private:
    // Stretch k runs from starts_[k] up to the next start; first_[k] is its
    // first curve, -1 for none. A curve without marks reaches every sample.
    std::vector<std::uint64_t> starts_;
    std::vector<std::int64_t> first_;
    std::int64_t everywhere_ = -1;
    // The stretch found last, as the index of the first start beyond it; a
    // samples-in-order walk asks the search again only at a new stretch (one
    // thread uses the ranges).
    mutable std::size_t after_ = 0;
};

class VCurveList : public VIndexList<VCurve> {
public:
    // True at once when loaded. "Необходимый параметр не загружен" without
    // coordinates, "Файл данных не загружен" for a closed file, the block's
    // status when the first block of the type does not load; otherwise the
    // result of ReadBlock.
    bool Load(VBaseDataFile& file, std::uint32_t blockType, const VAbsCoordData& absCoord);
    // Fills the list from a loaded block of type 15 or 154. The keyed form:
    // every curve as stored (false, "Некорректная запись в файле", when the
    // store does not parse or its counts claim more records than it has
    // keys, CountsFitKeys). The record form: every curve with valid marks,
    // a line "Кривая N пропущена: некорректная разметка" in the status for
    // each other one; the mark coordinates become the nearest samples. A
    // block without data gives an empty loaded list with the status
    // "Неожиданный конец блока"; a record that runs past the end of the data
    // gives that status, an empty list, not loaded and false.
    bool ReadBlock(const VDataBlock& block, const VAbsCoordData& absCoord);
    // "recCount" curves by VCurve::LoadTags (bounded by the store's keys);
    // loaded. Always true.
    bool LoadTags(const VTagStore& store);
    // The keyed form of the list in place of the first block of type 15 or
    // 154 (false for any other type); an empty list deletes that block.
    // "Загрузка не производилась" when not loaded, "Не удалось записать блок
    // в файл" when the file refuses the block.
    bool Save(VBaseDataFile& file, std::uint32_t blockType);
    // No curves, not loaded, "Загрузка не производилась"; the caches forgotten.
    void Unload();

    // The first curve, in list order, whose plan (level) marks reach the
    // sample, -1 when none; the curve found last is tried first.
    // Given the ranges of this list as it is (GetPlanRanges, GetLevelRanges),
    // the same answer and the same cache without the walk.
    std::int64_t FindByPlanMarks(std::uint64_t index, const VCurveRanges* ranges = nullptr) const;
    std::int64_t FindByLevelMarks(std::uint64_t index, const VCurveRanges* ranges = nullptr) const;
    VCurveRanges GetPlanRanges() const { return VCurveRanges(items_, VCurveRanges::Marks::kPlan); }
    VCurveRanges GetLevelRanges() const { return VCurveRanges(items_, VCurveRanges::Marks::kLevel); }
    // Of that curve: the level, 0 when none; the radius, 0 when none; the
    // orientation, 0 when none.
    double GetLevelAt(std::uint64_t index, const VAbsCoordData& absCoord,
                      const VCurveRanges* ranges = nullptr) const;
    double GetRadiusAt(std::uint64_t index, const VAbsCoordData& absCoord,
                       const VCurveRanges* ranges = nullptr) const;
    int GetOrientationAt(std::uint64_t index) const;

private:
    // The record form of ReadBlock.
    bool ReadRecords(const VDataBlock& block, const VAbsCoordData& absCoord);

    // The curves last found by their plan-mark and level-mark ranges; the
    // lookups change them without a lock (one thread uses a list).
    mutable std::int64_t lastPlanCurve_ = -1;
    mutable std::int64_t lastLevelCurve_ = -1;
};
