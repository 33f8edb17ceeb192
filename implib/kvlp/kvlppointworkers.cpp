/*
 * Loads four tables of the package: structures, switches, repairs and curve break points. Each has
 * a worker whose Prepare declares its inserts and sets what stays the same for the run, and whose
 * ImportRow takes one row, fills the insert value by value and either gives the row up or executes
 * it. Structures and switches hang on a period of their way, while repairs and curve points carry
 * the way id itself and share VWayHeldWorker, which also clears old rows. The functions that
 * declare columns serve the workers and the list of statement texts at the end alike.
 */
#include "implib/kvlp/kvlppointworkers.h"

#include <set>
#include <string>
#include <vector>

#include "baselib/log.h"
#include "baselib/text.h"
#include "dblib/dblib.h"
#include "implib/common/commonstatements.h"
#include "implib/common/importvalues.h"
#include "implib/common/presentrows.h"
#include "implib/kvlp/kvlpimportcontext.h"
#include "implib/kvlp/kvlpnumbers.h"
#include "implib/kvlp/kvlpsrvreporter.h"
#include "implib/kvlp/kvlpstatements.h"

namespace {

const VKVLPWorkerProfile kIssoProfile = {
    .name = "KVLP_ImportISSO",
    .file = L"ISSOEXT.00.xml",
    .table = L"issoext",
    .entity = "isso",
    .summary = L"искусственных сооружений: %d из %d",
};
const VKVLPWorkerProfile kSwitchesProfile = {
    .name = "KVLP_ImportSwitches",
    .file = L"STR.00.xml",
    .table = L"str",
    .entity = "str",
    .summary = L"стрелок: %d из %d",
};
const VKVLPWorkerProfile kKVLPRepairsProfile = {
    .name = "KVLP_ImportRepairs",
    .file = L"REM.00.xml",
    .table = L"rem",
    .entity = "rem",
    .summary = L"ремонтов: %d из %d",
};
const VKVLPWorkerProfile kKVLPCrvPointsProfile = {
    .name = "KVLP_ImportCrvPoints",
    .file = L"PLAN.00.xml",
    .table = L"plan",
    .entity = "plan",
    .summary = L"точек излома кривых: %d из %d",
};

// The kinds of structure of ISSOEXT, each with its table and the end of the
// log line of a refused coordinate; a tunnel reports only the value.
struct Structure {
    // The same name as in key, in narrow letters for the statement; the period look-up takes the
    // wide one.
    const char* table;
    const char* periodColumn;
    const wchar_t* key;
    const wchar_t* logTail;
    bool reportTail;
};
const Structure kBridge = {"BLD_BRIDGE_SECTION", "bld_bridge_section_period_id", L"BLD_BRIDGE_SECTION",
                           L". Данный мост не загружен.", true};
const Structure kTunnel = {"BLD_TUNNEL_SECTION", "bld_tunnel_section_period_id", L"BLD_TUNNEL_SECTION", L".",
                           false};
const Structure kCrossing = {"APR_CROSSINGS", "apr_crossings_period_id", L"APR_CROSSINGS",
                             L". Данный переезд не загружен.", true};
// The position in this list is the index of a structure's insert and period cache in VIssoWorker.
// Structures are told apart by address, so pass pointers to these objects and not copies.
const Structure* const kPointStructures[] = {&kBridge, &kTunnel, &kCrossing};

// The structure of an ISSOEXT type, compared as text; none for any other.
const Structure* StructureOf(const std::wstring& type) {
    // The match is exact: "01" or "1 " finds no structure.
    if (type == L"0" || type == L"1" || type == L"2" || type == L"4" || type == L"6") return &kBridge;
    if (type == L"3") return &kTunnel;
    if (type == L"5") return &kCrossing;
    return nullptr;
}

// A bridge and a crossing get eight parameters and a tunnel seven, because only a bridge has its
// type and only a crossing its side. Columns declared as Input need a value from Prepare or
// ImportRow; a new one here needs a line there too.
void DeclareStructureColumns(const Structure& s, VIBStatement& insert) {
    insert.AddLongParam(s.periodColumn, VIBStatement::Input);
    for (const char* column : {"start_km", "start_m", "end_km", "end_m"}) insert.AddLongParam(column, VIBStatement::Input);
    if (&s == &kCrossing) {
        insert.AddVarcharParam("name", VIBStatement::Input, 255);
        insert.AddLongParam("enu_side_id", VIBStatement::Input);
    } else {
        insert.AddVarcharParam("name", VIBStatement::NullableInput, 255);
    }
    if (&s == &kBridge) insert.AddLongParam("enu_bridge_type_id", VIBStatement::Input);
    insert.AddLongParam("enu_point_object_type_id", VIBStatement::Input);
}

void DeclareSwitchColumns(VIBStatement& insert) {
    for (const char* column : {"tpl_switch_period_id", "enu_side_id", "enu_switch_dir_id", "km", "m"})
        insert.AddLongParam(column, VIBStatement::Input);
    insert.AddVarcharParam("num", VIBStatement::NullableInput, 16);
    insert.AddLongParam("enu_point_object_type_id", VIBStatement::Input);
    insert.AddLongParam("enu_cross_mark_id", VIBStatement::Input);
}

void DeclareRepairColumns(VIBStatement& insert) {
    insert.AddLongParam("adm_way_id", VIBStatement::Input);
    insert.AddLongParam("enu_repair_type_id", VIBStatement::Input);
    insert.AddDateParam("start_date", VIBStatement::Input);
    insert.AddDateParam("end_date", VIBStatement::Input);
    for (const char* column : {"category_br", "category_ar", "speed_br", "start_km", "start_m", "end_km", "end_m"})
        insert.AddLongParam(column, VIBStatement::Input);
    insert.AddInt64Param("rowstamp", VIBStatement::NullableInput);
    insert.AddLongParam("bpd_id", VIBStatement::Input);
}

const char* const kCrvPointsTable = "APR_CRV_POINTS";
// The values of a plan point, as the passport's grids show them: wear,
// radius and gauge.
struct PlanValue {
    // Serves as the attribute name in the package as well, so the column and the attribute must
    // stay spelled alike.
    const char* column;
    const wchar_t* failure;
};
const PlanValue kPlanValues[] = {
    {"izn", L"Ошибочный износ: "}, {"riht", L"Ошибочный радиус: "}, {"shab", L"Ошибочная ширина колеи: "}};
// The columns that tell a way's points apart, for finding a point already there.
const std::vector<std::string> kCrvPointKeys = {"ptype", "km", "m"};

// The value columns are nullable because no point has them all: type 0 fills izn, riht and shab,
// type 1 fills urov.
void DeclareCrvPointColumns(VIBStatement& insert) {
    for (const char* column : {"adm_way_id", "km", "m"}) insert.AddLongParam(column, VIBStatement::Input);
    for (const char* column : {"izn", "riht", "shab"}) insert.AddLongParam(column, VIBStatement::NullableInput);
    insert.AddLongParam("ptype", VIBStatement::Input);
    insert.AddFloatParam("urov", VIBStatement::NullableInput);
    insert.AddInt64Param("rowstamp", VIBStatement::NullableInput);
    insert.AddLongParam("bpd_id", VIBStatement::Input);
}

class VIssoWorker : public VKVLPWorker {
public:
    VIssoWorker(VKVLPImportContext& context, VKVLPWorkerCells& cells) : VKVLPWorker(context, cells, kIssoProfile) {}

protected:
    // Names, types and sides are fixed: the package gives none.
    void Prepare() override {
        // All three inserts are made ready in advance, as rows of different structures may follow
        // each other in any order.
        for (size_t i = 0; i < std::size(kPointStructures); ++i) {
            const Structure& s = *kPointStructures[i];
            VIBStatement& insert = NewInsert(s.table);
            DeclareStructureColumns(s, insert);
            insert.Init();
            // The crossing declares its name as not nullable, so it gets the empty text where the
            // others get NULL.
            if (&s == &kCrossing) {
                insert.SetVarchar("name", "");
                insert.SetLong("enu_side_id", 0);
                insert.SetLong("enu_point_object_type_id", 41);
            } else {
                insert.SetNull("name");
                insert.SetLong("enu_point_object_type_id", 100);
            }
            if (&s == &kBridge) insert.SetLong("enu_bridge_type_id", 1);
            // A plain pointer: the worker uses the statement but does not free it.
            inserts_[i] = &insert;
        }
        // The reporter gets addresses inside stretch_, so it follows the row in hand without
        // further calls.
        reporter_->SetCoordinate(&stretch_.startKm, &stretch_.startM);
    }

    void ImportRow() override {
        if (!ReadCodes() || !PassesDirectionFilter()) return;
        const Structure* structure = StructureOf(Value(L"type"));
        if (!structure) {
            // A type without a structure is counted as an attempt and passed over with no message.
            CountAttempts();
            return;
        }
        // StructureOf returns addresses from the list, so the search finds one: 0 for a bridge, 1
        // for a tunnel, 2 for a crossing.
        const size_t index = size_t(std::find(std::begin(kPointStructures), std::end(kPointStructures), structure) -
                                    std::begin(kPointStructures));
        VIBStatement& insert = *inserts_[index];
        std::int32_t period = 0;
        // The cache goes with the structure: one way may have a bridge period and a tunnel period
        // with different ids.
        if (!WayPeriod(structure->key, periods_[index], period)) return;
        insert.SetLong(structure->periodColumn, period);
        // The callback words a refused coordinate twice. The log gets the way, the direction and
        // the tail for every structure; the results get the same for a bridge or a crossing, but
        // only the row, the message and the value for a tunnel.
        const bool set = SetStretch(insert, [&](const std::wstring& text, const std::wstring& value) {
            const std::wstring refused = RowAt() + L": " + text + value;
            const std::wstring logged =
                refused + L". Путь " + way_ + L", направление " + direction_ + structure->logTail;
            ReportValue(structure->reportTail ? logged : refused, logged);
        });
        if (!set) return;
        if (TryInsert(insert)) ++imported_;
        CountAttempts();
    }

    std::wstring RowWhere() const override {
        return StretchPlaceText(stretch_.startKm, stretch_.startM, stretch_.endKm, stretch_.endM);
    }

private:
    // Both arrays run parallel to kPointStructures.
    VIBStatement* inserts_[std::size(kPointStructures)] = {};
    VKVLPPeriodCache periods_[std::size(kPointStructures)];
};

class VSwitchesWorker : public VKVLPWorker {
public:
    VSwitchesWorker(VKVLPImportContext& context, VKVLPWorkerCells& cells)
        : VKVLPWorker(context, cells, kSwitchesProfile) {}

protected:
    // Sets no constants, since ImportRow gives every column a value for each row. The place is
    // kept as text in where_, so no coordinate is handed to the reporter.
    void Prepare() override {
        insert_ = &NewInsert("TPL_SWITCH");
        DeclareSwitchColumns(*insert_);
        insert_->Init();
    }

    void ImportRow() override {
        if (!ReadCodes() || !PassesDirectionFilter()) return;
        std::int32_t period = 0;
        if (!WayPeriod(L"TPL_SWITCH", periods_, period)) return;
        insert_->SetLong("tpl_switch_period_id", period);

        std::int32_t otb = 0, posh = 0, type = 0, km = 0, m = 0;
        if (!Read(L"otb", L"Ошибочный признак отвода: ", otb)) return;
        // 2 becomes -1 and 3 becomes 1; any other number, such as 0 or 1, is taken as side 0
        // without a warning.
        const std::int32_t side = otb == 2 ? -1 : otb == 3 ? 1 : 0;
        insert_->SetLong("enu_side_id", side);
        if (!Read(L"posh", L"Ошибочное положение: ", posh)) return;
        if (posh == 1 || posh == 2) {
            // Point-object types by side -1, 0 and 1.
            static const std::int32_t types[2][3] = {{12, 10, 14}, {11, 9, 13}};
            // The row of the table is posh - 1 and the column side + 1. With posh 2 and otb 3 the
            // side is 1, the direction 1 and the type types[1][2], which is 13; with posh 1 and
            // otb 2 they are -1, -1 and 12.
            insert_->SetLong("enu_switch_dir_id", posh == 1 ? -1 : 1);
            insert_->SetLong("enu_point_object_type_id", types[posh - 1][side + 1]);
        } else {
            // An unknown position does not refuse the row: the switch is loaded with direction 0
            // and type 100, and a warning tells it.
            insert_->SetLong("enu_switch_dir_id", 0);
            insert_->SetLong("enu_point_object_type_id", 100);
            Warn(-18, L"Положение стрелки не определено.");
        }
        if (!Read(L"type", L"Ошибочный тип: ", type)) return;
        // Goes into the column as it was read, with no table between as for the side and position.
        insert_->SetLong("enu_cross_mark_id", type);
        // The place reads as the other imports read one (ReadBound: a
        // kilometre is a count, a metre any whole number) and counts under
        // its reason.
        if (!Read(L"km", L"Ошибочный километр: ", km, Place::Kilometre) ||
            !Read(L"m", L"Ошибочный метр: ", m, Place::Metre))
            return;
        insert_->SetLong("km", km);
        insert_->SetLong("m", m);
        // Set before the number is checked and the row inserted, so that what is told from here on
        // names this place. The number joins it once it has been accepted.
        where_ = PointPlaceText(km, m);
        if (Has(L"nom")) {
            const std::wstring number = Value(L"nom");
            // Either check may turn the number down, and then the row is given up before the
            // insert.
            if (!KeyKept(number, L"nom") || !SetText(*insert_, "num", number, L"nom")) return;
            where_ += L", стрелка " + number;
        } else {
            Warn(-22, L"Номер стрелки не существует.");
            // The insert is used again for each row, so without this the number of the previous
            // switch would be stored with this one.
            insert_->SetVarchar("num", "");
        }
        if (TryInsert(*insert_)) ++imported_;
        CountAttempts();
    }

private:
    // A whole number of the row, or a place (counted when it does not
    // read); false after its E -7.
    enum class Place { None, Kilometre, Metre };
    // On failure the target keeps its value. Plain numbers go through ReadKVLPInteger and are only
    // reported; places go through ReadBound, told by its flag whether it reads a kilometre, and
    // are also counted as bad numbers.
    bool Read(const wchar_t* attribute, const std::wstring& failure, std::int32_t& value, Place place = Place::None) {
        const std::wstring text = Value(attribute);
        const std::optional<std::int32_t> number = place == Place::None ? ReadKVLPInteger(text)
                                                                        : ReadBound(text, place == Place::Kilometre);
        if (number) {
            value = *number;
            return true;
        }
        const std::wstring refused = RowAt() + L": " + failure + text;
        ReportValue(refused, refused + Where());
        if (place != Place::None) CountBadNumber();
        return false;
    }
    void Warn(std::int16_t code, const std::wstring& text) {
        // Cuts the full stop off the text, because Where begins with one. A text passed here
        // therefore has to end in a full stop, or it loses a letter in the log.
        VLogStream(2) << text.substr(0, text.size() - 1) << Where();
        reporter_->Report('W', code, text, direction_, way_, "", L"");
    }
    std::wstring Where() const { return L". Путь " + way_ + L", направление " + direction_ + L"."; }
    std::wstring RowWhere() const override { return where_; }

    VIBStatement* insert_ = nullptr;
    VKVLPPeriodCache periods_;
    // The place and number of the switch in hand.
    std::wstring where_;
};

// Repairs and curve break points are held by their way, found in the
// context's way map. With the clearing of data chosen, the package's rows of
// a way replace what the table held for it.
class VWayHeldWorker : public VKVLPWorker {
protected:
    // Derived classes name their table once here, and the insert and the clearing statement both
    // take it from there.
    VWayHeldWorker(VKVLPImportContext& context, VKVLPWorkerCells& cells, const VKVLPWorkerProfile& profile,
                   const char* table)
        : VKVLPWorker(context, cells, profile), table_(table) {}

    // The insert into the worker's table.
    VIBStatement& NewTableInsert() { return NewInsert(table_); }

    // The way's old rows go before its first new one, once a run.
    void ClearWay(std::int32_t way) {
        // Inserting into the set gives false for a way met before, so the deletion runs once per
        // way. A second one would take away the rows this run has already stored. With clearing
        // switched off nothing is deleted or remembered.
        if (!context_.m_clearData || !cleared_.insert(way).second) return;
        // Built when the first way needs it, then run again with another way id for the following
        // ones.
        if (!clear_) clear_ = std::make_unique<VIBSqlStatement>(context_.m_database, transaction_, WayClearSql(table_));
        clear_->SetAll(way);
        clear_->Execute();
    }

    // The clearing statement goes before the done flag, with the frame's statements.
    void Recover() override { clear_.reset(); }

    // The row's way id; none after E -17 (logged with `logTail`).
    std::optional<std::int32_t> WayId(const std::wstring& logTail) {
        // The look-up needs key_ in the form of the map, the direction code, " - " and the way
        // code. A way that is not there is not created; its rows are reported and left out.
        const auto way = context_.m_directionWays.find(key_);
        if (way != context_.m_directionWays.end()) return way->second;
        const std::wstring text = L"Не удалось определить ID пути " + way_ + L" направления " + direction_;
        VLogStream(1) << text << logTail;
        reporter_->Report('E', -17, text, direction_, way_, "", L"");
        return std::nullopt;
    }

private:
    // Only the pointer is kept, so the name must outlive the worker; the derived classes pass a
    // literal and a constant.
    const char* table_;
    std::set<std::int32_t> cleared_;
    std::unique_ptr<VIBSqlStatement> clear_;
};

class VKVLPRepairsWorker : public VWayHeldWorker {
public:
    VKVLPRepairsWorker(VKVLPImportContext& context, VKVLPWorkerCells& cells)
        : VWayHeldWorker(context, cells, kKVLPRepairsProfile, "REPAIR_PROJECT") {}

protected:
    void Prepare() override {
        insert_ = &NewTableInsert();
        DeclareRepairColumns(*insert_);
        insert_->Init();
        // ImportRow reads neither categories nor speed, so these three values go unchanged into
        // every repair of the run.
        insert_->SetLong("category_br", 0);
        insert_->SetLong("category_ar", 0);
        insert_->SetLong("speed_br", -1);
        reporter_->SetCoordinate(&stretch_.startKm, &stretch_.startM);
    }

    void ImportRow() override {
        if (!ReadCodes() || !PassesDirectionFilter()) return;
        const std::optional<std::int32_t> way = WayId(L". Ремонты этого пути не загружены.");
        if (!way) return;
        // Runs as soon as the way is known and before the other values are read, so the old rows
        // of the way go even when this row is then refused.
        ClearWay(*way);
        insert_->SetLong("adm_way_id", *way);

        // Turns the type of the package, used as the index, into the id of the table: 3 becomes 7,
        // 10 becomes 26 and 11 becomes 3, while 0 and 9 both become 0.
        static const std::int32_t kTypes[] = {0, 1, 2, 7, 6, 8, 10, 11, 16, 0, 26, 3};
        const std::wstring typeText = Value(L"type");
        const std::optional<std::int32_t> type = ReadKVLPInteger(typeText);
        // Keeps the index inside the twelve entries. A text that is no number is reported with -7,
        // a number outside 0 to 11, such as 12, with -18.
        if (!type || *type < 0 || *type >= std::int32_t(std::size(kTypes))) {
            ReportRowValue(L"Ошибочный тип ремонта: ", typeText, type ? -18 : -7);
            return;
        }
        insert_->SetLong("enu_repair_type_id", kTypes[*type]);
        const std::wstring dateText = Value(L"daterem");
        std::int32_t day = 0;
        if (!ParseIscDate(dateText, day)) {
            ReportRowValue(L"Ошибочная дата ремонта: ", dateText, -19);
            return;
        }
        insert_->SetDate("start_date", day);
        // The row gives a single date, so the repair starts and ends on the same day.
        insert_->SetDate("end_date", day);
        if (!SetStretch(*insert_)) return;
        if (TryInsert(*insert_)) ++imported_;
        CountAttempts();
    }

    // Builds the place from both ends of the stretch that was read last.
    std::wstring RowWhere() const override {
        return StretchPlaceText(stretch_.startKm, stretch_.startM, stretch_.endKm, stretch_.endM);
    }

private:
    VIBStatement* insert_ = nullptr;
};

class VKVLPCrvPointsWorker : public VWayHeldWorker {
public:
    VKVLPCrvPointsWorker(VKVLPImportContext& context, VKVLPWorkerCells& cells)
        : VWayHeldWorker(context, cells, kKVLPCrvPointsProfile, kCrvPointsTable) {}

protected:
    void Prepare() override {
        insert_ = &NewTableInsert();
        DeclareCrvPointColumns(*insert_);
        insert_->Init();
        reporter_->SetCoordinate(&km_, &m_);
        // The order of the key columns, type, kilometre and metre, is the order in which ImportRow
        // hands the values to Store; change both together.
        presentRows_ = std::make_unique<VPresentRows>(Fates(), kCrvPointsTable, "adm_way_id", kCrvPointKeys);
    }

    void ImportRow() override {
        if (!ReadCodes() || !PassesDirectionFilter()) return;
        const std::optional<std::int32_t> way = WayId(L"");
        if (!way) return;
        // Must come before the look for a point already there, or the old rows about to go would
        // count as present.
        ClearWay(*way);
        insert_->SetLong("adm_way_id", *way);
        const std::wstring typeText = Value(L"type");
        const std::optional<std::int32_t> type = ReadKVLPInteger(typeText);
        if (!type) {
            BadType(-7, typeText);
            return;
        }
        // Set before it is known to be 0 or 1. Another number is refused further down, after the
        // place has been read, and the insert is then not executed.
        insert_->SetLong("ptype", *type);
        const std::wstring kmText = Value(L"km");
        const std::optional<std::int32_t> km = ReadCount(kmText);
        if (!km) {
            RefuseNumber(L"Ошибочный километр: ", kmText);
            return;
        }
        km_ = *km;
        insert_->SetLong("km", *km);
        const std::wstring mText = Value(L"m");
        // The flag is false for a metre, so unlike the kilometre it need not be a count and may be
        // any whole number.
        const std::optional<std::int32_t> m = ReadBound(mText, false);
        if (!m) {
            RefuseNumber(L"Ошибочный метр: ", mText);
            return;
        }
        m_ = *m;
        insert_->SetLong("m", *m);
        // Each branch sets its own values and puts NULL into those of the other type. The insert
        // is shared by all rows, so a value left alone would pass from the previous point to this
        // one.
        if (*type == 0) {
            // A plan point's values read as the EKASUI import reads them
            // (ReadInteger: "+6" is 6), none written with a minus; an empty
            // one is NULL, any other that does not read refuses the row.
            for (const PlanValue& value : kPlanValues) {
                const std::wstring text = Value(StringToWString(value.column));
                if (text.empty()) {
                    insert_->SetNull(value.column);
                    continue;
                }
                const std::optional<std::int32_t> number = ReadInteger<std::int32_t>(text);
                // The sign is looked for in the text and not in the number, so "-0" is refused too
                // although it reads as 0. The text is not empty here, so it has a first character.
                if (!number || text.front() == L'-') {
                    RefuseNumber(value.failure, text);
                    return;
                }
                insert_->SetLong(value.column, *number);
            }
            insert_->SetNull("urov");
        } else if (*type == 1) {
            // A level that is no number is NULL, as the EKASUI import keeps it.
            const std::optional<double> level = ReadKVLPDecimal(Decimal(L"urov"));
            // The last argument marks the value as NULL; the 0 only fills the place of a level
            // that did not read.
            insert_->SetFloat("urov", float(level.value_or(0)), !level);
            for (const PlanValue& value : kPlanValues) insert_->SetNull(value.column);
        } else {
            // Refused like a type that is no number, but with -18 in place of -7.
            BadType(-18, typeText);
            return;
        }
        // A point is known by its way, type and place: with the way's data
        // kept, one there already is not stored again, nor one the package
        // repeats, and one with other values is refused.
        if (TryInsert(*insert_, [&] { return presentRows_->Store(*insert_, *way, {*type, *km, *m}); })) ++imported_;
        // Counts the row whether or not it was stored, while imported_ grows only when TryInsert
        // answers true.
        CountAttempts();
    }

    std::wstring RowWhere() const override { return PointPlaceText(km_, m_); }

    // Has to call the base version as well, or the clearing statement would stay behind.
    void Recover() override {
        presentRows_.reset();
        VWayHeldWorker::Recover();
    }

private:
    // The log and the results get different wording but the same text of the type, as it stood in
    // the row.
    void BadType(std::int16_t code, const std::wstring& text) {
        VLogStream(1) << L"Неверное значение типа: " << text;
        reporter_->Report('E', code, L"Неверное значение типа точки излома: " + text, L"", L"", "", L"");
    }

    VIBStatement* insert_ = nullptr;
    std::unique_ptr<VPresentRows> presentRows_;
    // The reporter holds the addresses of this pair, and RowWhere builds its text from it.
    std::int32_t km_ = 0;
    std::int32_t m_ = 0;
};

}  // namespace

void KVLP_ImportISSO(VKVLPImportContext& context, VKVLPWorkerCells& cells) {
    RunKVLPWorker<VIssoWorker>(context, cells);
}

void KVLP_ImportSwitches(VKVLPImportContext& context, VKVLPWorkerCells& cells) {
    RunKVLPWorker<VSwitchesWorker>(context, cells);
}

void KVLP_ImportRepairs(VKVLPImportContext& context, VKVLPWorkerCells& cells) {
    RunKVLPWorker<VKVLPRepairsWorker>(context, cells);
}

void KVLP_ImportCrvPoints(VKVLPImportContext& context, VKVLPWorkerCells& cells) {
    RunKVLPWorker<VKVLPCrvPointsWorker>(context, cells);
}

// The texts come from the same column functions the workers use, so a column added there shows up
// here by itself. A new table needs its own entry, named after the function that declares its
// columns.
VSqlTexts KvlpPointStatementTexts() {
    VSqlTexts texts;
    for (const Structure* s : kPointStructures)
        texts.push_back({"DeclareStructureColumns", DeclaredInsertText(s->table, [s](VIBStatement& insert) {
                             // The pointer is captured by value and leads to a constant of this
                             // file, so it stays good after the loop has moved on.
                             DeclareStructureColumns(*s, insert);
                         })});
    texts.push_back({"DeclareSwitchColumns", DeclaredInsertText("TPL_SWITCH", DeclareSwitchColumns)});
    texts.push_back({"DeclareRepairColumns", DeclaredInsertText("REPAIR_PROJECT", DeclareRepairColumns)});
    texts.push_back({"DeclareCrvPointColumns", DeclaredInsertText(kCrvPointsTable, DeclareCrvPointColumns)});
    // Made without a database or transaction, because only the text of its insert is asked for.
    VIBStatement points(nullptr, nullptr, kCrvPointsTable);
    DeclareCrvPointColumns(points);
    // The table, the way column and the keys must stay those that Prepare gives to VPresentRows,
    // or the list would show other statements than the worker runs.
    AppendSqlTexts(texts,
                   VPresentRows::StatementTexts(kCrvPointsTable, points.InsertText(), "adm_way_id", kCrvPointKeys));
    return texts;
}
