#pragma once
// The KVL-P administrative structure load: the track-maintenance units of
// one road (ПЧУ, ПД, ПДБ) below its existing distances, from "kv_podr.xml",
// and the sections of the ПДБ units on the main ways of "kv_putgl.xml", in
// the ways' current periods. Every statement runs in the context's
// user-interface transaction, started when none is open; nothing is
// committed or rolled back.
#include <chrono>
#include <memory>
#include <string>

#include "dblib/dblib.h"
#include "implib/common/directionlock.h"

struct VKVLPAdminContext {
    std::wstring m_folder;
    std::shared_ptr<VIBDatabase> m_database;
    std::shared_ptr<VIBTransaction> m_uiTransaction;
    // The road as "<code> - <name>".
    std::wstring m_roadText;
    // Set once the load ran to its end: the structure is loaded, whatever
    // sections it refused; unset where it changed nothing.
    bool m_loaded = false;
};

// The roads as the load names them, in the server's order.
extern const wchar_t* const kKVLPRoadsQuery;

// Deletes the road's ПЧУ units (their ПД, ПДБ and sections go with them)
// and loads the units and sections of the files again. Without
// "kv_podr.xml" nothing changes; a file that does not parse throws
// VSimpleException "Ошибка разбора XML" before anything changes. A failing
// section statement, or a section row without whole-number bounds, is
// logged and skipped; other database errors reach the caller.
// Before it deletes anything the load holds, in the user-interface
// transaction and as `held` says, what it writes (LockKeysInTransaction):
// the road's administrative structure, the directions of the main ways and
// those whose ways have sections of the road's units. Another import that
// keeps one past `patience`, or a wait the clerk cancels, changes nothing and
// throws VSimpleException with the reason in Russian.
void KVLP_ConvertAdminSections(VKVLPAdminContext& context, VDirectionsHeld held = VDirectionsHeld::UntilSaved,
                               std::chrono::milliseconds patience = kHeldPatience);
