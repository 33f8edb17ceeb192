#pragma once
// Rail cant and running-surface inclination by areas of the way
// (PR_NGR_AREAS, code 145): the ride cut where the a-priori rail type or
// rail fastening changes, and for every area of one known rail type and one
// known fastening the statistics of the inclination and tilt of both rails.
#include <array>
#include <cstdint>
#include <string>

#include "baselib/waycoord.h"
#include "z7flib/indexlist.h"

class VAbsCoordData;
class VAprinfo;
class VParameter;
class VSidewayList;
class VSituation;

// The statistics of one parameter over an area, in this order.
enum VPrNgrStat {
    kPrNgrMin,
    kPrNgrMean,
    kPrNgrMax,
    kPrNgrCorruptPercent,
    // Metres of valid samples steeper than 1/11 (above 100/11).
    kPrNgrSteepLength,
    // Metres of valid samples flatter than 1/61 (below 100/61).
    kPrNgrFlatLength,
    kPrNgrStatCount
};

struct VPrNgrAreaDescr {
    double start = 0;
    double end = 0;
    VKmRange section;
    std::int64_t railType = 0;
    std::int64_t fasteningType = 0;
    std::wstring railTypeText;
    std::wstring fasteningText;
    // The highest order speed over the area; -1 when none.
    std::int16_t speed = -1;
    // For PPR_POD_LEFT, PPR_POD_RIGHT, PPR_NAK_LEFT, PPR_NAK_RIGHT.
    std::array<std::array<double, kPrNgrStatCount>, 4> stats{};
};

class VPrNgrAreas : public VIndexList<VPrNgrAreaDescr> {
public:
    // The areas of the ride in place of any earlier ones. Boundaries are the
    // starts and ends of the rail-type and fastening records that overlap
    // the ride, clipped to it; a stretch between two neighbouring boundaries
    // becomes an area when exactly one record of each kind with a
    // description covers it. False with "Необходимый параметр не загружен"
    // without the a-priori data, the coordinates or one of the four
    // parameters; otherwise true with the empty status, the list loaded
    // when it holds an area. Samples on a switch or a side way of kind 1 and
    // corrupt samples are left out of the value statistics.
    bool Load(const VAprinfo& aprinfo, const VAbsCoordData& absCoord, const VParameter& inclinationLeft,
              const VParameter& inclinationRight, const VParameter& tiltLeft, const VParameter& tiltRight,
              const VSituation& situation, const VSidewayList& sideways);
};
