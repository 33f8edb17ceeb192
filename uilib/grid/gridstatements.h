#pragma once
// The SQL texts a table editor grid sends: its INSERT, UPDATE and DELETE
// templates filled from the texts of a row, and the lookup queries of the row
// editor filled from the texts of the edited record. A placeholder becomes a
// "?" marker and its text the marker's value: no text of a row is ever part
// of the SQL, and a filled-in text is never scanned again.
#include <string>
#include <vector>

#include "dblib/dblib.h"

// The texts a row statement is filled from. Each list is indexed by result
// column; names are "RELATION.FIELD" as the server describes the columns.
struct VRowStatementTexts {
    const std::vector<std::wstring>* names = nullptr;
    // Texts for the NEW placeholders; none leaves them as they are.
    const std::vector<std::wstring>* newTexts = nullptr;
    // Texts for the OLD placeholders; none leaves them as they are.
    const std::vector<std::wstring>* oldTexts = nullptr;
    // Whether the unquoted "$OLD_NAME" form is filled (DELETE templates).
    bool bareOld = false;
    // Where given, receives the column of every NEW placeholder filled, in
    // the order of the statement.
    std::vector<size_t>* filledNew = nullptr;
};

// Fills the placeholders of a template in one pass from left to right; the
// template's own markers keep their values, in order among the new ones:
//   '$NEW_#n'  and '$NEW_NAME'  -> a marker: NULL for an empty text, else the text;
//   '$OLD_#n'  and '$OLD_NAME'  -> a marker with the text ('' for an empty one);
//   $OLD_NAME (bareOld)         -> a marker with the number the text must be.
// A quoted placeholder is a whole literal. n is a column number in decimal
// without leading zeros. NAME is matched exactly against the upper-case
// column names. Placeholders of columns the lists do not have stay as they
// are. A bare text that is not a number throws VSimpleException "Значение
// без кавычек должно быть числом." with the column name and the text as
// description.
VBoundSql FillRowStatement(const VBoundSql& statement, const VRowStatementTexts& texts);

// Fills a lookup query of the row editor: each "%" followed by a digit run
// names the text of the field with that number. A literal that holds such
// names becomes a marker whose value is the literal's text with the fields
// in their places; a name outside literals becomes a marker with the field's
// text. A number beyond the fields stays as it is.
VBoundSql FillLookupQuery(const VBoundSql& query, const std::vector<std::wstring>& fields);

// The savepoint around the change of one grid row.
extern const char* const GRID_SAVEPOINT;              // "SAVEPOINT VDBGRID_ROW"
extern const char* const GRID_RELEASE_SAVEPOINT;      // "RELEASE SAVEPOINT VDBGRID_ROW ONLY"
extern const char* const GRID_ROLLBACK_TO_SAVEPOINT;  // "ROLLBACK TO SAVEPOINT VDBGRID_ROW"

// The grids' own statements.
VSqlTexts GridStatementTexts();
