#pragma once
// The SQL texts a table editor grid sends: its INSERT, UPDATE and DELETE
// templates filled with the texts of a row, and the lookup queries of the row
// editor filled with the texts of the edited record. Every text goes in with
// its apostrophes doubled, and a filled-in text is never scanned again.
#include <string>
#include <vector>

#include "dblib/sqlnumber.h"
#include "dblib/sqltext.h"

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

// Fills the placeholders of a template in one pass from left to right:
//   '$NEW_#n'  and '$NEW_NAME'  -> NULL for an empty text, else the literal;
//   '$OLD_#n'  and '$OLD_NAME'  -> the literal ('' for an empty text);
//   $OLD_NAME (bareOld)         -> the text itself, which must be a number.
// n is a column number in decimal without leading zeros: the whole digit run
// up to the closing apostrophe is the number. NAME is matched exactly,
// against the upper-case column names, the longest name first. Placeholders
// of columns the lists do not have stay as they are. A bare text that is not
// a number throws VSimpleException "Значение без кавычек должно быть числом."
// with the column name and the text as description.
std::wstring FillRowStatement(const std::wstring& statement, const VRowStatementTexts& texts);

// Fills a lookup query of the row editor: each "%" followed by a digit run
// is replaced by the text of the field with that number, apostrophes doubled
// (the query writes its own apostrophes around it); a number beyond the
// fields stays as it is.
std::wstring FillLookupQuery(const std::wstring& query, const std::vector<std::wstring>& fields);
