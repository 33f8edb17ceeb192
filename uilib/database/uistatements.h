#pragma once
// The statement texts of the windows and dialogs (see dblib/sqlcatalogue.h).
#include "dblib/sqlcatalogue.h"

VSqlTexts UiStatementTexts();
