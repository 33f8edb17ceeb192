#pragma once
// The cells of the passport CSV kinds that hold numbers, by kind and line
// shape, in one table: a cell that holds something else than a number of its
// form refuses its line before the kind reads it, so that no letter is
// taken for a number or stored as 0. An empty cell is left to the kind.
#include <cstddef>

#include "implib/common/csvlines.h"

// How a number is written in a cell.
enum class VCsvNumberForm {
    // Digits only.
    Digits,
    // A kilometre-metre text: digits, ".", digits (SplitKmMText).
    KmM,
    // Digits, or digits "," digits with an optional "-" (ParseCommaNumber).
    Comma,
};

// The coordinates of the stretches, which their kinds share, carry kind 0.
struct VCsvNumberCell {
    int kind;
    // The line's number of cells, the shape the cell belongs to.
    size_t cells;
    // For two shapes of one kind with as many cells: whether the line is of
    // this one; null for the only shape of that many cells.
    bool (*fits)(const VCsvRow& row);
    size_t cell;
    // The column as the export captions it.
    const wchar_t* caption;
    VCsvNumberForm form;
};

// Whether the text is a number of the form whose parts an INTEGER column
// holds.
bool IsCsvNumber(const std::wstring& text, VCsvNumberForm form);
// Whether the text is written as a number of the form but a part of it is
// past what an INTEGER column holds (2147483647).
bool IsCsvNumberPastRange(const std::wstring& text, VCsvNumberForm form);

// The first number cell of a line of the kind that holds something else
// than a number; null when there is none.
const VCsvNumberCell* FindNonNumberCell(int kind, const VCsvRow& row);
