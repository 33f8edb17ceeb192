#pragma once
// The statement texts of the code the imports share.
#include <string>

#include "dblib/dblib.h"

// The INSERT text that a statement's column declarations make.
template <class Declare>
std::wstring DeclaredInsertText(const char* table, const Declare& declare) {
    VIBStatement statement(nullptr, nullptr, table);
    declare(statement);
    return DbTextToWString(statement.InsertText());
}

VSqlTexts ImportCommonStatementTexts();
