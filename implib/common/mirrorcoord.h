#pragma once
// A coordinate of a way mirrored about another, by the way's absolute
// metres in the database.
#include <memory>
#include <string>

#include "baselib/waycoord.h"
#include "dblib/dblib.h"

// The not-set way coordinate: kilometre and metre -2147483648.
VWayCoord NotSetWayCoord();

// The coordinate of the way of that ADM_WAY id (an integer text), today,
// that lies as far beyond b as a lies before it (2 × b − a in absolute
// metres). The not-set coordinate when a and b are the same point or a
// conversion fails (logged; the codes name the way in the log).
VWayCoord MirrorWayCoord(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                         const std::wstring& wayId, const std::wstring& directionCode, const std::wstring& wayCode,
                         const VWayCoord& a, const VWayCoord& b);
