/*
 * Loads the administrative units of one road and their boundaries from PODR.xml and PODRGR.xml
 * into the database. Work first reads both files into memory, with units_ keyed by level and file
 * ID, and touches the stored structure only once both have passed their checks. It then writes the
 * units from the distances down, because each lower level finds its parent by a query on rows
 * already written, and the boundaries come last. WriteDistances and WriteSubUnits note in rows_
 * which database row each file ID received. A PODRGR.xml marked as an update takes a separate,
 * shorter path. A refused row is reported and skipped, whereas a missing or malformed file ends
 * the import.
 */
#include "implib/ekasui/ekasuiadmworker.h"

#include <mutex>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "dblib/dblib.h"
#include "implib/common/defaultnod.h"
#include "implib/common/identityclash.h"
#include "implib/ekasui/ekasuiimportcontext.h"
#include "implib/ekasui/ekasuistatements.h"
#include "implib/ekasui/ekasuixmlreader.h"
#include "implib/common/importvalues.h"
#include "implib/common/rowfate.h"
#include "implib/common/packagefile.h"
#include "implib/ekasui/ekasuipackageversion.h"
#include "implib/ekasui/ekasuiwayresolution.h"
#include "implib/common/srvreporter.h"
#include "implib/common/wayqueries.h"

namespace {

const VEKASUIWorkerProfile kAdmProfile = {
    .name = "ImportAdm",
    .stem = L"PODR",
    .entity = "adm",
    .kindLabel = L"Административная структура",
    .coordinateFromStart = false,
};

// Bytes of a unit's own code and of a distance code in a look-up, of the
// ПЧУ and ПД codes of a look-up (Windows-1251).
constexpr size_t kCodeBytes = 17;
constexpr size_t kParentCodeBytes = 14;

std::string Cut(const std::wstring& text, size_t bytes) { return CutDbText(text, bytes); }

// The level's insert (with its returned id) and, in the partial modes, the
// look-up of a unit that is there already.
struct LevelTexts {
    // Parameters are bound by position, so a change to the column list must be matched in
    // WriteDistances or WriteSubUnits.
    const wchar_t* insert;
    // Takes kind, code and road for a distance, but code and parent row for the other levels;
    // ExistingUnit binds them accordingly.
    const wchar_t* existing;
    // Logged in a full import when a unit ends up without a database row.
    const wchar_t* noId;
    const wchar_t* notFound;
    // The count of units left without a row is appended to this text.
    const wchar_t* notInserted;
};
// Indexed by VAdmLevel, so the entries must stay in the order distances, ПЧУ, ПД, ПДБ. Only the
// first and the last have an ekasui_id column, which is why the ПДБ insert has one parameter more
// than those of ПЧУ and ПД.
const LevelTexts kLevels[kAdmLevelCount] = {
    {L"insert into adm_distantion(enu_dist_name_id, code, adm_road_id, name, adm_nod_id, start_date, end_date, fio, "
     L"enu_climate_id, rowstamp, ekasui_id, bpd_id) values(?, ?, ?, 'Не определено', ?, '01.01.1970', '31.12.9999', "
     L"?, ?, ?, ?, ?) RETURNING id",
     L"select id from ADM_DISTANTION d where d.enu_dist_name_id = ? and d.code = ? and d.adm_road_id = ?", L"No ID returned on insert dist.", L"Не найден ID дистанции при частичном импорте",
     L"Not inserted dist count: "},
    {L"insert into adm_pchu(adm_distantion_id, code, fio, enu_climate_id, rowstamp, bpd_id) values(?, ?, ?, ?, ?, ?) "
     L"RETURNING id",
     L"select id from ADM_PCHU p where p.code = ? and p.adm_distantion_id = ?", L"No ID returned on insert PChU.",
     L"Не найден ID ПЧУ при частичном импорте", L"Not inserted PChU count: "},
    {L"insert into adm_pd(adm_pchu_id, code, fio, enu_climate_id, rowstamp, bpd_id) values(?, ?, ?, ?, ?, ?) "
     L"RETURNING id",
     L"select id from ADM_PD p where p.code = ? and p.adm_pchu_id = ?", L"No ID returned on insert PD.",
     L"Не найден ID ПД при частичном импорте", L"Not inserted PD count: "},
    {L"insert into adm_pdb(adm_pd_id, code, fio, enu_climate_id, rowstamp, ekasui_id, bpd_id) values(?, ?, ?, ?, ?, ?, "
     L"?) RETURNING id",
     L"select id from ADM_PDB p where p.code = ? and p.adm_pd_id = ?", L"No ID returned on insert PDB.",
     L"Не найден ID ПДБ при частичном импорте", L"Not inserted PDB count: "},
};

// The table of each level's units, whose CODE the schema needs.
const char* const kUnitTables[kAdmLevelCount] = {"ADM_DISTANTION", "ADM_PCHU", "ADM_PD", "ADM_PDB"};

// Bound to the database id of the road, not to its SITEID, and run only when all ways are
// imported.
const wchar_t* const kRoadDistancesDelete = L"delete from adm_distantion where adm_road_id = ?";

// The parent look-ups of the ПЧУ, ПД and ПДБ levels.
const char* const kParentLookups[kAdmLevelCount] = {
    "",
    "select first 1 id from adm_distantion where adm_road_id = ? and code = ?",
    "select first 1 u.id from adm_pchu u inner join adm_distantion d on d.id = u.adm_distantion_id where "
    "d.adm_road_id = ? and d.code = ? and u.code = ?",
    "select first 1 pd.id from adm_pd pd inner join adm_pchu u on u.id=pd.adm_pchu_id inner join adm_distantion d on "
    "d.id=u.adm_distantion_id where d.adm_road_id = ? and d.code = ? and u.code = ? and pd.code = ?",
};

}  // namespace

// Returns the SITEID of the first unit row, but only if the package would take the full import
// path in Work: PODRGR.xml must be present, readable, not empty and not marked as an update, and
// PODR.xml present, readable and not empty. In the other cases the result is empty, as it is for a
// missing SITEID.
std::wstring FullAdmRoadCode(const std::wstring& packageFolder) {
    const std::wstring boundsPath = FindPackageFile(packageFolder, L"PODRGR.xml");
    if (boundsPath.empty()) return L"";
    {
        // The block ends the life of this reader before PODR.xml is opened.
        const VEKASUIXmlReader bounds(boundsPath, L"PODRGR_result", L"podrgr", VEKASUIXmlReader::Attributes);
        if (bounds.HasNoRows() || !bounds.IsLoaded() || bounds.MarksUpdate()) return L"";
    }
    const std::wstring unitsPath = FindPackageFile(packageFolder, L"PODR.xml");
    if (unitsPath.empty()) return L"";
    const VEKASUIXmlReader units(unitsPath, L"PODR_result", L"podr", VEKASUIXmlReader::Attributes);
    if (units.HasNoRows() || !units.IsLoaded()) return L"";
    return units.GetValue(L"SITEID", L"");
}

// The array follows the order of VAdmType, and the argument must be a valid type because the index
// is not checked. AdmTypeOf compares the TYPE attribute with these same strings, so changing one
// changes which rows are accepted as well as the messages.
const wchar_t* AdmTypeName(VAdmType type) {
    static const wchar_t* const names[kAdmTypeCount] = {L"ИЧ", L"ПЧ", L"ПЧУ", L"ПД", L"ПДБ"};
    return names[type];
}

// The match is exact, so a different case or an extra space makes the type unknown. ReadUnit
// refuses such a row with code -18.
std::optional<VAdmType> AdmTypeOf(const std::wstring& text) {
    for (int type = 0; type < kAdmTypeCount; ++type)
        if (text == AdmTypeName(VAdmType(type))) return VAdmType(type);
    return std::nullopt;
}

// Five types fold into four levels: ИЧ and ПЧ are both rows of adm_distantion, told apart by the
// kind kept in parentOrKind.
VAdmLevel AdmTypeLevel(VAdmType type) {
    static const VAdmLevel levels[kAdmTypeCount] = {AdmDistances, AdmDistances, AdmPChUs, AdmPDs, AdmPDBs};
    return levels[type];
}

VAdmWorker::VAdmWorker(VEKASUIImportContext& context) : VEKASUIWorker(context, kAdmProfile) {}

VAdmWorker::~VAdmWorker() = default;

// Drops the statements held as members. An exception that leaves WriteDistances or WriteSubUnits
// midway skips their own resets, so insert_ and parent_ can still be set here. Both methods build
// new ones when they start.
void VAdmWorker::Recover() {
    insert_.reset();
    parent_.reset();
    for (auto& statement : updateInserts_) statement.reset();
    for (auto& statement : unitLookups_) statement.reset();
    for (auto& statement : unitByIdLookups_) statement.reset();
    for (auto& statement : unitByBoundaryLookups_) statement.reset();
    for (auto& statement : presentUpdates_) statement.reset();
}

// PODRGR.xml is opened first because it decides between update and full import. All early returns
// come before the road's distances are deleted, so a package refused there does not cost the road
// its stored units.
void VAdmWorker::Work() {
    Begin();
    const std::wstring boundsPath = FindPackageFile(context_.m_packageFolder, L"PODRGR.xml");
    if (boundsPath.empty()) {
        EndEarly(-2, L"Не существует XML-файл PODRGR.xml; Административная структура не загружена.");
        FileNotRead(L"PODRGR.xml", kFileMissing);
        return;
    }
    VEKASUIXmlReader bounds(boundsPath, L"PODRGR_result", L"podrgr", VEKASUIXmlReader::Attributes);
    // Tested before IsLoaded, so that a file without rows is handled as such and not reported as
    // malformed with code -3.
    if (bounds.HasNoRows()) {
        FileWithoutRows(L"PODRGR.xml");
        return;
    }
    if (!bounds.IsLoaded()) {
        EndEarly(-3, L"Некорректный XML-файл PODRGR.xml; Административная структура не загружена.");
        FileNotRead(L"PODRGR.xml", bounds.FailureText());
        return;
    }
    update_ = bounds.MarksUpdate();
    const std::wstring mode =
        update_ ? L"Административная структура: обновление" : L"Административная структура: полный импорт";
    VLogStream(3) << mode;
    reporter_->ReportInfo(mode);
    // An update ends inside this branch; the road check, the deletion and the unit inserts below
    // run for a full import only.
    if (update_) {
        ReadPackageUnits();
        ReadingFile(L"PODRGR.xml");
        UpdateBoundaries(bounds);
        Summary(true);
        return;
    }

    const std::wstring unitsPath = FindPackageFile(context_.m_packageFolder, L"PODR.xml");
    if (unitsPath.empty()) {
        EndEarly(-2, L"Файл PODR.xml не существует.");
        FileNotRead(L"PODR.xml", kFileMissing);
        return;
    }
    VEKASUIXmlReader units(unitsPath, L"PODR_result", L"podr", VEKASUIXmlReader::Attributes);
    // Without units no boundary can be written: the file is read, with
    // nothing to load, and the stored structure stays.
    if (units.HasNoRows()) {
        FileWithoutRows(L"PODR.xml");
        return;
    }
    if (!units.IsLoaded()) {
        EndEarly(-3, L"Некорректный XML-файл PODR.xml; Административная структура не загружена.");
        FileNotRead(L"PODR.xml", units.FailureText());
        return;
    }
    // The first row speaks for the whole file: ReadUnit later refuses any row with another SITEID.
    siteId_ = units.GetValue(L"SITEID", L"");
    if (const std::optional<std::wstring> refused = RefusedRoad(context_, siteId_)) {
        reporter_->Report('E', -8, *refused, L"", L"", "", L"");
        return;
    }
    const std::shared_ptr<VIBDatabase>& database = context_.m_database;
    VIBTransaction& ui = *context_.m_uiTransaction;
    // Only a whole number names a road here.
    const std::optional<std::int32_t> road =
        ReadInt64(siteId_) ? QueryId(database, ui, kEkasuiRoadIdSql, siteId_) : std::nullopt;
    // Reached when SITEID is blank, is not a whole number, or is a number for which the query
    // finds no road. Only the blank one gets its own text; the others are shown with the value
    // that was read.
    if (!road) {
        EndEarly(-8, IsBlankText(siteId_) ? std::wstring(L"Файл PODR.xml: дорога не указана (нет SITEID)")
                                          : L"Неверный код дороги: " + siteId_);
        return;
    }
    road_ = *road;
    const std::wstring unitsVersion = units.GetVersionDate();
    {
        std::lock_guard<std::mutex> lock(context_.m_counterMutex);
        // The total is unknown until both files have been read, so the progress starts from zero.
        // The counters belong to the shared context and are changed under its lock.
        context_.m_totalRows = 0;
        context_.m_processedRows = 0;
    }
    ReadUnits(units);
    const std::wstring boundsVersion = bounds.GetVersionDate();
    ReadingFile(L"PODRGR.xml");
    ReadBoundaries(bounds);
    ReadingFile(L"");
    {
        std::lock_guard<std::mutex> lock(context_.m_counterMutex);
        // Counts the units and sections kept in memory, not the rows of the files. Refused rows
        // and repeated IDs are left out, in step with the writing loops, which raise
        // m_processedRows once per kept unit. With 2 distances, 5 ПЧУ and 30 sections the total is
        // 37.
        std::int64_t total = 0;
        for (const auto& level : units_) total += std::int64_t(level.size());
        for (const auto& level : sections_) total += std::int64_t(level.size());
        context_.m_totalRows = std::uint32_t(total);
    }

    // Must come before WriteDistances, which stores this id in adm_nod_id of each distance it
    // inserts.
    nod_ = FindOrCreateDefaultNod(database, ui, road_, *reporter_);
    database->CommitRetaining(ui);
    // Partial modes skip the deletion, so their inserts can meet units that are already stored;
    // ExistingUnit deals with those.
    if (context_.m_wayMode == ALL_WAYS) {
        // The units go with their sections, on every way of the road (the
        // driver holds their directions); the periods left without a section
        // go afterwards, on the ways of the held directions.
        ExecuteBound(database, ui, kRoadDistancesDelete, road_);
        DeleteEmptySectionPeriods(database, ui, context_.m_heldDirections);
        database->CommitRetaining(ui);
    }
    // A transaction of its own that sees the default unit and the deletions.
    if (transaction_.IsActive()) database->Commit(transaction_);
    transaction_ = database->StartTransaction();

    WriteDistances();
    // The order matters: the query for a parent reads rows that the level above inserted in this
    // same transaction. The commit after the ПЧУ level also covers the distances, which have none
    // of their own here.
    for (VAdmLevel level : {AdmPChUs, AdmPDs, AdmPDBs}) {
        WriteSubUnits(level);
        database->CommitRetaining(transaction_);
    }
    // Comes after the last level is committed, so an exception that breaks off the writing of
    // units also skips the storing of their version.
    StoreVersion(L"podr", unitsVersion, L"PODR.xml");
    ReadingFile(L"PODRGR.xml");
    WriteBoundaries(boundsVersion);
    Summary(false);
}

void VAdmWorker::ReadUnits(VEKASUIXmlReader& reader) {
    const std::wstring firstSite = reader.GetValue(L"SITEID", L"NULL");
    // The reader already stands on its first row, and Work has turned away files without rows, so
    // the body runs before the first Next. A refused row does not stop the loop, as the result of
    // ReadUnit is not used.
    do {
        ReadUnit(reader, firstSite);
    } while (reader.Next());
    const std::wstring text = L"В PODR.xml найдено: " + std::to_wstring(ichRows_) + L" ИЧ; " +
                              std::to_wstring(std::int64_t(units_[AdmDistances].size()) - ichRows_) + L" ПЧ; " +
                              std::to_wstring(units_[AdmPChUs].size()) + L" ПЧУ; " +
                              std::to_wstring(units_[AdmPDs].size()) + L" ПД; " +
                              std::to_wstring(units_[AdmPDBs].size()) + L" ПДБ.";
    VLogStream(4) << text;
    reporter_->Report('D', -32768, text, L"", L"", "", L"");
}

// Checks one row and adds it to units_ only after all fields have passed, so a refused row leaves
// no partial unit behind. The first failed check returns, which means that a row with several
// errors is reported for one of them. ROWSTAMP is read first because the messages of the later
// checks quote it.
bool VAdmWorker::ReadUnit(VEKASUIXmlReader& reader, const std::wstring& firstSite) {
    // An absent attribute becomes the text NULL, which is visible in messages and fails the number
    // checks like any other text.
    auto value = [&](const wchar_t* name) { return reader.GetValue(name, L"NULL"); };
    const std::wstring rowstamp = value(L"ROWSTAMP");
    // Always returns false, so a check can log, report and leave in one statement. The log text
    // and the report text are separate because most callers add the ROWSTAMP to the log only.
    auto reject = [&](std::int16_t code, const std::wstring& log, const std::wstring& report) {
        VLogStream(1) << log;
        reporter_->Report('E', code, report, L"", L"", "", L"");
        return false;
    };
    const std::wstring typeText = value(L"TYPE");
    const std::optional<VAdmType> type = AdmTypeOf(typeText);
    if (!type) {
        const std::wstring text = L"Неизвестный тип единицы адм. структуры: " + typeText;
        VLogStream(1) << text;
        reporter_->Report('E', -18, text, L"", L"", "", rowstamp);
        return false;
    }
    // Counted before the remaining checks, so the difference to unitsImported in Summary shows the
    // losses: 10 rows, of which one has no NUM and nine are inserted, give 9 из 10. A row of
    // unknown type is not counted under any type.
    ++counts_[*type].unitsFound;
    const std::wstring site = value(L"SITEID");
    // The codes are compared as text, so 017 does not match 17.
    if (site != firstSite)
        return reject(-8,
                      L"Ошибочный код дороги: " + site + L"( Ожидается код " + firstSite + L")" + RowstampPart(rowstamp),
                      L"Ошибочный код дороги: " + site);
    VAdmUnit unit;
    // An absent code is the empty one a blank attribute gives; the unit's
    // table refuses both.
    unit.code = reader.GetValue(L"NUM", L"");
    if (const std::optional<std::wstring> refusal = RequiredRefusal(kUnitTables[AdmTypeLevel(*type)], "CODE", L"NUM",
                                                                    unit.code, rowstamp, L"PODR.xml")) {
        // Kept apart from the other refusals because Summary names this reason with its own count.
        ++counts_[*type].unitsWithoutCode;
        return reject(-7, *refusal, *refusal);
    }
    if (const std::optional<std::wstring> refusal = AlteredKey(L"NUM", unit.code, L"PODR.xml"))
        return reject(-7, *refusal + RowstampPart(rowstamp), *refusal);
    // The column keeps a signed byte: a number beyond it is refused, not wrapped.
    const std::wstring climateText = value(L"CLIMATE");
    const std::optional<std::int8_t> climate = ReadInteger<std::int8_t>(climateText);
    if (!climate)
        return reject(-7, L"Ошибочный номер климата: " + climateText + RowstampPart(rowstamp),
                      L"Ошибочный номер климата: " + climateText);
    unit.climate = *climate;
    // An absent name is the empty one, as a blank one is.
    unit.chiefName = reader.GetValue(L"CHIEF_NAME", L"");
    const std::wstring idText = value(L"ID");
    // This ID is the key in units_ and the value that PARENT_ID of lower units refers to. For
    // distances and ПДБ it is also stored as ekasui_id.
    const std::optional<std::int32_t> id = ReadInteger<std::int32_t>(idText);
    if (!id)
        return reject(-7, L"Некорректный ID: " + idText + RowstampPart(rowstamp), L"Некорректный ID (PODR.xml): " + idText);
    if (const std::optional<std::int64_t> stamp = ReadInt64(rowstamp)) {
        unit.rowstamp = *stamp;
    } else {
        VLogStream(1) << L"PODR: ROWSTAMP не является целым числом: " << rowstamp;
        reporter_->Report('W', -7, L"PODR: Некорректный ROWSTAMP: " + rowstamp, L"", L"", "", L"");
        // Unlike the other number fields, a bad ROWSTAMP costs only a warning. The flag makes the
        // insert write NULL instead of the number.
        unit.rowstampMissing = -1;
    }
    const std::wstring podrText = value(L"PODRID");
    const std::optional<std::int32_t> podr = ReadInteger<std::int32_t>(podrText);
    if (!podr)
        return reject(-4, L"Некорректный PODRID: " + podrText + RowstampPart(rowstamp),
                      L"Ошибочный ID у записи с ROWSTAMP = " + rowstamp);
    // Stored in the bpd_id column at every level.
    unit.podrId = *podr;
    if (*type == AdmICh || *type == AdmPCh) {
        // The field has two meanings: for a distance it is the kind, 2 for ИЧ and 1 for ПЧ, bound
        // as enu_dist_name_id; for lower units it is the file ID of the parent. It can be read
        // correctly only together with the level.
        unit.parentOrKind = *type == AdmICh ? 2 : 1;
        if (*type == AdmICh) ++ichRows_;
    } else {
        const std::wstring parentText = value(L"PARENT_ID");
        const std::optional<std::int32_t> parent = ReadInteger<std::int32_t>(parentText);
        // Only the form of the number is checked here, since the parent's row may come later in
        // the file. WriteSubUnits finds out whether the parent exists.
        if (!parent) {
            const std::wstring text = L"У " + std::wstring(AdmTypeName(*type)) + L" некорректный PARENT_ID: " + parentText;
            return reject(-7, text + RowstampPart(rowstamp), text);
        }
        unit.parentOrKind = *parent;
    }
    // The first row of an ID wins.
    units_[AdmTypeLevel(*type)].emplace(*id, unit);
    return true;
}

// Returns a shared empty record for an unknown ID, so callers can follow a broken chain of parents
// without checks at each step. The reference points into units_ and holds as long as that entry
// stays there.
const VAdmUnit& VAdmWorker::UnitOf(VAdmLevel level, std::int32_t id) const {
    static const VAdmUnit none;
    const auto unit = units_[level].find(id);
    return unit == units_[level].end() ? none : unit->second;
}

// Inserts the top level, whose parent is the road itself. An insert that fails or returns no id
// leads to ExistingUnit, and only a unit that ends with a row gets an entry in rows_.
void VAdmWorker::WriteDistances() {
    insert_ = std::make_unique<VIBSqlStatement>(context_.m_database, transaction_, kLevels[AdmDistances].insert);
    VIBSqlStatement& insert = *insert_;
    // Set once before the loop, because these two values are the same for all distances of the
    // run.
    insert.SetInt32(2, road_);
    insert.SetInt32(3, nod_);
    std::int64_t notInserted = 0;
    for (const auto& [id, unit] : units_[AdmDistances]) {
        {
            std::lock_guard<std::mutex> lock(context_.m_counterMutex);
            ++context_.m_processedRows;
        }
        insert.SetInt32(0, unit.parentOrKind);
        insert.SetText(1, Cut(unit.code, kCodeBytes));
        insert.SetText(4, Cut(unit.chiefName, kChiefNameBytes));
        insert.SetInt32(5, unit.climate);
        if (unit.rowstampMissing)
            insert.SetNull(6);
        else
            insert.SetInt64(6, unit.rowstamp);
        insert.SetInt32(7, id);
        insert.SetInt32(8, unit.podrId);
        std::optional<VInsertError> error;
        std::optional<std::int32_t> row;
        try {
            InsertWithFreshId(context_.m_database, transaction_, "ADM_DISTANTION", [&insert] { insert.Execute(); });
            // Counts as imported once the insert has not thrown, whether or not an id can be
            // fetched afterwards. A row found by ExistingUnit does not raise this count.
            ++counts_[unit.parentOrKind == 2 ? AdmICh : AdmPCh].unitsImported;
            if (insert.Fetch() && !insert.IsNull(0)) row = insert.GetInt32(0);
        } catch (const VException& e) {
            // The error is kept rather than reported at once: in a partial import it may only mean
            // that the unit is already there, and ExistingUnit decides.
            error = VInsertError{e.GetFullText(), e.GetDescription()};
        }
        // Counts the attempt, including one that failed.
        CountInserts(1);
        // The parent row is passed as 0 because a distance is looked up by its road instead.
        if (!row) row = ExistingUnit(AdmDistances, unit, 0, error);
        if (row)
            rows_[AdmDistances][id] = *row;
        else
            ++notInserted;
    }
    insert_.reset();
    VLogStream(4) << kLevels[AdmDistances].notInserted << notInserted;
}

// Last resort for a unit whose insert gave no row. In a partial import it looks for a stored unit
// with the same key, and if one is found the insert error is dropped without a report. Otherwise
// the error, if there is one, is reported with the unit's details, and the result is empty.
std::optional<std::int32_t> VAdmWorker::ExistingUnit(VAdmLevel level, const VAdmUnit& unit, std::int32_t parentRow,
                                                     const std::optional<VInsertError>& error) {
    const LevelTexts& texts = kLevels[level];
    const bool partial = context_.m_wayMode != ALL_WAYS;
    if (partial) {
        // Cut to the same length as in the insert, so that a long code is compared in the form in
        // which it was stored.
        const std::string code = Cut(unit.code, kCodeBytes);
        const std::optional<std::int32_t> row =
            level == AdmDistances
                ? QueryId(context_.m_database, transaction_, texts.existing, unit.parentOrKind, code, road_)
                : QueryId(context_.m_database, transaction_, texts.existing, code, parentRow);
        if (row) return row;
    }
    if (error) {
        // Told by its file, unit and ROWSTAMP.
        const VAdmType type = level == AdmDistances ? (unit.parentOrKind == 2 ? AdmICh : AdmPCh)
                              : level == AdmPChUs   ? AdmPChU
                              : level == AdmPDs     ? AdmPD
                                                    : AdmPDB;
        // Left empty for a missing ROWSTAMP, so the report omits that part instead of showing a
        // meaningless number.
        const std::wstring rowstamp = unit.rowstampMissing ? L"" : std::to_wstring(unit.rowstamp);
        GetLog().Write(VLogRecord(error->fullText, 1));
        reporter_->Report('E', -32766,
                          L"PODR.xml, " + std::wstring(AdmTypeName(type)) + L" №" + unit.code +
                              (rowstamp.empty() ? L"" : L", ROWSTAMP = " + rowstamp) + L": " + error->description,
                          L"", L"", "", rowstamp);
        VLogStream(4) << L"ROWSTAMP: " << (rowstamp.empty() ? L"NULL" : rowstamp);
    }
    if (partial) {
        VLogStream(4) << texts.notFound;
    } else if (level == AdmPDBs) {
        // The text contains the current source line, so it changes whenever lines are added or
        // removed above.
        const std::wstring text = texts.noId + std::wstring(L" cpp.line:") + std::to_wstring(__LINE__);
        VLogStream(4) << text;
        reporter_->Report('D', -32768, text, L"", L"", "", L"");
    } else {
        VLogStream(4) << texts.noId;
    }
    return std::nullopt;
}

// Writes one of the three lower levels. The parent is found in the database by the road and the
// codes along the chain, not through rows_, so a stored parent can serve even if its own insert
// failed in this run. A unit without a parent row is reported and skipped before any insert.
void VAdmWorker::WriteSubUnits(VAdmLevel level) {
    const bool pdbs = level == AdmPDBs;
    insert_ = std::make_unique<VIBSqlStatement>(context_.m_database, transaction_, kLevels[level].insert);
    parent_ = std::make_unique<VIBSqlStatement>(context_.m_database, transaction_, kParentLookups[level]);
    VIBSqlStatement& insert = *insert_;
    VIBSqlStatement& parent = *parent_;
    std::int64_t notInserted = 0;
    const std::wstring road = L"На дороге №" + siteId_;

    for (const auto& [id, unit] : units_[level]) {
        {
            std::lock_guard<std::mutex> lock(context_.m_counterMutex);
            ++context_.m_processedRows;
        }
        // The chain of parents in the file, up to the distance (an empty
        // record for a parent the file lacks).
        const VAdmUnit& pd = level == AdmPDBs ? UnitOf(AdmPDs, unit.parentOrKind) : unit;
        const VAdmUnit& pchu = level == AdmPDBs ? UnitOf(AdmPChUs, pd.parentOrKind)
                               : level == AdmPDs ? UnitOf(AdmPChUs, unit.parentOrKind)
                                                 : unit;
        // The chain is followed through PARENT_ID: a ПДБ with parent 30, where ПД 30 has parent 20
        // and ПЧУ 20 has parent 10, leads to distance 10.
        const VAdmUnit& dist = UnitOf(AdmDistances, level == AdmPChUs ? unit.parentOrKind : pchu.parentOrKind);
        parent.SetInt32(0, road_);
        parent.SetText(1, Cut(dist.code, kCodeBytes));
        // The number of parameters grows with the depth, two for ПЧУ, three for ПД and four for
        // ПДБ, and must agree with kParentLookups.
        if (level != AdmPChUs) parent.SetText(2, Cut(pchu.code, kParentCodeBytes));
        if (pdbs) parent.SetText(3, Cut(pd.code, kParentCodeBytes));
        std::optional<std::int32_t> parentRow;
        try {
            parent.Execute();
            if (parent.Fetch() && !parent.IsNull(0)) parentRow = parent.GetInt32(0);
        } catch (const VException& e) {
            // A failed query leaves parentRow empty, so the unit then takes the same path as one
            // whose parent does not exist.
            GetLog().Write(VLogRecord(e.GetFullText(), 1));
            if (!pdbs) reporter_->Report('E', -32766, e.GetDescription(), L"", L"", "", L"");
        }
        // The message names codes, which are blank for a parent the file lacks. The debug line
        // therefore adds the file IDs, from which the broken link can be traced.
        if (!parentRow) {
            std::wstring text, ids;
            const std::wstring own = std::to_wstring(id);
            if (level == AdmPChUs) {
                text = road + L" нет дистанции №" + dist.code + L". ПЧУ №" + unit.code + L" не загружен.";
                ids = L"dist.id = " + std::to_wstring(unit.parentOrKind) + L"; PChU.id = " + own;
            } else if (level == AdmPDs) {
                text = road + L" дист. №" + dist.code + L" нет ПЧУ №" + pchu.code + L". ПД №" + unit.code +
                       L" не загружен.";
                ids = L"dist.id = " + std::to_wstring(pchu.parentOrKind) + L"; PChU.id = " +
                      std::to_wstring(unit.parentOrKind) + L"; PD.id = " + own;
            } else {
                text = road + L" дист. №" + dist.code + L" ПЧУ №" + pchu.code + L" нет ПД №" + pd.code + L". ПДБ №" +
                       unit.code + L" не загружен.";
                ids = L"dist.id = " + std::to_wstring(pchu.parentOrKind) + L"; PChU.id = " +
                      std::to_wstring(pd.parentOrKind) + L"; PD.id = " + std::to_wstring(unit.parentOrKind) +
                      L"; PDB.id = " + own;
            }
            VLogStream(1) << text;
            reporter_->Report('E', -11, text, L"", L"", "", L"");
            VLogStream(4) << ids;
            reporter_->Report('D', -32768, ids, L"", L"", "", L"");
            ++notInserted;
            continue;
        }

        // A running index is used because the ПДБ insert has ekasui_id before bpd_id: bpd_id is
        // parameter 5 for ПЧУ and ПД, but 6 for ПДБ.
        size_t marker = 0;
        insert.SetInt32(marker++, *parentRow);
        insert.SetText(marker++, Cut(unit.code, kCodeBytes));
        insert.SetText(marker++, Cut(unit.chiefName, kChiefNameBytes));
        insert.SetInt32(marker++, unit.climate);
        if (unit.rowstampMissing)
            insert.SetNull(marker++);
        else
            insert.SetInt64(marker++, unit.rowstamp);
        if (pdbs) insert.SetInt32(marker++, id);
        insert.SetInt32(marker, unit.podrId);
        std::optional<VInsertError> error;
        std::optional<std::int32_t> row;
        try {
            InsertWithFreshId(context_.m_database, transaction_, kUnitTables[level], [&insert] { insert.Execute(); });
            ++counts_[level == AdmPChUs ? AdmPChU : level == AdmPDs ? AdmPD : AdmPDB].unitsImported;
            if (insert.Fetch() && !insert.IsNull(0)) row = insert.GetInt32(0);
        } catch (const VException& e) {
            error = VInsertError{e.GetFullText(), e.GetDescription()};
        }
        CountInserts(1);
        // The parent row is part of the key here, since the same code may occur under different
        // parents.
        if (!row) row = ExistingUnit(level, unit, *parentRow, error);
        if (row)
            rows_[level][id] = *row;
        else
            ++notInserted;
    }
    insert_.reset();
    parent_.reset();
    VLogStream(4) << kLevels[level].notInserted << notInserted;
}

// Builds one line per type from counts_, for the report, the log and the shared summary. The units
// of a type and its boundaries are counted separately, with the boundaries in brackets after the
// units.
void VAdmWorker::Summary(bool update) {
    std::wstring lines[kAdmTypeCount];
    for (int type = 0; type < kAdmTypeCount; ++type) {
        const Counts& c = counts_[type];
        std::wstring bounds =
            WithRowTally(std::to_wstring(c.boundsImported) + L" из " + std::to_wstring(c.boundsFound), c.bounds);
        if (c.boundsWithoutUnit > 0)
            bounds += L", не загружены, единица не найдена в базе: " + std::to_wstring(c.boundsWithoutUnit);
        if (c.boundsWithoutPackageUnit > 0)
            bounds += L", не загружены, их единицы нет в пакете: " +
                      std::to_wstring(c.boundsWithoutPackageUnit);
        // In an update ПЧУ, ПД and ПДБ show their boundaries only, while ИЧ and ПЧ keep the full
        // form. The comparison relies on ИЧ and ПЧ being the first two values of VAdmType.
        if (update && type > AdmPCh)
            lines[type] = L"границ " + std::wstring(AdmTypeName(VAdmType(type))) + L": " + bounds;
        else
            lines[type] = std::wstring(AdmTypeName(VAdmType(type))) + L": " + std::to_wstring(c.unitsImported) + L" из " +
                          std::to_wstring(c.unitsFound) +
                          (c.unitsWithoutCode > 0
                               ? L", не загружены, нет кода (NUM): " + std::to_wstring(c.unitsWithoutCode)
                               : std::wstring()) +
                          L" (границ " + bounds + L")";
        const std::wstring text = L"Импортировано " + lines[type];
        reporter_->ReportInfo(text);
        VLogStream(3) << text;
    }
    // Taken only after the lines are complete, so the lock is held just for the appending and the
    // block of lines stays together in the shared text.
    std::lock_guard<std::mutex> lock(context_.m_summaryMutex);
    context_.m_importSummary += L" • Элементов адм. структуры:\n";
    for (const std::wstring& line : lines) context_.m_importSummary += L"     • " + line + L"\n";
}

// Returns the road code of a package for updates too, unlike FullAdmRoadCode. PODR.xml is tried
// first, and PODRGR.xml serves if that file is missing, empty or malformed.
std::wstring AdmRoadCode(const std::wstring& packageFolder) {
    static const struct {
        const wchar_t* file;
        const wchar_t* root;
        const wchar_t* row;
    } files[] = {{L"PODR.xml", L"PODR_result", L"podr"}, {L"PODRGR.xml", L"PODRGR_result", L"podrgr"}};
    for (const auto& [file, root, row] : files) {
        const std::wstring path = FindPackageFile(packageFolder, file);
        if (path.empty()) continue;
        const VEKASUIXmlReader reader(path, root, row, VEKASUIXmlReader::Attributes);
        // The first readable file with rows decides: if it has no SITEID, the result is empty and
        // the second file is not tried.
        if (!reader.HasNoRows() && reader.IsLoaded()) return reader.GetValue(L"SITEID", L"");
    }
    return L"";
}

// The worker is a temporary that lives for this one call. The context is dereferenced at once, so
// it must not be null.
void ImportAdm(VEKASUIImportContext* context) { VAdmWorker(*context).Run(); }

// Collects the SQL of this import under readable names, such as "ekasui ImportAdm level 1 insert".
// The number is the index in kLevels, so reordering the levels changes the names.
VSqlTexts AdmWorkerStatementTexts() {
    VSqlTexts texts = {{"ekasui ImportAdm road distances delete", kRoadDistancesDelete}};
    for (int level = 0; level < kAdmLevelCount; ++level) {
        const std::string name = "ekasui ImportAdm level " + std::to_string(level);
        texts.push_back({name + " insert", kLevels[level].insert});
        texts.push_back({name + " existing", kLevels[level].existing});
        // The distances have an empty parent text, as their parent is the road, and are passed
        // over here.
        if (*kParentLookups[level]) texts.push_back({name + " parent", StringToWString(kParentLookups[level])});
    }
    AppendSqlTexts(texts, AdmBoundaryStatementTexts());
    return texts;
}
