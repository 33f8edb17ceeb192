#pragma once
// The a-priori records over coordinate sections that carry data only: codes
// with their texts, speeds, distances and divisions, stations, welded rail
// strings, zero-line pieces, norms, repairs, control sections and more.
// Kilometres, switches and curves, which compute, have files of their own.
#include <cstdint>
#include <string>
#include <vector>

#include "baselib/vtime.h"
#include "calclib/aprinfo/aprinfobasis.h"
#include "calclib/aprinfo/aprinfolabels.h"
#include "calclib/aprinfo/defaulttexts.h"
#include "z7flib/speeds.h"

// Sleeper type; present whatever its code.
class VAprinfoSpalaRecord : public VAprinfoIndexRecord {
public:
    std::int32_t value_original = 2;

    bool IsPresent() const override { return true; }
    V_APRINFO_KEYED_FORM;
};

// Rail expansion device.
class VAprinfoChamJointRecord : public VAprinfoIndexRecord {};

class VAprinfoIndexDescrRecord : public VAprinfoIndexRecord {
public:
    std::wstring descr;

    std::int32_t GetClassTag() const override { return ClassTag(kTagIndexDescrRecord); }
    V_APRINFO_BINARY_FORM;
    V_APRINFO_KEYED_FORM;
};

class VAprinfoObjectDescrRecord : public VAprinfoObjectRecord {
public:
    std::wstring descr;

    std::int32_t GetClassTag() const override { return ClassTag(kTagObjectDescrRecord); }
    V_APRINFO_BINARY_FORM;
    V_APRINFO_KEYED_FORM;
};

class VAprinfoRailRecord : public VAprinfoIndexDescrRecord {
public:
    std::int32_t head = 0;

    std::int32_t GetClassTag() const override { return ClassTag(kTagRailRecord); }
    V_APRINFO_BINARY_FORM;
    V_APRINFO_KEYED_FORM;
};

// Speeds per train category.
class VAprinfoSpeedRecord : public VAprinfoBasicRecord {
public:
    VSpeeds spd;

    std::int32_t GetClassTag() const override { return ClassTag(kTagSpeedRecord); }
    V_APRINFO_BINARY_FORM;
    V_APRINFO_KEYED_FORM;
};

// A temporary speed restriction.
class VAprinfoTempSpeedRecord : public VAprinfoSpeedRecord {
public:
    std::int32_t reason_id = 0;
    std::wstring reason_full = L"Не определён";
    std::wstring reason_short = L"НО";
    VTime time_start;
    VTime time_end;

    std::int32_t GetClassTag() const override { return ClassTag(kTagTempSpeedRecord); }
    V_APRINFO_BINARY_FORM;
    V_APRINFO_KEYED_FORM;
};

// A track distance with its regional directorate and railway.
class VAprinfoDistRecord : public VAprinfoBasicRecord {
public:
    std::wstring pchCode;
    std::int32_t nodCode = 0;
    std::int32_t roadCode = 0;
    std::wstring pchName;
    std::wstring nodName;
    std::wstring roadName;
    std::wstring ekasuiVer;
    std::wstring distType = TEXT_PCH;

    std::int32_t GetClassTag() const override { return ClassTag(kTagDistRecord); }
    V_APRINFO_BINARY_FORM;
    V_APRINFO_KEYED_FORM;
};

// A division of a distance with the codes and names of its chiefs.
class VAprinfoDivisionRecord : public VAprinfoObjectRecord {
public:
    std::wstring distType = TEXT_PCH;
    std::wstring pchCode;
    std::wstring pchName;
    std::wstring pchFio;
    std::wstring pchuCode;
    std::wstring pchuFio;
    std::wstring pdCode;
    std::wstring pdFio;
    std::wstring pdbCode;
    std::wstring pdbFio;

    std::int32_t GetClassTag() const override { return ClassTag(kTagDivisionRecord); }
    V_APRINFO_BINARY_FORM;
    V_APRINFO_KEYED_FORM;
};

// A welded rail string.
class VAprinfoWobRecord : public VAprinfoObjectRecord {
public:
    std::wstring num;
    std::vector<VAprinfoWobLabel> labels;

    std::int32_t GetClassTag() const override { return ClassTag(kTagWobRecord); }
    V_APRINFO_BINARY_FORM;
    V_APRINFO_KEYED_FORM;
};

// A station or separation point.
class VAprinfoPntRecord : public VAprinfoObjectRecord {
public:
    std::wstring name;
    std::wstring nameReverse;
    // Absolute coordinate of the station axis.
    double axis = 0;
    std::int32_t code = 0;

    std::int32_t GetClassTag() const override { return ClassTag(kTagPntRecord); }
    V_APRINFO_BINARY_FORM;
    V_APRINFO_KEYED_FORM;
};

// A piece of a zero line with its values at base and at end.
class VAprinfoZLRecord : public VAprinfoBasicRecord {
public:
    std::int32_t zlType = 0;
    double value_base = 0;
    double value_end = 0;

    std::int32_t GetClassTag() const override { return ClassTag(kTagZLRecord); }
    V_APRINFO_BINARY_FORM;
    V_APRINFO_KEYED_FORM;
    // The part of the change from value_base to value_end reached at x
    // (fromStart) or still to come before end.
    double GetRamp(double x, bool fromStart) const;
};

// Gauge and wear norms of a section.
class VAprinfoWidthRecord : public VAprinfoBasicRecord {
public:
    std::int32_t zlType = 0;
    float Radius = 0;
    float width_begin = 0;
    float width_end = 0;
    float wear_begin = 0;
    float wear_end = 0;

    std::int32_t GetClassTag() const override { return ClassTag(kTagWidthRecord); }
    V_APRINFO_BINARY_FORM;
    V_APRINFO_KEYED_FORM;
};

// Mean and deviation of gauge and level of a control section, as the binary
// form carries them.
class VAprinfoCheckSectionRecord : public VAprinfoObjectRecord {
public:
    float mo_width = 0;
    float sko_width = 0;
    float mo_level = 0;
    float sko_level = 0;

    std::int32_t GetClassTag() const override { return ClassTag(kTagCheckSectionRecord); }
    V_APRINFO_BINARY_FORM;
    V_APRINFO_KEYED_FORM;
};

class VAprinfoRepairRecord : public VAprinfoObjectRecord {
public:
    VTime start_date;
    VTime end_date;
    std::int32_t type_id = 0;
    std::wstring type_descr;

    std::int32_t GetClassTag() const override { return ClassTag(kTagRepairRecord); }
    V_APRINFO_BINARY_FORM;
    V_APRINFO_KEYED_FORM;
};

// A run-in section of the track.
class VAprinfoTestrunRecord : public VAprinfoObjectRecord {
public:
    std::int32_t machine = 0;
    VTime date_start;
    VTime date_end;
    VSpeeds spd;

    std::int32_t GetClassTag() const override { return ClassTag(kTagTestrunRecord); }
    V_APRINFO_BINARY_FORM;
    V_APRINFO_KEYED_FORM;
};

// Traffic density.
class VAprinfoTrafficRecord : public VAprinfoBasicRecord {
public:
    double traffic = 0;

    std::int32_t GetClassTag() const override { return ClassTag(kTagTrafficRecord); }
    V_APRINFO_BINARY_FORM;
    V_APRINFO_KEYED_FORM;
};

class VAprinfoLineClassRecord : public VAprinfoBasicRecord {
public:
    std::int32_t value_line_class = 0;
    std::int32_t value_line_spec = 0;
    std::wstring descr_line_class;
    std::wstring descr_line_spec;
    std::wstring descr_line_spec_short;

    std::int32_t GetClassTag() const override { return ClassTag(kTagLineClassRecord); }
    V_APRINFO_BINARY_FORM;
    V_APRINFO_KEYED_FORM;
};

// Mean and deviation of one measured parameter on a control section.
class VAprinfoControlAreaRecord : public VAprinfoObjectRecord {
public:
    float mo = 0;
    float sko = 0;

    std::int32_t GetClassTag() const override { return ClassTag(kTagControlAreaRecord); }
    V_APRINFO_BINARY_FORM;
    V_APRINFO_KEYED_FORM;
};
