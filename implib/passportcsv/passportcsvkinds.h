#pragma once
// The data-line handlers of the passport CSV import, one per group of table
// kinds. Each is called for every data line of a file of its kinds, with the
// line's cells; it checks the line's shape, takes the way number a line may
// carry, finds the line's PCH section and adds deletions, period keys and
// rows to the run. A line it does not turn into a row it leaves out through
// the run, which tells it and counts it (kind 5 and a fastening "бесстык."
// bring no row by design). None of them runs a statement on the passport
// tables.
#include "implib/passportcsv/passportcsvimport.h"

using VPassportCsvLineHandler = void (*)(VPassportCsvImport& run, const VCsvTable& table, const VCsvRow& cells);

// Kinds 1 "Нестандартные километры" and 2 "Несуществующие километры".
void CSV_ImportKm(VPassportCsvImport& run, const VCsvTable& table, const VCsvRow& cells);
// Kind 3 "Мосты и тоннели".
void CSV_ImportStructures(VPassportCsvImport& run, const VCsvTable& table, const VCsvRow& cells);
// Kind 4 "Кривые участки пути".
void CSV_ImportCurves(VPassportCsvImport& run, const VCsvTable& table, const VCsvRow& cells);
// Kind 5 "Раздельные пункты": read and left without effect.
void CSV_ImportStations(VPassportCsvImport& run, const VCsvTable& table, const VCsvRow& cells);
// Kind 6, the speeds set by order.
void CSV_ImportSpeeds(VPassportCsvImport& run, const VCsvTable& table, const VCsvRow& cells);
// Kind 7 "Стрелочные переводы".
void CSV_ImportSwitches(VPassportCsvImport& run, const VCsvTable& table, const VCsvRow& cells);
// Kinds 8 to 13, 16 and 17: stretches with one attribute each.
void CSV_ImportStretches(VPassportCsvImport& run, const VCsvTable& table, const VCsvRow& cells);
// Kind 14 "Изостыки".
void CSV_ImportInsulatedJoints(VPassportCsvImport& run, const VCsvTable& table, const VCsvRow& cells);
// Kind 15 "Виды ремонта".
void CSV_ImportRepairs(VPassportCsvImport& run, const VCsvTable& table, const VCsvRow& cells);

// The handler of a kind from 1 to 17; null for another number.
VPassportCsvLineHandler PassportCsvHandler(int kind);

// Cells `from` to `to`, both included, are all digits only.
bool CellsAreDigits(const VCsvRow& cells, size_t from, size_t to);
// The coordinate of a kilometre and a metre cell.
VWayCoord CellCoord(const std::wstring& km, const std::wstring& m);
