#pragma once
// Helpers of the ride-file tests: a platform whose calls fail on request,
// ride files written block by block, and exception texts.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "baselib/exceptions.h"
#include "common/test_support.h"
#include "baselib/text.h"
#include "z7flib/datablock.h"
#include "z7flib/datafile.h"
#include "z7flib/fileplatform.h"

namespace z7test {

// Block types of the ride file that the tests write or damage.
constexpr std::uint32_t kSideways = 131;
constexpr std::uint32_t kHistory = 132;
constexpr std::uint32_t kOversteps = 210;

inline std::wstring W(const std::string& path) { return StringToWString(path); }

// The message of the VSimpleException that the call throws; "" when it
// throws none. Other exceptions pass.
template <class F>
std::wstring ThrownMessage(F&& call) {
    try {
        call();
    } catch (const VSimpleException& e) {
        return e.GetMessage();
    }
    return L"";
}

// Runs a call that must not throw; a VException fails the test with its texts.
#define Z7_NO_THROW(statement)                                                    \
    do {                                                                          \
        try {                                                                     \
            statement;                                                            \
        } catch (const VException& e) {                                           \
            ADD_FAILURE() << "VException: " << WStringToUTF8(e.GetFullText());    \
        }                                                                         \
    } while (false)

// The system's calls with a chosen granularity; single calls fail on request.
class FaultyPlatform : public VFilePlatform {
public:
    explicit FaultyPlatform(std::uint64_t granularity = 65536) : granularity_(granularity) {}

    std::uint64_t GetGranularity() const override { return granularity_; }
    void* MapView(int file, std::uint64_t offset, std::size_t length, bool write) override;
    bool UnmapView(void* start, std::size_t length) override;
    bool SetEndOfFile(int file, std::uint64_t size) override;
    bool GetFreeSpace(int file, std::uint64_t& bytes) override;
    bool ReadAt(int file, std::uint64_t offset, void* destination, std::size_t length) override;
    bool WriteAt(int file, std::uint64_t offset, const void* source, std::size_t length) override;
    bool ReplaceFile(const std::string& from, const std::string& to) override;
    bool SyncFile(int file) override;
    bool GetFileStamp(int file, VFileStamp& stamp) override;
    int CreateBeside(const std::string& path, const VFileMark& mark, std::string& created) override;

    // The n-th call from now on (1 = the next one) fails with the error.
    void FailMap(int n, int error = ENOMEM) { mapFailsAt_ = maps_ + n, mapError_ = error; }
    void FailUnmap(int n) { unmapFailsAt_ = unmaps_ + n; }
    void FailSetEnd(int n, int error = ENOSPC) { setEndFailsAt_ = setEnds_ + n, setEndError_ = error; }
    // The room of a disk from now on: GetFreeSpace answers it, a growth of a
    // file past it fails with ENOSPC, and what files grow by takes from it
    // (what they are cut by gives back).
    void SetFreeSpace(std::uint64_t bytes) { freeSpace_ = bytes, freeSpaceSet_ = true; }
    void FailRead(int n) { readFailsAt_ = reads_ + n; }
    // A failed write writes nothing, unless it is short: its first half is
    // written before the error.
    void FailWrite(int n, bool shortWrite = false) { writeFailsAt_ = writes_ + n, shortWrite_ = shortWrite; }
    void FailReplace(int n) { replaceFailsAt_ = replaces_ + n; }
    void FailSync(int n, int error = EIO) { syncFailsAt_ = syncs_ + n, syncError_ = error; }
    // Ends the process at once, as a kill does, just before the n-th call from
    // now on that changes a file: a write, a change of its end, a sync or a
    // rename.
    void StopAt(int n) { stopAt_ = changes_ + n; }
    int ChangeCount() const { return changes_; }
    // Runs the action just before the n-th read (or write) from now on: the
    // points where another program changes the file in the tests.
    void BeforeRead(int n, std::function<void()> action) { actionAt_ = reads_ + n, action_ = std::move(action); }
    void BeforeWrite(int n, std::function<void()> action) {
        writeActionAt_ = writes_ + n, writeAction_ = std::move(action);
    }
    // Runs the action just before the next file is written to the disk: a
    // save's new file, before the last look at the old one.
    void BeforeSync(std::function<void()> action) { syncAction_ = std::move(action); }
    // Runs the action just before the next rename of a file onto another's
    // name: after a save's last look at the old file.
    void BeforeReplace(std::function<void()> action) { replaceAction_ = std::move(action); }
    // Runs the action just before the n-th look at a file's stamp from now on:
    // between two writes, before the question the second one asks.
    void BeforeStamp(int n, std::function<void()> action) {
        stampActionAt_ = stamps_ + n, stampAction_ = std::move(action);
    }
    int StampCount() const { return stamps_; }
    // Runs the action just after each file made beside another.
    void AfterCreateBeside(std::function<void()> action) { createAction_ = std::move(action); }
    int ReadCount() const { return reads_; }
    std::uint64_t BytesRead() const { return bytesRead_; }
    int WriteCount() const { return writes_; }
    int SetEndCount() const { return setEnds_; }
    int SyncCount() const { return syncs_; }
    int ReplaceCount() const { return replaces_; }
    int MapCount() const { return maps_; }

private:
    std::uint64_t granularity_;
    int maps_ = 0, mapFailsAt_ = 0, mapError_ = 0;
    int unmaps_ = 0, unmapFailsAt_ = 0;
    int setEnds_ = 0, setEndFailsAt_ = 0, setEndError_ = 0;
    int reads_ = 0, readFailsAt_ = 0, actionAt_ = 0;
    std::uint64_t bytesRead_ = 0;
    int writes_ = 0, writeFailsAt_ = 0, writeActionAt_ = 0;
    bool shortWrite_ = false;
    int replaces_ = 0, replaceFailsAt_ = 0;
    int syncs_ = 0, syncFailsAt_ = 0, syncError_ = 0;
    int changes_ = 0, stopAt_ = 0;
    int stamps_ = 0, stampActionAt_ = 0;
    std::function<void()> stampAction_;
    std::function<void()> createAction_;
    std::function<void()> action_;
    std::function<void()> writeAction_;
    std::function<void()> syncAction_;
    std::function<void()> replaceAction_;
    std::uint64_t freeSpace_ = 0;
    bool freeSpaceSet_ = false;
};

// One block to write: its type and data, compressed or not.
struct TestBlock {
    std::uint32_t type;
    std::string data;
    bool compress = false;
};

// A block of the data created for saving (element type 10, one record).
void MakeBlock(VDataBlock& block, const TestBlock& wanted);
// Saves the block into the open file; the block's result.
bool SaveBlock(VBaseDataFile& file, const TestBlock& wanted);
// Adds the block by AddBlock, past Save's replacement: so a file gets a second
// block of a type.
void AddStraight(VBaseDataFile& file, const TestBlock& wanted);
// Saves a block of records with every header value chosen: the parameter
// blocks and their refusals.
bool SaveRecords(VBaseDataFile& file, std::uint32_t type, std::int32_t elementType, const std::string& data,
                 std::uint64_t recordCount, std::uint64_t recordSize, std::uint32_t userValue = 0,
                 bool compress = false);
// Little-endian values as block data.
template <class T>
std::string ValueBytes(const std::vector<T>& values) {
    return std::string(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
}
// Whether the first block of the type is mapped in the file.
bool IsMapped(const VBaseDataFile& file, std::uint32_t type);
// A new ride file in a fresh temporary folder, open.
struct RideFile {
    testing_support::TempFolder folder;
    std::string path = folder.File("ride.z7f");
    VBaseDataFile file;
    RideFile();
};
// Writes the bytes as a new file: rewriting a file in place would make the
// file system flush it on every close.
void WriteNew(const std::string& path, const std::string& bytes);
// Opens a file, damaged perhaps, for reading; false when the file layer
// refuses it.
bool OpenForReading(VBaseDataFile& file, const std::string& path);
// Creates the file and saves the blocks one after the other.
void WriteRideFile(const std::string& path, const std::vector<TestBlock>& blocks);
// The data of the first block of the type, loaded with a copy; fails the
// test when it does not load.
std::string LoadData(VBaseDataFile& file, std::uint32_t type);
std::string DataOf(const VDataBlock& block);

// Writes the record, zero-filled to the 1020 bytes of the header area, into
// the file's header area; WriteHeaderArea's result.
bool WriteArea(VBaseDataFile& file, std::string record);

// Runs the program (found on the path) with the arguments and waits for it;
// its exit status, -1 when it did not start or end normally.
int RunProgram(const std::vector<std::string>& argv);
// An access list as the kernel keeps it in "system.posix_acl_access" (or
// "_default"): a version, then entries of tag, permissions and id, ordered
// by tag.
struct AclEntry {
    std::uint16_t tag;
    std::uint16_t permissions;
    std::uint32_t id;
};
constexpr std::uint16_t kAclUserObj = 0x01, kAclUser = 0x02, kAclGroupObj = 0x04, kAclMask = 0x10, kAclOther = 0x20;
constexpr std::uint32_t kAclNoId = 0xFFFFFFFF;
std::string AclBytes(const std::vector<AclEntry>& entries);

// The file's status (its links followed); fails the test when there is none.
struct stat FileStatus(const std::string& path);
// Sets the file's time of change a day back, as a recorded ride's would be.
void AgeFile(const std::string& path);
// The file's time of change as touch -d takes it: "@seconds.nanoseconds".
std::string TimeOfChange(const std::string& path);

// Little-endian numbers in a byte string.
std::uint32_t GetU32(const std::string& bytes, std::size_t at);
// Four little-endian bytes of the value.
std::string U32(std::uint32_t v);
void PutU32(std::string& bytes, std::size_t at, std::uint32_t value);

}  // namespace z7test
