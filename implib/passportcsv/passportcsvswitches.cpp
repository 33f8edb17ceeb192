// Kind 7: switches of a main way, with their mark and kind as references
// into enu_cross_mark and enu_point_object_type found at insert time.
#include <optional>

#include "baselib/log.h"
#include "implib/passportcsv/passportcsvcells.h"
#include "implib/passportcsv/passportcsvkinds.h"
#include "implib/passportcsv/passportcsvstatements.h"

namespace {

struct Mark {
    const wchar_t* cell;
    int itype;
};

// Matching is by exact text, so each spelling needs its own entry: "1/11П" and "1/11п" both give
// 5, and "Дв.", "Дв.перекр." and "Дв.перек." all give 1. A mark absent from the table leaves its
// line out of the import.
const Mark kMarks[] = {
    {L"Дв.", 1},   {L"Дв.перекр.", 1},  {L"Дв.перек.", 1},   {L"1/6", 2},  {L"1/9", 3},
    {L"1/11", 4},  {L"1/11П", 5},       {L"1/11п", 5},       {L"1/18", 6}, {L"1/18П", 7},
    {L"1/18п", 7}, {L"1/18П(2870)", 7}, {L"1/18п(2870)", 7}, {L"1/22", 8}, {L"1/22П", 9},
    {L"1/22п", 9}, {L"Гр.пути", 13},    {L"Тупик", 14},      {L"1/7", 21}, {L"1/5", 22},
};

struct Named {
    const wchar_t* cell;
    int value;
};

// "нет" is a known direction here, yet PointObjectType has no number for it, so such a line is
// still left out later.
const Named kDirections[] = {{L"пш", -1}, {L"прш", 1}, {L"нет", 0}};
// "Прямо" and "Не опред." share the value 0. PointObjectType can still tell them apart, since it
// works from the texts and not from these numbers, and it accepts only the first.
const Named kSides[] = {{L"Вправо", 1}, {L"Влево", -1}, {L"Прямо", 0}, {L"Не опред.", 0}};

std::optional<int> MarkType(const std::wstring& cell) {
    for (const Mark& mark : kMarks)
        if (cell == mark.cell) return mark.itype;
    return std::nullopt;
}

std::optional<int> NamedValue(const Named* begin, const Named* end, const std::wstring& cell) {
    for (const Named* entry = begin; entry != end; ++entry)
        if (cell == entry->cell) return entry->value;
    return std::nullopt;
}

// The number of the point object type of a side and a direction.
std::optional<int> PointObjectType(const std::wstring& side, const std::wstring& direction) {
    // Each side has a pair of neighbouring numbers, the first for "пш" and the second for "прш":
    // "Влево" with "прш" gives 11 + 1 = 12. The -1 stands for any other direction.
    const int offset = direction == L"пш" ? 0 : direction == L"прш" ? 1 : -1;
    if (offset < 0) return std::nullopt;
    if (side == L"Прямо") return 9 + offset;
    if (side == L"Влево") return 11 + offset;
    if (side == L"Вправо") return 13 + offset;
    return std::nullopt;
}

// Points into the cells of the row it was read from, so it must not outlive that row. The
// kilometre and metre are copies, since two of the layouts cut them out of one cell.
struct SwitchLine {
    const std::wstring *number = nullptr, *mark = nullptr, *direction = nullptr, *side = nullptr;
    std::wstring km, m;
};

bool Filled(std::initializer_list<const std::wstring*> cells) {
    for (const std::wstring* cell : cells)
        if (cell->empty()) return false;
    return true;
}

// Tells three layouts apart by the number of cells and the form of cell 3. The line stays
// untouched when none fits.
bool ReadSwitchLine(const VCsvRow& c, SwitchLine& line) {
    if (c.size() == 9 && IsDigitsOnly(c[3]) && IsDigitsOnly(c[4]) && Filled({&c[2], &c[5], &c[6], &c[7]})) {
        line = {&c[2], &c[5], &c[6], &c[7], c[3], c[4]};
        return true;
    }
    // With eight cells, kilometre and metre share cell 3, so the later cells stand one place
    // further left. The call without outputs only tests the text; the second one fills the line.
    if (c.size() == 8 && SplitKmMText(c[3]) && Filled({&c[2], &c[4], &c[5], &c[6]})) {
        line = {&c[2], &c[4], &c[5], &c[6], L"", L""};
        SplitKmMText(c[3], &line.km, &line.m);
        return true;
    }
    // The extra "перекр." in cell 4 puts the mark back in cell 5, while kilometre and metre still
    // share cell 3.
    if (c.size() == 9 && SplitKmMText(c[3]) && c[4] == L"перекр." && Filled({&c[2], &c[5], &c[6], &c[7]})) {
        line = {&c[2], &c[5], &c[6], &c[7], L"", L""};
        SplitKmMText(c[3], &line.km, &line.m);
        return true;
    }
    return false;
}

}  // namespace

void CSV_ImportSwitches(VPassportCsvImport& run, const VCsvTable&, const VCsvRow& cells) {
    if (!run.HasPch()) return;
    SwitchLine line;
    if (!ReadSwitchLine(cells, line)) {
        run.ReportBadFormat(L": Неизвестный формат таблицы CSV со стрелками. Просьба предоставить файл разработчику: ");
        return;
    }
    VPchSection* section = run.FindSection();
    if (!section) return;
    const VWayCoord position = CellCoord(line.km, line.m);

    const VBoundSql reference = run.PeriodReference(*section, "tpl_switch_period");
    // Deletion and period are registered before the cells are checked, so a line left out below
    // has still added them.
    if (run.IsNewDeletion(*section, "switches"))
        run.AddDeletion("tpl_switch", "tpl_switch_period_id", reference, run.RangesCondition(*section, "km", "m"));
    run.RegisterPeriod("tpl_switch_period", *section);

    const std::optional<int> itype = MarkType(*line.mark);
    if (!itype) {
        run.LeaveOut(L"Неизвестная марка стрелки: " + *line.mark);
        return;
    }
    const std::optional<int> direction = NamedValue(std::begin(kDirections), std::end(kDirections), *line.direction);
    if (!direction) {
        run.LeaveOut(L"Неизвестное направление стрелки: " + *line.direction);
        return;
    }
    const std::optional<int> side = NamedValue(std::begin(kSides), std::end(kSides), *line.side);
    if (!side) {
        run.LeaveOut(L"Неизвестная сторона стрелки: " + *line.side);
        return;
    }
    const std::optional<int> pointType = PointObjectType(*line.side, *line.direction);
    if (!pointType) {
        run.LeaveOut(L"Стрелка не занесена: направлению «" + *line.direction + L"» со стороной «" + *line.side +
                     L"» не отвечает тип стрелки");
        return;
    }

    // The number names the switch: one the database would alter refuses the line.
    const std::optional<std::string> number = run.KeyCell("tpl_switch", "num", *line.number);
    if (!number) return;
    VInsertRow row = VPassportCsvImport::StartRow("tpl_switch", "tpl_switch_period_id", reference);
    row.SetString("num", *number);
    row.SetWString("km", line.km);
    row.SetWString("m", line.m);
    // Mark and point type go in as numbers for a lookup, while direction and side are written as
    // the ids themselves.
    row.SetLookup("enu_cross_mark_id", kPassportCsvCrossMarkLookup, *itype);
    row.SetInt64("enu_switch_dir_id", *direction);
    row.SetInt64("enu_side_id", *side);
    row.SetLookup("enu_point_object_type_id", kPassportCsvPointTypeLookup, *pointType);
    run.AddInsert(std::move(row), run.Describe(*section) + L" стрелка " + *line.number + L" " + position.FormatShort() +
                                      L" " + *line.mark + L" " + *line.direction + L" " + *line.side);
}
