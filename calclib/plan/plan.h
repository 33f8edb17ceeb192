#pragma once
// The plan of a ride (the course integrated along the coordinate, metres,
// x east and y north from the first sample), the ideal plan (chords on
// straights, the model course on curves, end fits and Bezier joints), the
// offsets of the plan from the ideal plan (cm, left positive) and the ideal
// course (linear in the coordinate along each element).
#include <cstdint>
#include <vector>

#include "baselib/geometry.h"
#include "calclib/dataset/computedparameter.h"
#include "z7flib/parameterproto.h"

class VAbsCoordData;
class VCurveList;
class VDataSet;
class VPlanElemList;

// The point array of a plan; an index beyond the points throws.
class VPointArray : public VParameterProto<point_t> {
public:
    std::size_t GetCount() const override { return points_.size(); }
    const point_t& At(std::size_t index) const override { return points_.at(index); }
    point_t& At(std::size_t index) override { return points_.at(index); }
    const std::vector<point_t>& GetPoints() const { return points_; }
    // No points, not loaded, "Загрузка не производилась".
    virtual void Unload();

protected:
    std::vector<point_t> points_;
};

class VPlan : public VPointArray {
public:
    // COURSE and ABS_COORD first; without them the data set's last error
    // text becomes the status.
    bool Load(VDataSet& data);
    // From first + 1 to the last non-zero course sample, by the mid angle.
    void Build(const std::vector<float>& course, const std::vector<double>& x, std::int64_t first,
               std::int64_t last);
    void Unload() override;
    // The first and last point whose x and y are both not 0 (-1 for none);
    // found once per build.
    std::int64_t GetFirstPoint() const;
    std::int64_t GetLastPoint() const;

private:
    void FindEnds() const;
    mutable std::int64_t firstPoint_ = -1;
    mutable std::int64_t lastPoint_ = -1;
};

class VIdealPlan : public VPointArray {
public:
    // 0 the marked curves, 1 the model curves.
    explicit VIdealPlan(std::int32_t model) : model_(model) {}
    bool Load(VDataSet& data);
    bool Build(const VParameter& course, const VPlan& plan, const VAbsCoordData& absCoord,
               const VPlanElemList& elements, const VCurveList& curves);
    std::int32_t GetModel() const { return model_; }

private:
    std::int32_t model_;
};

class VIdealPlanReal : public VIdealPlan {
public:
    VIdealPlanReal() : VIdealPlan(0) {}
};

class VIdealPlanModel : public VIdealPlan {
public:
    VIdealPlanModel() : VIdealPlan(1) {}
};

class VPlanOffset : public VComputedParameter {
public:
    explicit VPlanOffset(std::int32_t model) : model_(model) {}
    // With the ideal plan of code 93, or 96 for the model.
    bool Load(VDataSet& data);
    bool Build(const VPlan& plan, const VIdealPlan& ideal);

private:
    std::int32_t model_;
};

class VPlanOffsetReal : public VPlanOffset {
public:
    VPlanOffsetReal() : VPlanOffset(0) {}
};

class VPlanOffsetModel : public VPlanOffset {
public:
    VPlanOffsetModel() : VPlanOffset(1) {}
};

class VIdealCourse : public VComputedParameter {
public:
    explicit VIdealCourse(std::int32_t model) : model_(model) {}
    // From a plan-element list of its own, curves and straights split.
    bool Load(VDataSet& data);
    void Build(const VParameter& course, const VAbsCoordData& absCoord, const VPlanElemList& elements);

private:
    std::int32_t model_;
};
