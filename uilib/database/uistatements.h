#pragma once
// The statement texts of the windows and dialogs (see dblib/statements/sqlcatalogue.h),
// and the texts with their markers' values that the windows hand around.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dblib/dblib.h"

class VIBDatabase;
class VIBDataHandlerParameter;
class VIBSqlStatement;
struct VIBTransaction;

VSqlTexts UiStatementTexts();

// The whole text as an integer for a marker of an integer column: an
// optional sign and digits that fit 64 bits; anything else is no number.
std::optional<std::int64_t> IntegerOfText(const std::wstring& text);

