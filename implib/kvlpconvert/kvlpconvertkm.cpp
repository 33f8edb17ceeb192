// Loaders of non-standard kilometres, switches and curves.
#include "baselib/log.h"
#include "implib/kvlpconvert/kvlpconvertcontext.h"
#include "implib/kvlpconvert/kvlpconvertloaders.h"
#include "implib/kvlpconvert/kvlpconvertmerge.h"
#include "implib/kvlpconvert/kvlpconvertstatements.h"
#include "implib/kvlpconvert/kvlpconvertway.h"
#include "implib/common/packagefile.h"
#include "implib/common/rowsetxmlreader.h"

namespace {

using Value = VKVLPSqlValue;

// Each target names a table, its period column and two deletes: one spares the listed IDs of a
// period, the other empties the period. Both are bound to a period, so rows of other periods stay.
// In the first, the ID list comes before the period.
const VKVLPMergeTarget kKm = {L"TPL_NST_KM", L"tpl_nst_km_period_id",
                              L"DELETE from TPL_NST_KM where (ID not in (?)) and tpl_nst_km_period_id=?",
                              L"DELETE FROM TPL_NST_KM where tpl_nst_km_period_id = ?"};
const VKVLPMergeTarget kSwitch = {L"TPL_SWITCH", L"tpl_switch_period_id",
                                  L"DELETE from TPL_SWITCH where (ID not in (?)) and tpl_switch_period_id = ?",
                                  L"DELETE FROM TPL_SWITCH where tpl_switch_period_id = ?"};
// Plan and level rows hang on the same kind of period but lie in separate tables, so each needs
// its own target, and a delete for one leaves the other's rows alone.
const VKVLPMergeTarget kPlan = {L"APR_ZLINE_PLAN", L"apr_zline_period_id",
                                L"DELETE from APR_ZLINE_PLAN where (ID not in (?)) and apr_zline_period_id = ?",
                                L"DELETE FROM APR_ZLINE_PLAN where apr_zline_period_id = ?"};
const VKVLPMergeTarget kLevel = {L"APR_ZLINE_LEVEL", L"apr_zline_period_id",
                                 L"DELETE from APR_ZLINE_LEVEL where (ID not in (?)) and apr_zline_period_id = ?",
                                 L"DELETE FROM apr_zline_level where apr_zline_period_id = ?"};

// Finds the type by its number, so no ID is fixed in the code. SwitchRow puts the same text into
// its select and its insert, so that both mean the same type.
const wchar_t* const kPointTypeDefault = L"(select id from enu_point_object_type where number=100)";
// Its point type and cross mark take sub-selects in place of their markers.
const wchar_t* const kSwitchInsert =
    L"insert into tpl_switch(tpl_switch_period_id, enu_side_id, enu_switch_dir_id, km, m, num, "
    L"enu_point_object_type_id, enu_cross_mark_id) values(?, ?, ?, ?, ?, ?, ?, ?)";
// The marker takes the mark's text, which CrossMark supplies after its renaming.
const wchar_t* const kCrossMarkLookup = L"(select id from enu_cross_mark where mark=?)";

// Side of a switch from H_ID_OTB and its direction from H_ID_POSH.
Value SwitchSideValue(std::int32_t otb) { return Value::Integer(otb == 2 ? -1 : otb == 3 ? 1 : 0); }
// Any code other than 2 gives -1. The side differs: 2 gives -1, 3 gives 1, and other codes give
// the neutral 0.
Value SwitchDirectionValue(std::int32_t posh) { return Value::Integer(posh == 2 ? 1 : -1); }

// The cross mark of TYPE, "Гр.пути" standing for "Обрыв".
Value CrossMark(const VKVLPRow& row) {
    // A row without TYPE gets a null mark instead of a lookup for an empty text.
    if (row.IsMissing(L"TYPE")) return Value::Null();
    std::wstring mark = row.Raw(L"TYPE");
    if (mark == L"Гр.пути") mark = L"Обрыв";
    Value lookup = Value::Lookup(kCrossMarkLookup, {mark});
    // Lookup was given just the SQL and the mark, so the attribute the value came from is set
    // separately.
    lookup.attribute = L"TYPE";
    return lookup;
}

// A row of the kilometre lengths, of the missing kilometres.
VKVLPRowStatements KmLengthRow(const Value& period, const VKVLPRow& row) {
    // The length is bound twice in the insert, as len and as end_m: KM 12 with L 900 is stored as
    // length 900 from metre 0 to 900. The select compares period, km and len, so start_m and end_m
    // play no part in finding a stored row.
    const Value km = row.Integer(L"KM"), length = row.Integer(L"L");
    return {KVLPSelect(L"TPL_NST_KM", {{L"tpl_nst_km_period_id=", period}, {L"km=", km}, {L"len=", length}}),
            KVLPStatement(L"insert into tpl_nst_km(tpl_nst_km_period_id, km, len, start_m, end_m) "
                          L"values(?, ?, ?, 0, ?)",
                          {period, km, length, length})};
}
VKVLPRowStatements MissingKmRow(const Value& period, const VKVLPRow& row) {
    // A missing kilometre is a row of length 0 in the same table: KM 15 gives km 15, len 0. The
    // select has to carry the same literal 0 as the insert, or the stored row would not be found
    // again.
    const Value km = row.Integer(L"KM");
    return {KVLPSelect(L"TPL_NST_KM",
                       {{L"tpl_nst_km_period_id=", period}, {L"km=", km}, {L"len=", Value::Expression(L"0")}}),
            KVLPStatement(L"insert into tpl_nst_km(tpl_nst_km_period_id, km, len) values(?, ?, 0)", {period, km})};
}

VKVLPRowStatements SwitchRow(const Value& period, const VKVLPRow& row) {
    // Both codes are mapped by plain integer functions, so they are read as required numbers, not
    // as Values like the columns below. H_ID_OTB 3 with H_ID_POSH 2 gives side 1 and direction 1.
    const Value side = SwitchSideValue(row.RequiredInteger(L"H_ID_OTB"));
    const Value direction = SwitchDirectionValue(row.RequiredInteger(L"H_ID_POSH"));
    const Value km = row.Integer(L"KM"), m = row.Integer(L"M"), number = row.Key(L"NOM");
    const Value mark = CrossMark(row);
    // The select compares all eight columns that the insert fills, so a switch stored at m 100 is
    // not found when the file says 120. The insert's values must keep the order of the columns in
    // kSwitchInsert.
    return {KVLPSelect(L"TPL_SWITCH", {{L"tpl_switch_period_id=", period},
                                       {L"enu_side_id=", side},
                                       {L"enu_switch_dir_id = ", direction},
                                       {L"km = ", km},
                                       {L"m = ", m},
                                       {L"num = ", number},
                                       {L"enu_point_object_type_id=", Value::Expression(kPointTypeDefault)},
                                       {L"enu_cross_mark_id=", mark}}),
            KVLPStatement(kSwitchInsert,
                          {period, side, direction, km, m, number, Value::Expression(kPointTypeDefault), mark})};
}

VKVLPRowStatements PlanRow(const Value& period, const VKVLPRow& row) {
    // One list serves the select and the insert, so its order must be that of the insert's eleven
    // columns. Two swapped entries would still fit the markers but store values in the wrong
    // columns. BOOL_KRIV goes in as the side unmapped, unlike the side of a switch.
    const std::vector<VKVLPCompare> columns = {
        {L"apr_zline_period_id=", period},       {L"enu_side_id=", row.Integer(L"BOOL_KRIV")},
        {L"crv_start_km=", row.Integer(L"KMN")}, {L"crv_start_m=", row.Integer(L"MN")},
        {L"crv_end_km=", row.Integer(L"KMK")},   {L"crv_end_m=", row.Integer(L"MK")},
        {L"crv_len_1=", row.Decimal(L"L1")},     {L"crv_len_2=", row.Decimal(L"L2")},
        {L"radius=", row.Decimal(L"R")},         {L"wear=", row.Decimal(L"IZNOS")},
        {L"width=", row.Decimal(L"SHIR")}};
    return KVLPRowOf(L"APR_ZLINE_PLAN", columns,
                     L"insert into APR_ZLINE_PLAN(apr_zline_period_id, enu_side_id, crv_start_km, "
                     L"crv_start_m, crv_end_km, crv_end_m, crv_len_1, crv_len_2, radius, wear, "
                     L"width) values(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
}

VKVLPRowStatements LevelRow(const Value& period, const VKVLPRow& row) {
    // The eight entries follow the insert's column order, as in PlanRow. The bounds have the same
    // attribute names as in the plan file but go to the lvl_ columns.
    const std::vector<VKVLPCompare> columns = {
        {L"apr_zline_period_id=", period},     {L"lvl_start_km=", row.Integer(L"KMN")},
        {L"lvl_start_m=", row.Integer(L"MN")}, {L"lvl_end_km=", row.Integer(L"KMK")},
        {L"lvl_end_m=", row.Integer(L"MK")},   {L"lvl_len_1=", row.Decimal(L"LU1")},
        {L"lvl_len_2=", row.Decimal(L"LU2")},  {L"lvl=", row.Decimal(L"VOZV")}};
    return KVLPRowOf(L"APR_ZLINE_LEVEL", columns,
                     L"insert into APR_ZLINE_LEVEL(apr_zline_period_id, lvl_start_km, lvl_start_m, "
                     L"lvl_end_km, lvl_end_m, lvl_len_1, lvl_len_2, lvl) values(?, ?, ?, ?, ?, "
                     L"?, ?, ?)");
}

// The file's full path, logged "Не найден файл" when it is missing.
std::wstring FileOrLog(const VKVLPConvertContext& context, const wchar_t* name) {
    // The result is empty for a missing file, so the log line joins the folder and name itself.
    // Callers have to test for empty before opening a reader.
    const std::wstring path = FindPackageFile(context.m_folder, name);
    if (path.empty()) VLogStream(1) << L"Не найден файл " << JoinPackagePath(context.m_folder, name);
    return path;
}

}  // namespace

// Collects the SQL of this group by running the real row builders on a sample row, so the listed
// texts follow any change to them. A new target or row builder has to be added here to be listed.
VSqlTexts KvlpKmStatementTexts() {
    VSqlTexts texts;
    for (const VKVLPMergeTarget* target : {&kKm, &kSwitch, &kPlan, &kLevel}) KVLPListTarget(texts, *target);
    const Value period = Value::Integer(1);
    const VKVLPRow row = KVLPSampleRow();
    KVLPListRow(texts, "kilometre length", KmLengthRow(period, row));
    KVLPListRow(texts, "missing kilometre", MissingKmRow(period, row));
    KVLPListRow(texts, "switch", SwitchRow(period, row));
    // The listing of SwitchRow covers the form with sub-selects; this adds the bare text with its
    // eight markers.
    texts.push_back({"switch insert with markers only", kSwitchInsert});
    KVLPListRow(texts, "curve plan", PlanRow(period, row));
    KVLPListRow(texts, "curve level", LevelRow(period, row));
    return texts;
}

void KVLP_LoadKm(VKVLPConvertContext& context, const std::wstring& putglId, const std::wstring& wayText) {
    const std::wstring lengths = FindPackageFile(context.m_folder, L"kv_kmnest.xml");
    // Checked before the period is asked for, so a folder without this file creates no period. The
    // missing kilometres are then not loaded either.
    if (lengths.empty()) return;
    std::wstring period;
    if (!KVLP_FindOrCreatePeriod(context, period, wayText, L"TPL_NST_KM_PERIOD")) return;
    VRowsetXmlReader lengthRows(lengths, L"");
    // Leaves before a merge exists, so none of its deletes can run and the stored kilometres stay.
    if (!lengthRows.HasRow()) return;

    // Both files feed this one merge. With a merge for each, the second one's delete would cover
    // the same period without knowing the IDs that came from the first file.
    VKVLPTableMerge merge(context, kKm, period, wayText);
    const Value periodId = merge.Scope();
    // The statements are built inside the callback, so a value that cannot be read fails within
    // MergeRow, which has the file name and the row at hand.
    ForEachWayRow(lengthRows, putglId, [&](const VKVLPRow& row) {
        merge.MergeRow(L"kv_kmnest.xml", row, [&] { merge.Merge(KmLengthRow(periodId, row)); });
    });

    // Missing kilometres: a file that is not there, or has no rows, adds none.
    const std::wstring missing = FindPackageFile(context.m_folder, L"kv_nesykm.xml");
    if (!missing.empty()) {
        VRowsetXmlReader missingRows(missing, L"");
        ForEachWayRow(missingRows, putglId, [&](const VKVLPRow& row) {
            merge.MergeRow(L"kv_nesykm.xml", row, [&] { merge.Merge(MissingKmRow(periodId, row)); });
        });
    }
    // Has to come after both files, once the rows of the whole period have been merged.
    merge.Finish();
}

void KVLP_LoadSwitches(VKVLPConvertContext& context, const std::wstring& putglId, const std::wstring& wayText) {
    const std::wstring path = FindPackageFile(context.m_folder, L"kv_str.xml");
    if (path.empty()) return;
    std::wstring period;
    if (!KVLP_FindOrCreatePeriod(context, period, wayText, L"TPL_SWITCH_PERIOD")) return;
    VRowsetXmlReader reader(path, L"");
    // A file without any rows ends the load here, but one that has rows only for other ways goes
    // on to Finish with nothing merged.
    if (!reader.HasRow()) return;

    VKVLPTableMerge merge(context, kSwitch, period, wayText);
    const Value periodId = merge.Scope();
    ForEachWayRow(reader, putglId, [&](const VKVLPRow& row) {
        merge.MergeRow(L"kv_str.xml", row, [&] { merge.Merge(SwitchRow(periodId, row)); });
    });
    merge.Finish();
}

void KVLP_LoadCurves(VKVLPConvertContext& context, const std::wstring& putglId, const std::wstring& wayText) {
    // Plan and level share one period, so it is fetched before either file is looked for; without
    // it neither table is touched.
    std::wstring period;
    if (!KVLP_FindOrCreatePeriod(context, period, wayText, L"APR_ZLINE_PERIOD")) return;

    const std::wstring plan = FileOrLog(context, L"kv_p_kriv.xml");
    // A missing plan file is just logged, and the level file is still loaded.
    if (!plan.empty()) {
        VRowsetXmlReader reader(plan, L"");
        // A plan file without rows ends the kind: the level file is not read.
        if (!reader.HasRow()) return;
        VKVLPTableMerge merge(context, kPlan, period, wayText);
        const Value periodId = merge.Scope();
        ForEachWayRow(reader, putglId, [&](const VKVLPRow& row) {
            merge.MergeRow(L"kv_p_kriv.xml", row, [&] { merge.Merge(PlanRow(periodId, row)); });
        });
        // The plan is finished before the level file is opened, so a level file that does not
        // parse leaves the plan's changes pending in the transaction.
        merge.Finish();
    }

    const std::wstring level = FileOrLog(context, L"kv_u_kriv.xml");
    if (level.empty()) return;
    VRowsetXmlReader reader(level, L"");
    if (!reader.HasRow()) return;
    // A second merge on the same period, since a target names one table.
    VKVLPTableMerge merge(context, kLevel, period, wayText);
    const Value periodId = merge.Scope();
    ForEachWayRow(reader, putglId, [&](const VKVLPRow& row) {
        merge.MergeRow(L"kv_u_kriv.xml", row, [&] { merge.Merge(LevelRow(periodId, row)); });
    });
    merge.Finish();
}
