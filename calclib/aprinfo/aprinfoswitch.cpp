/*
 * Turns a switch's reference point, direction and frog mark into its extent along the track. The
 * constructor stores the inputs and calls UpdateGeometry, which takes three lengths from the mark
 * table and derives x, both bounds, base and end. Whoever later changes o, dir or cross_mark must
 * call UpdateGeometry again, as the derived fields do not follow by themselves.
 */
#include "calclib/aprinfo/aprinfoswitch.h"

#include <algorithm>
#include <map>

namespace {

struct MarkLengths {
    double beforeO;
    double oToX;
    double beyondX;
};

const std::map<std::wstring, MarkLengths>& GetMarkLengths() {
    static const std::map<std::wstring, MarkLengths> lengths = {
        {L"1/5", {0.704, 13.741, 1.385}},
        {L"1/6", {0.737, 15.426, 1.38}},
        {L"1/7", {1.712, 18.98, 1.735}},
        {L"1/9", {2.359, 25.185, 2.2}},
        {L"1/11", {2.765, 28.048, 2.55}},
        {L"1/11п", {2.765, 28.048, 8.83}},
        {L"1/18", {3.836, 49.264, 4.428}},
        {L"1/18п", {3.836, 49.258, 8.72}},
        {L"проект 2870", {3.832, 49.258, 8.57}},
        {L"1/22", {5.034, 60.446, 5.06}},
        {L"1/22п", {2.165, 69.91, 7.8}},
        {L"Дв.перекр.", {10.0, 27.0, 10.0}},
        {L"Гл.пер.2/6", {10.0, 0.0, 10.0}},
        {L"Гл.пер.2/9", {10.0, 0.0, 10.0}},
        {L"Гл.пер.2/11", {10.0, 0.0, 10.0}},
    };
    return lengths;
}

const MarkLengths kUnknownMark = {2.5, 25.0, 2.5};

}  // namespace

// The mark must match a table key exactly; an empty one gets the fallback lengths too.
double GetSwitchMarkLength(const std::wstring& mark, unsigned which) {
    const auto& table = GetMarkLengths();
    const auto found = table.find(mark);
    const MarkLengths& l = found != table.end() ? found->second : kUnknownMark;
    switch (which) {
        case 1: return l.beforeO;
        case 2: return l.oToX;
        case 3: return l.beyondX;
        default: return l.beforeO + l.oToX + l.beyondX;
    }
}

VAprinfoSwitchRecord::VAprinfoSwitchRecord(std::int32_t dir_, std::int32_t side_, double o_, const std::wstring& num_,
                                           const std::wstring& cross_mark_, std::uint32_t uid_)
    : dir(dir_), side(side_), o(o_), x(o_), num(num_), cross_mark(cross_mark_), uid(uid_) {
    isThere = true;
    UpdateGeometry();
}

bool VAprinfoSwitchRecord::IsValidTag() const {
    return tag == ClassTag(kTagSwitchRecord) || tag == ClassTag(kTagSwitchRecordOld);
}

void VAprinfoSwitchRecord::UpdateGeometry() {
    const double l1 = GetSwitchMarkLength(cross_mark, 1);
    const double l2 = GetSwitchMarkLength(cross_mark, 2);
    const double l3 = GetSwitchMarkLength(cross_mark, 3);
    // x must be settled before the bounds, which are laid off outwards from it. With dir 1, o 1000
    // and mark "1/11", x is 1028.048, oBound 997.235 and xBound 1030.598, so the switch covers
    // 997.235 to 1030.598.
    if (dir == 1) x = o + l2;
    if (dir == -1) x = o - l2;
    oBound = o - x >= 0 ? o + l1 : o - l1;
    xBound = x - o >= 0 ? x + l3 : x - l3;
    base = std::min(oBound, xBound);
    end = std::max(oBound, xBound);
}
