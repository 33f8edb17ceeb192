// Kind 14: insulated rail joints, each at one point. Kind 15: track repairs
// with their type and date, written to repair_project, which hangs on the
// way without a period.
#include "baselib/log.h"
#include "implib/common/importvalues.h"
#include "implib/passportcsv/passportcsvcells.h"
#include "implib/passportcsv/passportcsvkinds.h"
#include "implib/passportcsv/passportcsvstatements.h"

namespace {

// Both kinds take the way number from cell 1 only below an empty cell 0.
void TakeWayNumber(VPassportCsvImport& run, const VCsvRow& cells) {
    // Reads two cells without a size check, so callers test the line's shape first. A line that
    // does not meet the condition leaves the run's number as it was.
    if (cells[0].empty() && !cells[1].empty()) run.m_wayNumber = cells[1];
}

struct JointRepairType {
    const wchar_t* cell;
    int id;
};

// The type cell must equal one of these texts in full. A repair whose text is not here is left
// out, so a new type needs its row here before its lines can be imported.
const JointRepairType kRepairTypes[] = {
    {L"Усиленный капитальный ремонт пути", 1},
    {L"Капремонт пути на новых материалах", 2},
    {L"Капремонт пути на старых материалах", 3},
    {L"Усиленный средний ремонт пути", 6},
    {L"Средний ремонт пути", 7},
    {L"Подъемочный ремонт пути", 8},
    {L"Реконструкция пути", 26},
};

}  // namespace

void CSV_ImportInsulatedJoints(VPassportCsvImport& run, const VCsvTable&, const VCsvRow& cells) {
    // Without a PCH the line is dropped before its shape is looked at, so no format report comes
    // from it.
    if (!run.HasPch()) return;
    std::wstring km, m;
    // The cell count is tested first because the split reads cells[2], which a shorter line does
    // not have.
    if (cells.size() != 4 || !SplitKmMText(cells[2], &km, &m)) {
        run.ReportBadFormat(L": Неизвестный формат таблицы CSV с изостыками. Просьба предоставить файл разработчику: ");
        return;
    }
    // FindSection takes no arguments, so the way number has to be in the run before the call.
    TakeWayNumber(run, cells);
    VPchSection* section = run.FindSection();
    if (!section) return;

    // The same reference goes into the deletion and into the new row, so both concern the same
    // period of the way.
    const VBoundSql reference = run.PeriodReference(*section, "apr_insulated_joint_period");
    if (run.IsNewDeletion(*section, "joints"))
        run.AddDeletion("apr_insulated_joint", "apr_insulated_joint_period_id", reference,
                        VBoundSql("(") + run.RangesCondition(*section, "km", "m") + ")");
    run.RegisterPeriod("apr_insulated_joint_period", *section);

    // The joint keeps the kilometre and metre as the texts split from the cell. CellCoord serves
    // only the description.
    VInsertRow row = VPassportCsvImport::StartRow("apr_insulated_joint", "apr_insulated_joint_period_id", reference);
    row.SetWString("km", km);
    row.SetWString("m", m);
    row.SetString("enu_point_object_type_id", "100");
    run.AddInsert(std::move(row), run.Describe(*section) + L" изостыки " + CellCoord(km, m).FormatShort());
}

void CSV_ImportRepairs(VPassportCsvImport& run, const VCsvTable&, const VCsvRow& cells) {
    if (!run.HasPch()) return;
    // This pass only tests the two positions. The split is repeated below with outputs, once the
    // line is known to have its seven cells.
    if (cells.size() != 7 || !SplitKmMText(cells[2]) || !SplitKmMText(cells[3])) {
        run.ReportBadFormat(
            L": Неизвестный формат таблицы CSV с видами ремонта. Просьба предоставить файл разработчику: ");
        return;
    }
    TakeWayNumber(run, cells);
    std::wstring startKm, startM, endKm, endM;
    SplitKmMText(cells[2], &startKm, &startM);
    SplitKmMText(cells[3], &endKm, &endM);
    const std::wstring& type = cells[4];
    VTime date;
    ParseDottedDate(cells[5], &date);
    VPchSection* section = run.FindSection();
    if (!section) return;

    VKmRange range;
    range.start = CellCoord(startKm, startM);
    range.end = CellCoord(endKm, endM);
    // The ends are compared as coordinates: a repair from 12.300 to 12.300 covers no track and is
    // left out, while 12.300 to 12.301 goes on.
    if (range.start.km == range.end.km && range.start.m == range.end.m) {
        run.LeaveOut(run.Describe(*section) + L" ремонт нулевой длины в точке " + range.start.FormatShort());
        return;
    }
    // The year 1969 is left out and 1970 is the first one accepted.
    if (date.year < 1970) {
        run.LeaveOut(run.Describe(*section) + L" ремонт " + range.Format() + L" - неподдерживаемая дата " +
                     date.DateWString());
        return;
    }
    // A day the month has not (31.02) reads as a date but is none.
    if (std::int32_t day = 0; !ParseIscDate(date.DateWString(), day)) {
        run.LeaveOut(run.Describe(*section) + L" ремонт " + range.Format() + L" - в дате " + cells[5] +
                     L" нет такого дня");
        return;
    }
    // Stays null when no table row matches, and the line is then left out.
    const JointRepairType* repair = nullptr;
    for (const JointRepairType& candidate : kRepairTypes)
        if (type == candidate.cell) repair = &candidate;
    if (!repair) {
        run.LeaveOut(L"Не удалось идентифицировать тип ремонта: " + type);
        return;
    }

    // Every check that can leave the line out stands above this point, so a refused repair does
    // not cause existing rows to be deleted. The deletion is tied to the way's id, not to a period
    // reference as for the joints, and is put together from a start, the condition on both ends of
    // the repair and a closing part.
    if (run.IsNewDeletion(*section, "repairs"))
        run.AddDeletion(VBoundSql(kPassportCsvRepairDeletionStart, {std::int64_t(section->wayId)}) +
                        run.StartOrEndCondition(*section, "start_km", "start_m", "end_km", "end_m") +
                        kPassportCsvRepairDeletionEnd);

    VInsertRow row;
    row.Reset("repair_project");
    // The cell's date becomes the end of the project and the day before it the start: 01.03.2021
    // gives an end of 2021-03-01 and a start of 2021-02-28.
    row.SetDate("end_date", date, true);
    row.SetDate("start_date", PreviousCalendarDay(date), true);
    row.SetInt64("category_ar", 0);
    row.SetInt64("category_br", 0);
    row.SetInt64("speed_br", 0);
    row.SetWString("start_km", startKm);
    row.SetWString("start_m", startM);
    row.SetWString("end_km", endKm);
    row.SetWString("end_m", endM);
    // The row points straight at the way, so no period is registered for this table.
    row.SetInt64("adm_way_id", section->wayId);
    row.SetInt64("enu_repair_type_id", repair->id);
    run.AddInsert(std::move(row), run.Describe(*section) + L" ремонт " + range.Format());
}
