#pragma once
// The validity periods that the passport CSV import writes under: the key
// of one period table of one way, the queries that find a way's current
// and latest period, and the making of a period when the way has none.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dblib/dblib.h"
#include "implib/passportcsv/passportcsvsection.h"

struct VPeriodKey {
    std::string table;      // the period table, written into SQL unchanged
    std::string trainType;  // decimal enu_type_train id; empty without a train type
    std::int64_t wayId = 0;

    VPeriodKey() = default;
    VPeriodKey(std::string table_, std::int64_t wayId_) : table(std::move(table_)), wayId(wayId_) {}
    VPeriodKey(std::string table_, std::string trainType_, std::int64_t wayId_)
        : table(std::move(table_)), trainType(std::move(trainType_)), wayId(wayId_) {}

    // By way id, then table, then train type.
    bool operator<(const VPeriodKey& other) const;
};

// The statement prepared in the import's transaction. Without an active
// transaction it throws, before preparing, VSimpleException "Нет активной
// транзакции." with the statement as its description, as a direct query does.
std::unique_ptr<VIBSqlStatement> PassportCsvStatement(std::shared_ptr<VIBDatabase> database,
                                                      VIBTransaction& transaction, const std::string& sql);

// The way's latest periods (id, start_date, end_date) in the period table
// (one of the program's own): with a train type, those of that type that
// end on its latest end date. Markers: the way id, [the train type,] the
// way id[, the train type]; BindLatestPeriodQuery sets them for a key.
std::string LatestPeriodQuery(const std::string& table, bool trainType);
void BindLatestPeriodQuery(VIBSqlStatement& statement, const VPeriodKey& key);
// The insert of a period: way id, start date, end date[, train type].
std::string PeriodInsert(const std::string& table, bool trainType);
// The id of the way's period current on the date ("YYYY-MM-DD"), first and
// last day included: the way id and the date twice as values.
VBoundSql BuildPeriodIdQuery(const std::string& table, std::int64_t wayId, const std::string& date);
// The same for one train type, its value last (a number when it is one,
// else a text).
VBoundSql BuildTrainPeriodIdQuery(const std::string& table, const std::string& trainType, std::int64_t wayId,
                                  const std::string& date);

// Makes sure the way has a period in the key's table: with none it inserts
// one over the dates of the way's first section in the list (1970-01-01 to
// 9999-12-31 when the list has none) and returns whether the insert
// succeeded (a failure is logged). With exactly one latest period it inserts
// nothing and returns true; when that period is not current on `date` (it
// has ended, or it has not begun) it logs at level 1 that the key's rows
// find no period. More than one latest period is logged as several current
// ones (SeveralCurrentPeriodsText) and gives false; a failed query gives
// false with the reason in `error`. Starts and commits no transaction.
bool EnsureLatestPeriod(std::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> transaction,
                        const VPeriodKey& key, const std::vector<VPchSection>& sections, std::wstring& error,
                        const std::string& date);
