// A disk whose every fsync takes HOLLYQUILL_FSYNC_DELAY_MS milliseconds before it is done, as on a
// network or failing disk: preloaded into a process (LD_PRELOAD), it stands in front of the C library's
// fsync.
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>

namespace {

using Fsync = int (*)(int);

void wait()
{
    const char *delay = std::getenv("HOLLYQUILL_FSYNC_DELAY_MS");
    const long ms = delay ? std::strtol(delay, nullptr, 10) : 0;
    timespec rest{ms / 1000, (ms % 1000) * 1000000};
    while (ms > 0 && nanosleep(&rest, &rest) != 0 && errno == EINTR) {
    }
}

} // namespace

extern "C" int fsync(int fd)
{
    static const Fsync real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
    const int saved = errno;
    wait();
    errno = saved;
    return real ? real(fd) : 0;
}
