#pragma once
// Server status vectors as readable texts, with the schema's constraint names
// replaced by Russian sentences.
#include <cstdint>
#include <map>
#include <string>

using ConstraintMap = std::map<std::wstring, std::wstring>;

// The table of constraint names and their messages, built once on first use.
ConstraintMap MakeConstraintMessages();
const ConstraintMap& ConstraintMessages();

// The text of an error that is a row held by another transaction (a lock
// conflict, a lock wait that timed out, an update conflict, a deadlock).
extern const wchar_t* const LOCK_CONFLICT_TEXT;

// True when the status vector's error is a row held by another transaction.
bool IsLockConflict(const std::intptr_t* status);

// The lines of the status vector's message, each followed by one blank, or
// "Success!" when the vector holds no error; known constraint names replaced.
// A row held by another transaction gives LOCK_CONFLICT_TEXT instead. Never
// fails: bytes that cannot be decoded become "?".
std::wstring StatusToWString(const std::intptr_t* status);
// The same as narrow database text (Windows-1251).
std::string StatusToText(const std::intptr_t* status);

// Replaces every known constraint name in the text (any letter case, longest
// names first) by its message.
std::wstring ReplaceConstraintNames(const std::wstring& text);
