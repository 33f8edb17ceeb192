#pragma once
// Rail creep of continuously welded track (RAIL_MOVEMENT, code 256): the
// beacon marks of the left and the right rail paired where they stand at
// one place, each pair or single beacon with the passport curve radius and
// the way coordinate of its position.
#include <deque>
#include <string>

#include "baselib/waycoord.h"

class VAbsCoordData;
class VAprinfo;
class VUgonList;

// One beacon: its coordinate and the shift and flag the file gives.
struct VUgonBeacon {
    double coord = 0;
    float shift = 0;
    bool flag = false;
};

struct VUgonPair {
    VUgonBeacon left;
    bool hasLeft = false;
    VUgonBeacon right;
    bool hasRight = false;
    double radius = 0;
    VWayCoord wayCoord;

    // The mean of the coordinates of the beacons present.
    double GetPosition() const;
};

class VUgonPairList {
public:
    const std::deque<VUgonPair>& GetPairs() const { return pairs_; }
    bool IsLoaded() const { return loaded_; }
    const std::wstring& GetStatus() const { return status_; }

    // The pairs in place of any earlier ones: each left beacon takes the
    // nearest right beacon not taken yet (the earlier of equal ones) when it
    // lies closer than 5 m; the rest stand alone; all ordered by position
    // (pairs at one position keep their order). Without the coordinates,
    // both lists or the a-priori data loaded: "Не загружены исходные данные
    // для расчёта", the list unchanged, and the loaded flag as it was.
    bool Load(const VAbsCoordData& absCoord, const VUgonList& left, const VUgonList& right, const VAprinfo& aprinfo);
    // Empty and not loaded.
    void Unload();

private:
    std::deque<VUgonPair> pairs_;
    bool loaded_ = false;
    std::wstring status_ = L"Загрузка не производилась";
};
