#pragma once
// Track statistics (STATISTICS, code 91): for every picket and every
// kilometre of the ride, the means and standard deviations of gauge, level,
// pits, alignment and rail inclination over sliding 100 m windows, the
// level-and-pit assessment with the speed it allows, level deviation
// lengths, ballast shoulder minima and the shares of the rail inclination
// classes.
#include <array>
#include <cstdint>
#include <string>

#include "baselib/waycoord.h"
#include "z7flib/indexlist.h"

class VAbsCoordData;
class VAprinfo;
class VParameter;
class VPlanElemList;
class VSidewayList;

// A mean and a standard deviation.
struct VStatMoments {
    float mean = 0;
    float sd = 0;
};

// One picket or one kilometre (pk 0).
struct VStatData {
    double absStart = 0;
    double absEnd = 0;
    VKmRange range;
    std::int16_t km = 0;
    std::int16_t pk = 0;
    std::int64_t windows = 0;
    // Windows with more than 49 m of samples on both sides of their centre.
    std::int64_t validWindows = 0;
    // Windows that touch a side-track element of the plan.
    std::int64_t sidewayWindows = 0;
    VStatMoments width;
    // The level less its zero line (or the smoothed level less it).
    VStatMoments levelDeviation;
    // The level less the smoothed level.
    VStatMoments levelNoise;
    VStatMoments pitLeft;
    VStatMoments pitRight;
    VStatMoments richLeft;
    VStatMoments richRight;
    // The four rail inclination and tilt parameters were used.
    bool railData = false;
    VStatMoments inclinationLeft;
    VStatMoments inclinationRight;
    VStatMoments tiltLeft;
    VStatMoments tiltRight;
    float assessment = 0;
    float speed = 0;
    float assessmentCopy = 0;
    float speedCopy = 0;
    float deviationMax = 0;
    float deviationMin = 0;
    // Metres where the smoothed level departs from the zero line by more
    // than 4 and 6 mm.
    float lengthOver4 = 0;
    float lengthOver6 = 0;
    float ballastLeftMin = 0;
    float ballastLeftLength = 0;
    float ballastRightMin = 0;
    float ballastRightLength = 0;
    // Percentages of the inclination classes 1 to 5.
    std::array<float, 5> inclinationLeftShares{};
    std::array<float, 5> inclinationRightShares{};
};

class VStatList : public VIndexList<VStatData> {};

// The class (1 to 5) of an inclination value: below 100/61, [100/61,
// 100/31), [100/31, 100/15], (100/15, 100/11], above 100/11.
int GetInclinationClass(double value);

class VStatistics {
public:
    VStatList& GetPickets() { return pickets_; }
    VStatList& GetKms() { return kms_; }
    const VStatList& GetPickets() const { return pickets_; }
    const VStatList& GetKms() const { return kms_; }
    const std::wstring& GetStatus() const { return status_; }

    // True at once when both lists hold records. Needs the a-priori data,
    // the coordinates, the level, its zero line, both pits, the gauge and
    // the plan elements loaded ("Необходимый параметр не загружен"
    // otherwise); the alignments, the rail inclination and tilt parameters
    // (all four or none), the ballast and the side ways are used when they
    // are loaded and give zeros otherwise. Kilometres without a valid window
    // leave no records. Takes time linear in the ride's samples.
    bool Load(const VAprinfo& aprinfo, const VAbsCoordData& absCoord, VParameter& level, VParameter& zeroLine,
              VParameter& pitLeft, VParameter& pitRight, VParameter& width, VParameter& richLeft,
              VParameter& richRight, VParameter& inclinationLeft, VParameter& inclinationRight,
              VParameter& tiltLeft, VParameter& tiltRight, VParameter& ballastLeft, VParameter& ballastRight,
              const VPlanElemList& planElements, const VSidewayList& sideways);
    // Both lists empty and not loaded.
    void Unload();

private:
    VStatList pickets_;
    VStatList kms_;
    std::wstring status_ = L"Загрузка не производилась";
};
