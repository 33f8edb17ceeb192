#pragma once
// What an overstep asks the track situation of a ride when it is bound to
// its place (VBasicOverstep::SetSituation) and what the overstep kinds ask
// when they are built from a run: the situation's lookups by absolute
// coordinate in metres. The ride's VSituation implements them.
#include <cstdint>
#include <string>

#include "baselib/waycoord.h"
#include "calclib/kernels/interval.h"
#include "z7flib/speeds.h"

class VSituationLookups {
public:
    virtual ~VSituationLookups() = default;

    // The situation's own name.
    virtual const std::wstring& GetName() const = 0;
    // Road name and road code (as decimal text) of the distance record that
    // holds x; "Выход за пределы направления" outside every record.
    virtual std::wstring GetRoadName(double x) const = 0;
    virtual std::wstring GetRoadCode(double x) const = 0;
    // Direction code and way name of the a-priori data.
    virtual std::wstring GetDirCode() const = 0;
    virtual std::wstring GetWayName() const = 0;
    // The distance number of the division record that holds x; empty when none.
    virtual std::wstring GetPchNum(double x) const = 0;
    // Passport curve radius in whole metres and passport level in whole
    // millimetres at x.
    virtual double GetBPDRadius(double x) const = 0;
    virtual double GetBPDLevel(double x) const = 0;
    // Whether a switch overlaps the interval.
    virtual bool IsOnSwitch(const VInterval& range) const = 0;
    // The index record value at x; -1 when none.
    virtual std::int32_t GetLocationIndex(double x) const = 0;
    // Whether a present subgrade record holds x.
    virtual bool IsSubgradeDeformation(double x) const = 0;
    // Division index in the high 32 bits, kilometre index in the low 32;
    // all bits set when none.
    virtual std::uint64_t GetDivisionIndex(double x) const = 0;

    // The way coordinate (kilometre and metre) of x.
    virtual VWayCoord GetWayCoord(double x) const = 0;
    // The order speeds of the speed record that holds x; an empty set when none.
    virtual VSpeeds GetSpeeds(double x) const = 0;
    // The normative cross level at x in mm: the passport level where its sign
    // agrees with the level zero line, voted around x where it changes, and
    // the zero line's value where that lies outside 0 and the voted level.
    virtual double GetNormLevel(double x) const = 0;
    // The side of the raised rail at x: -1 or 1 by the plan zero line, the
    // thread on straights; 0 outside every distance record.
    virtual std::int32_t GetRaisedRailSide(double x) const = 0;
    // The mean and the deviation norm of the present control section of the
    // type (the control-section type of a parameter, GetCheckSectionType)
    // that holds x; 0 when none does.
    virtual float GetCheckSectionMoWidth(std::int32_t type, double x) const = 0;
    virtual float GetCheckSectionSkoWidth(std::int32_t type, double x) const = 0;
};
