/*
 * Holds the local folder, fixed at construction, and the working folder, which moveTo() can change
 * while other threads ask for paths. Each path is built from a copy of the working folder taken
 * under the lock, so a path obtained before a move still points into the earlier folder. Folder
 * creation reports failures through the note and does not stop the caller.
 */
#include "Model/StorageFolders.h"

#include "Model/ListCoding.h"
#include "Platform/FileSystem.h"

#include <QDir>
#include <QFileInfo>

using namespace StorageFiles;

namespace {

// The absolute, cleaned path, with the folder's target in its place when the folder itself is a
// link.
QString resolved(const QString &folder)
{
    const QString absolute = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (FileSystem::kind(absolute) != FileSystem::Kind::link)
        return absolute;
    const QString target = QFileInfo(absolute).canonicalFilePath();
    // canonicalFilePath() is empty when the target does not exist; the link's own path is kept
    // then.
    return target.isEmpty() ? absolute : target;
}

} // namespace

// working_ starts as a copy of local_, which works because local_ is declared, and so initialised,
// first.
StorageFolders::StorageFolders(const QString &localFolder, Note note)
    : local_(resolved(localFolder)), note_(std::move(note)), working_(local_)
{
}

QString StorageFolders::localPath(const QString &name) const
{
    return pathIn(local_, name);
}

QString StorageFolders::working() const
{
    std::lock_guard guard(lock_);
    return working_;
}

bool StorageFolders::isInCloud() const
{
    std::lock_guard guard(lock_);
    return inCloud_;
}

QString StorageFolders::lists() const
{
    return pathIn(working(), listsName);
}

QString StorageFolders::images() const
{
    return pathIn(working(), imagesName);
}

QString StorageFolders::listPath(const QUuid &id) const
{
    return pathIn(lists(), ListCoding::uuidText(id) + jsonSuffix);
}

void StorageFolders::moveTo(const QString &folder, bool inCloud)
{
    {
        std::lock_guard guard(lock_);
        working_ = QDir::cleanPath(folder);
        inCloud_ = inCloud;
    }
    // Called after the lock is released: prepare() asks for images() and lists(), which take the
    // same non-recursive mutex.
    prepare();
}

void StorageFolders::prepare() const
{
    makeFolders(local_);
    makeFolders(images());
    makeFolders(lists());
}

void StorageFolders::makeFolders(const QString &path) const
{
    QString error;
    if (!FileSystem::makeFolders(path, &error))
        note(QStringLiteral("dossier impossible à créer : ") + error);
}

void StorageFolders::noteUnnamable(const QStringList &names) const
{
    for (const QString &name : names)
        note(QStringLiteral("nom de fichier illisible ignoré : ") + name);
}
