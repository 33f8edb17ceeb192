#include "implib/passportcsv/passportcsvnumbers.h"

#include <algorithm>
#include <string_view>

#include "implib/common/importvalues.h"
#include "implib/passportcsv/passportcsvcells.h"

namespace {

// A switch line of nine cells is a crossing's when its fifth cell says so;
// its position is then a kilometre-metre text, else a kilometre and a metre.
bool IsCrossingSwitch(const VCsvRow& row) { return row[4] == L"перекр."; }
bool IsPlainSwitch(const VCsvRow& row) { return !IsCrossingSwitch(row); }

using F = VCsvNumberForm;

const VCsvNumberCell kNumberCells[] = {
    // Kinds 1 and 2: kilometres of another length, kilometres that do not exist.
    {1, 5, nullptr, 2, L"Километр", F::Digits},
    {1, 5, nullptr, 3, L"Длина, м", F::Digits},
    {2, 4, nullptr, 2, L"Километр", F::Digits},
    // Kind 3: structures by their axis and length.
    {3, 7, nullptr, 2, L"Ось, км", F::Digits},
    {3, 7, nullptr, 3, L"Ось, м", F::Digits},
    {3, 7, nullptr, 4, L"Длина, м", F::Digits},
    // Kind 4: curves on the plan and on the level.
    {4, 19, nullptr, 0, L"Начало кривой, км", F::Digits},
    {4, 19, nullptr, 1, L"Начало кривой, м", F::Digits},
    {4, 19, nullptr, 2, L"Конец кривой, км", F::Digits},
    {4, 19, nullptr, 3, L"Конец кривой, м", F::Digits},
    {4, 19, nullptr, 4, L"Радиус", F::Digits},
    {4, 19, nullptr, 6, L"Переходная 1", F::Digits},
    {4, 19, nullptr, 7, L"Переходная 2", F::Digits},
    {4, 19, nullptr, 8, L"Начало возвышения, км", F::Digits},
    {4, 19, nullptr, 9, L"Начало возвышения, м", F::Digits},
    {4, 19, nullptr, 10, L"Конец возвышения, км", F::Digits},
    {4, 19, nullptr, 11, L"Конец возвышения, м", F::Digits},
    {4, 19, nullptr, 12, L"Возвышение", F::Digits},
    {4, 19, nullptr, 13, L"Отвод 1", F::Digits},
    {4, 19, nullptr, 14, L"Отвод 2", F::Digits},
    {4, 19, nullptr, 15, L"Ширина колеи", F::Digits},
    {4, 19, nullptr, 16, L"Износ", F::Digits},
    {4, 15, nullptr, 0, L"Начало кривой", F::KmM},
    {4, 15, nullptr, 1, L"Конец кривой", F::KmM},
    {4, 15, nullptr, 2, L"Радиус", F::Digits},
    {4, 15, nullptr, 4, L"Переходная 1", F::Digits},
    {4, 15, nullptr, 5, L"Переходная 2", F::Digits},
    {4, 15, nullptr, 6, L"Начало возвышения", F::KmM},
    {4, 15, nullptr, 7, L"Конец возвышения", F::KmM},
    {4, 15, nullptr, 8, L"Возвышение", F::Digits},
    {4, 15, nullptr, 9, L"Отвод 1", F::Digits},
    {4, 15, nullptr, 10, L"Отвод 2", F::Digits},
    {4, 15, nullptr, 11, L"Ширина колеи", F::Digits},
    {4, 15, nullptr, 12, L"Износ", F::Digits},
    // Kind 6: speeds by order; shape C adds the speeds of four trains.
    {6, 12, nullptr, 2, L"Начало, км", F::Digits},
    {6, 12, nullptr, 3, L"Начало, м", F::Digits},
    {6, 12, nullptr, 4, L"Конец, км", F::Digits},
    {6, 12, nullptr, 5, L"Конец, м", F::Digits},
    {6, 12, nullptr, 6, nullptr, F::Digits},
    {6, 12, nullptr, 7, nullptr, F::Digits},
    {6, 12, nullptr, 8, L"Скорость 1", F::Digits},
    {6, 12, nullptr, 9, L"Скорость 2", F::Digits},
    {6, 12, nullptr, 10, L"Скорость 3", F::Digits},
    {6, 10, nullptr, 2, L"Начало", F::KmM},
    {6, 10, nullptr, 3, L"Конец", F::KmM},
    {6, 10, nullptr, 4, nullptr, F::Digits},
    {6, 10, nullptr, 5, nullptr, F::Digits},
    {6, 10, nullptr, 6, L"Скорость 1", F::Digits},
    {6, 10, nullptr, 7, L"Скорость 2", F::Digits},
    {6, 10, nullptr, 8, L"Скорость 3", F::Digits},
    {6, 11, nullptr, 1, L"Начало", F::KmM},
    {6, 11, nullptr, 2, L"Конец", F::KmM},
    {6, 11, nullptr, 3, L"Сапсан", F::Digits},
    {6, 11, nullptr, 4, L"Ласточка", F::Digits},
    {6, 11, nullptr, 5, L"Стриж", F::Digits},
    {6, 11, nullptr, 6, L"Аллегро", F::Digits},
    {6, 11, nullptr, 7, L"Скорость 1", F::Digits},
    {6, 11, nullptr, 8, L"Скорость 2", F::Digits},
    {6, 11, nullptr, 9, L"Скорость 3", F::Digits},
    // Kind 7: switches by kilometre and metre, or by a kilometre-metre text.
    {7, 9, IsPlainSwitch, 3, L"Километр", F::Digits},
    {7, 9, IsPlainSwitch, 4, L"Метр", F::Digits},
    {7, 8, nullptr, 3, L"Положение", F::KmM},
    {7, 9, IsCrossingSwitch, 3, L"Положение", F::KmM},
    // Stretches (their coordinates below): a gauge norm and four measures.
    {10, 8, nullptr, 6, L"Норма ШК", F::Digits},
    {10, 6, nullptr, 4, L"Норма ШК", F::Digits},
    {13, 12, nullptr, 6, L"Среднее уровня", F::Comma},
    {13, 12, nullptr, 7, L"СКО уровня", F::Comma},
    {13, 12, nullptr, 8, L"Среднее ШК", F::Comma},
    {13, 12, nullptr, 9, L"СКО ШК", F::Comma},
    {13, 10, nullptr, 4, L"Среднее уровня", F::Comma},
    {13, 10, nullptr, 5, L"СКО уровня", F::Comma},
    {13, 10, nullptr, 6, L"Среднее ШК", F::Comma},
    {13, 10, nullptr, 7, L"СКО ШК", F::Comma},
    // Kind 14: insulated joints at a point.
    {14, 4, nullptr, 2, L"Положение", F::KmM},
};

// The kinds of stretches from a start to an end, by their line shapes: A
// gives kilometres and metres in cells 2 to 5, B kilometre-metre texts in
// cells 2 and 3; the number of cells of each, 0 for none.
struct StretchShapes {
    int kind;
    size_t cellsA, cellsB;
};
const StretchShapes kStretches[] = {{8, 8, 0},    {9, 8, 6},   {10, 8, 6},  {11, 8, 6}, {12, 7, 5},
                                    {13, 12, 10}, {15, 0, 7}, {16, 0, 6}, {17, 0, 6}};
const VCsvNumberCell kStretchA[] = {{0, 0, nullptr, 2, L"Начало, км", F::Digits},
                                    {0, 0, nullptr, 3, L"Начало, м", F::Digits},
                                    {0, 0, nullptr, 4, L"Конец, км", F::Digits},
                                    {0, 0, nullptr, 5, L"Конец, м", F::Digits}};
const VCsvNumberCell kStretchB[] = {{0, 0, nullptr, 2, L"Начало", F::KmM}, {0, 0, nullptr, 3, L"Конец", F::KmM}};

bool HoldsOther(const VCsvNumberCell& number, const VCsvRow& row) {
    const std::wstring& cell = row[number.cell];
    return !cell.empty() && !IsCsvNumber(cell, number.form);
}

}  // namespace

bool IsCsvNumber(const std::wstring& text, VCsvNumberForm form) {
    switch (form) {
        case VCsvNumberForm::Digits: return ReadCount(text).has_value();
        case VCsvNumberForm::KmM: {
            std::wstring km, m;
            return SplitKmMText(text, &km, &m) && ReadCount(km) && ReadCount(m);
        }
        case VCsvNumberForm::Comma: return ParseCommaNumber(text);
    }
    return false;
}

bool IsCsvNumberPastRange(const std::wstring& text, VCsvNumberForm form) {
    switch (form) {
        case VCsvNumberForm::Digits: return IsCountPastRange(text);
        case VCsvNumberForm::KmM: return SplitKmMText(text) && !IsCsvNumber(text, form);
        case VCsvNumberForm::Comma: return false;
    }
    return false;
}

const VCsvNumberCell* FindNonNumberCell(int kind, const VCsvRow& row) {
    for (const StretchShapes& stretch : kStretches) {
        if (stretch.kind != kind) continue;
        if (stretch.cellsA != 0 && row.size() == stretch.cellsA)
            for (const VCsvNumberCell& number : kStretchA)
                if (HoldsOther(number, row)) return &number;
        if (stretch.cellsB != 0 && row.size() == stretch.cellsB)
            for (const VCsvNumberCell& number : kStretchB)
                if (HoldsOther(number, row)) return &number;
    }
    for (const VCsvNumberCell& number : kNumberCells)
        if (number.kind == kind && number.cells == row.size() && (!number.fits || number.fits(row)) &&
            HoldsOther(number, row))
            return &number;
    return nullptr;
}
