#pragma once
// What the main window and its commands share: their error guard
// (ShowFailureOf of uilib/dialogs/messages.h) and the texts that several of
// them show.
#include <stdexcept>
#include <string>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "uilib/dialogs/messages.h"

// Runs the step; a failure is written to the log, never shown.
template <class Step>
void LogFailureOf(const Step& step) noexcept {
    try {
        step();
    } catch (const VException& e) {
        GetLog().Write(VLogRecord(e.GetFullText(), 1));
    } catch (const std::exception& e) {
        GetLog().Write(VLogRecord(StringToWString(e.what()), 1));
    }
}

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
