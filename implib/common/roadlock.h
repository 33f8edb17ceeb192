#pragma once
// The lock an import holds on every road it loads, from its start to its end,
// whatever its kind (an EKASUI or KVL-P package, the passport CSV files, the
// EKASUI way identifiers; from the window or the tool): two imports of one
// road never clear and load at the same time. The second waits for the first
// and then loads on what the first committed, or, past its patience, loads
// nothing of the road and tells why in one sentence.
//
// The lock is the road's row of SRV_COMPLETE_FILL (RoadLockName), which
// nothing but the imports writes, taken with SELECT ... WITH LOCK (a road's
// first import makes the row in the transaction that holds it): a clerk's
// unsaved edit of the road's rows holds no import up, and an import holds up
// no edit. The transaction that holds it names its import in a context
// variable of the row's name, which an import that waits reads from the
// monitoring tables to say for whom it waits.
//
// Every holder ends with a commit of the row, so that a transaction whose
// snapshot began before another import of the road ended can never take the
// lock: it meets the row as changed. An import of its own transaction then
// begins it anew; one that writes into the window's transaction begins that
// anew where it held no changes, else it loads nothing of the road and the
// clerk is told to save or cancel first.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dblib/dblib.h"
#include "implib/common/heldretry.h"

// How long an import writing into the caller's transaction holds its roads:
// to its end (the tool commits at once), or, in the window, until the clerk
// saves or cancels.
enum class VRoadsHeld { ToTheEnd, UntilSaved };

// Who holds the roads an import loads, as an import that waits for one of
// them names it.
struct VRoadHolder {
    // The import as a clerk knows it: "импорт пакета ЕКАСУИ bpd_17.zip".
    std::wstring import;
    VRoadsHeld held = VRoadsHeld::ToTheEnd;
};

// Why a road was not locked, in Russian: held by another import past the
// patience (named when the monitoring tables show it), changed by one that
// ended after the transaction began, a right the user lacks, or a failed
// query (its words in the log).
class VRoadRefusal {
public:
    enum class Kind { Held, Changed, NoRight, Failed };
    struct Holder {
        bool known = false;
        // The importer's own connection holds it: the window the package
        // is imported from, with its import unsaved.
        bool own = false;
        bool untilSaved = false;
        // The import and who runs it, as its mark names them.
        std::wstring who;
    };
    VRoadRefusal(std::wstring road, Kind kind, Holder holder, std::chrono::milliseconds patience);

    const std::wstring& Road() const { return road_; }
    // "Дорога 17 не загружена: её … ."
    std::wstring Sentence() const;
    // "дорогу 17 …": why what needs the road was not loaded.
    std::wstring Reason() const;

private:
    std::wstring Text(const std::wstring& road) const;

    std::wstring road_;
    Kind kind_;
    Holder holder_;
    std::chrono::milliseconds patience_;
};

// What an import that waits for a road shows meanwhile ("Дорогу 17 держит …").
using VRoadWaiting = std::function<void(const std::wstring& text)>;

// The name of a road's lock row in SRV_COMPLETE_FILL: "TPL_NST_KM CODE".
std::wstring RoadLockName(const std::wstring& roadCode);

// The roads of a package import, locked in a transaction of its own on a
// second attachment of the import's connection (AttachAnother), so that the
// import may commit as it goes and its connection reconnect (the index
// statistics) while the roads stay held. The server ends the lock with a
// client that died.
class VPackageRoadLock {
public:
    VPackageRoadLock(std::shared_ptr<VIBDatabase> database, VRoadHolder holder,
                     std::chrono::milliseconds patience = kHeldPatience, VRoadWaiting waiting = nullptr);
    VPackageRoadLock(const VPackageRoadLock&) = delete;
    VPackageRoadLock& operator=(const VPackageRoadLock&) = delete;
    // Release.
    ~VPackageRoadLock();

    // Locks every road (the empty code is passed over), waiting for another
    // import that holds one: none when all are held; otherwise the first
    // road refused, and the import holds no road. Never throws.
    std::optional<VRoadRefusal> Take(std::vector<std::wstring> roads);
    // Commits the lock's transaction, once the import committed all it
    // wrote, and detaches; a failure is logged. Nothing when none is held.
    void Release() noexcept;

private:
    std::shared_ptr<VIBDatabase> database_;
    VRoadHolder holder_;
    std::chrono::milliseconds patience_;
    VRoadWaiting waiting_;
    std::shared_ptr<VIBDatabase> connection_;
    VIBTransaction transaction_;
};

// The roads locked in the caller's transaction, held until it ends (in the
// window: until the clerk saves or cancels), waiting for another import that
// holds one; a lock row made counts as no change. A road met as
// changed by an import that ended after the transaction began is taken in
// the transaction begun anew (committed and started again in the same
// object, `renewed` then set) when it held no changes at the call. Each road
// refused, by its code; never throws.
std::map<std::wstring, VRoadRefusal> LockRoadsInTransaction(const std::shared_ptr<VIBDatabase>& database,
                                                            VIBTransaction& transaction,
                                                            std::vector<std::wstring> roads, const VRoadHolder& holder,
                                                            std::chrono::milliseconds patience = kHeldPatience,
                                                            const VRoadWaiting& waiting = nullptr,
                                                            bool* renewed = nullptr);

// The roads LockRoadsInTransaction took let go where the transaction holds
// no change (the import wrote nothing, nor had the clerk), for a window that
// asks no save of such a transaction: committed and begun anew in the same
// object; a failure is logged.
void LetGoOfRoadsUnchanged(VIBDatabase& database, VIBTransaction& transaction) noexcept;

// The statement texts of the lock.
VSqlTexts RoadLockStatementTexts();
