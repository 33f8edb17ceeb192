/*
 * Five kinds of way sections are imported through one shared runner, each described by a profile
 * and a single field. Three of them translate the package's TYPE into a database id, two by a
 * table and one by a plain comparison, and the other two store the package's number with no
 * conversion. The converters work on the attribute's text and answer "none" when it has no id,
 * which is how a field learns that its value is wrong.
 */
#include "implib/ekasui/ekasuisectiontypeworkers.h"

#include <iterator>

#include "implib/common/importvalues.h"

namespace {

// The id of the TYPE number in a table indexed from 0.
template <size_t N>
std::optional<std::int32_t> FromTable(const std::wstring& text, const std::int32_t (&table)[N]) {
    // N is taken from the array itself, so lengthening a table widens the accepted range with no
    // other change. Text that is no integer, a negative number and a number past the end all give
    // none.
    const std::optional<std::int32_t> type = ReadInteger<std::int32_t>(text);
    if (!type || *type < 0 || size_t(*type) >= N) return std::nullopt;
    return table[*type];
}

// Has no failure text, because its converter gives an id for every input.
const VWorkerField kCrosstieFields[] = {
    {.attribute = L"TYPE", .column = "enu_crosstie_type_id", .type = VFieldType::Integer, .convert = CrosstieType},
};
// The converter receives the raw text and does its own reading of the number, so a wrong text and
// an unlisted type end in the same message.
const VWorkerField kRailsBraceFields[] = {
    {.attribute = L"TYPE",
     .column = "enu_brace_type_id",
     .type = VFieldType::Integer,
     .failureText = L"Ошибочный тип: ",
     .convert = BraceType},
};
const VWorkerField kRailsSectionsFields[] = {
    {.attribute = L"TYPE",
     .column = "enu_rails_type_id",
     .type = VFieldType::Integer,
     .failureText = L"Ошибочный тип рельсов: ",
     .convert = RailsType},
};
// Without a converter the number itself is the id, so the package's categories have to match the
// ids of the database.
const VWorkerField kWayCatFields[] = {
    {.attribute = L"CAT",
     .column = "enu_waycat_id",
     .type = VFieldType::Integer,
     .failureText = L"Ошибочная категория пути: "},
};
// Stored as read, like the category above.
const VWorkerField kWayClassFields[] = {
    {.attribute = L"CLASS",
     .column = "enu_wayclass_id",
     .type = VFieldType::Integer,
     .failureText = L"Ошибочный класс пути: "},
};

}  // namespace

// Only the exact text "1" gives 1. Anything else gives 2, an empty or unreadable text included, so
// a crosstie row is not refused for its type.
std::optional<std::int32_t> CrosstieType(const std::wstring& text) { return text == L"1" ? 1 : 2; }

std::optional<std::int32_t> BraceType(const std::wstring& text) {
    // The order is the mapping: "0" gives 15, "3" gives 17 and "10", the last, gives 14, while
    // "11" gives none. Inserting an id in the middle would shift all types after it.
    static const std::int32_t ids[] = {15, 7, 4, 17, 18, 20, 11, 10, 21, 8, 14};
    return FromTable(text, ids);
}

std::optional<std::int32_t> RailsType(const std::wstring& text) {
    // The ids are not simply the type plus one: "2" gives 4 and "3" gives 5. A type of "4" or more
    // gives none.
    static const std::int32_t ids[] = {1, 2, 4, 5};
    return FromTable(text, ids);
}

// Shows the pattern the other four follow: deleteSql removes rows by bpd_id, clearSql empties one
// period, and the period column appears both by itself and inside clearSql, so a renamed column
// has to be changed in both.
const VEKASUIWorkerProfile kCrosstieProfile = {
    .name = "ImportCrosstie",
    .stem = L"GB",
    .entity = "gb",
    .kindLabel = L"Тип шпал",
    .table = "APR_CROSSTIE",
    .deleteSql = "delete from apr_crosstie where bpd_id = ?",
    .periodTable = L"APR_CROSSTIE_PERIOD",
    .periodColumn = "apr_crosstie_period_id",
    .clearSql = L"DELETE FROM APR_CROSSTIE where apr_crosstie_period_id = ?",
    .periodFailure = L"Не удалось определить период типов шпал пути ",
    .notImported = L". Типы шпал этого пути не загружены.",
    .rowstampLog = L"GB: ROWSTAMP не является целым числом: ",
    .rowstampReport = L"GB: ROWSTAMP не является целым числом: ",
    .summary = L"типов шпал: %d из %d",
    .coordinates = VWorkerCoordinates::Section,
    .fields = kCrosstieFields,
};

// Turns off logWrongPeriodId, which the crosstie, rail and class profiles leave at its default.
const VEKASUIWorkerProfile kRailsBraceProfile = {
    .name = "ImportRailsBrace",
    .stem = L"SCR",
    .entity = "scr",
    .kindLabel = L"Тип скреплений",
    .table = "APR_RAILS_BRACE",
    .deleteSql = "delete from APR_RAILS_BRACE where bpd_id = ?",
    .periodTable = L"APR_RAILS_BRACE_PERIOD",
    .periodColumn = "apr_rails_brace_period_id",
    .clearSql = L"DELETE FROM APR_RAILS_BRACE where apr_rails_brace_period_id = ?",
    .periodFailure = L"Не удалось определить период типов скреплений пути ",
    .notImported = L". Типы скреплений этого пути не загружены.",
    .rowstampLog = L"SCR: ROWSTAMP не является целым числом: ",
    .rowstampReport = L"SCR: ROWSTAMP не является целым числом: ",
    .summary = L"типов скреплений: %d из %d",
    .coordinates = VWorkerCoordinates::Section,
    .fields = kRailsBraceFields,
    .logWrongPeriodId = false,
};

// Keeps the default switches, so it differs from the crosstie profile only in names, texts and its
// field.
const VEKASUIWorkerProfile kRailsSectionsProfile = {
    .name = "ImportRailsSections",
    .stem = L"RLT",
    .entity = "rlt",
    .kindLabel = L"Тип рельсов",
    .table = "APR_RAILS_SECTIONS",
    .deleteSql = "delete from APR_RAILS_SECTIONS where bpd_id = ?",
    .periodTable = L"APR_RAILS_SECTIONS_PERIOD",
    .periodColumn = "apr_rails_sections_period_id",
    .clearSql = L"DELETE FROM APR_RAILS_SECTIONS where apr_rails_sections_period_id = ?",
    .periodFailure = L"Не удалось определить период типов рельсов пути ",
    .notImported = L". Типы рельсов этого пути не загружены.",
    .rowstampLog = L"RLT: ROWSTAMP не является целым числом: ",
    .rowstampReport = L"RLT: ROWSTAMP не является целым числом: ",
    .summary = L"типов рельсов: %d из %d",
    .coordinates = VWorkerCoordinates::Section,
    .fields = kRailsSectionsFields,
};

// The only one of the five that turns off reportDeleteFailure, and it turns off logWrongPeriodId
// as well. Copying this profile for a new kind would carry both settings along.
const VEKASUIWorkerProfile kWayCatProfile = {
    .name = "ImportWayCat",
    .stem = L"CAT",
    .entity = "cat",
    .kindLabel = L"Категория пути",
    .table = "APR_WAYCAT",
    .deleteSql = "delete from APR_WAYCAT where bpd_id = ?",
    .periodTable = L"APR_WAYCAT_PERIOD",
    .periodColumn = "apr_waycat_period_id",
    .clearSql = L"DELETE FROM APR_WAYCAT where apr_waycat_period_id = ?",
    .periodFailure = L"Не удалось определить период категорий пути ",
    .notImported = L". Категории этого пути не загружены.",
    .rowstampLog = L"CAT: : ROWSTAMP не является целым числом: ",
    .rowstampReport = L"CAT: ROWSTAMP не является целым числом: ",
    .summary = L"категорий пути: %d из %d",
    .coordinates = VWorkerCoordinates::Section,
    .fields = kWayCatFields,
    .reportDeleteFailure = false,
    .logWrongPeriodId = false,
};

// The row stamp prefix names the file, as the other four do.
const VEKASUIWorkerProfile kWayClassProfile = {
    .name = "ImportWayClass",
    .stem = L"FRAGS",
    .entity = "class",
    .kindLabel = L"Класс пути",
    .table = "APR_WAYCLASS",
    .deleteSql = "delete from APR_WAYCLASS where bpd_id = ?",
    .periodTable = L"APR_WAYCLASS_PERIOD",
    .periodColumn = "apr_wayclass_period_id",
    .clearSql = L"DELETE FROM APR_WAYCLASS where apr_wayclass_period_id = ?",
    .periodFailure = L"Не удалось определить период классов пути ",
    .notImported = L". Классы этого пути не загружены.",
    .rowstampLog = L"FRAGS: ROWSTAMP не является целым числом: ",
    .rowstampReport = L"FRAGS: ROWSTAMP не является целым числом: ",
    .summary = L"классов путей: %d из %d",
    .coordinates = VWorkerCoordinates::Section,
    .fields = kWayClassFields,
};

// Each import differs only in the profile it passes, so a change in the runner reaches all five.
void ImportCrosstie(VEKASUIImportContext* context) { RunEKASUIWorker(context, kCrosstieProfile); }
void ImportRailsBrace(VEKASUIImportContext* context) { RunEKASUIWorker(context, kRailsBraceProfile); }
void ImportRailsSections(VEKASUIImportContext* context) { RunEKASUIWorker(context, kRailsSectionsProfile); }
void ImportWayCat(VEKASUIImportContext* context) { RunEKASUIWorker(context, kWayCatProfile); }
void ImportWayClass(VEKASUIImportContext* context) { RunEKASUIWorker(context, kWayClassProfile); }
