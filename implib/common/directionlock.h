#pragma once
// The lock an import holds on every direction it writes, from its start to
// its end, whatever its kind (an EKASUI or KVL-P package, the passport CSV
// files, the EKASUI way identifiers, the KVL-P table conversion; from the
// window or the tool): two imports that write the ways of one direction never
// clear and load at the same time, whatever road each of them names. The
// second waits for the first and then loads on what the first committed, or,
// past its patience or when the clerk cancels the wait, loads nothing of the
// direction and tells why in one sentence.
//
// The key is the direction's code, which every kind names and whose ways
// hold the periods, so a direction not yet in the database is locked as well.
// An import takes all its directions in one sorted order before it writes.
//
// The lock is the direction's row of SRV_COMPLETE_FILL (DirectionLockName),
// which nothing but the imports writes, taken with SELECT ... WITH LOCK (a
// direction's first import makes the row in the transaction that holds it):
// a clerk's unsaved edit of the direction's rows holds no import up, and an
// import holds up no edit. The transaction that holds it names its import in
// a context variable of the row's name, which an import that waits reads
// from the monitoring tables to say for whom it waits.
//
// Every holder ends with a commit of the row, so that a transaction whose
// snapshot began before another import of the direction ended can never take
// the lock: it meets the row as changed. An import of its own transaction
// then begins it anew; one that writes into the window's transaction begins
// that anew where it held no changes, else it loads nothing of the direction
// and the clerk is told to save or cancel first.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "baselib/progress.h"
#include "dblib/dblib.h"
#include "implib/common/heldretry.h"

// How long an import writing into the caller's transaction holds its directions:
// to its end (the tool commits at once), or, in the window, until the clerk
// saves or cancels.
enum class VDirectionsHeld { ToTheEnd, UntilSaved };

// Who holds the directions an import writes, as an import that waits for one
// of them names it.
struct VDirectionHolder {
    // The import as a clerk knows it: "импорт пакета ЕКАСУИ bpd_17.zip".
    std::wstring import;
    VDirectionsHeld held = VDirectionsHeld::ToTheEnd;
};

// Why a direction was not locked, in Russian: held by another import past the
// patience (named when the monitoring tables show it), changed by one that
// ended after the transaction began, a right the user lacks, a failed query
// (its words in the log), or a wait the clerk cancelled.
class VDirectionRefusal {
public:
    enum class Kind { Held, Changed, NoRight, Failed, Cancelled };
    struct Holder {
        bool known = false;
        // The importer's own connection holds it: the window the package
        // is imported from, with its import unsaved.
        bool own = false;
        bool untilSaved = false;
        // The import and who runs it, as its mark names them.
        std::wstring who;
    };
    VDirectionRefusal(std::wstring direction, Kind kind, Holder holder, std::chrono::milliseconds patience);

    const std::wstring& Direction() const { return direction_; }
    Kind GetKind() const { return kind_; }
    // "Направление 24810 не загружено: его … ."
    std::wstring Sentence() const;
    // "направление 24810 …": why what needs the direction was not loaded.
    std::wstring Reason() const;

private:
    std::wstring Text(const std::wstring& direction) const;

    std::wstring direction_;
    Kind kind_;
    Holder holder_;
    std::chrono::milliseconds patience_;
};

// What an import that waits for a direction shows meanwhile ("Направление
// 24810 держит …"); it answers false when the clerk cancelled the wait (the
// progress window's IsCancelled()), which then ends with Kind::Cancelled.
using VDirectionWaiting = std::function<bool(const std::wstring& text)>;

// The wait shown on line 0 of an import's progress window (none while the
// pointer is empty), cancelled by the window's «Отмена».
VDirectionWaiting WaitingIn(VProgressPtr& progress);
// The wait shown in a cancellable window of its own, made at the first wait
// and closed with the last copy of the answer: the import's own progress
// window stays as it was, so that «Отмена» is offered only while it waits.
VDirectionWaiting WaitingWindow(std::wstring title);

// The name of a direction's lock row in SRV_COMPLETE_FILL: "ADM_DIRECTION CODE".
std::wstring DirectionLockName(const std::wstring& directionCode);

// The directions of a package import, locked in a transaction of its own on
// a second attachment of the import's connection (AttachAnother), so that the
// import may commit as it goes and its connection reconnect (the index
// statistics) while the directions stay held. The server ends the lock with a
// client that died.
class VPackageDirectionLock {
public:
    VPackageDirectionLock(std::shared_ptr<VIBDatabase> database, VDirectionHolder holder,
                          std::chrono::milliseconds patience = kHeldPatience, VDirectionWaiting waiting = nullptr);
    VPackageDirectionLock(const VPackageDirectionLock&) = delete;
    VPackageDirectionLock& operator=(const VPackageDirectionLock&) = delete;
    // Release.
    ~VPackageDirectionLock();

    // Locks every direction in sorted order (the empty code is passed over),
    // waiting for another import that holds one: none when all are held;
    // otherwise the first direction refused, and the import holds none.
    // Never throws.
    std::optional<VDirectionRefusal> Take(std::vector<std::wstring> directions);
    // Take of the directions `written` reads, read again once they are held:
    // those it names then (made or given sections by another import
    // meanwhile) are taken too, up to three rounds. `held` ends with the
    // directions held, sorted; where the third round still finds more, none
    // is held and the first of them is refused as changed. What `written`
    // throws goes to the caller.
    std::optional<VDirectionRefusal> TakeWritten(const std::function<std::vector<std::wstring>()>& written,
                                                 std::vector<std::wstring>& held);
    // Commits the lock's transaction, once the import committed all it
    // wrote, and detaches; a failure is logged. Nothing when none is held.
    void Release() noexcept;

private:
    std::shared_ptr<VIBDatabase> database_;
    VDirectionHolder holder_;
    std::chrono::milliseconds patience_;
    VDirectionWaiting waiting_;
    std::shared_ptr<VIBDatabase> connection_;
    VIBTransaction transaction_;
};

// The directions locked in the caller's transaction in sorted order, held
// until it ends (in the window: until the clerk saves or cancels), waiting for
// another import that holds one; a lock row made counts as no change. A
// direction met as changed by an import that ended after the transaction
// began is taken in the transaction begun anew (committed and started again
// in the same object, `renewed` then set) when it held no changes at the
// call. Each direction refused, by its code; a cancelled wait refuses every
// direction not yet taken. Never throws.
std::map<std::wstring, VDirectionRefusal> LockDirectionsInTransaction(
    const std::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction, std::vector<std::wstring> directions,
    const VDirectionHolder& holder, std::chrono::milliseconds patience = kHeldPatience,
    const VDirectionWaiting& waiting = nullptr, bool* renewed = nullptr);

// The directions LockDirectionsInTransaction took let go where the
// transaction holds no change (the import wrote nothing, nor had the clerk),
// for a window that asks no save of such a transaction: committed and begun
// anew in the same object; a failure is logged.
void LetGoOfDirectionsUnchanged(VIBDatabase& database, VIBTransaction& transaction) noexcept;

// The statement texts of the lock.
VSqlTexts DirectionLockStatementTexts();
