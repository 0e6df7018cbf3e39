// FileSystem: atomic writes and copies, folders, removals, renames and stale temporary files.
#include "Platform/FileSystem.h"
#include "Platform/FileSystemInternals.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <stdio.h>
#include <system_error>
#include <vector>

namespace FileSystem {

using namespace Internals;

namespace {

bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

std::atomic<unsigned> temporaryCounter{0};

// The longest name a file can have on the file systems in use (NAME_MAX), in bytes.
constexpr size_t longestName = 255;

// "." + name + suffix, name cut at the end of a UTF-8 character where the whole would be too long.
std::string temporaryName(const std::string &name, const std::string &suffix)
{
    const size_t room = longestName - 1 - suffix.size();
    size_t kept = std::min(name.size(), room);
    if (kept < name.size()) {
        while (kept > 1 && (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80)
            --kept; // not inside a character: the name must stay readable to be found again
    }
    return "." + name.substr(0, kept) + suffix;
}

// The mark of this machine in the names of its temporaries: "." + "m" + 8 hexadecimal digits, from a
// hash of the machine's id (its host name without one), so that the id itself is not shown.
const std::string &machineMark()
{
    static const std::string mark = [] {
        QByteArray id = QSysInfo::machineUniqueId();
        if (id.isEmpty())
            id = QSysInfo::machineHostName().toUtf8();
        if (id.isEmpty())
            return std::string();
        const QByteArray hash = QCryptographicHash::hash("Hollyquill " + id, QCryptographicHash::Sha256);
        return ".m" + hash.toHex().left(8).toStdString();
    }();
    return mark;
}

// A new hidden file beside name in an open folder, opened for writing; its name in temporary.
int createTemporary(int folder, const std::string &name, std::string &temporary)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = temporaryName(name, machineMark() + "." + std::to_string(::getpid()) + "-" +
                                            std::to_string(temporaryCounter.fetch_add(1)) + ".tmp");
        const int fd =
            ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// The temporary file of an atomic write in an open folder, removed unless it was renamed over its target.
struct Temporary {
    explicit Temporary(int f) : folder(f) {}
    ~Temporary()
    {
        if (created && !done)
            ::unlinkat(folder, name.c_str(), 0);
    }
    Temporary(const Temporary &) = delete;
    Temporary &operator=(const Temporary &) = delete;
    // Creates the file beside target.
    bool create(const std::string &target)
    {
        file.fd = createTemporary(folder, target, name);
        created = file.fd >= 0;
        return created;
    }
    bool fail(ErrorOut error) const
    {
        setError(error, errno);
        return false;
    }

    int folder;
    std::string name;
    Descriptor file{-1};
    bool created = false;
    bool done = false; // renamed over its target
};

// Gives the temporary file the permission bits of the regular file it replaces; a new file keeps the
// default it was created with.
bool keepMode(const Temporary &temporary, const std::string &target)
{
    struct stat info;
    if (::fstatat(temporary.folder, target.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(info.st_mode))
        return true;
    return ::fchmod(temporary.file.fd, info.st_mode & 0777) == 0;
}

// Flushes and closes the temporary file, renames it over target in the same folder, then flushes the
// folder so that the rename outlives a crash. The file is in place once renamed: a folder that cannot
// be flushed (some file systems refuse) does not undo the write.
bool finish(Temporary &temporary, const std::string &target, ErrorOut error)
{
    if (!keepMode(temporary, target) || ::fsync(temporary.file.fd) != 0 ||
        ::close(temporary.file.release()) != 0 ||
        ::renameat(temporary.folder, temporary.name.c_str(), temporary.folder, target.c_str()) != 0)
        return temporary.fail(error);
    temporary.done = true;
    (void)::fsync(temporary.folder);
    return true;
}

// Removes what is at name in an open folder, a whole tree for a folder; links are removed, never
// followed. Something already gone is fine.
bool removeTree(int folder, const std::string &name)
{
    if (::unlinkat(folder, name.c_str(), 0) == 0 || errno == ENOENT)
        return true;
    if (errno != EISDIR)
        return false;
    const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    DIR *dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!dir) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    std::vector<std::string> names;
    while (const dirent *e = ::readdir(dir)) {
        const std::string inner = e->d_name;
        if (inner != "." && inner != "..")
            names.push_back(inner);
    }
    bool removed = true;
    for (const std::string &inner : names)
        removed = removeTree(::dirfd(dir), inner) && removed;
    ::closedir(dir);
    return removed && (::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT);
}

} // namespace

bool writeAtomically(const QString &path, const QByteArray &bytes, ErrorOut error, Origin origin)
{
    const OpenPlace place(path, origin);
    if (!place.ok(error))
        return false;
    Temporary temporary(place.folder.fd);
    if (!temporary.create(place.name))
        return temporary.fail(error);
    if (!writeAll(temporary.file.fd, bytes.constData(), size_t(bytes.size())))
        return temporary.fail(error);
    return finish(temporary, place.name, error);
}

namespace {

using SteadyClock = std::chrono::steady_clock;

// Puts a durable temporary file in place of target, whatever regular file, link or other entry (not a
// folder) is there: swapped when the file system can, so that what it displaced is known.
Replacement swapIn(Temporary &temporary, const std::string &target, bool present, SteadyClock::time_point look)
{
    Replacement done;
    const int folder = temporary.folder;
    const char *from = temporary.name.c_str();
    const char *to = target.c_str();
    int outcome = present ? ::renameat2(folder, from, folder, to, RENAME_EXCHANGE)
                          : ::renameat2(folder, from, folder, to, RENAME_NOREPLACE);
    if (outcome != 0 && errno == ENOENT && present) // gone meanwhile
        outcome = ::renameat2(folder, from, folder, to, RENAME_NOREPLACE);
    if (outcome != 0 && errno == EEXIST) { // made meanwhile: look again
        done.result = Replacement::Result::declined;
        return done;
    }
    if (outcome == 0) {
        done.swapped = true;
    } else if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP) {
        outcome = ::renameat(folder, from, folder, to); // a file system that cannot swap
    }
    done.window = SteadyClock::now() - look;
    if (outcome != 0) {
        done.code = errno;
        return done;
    }
    temporary.done = true;
    if (done.swapped && present) {
        struct stat info;
        if (::fstatat(folder, from, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode)) {
            // A folder put there meanwhile goes back: a folder is never replaced.
            (void)::renameat2(folder, from, folder, to, RENAME_EXCHANGE);
            (void)::unlinkat(folder, from, 0);
            done.code = EISDIR;
            return done;
        }
        done.displaced = readRegularIn(folder, from);
        (void)::unlinkat(folder, from, 0);
    }
    (void)::fsync(folder);
    done.result = Replacement::Result::replaced;
    return done;
}

// The modification date a file is given, the access date left as it is.
bool setDate(int fd, FileTime date)
{
    const auto since = date.time_since_epoch();
    const auto seconds = std::chrono::floor<std::chrono::seconds>(since);
    const struct timespec times[2] = {{0, UTIME_OMIT},
                                      {time_t(seconds.count()), long((since - seconds).count())}};
    return ::futimens(fd, times) == 0;
}

} // namespace

Replacement replaceChecked(const QString &path, const QByteArray &bytes,
                           const std::function<bool(const std::optional<Entry> &)> &accept,
                           std::optional<FileTime> dated)
{
    Replacement failed;
    const OpenPlace place(path);
    Temporary temporary(place.folder.fd);
    struct stat written;
    if (place.folder.fd < 0 || !temporary.create(place.name) ||
        !writeAll(temporary.file.fd, bytes.constData(), size_t(bytes.size())) ||
        (dated && !setDate(temporary.file.fd, *dated)) || !keepMode(temporary, place.name) ||
        ::fsync(temporary.file.fd) != 0 || ::fstat(temporary.file.fd, &written) != 0 ||
        ::close(temporary.file.release()) != 0) {
        failed.code = place.folder.fd < 0 ? place.code : errno;
        return failed;
    }
    const SteadyClock::time_point look = SteadyClock::now();
    struct stat info;
    const bool present = ::fstatat(place.folder.fd, place.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    if (present && S_ISDIR(info.st_mode)) {
        failed.code = EISDIR; // as a rename over a folder fails
        return failed;
    }
    std::optional<Entry> seen;
    if (present) {
        seen = Entry{};
        seen->name = QString::fromStdString(place.name);
        describe(*seen, info);
    }
    if (!accept(seen)) {
        Replacement declined;
        declined.result = Replacement::Result::declined;
        declined.seen = std::move(seen);
        return declined;
    }
    Replacement done = swapIn(temporary, place.name, present, look);
    done.seen = std::move(seen);
    done.placed.name = QString::fromStdString(place.name);
    done.placed.kind = Kind::regular;
    done.placed.modified = timeOf(written.st_mtim);
    done.placed.size = qint64(written.st_size);
    done.placed.inode = quint64(written.st_ino);
    return done;
}

QString errorText(int code)
{
    QString text;
    setError(&text, code);
    return text;
}

bool copyRegular(const QString &from, const QString &to, ErrorOut error)
{
    const OpenPlace source(from);
    if (!source.ok(error))
        return false;
    struct stat info;
    Descriptor input(openRegularForReading(source.folder.fd, source.name, &info));
    if (input.fd < 0) {
        setError(error, errno);
        return false;
    }
    const OpenPlace target(to);
    if (!target.ok(error))
        return false;
    Temporary temporary(target.folder.fd);
    if (!temporary.create(target.name))
        return temporary.fail(error);
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(input.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || (n > 0 && !writeAll(temporary.file.fd, buffer, size_t(n))))
            return temporary.fail(error);
        if (n == 0)
            break;
    }
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    if (::futimens(temporary.file.fd, times) != 0)
        return temporary.fail(error);
    return finish(temporary, target.name, error);
}

bool makeFolders(const QString &path, ErrorOut error)
{
    std::error_code code;
    const std::string folder = folderPath(path);
    std::filesystem::create_directories(std::filesystem::path(folder), code);
    if (code) {
        error.set(code.value(), QString::fromStdString(code.message()));
        return false;
    }
    struct stat info;
    if (::lstat(folder.c_str(), &info) != 0) {
        setError(error, errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        setError(error, ENOTDIR);
        return false;
    }
    return true;
}

bool remove(const QString &path)
{
    const OpenPlace place(path);
    if (!place.ok(nullptr))
        return false;
    if (::unlinkat(place.folder.fd, place.name.c_str(), 0) == 0)
        return true;
    return errno == EISDIR && ::unlinkat(place.folder.fd, place.name.c_str(), AT_REMOVEDIR) == 0;
}

bool removeAll(const QString &path)
{
    const OpenPlace place(path);
    if (!place.ok(nullptr))
        return errno == ENOENT; // nothing there to remove
    return removeTree(place.folder.fd, place.name);
}

bool rename(const QString &from, const QString &to, ErrorOut error)
{
    const OpenPlace source(from);
    const OpenPlace target(to);
    if (!source.ok(error) || !target.ok(error))
        return false;
    const int sf = source.folder.fd;
    const int tf = target.folder.fd;
    if (::renameat2(sf, source.name.c_str(), tf, target.name.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) {
        setError(error, errno);
        return false;
    }
    // A file system without the no-replace flag.
    struct stat info;
    if (::fstatat(tf, target.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        setError(error, EEXIST);
        return false;
    }
    if (::renameat(sf, source.name.c_str(), tf, target.name.c_str()) != 0) {
        setError(error, errno);
        return false;
    }
    return true;
}

bool isTemporaryName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^\\..+\\.[0-9]+-[0-9]+\\.tmp$"),
                                            QRegularExpression::DotMatchesEverythingOption);
    return pattern.match(name).hasMatch();
}

namespace {

// The short name of a running process's program; none when there is no such process.
std::optional<QByteArray> programOf(const QString &pid)
{
    QFile comm(QStringLiteral("/proc/") + pid + QStringLiteral("/comm"));
    if (!comm.open(QIODevice::ReadOnly))
        return std::nullopt;
    return comm.readAll();
}

// A temporary this machine made whose writer is gone: the process that made it has ended or runs
// another program (its number taken again).
bool isOwnLeftover(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^\\..+(\\.m[0-9a-f]{8})\\.([0-9]+)-[0-9]+\\.tmp$"),
                                            QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch() || machineMark().empty() || match.captured(1).toStdString() != machineMark())
        return false;
    const QString pid = match.captured(2);
    if (pid == QString::number(::getpid()))
        return false; // this process's own write under way
    const std::optional<QByteArray> program = programOf(pid);
    return !program || program != programOf(QStringLiteral("self"));
}

} // namespace

int removeTemporaries(const QString &folder, FileTime before)
{
    int removed = 0;
    for (const Entry &entry : list(folder, false).value_or(std::vector<Entry>{})) {
        if (entry.kind != Kind::regular || !isTemporaryName(entry.name))
            continue;
        const bool stale = entry.modified && *entry.modified < before;
        if ((stale || isOwnLeftover(entry.name)) && remove(folder + QLatin1Char('/') + entry.name))
            ++removed;
    }
    return removed;
}

} // namespace FileSystem
