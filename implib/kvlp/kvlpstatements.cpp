/*
 * Holds the SQL shared by parts of the KVL-P import as constants and small builders, and lists it
 * as named texts. KvlpStatementTexts starts from the constants, widening the narrow ones, then
 * adds the inserts derived from the column declarers, the period texts of six keys and the lists
 * kept by other import files. A constant added here has to be entered in that list by hand.
 */
#include "implib/kvlp/kvlpstatements.h"

#include "baselib/text.h"
#include "implib/common/commonstatements.h"
#include "implib/kvlp/kvlpadmworker.h"
#include "implib/kvlp/kvlpdirectionworkers.h"
#include "implib/kvlp/kvlpkmworker.h"
#include "implib/kvlp/kvlpperiods.h"
#include "implib/kvlp/kvlppointworkers.h"
#include "implib/kvlp/kvlprailworkers.h"
#include "implib/kvlp/kvlpsectionworkers.h"

const wchar_t* const kClearDirectionsSql = L"delete from adm_direction where code = ?";
// The ways are found through their direction's row, so once kClearDirectionsSql has removed that
// row the subselect yields nothing: clear the ways first.
const wchar_t* const kClearWaysSql =
    L"delete from adm_way where adm_direction_id in (select id from adm_direction where code = ?)";
const char* const kKvlpDirectionsSql = "select d.code, d.ENU_DIR_TYPE_ID, d.id from ADM_DIRECTION d order by d.code";
// The left join keeps a way whose direction is missing, with a null direction code.
const char* const kKvlpWayMapSql =
    "select d.code, w.code, w.id from ADM_WAY w left join ADM_DIRECTION d on w.ADM_DIRECTION_ID = d.id order by "
    "d.code, w.code";
const char* const kKvlpDirectionMapsSql = "select d.code, d.enu_dir_type_id, d.name from ADM_DIRECTION d";
const wchar_t* const kSetDefaultKmLengthSql = L"update SRV_OPTIONS set DEFAULT_KM_LENGTH = ?";
// The cast fails on a code that is no number, so the caller has to check the code before it binds
// it.
const wchar_t* const kKvlpStationIdSql =
    L"select ID from ADM_STATION where code = cast(? as integer) and adm_road_id = ? and adm_nod_id = ?";

std::wstring WayClearSql(const char* table) {
    // A table name cannot be a marker, so it is joined into the text and must come from the code,
    // as REPAIR_PROJECT does below.
    return L"DELETE FROM " + StringToWString(table) + L" where adm_way_id = ?";
}

VSqlTexts KvlpPeriodStatementTexts(const std::wstring& key) {
    const VPeriodTable period = PeriodTableOf(key);
    return {{"ClearPeriodSql", ClearPeriodSql(period, key)},
            {"CurrentPeriodSql", CurrentPeriodSql(period)},
            {"LastEndedPeriodSql", LastEndedPeriodSql(period)},
            {"InsertPeriodSql", InsertPeriodSql(period)}};
}

VSqlTexts KvlpStatementTexts() {
    VSqlTexts texts = {
        {"kClearDirectionsSql", kClearDirectionsSql},
        {"kClearWaysSql", kClearWaysSql},
        {"kKvlpDirectionsSql", StringToWString(kKvlpDirectionsSql)},
        {"kKvlpWayMapSql", StringToWString(kKvlpWayMapSql)},
        {"kKvlpDirectionMapsSql", StringToWString(kKvlpDirectionMapsSql)},
        {"kSetDefaultKmLengthSql", kSetDefaultKmLengthSql},
        {"kKvlpStationIdSql", kKvlpStationIdSql},
    };
    texts.push_back({"DeclareKvlpDirectionColumns", DeclaredInsertText("ADM_DIRECTION", DeclareKvlpDirectionColumns)});
    texts.push_back({"DeclareKvlpWayColumns", DeclaredInsertText("ADM_WAY", DeclareKvlpWayColumns)});
    texts.push_back({"DeclareKvlpKmColumns", DeclaredInsertText("TPL_NST_KM", DeclareKvlpKmColumns)});
    // Both entries carry the name WayClearSql, so a name does not identify one text in this list.
    for (const char* table : {"REPAIR_PROJECT", "APR_CRV_POINTS"}) texts.push_back({"WayClearSql", WayClearSql(table)});
    // The period keys of the kinds with a way period, and a fast-train key.
    for (const wchar_t* key : {L"TPL_NST_KM", L"TPL_SWITCH", L"TPL_STATION_SECTION", L"TPL_DIST_SECTION",
                               L"TPL_PDB_SECTION", L"___SPEED_ALLEGRO___"})
        AppendSqlTexts(texts, KvlpPeriodStatementTexts(key));
    AppendSqlTexts(texts, KvlpAdmStatementTexts());
    AppendSqlTexts(texts, KvlpPointStatementTexts());
    AppendSqlTexts(texts, KvlpSectionStatementTexts());
    AppendSqlTexts(texts, KvlpRailStatementTexts());
    return texts;
}
