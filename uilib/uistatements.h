#pragma once
// The statement texts of the windows and dialogs (see dblib/statements/sqlcatalogue.h):
// every folder's list, gathered for the list of the program's texts.
#include "dblib/dblib.h"

VSqlTexts UiStatementTexts();
