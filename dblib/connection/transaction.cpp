// Starting, committing and rolling back transactions on a connection.
#include <boost/format.hpp>
#include <atomic>
#include <exception>
#include <string>
#include <utility>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "dblib/client/ibapi.h"
#include "dblib/connection/database.h"

namespace {

const wchar_t* const NotConnected = L"Нет соединения с базой данных.";
const wchar_t* const BadHandle = L"Неверный дескриптор транзакции.";

// Read-write, in the server's default isolation (snapshot), waiting for a
// row another transaction holds no longer than kLockTimeoutSeconds.
const std::string& TransactionParameters() {
    static const std::string tpb = [] {
        // The version byte has to lead the parameter block; the lock timeout appended below
        // refines the wait mode.
        std::string b{char(isc_tpb_version3), char(isc_tpb_write), char(isc_tpb_concurrency), char(isc_tpb_wait)};
        ibapi::AppendDpbNumber(b, isc_tpb_lock_timeout, kLockTimeoutSeconds);
        return b;
    }();
    return tpb;
}

// The number of a transaction started now.
std::uint64_t NextStartNumber() {
    // Shared by all connections, hence atomic. The first number given is 1, which leaves 0 to mean
    // that no transaction is open.
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

}  // namespace

VIBTransaction VIBDatabase::StartTransaction() {
    if (!IsConnected()) throw V_SIMPLE_EXCEPTION(NotConnected, L"");
    isc_db_handle db = handle_;
    // The client expects a zero handle on entry and fills it in on success.
    isc_tr_handle tr = 0;
    const std::string& tpb = TransactionParameters();
    isc_start_transaction(status_, &tr, 1, &db, static_cast<unsigned short>(tpb.size()), tpb.data());
    if (ibapi::Failed(status_)) throw V_SIMPLE_EXCEPTION(L"Не удалось начать транзакцию.", GetErrorWText());
    // One shared cell per attachment, made by the first transaction and handed to each later one.
    // Through it they all learn at once when the connection ends.
    if (!attachment_) attachment_ = std::make_shared<VIBDatabase*>(this);
    VIBTransaction transaction(tr, attachment_);
    transaction.start_ = NextStartNumber();
    // The baseline for RollBackQuietly: a higher count at the end means that an exception arose
    // since this start.
    transaction.exceptions_ = std::uncaught_exceptions();
    // Registered by handle. Commit, Rollback and FollowTransaction take the handle out again, so
    // the set's size is the number of open transactions.
    open_.insert(tr);
    try {
        VLogStream(ibapi::kTransactionLogLevel) << L"Старт транзакции: " << GetTransactionInfo(transaction)
                               << L". Текущих транзакций: " << open_.size();
    } catch (...) {
        // The transaction is open and registered: its object closes it.
    }
    maxOpen_ = std::max<std::uint64_t>(maxOpen_, open_.size());
    return transaction;
}

void VIBDatabase::Commit(VIBTransaction& transaction) {
    if (!IsConnected()) throw V_RUNTIME_ERROR(std::wstring(NotConnected));
    if (transaction.handle_ == 0) throw V_RUNTIME_ERROR(std::wstring(BadHandle));
    // Asked for before the commit, because a closed transaction can no longer tell its number. If
    // the question fails, this throws and the transaction is still open.
    const std::string info = GetTransactionInfo(transaction);
    // The client clears the handle it is given once the commit succeeds. Working on a copy keeps
    // the object's handle for the erase below.
    isc_tr_handle tr = transaction.handle_;
    isc_commit_transaction(status_, &tr);
    // The handle leaves the open set only when the commit went through, so that
    // Disconnect still rolls back a transaction whose commit failed.
    if (ibapi::Failed(status_)) throw V_RUNTIME_ERROR(GetErrorWText());
    open_.erase(transaction.handle_);
    VLogStream(ibapi::kTransactionLogLevel) << L"Подтверждение транзакции: " << info << L". Текущих транзакций: " << open_.size();
    transaction.handle_ = 0;
    transaction.start_ = 0;
    transaction.changed = false;
}

// The transaction goes on under the same handle, so the open set and the start number stay
// untouched; only the changed flag is reset, since the work so far is saved.
void VIBDatabase::CommitRetaining(VIBTransaction& transaction) {
    if (!IsConnected()) throw V_SIMPLE_EXCEPTION(NotConnected, L"");
    if (transaction.handle_ == 0) throw V_SIMPLE_EXCEPTION(BadHandle, L"");
    const std::string info = GetTransactionInfo(transaction);
    isc_tr_handle tr = transaction.handle_;
    isc_commit_retaining(status_, &tr);
    if (ibapi::Failed(status_)) throw V_SIMPLE_EXCEPTION(L"Не удалось подтвердить транзакцию.", GetErrorWText());
    VLogStream(ibapi::kTransactionLogLevel) << L"Подтверждение транзакции без закрытия: " << info;
    transaction.changed = false;
}

// Returns normally if the work was either committed or rolled back. The commit's error goes to the
// log and is not passed on, so the caller cannot tell the two apart from the return.
void VIBDatabase::TryCommit(VIBTransaction& transaction) {
    bool failed = false;
    try {
        Commit(transaction);
    } catch (const std::exception& e) {
        VLogStream(1) << StringToWString(e.what());
        failed = true;
    } catch (const VException& e) {
        VLogStream(1) << e.GetMessage();
        failed = true;
    }
    // A failed commit leaves the handle in place, which is what lets the rollback run. It stands
    // outside the try, so an exception from it reaches the caller.
    if (failed) Rollback(transaction);
}

void VIBDatabase::Rollback(VIBTransaction& transaction) {
    if (!IsConnected()) throw V_SIMPLE_EXCEPTION(NotConnected, L"");
    if (transaction.handle_ == 0) throw V_SIMPLE_EXCEPTION(BadHandle, L"");
    const std::string info = GetTransactionInfo(transaction);
    // Unlike in Commit, the handle leaves the open set before the client call, so it is gone from
    // there even if the rollback fails.
    open_.erase(transaction.handle_);
    isc_tr_handle tr = transaction.handle_;
    isc_rollback_transaction(status_, &tr);
    if (ibapi::Failed(status_)) throw V_SIMPLE_EXCEPTION(L"Не удалось откатить транзакцию.", GetErrorWText());
    VLogStream(ibapi::kTransactionLogLevel) << L"Откат транзакции: " << info << L". Текущих транзакций: " << open_.size();
    transaction.handle_ = 0;
    transaction.start_ = 0;
    transaction.changed = false;
}

std::string VIBDatabase::GetTransactionInfo(const VIBTransaction& transaction) {
    if (!IsConnected()) throw V_SIMPLE_EXCEPTION(NotConnected, L"");
    if (transaction.handle_ == 0) throw V_SIMPLE_EXCEPTION(BadHandle, L"");
    isc_tr_handle tr = transaction.handle_;
    char items[] = {isc_info_tra_id};
    unsigned char answer[32] = {0};
    isc_transaction_info(status_, &tr, sizeof(items), items, sizeof(answer), reinterpret_cast<char*>(answer));
    if (ibapi::Failed(status_))
        throw V_SIMPLE_EXCEPTION(L"Не удалось получить информацию о транзакции.", GetErrorWText());
    // The answer is the item byte, a two-byte length with the low byte first, then the number in
    // the same byte order. A length of 4 followed by the bytes 57, 48, 0, 0 gives 57 + 48 * 256 =
    // 12345.
    int length = int(ibapi::VaxInteger(answer + 1, 2));
    // Rejects an answer to something else and a length that would not fit a 64-bit number or the
    // buffer.
    if (answer[0] != isc_info_tra_id || length < 0 || length > 8 || 3 + length > int(sizeof(answer)))
        throw V_SIMPLE_EXCEPTION(L"Не удалось получить информацию о транзакции.", L"");
    return (boost::format("%1%") % ibapi::VaxInteger(answer + 3, length)).str();
}

// Brings the object in line with the handle the client holds after a statement. It reads status_,
// so it has to run before another client call overwrites that statement's outcome.
void VIBDatabase::FollowTransaction(VIBTransaction& transaction, std::uint32_t handle, StatementEffect effect) {
    // Covers three cases: 5 to 0 is a close, 0 to 9 a start, and 5 to 9 a replacement. A handle
    // other than 0 gets a new start number, and the changed flag starts afresh.
    if (handle != transaction.handle_) {
        // The statement closed the transaction, or opened one in its place.
        if (transaction.handle_ != 0) open_.erase(transaction.handle_);
        if (handle != 0) {
            open_.insert(handle);
            maxOpen_ = std::max<std::uint64_t>(maxOpen_, open_.size());
        }
        transaction.handle_ = handle;
        transaction.start_ = handle != 0 ? NextStartNumber() : 0;
        transaction.changed = false;
        return;
    }
    // A failed statement in the same transaction leaves the flag as earlier statements set it.
    if (ibapi::Failed(status_)) return;
    if (effect == StatementEffect::MayChange) transaction.changed = true;
    if (effect == StatementEffect::EndsWork) transaction.changed = false;
}

// Clearing the shared cell makes every transaction of this attachment inactive at once. Dropping
// it afterwards makes the next StartTransaction create a new cell, so old objects do not come back
// to life on a new connection.
void VIBDatabase::EndAttachment() noexcept {
    if (!attachment_) return;
    *attachment_ = nullptr;
    attachment_.reset();
}

// --- The transaction object -------------------------------------------------

VIBTransaction::VIBTransaction(VIBTransaction&& other) noexcept
    : changed(other.changed),
      handle_(std::exchange(other.handle_, 0)),
      start_(std::exchange(other.start_, 0)),
      attachment_(std::move(other.attachment_)),
      exceptions_(other.exceptions_) {
    // The source now holds handle 0, so its destructor has nothing to roll back.
    other.changed = false;
}

VIBTransaction& VIBTransaction::operator=(VIBTransaction&& other) noexcept {
    // Without this check a self-move would roll back the very transaction it is meant to keep.
    if (this == &other) return *this;
    // Must come before the members are overwritten, since it needs the old handle and attachment.
    RollBackQuietly();
    changed = std::exchange(other.changed, false);
    handle_ = std::exchange(other.handle_, 0);
    start_ = std::exchange(other.start_, 0);
    attachment_ = std::move(other.attachment_);
    exceptions_ = other.exceptions_;
    return *this;
}

VIBTransaction::~VIBTransaction() { RollBackQuietly(); }

void VIBTransaction::RollBackQuietly() noexcept {
    // Nothing to do for an empty or moved-from object, or when the attachment has ended.
    if (handle_ == 0 || !attachment_ || !*attachment_) return;
    // Compares with the count at the start, so a transaction begun inside a cleanup with one
    // exception in flight counts as failed only at two.
    const bool failed = std::uncaught_exceptions() > exceptions_;
    // Saved first, because Rollback clears the flag.
    const bool lost = changed;
    try {
        (*attachment_)->Rollback(*this);
        if (failed)
            LogInfo(L"Транзакция отменена: работа прервана ошибкой, её изменения не сохранены.");
        else if (lost)
            LogInfo(L"Транзакция отменена: работа не подтверждена, её изменения не сохранены.");
    } catch (...) {
        // The connection is gone, and the transaction with it.
    }
}

VIBDatabase& VIBTransaction::Database() const {
    if (!attachment_ || !*attachment_) throw V_SIMPLE_EXCEPTION(NotConnected, L"");
    return **attachment_;
}

// Database() runs first in these three calls, so an object without a live attachment reports the
// missing connection, not a bad handle.
void VIBTransaction::Commit() { Database().Commit(*this); }

void VIBTransaction::CommitRetaining() { Database().CommitRetaining(*this); }

void VIBTransaction::Rollback() { Database().Rollback(*this); }
