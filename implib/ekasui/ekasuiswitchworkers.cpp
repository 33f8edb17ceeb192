/*
 * Converts one switch row at a time, taking its fields in a fixed order and giving up at the first
 * that is not a number. The base worker runs the loop and calls SetFields, which passes the side
 * and position codes through the shared switch look-ups and writes the results into the insert.
 * The side has to be known before the position is handled, because the point type depends on both.
 * The kilometre and metre are also left in row_, from which RowWhere later builds the text of the
 * switch's place.
 */
#include "implib/ekasui/ekasuiswitchworkers.h"

#include <optional>

#include "baselib/log.h"
#include "dblib/dblib.h"
#include "implib/common/importvalues.h"
#include "implib/common/srvreporter.h"
#include "implib/common/switchcodes.h"

namespace {

// With coordinates set to None, a switch has a point and not a section: km and m are declared as
// ordinary columns in DeclareSwitchFields and filled by SetFields.
const VEKASUIWorkerProfile kSwitchProfile = {
    .name = "ImportSwitches",
    .stem = L"STR",
    .entity = "str",
    .kindLabel = L"Стрелки",
    .table = "TPL_SWITCH",
    .deleteSql = "delete from tpl_switch where bpd_id = ?",
    .periodTable = L"TPL_SWITCH_PERIOD",
    .periodColumn = "tpl_switch_period_id",
    .clearSql = L"DELETE FROM TPL_SWITCH where tpl_switch_period_id = ?",
    .periodFailure = L"Не удалось определить период стрелок пути ",
    .notImported = L". Стрелки этого пути не загружены.",
    .rowstampLog = L"STR: ROWSTAMP не является целым числом: ",
    .rowstampReport = L"STR: ROWSTAMP не является целым числом: ",
    .summary = L"стрелок: %d из %d",
    .coordinates = VWorkerCoordinates::None,
    .bareRowReports = true,
    .logDeleteRowstamp = false,
};

// Shared by the worker and by SwitchWorkerStatementTexts, so both see the same columns. Only num
// may be null, so SetFields must give every other column a value before it accepts a row.
void DeclareSwitchFields(VIBStatement& insert) {
    insert.AddLongParam("enu_side_id", VIBStatement::Input);
    insert.AddLongParam("enu_switch_dir_id", VIBStatement::Input);
    insert.AddLongParam("km", VIBStatement::Input);
    insert.AddLongParam("m", VIBStatement::Input);
    insert.AddVarcharParam("num", VIBStatement::NullableInput, 16);
    insert.AddLongParam("enu_point_object_type_id", VIBStatement::Input);
    insert.AddLongParam("enu_cross_mark_id", VIBStatement::Input);
}

class VSwitchWorker : public VEKASUIWorker {
public:
    explicit VSwitchWorker(VEKASUIImportContext& context) : VEKASUIWorker(context, kSwitchProfile) {}

private:
    void DeclareFields(VIBStatement& insert) override { DeclareSwitchFields(insert); }

    // The first field that does not convert refuses the row.
    bool SetFields(VIBStatement& insert) override {
        const std::optional<std::int32_t> otb = Field(L"OTB", L"Ошибочный признак отвода: ");
        if (!otb) return false;
        // Kept in a variable because the point type below needs it as well as the side column.
        const std::int32_t side = SwitchSide(*otb);
        insert.SetLong("enu_side_id", side);

        // Two cases differ here: a POSH that is not a number refuses the row, while a number
        // without a known direction only brings a warning and the row goes on.
        const std::optional<std::int32_t> posh = Field(L"POSH", L"Ошибочное положение: ");
        if (!posh) return false;
        // An unknown position is stored as undefined: no direction, the default kind.
        const std::optional<std::int32_t> direction = SwitchDirection(*posh);
        if (!direction) {
            VLogStream(2) << L"Положение стрелки не определено. Путь " << row_.way << L", направление "
                          << row_.direction << L".";
            const std::wstring rowstamp = Value(L"ROWSTAMP");
            VLogStream(4) << L"RS: " << rowstamp;
            reporter_->Report('W', -18, L"Положение стрелки не определено.", row_.direction, row_.way, "",
                              rowstamp);
        }
        insert.SetLong("enu_switch_dir_id", direction.value_or(0));
        // This default is independent of the one for the direction: whenever the look-up has no
        // type for this position and side, 100 is stored, even if the direction was found.
        insert.SetLong("enu_point_object_type_id", SwitchPointType(*posh, side).value_or(100));

        // Unlike the side and position, this number is stored as read, without a look-up.
        const std::optional<std::int32_t> mark = Field(L"TYPE", L"Ошибочный тип: ");
        if (!mark) return false;
        insert.SetLong("enu_cross_mark_id", *mark);

        const std::optional<std::int32_t> km = Field(L"KM", L"Ошибочный километр: ");
        if (!km) return false;
        // Kept for RowWhere as well as for the insert, since RowWhere reads the place from row_
        // and not from the attributes.
        row_.km = *km;
        insert.SetLong("km", *km);
        const std::optional<std::int32_t> m = Field(L"M", L"Ошибочный метр: ");
        if (!m) return false;
        row_.m = *m;
        insert.SetLong("m", *m);

        // A switch without a number has none.
        if (Has(L"NOM"))
            SetAttributeKey(insert, "num", L"NOM");
        else
            insert.SetNull("num");
        return true;
    }

    // A switch by its place and its number.
    std::wstring RowWhere() const override {
        // An absent NOM is read as an empty text here, so the place stands alone. With NOM 12 the
        // text ends in ", стрелка 12".
        const std::wstring number = Value(L"NOM", L"");
        return PointPlaceText(row_.km, row_.m) + (number.empty() ? L"" : L", стрелка " + number);
    }

    // Reads an attribute as a whole number. On failure it has already logged and reported the
    // error, so the caller only has to return false. The message is the caller's lead followed by
    // the raw value: KM "abc" gives "Ошибочный километр: abc".
    std::optional<std::int32_t> Field(const wchar_t* attribute, const wchar_t* text) {
        const std::wstring value = Value(attribute);
        const std::optional<std::int32_t> number = ReadInteger<std::int32_t>(value);
        if (number) return number;
        const std::wstring description = text + value;
        const std::wstring rowstamp = Value(L"ROWSTAMP");
        VLogStream(1) << description << L". Путь " << row_.way << L", направление " << row_.direction << L".";
        VLogStream(4) << L"RS: " << rowstamp;
        reporter_->Report('E', -7, description, row_.direction, row_.way, "", rowstamp);
        return std::nullopt;
    }
};

}  // namespace

void ImportSwitches(VEKASUIImportContext* context) { VSwitchWorker(*context).Run(); }

VSqlTexts SwitchWorkerStatementTexts() {
    VSqlTexts texts;
    // The declaring function is passed along because the profile has no field table from which the
    // switch columns could be taken.
    AppendSqlTexts(texts, ProfileStatementTexts(kSwitchProfile, DeclareSwitchFields));
    return texts;
}
