#pragma once

#include "Model/ListFiles.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Clock;
class QLockFile;
class StorageFolders;

// The daily backups in the local folder's "Sauvegardes" (one folder per day, the thirty newest kept)
// and restoring one day's lists beside the current ones.
class Backups final {
public:
    static constexpr int kept = 30;
    // A backup lock that names no owner (its maker killed before writing in it) is stale after this.
    static constexpr qint64 unownedLockSeconds = 60;
    // A backup lock without an owner dated further than this in the future (the clock set back since)
    // is taken over at once.
    static constexpr qint64 futureLockSeconds = 60;
    // A backup lock of another machine (a local folder shared between machines) left unchanged this long
    // is taken over: no backup takes days.
    static constexpr qint64 foreignLockSeconds = 2 * 86400;
    Backups(StorageFolders &folders, ListFiles &files, std::shared_ptr<const Clock> clock, bool scratch);

    // Today's backup, once a day, of the lists as the one read gives them; any thread, never fails
    // outwardly. Nothing in scratch mode.
    void backUpIfNeeded();
    // Ends a backup under way at its next file, leaving no day folder, and keeps later ones from
    // starting: the application is quitting. Any thread.
    void stop() { stopped_ = true; }
    // Adds the lists of a backup day folder (or its "listes") without overwriting any; the count added.
    // GUI thread: the backup's list files are read here, its pictures are copied by the writer, ahead of
    // the lists that use them. A day folder or "listes" that is not a real folder restores nothing.
    int restore(const QString &from);
    // The day folder name for a date, in local time ("yyyy-MM-dd").
    static QString dayName(const QDateTime &date);

private:
    bool lock(QLockFile &exclusive) const;
    std::optional<qint64> secondsSince(const QString &path) const;
    bool write(const QString &to, const QString &working, const std::vector<ListFiles::Found> &lists,
               QString *error) const;
    void prune(const QString &backups) const;
    StorageFiles::Note note() const;
    std::optional<std::vector<FileSystem::Entry>> listing(const QString &base) const;

    StorageFolders &folders_;
    ListFiles &files_;
    const std::shared_ptr<const Clock> clock_;
    const bool scratch_;
    std::atomic<bool> stopped_{false};
};
