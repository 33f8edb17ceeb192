/*
 * Turns the switches of table STR and the stations of table STANKM into station rows and station
 * sections. The switches are read first and reduced to a lowest and highest place per station and
 * way; each STANKM row then finds or creates its station and writes a section for the ways of its
 * direction found in those extents. Sections with a mirrored end wait in a queue until the last
 * STANKM row is done. The base class's direction_, way_ and key_ are shared state: they are
 * overwritten per way, and reports, period look-ups and the mirroring read them.
 */
#include "implib/kvlp/kvlpstationworker.h"

#include <deque>
#include <map>
#include <utility>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "baselib/waycoord.h"
#include "dblib/dblib.h"
#include "implib/common/dberrortext.h"
#include "implib/common/defaultnod.h"
#include "implib/common/identityclash.h"
#include "implib/common/importrecords.h"
#include "implib/common/importvalues.h"
#include "implib/kvlp/kvlpimportcontext.h"
#include "implib/kvlp/kvlpnumbers.h"
#include "implib/kvlp/kvlppackagereader.h"
#include "implib/kvlp/kvlpsrvreporter.h"
#include "implib/kvlp/kvlpstatements.h"
#include "implib/common/packagefile.h"
#include "implib/common/requiredvalues.h"
#include "implib/common/stationbounds.h"
#include "implib/common/mirrorcoord.h"

namespace {

// The two numbers of the summary are the sections stored and the attempts, in that order.
const VKVLPWorkerProfile kStationsProfile = {
    .name = "KVLP_ImportStationsSW",
    .file = L"STANKM.00.xml",
    .table = L"stankm",
    .entity = "stankm",
    .summary = L"границ станций: %d из %d",
};

class VStationsWorker : public VKVLPWorker {
public:
    VStationsWorker(VKVLPImportContext& context, VKVLPWorkerCells& cells)
        : VKVLPWorker(context, cells, kStationsProfile) {}

protected:
    // The package version is not reported, and nothing is committed before the end.
    void Work() override {
        // Begin comes first because it creates the transaction and the reporter that EndEarly
        // writes through.
        Begin();
        if (!PackageFileExists(context_.m_packageFolder, L"STANKM.00.xml") ||
            !PackageFileExists(context_.m_packageFolder, L"STR.00.xml")) {
            // Returning here skips Finish; Run's EndTransaction then tries to commit, which is
            // what keeps the report row.
            EndEarly(-2, L"Файлы STANKM.xml и/или STR.xml не существуют.", true);
            return;
        }
        reader_ = OpenTable(L"STANKM.00.xml", L"stankm");
        if (!reader_) return;
        std::wstring road;
        // CheckRoad writes its own report on failure and hands back the road's id as text, which
        // FindRoadAndNode uses below.
        if (!CheckRoad(*reader_, road)) return;
        std::unique_ptr<VKVLPPackageReader> switches = OpenTable(L"STR.00.xml", L"str");
        if (!switches) return;
        // Counts the STANKM rows, since reader_ holds that table here, and reopens it for the
        // import loop. It has to run before the swap below; the switches are not part of the
        // progress total.
        CountRows();
        if (!FindRoadAndNode(road)) return;
        // The inserts take the road and node ids dereferenced from their texts, so this depends on
        // FindRoadAndNode having succeeded.
        PrepareInserts();

        // Value, ReadCodes and RowAt work on reader_, so the STR table takes its place while the
        // switches are read, and refusals name the STR file and line.
        std::swap(reader_, switches);
        ReadSwitches();
        // STANKM comes back untouched by the switch pass, so the loop below starts at the row
        // CountRows left it on.
        std::swap(reader_, switches);
        do {
            cells_.processed.fetch_add(1);
            ImportStation();
        } while (reader_->Next());
        // deferred_ and deferredLines_ are filled in pairs, so one index serves both.
        for (size_t i = 0; i < deferred_.size(); ++i) {
            const VImportStation& station = deferred_[i];
            cells_.processed.fetch_add(1);
            // From here RowLine gives the STANKM line the section came from; the reader has
            // already run to its end.
            deferredLine_ = deferredLines_[i];
            direction_ = station.directionCode;
            way_ = station.wayCode;
            const std::wstring text = L"Границы станции с кодом " + UTF8ToWString(station.stationCode) + L" на пути " +
                                      way_ + L" направления " + direction_ + L" вычислены по стрелке и оси!";
            VLogStream(2) << text;
            // The warning that the bounds were computed is written before the insert, so it stands
            // even when the database refuses the row.
            reporter_->ReportForWay('W', -15, station.axisKm, station.axisM, text, direction_, way_, "", L"");
            InsertSection(station);
        }
        Finish(imported_, attempts_);
    }

private:
    // The road's id and its default node. The road's code must be a number;
    // its id is the one the road check found by the code as text, so that a
    // road whose code is no number cannot fail the look-up of another.
    bool FindRoadAndNode(const std::wstring& roadId) {
        const std::wstring& code = reader_->GetRoadCode();
        // A road code that is no number discards the id, so the single test below ends both cases
        // with code -8.
        roadId_ = IsInteger(code) ? roadId : L"";
        if (!IsInteger(roadId_)) {
            EndEarly(-8, L"Дорога с номером " + code + L" отсутствует в БД ЗЕМТ-7", true);
            return false;
        }
        // The dereference relies on the test above having found roadId_ to be an integer; nodeId_
        // gets the same test before it is used.
        nodeId_ = QueryBoundValue(context_.m_database, transaction_, kDefaultNodSql, *ReadInteger<std::int32_t>(roadId_));
        if (!IsInteger(nodeId_)) {
            EndEarly(-9, L"НОД отсутствует в БД ЗЕМТ-7", true);
            return false;
        }
        return true;
    }

    // The station look-up and both inserts are set up once and reused for each row. station_ and
    // section_ point at statements owned by the base class, which stay alive until Run clears
    // them.
    void PrepareInserts() {
        stationId_ = std::make_unique<VIBSqlStatement>(context_.m_database, transaction_, kKvlpStationIdSql);
        station_ = &NewInsert("ADM_STATION");
        PrepareStationInsert(*station_, *ReadInteger<std::int32_t>(roadId_), *ReadInteger<std::int32_t>(nodeId_));
        section_ = &NewInsert("TPL_STATION_SECTION");
        PrepareSectionInsert(*section_, /*withRowIds=*/false);
    }

    std::wstring RowWhere() const override { return where_; }
    // A deferred section's row is told at its own line, not the reader's.
    std::uint32_t RowLine() const override { return deferredLine_ ? *deferredLine_ : VKVLPWorker::RowLine(); }

    // A value of the row that is not usable: logged and reported (E -7).
    void Refuse(const std::wstring& text, const std::wstring& direction, const std::wstring& way) {
        // The counters are left alone here: a bad switch is told but not counted, while
        // ImportStation adds RefusedRow itself.
        VLogStream(1) << text;
        reporter_->Report('E', -7, text, direction, way, "", L"");
    }

    // The extents of every station's switches, by way.
    void ReadSwitches() {
        // A continue in this loop still evaluates the condition, so a refused switch moves the
        // reader on to the next row.
        do {
            if (!ReadCodes()) continue;
            const std::wstring stationText = Value(L"st_kod");
            const std::optional<std::int32_t> station = ReadKVLPInteger(stationText);
            if (!station) {
                Refuse(RowAt() + L": У стрелки ошибочный код станции: " + stationText, direction_, way_);
                continue;
            }
            // The filter comes after the station code, so a bad code is reported for filtered
            // directions too, a bad kilometre or metre for passing ones alone. ImportStation has
            // no filter of its own: its sections are limited by the extents gathered here, while
            // its stations are looked up or created whatever their direction.
            if (!PassesDirectionFilter()) continue;
            // A switch's kilometre is a count, as every place's.
            const std::wstring kmText = Value(L"km");
            const std::optional<std::int32_t> km = ReadCount(kmText);
            if (!km) {
                Refuse(RowAt() + L": У стрелки ошибочный километр: " + kmText, direction_, way_);
                continue;
            }
            // The number is read with its first comma replaced, while the refusal below quotes the
            // value as the package wrote it.
            const std::optional<double> m = ReadKVLPDecimal(Decimal(L"m"));
            if (!m) {
                Refuse(RowAt() + L": У стрелки ошибочный метр: " + Value(L"m"), direction_, way_);
                continue;
            }
            // Switches at 12 km 300 m, 12 km 950 m and 12 km 600 m of one station and way leave an
            // extent from 12 km 300 m to 12 km 950 m. A single switch leaves both ends equal,
            // which ImportStation takes as the sign to mirror.
            AddSwitch(extents_, *station, direction_, way_, VWayCoord(*km, float(*m)));
        } while (reader_->Next());
    }

    // One STANKM row: its station, then a section per way of its direction.
    void ImportStation() {
        // A refused row counts among the rows.
        if (!ReadCodes()) {
            ++attempts_;
            return;
        }
        // The row's own codes are copied because the loop over the ways overwrites direction_ and
        // way_, and the loop still compares against the row's direction.
        const std::wstring stankmDirection = direction_;
        const std::wstring stankmWay = way_;
        const std::wstring codeText = Value(L"code");
        // The number finds the station and its switches; the text as written looks up the
        // station's name and goes into the section and the messages.
        const std::optional<std::int32_t> code = ReadKVLPInteger(codeText);
        if (!code) {
            Refuse(RowAt() + L": Ошибочный код станции: " + codeText, stankmDirection, stankmWay);
            RefusedRow();
            return;
        }
        // The axis reads as the other imports read a place (ReadBound: a
        // kilometre is a count, a metre any whole number).
        const std::wstring kmText = Value(L"km"), mText = Value(L"m");
        // Both axis values are read here but judged in the loop below, so a bad axis does not keep
        // the station from being found or created.
        const std::optional<std::int32_t> axisKm = ReadCount(kmText), axisM = ReadBound(mText, false);
        // Kept for a deferred section, which is written when the reader has long left this row.
        const std::uint32_t line = RowLine();
        bool axisRefused = false;

        // A look-up that gives no integer counts as a station not found and leads to
        // CreateStation.
        std::optional<std::int32_t> stationId = ReadInteger<std::int32_t>(QueryBoundValue(
            *stationId_, *code, *ReadInteger<std::int32_t>(roadId_), *ReadInteger<std::int32_t>(nodeId_)));
        if (!stationId) stationId = CreateStation(codeText, stankmDirection, stankmWay, axisKm, axisM);
        // CreateStation has already reported why there is no id.
        if (!stationId) return;

        const auto switches = extents_.find(*code);
        // A station without switches stays in the database, found or just created, but gets no
        // section. The report row carries the axis when both its numbers were read.
        if (switches == extents_.end()) {
            const std::wstring text =
                L"Не удалось определить границы станции с кодом " + codeText + L" (нет стрелок в БД КВЛП)";
            VLogStream(1) << text;
            if (axisKm && axisM)
                reporter_->ReportForWay('E', -14, *axisKm, *axisM, text, L"", L"", "", L"");
            else
                reporter_->Report('E', -14, text, L"", L"", "", L"");
            return;
        }
        for (const auto& [place, extent] : switches->second) {
            // The direction is compared but the row's own way is not: one STANKM row serves the
            // station's ways on that direction, so switches on ways 1 and 2 give two sections.
            if (place.first != stankmDirection) continue;
            direction_ = place.first;
            way_ = place.second;
            // Set by hand in the form ReadCodes builds, because Mirror looks the way up in
            // m_directionWays by this key.
            key_ = direction_ + L" - " + way_;
            std::int32_t period = 0;
            // Without a period this way is skipped, and the loop goes on with the next one.
            if (!WayPeriod(L"TPL_STATION_SECTION", periods_, period)) continue;
            if (!axisKm) {
                Refuse(RowAt() + L": Ошибочный километр оси станции: " + kmText + L". Код станции: " + codeText,
                       direction_, way_);
                // The refusal is reported per way but counted once per row: a bad axis over three
                // ways gives three reports and, after the loop, one RefusedRow.
                axisRefused = true;
                continue;
            }
            if (!axisM) {
                Refuse(RowAt() + L": Ошибочный метр оси станции: " + mText + L". Код станции: " + codeText, direction_,
                       way_);
                axisRefused = true;
                continue;
            }
            VImportStation section;
            section.stationCode = WStringToUTF8(codeText);
            section.directionCode = direction_;
            section.wayCode = way_;
            section.stationId = *stationId;
            section.periodId = period;
            section.axisKm = *axisKm;
            section.axisM = *axisM;
            // Two distinct places are the section's ends as they are, and the row is written at
            // once.
            if (!SameCoord(extent.lowest, extent.highest)) {
                SetBounds(section, extent.lowest, extent.highest);
                InsertSection(section);
                continue;
            }
            const std::optional<VWayCoord> mirrored = Mirror(extent.lowest, VWayCoord(*axisKm, float(*axisM)));
            if (!mirrored) continue;
            // There is no usable second end when the mirrored place falls before zero, or when the
            // switch stands on the axis: a switch at 5 km 200 m with its axis at 5 km 200 m
            // mirrors onto itself and would give a section of no length.
            if (mirrored->km < 0 || mirrored->m < 0 || SameCoord(*mirrored, extent.lowest)) {
                const std::wstring text = L"Не удалось определить границы станции с кодом " + codeText + L" на пути " +
                                          way_ + L" направления " + direction_ + L" (в БД КВЛП только одна стрелка)";
                VLogStream(1) << text;
                reporter_->ReportForWay('E', -15, *axisKm, *axisM, text, direction_, way_, "", L"");
                // The debug row shows the three places the decision above was made from.
                const std::wstring debug = L"MirroredCoord: " + mirrored->Format() + L" | Coord: " +
                                           extent.lowest.Format() + L" | Axis: " +
                                           VWayCoord(*axisKm, float(*axisM)).Format();
                VLogStream(4) << debug;
                reporter_->ReportForWay('D', -15, *axisKm, *axisM, debug, direction_, way_, "", L"");
                continue;
            }
            // The mirrored end may lie on either side of the switch. A switch at 12 km 300 m with
            // its axis at 12 km 500 m mirrors to 12 km 700 m and becomes the start; with the axis
            // at 12 km 200 m the mirrored 12 km 100 m is the start.
            if (CoordBefore(*mirrored, extent.lowest))
                SetBounds(section, *mirrored, extent.lowest);
            else
                SetBounds(section, extent.lowest, *mirrored);
            // Written after the others, and counted then.
            deferred_.push_back(section);
            // Has to follow the push above directly, so that both queues keep the same indexes.
            deferredLines_.push_back(line);
            // Takes back one step of progress, which the deferred loop adds again when it reaches
            // this section.
            cells_.processed.fetch_sub(1);
        }
        if (axisRefused) RefusedRow();
    }

    // A row refused for a number that does not read: one of the rows, and
    // counted under its reason.
    void RefusedRow() {
        ++attempts_;
        CountBadNumber();
    }

    // A station the database lacks, named as the package's direction of its code.
    std::optional<std::int32_t> CreateStation(const std::wstring& code, const std::wstring& direction,
                                              const std::wstring& way, const std::optional<std::int32_t>& km,
                                              const std::optional<std::int32_t>& m) {
        // SetText reports its refusals under direction_ and way_, so they have to be the STANKM
        // row's codes here.
        direction_ = direction;
        way_ = way;
        // A name of spaces is none: the table refuses it.
        const auto name = context_.m_directionNames.find(code);
        if (name == context_.m_directionNames.end() || IsMissingValue("ADM_STATION", "NAME", name->second)) {
            const std::wstring text = RowFile() + L", строка " + std::to_wstring(RowLine()) +
                                      L": Не удается создать станцию с кодом " + code + L" на направлении " +
                                      direction + L". Нет названия в БПД КВЛП.";
            VLogStream(1) << text;
            reporter_->Report('E', -12, text, direction, way, "", L"");
            return std::nullopt;
        }
        // The last argument of each call is the package attribute the refusal text names; SetText
        // has reported before it returns false.
        if (!SetText(*station_, "code", code, L"up_nom") || !SetText(*station_, "name", name->second, L"name")) return std::nullopt;
        try {
            InsertWithFreshId(context_.m_database, transaction_, "ADM_STATION", [this] { station_->Exec(); });
            // The new id is read back from the insert itself. A null id falls through to the E -13
            // report below.
            if (!station_->IsNull("id")) return station_->GetLong("id");
        } catch (const VException& e) {
            GetLog().Write(VLogRecord(e.GetFullText(), 1));
            const std::string sql = station_->GetQueryText();
            VLogStream(4) << DbTextToWString(sql);
            // The error row carries the axis when both numbers were read. After it the code still
            // goes on to E -13, so a refused insert leaves two report rows.
            if (km && m)
                reporter_->ReportDbErrorForWay('E', *km, *m, e.GetDescription(), direction, L"", sql, L"");
            else
                reporter_->Report('E', -32766, e.GetDescription(), direction, L"", sql, L"");
        }
        const std::wstring text = L"Не удалось добавить станцию с кодом " + code + L" на направлении " + direction;
        VLogStream(1) << text;
        reporter_->Report('E', -13, text, direction, L"", "", L"");
        return std::nullopt;
    }

    // The switch mirrored across the axis on the row's way, today; none
    // after E -17 when the way is not in the context's map.
    std::optional<VWayCoord> Mirror(const VWayCoord& at, const VWayCoord& axis) {
        // key_ must belong to the way in hand; ImportStation sets it just before.
        const auto way = context_.m_directionWays.find(key_);
        if (way == context_.m_directionWays.end()) {
            const std::wstring text = L"Не удалось определить ID пути " + way_ + L" направления " + direction_;
            VLogStream(1) << L"AdmWayId error: " << text;
            reporter_->Report('E', -17, text, direction_, way_, "", L"");
            return std::nullopt;
        }
        return MirrorWayCoord(context_.m_database, transaction_, std::to_wstring(way->second), direction_, way_, at,
                              axis);
    }

    // Counts the attempt before trying, so refused sections are part of the total. It stores
    // through Fates() rather than TryInsert so that the error row can carry the section's axis.
    void InsertSection(const VImportStation& section) {
        ++attempts_;
        VIBStatement& s = *section_;
        SetSectionColumns(s, section);
        // The texts of TellRowFate and TellRefusal are built from direction_, way_ and where_, so
        // the three are set before the insert can fail.
        direction_ = section.directionCode;
        way_ = section.wayCode;
        where_ = L"станция " + UTF8ToWString(section.stationCode) + L", ось " +
                 PointPlaceText(section.axisKm, section.axisM);
        try {
            const VRowFate fate = Fates().Store(s);
            // A section counts as imported when its fate is Stored; other fates are told and go
            // into the tally of the summary.
            if (fate == VRowFate::Stored)
                ++imported_;
            else
                TellRowFate(fate);
        } catch (const VException& e) {
            GetLog().Write(VLogRecord(e.GetFullText(), 1));
            const std::string sql = s.GetQueryText();
            VLogStream(4) << DbTextToWString(sql);
            reporter_->ReportDbErrorForWay('E', section.axisKm, section.axisM, e.GetDescription(),
                                           section.directionCode, section.wayCode, sql, L"");
            // Kept for the results box, where Finish lists it after the summary line.
            TellRefusal(RowRefusalReason(e));
        }
    }

    std::unique_ptr<VIBSqlStatement> stationId_;
    VIBStatement* station_ = nullptr;
    VIBStatement* section_ = nullptr;
    // Ids as text, checked to be integers by FindRoadAndNode; later dereferences rely on that.
    std::wstring roadId_;
    std::wstring nodeId_;
    // Station code, then direction and way, to the lowest and highest switch. It is complete
    // before the first ImportStation call, which treats an absent station as one without switches.
    VSwitchExtents extents_;
    VKVLPPeriodCache periods_;
    std::deque<VImportStation> deferred_;
    // The STANKM lines of the deferred sections, and that of the one in hand.
    std::deque<std::uint32_t> deferredLines_;
    // Empty during the STANKM loop, so that RowLine falls back to the reader.
    std::optional<std::uint32_t> deferredLine_;
    // Sections tried plus rows refused for their codes or numbers. A row that ends for want of a
    // station or of switches is not added.
    std::int64_t attempts_ = 0;
    // The station and axis of the section in hand.
    std::wstring where_;
};

}  // namespace

void KVLP_ImportStationsSW(VKVLPImportContext& context, VKVLPWorkerCells& cells) {
    RunKVLPWorker<VStationsWorker>(context, cells);
}
