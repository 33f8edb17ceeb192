/*
 * Loads a road's station data in five phases from five package files: parks, station ways, then
 * switches, insulated joints and structures as objects linked to a station way. The later phases
 * depend on the earlier ones: UP.xml sets the road, the parks in the database become a map from
 * station and park code to id, and objects look up their station way by park and way code. Open
 * readies a phase's file and counters, the row loop inserts, and the commit, the summary and the
 * stored version close the phase. The row in hand is kept in members that the reporting methods
 * read.
 */
#include "implib/ekasui/ekasuiparkworker.h"

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "baselib/waycoord.h"
#include "dblib/dblib.h"
#include "implib/ekasui/ekasuiimportcontext.h"
#include "implib/ekasui/ekasuistatements.h"
#include "implib/ekasui/ekasuixmlreader.h"
#include "implib/common/importvalues.h"
#include "implib/common/identityclash.h"
#include "implib/common/packagefile.h"
#include "implib/common/rowfate.h"
#include "implib/ekasui/ekasuipackageversion.h"
#include "implib/common/srvreporter.h"
#include "implib/common/switchcodes.h"
#include "implib/common/wayqueries.h"
#include "implib/ekasui/ekasuiwayresolution.h"

namespace {

// This worker replaces Work() as a whole and brings its own tables and statements, so the profile
// sets no table, delete or period members.
const VEKASUIWorkerProfile kParkProfile = {
    .name = "ImportPark",
    .stem = L"UP",
    .entity = "park",
    .kindLabel = L"Парки",
    .coordinateFromStart = false,
};

// Describes one package file. Phases are told apart by the address of their constant, not by
// content, so pass the constants below by reference: a copy of kParks would no longer be treated
// as the parks.
struct Phase {
    const wchar_t* file;
    const wchar_t* root;
    const wchar_t* row;
    // The mode line: caption + ": " + the update's or the full import's word.
    const wchar_t* caption;
    // Open picks this word when the file marks itself as an update, and fullWord otherwise.
    const wchar_t* updateWord;
    const wchar_t* fullWord;
    // The stored version's key and the summary line.
    const wchar_t* entity;
    // The first place takes the rows written, the second the rows Open counted in the file.
    const wchar_t* summary;
};

const Phase kParks = {L"UP.xml",       L"UP_result", L"up",       L"Парки",
                      L"обновление",    L"полный импорт", L"park", L"парков: %d из %d"};
const Phase kWays = {L"WAY.xml",      L"WAY_result", L"way",     L"Станционные пути",
                     L"обновление",    L"полный импорт", L"stw_way", L"путей: %d из %d"};

// A phase of station objects: its phase number, file, object type and row identity.
struct ObjectPhase {
    // Counts from 0 over the whole worker: parks 0, ways 1, switches 2, joints 3, structures 4. It
    // goes to the context as the current park phase.
    std::uint8_t number;
    Phase phase;
    // Written to the object and also used in its delete, so equal identities in two of the files
    // do not remove each other's objects.
    std::int32_t objectType;
    // The attribute whose number becomes bpd_id, by which a later update finds the object to
    // delete.
    const wchar_t* identity;
    const char* startLine;
};
const ObjectPhase kSwitches = {2,
                               {L"STR.xml", L"STR_result", L"str", L"STW.Стрелки", L"обновление", L"полный импорт",
                                L"stw_str", L"стрелок: %d из %d"},
                               1,
                               L"STRID",
                               ">>>ImportPark(): STW_OBJECT (стрелки)"};
const ObjectPhase kJoints = {3,
                             {L"ISO.xml", L"ISO_result", L"iso", L"STW.Изостыки", L"обновление", L"полный импорт",
                              L"stw_iso", L"изостыков: %d из %d"},
                             3,
                             L"ISOID",
                             ">>>ImportPark(): STW_OBJECT (изостыки)"};
const ObjectPhase kParkStructures = {4,
                                 {L"ISSOEXT.xml", L"ISSOEXT_result", L"issoext", L"STW.Искусственные сооружения",
                                  L"Режим обновления БПД", L"Режим полного импорта БПД", L"stw_issoext",
                                  L"искусственных сооружений: %d из %d"},
                                 9,
                                 L"ISSOEXTID",
                                 ">>>ImportPark(): STW_OBJECT (искусственные сооружения)"};

// Indexed directly by the row's TYPE, 0 to 6. StructureFields checks that range, so a name added
// here needs the check widened too.
const wchar_t* const kStructureNames[] = {L"Не определено (возможно мост)",
                                          L"Мост безбалластный",
                                          L"Мост балластный",
                                          L"Тоннель",
                                          L"Путепровод",
                                          L"Переезд",
                                          L"Мост смешанного типа"};

// Takes the road's id and the first six characters of UP_NOM. The road is part of the condition,
// so a station of another road with that code is not found.
const wchar_t* const kParkStation = L"select first 1 id from ADM_STATION s where s.ADM_ROAD_ID = ? and s.CODE = ?";
const wchar_t* const kStationName = L"select first 1 name from ADM_STATION s where s.id = ?";
const wchar_t* const kRoadStations = L"select s.id, s.name from ADM_STATION s where s.ADM_ROAD_ID = ?";
// ReadParkMap reads these columns by position: station code, park code, park id.
const wchar_t* const kRoadParks =
    L"select s.code, p.code, p.id from STW_PARK p inner join ADM_STATION s on p.ADM_STATION_ID = s.ID where "
    L"s.ADM_ROAD_ID = ?";
const wchar_t* const kObjectDelete = L"delete from stw_object where enu_object_type_id = ? and bpd_id = ?";
// Used after an insert met a key clash, to find the object that is already there. It goes by type,
// park and name, and not by bpd_id, because the same switch can arrive under another identity.
const wchar_t* const kLoadedObject =
    L"select first 1 id from STW_OBJECT where enu_object_type_id = ? and stw_park_id = ? and name = ?";
const wchar_t* const kStationWayOfPark = L"select first 1 id from STW_WAY where stw_park_id = ? and code = ?";

const char kParkTable[] = "STW_PARK";
// The most bytes of a park's name (its column): a name the import takes from
// the park's station is cut there.
constexpr size_t kParkNameBytes = 82;
const char kStationWayTable[] = "STW_WAY";
// Also the name by which InsertWithFreshId and IsKeyClash recognise this table.
const char kObjectTable[] = "STW_OBJECT";
const char kLinkTable[] = "STW_POINT_TO_OBJECT";

// The inserts of the phases.
void DeclareParkInsert(VIBStatement& park) {
    park.AddLongParam("enu_park_type_id", VIBStatement::Input);
    park.AddLongParam("adm_station_id", VIBStatement::Input);
    park.AddVarcharParam("name", VIBStatement::Input, 80);
    park.AddVarcharParam("code", VIBStatement::Input, 16);
}

void DeclareStationWayInsert(VIBStatement& insert) {
    insert.AddLongParam("enu_way_type_id", VIBStatement::Input);
    // Nullable because ImportWays writes null here for each station way.
    insert.AddLongParam("adm_way_id", VIBStatement::NullableInput);
    insert.AddLongParam("stw_park_id", VIBStatement::Input);
    insert.AddVarcharParam("code", VIBStatement::Input, 80);
}

void DeclareObjectInsert(VIBStatement& object) {
    object.AddLongParam("stw_park_id", VIBStatement::Input);
    object.AddLongParam("enu_object_type_id", VIBStatement::Input);
    object.AddVarcharParam("name", VIBStatement::Input, 80);
    // Null for switches and joints; StructureFields sets it for structures.
    object.AddLongParam("len", VIBStatement::NullableInput);
    object.AddLongParam("bpd_id", VIBStatement::NullableInput);
    // Returned by the insert; the link row needs it as stw_object_id.
    object.AddLongParam("id", VIBStatement::Output);
}

void DeclareLinkInsert(VIBStatement& link) {
    for (const char* column : {"stw_way_id", "stw_object_id", "enu_point_object_type_id", "enu_side_id"})
        link.AddLongParam(column, VIBStatement::Input);
    link.AddLongParam("km", VIBStatement::NullableInput);
    link.AddLongParam("m", VIBStatement::NullableInput);
    // Both heights are set to null at the start of an object phase and stay so, as the files' rows
    // are not read for them.
    link.AddFloatParam("height", VIBStatement::NullableInput);
    link.AddFloatParam("height_apr", VIBStatement::NullableInput);
}

// Runs the phases on the one transaction of the base class and keeps what they share: the open
// file, the prepared inserts, the park map and the fields of the current row. A phase replaces
// file_ and the row fields, so nothing read from a row may be relied on after Open is called
// again.
class VParkWorker : public VEKASUIWorker {
public:
    explicit VParkWorker(VEKASUIImportContext& context) : VEKASUIWorker(context, kParkProfile) {}

private:
    // Ready leaves the file on its first row. Skipped and Failed are weighed by the caller: the
    // parks end the worker on both, the ways on Failed alone, and an object phase ends just
    // itself.
    enum class Opened { Ready, Skipped, Failed };

    void Work() override {
        // Thrown before Begin(), so nothing has been started when the caller catches it.
        if (context_.m_wayMode == MAIN_WAYS) throw std::runtime_error("MAIN_ONLY");
        Begin();
        VLogStream(4) << L">>>ImportPark(): STW_PARK";
        if (!ImportParks()) return;
        // Must follow the parks: the map has to hold the parks just inserted, the "00" parks among
        // them, and both later loops search nothing else.
        ReadParkMap();
        VLogStream(4) << L">>>ImportPark(): STW_WAY";
        if (!ImportWays()) return;

        VLogStream(4) << L">>>ImportPark(): STW_OBJECT";
        // The object statements are prepared once here and serve the three phases that follow.
        PrepareObjects();
        // An object phase gives no result back, so a structure file is still imported when the
        // switch file fails.
        for (const ObjectPhase* phase : {&kSwitches, &kJoints, &kParkStructures}) ImportObjects(*phase);
    }

    // The word "NULL" makes a missing attribute visible in messages and fails to read as a number.
    // It is not blank, so values that are tested for blankness or stored as names go through
    // Code() instead.
    std::wstring V(const wchar_t* name) const { return file_->GetValue(name, L"NULL"); }
    // A code or name of the row: empty when the row lacks it, as when blank.
    std::wstring Code(const wchar_t* name) const { return file_->GetValue(name, L""); }

    // The phase's file opened, its road checked, its rows counted and its
    // mode reported. A file that is missing skips the phase; one not loaded,
    // or of a road not in the database, fails it after the report.
    Opened Open(const Phase& phase, std::uint8_t number) {
        // Dropped first, so that a missing file leaves file_ null. ImportParks uses that to tell a
        // missing UP.xml from one without rows.
        file_.reset();
        phaseFile_ = phase.file;
        const std::wstring path = FindPackageFile(context_.m_packageFolder, phase.file);
        if (path.empty()) {
            FileNotRead(phase.file, kFileMissing);
            return Opened::Skipped;
        }
        file_ = std::make_unique<VEKASUIXmlReader>(path, phase.root, phase.row, VEKASUIXmlReader::Attributes);
        // Asked before IsLoaded(), so a file without rows skips the phase and is not reported as a
        // failed load.
        if (file_->HasNoRows()) {
            FileWithoutRows(phase.file);
            return Opened::Skipped;
        }
        if (!file_->IsLoaded()) {
            FileNotRead(phase.file, file_->FailureText());
            PhaseFailure(-3, L"Файл " + std::wstring(phase.file) + L" не загружен.");
            return Opened::Failed;
        }
        // Kept until the phase is done and StoreVersion saves it.
        version_ = file_->GetVersionDate();
        reporter_->SetVersionBD(version_);
        siteId_ = V(L"SITEID");
        // Both road checks come before the counting, so a refused file leaves the counters of the
        // phase before untouched.
        if (const std::optional<std::wstring> refused = RefusedRoad(context_, siteId_)) {
            reporter_->Report('E', -23, *refused, L"", L"", "", L"");
            return Opened::Failed;
        }
        const std::wstring road = QueryBoundValue(context_.m_database, transaction_, kRoadIdSql, siteId_);
        if (road.empty()) {
            PhaseFailure(-23, L"В БД ЗЕМТ-7 отсутствуют дорога с номером " + siteId_);
            return Opened::Failed;
        }
        // UP.xml alone decides the road whose stations and parks are used. The later files are
        // checked for a known road, but do not replace this id.
        if (&phase == &kParks) road_ = ReadInteger<std::int32_t>(road).value_or(0);
        {
            // The counters and the phase number change under one lock, so a reader that takes the
            // same mutex does not meet the new phase with the old counts.
            std::lock_guard<std::mutex> lock(context_.m_counterMutex);
            if (&phase != &kParks) {
                context_.m_parkPhase = number;
                // Not set for the parks, which are the first phase and restart nothing.
                context_.m_phaseRestart = 1;
            }
            context_.m_processedRows = 0;
            context_.m_totalRows = 0;
            do {
                // A missing UP_NOM reads as "NULL", four characters long, and so falls below both
                // limits and is not counted.
                const size_t length = V(L"UP_NOM").size();
                if (&phase == &kParks ? length == 8 : length >= 6) ++context_.m_totalRows;
            } while (file_->Next());
            // An own copy for the summary line, which can then be written without reading the
            // shared counter.
            total_ = context_.m_totalRows;
        }
        // Counting has moved the reader to the end; the row loops are do-while loops and expect it
        // on the first row.
        file_->First();
        // Decides for the whole phase whether ISDELETE and the row dates are heeded; in a full
        // import both are ignored.
        update_ = file_->MarksUpdate();
        const std::wstring mode = std::wstring(phase.caption) + L": " + (update_ ? phase.updateWord : phase.fullWord);
        VLogStream(3) << mode;
        reporter_->ReportInfo(mode);
        return Opened::Ready;
    }

    void PhaseFailure(std::int16_t code, const std::wstring& text) {
        VLogStream(1) << text;
        reporter_->Report('E', code, text, L"", L"", "", L"");
    }

    // Row filter of the phases after the parks: a station or park row, its
    // park key, counted; in the one-way mode only the chosen station's.
    bool StationRow() {
        // Fills key_, way_, pair_ and rowstamp_ for the row, which RowProblem and the field
        // methods read afterwards, so it must be the first step of a row in the phases after the
        // parks.
        const std::wstring direction = V(L"UP_NOM");
        if (direction.size() < 6) return false;
        // Six characters name a station without a park, and its objects go to park "00": "123456"
        // becomes "12345600", the key of the park AddFictitiousParks inserts. A longer text is
        // used as it is.
        key_ = direction.size() == 6 ? direction + L"00" : direction;
        // An absent way code is the empty one a blank attribute gives.
        way_ = file_->GetValue(L"PUT_NOM", L"");
        pair_ = direction + L" - " + way_;
        rowstamp_ = V(L"ROWSTAMP");
        // Counted before the one-way filter, because the total from Open also includes the rows of
        // other stations.
        CountRow();
        // The chosen direction holds a station code here, so the park digits are cut off before
        // comparing: with "123456" chosen, "12345607" passes.
        if (context_.m_wayMode == ONE_WAY && direction.substr(0, 6) != context_.m_chosenDirection) return false;
        // The second check does not run after the first has refused, so a row gives one report at
        // most.
        return KeyKept(L"UP_NOM", direction) && KeyKept(L"PUT_NOM", way_);
    }

    // False after the row's refusal (E -7) when a key value of the phase's
    // file would not reach the database as given.
    bool KeyKept(const wchar_t* attribute, const std::wstring& value) {
        const std::optional<std::wstring> refusal = AlteredKey(attribute, value, phaseFile_);
        if (refusal) RowProblem(-7, *refusal, way_);
        return !refusal;
    }

    void CountRow() {
        std::lock_guard<std::mutex> lock(context_.m_counterMutex);
        ++context_.m_processedRows;
    }

    // "Импортировано " + the line as information, and the line in the summary.
    void Summary(const wchar_t* prefix, const std::wstring& format, std::int64_t done, std::int64_t total,
                 const VRowTally& tally) {
        std::wstring line, text;
        {
            std::lock_guard<std::mutex> lock(context_.m_counterMutex);
            line = WithRowTally(FormatText(format, {std::to_wstring(done), std::to_wstring(total)}), tally);
            text = L"Импортировано " + line;
        }
        VLogStream(3) << text;
        reporter_->ReportInfo(text);
        AddToSummary(prefix, line);
    }

    void AddToSummary(const wchar_t* prefix, const std::wstring& line) {
        std::lock_guard<std::mutex> lock(context_.m_summaryMutex);
        context_.m_importSummary += prefix + line + L"\n";
    }

    // What became of a row: its fate, none for a row refused or left out.
    using Outcome = std::optional<VRowFate>;
    // Counts of a phase: the rows written and those not written for their fate.
    struct Tally {
        // Compared with the file's total in the summary. A refused row adds to neither this nor
        // the fates, as it has its own report already.
        std::int32_t written = 0;
        VRowTally fates;
        void Add(Outcome outcome) {
            if (outcome == VRowFate::Stored)
                ++written;
            else if (outcome)
                fates.Add(*outcome);
        }
    };

    // The values set and the insert executed; a refusal (of a value or of
    // the row) is reported as a database error with the way codes given, a
    // row not written for its fate told at `where` of the phase's file.
    Outcome Insert(VIBStatement& insert, const std::function<void()>& set, const std::wstring& direction,
                   const std::wstring& way, const std::wstring& where) {
        // Guards the setting of the values alone. What goes wrong in the execution comes back from
        // ExecLogged as a value, not as an exception.
        try {
            set();
        } catch (const VException& e) {
            GetLog().Write(VLogRecord(e.GetFullText(), 1));
            reporter_->Report('E', -32766, e.GetDescription(), direction, way, "", L"");
            return std::nullopt;
        }
        // Two kinds of failure: a refusal is reported as an error with its statement and gives no
        // outcome, while another fate is told and handed back to be tallied.
        if (const std::optional<VInsertFailure> failure = ExecLogged(insert)) {
            if (!failure->Refused()) {
                // RowPlace builds its text from these members, so they are set before
                // TellNotStored.
                row_.direction = direction;
                row_.way = way;
                where_ = where;
                TellNotStored(failure->fate);
                return failure->fate;
            }
            reporter_->Report('E', -32766, failure->description, direction, way, failure->sql, L"");
            return std::nullopt;
        }
        return VRowFate::Stored;
    }

    std::wstring RowPlace() const override { return RowPlaceText(phaseFile_, row_.direction, row_.way, where_); }

    // Phase 1; false when the worker ends.
    bool ImportParks() {
        // The one phase that must succeed: without UP.xml there is no road, and without the road
        // no park can be looked up.
        const Opened opened = Open(kParks, 0);
        if (opened == Opened::Failed) return false;
        if (opened == Opened::Skipped) {
            // Without the road of UP.xml no park can be found; a file without
            // rows is told already.
            if (!file_) PhaseFailure(-2, L"Файл UP.xml не существует.");
            return false;
        }
        // A member and not a local, because AddFictitiousParks goes on using the same prepared
        // insert after this loop.
        park_ = std::make_unique<VIBStatement>(context_.m_database, &transaction_, kParkTable);
        VIBStatement& park = *park_;
        DeclareParkInsert(park);
        park.Init();
        VIBSqlStatement stationOf(context_.m_database, transaction_, kParkStation);
        // The road is the same for the whole file and is bound once; the loop changes the station
        // code alone.
        stationOf.SetInt32(0, road_);
        // Set once for the whole loop, since the statement keeps its values from one execution to
        // the next.
        park.SetLong("enu_park_type_id", 3);
        Tally parks;
        do {
            // In a do-while loop, continue goes to the Next() test, so a row passed over still
            // moves the reader on. A park marked as deleted is left out of the insert; the stored
            // one is not removed.
            if (update_ && V(L"ISDELETE") == L"1") continue;
            const std::wstring direction = V(L"UP_NOM");
            if (direction.size() < 8) continue;
            CountRow();
            // UP_NOM joins two codes: "12345607" is station "123456" and park "07". The park code
            // is taken from the last two characters further down.
            const std::wstring code = direction.substr(0, 6);
            if (context_.m_wayMode == ONE_WAY && code != context_.m_chosenDirection) continue;
            // The row members that StationRow sets in the other phases, filled by hand here
            // because KeyKept reports through them.
            key_ = direction;
            way_.clear();
            rowstamp_ = V(L"ROWSTAMP");
            if (!KeyKept(L"UP_NOM", direction)) continue;
            stationOf.SetText(1, code);
            stationOf.Execute();
            // A station missing from the database costs this one row; the loop goes on with the
            // next park.
            const std::optional<std::int32_t> station = FetchId(stationOf);
            if (!station) {
                PhaseFailure(-28, L"В БД ЗЕМТ-7 отсутствуют станция с кодом " + code);
                continue;
            }
            std::wstring name = Code(L"NAME");
            const bool stationsName = IsBlankText(name);
            // A blank name is a warning and not a refusal: the park is stored under its station's
            // name.
            if (stationsName) {
                const std::wstring text = L"Пустое имя у парка с ROWSTAMP " + V(L"ROWSTAMP");
                VLogStream(1) << text;
                reporter_->Report('W', -20, text, L"", L"", "", L"");
                VIBSqlStatement names(context_.m_database, transaction_, kStationName);
                names.SetInt32(0, *station);
                names.Execute();
                // If the station has no row to fetch, the name stays blank and is passed on as it
                // is.
                if (names.Fetch()) name = names.GetWText(0);
            }
            parks.Add(Insert(
                park,
                [&] {
                    park.SetLong("adm_station_id", *station);
                    // A name taken from the station is cut to fit the column; the park's own name
                    // is passed uncut.
                    park.SetVarchar("name", stationsName ? CutDbText(name, kParkNameBytes) : WStringToDbText(name));
                    park.SetVarchar("code", WStringToDbText(direction.substr(direction.size() - 2)));
                },
                L"", L"", L"парк " + direction + L" «" + name + L"»"));
            CountInserts(1);
        } while (file_->Next());
        // A retaining commit makes the parks permanent but keeps the transaction open, so the
        // statements prepared on it can be used further.
        context_.m_database->CommitRetaining(transaction_);
        Summary(L" • ", kParks.summary, parks.written, total_, parks.fates);
        // Comes after the commit, so the new version is not recorded for parks that were not yet
        // made permanent.
        StoreVersion(kParks.entity, version_, kParks.file);
        AddFictitiousParks();
        return true;
    }

    // Every station of the road gets its park "00", named as the station.
    void AddFictitiousParks() {
        // Goes by the stations in the database and not by the rows of UP.xml, so stations absent
        // from the package get their park too, also in the one-way mode.
        VIBDataHandlerParameter stations;
        VIBSqlStatement query(context_.m_database, transaction_, kRoadStations);
        query.SetInt32(0, road_);
        query.ExecuteInto(stations);
        VIBStatement& park = *park_;
        park.SetLong("enu_park_type_id", 3);
        // Type and code hold for the whole loop; they overwrite what the last row of UP.xml left
        // in the shared statement.
        park.SetVarchar("code", "00");
        Tally added;
        for (size_t row = 0; row < stations.GetRowCount(); ++row) {
            const std::int32_t station = std::int32_t(stations.GetValue(row, 0).AsInt64());
            const std::wstring name = stations.GetValue(row, 1).AsString();
            // A row not stored for its fate is tallied and the loop goes on.
            added.Add(Insert(
                park,
                [&] {
                    park.SetLong("adm_station_id", station);
                    park.SetVarchar("name", CutDbText(name, kParkNameBytes));
                },
                L"", L"", L"фиктивный парк 00 станции «" + name + L"»"));
        }
        context_.m_database->CommitRetaining(transaction_);
        const std::wstring text = WithRowTally(L"добавлено фиктивных парков: " + std::to_wstring(added.written) +
                                                   L" из " + std::to_wstring(stations.GetRowCount()),
                                               added.fates);
        VLogStream(3) << text;
        reporter_->ReportInfo(text);
        AddToSummary(L"     • ", text);
    }

    // Station code + park code to the park's id, for every park of the road.
    void ReadParkMap() {
        // Reads the road's parks from the database, so parks of earlier imports are found as well
        // as those just inserted.
        VIBDataHandlerParameter parks;
        VIBSqlStatement query(context_.m_database, transaction_, kRoadParks);
        query.SetInt32(0, road_);
        query.ExecuteInto(parks);
        for (size_t row = 0; row < parks.GetRowCount(); ++row) {
            // A null code becomes an empty text, so a park without a code is keyed by its station
            // code alone.
            auto text = [&](size_t column) {
                const VIBValue& value = parks.GetValue(row, column);
                return value.IsNull() ? std::wstring() : value.AsString();
            };
            // Station "123456" with park "07" gives the key "12345607", the form StationRow puts
            // into key_. For a key that occurs twice the first id stays.
            parkIds_.emplace(text(0) + text(1), std::int32_t(parks.GetValue(row, 2).AsInt64()));
        }
    }

    // The park of the row's key; none after the report (E -29).
    std::optional<std::int32_t> ParkOf(const std::wstring& way) {
        // Needs key_ of the current row; the way parameter serves the message alone.
        const auto park = parkIds_.find(key_);
        if (park != parkIds_.end()) return park->second;
        RowProblem(-29, L"Парк " + key_ + L" не найден в БД ЗЕМТ-7. Путь " + way + L" не загружен.", L"");
        return std::nullopt;
    }

    // A problem of the row in hand: logged, and reported with the park key,
    // the way code given and the row stamp.
    void RowProblem(std::int16_t code, const std::wstring& text, const std::wstring& way) {
        VLogStream(1) << text;
        reporter_->Report('E', code, text, key_, way, "", rowstamp_);
    }

    // Phase 2; false when the worker ends.
    bool ImportWays() {
        const Opened opened = Open(kWays, 1);
        if (opened == Opened::Failed) return false;
        // Missing ways do not end the worker: the objects can still be linked to station ways that
        // are already in the database.
        if (opened == Opened::Skipped) return true;
        VIBStatement insert(context_.m_database, &transaction_, kStationWayTable);
        DeclareStationWayInsert(insert);
        insert.Init();
        Tally ways;
        do {
            // Tested before StationRow, so a row marked as deleted is neither counted as processed
            // nor checked.
            if (update_ && V(L"ISDELETE") == L"1") continue;
            if (!StationRow()) continue;
            const std::wstring number = Code(L"NOM");
            if (IsBlankText(number)) {
                RowProblem(-20, L"Пустой номер пути (Rowstamp: " + rowstamp_ + L")", L"");
                continue;
            }
            if (!KeyKept(L"NOM", number)) continue;
            // Looked up before the insert, because stw_park_id takes no null.
            const std::optional<std::int32_t> park = ParkOf(number);
            if (!park) continue;
            // One wording of TYPE, in either letter case, gives 2; other texts and a missing
            // attribute give 8.
            const std::int32_t type = EqualsIgnoringCase(V(L"TYPE"), L"Приемо-отп.") ? 2 : 8;
            ways.Add(Insert(
                insert,
                [&] {
                    insert.SetLong("enu_way_type_id", type);
                    insert.SetNull("adm_way_id");
                    insert.SetLong("stw_park_id", *park);
                    insert.SetVarchar("code", WStringToDbText(number));
                },
                L"", L"", L"парк " + key_ + L", станционный путь " + number));
            CountInserts(1);
        } while (file_->Next());
        Summary(L"     • ", kWays.summary, ways.written, total_, ways.fates);
        context_.m_database->CommitRetaining(transaction_);
        // Stored after the commit, as with the parks.
        StoreVersion(kWays.entity, version_, kWays.file);
        return true;
    }

    void PrepareObjects() {
        // The three statements are bound to the worker's transaction and live across the object
        // phases, which is why the phases end with retaining commits.
        object_ = std::make_unique<VIBStatement>(context_.m_database, &transaction_, kObjectTable);
        DeclareObjectInsert(*object_);
        object_->Init();
        link_ = std::make_unique<VIBStatement>(context_.m_database, &transaction_, kLinkTable);
        DeclareLinkInsert(*link_);
        link_->Init();
        stationWay_ = std::make_unique<VIBSqlStatement>(context_.m_database, transaction_, kStationWayOfPark);
    }

    // Phases 3 to 5.
    void ImportObjects(const ObjectPhase& phase) {
        VLogStream(4) << phase.startLine;
        const Opened opened = Open(phase.phase, phase.number);
        if (opened == Opened::Skipped) return;
        if (opened == Opened::Failed) {
            // Ends this phase without ending the worker; the open transaction is committed as it
            // is, and the next object phase starts from there.
            context_.m_database->CommitRetaining(transaction_);
            return;
        }
        // Read before the rows, since StoreVersion replaces it at the end of this phase. The date
        // filter of ObjectRow compares with it.
        storedVersion_ = GetEKASUIVersion(context_, transaction_, siteId_, phase.phase.entity);
        VIBStatement& object = *object_;
        VIBStatement& link = *link_;
        // Values that hold for the whole phase are set here once; ObjectRow sets those that change
        // by row.
        object.SetLong("enu_object_type_id", phase.objectType);
        object.SetNull("len");
        link.SetNull("height");
        link.SetNull("height_apr");
        // Joints and structures have a fixed point type and side. Switches get theirs row by row,
        // as both follow from OTB and POSH.
        if (&phase == &kJoints) {
            link.SetLong("enu_point_object_type_id", 26);
            link.SetLong("enu_side_id", 0);
        } else if (&phase == &kParkStructures) {
            link.SetLong("enu_point_object_type_id", 100);
            link.SetLong("enu_side_id", 0);
        }
        Tally linked;
        older_ = 0;
        do {
            linked.Add(ObjectRow(phase));
        } while (file_->Next());
        // ObjectRow gives no outcome for a row passed over by date, so Tally::Add does not see it
        // and the count is put in here.
        linked.fates.older = older_;
        Summary(L"     • ", phase.phase.summary, linked.written, total_, linked.fates);
        context_.m_database->CommitRetaining(transaction_);
        StoreVersion(phase.phase.entity, version_, phase.phase.file);
    }

    // One object row: what became of its way link.
    Outcome ObjectRow(const ObjectPhase& phase) {
        // The order of the steps matters: identity, then date, then deletion, then the fields, the
        // station way, the object and last its link. A step that fails ends the row without
        // touching the rows after it.
        if (!StationRow()) return std::nullopt;
        const std::wstring idText = V(phase.identity);
        // Needed for deletion as well as for insertion, so a row without a whole number here can
        // do neither.
        const std::optional<std::int32_t> id = ReadInteger<std::int32_t>(idText);
        if (!id) {
            VLogStream(1) << L"Ошибочный ID: " << idText << L" Направление-путь: " << pair_ << L"RS: " << rowstamp_;
            reporter_->Report('E', -4, L"Ошибочный ID у записи с ROWSTAMP = " + rowstamp_, L"", L"", "", rowstamp_);
            return std::nullopt;
        }
        // Placed before the deletion, so an outdated delete mark does not remove a newer object. A
        // missing HRONODATE reads as "NULL"; its N sorts after digits, so against a stored version
        // that begins with a digit the row passes as newer.
        if (update_ && !context_.m_ignoreHronoDate && !IsHronoDateNewer(V(L"HRONODATE"), storedVersion_)) {
            ++older_;
            return std::nullopt;
        }
        if (update_ && V(L"ISDELETE") == L"1") {
            try {
                // Prepared on first use, as a full import has no need of it, and then kept for the
                // later phases; the object type is a parameter.
                if (!objectDelete_)
                    objectDelete_ = std::make_unique<VIBSqlStatement>(context_.m_database, transaction_, kObjectDelete);
                objectDelete_->SetAll(phase.objectType, *id);
                objectDelete_->Execute();
            } catch (const VException& e) {
                // A failed deletion is a warning, and the import goes on with the next row.
                GetLog().Write(VLogRecord(e.GetFullText(), 1));
                reporter_->Report('W', -5, L"Ошибка удаления записи с ROWSTAMP = " + rowstamp_, L"", L"", "",
                                  rowstamp_);
            }
            return std::nullopt;
        }
        // Tested after the deletion, because a row that just deletes its object needs no way code.
        if (IsBlankText(way_)) {
            RowProblem(-20, L"Пустой номер пути (Rowstamp: " + rowstamp_ + L")", L"");
            return std::nullopt;
        }
        VIBStatement& object = *object_;
        // Set before the field methods run, which differ by phase and do not handle the identity
        // column themselves.
        object.SetLong("bpd_id", *id);
        Object item;
        // Exactly one of the three fills the item; it has already reported the reason when it
        // returns false.
        const bool ready = &phase == &kSwitches ? SwitchFields(item)
                           : &phase == &kJoints ? JointFields(idText, item)
                                                : StructureFields(*id, item);
        if (!ready) return std::nullopt;
        // Looked up before the object is inserted, so a row whose station way is unknown does not
        // leave an object without a link.
        const std::optional<std::int32_t> stationWay = StationWay(item.park);
        if (!stationWay) return std::nullopt;

        std::optional<std::int32_t> objectId;
        try {
            object.SetLong("stw_park_id", item.park);
            object.SetVarchar("name", WStringToDbText(item.name));
            InsertWithFreshId(context_.m_database, transaction_, kObjectTable, [&object] { object.Exec(); });
            // The id stays empty when the insert returns none, and the row then ends below without
            // a link.
            if (!object.IsNull("id")) objectId = object.GetLong("id");
        } catch (const VException& e) {
            // The object is there already: a switch loaded from another way
            // of its park, or an object of an earlier import.
            if (IsKeyClash(e, kObjectTable))
                objectId =
                    QueryId(context_.m_database, transaction_, kLoadedObject, phase.objectType, item.park, item.name);
            // Still empty after an error other than a key clash, or after a clash whose object the
            // lookup by type, park and name did not find. An object that was found is simply
            // linked, with no report.
            if (!objectId) {
                GetLog().Write(VLogRecord(e.GetFullText(), 1));
                const std::string sql = object.GetQueryText();
                VLogStream(4) << DbTextToWString(sql);
                reporter_->Report('E', -32766, e.GetDescription(), key_, way_, sql, L"");
            }
        }
        if (!objectId) return std::nullopt;
        VIBStatement& link = *link_;
        // The row's outcome is that of the link: an object that was inserted but whose link was
        // refused does not count as written.
        return Insert(
            link,
            [&] {
                link.SetLong("stw_way_id", *stationWay);
                link.SetLong("stw_object_id", *objectId);
                // For the other phases these two columns keep the values set before the loop, and
                // the item's zeros are not used.
                if (&phase == &kSwitches) {
                    link.SetLong("enu_point_object_type_id", item.pointType);
                    link.SetLong("enu_side_id", item.side);
                }
                link.SetLong("km", item.km);
                link.SetLong("m", item.m);
            },
            key_, way_, L"парк " + key_ + L", «" + item.name + L"», " + PointPlaceText(item.km, item.m));
    }

    // What a row makes of its object and its link.
    struct Object {
        std::int32_t park = 0;
        std::wstring name;
        // Filled for switches alone, like the side below it.
        std::int32_t pointType = 0;
        std::int32_t side = 0;
        // The kilometre and metre of the link; for a structure they mark its middle, not its
        // beginning.
        std::int32_t km = 0;
        std::int32_t m = 0;
    };

    // A value of the switch row that is no whole number: E -7.
    std::optional<std::int32_t> SwitchNumber(const wchar_t* attribute, const wchar_t* label) {
        const std::wstring text = V(attribute);
        const std::optional<std::int32_t> value = ReadInteger<std::int32_t>(text);
        // The same text goes to log and report, but SwitchProblem adds the way and park key to the
        // log line, while the report has them in fields of their own.
        if (!value) SwitchProblem(-7, label + text, label + text);
        return value;
    }

    void SwitchProblem(std::int16_t code, const std::wstring& log, const std::wstring& report) {
        VLogStream(1) << log << L". Путь " << way_ << L", направление " << key_ << L".";
        VLogStream(4) << L"RS: " << rowstamp_;
        reporter_->Report('E', code, report, key_, way_, "", rowstamp_);
    }

    bool SwitchFields(Object& item) {
        // Stops at the first problem, so the order of the checks decides which one is reported for
        // a row with several.
        const std::optional<std::int32_t> park = ParkOf(way_);
        if (!park) return false;
        item.park = *park;
        // The number is the object's name within its park, by which a switch that appears on two
        // ways is found again and linked to both.
        item.name = Code(L"NOM");
        if (IsBlankText(item.name)) {
            const std::wstring text = L"Пустой номер стрелки. Путь " + way_ + L", направление " + key_ + L".";
            VLogStream(1) << text;
            VLogStream(4) << L"RS: " << rowstamp_;
            reporter_->Report('E', -20, text, key_, way_, "", rowstamp_);
            return false;
        }
        if (!KeyKept(L"NOM", item.name)) return false;
        const std::optional<std::int32_t> otb = SwitchNumber(L"OTB", L"Ошибочный признак отвода: ");
        if (!otb) return false;
        // OTB comes before POSH because the point type below depends on the position and the side
        // together.
        item.side = SwitchSide(*otb);
        const std::optional<std::int32_t> posh = SwitchNumber(L"POSH", L"Ошибочное положение: ");
        if (!posh) return false;
        // Both numbers can be valid on their own and still give no point type; that case is -18,
        // where an unreadable number is -7.
        const std::optional<std::int32_t> pointType = SwitchPointType(*posh, item.side);
        if (!pointType) {
            SwitchProblem(-18, L"Положение стрелки не определено", L"Положение стрелки не определено.");
            return false;
        }
        item.pointType = *pointType;
        const std::optional<std::int32_t> km = SwitchNumber(L"KM", L"Ошибочный километр: ");
        if (!km) return false;
        const std::optional<std::int32_t> m = SwitchNumber(L"M", L"Ошибочный метр: ");
        if (!m) return false;
        item.km = *km;
        item.m = *m;
        return true;
    }

    bool JointFields(const std::wstring& identity, Object& item) {
        // A joint is named by the text of its ISOID, so a later import of the same joint meets the
        // same name.
        item.name = identity;
        const std::optional<std::int32_t> park = ParkOf(way_);
        if (!park) return false;
        item.park = *park;
        // The tuples point into the item, so one loop reads both numbers. A bad metre leaves the
        // kilometre already written, which does no harm as the row is given up.
        for (auto [attribute, label, value] : {std::tuple{L"KM", L"Ошибочный километр: ", &item.km},
                                               std::tuple{L"M", L"Ошибочный метр: ", &item.m}}) {
            const std::wstring text = V(attribute);
            const std::optional<std::int32_t> number = ReadInteger<std::int32_t>(text);
            if (!number) {
                const std::wstring problem = label + text + L" Направление-путь: " + pair_;
                VLogStream(1) << problem;
                VLogStream(4) << L"RS: " << rowstamp_;
                reporter_->Report('E', -7, problem, key_, way_, "", rowstamp_);
                return false;
            }
            *value = *number;
        }
        return true;
    }

    bool StructureFields(std::int32_t id, Object& item) {
        const std::wstring typeText = V(L"TYPE");
        const std::optional<std::int32_t> type = ReadInteger<std::int32_t>(typeText);
        // Keeps the index into kStructureNames within its seven entries. The report tells a text
        // that is no number (-7) from a number out of range (-18).
        if (!type || *type < 0 || *type > 6) {
            const std::wstring text = L"Ошибочный тип ИССО: " + typeText + L" Направление-путь: " + pair_ +
                                      L" Rowstamp: " + rowstamp_;
            VLogStream(1) << text;
            reporter_->Report('E', type ? -18 : -7, text, key_, way_, "", rowstamp_);
            return false;
        }
        // The identity makes the name distinct among structures of one type: TYPE 5 with identity
        // 42 gives "Переезд 42".
        item.name = kStructureNames[*type] + std::wstring(L" ") + std::to_wstring(id);
        const std::optional<std::int32_t> park = ParkOf(way_);
        if (!park) return false;
        item.park = *park;

        static const std::pair<const wchar_t*, const wchar_t*> bounds[] = {
            {L"BEGIN_KM", L"Ошибочный начальный километр: "},
            {L"BEGIN_M", L"Ошибочный начальный метр: "},
            {L"END_KM", L"Ошибочный конечный километр: "},
            {L"END_M", L"Ошибочный конечный метр: "}};
        std::int32_t values[4] = {};
        // Reads the four bounds in the order of the table; the indexes 0 to 3 are used below as
        // begin kilometre, begin metre, end kilometre and end metre.
        for (size_t i = 0; i < 4; ++i) {
            const std::wstring text = V(bounds[i].first);
            const std::optional<std::int32_t> value = ReadInteger<std::int32_t>(text);
            if (!value) {
                const std::wstring problem =
                    bounds[i].second + text + L" Направление-путь: " + pair_ + L" Rowstamp: " + rowstamp_;
                VLogStream(1) << problem;
                reporter_->Report('E', -7, problem, key_, way_, "", L"");
                return false;
            }
            values[i] = *value;
        }
        // The middle and the length on the administrative way of the row's codes.
        const VWayCoord begin(values[0], float(values[1]));
        const VWayCoord end(values[2], float(values[3]));
        std::wstring failure;
        try {
            std::wstring wayId;
            // Takes UP_NOM as the file has it, not key_ with its added "00". A false result is
            // turned into an exception, so that this failure shares the one report after the
            // handlers.
            if (!AdmWayProcessing(context_, wayId, V(L"UP_NOM"), way_, transaction_))
                throw V_SIMPLE_EXCEPTION(L"AdmWayProcessing error", L"ERROR");
            // The bounds are turned into absolute coordinates first, because kilometres need not
            // be 1000 m long and the length cannot be had by subtracting kilometres and metres.
            const double absBegin = GetAbsCoord(context_.m_database, transaction_, wayId, begin);
            const double absEnd = GetAbsCoord(context_.m_database, transaction_, wayId, end);
            const double length = std::round(absEnd - absBegin);
            // Written as a negated comparison so that a NaN fails it too. Converting a value
            // outside the range to a 32-bit integer would be undefined.
            if (!(std::fabs(length) <= 2147483647.0)) throw std::out_of_range("length");
            const std::int32_t len = std::int32_t(length);
            // Half the length is an integer division: from 1000 to 1025 the length is 25, its half
            // 12, and the middle 1012, which is then turned back into kilometre and metre.
            const VWayCoord middle = GetRealCoord(context_.m_database, transaction_, wayId, absBegin + len / 2);
            item.km = middle.km;
            item.m = std::int32_t(std::lround(middle.m));
            // Goes straight into the shared object insert, as Object has no member for it.
            // ObjectRow executes the same statement next, and the following structure overwrites
            // the value.
            object_->SetLong("len", len);
            return true;
        } catch (const VException& e) {
            // Both handlers just keep the text; it appears at log level 4 under the general
            // message, and the report carries the general message alone.
            failure = e.GetText();
        } catch (const std::exception& e) {
            failure = StringToWString(e.what());
        }
        const std::wstring text =
            L"Не удалось определить ось и длину ИССО. Направление-путь: " + pair_ + L" Rowstamp: " + rowstamp_;
        VLogStream(1) << text;
        VLogStream(4) << failure;
        reporter_->Report('E', -31, text, key_, way_, "", rowstamp_);
        return false;
    }

    // The station way of the row in its park; none after the report (E -30).
    std::optional<std::int32_t> StationWay(std::int32_t park) {
        // An exception from the query is held back and treated like a way that was not found, so
        // it costs the row and not the phase.
        std::optional<std::int32_t> id;
        std::wstring failure;
        try {
            stationWay_->SetInt32(0, park);
            // The way code is compared as the file gives it, so it must equal the NOM under which
            // ImportWays stored the way.
            stationWay_->SetText(1, way_);
            stationWay_->Execute();
            id = FetchId(*stationWay_);
        } catch (const std::exception& e) {
            failure = L"std::exception: " + StringToWString(e.what());
        } catch (const VException& e) {
            failure = e.GetFullText();
        }
        if (id) return id;
        const std::wstring text = L"Не удалось найти станционный путь " + pair_;
        VLogStream(1) << text;
        VLogStream(4) << L"RS: " << rowstamp_;
        // Tells a failed query from a way that is simply absent; the report is the same for both.
        if (!failure.empty()) VLogStream(4) << failure;
        reporter_->Report('E', -30, text, key_, way_, "", rowstamp_);
        return std::nullopt;
    }

    // Releases the open file and the statements bound to the transaction. The objects made lazily
    // or per phase are null afterwards and must be created again before use.
    void Recover() override {
        park_.reset();
        object_.reset();
        link_.reset();
        stationWay_.reset();
        objectDelete_.reset();
        file_.reset();
    }

    std::unique_ptr<VEKASUIXmlReader> file_;
    // The phase's file, as its refusals name it.
    std::wstring phaseFile_;
    // Outlives the loop over UP.xml because the "00" parks are inserted with it as well.
    std::unique_ptr<VIBStatement> park_;
    std::unique_ptr<VIBStatement> object_;
    std::unique_ptr<VIBStatement> link_;
    std::unique_ptr<VIBSqlStatement> stationWay_;
    std::unique_ptr<VIBSqlStatement> objectDelete_;
    std::wstring version_;
    // The version of the previous import of the object kind in hand; empty when there was none,
    // and then the date filter lets the rows pass.
    std::wstring storedVersion_;
    // The road's ADM_ROAD id (from UP.xml).
    std::int32_t road_ = 0;
    std::uint32_t total_ = 0;
    // Filled once between the first and second phase and not refreshed, since the later phases add
    // no parks.
    std::map<std::wstring, std::int32_t> parkIds_;
    // The rows of the phase that the update's date filter passed over.
    std::int64_t older_ = 0;
    // The place in the phase's file of the row told (RowPlace).
    std::wstring where_;
    // The row in hand: its park key, way code, "UP_NOM - PUT_NOM" and row stamp.
    std::wstring key_;
    // Empty during the parks, whose rows have no way code.
    std::wstring way_;
    std::wstring pair_;
    std::wstring rowstamp_;
};

}  // namespace

void ImportPark(VEKASUIImportContext* context) { VParkWorker(*context).Run(); }

// Gathers the lookups as they are written above and the inserts as their declaring functions build
// them, so a changed column shows up here without further work.
VSqlTexts ParkWorkerStatementTexts() {
    VSqlTexts texts = {{"ekasui ImportPark station", kParkStation},
                       {"ekasui ImportPark station name", kStationName},
                       {"ekasui ImportPark road stations", kRoadStations},
                       {"ekasui ImportPark road parks", kRoadParks},
                       {"ekasui ImportPark object delete", kObjectDelete},
                       {"ekasui ImportPark loaded object", kLoadedObject},
                       {"ekasui ImportPark station way", kStationWayOfPark}};
    for (auto [table, declare] : {std::pair{kParkTable, &DeclareParkInsert}, std::pair{kStationWayTable, &DeclareStationWayInsert},
                                  std::pair{kObjectTable, &DeclareObjectInsert}, std::pair{kLinkTable, &DeclareLinkInsert}}) {
        // Made without a database or transaction: the insert's text follows from the table and the
        // declared columns, so no connection is needed.
        VIBStatement insert(nullptr, nullptr, table);
        declare(insert);
        texts.push_back({std::string("ekasui ImportPark insert ") + table, StringToWString(insert.InsertText())});
    }
    return texts;
}
