/*
 * Puts the a-priori switches where the ride really passed them and gathers the rail wear along
 * each one. Load empties the list, copies the switches in as entries, lets each operator switch
 * mark pull the nearest entry onto its own coordinate, and then has each entry sample the wear
 * channel of its side. The marks must come first, because Collect shifts its stretch by the
 * distance the entry has moved.
 */
#include "calclib/track/railswitches.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "baselib/detectoptions.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/dataset/marklists.h"
#include "z7flib/abscoord.h"
#include "z7flib/parameter.h"

VRailSwitch::VRailSwitch(const VAprinfoSwitchRecord& record)
    : VAprinfoSwitchRecord(record), coord(record.o), min(DBL_MAX), max(-DBL_MAX) {}

void VRailSwitch::Collect(const VParameter& wear, const VAbsCoordData& absCoord) {
    const double a = dir != 0 ? oBound : base, b = dir != 0 ? xBound : end;
    const double lo = std::min(a, b), hi = std::max(a, b);
    // With o = 1000 and coord = 1003, a stretch of 990 to 1020 is read at 993 to 1023.
    const double shift = coord - o;
    const auto n = static_cast<std::uint64_t>(absCoord.GetCount());
    const auto i0 = static_cast<std::uint64_t>(absCoord.FindIndex(lo + shift, false));
    const auto i1 = static_cast<std::uint64_t>(absCoord.FindIndex(hi + shift, false));
    // A negative index turns into a huge unsigned one, so this test also catches an end that was
    // not found.
    if (i0 >= n || i1 >= n) return;
    // A wear channel shorter than the coordinates ends the stretch early.
    const std::uint64_t stop = std::min<std::uint64_t>(i1, wear.GetCount());
    for (std::uint64_t i = i0; i < stop; ++i) {
        const double value = wear.At(i);
        const bool corrupt = wear.IsCorrupt(i);
        // Corrupt samples stay in points but out of count, sum, min and max.
        points.emplace_back(absCoord.At(i), value, corrupt);
        if (corrupt) continue;
        ++count;
        sum += value;
        min = std::min(min, value);
        max = std::max(max, value);
    }
}

void VRailSwitchList::Clear() {
    switches_.clear();
    entries_.clear();
}

void VRailSwitchList::Fill(const VAprinfo& aprinfo, const std::wstring& name) {
    switches_ = aprinfo.GetSwitches();
    dateRide_ = aprinfo.dateRide;
    title_ = aprinfo.GetWayTitle();
    name_ = name;
    for (const VAprinfoSwitchRecord& record : switches_) entries_.emplace_back(record);
}

void VRailSwitchList::MoveNearest(double x, double tolerance) {
    auto nearest = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if (nearest == entries_.end() || std::fabs(it->coord - x) < std::fabs(nearest->coord - x)) nearest = it;
    // The distance is taken from where an earlier mark may already have moved the entry. A
    // distance equal to the tolerance moves nothing.
    if (nearest != entries_.end() && std::fabs(nearest->coord - x) < tolerance) nearest->coord = x;
}

bool VRailSwitchList::Load(const VAprinfo& aprinfo, const std::wstring& name, const VOpMarkList& opMarks,
                           const VAbsCoordData& absCoord, const VParameter& leftWear, const VParameter& rightWear) {
    const double tolerance =
        RequireInitialized(GetDetectOptions()).GetOption(L"MAX_SWITCH_CORRECTION_DISTANCE").GetDouble();
    // A repeated load starts afresh.
    Clear();
    Fill(aprinfo, name);
    for (const VOpMark& mark : opMarks.GetItems()) {
        if ((mark.Pack() & kSwitchMarkBits) == 0 || mark.index >= absCoord.GetCount()) continue;
        MoveNearest(absCoord.At(static_cast<std::size_t>(mark.index)), tolerance);
    }
    for (VRailSwitch& entry : entries_) {
        if (entry.side == -1) entry.Collect(leftWear, absCoord);
        else if (entry.side == 1) entry.Collect(rightWear, absCoord);
    }
    return true;
}
