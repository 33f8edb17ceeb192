/*
 * Imports the administrative units of a road from PODR.00.xml and the bounds of their territories
 * from PODRGR.00.xml. Both tables are read into memory first, divided into four levels. The units
 * are then written from the top level down, because a lower unit needs the database id of its
 * parent, and the sections last, because they need the ids of their units. ids_ carries this link
 * from package ids to database ids. A full import deletes the road's units beforehand; a partial
 * one falls back on existing units and replaces their sections period by period.
 */
#include "implib/kvlp/kvlpadmworker.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <set>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "dblib/dblib.h"
#include "implib/common/commonstatements.h"
#include "implib/common/dberrortext.h"
#include "implib/common/identityclash.h"
#include "implib/common/defaultnod.h"
#include "implib/common/importrecords.h"
#include "implib/common/importvalues.h"
#include "implib/common/requiredvalues.h"
#include "implib/common/wayqueries.h"
#include "implib/kvlp/kvlpimportcontext.h"
#include "implib/kvlp/kvlpnumbers.h"
#include "implib/kvlp/kvlppackagereader.h"
#include "implib/kvlp/kvlpsrvreporter.h"

namespace {

// The summary text stays empty: ReportAndCommit composes the lines for the five kinds itself.
const VKVLPWorkerProfile kKVLPAdmProfile = {
    .name = "KVLP_ImportAdm",
    .file = L"PODR.00.xml",
    .table = L"podr",
    .entity = "adm",
    .summary = L"",
};

// The kinds of units, in the order of the package's TYPE check and of the report.
enum AdmKind { kIch, kPch, kPchu, kPd, kPdb, kKindCount };
// Indexed by AdmKind and compared with the TYPE texts of both files, so the order must follow the
// enumeration. ИЧ and ПЧ must stay in front: the reading code takes any kind up to kPch for a
// distance.
const wchar_t* const kKindNames[kKindCount] = {L"ИЧ", L"ПЧ", L"ПЧУ", L"ПД", L"ПДБ"};

// The unit groups, in the order they are written: distances (ИЧ and ПЧ), ПЧУ, ПД, ПДБ.
constexpr size_t kGroupCount = 4;

// What differs between the levels: tables, columns and message texts. WriteUnits and WriteSections
// run the same code over all four with one Group each.
struct Group {
    const char* unitTable;
    // The column of the parent's id; none for the distances.
    const char* parentColumn;
    // Appears in debug lines alone.
    const wchar_t* debugName;
    // The partial import's look-up of an existing unit. Markers: the code and
    // the parent's id; for the distances the name's id, the code and the road's id.
    const wchar_t* existing;
    const wchar_t* notFound;
    const char* sectionTable;
    const char* unitColumn;
    const char* periodColumn;
    const wchar_t* periodKey;
    // The package id of the unit goes between the two parts: "ПЧУ отсутствует в базе (id = 5).
    // Границы этого ПЧУ не загружены."
    const wchar_t* noUnit;
    const wchar_t* noUnitTail;
};

// The order is that of the hierarchy: the parentColumn of an entry refers to the unitTable of the
// entry before it. WriteUnit relies on this when it looks for a parent in ids_[group - 1].
const Group kGroups[kGroupCount] = {
    {"ADM_DISTANTION", nullptr, L"dist",
     L"select id from ADM_DISTANTION d where d.enu_dist_name_id = ? and d.code = ? and d.adm_road_id = ?", L"Не найден ID ИЧ/ПЧ при частичном импорте", "TPL_DIST_SECTION",
     "adm_distantion_id", "tpl_dist_section_period_id", L"TPL_DIST_SECTION", L"Дистанция отсутствует в базе (id = ",
     L"). Границы этой дистанции не загружены."},
    {"ADM_PCHU", "adm_distantion_id", L"PChU", L"select id from ADM_PCHU p where p.code = ? and p.adm_distantion_id = ?",
     L"Не найден ID ПЧУ при частичном импорте", "TPL_PCHU_SECTION", "adm_pchu_id", "tpl_pchu_section_period_id",
     L"TPL_PCHU_SECTION", L"ПЧУ отсутствует в базе (id = ", L"). Границы этого ПЧУ не загружены."},
    {"ADM_PD", "adm_pchu_id", L"PD", L"select id from ADM_PD p where p.code = ? and p.adm_pchu_id = ?",
     L"Не найден ID ПД при частичном импорте", "TPL_PD_SECTION", "adm_pd_id", "tpl_pd_section_period_id",
     L"TPL_PD_SECTION", L"ПД отсутствует в базе (id = ", L"). Границы этого ПД не загружены."},
    {"ADM_PDB", "adm_pd_id", L"PDB", L"select id from ADM_PDB p where p.code = ? and p.adm_pd_id = ?",
     L"Не найден ID ПДБ при частичном импорте", "TPL_PDB_SECTION", "adm_pdb_id", "tpl_pdb_section_period_id",
     L"TPL_PDB_SECTION", L"ПДБ отсутствует в базе (id = ", L"). Границы этого ПДБ не загружены."},
};

// The partial import's deletion of a unit's sections of one period
// (markers: the unit's id and the period's id).
std::wstring SectionClearSql(const Group& g) {
    // For the ПЧУ this gives "delete from tpl_pchu_section where adm_pchu_id = ? and
    // tpl_pchu_section_period_id = ?".
    return L"delete from " + Lower(StringToWString(g.sectionTable)) + L" where " + StringToWString(g.unitColumn) + L" = ? and " +
           StringToWString(g.periodColumn) + L" = ?";
}

// The unit inserts of a group (the new id out) and the section inserts.
void DeclareUnitColumns(size_t group, VIBStatement& insert) {
    // Distances hang on the road and carry a name and a node; the lower levels have the parent's
    // id instead. WriteUnit must set the same parameters by the same names.
    if (group == 0) {
        insert.AddLongParam("enu_dist_name_id", VIBStatement::Input);
        insert.AddVarcharParam("code", VIBStatement::Input, 16);
        insert.AddVarcharParam("name", VIBStatement::Input, 255);
        insert.AddVarcharParam("fio", VIBStatement::NullableInput, 255);
        insert.AddLongParam("adm_nod_id", VIBStatement::NullableInput);
        insert.AddLongParam("enu_climate_id", VIBStatement::NullableInput);
        insert.AddLongParam("adm_road_id", VIBStatement::Input);
    } else {
        insert.AddLongParam(kGroups[group].parentColumn, VIBStatement::Input);
        insert.AddVarcharParam("code", VIBStatement::Input, 16);
        insert.AddVarcharParam("fio", VIBStatement::NullableInput, 255);
        insert.AddLongParam("enu_climate_id", VIBStatement::NullableInput);
    }
    // Returned by the insert and read by WriteUnit, which stores it in ids_ for the children and
    // sections.
    insert.AddLongParam("id", VIBStatement::Output);
}

void DeclareUnitSectionColumns(const Group& g, VIBStatement& insert) {
    for (const char* column : {g.unitColumn, g.periodColumn, "start_km", "start_m", "end_km", "end_m"})
        insert.AddLongParam(column, VIBStatement::Input);
}

const wchar_t* const kDeleteRoadUnitsSql = L"delete from adm_distantion where adm_road_id = ?";

// ИЧ and ПЧ share group 0; from there a kind is one ahead of its group: kPchu, 2, gives 1 and
// kPdb, 4, gives 3.
size_t GroupOf(AdmKind kind) { return kind <= kPch ? 0 : size_t(kind) - 1; }

// The tally of one kind. The two row counts are what the files held, the other two what was
// inserted; the report shows them as "written из read".
struct Counters {
    std::int32_t units = 0;
    std::int32_t rows = 0;
    std::int32_t sections = 0;
    std::int32_t sectionRows = 0;
    // Sections not written for their fate.
    VRowTally sectionFates;
};

// Switches the context's clear-data flag off while it lives: the sections
// clear their units' old rows themselves.
class VClearDataOff {
public:
    // Holds a reference to the flag, so the flag must outlive this object. The destructor restores
    // the saved value on an exception as well.
    explicit VClearDataOff(bool& flag) : flag_(flag), saved_(flag) { flag_ = false; }
    ~VClearDataOff() { flag_ = saved_; }
    VClearDataOff(const VClearDataOff&) = delete;
    VClearDataOff& operator=(const VClearDataOff&) = delete;

private:
    bool& flag_;
    bool saved_;
};

class VKVLPAdmWorker : public VKVLPWorker {
public:
    VKVLPAdmWorker(VKVLPImportContext& context, VKVLPWorkerCells& cells) : VKVLPWorker(context, cells, kKVLPAdmProfile) {}

protected:
    void Work() override {
        Begin();
        // Both files must be present before either is read; otherwise the worker ends with nothing
        // written.
        if (!FileExists(L"PODR.00.xml") || !FileExists(L"PODRGR.00.xml")) return;
        reader_ = OpenTable(L"PODR.00.xml", L"podr");
        if (!reader_) return;
        TakeVersion(*reader_);
        if (!CheckRoad(*reader_, roadIdText_)) return;
        roadId_ = ReadKVLPInteger(roadIdText_).value_or(0);
        // Both tables are read whole before the first row is written: the
        // driver may poll from here on.
        cells_.MarkStarted();

        ReadUnits();
        // The first reader is replaced here, which is why the unit records keep their own file and
        // line.
        reader_ = OpenTable(L"PODRGR.00.xml", L"podrgr");
        if (!reader_) return;
        ReadSections();
        std::uint32_t total = 0;
        // WriteUnits and WriteSections raise the processed count once for each stored record,
        // skipped ones included, so it ends at this total.
        for (size_t group = 0; group < kGroupCount; ++group)
            total += std::uint32_t(units_[group].size() + sections_[group].size());
        cells_.total.exchange(total);

        // Comes before WriteUnits, which puts the node's id into each distance.
        DefaultNode();
        if (context_.m_wayMode == ALL_WAYS) DeleteRoadUnits();
        VIBDatabase& database = *context_.m_database;
        if (transaction_.IsActive()) database.Commit(transaction_);
        // Begun after the user-interface transaction has committed the node and the deletion, so
        // the worker does not go on with a view of the database from before them.
        transaction_ = database.StartTransaction();
        WriteUnits();
        WriteSections();
        ReportAndCommit();
    }

    // Units and sections are written after their tables were read: each
    // row's own file and place.
    std::wstring RowFile() const override { return rowFile_.empty() ? VKVLPWorker::RowFile() : rowFile_; }
    // rowFile_ is empty while the tables are being read, and the place is then the reader's. From
    // the first unit written on, the stored place of the record applies.
    std::uint32_t RowLine() const override { return rowFile_.empty() ? VKVLPWorker::RowLine() : rowLine_; }
    std::wstring RowWhere() const override { return where_; }

private:
    // A row of PODR or PODRGR refused: logged (with `logText`) and reported.
    void Refuse(std::int16_t code, const std::wstring& text, const std::wstring& logText,
                const std::wstring& direction = L"", const std::wstring& way = L"") {
        VLogStream(1) << logText;
        reporter_->Report('E', code, text, direction, way, "", L"");
    }
    void Refuse(std::int16_t code, const std::wstring& text) { Refuse(code, text, text); }
    void Debug(const std::wstring& text) {
        VLogStream(4) << text;
        reporter_->Report('D', -32768, text, L"", L"", "", L"");
    }

    // The match is exact, letter case and spaces included. ReadUnits refuses a row of unknown
    // type, whereas ReadSections passes over it in silence.
    static std::optional<AdmKind> KindOf(const std::wstring& type) {
        for (int kind = 0; kind < kKindCount; ++kind)
            if (type == kKindNames[kind]) return AdmKind(kind);
        return std::nullopt;
    }

    void ReadUnits() {
        // The first row is read before Next is called, so the reader must already stand on it. A
        // continue jumps to the loop's condition, so a refused row still moves the reader on.
        do {
            VKVLPUnitRecord unit;
            const std::wstring type = Value(L"type");
            const std::optional<AdmKind> kind = KindOf(type);
            if (!kind) {
                Refuse(-18, L"Неизвестный тип единицы адм. структуры: " + type);
                continue;
            }
            // Counted before the checks, so that refused rows stay in the "из" number of the
            // report.
            ++counters_[*kind].rows;
            // A distance has no parent unit. Its parentId holds the id of the distance name
            // instead, 2 for ИЧ and 1 for ПЧ; WriteUnit stores it as enu_dist_name_id and UnitKind
            // tells the two kinds apart by it.
            if (*kind <= kPch) unit.parentId = *kind == kIch ? 2 : 1;
            unit.number = Value(L"num");
            if (const std::optional<std::wstring> refusal =
                    MissingValueRefusal(kGroups[GroupOf(*kind)].unitTable, "CODE", unit.number,
                                        FieldInFile(L"num", RowFile()), RowLine())) {
                Refuse(-7, *refusal);
                continue;
            }
            unit.file = RowFile();
            unit.line = RowLine();
            if (!KeyKept(unit.number, L"num")) continue;
            const std::wstring climateText = Value(L"climate");
            const std::optional<std::int32_t> climate = ReadKVLPInteger(climateText);
            // A climate the column's 8 bits cannot hold is refused, not cut.
            if (!climate || *climate < INT8_MIN || *climate > INT8_MAX) {
                Refuse(-7, L"Ошибочный номер климата: " + climateText);
                continue;
            }
            unit.climate = std::int8_t(*climate);
            unit.chiefName = Value(L"chief_name");
            const std::wstring idText = Value(L"id");
            const std::optional<std::int32_t> id = ReadKVLPInteger(idText);
            if (!id) {
                Refuse(-4, L"Ошибочный ID: " + idText, L"Некорректный ID: " + idText);
                continue;
            }
            unit.id = *id;
            if (*kind <= kPch) {
                if (*kind == kIch) ++ichUnits_;
                units_[0].emplace(*id, unit);
                continue;
            }
            const std::wstring parentText = Value(L"parent_id");
            const std::optional<std::int32_t> parent = ReadKVLPInteger(parentText);
            if (!parent) {
                Refuse(-7, std::wstring(L"У ") + kKindNames[*kind] + L" некорректный PARENT_ID: " + parentText);
                continue;
            }
            // Still the package's id; WriteUnit translates it into the database id once the level
            // above is written.
            unit.parentId = *parent;
            // The first unit of an id stays: a later row with the same id in the group is counted
            // but not stored.
            units_[GroupOf(*kind)].emplace(*id, unit);
        } while (reader_->Next());

        wchar_t summary[256];
        std::swprintf(summary, std::size(summary), L"В PODR.xml найдено: %ld ИЧ; %ld ПЧ; %zu ПЧУ; %zu ПД; %zu ПДБ.",
                      long(ichUnits_), long(units_[0].size()) - long(ichUnits_), units_[1].size(), units_[2].size(),
                      units_[3].size());
        Debug(summary);
    }

    // The place of a section reads as the other imports read one (ReadBound:
    // a kilometre is a count, a metre any whole number); a place that does
    // not read counts under its reason in the kind's line.
    void ReadSections() {
        // Tells how a number is read: a kilometre and a metre through ReadBound, which is told
        // which of the two it is, and an id as a plain integer.
        enum class Read { Kilometre, Metre, Id };
        // Each entry ties an attribute to its word in the refusal and to the record field it
        // fills, so one loop reads all five numbers.
        static const struct {
            const wchar_t* attribute;
            const wchar_t* word;
            std::int32_t VKVLPAdmSection::*field;
            Read read;
        } numbers[] = {
            {L"begin_km", L"начальный километр", &VKVLPAdmSection::startKm, Read::Kilometre},
            {L"begin_m", L"начальный метр", &VKVLPAdmSection::startM, Read::Metre},
            {L"end_km", L"конечный километр", &VKVLPAdmSection::endKm, Read::Kilometre},
            {L"end_m", L"конечный метр", &VKVLPAdmSection::endM, Read::Metre},
            {L"id", L"ID", &VKVLPAdmSection::unitId, Read::Id},
        };
        do {
            // The direction filter comes before the counting: rows of directions left out of this
            // import do not appear in the report's totals.
            direction_ = Value(L"up_nom");
            if (!KeyKept(direction_, L"up_nom") || !PassesDirectionFilter()) continue;
            const std::optional<AdmKind> kind = KindOf(Value(L"type"));
            if (!kind) continue;
            ++counters_[*kind].sectionRows;
            VKVLPAdmSection section;
            section.directionCode = direction_;
            section.wayCode = Value(L"put_nom");
            section.file = RowFile();
            section.line = RowLine();
            if (!KeyKept(section.wayCode, L"put_nom")) continue;
            bool valid = true;
            // Stops at the first number that does not read, so a row brings one such refusal even
            // when several of its numbers are wrong.
            for (const auto& number : numbers) {
                const std::wstring text = Value(number.attribute);
                const std::optional<std::int32_t> value =
                    number.read == Read::Id ? ReadKVLPInteger(text) : ReadBound(text, number.read == Read::Kilometre);
                if (!value) {
                    const std::wstring refused =
                        RowAt() + L": У " + kKindNames[*kind] + L" некорректный " + number.word + L": " + text;
                    Refuse(-7, refused, refused, section.directionCode, section.wayCode);
                    // An unreadable unit id is no fault of the place, so it is refused without
                    // entering this count.
                    if (number.read != Read::Id) ++counters_[*kind].sectionFates.badNumbers;
                    valid = false;
                    break;
                }
                section.*number.field = *value;
            }
            if (!valid) continue;
            if (*kind == kIch) ++ichSections_;
            // A unit may have many sections, hence the multimap. The key is the unit's package id,
            // so the sections of one unit are written together, in the order of the file.
            sections_[GroupOf(*kind)].emplace(section.unitId, section);
        } while (reader_->Next());

        wchar_t summary[256];
        std::swprintf(summary, std::size(summary),
                      L"В PODRGR.xml найдено: %ld границ ИЧ; %ld границ ПЧ; %zu границ ПЧУ; %zu границ ПД; %zu границ "
                      L"ПДБ.",
                      long(ichSections_), long(sections_[0].size()) - long(ichSections_), sections_[1].size(),
                      sections_[2].size(), sections_[3].size());
        VLogStream(4) << summary;
    }

    // Throws when the context has no user-interface transaction or it is not active, which ends
    // the work before any unit is written.
    VIBTransaction& UiTransaction() {
        VIBTransaction* ui = context_.m_uiTransaction.get();
        if (!ui || !ui->IsActive()) throw V_SIMPLE_EXCEPTION(L"Нет активной транзакции.", L"");
        return *ui;
    }

    // The road's node "По умолчанию", made when missing, in the
    // user-interface transaction.
    void DefaultNode() {
        VIBTransaction& ui = UiTransaction();
        nodeId_ = FindOrCreateDefaultNod(context_.m_database, ui, roadId_, reporter_->Rows());
        // Commits the node but keeps the transaction open, so DeleteRoadUnits can go on in it.
        context_.m_database->CommitRetaining(ui);
    }

    // A full import replaces the road's units (their sections go with them,
    // on every way of the road: the driver holds their directions) and drops
    // the section periods left empty on the ways of the held directions.
    void DeleteRoadUnits() {
        VIBTransaction& ui = UiTransaction();
        // Runs before the worker's new transaction starts, so the new units do not meet the old
        // ones of the same road.
        ExecuteBound(context_.m_database, ui, kDeleteRoadUnitsSql, roadId_);
        DeleteEmptySectionPeriods(context_.m_database, ui, context_.m_heldDirections);
        context_.m_database->CommitRetaining(ui);
    }

    AdmKind UnitKind(size_t group, const VKVLPUnitRecord& unit) const {
        // The inverse of GroupOf: group 1 gives kPchu and group 3 kPdb. Group 0 holds two kinds,
        // told apart by the name id kept in parentId.
        if (group == 0) return unit.parentId == 2 ? kIch : kPch;
        return AdmKind(group + 1);
    }

    void WriteUnits() {
        // The order of the groups matters: the ids of one level must be complete before the next
        // looks for its parents.
        for (size_t group = 0; group < kGroupCount; ++group) {
            const Group& g = kGroups[group];
            VIBStatement& insert = NewInsert(g.unitTable);
            DeclareUnitColumns(group, insert);
            insert.Init();
            if (group == 0) {
                // The same for all distances, so set once before the loop; WriteUnit sets the
                // remaining parameters for each unit.
                insert.SetLong("adm_nod_id", nodeId_);
                insert.SetLong("adm_road_id", roadId_);
            }
            std::int32_t notWritten = 0;
            commits_.Restart();
            for (const auto& [id, unit] : units_[group]) {
                cells_.processed.fetch_add(1);
                if (!WriteUnit(group, insert, unit)) ++notWritten;
            }
            VLogStream(4) << L"Not inserted " << g.debugName << L" count: " << notWritten;
            if (group > 0) context_.m_database->CommitRetaining(transaction_);
        }
    }

    // False when the unit got no database id.
    bool WriteUnit(size_t group, VIBStatement& insert, const VKVLPUnitRecord& unit) {
        const Group& g = kGroups[group];
        const std::wstring number = unit.number;
        std::int32_t parent = 0;
        if (group > 0) {
            // The parent is missing when the file lacks it or when it got no database id itself. A
            // refusal therefore runs down the hierarchy: without its ПЧУ a ПД is not written, and
            // then neither are the ПДБ under that ПД.
            const auto found = ids_[group - 1].find(unit.parentId);
            if (found == ids_[group - 1].end()) {
                NoParent(group, unit);
                return false;
            }
            parent = found->second;
            insert.SetLong(g.parentColumn, parent);
        } else {
            insert.SetLong("enu_dist_name_id", unit.parentId);
        }
        // A unit belongs to no direction or way; this drops the direction left over from reading
        // the sections.
        direction_.clear();
        way_.clear();
        rowFile_ = unit.file;
        rowLine_ = unit.line;
        if (!SetText(insert, "code", number, L"num")) return false;
        if (group == 0 && !SetText(insert, "name", unit.name.empty() ? L"Не определено" : unit.name, L"name")) return false;
        // A longer name is cut, as the EKASUI import cuts it.
        if (unit.chiefName.empty())
            insert.SetNull("fio");
        else
            insert.SetVarchar("fio", CutDbText(unit.chiefName, kChiefNameBytes));
        insert.SetLong("enu_climate_id", unit.climate);

        bool written = false;
        try {
            InsertWithFreshId(context_.m_database, transaction_, g.unitTable, [&insert] { insert.Exec(); });
            // Raised for inserted units alone; one that Existing finds in the database counts as
            // written for its children, but not in the report.
            ++counters_[UnitKind(group, unit)].units;
            ids_[group].emplace(unit.id, insert.GetLong("id"));
            written = true;
        } catch (const VException& e) {
            // A failed insert is not yet a lost unit: in a partial import the unit may be there
            // already.
            written = Existing(group, unit, parent, e);
        }
        CountAttempts();
        return written;
    }

    // A refused unit: in a partial import the existing one of its key.
    bool Existing(size_t group, const VKVLPUnitRecord& unit, std::int32_t parent, const VException& error) {
        const Group& g = kGroups[group];
        // A full import has deleted the road's units beforehand, so there is no existing unit to
        // fall back on and the insert's error is reported.
        if (context_.m_wayMode == ALL_WAYS) {
            GetLog().Write(VLogRecord(error.GetFullText(), 1));
            reporter_->Report('E', -32766, error.GetDescription(), L"", L"", "", L"");
            VLogStream(4) << L"No ID returned on insert " << g.debugName << L".";
            return false;
        }
        VIBSqlStatement query(context_.m_database, transaction_, g.existing);
        // The values follow the order of the markers in the group's look-up: name id, code and
        // road for a distance, code and parent for the rest.
        const std::wstring found = group == 0 ? QueryBoundValue(query, unit.parentId, unit.number, roadId_)
                                              : QueryBoundValue(query, unit.number, parent);
        if (const std::optional<std::int32_t> id = ReadKVLPInteger(found)) {
            // From here on the existing unit stands in for the new one, and children and sections
            // from the package attach to it.
            ids_[group].emplace(unit.id, *id);
            return true;
        }
        // An empty answer means that no such unit exists, so the insert's own error is the one to
        // report.
        if (found.empty()) {
            GetLog().Write(VLogRecord(error.GetFullText(), 1));
            reporter_->Report('E', -32766, error.GetDescription(), L"", L"", "", L"");
        }
        VLogStream(4) << g.notFound;
        return false;
    }

    void NoParent(size_t group, const VKVLPUnitRecord& unit) {
        const std::wstring parent = std::to_wstring(unit.parentId);
        const std::wstring id = std::to_wstring(unit.id);
        // Not called for group 0, whose units have no parent to look for, so the default branch is
        // the ПДБ.
        switch (group) {
            case 1:
                Refuse(-11, L"Нет ПЧ ID" + parent + L". ПЧУ №" + unit.number + L" не загружен.");
                Debug(L"dist.id = " + parent + L"; PChU.id = " + id);
                break;
            case 2: {
                const auto pchu = units_[1].find(unit.parentId);
                // Taken from the units as read, since the ПЧУ has no database id; 0 when the file
                // has no such ПЧУ at all.
                const std::int32_t distance = pchu == units_[1].end() ? 0 : pchu->second.parentId;
                Refuse(-11, L"Нет ПЧУ №" + parent + L". ПД №" + unit.number + L" не загружен.");
                Debug(L"dist.id = " + std::to_wstring(distance) + L"; PChU.id = " + parent + L"; PD.id = " + id);
                break;
            }
            default: Refuse(-11, L"Нет ПД №" + parent + L". ПДБ №" + unit.number + L" не загружен."); break;
        }
    }

    void WriteSections() {
        // Lives to the end of the method, so the flag is off during all the WayPeriod calls below.
        const VClearDataOff clearDataOff(context_.m_clearData);
        for (size_t group = 0; group < kGroupCount; ++group) {
            const Group& g = kGroups[group];
            VIBStatement& insert = NewInsert(g.sectionTable);
            DeclareUnitSectionColumns(g, insert);
            insert.Init();
            VIBSqlStatement clear(context_.m_database, transaction_, SectionClearSql(g));
            VKVLPPeriodCache periods;
            // The pairs of unit and period whose old sections are already deleted. Made anew for
            // each group, because ids from different unit tables may coincide.
            std::set<std::pair<std::int32_t, std::int32_t>> cleared;
            for (const auto& [unitId, section] : sections_[group]) {
                cells_.processed.fetch_add(1);
                direction_ = section.directionCode;
                way_ = section.wayCode;
                key_ = direction_ + L" - " + way_;
                const auto id = ids_[group].find(unitId);
                // The unit was refused or is not in PODR. The log names each such section; the
                // report takes those of distances alone.
                if (id == ids_[group].end() || id->second <= 0) {
                    const std::wstring text = g.noUnit + std::to_wstring(unitId) + g.noUnitTail;
                    VLogStream(1) << text;
                    if (group == 0) reporter_->Report('E', -11, text, L"", L"", "", L"");
                    continue;
                }
                std::int32_t period = 0;
                if (!WayPeriod(g.periodKey, periods, period)) continue;
                // The insertion into the set succeeds once per pair, so the delete runs before the
                // pair's first section and not again, which would remove sections just written.
                // With three sections of one unit in one period it runs once, then the three
                // inserts follow. A full import skips it: the old sections went with their units.
                if (context_.m_wayMode != ALL_WAYS && cleared.emplace(id->second, period).second) {
                    clear.SetAll(id->second, period);
                    clear.Execute();
                }
                insert.SetLong(g.unitColumn, id->second);
                insert.SetLong(g.periodColumn, period);
                insert.SetLong("start_km", section.startKm);
                insert.SetLong("start_m", section.startM);
                insert.SetLong("end_km", section.endKm);
                insert.SetLong("end_m", section.endM);
                // The look-up cannot fail: ids_ of a group receives ids of units from units_ of
                // the same group and no others.
                const AdmKind kind = UnitKind(group, units_[group].at(unitId));
                rowFile_ = section.file;
                rowLine_ = section.line;
                where_ = std::wstring(L"граница ") + kKindNames[kind] + L" с ID " + std::to_wstring(unitId) + L", " +
                         StretchPlaceText(section.startKm, section.startM, section.endKm, section.endM);
                // A section that was neither written nor refused is counted under its fate, which
                // the kind's line then explains.
                if (TryInsert(insert))
                    ++counters_[kind].sections;
                else if (!WasRefused())
                    counters_[kind].sectionFates.Add(LastFate());
                CountAttempts();
            }
        }
    }

    // The five kinds' lines, their summary block and the final commit.
    void ReportAndCommit() {
        std::wstring block = L" • Элементов адм. структуры:\n";
        for (int kind = 0; kind < kKindCount; ++kind) {
            const Counters& c = counters_[kind];
            // With 3 of 4 ПЧУ and 10 of 12 sections the line begins "ПЧУ: 3 из 4 (границ 10 из
            // 12", followed by the tally of fates.
            const std::wstring line =
                FormatText(std::wstring(kKindNames[kind]) + L": %d из %d (границ ",
                           {std::to_wstring(c.units), std::to_wstring(c.rows)}) +
                WithRowTally(std::to_wstring(c.sections) + L" из " + std::to_wstring(c.sectionRows), c.sectionFates) +
                L")";
            reporter_->ReportInfo(L"Импортировано " + line);
            VLogStream(3) << L"Импортировано " << line;
            block += L"     • " + line + L"\n";
        }
        {
            // The summary belongs to the context, not to this worker, so it is changed under its
            // mutex. The block is complete beforehand and the lock ends with the braces, before
            // the commit.
            std::lock_guard<std::mutex> lock(context_.m_summaryMutex);
            context_.m_importSummary += block;
        }
        TellRefusals();
        context_.m_database->Commit(transaction_);
    }

    // The units of each group by their package id, which is also the order they are written in.
    std::map<std::int32_t, VKVLPUnitRecord> units_[kGroupCount];
    // From package id to database id, for inserted and existing units alike. An absent id means
    // that the unit could not be written or found.
    std::map<std::int32_t, std::int32_t> ids_[kGroupCount];
    std::multimap<std::int32_t, VKVLPAdmSection> sections_[kGroupCount];
    Counters counters_[kKindCount];
    // The file of the unit or section in hand, and the section's place.
    std::wstring rowFile_;
    std::uint32_t rowLine_ = 0;
    std::wstring where_;
    // The ИЧ among the distances; the summary takes the ПЧ as the rest of group 0. ichSections_
    // does the same for the sections.
    std::int32_t ichUnits_ = 0;
    std::int32_t ichSections_ = 0;
    std::wstring roadIdText_;
    std::int32_t roadId_ = 0;
    std::int32_t nodeId_ = 0;
};

}  // namespace

void KVLP_ImportAdm(VKVLPImportContext& context, VKVLPWorkerCells& cells) { RunKVLPWorker<VKVLPAdmWorker>(context, cells); }

// Builds the texts with the functions the worker itself uses to declare its inserts and clear its
// sections, so a changed column shows up here without a second edit.
VSqlTexts KvlpAdmStatementTexts() {
    VSqlTexts texts = {{"kDeleteRoadUnitsSql", kDeleteRoadUnitsSql}};
    for (size_t group = 0; group < kGroupCount; ++group) {
        const Group& g = kGroups[group];
        texts.push_back({"Group::existing", g.existing});
        texts.push_back({"SectionClearSql", SectionClearSql(g)});
        texts.push_back({"DeclareUnitColumns", DeclaredInsertText(g.unitTable, [group](VIBStatement& insert) {
                             DeclareUnitColumns(group, insert);
                         })});
        texts.push_back({"DeclareUnitSectionColumns", DeclaredInsertText(g.sectionTable, [&g](VIBStatement& insert) {
                             DeclareUnitSectionColumns(g, insert);
                         })});
    }
    return texts;
}
