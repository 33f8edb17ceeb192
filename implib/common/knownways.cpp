/*
 * Supports a way choice: a total ordering of direction-way pairs, a reading wrapped in its own
 * transaction, and the turning of a list item into a mode and pair.
 */
#include "implib/common/knownways.h"

#include "dblib/dblib.h"
#include "implib/common/importvalues.h"

bool VWayPairLess::operator()(const std::pair<std::wstring, std::wstring>& a,
                              const std::pair<std::wstring, std::wstring>& b) const {
    const VUtf16Less less;
    if (less(a.first, b.first)) return true;
    if (less(b.first, a.first)) return false;
    return less(a.second, b.second);
}

void ReadInTransaction(VIBDatabase& database, const VDatabaseErrorSink& onError,
                       const std::function<void(VIBTransaction&)>& read) {
    try {
        RunInOwnTransaction(database, read);
    } catch (const VException& e) {
        // Only VException ends here; anything else the reading throws goes on to the caller.
        onError(e);
    }
}

bool VWayChoice::Select(int item, const std::vector<std::pair<std::wstring, std::wstring>>& pairs) {
    constexpr int kOnePair = 3;
    if (item < 0) return false;
    if (item < kOnePair) {
        // Direction and way keep what an earlier choice left, so they count only in mode 3.
        mode = item;
        return true;
    }
    // With two pairs, item 4 gives index 1, while item 5 gives index 2 and is refused before a
    // member is written.
    const size_t pair = size_t(item - kOnePair);
    if (pair >= pairs.size()) return false;
    mode = kOnePair;
    direction = pairs[pair].first;
    way = pairs[pair].second;
    return true;
}
