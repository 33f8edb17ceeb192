/*
 * Flags an overstep as lying on a bridge, on a switch or at a station if one of its three points
 * does, then adds the matching comments.
 */
#include "calclib/oversteps/jaggyoverstep.h"

#include "calclib/aprinfo/aprinfo.h"

void VJaggyOverstep::MarkPlaces(const VAprinfo& aprinfo) {
    for (double at : {GetStart(), GetEnd(), GetAbsCoord()}) {
        onBridge = onBridge || aprinfo.IsBridge(at) != 0;
        onSwitch = onSwitch || aprinfo.IsSwitch(at);
        atStation = atStation || aprinfo.GetPntCode(at) != 0;
    }
    if (onBridge) AddComment(L"[мост]");
    if (onSwitch) AddComment(L"[стрелка]");
    if (atStation) AddComment(L"[станция]");
}
