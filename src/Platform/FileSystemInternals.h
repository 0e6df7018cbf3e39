#pragma once

// What the two halves of FileSystem share: descriptors, places and error texts.
#include "Platform/FileSystem.h"

#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace FileSystem::Internals {

// UTF-8, whatever the locale.
std::string native(const QString &path);

void setError(ErrorOut error, int code);

FileTime timeOf(const struct timespec &ts);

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

// The path without trailing slashes (they would make the last step follow a link).
std::string folderPath(const QString &path);

// A path as the folder that holds it and its last name; "." for a path without a folder. Trailing
// slashes are dropped first.
struct Place {
    std::string folder;
    std::string name;
};
Place placeOf(const QString &path);

// Opens a folder to work in with the *at calls; fails, errno ENOTDIR, when a link stands in its place,
// unless the folder is a chosen one, whose links are followed.
int openFolder(const std::string &folder, Origin origin = Origin::own);

// A path's folder, open to work in, and its last name.
struct OpenPlace {
    Descriptor folder;
    std::string name;
    int code = 0; // errno of a failed open
    explicit OpenPlace(const QString &path, Origin origin = Origin::own);
    // Whether the folder is open; otherwise errno is set again and the error given.
    bool ok(ErrorOut error) const;
};

// A regular file of an open folder, opened for reading and described in info; no link at the last step.
int openRegularForReading(int folder, const std::string &name, struct stat *info);

// The bytes of a regular file of an open folder, described in info when given; none (errno set) for
// anything else, a failed read or more than maxBytes (EFBIG).
std::optional<QByteArray> readRegularIn(int folder, const std::string &name, struct stat *info = nullptr,
                                         std::optional<qint64> maxBytes = std::nullopt);

// An entry described from what stat gave.
void describe(Entry &entry, const struct stat &info);

} // namespace FileSystem::Internals
