/*
 * Loads one road's units and ПДБ sections from kv_podr.xml and kv_putgl.xml into the database, all
 * inside the transaction of the context. Both files are read before anything is locked or deleted,
 * so a file that does not parse ends the load with the old rows untouched. Then the keys are
 * locked, the road's units deleted, and three passes over the same rows rebuild them from the top
 * down, each looking up its parents by code among the rows already there. AdminLoad carries the
 * shared transaction, statements and progress through these steps. The load issues no commit
 * itself; it only sets m_loaded at the end.
 */
#include "implib/kvlpconvert/kvlpconvertadmin.h"

#include <boost/format.hpp>
#include <map>
#include <optional>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/progress.h"
#include "baselib/text.h"
#include "implib/common/directionlock.h"
#include "implib/common/identityclash.h"
#include "implib/common/importvalues.h"
#include "implib/common/packagefile.h"
#include "implib/common/rowsetxmlreader.h"
#include "implib/common/wayqueries.h"
#include "implib/kvlpconvert/kvlpconvertmerge.h"
#include "implib/kvlpconvert/kvlpconvertstatements.h"
#include "implib/kvlpconvert/kvlpconvertway.h"

// The joined text is the road's key in this load: the statements below compare the same expression
// with m_roadText, so a change of its form here has to be made in them too.
const wchar_t* const kKVLPRoadsQuery = L"select code || ' - ' || name from adm_road";

namespace {

// Units of the road and their ids.
const wchar_t* const kDeleteRoadUnits =
    L"delete from adm_pchu where adm_distantion_id in (select d.id from adm_distantion d inner join "
    L"adm_road r on r.id=d.adm_road_id where (r.code || ' - ' || r.name) = ?)";
// Distances are only looked up, never created here.
const wchar_t* const kDistanceId =
    L"select d.id from adm_distantion d inner join adm_road r on r.id=d.adm_road_id where d.code=? "
    L"and r.code || ' - ' || r.name = ?";
const wchar_t* const kPchuIdInDistance = L"select id from adm_pchu where code=? and adm_distantion_id=?";
const wchar_t* const kPchuInsert = L"insert into adm_pchu(adm_distantion_id, code, fio) values(?, ?, ?)";
// Looks the unit up by the codes on the path from the road down, because a row of the file names
// its parents by code and not by id.
const wchar_t* const kPchuId =
    L"select u.id from adm_pchu u inner join adm_distantion d on d.id=u.adm_distantion_id "
    L"inner join adm_road r on r.id=d.adm_road_id where d.code=? and u.code=? and r.code || ' - ' || r.name = ?";
const wchar_t* const kPdIdInPchu = L"select id from adm_pd where code=? and adm_pchu_id=?";
const wchar_t* const kPdInsert = L"insert into adm_pd(adm_pchu_id, code, fio) values(?, ?, ?)";
const wchar_t* const kPdId =
    L"select p.id from adm_pd p inner join adm_pchu u on u.id=p.adm_pchu_id inner join adm_distantion d on "
    L"d.id=u.adm_distantion_id inner join adm_road r on r.id=d.adm_road_id where d.code=? and "
    L"u.code=? and p.code=? and r.code || ' - ' || r.name = ?";
const wchar_t* const kPdbIdInPd = L"select id from adm_pdb where code=? and adm_pd_id=?";
const wchar_t* const kPdbInsert = L"insert into adm_pdb(adm_pd_id, code, fio) values(?, ?, ?)";
// The way and its current section period.
const wchar_t* const kWayId = L"select w.id from adm_way w inner join adm_direction d on d.id=w.adm_direction_id where "
                              L"(d.code || ' - ' || w.code)=?";
// Both bounds are inclusive, so a period that starts or ends today still counts as current.
const wchar_t* const kSectionPeriodId = L"select id from tpl_pdb_section_period where adm_way_id=? and "
                                        L"start_date <= CURRENT_DATE and CURRENT_DATE <= end_date";
// The range takes in the current date, so kSectionPeriodId finds the new period when it is asked
// again right after the insert.
const wchar_t* const kSectionPeriodInsert =
    L"insert into tpl_pdb_section_period(adm_way_id, start_date, end_date) values(?, "
    L"'01.01.1970', '31.12.9999')";
// The section of a ПДБ unit on one way.
const wchar_t* const kSectionId = L"select id from tpl_pdb_section where tpl_pdb_section_period_id=? and adm_pdb_id=?";
// Moves the end only forward, comparing kilometres first and metres within an equal kilometre.
// With 12 km 300 m stored, 12 km 500 m replaces it, while 11 km 900 m changes nothing. The
// kilometre is bound three times and the metre twice, in the order of the question marks.
const wchar_t* const kSectionEndWiden = L"update tpl_pdb_section set end_km=?, end_m=? where id=? and (?>end_km or "
                                        L"?=end_km and ?>end_m)";
// The mirror of the statement above: the start moves only towards smaller coordinates.
const wchar_t* const kSectionStartWiden =
    L"update tpl_pdb_section set start_km=?, start_m=? where id=? and (?<start_km or "
    L"?=start_km and ?<start_m)";
const wchar_t* const kSectionInsert =
    L"insert into tpl_pdb_section(tpl_pdb_section_period_id, adm_pdb_id, start_km, start_m, "
    L"end_km, end_m) values(?, ?, ?, ?, ?, ?)";

// A text of the file, and a missing one as NULL.
std::optional<std::wstring> Nullable(const std::wstring& text) {
    if (text == kMissingValue) return std::nullopt;
    return text;
}

// The rows of a file; throws "Ошибка разбора XML" when it does not parse.
void Load(VRowsetXmlReader& reader, const std::wstring& path) {
    if (!reader.Load(path))
        throw V_SIMPLE_EXCEPTION(L"Ошибка разбора XML", (boost::wformat(L"Ошибка разбора файла %s") % path).str());
}

// Keeps references to the context's transaction and to the caller's progress pointer, so it must
// not outlive either of them.
class AdminLoad {
public:
    AdminLoad(VKVLPAdminContext& context, VProgressPtr& progress)
        : database_(context.m_database),
          transaction_(*context.m_uiTransaction),
          statements_(context.m_database, *context.m_uiTransaction),
          progress_(progress) {}

    // The one id the statement gives with the values bound.
    template <class... Values>
    std::optional<std::int64_t> Id(const wchar_t* sql, const Values&... values) {
        // The values are bound in the order of the question marks in the text. Callers take an
        // empty result as "no such row".
        VIBSqlStatement& statement = statements_.Prepared(sql);
        statement.SetAll(values...);
        return KVLPSingleId(statement);
    }
    template <class... Values>
    void Execute(const wchar_t* sql, const Values&... values) {
        VIBSqlStatement& statement = statements_.Prepared(sql);
        statement.SetAll(values...);
        statement.Execute();
    }
    // An insert of a row of `table` that takes its ID from the identity.
    template <class... Values>
    void Insert(const char* table, const wchar_t* sql, const Values&... values) {
        // The callable holds the values by reference, so it is good only for the duration of this
        // call.
        InsertWithFreshId(database_, transaction_, table, [&] { Execute(sql, values...); });
    }
    void Step() {
        if (progress_) progress_->Step(0);
    }

    // Calls `unit` for each row of that H_ID_TYPE, from the first row on.
    template <class Unit>
    void Pass(VRowsetXmlReader& units, const wchar_t* type, Unit unit) {
        // Going back to the first row lets one loaded reader serve several passes; a file without
        // rows makes the pass do nothing.
        if (!units.First()) return;
        do {
            // In a do-while loop, continue goes to the condition, so Next still moves on past a
            // skipped row.
            if (units.GetValue(L"H_ID_TYPE") != type) continue;
            Step();
            unit();
        } while (units.Next());
    }

private:
    std::shared_ptr<VIBDatabase> database_;
    VIBTransaction& transaction_;
    VKVLPStatements statements_;
    VProgressPtr& progress_;
};

// The section of a ПДБ unit on one way, created or widened to take in the row's range.
void LoadSection(AdminLoad& load, VRowsetXmlReader& units, std::int64_t periodId, std::int64_t pdbId) {
    // The coordinates stay together as texts so that the log line can show all four, whichever of
    // them fails to read.
    const std::wstring texts[] = {units.GetValue(L"KMN"), units.GetValue(L"MN"), units.GetValue(L"KMK"),
                                  units.GetValue(L"MK")};
    std::int32_t numbers[4] = {};
    for (size_t i = 0; i < 4; ++i) {
        const std::optional<std::int32_t> number = ReadInteger<std::int32_t>(texts[i]);
        if (!number) {
            VLogStream(1) << L"Ошибочная координата участка ПДБ в БД КВЛ-П: km=\"" << texts[0] << L"\"; m=\""
                          << texts[1] << L"\"; km=\"" << texts[2] << L"\"; m=\"" << texts[3] << L"\"; npdb=\""
                          << units.GetValue(L"NPDB") << L"\".";
            // One unreadable coordinate leaves out the whole range; nothing has been written for
            // it yet, and the unit itself stays.
            return;
        }
        numbers[i] = *number;
    }
    const std::int32_t startKm = numbers[0], startM = numbers[1], endKm = numbers[2], endM = numbers[3];
    // A unit may have several rows on one way, and they all end up in one section that only grows.
    // Rows of 5 km 0 m to 6 km 0 m and 9 km 0 m to 10 km 0 m give 5 km 0 m to 10 km 0 m, the gap
    // between them included.
    if (const std::optional<std::int64_t> sectionId = load.Id(kSectionId, periodId, pdbId)) {
        load.Execute(kSectionEndWiden, endKm, endM, *sectionId, endKm, endKm, endM);
        load.Execute(kSectionStartWiden, startKm, startM, *sectionId, startKm, startKm, startM);
    } else {
        load.Insert("TPL_PDB_SECTION", kSectionInsert, periodId, pdbId, startKm, startM, endKm, endM);
    }
}

}  // namespace

// Lists the statements declared in this file, so a new one has to be added here as well.
VSqlTexts KvlpAdminStatementTexts() {
    VSqlTexts texts;
    for (const wchar_t* text : {kKVLPRoadsQuery, kDeleteRoadUnits, kDistanceId, kPchuIdInDistance, kPchuInsert, kPchuId,
                                kPdIdInPchu, kPdInsert, kPdId, kPdbIdInPd, kPdbInsert, kWayId, kSectionPeriodId,
                                kSectionPeriodInsert, kSectionId, kSectionEndWiden, kSectionStartWiden, kSectionInsert})
        texts.push_back({"kvlp admin", text});
    return texts;
}

// Throws when a file does not parse or the locks are refused. A missing unit file ends the load
// quietly with m_loaded unset, whereas a missing way file is only logged: the units are still
// loaded, but without sections.
void KVLP_ConvertAdminSections(VKVLPAdminContext& context, VDirectionsHeld held, std::chrono::milliseconds patience) {
    const std::wstring road = context.m_roadText;
    // A transaction that is already active is carried on. This has to come before AdminLoad is
    // made, which prepares its work on that transaction.
    if (!context.m_uiTransaction->IsActive()) *context.m_uiTransaction = context.m_database->StartTransaction();
    VProgressPtr progress = MakeProgressWindow(1, L"Загрузка данных КВЛ-П", false);
    ProgressSetRange(progress, 0, 0);
    AdminLoad load(context, progress);

    // Main ways: PUTGL_ID to "NHAPR - NPUT", the first row of an id kept.
    std::map<std::wstring, std::wstring> ways;
    const std::wstring wayPath = FindPackageFile(context.m_folder, L"kv_putgl.xml");
    const std::wstring unitPath = FindPackageFile(context.m_folder, L"kv_podr.xml");
    VRowsetXmlReader wayRows, units;
    if (wayPath.empty()) {
        VLogStream(1) << L"Не найден файл " << JoinPackagePath(context.m_folder, L"kv_putgl.xml");
    } else {
        load.Step();
        Load(wayRows, wayPath);
    }
    if (unitPath.empty()) {
        VLogStream(1) << L"Не найден файл " << JoinPackagePath(context.m_folder, L"kv_podr.xml");
        // Leaves before the locks and the delete, so the road keeps the units it has.
        return;
    }
    Load(units, unitPath);
    // Starts from the row the reader stands on after loading, without a First call as in Pass.
    if (!wayPath.empty() && wayRows.HasRow()) {
        do {
            if (wayRows.GetValue(L"H_PUT_TYPE") != L"Главный") continue;
            if (const std::optional<std::wstring> way = KVLP_MainWayText(wayRows))
                ways.emplace(wayRows.GetValue(L"PUTGL_ID"), *way);
        } while (wayRows.Next());
    }
    load.Step();

    // What the load writes, held as every import holds it: the road's units,
    // the directions of the ways it gives sections, and those whose ways have
    // sections of the road's units, which go with the units it deletes.
    const std::wstring roadCode = road.substr(0, road.find(L" - "));
    VIBTransaction& transaction = *context.m_uiTransaction;
    const std::optional<VDirectionRefusal> refusal = LockKeysInTransaction(
        context.m_database, transaction,
        [&] {
            // The list is built inside the callable, and its query for the directions of existing
            // sections runs in the same transaction that takes the locks. Two ways of one
            // direction add the same key twice.
            std::vector<VLockKey> keys = {{VLockKey::Kind::RoadUnits, roadCode, L""}};
            for (const auto& [id, way] : ways) keys.push_back(DirectionKey(KVLP_DirectionOfWay(way)));
            std::vector<std::wstring> directions;
            VIBSqlStatement statement(context.m_database, transaction, kRoadSectionDirectionCodesSql);
            QueryBoundColumn(statement, directions, roadCode);
            for (const std::wstring& direction : directions) keys.push_back(DirectionKey(direction));
            return keys;
        },
        {L"загрузка административной структуры КВЛ-П", held}, patience, WaitingWindow(L"Загрузка данных КВЛ-П"));
    // No unit has been touched at this point. The transaction is let go before the throw, and the
    // reason goes both to the log and to the caller.
    if (refusal) {
        LetGoOfDirectionsUnchanged(*context.m_database, transaction);
        const std::wstring text =
            L"Административная структура дороги " + roadCode + L" не загружена: " + refusal->Reason() + L".";
        VLogStream(1) << text;
        throw V_SIMPLE_EXCEPTION(L"Административная структура не загружена", text);
    }

    // Must run after the locks and before the passes: these skip a code that already exists, so an
    // old unit left in place would keep its old name.
    load.Execute(kDeleteRoadUnits, road);

    // The passes run in the order 1, 4, 3, which is parent before child and not numeric; swapped,
    // the lower units would find no parent and be dropped without a message.
    load.Pass(units, L"1", [&] {
        const std::optional<std::int64_t> distanceId = load.Id(kDistanceId, units.GetValue(L"NPCH"), road);
        if (!distanceId) return;
        const std::wstring code = units.GetValue(L"MEX");
        // The first row of a code wins; a later one with another FIO_PODR changes nothing.
        if (load.Id(kPchuIdInDistance, code, *distanceId)) return;
        load.Insert("ADM_PCHU", kPchuInsert, *distanceId, code, Nullable(units.GetValue(L"FIO_PODR")));
    });

    load.Pass(units, L"4", [&] {
        const std::optional<std::int64_t> pchuId =
            load.Id(kPchuId, units.GetValue(L"NPCH"), units.GetValue(L"MEX"), road);
        if (!pchuId) return;
        const std::wstring code = units.GetValue(L"NPD");
        if (load.Id(kPdIdInPchu, code, *pchuId)) return;
        load.Insert("ADM_PD", kPdInsert, *pchuId, code, Nullable(units.GetValue(L"FIO_PODR")));
    });

    load.Pass(units, L"3", [&] {
        const std::optional<std::int64_t> pdId =
            load.Id(kPdId, units.GetValue(L"NPCH"), units.GetValue(L"MEX"), units.GetValue(L"NPD"), road);
        if (!pdId) return;
        const std::wstring code = units.GetValue(L"NPDB");
        std::optional<std::int64_t> pdbId = load.Id(kPdbIdInPd, code, *pdId);
        // Unlike in the passes above, an existing unit does not end the row, since each further
        // row may bring another way or another range for its section.
        if (!pdbId) {
            load.Insert("ADM_PDB", kPdbInsert, *pdId, code, Nullable(units.GetValue(L"FIO_PODR")));
            // Insert gives back no id, so it is read again by the unit's code and parent.
            pdbId = load.Id(kPdbIdInPd, code, *pdId);
        }
        const auto way = ways.find(units.GetValue(L"PUTGL_ID"));
        // A PUTGL_ID that is not among the main ways gives an empty text. That matches no way,
        // because the compared text always contains the separator, so the unit is kept without a
        // section.
        const std::wstring wayText = way == ways.end() ? L"" : way->second;
        const std::optional<std::int64_t> wayId = load.Id(kWayId, wayText);
        if (!wayId) return;
        std::optional<std::int64_t> periodId = load.Id(kSectionPeriodId, *wayId);
        if (!periodId) {
            load.Insert("TPL_PDB_SECTION_PERIOD", kSectionPeriodInsert, *wayId);
            periodId = load.Id(kSectionPeriodId, *wayId);
        }
        if (!pdbId || !periodId) return;
        // Only a failure of the section is caught, logged and passed over. One from the unit, way
        // or period statements above leaves the function and ends the load.
        try {
            LoadSection(load, units, *periodId, *pdbId);
        } catch (const VException& e) {
            VLogStream(1) << e.GetFullText();
        } catch (const std::exception& e) {
            VLogStream(1) << StringToWString(e.what());
        }
    });
    // Reached only after all three passes; rows skipped or logged on the way do not prevent it.
    context.m_loaded = true;
}
