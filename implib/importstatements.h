#pragma once
// The statement texts of the imports (see dblib/statements/sqlcatalogue.h).
#include "dblib/dblib.h"

VSqlTexts ImportStatementTexts();
