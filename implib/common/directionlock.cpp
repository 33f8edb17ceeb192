#include "implib/common/directionlock.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <iterator>
#include <thread>
#include <utility>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "dblib/dblib.h"
#include "implib/common/identityclash.h"
#include "implib/common/importvalues.h"
#include "implib/common/keyclash.h"

namespace {

const wchar_t* const kLockSql = L"select TABLE_NAME from SRV_COMPLETE_FILL where TABLE_NAME = ? with lock";
const wchar_t* const kLockRowSql = L"insert into SRV_COMPLETE_FILL(TABLE_NAME) values(?)";
const wchar_t* const kLockRowSavedSql = L"select 1 from SRV_COMPLETE_FILL where TABLE_NAME = ?";
// The holder's mark: a context variable of the lock row's name that lives as
// long as the transaction that holds the row.
const wchar_t* const kHolderMarkSql =
    L"select rdb$set_context('USER_TRANSACTION', cast(? as varchar(80)), cast(? as varchar(255))) from rdb$database";
// The mark, led by "1" where the holder's transaction is one of the given
// attachment's (the importer's own connection), else by "0".
const wchar_t* const kHolderSql =
    L"select first 1 iif(t.mon$attachment_id = ?, '1', '0') || v.mon$variable_value from mon$context_variables v "
    L"left join mon$transactions t on t.mon$transaction_id = v.mon$transaction_id "
    L"where v.mon$variable_name = cast(? as varchar(80))";
const wchar_t* const kAttachmentSql = L"select current_connection from rdb$database";

// The pause between two tries; each try itself waits the transactions' lock
// timeout for the holder.
constexpr std::chrono::milliseconds kRetryPause{250};
// A context variable's value holds at most this many characters.
constexpr size_t kMarkLength = 255;

enum class VLockEnd { Taken, Held, Changed, NoRight, Failed, Cancelled, Unusable };

using VHolderSeen = VDirectionRefusal::Holder;

std::wstring UserAndHost() {
    std::wstring user;
    std::vector<char> buffer(4096);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        user = StringToWString(found->pw_name);
    char host[256] = {};
    const bool named = gethostname(host, sizeof(host) - 1) == 0 && host[0];
    std::wstring text;
    if (!user.empty()) text += L" пользователя " + user;
    if (named) text += L" на компьютере " + StringToWString(host);
    return text;
}

// "1" (held until saved) or "0", then the import and who runs it.
std::wstring HolderMark(const VDirectionHolder& holder) {
    std::wstring mark = (holder.held == VDirectionsHeld::UntilSaved ? L"1" : L"0") + holder.import + UserAndHost();
    if (mark.size() > kMarkLength) mark.resize(kMarkLength);
    return mark;
}

// `self`: the attachment whose holding transaction is the importer's own
// (the window's, for a package imported from it), 0 for none.
VHolderSeen ReadHolder(VIBDatabase& database, const std::wstring& name, std::int64_t self) {
    VHolderSeen seen;
    try {
        // The monitoring tables keep what they showed first for the rest of
        // a transaction: a transaction of its own for every look.
        std::wstring mark;
        RunInOwnTransaction(database, [&](VIBTransaction& transaction) {
            mark = QueryBoundValue(BorrowedDatabase(database), transaction, kHolderSql, self, name);
        });
        if (mark.size() > 2 && (mark[1] == L'0' || mark[1] == L'1')) {
            seen.known = true;
            seen.own = mark[0] == L'1' && self != 0;
            seen.untilSaved = mark[1] == L'1';
            seen.who = mark.substr(2);
        }
    } catch (const VException& e) {
        GetLog().Write(VLogRecord(e.GetFullText(), 4));
    } catch (const std::exception& e) {
        VLogStream(4) << e.what();
    }
    return seen;
}

// Whether the direction's lock row is saved: a transaction begun now sees it.
bool LockRowSaved(VIBDatabase& database, const std::wstring& name) {
    bool saved = false;
    try {
        RunInOwnTransaction(database, [&](VIBTransaction& transaction) {
            saved = !QueryBoundValue(BorrowedDatabase(database), transaction, kLockRowSavedSql, name).empty();
        });
    } catch (const VException& e) {
        GetLog().Write(VLogRecord(e.GetFullText(), 4));
    }
    return saved;
}

// One try in the transaction: the row locked (made first where the direction
// has none) and the holder's mark set.
VLockEnd LockOnce(const std::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction, const std::wstring& name,
                  const std::wstring& mark) {
    try {
        if (QueryBoundValue(database, transaction, kLockSql, name).empty())
            InsertWithFreshId(database, transaction, "SRV_COMPLETE_FILL",
                              [&] { ExecuteBound(database, transaction, kLockRowSql, name); });
        QueryBoundValue(database, transaction, kHolderMarkSql, name, mark);
        return VLockEnd::Taken;
    } catch (const VException& e) {
        // The server's words and the statement go to the log only.
        GetLog().Write(VLogRecord(e.GetFullText(), 4));
        const auto* server = dynamic_cast<const VServerError*>(&e);
        if (server && server->HasEngineCode(kNoPrivilege)) return VLockEnd::NoRight;
        // The row another import made: not saved yet (it holds it), or saved
        // after this transaction began.
        if (IsKeyClash(e, "SRV_COMPLETE_FILL"))
            return LockRowSaved(*database, name) ? VLockEnd::Changed : VLockEnd::Held;
        switch (FindRowConflict(*database, e)) {
            case VRowConflict::Held: return VLockEnd::Held;
            case VRowConflict::Changed: return VLockEnd::Changed;
            case VRowConflict::None: break;
        }
        GetLog().Write(VLogRecord(e.GetFullText(), 1));
    } catch (const std::exception& e) {
        VLogStream(1) << e.what();
    }
    return VLockEnd::Failed;
}

using Clock = std::chrono::steady_clock;

// How the texts name a key: as the object of a sentence ("направление
// 24810", "административную структуру дороги 17"), as its subject with the
// ending of "не загружен…", and by its pronoun.
struct VKeyWords {
    std::wstring object;
    std::wstring subject;
    std::wstring notLoaded;
    std::wstring pronoun;
};

VKeyWords WordsOf(const VLockKey& key) {
    switch (key.kind) {
        case VLockKey::Kind::RoadUnits:
            return {L"административную структуру дороги " + key.code, L"Административная структура дороги " + key.code,
                    L"не загружена", L"её"};
        case VLockKey::Kind::RoadStations:
            return {L"станции дороги " + key.code + L" и их парки", L"Станции дороги " + key.code + L" и их парки",
                    L"не загружены", L"их"};
        case VLockKey::Kind::Direction: break;
    }
    return {L"направление " + key.code, L"Направление " + key.code, L"не загружено", L"его"};
}

std::wstring FirstUpper(std::wstring text) {
    if (!text.empty()) text[0] = UpperCase(text[0]);
    return text;
}

std::wstring WaitingText(const VLockKey& key, const VHolderSeen& holder) {
    const std::wstring it = FirstUpper(WordsOf(key).object);
    if (!holder.known) return it + L" держит другой импорт; ожидание";
    if (holder.untilSaved)
        return it + L" держит " + holder.who +
               L", не сохранённый в окне программы; ожидание, пока его сохранят или отменят";
    return it + L" загружает " + holder.who + L"; ожидание его конца";
}

// Locks the direction in the transaction, trying again while another holds
// it until the deadline or until `waiting` answers that the clerk cancelled;
// `holder` is the last holder seen. A holder that is the importer's own
// connection (`self`) never ends while the import waits: it is refused at
// once.
VLockEnd LockKey(const std::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction, const VLockKey& key,
                 const std::wstring& mark, Clock::time_point deadline, const VDirectionWaiting& waiting,
                 VHolderSeen& holder, std::int64_t self = 0) {
    if (key.kind == VLockKey::Kind::Direction && UnusableDirectionCode(key.code)) return VLockEnd::Unusable;
    const std::wstring name = LockRowName(key);
    for (;;) {
        const VLockEnd end = LockOnce(database, transaction, name, mark);
        if (end != VLockEnd::Held) return end;
        holder = ReadHolder(*database, name, self);
        if (holder.own) return end;
        if (waiting && !waiting(WaitingText(key, holder))) return VLockEnd::Cancelled;
        if (Clock::now() >= deadline) return end;
        std::this_thread::sleep_for(kRetryPause);
    }
}

VDirectionRefusal Refusal(const VLockKey& key, VLockEnd end, const VHolderSeen& holder,
                          std::chrono::milliseconds patience) {
    VDirectionRefusal::Kind kind = VDirectionRefusal::Kind::Failed;
    switch (end) {
        case VLockEnd::Held: kind = VDirectionRefusal::Kind::Held; break;
        case VLockEnd::Changed: kind = VDirectionRefusal::Kind::Changed; break;
        case VLockEnd::NoRight: kind = VDirectionRefusal::Kind::NoRight; break;
        case VLockEnd::Cancelled: kind = VDirectionRefusal::Kind::Cancelled; break;
        case VLockEnd::Unusable: kind = VDirectionRefusal::Kind::Unusable; break;
        case VLockEnd::Taken:
        case VLockEnd::Failed: break;
    }
    return VDirectionRefusal(key, kind, holder, patience);
}

std::vector<std::wstring> Sorted(std::vector<std::wstring> directions) {
    directions.erase(std::remove(directions.begin(), directions.end(), std::wstring()), directions.end());
    std::sort(directions.begin(), directions.end());
    directions.erase(std::unique(directions.begin(), directions.end()), directions.end());
    return directions;
}

// The keys in their order, each once (the first reason given kept), the empty
// code passed over.
std::vector<VLockKey> Sorted(std::vector<VLockKey> keys) {
    keys.erase(std::remove_if(keys.begin(), keys.end(), [](const VLockKey& key) { return key.code.empty(); }),
               keys.end());
    std::stable_sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

// Whether every key of `part` is among `all` (both in order).
bool Holds(const std::vector<VLockKey>& all, const std::vector<VLockKey>& part) {
    return std::includes(all.begin(), all.end(), part.begin(), part.end());
}

std::vector<VLockKey> Merged(const std::vector<VLockKey>& a, const std::vector<VLockKey>& b) {
    std::vector<VLockKey> all;
    std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(all));
    return all;
}

bool IsRoadKey(const VLockKey& key) { return key.kind != VLockKey::Kind::Direction; }

// Locks the keys in their order in the transaction. Once the road's keys are
// held `reread` (where given) is read and its keys join, the directions among
// them taken in the same order; what it throws goes to the caller. Taken when
// every key is; otherwise how the first one not taken ended (its key and
// holder given), or Changed with `roadJoined` set where a road's key not read
// before joined (given): it may sort among those held, and a round begun anew
// takes all in order.
VLockEnd LockInOrder(const std::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
                     std::vector<VLockKey>& keys, const std::function<std::vector<VLockKey>()>* reread,
                     const std::wstring& mark, Clock::time_point deadline, const VDirectionWaiting& waiting,
                     std::int64_t self, VLockKey& refused, VHolderSeen& holder, bool& roadJoined) {
    roadJoined = false;
    bool readAgain = reread != nullptr;
    for (size_t index = 0;; ++index) {
        if (readAgain && (index == keys.size() || !IsRoadKey(keys[index]))) {
            readAgain = false;
            if (index > 0) {
                const std::vector<VLockKey> now = (*reread)();
                const auto joined = std::find_if(now.begin(), now.end(), [&](const VLockKey& key) {
                    return IsRoadKey(key) && !std::binary_search(keys.begin(), keys.end(), key);
                });
                roadJoined = joined != now.end();
                if (roadJoined) refused = *joined;
                keys = Merged(keys, now);
                if (roadJoined) return VLockEnd::Changed;
            }
        }
        if (index == keys.size()) return VLockEnd::Taken;
        const VLockEnd end = LockKey(database, transaction, keys[index], mark, deadline, waiting, holder, self);
        if (end == VLockEnd::Taken) continue;
        refused = keys[index];
        return end;
    }
}

}  // namespace

VDirectionWaiting WaitingIn(VProgressPtr& progress) {
    return [&progress](const std::wstring& text) {
        ProgressSetMessage(progress, 0, text);
        return !(progress && progress->IsCancelled());
    };
}

VDirectionWaiting WaitingWindow(std::wstring title) {
    auto window = std::make_shared<VProgressPtr>();
    return [window, title = std::move(title)](const std::wstring& text) {
        if (!*window) *window = MakeProgressWindow(1, title.c_str(), true);
        return WaitingIn(*window)(text);
    };
}

std::wstring DirectionLockName(const std::wstring& directionCode) { return L"ADM_DIRECTION " + directionCode; }

std::wstring LockRowName(const VLockKey& key) {
    switch (key.kind) {
        case VLockKey::Kind::RoadUnits: return L"ADM_DISTANTION " + key.code;
        case VLockKey::Kind::RoadStations: return L"ADM_STATION " + key.code;
        case VLockKey::Kind::Direction: break;
    }
    return DirectionLockName(key.code);
}

VLockKey DirectionKey(std::wstring code, std::wstring why) {
    return {VLockKey::Kind::Direction, std::move(code), std::move(why)};
}

namespace {

// Why a code of a CODE column of kLockCodeLength characters cannot be one;
// `field` names the code as the clerk reads it.
std::optional<std::wstring> UnusableCode(const std::wstring& field, const std::wstring& code) {
    if (std::optional<std::wstring> altered = AlteredKeyText(field, code)) return altered;
    const size_t length = WStringToDbText(code).size();
    if (length > kLockCodeLength) return TooLongValueText(field, code, length, kLockCodeLength);
    return std::nullopt;
}

}  // namespace

std::optional<std::wstring> UnusableDirectionCode(const std::wstring& code) {
    return UnusableCode(L"код направления", code);
}

std::optional<std::wstring> UnusableRoadCode(const std::wstring& code) { return UnusableCode(L"код дороги", code); }

VDirectionRefusal::VDirectionRefusal(VLockKey key, Kind kind, Holder holder, std::chrono::milliseconds patience)
    : key_(std::move(key)), kind_(kind), holder_(std::move(holder)), patience_(patience) {}

std::wstring VDirectionRefusal::Sentence() const {
    const VKeyWords words = WordsOf(key_);
    return words.subject + L" " + words.notLoaded + L": " + Text(words.pronoun) + L".";
}

std::wstring VDirectionRefusal::Reason() const { return Text(WordsOf(key_).object); }

std::wstring VDirectionRefusal::PackageSentence() const {
    return L"Пакет не загружен, ничего из него не записано: " + Reason() + L"." +
           (key_.why.empty() ? std::wstring() : L" " + key_.why + L".");
}

std::wstring VDirectionRefusal::Text(const std::wstring& direction) const {
    switch (kind_) {
        case Kind::Unusable: return UnusableDirectionCode(key_.code).value_or(L"код направления непригоден");
        case Kind::Cancelled:
            if (!holder_.known) return L"импорт отменён, пока ждал конца другого импорта";
            return direction + L" держит " + holder_.who + L"; ожидание его конца отменено";
        case Kind::Held:
            if (holder_.own)
                return direction + L" держит " + holder_.who +
                       L", загруженный в этом окне программы и не сохранённый; сохраните или отмените его и "
                       L"повторите импорт";
            if (!holder_.known)
                return direction + L" " + LongerThanText(patience_) +
                       L" держит другой импорт (если он загружен в окне программы и не сохранён, его нужно сохранить "
                       L"или отменить); повторите импорт, когда тот закончится";
            if (holder_.untilSaved)
                return direction + L" " + LongerThanText(patience_) + L" держит " + holder_.who +
                       L", загруженный в окне программы и не сохранённый; повторите импорт, когда тот сохранят или "
                       L"отменят";
            return direction + L" " + LongerThanText(patience_) + L" загружает " + holder_.who +
                   L"; повторите импорт, когда тот закончится";
        case Kind::Changed:
            return L"другой импорт загрузил и сохранил " + direction +
                   L" после того, как началась эта работа с базой; сохраните или отмените изменения и повторите импорт";
        case Kind::NoRight:
            return L"у пользователя нет права изменять и добавлять строки таблицы SRV_COMPLETE_FILL, где импорт держит "
                   L"блокировку " +
                   std::wstring(key_.kind == VLockKey::Kind::Direction ? L"загружаемого направления"
                                                                       : L"загружаемых данных дороги") +
                   L"; попросите администратора базы дать это право";
        case Kind::Failed: break;
    }
    return L"не удалось закрыть " + direction +
           L" для других импортов: запрос к БД не выполнен (подробности в журнале)";
}

VPackageDirectionLock::VPackageDirectionLock(std::shared_ptr<VIBDatabase> database, VDirectionHolder holder,
                                             std::chrono::milliseconds patience, VDirectionWaiting waiting)
    : database_(std::move(database)), holder_(std::move(holder)), patience_(patience), waiting_(std::move(waiting)) {}

VPackageDirectionLock::~VPackageDirectionLock() { Release(); }

std::optional<VDirectionRefusal> VPackageDirectionLock::Take(std::vector<std::wstring> directions) {
    std::vector<VLockKey> keys;
    for (std::wstring& direction : directions) keys.push_back(DirectionKey(std::move(direction)));
    return TakeKeys(std::move(keys));
}

std::optional<VDirectionRefusal> VPackageDirectionLock::TakeKeys(std::vector<VLockKey> keys) {
    keys = Sorted(std::move(keys));
    return TakeInOrder(keys, nullptr);
}

std::optional<VDirectionRefusal> VPackageDirectionLock::TakeInOrder(std::vector<VLockKey>& keys,
                                                                    const VKeyReader* reread) {
    Release();
    if (keys.empty()) return std::nullopt;
    const std::wstring mark = HolderMark(holder_);
    const Clock::time_point deadline = Clock::now() + patience_;
    std::optional<VDirectionRefusal> refusal;
    // What the reading once the road's keys were held threw, for the caller.
    std::exception_ptr thrown;
    try {
        // The importer's own connection, whose transaction (the window's)
        // may hold a direction.
        std::int64_t self = 0;
        RunInOwnTransaction(*database_, [&](VIBTransaction& transaction) {
            self = ReadInt64(QueryValue(database_, transaction, kAttachmentSql)).value_or(0);
        });
        connection_ = database_->AttachAnother();
        for (;;) {
            // A snapshot of now for every round: one older than the end of
            // the import it waited for can never lock that key.
            transaction_ = connection_->StartTransaction();
            const VKeyReader read = [&] { return Read(*reread); };
            VLockKey refused;
            VHolderSeen holder;
            bool roadJoined = false;
            VLockEnd end = VLockEnd::Taken;
            try {
                end = LockInOrder(connection_, transaction_, keys, reread ? &read : nullptr, mark, deadline, waiting_,
                                  self, refused, holder, roadJoined);
            } catch (...) {
                thrown = std::current_exception();
                break;
            }
            // The holder ended after this round's snapshot began: a round
            // begun now may take the key, until the patience is out.
            const bool again = roadJoined || (end == VLockEnd::Changed && Clock::now() < deadline);
            if (!again && end != VLockEnd::Taken)
                refusal = Refusal(refused, end == VLockEnd::Changed ? VLockEnd::Held : end, holder, patience_);
            if (!again) break;
            connection_->Rollback(transaction_);
        }
    } catch (const VException& e) {
        GetLog().Write(VLogRecord(e.GetFullText(), 1));
        refusal = Refusal(keys.front(), VLockEnd::Failed, {}, patience_);
    } catch (const std::exception& e) {
        VLogStream(1) << e.what();
        refusal = Refusal(keys.front(), VLockEnd::Failed, {}, patience_);
    }
    if (!refusal && !thrown) return std::nullopt;
    // Refused, the import holds no key: the rows made for others go too.
    Abandon();
    if (thrown) std::rethrow_exception(thrown);
    return refusal;
}

void VPackageDirectionLock::Abandon() noexcept {
    try {
        if (connection_ && transaction_.IsActive()) connection_->Rollback(transaction_);
    } catch (const VException& e) {
        GetLog().Write(VLogRecord(e.GetFullText(), 1));
    } catch (const std::exception& e) {
        VLogStream(1) << e.what();
    }
    Release();
}

std::vector<VLockKey> VPackageDirectionLock::Read(const VKeyReader& written) {
    std::vector<VLockKey> keys = written();
    keys.erase(std::remove_if(keys.begin(), keys.end(),
                              [&](const VLockKey& key) {
                                  if (key.kind != VLockKey::Kind::Direction) return false;
                                  std::optional<std::wstring> why = UnusableDirectionCode(key.code);
                                  if (why) unusable_.emplace(key.code, std::move(*why));
                                  return why.has_value();
                              }),
               keys.end());
    return Sorted(std::move(keys));
}

std::optional<VDirectionRefusal> VPackageDirectionLock::TakeWritten(const VKeyReader& written,
                                                                    std::vector<VLockKey>& held) {
    unusable_.clear();
    held = Read(written);
    for (int round = 0;; ++round) {
        if (std::optional<VDirectionRefusal> refusal = TakeInOrder(held, &written)) {
            held.clear();
            return refusal;
        }
        std::vector<VLockKey> now;
        try {
            now = Read(written);
        } catch (...) {
            Abandon();
            held.clear();
            throw;
        }
        if (Holds(held, now)) return std::nullopt;
        if (round == 2) {
            // Still more after the last round: the import holds none rather
            // than fewer than it writes.
            std::vector<VLockKey> fresh;
            std::set_difference(now.begin(), now.end(), held.begin(), held.end(), std::back_inserter(fresh));
            Abandon();
            held.clear();
            return VDirectionRefusal(fresh.front(), VDirectionRefusal::Kind::Changed, {}, patience_);
        }
        held = Merged(held, now);
    }
}

void VPackageDirectionLock::Release() noexcept {
    if (!connection_) return;
    try {
        if (transaction_.IsActive()) connection_->Commit(transaction_);
    } catch (const VException& e) {
        GetLog().Write(VLogRecord(e.GetFullText(), 1));
    } catch (const std::exception& e) {
        VLogStream(1) << e.what();
    }
    try {
        connection_->Disconnect();
    } catch (const VException& e) {
        GetLog().Write(VLogRecord(e.GetFullText(), 1));
    } catch (const std::exception& e) {
        VLogStream(1) << e.what();
    }
    transaction_ = VIBTransaction();
    connection_.reset();
}

std::map<std::wstring, VDirectionRefusal> LockDirectionsInTransaction(const std::shared_ptr<VIBDatabase>& database,
                                                                      VIBTransaction& transaction,
                                                                      std::vector<std::wstring> directions,
                                                                      const VDirectionHolder& holder,
                                                                      std::chrono::milliseconds patience,
                                                                      const VDirectionWaiting& waiting, bool* renewed) {
    directions = Sorted(std::move(directions));
    std::map<std::wstring, VDirectionRefusal> refused;
    if (directions.empty()) return refused;
    // Begun anew, the transaction loses none of the clerk's work.
    const bool changed = transaction.changed;
    const bool renewable = !changed;
    const std::wstring mark = HolderMark(holder);
    const Clock::time_point deadline = Clock::now() + patience;
    for (;;) {
        refused.clear();
        bool again = false;
        for (const std::wstring& direction : directions) {
            VHolderSeen seen;
            const VLockKey key = DirectionKey(direction);
            const VLockEnd end = LockKey(database, transaction, key, mark, deadline, waiting, seen);
            if (end == VLockEnd::Taken) continue;
            // The holder ended after the transaction began: one begun now
            // may take the direction, until the patience is out.
            if (end == VLockEnd::Changed && renewable && Clock::now() < deadline) {
                again = true;
                break;
            }
            if (end == VLockEnd::Cancelled) {
                // The clerk ended the import: nothing of it loads.
                for (const std::wstring& other : directions)
                    refused.insert_or_assign(other, Refusal(DirectionKey(other), end,
                                                            other == direction ? seen : VHolderSeen{}, patience));
                break;
            }
            refused.emplace(direction, Refusal(key, end, seen, patience));
        }
        if (!again) break;
        try {
            RenewTransaction(*database, transaction);
            if (renewed) *renewed = true;
        } catch (const VException& e) {
            GetLog().Write(VLogRecord(e.GetFullText(), 1));
            for (const std::wstring& direction : directions)
                refused.insert_or_assign(direction, Refusal(DirectionKey(direction), VLockEnd::Failed, {}, patience));
            return refused;
        }
    }
    // A lock row made is none of the clerk's changes.
    transaction.changed = changed;
    return refused;
}

std::optional<VDirectionRefusal> LockKeysInTransaction(const std::shared_ptr<VIBDatabase>& database,
                                                       VIBTransaction& transaction,
                                                       const std::function<std::vector<VLockKey>()>& written,
                                                       const VDirectionHolder& holder,
                                                       std::chrono::milliseconds patience,
                                                       const VDirectionWaiting& waiting) {
    const auto read = [&] {
        std::vector<VLockKey> keys = written();
        keys.erase(std::remove_if(keys.begin(), keys.end(),
                                  [](const VLockKey& key) {
                                      if (key.kind != VLockKey::Kind::Direction) return false;
                                      const std::optional<std::wstring> why = UnusableDirectionCode(key.code);
                                      if (why) VLogStream(1) << L"Направление не загружено: " << *why;
                                      return why.has_value();
                                  }),
                   keys.end());
        return Sorted(std::move(keys));
    };
    std::vector<VLockKey> keys = read();
    // Begun anew, the transaction loses none of the clerk's work.
    const bool changed = transaction.changed;
    const std::wstring mark = HolderMark(holder);
    const Clock::time_point deadline = Clock::now() + patience;
    const std::function<std::vector<VLockKey>()> reread = read;
    for (;;) {
        std::optional<VDirectionRefusal> refusal;
        VLockKey refused;
        VHolderSeen seen;
        bool roadJoined = false;
        const VLockEnd end =
            LockInOrder(database, transaction, keys, &reread, mark, deadline, waiting, 0, refused, seen, roadJoined);
        // The holder ended after the transaction began: one begun now may
        // take the key, until the patience is out.
        const bool again = end == VLockEnd::Changed && !changed && Clock::now() < deadline;
        if (!again && end != VLockEnd::Taken) refusal = Refusal(refused, end, seen, patience);
        if (!again) {
            // A lock row made is none of the clerk's changes.
            transaction.changed = changed;
            return refusal;
        }
        try {
            RenewTransaction(*database, transaction);
        } catch (const VException& e) {
            GetLog().Write(VLogRecord(e.GetFullText(), 1));
            return Refusal(keys.front(), VLockEnd::Failed, {}, patience);
        }
    }
}

void LetGoOfDirectionsUnchanged(VIBDatabase& database, VIBTransaction& transaction) noexcept {
    if (!transaction.IsActive() || transaction.changed) return;
    try {
        RenewTransaction(database, transaction);
    } catch (const VException& e) {
        GetLog().Write(VLogRecord(e.GetFullText(), 1));
    } catch (const std::exception& e) {
        VLogStream(1) << e.what();
    }
}

VSqlTexts DirectionLockStatementTexts() {
    return {{"direction lock", kLockSql},
            {"direction lock row", kLockRowSql},
            {"direction lock row saved", kLockRowSavedSql},
            {"direction lock holder mark", kHolderMarkSql},
            {"direction lock holder", kHolderSql},
            {"direction lock attachment", kAttachmentSql}};
}
