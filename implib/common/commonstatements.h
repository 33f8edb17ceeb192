#pragma once
// The statement texts of the code the imports share.
#include "dblib/sqlcatalogue.h"

VSqlTexts ImportCommonStatementTexts();
