// FileSystem: places, queries, listings and reads. Writes, copies and removals are in FileSystem_Writes.cpp.
#include "Platform/FileSystem.h"
#include "Platform/FileSystemInternals.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <system_error>

namespace FileSystem {

namespace Internals {

std::string native(const QString &path)
{
    return path.toStdString();
}

void setError(ErrorOut error, int code)
{
    error.set(code);
}

FileTime timeOf(const struct timespec &ts)
{
    return FileTime(std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec));
}

std::string folderPath(const QString &path)
{
    std::string p = native(path);
    // Stops at one character so that the root stays "/"; "/a//" becomes "/a".
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}

Place placeOf(const QString &path)
{
    const std::string p = folderPath(path);
    const auto slash = p.rfind('/');
    if (slash == std::string::npos)
        return {".", p};
    // "/a/b" gives {"/a", "b"} and "/a" gives {"/", "a"}; without the special case the folder of
    // "/a" would be empty. The root itself has the empty name.
    return {slash == 0 ? std::string("/") : p.substr(0, slash), p.substr(slash + 1)};
}

int openFolder(const std::string &folder, Origin origin)
{
    const int links = origin == Origin::chosen ? 0 : O_NOFOLLOW;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | links | O_CLOEXEC);
    if (fd < 0 && errno == ELOOP && links != 0)
        errno = ENOTDIR; // a link where the folder should be
    return fd;
}

OpenPlace::OpenPlace(const QString &path, Origin origin) : folder(-1)
{
    Place place = placeOf(path);
    name = std::move(place.name);
    // A constructor cannot return the failure, so errno is kept in code at once, before later
    // calls can change it; ok() reports it.
    folder.fd = openFolder(place.folder, origin);
    if (folder.fd < 0)
        code = errno;
}

bool OpenPlace::ok(ErrorOut error) const
{
    if (folder.fd >= 0)
        return true;
    // Set again for callers that read errno after ok(): removeAll passes no error and tells a
    // missing folder by ENOENT.
    errno = code;
    setError(error, code);
    return false;
}

// A regular file of an open folder, opened for reading and described in info.
int openRegularForReading(int folder, const std::string &name, struct stat *info)
{
    // No link at the last step; a FIFO must not block the open.
    const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    int code = 0;
    // Checked on the open descriptor, not on the name, so info describes the very file that will
    // be read even if the name is given to another one meanwhile. A folder also opens for reading,
    // and is turned away here with EINVAL.
    if (::fstat(fd, info) != 0)
        code = errno;
    else if (!S_ISREG(info->st_mode))
        code = EINVAL;
    if (code != 0) {
        ::close(fd);
        // The close above may change errno, so the cause is put back for the caller.
        errno = code;
        return -1;
    }
    return fd;
}

std::optional<QByteArray> readRegularIn(int folder, const std::string &name, struct stat *described,
                                         std::optional<qint64> maxBytes)
{
    struct stat info;
    Descriptor file(openRegularForReading(folder, name, &info));
    if (file.fd < 0)
        return std::nullopt;
    if (described)
        *described = info;
    // Without maxBytes nothing is too large; a file of exactly maxBytes passes: with a limit of
    // 10, 10 bytes are read and 11 are refused.
    const auto tooLarge = [&](qint64 size) { return maxBytes && size > *maxBytes; };
    if (tooLarge(info.st_size)) {
        errno = EFBIG;
        return std::nullopt;
    }
    QByteArray bytes;
    // The size is only a hint for the allocation. The loop reads to the end of the file, which may
    // have grown or shrunk since fstat.
    bytes.reserve(qsizetype(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (n == 0)
            break;
        // A file still growing is refused all the same.
        if (tooLarge(bytes.size() + n)) {
            errno = EFBIG;
            return std::nullopt;
        }
        bytes.append(buffer, qsizetype(n));
    }
    return bytes;
}

} // namespace Internals

using namespace Internals;

// Groups errno values by what a person can do about them. ELOOP and ENOTDIR count as a missing
// folder because openFolder and makeFolders fail that way when something else stands in its place.
Cause causeOf(int code)
{
    switch (code) {
    case ENOSPC:
    case EDQUOT:
        return Cause::full;
    case EACCES:
    case EPERM:
    case EROFS:
        return Cause::readOnly;
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
        return Cause::folderMissing;
    default:
        return Cause::other;
    }
}

void ErrorOut::set(int code, const QString &text) const
{
    if (text_)
        *text_ = text;
    if (error_)
        *error_ = Error{code, text};
}

void ErrorOut::set(int code) const
{
    // The system's text is built only when someone asked for it.
    if (text_ || error_)
        set(code, QString::fromStdString(std::generic_category().message(code)));
}

namespace {

Kind kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return Kind::regular;
    if (S_ISDIR(mode))
        return Kind::folder;
    if (S_ISLNK(mode))
        return Kind::link;
    return Kind::other;
}

// A name read from the disk, when it comes back to the same bytes.
std::optional<QString> nameOf(const std::string &bytes)
{
    // Invalid UTF-8 turns into replacement characters, which encode to other bytes than those
    // read, so the comparison fails. Such a name could not be used to reach the file again.
    QString name = QString::fromStdString(bytes);
    if (name.toStdString() != bytes)
        return std::nullopt;
    return name;
}

} // namespace

void Internals::describe(Entry &entry, const struct stat &info)
{
    entry.kind = kindOf(info.st_mode);
    entry.modified = timeOf(info.st_mtim);
    // Size stays empty for folders, links and the rest, so that a caller cannot take their st_size
    // for a content length.
    if (entry.kind == Kind::regular)
        entry.size = qint64(info.st_size);
    entry.inode = quint64(info.st_ino);
}

namespace {

Entry entryAt(DIR *dir, const char *name, QString text)
{
    Entry entry;
    entry.name = std::move(text);
    struct stat info;
    // An entry removed between readdir and this call stays in the listing by name, with the
    // default kind "other" and no date, size or inode.
    if (::fstatat(::dirfd(dir), name, &info, AT_SYMLINK_NOFOLLOW) == 0)
        describe(entry, info);
    return entry;
}

} // namespace

std::optional<std::vector<Entry>> list(const QString &folder, bool skipHidden, ErrorOut error,
                                       QStringList *unnamable)
{
    const int fd = openFolder(folderPath(folder));
    // On success the stream owns fd and closedir closes it; only when fdopendir fails must fd be
    // closed here. errno is saved before that close can change it.
    DIR *dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!dir) {
        const int code = errno;
        if (fd >= 0)
            ::close(fd);
        setError(error, code);
        return std::nullopt;
    }
    // The raw bytes are kept beside each entry for the sort. Comparing QStrings would go by UTF-16
    // units, which puts U+1F600 (first unit D83D) before U+FF21, whereas in UTF-8 bytes EF comes
    // before F0.
    std::vector<std::pair<std::string, Entry>> found;
    while (const dirent *e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == ".." || (skipHidden && name.front() == '.'))
            continue;
        const std::optional<QString> text = nameOf(name);
        if (!text) {
            if (unnamable)
                unnamable->append(QString::fromUtf8(name.data(), qsizetype(name.size())));
            continue;
        }
        found.emplace_back(name, entryAt(dir, e->d_name, *text));
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<Entry> entries;
    entries.reserve(found.size());
    for (auto &f : found)
        entries.push_back(std::move(f.second));
    return entries;
}

std::optional<Entry> entry(const QString &path)
{
    struct stat info;
    // None for any failure of lstat, not just for a missing file.
    if (::lstat(native(path).c_str(), &info) != 0)
        return std::nullopt;
    Entry found;
    found.name = QString::fromStdString(placeOf(path).name);
    describe(found, info);
    return found;
}

Kind kind(const QString &path)
{
    struct stat info;
    // Any failure counts as missing, a parent folder that may not be searched included, and
    // exists() is then false too.
    if (::lstat(native(path).c_str(), &info) != 0)
        return Kind::missing;
    return kindOf(info.st_mode);
}

std::optional<FileTime> modificationTime(const QString &path)
{
    struct stat info;
    if (::lstat(native(path).c_str(), &info) != 0)
        return std::nullopt;
    return timeOf(info.st_mtim);
}

FileTime modificationTimeOrPast(const QString &path)
{
    // An unreadable date thus compares as older than any real one.
    return modificationTime(path).value_or(distantPast);
}

std::optional<QByteArray> readRegular(const QString &path, ErrorOut error, std::optional<qint64> maxBytes,
                                      Entry *described)
{
    const OpenPlace place(path);
    if (!place.ok(error))
        return std::nullopt;
    struct stat info;
    std::optional<QByteArray> bytes = readRegularIn(place.folder.fd, place.name, &info, maxBytes);
    if (!bytes) {
        // readRegularIn reports through errno alone, so it must be read before any other call.
        setError(error, errno);
        return std::nullopt;
    }
    // Filled only on success, from the fstat of the descriptor the bytes came from; after a
    // failure the caller's Entry is left as it was.
    if (described) {
        *described = Entry{};
        described->name = QString::fromStdString(place.name);
        describe(*described, info);
    }
    return bytes;
}

std::optional<QByteArray> readStart(const QString &path, qint64 maxBytes, ErrorOut error)
{
    const OpenPlace place(path);
    if (!place.ok(error))
        return std::nullopt;
    struct stat info;
    Descriptor file(openRegularForReading(place.folder.fd, place.name, &info));
    if (file.fd < 0) {
        setError(error, errno);
        return std::nullopt;
    }
    // Sized by the smaller of the limit and the file: with a limit of 512, a file of 200 bytes
    // gets 200 and one of 5000 gets 512. What is appended after the fstat is not read.
    QByteArray bytes(qsizetype(std::min<qint64>(maxBytes, info.st_size)), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        // A read may return less than asked, so each one continues at done until the buffer is
        // full or the file ends.
        const ssize_t n = ::read(file.fd, bytes.data() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            setError(error, errno);
            return std::nullopt;
        }
        if (n == 0)
            break;
        done += n;
    }
    // If the file shrank after fstat, the tail of the buffer was never written; cutting it off
    // keeps uninitialized bytes from the caller.
    bytes.truncate(done);
    return bytes;
}

} // namespace FileSystem
