#pragma once

#include "Model/Storage.h"

// What tests read of a storage's records, scans and watcher beside its public behaviour.
struct StorageProbe {
    static bool mirrorsLegacyFile(const Storage &s) { return s.mirrorsLegacyFile(); }
    static void restartWatcher(Storage &s) { s.restartWatcher(); }
    static FolderWatcher *watcher(const Storage &s) { return s.watcher(); }
    static Storage::Scan scanLists(const Storage &s) { return s.scanLists(); }
    static int countImages(const Storage &s) { return s.countImages(); }
    static Storage::FileTime modificationDate(const QString &path) { return Storage::modificationDate(path); }
    static std::optional<Storage::FileTime> knownDate(const Storage &s, const QUuid &id) { return s.knownDate(id); }
    static std::map<QUuid, Storage::FileTime> knownDates(const Storage &s) { return s.knownDates(); }
    static int knownImageCount(const Storage &s) { return s.knownImageCount(); }
    static void setWorkingFolder(Storage &s, const QString &folder, bool inCloud)
    {
        s.setWorkingFolder(folder, inCloud);
    }
};
