/*
 * Two imports read the same PLAN package and fill different tables. The curve points keep the base
 * class's row loop and replace only its steps: the way's id stands in for a period, and a presence
 * check stands before each insert. The level norms replace the loop itself: the points are
 * collected by direction and way, sorted by place and paired into sections, and only a complete
 * pair reaches the database. In both, row_ carries the current way and place between the steps, so
 * it has to be filled before anything reports or inserts.
 */
#include "implib/ekasui/ekasuiplanworkers.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "baselib/log.h"
#include "baselib/text.h"
#include "dblib/dblib.h"
#include "implib/ekasui/ekasuiimportcontext.h"
#include "implib/ekasui/ekasuistatements.h"
#include "implib/ekasui/ekasuixmlreader.h"
#include "implib/common/importvalues.h"
#include "implib/common/presentrows.h"
#include "implib/common/srvreporter.h"
#include "implib/ekasui/ekasuiwayresolution.h"

namespace {

// The rows hang on the way itself, so periodColumn names adm_way_id and the period table and its
// failure texts stay empty; RowPeriod brings its own texts and takes only clearSql from here.
const VEKASUIWorkerProfile kCrvPointsProfile = {
    .name = "ImportCrvPoints",
    .stem = L"PLAN",
    .entity = "plan",
    .kindLabel = L"Точки излома кривых",
    .table = "APR_CRV_POINTS",
    .deleteSql = "delete from APR_CRV_POINTS where bpd_id = ?",
    .periodTable = L"",
    .periodColumn = "adm_way_id",
    .clearSql = L"delete from APR_CRV_POINTS where ADM_WAY_ID = ?",
    .periodFailure = L"",
    .notImported = L"",
    .rowstampLog = L"PLAN: ROWSTAMP не является целым числом: ",
    .rowstampReport = L"PLAN: ROWSTAMP не является целым числом: ",
    .summary = L"точек излома кривых: %d из %d",
    .coordinates = VWorkerCoordinates::WholePoint,
};

// The columns that name a point of a way.
const std::vector<std::string> kCrvPointKeys = {"ptype", "km", "m"};

// The measures of a point: a value that does not convert is NULL, silently.
const char* const kWholeMeasures[][2] = {{"IZN", "izn"}, {"RIHT", "riht"}, {"SHAB", "shab"}};

// Serves both the worker's insert and PlanWorkerStatementTexts, so a column added here reaches the
// listed text too. SetFields must then give it a value or a NULL.
void DeclareCrvPointFields(VIBStatement& insert) {
    DeclareProfileCoordinates(insert, kCrvPointsProfile);
    for (const auto& measure : kWholeMeasures) insert.AddLongParam(measure[1], VIBStatement::NullableInput);
    insert.AddLongParam("ptype", VIBStatement::Input);
    insert.AddFloatParam("urov", VIBStatement::NullableInput);
}

// SetFields leaves the point's type in ptype_, and InsertRow uses it with the row's kilometre and
// metre as the key for presentRows_.
class VCrvPointsWorker : public VEKASUIWorker {
public:
    explicit VCrvPointsWorker(VEKASUIImportContext& context) : VEKASUIWorker(context, kCrvPointsProfile) {}

private:
    // The way's id in place of a period.
    std::optional<std::int32_t> RowPeriod() override {
        // An update hands over an empty clearing statement, so the way's stored points stay and
        // the presence check decides about each new one. A full import hands over clearSql, which
        // deletes by way id.
        return WayOf(ways_,
                     L"Не удалось определить ID пути. Точки излома кривых на этом пути загружены не будут. "
                     L"Направление-путь: " + row_.key,
                     L"Ошибочный ID в базе: ", IsUpdate() ? L"" : profile_.clearSql);
    }

    void DeclareFields(VIBStatement& insert) override { DeclareCrvPointFields(insert); }

    bool SetFields(VIBStatement& insert) override {
        if (!SetCoordinates(insert)) return false;
        // NULL is set explicitly because a parameter left alone could still hold the value of an
        // earlier row when one statement serves several.
        for (const auto& measure : kWholeMeasures) {
            if (const std::optional<std::int32_t> value = ReadInteger<std::int32_t>(Value(StringToWString(measure[0]))))
                insert.SetLong(measure[1], *value);
            else
                insert.SetNull(measure[1]);
        }
        // The type is part of the point's key and its parameter takes no NULL, so unlike the
        // measures above an unreadable type turns the row down.
        const std::wstring type = Value(L"TYPE");
        const std::optional<std::int32_t> ptype = ReadInteger<std::int32_t>(type);
        if (!ptype) {
            VLogStream(1) << L"Неверное значение типа: " << type;
            VLogStream(4) << L"RS: " << Value(L"ROWSTAMP");
            return false;
        }
        insert.SetLong("ptype", *ptype);
        ptype_ = *ptype;
        // The level may come with a decimal comma, as in "12,5", which is replaced before reading.
        // The value is then narrowed to float, which keeps about seven significant digits.
        if (const std::optional<double> level = ReadDecimal(ReplaceFirstComma(Value(L"UROV"))))
            insert.SetFloat("urov", float(*level));
        else
            insert.SetNull("urov");
        return true;
    }

    // A point is known by its way, type and place: with the way's points kept
    // (an update), a point there already is not stored again, nor one the
    // package repeats, and one with other values is refused.
    void ImportRows(const std::wstring& version) override {
        // Made before the base loop starts, since InsertRow dereferences it without a test.
        presentRows_ = std::make_unique<VPresentRows>(Fates(), kCrvPointsProfile.table, kCrvPointsProfile.periodColumn,
                                                      kCrvPointKeys);
        VEKASUIWorker::ImportRows(version);
    }

    // The key values answer to kCrvPointKeys by position: type, kilometre, metre. Changing the
    // order or number of one means changing the other.
    void InsertRow(VIBStatement& insert) override {
        ExecInsert(insert, [&] { return presentRows_->Store(insert, row_.periodId, {ptype_, row_.km, row_.m}); });
    }

    // After this the pointer is null, and no row can be stored until ImportRows makes a new
    // checker.
    void Recover() override { presentRows_.reset(); }

    std::map<std::wstring, std::int32_t> ways_;
    std::int32_t ptype_ = 0;
    std::unique_ptr<VPresentRows> presentRows_;
};

// No coordinates are declared through the profile, because a section takes its two ends from two
// different rows of the package; DeclareNormaLevelInsert and Pair handle them instead.
const VEKASUIWorkerProfile kNormaLevelProfile = {
    .name = "ImportNormaLevel",
    .stem = L"PLAN",
    .entity = "plan_nl",
    .kindLabel = L"Нормы уровня",
    .table = "APR_NORMA_LEVEL",
    .deleteSql = "",
    .periodTable = L"APR_NORMA_LEVEL_PERIOD",
    .periodColumn = "apr_norma_level_period_id",
    .clearSql = L"DELETE FROM APR_NORMA_LEVEL where apr_norma_level_period_id = ?",
    .periodFailure = L"Не удалось определить период норм уровня пути ",
    .notImported = L". Нормы уровня этого пути не загружены.",
    .rowstampLog = nullptr,
    .rowstampReport = L"",
    .summary = L"норм уровня: %d из %d",
    .coordinates = VWorkerCoordinates::None,
    .coordinateFromStart = false,
};

// The level is already rounded to a whole number, which is what lets Pair compare it with the
// kinds by plain equality.
struct LevelPoint {
    std::int32_t km;
    std::int32_t m;
    std::int32_t level;
};

// The level that opens a section and the kind of the section it closes.
struct NormKind {
    std::int32_t level;
    std::int32_t id;
};
// Level 6 leads to kind 3 and level -6 to kind 2. A point of another level, 0 for instance, opens
// no section.
const NormKind kNormKinds[] = {{6, 3}, {-6, 2}};

// The insert of a level norm section.
void DeclareNormaLevelInsert(VIBStatement& insert) {
    // Pair sets start_km, start_m, end_km and end_m by name, so kSectionColumns has to hold those
    // names.
    insert.AddLongParam("enu_norma_level_id", VIBStatement::Input);
    insert.AddLongParam(kNormaLevelProfile.periodColumn, VIBStatement::Input);
    for (const char* column : kSectionColumns) insert.AddLongParam(column, VIBStatement::Input);
}

// The level norm sections between consecutive points of level 6 (or -6) of
// each way's plan points of type 1; a full import only.
class VNormaLevelWorker : public VEKASUIWorker {
public:
    explicit VNormaLevelWorker(VEKASUIImportContext& context) : VEKASUIWorker(context, kNormaLevelProfile) {}

private:
    using Group = std::pair<std::wstring, std::wstring>;

    // An update, or a road without its default unit, returns before the package is read and
    // without calling Finish. Otherwise the whole package is collected first, since the points of
    // a way have to be sorted before they can be paired.
    void ImportRows(const std::wstring& version) override {
        if (IsUpdate()) {
            reporter_->Report('D', -32768, L"Обновление норм уровня пока не поддерживается", L"", L"", "", L"");
            return;
        }
        if (!RoadHasDefaultUnit()) return;
        std::map<Group, std::vector<LevelPoint>> groups;
        Collect(groups);
        // One statement serves all ways; its parameters are declared before Init, and Pair only
        // changes their values.
        insert_ = std::make_unique<VIBStatement>(context_.m_database, &transaction_, profile_.table);
        DeclareNormaLevelInsert(*insert_);
        insert_->Init();
        for (auto& [group, points] : groups) {
            // A way with fewer than four points is left out whole, even where two of them would
            // pair.
            if (points.size() < 4) continue;
            // Pairing depends on neighbours, so the points go by kilometre, then metre. The stable
            // sort keeps points of the same place in package order.
            std::stable_sort(points.begin(), points.end(), [](const LevelPoint& a, const LevelPoint& b) {
                return std::tie(a.km, a.m) < std::tie(b.km, b.m);
            });
            // Collect left row_ at the last row it read, so the way is put back before Pair looks
            // up the period and reports.
            row_.direction = group.first;
            row_.way = group.second;
            row_.key = group.first + L" - " + group.second;
            Pair(points);
        }
        Finish(version, inserted_, found_);
    }

    // The road's id by its code, and its regional unit "По умолчанию", in
    // the user interface's transaction.
    bool RoadHasDefaultUnit() {
        VIBTransaction& ui = *context_.m_uiTransaction;
        const std::wstring site = SiteId();
        // Only a number names a road here.
        const std::optional<std::int32_t> road =
            ReadInt64(site) ? QueryId(context_.m_database, ui, kEkasuiRoadIdSql, site) : std::nullopt;
        if (!road) {
            Stop(-8, L"Дорога с номером " + site + L" отсутствует в БД ЗЕМТ-7");
            return false;
        }
        // Only the unit's existence matters; its id is not kept.
        if (!QueryId(context_.m_database, ui, kEkasuiDefaultNodSql, *road)) {
            Stop(-9, L"НОД отсутствует в БД ЗЕМТ-7");
            return false;
        }
        return true;
    }

    // Logs and reports but ends nothing by itself: the caller returns false, and ImportRows leaves
    // on that.
    void Stop(std::int16_t code, const std::wstring& text) {
        VLogStream(1) << text;
        reporter_->Report('E', code, text, L"", L"", "", L"");
    }

    void Collect(std::map<Group, std::vector<LevelPoint>>& groups) {
        VEKASUIXmlReader& reader = Reader();
        reader.First();
        // A "continue" in a do-while loop jumps to its condition, so a skipped row still moves the
        // reader on.
        do {
            if (Value(L"TYPE") != L"1") continue;
            // The codes go into row_ before the first check, because Refuse names the way from
            // there.
            row_.direction = Code(L"UP_NOM");
            row_.way = Code(L"PUT_NOM");
            row_.key = row_.direction + L" - " + row_.way;
            if (const std::optional<std::wstring> refusal = AlteredRowCodes(Value(L"ROWSTAMP"))) {
                Refuse(*refusal);
                continue;
            }
            if (!PassesWayFilter()) continue;
            const std::wstring levelText = Value(L"UROV");
            const std::optional<double> level = ReadDecimal(ReplaceFirstComma(levelText));
            // The bound is the largest 32-bit integer, so the rounded level fits the cast below,
            // also where long has 32 bits.
            if (!level || std::fabs(*level) > 2147483647.0) {
                Refuse(L"Ошибочное значение уровня: " + levelText);
                continue;
            }
            const std::wstring kmText = Value(L"KM");
            // An unreadable kilometre or metre is reported and also counted by CountBadNumber; a
            // bad level is only reported.
            const std::optional<std::int32_t> km = ReadCount(kmText);
            if (!km) {
                Refuse(L"Ошибочный километр: " + kmText);
                CountBadNumber();
                continue;
            }
            const std::wstring mText = Value(L"M");
            const std::optional<std::int32_t> m = ReadBound(mText, false);
            if (!m) {
                Refuse(L"Ошибочный метр: " + mText);
                CountBadNumber();
                continue;
            }
            // lround takes halves away from zero: 5.5 becomes 6 and counts as a norm point, 5.4
            // becomes 5 and does not, and -5.5 becomes -6.
            groups[{row_.direction, row_.way}].push_back({*km, *m, std::int32_t(std::lround(*level))});
        } while (reader.Next());
    }

    // Reads the row stamp from the reader, so it must be called while the reader still stands on
    // the refused row.
    void Refuse(const std::wstring& text) {
        const std::wstring rowstamp = Value(L"ROWSTAMP");
        VLogStream(1) << text << L" RS: " << rowstamp;
        reporter_->Report('E', -7, text, row_.direction, row_.way, "", rowstamp);
    }

    // Levels 6, 6, 0, -6, -6 give two sections: the first two points make one of kind 3, the 0 is
    // passed over, and the last two make one of kind 2. With 6, -6, -6 the second point ends the
    // open section with a warning and is used up, so the third opens a new one. A section still
    // open after the last point gives no row.
    void Pair(const std::vector<LevelPoint>& points) {
        const NormKind* open = nullptr;
        LevelPoint start{};
        std::optional<std::int32_t> period;
        for (const LevelPoint& point : points) {
            if (!open) {
                for (const NormKind& kind : kNormKinds)
                    if (point.level == kind.level) open = &kind;
                // Set for a point that opens nothing too, without effect: start is read only while
                // a kind is open.
                start = point;
                continue;
            }
            // The kind is kept and open cleared at once, so every way out of this step leaves no
            // section open.
            const NormKind& kind = *open;
            open = nullptr;
            if (point.level != kind.level) {
                reporter_->ReportForWay('W', -16, point.km, point.m, L"Нет конечной точки нормы уровня",
                                        row_.direction, row_.way, "", L"");
                VLogStream(2) << L"Нет конечной точки нормы уровня. Направление " << row_.direction << L" путь "
                              << row_.way << L". " << point.km << L" км " << point.m << L" м.";
                continue;
            }
            // The period is looked up at the first complete pair and kept for the rest of the way.
            // A way whose points never pair does not get as far as the lookup or its clearing
            // statement.
            if (!period) {
                std::map<std::wstring, std::int32_t> once;
                const VWorkerPeriod table = {profile_.periodTable, profile_.clearSql, profile_.periodFailure,
                                             profile_.periodFailure, profile_.notImported};
                period = PeriodOf(table, once);
                // Without a period the rest of this way is dropped; ImportRows goes on with the
                // next one.
                if (!period) return;
            }
            insert_->SetLong("enu_norma_level_id", kind.id);
            insert_->SetLong(profile_.periodColumn, *period);
            insert_->SetLong("start_km", start.km);
            insert_->SetLong("start_m", start.m);
            insert_->SetLong("end_km", point.km);
            insert_->SetLong("end_m", point.m);
            // RowWhere builds its text from these, so they are set before the insert is tried.
            row_.km = start.km;
            row_.m = start.m;
            row_.endKm = point.km;
            row_.endM = point.m;
            // Counted before the attempt, so a failed insert shows as a gap between the two
            // numbers of the summary.
            ++found_;
            if (TryInsert(*insert_)) ++inserted_;
        }
    }

    std::wstring RowWhere() const override { return StretchPlaceText(row_.km, row_.m, row_.endKm, row_.endM); }

    void Recover() override { insert_.reset(); }

    std::unique_ptr<VIBStatement> insert_;
    std::int32_t found_ = 0;
    std::int32_t inserted_ = 0;
};

}  // namespace

void ImportCrvPoints(VEKASUIImportContext* context) { VCrvPointsWorker(*context).Run(); }
void ImportNormaLevel(VEKASUIImportContext* context) { VNormaLevelWorker(*context).Run(); }

VSqlTexts PlanWorkerStatementTexts() {
    VSqlTexts texts;
    AppendSqlTexts(texts, ProfileStatementTexts(kCrvPointsProfile, DeclareCrvPointFields));
    // Built without a database or transaction, as only its text is wanted.
    VIBStatement points(nullptr, nullptr, kCrvPointsProfile.table);
    DeclareProfileInsert(points, kCrvPointsProfile, DeclareCrvPointFields);
    AppendSqlTexts(texts, VPresentRows::StatementTexts(kCrvPointsProfile.table, points.InsertText(),
                                                       kCrvPointsProfile.periodColumn, kCrvPointKeys));
    AppendSqlTexts(texts, ProfileStatementTexts(kNormaLevelProfile));
    VIBStatement insert(nullptr, nullptr, kNormaLevelProfile.table);
    DeclareNormaLevelInsert(insert);
    // The worker builds this insert itself, so its text is added by hand beside those drawn from
    // the profile.
    texts.push_back({"ekasui ImportNormaLevel insert", StringToWString(insert.InsertText())});
    return texts;
}
