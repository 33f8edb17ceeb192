/*
 * Loads two kinds of way sections without a worker class of its own. Each kind is a profile that
 * points to a small table of fields, and RunEKASUIWorker carries out the import from that
 * description. The statement texts are made from the same profiles, so a column added to a field
 * table reaches both the import and the texts.
 */
#include "implib/ekasui/ekasuiwayattributeworkers.h"

#include "dblib/dblib.h"

namespace {

// Every stretch of the file is aligned by the left rail.
const VWorkerField kLSideFields[] = {
    {.attribute = L"", .column = "enu_side_id", .type = VFieldType::Fixed, .fixed = -1},
};

// Beyond the section bounds, the one column this profile adds is a constant: its field names no
// attribute and stores -1 in enu_side_id for every row, so the rows differ in where they lie and
// not in their side.
const VEKASUIWorkerProfile kLSideProfile = {
    .name = "ImportLSide",
    .stem = L"LRR",
    .entity = "lrr",
    .kindLabel = L"Левая рихтовочная нить",
    .table = "APR_STRAIGHT_SIDE",
    .deleteSql = "delete from apr_straight_side where bpd_id = ?",
    .periodTable = L"APR_STRAIGHT_SIDE_PERIOD",
    .periodColumn = "apr_straight_side_period_id",
    .clearSql = L"DELETE FROM APR_STRAIGHT_SIDE where apr_straight_side_period_id = ?",
    .periodFailure = L"Не удалось определить период левой рихтовочной нити пути ",
    .notImported = L"Левая рихтовочная нить этого пути не загружена.",
    .rowstampLog = L"LRR: ROWSTAMP не является целым числом: ",
    .rowstampReport = L"LRR: ROWSTAMP не является целым числом: ",
    .summary = L"участков с левой рихтовочной нитью: %d из %d",
    .coordinates = VWorkerCoordinates::Section,
    .fields = kLSideFields,
    .logWrongPeriodId = false,
};

// A deformation without a name has no comment.
const VWorkerField kSubgradeFields[] = {
    {.attribute = L"NAME",
     .column = "comment",
     .type = VFieldType::Text,
     .length = 255,
     .optional = true,
     .emptyIsNull = true,
     .absentIsNull = true},
};

// The only field of its own is optional, so an absent or empty NAME leads to a null comment and
// not to a refused row. Unlike the profile above, this one turns off reportBadIdentity.
const VEKASUIWorkerProfile kSubgradeProfile = {
    .name = "ImportSubgrade",
    .stem = L"DZP",
    .entity = "dzp",
    .kindLabel = L"Деформация земляного полотна",
    .table = "APR_DEFORM_SUBGRADE",
    .deleteSql = "delete from apr_deform_subgrade where bpd_id = ?",
    .periodTable = L"APR_DEFORM_SUBGRADE_PERIOD",
    .periodColumn = "apr_deform_subgrade_period_id",
    .clearSql = L"DELETE FROM APR_DEFORM_SUBGRADE where apr_deform_subgrade_period_id = ?",
    .periodFailure = L"Не удалось определить период дефектов земляного полотна пути ",
    .notImported = L". Дефекты земляного полотна этого пути не загружены.",
    .rowstampLog = L"DZP: ROWSTAMP не является целым числом: ",
    .rowstampReport = L"DZP: ROWSTAMP не является целым числом: ",
    .summary = L"деформаций земляного полотна: %d из %d",
    .coordinates = VWorkerCoordinates::Section,
    .fields = kSubgradeFields,
    .reportBadIdentity = false,
    .logWrongPeriodId = false,
};

}  // namespace

void ImportLSide(VEKASUIImportContext* context) { RunEKASUIWorker(context, kLSideProfile); }
void ImportSubgrade(VEKASUIImportContext* context) { RunEKASUIWorker(context, kSubgradeProfile); }

// The lambdas adapt DeclareProfileFields, which also needs the profile, to a callback that
// receives only the statement. They capture nothing, because the profiles are constants at
// namespace scope.
VSqlTexts WayAttributeWorkerStatementTexts() {
    VSqlTexts texts;
    AppendSqlTexts(texts, ProfileStatementTexts(kLSideProfile, [](VIBStatement& s) { DeclareProfileFields(s, kLSideProfile); }));
    AppendSqlTexts(texts, ProfileStatementTexts(kSubgradeProfile, [](VIBStatement& s) { DeclareProfileFields(s, kSubgradeProfile); }));
    return texts;
}
