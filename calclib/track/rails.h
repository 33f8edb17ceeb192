#pragma once
// The rails of one rail thread: from its measured rail lengths and its gap
// list, each rail with its joints at both ends, coordinates, way
// coordinates and the wear of the guiding thread over its length.
#include <cstdint>
#include <deque>
#include <string>

#include "baselib/waycoord.h"
#include "calclib/track/joints.h"

class VAbsCoordData;
class VAprinfo;
class VParameter;
class VZazorList;

struct VRail {
    VJointSide startSide;
    VJointSide endSide;
    // Sample index, length (m) and corrupt flag.
    VZazor length;
    VWayCoord startWayCoord;
    VWayCoord endWayCoord;
    double scale = 1;
    double startCoord = 0;
    double meanWear = 0;
    double maxWear = 0;
};

class VRailList {
public:
    // Rebuilds the list; always true. direction > 0: an element's sample
    // marks the rail's higher end, otherwise its lower end. Gap values count
    // as hundredths of a metre towards the scale. Rails reaching outside the
    // ride and elements whose sample lies past the ride (logged) are left
    // out; without gaps there are no rails.
    bool Calculate(const VZazorList& gaps, const VZazorList& lengths, const VTemplateParameter<std::uint32_t>& dpp,
                   const VAbsCoordData& coords, const VAprinfo& aprinfo, const VParameter& temperature,
                   const VParameter& wear, int direction);
    // "Ошибка при загрузке длин рельсов".
    const std::wstring& GetErrorText();
    const std::deque<VRail>& GetRails() const { return rails_; }

private:
    std::deque<VRail> rails_;
    std::wstring errorText_;
};
