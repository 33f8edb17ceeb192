#pragma once
// Work the server refuses for the moment because another transaction or
// another process holds or changes what the work changes (a row of a table,
// a user of the server): the holder is waited for, within a bound, instead
// of failing at the first refusal.
#include <chrono>
#include <exception>
#include <functional>

class VException;

// How long such work waits for the holder.
inline constexpr std::chrono::seconds kHeldPatience{90};

// Whether the refusal passes once the holder ends: a statement's on a row
// another transaction holds or changed (VServerError::IsRowConflict), or a
// service action's on a record another process changes at the same moment
// (VServiceFailure with a code IsLockConflictCode knows).
bool IsHeldNow(const VException& error);
bool IsHeldNow(const std::exception& error);

// The lead of the log's record of a refusal waited out.
inline constexpr const wchar_t* kHeldRefusalRecord = L"Занято другим пользователем; попытка будет повторена: ";

// Runs `work`, and runs it again after a short pause while the server
// refuses it so (IsHeldNow), until `patience` has passed; the last refusal
// is then thrown as it came, as is any other failure at once. Each refusal
// waited out goes to the log (level 4, after kHeldRefusalRecord). `work`
// must start afresh what it needs: an attachment or a transaction of its
// own for every try.
void WaitWhileHeld(const std::function<void()>& work, std::chrono::milliseconds patience = kHeldPatience);
