#pragma once
// The file a backup to this side is written into, and the copy of what the
// local server writes into a pipe as it comes.
#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

#include "dblib/services/leftovers.h"

// The backup's file while it is written: beside the target under a name of
// its own ("<name>.XXXX.part", made new, never over another file), recorded
// as this process's (VLeftoverRecord) from the start, and given the target's
// name only whole (Keep). Removed with this object otherwise. Made with the
// mode given, less this process's umask. Failures throw std::runtime_error
// "Не удалось записать файл <target>: <the system's reason>".
class VBackupPart {
public:
    explicit VBackupPart(const std::string& target, mode_t mode = 0666);
    ~VBackupPart();
    VBackupPart(const VBackupPart&) = delete;
    VBackupPart& operator=(const VBackupPart&) = delete;

    const std::string& Path() const { return path_; }
    const std::string& Target() const { return target_; }
    // Appends the bytes; after a failure nothing more is written, and the
    // failure is thrown by ThrowWriteFailure and Keep.
    void Write(const char* bytes, size_t size);
    bool Failed() const { return error_ != 0; }
    void ThrowWriteFailure() const;
    // Empties the file for a backup that starts over.
    void Restart();
    // Closes the file, checks that it reads as a backup ("Файл резервной
    // копии не записан: <target>: полученные байты не начинаются как
    // резервная копия БД" otherwise) and renames it to the target,
    // replacing a file of that name.
    void Keep();

private:
    std::string target_;
    std::string path_;
    int file_ = -1;
    int error_ = 0;
    bool kept_ = false;
    VLeftoverRecord record_;
};

// Ends the server's wait on the pipe should this process die alone. The
// server opens the pipe to write only once a reader has it, and waits
// without end where none ever comes. A small process of its own session (so
// that a signal to this process's group spares it) holds nothing but a pipe
// from this one; when that pipe ends without a word, as it does with this
// process, it closes the pipe's folder to the server (mode 0700 empties the
// mask of its access list: a later open fails, and no file can be made in
// the pipe's place), opens the backup pipe to read (a server waiting to open
// it goes on) and closes it (the server's first write fails), then ends.
// Where it dies with this process (all of a user's processes ended at once),
// the path the server is given ends the wait instead (VPipeCopy::ServerPath).
// Throws std::runtime_error where it cannot be started.
class VPipeWatch {
public:
    explicit VPipeWatch(const std::string& pipe);
    // Tells the watch that this process is done with the pipe and waits for
    // its end.
    ~VPipeWatch();
    VPipeWatch(const VPipeWatch&) = delete;
    VPipeWatch& operator=(const VPipeWatch&) = delete;

private:
    int alive_ = -1;
    pid_t watch_ = -1;
};

// Copies what the server writes into the pipe to the part file, on a thread
// of its own, as it arrives. A write that fails ends the copy and closes the
// pipe, so that the server's next write fails and its backup stops.
class VPipeCopy {
public:
    // Opens the pipe for reading (it must be there and be a pipe) and starts.
    VPipeCopy(const std::string& pipe, VBackupPart& part);
    // Stops and waits for the thread.
    ~VPipeCopy();
    VPipeCopy(const VPipeCopy&) = delete;
    VPipeCopy& operator=(const VPipeCopy&) = delete;

    // The pipe's path as the server is to open it: through the entry of the
    // copy's thread among this process's threads in the system's list of
    // processes ("/proc/<process>/task/<thread>/../../../..", then the
    // pipe's own path). It leads to the pipe while the thread runs, and to
    // nothing once it ended: a server that comes to open the pipe after this
    // process died, whatever else died with it, fails at once instead of
    // waiting for a reader without end. A thread's entry goes with the
    // thread, where a process's own stays until its parent reaps it; the
    // process's number keeps a new thread that took the thread's number
    // from opening the way again. Only a server caught between its walk of
    // the path and its open by the end of this process (microseconds of the
    // system's own work) may still wait. The numbers are those of the
    // system's list this process sees, and only where that list shows the
    // server's processes with their own numbers (the server's PID
    // namespace): in a namespace of its own (a container, a sandbox) this
    // process's numbers would name another process or none on the server's
    // side. Empty where no such path can be given (another namespace, a list
    // that hides the server's processes, a relative pipe path).
    const std::string& ServerPath() const { return serverPath_; }
    std::uint64_t Copied() const { return copied_; }
    // After the server's action ended: copies what is left until the server
    // has closed its end (at once where it never opened it) and waits for
    // the thread. False when the server's end stayed open a minute longer.
    bool Finish();

private:
    void Run();

    VBackupPart& part_;
    int pipe_ = -1;
    std::string serverPath_;
    std::atomic<std::uint64_t> copied_{0};
    // The action ended: what is left is copied, then the copy ends.
    std::atomic<bool> ending_{false};
    // The copy ends at once.
    std::atomic<bool> stopping_{false};
    bool whole_ = true;
    std::thread thread_;
};
