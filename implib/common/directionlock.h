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
// Rows that the imports of several directions of a road share have keys of
// their own, the road's code (VLockKey): its administrative structure (its
// default node, its units and their sections on any way) and its stations
// with their parks (the fictitious park of every station among them). A
// package import holds those it writes too, all in one sorted order (the
// road's keys first, then the directions) before it writes anything.
//
// The lock is the key's row of SRV_COMPLETE_FILL (LockRowName), which
// nothing but the imports writes, taken with SELECT ... WITH LOCK (a key's
// first import makes the row in the transaction that holds it). A clerk's
// unsaved edit takes no such row, so it keeps no import from taking a
// direction; but an import's statement that changes the very rows the clerk
// has changed waits for his save or cancel like any statement, and past its
// patience that step fails and is told, nothing lost (an open edit of the
// package's own kilometre holds up the recomputing of its kilometres'
// starts). An import holds up no edit. The transaction that holds the lock
// names its import in a context variable of the row's name, which an import
// that waits reads from the monitoring tables to say for whom it waits.
//
// Every holder ends with a commit of the row, so that a transaction whose
// snapshot began before another import of the key ended can never take the
// lock: it meets the row as changed. An import of its own transaction then
// begins it anew; one that writes into the window's transaction begins that
// anew where it held no changes, else it loads nothing of the direction and
// the clerk is told to save or cancel first.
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

// What an import holds: a direction, or rows that the imports of several
// directions of a road share.
struct VLockKey {
    // In the order every import takes them: the road's keys first.
    enum class Kind {
        // The road's administrative structure: its default node ("По
        // умолчанию"), its units of every level and their sections on any way.
        RoadUnits,
        // The road's stations and their parks, the fictitious park "00" of
        // every station among them.
        RoadStations,
        // A direction: its ways and all that lies on them.
        Direction,
    };
    Kind kind = Kind::Direction;
    // The direction's code, or the road's.
    std::wstring code;
    // Why the import writes there, a Russian sentence without its full stop
    // ("Пути направления 1001 есть в файле WAY.xml пакета"), which a package
    // refused for the key tells; empty where none is told.
    std::wstring why;

    // One order for every import: by kind, then by code.
    bool operator<(const VLockKey& other) const { return kind != other.kind ? kind < other.kind : code < other.code; }
    bool operator==(const VLockKey& other) const { return kind == other.kind && code == other.code; }
};

VLockKey DirectionKey(std::wstring code, std::wstring why = {});

// The most characters of a direction's code (ADM_DIRECTION.CODE) and of a
// road's (ADM_ROAD.CODE).
constexpr size_t kLockCodeLength = 20;

// Why a code cannot be a direction's, so that no lock row names it, in
// Russian: longer than ADM_DIRECTION.CODE holds, or a text the database would
// alter (AlteredKeyText). None for a usable code, the empty one too.
std::optional<std::wstring> UnusableDirectionCode(const std::wstring& code);
// The same of a road's code (ADM_ROAD.CODE): no lock row names it, and no
// statement looks it up.
std::optional<std::wstring> UnusableRoadCode(const std::wstring& code);

// Why a key was not locked, in Russian: held by another import past the
// patience (named when the monitoring tables show it), changed by one that
// ended after the transaction began, a right the user lacks, a failed query
// (its words in the log), or a wait the clerk cancelled.
class VDirectionRefusal {
public:
    // Unusable: a direction code that cannot be a direction's
    // (UnusableDirectionCode), which no import locks.
    enum class Kind { Held, Changed, NoRight, Failed, Cancelled, Unusable };
    struct Holder {
        bool known = false;
        // The importer's own connection holds it: the window the package
        // is imported from, with its import unsaved.
        bool own = false;
        bool untilSaved = false;
        // The import and who runs it, as its mark names them.
        std::wstring who;
    };
    VDirectionRefusal(VLockKey key, Kind kind, Holder holder, std::chrono::milliseconds patience);

    // The code of the key refused (the direction's, the road's).
    const std::wstring& Direction() const { return key_.code; }
    const VLockKey& Key() const { return key_; }
    Kind GetKind() const { return kind_; }
    // "Направление 24810 не загружено: его … ."
    std::wstring Sentence() const;
    // "направление 24810 …": why what needs the key was not loaded.
    std::wstring Reason() const;
    // The line of a package refused whole: "Пакет не загружен, ничего из него
    // не записано: направление 24810 … . " and why the package writes there.
    std::wstring PackageSentence() const;

private:
    std::wstring Text(const std::wstring& object) const;

    VLockKey key_;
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
// The name of a key's lock row: the direction's as above, "ADM_DISTANTION
// ROAD" for a road's administrative structure, "ADM_STATION ROAD" for its
// stations and parks.
std::wstring LockRowName(const VLockKey& key);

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
    // The same for keys of every kind, in their one order.
    std::optional<VDirectionRefusal> TakeKeys(std::vector<VLockKey> keys);
    // Take of the keys `written` reads, the rows the import writes. Once the
    // road's keys are held it reads them again before it takes the
    // directions (no other import gives the road's units sections meanwhile),
    // and again once all are held: keys it names then (a direction another
    // import made or gave sections meanwhile) are taken too, up to three
    // rounds. A direction code that cannot be a direction's
    // (UnusableDirectionCode) is no key: it is left out and kept in
    // Unusable(). `held` ends with the keys held, in their order; where the
    // third round still finds more, none is held and the first of them is
    // refused as changed. What `written` throws goes to the caller.
    std::optional<VDirectionRefusal> TakeWritten(const std::function<std::vector<VLockKey>()>& written,
                                                 std::vector<VLockKey>& held);
    // The direction codes TakeWritten left out, with why.
    const std::map<std::wstring, std::wstring>& Unusable() const { return unusable_; }
    // Commits the lock's transaction, once the import committed all it
    // wrote, and detaches; a failure is logged. Nothing when none is held.
    void Release() noexcept;

private:
    using VKeyReader = std::function<std::vector<VLockKey>()>;
    // Take of the keys; where `reread` is given, it is read once the road's
    // keys are held and its directions join `keys` before they are taken.
    std::optional<VDirectionRefusal> TakeInOrder(std::vector<VLockKey>& keys, const VKeyReader* reread);
    // What `written` reads, in order, each key once, unusable directions
    // left out into unusable_.
    std::vector<VLockKey> Read(const VKeyReader& written);
    void Abandon() noexcept;

    std::shared_ptr<VIBDatabase> database_;
    VDirectionHolder holder_;
    std::chrono::milliseconds patience_;
    VDirectionWaiting waiting_;
    std::shared_ptr<VIBDatabase> connection_;
    VIBTransaction transaction_;
    std::map<std::wstring, std::wstring> unusable_;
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

// The keys `written` reads (a road's and directions), locked in the caller's
// transaction in their one order and held as LockDirectionsInTransaction
// holds directions, for an import that loads all or nothing: once the road's
// keys are held `written` is read again, in the transaction, before the
// directions are taken. A direction code that cannot be a direction's is
// passed over (logged). None when every key is held; otherwise the first key
// refused, and those taken stay held with the transaction (let go with
// LetGoOfDirectionsUnchanged). What `written` throws goes to the caller.
std::optional<VDirectionRefusal> LockKeysInTransaction(const std::shared_ptr<VIBDatabase>& database,
                                                       VIBTransaction& transaction,
                                                       const std::function<std::vector<VLockKey>()>& written,
                                                       const VDirectionHolder& holder,
                                                       std::chrono::milliseconds patience = kHeldPatience,
                                                       const VDirectionWaiting& waiting = nullptr);

// The directions LockDirectionsInTransaction took let go where the
// transaction holds no change (the import wrote nothing, nor had the clerk),
// for a window that asks no save of such a transaction: committed and begun
// anew in the same object; a failure is logged.
void LetGoOfDirectionsUnchanged(VIBDatabase& database, VIBTransaction& transaction) noexcept;

// The statement texts of the lock.
VSqlTexts DirectionLockStatementTexts();
