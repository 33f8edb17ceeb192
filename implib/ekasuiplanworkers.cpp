/*
 * Imports the break points of curves from the PLAN file on top of the general EKASUI worker. The
 * profile supplies the table, the SQL and the message texts; the class supplies what differs from
 * row to row. RowPeriod names the owner of a point, DeclareFields lays out the insert, and
 * SetFields fills it or refuses the row.
 */
#include "implib/ekasuiplanworkers.h"

#include <map>

#include "baselib/log.h"
#include "baselib/text.h"
#include "dblib/statement.h"
#include "implib/importvalues.h"

namespace {

// A point hangs on the way itself, so periodTable is empty and periodColumn names adm_way_id, the
// same column clearSql filters by.
const VEKASUIWorkerProfile kCrvPointsProfile = {
    .name = "ImportCrvPoints",
    .stem = L"PLAN",
    .entity = "plan",
    .kindLabel = L"Точки излома кривых",
    .table = "APR_CRV_POINTS",
    .deleteSql = "delete from APR_CRV_POINTS where bpd_id = ?",
    .periodTable = L"",
    .periodColumn = "adm_way_id",
    .clearSql = L"delete from APR_CRV_POINTS where ADM_WAY_ID = %s",
    .periodFailure = L"",
    .notImported = L"",
    .rowstampLog = L"PLAN: ROWSTAMP не является целым числом: ",
    .rowstampReport = L"PLAN: ROWSTAMP не является целым числом: ",
    .summary = L"точек излома кривых: %d из %d",
    .coordinates = VWorkerCoordinates::WholePoint,
};

// The measures of a point: a value that does not convert is NULL, silently.
const char* const kWholeMeasures[][2] = {{"IZN", "izn"}, {"RIHT", "riht"}, {"SHAB", "shab"}};

class VCrvPointsWorker : public VEKASUIWorker {
public:
    explicit VCrvPointsWorker(VEKASUIImportContext& context) : VEKASUIWorker(context, kCrvPointsProfile) {}

private:
    // The way's id in place of a period.
    std::optional<std::int32_t> RowPeriod() override {
        // An update package hands over an empty clear text, a full one the profile's delete by way
        // id.
        return WayOf(ways_,
                     L"Не удалось определить ID пути. Точки излома кривых на этом пути загружены не будут. "
                     L"Направление-путь: " + row_.key,
                     L"Ошибочный ID в базе: ", IsUpdate() ? L"" : profile_.clearSql);
    }

    // The parameter names must match those SetFields fills. Of the fields added here, ptype alone
    // is not nullable.
    void DeclareFields(VIBStatement& insert) override {
        DeclareCoordinates(insert);
        for (const auto& measure : kWholeMeasures) insert.AddLongParam(measure[1], VIBStatement::NullableInput);
        insert.AddLongParam("ptype", VIBStatement::Input);
        insert.AddFloatParam("urov", VIBStatement::NullableInput);
    }

    bool SetFields(VIBStatement& insert) override {
        if (!SetCoordinates(insert)) return false;
        // The first name of a pair is the attribute in the file, the second the insert parameter.
        // Both branches set the parameter, so its value does not depend on what the statement held
        // before.
        for (const auto& measure : kWholeMeasures) {
            if (const std::optional<std::int32_t> value = ReadInteger<std::int32_t>(Value(StringToWString(measure[0]))))
                insert.SetLong(measure[1], *value);
            else
                insert.SetNull(measure[1]);
        }
        // Unlike the measures, the type is required: a value that does not read as an integer
        // refuses the row, and its ROWSTAMP goes to the debug log.
        const std::wstring type = Value(L"TYPE");
        const std::optional<std::int32_t> ptype = ReadInteger<std::int32_t>(type);
        if (!ptype) {
            VLogStream(1) << L"Неверное значение типа: " << type;
            VLogStream(4) << L"RS: " << Value(L"ROWSTAMP");
            return false;
        }
        insert.SetLong("ptype", *ptype);
        // The level may carry a decimal comma: "1,5" becomes "1.5" before it is converted.
        if (const std::optional<double> level = ReadDecimal(ReplaceFirstComma(Value(L"UROV"))))
            insert.SetFloat("urov", float(*level));
        else
            insert.SetNull("urov");
        return true;
    }

    std::map<std::wstring, std::int32_t> ways_;
};

}  // namespace

void ImportCrvPoints(VEKASUIImportContext* context) { VCrvPointsWorker(*context).Run(); }
