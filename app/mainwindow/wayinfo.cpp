#include "app/mainwindow/wayinfo.h"

#include <boost/format.hpp>

#include "dblib/database.h"
#include "dblib/datahandler.h"
#include "dblib/sqltext.h"

std::wstring MakeEkasuiVersionText(const std::wstring& version) {
    return (boost::wformat(L"ЕК АСУИ: %1%") % version).str();
}

std::wstring MakeWayPeriodsQuery(const std::wstring& wayCode, const std::wstring& directionCode) {
    return (boost::wformat(L"SELECT p.START_KM, p.START_M, p.END_KM, p.END_M FROM GET_WAY_COORD_DATE_PERIOD p "
                           L"inner join adm_way w on w.ID=p.ADM_WAY_ID inner join ADM_DIRECTION d on "
                           L"d.ID=w.ADM_DIRECTION_ID where w.CODE='%s' and d.CODE='%s' and p.START_DATE < "
                           L"CURRENT_DATE and CURRENT_DATE < p.END_DATE") %
            DoubleApostrophes(wayCode) % DoubleApostrophes(directionCode))
        .str();
}

std::wstring FormatWayInfo(const std::wstring& directionCode, const std::wstring& wayCode,
                           const std::vector<VWayRange>& ranges) {
    std::wstring text = (boost::wformat(L"Направление %s путь %s - ") % directionCode % wayCode).str();
    for (const auto& range : ranges) {
        text += (boost::wformat(L"%s км %s м : %s км %s м ") % range.startKm % range.startM % range.endKm %
                 range.endM)
                    .str();
    }
    return text;
}

std::wstring QueryWayInfo(VIBDatabase& database, VIBTransaction& transaction, const std::wstring& directionCode,
                          const std::wstring& wayCode) {
    VIBDataHandlerParameter rows;
    database.Query(transaction, MakeWayPeriodsQuery(wayCode, directionCode), rows);
    std::vector<VWayRange> ranges;
    for (size_t row = 0; row < rows.GetRowCount(); ++row) {
        ranges.push_back({rows.GetValue(row, 0).AsString(), rows.GetValue(row, 1).AsString(),
                          rows.GetValue(row, 2).AsString(), rows.GetValue(row, 3).AsString()});
    }
    return FormatWayInfo(directionCode, wayCode, ranges);
}
