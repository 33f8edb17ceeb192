#pragma once
// The statement texts of the program's commands (see dblib/statements/sqlcatalogue.h).
#include "dblib/dblib.h"

VSqlTexts AppStatementTexts();
