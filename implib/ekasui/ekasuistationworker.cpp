/*
 * Works out the boundaries of stations on each way from the positions of their switches. Three
 * passes share the worker's state: CollectSwitches reads STR.xml into extents_, StationRow matches
 * each STANKM.xml row with those extents, and DeferredRow writes the sections that had only one
 * switch position to go by. For these the second boundary is the switch mirrored about the
 * station's axis. Stations missing from the database are created on the way. The order is fixed,
 * since the second pass needs the complete extents and the third the list that the second one
 * fills.
 */
#include "implib/ekasui/ekasuistationworker.h"

#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/waycoord.h"
#include "dblib/dblib.h"
#include "implib/ekasui/ekasuiimportcontext.h"
#include "implib/ekasui/ekasuistatements.h"
#include "implib/ekasui/ekasuixmlreader.h"
#include "implib/common/importrecords.h"
#include "implib/common/importvalues.h"
#include "implib/common/identityclash.h"
#include "implib/common/packagefile.h"
#include "implib/common/requiredvalues.h"
#include "implib/common/srvreporter.h"
#include "implib/common/stationbounds.h"
#include "implib/common/wayqueries.h"
#include "implib/ekasui/ekasuiwayresolution.h"

namespace {

const VEKASUIWorkerProfile kStationProfile = {
    .name = "ImportStationsSW",
    .stem = L"STANKM",
    .entity = "stankm",
    .kindLabel = L"Границы станций",
    .table = "TPL_STATION_SECTION",
    .periodTable = L"TPL_STATION_SECTION_PERIOD",
    .periodColumn = "tpl_station_section_period_id",
    .clearSql = L"DELETE FROM TPL_STATION_SECTION where tpl_station_section_period_id = ?",
    .periodFailure = L"Не удалось определить период границ станций пути ",
    .notImported = L". Границы станций этого пути не загружены.",
    .summary = L"границ станций: %d из %d",
    .coordinateFromStart = false,
};

// The code alone does not identify a station: the road and its unit must match as well, or a new
// station is created.
const wchar_t* const kStationByCode =
    L"select ID from ADM_STATION where code = ? and adm_road_id = ? and adm_nod_id = ?";

// Built from the profile so that the texts exist once; the way failure text fills both failure
// slots.
const VWorkerPeriod kStationPeriod = {kStationProfile.periodTable, kStationProfile.clearSql,
                                      kStationProfile.periodFailure, kStationProfile.periodFailure,
                                      kStationProfile.notImported};

// Overrides Work as a whole instead of the row hooks, because two files have to be combined and
// one station row can give several sections.
class VStationWorker : public VEKASUIWorker {
public:
    explicit VStationWorker(VEKASUIImportContext& context) : VEKASUIWorker(context, kStationProfile) {}

private:
    void Work() override {
        Begin();
        const std::wstring stationsPath = FindPackageFile(context_.m_packageFolder, L"STANKM.xml");
        const std::wstring switchesPath = FindPackageFile(context_.m_packageFolder, L"STR.xml");
        // Both files are needed. One early end is reported for the pair, then each missing file is
        // named separately.
        if (stationsPath.empty() || switchesPath.empty()) {
            EndEarly(-2, L"Файлы STANKM.xml и/или STR.xml не существуют.");
            if (stationsPath.empty()) FileNotRead(L"STANKM.xml", kFileMissing);
            if (switchesPath.empty()) FileNotRead(L"STR.xml", kFileMissing);
            return;
        }
        stations_ = std::make_unique<VEKASUIXmlReader>(stationsPath, L"STANKM_result", L"stankm",
                                                       VEKASUIXmlReader::Attributes);
        switches_ =
            std::make_unique<VEKASUIXmlReader>(switchesPath, L"STR_result", L"str", VEKASUIXmlReader::Attributes);
        // Asked before IsLoaded so that a file without rows gets its own report and not the one
        // for a file that failed to load.
        if (stations_->HasNoRows()) {
            FileWithoutRows(L"STANKM.xml");
            return;
        }
        if (!stations_->IsLoaded()) {
            EndEarly(-3, L"Файл STANKM.xml не загружен.");
            FileNotRead(L"STANKM.xml", stations_->FailureText());
            return;
        }
        const std::wstring version = stations_->GetVersionDate();
        reporter_->SetVersionBD(version);
        // Read while the reader still stands on its first row; the counting loop below moves it
        // on.
        siteId_ = S(L"SITEID");
        if (const std::optional<std::wstring> refused = RefusedRoad(context_, siteId_)) {
            reporter_->Report('E', -23, *refused, L"", L"", "", L"");
            return;
        }
        if (QueryBoundValue(context_.m_database, transaction_, kRoadIdSql, siteId_).empty()) {
            EndEarly(-23, L"В БД ЗЕМТ-7 отсутствуют дорога с номером " + siteId_);
            return;
        }
        // A file of switches read without rows gives no station its
        // boundaries; each station row tells so.
        if (!switches_->IsLoaded() && !switches_->HasNoRows()) {
            EndEarly(-3, L"Файл STR.xml не загружен.");
            FileNotRead(L"STR.xml", switches_->FailureText());
            return;
        }
        {
            // The counters are shared through the context, so they are changed only under its
            // mutex. A do-while is enough because a file without rows has already been turned
            // away.
            std::lock_guard<std::mutex> lock(context_.m_counterMutex);
            context_.m_processedRows = 0;
            context_.m_totalRows = 0;
            do {
                ++context_.m_totalRows;
            } while (stations_->Next());
        }
        // Counting has run the reader to its end, so it must go back before the mode is read and
        // the rows are worked through.
        stations_->First();
        update_ = stations_->MarksUpdate();
        const std::wstring mode = update_ ? L"Границы станций: обновление" : L"Границы станций: полный импорт";
        VLogStream(3) << mode;
        reporter_->ReportInfo(mode);

        const std::optional<std::int32_t> road = RoadIdInUiTransaction(false);
        if (!road) return;
        // The default unit is looked up by road and is required, because stations are both
        // searched for and created under it.
        const std::optional<std::int32_t> nod =
            QueryId(context_.m_database, *context_.m_uiTransaction, kEkasuiDefaultNodSql, *road);
        if (!nod) {
            EndEarly(-9, L"НОД отсутствует в БД ЗЕМТ-7");
            return;
        }
        road_ = *road;
        nod_ = *nod;

        ReadingFile(L"STR.xml");
        // When STR.xml has no rows this is skipped and extents_ stays empty, so StationRow finds
        // no switches for any station and reports that for each one it looks up.
        if (switches_->IsLoaded()) CollectSwitches();
        ReadingFile(L"");
        // Must follow the assignment of road_ and nod_, which are handed to the station insert as
        // it is prepared.
        Prepare();
        do {
            StationRow();
        } while (stations_->Next());
        for (const VEKASUIImportStation& bound : deferred_) DeferredRow(bound);
        Finish(version, inserted_, attempts_);
    }

    // An absent attribute reads as the text NULL. That is no number, so the integer checks refuse
    // it, and the reports show it as it is.
    std::wstring S(const wchar_t* name) const { return stations_->GetValue(name, L"NULL"); }
    std::wstring W(const wchar_t* name) const { return switches_->GetValue(name, L"NULL"); }

    // First pass: the switch extents of every station and way.
    void CollectSwitches() {
        do {
            const std::wstring stationText = W(L"ST_KOD");
            // row_ is filled before the first check because SwitchProblem takes the direction and
            // way of its report from there.
            row_.direction = switches_->GetValue(L"UP_NOM", L"");
            row_.way = switches_->GetValue(L"PUT_NOM", L"");
            row_.key = row_.direction + L" - " + row_.way;
            const std::optional<std::int32_t> station = ReadInteger<std::int32_t>(stationText);
            if (!station) {
                SwitchProblem(L"У стрелки ошибочный код станции: " + stationText);
                continue;
            }
            if (const std::optional<std::wstring> refusal = AlteredRowCodes(W(L"ROWSTAMP"))) {
                SwitchProblem(*refusal);
                continue;
            }
            if (!PassesWayFilter()) continue;
            const std::wstring kmText = W(L"KM");
            const std::optional<std::int32_t> km = ReadInteger<std::int32_t>(kmText);
            if (!km) {
                SwitchProblem(L"У стрелки ошибочный километр: " + kmText);
                continue;
            }
            // The metre is narrowed to float when stored, so finiteness is tested after the
            // narrowing: 1e300 is finite as a double but not as a float.
            const std::optional<double> m = ReadDecimal(switches_->GetDecimal(L"M", L"NULL"));
            if (!m || !std::isfinite(float(*m))) {
                SwitchProblem(L"У стрелки ошибочный метр: " + W(L"M"));
                continue;
            }
            // Stored under the station's number, then under direction and way, which is how
            // StationRow looks it up again.
            AddSwitch(extents_, *station, row_.direction, row_.way, VWayCoord(*km, float(*m)));
        } while (switches_->Next());
    }

    void SwitchProblem(const std::wstring& text) {
        const std::wstring rowstamp = W(L"ROWSTAMP");
        VLogStream(1) << text << L" RS: " << rowstamp;
        reporter_->Report('E', -7, text, row_.direction, row_.way, "", rowstamp);
    }

    void Prepare() {
        const std::shared_ptr<VIBDatabase>& database = context_.m_database;
        stationInsert_ = std::make_unique<VIBStatement>(database, &transaction_, "ADM_STATION");
        PrepareStationInsert(*stationInsert_, road_, nod_);
        sectionInsert_ = std::make_unique<VIBStatement>(database, &transaction_, "TPL_STATION_SECTION");
        PrepareSectionInsert(*sectionInsert_, /*withRowIds=*/true);
    }

    // Second pass: one station row, its station and its ways.
    void StationRow() {
        {
            std::lock_guard<std::mutex> lock(context_.m_counterMutex);
            ++context_.m_processedRows;
        }
        const std::wstring codeText = S(L"CODE");
        const std::wstring direction = S(L"UP_NOM");
        const std::wstring rowstamp = S(L"ROWSTAMP");
        // The direction finds the switches' ways: one the database would alter
        // would find another direction's. The row counts among the rows.
        if (const std::optional<std::wstring> refusal = AlteredKey(L"UP_NOM", direction)) {
            ++attempts_;
            VLogStream(1) << *refusal;
            VLogStream(4) << L"RS: " << rowstamp;
            reporter_->Report('E', -7, *refusal, L"", L"", "", rowstamp);
            return;
        }
        const std::optional<std::int32_t> code = ReadInteger<std::int32_t>(codeText);
        if (!code) {
            const std::wstring text = L"Ошибочный код станции: " + codeText;
            VLogStream(1) << text;
            VLogStream(4) << L"RS: " << rowstamp;
            reporter_->Report('E', -7, text, direction, stations_->GetValue(L"PUT_NOM", L""), "", rowstamp);
            return;
        }
        // The station is found or created before its switches are sought, so a row without any
        // switches can still add its station to ADM_STATION.
        const std::optional<std::int32_t> station = StationOf(codeText, direction, rowstamp);
        if (!station) return;
        // Searched by the number and not the text, because the first pass stored the extents by
        // number.
        const auto ways = extents_.find(*code);
        if (ways == extents_.end()) {
            const std::wstring text =
                L"Не удалось определить границы станции с кодом " + codeText + L" (нет стрелок в БД ЕКАСУИ)";
            VLogStream(1) << text;
            VLogStream(4) << L"RS: " << rowstamp;
            ReportAtRow('E', -14, text, L"", L"", rowstamp);
            return;
        }
        // A station can have switches on several directions. This row speaks only for its own, and
        // each way on that direction gets a section entry.
        for (const auto& [key, extent] : ways->second)
            if (key.first == direction) WayEntry(*station, codeText, key.first, key.second, extent);
    }

    // The station's id under the road and its default unit, created when missing.
    std::optional<std::int32_t> StationOf(const std::wstring& code, const std::wstring& direction,
                                          const std::wstring& rowstamp) {
        // The code is a whole number (checked by the caller), compared as the package writes it.
        if (const std::optional<std::int32_t> id = QueryId(context_.m_database, transaction_, kStationByCode, code, road_, nod_))
            return id;
        // A name of spaces is none: the table refuses it.
        const auto name = context_.m_directionNames.find(code);
        // Reached only when the look-up found nothing. The name comes from the names held in the
        // context, not from the station row, and without one no station is created.
        if (name == context_.m_directionNames.end() || IsMissingValue("ADM_STATION", "NAME", name->second)) {
            const std::wstring text = L"Не удается создать станцию с кодом " + code + L" на направлении " + direction +
                                      L". Нет названия в БПД ЕКАСУИ.";
            VLogStream(1) << text;
            reporter_->Report('E', -12, text, direction, stations_->GetValue(L"PUT_NOM", L""), "", rowstamp);
            return std::nullopt;
        }
        VIBStatement& insert = *stationInsert_;
        std::optional<std::int32_t> id;
        try {
            insert.SetVarchar("code", WStringToDbText(code));
            insert.SetVarchar("name", WStringToDbText(name->second));
            // The new id is set inside the helper, so it has to be read back from the statement
            // afterwards.
            InsertWithFreshId(context_.m_database, transaction_, "ADM_STATION", [&insert] { insert.Exec(); });
            if (!insert.IsNull("id")) id = insert.GetLong("id");
        } catch (const VException& e) {
            GetLog().Write(VLogRecord(e.GetFullText(), 1));
            const std::string sql = insert.GetQueryText();
            VLogStream(4) << DbTextToWString(sql);
            // A database error leaves id empty, so it is followed by the general report below: the
            // first carries the SQL and the error, the second the station and direction.
            ReportAtRow('E', -32766, e.GetDescription(), direction, L"", rowstamp, sql);
        }
        if (!id) {
            const std::wstring text = L"Не удалось добавить станцию с кодом " + code + L" на направлении " + direction;
            VLogStream(1) << text;
            reporter_->Report('E', -13, text, direction, L"", "", rowstamp);
        }
        return id;
    }

    // A report at the station row's axis when both its KM and M are whole
    // numbers, else without a coordinate.
    void ReportAtRow(char type, std::int16_t code, const std::wstring& text, const std::wstring& direction,
                     const std::wstring& way, const std::wstring& rowstamp, const std::string& sql = "") {
        const std::optional<std::int32_t> km = ReadInteger<std::int32_t>(S(L"KM"));
        const std::optional<std::int32_t> m = ReadInteger<std::int32_t>(S(L"M"));
        if (km && m)
            reporter_->ReportForWay(type, code, *km, *m, text, direction, way, sql, rowstamp);
        else
            reporter_->Report(type, code, text, direction, way, sql, rowstamp);
    }

    // One way of the station's direction: its section now, or deferred when
    // the station has one switch position on it.
    void WayEntry(std::int32_t station, const std::wstring& code, const std::wstring& direction,
                  const std::wstring& way, const VSwitchExtent& extent) {
        const std::wstring rowstamp = S(L"ROWSTAMP");
        // PeriodOf is given no direction or way, so row_ must name them before it is called.
        row_.direction = direction;
        row_.way = way;
        row_.key = direction + L" - " + way;
        const std::wstring idText = S(L"STANKMID");
        // Checked before the period, so a row without a usable id never reaches PeriodOf.
        const std::optional<std::int32_t> rowId = ReadInteger<std::int32_t>(idText);
        if (!rowId) {
            VLogStream(1) << L"Ошибочный ID: " << idText << L" Направление-путь: " << row_.key << L"RS: " << rowstamp;
            reporter_->Report('E', -4, L"Ошибочный ID у записи с ROWSTAMP = " + rowstamp, direction, way, "",
                              rowstamp);
            return;
        }
        const std::optional<std::int32_t> period = PeriodOf(kStationPeriod, periods_);
        if (!period) return;
        const std::wstring kmText = S(L"KM");
        const std::wstring mText = S(L"M");
        const std::optional<std::int32_t> axisKm = ReadInteger<std::int32_t>(kmText);
        // The metre is read only after a good kilometre, so an empty axisM stands for either
        // fault, and axisKm then decides which text is used. KM "12" with M "x" reports the metre.
        const std::optional<std::int32_t> axisM = axisKm ? ReadInteger<std::int32_t>(mText) : std::nullopt;
        if (!axisM) {
            const std::wstring text = axisKm ? L"Ошибочный метр оси станции: " + mText + L". Код станции: " + code
                                             : L"Ошибочный километр оси станции: " + kmText + L". Код станции: " + code;
            VLogStream(1) << text;
            VLogStream(4) << L"RS: " << rowstamp;
            reporter_->Report('E', -7, text, direction, way, "", rowstamp);
            return;
        }

        VEKASUIImportStation bound;
        // Kept in the database's text form, so messages made from it later convert it back.
        bound.stationCode = WStringToDbText(code);
        bound.directionCode = direction;
        bound.wayCode = way;
        bound.stationId = station;
        bound.periodId = *period;
        bound.axisKm = *axisKm;
        bound.axisM = *axisM;
        bound.rowId = *rowId;
        VWayCoord start = extent.lowest;
        VWayCoord end = extent.highest;
        // Equal ends mean one position, whether it comes from one switch or from several at the
        // same spot. A section needs two different ends, so the other must be derived.
        const bool single = SameCoord(start, end);
        if (single) {
            const VWayCoord axis(*axisKm, float(*axisM));
            VWayCoord mirror;
            GetMirrorCoord(context_, mirror, transaction_, direction, way, start, axis);
            // A negative part means no usable mirror point. A mirror equal to the switch occurs
            // when the switch lies on the axis, and would give a section without length.
            if (mirror.km < 0 || mirror.m < 0 || SameCoord(mirror, start)) {
                const std::wstring text = L"Не удалось определить границы станции с кодом " + code + L" на пути " +
                                          way + L" направления " + direction + L" (в БД ЕКАСУИ только одна стрелка)";
                VLogStream(1) << text;
                VLogStream(4) << L"RS: " << rowstamp;
                reporter_->ReportForWay('E', -15, *axisKm, *axisM, text, direction, way, "", rowstamp);
                const std::wstring coords = L"MirroredCoord: " + mirror.Format() + L" | Coord: " + start.Format() +
                                            L" | Axis: " + axis.Format();
                VLogStream(4) << coords;
                reporter_->ReportForWay('D', -15, *axisKm, *axisM, coords, direction, way, "", rowstamp);
                return;
            }
            // Puts the two points in order. A switch at 12 km 700 m with the axis at 12 km 500 m
            // mirrors to 12 km 300 m, which becomes the start; a switch on the other side of the
            // axis stays the start and the mirror becomes the end.
            if (CoordBefore(mirror, start))
                start = mirror;
            else
                end = mirror;
        }
        SetBounds(bound, start, end);
        // An unreadable stamp costs only a warning: the field keeps its default, which
        // WriteSection stores as NULL.
        if (const std::optional<std::int64_t> stamp = ReadInt64(rowstamp)) {
            bound.rowstamp = *stamp;
        } else {
            const std::wstring text = L"STANKM: ROWSTAMP не является целым числом: " + rowstamp;
            VLogStream(1) << text;
            reporter_->Report('W', -7, text, direction, way, "", L"");
        }
        if (single) {
            // Written after every station row; the progress steps back until then.
            deferred_.push_back(bound);
            // StationRow has already counted this row. One is taken off for each deferred way and
            // DeferredRow adds it back, so a row with two such ways goes +1, -2, +2 and ends as
            // one processed row.
            std::lock_guard<std::mutex> lock(context_.m_counterMutex);
            --context_.m_processedRows;
            return;
        }
        WriteSection(bound, rowstamp);
    }

    // Third pass: a section from a switch and its mirror image.
    void DeferredRow(const VEKASUIImportStation& bound) {
        {
            std::lock_guard<std::mutex> lock(context_.m_counterMutex);
            ++context_.m_processedRows;
        }
        const std::wstring rowstamp = RowstampText(bound);
        // The warning tells the user that one boundary was calculated, not taken from a switch. It
        // is given before the write, whatever the outcome of that.
        const std::wstring text = L"Границы станции с кодом " + DbTextToWString(bound.stationCode) + L" на пути " +
                                  bound.wayCode + L" направления " + bound.directionCode + L" вычислены по стрелке и оси!";
        VLogStream(2) << text;
        VLogStream(4) << L"RS: " << rowstamp;
        reporter_->ReportForWay('W', -15, bound.axisKm, bound.axisM, text, bound.directionCode, bound.wayCode, "",
                                rowstamp);
        WriteSection(bound, rowstamp);
    }

    static std::wstring RowstampText(const VEKASUIImportStation& bound) {
        // A newly constructed record supplies the value that means no stamp, so the default is not
        // repeated here as a number.
        return bound.rowstamp == VEKASUIImportStation().rowstamp ? L"" : std::to_wstring(bound.rowstamp);
    }

    // The common end of the second and third passes. It takes everything from bound, because for a
    // deferred section the station reader has long left its row.
    void WriteSection(const VEKASUIImportStation& bound, const std::wstring& rowstamp) {
        VIBStatement& insert = *sectionInsert_;
        SetSectionColumns(insert, bound);
        if (bound.rowstamp == VEKASUIImportStation().rowstamp)
            insert.SetNull("rowstamp");
        else
            insert.SetInt64("rowstamp", bound.rowstamp);
        insert.SetLong("bpd_id", bound.rowId);
        // Raised before the insert runs, so the summary's total includes sections the database
        // turned down. It counts sections and not station rows, apart from rows refused for their
        // direction.
        ++attempts_;
        const std::optional<VInsertFailure> failure = ExecLogged(insert);
        // Three outcomes: a failure that is not a refusal is passed on by its fate, a refusal is
        // reported with its SQL and the run goes on, and a success is counted.
        if (failure && !failure->Refused()) {
            // For a deferred section row_ still names the last way of the second pass, so it is
            // set again before the fate is told.
            row_.direction = bound.directionCode;
            row_.way = bound.wayCode;
            where_ = L"станция " + DbTextToWString(bound.stationCode) + L", ось " +
                     PointPlaceText(bound.axisKm, bound.axisM);
            TellRowFate(failure->fate);
        } else if (failure) {
            reporter_->ReportDbErrorForWay('E', bound.axisKm, bound.axisM, failure->description, bound.directionCode,
                                           bound.wayCode, failure->sql, rowstamp);
        } else {
            ++inserted_;
        }
    }

    // Holds a text only once WriteSection has set it, just before TellRowFate.
    std::wstring RowWhere() const override { return where_; }

    // Lets go of the statements and both readers; the collected extents, the deferred sections and
    // the counts are left as they are.
    void Recover() override {
        stationInsert_.reset();
        sectionInsert_.reset();
        stations_.reset();
        switches_.reset();
    }

    std::unique_ptr<VEKASUIXmlReader> stations_;
    std::unique_ptr<VEKASUIXmlReader> switches_;
    std::unique_ptr<VIBStatement> stationInsert_;
    std::unique_ptr<VIBStatement> sectionInsert_;
    std::int32_t road_ = 0;
    std::int32_t nod_ = 0;
    // Filled completely by the first pass and only read after that.
    VSwitchExtents extents_;
    std::map<std::wstring, std::int32_t> periods_;
    // Complete copies, period and bounds included, so the third pass needs neither of the readers.
    std::vector<VEKASUIImportStation> deferred_;
    std::int32_t inserted_ = 0;
    std::int32_t attempts_ = 0;
    // The station and axis of the section in hand.
    std::wstring where_;
};

}  // namespace

void ImportStationsSW(VEKASUIImportContext* context) { VStationWorker(*context).Run(); }

VSqlTexts StationWorkerStatementTexts() {
    VSqlTexts texts = ProfileStatementTexts(kStationProfile);
    // Added by hand because the look-up is not part of the profile; the default unit's query is
    // listed in EkasuiStatementTexts.
    texts.push_back({"ekasui ImportStationsSW station", kStationByCode});
    return texts;
}
