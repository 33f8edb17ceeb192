#pragma once
// Curves in plan and in level: the marks that divide a curve into transitions
// and circular parts, and the radius records of its circular parts.
#include <cstdint>
#include <vector>

#include "calclib/aprinfo/aprinfobasis.h"
#include "calclib/aprinfo/aprinfolabels.h"

// One circular part of a plan curve.
class VAprinfoPlanRadius : public VAprinfoObjectBasis {
public:
    double radius = 0;
    double width = 1520.0;
    double wear = 0;
    double latStart = 0;
    double latEnd = 0;
    double longStart = 0;
    double longEnd = 0;

    std::int32_t GetClassTag() const override { return ClassTag(kTagPlanRadius); }
    V_APRINFO_BINARY_FORM;
    V_APRINFO_KEYED_FORM;
};

// One circular part of a level curve.
class VAprinfoLevelRadius : public VAprinfoObjectBasis {
public:
    double level = 0;

    std::int32_t GetClassTag() const override { return ClassTag(kTagLevelRadius); }
    V_APRINFO_BINARY_FORM;
    V_APRINFO_KEYED_FORM;
};

// Label 0 to 1 is the entry transition, 1 to 2 the first circular part, 2 to
// 3 the next transition and so on; radius record j belongs to the circular
// part between labels 2j+1 and 2j+2.
class VAprinfoBaseCurve : public VAprinfoObjectRecord {
public:
    // -1 when none.
    std::int64_t id = -1;
    std::vector<VAprinfoCrvLabel> label;

    std::int32_t GetClassTag() const override { return ClassTag(kTagBaseCurve); }
    V_APRINFO_BINARY_FORM;
    V_APRINFO_KEYED_FORM;
};

class VAprinfoPlanCurve : public VAprinfoBaseCurve {
public:
    // The side of the turn as a sign.
    std::int32_t orientation = 0;
    double latStart = 0;
    double latEnd = 0;
    double longStart = 0;
    double longEnd = 0;
    double angle = 0;
    std::vector<VAprinfoPlanRadius> radius;

    std::int32_t GetClassTag() const override { return ClassTag(kTagPlanCurve); }
    V_APRINFO_BINARY_FORM;
    V_APRINFO_KEYED_FORM;
    // Empty again, for filling anew; tag stays.
    void Reset();
};

class VAprinfoLevelCurve : public VAprinfoBaseCurve {
public:
    std::vector<VAprinfoLevelRadius> radius;

    std::int32_t GetClassTag() const override { return ClassTag(kTagLevelCurve); }
    V_APRINFO_BINARY_FORM;
    V_APRINFO_KEYED_FORM;
    // Empty again, for filling anew; tag and id stay.
    void Reset();
};
