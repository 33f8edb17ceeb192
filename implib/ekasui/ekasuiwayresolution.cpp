#include "implib/ekasui/ekasuiwayresolution.h"

#include <chrono>
#include <climits>
#include <cstdio>
#include <ctime>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "dblib/dblib.h"
#include "implib/ekasui/ekasuiimportcontext.h"
#include "implib/common/dberrortext.h"
#include "implib/common/identityclash.h"
#include "implib/common/importvalues.h"
#include "implib/common/requiredvalues.h"
#include "implib/common/rowfate.h"
#include "implib/common/currentperiod.h"
#include "implib/common/heldretry.h"
#include "implib/common/isodatequery.h"
#include "implib/common/keyclash.h"
#include "implib/common/mirrorcoord.h"
#include "implib/common/wayqueries.h"

namespace {

std::wstring WayText(const std::wstring& directionCode, const std::wstring& wayCode) {
    return directionCode + L"-" + wayCode;
}

void LogWayError(const std::wstring& directionCode, const std::wstring& wayCode) {
    VLogStream(1) << L"Ошибка при обработке пути " << WayText(directionCode, wayCode);
}

// The way or direction code of a too-long error as the user reads it.
std::wstring CodeField(const VTooLongValue& e, const std::wstring& wayCode) {
    return e.GetValue() == wayCode ? L"код пути" : L"код направления";
}

// Whether both codes reach the database as given: a code the conversion
// would alter would find or clear another way's rows. The log names it.
bool CodesKept(const std::wstring& directionCode, const std::wstring& wayCode) {
    for (const auto& [field, code] : {std::pair{L"код направления", &directionCode}, std::pair{L"код пути", &wayCode}})
        if (const std::optional<std::wstring> refusal = AlteredKeyText(field, *code)) {
            VLogStream(1) << L"Ошибка при обработке пути " << WayText(directionCode, wayCode) << L": " << *refusal;
            return false;
        }
    return true;
}

// A direction the database refused to create: the results and the log tell
// it once, naming the ways that go with it.
void RefuseDirection(VEKASUIImportContext& context, const std::wstring& directionCode, const std::wstring& reason) {
    std::lock_guard<std::mutex> lock(context.m_summaryMutex);
    if (!context.m_refusedDirections.emplace(directionCode, reason).second) return;
    const std::wstring text = RefusedDirectionText(directionCode, reason);
    VLogStream(1) << text;
    context.m_importSummary += L" • " + text + L"\n";
}

// What keeps a way's rows out, told once for each kind that met it, in the
// results and the log.
void TellOnce(VEKASUIImportContext& context, const std::wstring& what) {
    std::lock_guard<std::mutex> lock(context.m_summaryMutex);
    const std::wstring& kind = context.m_currentKind;
    const std::wstring text = (kind.empty() ? L"" : kind + L": ") + what;
    if (!context.m_rowsTold.insert(text).second) return;
    VLogStream(1) << text;
    context.m_importSummary += L" • " + text + L"\n";
}

// A way or period another import holds past the patience, the row's data not
// loaded with it.
void TellHeld(VEKASUIImportContext& context, const std::wstring& what) {
    TellOnce(context, what + L": его " + HeldElsewhereText(context.m_heldPatience));
}

using Clock = std::chrono::steady_clock;

// Whether a key clash on the table is tried again. A row another import
// stored between this one's look and its insert is found by the next try;
// one it holds uncommitted clashes again and is waited for until the
// patience has passed (each try waits the server's lock timeout for it), as
// a held row is.
bool ClashTriedAgain(const VException& error, const std::string& table, int attempt, Clock::time_point until) {
    if (!IsKeyClash(error, table) || (attempt >= 2 && Clock::now() >= until)) return false;
    GetLog().Write(VLogRecord(kHeldRefusalRecord + error.GetFullText(), 4));
    return true;
}

// Whether the refusal, after the tries, means another import holds the row:
// a lock, or a key an uncommitted row of another import takes.
bool HeldRefusal(const VException& error, const std::string& table) {
    return IsHeldNow(error) || IsKeyClash(error, table);
}

bool IsRefusedDirection(VEKASUIImportContext& context, const std::wstring& directionCode) {
    std::lock_guard<std::mutex> lock(context.m_summaryMutex);
    return context.m_refusedDirections.count(directionCode) != 0;
}

// Whether the package lets the direction be created: it names it, with a
// name the table takes, and the direction was not refused before.
bool DirectionCreatable(VEKASUIImportContext& context, const std::wstring& directionCode) {
    const auto name = context.m_directionNames.find(directionCode);
    if (name == context.m_directionNames.end()) {
        VLogStream(1) << L"ADM_DIRECTION.CODE " << directionCode
                      << L" не существует. Создать невозможно - нет имени в ЕКАСУИ.";
        return false;
    }
    // A name UP.xml gives empty or blank (or not at all) is told once,
    // with the direction's ways, as a name the table refuses.
    if (const std::optional<std::wstring> refusal =
            MissingValueRefusal("ADM_DIRECTION", "NAME", name->second, FieldInFile(L"NAME", L"UP.xml"), 0)) {
        RefuseDirection(context, directionCode, *refusal);
        return false;
    }
    return !IsRefusedDirection(context, directionCode);
}

// The direction (when missing) and the way created and committed in a
// transaction of its own. Another import that holds either row is waited
// for (the context's patience); a row another import stored between this
// one's look and its insert is found by a new try. False, told or logged,
// when the direction cannot be created; the way's refusal is thrown.
bool CreateSharedWay(VEKASUIImportContext& context, const std::wstring& directionCode, const std::wstring& wayCode) {
    const std::shared_ptr<VIBDatabase>& database = context.m_database;
    bool refused = false;
    bool directionInsert = false;
    const auto step = [&](VIBTransaction& own) {
        refused = directionInsert = false;
        std::wstring directionId = QueryBoundValue(database, own, kDirectionIdSql, directionCode);
        if (directionId.empty()) {
            if (!DirectionCreatable(context, directionCode)) {
                refused = true;
                return;
            }
            const std::wstring& name = context.m_directionNames.at(directionCode);
            const auto kind = context.m_directionKinds.find(directionCode);
            const std::int32_t type = kind == context.m_directionKinds.end() ? -1 : kind->second;
            directionInsert = true;
            InsertWithFreshId(database, own, "ADM_DIRECTION",
                              [&] { ExecuteBound(database, own, kInsertDirectionSql, directionCode, name, type); });
            directionInsert = false;
            directionId = QueryBoundValue(database, own, kDirectionIdSql, directionCode);
            VLogStream(4) << L"Создано новое направление: id = '" << directionId << L"', code ='" << directionCode
                          << L"', name ='" << name << L"'.";
        }
        const std::optional<std::int32_t> direction = ReadInteger<std::int32_t>(directionId);
        if (!direction) {
            LogWayError(directionCode, wayCode);
            refused = true;
            return;
        }
        if (!QueryBoundValue(database, own, kAdmWayIdSql, directionCode, wayCode).empty()) return;
        InsertWithFreshId(database, own, "ADM_WAY",
                          [&] { ExecuteBound(database, own, kInsertWaySql, wayCode, *direction); });
    };
    const Clock::time_point until = Clock::now() + context.m_heldPatience;
    for (int attempt = 0;; ++attempt) {
        try {
            RunWhileHeldInOwnTransaction(*database, step, context.m_heldPatience);
            return !refused;
        } catch (const VTooLongValue& e) {
            if (!directionInsert) throw;
            const wchar_t* attribute = e.GetValue() == directionCode ? L"UP_NOM" : L"NAME";
            RefuseDirection(context, directionCode, e.Describe(FieldInFile(attribute, L"UP.xml")));
            return false;
        } catch (const VException& e) {
            const std::string table = directionInsert ? "ADM_DIRECTION" : "ADM_WAY";
            if (ClashTriedAgain(e, table, attempt, until)) continue;
            // Still taken after the tries: another import holds it uncommitted.
            const bool held = HeldRefusal(e, table);
            if (!directionInsert && !held) throw;
            GetLog().Write(VLogRecord(e.GetFullText(), 1));
            if (!directionInsert)
                TellHeld(context, L"путь " + WayText(directionCode, wayCode) + L" не загружен, а с ним всё, что на нём");
            else
                RefuseDirection(context, directionCode, held ? L"его " + HeldElsewhereText(context.m_heldPatience)
                                                             : e.GetDescription());
            return false;
        }
    }
}

void TellHeldPeriod(VEKASUIImportContext& context, const std::wstring& table, const std::wstring& directionCode,
                    const std::wstring& wayCode) {
    TellHeld(context, L"период пути " + WayText(directionCode, wayCode) + L" (" + table +
                          L") не создан, а с ним не загружено ничего из того, что в нём");
}

// Runs `step` in a short transaction of its own, waiting for another import
// that holds its rows (RunWhileHeldInOwnTransaction, the context's
// patience). A key clash on `table` means another import stored the row
// between this one's look and its insert, or holds it uncommitted
// (ClashTriedAgain).
void RunSharedStep(VEKASUIImportContext& context, const std::function<void(VIBTransaction&)>& step,
                   const std::string& table) {
    const Clock::time_point until = Clock::now() + context.m_heldPatience;
    for (int attempt = 0;; ++attempt) {
        try {
            RunWhileHeldInOwnTransaction(*context.m_database, step, context.m_heldPatience);
            return;
        } catch (const VException& e) {
            if (!ClashTriedAgain(e, table, attempt, until)) throw;
        }
    }
}

// The way's current period ids; a failed query is logged and gives none.
std::vector<std::wstring> CurrentPeriods(const std::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
                                         const VPeriodTable& period, const std::wstring& directionCode,
                                         const std::wstring& wayCode, const wchar_t* failure) {
    std::vector<std::wstring> ids;
    try {
        VIBSqlStatement query(database, transaction, CurrentPeriodSql(period));
        BindWayPeriod(query, period, directionCode, wayCode);
        QueryBoundColumn(query, ids);
    } catch (const VException& e) {
        VLogStream(4) << failure << e.GetFullText();
        ids.clear();
    } catch (const std::exception& e) {
        VLogStream(4) << failure << e.what();
        ids.clear();
    }
    return ids;
}

// "YYYY-MM-DD" of the latest end before today; empty when there is none or
// the query fails (logged).
std::wstring LoggedLastEnd(const std::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
                          const VPeriodTable& period, const std::wstring& directionCode, const std::wstring& wayCode) {
    try {
        VIBSqlStatement query(database, transaction, LastEndedPeriodSql(period));
        BindWayPeriod(query, period, directionCode, wayCode);
        return QueryIsoDate(query);
    } catch (const VException& e) {
        VLogStream(4) << L"PeriodProcessing.GetSingleField: VException: " << e.GetFullText();
    } catch (const std::exception& e) {
        VLogStream(1) << L"PeriodProcessing.GetSingleField: " << e.what();
    }
    return L"";
}

// The one id of the list; false otherwise, several ids told once for the
// kind in the results and the log.
bool SingleId(VEKASUIImportContext& context, const std::vector<std::wstring>& ids, std::wstring& id,
              const std::wstring& table, const std::wstring& directionCode, const std::wstring& wayCode) {
    if (ids.size() == 1 && !ids.front().empty()) {
        id = ids.front();
        return true;
    }
    if (ids.size() > 1) TellOnce(context, SeveralCurrentPeriodsText(WayText(directionCode, wayCode), table));
    return false;
}

}  // namespace

bool HeldDirection(VEKASUIImportContext& context, const std::wstring& directionCode) {
    // A row without a direction code is refused where its codes are checked.
    if (IsBlankText(directionCode)) return true;
    // A direction the database refused is told with its ways: none of its
    // rows loads after it, though another import made it meanwhile.
    if (context.HoldsDirection(directionCode)) return !IsRefusedDirection(context, directionCode);
    TellOnce(context, context.RowsNotLoadedText(directionCode, L"его путей нет в файле WAY.xml пакета"));
    return false;
}

std::optional<std::wstring> RefusedRoad(VEKASUIImportContext& context, const std::wstring& roadCode) {
    std::optional<std::wstring> refused = RoadRowsNotLoadedText(roadCode);
    if (refused) TellOnce(context, *refused);
    return refused;
}

bool AdmWayProcessing(VEKASUIImportContext& context, std::wstring& wayId, const std::wstring& directionCode,
                      const std::wstring& wayCode, VIBTransaction& transaction) {
    // Codes the tables refuse are told by the row's worker; none reaches the server.
    if (IsMissingValue("ADM_DIRECTION", "CODE", directionCode)) {
        VLogStream(1) << L"AdmWayProcessing(): пустое направление";
        return false;
    }
    if (IsMissingValue("ADM_WAY", "CODE", wayCode)) {
        VLogStream(1) << L"AdmWayProcessing(): пустой путь";
        return false;
    }
    if (!HeldDirection(context, directionCode) || !CodesKept(directionCode, wayCode)) return false;
    const std::shared_ptr<VIBDatabase>& database = context.m_database;
    std::wstring found;
    try {
        found = QueryBoundValue(database, transaction, kAdmWayIdSql, directionCode, wayCode);
    } catch (const VTooLongValue& e) {
        VLogStream(1) << L"Ошибка при обработке пути " << WayText(directionCode, wayCode) << L": "
                      << e.Describe(CodeField(e, wayCode));
        return false;
    } catch (const VException& e) {
        LogWayError(directionCode, wayCode);
        VLogStream(4) << e.GetFullText();
        return false;
    } catch (const std::exception& e) {
        LogWayError(directionCode, wayCode);
        VLogStream(4) << e.what();
        return false;
    }
    if (!found.empty()) {
        wayId = found;
        return true;
    }

    // The direction and the way are shared by every import: a missing one is
    // created in a short transaction of its own, committed at once, so that
    // another import at the same moment neither waits for this one's long
    // transaction nor takes a row that is not stored yet.
    if (!CreateSharedWay(context, directionCode, wayCode)) return false;
    // The caller's transaction begins anew, to see what was committed.
    RenewTransaction(*database, transaction);
    found = QueryBoundValue(database, transaction, kAdmWayIdSql, directionCode, wayCode);
    if (!IsInteger(found)) {
        LogWayError(directionCode, wayCode);
        return false;
    }
    wayId = found;
    context.m_directionWays.emplace(directionCode + L" - " + wayCode, *ReadInteger<std::int32_t>(found));
    return true;
}

bool FindOrCreateWayPeriod(VEKASUIImportContext& context, std::wstring& periodId,
                           const std::wstring& directionCode, const std::wstring& wayCode, const std::wstring& key,
                           VIBTransaction& transaction) {
    periodId.clear();
    if (!HeldDirection(context, directionCode) || !CodesKept(directionCode, wayCode)) return false;
    const std::shared_ptr<VIBDatabase>& database = context.m_database;
    const VPeriodTable period = ResolvePeriodKey(key);
    std::vector<std::wstring> ids =
        CurrentPeriods(database, transaction, period, directionCode, wayCode, L"PeriodProcessing.GetRowID.1: ");
    if (!ids.empty()) return SingleId(context, ids, periodId, period.table, directionCode, wayCode);

    std::wstring wayId;
    if (!AdmWayProcessing(context, wayId, directionCode, wayCode, transaction)) return false;

    // A period is shared by the imports of the way as its way is: created
    // in a short transaction of its own, then seen by the caller's renewed.
    try {
        RunSharedStep(
            context,
            [&](VIBTransaction& own) {
                if (!CurrentPeriods(database, own, period, directionCode, wayCode, L"PeriodProcessing.GetRowID.1: ")
                         .empty())
                    return;
                const std::tm start = PeriodStart(LoggedLastEnd(database, own, period, directionCode, wayCode));
                VIBSqlStatement insert(database, own, InsertPeriodSql(period));
                BindInsertPeriod(insert, period, ReadInteger<std::int32_t>(wayId).value_or(0), start);
                InsertWithFreshId(database, own, WStringToString(period.table), [&insert] { insert.Execute(); });
            },
            WStringToString(period.table));
    } catch (const VException& e) {
        VLogStream(4) << L"PeriodProcessing.CreatePeriod: VException: " << e.GetFullText();
        if (HeldRefusal(e, WStringToString(period.table))) TellHeldPeriod(context, period.table, directionCode, wayCode);
    } catch (const std::exception& e) {
        VLogStream(1) << L"PeriodProcessing.CreatePeriod: " << e.what();
    }
    RenewTransaction(*database, transaction);
    ids = CurrentPeriods(database, transaction, period, directionCode, wayCode, L"PeriodProcessing.GetRowID.2: ");
    return SingleId(context, ids, periodId, period.table, directionCode, wayCode);
}

bool FindOrCreateDatedPeriod(VEKASUIImportContext& context, std::wstring& periodId,
                             const std::wstring& directionCode, const std::wstring& wayCode,
                             const std::wstring& table, const std::wstring& startDate, const std::wstring& endDate,
                             VIBTransaction& transaction) {
    periodId.clear();
    if (!HeldDirection(context, directionCode) || !CodesKept(directionCode, wayCode)) return false;
    const std::shared_ptr<VIBDatabase>& database = context.m_database;
    const std::wstring query = DatedPeriodSql(table);
    try {
        periodId = QueryBoundValue(database, transaction, query, directionCode, wayCode, startDate, endDate);
    } catch (const std::exception& e) {
        VLogStream(4) << L"PeriodProcessing.GetRowID.1: " << e.what();
        periodId.clear();
    }
    if (!periodId.empty()) return true;

    std::wstring wayId;
    if (!AdmWayProcessing(context, wayId, directionCode, wayCode, transaction)) return false;
    try {
        RunSharedStep(
            context,
            [&](VIBTransaction& own) {
                if (!QueryBoundValue(database, own, query, directionCode, wayCode, startDate, endDate).empty()) return;
                InsertWithFreshId(database, own, WStringToString(table), [&] {
                    ExecuteBound(database, own, InsertDatedPeriodSql(table),
                                 ReadInteger<std::int32_t>(wayId).value_or(0), startDate, endDate);
                });
            },
            WStringToString(table));
    } catch (const VException& e) {
        if (!HeldRefusal(e, WStringToString(table))) throw;
        VLogStream(4) << L"PeriodProcessing.Insert: " << e.GetFullText();
        TellHeldPeriod(context, table, directionCode, wayCode);
    } catch (const std::exception& e) {
        VLogStream(4) << L"PeriodProcessing.Insert: " << e.what();
    }
    RenewTransaction(*database, transaction);
    try {
        periodId = QueryBoundValue(database, transaction, query, directionCode, wayCode, startDate, endDate);
    } catch (const std::exception& e) {
        VLogStream(4) << L"PeriodProcessing.GetRowID.2: " << e.what();
        periodId.clear();
    }
    return !periodId.empty();
}

void GetMirrorCoord(VEKASUIImportContext& context, VWayCoord& result, VIBTransaction& transaction,
                    const std::wstring& directionCode, const std::wstring& wayCode, const VWayCoord& a,
                    const VWayCoord& b) {
    std::wstring wayId;
    AdmWayProcessing(context, wayId, directionCode, wayCode, transaction);
    result = MirrorWayCoord(context.m_database, transaction, wayId, directionCode, wayCode, a, b);
}

void GetSectionMidCoord(VEKASUIImportContext& context, VWayCoord& result, VIBTransaction& transaction,
                        std::int32_t length, const std::wstring& directionCode, const std::wstring& wayCode,
                        const VWayCoord& start, const VWayCoord& end) {
    std::wstring wayId;
    if (!AdmWayProcessing(context, wayId, directionCode, wayCode, transaction))
        throw V_SIMPLE_EXCEPTION(L"AdmWayProcessing error", L"ERROR");
    const double absStart = GetAbsCoord(context.m_database, transaction, wayId, start);
    result = GetRealCoord(context.m_database, transaction, wayId, absStart + length / 2);
}
