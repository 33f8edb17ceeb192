// Loaders of stretches with one or a few values each: speeds, sleeper types,
// control sections, expansion devices, gauge and level norms and the left
// alignment rail.
#include <algorithm>
#include <functional>
#include <vector>

#include "baselib/text.h"
#include "implib/kvlpconvert/kvlpconvertcontext.h"
#include "implib/kvlpconvert/kvlpconvertloaders.h"
#include "implib/kvlpconvert/kvlpconvertmerge.h"
#include "implib/kvlpconvert/kvlpconvertstatements.h"
#include "implib/kvlpconvert/kvlpconvertway.h"
#include "implib/common/packagefile.h"
#include "implib/common/rowsetxmlreader.h"

namespace {

using Value = VKVLPSqlValue;

// One kind: its file, period table and table, and a row's compared columns
// (the period's first) with the values of its insert in the insert's order.
struct VStretchKind {
    // Looked up in the package folder on load, and also handed to MergeRow and used as the label
    // of the kind's statement texts.
    const wchar_t* file;
    const wchar_t* periodTable;
    VKVLPMergeTarget target;
    // The markers have to match the values that the function below puts into insertValues, in
    // number and order, because the two are joined only by position.
    const wchar_t* insert;
    // StretchRow calls it with both vectors empty and expects both filled: columns become the
    // select that looks for a stored row, insertValues the markers of the insert.
    std::function<void(const VKVLPRow& row, const Value& period, std::vector<VKVLPCompare>& columns,
                       std::vector<Value>& insertValues)>
        values;
};

// The compared columns of the period and the stretch.
std::vector<VKVLPCompare> StretchCompares(const wchar_t* periodColumn, const Value& period, const VKVLPRow& row) {
    // The period has to stay at index 0, since PeriodLast moves exactly that element to the end.
    // The kinds push their own columns behind these five.
    return {{periodColumn, period},
            {L"start_km=", row.Integer(L"KMN")},
            {L"start_m=", row.Integer(L"MN")},
            {L"end_km=", row.Integer(L"KMK")},
            {L"end_m=", row.Integer(L"MK")}};
}

// The insert's values for the tables that take the period last: the
// stretch, the kind's value, the period.
std::vector<Value> PeriodLast(const std::vector<VKVLPCompare>& columns) {
    // A left rotation by one: {period, KMN, MN, KMK, MK, value} becomes {KMN, MN, KMK, MK, value,
    // period}. It needs at least one element for begin() + 1 to be valid, which the five columns
    // of StretchCompares provide.
    std::vector<Value> values = KVLPValues(columns);
    std::rotate(values.begin(), values.begin() + 1, values.end());
    return values;
}

// The statements of one file row of the kind.
VKVLPRowStatements StretchRow(const VStretchKind& kind, const Value& period, const VKVLPRow& row) {
    // Select and insert come from one call of the kind's function, so the row that is searched for
    // and the row that would be inserted hold the same values.
    std::vector<VKVLPCompare> columns;
    std::vector<Value> insertValues;
    kind.values(row, period, columns, insertValues);
    return {KVLPSelect(kind.target.table, columns), KVLPStatement(kind.insert, insertValues)};
}

// The common path of the loaders at the end of the file: find the package file, get the way's
// current period, merge the way's rows into the kind's table, then finish the merge. A package
// without the file returns before the period is touched, so nothing is created for it.
void LoadStretches(VKVLPConvertContext& context, const VStretchKind& kind, const std::wstring& putglId,
                   const std::wstring& wayText) {
    const std::wstring path = FindPackageFile(context.m_folder, kind.file);
    if (path.empty()) return;
    std::wstring period;
    // Runs before the reader is opened, so a file that turns out to have no rows can still leave a
    // newly created period behind. A false result ends the load of this kind.
    if (!KVLP_FindOrCreatePeriod(context, period, wayText, kind.periodTable)) return;
    VRowsetXmlReader reader(path, L"");
    // With no row in the file the merge is never built, so neither MergeRow nor Finish runs. A
    // file that has rows, but none for this way, does go on to Finish.
    if (!reader.HasRow()) return;

    // The period id arrives as text; Scope() gives it back as the statement value that each row's
    // compare and insert use.
    VKVLPTableMerge merge(context, kind.target, period, wayText);
    const Value periodId = merge.Scope();
    ForEachWayRow(reader, putglId, [&](const VKVLPRow& row) {
        // The statements are built inside the callback, not before it, so a value that cannot be
        // converted throws while MergeRow, which was given the file name and the row, is running.
        merge.MergeRow(kind.file, row, [&] { merge.Merge(StretchRow(kind, periodId, row)); });
    });
    // Reached only after the walk over the rows has returned; an exception that leaves the walk
    // skips it.
    merge.Finish();
}

// The insert takes the period first, the same order as the compared columns, so KVLPValues fits
// its eight markers without a rotation.
const VStretchKind kSpeeds = {
    L"kv_vus.xml",
    L"APR_SPEED_PERIOD",
    {L"APR_SPEED", L"apr_speed_period_id", L"DELETE from APR_SPEED where (ID not in (?)) and apr_speed_period_id = ?",
     L"DELETE FROM APR_SPEED where apr_speed_period_id = ?"},
    L"insert into apr_speed(apr_speed_period_id, start_km, start_m, end_km, end_m, speed1, speed2, speed3) "
    L"values(?, ?, ?, ?, ?, ?, ?, ?)",
    [](const VKVLPRow& row, const Value& period, std::vector<VKVLPCompare>& columns, std::vector<Value>& insert) {
        columns = StretchCompares(L"apr_speed_period_id=", period, row);
        // The order of these three pushes is the order of speed1, speed2 and speed3 in the insert.
        // Swapping two of them would still run, but store the speeds in the wrong columns.
        columns.push_back({L"speed1=", row.Integer(L"VPASS")});
        columns.push_back({L"speed2=", row.Integer(L"VGR")});
        columns.push_back({L"speed3=", row.Integer(L"VPOR")});
        insert = KVLPValues(columns);
    }};

// The insert names the period last, hence PeriodLast: four stretch values, the type, then the
// period.
const VStretchKind kCrossties = {
    L"kv_gb.xml",
    L"APR_CROSSTIE_PERIOD",
    {L"APR_CROSSTIE", L"apr_crosstie_period_id",
     L"DELETE from APR_CROSSTIE where (ID not in (?)) and apr_crosstie_period_id=?",
     L"DELETE FROM APR_CROSSTIE where apr_crosstie_period_id = ?"},
    L"insert into apr_crosstie(start_km, start_m, end_km, end_m, enu_crosstie_type_id, apr_crosstie_period_id) "
    L"values(?, ?, ?, ?, ?, ?)",
    [](const VKVLPRow& row, const Value& period, std::vector<VKVLPCompare>& columns, std::vector<Value>& insert) {
        columns = StretchCompares(L"apr_crosstie_period_id=", period, row);
        // Only the exact text "1" selects the first name. Any other content, such as "2" or an
        // empty text, falls to the second.
        const wchar_t* type = row.Raw(L"GOD") == L"1" ? L"ЖБ (до 96)" : L"ЖБ";
        // The type's id is found by name in a sub-select, so the name has to match
        // enu_crosstie_type.name. The name is itself bound to the marker inside the sub-select.
        columns.push_back({L"enu_crosstie_type_id=",
                           Value::Lookup(L"(select id from enu_crosstie_type where name=?)", {std::wstring(type)})});
        insert = PeriodLast(columns);
    }};

// Nine markers: the period, the four bounds and four measured values, period first.
const VStretchKind kCheckSections = {
    L"kv_ku.xml",
    L"APR_CHECK_SECTIONS_PERIOD",
    {L"APR_CHECK_SECTIONS", L"apr_check_sections_period_id",
     L"DELETE from APR_CHECK_SECTIONS where (ID not in (?)) and apr_check_sections_period_id = ?",
     L"DELETE FROM APR_CHECK_SECTIONS where apr_check_sections_period_id = ?"},
    L"insert into apr_check_sections(apr_check_sections_period_id, start_km, start_m, end_km, end_m, avg_width, "
    L"avg_level, sko_width, sko_level) values(?, ?, ?, ?, ?, ?, ?, ?, ?)",
    [](const VKVLPRow& row, const Value& period, std::vector<VKVLPCompare>& columns, std::vector<Value>& insert) {
        columns = StretchCompares(L"apr_check_sections_period_id=", period, row);
        // These four are read as decimals, unlike the bounds, which are integers. Their order
        // repeats the insert's column list.
        columns.push_back({L"avg_width=", row.Decimal(L"MO_S")});
        columns.push_back({L"avg_level=", row.Decimal(L"MO_U")});
        columns.push_back({L"sko_width=", row.Decimal(L"SKO_S")});
        columns.push_back({L"sko_level=", row.Decimal(L"SKO_U")});
        insert = KVLPValues(columns);
    }};

// There is no value besides the stretch, so a stored row is recognised by its period and four
// bounds alone.
const VStretchKind kChamJoints = {
    L"kv_ups.xml",
    L"APR_CHAM_JOINT_PERIOD",
    {L"APR_CHAM_JOINT", L"apr_cham_joint_period_id",
     L"DELETE from APR_CHAM_JOINT where (ID not in (?)) and apr_cham_joint_period_id = ?",
     L"DELETE FROM APR_CHAM_JOINT where apr_cham_joint_period_id = ?"},
    L"insert into apr_cham_joint(apr_cham_joint_period_id, start_km, start_m, end_km, end_m) "
    L"values(?, ?, ?, ?, ?)",
    [](const VKVLPRow& row, const Value& period, std::vector<VKVLPCompare>& columns, std::vector<Value>& insert) {
        columns = StretchCompares(L"apr_cham_joint_period_id=", period, row);
        insert = KVLPValues(columns);
    }};

// The file gives the norm itself while the table stores an id of ENU_NORMA_WIDTH, so the value is
// translated by a sub-select.
const VStretchKind kNormaWidth = {
    L"kv_nsk.xml",
    L"APR_NORMA_WIDTH_PERIOD",
    {L"APR_NORMA_WIDTH", L"apr_norma_width_period_id",
     L"DELETE from APR_NORMA_WIDTH where (ID not in (?)) and apr_norma_width_period_id=?",
     L"DELETE FROM APR_NORMA_WIDTH where apr_norma_width_period_id = ?"},
    L"insert into apr_norma_width(start_km, start_m, end_km, end_m, enu_norma_width_id, apr_norma_width_period_id) "
    L"values(?, ?, ?, ?, ?, ?)",
    [](const VKVLPRow& row, const Value& period, std::vector<VKVLPCompare>& columns, std::vector<Value>& insert) {
        columns = StretchCompares(L"apr_norma_width_period_id=", period, row);
        // A norm of 1520 becomes the id of the row with NORMA=1520. A value marked mayBeNull is
        // passed on as it is, because in SQL NORMA=NULL is true for no row and the sub-select
        // could not find one.
        const Value norma = row.Integer(L"NORMA");
        columns.push_back({L"enu_norma_width_id=",
                           norma.mayBeNull
                               ? norma
                               : Value::Lookup(L"(select id from ENU_NORMA_WIDTH where NORMA=?)", norma.bound)});
        insert = PeriodLast(columns);
    }};

// The level norm kind of ID_NIT: "-1" right, "1" left, anything else none.
Value LevelKind(const std::wstring& rail) { return Value::Integer(rail == L"-1" ? 1 : rail == L"1" ? 3 : 2); }

const VStretchKind kNormaLevel = {
    L"kv_uvn.xml",
    L"APR_NORMA_LEVEL_PERIOD",
    {L"APR_NORMA_LEVEL", L"apr_norma_level_period_id",
     L"DELETE from APR_NORMA_LEVEL where (ID not in (?)) and apr_norma_level_period_id = ?",
     L"DELETE FROM APR_NORMA_LEVEL where apr_norma_level_period_id = ?"},
    L"insert into apr_norma_level(start_km, start_m, end_km, end_m, enu_norma_level_id, apr_norma_level_period_id) "
    L"values(?, ?, ?, ?, ?, ?)",
    [](const VKVLPRow& row, const Value& period, std::vector<VKVLPCompare>& columns, std::vector<Value>& insert) {
        columns = StretchCompares(L"apr_norma_level_period_id=", period, row);
        // The number goes into enu_norma_level_id directly, without a sub-select: "-1" stores 1,
        // "1" stores 3, and "0" or an empty text stores 2. The ids therefore have to agree with
        // the database.
        columns.push_back({L"enu_norma_level_id=", LevelKind(row.Raw(L"ID_NIT"))});
        insert = PeriodLast(columns);
    }};

const VStretchKind kLeftSide = {
    L"kv_ril.xml",
    L"APR_STRAIGHT_SIDE_PERIOD",
    {L"APR_STRAIGHT_SIDE", L"apr_straight_side_period_id",
     L"DELETE from APR_STRAIGHT_SIDE where (ID not in (?)) and apr_straight_side_period_id=?",
     L"DELETE FROM APR_STRAIGHT_SIDE where apr_straight_side_period_id = ?"},
    L"insert into apr_straight_side(start_km, start_m, end_km, end_m, enu_side_id, apr_straight_side_period_id) "
    L"values(?, ?, ?, ?, ?, ?)",
    [](const VKVLPRow& row, const Value& period, std::vector<VKVLPCompare>& columns, std::vector<Value>& insert) {
        columns = StretchCompares(L"apr_straight_side_period_id=", period, row);
        // The rows supply only the bounds; the side is this constant. It is compared as well as
        // inserted, so a stored stretch with the same bounds but another side does not count as
        // the same row.
        columns.push_back({L"enu_side_id=", Value::Integer(-1)});
        insert = PeriodLast(columns);
    }};

// Read only when the statement texts are listed; the loaders name their kind directly. A new kind
// has to be added here too, or its statements are left out of that list.
const VStretchKind* const kStretchKinds[] = {&kSpeeds,     &kCrossties,  &kCheckSections, &kChamJoints,
                                             &kNormaWidth, &kNormaLevel, &kLeftSide};

}  // namespace

// Lists the SQL of these loaders without a package file or a way: a sample row and a period of 1
// go through the same StretchRow that a real load uses.
VSqlTexts KvlpStretchStatementTexts() {
    VSqlTexts texts;
    for (const VStretchKind* kind : kStretchKinds) {
        KVLPListTarget(texts, kind->target);
        KVLPListRow(texts, WStringToUTF8(kind->file), StretchRow(*kind, Value::Integer(1), KVLPSampleRow()));
        // Some take a sub-select in place of a marker.
        texts.push_back({WStringToUTF8(kind->file) + " insert with markers only", kind->insert});
    }
    return texts;
}

// The loaders from here on differ only in the kind they pass. Each opens its own file and period,
// so none depends on another having run first.
void KVLP_LoadSpeeds(VKVLPConvertContext& context, const std::wstring& putglId, const std::wstring& wayText) {
    LoadStretches(context, kSpeeds, putglId, wayText);
}

void KVLP_LoadCrossties(VKVLPConvertContext& context, const std::wstring& putglId, const std::wstring& wayText) {
    LoadStretches(context, kCrossties, putglId, wayText);
}

void KVLP_LoadCheckSections(VKVLPConvertContext& context, const std::wstring& putglId, const std::wstring& wayText) {
    LoadStretches(context, kCheckSections, putglId, wayText);
}

void KVLP_LoadChamJoints(VKVLPConvertContext& context, const std::wstring& putglId, const std::wstring& wayText) {
    LoadStretches(context, kChamJoints, putglId, wayText);
}

void KVLP_LoadNormaWidth(VKVLPConvertContext& context, const std::wstring& putglId, const std::wstring& wayText) {
    LoadStretches(context, kNormaWidth, putglId, wayText);
}

void KVLP_LoadNormaLevel(VKVLPConvertContext& context, const std::wstring& putglId, const std::wstring& wayText) {
    LoadStretches(context, kNormaLevel, putglId, wayText);
}

void KVLP_LoadLeftSide(VKVLPConvertContext& context, const std::wstring& putglId, const std::wstring& wayText) {
    LoadStretches(context, kLeftSide, putglId, wayText);
}
