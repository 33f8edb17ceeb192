#pragma once
// The statement texts of the passport CSV import.
#include "dblib/dblib.h"

VSqlTexts PassportCsvStatementTexts();

// The look-ups of a switch's mark and kind and of a stretch's gauge norm,
// each by one number.
extern const char* const kPassportCsvCrossMarkLookup;
extern const char* const kPassportCsvPointTypeLookup;
extern const char* const kPassportCsvNormaWidthLookup;
// The deletion of a way's repair projects in a PCH section that have no
// estimate: the start takes the way id, the section's condition goes between.
extern const char* const kPassportCsvRepairDeletionStart;
extern const char* const kPassportCsvRepairDeletionEnd;

// The side of a curve: of a curve to the right, of any other.
extern const wchar_t* const kPassportCsvSideLookups[2];
