// Kind 6: the speeds set by order of the road's head, three train
// categories to apr_speed and, in one line shape, four high-speed train
// types to apr_speed_tr (one period per way and train type).
#include "implib/passportcsv/passportcsvcells.h"
#include "implib/passportcsv/passportcsvkinds.h"

namespace {

// One train type of the line shape with train speeds: the cell that holds its speed, its id as the
// text used in period keys and queries, and the words for the insert's description.
struct Train {
    size_t cell;
    const char* typeId;
    const wchar_t* words;
};

// The ids do not follow the cell order: cell 4 belongs to type 6 and cell 5 to type 5, so neither
// can be worked out from the other.
const Train kTrains[] = {
    {3, "4", L" прк. скорости Сапсан "},
    {4, "6", L" прк. скорости Ласточка "},
    {5, "5", L" прк. скорости Стриж "},
    {6, "7", L" прк. скорости Аллегро "},
};

// The speeds point into the row handed to ReadSpeedLine, so that row must outlive this struct. The
// coordinates are copies.
struct SpeedLine {
    std::wstring startKm, startM, endKm, endM;
    const std::wstring* speeds[3] = {};
    bool trains = false;
    size_t wayCell = 1;
};

// The cell count is tested first, which keeps the later indexing in range and tells the three
// shapes apart. A row that fits none leaves `line` as it was.
bool ReadSpeedLine(const VCsvRow& c, SpeedLine& line) {
    if (c.size() == 12 && CellsAreDigits(c, 2, 10)) {
        line.startKm = c[2];
        line.startM = c[3];
        line.endKm = c[4];
        line.endM = c[5];
        line.speeds[0] = &c[8];
        line.speeds[1] = &c[9];
        line.speeds[2] = &c[10];
        return true;
    }
    // SplitKmMText is first called without outputs as a mere test; the parts are stored only after
    // both cells and the digit check have passed.
    if (c.size() == 10 && SplitKmMText(c[2]) && SplitKmMText(c[3]) && CellsAreDigits(c, 4, 8)) {
        SplitKmMText(c[2], &line.startKm, &line.startM);
        SplitKmMText(c[3], &line.endKm, &line.endM);
        line.speeds[0] = &c[6];
        line.speeds[1] = &c[7];
        line.speeds[2] = &c[8];
        return true;
    }
    // Here the way number is in cell 0 and the coordinates start at cell 1, one place further left
    // than in the ten-cell shape. Cells 3 to 6 hold the train speeds and cells 7 to 9 the three
    // categories.
    if (c.size() == 11 && SplitKmMText(c[1]) && SplitKmMText(c[2]) && CellsAreDigits(c, 3, 9)) {
        SplitKmMText(c[1], &line.startKm, &line.startM);
        SplitKmMText(c[2], &line.endKm, &line.endM);
        line.speeds[0] = &c[7];
        line.speeds[1] = &c[8];
        line.speeds[2] = &c[9];
        line.trains = true;
        line.wayCell = 0;
        return true;
    }
    return false;
}

void SetCoordinates(VInsertRow& row, const SpeedLine& line) {
    row.SetWString("start_km", line.startKm);
    row.SetWString("start_m", line.startM);
    row.SetWString("end_km", line.endKm);
    row.SetWString("end_m", line.endM);
}

}  // namespace

// Adds deletions, periods and inserts to the run only after the line's shape and its section are
// known, so a line that fails either adds none of them.
void CSV_ImportSpeeds(VPassportCsvImport& run, const VCsvTable&, const VCsvRow& cells) {
    if (!run.HasPch()) return;
    SpeedLine line;
    if (!ReadSpeedLine(cells, line)) {
        run.ReportBadFormat(
            L": Неизвестный формат таблицы CSV со скоростями по приказу. Просьба предоставить файл разработчику: ");
        return;
    }
    // An empty way cell leaves the run's way number as it was, so such a line depends on the lines
    // before it and the row order matters.
    if (!cells[line.wayCell].empty()) run.m_wayNumber = cells[line.wayCell];
    VPchSection* section = run.FindSection();
    if (!section) return;

    VKmRange range;
    range.start = CellCoord(line.startKm, line.startM);
    range.end = CellCoord(line.endKm, line.endM);
    auto within = [&] {
        return run.StartOrEndCondition(*section, "start_km", "start_m", "end_km", "end_m");
    };

    // The deletion and the insert below share this reference, so both address the same period.
    const VBoundSql reference = run.PeriodReference(*section, "apr_speed_period");
    if (run.IsNewDeletion(*section, "speeds")) run.AddDeletion("apr_speed", "apr_speed_period_id", reference, within());
    run.RegisterPeriod("apr_speed_period", *section);
    // A train type gets its deletion and period only when this line has a non-zero speed for it.
    if (line.trains)
        for (const Train& train : kTrains)
            if (IsNonZeroDigits(cells[train.cell])) {
                // The key carries the type id, as in "speeds4", which keeps the types apart from
                // each other and from the plain "speeds" of apr_speed.
                if (run.IsNewDeletion(*section, std::string("speeds") + train.typeId))
                    run.AddDeletion(
                        "apr_speed_tr", "apr_speed_tr_period_id",
                        BuildTrainPeriodIdQuery("apr_speed_tr_period", train.typeId, section->wayId, run.m_today),
                        within());
                run.RegisterPeriod("apr_speed_tr_period", *section, train.typeId);
            }

    const std::wstring& describe = run.Describe(*section);
    const std::wstring format = range.Format();
    VInsertRow row = VPassportCsvImport::StartRow("apr_speed", "apr_speed_period_id", reference);
    SetCoordinates(row, line);
    row.SetWString("speed1", *line.speeds[0]);
    row.SetWString("speed2", *line.speeds[1]);
    row.SetWString("speed3", *line.speeds[2]);
    run.AddInsert(std::move(row), describe + L" прк. скорости " + format + L" " + *line.speeds[0] + L"/" +
                                      *line.speeds[1] + L"/" + *line.speeds[2]);

    // In the other shapes cells 3 to 6 mean something else. In the twelve-cell one, cell 3 is the
    // start metre, which would be written as a train speed.
    if (!line.trains) return;
    for (const Train& train : kTrains) {
        const std::wstring& speed = cells[train.cell];
        if (speed.empty() || speed == L"0") continue;
        VInsertRow trainRow = VPassportCsvImport::StartRow(
            "apr_speed_tr", "apr_speed_tr_period_id",
            BuildTrainPeriodIdQuery("apr_speed_tr_period", train.typeId, section->wayId, run.m_today));
        SetCoordinates(trainRow, line);
        trainRow.SetWString("speed", speed);
        run.AddInsert(std::move(trainRow), describe + train.words + format + L" " + speed);
    }
}
