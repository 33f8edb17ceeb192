#pragma once
// Switches of a ride and the wear of their stock rails (RAIL_SWITCHES, code
// 171): every a-priori switch, moved to where an operator's switch mark
// shows it was passed, with the working-edge wear of the rail on its side
// sampled over its length.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "baselib/vtime.h"
#include "calclib/aprinfo/aprinfoswitch.h"
#include "z7flib/point.h"

class VAbsCoordData;
class VAprinfo;
class VOpMarkList;
class VParameter;

// The mark word bits of an operator's switch mark.
constexpr std::uint32_t kSwitchMarkBits = (1u << 8) | (1u << 9) | (1u << 12) | (1u << 13);

class VRailSwitch : public VAprinfoSwitchRecord {
public:
    explicit VRailSwitch(const VAprinfoSwitchRecord& record);

    // The switch's position on the ride, metres; starts as o.
    double coord = 0;
    std::deque<VPoint> points;
    // Over the points that are not corrupt.
    std::uint64_t count = 0;
    double sum = 0;
    double min;
    double max;

    // The wear samples over the switch's stretch (its two ends when dir is
    // not 0, else base and end) moved by coord - o; nothing when an end lies
    // outside the coordinates.
    void Collect(const VParameter& wear, const VAbsCoordData& absCoord);
};

class VRailSwitchList {
public:
    const std::vector<VAprinfoSwitchRecord>& GetSwitches() const { return switches_; }
    const std::deque<VRailSwitch>& GetEntries() const { return entries_; }
    const VTime& GetDateRide() const { return dateRide_; }
    const std::wstring& GetTitle() const { return title_; }
    const std::wstring& GetName() const { return name_; }

    // The switches of the a-priori data in place of any earlier ones, moved
    // by the switch marks (bits 8, 9, 12 or 13 of the mark word), each with
    // the wear of its side (-1 the left, 1 the right; other sides none).
    // Always true. Reads the detection option MAX_SWITCH_CORRECTION_DISTANCE
    // (its errors pass).
    bool Load(const VAprinfo& aprinfo, const std::wstring& name, const VOpMarkList& opMarks,
              const VAbsCoordData& absCoord, const VParameter& leftWear, const VParameter& rightWear);
    // Appends the a-priori switches as entries at their o; takes the ride
    // date, the way title and the name.
    void Fill(const VAprinfo& aprinfo, const std::wstring& name);
    // The entry nearest to x (the first of equal ones) moves to x when it is
    // closer than the tolerance.
    void MoveNearest(double x, double tolerance);
    // No switches, no entries.
    void Clear();

private:
    std::vector<VAprinfoSwitchRecord> switches_;
    std::deque<VRailSwitch> entries_;
    VTime dateRide_;
    std::wstring title_;
    std::wstring name_;
};
