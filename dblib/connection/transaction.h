#pragma once
// A transaction started on a connection. The object owns the transaction: it
// moves but never copies, and when it goes while the transaction is still
// open (a scope left without a commit, an exception, a holder dropped) it
// rolls the work back. The log says so when an exception ends the scope or
// when changes are lost; a reading that ends without a commit stays quiet.
// Only VIBDatabase::StartTransaction makes an open one.
#include <cstdint>
#include <memory>
#include <utility>

class VIBDatabase;

// How long a statement waits for a row that another transaction holds
// before it fails with a lock conflict.
constexpr int kLockTimeoutSeconds = 3;

class VIBTransaction {
public:
    // Holds no transaction; one is moved in from StartTransaction.
    VIBTransaction() = default;
    VIBTransaction(VIBTransaction&& other) noexcept;
    // Rolls back what this object still holds, then takes the other's.
    VIBTransaction& operator=(VIBTransaction&& other) noexcept;
    // Rolls back what is still open; never throws.
    ~VIBTransaction();
    VIBTransaction(const VIBTransaction&) = delete;
    VIBTransaction& operator=(const VIBTransaction&) = delete;

    // Open, on an attachment that has not ended.
    bool IsActive() const { return handle_ != 0 && attachment_ && *attachment_; }
    // The client's handle; 0 when no transaction is open.
    std::uint32_t GetHandle() const { return handle_; }
    // Which transaction the object holds: every start on a connection of this
    // process, a statement's included, gives a number no other start gave; 0
    // when none is open. A retaining commit or rollback keeps the number, as
    // the server keeps the snapshot the transaction reads.
    std::uint64_t GetStartNumber() const { return IsActive() ? start_ : 0; }

    // Ends the work: the object holds no transaction afterwards. A failed
    // commit throws, and the work is rolled back when the object goes.
    void Commit();
    // Saves the work so far and goes on in the same transaction.
    void CommitRetaining();
    void Rollback();

    // A statement that may have changed data ran since the start or the last commit.
    bool changed = false;

private:
    friend class VIBDatabase;
    // The connection's attachment, cleared when it detaches or goes: a
    // transaction outliving it has been rolled back with it.
    using Attachment = std::shared_ptr<VIBDatabase*>;

    VIBTransaction(std::uint32_t handle, Attachment attachment) : handle_(handle), attachment_(std::move(attachment)) {}
    VIBDatabase& Database() const;
    void RollBackQuietly() noexcept;

    std::uint32_t handle_ = 0;
    std::uint64_t start_ = 0;
    Attachment attachment_;
    // Exceptions in flight when the transaction started: more at the end
    // means an exception ends its scope.
    int exceptions_ = 0;
};
