/*
 * Merges the direction and way codes of a package's Way.xml with those of the database into one
 * sorted list without duplicates, and reads the direction types beside it. The file comes first
 * and is optional: without it, or when it does not load, the list holds the database's pairs
 * alone.
 */
#include "implib/ekasui/ekasuiknownways.h"

#include <locale>
#include <set>
#include <utility>

#include "baselib/text.h"
#include "dblib/dblib.h"
#include "implib/common/packagefile.h"
#include "implib/ekasui/ekasuixmlreader.h"

const char* const kKnownWaysSql =
    "select d.code, w.code from ADM_WAY w left join ADM_DIRECTION d on w.ADM_DIRECTION_ID = d.id";
const char* const kKnownDirectionKindsSql = "select d.code, d.enu_dir_type_id from ADM_DIRECTION d";

VKnownWays ReadKnownWays(VIBDatabase& database, const std::wstring& packageFolder, const VDatabaseErrorSink& onError) {
    // The set drops a pair found in both sources, and VWayPairLess fixes the order of the returned
    // list.
    std::set<std::pair<std::wstring, std::wstring>, VWayPairLess> pairs;
    const std::wstring wayFile = FindPackageFile(packageFolder, L"Way.xml");
    if (!wayFile.empty()) {
        VEKASUIXmlReader reader(wayFile, L"WAY_result", L"way", VEKASUIXmlReader::Attributes);
        if (reader.IsLoaded()) {
            // A row without its direction or way code names no way to choose.
            do {
                std::wstring direction = reader.GetValue(L"UP_NOM", L""), way = reader.GetValue(L"NOM", L"");
                if (!IsBlankText(direction) && !IsBlankText(way)) pairs.emplace(std::move(direction), std::move(way));
            } while (reader.Next());
        }
    }
    // Declared outside the transaction's function, so a database error part way leaves the rows
    // read before it in place.
    VKnownWays known;
    const std::locale classic = std::locale::classic();
    ReadInTransaction(database, onError, [&](VIBTransaction& t) {
        VIBDataHandlerParameter ways;
        database.Query(t, kKnownWaysSql, ways);
        for (size_t row = 0; row < ways.GetRowCount(); ++row)
            pairs.emplace(ways.GetValue(row, 0).AsString(classic), ways.GetValue(row, 1).AsString(classic));
        VIBDataHandlerParameter directions;
        database.Query(t, kKnownDirectionKindsSql, directions);
        // For a direction code that occurs twice, emplace keeps the first type.
        for (size_t row = 0; row < directions.GetRowCount(); ++row)
            known.directionKinds.emplace(directions.GetValue(row, 0).AsString(classic),
                                         std::int32_t(directions.GetValue(row, 1).AsInt64()));
    });
    known.pairs.assign(pairs.begin(), pairs.end());
    return known;
}
