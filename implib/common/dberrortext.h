#pragma once
// The text of a failed database call for a log line, and what a server text
// names.
#include <string>

class VException;

// Called in a handler: the text of the exception being handled, thrown by a
// call that ran `statement` (database text). For the database layer's own
// errors that is the server's status text, which the layer puts into the
// description, or the layer's message when the call never reached the
// server ("Нет активной транзакции.": the description is then empty or the
// statement itself); for a standard exception its text.
std::wstring CurrentDatabaseErrorText(const std::string& statement);

// "field (file)": a field named as the user reads it, in the package file
// (its name, without the folder) that holds it.
std::wstring FieldInFile(const std::wstring& field, const std::wstring& file);

// The table of a foreign-key violation in the server's text (the NAME of
// 'on table "NAME"' after "FOREIGN KEY"): the table whose rows refer to the
// ones a statement meant to change. Empty for any other text.
std::wstring ForeignKeyTable(const std::wstring& serverText);

// Why the server refused a row, as a clerk reads it: the sentence of the
// schema's constraint the refusal names (a check, a key), else the error's
// description.
std::wstring RowRefusalReason(const VException& error);
