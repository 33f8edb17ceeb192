#pragma once
// The statement texts of the imports (see dblib/sqlcatalogue.h).
#include "dblib/sqlcatalogue.h"

VSqlTexts ImportStatementTexts();
