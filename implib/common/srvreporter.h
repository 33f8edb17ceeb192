#pragma once
// The import report writer: one SRV_REPORT row per call, in the importer's
// own transaction, never committed here. The rows of one import share its
// number, the rows of one importer its entity name.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "dblib/dblib.h"

class VDbTextChanges;
class VIBStatement;

// The report code of a row that failed in the database.
const std::int16_t kDbError = -32766;
// The report code of a value refused or changed on its way to the database.
const std::int16_t kChangedValue = -7;

// Direction code + " - " + way code to ADM_WAY.ID, shared by every reporter
// and worker of one import (one thread at a time, no lock).
using VDirectionWayList = std::map<std::wstring, std::int32_t>;

class VSrvReporter {
public:
    // Prepares the INSERT in the transaction, which must be active and must
    // outlive the reporter. Server errors throw VSimpleException; an entity
    // of more than 50 bytes is refused as the statement refuses it. While it
    // lives, every text its thread stores other than given (a mark left out,
    // a "?", a text cut) is reported once, as a warning row (code -7) and a
    // warning line of the log; it is made and destroyed on one thread.
    VSrvReporter(bool updateMode, std::int32_t importNumber, const std::string& entity,
                 std::shared_ptr<VIBDatabase> database, VIBTransaction* transaction,
                 VDirectionWayList* directionWays);
    // Frees the statement; neither commits nor rolls back.
    ~VSrvReporter();
    VSrvReporter(const VSrvReporter&) = delete;
    VSrvReporter& operator=(const VSrvReporter&) = delete;

    // The package version of every later row (database text). More than 30
    // bytes throw VSimpleException.
    void SetVersionBD(const std::wstring& version);

    // Writes one row; false (logged) when the transaction is not active or a
    // VException stopped the row. With code -32766 a description of the form
    // "IB error: exception N <code>_<name> <text> At …" gives the code and the
    // text; -32767 when that form breaks off. The description is at most 998
    // characters, the SQL text (database text) at most 998 bytes.
    bool Report(char type, std::int16_t code, const std::wstring& description, const std::wstring& directionCode,
                const std::wstring& wayCode, const std::string& sql, const std::wstring& rowstamp);
    // Type 'I', code -1, only the description.
    bool ReportInfo(const std::wstring& description);
    // Every later row takes km and m from these variables as they stand then
    // (NULL for a null pointer).
    void SetCoordinate(const std::int32_t* km, const std::int32_t* m);
    // One row with this kilometre and metre; the coordinate stays as it was.
    bool ReportForWay(char type, std::int16_t code, std::int32_t km, std::int32_t m,
                      const std::wstring& description, const std::wstring& directionCode,
                      const std::wstring& wayCode, const std::string& sql, const std::wstring& rowstamp);
    bool ReportDbErrorForWay(char type, std::int32_t km, std::int32_t m, const std::wstring& description,
                             const std::wstring& directionCode, const std::wstring& wayCode,
                             const std::string& sql, const std::wstring& rowstamp);

    // The way's ADM_WAY.ID, from the list or, failing that, from the
    // database (a found id is added to the list); -1 when it is not found.
    // Server errors (VException) reach the caller.
    std::int32_t GetAdmWayId(const std::wstring& directionCode, const std::wstring& wayCode);

private:
    std::shared_ptr<VIBDatabase> database_;
    VIBTransaction* transaction_;
    VDirectionWayList* directionWays_;
    void ReportChangedText(const std::wstring& given, const std::wstring& stored, const std::wstring& why);

    std::unique_ptr<VIBStatement> statement_;
    std::unique_ptr<VDbTextChanges> changes_;
    const std::int32_t* km_ = nullptr;
    const std::int32_t* m_ = nullptr;
};

// Import numbers, read in the caller's transaction. An EKASUI import takes
// the largest import_num plus 1 (1 for an empty table), a KVL-P import the
// smallest minus 1 (-1). The numbers stop at the column's ends: after 32767
// the EKASUI number stays 32767, before -32768 the KVL-P number stays
// -32768, with the error line "VSrvReporter: Не удалось определить номер
// импорта." as for a value that is not a number.
// The report table and the columns its INSERT declares.
extern const char* const kSrvReportTable;
void DeclareSrvReportColumns(VIBStatement& statement);
// The import numbers of SRV_REPORT, greatest and least first.
extern const char* const kLastEkasuiImportNumberSql;
extern const char* const kLastKvlpImportNumberSql;

std::int32_t NextEKASUIImportNumber(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction);
std::int32_t NextKVLPImportNumber(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction);
