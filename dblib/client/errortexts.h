#pragma once
// Server status vectors as readable texts, with the schema's constraint names
// replaced by Russian sentences.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

using ConstraintMap = std::map<std::wstring, std::wstring>;

// The table of constraint names and their messages, built once on first use.
ConstraintMap MakeConstraintMessages();
const ConstraintMap& ConstraintMessages();

// The text of an error that is a row held by another transaction (a lock
// conflict, a lock wait that timed out, an update conflict, a deadlock).
extern const wchar_t* const LOCK_CONFLICT_TEXT;
// The text of a row that another transaction changed and committed after
// the snapshot of this one began: this transaction can never change it.
extern const wchar_t* const ROW_CHANGED_TEXT;

// Whether the server's error code is one of a row or record another
// transaction holds or changed (a lock conflict, a lock wait that timed out,
// an update conflict, a deadlock).
bool IsLockConflictCode(std::intptr_t code);
// True when the status vector's error is a row another transaction holds or
// changed. The server's codes do not tell the two apart: Firebird 3 answers a
// lock wait that timed out and a row committed after the snapshot alike
// (deadlock, update conflict, concurrent transaction number); whether that
// transaction is still open tells them (FindRowConflict,
// dblib/statements/rowconflict.h).
bool IsLockConflict(const std::intptr_t* status);
// The number of the other transaction that such an error names; none when
// the vector names none.
std::optional<std::int64_t> ConcurrentTransaction(const std::intptr_t* status);

// The lines of the status vector's message, each followed by one blank, or
// "Success!" when the vector holds no error; known constraint names replaced.
// A row another transaction holds or changed (IsLockConflict) gives
// LOCK_CONFLICT_TEXT instead. Never fails: bytes that cannot be decoded
// become "?".
std::wstring StatusToWString(const std::intptr_t* status);
// The same as narrow database text (Windows-1251).
std::string StatusToText(const std::intptr_t* status);

// Replaces every known constraint name in the text (any letter case, longest
// names first) by its message.
std::wstring ReplaceConstraintNames(const std::wstring& text);
