#include "implib/passportcsv/passportcsvperiods.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <tuple>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "dblib/datahandler.h"
#include "dblib/dbtext.h"
#include "dblib/sqltext.h"
#include "implib/common/currentperiodondate.h"
#include "implib/common/dberrortext.h"

bool VPeriodKey::operator<(const VPeriodKey& other) const {
    return std::tie(wayId, table, trainType) < std::tie(other.wayId, other.table, other.trainType);
}

namespace {

// A train type id as it stands in a statement: as it is when it is a
// number, else as a text literal (which the integer column then refuses).
std::string TrainTypeSql(const std::string& trainType) {
    const bool number = !trainType.empty() &&
                        std::all_of(trainType.begin(), trainType.end(), [](char c) { return c >= '0' && c <= '9'; });
    return number ? trainType : SqlTextLiteral(trainType);
}

}  // namespace

std::string BuildLatestPeriodQuery(const VPeriodKey& key) {
    const std::string way = std::to_string(key.wayId);
    const std::string train = key.trainType.empty() ? "" : "enu_type_train_id = " + TrainTypeSql(key.trainType);
    return "select id, start_date, end_date from " + key.table + " where adm_way_id = " + way + " " +
           (train.empty() ? "" : "and " + train + " ") + "and end_date = (select max(end_date) from " + key.table +
           " where adm_way_id = " + way + (train.empty() ? "" : " and " + train) + ")";
}

std::string BuildPeriodIdQuery(const std::string& table, std::int64_t wayId, const std::string& date) {
    return "select id from " + table + " where adm_way_id = " + std::to_string(wayId) + " and " +
           CurrentPeriodOnDate("", date);
}

std::string BuildTrainPeriodIdQuery(const std::string& table, const std::string& trainType, std::int64_t wayId,
                                    const std::string& date) {
    return BuildPeriodIdQuery(table, wayId, date) + " and enu_type_train_id = " + TrainTypeSql(trainType);
}

namespace {

std::string DateText(const VIBValue& value) {
    const std::tm tm = value.AsTm();
    char text[40];
    std::snprintf(text, sizeof(text), "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return text;
}

}  // namespace

bool EnsureLatestPeriod(std::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> transaction,
                        const VPeriodKey& key, const std::vector<VPchSection>& sections, std::wstring& error,
                        const std::string& date) {
    VIBDataHandlerParameter rows;
    const std::string query = BuildLatestPeriodQuery(key);
    try {
        database->Query(*transaction, query.c_str(), rows);
    } catch (...) {
        error = L"Ошибка БД: \n\n" + CurrentDatabaseErrorText(query);
        return false;
    }

    if (rows.GetRowCount() == 0) {
        VTime start = VTime::Min(), end = VTime::Max();
        for (const VPchSection& section : sections)
            if (section.wayId == key.wayId) {
                start = section.periodStart;
                end = section.periodEnd;
                break;
            }
        const std::string way = std::to_string(key.wayId);
        const std::string sql = key.trainType.empty()
                                    ? "insert into " + key.table + " (adm_way_id, start_date, end_date) values (" +
                                          way + ", '" + start.DateString() + "', '" + end.DateString() + "');"
                                    : "insert into " + key.table +
                                          " (adm_way_id, start_date, end_date, enu_type_train_id) values (" + way +
                                          ", '" + start.DateString() + "', '" + end.DateString() + "', " +
                                          SqlTextLiteral(key.trainType) + ");";
        try {
            database->ExecuteImmediate(*transaction, sql.c_str());
        } catch (...) {
            VLogStream(1) << DbTextToWString(sql) << L"\n\n" << CurrentDatabaseErrorText(sql);
            return false;
        }
        return true;
    }
    if (rows.GetRowCount() > 1) {
        error = L"\n\nНеверный запрос: более одного ответа";
        return false;
    }

    const std::string start = DateText(rows.GetValue(0, 1)), end = DateText(rows.GetValue(0, 2));
    if (!(start <= date && date <= end))
        VLogStream(1) << L"Период " << StringToWString(key.table)
                      << (key.trainType.empty() ? L"" : L" типа поезда " + StringToWString(key.trainType))
                      << L" пути с id " << key.wayId << L" действует с " << StringToWString(start) << L" по "
                      << StringToWString(end) << L" и не действует на " << StringToWString(date)
                      << L": строки этого периода не будут занесены";
    return true;
}
