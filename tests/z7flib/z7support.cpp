/*
 * Gives the ride-file tests a file platform that counts its calls and can fail, interrupt or stop
 * at a chosen one, and helpers that build blocks, store them and read them back. An armed override
 * compares its running count with a target and otherwise hands the call to VFilePlatform. Writes,
 * end changes, renames and syncs also share one count, so a single number can pick a stopping
 * point anywhere in a save. Block data goes through MakeBlock into a file, by Save or by AddBlock,
 * and returns through LoadData and DataOf.
 */
#include "z7support.h"

#include "common/test_support.h"
#include "common/waits.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

// RunProgram passes this on, so the child gets the environment of the test process.
extern char** environ;

namespace z7test {

void* FaultyPlatform::MapView(int file, std::uint64_t offset, std::size_t length, bool write) {
    // The count rises before the comparison, so a target of 0 never matches. With 4 calls made,
    // FailMap(2) sets the target 6: the sixth call fails and the seventh goes through again.
    if (++maps_ == mapFailsAt_) {
        errno = mapError_;
        return nullptr;
    }
    return VFilePlatform::MapView(file, offset, length, write);
}

bool FaultyPlatform::UnmapView(void* start, std::size_t length) {
    // A failed release still releases: the test only sees the report.
    const bool ok = VFilePlatform::UnmapView(start, length);
    // The report is faked after the real release, so that call cannot overwrite the errno set
    // here.
    if (++unmaps_ == unmapFailsAt_) {
        errno = EINVAL;
        return false;
    }
    return ok;
}

namespace {

// A kill: nothing after it runs, no buffer is flushed.
void StopHere() { ::kill(::getpid(), SIGKILL); }

}  // namespace

bool FaultyPlatform::SetEndOfFile(int file, std::uint64_t size) {
    // The stop comes before the change: StopAt(3) leaves the next two changes done and the third
    // not begun.
    if (++changes_ == stopAt_) StopHere();
    if (++setEnds_ == setEndFailsAt_) {
        errno = setEndError_;
        return false;
    }
    std::uint64_t current = 0;
    // Without a set room, or when the current size cannot be read, the system alone decides and
    // the room stays as it is.
    if (!freeSpaceSet_ || !GetFileSize(file, current)) return VFilePlatform::SetEndOfFile(file, size);
    // The size comparison comes first because the unsigned difference would wrap for a shrinking
    // file. With 100 bytes of room, growing from 50 to 200 needs 150 and fails.
    if (size > current && size - current > freeSpace_) {
        errno = ENOSPC;
        return false;
    }
    if (!VFilePlatform::SetEndOfFile(file, size)) return false;
    // Settled only after the real call succeeded: growing from 50 to 120 turns a room of 100 into
    // 30, and cutting back to 50 restores it.
    freeSpace_ = freeSpace_ + current - size;
    return true;
}

bool FaultyPlatform::ReadAt(int file, std::uint64_t offset, void* destination, std::size_t length) {
    if (++reads_ == actionAt_) action_();
    if (reads_ == readFailsAt_) {
        errno = EIO;
        return false;
    }
    // Adds the length asked for, before the real read; a read failed on request is not counted in
    // it.
    bytesRead_ += length;
    return VFilePlatform::ReadAt(file, offset, destination, length);
}

bool FaultyPlatform::WriteAt(int file, std::uint64_t offset, const void* source, std::size_t length) {
    if (++changes_ == stopAt_) StopHere();
    if (++writes_ == writeActionAt_) writeAction_();
    if (writes_ == writeFailsAt_) {
        // Half is rounded down, so 5 bytes leave 2 written. A single byte has no half and writes
        // nothing. errno is set afterwards, since this write may change it.
        if (shortWrite_ && length > 1) VFilePlatform::WriteAt(file, offset, source, length / 2);
        errno = EIO;
        return false;
    }
    return VFilePlatform::WriteAt(file, offset, source, length);
}

bool FaultyPlatform::ReplaceFile(const std::string& from, const std::string& to) {
    if (++changes_ == stopAt_) StopHere();
    // The member is emptied before the action runs, so the action fires once and may itself
    // replace a file without calling itself again.
    if (replaceAction_) std::exchange(replaceAction_, nullptr)();
    if (++replaces_ == replaceFailsAt_) {
        errno = EXDEV;
        return false;
    }
    return VFilePlatform::ReplaceFile(from, to);
}

bool FaultyPlatform::SyncFile(int file) {
    if (++changes_ == stopAt_) StopHere();
    if (syncAction_) std::exchange(syncAction_, nullptr)();
    if (++syncs_ == syncFailsAt_) {
        errno = syncError_;
        return false;
    }
    return VFilePlatform::SyncFile(file);
}

int FaultyPlatform::CreateBeside(const std::string& path, const VFileMark& mark, std::string& created) {
    const int file = VFilePlatform::CreateBeside(path, mark, created);
    // Runs only when a file was made, and stays armed for later ones, unlike the actions for sync
    // and replace.
    if (file >= 0 && createAction_) createAction_();
    return file;
}

bool FaultyPlatform::GetFileStamp(int file, VFileStamp& stamp) {
    // The action runs before the stamp is taken, so the stamp already shows what the action did to
    // the file.
    if (++stamps_ == stampActionAt_) stampAction_();
    return VFilePlatform::GetFileStamp(file, stamp);
}

bool FaultyPlatform::GetFreeSpace(int file, std::uint64_t& bytes) {
    if (!freeSpaceSet_) return VFilePlatform::GetFreeSpace(file, bytes);
    bytes = freeSpace_;
    return true;
}

// Fills a block passed by reference because ASSERT_TRUE works only in functions that return void.
void MakeBlock(VDataBlock& block, const TestBlock& wanted) {
    ASSERT_TRUE(block.Create(wanted.type, kStructuredElements, wanted.data.size(), 1, wanted.data.size(), 0, false,
                             wanted.compress));
    std::uint64_t position = 0;
    ASSERT_TRUE(block.PutBytes(wanted.data.data(), wanted.data.size(), position));
}

bool SaveBlock(VBaseDataFile& file, const TestBlock& wanted) {
    VDataBlock block;
    MakeBlock(block, wanted);
    return block.Save(file);
}

void AddStraight(VBaseDataFile& file, const TestBlock& wanted) {
    // Declared before the staging file, so it is destroyed after it and the file is closed before
    // its folder goes.
    testing_support::TempFolder folder;
    VBaseDataFile staging;
    Z7_NO_THROW(staging.Open(W(folder.File("staging")), 3));
    ASSERT_TRUE(SaveBlock(staging, wanted));
    const VBlockDescriptor* d = nullptr;
    Z7_NO_THROW(d = staging.LoadBlock(0));
    // Z7_NO_THROW records a failure and carries on, so d is still null here when LoadBlock threw.
    ASSERT_TRUE(d && d->header);
    bool added = false;
    // The header and data belong to the staging file, which therefore has to stay open until this
    // call is done.
    Z7_NO_THROW(added = file.AddBlock(d->header, d->data));
    EXPECT_TRUE(added);
}

bool SaveRecords(VBaseDataFile& file, std::uint32_t type, std::int32_t elementType, const std::string& data,
                 std::uint64_t recordCount, std::uint64_t recordSize, std::uint32_t userValue, bool compress) {
    VDataBlock block;
    if (!block.Create(type, elementType, data.size(), recordCount, recordSize, userValue, false, compress))
        return false;
    std::uint64_t position = 0;
    // Save runs only if the bytes were stored, so a refused block never reaches the file.
    return block.PutBytes(data.data(), data.size(), position) && block.Save(file);
}

bool IsMapped(const VBaseDataFile& file, std::uint32_t type) {
    const std::int64_t index = file.FindBlock(type, 0);
    // A negative index means there is no such block, which counts as not mapped; it must be ruled
    // out before the cast to an unsigned type.
    return index >= 0 && file.GetBlock(static_cast<std::size_t>(index)).header != nullptr;
}

// The members are ready before this body runs, in the order folder, path, file. They go in
// reverse, so the file closes before its folder is removed.
RideFile::RideFile() { Z7_NO_THROW(file.Open(W(path), 3)); }

void WriteNew(const std::string& path, const std::string& bytes) {
    // The result is ignored because there may be no file to remove.
    std::remove(path.c_str());
    testing_support::WriteBytes(path, bytes);
}

bool OpenForReading(VBaseDataFile& file, const std::string& path) {
    try {
        file.Open(W(path), 1);
        return true;
    } catch (const VSimpleException&) {
        // Only VSimpleException counts as a refusal; other exceptions reach the caller.
        return false;
    }
}

void WriteRideFile(const std::string& path, const std::vector<TestBlock>& blocks) {
    VBaseDataFile file;
    Z7_NO_THROW(file.Open(W(path), 3));
    for (const TestBlock& wanted : blocks) EXPECT_TRUE(SaveBlock(file, wanted)) << wanted.type;
}

std::string DataOf(const VDataBlock& block) {
    // The explicit size keeps zero bytes inside the data, and the copy outlives the block.
    return std::string(reinterpret_cast<const char*>(block.GetData()), block.GetDataSize());
}

std::string LoadData(VBaseDataFile& file, std::uint32_t type) {
    VDataBlock block;
    bool loaded = false;
    Z7_NO_THROW(loaded = block.Load(file, type, true));
    EXPECT_TRUE(loaded) << "block type " << type << ": " << WStringToUTF8(block.GetStatus());
    // A failed load yields an empty string, as an empty block would, but the test is already
    // marked as failed.
    return loaded ? DataOf(block) : std::string();
}

bool WriteArea(VBaseDataFile& file, std::string record) {
    // WriteHeaderArea gets no length, so the buffer must span the whole area. A longer record is
    // cut to it.
    record.resize(kHeaderAreaSize, '\0');
    return file.WriteHeaderArea(reinterpret_cast<const std::uint8_t*>(record.data()));
}

int RunProgram(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    // The pointers refer to the caller's strings, which must outlive the spawn. argv needs at
    // least the program's name, and the list must end with a null pointer.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
    int status = 0;
    if (!testing_support::WaitForChild(pid, status)) {
        ADD_FAILURE() << argv[0] << " had not ended at the wait's bound: killed";
        return -1;
    }
    // A child ended by a signal has no exit status and gives -1, which no real status (0 to 255)
    // equals.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string AclBytes(const std::vector<AclEntry>& entries) {
    std::string bytes;
    auto put = [&bytes](std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>(value >> shift & 0xFF));
    };
    put(2);
    for (const AclEntry& e : entries) {
        // Tag and permissions share one word, the tag in its low half: tag 0x02 with permissions 6
        // gives the bytes 02 00 06 00. Entries keep the caller's order; nothing is sorted here.
        put(std::uint32_t(e.tag) | std::uint32_t(e.permissions) << 16);
        put(e.id);
    }
    return bytes;
}

struct stat FileStatus(const std::string& path) {
    struct stat st {};
    // On failure the caller still gets a status, filled with zeros.
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

void AgeFile(const std::string& path) {
    const timespec dayBack{std::time(nullptr) - 86400, 0};
    // The first entry is the access time, the second the modification time; both go back 86400
    // seconds.
    const timespec times[2] = {dayBack, dayBack};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

std::string TimeOfChange(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    char text[64];
    // The nanoseconds are padded to nine digits: 5 ns must read ".000000005", as ".5" would mean
    // half a second.
    std::snprintf(text, sizeof text, "@%lld.%09ld", static_cast<long long>(st.st_mtim.tv_sec),
                  static_cast<long>(st.st_mtim.tv_nsec));
    return text;
}

std::uint32_t GetU32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    // Goes from the highest byte down: 78 56 34 12 gives 0x12345678. The unsigned cast keeps bytes
    // from 0x80 up from being sign-extended over the rest, and at() throws when the string is too
    // short.
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
    return value;
}

void PutU32(std::string& bytes, std::size_t at, std::uint32_t value) {
    // Overwrites four existing bytes and never lengthens the string, which is why U32 starts from
    // four zeros.
    for (int i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<char>(value >> (8 * i));
}

std::string U32(std::uint32_t v) {
    std::string bytes(4, '\0');
    PutU32(bytes, 0, v);
    return bytes;
}

}  // namespace z7test
