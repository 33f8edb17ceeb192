/*
 * Two kinds of point objects are imported by description alone: a profile names the package, the
 * table, the period and the texts, a field list maps attributes to columns, and the shared runner
 * does the work. A new column therefore needs only a new field entry.
 */
#include "implib/ekasui/ekasuipointworkers.h"

namespace {

// The package's ID is stored as text, so it need not be a number; 255 is the length given for the
// column.
const VWorkerField kRFIDFields[] = {
    {.attribute = L"ID", .column = "name", .type = VFieldType::Text, .length = 255},
};

// Latitude and longitude refuse their row; a missing altitude is only a warning.
const VWorkerField kGNSSFields[] = {
    {.attribute = L"LAT", .column = "latitude", .type = VFieldType::Decimal, .failureText = L"Ошибочная широта: "},
    {.attribute = L"LON",
     .column = "longitude",
     .type = VFieldType::Decimal,
     .failureText = L"Ошибочная долгота: "},
    {.attribute = L"HGT",
     .column = "altitude",
     .type = VFieldType::Decimal,
     .optional = true,
     .failureText = L"Ошибочная высота: "},
};

}  // namespace

// A namespace-scope const is private to its source file unless declared extern first, so the
// header's declaration is what lets other files use this profile and the next.
const VEKASUIWorkerProfile kRFIDProfile = {
    .name = "ImportRFID",
    .stem = L"RFID",
    .entity = "rfid",
    .kindLabel = L"RFID",
    .table = "APR_RFID",
    .deleteSql = "delete from APR_RFID where bpd_id = ?",
    .periodTable = L"APR_RFID_PERIOD",
    .periodColumn = "apr_rfid_period_id",
    .clearSql = L"DELETE FROM APR_RFID where apr_rfid_period_id = ?",
    .periodFailure = L"Не удалось определить период RFID-меток ",
    .notImported = L". RFID-метки этого пути не загружены.",
    .rowstampLog = L"RFID: ROWSTAMP не является целым числом: ",
    .rowstampReport = L"RFID: ROWSTAMP не является целым числом: ",
    .summary = L"RFID-меток: %d из %d",
    .coordinates = VWorkerCoordinates::Point,
    .fields = kRFIDFields,
};

// The two deletions differ in reach: deleteSql goes by bpd_id, clearSql takes all rows of one
// period.
const VEKASUIWorkerProfile kGNSSProfile = {
    .name = "ImportGNSS",
    .stem = L"GNSS",
    .entity = "gnss",
    .kindLabel = L"ГНСС",
    .table = "APR_GNSS",
    .deleteSql = "delete from APR_GNSS where bpd_id = ?",
    .periodTable = L"APR_GNSS_PERIOD",
    .periodColumn = "apr_gnss_period_id",
    .clearSql = L"DELETE FROM APR_GNSS where apr_gnss_period_id = ?",
    .periodFailure = L"Не удалось определить период ГНСС ",
    .notImported = L"ГНСС этого пути не загружен.",
    .rowstampLog = L"GNSS: ROWSTAMP не является целым числом: ",
    .rowstampReport = L"GNSS: ROWSTAMP не является целым числом: ",
    .summary = L"ГНСС: %d из %d",
    .coordinates = VWorkerCoordinates::Point,
    .fields = kGNSSFields,
};

void ImportRFID(VEKASUIImportContext* context) { RunEKASUIWorker(context, kRFIDProfile); }
void ImportGNSS(VEKASUIImportContext* context) { RunEKASUIWorker(context, kGNSSProfile); }
