#pragma once
// The statement texts of the database layer's own questions and updates: the
// service-table facts, the coordinate procedures, the kilometre starts,
// whether a transaction is open and the constraint texts. Every value goes in
// through a "?" marker.
namespace dbsql {

inline constexpr char kDatabaseVersion[] = "select max(version) from srv_version;";
// Whether the version table exists: 1 or 0.
inline constexpr char kVersionTableCount[] =
    "select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'SRV_VERSION'";
// The whole days that have passed since the newest backup.
inline constexpr char kDaysSinceBackup[] =
    "select cast(floor(current_timestamp - time_backup) as integer) from "
    "srv_backup where id=(select max(id) from srv_backup);";
inline constexpr char kDaysSinceCreation[] =
    "select cast((cast(current_date as timestamp) - date_comp) as integer) from "
    "srv_version where id=(select min(id) from srv_version);";
// Structures before the backup table kept the last backup in the version row.
inline constexpr char kDaysSinceVersionBackup[] =
    "select cast((cast(current_date as timestamp) - last_backup) as integer) from srv_version "
    "where version=(select max(version) from srv_version);";
inline constexpr char kDaysSinceCheck[] =
    "select cast((cast(current_date as timestamp) - last_check) as integer) from srv_version "
    "where version=(select max(version) from srv_version) and last_check is not null and "
    "last_check != '01-01-1970';";
inline constexpr char kCharset[] = "SELECT r.RDB$CHARACTER_SET_NAME FROM RDB$DATABASE r;";
inline constexpr char kDatabaseId[] = "select cast(db_id as varchar(32)) from srv_db_info;";
inline constexpr char kLocalFolder[] = "select path from srv_local_folder;";
inline constexpr char kEkasuiVersion[] = "select max(ekasui_ver) from srv_ekasui;";

// Way id, kilometre, metre.
inline constexpr char kAbsCoord[] = "select ABSCOORD from get_abscoord_fast(?, ?, ?, CURRENT_DATE)";
// Way id, absolute coordinate.
inline constexpr char kRealCoord[] = "select KM, M from get_realcoord_fast(?, ?, CURRENT_DATE)";

// The whole table's kilometres, for a clerk who asks for all.
inline constexpr char kResetKmAbsStart[] = "update tpl_nst_km set abs_start=null";
inline constexpr char kUpdateKmAbsStart[] =
    "update tpl_nst_km set abs_start=(select abscoord from tpl_nst_km_period left join "
    "get_abscoord_base(tpl_nst_km_period.adm_way_id, tpl_nst_km.km, tpl_nst_km.start_m, "
    "tpl_nst_km_period.start_date) on 1=1 where tpl_nst_km_period.id=tpl_nst_km.tpl_nst_km_period_id) where "
    "tpl_nst_km.abs_start is null";
// The kilometres of the ways of one direction (its code), found through the
// indexes of the ways and periods: another direction's rows are not touched.
inline constexpr char kResetDirectionKmAbsStart[] =
    "execute block (direction_code varchar(20) = ?) as declare period_id integer; begin "
    "for select p.id from adm_direction d join adm_way w on w.adm_direction_id = d.id join tpl_nst_km_period p "
    "on p.adm_way_id = w.id where d.code = :direction_code into :period_id do "
    "update tpl_nst_km set abs_start = null where tpl_nst_km_period_id = :period_id and abs_start is not null; end";
inline constexpr char kUpdateDirectionKmAbsStart[] =
    "execute block (direction_code varchar(20) = ?) as declare period_id integer; declare way_id integer; "
    "declare start_date date; begin "
    "for select p.id, p.adm_way_id, p.start_date from adm_direction d join adm_way w on w.adm_direction_id = d.id "
    "join tpl_nst_km_period p on p.adm_way_id = w.id where d.code = :direction_code "
    "into :period_id, :way_id, :start_date do "
    "update tpl_nst_km k set k.abs_start = (select abscoord from get_abscoord_base(:way_id, k.km, k.start_m, "
    ":start_date)) where k.tpl_nst_km_period_id = :period_id and k.abs_start is null; end";

// A transaction's number: a row while that transaction is open.
inline constexpr char kTransactionIsOpen[] = "select 1 from mon$transactions where mon$transaction_id=?";

// Constraint name.
inline constexpr char kConstraintErrorText[] = "select description from SRV_ERROR_TYPES where constr_name=?";

// Run as the administrator.
inline constexpr char kRecomputeIndexStatistics[] =
    "EXECUTE BLOCK AS declare variable index_name VARCHAR(31); BEGIN for select RDB$INDEX_NAME from "
    "RDB$INDICES into :index_name do execute statement 'SET statistics INDEX ' || :index_name || ';'; END";

}  // namespace dbsql
