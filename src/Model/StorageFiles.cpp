/*
 * Turns file names into list ids and file bytes into lists, and moves pictures and clears old
 * temporary files for the rest of storage. Name checks are strict, so that one id matches one file
 * name, while reading reports failure as an empty result instead of an exception. The functions
 * keep no state; what goes wrong while copying reaches the caller through the Note it passes.
 */
#include "Model/StorageFiles.h"

#include "Model/ListCoding.h"
#include "Platform/FileSystem.h"

namespace StorageFiles {

QString pathIn(const QString &folder, const QString &name)
{
    return folder + QLatin1Char('/') + name;
}

std::optional<QString> jsonBaseName(const QString &name)
{
    // The comparison is case-sensitive and something must come before the suffix: "a.json" gives
    // "a", while ".json" and "a.JSON" give none.
    if (name.size() <= jsonSuffix.size() || !name.endsWith(jsonSuffix))
        return std::nullopt;
    return name.chopped(jsonSuffix.size());
}

std::optional<QUuid> listIdFromName(const QString &baseName)
{
    const std::optional<QUuid> id = ListCoding::parseUuid(baseName);
    // The id is written out again and compared, so another spelling that parses to the same id is
    // refused and two files cannot stand for one list.
    if (!id || ListCoding::uuidText(*id) != baseName)
        return std::nullopt;
    return id;
}

std::optional<WishList> decodeList(const QByteArray &bytes, const std::optional<QUuid> &id)
{
    try {
        return id ? ListCoding::decode(bytes, *id) : ListCoding::decode(bytes);
    } catch (const ListCoding::DecodeError &) {
        return std::nullopt;
    }
}

std::optional<WishList> readListFile(const QString &path, const std::optional<QUuid> &id)
{
    const std::optional<QByteArray> bytes = FileSystem::readRegular(path, nullptr, ListCoding::Limits::fileBytes);
    return bytes ? decodeList(*bytes, id) : std::nullopt;
}

QSet<QString> picturesOf(const WishList &list)
{
    QSet<QString> pictures;
    for (const WishItem &item : list.items)
        pictures.insert(item.imageFile);
    return pictures;
}

bool copyPictures(const QSet<QString> &names, const QString &from, const QString &to, const Note &note,
                  const std::atomic<bool> *stop)
{
    for (const QString &name : names) {
        // Looked at between pictures only; a copy already begun is finished.
        if (stop && *stop)
            return false;
        // The names come from list contents, so they are checked before becoming part of a path.
        if (!ListCoding::isSafePictureName(name))
            continue;
        const QString source = pathIn(from, name);
        const QString target = pathIn(to, name);
        if (FileSystem::kind(target) == FileSystem::Kind::regular ||
            FileSystem::kind(source) != FileSystem::Kind::regular)
            continue;
        QString error;
        if (!FileSystem::copyRegular(source, target, &error))
            note(QStringLiteral("image non copiée : ") + error);
    }
    return true;
}

} // namespace StorageFiles

void StorageFiles::removeStaleTemporaries(const QStringList &folders, qint64 now, const Note &note)
{
    // With now at 10000, the limit is 10000 - 3600 = 6400 seconds.
    const FileSystem::FileTime before{std::chrono::seconds(now - staleTemporarySeconds)};
    int removed = 0;
    for (const QString &folder : folders)
        removed += FileSystem::removeTemporaries(folder, before);
    if (removed > 0)
        note(QStringLiteral("fichiers temporaires abandonnés enlevés : ") + QString::number(removed));
}
