#pragma once
// The statement texts of the passport CSV import.
#include "dblib/sqlcatalogue.h"

VSqlTexts PassportCsvStatementTexts();

// The side of a curve: of a curve to the right, of any other.
extern const wchar_t* const kPassportCsvSideLookups[2];
