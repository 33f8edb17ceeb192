/*
 * Finds out, for a message, which processes hold a lock on a file. LockHoldersText stats the path,
 * LockHolders matches that device and inode against the rows of /proc/locks, and ProcessText and
 * HasOpen then look up each process named there. These sources are read one after another, so a
 * process may end in between; what cannot be read becomes an empty optional or a wording of doubt.
 */
#include "common/lockholders.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace testing_support {

namespace {

// The longest command line a message quotes.
constexpr size_t kCommandLineShown = 300;

// Whether the process has the file open: false when it has not, nothing
// when its files cannot be looked into.
std::optional<bool> HasOpen(pid_t pid, const struct stat& file) {
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    DIR* open = opendir(folder.c_str());
    // An empty optional does not equal false, so LockHoldersText adds no remark about a process
    // whose descriptors cannot be listed.
    if (!open) return std::nullopt;
    bool found = false;
    while (const dirent* entry = readdir(open)) {
        struct stat info;
        // stat follows the descriptor's link to the open file itself, so a file renamed since
        // still matches; a descriptor closed since it was listed is passed over.
        if (entry->d_name[0] == '.' || stat((folder + "/" + entry->d_name).c_str(), &info) != 0) continue;
        if (info.st_dev == file.st_dev && info.st_ino == file.st_ino) {
            found = true;
            break;
        }
    }
    closedir(open);
    return found;
}

}  // namespace

std::optional<std::vector<LockHolder>> LockHolders(dev_t device, ino_t inode) {
    std::ifstream table("/proc/locks");
    if (!table) return std::nullopt;
    std::vector<LockHolder> holders;
    // "1: FLOCK  ADVISORY  WRITE 123 fe:00:4567 0 EOF"; a waiter's line has
    // "->" after the number.
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string index, kind, mode, access, pid, file;
        // The arrow of a waiter's row shifts the later fields by one, so the row is dropped before
        // they are read.
        if (!(fields >> index >> kind) || kind == "->") continue;
        if (!(fields >> mode >> access >> pid >> file)) continue;
        unsigned fileMajor = 0, fileMinor = 0;
        std::uintmax_t fileInode = 0;
        // The device numbers are hexadecimal, the inode decimal: "fe:00:4567" gives major 254,
        // minor 0 and inode 4567.
        if (std::sscanf(file.c_str(), "%x:%x:%" SCNuMAX, &fileMajor, &fileMinor, &fileInode) != 3) continue;
        if (fileMajor != major(device) || fileMinor != minor(device) || fileInode != inode) continue;
        LockHolder holder;
        holder.kind = kind;
        holder.exclusive = access == "WRITE";
        const long taker = std::strtol(pid.c_str(), nullptr, 10);
        holder.pid = taker > 0 ? pid_t(taker) : 0;
        holders.push_back(holder);
    }
    // getline ends the loop at the end of the table and on a read error alike; without this test a
    // partial list would pass for a complete one.
    if (table.bad()) return std::nullopt;
    return holders;
}

std::string ProcessText(pid_t pid) {
    if (pid <= 0) return "a process of unknown pid";
    const std::string folder = "/proc/" + std::to_string(pid);
    const std::string named = "pid " + std::to_string(pid);
    std::ifstream file(folder + "/cmdline", std::ios::binary);
    std::string line{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // A zombie's command line opens but reads empty, so only a missing /proc folder shows that the
    // process is gone.
    if (!file.is_open() || line.empty()) {
        struct stat info;
        if (stat(folder.c_str(), &info) != 0 && errno == ENOENT) return named + " (no longer running)";
        return named + " (command line unknown)";
    }
    while (!line.empty() && line.back() == '\0') line.pop_back();
    if (line.size() > kCommandLineShown) line = line.substr(0, kCommandLineShown) + "...";
    // NUL bytes separate the arguments: "ls\0-l\0" lost its last one above and becomes "ls -l".
    // The cast keeps UTF-8 bytes from 0x80 up from counting as negative and turning into "?".
    for (char& c : line)
        if (c == '\0')
            c = ' ';
        else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    return named + " (" + line + ")";
}

std::string LockHoldersText(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return std::string("held by unknown holders: the file cannot be found: ") + std::strerror(errno);
    const auto holders = LockHolders(info.st_dev, info.st_ino);
    if (!holders) return "held by unknown holders: /proc/locks cannot be read";
    if (holders->empty()) return "held by nobody";
    std::string text = "held by ";
    for (size_t i = 0; i < holders->size(); ++i) {
        const LockHolder& holder = (*holders)[i];
        if (i > 0) text += ", ";
        text += ProcessText(holder.pid) + (holder.exclusive ? " exclusive" : " shared");
        if (holder.kind != "FLOCK") text += " (" + holder.kind + " lock)";
        // The taker may have handed the file on and closed it, or be gone
        // with its number given to another process.
        if (holder.pid > 0 && HasOpen(holder.pid, info) == false) text += ", which has the file open no longer";
    }
    return text;
}

}  // namespace testing_support
