#pragma once
// Switches: the two reference points o and x of a switch and its extent,
// laid off from them by the lengths of its frog mark.
#include <cstdint>
#include <string>

#include "calclib/aprinfo/aprinfobasis.h"

// No switch identifier.
constexpr std::uint32_t kNoSwitchUid = 0xFFFFFFFF;

class VAprinfoSwitchRecord : public VAprinfoObjectRecord {
public:
    // 1 when x lies after o along the absolute coordinate, -1 before it;
    // other values leave x as it is.
    std::int32_t dir = 0;
    std::int32_t side = 0;
    double o = 0;
    double x = 0;
    std::wstring num;
    // Frog mark such as "1/11".
    std::wstring cross_mark;
    std::uint32_t uid = kNoSwitchUid;
    // The ends of the switch on the side of o and of x.
    double oBound = 0;
    double xBound = 0;

    VAprinfoSwitchRecord() = default;
    // A switch that is there, with x = o before the geometry is computed.
    VAprinfoSwitchRecord(std::int32_t dir_, std::int32_t side_, double o_, const std::wstring& num_,
                         const std::wstring& cross_mark_, std::uint32_t uid_);

    std::int32_t GetClassTag() const override { return ClassTag(kTagSwitchRecord); }
    V_APRINFO_BINARY_FORM;
    V_APRINFO_KEYED_FORM;
    // The class tag or the tag of the older form.
    bool IsValidTag() const override;

    // x, oBound, xBound, base and end from dir, o, x and cross_mark.
    void UpdateGeometry();
};

// A length of the frog mark in metres: which 1 before o, 2 from o to x, 3
// beyond x, any other value their sum. An unknown mark gets 2.5, 25, 2.5 (30).
double GetSwitchMarkLength(const std::wstring& mark, unsigned which);
