#pragma once
// What the main window and its commands share: their error guard
// (ShowFailureOf of uilib/dialogs/messages.h) and the texts that several of
// them show.
#include <string>

#include "uilib/dialogs/messages.h"

// The caption of the question about uncommitted changes before the
// connection is closed.
extern const wchar_t* const DISCONNECT_CAPTION;  // "Отключение БД"
// The caption of the notices about the end of Firebird 2.1 support.
extern const wchar_t* const FIREBIRD21_CAPTION;  // "Прекращение поддержки Firebird 2.1"
// The maker's web site, named at the end of those notices.
extern const wchar_t* const MAKER_SITE;
// The notice's head followed by the advice to convert every database to
// Firebird 3 as the instruction on the maker's site says.
std::wstring WithFirebird21Advice(const std::wstring& head);
