/*
 * Imports the curves of CURVES.xml into APR_EKASUI_CURVE, tying each to the stored EKASUI
 * identifier of its way. ImportRows prepares the statements for one road, clears old curves where
 * the mode asks for it, and passes every row to ImportCurve. That method checks the row's
 * identifiers, finds the way through WayOf, asks Wanted whether the mode takes it, and then
 * deletes or inserts the curve. Look-ups by way are cached for the run. An update keeps stored
 * curves and takes only newer rows unless told to ignore dates, while a full import replaces them.
 */
#include "implib/ekasui/ekasuicurveworker.h"

#include <map>
#include <memory>
#include <mutex>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "dblib/dblib.h"
#include "implib/ekasui/ekasuiimportcontext.h"
#include "implib/ekasui/ekasuistatements.h"
#include "implib/ekasui/ekasuiwayresolution.h"
#include "implib/ekasui/ekasuiwaycodeworker.h"
#include "implib/ekasui/ekasuixmlreader.h"
#include "implib/common/importvalues.h"
#include "implib/common/presentrows.h"
#include "implib/ekasui/ekasuipackageversion.h"
#include "implib/common/srvreporter.h"

namespace {

// The insert and the present-row check take the table name from here, but the delete statements
// below spell it out, so a change of table must be made in both.
const VEKASUIWorkerProfile kCurveProfile = {
    .name = "ImportCurves",
    .stem = L"CURVES",
    .entity = "ekasui_curve",
    .kindLabel = L"Кривые",
    .table = "APR_EKASUI_CURVE",
    .summary = L"кривых ЕКАСУИ: %d из %d",
    .coordinateFromStart = false,
    .notLoadedReport = L"Файл CURVES.xml не загружен.",
    .notLoadedLog = L"Кривые ЕКАСУИ: Файл CURVES.xml не загружен.",
};

// The order of the markers matters: the identifier is parameter 0, set for each look-up, and the
// road is parameter 1, set once.
const wchar_t* const kWayCodeLookup = L"select first 1 id from ADM_EKASUI_CODE where ekasui_id = ? and adm_road_id = ?";
const wchar_t* const kCurveDelete = L"delete from APR_EKASUI_CURVE where curve_id = ?";
// The curve row is tied to a road only through its identifier row, hence the subselect.
const wchar_t* const kRoadCurvesClear =
    L"delete from APR_EKASUI_CURVE where ADM_EKASUI_CODE_ID in (select ID from ADM_EKASUI_CODE where ADM_ROAD_ID = ?)";
// Markers: the road id and a direction code.
const wchar_t* const kDirectionCurvesClear =
    L"delete from APR_EKASUI_CURVE where ADM_EKASUI_CODE_ID in (select c.ID from ADM_EKASUI_CODE c join ADM_WAY w on "
    L"w.ID = c.ADM_WAY_ID join ADM_DIRECTION d on d.ID = w.ADM_DIRECTION_ID where c.ADM_ROAD_ID = ? and d.CODE = ?)";
const wchar_t* const kWayCurvesClear = L"delete from APR_EKASUI_CURVE where ADM_EKASUI_CODE_ID = ?";
const wchar_t* const kChosenWayCode =
    L"select first 1 c.ekasui_id from ADM_EKASUI_CODE c left join adm_way w on w.id = c.ADM_WAY_ID left join "
    L"ADM_DIRECTION d on d.id = w.ADM_DIRECTION_ID where c.ADM_ROAD_ID = ? and d.CODE = ? and w.code = ?";
const wchar_t* const kWayCodeDirection =
    L"select first 1 ad.code from ADM_DIRECTION ad left join ADM_WAY aw on aw.ADM_DIRECTION_ID = ad.ID left join "
    L"ADM_EKASUI_CODE ec on ec.ADM_WAY_ID = aw.id where ec.ID = ?";

struct Bound {
    const wchar_t* attribute;
    const char* column;
    const wchar_t* label;
};
// SetFields tells the entries apart by position: 0 and 2 are kilometres, 1 and 3 are metres.
// Reordering them would break both the reading and the place text.
const Bound kBounds[] = {
    {L"KMN", "start_km", L"Ошибочный начальный километр: "},
    {L"MN", "start_m", L"Ошибочный начальный метр: "},
    {L"KMK", "end_km", L"Ошибочный конечный километр: "},
    {L"MK", "end_m", L"Ошибочный конечный метр: "},
};

// The insert of a curve.
void DeclareCurveInsert(VIBStatement& insert) {
    // Shared by the worker and by CurveWorkerStatementTexts, so the listed insert cannot drift
    // from the executed one. The nullable columns are those SetFields may leave NULL; a bad bound
    // refuses the row instead.
    insert.AddLongParam("adm_ekasui_code_id", VIBStatement::Input);
    insert.AddVarcharParam("curve_id", VIBStatement::Input, std::int16_t(kEKASUIIdentifierBytes));
    for (const Bound& bound : kBounds) insert.AddLongParam(bound.column, VIBStatement::Input);
    insert.AddLongParam("len", VIBStatement::NullableInput);
    insert.AddLongParam("radius", VIBStatement::NullableInput);
    insert.AddShortParam("napr", VIBStatement::NullableInput);
    insert.AddVarcharParam("changedate", VIBStatement::NullableInput, std::int16_t(kEKASUIIdentifierBytes));
}

class VCurveWorker : public VEKASUIWorker {
public:
    explicit VCurveWorker(VEKASUIImportContext& context) : VEKASUIWorker(context, kCurveProfile) {}

private:
    void ImportRows(const std::wstring& version) override {
        const std::optional<std::int32_t> road = RoadIdInUiTransaction();
        // Without the road's id neither look-ups nor clearing can be limited to the road, so
        // nothing is changed and Finish is not called.
        if (!road) return;
        road_ = *road;
        const std::shared_ptr<VIBDatabase>& database = context_.m_database;
        lookup_ = std::make_unique<VIBSqlStatement>(database, transaction_, kWayCodeLookup);
        // Bound once for the run; WayOf later sets only the identifier.
        lookup_->SetInt32(1, road_);
        AttachCoordinate();
        // An update clears nothing and only needs the delete statement. A full import of all ways
        // clears up front. The other full modes clear way by way in ImportCurve, because the
        // wanted ways are known only as rows arrive.
        if (update_) {
            remove_ = std::make_unique<VIBSqlStatement>(database, transaction_, kCurveDelete);
        } else if (context_.m_wayMode == ALL_WAYS) {
            ClearCurves();
            // The clearing is committed at once while the transaction stays usable, so a later
            // failure does not bring the old curves back.
            database->CommitRetaining(transaction_);
        }
        storedVersion_ = GetEKASUIVersion(context_, transaction_, siteId_, L"ekasui_curve");

        curveInsert_ = std::make_unique<VIBStatement>(database, &transaction_, kCurveProfile.table);
        VIBStatement& insert = *curveInsert_;
        DeclareCurveInsert(insert);
        insert.Init();
        presentRows_ = std::make_unique<VPresentRows>(Fates(), kCurveProfile.table, "adm_ekasui_code_id");

        // The first row is handled without a Next call, since the reader already stands on it. A
        // refused row simply returns from ImportCurve, and the loop goes on.
        do {
            ImportCurve(insert);
        } while (Reader().Next());
        std::uint32_t total = 0;
        {
            std::lock_guard<std::mutex> lock(context_.m_counterMutex);
            // Copied out under the lock so that Finish runs without holding it.
            total = context_.m_totalRows;
        }
        Finish(version, inserted_, total);
    }

    // A full import replaces the curves of this road's ways of the directions
    // it holds (every identifier has its way): the other roads and another
    // import's directions keep theirs. Where nothing is held apart (a worker
    // run alone), every curve of the road goes.
    void ClearCurves() {
        if (!context_.m_heldDirections) {
            ExecuteWithId(kRoadCurvesClear, road_);
            return;
        }
        // One delete for each held direction; an empty set deletes nothing.
        for (const std::wstring& direction : *context_.m_heldDirections)
            ExecuteBound(context_.m_database, transaction_, kDirectionCurvesClear, road_, direction);
    }

    void ImportCurve(VIBStatement& insert) {
        {
            std::lock_guard<std::mutex> lock(context_.m_counterMutex);
            // Counted before the checks, so refused and skipped rows move the progress as well.
            ++context_.m_processedRows;
        }
        const std::wstring curve = Code(L"CURVEID");
        if (IsBlankText(curve)) {
            Problem('E', -20, L"Пустой код кривой.");
            return;
        }
        if (const std::optional<std::wstring> refusal = AlteredKey(L"CURVEID", curve)) {
            Problem('E', -7, *refusal);
            return;
        }
        const std::string curveBytes = WStringToDbText(curve);
        // Measured after conversion to the database's text, because the limit of the parameter is
        // in bytes, not in characters.
        if (curveBytes.size() > kEKASUIIdentifierBytes) {
            Problem('E', -7, L"Код кривой длиннее 40 байт: " + curve);
            return;
        }
        // Applies to updates only, and comes before the ISDELETE branch, so a deletion that is not
        // newer than the stored version is skipped too.
        if (update_ && !context_.m_ignoreHronoDate && !IsHronoDateNewer(Value(L"HRONODATE"), storedVersion_)) {
            CountOlder();
            return;
        }
        // Kept in a member because WayOf, Wanted, the messages of SetFields and RowPlace all read
        // it.
        assetnum_ = Code(L"ASSETNUM");
        if (IsBlankText(assetnum_)) {
            VLogStream(1) << L"Пустой идентификатор пути ЕКАСУИ.";
            reporter_->Report('E', -20, L"Пустой идентификатор пути ЕКАСУИ у записи c CURVEID = '" + curve + L"'",
                              L"", L"", "", L"");
            return;
        }
        if (const std::optional<std::wstring> refusal = AlteredKey(L"ASSETNUM", assetnum_)) {
            Problem('E', -7, *refusal);
            return;
        }
        bool firstOfWay = false;
        const std::optional<std::int32_t> way = WayOf(curve, firstOfWay);
        // Wanted is asked before the clearing below, so a way outside the chosen mode keeps its
        // curves.
        if (!way || !Wanted(*way)) return;
        // Runs once for each way, before its first curve goes in; repeated on later rows it would
        // delete the curves just inserted. In the modes that do not clear up front, a way without
        // a row in the file keeps its curves.
        if (firstOfWay && !update_)
            ExecuteWithId(kWayCurvesClear, *way);
        insert.SetLong("adm_ekasui_code_id", *way);
        insert.SetVarchar("curve_id", curveBytes);

        // Comes before SetFields, so a row that only deletes needs no valid bounds. The curve is
        // removed by its identifier alone, whichever way it is stored under.
        if (update_ && Value(L"ISDELETE") == L"1") {
            try {
                remove_->SetText(0, curveBytes);
                remove_->Execute();
            } catch (const VException& e) {
                GetLog().Write(VLogRecord(e.GetFullText(), 1));
                // A failed delete is only a warning; the run goes on with the next row.
                reporter_->Report('W', -5, L"Ошибка удаления записи c CURVEID = '" + curve + L"'", L"", L"", "", L"");
            }
            return;
        }
        if (!SetFields(insert)) return;
        // Set before the insert because RowPlace describes the row from curve_, assetnum_ and
        // row_, which must already belong to this row if the insert fails.
        curve_ = curve;
        // An update keeps the stored curves: one sent again is there already.
        if (const std::optional<VInsertFailure> failure =
                ExecLogged(insert, [&] { return presentRows_->Store(insert, *way); }))
            ReportInsertFailure(*failure);
        else
            ++inserted_;
        // Called for a failed insert too, whereas inserted_ grows only on success.
        CountInserts(1);
    }

    // The ADM_EKASUI_CODE id of the row's way, looked up once a run; a way
    // met for the first time sets `first`.
    std::optional<std::int32_t> WayOf(const std::wstring& curve, bool& first) {
        // Failures are cached as well, as -1. Of three curves with the same unknown identifier,
        // the first is reported and the other two are skipped silently; an identifier that is too
        // long or a failed query behaves the same way.
        auto cached = ways_.find(assetnum_);
        if (cached == ways_.end()) {
            std::int32_t id = -1;
            const std::string bytes = WStringToDbText(assetnum_);
            if (bytes.size() > kEKASUIIdentifierBytes) {
                Problem('E', -7, L"Идентификатор пути ЕКАСУИ длиннее 40 байт: " + assetnum_);
            } else {
                try {
                    lookup_->SetText(0, bytes);
                    lookup_->Execute();
                    if (lookup_->Fetch() && !lookup_->IsNull(0)) id = lookup_->GetInt32(0);
                    if (id == -1)
                        Problem('E', -21,
                                L"Идентификатор пути ЕКАСУИ не найден: " + assetnum_ + L". CURVEID: " + curve);
                } catch (const VException& e) {
                    GetLog().Write(VLogRecord(e.GetFullText(), 1));
                    reporter_->Report('E', -32766, e.GetDescription(), L"", L"", "", L"");
                }
            }
            cached = ways_.emplace(assetnum_, id).first;
            // Stays false for an identifier that was not found, so the caller never clears curves
            // for the id -1.
            first = id != -1;
        }
        if (cached->second == -1) return std::nullopt;
        return cached->second;
    }

    // The import mode's choice of the way, of a direction the import holds
    // (another one is told once).
    bool Wanted(std::int32_t way) {
        // Asked in every mode, before the mode's own rule. DirectionOf caches its answer, so the
        // second call below runs no query.
        if (!HeldDirection(context_, DirectionOf(way))) return false;
        switch (context_.m_wayMode) {
            case MAIN_WAYS:
            case STATION_WAYS: {
                const std::wstring direction = DirectionOf(way);
                // A way without a known direction has no kind to look up, so neither of these two
                // modes takes it.
                if (direction.empty()) return false;
                const auto kind = context_.m_directionKinds.find(direction);
                if (kind == context_.m_directionKinds.end()) {
                    const std::wstring text =
                        L"Не удалось определить тип направления " + direction + L". Направление не загружено.";
                    VLogStream(1) << text;
                    reporter_->Report('W', -27, text, L"", L"", "", L"");
                    return false;
                }
                // Kind 0 passes for MAIN_WAYS and a kind above 0 for STATION_WAYS; a negative kind
                // would pass for neither.
                return context_.m_wayMode == MAIN_WAYS ? kind->second == 0 : kind->second > 0;
            }
            case ONE_WAY: {
                // Looked up at the first row that needs it and kept once found. An empty answer is
                // not remembered, so the next row asks again.
                if (chosen_.empty()) {
                    try {
                        chosen_ = QueryText(context_.m_database, transaction_, kChosenWayCode, road_,
                                            context_.m_chosenDirection, context_.m_chosenWay);
                    } catch (const std::exception& e) {
                        VLogStream(4) << L"Exception: failed to select ASSETNUM from DB (" << e.what() << L")";
                        return false;
                    } catch (const VException& e) {
                        VLogStream(4) << L"Exception: failed to select ASSETNUM from DB (" << e.GetText() << L")";
                        return false;
                    }
                }
                // The emptiness test makes a chosen way without a stored identifier match no row.
                // Letter case is ignored in the comparison.
                return !chosen_.empty() && EqualsIgnoringCase(assetnum_, chosen_);
            }
            default: return true;
        }
    }

    // The direction code of an ADM_EKASUI_CODE row's way, once a run; empty
    // when there is none.
    std::wstring DirectionOf(std::int32_t way) {
        auto cached = directions_.find(way);
        if (cached != directions_.end()) return cached->second;
        std::wstring code;
        try {
            code = QueryText(context_.m_database, transaction_, kWayCodeDirection, way);
        } catch (const std::exception& e) {
            VLogStream(4) << L"Exception: failed to select adm_ekasui_code from DB (" << e.what() << L")";
        } catch (const VException& e) {
            VLogStream(4) << L"Exception: failed to select adm_ekasui_code from DB (" << e.GetText() << L")";
        }
        // A failed query is stored as an empty code too, so it is logged once for each way instead
        // of once for each curve.
        directions_.emplace(way, code);
        return code;
    }

    // The bounds refuse the row; a wrong length, radius, direction or date
    // leaves its column NULL.
    bool SetFields(VIBStatement& insert) {
        // One insert statement serves all rows, so a row that passes must set every column here or
        // set it to NULL; a skipped column could carry over the value of the curve before.
        for (const Bound& bound : kBounds) {
            const std::wstring text = Value(bound.attribute);
            // The flag is true for KMN and KMK. Comparing addresses works only because the loop
            // variable is a reference into kBounds; a copy would never match.
            const std::optional<std::int32_t> value = ReadBound(text, &bound == &kBounds[0] || &bound == &kBounds[2]);
            if (!value) {
                Problem('E', -7, bound.label + text + L" Код направления-пути: " + assetnum_);
                CountBadNumber();
                return false;
            }
            // The four bounds are also kept for RowPlace, which names the stretch when an insert
            // fails.
            if (&bound == &kBounds[0]) row_.km = *value;
            if (&bound == &kBounds[1]) row_.m = *value;
            if (&bound == &kBounds[2]) row_.endKm = *value;
            if (&bound == &kBounds[3]) row_.endM = *value;
            insert.SetLong(bound.column, *value);
        }
        const std::wstring length = Value(L"L");
        if (const std::optional<std::int32_t> value = ReadCount(length))
            insert.SetLong("len", *value);
        else
            Refuse(insert, "len", L"Ошибочная длина: " + length);
        const std::wstring radius = Value(L"R");
        if (const std::optional<std::int32_t> value = ReadCount(radius))
            insert.SetLong("radius", *value);
        else
            Refuse(insert, "radius", L"Ошибочный радиус: " + radius);
        const std::wstring direction = Value(L"NAPR");
        // Read as 16 bits because the column's parameter is a short; the lengths and radii above
        // are 32-bit.
        if (const std::optional<std::int16_t> value = ReadInteger<std::int16_t>(direction))
            insert.SetShort("napr", *value);
        else
            Refuse(insert, "napr", L"Ошибочный NAPR: " + direction);

        // A missing date is no date, as an empty one.
        const std::wstring date = Value(L"CHANGEDATE", L"");
        const std::string dateBytes = WStringToDbText(date);
        if (date.empty()) {
            // Does not go through Refuse because an empty value has the report code -20, while a
            // malformed one has -7. The row is still inserted.
            Problem('E', -20, L"Пустой CHANGEDATE. Код направления - пути: " + assetnum_);
            insert.SetNull("changedate");
        } else if (dateBytes.size() > kEKASUIIdentifierBytes) {
            Refuse(insert, "changedate", L"CHANGEDATE длиннее 40 байт: " + date);
        } else {
            insert.SetVarchar("changedate", dateBytes);
        }
        return true;
    }

    // Refuses the value, not the row: the problem is reported, the column becomes NULL and the
    // caller goes on to the next field.
    void Refuse(VIBStatement& insert, const char* column, const std::wstring& text) {
        Problem('E', -7, text + L" Код направления-пути: " + assetnum_);
        insert.SetNull(column);
    }

    // Every row problem of this worker: logged, and reported without a way.
    void Problem(char type, std::int16_t code, const std::wstring& text) {
        VLogStream(1) << text;
        reporter_->Report(type, code, text, L"", L"", "", L"");
    }

    // A curve by its identifier and that of its way.
    std::wstring RowPlace() const override {
        return RowPlaceText(L"CURVES.xml", L"", L"",
                            L"кривая " + curve_ + L" пути ЕКАСУИ " + assetnum_ + L", " +
                                StretchPlaceText(row_.km, row_.m, row_.endKm, row_.endM));
    }

    void Recover() override {
        // Drops everything tied to the transaction and keeps the cached ids and codes, which are
        // plain values. ImportCurve uses these pointers without a test, so no further row may be
        // imported until ImportRows has created them again.
        presentRows_.reset();
        lookup_.reset();
        remove_.reset();
        curveInsert_.reset();
    }

    std::int32_t road_ = 0;
    // Read once before the rows; in an update each row's HRONODATE is compared with it.
    std::wstring storedVersion_;
    std::wstring assetnum_;
    // The EKASUI identifier of the chosen way (one direction and way).
    std::wstring chosen_;
    std::unique_ptr<VIBSqlStatement> lookup_;
    // Created only in an update and null otherwise, so its use must stay behind the test of
    // update_.
    std::unique_ptr<VIBSqlStatement> remove_;
    std::unique_ptr<VIBStatement> curveInsert_;
    std::unique_ptr<VPresentRows> presentRows_;
    // The identifier of the last curve that reached the insert, for RowPlace.
    std::wstring curve_;
    // From the file's way identifier to the id of its ADM_EKASUI_CODE row, with -1 for one that
    // could not be resolved.
    std::map<std::wstring, std::int32_t> ways_;
    std::map<std::int32_t, std::wstring> directions_;
    std::int32_t inserted_ = 0;
};

}  // namespace

// The worker and its caches live for this one call. The context is dereferenced at once, so it
// must not be null.
void ImportCurves(VEKASUIImportContext* context) { VCurveWorker(*context).Run(); }

VSqlTexts CurveWorkerStatementTexts() {
    // Built without a database or a transaction: only the declared parameters are needed to form
    // the text, and nothing is executed.
    VIBStatement insert(nullptr, nullptr, kCurveProfile.table);
    DeclareCurveInsert(insert);
    VSqlTexts texts = VPresentRows::StatementTexts(kCurveProfile.table, insert.InsertText(), "adm_ekasui_code_id");
    AppendSqlTexts(texts, {{"ekasui ImportCurves way code", kWayCodeLookup},
                           {"ekasui ImportCurves delete", kCurveDelete},
                           {"ekasui ImportCurves road clear", kRoadCurvesClear},
                           {"ekasui ImportCurves direction clear", kDirectionCurvesClear},
                           {"ekasui ImportCurves way clear", kWayCurvesClear},
                           {"ekasui ImportCurves chosen way", kChosenWayCode},
                           {"ekasui ImportCurves direction", kWayCodeDirection},
                           {"ekasui ImportCurves insert", StringToWString(insert.InsertText())}});
    return texts;
}
