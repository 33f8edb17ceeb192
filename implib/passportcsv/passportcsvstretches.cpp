// Kinds 8 to 13, 16 and 17: stretches of a way from a start to an end
// kilometre and metre, each with one attribute, in one shared pattern.
#include "baselib/log.h"
#include "baselib/text.h"
#include "implib/common/importvalues.h"
#include "implib/passportcsv/passportcsvcells.h"
#include "implib/passportcsv/passportcsvkinds.h"
#include "implib/passportcsv/passportcsvstatements.h"

namespace {

// What sets one kind apart in the shared pattern. Shape A gives start and end as four cells,
// kilometre and metre apart; shape B gives them as two cells that SplitKmMText takes apart.
struct Member {
    int kind;
    const char* table;
    size_t cellsA;  // 0: no shape A
    size_t cellsB;  // 0: no shape B
    // When true, cell 1 is taken as a way number only if cell 0 is empty; when false, whenever
    // cell 1 is not empty.
    bool wayOnlyAfterEmptyCell;
    const wchar_t* zeroLengthMessage;  // null: stretches of no length are written
    const wchar_t* badFormatMessage;
    const wchar_t* words;
};

// Where a kind has both shapes, B is two cells shorter because each coordinate takes one cell
// instead of two: 8 and 6 for kind 9, 12 and 10 for kind 13. The table name also yields the period
// names, so apr_waycat leads to apr_waycat_period and apr_waycat_period_id.
const Member kMembers[] = {
    {8, "apr_cham_joint", 8, 0, false, nullptr,
     L": Неизвестный формат таблицы CSV с уравнительными приборами. Просьба предоставить файл разработчику: ",
     L" уравн.прибор "},
    {9, "apr_crosstie", 8, 6, false, L" участки шпалы длиной 0 в точке ",
     L": Неизвестный формат таблицы CSV с типами шпал. Просьба предоставить файл разработчику: ", L" жбш "},
    {10, "apr_norma_width", 8, 6, false, nullptr,
     L": Неизвестный формат таблицы CSV с нормами ШК. Просьба предоставить файл разработчику: ", L" норма шк "},
    {11, "apr_norma_level", 8, 6, false, nullptr,
     L": Неизвестный формат таблицы CSV с возвышениями в  прямых. Просьба предоставить файл разработчику: ",
     L" возв нить "},
    {12, "apr_straight_side", 7, 5, false, nullptr,
     L": Неизвестный формат таблицы CSV с левой рихт. нитью. Просьба предоставить файл разработчику: ",
     L" лев.рихт.нить "},
    {13, "apr_check_sections", 12, 10, true, L" контр. участок нулевой длины в точке ",
     L": Неизвестный формат таблицы CSV с контрольными участками. Просьба предоставить файл разработчику: ",
     L" контр.участки "},
    {16, "apr_boltslot", 0, 6, true, L" участок скреплений нулевой длины в точке ",
     L": Неизвестный формат таблицы CSV со стыковыми скреплениями. Просьба предоставить файл разработчику: ",
     L" уч.скреплений "},
    {17, "apr_waycat", 0, 6, true, L" участок категории пути нулевой длины в точке ",
     L": Неизвестный формат таблицы CSV с категориями пути. Просьба предоставить файл разработчику: ",
     L" уч.кат.пути "},
};

// Gives null for a kind that has no entry, and the caller then drops the line without a message.
const Member* FindMember(int kind) {
    for (const Member& member : kMembers)
        if (member.kind == kind) return &member;
    return nullptr;
}

// Whether the attribute cells of the kind, from `first` on, pass its checks.
bool AttributeFits(int kind, const VCsvRow& c, size_t first) {
    // Kinds 12, 16 and 17 pass with whatever the cell holds. The caller checks 16 and 17 itself
    // and leaves a bad value out with a message of its own instead of reporting a bad format, and
    // 12 does not write its cell.
    switch (kind) {
        case 8:
            return !c[first].empty();
        case 9:
            return c[first] == L"до 1996" || c[first] == L"после 1996";
        case 10:
            return IsDigitsOnly(c[first]);
        case 11:
            return c[first] == L"прав" || c[first] == L"лев";
        case 13:
            // Kind 13 reads five cells, four numbers and a fixed word. From cell 6 that reaches
            // cell 10 of 12, from cell 4 it reaches cell 8 of 10, so the row size must have been
            // checked before.
            for (size_t i = first; i < first + 4; ++i)
                if (!ParseCommaNumber(c[i])) return false;
            return c[first + 4] == L"контрольный";
        default:
            return true;
    }
}

// The coordinates stay as the cell texts because the row is written from them; the numeric range
// made later serves the zero-length check and the description.
struct Stretch {
    std::wstring startKm, startM, endKm, endM;
    size_t attribute = 0;  // the first attribute cell
};

// Tries shape A, then B. The size test stands first in each condition, so the indexing after it
// stays inside the row, and the attribute starts at cell 6 in A and at cell 4 in B.
bool ReadStretch(const Member& member, const VCsvRow& c, Stretch& stretch) {
    if (member.cellsA != 0 && c.size() == member.cellsA && CellsAreDigits(c, 2, 5) &&
        AttributeFits(member.kind, c, 6)) {
        stretch = {c[2], c[3], c[4], c[5], 6};
        return true;
    }
    if (member.cellsB != 0 && c.size() == member.cellsB && SplitKmMText(c[2]) && SplitKmMText(c[3]) &&
        AttributeFits(member.kind, c, 4)) {
        SplitKmMText(c[2], &stretch.startKm, &stretch.startM);
        SplitKmMText(c[3], &stretch.endKm, &stretch.endM);
        stretch.attribute = 4;
        return true;
    }
    return false;
}

}  // namespace

// The steps run from checks to work: shape, attribute value, way number, section and length are
// settled first, and only then are a deletion, a period and an insert added. A line turned away
// earlier adds none of the three.
void CSV_ImportStretches(VPassportCsvImport& run, const VCsvTable& table, const VCsvRow& cells) {
    const Member* member = FindMember(table.kind);
    if (!member || !run.HasPch()) return;
    Stretch stretch;
    if (!ReadStretch(*member, cells, stretch)) {
        run.ReportBadFormat(member->badFormatMessage);
        return;
    }
    const std::wstring& attribute = cells[stretch.attribute];
    // Two bolt values go on to the insert. The value "бесстык." is dropped without a message, and
    // anything else is left out with one. As this comes before the way number is read, a line
    // dropped here does not change the run's way number.
    if (member->kind == 16 && attribute != L"болт 36мм" && attribute != L"болт 40мм") {
        if (attribute != L"бесстык.")
            run.LeaveOut(L"Неизвестное значение в таблице стыковых скреплений: " + attribute, 2);
        return;
    }
    // The category is written below as the id itself, without a look-up, so it has to be digits.
    if (member->kind == 17 && !IsDigitsOnly(attribute)) {
        run.LeaveOut(L"Категория пути " + attribute + L": нецифровое значение", 2);
        return;
    }

    // The way number stays in the run, so a line that gives none goes on with the one already
    // there.
    if (member->wayOnlyAfterEmptyCell ? cells[0].empty() && !cells[1].empty() : !cells[1].empty())
        run.m_wayNumber = cells[1];
    VPchSection* section = run.FindSection();
    if (!section) return;

    VKmRange range;
    range.start = CellCoord(stretch.startKm, stretch.startM);
    range.end = CellCoord(stretch.endKm, stretch.endM);
    // Kinds without a message skip this test, and their stretches of no length are written.
    // Testing before the deletion and the period keeps a dropped line from adding either.
    if (member->zeroLengthMessage && range.start.km == range.end.km && range.start.m == range.end.m) {
        run.LeaveOut(run.Describe(*section) + member->zeroLengthMessage + range.start.FormatShort());
        return;
    }

    const std::string target = member->table;
    const std::string periodColumn = target + "_period_id";
    const VBoundSql reference = run.PeriodReference(*section, target + "_period");
    // The key holds the kind, as in "kind9", so kinds in the same section do not share a deletion.
    if (run.IsNewDeletion(*section, "kind" + std::to_string(member->kind)))
        run.AddDeletion(target, periodColumn, reference,
                        run.StartOrEndCondition(*section, "start_km", "start_m", "end_km", "end_m"));
    run.RegisterPeriod(target + "_period", *section);

    VInsertRow row = VPassportCsvImport::StartRow(target, periodColumn, reference);
    row.SetWString("start_km", stretch.startKm);
    row.SetWString("start_m", stretch.startM);
    row.SetWString("end_km", stretch.endKm);
    row.SetWString("end_m", stretch.endM);
    std::wstring tail;
    switch (member->kind) {
        // The text goes into the description only; this kind writes no column beyond the
        // coordinates and the period.
        case 8:
            tail = L" (" + attribute + L")";
            break;
        case 9:
            // AttributeFits let only two texts through, so "not до 1996" can only be "после 1996".
            // A further text there would need its own id here.
            row.SetInt64("enu_crosstie_type_id", attribute == L"до 1996" ? 1 : 2);
            tail = L" " + attribute;
            break;
        case 10:
            // The norm is digits only: a number, or a text the server refuses
            // as one when it is too long for 64 bits.
            if (const std::optional<std::int64_t> norma = ReadInt64(attribute))
                row.SetLookup("enu_norma_width_id", kPassportCsvNormaWidthLookup, *norma);
            else
                row.SetBoundExpression("enu_norma_width_id",
                                       VBoundSql(kPassportCsvNormaWidthLookup, {WStringToString(attribute)}));
            tail = L" " + attribute + L" мм";
            break;
        case 11:
            // As with the sleepers, the other branch can only be "лев".
            row.SetInt64("enu_norma_level_id", attribute == L"прав" ? 1 : 3);
            tail = L" " + attribute;
            break;
        case 12:
            // The side is a constant; the attribute cell of this kind is not read.
            row.SetInt64("enu_side_id", -1);
            break;
        case 13: {
            const size_t first = stretch.attribute;
            // These four cells passed ParseCommaNumber in AttributeFits, so they are converted
            // here without another check.
            row.SetDouble("avg_level", CommaNumberValue(cells[first]), 6);
            row.SetDouble("sko_level", CommaNumberValue(cells[first + 1]), 6);
            row.SetDouble("avg_width", CommaNumberValue(cells[first + 2]), 6);
            row.SetDouble("sko_width", CommaNumberValue(cells[first + 3]), 6);
            tail = L" (" + cells[6] + L")";
            break;
        }
        case 16:
            // The check near the top leaves just the 36 mm and 40 mm texts, so the other branch
            // means 40 mm.
            row.SetInt64("enu_norma_diameter_id", attribute == L"болт 36мм" ? 1 : 2);
            tail = L" (" + attribute + L")";
            break;
        case 17:
            row.SetWString("enu_waycat_id", attribute);
            tail = L" (" + attribute + L")";
            break;
    }
    run.AddInsert(std::move(row), run.Describe(*section) + member->words + range.Format() + tail);
}
