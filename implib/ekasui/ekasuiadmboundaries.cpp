// The boundaries of the administrative units (PODRGR.xml): read and written
// after the units in a full import, applied row by row in an update.
#include <mutex>
#include <set>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "dblib/dblib.h"
#include "implib/ekasui/ekasuiadmworker.h"
#include "implib/ekasui/ekasuiimportcontext.h"
#include "implib/ekasui/ekasuixmlreader.h"
#include "implib/common/importvalues.h"
#include "implib/common/rowfate.h"
#include "implib/ekasui/ekasuipackageversion.h"
#include "implib/common/srvreporter.h"
#include "implib/ekasui/ekasuiwayresolution.h"
#include "implib/common/packagefile.h"

namespace {

// A level's section table, its unit column and its period table.
struct LevelTable {
    // Table and column names go straight into the SQL texts below, so they must stay fixed names
    // of the schema and never come from a package. The period table's name is handed to
    // FindOrCreateWayPeriod instead.
    const char* table;
    const char* unitColumn;
    const wchar_t* periodTable;
    const char* periodColumn;
};
// Indexed by VAdmLevel, as are the other arrays of kAdmLevelCount entries here: distances, ПЧУ,
// ПД, ПДБ. A change of that order has to be made in all of them together.
const LevelTable kTables[kAdmLevelCount] = {
    {"tpl_dist_section", "adm_distantion_id", L"TPL_DIST_SECTION_PERIOD", "tpl_dist_section_period_id"},
    {"tpl_pchu_section", "adm_pchu_id", L"TPL_PCHU_SECTION_PERIOD", "tpl_pchu_section_period_id"},
    {"tpl_pd_section", "adm_pd_id", L"TPL_PD_SECTION_PERIOD", "tpl_pd_section_period_id"},
    {"tpl_pdb_section", "adm_pdb_id", L"TPL_PDB_SECTION_PERIOD", "tpl_pdb_section_period_id"},
};

// The words of a level's messages: its unit as the subject ("дистанции") and
// the sentence that its boundaries are not loaded.
struct LevelWords {
    // Stands inside a sentence after other words, while `missing` opens one and is followed by "
    // отсутствует в базе".
    const wchar_t* unit;
    const wchar_t* missing;
    // Begins with a full stop because it is joined directly to the closing bracket of "(id = 5)".
    const wchar_t* notLoaded;
    // The update's form of the sentence (the ПДБ's differs).
    const wchar_t* notLoadedUpdate;
    // Ends in "= " because the row stamp of the delete row is appended to it.
    const wchar_t* deleteFailure;
};
const LevelWords kWords[kAdmLevelCount] = {
    {L"дистанции", L"Дистанция", L". Границы этой дистанции не загружены.", L". Границы этой дистанции не загружены.",
     L"Ошибка удаления границы дистанции с ROWSTAMP = "},
    {L"ПЧУ", L"ПЧУ", L". Границы этого ПЧУ не загружены.", L". Границы этого ПЧУ не загружены.",
     L"Ошибка удаления границы ПЧУ с ROWSTAMP = "},
    {L"ПД", L"ПД", L". Границы этого ПД не загружены.", L". Границы этого ПД не загружены.",
     L"Ошибка удаления границы ПД с ROWSTAMP = "},
    {L"ПДБ", L"ПДБ", L". Границы этого ПДБ не загружены.", L". Границы этой ПДБ не загружены.",
     L"Ошибка удаления границы ПДБ с ROWSTAMP = "},
};

// A level's boundary insert: the unit, the period, the coordinates, the row
// stamp and the package's row id.
std::string BoundaryInsert(const LevelTable& table) {
    // Parameters by position: 0 the unit, 1 the period, 2 to 5 the coordinates, 6 the row stamp, 7
    // the row id. StoreBoundary binds the first two and SetSection the rest from 2 on, so a new
    // column has to be added in both places.
    return "insert into " + std::string(table.table) + "(" + table.unitColumn + ", " + table.periodColumn +
           ", start_km, start_m, end_km, end_m, rowstamp, bpd_id) values(?, ?, ?, ?, ?, ?, ?, ?)";
}
// What identifies a boundary, whichever build wrote it: its unit, its way's
// period and its place. A stored row that holds these is the boundary.
std::string BoundaryIdentity(const LevelTable& table) {
    // Leaves out the row stamp and the row id, so a boundary stored earlier under another id is
    // still recognised. Its six parameters are bound by the function that Identity returns along
    // with this text.
    return "insert into " + std::string(table.table) + "(" + table.unitColumn + ", " + table.periodColumn +
           ", start_km, start_m, end_km, end_m) values(?, ?, ?, ?, ?, ?)";
}

// A stored boundary found present takes the package's row stamp and row id,
// so that the package's later rows find it by that id.
std::string PresentBoundaryUpdate(const LevelTable& table) {
    // The two new values come first and the six identifying ones after them; KeepPresent binds
    // positions 0 to 7 in this order.
    return "update " + std::string(table.table) + " set rowstamp = ?, bpd_id = ? where " + table.unitColumn +
           " = ? and " + table.periodColumn + " = ? and start_km = ? and start_m = ? and end_km = ? and end_m = ?";
}

// The unit of an update's boundary in the database, by the package's ID: a
// distance and a ПДБ keep it as their EKASUI id; a ПЧУ and a ПД keep the
// PODR.xml row id (PODRID) that wrote them, and are found by it where the
// package's PODR.xml has their row, or else by their boundary's row id, or
// by their codes under the distance PODR.xml names (the ПЧУ's parent, or the
// ПД's ПЧУ's parent): a unit renamed since keeps its ids.
const char* const kUnitLookups[kAdmLevelCount] = {
    "select first 1 id from adm_distantion where ekasui_id = ?",
    "select first 1 u.id from adm_pchu u join adm_distantion d on d.id = u.adm_distantion_id where d.ekasui_id = ? "
    "and u.code = ?",
    "select first 1 pd.id from adm_pd pd join adm_pchu u on u.id = pd.adm_pchu_id join adm_distantion d on d.id = "
    "u.adm_distantion_id where d.ekasui_id = ? and u.code = ? and pd.code = ?",
    "select first 1 id from adm_pdb where ekasui_id = ?",
};
// Empty for the distances and the ПДБ, which UpdateUnit finds by their EKASUI id alone. When
// several units carry the same row id, the ordering makes the answer the one with the lowest id.
const char* const kUnitByIdLookups[kAdmLevelCount] = {
    "",
    "select first 1 id from adm_pchu where bpd_id = ? order by id",
    "select first 1 id from adm_pd where bpd_id = ? order by id",
    "",
};
// The bpd_id here is a boundary's PODRGRID, not the unit's PODRID that the look-ups above take. It
// leads from a boundary already stored to the unit it belongs to.
const char* const kUnitByBoundaryLookups[kAdmLevelCount] = {
    "",
    "select first 1 adm_pchu_id from tpl_pchu_section where bpd_id = ? order by id",
    "select first 1 adm_pd_id from tpl_pd_section where bpd_id = ? order by id",
    "",
};

// The most bytes of a stored unit code (Windows-1251).
constexpr size_t kUnitCodeBytes = 17;

// A level's section delete by the package's row id.
std::string SectionDelete(const LevelTable& table) { return "delete from " + std::string(table.table) + " where bpd_id = ?"; }

// A level's clearing of a unit's sections in a period.
std::string SectionClear(const LevelTable& table) {
    // Deletes whatever the unit has in that period, whichever package wrote it, so it must run
    // before the first new boundary of the pair and not again after it.
    return "delete from " + std::string(table.table) + " where " + table.unitColumn + " = ? and " + table.periodColumn +
           " = ?";
}

// The section insert of the ПЧУ and ПД levels, from its declarations.
void DeclareSectionInsert(VIBStatement& insert, const LevelTable& table) {
    // WriteLevelBoundaries sets the values by these names, so a column declared here needs its
    // setter there. Of the eight, only the row stamp may be null.
    for (const char* column : {table.unitColumn, table.periodColumn, "start_km", "start_m", "end_km", "end_m"})
        insert.AddLongParam(column, VIBStatement::Input);
    insert.AddInt64Param("rowstamp", VIBStatement::NullableInput);
    insert.AddLongParam("bpd_id", VIBStatement::Input);
}
// Filled for the two levels written through VIBStatement; AdmBoundaryStatementTexts skips the
// empty ones.
const char* const kSectionTables[kAdmLevelCount] = {"", "TPL_PCHU_SECTION", "TPL_PD_SECTION", ""};

// The coordinates, the row stamp and bpd_id from `first` on.
void SetSection(VIBSqlStatement& insert, size_t first, const VAdmSection& section) {
    // Uses the six positions from `first` on: with `first` = 2 the coordinates go to 2 to 5, the
    // row stamp to 6 and the row id to 7.
    insert.SetInt32(first, section.startKm);
    insert.SetInt32(first + 1, section.startM);
    insert.SetInt32(first + 2, section.endKm);
    insert.SetInt32(first + 3, section.endM);
    if (section.rowstampMissing)
        insert.SetNull(first + 4);
    else
        insert.SetInt64(first + 4, section.rowstamp);
    insert.SetInt32(first + 5, section.podrgrId);
}

// Runs parallel to kCoordinateWords and to the `coordinates` pointers in ReadBoundaries and
// UpdateBoundary: the same index must mean the same coordinate in all of them.
const wchar_t* const kCoordinateAttributes[] = {L"BEGIN_KM", L"BEGIN_M", L"END_KM", L"END_M"};
const wchar_t* const kCoordinateWords[] = {L"начальный километр: ", L"начальный метр: ", L"конечный километр: ",
                                           L"конечный метр: "};

}  // namespace

// A row stamp that is not a whole number costs the boundary nothing but the stamp: a warning is
// reported and the row goes on with rowstampMissing set, which later binds a null. The direction
// and way in the report come from row_, so the caller fills that first.
void VAdmWorker::ReadRowstamp(VAdmSection& section, const std::wstring& rowstamp) {
    if (const std::optional<std::int64_t> stamp = ReadInt64(rowstamp)) {
        section.rowstamp = *stamp;
        return;
    }
    const std::wstring text = L"PODRGR: ROWSTAMP не является целым числом: " + rowstamp;
    VLogStream(1) << text;
    reporter_->Report('W', -7, text, row_.direction, row_.way, "", L"");
    section.rowstampMissing = -1;
}

// Collects the boundaries in sections_ and writes none to the database, since the units they
// belong to are looked up later in rows_. The loop body runs before Next is asked, so the reader
// must hold at least one row. A `continue` still goes through Next, so a refused row cannot hold
// up the loop.
void VAdmWorker::ReadBoundaries(VEKASUIXmlReader& reader) {
    reader.First();
    do {
        // A missing attribute reads as the text "NULL", which is no number and appears in the
        // messages as it stands.
        auto value = [&](const wchar_t* name) { return reader.GetValue(name, L"NULL"); };
        row_.direction = reader.GetValue(L"UP_NOM", L"");
        row_.way = reader.GetValue(L"PUT_NOM", L"");
        row_.key = row_.direction + L" - " + row_.way;
        if (const std::optional<std::wstring> refusal = AlteredRowCodes(value(L"ROWSTAMP"))) {
            VLogStream(1) << *refusal;
            reporter_->Report('E', -7, *refusal, row_.direction, row_.way, "", value(L"ROWSTAMP"));
            continue;
        }
        if (!PassesWayFilter()) continue;
        const std::optional<VAdmType> type = AdmTypeOf(value(L"TYPE"));
        if (!type) continue;
        // Counted before the values are checked, so the number found includes rows refused further
        // down.
        ++counts_[*type].boundsFound;
        const std::wstring rowstamp = value(L"ROWSTAMP");
        const std::wstring unit = L"У " + std::wstring(AdmTypeName(*type)) + L" ";
        // The log text and the report text may differ, and `codes` says whether the report names
        // the direction and the way.
        auto reject = [&](std::int16_t code, const std::wstring& log, const std::wstring& report, bool codes) {
            VLogStream(1) << log;
            reporter_->Report('E', code, report, codes ? row_.direction : L"", codes ? row_.way : L"", "", L"");
        };

        VAdmSection section;
        section.directionCode = row_.direction;
        section.wayCode = row_.way;
        std::int32_t* coordinates[] = {&section.startKm, &section.startM, &section.endKm, &section.endM};
        bool read = true;
        // Stops at the first bad coordinate, so a row gives one message at most: with BEGIN_M and
        // END_KM both unreadable only the starting metre is told.
        for (size_t i = 0; i < 4 && read; ++i) {
            const std::wstring text = value(kCoordinateAttributes[i]);
            const std::optional<std::int32_t> number = ReadInteger<std::int32_t>(text);
            if (number) {
                *coordinates[i] = *number;
                continue;
            }
            const std::wstring problem = unit + L"некорректный " + kCoordinateWords[i] + text;
            reject(-7, problem + RowstampPart(rowstamp), problem, true);
            read = false;
        }
        if (!read) continue;
        ReadRowstamp(section, rowstamp);
        const std::wstring podrgrText = value(L"PODRGRID");
        const std::optional<std::int32_t> podrgr = ReadInteger<std::int32_t>(podrgrText);
        if (!podrgr) {
            const std::wstring log = L"Некорректный PODRGRID: " + podrgrText + RowstampPart(rowstamp);
            // For the two kinds of distance the report shows the faulty PODRGRID with the
            // direction and way. For the other types it gives the row stamp and leaves the codes
            // empty.
            if (*type == AdmICh || *type == AdmPCh)
                reject(-4, log, L"Некорректный PODRGRID: " + podrgrText, true);
            else
                reject(-4, log, L"Ошибочный ID у записи с ROWSTAMP = " + rowstamp, false);
            continue;
        }
        section.podrgrId = *podrgr;
        const std::wstring idText = value(L"ID");
        const std::optional<std::int32_t> id = ReadInteger<std::int32_t>(idText);
        if (!id) {
            const std::wstring problem = unit + L"некорректный ID: " + idText;
            reject(-7, problem + RowstampPart(rowstamp), problem, true);
            continue;
        }
        // Filed under the unit's package ID, not a database id; WriteLevelBoundaries translates it
        // through rows_. ИЧ and ПЧ share the level of the distances, so ichBounds_ keeps count of
        // the ИЧ among them.
        sections_[AdmTypeLevel(*type)].emplace(*id, section);
        if (*type == AdmICh) ++ichBounds_;
    } while (reader.Next());
    // The ПЧ figure is what remains of the distance level: 10 sections with 3 of ИЧ are told as 3
    // and 7. These two figures count the sections kept, the other three the rows found.
    VLogStream(4) << L"В PODRGR.xml найдено: " << ichBounds_ << L" границ ИЧ; "
                  << std::int64_t(sections_[AdmDistances].size()) - ichBounds_ << L" границ ПЧ; "
                  << counts_[AdmPChU].boundsFound << L" границ ПЧУ; " << counts_[AdmPD].boundsFound
                  << L" границ ПД; " << counts_[AdmPDB].boundsFound << L" границ ПДБ.";
}

void VAdmWorker::WriteBoundaries(const std::wstring& version) {
    // Each level is committed before the next begins, so an exception in a later level leaves the
    // earlier ones stored. The version is stored after the last level, and an exception on the way
    // skips it.
    for (VAdmLevel level : {AdmDistances, AdmPChUs, AdmPDs, AdmPDBs}) {
        WriteLevelBoundaries(level);
        context_.m_database->CommitRetaining(transaction_);
    }
    StoreVersion(L"podrgr", version, L"PODRGR.xml");
}

// Finds the period of the way named by row_, which the caller must have set. The cache belongs to
// one level, since each level has its own period table, and its key is the direction and way, as
// in "10001 - 1". With logOnly the failure goes to the log without a report.
std::optional<std::int32_t> VAdmWorker::SectionPeriod(VAdmLevel level, std::int32_t id,
                                                      std::unordered_map<std::wstring, std::int32_t>& cache,
                                                      bool logOnly) {
    const auto cached = cache.find(row_.key);
    if (cached != cache.end()) {
        // -1 marks a way whose period was not found. Its later boundaries are dropped here without
        // another search or message.
        if (cached->second == -1) return std::nullopt;
        return cached->second;
    }
    const LevelWords& words = kWords[level];
    const wchar_t* notLoaded = update_ ? words.notLoadedUpdate : words.notLoaded;
    std::wstring periodText;
    bool found = false;
    // An exception in the search is logged and then treated like a period not found, so it costs
    // this way's boundaries of the level and not the whole import.
    try {
        found = FindOrCreateWayPeriod(context_, periodText, row_.direction, row_.way, kTables[level].periodTable,
                                      transaction_);
    } catch (const VException& e) {
        GetLog().Write(VLogRecord(e.GetFullText(), 1));
    } catch (const std::exception& e) {
        VLogStream(1) << e.what();
    }
    if (!found) {
        const std::wstring text = L"Не удалось определить период границ " + std::wstring(words.unit) + L" (id = " +
                                  std::to_wstring(id) + L")" + notLoaded;
        VLogStream(1) << text;
        if (!logOnly) reporter_->Report('E', -6, text, row_.direction, row_.way, "", L"");
        cache.emplace(row_.key, -1);
        return std::nullopt;
    }
    // An unreadable period leaves the cache untouched, so the next boundary of the same way
    // searches again and gives its own message.
    const std::optional<std::int32_t> period = ReadInteger<std::int32_t>(periodText);
    if (!period) {
        const std::wstring head = L"Ошибочный период границ " + std::wstring(words.unit);
        const std::wstring text = head + L": " + periodText + notLoaded;
        VLogStream(1) << text;
        // The update reports the head alone; nothing is cached.
        if (!logOnly) reporter_->Report('E', -6, update_ ? head : text, row_.direction, row_.way, "", L"");
        return std::nullopt;
    }
    cache.emplace(row_.key, *period);
    return period;
}

// Takes each collected section through the same steps: the unit's database id, the way's period,
// the clearing of old sections where it applies, and the insert. A section that fails a step is
// skipped and the loop goes on with the next.
void VAdmWorker::WriteLevelBoundaries(VAdmLevel level) {
    const LevelTable& table = kTables[level];
    const LevelWords& words = kWords[level];
    // The distances and the ПДБ through their statement texts, the ПЧУ and
    // the ПД through statements that give their text with the values.
    std::unique_ptr<VIBSqlStatement> raw;
    std::unique_ptr<VIBStatement> named;
    if (level == AdmDistances || level == AdmPDBs) {
        raw = std::make_unique<VIBSqlStatement>(context_.m_database, transaction_, BoundaryInsert(table));
    } else {
        named = std::make_unique<VIBStatement>(context_.m_database, &transaction_, kSectionTables[level]);
        DeclareSectionInsert(*named, table);
        // Comes after the declarations, which tell the statement its columns.
        named->Init();
    }
    // Stays null when all ways are imported, and then nothing is deleted here. Otherwise the old
    // sections of a unit are deleted period by period, which leaves its sections in other periods
    // alone.
    std::unique_ptr<VIBSqlStatement> clear;
    if (context_.m_wayMode != ALL_WAYS)
        clear = std::make_unique<VIBSqlStatement>(context_.m_database, transaction_, SectionClear(table));
    std::unordered_map<std::wstring, std::int32_t> periods;
    // The (unit, period) pairs whose old boundaries are deleted already.
    std::set<std::pair<std::int32_t, std::int32_t>> cleared;

    for (const auto& [id, section] : sections_[level]) {
        {
            // The counter is shared through the context and changed under its mutex. It goes up
            // before any check, so skipped sections count as processed too.
            std::lock_guard<std::mutex> lock(context_.m_counterMutex);
            ++context_.m_processedRows;
        }
        // Restores the direction and way the section was read with, because SectionPeriod takes
        // its key and codes from row_.
        row_.direction = section.directionCode;
        row_.way = section.wayCode;
        row_.key = row_.direction + L" - " + row_.way;
        const auto unitRow = rows_[level].find(id);
        // rows_ holds the database id of each unit under its package ID. An ID without an entry,
        // or with a number below 1, has no unit that a boundary could refer to.
        if (unitRow == rows_[level].end() || unitRow->second < 1) {
            const std::wstring text = std::wstring(words.missing) + L" отсутствует в базе (id = " +
                                      std::to_wstring(id) + L")" + words.notLoaded;
            VLogStream(1) << text;
            if (level == AdmDistances) reporter_->Report('E', -11, text, row_.direction, row_.way, "", L"");
            continue;
        }
        // A distance keeps its kind in parentOrKind, where 2 is ИЧ and anything else ПЧ. The two
        // kinds share one level, so for the levels after it the type is the level plus one.
        const VAdmType type = level == AdmDistances
                                  ? (units_[AdmDistances][id].parentOrKind == 2 ? AdmICh : AdmPCh)
                                  : VAdmType(level + 1);
        const std::optional<std::int32_t> period = SectionPeriod(level, id, periods, level != AdmDistances);
        if (!period) continue;
        const std::int32_t unit = unitRow->second;
        // emplace answers true only for the first section of a pair. With two sections for unit 7
        // and period 3, the first deletes the old rows and the second is added beside it; deleting
        // each time would leave just the last one.
        if (clear && cleared.emplace(unit, *period).second) {
            clear->SetAll(unit, *period);
            clear->Execute();
        }
        bool written = false;
        if (raw) {
            // A database error costs one boundary: it is logged and reported, `written` stays
            // false and the loop goes on.
            try {
                written = StoreBoundary(type, level, id, unit, *period, section, *raw);
            } catch (const VException& e) {
                GetLog().Write(VLogRecord(e.GetFullText(), 1));
                reporter_->Report('E', -32766, e.GetDescription(), L"", L"", "", L"");
                VLogStream(4) << L"ROWSTAMP: "
                              << (section.rowstampMissing ? L"NULL" : std::to_wstring(section.rowstamp));
            }
        } else {
            named->SetLong(table.unitColumn, unit);
            named->SetLong(table.periodColumn, *period);
            named->SetLong("start_km", section.startKm);
            named->SetLong("start_m", section.startM);
            named->SetLong("end_km", section.endKm);
            named->SetLong("end_m", section.endM);
            named->SetInt64("rowstamp", section.rowstamp, section.rowstampMissing != 0);
            named->SetLong("bpd_id", section.podrgrId);
            // No failure means that the row was written. A failure that is not Refused carries a
            // fate: a boundary already present takes over the new ids, and the fate is told. A
            // refused one is reported with its description and statement text.
            const std::optional<VInsertFailure> failure = ExecLogged(*named, [&] {
                return Fates().Store(Identity(level, unit, *period, section), [&named] { named->Exec(); });
            });
            if (failure && !failure->Refused()) {
                if (failure->fate == VRowFate::Present) KeepPresent(level, unit, *period, section);
                TellBoundary(type, id, section, failure->fate);
            }
            else if (failure)
                reporter_->Report('E', -32766, failure->description, row_.direction, row_.way, failure->sql, L"");
            else
                written = true;
        }
        if (written) ++counts_[type].boundsImported;
        CountInserts(1);
    }
}

// Starts at the reader's current row without going back to the first, so the caller must hand over
// a reader that stands on a row. The statements are made once for all rows, and the insert has the
// same text form at each level, unlike in the full import.
void VAdmWorker::UpdateBoundaries(VEKASUIXmlReader& reader) {
    const std::shared_ptr<VIBDatabase>& database = context_.m_database;
    std::array<std::unique_ptr<VIBSqlStatement>, 4> deletes;
    for (int level = 0; level < kAdmLevelCount; ++level) {
        deletes[level] = std::make_unique<VIBSqlStatement>(database, transaction_, SectionDelete(kTables[level]));
        updateInserts_[level] = std::make_unique<VIBSqlStatement>(database, transaction_, BoundaryInsert(kTables[level]));
    }
    do {
        UpdateBoundary(reader, deletes);
    } while (reader.Next());
}

// Fills units_ from PODR.xml so that UpdateUnit can follow a unit to its parents and codes;
// nothing is written to the database. packageUnits_ remembers whether the file could be read,
// which decides how UpdateUnit words a refusal.
void VAdmWorker::ReadPackageUnits() {
    const std::wstring path = FindPackageFile(context_.m_packageFolder, L"PODR.xml");
    // A package without PODR.xml is no error here; a boundary whose unit then cannot be found gets
    // its own message later.
    if (path.empty()) return;
    VEKASUIXmlReader reader(path, L"PODR_result", L"podr", VEKASUIXmlReader::Attributes);
    // A file read without rows sends no unit; one not read is told as the
    // other package files are.
    packageUnits_ = reader.IsLoaded() || reader.HasNoRows();
    if (!reader.IsLoaded()) {
        if (!packageUnits_) {
            const std::wstring text = L"Файл PODR.xml не загружен: " + reader.FailureText();
            VLogStream(1) << text;
            reporter_->Report('W', -3, text, L"", L"", "", L"");
            FileNotRead(L"PODR.xml", reader.FailureText());
        }
        return;
    }
    do {
        const std::optional<VAdmType> type = AdmTypeOf(reader.GetValue(L"TYPE", L"NULL"));
        const std::optional<std::int32_t> id = ReadInteger<std::int32_t>(reader.GetValue(L"ID", L"NULL"));
        // Passed over without a message, as the row cannot be filed under a level and an ID.
        if (!type || !id) continue;
        VAdmUnit unit;
        unit.code = reader.GetValue(L"NUM", L"");
        // A parent or PODRID that cannot be read becomes 0; UpdateUnit takes a podrId of 0 as
        // unknown and skips the look-up by it.
        unit.parentOrKind = ReadInteger<std::int32_t>(reader.GetValue(L"PARENT_ID", L"NULL")).value_or(0);
        unit.podrId = ReadInteger<std::int32_t>(reader.GetValue(L"PODRID", L"NULL")).value_or(0);
        // The first row of an ID wins, as in a full import.
        units_[AdmTypeLevel(*type)].emplace(*id, unit);
    } while (reader.Next());
}

// Runs a query with one parameter and gives the first column of its first row, or nothing when
// there is no row or the value is null. The statement is made at the first call and kept in the
// caller's pointer, so one pointer must always be used with the same text.
std::optional<std::int32_t> VAdmWorker::FirstRow(std::unique_ptr<VIBSqlStatement>& statement, const char* sql,
                                                 std::int32_t value) {
    if (!statement) statement = std::make_unique<VIBSqlStatement>(context_.m_database, transaction_, sql);
    statement->SetAll(value);
    statement->Execute();
    std::optional<std::int32_t> row;
    if (statement->Fetch() && !statement->IsNull(0)) row = statement->GetInt32(0);
    // Reads the result to its end before the kept statement is executed again.
    while (statement->Fetch()) {
    }
    return row;
}

// Gives the database id of the boundary's unit, or nothing with the reason in `refusal`. The
// distances and the ПДБ are asked for by ID alone. The ПЧУ and the ПД are tried by PODRID, then by
// the boundary's PODRGRID, and last by their codes.
std::optional<std::int32_t> VAdmWorker::UpdateUnit(VAdmLevel level, std::int32_t id, std::int32_t podrgr,
                                                   std::wstring& refusal) {
    const bool byCode = level == AdmPChUs || level == AdmPDs;
    const auto cached = updateUnits_[level].find(id);
    // A unit once found is final, and so is a miss at the levels asked by ID. A miss of a ПЧУ or a
    // ПД is not: the next boundary brings another PODRGRID, which may lead to the unit.
    if (cached != updateUnits_[level].end() && (cached->second.first || !byCode)) {
        refusal = cached->second.second;
        return cached->second.first;
    }
    if (byCode) {
        // The unit written from the package's PODR.xml row of this ID, then
        // the unit of the boundary stored under this row id: both hold after
        // a rename.
        std::optional<std::int32_t> row;
        if (const auto unit = units_[level].find(id); unit != units_[level].end() && unit->second.podrId != 0)
            row = FirstRow(unitByIdLookups_[level], kUnitByIdLookups[level], unit->second.podrId);
        if (!row) row = FirstRow(unitByBoundaryLookups_[level], kUnitByBoundaryLookups[level], podrgr);
        if (row) {
            // Replaces a refusal kept from an earlier boundary of the same unit, so the boundaries
            // after this one find it at once.
            updateUnits_[level][id] = {row, L""};
            return row;
        }
        // The codes depend on the ID alone and have failed already, so the earlier reason is given
        // again without another query.
        if (cached != updateUnits_[level].end()) {
            refusal = cached->second.second;
            return std::nullopt;
        }
    }
    std::optional<std::int32_t> row;
    // The entry is made before the look-up, and `why` refers to the text inside it: a reason
    // written there is kept for the unit's later boundaries without a further step.
    std::wstring& why = updateUnits_[level].emplace(id, std::make_pair(std::nullopt, L"")).first->second.second;
    const std::wstring name = std::wstring(kWords[level].unit) + L" с ID ЕКАСУИ " + std::to_wstring(id);
    const std::shared_ptr<VIBDatabase>& database = context_.m_database;
    std::unique_ptr<VIBSqlStatement>& lookup = unitLookups_[level];
    if (!lookup) lookup = std::make_unique<VIBSqlStatement>(database, transaction_, kUnitLookups[level]);
    if (level == AdmDistances || level == AdmPDBs) {
        lookup->SetAll(id);
    } else {
        // The unit's own row of PODR.xml, and for a ПД its ПЧУ's.
        const VAdmUnit* unit = nullptr;
        const VAdmUnit* pchu = nullptr;
        if (const auto found = units_[level].find(id); found != units_[level].end()) unit = &found->second;
        // A ПД names its ПЧУ as parent, and the ПЧУ names the distance. ПД 30 with parent 20,
        // where ПЧУ 20 has parent 5, is looked up under distance 5 with the codes of both.
        if (unit && level == AdmPDs) {
            const auto parent = units_[AdmPChUs].find(unit->parentOrKind);
            if (parent != units_[AdmPChUs].end()) pchu = &parent->second;
        } else {
            // For a ПЧУ the unit is its own ПЧУ. A ПД without a row also comes here and leaves
            // both pointers null.
            pchu = unit;
        }
        if (!unit || !pchu) {
            // Names the row that is really absent: the parent ПЧУ when the ПД itself has a row,
            // otherwise the unit.
            const std::wstring chain = level == AdmPDs && unit ? L"его ПЧУ с ID ЕКАСУИ " +
                                                                     std::to_wstring(unit->parentOrKind)
                                                               : name;
            why = (packageUnits_ ? L"в PODR.xml пакета нет строки " + chain
                                 : std::wstring(L"в пакете нет PODR.xml со строкой ") +
                                       (level == AdmPDs ? L"этого ПД и его ПЧУ" : L"этого ПЧУ")) +
                  L", а в базе нет границы " + kWords[level].unit +
                  L" с этим PODRGRID: в режиме обновления граница не загружена";
            // Lets UpdateBoundary count these boundaries apart from those whose unit the database
            // lacks.
            unitsNotInPackage_[level].insert(id);
            refusal = why;
            return std::nullopt;
        }
        // Cut to the length that a stored code can have, since a longer text would equal none of
        // them.
        const std::string pchuCode = CutDbText(pchu->code, kUnitCodeBytes);
        if (level == AdmPChUs)
            lookup->SetAll(pchu->parentOrKind, pchuCode);
        else
            lookup->SetAll(pchu->parentOrKind, pchuCode, CutDbText(unit->code, kUnitCodeBytes));
    }
    try {
        lookup->Execute();
        if (lookup->Fetch() && !lookup->IsNull(0)) row = lookup->GetInt32(0);
        while (lookup->Fetch()) {
        }
    } catch (...) {
        // A failed look-up decides nothing: the unit's next boundary asks again.
        updateUnits_[level].erase(id);
        throw;
    }
    if (!row) why = L"в базе нет " + name + L": граница не загружена";
    // On success the reason stays empty; on a miss the entry keeps the text just written through
    // `why`.
    updateUnits_[level][id].first = row;
    refusal = why;
    return row;
}

// Handles one row from start to end, and a row that fails is reported and left. A delete row is
// dealt with before the coordinates and the ID are read, because it needs nothing but the type and
// the PODRGRID.
void VAdmWorker::UpdateBoundary(VEKASUIXmlReader& reader, std::array<std::unique_ptr<VIBSqlStatement>, 4>& deletes) {
    auto value = [&](const wchar_t* name) { return reader.GetValue(name, L"NULL"); };
    row_.direction = reader.GetValue(L"UP_NOM", L"");
    row_.way = reader.GetValue(L"PUT_NOM", L"");
    row_.key = row_.direction + L" - " + row_.way;
    const std::wstring rowstamp = value(L"ROWSTAMP");
    if (const std::optional<std::wstring> refusal = AlteredRowCodes(rowstamp)) {
        VLogStream(1) << *refusal;
        reporter_->Report('E', -7, *refusal, row_.direction, row_.way, "", rowstamp);
        return;
    }
    if (!PassesWayFilter()) return;
    const std::wstring typeText = value(L"TYPE");
    const std::optional<VAdmType> type = AdmTypeOf(typeText);
    // An unknown type is reported here, while ReadBoundaries passes over such a row silently.
    if (!type) {
        reporter_->Report('E', -18, L"Неверный тип единицы административной структуры: " + typeText, row_.direction,
                          row_.way, "", rowstamp);
        return;
    }
    const VAdmLevel level = AdmTypeLevel(*type);
    const std::wstring podrgrText = value(L"PODRGRID");
    const std::optional<std::int32_t> podrgr = ReadInteger<std::int32_t>(podrgrText);
    if (value(L"ISDELETE") == L"1") {
        if (!podrgr) {
            VLogStream(1) << L"Ошибочное значение PODRGRID: " << podrgrText << L" RS: " << rowstamp;
            reporter_->Report('E', -4, L"Ошибочный ID у записи с ROWSTAMP = " + rowstamp, L"", L"", "", rowstamp);
            return;
        }
        // A failed delete is a warning and the update goes on with the next row. A PODRGRID that
        // no section carries deletes nothing and raises no message.
        try {
            deletes[level]->SetInt32(0, *podrgr);
            deletes[level]->Execute();
        } catch (const VException& e) {
            GetLog().Write(VLogRecord(e.GetFullText(), 1));
            reporter_->Report('W', -5, kWords[level].deleteFailure + rowstamp, L"", L"", "", rowstamp);
        }
        return;
    }
    // Placed after the delete branch, so delete rows are not counted as boundaries found.
    ++counts_[*type].boundsFound;
    VAdmSection section;
    std::int32_t* coordinates[] = {&section.startKm, &section.startM, &section.endKm, &section.endM};
    for (size_t i = 0; i < 4; ++i) {
        const std::wstring text = value(kCoordinateAttributes[i]);
        const std::optional<std::int32_t> number = ReadInteger<std::int32_t>(text);
        if (!number) {
            VLogStream(1) << L"Некорректный " << kCoordinateWords[i] << text << RowstampPart(rowstamp);
            reporter_->Report('E', -7, L"Ошибочный " + std::wstring(kCoordinateWords[i]) + text, row_.direction,
                              row_.way, "", rowstamp);
            return;
        }
        *coordinates[i] = *number;
    }
    ReadRowstamp(section, rowstamp);
    // Read further up for the delete branch, but judged here only after the coordinates, so a row
    // with both faults is reported for its coordinate.
    if (!podrgr) {
        VLogStream(1) << L"Некорректный PODRGRID: " << podrgrText << RowstampPart(rowstamp);
        reporter_->Report('E', -4, L"Ошибочный PODRGRID у записи с ROWSTAMP = " + rowstamp, L"", L"", "", rowstamp);
        return;
    }
    section.podrgrId = *podrgr;
    const std::wstring idText = value(L"ID");
    const std::optional<std::int32_t> id = ReadInteger<std::int32_t>(idText);
    if (!id) {
        VLogStream(1) << L"Некорректный ID: " << idText << RowstampPart(rowstamp);
        reporter_->Report('E', -7, L"Некорректный ID (PDRGR.xml): " + idText, row_.direction, row_.way, "", rowstamp);
        return;
    }
    // Covers the unit, the period and the insert together: a database error in any of them costs
    // this row alone.
    try {
        std::wstring refusal;
        const std::optional<std::int32_t> unit = UpdateUnit(level, *id, *podrgr, refusal);
        if (!unit) {
            const std::wstring text = RowPlaceText(RowFile(), row_.direction, row_.way,
                                                   BoundaryWhere(*type, *id, section)) +
                                      L": " + refusal + L".";
            VLogStream(1) << text;
            reporter_->Report('E', -11, text, row_.direction, row_.way, "", rowstamp);
            // The refusal text alone does not tell the two cases apart, so the set filled by
            // UpdateUnit decides which counter goes up.
            if (unitsNotInPackage_[level].count(*id))
                ++counts_[*type].boundsWithoutPackageUnit;
            else
                ++counts_[*type].boundsWithoutUnit;
            return;
        }
        // updatePeriods_ lasts over the rows, so a way whose period was not found is reported once
        // for each level.
        const std::optional<std::int32_t> period = SectionPeriod(level, *id, updatePeriods_[level], false);
        if (!period) return;
        if (StoreBoundary(*type, level, *id, *unit, *period, section, *updateInserts_[level]))
            ++counts_[*type].boundsImported;
    } catch (const VException& e) {
        GetLog().Write(VLogRecord(e.GetFullText(), 1));
        reporter_->Report('E', -32766, e.GetDescription(), row_.direction, row_.way, "", L"");
    }
}

// Describes the boundary to Fates().Store by its table, its identity text and a function that
// binds the six values. The values are captured as copies, so the result does not depend on the
// caller's section staying alive.
VRowInsert VAdmWorker::Identity(VAdmLevel level, std::int32_t unit, std::int32_t period, const VAdmSection& section) {
    const std::string table = kTables[level].table;
    return {table, [level] { return BoundaryIdentity(kTables[level]); },
            [unit, period, section](VIBSqlStatement& match) {
                match.SetInt32(0, unit);
                match.SetInt32(1, period);
                match.SetInt32(2, section.startKm);
                match.SetInt32(3, section.startM);
                match.SetInt32(4, section.endKm);
                match.SetInt32(5, section.endM);
            }};
}

// True only for a boundary newly inserted. One that was there already takes over the package's
// ids, is told with its fate and gives false, so the callers do not count it as imported.
bool VAdmWorker::StoreBoundary(VAdmType type, VAdmLevel level, std::int32_t id, std::int32_t unit,
                               std::int32_t period, const VAdmSection& section, VIBSqlStatement& insert) {
    insert.SetInt32(0, unit);
    insert.SetInt32(1, period);
    SetSection(insert, 2, section);
    const VRowFate fate = Fates().Store(Identity(level, unit, period, section), [&insert] { insert.Execute(); });
    if (fate == VRowFate::Stored) return true;
    if (fate == VRowFate::Present) KeepPresent(level, unit, period, section);
    TellBoundary(type, id, section, fate);
    return false;
}

// Gives the stored boundary the package's PODRGRID, by which SectionDelete works: a later delete
// row with that id then removes it. The update statement is made when the level first meets such a
// boundary and is used again after that.
void VAdmWorker::KeepPresent(VAdmLevel level, std::int32_t unit, std::int32_t period, const VAdmSection& section) {
    std::unique_ptr<VIBSqlStatement>& update = presentUpdates_[level];
    if (!update)
        update = std::make_unique<VIBSqlStatement>(context_.m_database, transaction_,
                                                   PresentBoundaryUpdate(kTables[level]));
    if (section.rowstampMissing)
        update->SetNull(0);
    else
        update->SetInt64(0, section.rowstamp);
    update->SetInt32(1, section.podrgrId);
    update->SetInt32(2, unit);
    update->SetInt32(3, period);
    update->SetInt32(4, section.startKm);
    update->SetInt32(5, section.startM);
    update->SetInt32(6, section.endKm);
    update->SetInt32(7, section.endM);
    update->Execute();
}

std::wstring VAdmWorker::BoundaryWhere(VAdmType type, std::int32_t id, const VAdmSection& section) const {
    return L"граница " + std::wstring(AdmTypeName(type)) + L" с ID ЕКАСУИ " + std::to_wstring(id) + L", " +
           StretchPlaceText(section.startKm, section.startM, section.endKm, section.endM);
}

// Sets where_ before calling TellNotStored, which is handed nothing but the fate.
void VAdmWorker::TellBoundary(VAdmType type, std::int32_t id, const VAdmSection& section, VRowFate fate) {
    counts_[type].bounds.Add(fate);
    where_ = BoundaryWhere(type, id, section);
    TellNotStored(fate);
}

// Lists the SQL of this file under readable names without running any of it. A statement added
// above has to be added here too, or the list will lack it.
VSqlTexts AdmBoundaryStatementTexts() {
    VSqlTexts texts;
    for (int level = 0; level < kAdmLevelCount; ++level) {
        const LevelTable& table = kTables[level];
        const std::string name = std::string("ekasui ImportAdm ") + table.table;
        texts.push_back({name + " boundary", StringToWString(BoundaryInsert(table))});
        // Listed as RowIdsText forms it from the identity, not in the insert form in which
        // BoundaryIdentity writes it.
        texts.push_back({name + " boundary identity", StringToWString(RowIdsText(BoundaryIdentity(table)))});
        texts.push_back({name + " unit of an update", StringToWString(kUnitLookups[level])});
        texts.push_back({name + " present boundary", StringToWString(PresentBoundaryUpdate(table))});
        // Levels without this look-up have an empty text, and the look-up by boundary is empty for
        // the same levels, so one test serves both.
        if (*kUnitByIdLookups[level]) {
            texts.push_back({name + " unit by its row id", StringToWString(kUnitByIdLookups[level])});
            texts.push_back({name + " unit by its boundary", StringToWString(kUnitByBoundaryLookups[level])});
        }
        texts.push_back({name + " delete", StringToWString(SectionDelete(table))});
        texts.push_back({name + " clear", StringToWString(SectionClear(table))});
        if (*kSectionTables[level]) {
            // Built without a database or transaction, merely to obtain its text from the same
            // declarations the import uses.
            VIBStatement insert(nullptr, nullptr, kSectionTables[level]);
            DeclareSectionInsert(insert, table);
            texts.push_back({name + " insert", StringToWString(insert.InsertText())});
        }
    }
    return texts;
}
