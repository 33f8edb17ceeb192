/*
 * Describes two kinds of rail joint as constant profiles and hands each to the shared
 * RunEKASUIWorker, so what differs between the kinds is data, not code. The same profiles also
 * yield the statement texts, which keeps the listed SQL in step with what the workers are given.
 */
#include "implib/ekasui/ekasuijointworkers.h"

#include "dblib/dblib.h"

namespace {

// Every insulated joint is shown as the point object type 26.
const VWorkerField kInsJointFields[] = {
    {.attribute = L"", .column = "enu_point_object_type_id", .type = VFieldType::Fixed, .fixed = 26},
};

// Both delete statements take one parameter, but not the same one: deleteSql removes by bpd_id,
// clearSql empties a whole period by its ID. The trailing space of periodFailure and the leading
// full stop of notImported leave room for the way between them. The initializers must keep the
// declaration order of the profile's members.
const VEKASUIWorkerProfile kInsJointsProfile = {
    .name = "ImportInsJoints",
    .stem = L"ISO",
    .entity = "iso",
    .kindLabel = L"Изостыки",
    .table = "APR_INSULATED_JOINT",
    .deleteSql = "delete from APR_INSULATED_JOINT where bpd_id = ?",
    .periodTable = L"APR_INSULATED_JOINT_PERIOD",
    .periodColumn = "apr_insulated_joint_period_id",
    .clearSql = L"DELETE FROM APR_INSULATED_JOINT where apr_insulated_joint_period_id = ?",
    .periodFailure = L"Не удалось определить период изостыков пути ",
    .notImported = L". Изостыки этого пути не загружены.",
    .rowstampLog = L"ISO: ROWSTAMP не является целым числом: ",
    .rowstampReport = L"ISO: ROWSTAMP не является целым числом: ",
    .summary = L"изостыков: %d из %d",
    .coordinates = VWorkerCoordinates::WholePoint,
    .fields = kInsJointFields,
};

// Differs from the insulated joints in more than names: coordinates are read as a section, no
// extra fields are given, and logDeleteRowstamp is switched off.
const VEKASUIWorkerProfile kChamferedJointsProfile = {
    .name = "ImportChamferedJoints",
    .stem = L"UPSEXT",
    .entity = "upsext",
    .kindLabel = L"Уравнительные приборы",
    .table = "APR_CHAM_JOINT",
    .deleteSql = "delete from apr_cham_joint where bpd_id = ?",
    .periodTable = L"APR_CHAM_JOINT_PERIOD",
    .periodColumn = "apr_cham_joint_period_id",
    .clearSql = L"DELETE FROM APR_CHAM_JOINT where apr_cham_joint_period_id = ?",
    .periodFailure = L"Не удалось определить период уравнительных приборов пути ",
    .notImported = L". Уравнительные приборы этого пути не загружены.",
    .rowstampLog = L"UPSEXT: ROWSTAMP не является целым числом: ",
    .rowstampReport = L"UPSEXT: ROWSTAMP не является целым числом: ",
    .summary = L"уравнительных приборов: %d из %d",
    .coordinates = VWorkerCoordinates::Section,
    .logDeleteRowstamp = false,
};

}  // namespace

void ImportInsJoints(VEKASUIImportContext* context) { RunEKASUIWorker(context, kInsJointsProfile); }
void ImportChamferedJoints(VEKASUIImportContext* context) { RunEKASUIWorker(context, kChamferedJointsProfile); }

VSqlTexts JointWorkerStatementTexts() {
    VSqlTexts texts;
    // The lambda must name the same profile as the first argument, or one kind's fields would be
    // declared on the other's statement. A profile added to this file needs its own line here to
    // have its texts listed.
    AppendSqlTexts(texts, ProfileStatementTexts(kInsJointsProfile, [](VIBStatement& s) { DeclareProfileFields(s, kInsJointsProfile); }));
    AppendSqlTexts(texts, ProfileStatementTexts(kChamferedJointsProfile, [](VIBStatement& s) { DeclareProfileFields(s, kChamferedJointsProfile); }));
    return texts;
}
