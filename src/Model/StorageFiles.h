#pragma once

#include "Model/WishList.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <atomic>
#include <functional>
#include <optional>

// The names and small readers the parts of storage share.
namespace StorageFiles {

// In the working folder.
inline const QString listsName = QStringLiteral("listes");
inline const QString imagesName = QStringLiteral("Découpages");
// In the local folder.
inline const QString recordName = QStringLiteral("etat.json");
inline const QString legacyName = QStringLiteral("liste.json");
inline const QString migratedName = QStringLiteral("liste-avant-mes-listes.json");
inline const QString unusedName = QStringLiteral("decoupages-inutilises.json");
inline const QString backupsName = QStringLiteral("Sauvegardes");
inline const QString jsonSuffix = QStringLiteral(".json");

// Where the parts of storage send their journal lines; any thread.
using Note = std::function<void(const QString &)>;

// A temporary file of an interrupted save older than this is abandoned.
inline constexpr qint64 staleTemporarySeconds = 3600;
// Removes the abandoned temporary files of the folders given, as of now (seconds since 1970).
void removeStaleTemporaries(const QStringList &folders, qint64 now, const Note &note);

// The path of name inside folder. QDir::filePath returns a name that begins with ":" (a Qt resource)
// or "/" by itself, so names read from lists or from folder listings are joined here instead.
QString pathIn(const QString &folder, const QString &name);

// The name without ".json" when its extension is exactly "json".
std::optional<QString> jsonBaseName(const QString &name);

// The canonical (upper-case) id of a list file name without its extension, or none.
std::optional<QUuid> listIdFromName(const QString &baseName);

// A list file's bytes decoded leniently, the id given taking the place of the one inside; none when
// they hold no list at all.
std::optional<WishList> decodeList(const QByteArray &bytes, const std::optional<QUuid> &id = std::nullopt);

// A list file read leniently, as decodeList does; none when it cannot be read either.
std::optional<WishList> readListFile(const QString &path, const std::optional<QUuid> &id = std::nullopt);

// The pictures a list's gifts use.
QSet<QString> picturesOf(const WishList &list);

// Copies each picture of names that the folder from holds as a regular file and the folder to lacks
// (anything but a regular file there is replaced), keeping its date; a picture is never changed once
// written, so one of the same name is the same picture; names that are not plain file names are left out, and
// each copy that fails is journaled. The one copy of pictures between folders (backups, restores, the cloud
// switch). False when stop was set part way.
bool copyPictures(const QSet<QString> &names, const QString &from, const QString &to, const Note &note,
                  const std::atomic<bool> *stop = nullptr);

} // namespace StorageFiles
