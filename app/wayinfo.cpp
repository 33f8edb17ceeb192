/*
 * Reads the package version and the coordinate ranges of a way from the database, and builds the
 * display texts for them. Both readers pass their SQL to Ask, which finishes the transaction
 * before they touch the rows; the Make functions only format what they are given and need no
 * database.
 */
#include "app/wayinfo.h"

#include <boost/format.hpp>

#include "app/gridlinks.h"
#include "dblib/database.h"
#include "dblib/datahandler.h"
#include "dblib/transaction.h"

namespace {

const wchar_t* const EkasuiVersionQuery = L"select max(ekasui_ver) from srv_ekasui;";
// The keys in braces follow the order of the %s marks: way code first, then direction code.
const VLinkText WayRangesQuery{
    L"SELECT p.START_KM, p.START_M, p.END_KM, p.END_M FROM GET_WAY_COORD_DATE_PERIOD p inner join adm_way w on "
    L"w.ID=p.ADM_WAY_ID inner join ADM_DIRECTION d on d.ID=w.ADM_DIRECTION_ID where w.CODE='%s' and d.CODE='%s' "
    L"and p.START_DATE < CURRENT_DATE and CURRENT_DATE < p.END_DATE",
    {VLinkKey::Way, VLinkKey::Direction}};

// Runs a query in a transaction of its own and gives all its rows.
VIBDataHandlerParameter Ask(VIBDatabase& database, const std::wstring& sql) {
    VIBDataHandlerParameter rows;
    VIBTransaction transaction = database.StartTransaction();
    try {
        database.Query(transaction, sql, rows);
    } catch (...) {
        // The rollback ends the transaction before the error goes on; the bare throw keeps the
        // original exception for the caller.
        database.Rollback(transaction);
        throw;
    }
    database.Commit(transaction);
    return rows;
}

}  // namespace

std::wstring MakeEkasuiVersionText(const std::wstring& version) {
    return (boost::wformat(L"ЕК АСУИ: %1%") % version).str();
}

std::wstring MakeWayRangesText(const std::wstring& direction, const std::wstring& way,
                               const std::vector<VWayRange>& ranges) {
    std::wstring text = (boost::wformat(L"Направление %s путь %s - ") % direction % way).str();
    // Without ranges only the heading remains. Each range adds a trailing blank, which separates
    // it from the next.
    for (const auto& range : ranges)
        text += (boost::wformat(L"%s км %s м : %s км %s м ") % range.startKm % range.startM % range.endKm % range.endM)
                    .str();
    return text;
}

std::wstring ReadEkasuiVersion(VIBDatabase& database) {
    const VIBDataHandlerParameter rows = Ask(database, EkasuiVersionQuery);
    // The size checks keep GetValue from being called on an empty result.
    return rows.GetRowCount() > 0 && rows.GetColumnCount() > 0 ? rows.GetValue(0, 0).AsString() : std::wstring();
}

std::vector<VWayRange> ReadWayRanges(VIBDatabase& database, const std::wstring& way, const std::wstring& direction) {
    const VIBDataHandlerParameter rows =
        Ask(database, FormatLinkText(WayRangesQuery, {{VLinkKey::Way, way}, {VLinkKey::Direction, direction}}));
    std::vector<VWayRange> ranges;
    for (size_t row = 0; row < rows.GetRowCount(); ++row) {
        // Columns 0 to 3 match both the select list and the field order of VWayRange; change all
        // three together.
        ranges.push_back({rows.GetValue(row, 0).AsString(), rows.GetValue(row, 1).AsString(),
                          rows.GetValue(row, 2).AsString(), rows.GetValue(row, 3).AsString()});
    }
    return ranges;
}
