/*
 * Replaces fsync for the whole program and, between start() and stop(), logs what each descriptor
 * names before passing the call to the C library. One mutex guards both the flag and the log, so
 * flushes on several threads are logged one after another. A descriptor that cannot be resolved is
 * flushed but not logged.
 */
#include "FsyncSpy.h"

#include <QDir>
#include <QFile>
#include <dlfcn.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::mutex guard;
bool recording = false;
std::vector<FsyncSpy::Call> calls;

void record(int fd)
{
    char link[PATH_MAX];
    // readlink writes no terminator, so n is the only mark of the path's end.
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link - 1);
    struct stat info;
    if (n < 0 || ::fstat(fd, &info) != 0)
        return;
    FsyncSpy::Call call;
    call.path = QFile::decodeName(QByteArray(link, n));
    call.folder = S_ISDIR(info.st_mode);
    if (call.folder)
        call.names = QDir(call.path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                   QDir::NoDotAndDotDot,
                                               QDir::Name);
    calls.push_back(std::move(call));
}

} // namespace

// Stands before the C library's fsync in this program.
extern "C" int fsync(int fd)
{
    using Real = int (*)(int);
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "fsync"));
    {
        std::lock_guard lock(guard);
        if (recording)
            record(fd);
    }
    return real(fd);
}

namespace FsyncSpy {

void start()
{
    std::lock_guard lock(guard);
    calls.clear();
    recording = true;
}

std::vector<Call> stop()
{
    std::lock_guard lock(guard);
    recording = false;
    return std::move(calls);
}

} // namespace FsyncSpy
