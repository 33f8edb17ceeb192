/*
 * Reflects one way coordinate about another by converting both to absolute metres and converting
 * the reflected value back. A failure of either conversion is logged and turned into the not-set
 * coordinate, so callers must test for that value before using the result.
 */
#include "implib/common/mirrorcoord.h"

#include <climits>

#include "baselib/log.h"
#include "dblib/dblib.h"
#include "implib/common/currentfailure.h"

namespace {

// The text of the exception being handled; empty for one that carries none.
std::wstring CurrentExceptionText() { return CurrentFailure().text; }

}  // namespace

// The value is a power of two, which float holds exactly, so both members can be compared with it
// reliably.
VWayCoord NotSetWayCoord() { return VWayCoord(INT32_MIN, -2147483648.0f); }

VWayCoord MirrorWayCoord(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                         const std::wstring& wayId, const std::wstring& directionCode, const std::wstring& wayCode,
                         const VWayCoord& a, const VWayCoord& b) {
    double absA = 0, absB = 0;
    try {
        absA = GetAbsCoord(database, transaction, wayId, a);
        absB = GetAbsCoord(database, transaction, wayId, b);
    } catch (...) {
        const std::wstring text = CurrentExceptionText();
        VLogStream(1) << L"Невозможно получить симметричную координату для " << a.Format() << L" относительно "
                      << b.Format() << L" на пути " << wayCode << L" направления " << directionCode;
        if (!text.empty()) VLogStream(1) << text;
        return NotSetWayCoord();
    }
    // Equal metres leave no direction to mirror in.
    if (absA == absB) return NotSetWayCoord();
    try {
        // With a at 1200 m and b at 1500 m this asks for 1800 m; with the two exchanged, for 900
        // m.
        return GetRealCoord(database, transaction, wayId, 2 * absB - absA);
    } catch (...) {
        const std::wstring text = CurrentExceptionText();
        if (text.empty())
            VLogStream(1) << L"GetMirrorCoord unknown exception";
        else
            VLogStream(1) << L"GetMirrorCoord: " << text;
        return NotSetWayCoord();
    }
}
