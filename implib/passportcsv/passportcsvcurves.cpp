// Kind 4: curves, each line with up to two parts, the curve on the plan
// (apr_zline_plan) and the superelevation on the level (apr_zline_level).
#include "baselib/log.h"
#include "dblib/dblib.h"
#include "implib/passportcsv/passportcsvcells.h"
#include "implib/passportcsv/passportcsvkinds.h"
#include "implib/passportcsv/passportcsvstatements.h"

// Turns one CSV line into at most one row for apr_zline_plan and one for apr_zline_level.
// ReadCurve recognises two line layouts by cell count, side word and number cells, and brings both
// into the one Curve form with kilometres and metres apart. CSV_ImportCurves then judges the two
// parts separately, finds the section, requests the deletions, registers the period and only then
// adds the inserts. The side word serves both parts: as a lookup in enu_side on the plan and as
// the sign of the elevation on the level.
const wchar_t* const kPassportCsvSideLookups[2] = {L"select id from enu_side where s_name='Л'",
                                                   L"select id from enu_side where s_name='П'"};

namespace {

// ReadCurve fills the texts by position from a braced list, so reordering or inserting a field
// here silently shifts cells into the wrong columns.
struct Curve {
    std::wstring planStartKm, planStartM, planEndKm, planEndM, radius, planLength1, planLength2;
    std::wstring levelStartKm, levelStartM, levelEndKm, levelEndM, elevation, levelLength1, levelLength2;
    std::wstring width, wear, side;
    // A cell of the part's start or end holds something.
    bool planGiven = false, levelGiven = false;
};

// Cells are indexed without a check, so the caller must have tested the row's size first.
bool AnyFilled(const VCsvRow& c, std::initializer_list<size_t> cells) {
    for (size_t i : cells)
        if (!c[i].empty()) return true;
    return false;
}

bool IsSide(const std::wstring& cell) { return cell == L"прав" || cell == L"лев"; }

// A kilometre-metre text into its two parts; both stay empty when it does not split.
void SplitCoord(const std::wstring& cell, std::wstring& km, std::wstring& m) {
    // A failed split leaves its outputs as they were; clearing them makes the part fail AllDigits
    // later instead of passing with older values.
    if (!SplitKmMText(cell, &km, &m)) {
        km.clear();
        m.clear();
    }
}

bool ReadCurve(const VCsvRow& c, Curve& curve) {
    // The size test guards the indexes after it. One part with numbers is enough to accept the
    // line; a damaged other part is left for CSV_ImportCurves to report.
    if (c.size() == 19 && IsSide(c[17]) && (CellsAreDigits(c, 0, 4) || CellsAreDigits(c, 8, 12))) {
        curve = {c[0],  c[1],  c[2],  c[3],  c[4],  c[6],  c[7],  c[8], c[9],
                 c[10], c[11], c[12], c[13], c[14], c[15], c[16], c[17]};
        // Only the start and end cells count: when they are all empty the part is taken as absent
        // and dropped without a message, even if its radius is filled.
        curve.planGiven = AnyFilled(c, {0, 1, 2, 3});
        curve.levelGiven = AnyFilled(c, {8, 9, 10, 11});
        return true;
    }
    // In this layout a coordinate is one cell, such as "12.500" for kilometre 12 and metre 500.
    // Without outputs SplitKmMText serves as a pure test.
    if (c.size() == 15 && IsSide(c[13]) &&
        ((SplitKmMText(c[0]) && SplitKmMText(c[1]) && IsDigitsOnly(c[2])) ||
         (SplitKmMText(c[6]) && SplitKmMText(c[7]) && IsDigitsOnly(c[8])))) {
        SplitCoord(c[0], curve.planStartKm, curve.planStartM);
        SplitCoord(c[1], curve.planEndKm, curve.planEndM);
        curve.radius = c[2];
        curve.planLength1 = c[4];
        curve.planLength2 = c[5];
        if (!c[6].empty()) SplitCoord(c[6], curve.levelStartKm, curve.levelStartM);
        if (!c[7].empty()) SplitCoord(c[7], curve.levelEndKm, curve.levelEndM);
        curve.elevation = c[8];
        curve.levelLength1 = c[9];
        curve.levelLength2 = c[10];
        curve.width = c[11];
        curve.wear = c[12];
        curve.side = c[13];
        curve.planGiven = AnyFilled(c, {0, 1});
        curve.levelGiven = AnyFilled(c, {6, 7});
        return true;
    }
    return false;
}

bool AllDigits(std::initializer_list<const std::wstring*> cells) {
    for (const std::wstring* cell : cells)
        if (!IsDigitsOnly(*cell)) return false;
    return true;
}

// An empty cell as 0, any other as its text: a line whose number cell
// holds no number is left out before it comes here.
void SetNumberOrZero(VInsertRow& row, const std::string& column, const std::wstring& cell) {
    if (cell.empty())
        row.SetInt64(column, 0);
    else
        row.SetWString(column, cell);
}

}  // namespace

void CSV_ImportCurves(VPassportCsvImport& run, const VCsvTable&, const VCsvRow& cells) {
    if (!run.HasPch()) return;
    Curve curve;
    if (!ReadCurve(cells, curve)) {
        run.ReportBadFormat(L": Неизвестный формат таблицы CSV с кривыми. Просьба предоставить файл разработчику: ");
        return;
    }
    const bool plan =
        AllDigits({&curve.planStartKm, &curve.planStartM, &curve.planEndKm, &curve.planEndM, &curve.radius});
    // The elevation must come unsigned: "-75" makes the level part unreadable. The sign is put on
    // further down, from the side word.
    const bool level =
        AllDigits({&curve.levelStartKm, &curve.levelStartM, &curve.levelEndKm, &curve.levelEndM, &curve.elevation});
    if (!plan && !level) {
        run.LeaveOut(L"Таблица не содержит информации о кривой ни на плане, ни на уровне.");
        return;
    }
    VPchSection* section = run.FindSection();
    if (!section) return;
    // A part of the line that is given but does not read is left out, the other part stored.
    if (curve.planGiven && !plan)
        run.LeaveOut(run.Describe(*section) + L": кривая на плане не занесена: её начало, конец и радиус не числа");
    if (curve.levelGiven && !level)
        run.LeaveOut(run.Describe(*section) +
                     L": кривая на уровне не занесена: её начало, конец и возвышение не числа");

    const VBoundSql reference = run.PeriodReference(*section, "apr_zline_period");
    // One key covers both tables, so both deletions are requested together even when this line
    // carries only one of the parts.
    if (run.IsNewDeletion(*section, "curves")) {
        run.AddDeletion("apr_zline_plan", "apr_zline_period_id", reference,
                        run.StartOrEndCondition(*section, "crv_start_km", "crv_start_m", "crv_end_km", "crv_end_m"));
        run.AddDeletion("apr_zline_level", "apr_zline_period_id", reference,
                        run.StartOrEndCondition(*section, "lvl_start_km", "lvl_start_m", "lvl_end_km", "lvl_end_m"));
    }
    run.RegisterPeriod("apr_zline_period", *section);

    if (plan) {
        VKmRange range;
        range.start = CellCoord(curve.planStartKm, curve.planStartM);
        range.end = CellCoord(curve.planEndKm, curve.planEndM);
        if (range.start.km == range.end.km && range.start.m == range.end.m) {
            run.LeaveOut(run.Describe(*section) + L" пропущен участок кривой на плане нулевой длины в точке " +
                         range.start.FormatShort());
            return;
        }
        VInsertRow row = VPassportCsvImport::StartRow("apr_zline_plan", "apr_zline_period_id", reference);
        row.SetWString("crv_start_km", curve.planStartKm);
        row.SetWString("crv_start_m", curve.planStartM);
        row.SetWString("crv_end_km", curve.planEndKm);
        row.SetWString("crv_end_m", curve.planEndM);
        row.SetWString("radius", curve.radius);
        SetNumberOrZero(row, "crv_len_1", curve.planLength1);
        SetNumberOrZero(row, "crv_len_2", curve.planLength2);
        // Width and wear belong to the plan row alone; a line with only a level part does not
        // store them.
        SetNumberOrZero(row, "width", curve.width);
        SetNumberOrZero(row, "wear", curve.wear);
        // Set as an expression, so the database looks the id up when the insert runs. ReadCurve
        // lets through only the two side words, so the second index can only mean "лев".
        row.SetExpression("enu_side_id", WStringToDbText(kPassportCsvSideLookups[curve.side == L"прав" ? 0 : 1]));
        // The message is built from the section and the curve, not from the row, so moving the row
        // in the same call cannot affect it.
        run.AddInsert(std::move(row),
                      run.Describe(*section) + L" кривая на плане " + range.Format() + L" R=" + curve.radius);
    }
    if (level) {
        VKmRange range;
        range.start = CellCoord(curve.levelStartKm, curve.levelStartM);
        range.end = CellCoord(curve.levelEndKm, curve.levelEndM);
        if (range.start.km == range.end.km && range.start.m == range.end.m) {
            run.LeaveOut(run.Describe(*section) + L" пропущен участок кривой на уровне нулевой длины в точке " +
                         range.start.FormatShort());
            return;
        }
        VInsertRow row = VPassportCsvImport::StartRow("apr_zline_level", "apr_zline_period_id", reference);
        row.SetWString("lvl_start_km", curve.levelStartKm);
        row.SetWString("lvl_start_m", curve.levelStartM);
        row.SetWString("lvl_end_km", curve.levelEndKm);
        row.SetWString("lvl_end_m", curve.levelEndM);
        const std::int64_t elevation = CellToInt(curve.elevation);
        // A cell "75" is stored as 75 for "лев" and as -75 for "прав". The digits check above
        // keeps the cell itself from being negative.
        row.SetInt64("lvl", curve.side == L"лев" ? elevation : -elevation);
        SetNumberOrZero(row, "lvl_len_1", curve.levelLength1);
        SetNumberOrZero(row, "lvl_len_2", curve.levelLength2);
        // The message shows the cell's unsigned text, not the signed value that is stored.
        run.AddInsert(std::move(row),
                      run.Describe(*section) + L" кривая на уровне " + range.Format() + L" H=" + curve.elevation);
    }
}
