#pragma once
// The text of a failed database call for a log line.
#include <string>

// Called in a handler: the text of the exception being handled, thrown by a
// call that ran `statement` (database text). For the database layer's own
// errors that is the server's status text, which the layer puts into the
// description, or the layer's message when the call never reached the
// server ("Нет активной транзакции.": the description is then empty or the
// statement itself); for a standard exception its text.
std::wstring CurrentDatabaseErrorText(const std::string& statement);
