#pragma once
// The track situation of a ride: what the a-priori data of one way say at an
// absolute coordinate (metres) — kilometre and division, distance and road,
// order speeds, the passport level and radius, switches, joints, bridges and
// tunnels, subgrade deformations, temporary restrictions, way class, check
// sections, the raised rail and the normative level. It works on its own
// copy of the a-priori data and never refers back to the source. Load comes
// first and must not run during lookups; the lookups may then run on several
// threads at once: each searched list has a mutex of its own, everything
// else is only read. No lookup fails: each gives its "none" answer.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "baselib/waycoord.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/kernels/interval.h"
#include "calclib/aprinfo/lookuplist.h"
#include "calclib/aprinfo/situationlookups.h"
#include "calclib/aprinfo/zeroline.h"
#include "z7flib/speeds.h"

class VSituation : public VSituationLookups {
public:
    // Empty a-priori data, empty lists, boundary-only zero lines.
    VSituation();
    explicit VSituation(const VAprinfo& aprinfo);
    VSituation(const VSituation&) = delete;
    VSituation& operator=(const VSituation&) = delete;

    // Rebuilds every member from the a-priori data: the kilometres, the
    // divisions clipped to the data section and the speeds overlapping it,
    // the switches, chamfered and insulated joints, the passport plan line
    // (versines) and level line through all passport curves' labels, and the
    // plan and level zero lines (with the rules of ЦДИ-436/р when that is the
    // detection option INSTRUCTION). Throws the options' errors when the
    // detection options are not loaded.
    void Load(const VAprinfo& aprinfo);

    // --- Places -----------------------------------------------------------
    // The index in the kilometre list of the record with base <= x < end;
    // all bits set when none.
    std::uint64_t GetKmIndex(double x) const;
    // The division index in the high 32 bits and the kilometre index in the
    // low 32 bits; all bits set unless both are found. With speedStatus 4
    // the kilometre index alone.
    std::uint64_t GetDivisionIndex(double x) const override;
    // pchCode of the division that holds x; empty when none.
    std::wstring GetPchNum(double x) const override;
    VWayCoord GetWayCoord(double x) const override;
    std::wstring GetWayName() const override;
    std::wstring GetDirCode() const override;
    // Of the distance that holds x; "Выход за пределы направления" outside.
    std::wstring GetRoadName(double x) const override;
    std::wstring GetRoadCode(double x) const override;

    // --- Speeds -------------------------------------------------------------
    // The order speeds of the record with base <= x <= end; empty when none.
    VSpeeds GetSpeeds(double x) const override;
    // The highest speed of each category over the data section.
    VSpeeds GetAllSpeeds() const;
    // reason_id of the temporary restriction at x, 0 when none; its class
    // 1 to 4 for reasons 9 to 12, else 0.
    int GetTempSpeedReason(double x) const;
    int GetTempSpeedReasonClass(double x) const;
    // The category-2 speed above 60 km/h on a passport radius up to 850 m
    // (sleeper type 2) or 650 m (other types); false under ЦДИ-436/р or with
    // ENABLE_PRJ "Нет".
    bool HasPrjRestriction(double x) const;

    // --- Passport curves ----------------------------------------------------
    // The passport level, whole mm: the larger |value| of the level line's
    // segment at x.
    double GetBPDLevel(double x) const override;
    // The passport radius, whole metres: of the larger |versine| of the plan
    // line's segment at x; 50000 on straights. GetRadius is the same.
    double GetBPDRadius(double x) const override;
    double GetRadius(double x) const;
    // -1 where the plan zero line is positive, +1 where it is negative, the
    // straight thread (1 when none) where it is 0; 0 outside the distances.
    std::int32_t GetRaisedRailSide(double x) const override;
    // The straight-level norm at x, voted over the points 0.5 m apart within
    // 10 m where the norms 10 m before and after differ, and replaced by the
    // level zero line's value when that lies outside [0, norm].
    double GetNormLevel(double x) const override;

    // --- Objects ------------------------------------------------------------
    // A present bridge or tunnel of at least 25 m holds x.
    bool IsOnBridgeOrTunnel(double x) const;
    bool IsSubgradeDeformation(double x) const override;
    // A switch's extent (between its two computed ends) meets the interval.
    bool IsOnSwitch(const VInterval& range) const override;
    // A chamfered joint lies within 10 m of the interval.
    bool IsNearChamferedJoint(const VInterval& range) const;
    // An insulated joint lies within 6 m of the interval; a joint exactly
    // 6 m off counts only where that end of the interval is inclusive.
    bool IsNearInsulatedJoint(const VInterval& range) const;
    // The wayClassList value at x, -1 when none.
    int GetWayClass(double x) const;

    // --- Check sections -----------------------------------------------------
    // Of the present check section of the type that holds x, 0 otherwise.
    float GetCheckSectionMoWidth(std::int32_t type, double x) const override;
    float GetCheckSectionSkoWidth(std::int32_t type, double x) const override;
    bool HasCheckSection(std::int32_t type, double x) const;

    // --- The situation's own attributes -------------------------------------
    // Its name (empty).
    const std::wstring& GetName() const override;
    // The way class, as the oversteps keep it.
    std::int32_t GetLocationIndex(double x) const override;

    const VAprinfo& GetAprinfo() const { return aprinfo_; }
    const VZeroLine& GetPassportPlanLine() const { return passportPlan_; }
    const VZeroLine& GetPassportLevelLine() const { return passportLevel_; }
    const VZeroLine& GetPlanZeroLine() const { return planZero_; }
    const VZeroLine& GetLevelZeroLine() const { return levelZero_; }

private:
    // A closed extent [start, end] of a switch or joint.
    using Extent = std::pair<double, double>;

    // The straight-level norm at y, 0 where the level zero line runs to the
    // other side.
    double AgreedNorm(double y) const;

    VAprinfo aprinfo_;
    VLookupList<VAprinfoKmRecord> kms_;
    VLookupList<VAprinfoDivisionRecord> divisions_;
    VLookupList<VAprinfoSpeedRecord> speeds_;
    // In list order, which is coordinate order.
    std::vector<Extent> switches_;
    std::vector<Extent> chamferedJoints_;
    std::vector<double> insulatedJoints_;
    VZeroLine passportPlan_;
    VZeroLine passportLevel_;
    VZeroLine planZero_;
    VZeroLine levelZero_;
    std::wstring name_;
};
