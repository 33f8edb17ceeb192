/*
 * Manages the trigger on non-standard kilometres around a load. A load marks its transaction
 * through VKmFullLoadMark, and the trigger's current body knows that mark. KmTriggerRestoreFailure
 * brings an existing database into line: it reads the trigger's state and source, replaces a body
 * without the mark, then turns on a trigger that was left inactive. SwitchKmTrigger does the
 * turning, and its error sentence is recognised again by KmTriggerRestoreFailure, which reports a
 * database failure as text instead of throwing it.
 */
#include "implib/common/kmtrigger.h"

#include <string>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/folders.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "dblib/dblib.h"
#include "dblib/services.h"

const wchar_t* const kKmTriggerOff = L"ALTER TRIGGER TRG_AFTERINS_NON_STD_KM INACTIVE";
const wchar_t* const kKmTriggerOn = L"ALTER TRIGGER TRG_AFTERINS_NON_STD_KM ACTIVE";
// rdb$set_context is a function, so its result needs a variable to go into, and the block supplies
// one. A USER_TRANSACTION variable lasts only as long as its transaction, which is why each new
// transaction has to be marked again.
const wchar_t* const kKmFullLoadMark =
    L"execute block as declare done integer; begin done = rdb$set_context('USER_TRANSACTION', "
    L"'NST_KM_FULL_LOAD', '1'); end";

const char* const kKmTriggerStateSql =
    "select rdb$trigger_inactive, rdb$trigger_source from rdb$triggers "
    "where rdb$trigger_name = 'TRG_AFTERINS_NON_STD_KM'";

namespace {

// Must be the same name that kKmFullLoadMark sets, because finding it in the trigger's source is
// the test for a current body.
const wchar_t kMarkName[] = L"NST_KM_FULL_LOAD";
// The blank at the end makes the whole trigger name match, not just the start of a longer one.
const wchar_t kCreateTrigger[] = L"CREATE TRIGGER TRG_AFTERINS_NON_STD_KM ";

// The trigger as the program's creation script makes it, to be given in
// place of the body an earlier build made (which knows no full-load mark).
std::wstring KmTriggerDefinition() {
    const std::string script =
        WStringToString(VFolders::Instance().GetSqlFolder().GetFullPath()) + "/" + CREATE_SCRIPT_NAME;
    for (const VScriptStatement& statement : SplitScript(ReadScriptFile(script.c_str()))) {
        const std::wstring text = TrimWhiteSpace(statement.text);
        // rfind from position 0 is a prefix test. "CREATE TRIGGER" has 14 characters, so the rest
        // begins with the blank before the name and joins onto the new opening words.
        if (text.rfind(kCreateTrigger, 0) == 0) return L"CREATE OR ALTER TRIGGER" + text.substr(14);
    }
    throw V_RUNTIME_ERROR(L"В файле " + StringToWString(script) +
                          L" нет триггера нестандартных километров TRG_AFTERINS_NON_STD_KM");
}

// A user who may not alter the trigger: what that means for the load, which
// goes on whole.
std::wstring NoRightText(bool updating) {
    if (updating)
        return L"Триггер нестандартных километров TRG_AFTERINS_NON_STD_KM не обновлён, так как у пользователя нет права "
               L"изменять триггеры базы: километры загружены, только медленнее (прежний триггер сбрасывает абсолютные "
               L"начала километров пути при каждой строке, а импорт пересчитывает их в конце); обновит его импорт "
               L"километров, выполненный администратором базы.";
    return L"Триггер нестандартных километров TRG_AFTERINS_NON_STD_KM выключен и не включён, так как у пользователя нет "
           L"права изменять триггеры базы: километры загружены, но пока он выключен, километр, добавленный вручную, не "
           L"сбрасывает абсолютные начала километров своего пути; включит его импорт километров, выполненный "
           L"администратором базы.";
}

}  // namespace

void VKmFullLoadMark::Keep(VIBDatabase& database, VIBTransaction& transaction) {
    // The start number tells one run of the transaction from the next, so calling this before
    // every row costs one comparison once the mark is set.
    if (transaction.GetStartNumber() == marked_) return;
    // Unmarked, the rows clear starts that the load recomputes anyway.
    try {
        database.ExecuteImmediate(transaction, kKmFullLoadMark);
        // Recorded only after success: a failed attempt is logged, the load goes on, and the next
        // call tries again.
        marked_ = transaction.GetStartNumber();
    } catch (const VException& e) {
        GetLog().Write(VLogRecord(e.GetFullText(), 4));
    }
}

void SwitchKmTrigger(VIBDatabase& database, bool active, std::chrono::milliseconds patience) {
    try {
        RunWhileHeldInOwnTransaction(
            database,
            [&](VIBTransaction& transaction) {
                database.ExecuteImmediate(transaction, active ? kKmTriggerOn : kKmTriggerOff);
            },
            patience);
    } catch (const VException& e) {
        // Only a trigger held by someone else gets the readable sentence below; other errors go on
        // unchanged, so that the caller can still look at their engine codes.
        if (!IsHeldNow(e)) throw;
        GetLog().Write(VLogRecord(e.GetFullText(), 4));
        // The sentence has to begin with "Триггер": KmTriggerRestoreFailure tests for that word
        // and would otherwise put a second introduction before it.
        throw V_SIMPLE_EXCEPTION(L"Ошибка!", std::wstring(L"Триггер нестандартных километров TRG_AFTERINS_NON_STD_KM не ") +
                                                 (active ? L"включён" : L"выключен") + L": его " +
                                                 HeldElsewhereText(patience) + L".");
    }
}

std::optional<std::wstring> KmTriggerRestoreFailure(const std::shared_ptr<VIBDatabase>& database,
                                                    std::chrono::milliseconds patience) {
    // Remembers which step is under way, so that the handler below can say whether the update or
    // the switching on failed.
    bool updating = false;
    try {
        std::wstring inactive;
        std::wstring source;
        RunInOwnTransaction(*database, [&](VIBTransaction& transaction) {
            VIBDataHandlerParameter state;
            database->Query(transaction, kKmTriggerStateSql, state);
            // Without the trigger both texts stay empty, so neither step below runs and no failure
            // is reported.
            if (state.GetRowCount() != 1) return;
            // NULL becomes an empty text, which counts as active, since only "1" means inactive.
            inactive = state.GetValue(0, 0).IsNull() ? L"" : state.GetValue(0, 0).AsString();
            source = state.GetValue(0, 1).IsNull() ? L"" : state.GetValue(0, 1).AsString();
        });
        if (!source.empty() && source.find(kMarkName) == std::wstring::npos) {
            // A database an earlier build made: without the new body a full
            // load's rows would run the trigger, clearing the starts of the
            // way's other periods, row by row.
            updating = true;
            const std::wstring definition = KmTriggerDefinition();
            RunWhileHeldInOwnTransaction(
                *database,
                [&](VIBTransaction& transaction) {
                    database->ExecuteImmediate(transaction, definition);
                },
                patience);
            VLogStream(2) << L"Триггер нестандартных километров TRG_AFTERINS_NON_STD_KM обновлён: загрузка "
                             L"километров его больше не выключает.";
        }
        // This is the state read at the start, before the body was replaced.
        if (inactive != L"1") return std::nullopt;
        // From here on a failure concerns switching on, and the messages must say so.
        updating = false;
        VLogStream(2) << L"Триггер нестандартных километров TRG_AFTERINS_NON_STD_KM был выключен; он включается.";
        SwitchKmTrigger(*database, true, patience);
        return std::nullopt;
    } catch (const VException& e) {
        GetLog().Write(VLogRecord(e.GetFullText(), 1));
        const auto* server = dynamic_cast<const VServerError*>(&e);
        // A missing privilege is told apart first, because its text explains what the load did and
        // who can finish the work.
        if (server && server->HasEngineCode(kNoPrivilege)) return NoRightText(updating);
        const std::wstring text = e.GetDescription();
        // SwitchKmTrigger's own sentence leads with Russian already.
        if (text.rfind(L"Триггер", 0) == 0) return text;
        return std::wstring(L"Триггер нестандартных километров TRG_AFTERINS_NON_STD_KM не ") +
               (updating ? L"обновлён" : L"включён") + L": " + text;
    }
}
