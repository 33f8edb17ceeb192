/*
 * Repairs are stored against the way's id, with no period between. For each row the type is
 * translated through a table, one date fills both ends of the repair, and the base class completes
 * the fixed values and the section. A bad type or date refuses the row with a report that names
 * the way.
 */
#include "implib/ekasui/ekasuirepairworkers.h"

#include <iterator>
#include <map>

#include "baselib/log.h"
#include "dblib/dblib.h"
#include "implib/ekasui/ekasuiimportcontext.h"
#include "implib/common/importvalues.h"
#include "implib/common/srvreporter.h"

namespace {

// Every repair of the file is stored with these before-and-after values.
const VWorkerField kRepairFields[] = {
    {.attribute = L"", .column = "category_br", .type = VFieldType::Fixed, .fixed = 0},
    {.attribute = L"", .column = "category_ar", .type = VFieldType::Fixed, .fixed = 0},
    {.attribute = L"", .column = "speed_br", .type = VFieldType::Fixed, .fixed = -1},
};

// With no period table, periodColumn holds the way's id. RowPeriod joins periodFailure and
// notImported around the way and direction to make its message.
const VEKASUIWorkerProfile kRepairsProfile = {
    .name = "ImportRepairs",
    .stem = L"REM",
    .entity = "rem",
    .kindLabel = L"Ремонты",
    .table = "REPAIR_PROJECT",
    .deleteSql = "delete from REPAIR_PROJECT where bpd_id = ?",
    .periodTable = L"",
    .periodColumn = "adm_way_id",
    .clearSql = L"DELETE FROM REPAIR_PROJECT where adm_way_id = ?",
    .periodFailure = L"Не удалось определить ID пути ",
    .notImported = L". Ремонты этого пути не загружены.",
    .rowstampLog = L"REM: ROWSTAMP не является целым числом: ",
    .rowstampReport = L"REM: ROWSTAMP не является целым числом: ",
    .summary = L"ремонтов: %d из %d",
    .coordinates = VWorkerCoordinates::Section,
    .fields = kRepairFields,
};

// The type and the dates, the fixed values, then the section.
void DeclareRepairFields(VIBStatement& insert) {
    insert.AddLongParam("enu_repair_type_id", VIBStatement::Input);
    insert.AddDateParam("start_date", VIBStatement::Input);
    insert.AddDateParam("end_date", VIBStatement::Input);
    // The fixed columns come from the same list that the profile hands to the base class, so
    // declaration and values cannot drift apart.
    for (const VWorkerField& field : kRepairFields) insert.AddLongParam(field.column, VIBStatement::Input);
    DeclareProfileCoordinates(insert, kRepairsProfile);
}

class VRepairsWorker : public VEKASUIWorker {
public:
    explicit VRepairsWorker(VEKASUIImportContext& context) : VEKASUIWorker(context, kRepairsProfile) {}

private:
    // The way in place of a period; a full import of chosen ways replaces
    // their repairs, one of all ways adds to them.
    std::optional<std::int32_t> RowPeriod() override {
        // Existing repairs are cleared only in a full import of chosen ways; an update or an
        // import of all ways passes an empty statement.
        const bool clear = !IsUpdate() && context_.m_wayMode != ALL_WAYS;
        return WayOf(ways_,
                     profile_.periodFailure + row_.way + L" направления " + row_.direction + profile_.notImported,
                     L"WROND ADM_WAY ID: ", clear ? profile_.clearSql : L"");
    }

    void DeclareFields(VIBStatement& insert) override { DeclareRepairFields(insert); }

    bool SetFields(VIBStatement& insert) override {
        const std::wstring typeText = Value(L"TYPE");
        const std::optional<std::int32_t> type = ReadInteger<std::int32_t>(typeText);
        // The type can fail in two ways, told apart by code: text that is no number gives -7,
        // while a number without an id, such as 14, gives -18.
        const std::optional<std::int32_t> id = type ? RepairType(*type) : std::nullopt;
        if (!id) {
            Refuse(type ? -18 : -7, L"Ошибочный тип ремонта: " + Shown(L"TYPE"));
            return false;
        }
        insert.SetLong("enu_repair_type_id", *id);
        const std::wstring dateText = Value(L"DATEREM");
        std::int32_t day = 0;
        if (!ParseIscDate(dateText, day)) {
            Refuse(-19, L"Ошибочная дата ремонта: " + Shown(L"DATEREM"));
            return false;
        }
        // The package has one date, so the repair starts and ends on the same day.
        insert.SetDate("start_date", day);
        insert.SetDate("end_date", day);
        // Left to the end, so that a refused type or date stops the row before its section is
        // looked at.
        return VEKASUIWorker::SetFields(insert);
    }

    // Reads the row stamp from the current row and the way from row_, so both must still belong to
    // the refused row.
    void Refuse(std::int16_t code, const std::wstring& text) {
        const std::wstring description = text + L" Направление-путь: " + row_.key;
        const std::wstring rowstamp = Value(L"ROWSTAMP");
        VLogStream(1) << description;
        VLogStream(4) << L"RS: " << rowstamp;
        reporter_->Report('E', code, description, row_.direction, row_.way, "", rowstamp);
    }

    std::map<std::wstring, std::int32_t> ways_;
};

}  // namespace

std::optional<std::int32_t> RepairType(std::int32_t type) {
    // The position is the package's type: 3 gives 7 and 12 gives 30. Types 0 and 9 both give id 0,
    // which is a found id and not the same as none, so callers must test the optional and not its
    // value.
    static const std::int32_t ids[] = {0, 1, 2, 7, 6, 8, 10, 11, 16, 0, 26, 3, 30, 27};
    if (type < 0 || size_t(type) >= std::size(ids)) return std::nullopt;
    return ids[type];
}

void ImportRepairs(VEKASUIImportContext* context) { VRepairsWorker(*context).Run(); }

VSqlTexts RepairWorkerStatementTexts() {
    VSqlTexts texts;
    AppendSqlTexts(texts, ProfileStatementTexts(kRepairsProfile, DeclareRepairFields));
    return texts;
}
