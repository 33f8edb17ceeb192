#pragma once
// The statement texts of the program's commands (see dblib/sqlcatalogue.h).
#include "dblib/sqlcatalogue.h"

VSqlTexts AppStatementTexts();
