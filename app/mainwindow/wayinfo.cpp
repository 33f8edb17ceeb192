/*
 * Makes the status bar texts. QueryWayInfo() reads the periods and collects them as text, and
 * FormatWayInfo() joins them without needing a database.
 */
#include "app/mainwindow/wayinfo.h"

#include <boost/format.hpp>

#include "dblib/dblib.h"

std::wstring MakeEkasuiVersionText(const std::wstring& version) {
    return (boost::wformat(L"ЕК АСУИ: %1%") % version).str();
}

// Both comparisons are strict, so a period whose START_DATE or END_DATE equals CURRENT_DATE is
// left out.
const wchar_t* const WAY_PERIODS_QUERY =
    L"SELECT p.START_KM, p.START_M, p.END_KM, p.END_M FROM GET_WAY_COORD_DATE_PERIOD p inner join adm_way w on "
    L"w.ID=p.ADM_WAY_ID inner join ADM_DIRECTION d on d.ID=w.ADM_DIRECTION_ID where w.CODE=? and d.CODE=? and "
    L"p.START_DATE < CURRENT_DATE and CURRENT_DATE < p.END_DATE";

std::wstring FormatWayInfo(const std::wstring& directionCode, const std::wstring& wayCode,
                           const std::vector<VWayRange>& ranges) {
    // Direction 1, way 2 and the range 10, 1, 12, 950 give "Направление 1 путь 2 - 10 км 1 м : 12
    // км 950 м "; without ranges the text ends after the dash.
    std::wstring text = (boost::wformat(L"Направление %s путь %s - ") % directionCode % wayCode).str();
    for (const auto& range : ranges) {
        text += (boost::wformat(L"%s км %s м : %s км %s м ") % range.startKm % range.startM % range.endKm %
                 range.endM)
                    .str();
    }
    return text;
}

std::wstring QueryWayInfo(const std::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction, const std::wstring& directionCode,
                          const std::wstring& wayCode) {
    VIBDataHandlerParameter rows;
    VIBSqlStatement query(database, transaction, WAY_PERIODS_QUERY);
    // The values follow the question marks, way first, which is the reverse of this function's
    // parameters.
    query.SetAll(wayCode, directionCode);
    query.ExecuteInto(rows);
    std::vector<VWayRange> ranges;
    for (size_t row = 0; row < rows.GetRowCount(); ++row) {
        // Columns 0 to 3 follow the SELECT list and fill VWayRange in member order, so all three
        // must change together.
        ranges.push_back({rows.GetValue(row, 0).AsString(), rows.GetValue(row, 1).AsString(),
                          rows.GetValue(row, 2).AsString(), rows.GetValue(row, 3).AsString()});
    }
    return FormatWayInfo(directionCode, wayCode, ranges);
}
