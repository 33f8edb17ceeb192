#pragma once
// The direction-way pairs an EKASUI package offers for the way choice (those
// of its Way.xml and of the database), with the database's direction types.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "implib/common/importcontext.h"
#include "implib/common/knownways.h"

struct VKnownWays {
    std::vector<std::pair<std::wstring, std::wstring>> pairs;
    VDirectionKinds directionKinds;
};

// The direction and way codes of every way, and the type of every direction.
extern const char* const kKnownWaysSql;
extern const char* const kKnownDirectionKindsSql;

// Reads the pairs (UP_NOM, NOM) of the folder's Way.xml ("NULL" for a missing
// attribute), then, in one transaction of its own, the pairs and direction
// types of the database. A database error goes to the sink; what was read
// so far is kept.
VKnownWays ReadKnownWays(VIBDatabase& database, const std::wstring& packageFolder, const VDatabaseErrorSink& onError);
