#pragma once
// Labels of the a-priori data: marks at one coordinate, alone in their lists
// (profile marks, crossings, RFID and GNSS marks) or inside records (welded
// rail strings, curves).
#include <cstdint>
#include <string>

#include "calclib/aprinfo/aprinfobasis.h"

// Temperatures and shift of a welded rail string at a mark.
class VAprinfoWobLabel : public VAprinfoBasicLabel {
public:
    std::int32_t fixTemp = 0;
    std::int32_t minTemp = 0;
    std::int32_t maxTemp = 0;
    std::int32_t startShift = 0;

    std::int32_t GetClassTag() const override { return ClassTag(kTagWobLabel); }
    V_APRINFO_BINARY_FORM;
    V_APRINFO_KEYED_FORM;
};

// A mark of a curve: curvature (plan) or cross level (level) at coord.
class VAprinfoCrvLabel : public VAprinfoBasicLabel {
public:
    float value = 0;

    std::int32_t GetClassTag() const override { return ClassTag(kTagCrvLabel); }
    V_APRINFO_BINARY_FORM;
    V_APRINFO_KEYED_FORM;
};

class VAprinfoProfLabel : public VAprinfoBasicLabel {
public:
    float value = 0;

    std::int32_t GetClassTag() const override { return ClassTag(kTagProfLabel); }
    V_APRINFO_BINARY_FORM;
    V_APRINFO_KEYED_FORM;
};

// A level crossing.
class VAprinfoCrossing : public VAprinfoBasicLabel {
public:
    std::wstring name;
    std::int32_t side = 0;
    double len = 20.0;

    std::int32_t GetClassTag() const override { return ClassTag(kTagCrossing); }
    V_APRINFO_BINARY_FORM;
    V_APRINFO_KEYED_FORM;
};

class VAprinfoRFID : public VAprinfoBasicLabel {
public:
    std::wstring name;

    std::int32_t GetClassTag() const override { return ClassTag(kTagRFID); }
    V_APRINFO_BINARY_FORM;
    V_APRINFO_KEYED_FORM;
};

class VAprinfoGNSSLabel : public VAprinfoBasicLabel {
public:
    double latitude = 0;
    double longitude = 0;
    double altitude = 0;

    std::int32_t GetClassTag() const override { return ClassTag(kTagGNSSLabel); }
    V_APRINFO_BINARY_FORM;
    V_APRINFO_KEYED_FORM;
};
