/*
 * Finds a per-user folder of mode 0700, trying the runtime location before a cache subfolder, and
 * reduces a proposed file name to a single path component. A base that cannot be made, or whose
 * folder fails the checks, is passed over for the next, so the caller gets nothing only when no
 * base works.
 */
#include "Platform/DropFolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// mkdir 0700 when missing; accept only a real directory of ours, then tighten its mode.
bool ensurePrivate(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    // Looks at the entry itself: stat would follow a link and describe the folder it points to.
    if (::lstat(native.constData(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    if ((st.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0)
        return false;
    return true;
}

} // namespace

namespace DropFolder {

std::optional<QString> privateFolder(const QString &name)
{
    QStringList bases;
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        bases << runtime;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (!cache.isEmpty())
        bases << QDir(cache).filePath(QStringLiteral("Hollyquill"));
    for (const QString &base : bases) {
        if (!QDir().mkpath(base))
            continue;
        const QString folder = QDir(base).filePath(name);
        if (ensurePrivate(folder))
            return folder;
    }
    return std::nullopt;
}

QString safeFileName(const QString &proposed, const QString &fallback)
{
    QString name = proposed;
    // Both separators count, so "C:\pics\a.png" and "pics/a.png" both give "a.png"; a name ending
    // in a separator leaves nothing and becomes the fallback.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1);
    QString clean;
    for (const QChar c : std::as_const(name)) {
        if (c.category() != QChar::Other_Control && c != QChar(0x7F))
            clean.append(c);
    }
    if (clean.isEmpty() || clean == QLatin1String(".") || clean == QLatin1String(".."))
        return fallback;
    return clean;
}

} // namespace DropFolder
