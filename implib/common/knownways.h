#pragma once
// The way choice of the package imports: the order of its direction-way
// pairs and what an item chooses.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "baselib/exceptions.h"

class VIBDatabase;
class VIBTransaction;

using VDatabaseErrorSink = std::function<void(const VException&)>;

// Runs the reading in a transaction of its own and commits it; a database
// error rolls it back and goes to the sink.
void ReadInTransaction(VIBDatabase& database, const VDatabaseErrorSink& onError,
                       const std::function<void(VIBTransaction&)>& read);

// Orders direction-way pairs by direction code, then way code, as UTF-16 texts.
struct VWayPairLess {
    bool operator()(const std::pair<std::wstring, std::wstring>& a,
                    const std::pair<std::wstring, std::wstring>& b) const;
};

// What an item of a way choice ("Все направления-пути", "Только главные",
// "Только станционные", then one item per pair) chooses: items 0, 1 and 2
// are the modes 0 (all), 1 (main only) and 2 (station only); item n from 3
// on is mode 3 with the pair n - 3.
struct VWayChoice {
    std::int32_t mode = 0;
    std::wstring direction;
    std::wstring way;

    // False, and nothing changed, for an item outside the choice.
    bool Select(int item, const std::vector<std::pair<std::wstring, std::wstring>>& pairs);
};
