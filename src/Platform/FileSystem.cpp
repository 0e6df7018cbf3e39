#include "Platform/FileSystem.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <stdio.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace FileSystem {

namespace {

std::string native(const QString &path)
{
    return path.toStdString(); // UTF-8, whatever the locale
}

void setError(QString *error, int code)
{
    if (error)
        *error = QString::fromStdString(std::generic_category().message(code));
}

FileTime timeOf(const struct timespec &ts)
{
    return FileTime(std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec));
}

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

// Closes a descriptor on every path out.
struct Descriptor {
    int fd = -1;
    explicit Descriptor(int f) : fd(f) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int release()
    {
        const int f = fd;
        fd = -1;
        return f;
    }
};

int openRegularForReading(const std::string &path, struct stat *info)
{
    // No link at the last step; a FIFO must not block the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    int code = 0;
    if (::fstat(fd, info) != 0)
        code = errno;
    else if (!S_ISREG(info->st_mode))
        code = EINVAL;
    if (code != 0) {
        ::close(fd);
        errno = code;
        return -1;
    }
    return fd;
}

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

// A new hidden file beside the target, opened for writing; its path in temporary.
int createTemporary(const std::string &target, std::string &temporary)
{
    const auto slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = folder + "/." + base + "." + std::to_string(::getpid()) + "-" +
                    std::to_string(temporaryCounter.fetch_add(1)) + ".tmp";
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Flushes and closes fd, then renames temporary over target; removes temporary on failure.
bool finish(Descriptor &file, const std::string &temporary, const std::string &target, QString *error)
{
    if (::fsync(file.fd) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        setError(error, code);
        return false;
    }
    if (::close(file.release()) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        setError(error, code);
        return false;
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        setError(error, code);
        return false;
    }
    return true;
}

} // namespace

std::optional<std::vector<Entry>> list(const QString &folder, bool skipHidden)
{
    const std::string path = native(folder);
    DIR *dir = ::opendir(path.c_str());
    if (!dir)
        return std::nullopt;
    std::vector<std::pair<std::string, Entry>> found;
    while (const dirent *e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        if (skipHidden && name.front() == '.')
            continue;
        Entry entry;
        entry.name = QString::fromStdString(name);
        struct stat info;
        if (::fstatat(::dirfd(dir), e->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
            entry.kind = kindOf(info.st_mode);
            entry.modified = timeOf(info.st_mtim);
        }
        found.emplace_back(name, std::move(entry));
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<Entry> entries;
    entries.reserve(found.size());
    for (auto &f : found)
        entries.push_back(std::move(f.second));
    return entries;
}

Kind kind(const QString &path)
{
    struct stat info;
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
    return modificationTime(path).value_or(distantPast);
}

std::optional<QByteArray> readRegular(const QString &path, QString *error)
{
    struct stat info;
    Descriptor file(openRegularForReading(native(path), &info));
    if (file.fd < 0) {
        setError(error, errno);
        return std::nullopt;
    }
    QByteArray bytes;
    bytes.reserve(qsizetype(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            setError(error, errno);
            return std::nullopt;
        }
        if (n == 0)
            break;
        bytes.append(buffer, qsizetype(n));
    }
    return bytes;
}

bool writeAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    const std::string target = native(path);
    std::string temporary;
    Descriptor file(createTemporary(target, temporary));
    if (file.fd < 0) {
        setError(error, errno);
        return false;
    }
    if (!writeAll(file.fd, bytes.constData(), size_t(bytes.size()))) {
        const int code = errno;
        ::unlink(temporary.c_str());
        setError(error, code);
        return false;
    }
    return finish(file, temporary, target, error);
}

bool copyRegular(const QString &from, const QString &to, QString *error)
{
    struct stat info;
    Descriptor source(openRegularForReading(native(from), &info));
    if (source.fd < 0) {
        setError(error, errno);
        return false;
    }
    const std::string target = native(to);
    std::string temporary;
    Descriptor file(createTemporary(target, temporary));
    if (file.fd < 0) {
        setError(error, errno);
        return false;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(source.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || (n > 0 && !writeAll(file.fd, buffer, size_t(n)))) {
            const int code = errno;
            ::unlink(temporary.c_str());
            setError(error, code);
            return false;
        }
        if (n == 0)
            break;
    }
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    if (::futimens(file.fd, times) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        setError(error, code);
        return false;
    }
    return finish(file, temporary, target, error);
}

bool makeFolders(const QString &path, QString *error)
{
    std::error_code code;
    const std::filesystem::path p(native(path));
    std::filesystem::create_directories(p, code);
    if (code) {
        if (error)
            *error = QString::fromStdString(code.message());
        return false;
    }
    if (!std::filesystem::is_directory(p, code)) {
        setError(error, ENOTDIR);
        return false;
    }
    return true;
}

bool remove(const QString &path)
{
    std::error_code code;
    return std::filesystem::remove(std::filesystem::path(native(path)), code) && !code;
}

bool removeAll(const QString &path)
{
    std::error_code code;
    std::filesystem::remove_all(std::filesystem::path(native(path)), code);
    return !code;
}

bool rename(const QString &from, const QString &to, QString *error)
{
    const std::string source = native(from);
    const std::string target = native(to);
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) {
        setError(error, errno);
        return false;
    }
    // A file system without the no-replace flag.
    struct stat info;
    if (::lstat(target.c_str(), &info) == 0) {
        setError(error, EEXIST);
        return false;
    }
    if (::rename(source.c_str(), target.c_str()) != 0) {
        setError(error, errno);
        return false;
    }
    return true;
}

} // namespace FileSystem
