// Preloaded into a program, makes every pipe of the file system fail to be
// made, as where the system refuses it (EPERM); each refusal touches the
// file named by TRELVIK_NOFIFO_MARK, where that is set.
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int Refuse() {
    if (const char* mark = getenv("TRELVIK_NOFIFO_MARK")) {
        const int fd = open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) close(fd);
    }
    errno = EPERM;
    return -1;
}

}  // namespace

extern "C" int mkfifo(const char*, mode_t) { return Refuse(); }
extern "C" int mkfifoat(int, const char*, mode_t) { return Refuse(); }
