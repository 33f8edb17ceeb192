/*
 * Finds the latest period of a way in a given period table, for one train type where the key names
 * one, and creates the period when there is none. The query builders and the binder below form
 * pairs: the number and order of the placeholders depend on whether the key has a train type, so a
 * change to one side must be made on the other. EnsureLatestPeriod runs them inside the caller's
 * transaction, which must already be active. The two id queries look up a period by a date instead
 * of by the latest end.
 */
#include "implib/passportcsv/passportcsvperiods.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <tuple>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "dblib/dblib.h"
#include "implib/common/importvalues.h"
#include "implib/common/currentperiod.h"
#include "implib/common/currentperiodondate.h"
#include "implib/common/dberrortext.h"
#include "implib/common/identityclash.h"
#include "implib/common/rowfate.h"

// Compares the way first, then the table, then the train type. Two keys are equivalent only when
// all three match, so one way can have separate periods per table and train type.
bool VPeriodKey::operator<(const VPeriodKey& other) const {
    return std::tie(wayId, table, trainType) < std::tie(other.wayId, other.table, other.trainType);
}

namespace {

// An empty text is refused explicitly, since all_of would accept it. A sign is no digit either, so
// "-5" stays a text.
bool IsDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A train type id as a statement takes it: a number when it is one, else
// a text (which the integer column then refuses).
VSqlValue TrainTypeValue(const std::string& trainType) {
    // "12" is bound as the number 12. Digits too long for 64 bits fail in ReadInt64 and fall
    // through to the text below.
    if (IsDigits(trainType))
        if (const std::optional<std::int64_t> number = ReadInt64(StringToWString(trainType))) return *number;
    return trainType;
}

}  // namespace

std::unique_ptr<VIBSqlStatement> PassportCsvStatement(std::shared_ptr<VIBDatabase> database,
                                                      VIBTransaction& transaction, const std::string& sql) {
    // Checked before the statement is made, and the exception carries the SQL, so the log shows
    // which statement came without a transaction.
    if (!transaction.IsActive()) throw V_SIMPLE_EXCEPTION(L"Нет активной транзакции.", DbTextToWString(sql));
    return std::make_unique<VIBSqlStatement>(std::move(database), transaction, sql);
}

// The train condition stands in both the outer and the inner select. Without the inner one, the
// maximum could come from another train type and the outer select would find nothing. Several rows
// come back when they share the latest end date.
std::string LatestPeriodQuery(const std::string& table, bool trainType) {
    const std::string train = trainType ? "enu_type_train_id = ?" : "";
    return "select id, start_date, end_date from " + table + " where adm_way_id = ? " +
           (train.empty() ? "" : "and " + train + " ") + "and end_date = (select max(end_date) from " + table +
           " where adm_way_id = ?" + (train.empty() ? "" : " and " + train) + ")";
}

// The train type is the last column in the longer form, so the first three parameters have the
// same positions in both.
std::string PeriodInsert(const std::string& table, bool trainType) {
    return trainType
               ? "insert into " + table + " (adm_way_id, start_date, end_date, enu_type_train_id) values (?, ?, ?, ?);"
               : "insert into " + table + " (adm_way_id, start_date, end_date) values (?, ?, ?);";
}

void BindLatestPeriodQuery(VIBSqlStatement& statement, const VPeriodKey& key) {
    // An empty train type means the query was built without its condition and has two
    // placeholders; otherwise there are four, in the order way, train, way, train.
    if (key.trainType.empty()) {
        statement.SetAll(key.wayId, key.wayId);
        return;
    }
    const VSqlValue train = TrainTypeValue(key.trainType);
    VBoundSql(std::string(), {key.wayId, train, key.wayId, train}).Bind(statement);
}

// The date is bound twice because the condition on the current period compares it with both the
// start and the end.
VBoundSql BuildPeriodIdQuery(const std::string& table, std::int64_t wayId, const std::string& date) {
    return VBoundSql("select id from " + table + " where adm_way_id = ? and " + CurrentPeriodOnDateSql(""),
                     {wayId, date, date});
}

VBoundSql BuildTrainPeriodIdQuery(const std::string& table, const std::string& trainType, std::int64_t wayId,
                                  const std::string& date) {
    VBoundSql query = BuildPeriodIdQuery(table, wayId, date);
    // The condition and its value are appended together, which keeps the value behind the three
    // already bound.
    query.Add(" and enu_type_train_id = ?", TrainTypeValue(trainType));
    return query;
}

namespace {

std::string DateText(const VIBValue& value) {
    // A tm counts years from 1900 and months from 0, so 121, 2, 5 gives "2021-03-05". The zero
    // padding makes such texts sort in date order, which the comparison in EnsureLatestPeriod
    // relies on.
    const std::tm tm = value.AsTm();
    char text[40];
    std::snprintf(text, sizeof(text), "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return text;
}

}  // namespace

// True means that the transaction sees one latest period for the key, found or just created. On
// false, `error` is filled only when the first lookup fails; the other failures go to the log
// alone.
bool EnsureLatestPeriod(std::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> transaction,
                        const VPeriodKey& key, const std::vector<VPchSection>& sections, std::wstring& error,
                        const std::string& date) {
    VIBDataHandlerParameter rows;
    const std::string query = LatestPeriodQuery(key.table, !key.trainType.empty());
    try {
        const std::unique_ptr<VIBSqlStatement> latest = PassportCsvStatement(database, *transaction, query);
        BindLatestPeriodQuery(*latest, key);
        latest->ExecuteInto(rows);
    } catch (...) {
        error = L"Ошибка БД: \n\n" + CurrentDatabaseErrorText(query);
        return false;
    }

    if (rows.GetRowCount() == 0) {
        // The new period takes the dates of the first section on the same way. The widest possible
        // range remains when no section has that way.
        VTime start = VTime::Min(), end = VTime::Max();
        for (const VPchSection& section : sections)
            if (section.wayId == key.wayId) {
                start = section.periodStart;
                end = section.periodEnd;
                break;
            }
        const std::string sql = PeriodInsert(key.table, !key.trainType.empty());
        // Starts as the bare SQL, so a failure while preparing or binding still has something to
        // log. Once the values are bound, the description with them replaces it.
        std::wstring described = DbTextToWString(sql);
        try {
            // The dates go as the texts the server reads as dates.
            const std::unique_ptr<VIBSqlStatement> insert = PassportCsvStatement(database, *transaction, sql);
            insert->SetInt64(0, key.wayId);
            insert->SetText(1, start.DateString());
            insert->SetText(2, end.DateString());
            if (!key.trainType.empty()) insert->SetText(3, key.trainType);
            described = insert->Describe();
            InsertWithFreshId(database, *transaction, key.table, [&insert] { insert->Execute(); });
        } catch (const VException& e) {
            // Only a key clash gets a second look; any other database error ends the attempt here.
            if (!IsKeyClash(e, key.table)) {
                VLogStream(1) << described << L"\n\n" << CurrentDatabaseErrorText(sql);
                return false;
            }
            // Another import made the period meanwhile: it is used when this
            // transaction sees it.
            GetLog().Write(VLogRecord(e.GetFullText(), 4));
            try {
                VIBDataHandlerParameter again;
                const std::unique_ptr<VIBSqlStatement> latest = PassportCsvStatement(database, *transaction, query);
                BindLatestPeriodQuery(*latest, key);
                latest->ExecuteInto(again);
                // Exactly one row will do. None means the other import's period is not visible to
                // this transaction, and several would leave the choice open.
                if (again.GetRowCount() == 1) return true;
            } catch (const VException& lookup) {
                GetLog().Write(VLogRecord(lookup.GetFullText(), 4));
            }
            VLogStream(1) << L"Период " << StringToWString(key.table)
                          << (key.trainType.empty() ? L"" : L" типа поезда " + StringToWString(key.trainType))
                          << L" пути с id " << key.wayId
                          << L" создал другой импорт, идущий одновременно с этим: строки этого периода не будут "
                             L"занесены, повторите импорт";
            return false;
        } catch (...) {
            VLogStream(1) << described << L"\n\n" << CurrentDatabaseErrorText(sql);
            return false;
        }
        return true;
    }
    if (rows.GetRowCount() > 1) {
        // Several latest periods, as an earlier build could leave two current ones.
        std::wstring way = std::to_wstring(key.wayId);
        for (const VPchSection& section : sections)
            if (section.wayId == key.wayId) way = section.directionCode + L"-" + section.wayNumber;
        VLogStream(1) << SeveralCurrentPeriodsText(way, StringToWString(key.table));
        return false;
    }

    const std::string start = DateText(rows.GetValue(0, 1)), end = DateText(rows.GetValue(0, 2));
    // Both ends count as inside: a period up to 2021-12-31 covers that day but not 2022-01-01. The
    // comparison is on texts, so `date` must be written as yyyy-mm-dd. A period that misses the
    // date is only logged, and the result is still true.
    if (!(start <= date && date <= end))
        VLogStream(1) << L"Период " << StringToWString(key.table)
                      << (key.trainType.empty() ? L"" : L" типа поезда " + StringToWString(key.trainType))
                      << L" пути с id " << key.wayId << L" действует с " << StringToWString(start) << L" по "
                      << StringToWString(end) << L" и не действует на " << StringToWString(date)
                      << L": строки этого периода не будут занесены";
    return true;
}
