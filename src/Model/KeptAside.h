#pragma once

#include "Model/StorageFiles.h"
#include "Model/WishList.h"
#include "Platform/FileSystem.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <memory>
#include <optional>
#include <vector>

class Clock;
class StorageFolders;

// What was put in safety or set aside, kept as files until it is taken back or thrown away:
// - rescues: the open list as the sheet held it when its folder refused it at quit, written into the
//   first of rescueFolders() that takes it as "<id>-<seconds>.json", never over an earlier rescue, with
//   the version it was edited from (its base) beside it as ".<id>-<seconds>.base"; when no folder takes
//   it, an empty marker ".perdue-<id>" (a name costs no room on a full disk) tells the next launch what
//   could not be kept;
// - copies set aside: the bytes of a list file that does not read as a list (or, of one too large to
//   read, as many bytes as a list file may hold), "liste-illisible-<seconds>.json" in the local folder
//   and, while the working folder is elsewhere, in the working folder too, beside "listes", where the
//   machine that wrote the file sees it. The same bytes are one copy, whatever their names in either
//   folder. No reader of lists takes these names.
// Files only, no state: any thread.
class KeptAside final {
public:
    using FileTime = FileSystem::FileTime;

    // A version that reads as a list (with room for Limits::keptFiles files' worth of pieces).
    struct Version {
        QString file;
        WishList list;
        bool rescued = false; // put in safety at a quit; otherwise set aside as unreadable
        FileTime kept = FileSystem::distantPast;
        std::optional<WishList> base; // of a rescue, when it was known
    };
    // A copy set aside: where, and whether this call made it (else the same bytes were there already).
    struct Copy {
        QString file;
        bool made = false;
    };
    // A copy set aside that does not read as a list.
    struct Damaged {
        QString file;
        FileTime kept = FileSystem::distantPast;
    };

    KeptAside(const StorageFolders &folders, StorageFiles::Note note, std::shared_ptr<const Clock> clock);

    // Where rescues go, in the order tried: "Hollyquill/Listes de secours" in the user's data folder,
    // then in the cache and runtime folders. A local folder other than the usual one (scratch mode) has
    // a folder of its own in each ("dossier-" and a hash of its path), so that its rescues never come
    // back into the person's own lists, nor theirs into it.
    QStringList rescueFolders() const;

    // ---- Rescues ---------------------------------------------------------------------------------------
    // Writes the list (and its base, when known) into the first rescue folder that takes it, with what the
    // list's earlier rescues hold, which then go; the file written. When none does, the marker is left in
    // the first that takes it, and none is given.
    std::optional<QString> rescue(const WishList &list, const std::optional<QByteArray> &base) const;
    // The lists whose rescue failed everywhere since the last call; their markers go.
    std::vector<QUuid> takeLost() const;
    // The rescues that read, oldest first.
    std::vector<Version> rescues() const;
    // The rescues that do not read as a list, each set aside as a damaged list file is (setAside()) and
    // then removed with its base, so that no launch reads it again; the copies, one a rescue (none where
    // no copy could be made: the rescue then stays).
    std::vector<std::optional<Copy>> setAsideDamagedRescues() const;

    // ---- Copies set aside --------------------------------------------------------------------------
    std::optional<Copy> setAside(const QByteArray &bytes) const;
    // The start of a file too large to read (Limits::fileBytes of it), set aside as setAside() does.
    std::optional<Copy> setAsideStart(const QString &path) const;

    // Whether the file is a copy set aside (not a rescue).
    bool isSetAside(const QString &file) const;

    // ---- Both --------------------------------------------------------------------------------------
    // Every version that reads, newest first; the same bytes set aside in both folders, under one name
    // or two, are given once.
    std::vector<Version> versions() const;
    // Those, and the copies set aside that do not read as a list (newest first, each given once), from one
    // reading of the folders.
    struct Shelved {
        std::vector<Version> versions;
        std::vector<Damaged> damaged;
    };
    Shelved shelved() const;
    // One of versions(), by its file; none for any other file.
    std::optional<Version> read(const QString &file) const;
    // Removes one of the kept files (a rescue with its base; a copy set aside with the same bytes in
    // the other folder, whether they read or not); the files gone. Nothing for any other file.
    QStringList forget(const QString &file) const;
    // The pictures every kept file names, whether it reads as a list or not, so that none is swept.
    QSet<QString> pictures() const;

private:
    struct Place {
        QString folder;
        bool rescues = false;
    };
    // A copy set aside, read.
    struct Held {
        QString file;
        QByteArray bytes;
        FileTime kept = FileSystem::distantPast;
    };
    std::vector<Place> places() const;
    // The place a kept file is in, by its folder and name; none for any other file.
    std::optional<Place> placeOf(const QString &file) const;
    // The copies set aside in every folder, the same bytes once.
    std::vector<Held> setAsideCopies() const;
    std::optional<Version> readVersion(const QString &file, bool rescued) const;
    std::optional<QString> writeFresh(const QString &folder, const QString &stem, const QByteArray &bytes) const;
    std::optional<QString> writeRescue(const WishList &list, const std::optional<QByteArray> &base) const;

    const StorageFolders &folders_;
    const StorageFiles::Note note_;
    const std::shared_ptr<const Clock> clock_;
};
